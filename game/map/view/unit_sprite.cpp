/*
 * Chooses and draws the picture a map unit shows on its cell. BuildUnitSprite makes a sprite whose
 * child set holds one clip per slot; on each update the sprite finds its unit by id, works out the
 * slot from the placement and stores it as the set's state, and the set then runs that one clip. A
 * standing picture follows the same idea with eight still graphics, and its naming rule also gives
 * MapSpriteHalfHeight the graphic to measure. A holder instead carries its unit id from cell to
 * cell, keeping the cells' unit ids in step.
 */
#include "game/map/view/unit_sprite.h"

#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

const char* CUnitSpriteAnimations::SlotClipName(int index)
{
    // The order is the slot arithmetic of UnitSpriteSlot: phase offset plus facing. Slot 9 is
    // offset 8 plus facing 1, "JUMP_LEFT2". Moving a name would make that slot show another phase
    // or direction.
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
    // The set takes ownership even when it refuses the index, so the clip is freed here and the
    // caller must not use it afterwards.
    if (index < 0 || index >= kSlots) {
        delete clip;
        return;
    }
    // The old clip goes first; deleting null is harmless, so an empty slot needs no test.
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
    auto* set = new CUnitSpriteAnimations();
    sprite->AddChild(set, 0);
    for (int i = 0; i < CUnitSpriteAnimations::kSlots; ++i)
        set->SetSlot(symbols ? symbols->CreateInstanceByName(CUnitSpriteAnimations::SlotClipName(i)) : nullptr, i);
    return sprite;
}

} // namespace VDR

namespace VDR {

int UnitSpriteSlot(int facing, int spriteState, int actionState, bool pinch)
{
    int offset = spriteState;
    if (spriteState == CUnitSprite::kStanding) {
        // The pinch variants repeat the before and after blocks 8 slots further on. A standing
        // unit facing left (1) with action state 4 in a pinch gives 20 + 8 + 1 = 29,
        // "AFTER_PINCH_LEFT".
        bool before = (actionState >= 0 && actionState <= 3) || actionState == 6 || actionState == 7;
        offset = (before ? 16 : 20) + (pinch ? 8 : 0);
    }
    // The mask keeps the facing within 0..3, so it cannot spill into the next phase's block.
    return (facing & 3) + offset;
}

void CUnitSprite::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(unitId) : nullptr;
    CGuiObject* set = FindChild(0);
    if (!unit || !set)
        return;
    const CUnitPlacement& p = unit->placement;
    // The children ran before this, so a slot set here is first used by the set's next Process
    // call.
    set->SetState(UnitSpriteSlot(p.facing, GetState(), p.actionState, p.pinch != 0));
}

const char* CUnitStandSprite::GraphicName(int index)
{
    static const char* const kNames[kGraphics] = {"BEFORE_TOP", "BEFORE_LEFT", "BEFORE_BOTTOM", "BEFORE_RIGHT",
                                                  "AFTER_TOP",  "AFTER_LEFT",  "AFTER_BOTTOM",  "AFTER_RIGHT"};
    return index >= 0 && index < kGraphics ? kNames[index] : nullptr;
}

CUnitStandSprite::CUnitStandSprite()
{
    SetX(32);
    SetY(16);
    for (CGraphicObject*& graphic : m_graphics) {
        graphic = new CGraphicObject;
        graphic->SetParentPointer(this);
    }
}

CUnitStandSprite::~CUnitStandSprite()
{
    placement = nullptr;
    for (CGraphicObject*& graphic : m_graphics) {
        delete graphic;
        graphic = nullptr;
    }
}

CGraphicObject* CUnitStandSprite::Graphic(int index) const
{
    return index >= 0 && index < kGraphics ? m_graphics[index] : nullptr;
}

int CUnitStandSprite::GraphicFor(const CUnitPlacement& placement)
{
    // This range is narrower than the one in UnitSpriteSlot: action states 3, 6 and 7 pick an
    // "AFTER_" graphic here but a before slot there.
    const bool after = placement.actionState < 0 || placement.actionState > 2;
    return (placement.facing & 3) + (after ? 4 : 0);
}

int CUnitStandSprite::ShownGraphic() const { return placement ? GraphicFor(*placement) : -1; }

void CUnitStandSprite::Draw(CSceneContext& ctx)
{
    if (CGraphicObject* graphic = Graphic(ShownGraphic()))
        graphic->Draw(ctx);
}

void CStandSpriteHolder::Update(CSceneContext& ctx)
{
    int state = GetState();
    // A finished step lasts one update as kStepped, then the holder rests; no direction is left in
    // the state, so it cannot step twice.
    if (state == kStepped) {
        SetState(kResting);
        return;
    }
    if (state < 0 || state > 3)
        return;
    // The holder can step only while its parent is a cell; under another parent, or without a
    // world, it finds no neighbour and goes to rest.
    auto* cell = dynamic_cast<CMapCell*>(GetParent().get());
    CSlgWorld* world = AsWorld(ctx);
    CMapCell* next = cell && world ? DrawnCell(*world, cell->Model().terrain.links[state]) : nullptr;
    if (!next || next == cell) {
        SetState(kResting);
        return;
    }
    // The cell unlinks this holder after its turn; the neighbour takes it at once.
    if (ctx.currentContainer == cell)
        cell->RequestDetach();
    else
        cell->RemoveObject(this);
    // The old cell is cleared only if it still names this unit, so an id that another unit has put
    // there meanwhile survives.
    if (cell->Model().unitId == unitId)
        cell->Model().unitId = -1;
    SetParentPointer(next);
    next->AddChild(this, CMapCell::kUnitLayer);
    next->Model().unitId = unitId;
    SetState(kStepped);
}

int UnitIdOfLayerObject(const CGuiObject* obj)
{
    if (auto* sprite = dynamic_cast<const CUnitSprite*>(obj))
        return sprite->unitId;
    if (auto* holder = dynamic_cast<const CStandSpriteHolder*>(obj))
        return holder->unitId;
    return -1;
}

int MapSpriteHalfHeight(const CMapUnit& unit)
{
    if (!unit.mapSymbols)
        return 0;
    const char* name = CUnitStandSprite::GraphicName(CUnitStandSprite::GraphicFor(unit.placement));
    // The stand graphic's name is looked up as a symbol name in the unit's own map symbols, so no
    // CUnitStandSprite object is needed to measure it.
    const CSymbolDef* def = unit.mapSymbols->FindDef(unit.mapSymbols->FindSymbolId(name));
    if (!def || def->kind != SymbolGraphic || def->slots.empty())
        return 0;
    return unit.mapSymbols->Sprites().GetSprite(def->slots[0]).Height() / 2;
}

} // namespace VDR
