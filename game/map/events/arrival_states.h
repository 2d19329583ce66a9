// States that bring units onto the map: creating a unit (map state 55) and placing it on a free
// cell with its arrival cut-in (map state 58).
#pragma once

#include <cstdint>
#include <vector>

#include "game/map/states/state_stack.h"

namespace VDR {

class CClipState;
class CMapUnit;
class CSlgWorld;
class CUnitSprite;

// Map state 55. Pops the parameter count n, the n strategy parameters (the last pushed first;
// the unit keeps them in the order they were pushed), the strategy type, the side, the character,
// the training-record number and the unit id; never pops more than the stack holds. Deploys a
// new unit under that id into the world and its side's list, without a cell; nothing when the
// id is taken or the character has no definition. Returns in the same frame.
class CCreateUnitState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
};

// Gives a unit map symbols when it has none loaded: those of the unit of its side that already
// shows the same map file, else its map file loaded afresh.
void GiveUnitMapSymbols(CMapUnit& unit, CSlgWorld& world);

// The free cell nearest start for an arriving unit: start itself when nothing stands there, else
// a breadth-first walk through occupied cells that stops at the first cell with a free
// neighbour (the first free neighbour in neighbour order, or a later one when the chosen one is
// higher than the cell expanded). -1 when start does not exist or no free cell is reachable.
int FindArrivalCell(const CSlgWorld& world, int start);

// The arrival cut-in's base: a light state with the three cut-in clips ("ARIVE", "ARIVE_BOSS",
// "ARIVE_DUSKMARA"), made from the map's symbols on first use and kept for later arrivals.
class CArrivalCutIn : public CSimpleState, public IPicturesAhead {
public:
    static constexpr int kKinds = 3;

    CArrivalCutIn();
    ~CArrivalCutIn() override;
    CArrivalCutIn(const CArrivalCutIn&) = delete;
    CArrivalCutIn& operator=(const CArrivalCutIn&) = delete;

    static const char* ClipName(int kind);
    // The clip of kind once made; null before, or when the symbols lack it.
    CClipState* Clip(int kind) const { return kind >= 0 && kind < kKinds ? m_clips[kind] : nullptr; }
    // One step per kind: its clip made from the map's symbols (taking the ring's picture, which
    // the map asked of the picture store's worker at its set-up), so the first arrival of each
    // kind makes nothing.
    void CollectPictureSteps(CSlgSceneContext& ctx, std::vector<std::function<void()>>* steps) override;
    int Kind() const { return m_kind; }

protected:
    // Makes the clip of kind when it was never asked for; null when the symbols lack it.
    CClipState* ClipOfKind(int kind, CSceneContext& ctx);
    // Builds the unit's map sprite on its cell; the sprite is what the reveal shows. Null when
    // the unit has no cell.
    virtual CGuiObject* BuildUnitSprite(CMapUnit& unit, int cell, CSlgWorld& world) = 0;

    void UpdateChildren(CSceneContext& ctx) override { RunClip(ctx); }
    void DrawChildren(CSceneContext& ctx) override { RunClip(ctx); }

    CClipState* m_clips[kKinds] = {nullptr, nullptr, nullptr};
    bool m_asked[kKinds] = {false, false, false};
    int m_kind = -1;
    // The state of a clip's first layer at which the unit shows, by kind.
    int m_revealStates[kKinds] = {2, 1, 2};

private:
    void RunClip(CSceneContext& ctx);
};

// Map state 58. The caller stores the unit in variable -7 and, unless a reference unit gives
// the place, the start cell in variable -10. Pops the cut-in kind (0..2; anything else none),
// the facing and the reference flag, and with the flag set the direction (-1 the reference
// unit's own cell, 0..3 that neighbour) and the reference unit id. The unit takes the free cell
// nearest the start, ready to act, with the facing; its sprite is built there and shows at the
// clip's reveal state (at the latest when the clip has played out). Without a unit, a start or a
// free cell the state ends at once, the unit off the map, with no sprite and no cut-in. At the
// end variables -7 and -10 become -1; frame skipping follows the player's option (on entry and
// at the end).
class CArrivalState : public CArrivalCutIn {
public:
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // The arriving unit's sprite while the state runs (not owned).
    CGuiObject* Sprite() const { return m_sprite; }

protected:
    CGuiObject* BuildUnitSprite(CMapUnit& unit, int cell, CSlgWorld& world) override;

private:
    // The sprite while it still stands on the arrival cell; null once something replaced it.
    CGuiObject* LiveSprite(CSlgWorld* world) const;

    CGuiObject* m_sprite = nullptr;
    int m_cell = -1;
};

} // namespace VDR
