// States that change, remove and equip units: replace (57), delete (56), exit with a clip (59),
// weapon instances (60).
#pragma once

#include <cstdint>
#include <vector>

#include "game/map/world/map_unit.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CClipState;
class CSlgWorld;

// Makes the weapon instances of the unit in world variable -7 from its definition ids, once:
// ids from variable -11 on, one per definition (also where none is made), ranks by power
// within FIGHT and within MAGIC. Nothing without a unit; no instance for a definition the
// weapon table lacks or of a kind outside the table.
void CreateUnitWeapons(CSlgWorld& world);

// What a unit being replaced hands on to its successor.
struct CUnitSnapshot {
    explicit CUnitSnapshot(const CMapUnit& unit);

    std::int32_t unitId = -1;
    std::int32_t side = 0;
    std::int32_t trainRecord = -1;
    std::int32_t morale = 100;
    CUnitPlacement placement;
    std::vector<std::int32_t> linkedUnits;
    std::int32_t aiType = -1;
    std::vector<std::int32_t> aiParams;
    std::int32_t level = 1;
};

// The level mode of state 57: none, the average or the highest level of the living player units.
namespace level_mode {
enum : int { kNone = 0, kAverage = 1, kMaximum = 2 };
}

// The level figure of a level mode over the living units of the player's list: the sum of their
// levels divided by the list's length, or the highest; 0 for any other mode or without units.
int PlayerLevelFigure(CSlgWorld& world, int mode);

// Map state 57. Pops the unit id, the new character, the training-record number (0 or more that
// record of the battle list, raised to the level figure plus the offset but never lowered and
// never above 99; -1 the unit's own source; -2 as -1, and a roster record handed on loses its
// carried items), the level mode and the level offset. The unit is made again under the same id
// from the new character with its side, strategy, cell, facing, commands, linked units and
// morale; it has no weapon instances yet. Without the unit, or for a character without a
// definition, nothing changes.
class CChangeCharaState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
};

// Map state 56: deletes the unit of variable -7.
class CDeleteUnitState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

// Map state 60: CreateUnitWeapons, then returns.
class CMakeWeaponsState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

// Map state 59: pops the exit kind (0 "BOM", 1 "EXIT", other none); the unit of variable -7
// leaves its cell at once and its sprite goes when the clip has played out. The sprite is the
// graphic on the cell's unit layer or, where the map scene keeps unit pictures apart (child 0 of
// the world's scene, keyed by unit id), that picture.
class CUnitExitState : public CSimpleState {
public:
    // Sub-states.
    enum : int {
        kClipPlaying = 0,  // the exit clip plays on the unit's sprite
        kRemove = 1,       // the sprite leaves its cell, then the state returns
        kReturned = 2,
    };

    CUnitExitState();
    ~CUnitExitState() override;

    // Makes the two clips from the world's symbols (kept for later exits; missing ones count as
    // played out).
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void UpdateChildren(CSceneContext& ctx) override;
    void DrawChildren(CSceneContext& ctx) override;

    CClipState* Clip(int kind) const { return kind == 0 || kind == 1 ? m_clips[kind] : nullptr; }

private:
    CClipState* Current() const { return Clip(m_kind); }
    void RunCurrent(CSceneContext& ctx);

    CClipState* m_clips[2] = {nullptr, nullptr};
    bool m_made = false;
    int m_kind = -1;
    int m_cell = -1;
    // Where the unit's picture stands (the cell's unit layer, or the map scene's layer of unit
    // pictures under the unit id) and the picture; not owned.
    IGuiContainer* m_holder = nullptr;
    int m_spriteKey = -1;
    CGuiObject* m_sprite = nullptr;
};

} // namespace VDR
