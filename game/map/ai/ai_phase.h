// The computer's phase: the units of the phase side act one by one by their strategies (think,
// move, attack or wait, end of action, end-of-unit event, victory check). The walk over the
// units is plain rules over the world; the map state that runs it (CAiPhaseState, map state 4)
// lends it the state stack and the view.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "engine/core/value_stack.h"

namespace VDR {

using orvascoEngine::CValueStack;

class CAiStrategyBase;
class CSlgWorld;

// The unit-id list whose phase it is: the computer player list (side 0), the enemy list (1),
// the neutral list (any other value).
std::vector<int>* GetPhaseSideList(CSlgWorld& world);

// What the computer's phase asks of the map state that runs it.
class IAiPhaseHost {
public:
    virtual ~IAiPhaseHost() = default;
    // The phase's step (CAiPhase's sub-states), kept by the state.
    virtual int Step() const = 0;
    virtual void SetStep(int step) = 0;
    // Calls map state id; the phase hears of its return through CAiPhase::Returned.
    virtual void Call(int stateId) = 0;
    // The phase is over: the state returns.
    virtual void Return() = 0;
    // The view follows the unit that acts.
    virtual void CenterOnCell(CSlgWorld& world, int cell) = 0;
    // An expert result was reached: its announcement is asked for on the answers' stack and the
    // turn display shows it.
    virtual void AnnounceExpert(CSlgWorld& world, CValueStack& answers) = 0;
};

class CAiPhase {
public:
    // Steps. A kCall step calls the map state in its comment.
    enum : int {
        kNext = 0,  // the unit's next action, or the next unit
        kPrepare = 1,
        kThink = 2,
        kAfterMove = 3,
        kCallAttack = 4,          // 13
        kCallMove = 5,            // 7
        kWait = 6,
        kCallEndOfAction = 7,     // 37
        kCallUnitEndEvent = 8,    // 77
        kCallVictoryCheck = 9,    // 42
        kCallAnnounce = 10,       // 43
        kCallPhaseEndEvent = 11,  // 76
        kReturn = 12,
        kReturned = 13,
    };

    explicit CAiPhase(IAiPhaseHost& host) : m_host(host) {}

    // The phase begins; false without a world (the caller then answers that the phase goes on
    // and returns).
    bool Begin(CSlgWorld* world);
    // answers: the value stack the called states and the phase answer on (the map scene's).
    void Update(CSlgWorld& world, CValueStack& answers);
    // Map state id has returned to the phase.
    void Returned(int id, CSlgWorld& world, CValueStack& answers);

private:
    void Next(CSlgWorld& world);
    void Prepare(CSlgWorld& world);
    void Think(CSlgWorld& world);

    IAiPhaseHost& m_host;
    size_t m_position = 0;
    CAiStrategyBase* m_decision = nullptr;
    int m_wait = 0;
    // The actions left to the unit under the iterator.
    int m_remaining = 0;
    // The actions left to each unit that has begun its turn in this phase: a walk that starts
    // over after an arrival neither takes a unit's second action nor gives it a third.
    std::map<int, int> m_actionsLeft;
    bool m_moveAfterAttack = false;
    // The unit that has attacked in place and thinks again to move: that thought keeps only its
    // destination, so the unit never attacks twice (-1 none).
    int m_movingAfterAttack = -1;
    // The decision had a destination (it moved) before it attacked.
    bool m_decidedMove = false;
    bool m_decidedWeapon = false;
    // The walk starts over at the first entry (an arrival, or the acting unit's entry gone).
    bool m_restart = false;
};

} // namespace VDR
