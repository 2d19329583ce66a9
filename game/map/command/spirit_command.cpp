/*
 * Runs the spirit command on the map: the player picks one of the acting unit's spirits on a ring,
 * chooses whom it acts on, and the effect is then shown and applied. CSpiritFlowState drives this
 * by calling a child state for each step and choosing the next step when that child reports back.
 * The ring and target states share no members: the chosen slot and the target unit travel through
 * the world object, and the outcome travels as a CommandResult on the stack. Both states must
 * therefore push their result before they return.
 */
#include "game/map/command/spirit_command.h"

#include <algorithm>
#include <string>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/gui/help_once.h"
#include "game/data/progress_store.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/map/world/command_result.h"
#include "game/map/world/map_services.h"
#include "game/map/view/map_view.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/view/status_panels.h"
#include "game/map/states/state_table.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"
#include "game/gui/scene_context.h"
#include "game/gui/ability_look.h"

namespace VDR {

namespace {
// Used both to prepare the help in CSpiritCommandState::Reset and to show it in OnRingDone, so the
// two calls have to keep the same id.
constexpr int kSpiritHelp = 16;
} // namespace

// Only starts the child state that belongs to the current step; OnMessage moves to the next step
// once that child has finished.
void CSpiritFlowState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kRing: CallState(map_state::kSpiritCommand); break;
    case kTarget: CallState(map_state::kSpiritTarget); break;
    case kShow:
        // The arguments go on the stack before the call, so they are already there when the
        // display state starts.
        CompactDisplayArguments{CompactDisplayArguments::kSpirit}.Push(ctx);
        CallState(map_state::kDemoOff);
        break;
    case kApply: CallState(map_state::kSpiritUse); break;
    case kDone:
        ReturnState();
        // CSpiritTargetState::Finish leaves the input locked, so the flow opens it again here,
        // whether it ends by a use or by a cancel.
        if (ctx.input)
            ctx.input->SetLocked(false);
        break;
    default: break;
    }
}

void CSpiritFlowState::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case map_state::kSpiritCommand:
        // A cancel stays on the stack as this command's result.
        if (CommandResult::PeekOrCancel(ctx).Cancelled()) {
            SetState(kDone);
        } else {
            // A done result is consumed here; left on the stack it would lie beneath the target
            // state's answer and outlast this step.
            CommandResult::Pop(ctx);
            SetState(kTarget);
        }
        break;
    case map_state::kSpiritTarget: {
        // With nothing on the stack a default CommandResult is used, which counts as cancelled.
        // Cancelling the target goes back to the ring, not out of the command; only a cancel on
        // the ring itself ends it.
        const CommandResult result = CommandResult::Pop(ctx).value_or(CommandResult{});
        SetState(result.Cancelled() ? kRing : kShow);
        break;
    }
    case map_state::kDemoOff: SetState(kApply); break;
    case map_state::kSpiritUse:
        CommandResult{CommandResult::kDone}.Push(ctx);
        SetState(kDone);
        break;
    default: break;
    }
}

CGuiDef* CommandDefinitions(const CommandSources& sources, CSceneContext& ctx)
{
    return sources.definitions ? sources.definitions : SceneGuiDef(ctx);
}

void CSpiritMenuHandler::PlayRing(int phase, CSceneContext& ctx)
{
    IMenuHandler::PlayRing(phase, ctx);
    // Clears kCancelled or kChosen as soon as an animation starts. Otherwise UpdateRingChoice
    // would see the same choice on the next Update and push a second result while the exit still
    // plays.
    m_state.SetState(kWaiting);
}

void CSpiritMenuHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // The state returns only when the exit has finished playing. The result was already pushed by
    // UpdateRingChoice, so nothing is pushed here.
    if (phase == kCircleExit) {
        if (world)
            MoveCursorToFocus(*world, ctx);
        CStateRequests::Return(m_state);
        return;
    }
    // Any phase other than the exit ends with the ring ready for use, so input opens only now and
    // not during the animation.
    if (ctx.input)
        ctx.input->SetLocked(false);
    if (m_offerHelp && world) {
        CProgressStore* progress = world->databases.progress;
        if (!progress && world->services)
            progress = world->services->ProgressStore();
        ShowHelpOnce(kSpiritHelp, "SLG_SPIRIT", progress, ctx);
    }
}

