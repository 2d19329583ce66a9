// The top of the map flow: state 0, the command list that frames the whole map, and state 3,
// the player's phase with its free cursor and input watchers.
#pragma once

#include "game/gui/script_player.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CMapCell;
class CMapUnit;
class CSlgWorld;

// The unit named by variable -6 (acting unit) or -7 (target unit); null when none.
CMapUnit* GetActingUnit(CSlgWorld& world);
CMapUnit* GetTargetUnit(CSlgWorld& world);
// The number of consecutive effect layers of a cell, its children under the keys 3, 4, 5 ...
// up to the first gap: the first free effect layer is 3 plus this number.
int CountCellEffectLayers(const CMapCell& cell);

// State 0: start event (73), battle main loop (2), penalty (69), the result commit, end event
// (74), return.
class CMapTopState : public CScriptPlayer {
public:
    CMapTopState();
};

// State 3.
class CPlayerPhaseState : public CStateBase {
public:
    // Sub-states. A kCall step calls the map state in its comment; the watchers below pick one.
    enum : int {
        kFreeCursor = 0,  // the player moves the cursor
        kCallCharaMenu = 1,     // 5
        kCallTurnMenu = 2,      // 39
        kCallStatusPanel = 3,   // 51
        kCallUnitEndEvent = 4,  // 77
        kCallVictoryCheck = 5,  // 42
        kCallAnnounce = 6,      // 43
        kReturn = 7,            // back to the battle loop
    };

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    // Calls id keeping this state; locks the input, enables dragging, clears the map cursor.
    void CallWithCursorOff(int id, CSceneContext& ctx);
    // Unlocks the input, disables dragging and sets the map cursor.
    static void FreeCursor(CSceneContext& ctx);
    // Switches the cells' pointer logic and highlight (the overlays' cursor highlight).
    static void SetCellHighlight(CSceneContext& ctx, bool on);
};

// Watchers of state 3: update-only objects that set their parent's sub-state.
class CPhaseWatcher : public CGuiObject {
public:
    void Process(CSceneContext& ctx) override { ProcessUpdateOnly(*this, ctx); }

protected:
    void SetParentState(int state)
    {
        if (GetParent())
            GetParent()->SetState(state);
    }
    int ParentState() const { return GetParent() ? GetParent()->GetState() : 0; }
};

// Decide released over a cell: an empty cell opens the turn menu, a player unit that has not
// acted its command ring, any other unit the status panel.
class CPhaseDecideWatcher : public CPhaseWatcher {
public:
    void Update(CSceneContext& ctx) override;
};

// Cancel released over a cell: the status panel.
class CCancelClickWatcher : public CPhaseWatcher {
public:
    void Update(CSceneContext& ctx) override;
};

// Shows the unit under the cursor in the forecast panel of its side (1 player, 0 others).
class CUnitInfoWatcher : public CPhaseWatcher {
public:
    void Update(CSceneContext& ctx) override;
    int lastUnitId = -1;
    int shownIndex = -1;

private:
    void Hide(CSlgWorld& world);
};

} // namespace VDR
