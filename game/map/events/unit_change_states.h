// States that remove units and equip them: delete (56), exit with a clip (59), weapon
// instances (60).
#pragma once

#include "game/map/state_stack.h"

namespace VDR {

class CClipState;
class CSlgWorld;

// Makes the weapon instances of the unit in world variable -7 from its definition ids, once:
// ids from variable -11 on, one per definition (also where none is made), ranks by power
// within FIGHT and within MAGIC. Nothing without a unit; no instance for a definition the
// weapon table lacks or of a kind outside the table.
void CreateUnitWeapons(CSlgWorld& world);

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