void CSpiritMenuHandler::OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // The value is the slot index bound to the icon in CSpiritCommandState::OnInit;
    // CSpiritTargetState::OnInit reads it back through PanelChoice.
    if (CSlgWorld* world = AsWorld(ctx))
        world->SetPanelChoice(event->value);
    m_state.SetState(kChosen);
}

void UpdateRingChoice(IGuiContainer& state, IMenuHandler& handler, CSceneContext& ctx)
{
    const int s = state.GetState();
    if (s != CSpiritMenuHandler::kCancelled && s != CSpiritMenuHandler::kChosen)
        return;
    // The result goes on the stack before the exit starts, and PlayRing then resets the sub-state,
    // so one choice gives one result.
    CommandResult{s == CSpiritMenuHandler::kCancelled ? CommandResult::kCancelled : CommandResult::kDone}.Push(ctx);
    handler.PlayRing(kCircleExit, ctx);
}

namespace {

// A ring built from its definition as child 1, its completion going to the handler; null
// (logged) when the definition makes no ring.
CCircleMenu* BuildRing(IGuiContainer& state, IMenuHandler& handler, CGuiDef* defs, const char* name)
{
    auto* ring = CreateObjectAs<CCircleMenu>(defs, name);
    if (!ring) {
        orvascoEngine::CErrorLog::Instance().Out("command ring: no ring \"%s\"", name);
        return nullptr;
    }
    state.AddChild(ring, 1);
    handler.ring = ring;
    CCircleMenu::CompletionHandler done;
    done.BindMember(&handler, &IMenuHandler::OnRingDone);
    ring->SetCompletionHandler(done);
    return ring;
}

// Without its ring or an acting unit the command answers as cancelled at once.
bool CancelAtOnce(IGuiContainer& state, CSceneContext& ctx)
{
    // A default CommandResult means cancelled; it is pushed first so that the calling flow finds
    // it when this state returns.
    CommandResult{}.Push(ctx);
    CStateRequests::Return(state);
    return true;
}

} // namespace

void CSpiritCommandState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    // These point at children that were just deleted, so they are cleared before anything can use
    // them; each stays null if its object can't be built below.
    m_ring = nullptr;
    m_spPanel = nullptr;
    m_gauge = nullptr;
    AddChild(new CCancelWatcher(CSpiritMenuHandler::kCancelled), 0);
    if (CSlgWorld* world = AsWorld(ctx))
        PrepareHelpOnce(kSpiritHelp, *world, ctx);
    CGuiDef* defs = CommandDefinitions(m_sources, ctx);
    m_ring = BuildRing(*this, m_handler, defs, "SPIRIT_CIRCLE");
    m_spPanel = defs ? defs->CreateObject("SP_MAP") : nullptr;
    if (m_spPanel) {
        AddChild(m_spPanel, 2);
        // The gauge belongs to the panel and is only borrowed here. A missing panel or gauge costs
        // the SP display alone, while a missing ring makes OnInit cancel the command.
        if (auto* panel = dynamic_cast<IPanel*>(m_spPanel))
            m_gauge = dynamic_cast<CGauge*>(panel->FindChild("GAGE"));
    } else {
        orvascoEngine::CErrorLog::Instance().Out("spirit command: no panel \"SP_MAP\"");
    }
}

