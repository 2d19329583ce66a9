// Map state 4: runs the computer's phase (game/map/ai/ai_phase.h) on the map's state stack,
// with the view following the acting unit.
#pragma once

#include "game/map/ai/ai_phase.h"
#include "game/map/states/state_stack.h"

namespace VDR {

// Joins the state stack to the phase logic: the stack drives the public overrides, and the phase
// steers the state back through the private host interface. The phase's current step is not stored
// twice; it is this state's own sub-state.
class CAiPhaseState : public CStateBase, private IAiPhaseHost {
public:
    // Sub-states: the phase's steps.
    enum : int {
        // The values equal the phase's own, so Step and SetStep can pass them through without
        // translation.
        kNext = CAiPhase::kNext,
        kPrepare = CAiPhase::kPrepare,
        kThink = CAiPhase::kThink,
        kAfterMove = CAiPhase::kAfterMove,
        kCallAttack = CAiPhase::kCallAttack,
        kCallMove = CAiPhase::kCallMove,
        kWait = CAiPhase::kWait,
        kCallEndOfAction = CAiPhase::kCallEndOfAction,
        kCallUnitEndEvent = CAiPhase::kCallUnitEndEvent,
        kCallVictoryCheck = CAiPhase::kCallVictoryCheck,
        kCallAnnounce = CAiPhase::kCallAnnounce,
        kCallPhaseEndEvent = CAiPhase::kCallPhaseEndEvent,
        kReturn = CAiPhase::kReturn,
        kReturned = CAiPhase::kReturned,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    int Step() const override { return GetState(); }
    void SetStep(int step) override { SetState(step); }
    void Call(int stateId) override { CallState(stateId); }
    void Return() override { ReturnState(); }
    void CenterOnCell(CSlgWorld& world, int cell) override;
    void AnnounceExpert(CSlgWorld& world, CValueStack& answers) override;

    // Bases are constructed before members, so the host passed here already exists.
    CAiPhase m_phase{*this};
};

} // namespace VDR
