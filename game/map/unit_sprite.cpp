/*
 * Builds a unit's map sprite and runs the one animation clip that its state selects.
 * BuildUnitSprite ties the sprite to the unit, hangs the animation set under it and fills the
 * slots by clip name. From then on the set's state number is the slot index, and an empty slot or
 * a state out of range runs nothing.
 */
#include "game/map/unit_sprite.h"

#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"
#include "game/map/map_unit.h"

namespace VDR {

const char* CUnitSpriteAnimations::SlotClipName(int index)
{
    // The position is the slot index. Each group of four runs top, left, bottom, right, so
    // JUMP_LEFT2 is group 2, direction 1: 2 * 4 + 1 = 9.
    static const char* const kNames[kSlots] = {
        "WALK_TOP", "WALK_LEFT", "WALK_BOTTOM", "WALK_RIGHT",
        "JUMP_TOP1", "JUMP_LEFT1", "JUMP_BOTTOM1", "JUMP_RIGHT1",
        "JUMP_TOP2", "JUMP_LEFT2", "JUMP_BOTTOM2", "JUMP_RIGHT2",
        "JUMP_TOP3", "JUMP_LEFT3", "JUMP_BOTTOM3", "JUMP_RIGHT3",
        "BEFORE_TOP", "BEFORE_LEFT", "BEFORE_BOTTOM", "BEFORE_RIGHT",
        "AFTER_TOP", "AFTER_LEFT", "AFTER_BOTTOM", "AFTER_RIGHT",
        "BEFORE_PINCH_TOP", "BEFORE_PINCH_LEFT", "BEFORE_PINCH_BOTTOM", "BEFORE_PINCH_RIGHT",
        "AFTER_PINCH_TOP", "AFTER_PINCH_LEFT", "AFTER_PINCH_BOTTOM", "AFTER_PINCH_RIGHT",
    };
    return index >= 0 && index < kSlots ? kNames[index] : nullptr;
}

CUnitSpriteAnimations::CUnitSpriteAnimations()
{
    SetX(32);
    SetY(16);
}

CUnitSpriteAnimations::~CUnitSpriteAnimations()
{
    for (CGuiObject*& slot : m_slots) {
        delete slot;
        slot = nullptr;
    }
}

void CUnitSpriteAnimations::Process(CSceneContext& ctx)
{
    CGuiObject* slot = Slot(GetState());
    if (!slot)
        return;
    if (ctx.isUpdatePass ? IsActive() : IsVisible())
        slot->Process(ctx);
}

void CUnitSpriteAnimations::SetSlot(CGuiObject* clip, int index)
{
    if (index < 0 || index >= kSlots) {
        // The call has already taken ownership, so a clip refused for its index is deleted here.
        delete clip;
        return;
    }
    delete m_slots[index];
    m_slots[index] = clip;
    if (clip)
        clip->SetParentPointer(this);
}

CGuiObject* CUnitSpriteAnimations::Slot(int index) const
{
    return index >= 0 && index < kSlots ? m_slots[index] : nullptr;
}

std::unique_ptr<CUnitSprite> BuildUnitSprite(CMapUnit& unit, CSymbolManager* symbols)
{
    auto sprite = std::make_unique<CUnitSprite>();
    sprite->unitId = unit.id;
    // Points into the unit itself, so the unit must outlive the sprite and stay at its address.
    sprite->placement = &unit.placement;
    auto* set = new CUnitSpriteAnimations();
    sprite->AddChild(set, 0);
    for (int i = 0; i < CUnitSpriteAnimations::kSlots; ++i)
        set->SetSlot(symbols ? symbols->CreateInstanceByName(CUnitSpriteAnimations::SlotClipName(i)) : nullptr, i);
    return sprite;
}

} // namespace VDR