void CSpiritCommandState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(world->ActingUnitId()) : nullptr;
    // A unit is found only through a world, so past this check both world and unit can be used
    // without further tests.
    if (!m_ring || !unit) {
        CancelAtOnce(*this, ctx);
        return;
    }
    m_ring->SetX(world->focusX);
    m_ring->SetY(world->focusY);
    if (m_spPanel) {
        m_spPanel->SetX(world->focusX);
        m_spPanel->SetY(world->focusY);
    }
    if (world->map)
        world->map->CenterOnCell(unit->placement.cell);
    // Every item starts hidden and the loop shows only those with a spirit, so empty slots leave
    // no item on the ring.
    m_ring->HideAll();
    const CAbilityRegistry* spirits = m_sources.spirits ? m_sources.spirits : world->databases.spirits;
    // A skill level of -1 means the unit lacks the skill; any other level counts as having it.
    const bool concent = unit->status.GetSkillLevel(skill::CONCENT) != -1;
    GuiHandler select;
    select.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnSelect);
    for (int i = 0; i < CUnitStatus::kSpiritSlots; ++i) {
        const int spirit = unit->status.spirits[i].id;
        const std::int64_t cost = unit->status.spirits[i].value;
        // A negative id marks an empty slot.
        if (spirit < 0)
            continue;
        // Item names count from 1 while the bound value counts from 0: slot 2 is shown on
        // \"SPIRIT3\" and reports 2 when chosen.
        const std::string name = "SPIRIT" + std::to_string(i + 1);
        CCircleItem* item = m_ring->FindItem(name);
        if (!item)
            continue;
        const bool usable = spirits && spirits->CanActivate(unit, static_cast<int>(cost), world, spirit);
        auto* panel = dynamic_cast<IPanel*>(item->GetHeld());
        if (auto* icon = panel ? dynamic_cast<CStateButton*>(panel->FindChild("ICON")) : nullptr) {
            if (spirits)
                ApplyAbilityButtonWithHandler(*spirits, icon, spirit, select, i);
            else
                BindHandler(icon, select, i);
            // A spirit that can't be used now stays on the ring with its cost, but its icon is
            // inactive and the \"PEKE\" mark is shown over it.
            icon->SetActive(usable);
        }
        if (auto* spend = panel ? dynamic_cast<CNumberObject*>(panel->FindChild("SP_SPEND")) : nullptr)
            spend->SetValue(GetEffectiveSpiritCost(spirit, static_cast<int>(cost), concent));  // as paid
        if (CGuiObject* cross = panel ? panel->FindChild("PEKE") : nullptr)
            cross->SetVisible(!usable);
        m_ring->ShowItem(true, name, ctx);
    }
    // Started after the items are filled in; it also puts the sub-state at kWaiting, ready for the
    // watcher or a selection to change it.
    m_handler.PlayRing(kCircleIntro, ctx);
    if (m_gauge)
        m_gauge->SetMaxAndValue(unit->status.GetSp(), unit->status.fund[CFundValues::kSp]);
}

void CSpiritCommandState::Update(CSceneContext& ctx) { UpdateRingChoice(*this, m_handler, ctx); }

void CSpiritTargetState::Reset(CSceneContext&)
{
    DeleteAllChildren();
    // The two watchers report by setting this state's sub-state to kCancelled or kDecided, which
    // Update then acts on.
    AddChild(new CCancelWatcher(kCancelled), 0);
    AddChild(new CDecideWatcher(kDecided), 1);
}

void CSpiritTargetState::OnInit(CSceneContext& ctx)
{
    SetState(kChoosing);
    m_shownTarget = -1;
    m_shownPanel = -1;
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* user = world ? world->FindUnit(world->ActingUnitId()) : nullptr;
    const int slot = world ? world->PanelChoice() : -1;
    // The slot is range-checked before it indexes the array, and no world, no unit or a bad slot
    // all end up as -1, the same as an empty slot.
    const int spirit = user && slot >= 0 && slot < CUnitStatus::kSpiritSlots ? user->status.spirits[slot].id : -1;
    if (spirit < 0) {
        orvascoEngine::CErrorLog::Instance().Out("spirit target: no spirit in slot %d of the acting unit", slot);
        CommandResult{}.Push(ctx);
        ReturnState();
        return;
    }
    const int kind = GetSpiritTargetKind(spirit);
    // Kind 1 marks player units and kind 2 marks enemies and neutrals. Any other kind acts on the
    // user, so there is nothing to choose and Update answers done from kOnUser.
    if (kind != 1 && kind != 2) {
        world->SetTargetUnitId(world->ActingUnitId());
        SetState(kOnUser);
        return;
    }
    // Old marks go first, since Update accepts a decide on any cell in markedCells.
    world->ClearRouteMarks();
    if (kind == 1) {
        MarkSpiritTargets(spirit, world->playerIds, *world);
    } else {
        MarkSpiritTargets(spirit, world->enemyIds, *world);
        MarkSpiritTargets(spirit, world->neutralIds, *world);
    }
    // The input, drag and overlay changes made from here on are undone by Finish; a new one needs
    // its counterpart there.
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetDragSuspended(true);
    }
    if (COverlaySettings* s = OverlaySettings(*world)) {
        s->moveRange = true;
        s->highlight = true;
    }
}

