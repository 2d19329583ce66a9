/*
 * Holds the map's top-level command list and the player's phase. In the phase, watcher children
 * turn clicks into a state number on CPlayerPhaseState, Update calls the matching map state with
 * the free cursor off, and OnMessage reads the answer and either frees the cursor or picks the
 * next call. A finished unit action leads to the unit's end event, then the victory check and, for
 * an expert result, an announcement and a second check. Watchers and phase share the cursor cell,
 * target unit and acting unit held by the world.
 */
#include "game/map/states/player_phase_states.h"

#include "game/gui/game_input.h"
#include "game/gui/script_commands.h"
#include "game/map/states/core_commands.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/map_services.h"
#include "game/map/states/event_arguments.h"
#include "game/map/world/command_result.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_table.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

CScriptCommand* CallCommand(int id) { return new CCallStateCommand(id); }

void RefreshTurnText(CSlgWorld& world)
{
    if (world.effectLayer && world.effectLayer->turnDisplay)
        world.effectLayer->turnDisplay->UpdateInfoText(world);
}

} // namespace

CMapUnit* GetActingUnit(CSlgWorld& world) { return world.FindUnit(world.ActingUnitId()); }
CMapUnit* GetTargetUnit(CSlgWorld& world) { return world.FindUnit(world.TargetUnitId()); }
// Counts upwards from kEffectLayer and stops at the first free key, so layers must be added
// without gaps: with offsets 0, 1 and 3 taken the result is 2.
int CountCellEffectLayers(const CMapCell& cell)
{
    int count = 0;
    while (cell.FindChild(CMapCell::kEffectLayer + count))
        ++count;
    return count;
}

CMapTopState::CMapTopState()
{
    // The order matters: the penalty follows the battle loop, and the result is committed before
    // the end event is called.
    auto list = orvascoEngine::make_ref<CCommandList>();
    list->Append(CallCommand(map_state::kSlgStartEvent));
    list->Append(CallCommand(map_state::kBattleLoop));
    list->Append(CallCommand(map_state::kPenalty));
    list->Append(new CCommitResultCommand());
    list->Append(CallCommand(map_state::kSlgEndEvent));
    list->Append(new CReturnCommand());
    SetCommandList(list);
}

// --- state 3 ---

void CPlayerPhaseState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    AddChild(new CPhaseDecideWatcher(), 0);
    AddChild(new CCancelClickWatcher(), 1);
    AddChild(new CUnitInfoWatcher(), 2);
}

// The counterpart of CallWithCursorOff. A branch of OnMessage that goes back to picking cells has
// to call this, as the input is still locked and the highlight off from the call.
void CPlayerPhaseState::FreeCursor(CSceneContext& ctx)
{
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetDragSuspended(true);
    }
    mapCursorEnabled = 1;
    SetCellHighlight(ctx, true);
}

// The free cursor picks cells by the overlays' pointer logic, which runs only while the cursor
// highlight is on; a called state sets the overlays up for its own selection.
void CPlayerPhaseState::SetCellHighlight(CSceneContext& ctx, bool on)
{
    if (CSlgWorld* world = AsWorld(ctx); world && world->map)
        world->map->overlaySettings.highlight = on;
}

void CPlayerPhaseState::OnInit(CSceneContext& ctx)
{
    SetState(kFreeCursor);
    if (ctx.input)
        ctx.input->SetCursorVisible(true);
    FreeCursor(ctx);
}

void CPlayerPhaseState::CallWithCursorOff(int id, CSceneContext& ctx)
{
    // Set back before the call, so the same call is not made again after the return unless
    // OnMessage asks for another state.
    SetState(kFreeCursor);
    SetCellHighlight(ctx, false);
    CallState(id);
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetDragSuspended(false);
    }
    mapCursorEnabled = 0;
}

void CPlayerPhaseState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallCharaMenu: CallWithCursorOff(map_state::kCharaMenu, ctx); break;
    case kCallTurnMenu: CallWithCursorOff(map_state::kTurnMenu, ctx); break;
    case kCallStatusPanel: CallWithCursorOff(map_state::kStatusPanel, ctx); break;
    case kCallUnitEndEvent: CallWithCursorOff(map_state::kCharaEndEvent, ctx); break;
    case kCallVictoryCheck: CallWithCursorOff(map_state::kVictoryCheck, ctx); break;
    case kCallAnnounce: CallWithCursorOff(map_state::kAnnounce, ctx); break;
    case kReturn:
        SetState(kFreeCursor);
        if (ctx.input) {
            ctx.input->SetCursorVisible(false);
            ctx.input->SetLocked(true);
            ctx.input->SetDragSuspended(false);
        }
        mapCursorEnabled = 0;
        SetCellHighlight(ctx, false);
        ReturnState();
        break;
    default:
        break;
    }
}

