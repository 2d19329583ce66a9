/*
 * Runs the map effect commands on the world's effect layer, its map and its cells. A numbered
 * effect lives in a layer entry: loading creates the object and files it, the two attaching
 * commands hang it under the layer or a cell, and the control, delete and wait code finds the same
 * entry by its number, so loading has to come first. Each command takes its operands off before
 * any test that can return early, which keeps the stack level for whatever runs next.
 */
#include "game/map/events/effect_commands.h"

#include "game/map/events/effect_arguments.h"
#include "game/map/states/clip_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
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

// Null without a world or when its battle data is of another class, so callers test the result.
// The manager is part of the battle data and is not theirs to delete.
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
    // The clip is tried first; a symbol that gives no clip state still gets an object from the
    // line below.
    if (CClipState* clip = CreateClipState(symbols, id))
        return clip;
    return symbols->CreateInstance(id);
}

// One null covers a missing world, layer and number alike. A result that is not null also proves
// that world and effectLayer are set, which the attaching commands build on when they dereference
// both.
CEffectLayer::EffectEntry* FindEntry(CSlgWorld* world, int id)
{
    return world && world->effectLayer ? world->effectLayer->FindEffect(id) : nullptr;
}

// The unit's cell is looked up once, at the time of the call; nothing here follows the unit if it
// moves later.
CMapCell* CellOfUnit(CSlgWorld& world, int unitId)
{
    const CMapUnit* unit = world.FindUnit(unitId);
    return unit ? DrawnCell(world, unit->placement.cell) : nullptr;
}

constexpr int kEffectKeyLimit = 100;

} // namespace

void CEffectLoadCommand::Execute(CSceneContext& ctx)
{
    const EffectLoadArguments args = EffectLoadArguments::Pop(ctx);
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !world->effectLayer)
        return;
    VDR_KEYWORD_HIT(g_effectSourceWords, args.source);
    // A common symbol has to give a clip, with no plain instance to fall back on. Any source other
    // than kCommon is taken as kNormal.
    CGuiObject* object = args.source == EffectLoadArguments::kCommon
                             ? CreateClipState(world->symbols, args.symbol)
                             : NewEffectObject(EffectSymbols(world), args.symbol);
    // When no object could be made, InsertEffect is not called, so an entry already under this
    // number is left alone.
    if (object)
        world->effectLayer->InsertEffect(args.no, object);
}

void CEffectAddEventCommand::Execute(CSceneContext& ctx)
{
    const EffectAddEventArguments args = EffectAddEventArguments::Pop(ctx);
    VDR_KEYWORD_HIT(g_effectTargetWords, args.target);
    CSlgWorld* world = AsWorld(ctx);
    CEffectLayer::EffectEntry* entry = FindEntry(world, args.no);
    if (!entry || !entry->object)
        return;
    CEffectLayer& layer = *world->effectLayer;
    CGuiObject* object = entry->object;
    // Detached before a key is looked for, so that an effect already on the layer does not occupy
    // a key itself. If no key is free it stays detached.
    CEffectLayer::DetachEffect(*entry);
    object->Reset(ctx);
    const int key = CEffectLayer::FirstFreeKey(layer, 0, kEffectKeyLimit);
    if (key < 0)
        return;
    layer.AttachEffect(*entry, &layer, key);
    if (args.HasPlace()) {
        CMapCell* cell = args.target == EffectAddEventArguments::kUnit ? CellOfUnit(*world, args.place)
                                                                       : DrawnCell(*world, args.place);
        // The effect is on the layer by now, so with a missing cell it stays attached there and x
        // and y are not applied.
        if (!cell)
            return;
        // Drawn by the layer above every cell, placed as the cell is.
        object->SetParentPointer(cell);
    }
    object->SetX(args.x);
    object->SetY(args.y);
}

void CEffectAddMapCommand::Execute(CSceneContext& ctx)
{
    const EffectAddMapArguments args = EffectAddMapArguments::Pop(ctx);
    VDR_KEYWORD_HIT(g_effectMapTargetWords, args.target);
    CSlgWorld* world = AsWorld(ctx);
    CEffectLayer::EffectEntry* entry = FindEntry(world, args.no);
    if (!entry || !entry->object)
        return;
    // Reset before the place is looked up: a clip attached to a missing cell still starts over.
    CGuiObject* object = entry->object;
    object->Reset(ctx);
    // A target of neither kind counts as a missing cell. The effect then keeps its present host,
    // since it is detached only after this test.
    CMapCell* cell = args.target == EffectAddMapArguments::kUnit   ? CellOfUnit(*world, args.place)
                     : args.target == EffectAddMapArguments::kCell ? DrawnCell(*world, args.place)
                                                                   : nullptr;
    if (!cell)
        return;
    // Detached before the count, or an effect already on this cell would count itself. With two
    // effect layers counted the new key is kEffectLayer + 2; from 100 on the effect is not
    // attached again.
    CEffectLayer::DetachEffect(*entry);
    const int key = CMapCell::kEffectLayer + CountCellEffectLayers(*cell);
    if (key >= kEffectKeyLimit)
        return;
    object->SetX(args.x);
    object->SetY(args.y);
    world->effectLayer->AttachEffect(*entry, cell, key);
}