void CSpiritTargetState::MarkSpiritTargets(int spirit, const std::vector<std::int32_t>& ids, CSlgWorld& world)
{
    const CAbilityRegistry* spirits = m_sources.spirits ? m_sources.spirits : world.databases.spirits;
    if (!spirits)
        return;
    for (std::int32_t id : ids) {
        CMapUnit* unit = world.FindUnit(id);
        // Dead units and those the spirit can't act on get no mark, which is what keeps them from
        // being chosen.
        if (!unit || !unit->IsAlive() || !spirits->CanTarget(unit, 0, &world, spirit))
            continue;
        CGridCell* cell = world.GetCell(unit->placement.cell);
        if (!cell)
            continue;
        // markedCells decides what may be chosen, while routeCost is set only on cells that take
        // marks. A unit on a cell that takes none can therefore still be chosen.
        world.markedCells.insert(unit->placement.cell);
        if (cell->takesMarks)
            cell->marks.routeCost = 1;
    }
}

void CSpiritTargetState::ShowTargetPanel(CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(world.TargetUnitId());
    // The previous panel is hidden before m_shownPanel changes, because the new target may use the
    // other panel: 1 for player units, 0 for the rest.
    HideTargetPanel(world);
    if (!unit)
        return;
    m_shownPanel = unit->side == unit_side::kPlayer ? 1 : 0;
    if (world.services && world.effectLayer) {
        world.services->FillForecastPanel(*world.effectLayer, m_shownPanel, unit, 1, unit->status.GetMorale(), 0, 0);
        world.services->ShowPanelItem(*world.effectLayer, true, m_shownPanel);
    }
}

void CSpiritTargetState::HideTargetPanel(CSlgWorld& world)
{
    // -1 means no panel is shown, so Update can call this on every pass without repeating the
    // hide.
    if (m_shownPanel < 0)
        return;
    if (world.services && world.effectLayer)
        world.services->ShowPanelItem(*world.effectLayer, false, m_shownPanel);
    m_shownPanel = -1;
}

// Undoes what OnInit set up for choosing, then returns. It pushes no result itself, so callers
// push theirs first.
void CSpiritTargetState::Finish(CSceneContext& ctx)
{
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetDragSuspended(false);
    }
    if (CSlgWorld* world = AsWorld(ctx)) {
        if (COverlaySettings* s = OverlaySettings(*world)) {
            s->moveRange = false;
            s->highlight = false;
        }
        world->ClearRouteMarks();
        HideTargetPanel(*world);
    }
    m_shownTarget = -1;
    ReturnState();
}

void CSpiritTargetState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    const bool onMarked = world->markedCells.count(world->CursorCell()) != 0;
    switch (GetState()) {
    case kDecided:
        // A decide off the marked cells is dropped. If kDecided stayed set, merely moving the
        // cursor onto a marked cell later would count as the choice.
        if (!onMarked) {
            SetState(kChoosing);
            return;
        }
        CommandResult{CommandResult::kDone}.Push(ctx);
        Finish(ctx);
        return;
    case kCancelled:
        CommandResult{}.Push(ctx);
        Finish(ctx);
        return;
    // Returns without Finish, because OnInit left early for this kind and changed no input,
    // overlay or marks that need undoing.
    case kOnUser:
        CommandResult{CommandResult::kDone}.Push(ctx);
        ReturnState();
        return;
    default: break;
    }
    if (!onMarked) {
        HideTargetPanel(*world);
        // Forgetting the target makes the panel appear again when the cursor comes back to the
        // same unit.
        m_shownTarget = -1;
        return;
    }
    const int target = world->TargetUnitId();
    if (target < 0) {
        HideTargetPanel(*world);
        m_shownTarget = target;
    } else if (target != m_shownTarget) {
        // The panel is filled only when the target changes, not on each Update while the cursor
        // rests on one unit.
        ShowTargetPanel(*world);
        m_shownTarget = target;
    }
}

} // namespace VDR