void CPlayerPhaseState::OnMessage(int id, CSceneContext& ctx)
{
    SetState(kFreeCursor);
    CSlgWorld* world = AsWorld(ctx);
    switch (id) {
    case map_state::kCharaMenu:
        // The answer is taken off the stack in either case. A missing one is treated like a menu
        // left without acting, and the cursor is freed.
        if (const auto answer = CommandResult::Pop(ctx); answer && answer->ActionEnded()) {
            if (ctx.input)
                ctx.input->SetCursorVisible(false);
            SetState(kCallUnitEndEvent);
        } else {
            FreeCursor(ctx);
        }
        break;
    case map_state::kTurnMenu:
        if (world && world->EndPhaseRequested()) {
            // The request is cleared as it is used, or the next turn menu to close would end the
            // phase again.
            world->SetEndPhaseRequested(false);
            PhaseAnswer{PhaseAnswer::kGoesOn}.Push(ctx);
            SetState(kReturn);
        } else {
            FreeCursor(ctx);
        }
        break;
    case map_state::kVictoryCheck: {
        const VictoryCheckAnswer answer = VictoryCheckAnswer::Peek(ctx);
        if (answer.Decided()) {
            // The outcome stays on the stack as this phase's answer.
            SetState(kReturn);
        } else if (answer.result == VictoryCheckResult::kExpert) {
            // Popped before the announcement's arguments are pushed, so that it removes the
            // check's answer and not those arguments.
            VictoryCheckAnswer::Pop(ctx);
            if (world)
                world->SetProficiency(world->Proficiency() + 1);
            AnnounceArguments::ExpertAchieved().Push(ctx);
            SetState(kCallAnnounce);
            if (world)
                RefreshTurnText(*world);
        } else {
            if (ctx.input)
                ctx.input->SetCursorVisible(true);
            FreeCursor(ctx);
            VictoryCheckAnswer::Pop(ctx);
            if (world) {
                // With no target the info panel is hidden, and with a negative cursor cell both
                // click watchers ignore the buttons until a cell is picked again.
                world->SetTargetUnitId(-1);
                world->SetCursorCell(-1);
            }
        }
        break;
    }
    case map_state::kAnnounce:
    case map_state::kCharaEndEvent:
        // An announcement also comes back here, since the check reports an expert result ahead of
        // a victory and may have held one back.
        SetState(kCallVictoryCheck);
        break;
    case map_state::kStatusPanel:
        FreeCursor(ctx);
        break;
    default:
        break;
    }
}

// --- watchers ---

void CPhaseDecideWatcher::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !ctx.input || ctx.input->GetButton(kButtonDecide) != kButtonReleased || world->CursorCell() < 0)
        return;
    // No unit under the cursor means the turn menu. The pointer position is stored in focusX and
    // focusY before that menu is called.
    int target = world->TargetUnitId();
    if (target < 0) {
        ctx.input->GetPointerPos(&world->focusX, &world->focusY);
        SetParentState(CPlayerPhaseState::kCallTurnMenu);
        return;
    }
    CMapUnit* unit = world->FindUnit(target);
    // Only a player unit that has not finished its action becomes the acting unit. Other units,
    // and an id that finds no unit, lead to the status panel.
    if (unit && unit->side == unit_side::kPlayer && unit->placement.actionState != unit_state::kAfter) {
        world->SetActingUnitId(target);
        SetParentState(CPlayerPhaseState::kCallCharaMenu);
    } else {
        SetParentState(CPlayerPhaseState::kCallStatusPanel);
    }
}

// Needs a cursor cell but no unit on it, unlike the decide, which opens the turn menu on an empty
// cell.
void CCancelClickWatcher::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (world && ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased && world->CursorCell() >= 0)
        SetParentState(CPlayerPhaseState::kCallStatusPanel);
}

// Clearing lastUnitId as well makes Update fill the panel again even if the pointer is still on
// the same unit, as after a menu closes.
void CUnitInfoWatcher::Hide(CSlgWorld& world)
{
    if (shownIndex >= 0 && world.services && world.effectLayer)
        world.services->ShowPanelItem(*world.effectLayer, false, shownIndex);
    shownIndex = -1;
    lastUnitId = -1;
}

void CUnitInfoWatcher::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    int target = world->TargetUnitId();
    // Once a click has moved the phase out of kFreeCursor, the panel goes, so it does not stay up
    // over the state being called.
    if (ParentState() != CPlayerPhaseState::kFreeCursor || target < 0) {
        Hide(*world);
        return;
    }
    if (target == lastUnitId)
        return;
    CMapUnit* unit = world->FindUnit(target);
    // The two sides use different panel items, so the old one must go first: moving from a player
    // unit to an enemy hides item 1 before item 0 is shown. If the unit is not found, nothing
    // stays shown and the lookup is repeated on the next update.
    Hide(*world);
    if (!unit)
        return;
    int index = unit->side == unit_side::kPlayer ? 1 : 0;
    if (world->services && world->effectLayer) {
        world->services->FillForecastPanel(*world->effectLayer, index, unit, 1, 0, 0, 0);
        world->services->ShowPanelItem(*world->effectLayer, true, index);
    }
    shownIndex = index;
    lastUnitId = target;
}

} // namespace VDR
