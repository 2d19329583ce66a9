/*
 * Runs the item command as states on the state stack. The flow state calls the item ring, the
 * compact display and the use in turn, and moves on when OnMessage hears from the state it called.
 * The ring offers those of the acting unit's consumables that can be activated now, each under its
 * slot key. The chosen key reaches the use state through the world's panel choice, and the item is
 * looked up again by it. The ring and its pictures are built in steps beforehand, so OnInit only
 * places and fills the ring.
 */
#include "game/map/command/item_command.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/data/items.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/data/progress_store.h"
#include "game/gui/game_input.h"
#include "game/map/command/spirit_command.h"
#include "game/map/world/command_result.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_table.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"
#include "game/gui/ability_look.h"

namespace VDR {

void CItemFlowState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kRing: CallState(map_state::kItemCommand); break;
    case kShow:
        // Pushed before the call, so that the display finds its arguments when it starts.
        CompactDisplayArguments{CompactDisplayArguments::kItem}.Push(ctx);
        CallState(map_state::kDemoOff);
        break;
    case kUse: CallState(map_state::kItemUse); break;
    case kDone:
        ReturnState();
        if (ctx.input)
            ctx.input->SetLocked(true);
        break;
    default: break;
    }
}

void CItemFlowState::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case map_state::kItemCommand:
        // A cancel is only peeked at and stays on the stack as this command's own answer, so kDone
        // pushes nothing. An accepted choice is popped, because kDone is pushed as the answer once
        // the item has been used.
        if (CommandResult::PeekOrCancel(ctx).Cancelled()) {
            SetState(kDone);
        } else {
            CommandResult::Pop(ctx);
            SetState(kShow);
        }
        break;
    case map_state::kDemoOff: SetState(kUse); break;
    case map_state::kItemUse:
        CommandResult{CommandResult::kDone}.Push(ctx);
        SetState(kDone);
        break;
    default: break;
    }
}

void CItemUseState::OnInit(CSceneContext& ctx)
{
    // Asked for first, so that each early exit below returns to the flow state as well.
    ReturnState();
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    CMapUnit* unit = world->FindUnit(world->ActingUnitId());
    const int key = world->PanelChoice();
    if (!unit) {
        orvascoEngine::CErrorLog::Instance().Out("item use: no acting unit");
        return;
    }
    std::vector<CIdValue>& items = unit->status.items;
    // An entry keeps the slot key in value and the item in id, so the search goes by value. A
    // negative id counts as an empty slot.
    auto it = std::find_if(items.begin(), items.end(), [key](const CIdValue& e) { return e.value == key; });
    if (it == items.end() || it->id < 0) {
        orvascoEngine::CErrorLog::Instance().Out("item use: key %d of unit %d holds no item", key, unit->id);
        return;
    }
    // Copied before the erase, which invalidates the iterator.
    const int id = it->id;
    items.erase(it);
    if (CProgressStore* progress = WorldProgress(*world))
        progress->RemoveItem(id);
    const CAbilityRegistry* registry = m_sources.items ? m_sources.items : world->databases.items;
    if (registry)
        registry->Use(unit, key, world, id);
}

void CItemCommandState::Reset(CSceneContext& ctx)
{
    BeginPanels(ctx);
    while (BuildPanelsStep(ctx)) {
    }
}

void CItemCommandState::BeginPanels(CSceneContext& ctx)
{
    DeleteAllChildren();
    m_ring = nullptr;
    m_buildStep = 0;
}

// Step 0 builds the ring and step n loads the pictures of item n - 1. After step 0 the counter is
// 1 and the return value asks about item 0, so the first id that is not a consumable ends the
// build: consumable ids have to run from 0 without a gap.
bool CItemCommandState::BuildPanelsStep(CSceneContext& ctx)
{
    if (m_buildStep == 0) {
        BuildRing(ctx);
    } else {
        // The registry keeps its planes: only a process's first map reads them.
        CSlgWorld* world = AsWorld(ctx);
        const CAbilityRegistry* items = m_sources.items ? m_sources.items : world ? world->databases.items : nullptr;
        if (items)
            LoadAbilityButtonPictures(*items, m_buildStep - 1);
    }
    ++m_buildStep;
    return IsConsumableItem(m_buildStep - 1);
}

void CItemCommandState::BuildRing(CSceneContext& ctx)
{
    AddChild(new CCancelWatcher(CSpiritMenuHandler::kCancelled), 0);
    CGuiDef* defs = CommandDefinitions(m_sources, ctx);
    m_ring = CreateObjectAs<CCircleMenu>(defs, "ITEM_CIRCLE");
    // m_ring stays null here, which OnInit answers with a cancel.
    if (!m_ring) {
        orvascoEngine::CErrorLog::Instance().Out("item command: no ring \"ITEM_CIRCLE\"");
        return;
    }
    AddChild(m_ring, 1);
    m_handler.ring = m_ring;
    CCircleMenu::CompletionHandler done;
    done.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnRingDone);
    m_ring->SetCompletionHandler(done);
}

void CItemCommandState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(world->ActingUnitId()) : nullptr;
    if (!m_ring || !unit) {
        CommandResult{}.Push(ctx);
        ReturnState();
        return;
    }
    m_ring->SetX(world->focusX);
    m_ring->SetY(world->focusY);
    const CAbilityRegistry* items = m_sources.items ? m_sources.items : world->databases.items;
    GuiHandler select;
    select.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnSelect);
    // n counts the shown items and key the slots: with usable items in slots 0 and 2 only, they
    // become ITEM1 with key 0 and ITEM2 with key 2.
    int n = 1;
    for (int key = 0; key < unit->status.itemSlots; ++key) {
        const int id = unit->status.GetItemAtSlot(key);
        if (id < 0 || !IsConsumableItem(id) || !items || !items->CanActivate(unit, key, world, id))
            continue;
        const std::string name = "ITEM" + std::to_string(n);
        CCircleItem* item = m_ring->FindItem(name);
        // The ring has run out of places, so the remaining slots are not offered either.
        if (!item) {
            orvascoEngine::CErrorLog::Instance().Out("item command: no ring item \"%s\"", name.c_str());
            break;
        }
        ++n;
        if (auto* button = dynamic_cast<CStateButton*>(item->GetHeld()))
            ApplyAbilityButtonWithHandler(*items, button, id, select, key);
        m_ring->ShowItem(true, name, ctx);
    }
    m_handler.PlayRing(kCircleIntro, ctx);
}

} // namespace VDR
