// A unit's picture on the map: the sprite on its cell and the animation set of 32 clip slots
// (four directions of walk, three jump steps, before, after, and the pinch variants).
#pragma once

#include <memory>

#include "game/gui/draw_container.h"
#include "game/gui/gui_object.h"

namespace VDR {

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

// The sprite on a unit's cell; its only child (key 0) is the animation set.
class CUnitSprite : public CDrawContainer {
public:
    CUnitSprite() { SetState(1); }
    int unitId = -1;
    // Not owned: the unit's placement record (cell, action state, facing, flags).
    CUnitPlacement* placement = nullptr;
};

// A sprite for the unit with every slot filled from the symbols by name; a name the symbols
// lack leaves that slot empty (it draws nothing).
std::unique_ptr<CUnitSprite> BuildUnitSprite(CMapUnit& unit, CSymbolManager* symbols);

} // namespace VDR
