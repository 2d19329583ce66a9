// The computer's phase (map state 4): the units of the phase side act one by one by their
// strategies (think, move, attack or wait, end of action, end-of-unit event, victory check).
#pragma once

#include <map>
#include <vector>

#include "game/map/state_stack.h"

namespace VDR {

class CAiStrategyBase;
class CMapCell;
class CMapUnit;
class CSlgWorld;

// The unit-id list whose phase it is: the computer player list (side 0), the enemy list (1),
// the neutral list (any other value).
std::vector<int>* GetPhaseSideList(CSlgWorld& world);

// Map state 4.
class CAiPhaseState : public CStateBase {
public:
    // Sub-states. A kCall step calls the map state in its comment.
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

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    void Next(CSlgWorld& world);
    void Prepare(CSlgWorld& world);
    void Think(CSlgWorld& world);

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
