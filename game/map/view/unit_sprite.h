// A unit's picture on the map: the sprite on its cell and the animation set of 32 clip slots
// (four directions of walk, three jump steps, before, after, and the pinch variants).
#pragma once

#include <memory>

#include "game/gui/draw_container.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CGraphicObject;
class CMapUnit;
class CSymbolManager;
class CUnitPlacement;

class CUnitSpriteAnimations : public CDrawObject {
public:
    static constexpr int kSlots = 32;

    // Drawn at the centre of a 64 x 32 cell.
    CUnitSpriteAnimations();
    ~CUnitSpriteAnimations() override;

    // Runs only the slot under the current state: update pass when active, draw pass when visible.
    void Process(CSceneContext& ctx) override;
    // Puts a clip (owned; null empties the slot) into slot index; the set becomes its parent.
    void SetSlot(CGuiObject* clip, int index);
    CGuiObject* Slot(int index) const;

    // The clip name of a slot ("WALK_TOP" ... "AFTER_PINCH_RIGHT"); null outside 0..31.
    static const char* SlotClipName(int index);

private:
    CGuiObject* m_slots[kSlots] = {};
};

// The animation slot a unit shows: facing (0 top, 1 left, 2 bottom, 3 right) plus the sprite
// state's phase offset (0 walk, 4, 8, 12 the jumps), or for the standing state 1 the idle
// offset: 16 before acting (action states 0..3, 6, 7), 20 after, 8 more in a pinch.
int UnitSpriteSlot(int facing, int spriteState, int actionState, bool pinch);

// The sprite on a unit's cell; its only child (key 0) is the animation set. Its state is what
// the movement and other states set: 1 standing, else a phase offset.
class CUnitSprite : public CDrawContainer {
public:
    static constexpr int kStanding = 1;

    CUnitSprite() { SetState(kStanding); }
    // Children first, then Update (update pass, when active).
    void Process(CSceneContext& ctx) override { ProcessChildrenFirst(ctx); }
    // The animation set shows the unit's slot. The unit is looked up by id in the map world
    // each time (a unit that is gone leaves the set as it was).
    void Update(CSceneContext& ctx) override;

    int unitId = -1;
};

// A unit's standing picture: eight graphics, "BEFORE_" and "AFTER_" by facing, drawn at the
// centre of the cell. The arrival builds the unit's whole animation set (CUnitSprite, whose
// before and after slots show these pictures), so the game makes none of these; its choice of
// graphic and their names serve MapSpriteHalfHeight.
class CUnitStandSprite : public CDrawObject {
public:
    static constexpr int kGraphics = 8;

    CUnitStandSprite();
    ~CUnitStandSprite() override;

    void Process(CSceneContext& ctx) override { ProcessDrawOnly(*this, ctx); }
    // Graphic facing + 4 ("AFTER_") once the action state is outside 0..2, else graphic facing.
    void Draw(CSceneContext& ctx) override;
    // The graphic Draw shows; -1 without a placement record.
    int ShownGraphic() const;
    // The graphic of a placement: facing + 4 once the action state is outside 0..2.
    static int GraphicFor(const CUnitPlacement& placement);
    // 0..7: "BEFORE_TOP" .. "BEFORE_RIGHT", "AFTER_TOP" .. "AFTER_RIGHT"; null outside.
    CGraphicObject* Graphic(int index) const;
    static const char* GraphicName(int index);

    // Not owned: the unit's placement record; null draws nothing.
    const CUnitPlacement* placement = nullptr;

private:
    CGraphicObject* m_graphics[kGraphics] = {};
};

// The holder of a stand sprite on layer 2 of a cell. States 0..3 step it to that neighbour of
// its cell (state 5, then 4 at rest); a missing neighbour leaves it where it is, at rest.
class CStandSpriteHolder : public CDrawContainer {
public:
    enum : int { kResting = 4, kStepped = 5 };

    explicit CStandSpriteHolder(int unitId) : unitId(unitId) { SetState(kResting); }
    void Process(CSceneContext& ctx) override { ProcessChildrenFirst(ctx); }
    void Update(CSceneContext& ctx) override;

    int unitId;
};

// The unit id of what stands on a cell's layer 2 (a unit sprite or a stand-sprite holder);
// -1 for anything else or nothing.
int UnitIdOfLayerObject(const CGuiObject* obj);

// A sprite for the unit with every slot filled from the symbols by name; a name the symbols
// lack leaves that slot empty (it draws nothing).
std::unique_ptr<CUnitSprite> BuildUnitSprite(CMapUnit& unit, CSymbolManager* symbols);

// Half the height of the map sprite the unit shows now ("BEFORE_" by facing while it has not
// acted, "AFTER_" otherwise); 0 without symbols or without that graphic.
int MapSpriteHalfHeight(const CMapUnit& unit);

} // namespace VDR
