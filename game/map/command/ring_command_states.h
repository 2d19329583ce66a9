// The small command states of the unit ring: CURE (32), PIT (33) with its refill (34), LOVE
// (36) and END (37). Results for the ring on the value stack: a negative value when the target
// choice was cancelled, 2 when the unit's action has ended.
#pragma once

#include "game/map/states/state_stack.h"

namespace VDR {

class CSlgWorld;

// State 32 and, with refill set, state 33: target (16), compact display (38), application (19
// or 34), result (21), END (37).
class CCureCommandState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kIdle = 0,
        kCallTargetSelect = 1,  // 16
        kCallDisplay = 2,       // 38
        kCallApply = 3,         // 19, or 34 for a refill
        kCallBattleResult = 4,  // 21
        kCallEndOfAction = 5,   // 37
        kReturn = 6,
    };

    explicit CCureCommandState(bool refill = false) : m_refill(refill) {}

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    // The battle record of a cure: the acting unit heals the target by 500 + 60 x the weapon's
    // EN cost, at most the HP it misses (negative damage). Refill: no damage.
    static void PrepareRecord(CSlgWorld& world, bool refill);

private:
    bool m_refill;
};

class CRefillCommandState : public CCureCommandState {
public:
    CRefillCommandState() : CCureCommandState(true) {}
};

// State 34: the target's EN, ammunition refilled and its morale lowered by 10; returns.
class CRefillApplyState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

// State 36: the map's LOVE event (80) with the first partner used up, then END.
class CLoveCommandState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kCallLoveEvent = 0,    // 80
        kCallEndOfAction = 1,  // 37
        kReturn = 2,
    };

    void OnInit(CSceneContext& ctx) override { SetState(kCallLoveEvent); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
};

// State 37: the acting unit is finished for the phase (ready once more after AWAKE); pushes 2.
class CEndCommandState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