void CEffectDelCommand::Execute(CSceneContext& ctx)
{
    const EffectNumberArguments args = EffectNumberArguments::Pop(ctx);
    CSlgWorld* world = AsWorld(ctx);
    if (world && world->effectLayer)
        world->effectLayer->EraseEffect(args.no);
}

void CEffectCtrlCommand::Execute(CSceneContext& ctx)
{
    const EffectCtrlArguments args = EffectCtrlArguments::Pop(ctx);
    CEffectLayer::EffectEntry* entry = FindEntry(AsWorld(ctx), args.no);
    if (!entry || !entry->object)
        return;
    VDR_KEYWORD_HIT(g_effectCtrlWords, args.type);
    // Any value but 0 is true, and a type other than these two changes nothing.
    if (args.type == EffectCtrlArguments::kActive)
        entry->object->SetActive(args.value != 0);
    else if (args.type == EffectCtrlArguments::kVisible)
        entry->object->SetVisible(args.value != 0);
}

void CEffectBackCommand::Execute(CSceneContext& ctx)
{
    const EffectBackArguments args = EffectBackArguments::Pop(ctx);
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !world->map)
        return;
    CSlgSymbolManager* symbols = EffectSymbols(world);
    // Made before the old background is deleted, so a symbol that gives no instance leaves the
    // present one in place.
    CGuiObject* back = symbols ? symbols->CreateInstance(args.symbol) : nullptr;
    if (!back)
        return;
    world->map->background.DeleteAllChildren();
    world->map->background.AddChild(back, 0);
}

void CEffectMapChipCommand::Execute(CSceneContext& ctx)
{
    using Args = EffectMapChipArguments;
    const Args args = Args::Pop(ctx);
    CSlgWorld* world = AsWorld(ctx);
    VDR_KEYWORD_HIT(g_mapChipTypeWords, args.kind);
    if (args.kind == Args::kUnitSprite) {
        CMapCell* cell = world ? CellOfUnit(*world, args.place) : nullptr;
        // The flag goes to whatever object the unit's cell holds under kUnitLayer.
        if (CGuiObject* sprite = cell ? cell->FindChild(CMapCell::kUnitLayer) : nullptr)
            sprite->SetVisible(args.visible != 0);
        return;
    }
    if (args.kind != Args::kCellGraphics)
        return;
    CMapCell* cell = world ? DrawnCell(*world, args.place) : nullptr;
    // The priority is a child key inside this container, so a cell whose object layer is missing
    // or no container has nothing to change.
    auto* graphics = cell ? dynamic_cast<IGuiContainer*>(cell->FindChild(CMapCell::kObjectLayer)) : nullptr;
    if (!graphics)
        return;
    VDR_KEYWORD_HIT(g_mapChipCtrlWords, args.control);
    if (args.control == Args::kShow) {
        if (CGuiObject* chip = graphics->FindChild(args.priority))
            chip->SetVisible(args.visible != 0);
        return;
    }
    // Tested before the instance is created, so an unknown control leaves no object without an
    // owner.
    if (args.control != Args::kAdd && args.control != Args::kSwap)
        return;
    // A plain instance: a chip clip plays as its symbol says and does not hide at its end.
    CSlgSymbolManager* symbols = EffectSymbols(world);
    CGuiObject* chip = symbols ? symbols->CreateInstance(args.symbol) : nullptr;
    if (!chip)
        return;
    if (args.control == Args::kSwap) {
        // DetachChild hands the old chip over, and its x and y are read before it is deleted. With
        // no chip under this priority a swap works as an add.
        if (CGuiObject* old = graphics->DetachChild(args.priority)) {
            CDrawState place;
            old->GetDrawState(place, false);
            chip->SetX(place.x);
            chip->SetY(place.y);
            delete old;
        }
    }
    graphics->AddChild(chip, args.priority);
}

void CEffectSkipCommand::Execute(CSceneContext& ctx)
{
    const int flag = EffectSkipArguments::Pop(ctx).flag;
    CSlgWorld* world = AsWorld(ctx);
    // Any negative flag resets, any other than 0 turns skipping on.
    const int skip = flag < 0 ? EffectSkipArguments::kReset
                     : flag != 0 ? EffectSkipArguments::kOn
                                 : EffectSkipArguments::kOff;
    // The words count from 0 and skip from -1, hence the 1 added: -1 marks "reset" at 0, 1 marks
    // "true" at 2.
    VDR_KEYWORD_HIT(g_skipFlagWords, skip + 1);
    if (world && world->services)
        world->services->SetFrameSkip(skip);
}

void CEffectWaitState::OnInit(CSceneContext& ctx)
{
    // Popped once here and kept, because Update can run many times during one wait and must leave
    // the stack alone.
    m_effect = EffectNumberArguments::Pop(ctx).no;
    SetState(kWaiting);
}

void CEffectWaitState::Update(CSceneContext& ctx)
{
    if (GetState() != kWaiting)
        return;
    // Looked up again on each update rather than kept as a pointer, so an effect deleted during
    // the wait is simply not found and the wait ends.
    CEffectLayer::EffectEntry* entry = FindEntry(AsWorld(ctx), m_effect);
    auto* clip = entry ? dynamic_cast<CClipState*>(entry->object) : nullptr;
    if (clip && entry->host && !clip->HasPlayedOut())
        return;
    // Set before returning, so that a further Update stops at the test above and does not return a
    // second time.
    SetState(kReturned);
    ReturnState();
}

} // namespace VDR
