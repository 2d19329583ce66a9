#include "game/map/events/effect_commands.h"

#include "game/map/states/clip_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/flow_states.h"
#include "game/map/map_services.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// Each effect command counts the words it acts on as it runs.
VDR_KEYWORD_FAMILY(g_effectSourceWords, KeywordGroup::BattleEvents, "effect source", EffectSourceKeywords);
VDR_KEYWORD_FAMILY(g_effectTargetWords, KeywordGroup::BattleEvents, "effect event target", EffectTargetKeywords);
VDR_KEYWORD_FAMILY(g_effectMapTargetWords, KeywordGroup::BattleEvents, "effect map target", MapTargetKeywords);
VDR_KEYWORD_FAMILY(g_effectCtrlWords, KeywordGroup::BattleEvents, "effect control", EffectCtrlKeywords);
VDR_KEYWORD_FAMILY(g_mapChipTypeWords, KeywordGroup::BattleEvents, "map chip target", MapChipTypeKeywords);
VDR_KEYWORD_FAMILY(g_mapChipCtrlWords, KeywordGroup::BattleEvents, "map chip control", MapChipCtrlKeywords);
VDR_KEYWORD_FAMILY(g_skipFlagWords, KeywordGroup::BattleEvents, "effect skip", SkipFlagKeywords);

void Drop(CSceneContext& ctx, int n)
{
    for (int i = 0; i < n; ++i)
        ctx.PopValue();
}

CSlgSymbolManager* EffectSymbols(CSlgWorld* world)
{
    auto* data = world ? dynamic_cast<CSlgBattleData*>(world->BattleData()) : nullptr;
    return data ? &data->effectSymbols : nullptr;
}

// A new object of an effect symbol: clips play once (they hide and end a wait when done).
CGuiObject* NewEffectObject(CSymbolManager* symbols, int id)
{
    if (!symbols)
        return nullptr;
    if (CClipState* clip = CreateClipState(symbols, id))
        return clip;
    return symbols->CreateInstance(id);
}

CEffectLayer::EffectEntry* FindEntry(CSlgWorld* world, int id)
{
    return world && world->effectLayer ? world->effectLayer->FindEffect(id) : nullptr;
}

CMapCell* CellOfUnit(CSlgWorld& world, int unitId)
{
    const CMapUnit* unit = world.FindUnit(unitId);
    return unit ? world.GetCell(unit->placement.cell) : nullptr;
}

constexpr int kEffectKeyLimit = 100;

} // namespace

void CEffectLoadCommand::Execute(CSceneContext& ctx)
{
    const int no = ctx.TakeValue();
    const int symbol = ctx.TakeValue();
    const int kind = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !world->effectLayer)
        return;
    VDR_KEYWORD_HIT(g_effectSourceWords, kind);
    CGuiObject* object = kind == 1 ? CreateClipState(world->symbols, symbol)
                                   : NewEffectObject(EffectSymbols(world), symbol);
    if (object)
        world->effectLayer->InsertEffect(no, object);
}

void CEffectAddEventCommand::Execute(CSceneContext& ctx)
{
    const int no = ctx.TakeValue();
    const int target = ctx.TakeValue();
    VDR_KEYWORD_HIT(g_effectTargetWords, target);
    const bool hasTarget = target == 1 || target == 2;
    CSlgWorld* world = AsWorld(ctx);
    CEffectLayer::EffectEntry* entry = FindEntry(world, no);
    if (!entry || !entry->object) {
        Drop(ctx, hasTarget ? 3 : 2);
        return;
    }
    CEffectLayer& layer = *world->effectLayer;
    CGuiObject* object = entry->object;
    CEffectLayer::DetachEffect(*entry);
    object->Reset(ctx);
    const int key = CEffectLayer::FirstFreeKey(layer, 0, kEffectKeyLimit);
    if (key < 0) {
        Drop(ctx, hasTarget ? 3 : 2);
        return;
    }
    layer.AttachEffect(*entry, &layer, key);
    if (hasTarget) {
        const int value = ctx.TakeValue();
        CMapCell* cell = target == 1 ? CellOfUnit(*world, value) : world->GetCell(value);
        if (!cell) {
            Drop(ctx, 2);
            return;
        }
        // Drawn by the layer above every cell, placed as the cell is.
        object->SetParentPointer(cell);
    }
    object->SetX(ctx.TakeValue());
    object->SetY(ctx.TakeValue());
}

void CEffectAddMapCommand::Execute(CSceneContext& ctx)
{
    const int no = ctx.TakeValue();
    const int target = ctx.TakeValue();
    VDR_KEYWORD_HIT(g_effectMapTargetWords, target);
    const int value = ctx.TakeValue();
    const int x = ctx.TakeValue();
    const int y = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    CEffectLayer::EffectEntry* entry = FindEntry(world, no);
    if (!entry || !entry->object)
        return;
    // Reset before the place is looked up: a clip attached to a missing cell still starts over.
    CGuiObject* object = entry->object;
    object->Reset(ctx);
    CMapCell* cell = target == 1 ? CellOfUnit(*world, value) : target == 0 ? world->GetCell(value) : nullptr;
    if (!cell)
        return;
    CEffectLayer::DetachEffect(*entry);
    const int key = CMapCell::kEffectLayer + CountCellEffectLayers(*cell);
    if (key >= kEffectKeyLimit)
        return;
    object->SetX(x);
    object->SetY(y);
    world->effectLayer->AttachEffect(*entry, cell, key);
}

void CEffectDelCommand::Execute(CSceneContext& ctx)
{
    const int no = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    if (world && world->effectLayer)
        world->effectLayer->EraseEffect(no);
}

void CEffectCtrlCommand::Execute(CSceneContext& ctx)
{
    const int no = ctx.TakeValue();
    const int type = ctx.TakeValue();
    const bool value = ctx.TakeValue() != 0;
    CEffectLayer::EffectEntry* entry = FindEntry(AsWorld(ctx), no);
    if (!entry || !entry->object)
        return;
    VDR_KEYWORD_HIT(g_effectCtrlWords, type);
    if (type == 0)
        entry->object->SetActive(value);
    else if (type == 1)
        entry->object->SetVisible(value);
}

void CEffectBackCommand::Execute(CSceneContext& ctx)
{
    const int symbol = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !world->map)
        return;
    CSlgSymbolManager* symbols = EffectSymbols(world);
    CGuiObject* back = symbols ? symbols->CreateInstance(symbol) : nullptr;
    if (!back)
        return;
    world->map->background.DeleteAllChildren();
    world->map->background.AddChild(back, 0);
}

void CEffectMapChipCommand::Execute(CSceneContext& ctx)
{
    const int type = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    VDR_KEYWORD_HIT(g_mapChipTypeWords, type);
    if (type == 0) {
        const int unitId = ctx.TakeValue();
        const bool visible = ctx.TakeValue() != 0;
        CMapCell* cell = world ? CellOfUnit(*world, unitId) : nullptr;
        if (CGuiObject* sprite = cell ? cell->FindChild(CMapCell::kUnitLayer) : nullptr)
            sprite->SetVisible(visible);
        return;
    }
    if (type != 1)
        return;
    const int ctrl = ctx.TakeValue();
    const int symbol = ctx.TakeValue();
    const int index = ctx.TakeValue();
    const int priority = ctx.TakeValue();
    const int visible = ctrl == 0 ? ctx.TakeValue() : 0;
    CMapCell* cell = world ? world->GetCell(index) : nullptr;
    auto* graphics = cell ? dynamic_cast<IGuiContainer*>(cell->FindChild(CMapCell::kObjectLayer)) : nullptr;
    if (!graphics)
        return;
    VDR_KEYWORD_HIT(g_mapChipCtrlWords, ctrl);
    if (ctrl == 0) {
        if (CGuiObject* chip = graphics->FindChild(priority))
            chip->SetVisible(visible != 0);
        return;
    }
    if (ctrl != 1 && ctrl != 2)
        return;
    CGuiObject* chip = NewEffectObject(EffectSymbols(world), symbol);
    if (!chip)
        return;
    if (ctrl == 2) {
        if (CGuiObject* old = graphics->DetachChild(priority)) {
            CDrawState place;
            old->GetDrawState(place, false);
            chip->SetX(place.x);
            chip->SetY(place.y);
            delete old;
        }
    }
    graphics->AddChild(chip, priority);
}

void CEffectSkipCommand::Execute(CSceneContext& ctx)
{
    const int flag = ctx.TakeValue();
    CSlgWorld* world = AsWorld(ctx);
    VDR_KEYWORD_HIT(g_skipFlagWords, flag < 0 ? 0 : flag != 0 ? 2 : 1);
    if (world && world->services)
        world->services->SetFrameSkip(flag < 0 ? -1 : flag != 0 ? 1 : 0);
}

void CEffectWaitState::OnInit(CSceneContext& ctx)
{
    m_effect = ctx.TakeValue();
    SetState(kWaiting);
}

void CEffectWaitState::Update(CSceneContext& ctx)
{
    if (GetState() != kWaiting)
        return;
    CEffectLayer::EffectEntry* entry = FindEntry(AsWorld(ctx), m_effect);
    auto* clip = entry ? dynamic_cast<CClipState*>(entry->object) : nullptr;
    if (clip && entry->host && !clip->HasPlayedOut())
        return;
    SetState(kReturned);
    ReturnState();
}

} // namespace VDR
