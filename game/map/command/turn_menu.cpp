#include "game/map/command/turn_menu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/core/error_log.h"
#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/scene_base.h"
#include "game/gui/scene_factory.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/command/command_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/state_table.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kQuestionKind = 2;

CYesNoDialog* MapDialog(CSlgWorld& world)
{
    return world.effectLayer ? dynamic_cast<CYesNoDialog*>(world.effectLayer->YesNoDialog()) : nullptr;
}

void ShowDialog(CSlgWorld& world, bool show)
{
    if (world.effectLayer)
        world.effectLayer->ShowYesNoDialog(show);
}

// The row of the ring's middle nearest to y at which its items, reaching half rows above and
// below it, stay on a screen of height rows and clear of every band; y when none is clear.
int ClearOfBands(int y, int half, int height, const std::vector<CScreenRows>& bands)
{
    std::vector<std::pair<int, int>> open{{0, height}};
    for (const CScreenRows& band : bands) {
        std::vector<std::pair<int, int>> left;
        for (auto [from, to] : open) {
            if (band.bottom <= from || band.top >= to) {
                left.emplace_back(from, to);
                continue;
            }
            if (band.top > from)
                left.emplace_back(from, band.top);
            if (band.bottom < to)
                left.emplace_back(band.bottom, to);
        }
        open = std::move(left);
    }
    int best = y, bestDistance = INT_MAX;
    for (auto [from, to] : open) {
        if (to - from < 2 * half)
            continue;
        const int at = std::clamp(y, from + half, to - half);
        if (std::abs(at - y) < bestDistance) {
            best = at;
            bestDistance = std::abs(at - y);
        }
    }
    return best;
}

} // namespace

const std::vector<std::string>& CTurnMenu::ItemNames()
{
    static const std::vector<std::string> names = {"PHASEEND", "VICTORY", "SEARCH", "SYSTEM", "SAVE", "EXIT"};
    return names;
}

int CTurnMenu::StateOfItem(int value)
{
    static const int states[] = {-1, map_state::kMapResult, map_state::kUnitList, map_state::kOptions, map_state::kSaveLoad,
                                 map_state::kSystemMenu};
    return value >= 0 && value < 6 ? states[value] : -1;
}

CTurnMenu::CTurnMenu() : m_handler(*this) {}

void CTurnMenu::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    m_ring = nullptr;
    m_handler.ring = nullptr;
    AddChild(new CCancelWatcher(kCancelRequested), 0);
    CSlgWorld* world = AsWorld(ctx);
    if (world)
        PrepareHelpOnce(kHelpTopic, *world, ctx);
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    CGuiObject* made = defs ? defs->CreateObject("TURN_CIRCLE") : nullptr;
    if (auto* ring = dynamic_cast<CCircleMenu*>(made))
        AttachRing(ring);
    else
        delete made;
}

void CTurnMenu::AttachRing(CCircleMenu* ring)
{
    if (m_ring)
        DeleteChild(1);
    m_ring = ring;
    if (!ring) {
        m_handler.ring = nullptr;
        return;
    }
    AddChild(ring, 1);
    ring->SetParentPointer(this);
    m_handler.BindRing(ring, ItemNames());
}

bool CTurnMenu::CanCall(CSlgWorld& world, int id)
{
    if (!world.stateStack || !world.stateStack->GetFactory())
        return true;
    return world.stateStack->GetFactory()->CanCreate(id);
}

void CTurnMenu::OnInit(CSceneContext& ctx) { Open(ctx, false); }

void CTurnMenu::Open(CSceneContext& ctx, bool again)
{
    if (CGuiObject* watcher = FindChild(0))
        watcher->SetActive(true);
    SetState(kOpen);
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !m_ring) {
        orvascoEngine::CErrorLog::Instance().Out("CTurnMenu: no ring");
        SetState(kClosing);
        ReturnState();
        return;
    }
    if (CMapCell* cell = DrawnCell(*world, world->CursorCell()); cell && cell->overlay)
        cell->overlay->SetState(kButtonNormal);
    // Around the focus, moved in as far as keeps every item on the screen. An item's opening
    // turns it about a point on the circle, so it ends twice the radius from the middle. Opened
    // again for the same call (a view it called has closed, the question was answered no), it
    // stands where it stood: the player finds its items where they were.
    if (!again) {
        const int reach = 2 * m_ring->GetRadius() + kItemReach;
        m_ring->SetX(std::clamp(world->focusX, reach, kScreenWidth - reach));
        int y = std::clamp(world->focusY, reach, kScreenHeight - reach);
        // The first time, when the ring's help will slide its strips in over the items, moved in
        // from those strips as well; once that help was offered the ring opens where it was
        // asked for, so the pointer stays on the cell the player clicked.
        if (ctx.gameRoot && HelpOnceDue(kHelpTopic, *world))
            y = ClearOfBands(y, 2 * m_ring->GetRadius() + kItemHalfHeight, kScreenHeight,
                             ctx.gameRoot->HelpStripRows());
        m_ring->SetY(y);
    }
    m_ring->HideAll();
    for (int value = 0; value < static_cast<int>(ItemNames().size()); ++value) {
        const int target = StateOfItem(value);
        if (target < 0 || CanCall(*world, target))
            m_ring->ShowItem(true, ItemNames()[value], ctx);
    }
    m_ring->SetActive(true);
    m_ring->SetVisible(true);
    m_handler.PlayRing(kCircleIntro, ctx);
}

void CTurnMenu::CloseAndCall(int next, CSceneContext& ctx)
{
    m_handler.nextState = next;
    m_handler.PlayRing(kCircleExit, ctx);
    SetState(kClosing);
}

void CTurnMenu::EndPhase(CSlgWorld& world, CSceneContext& ctx)
{
    const int count = world.CountReadyUnits(world.playerIds);
    if (count < 1) {
        world.SetEndPhaseRequested(true);
        CloseAndCall(map_state::kPhaseEndEvent, ctx);
        return;
    }
    if (CGuiObject* watcher = FindChild(0))
        watcher->SetActive(false);
    SetState(kClosingToAsk);
    if (CYesNoDialog* dialog = MapDialog(world)) {
        CYesNoDialog::CancelHandler cancel;
        cancel.BindMember(this, &CTurnMenu::OnDialogCancel);
        dialog->SetCancelHandler(cancel);
        GuiHandler answer;
        answer.BindMember(this, &CTurnMenu::OnDialogAnswer);
        dialog->BindButtons(answer, 0, 1);
        // Where the ring stood: moved in from the screen's edge, the question's plate stays on it.
        CDrawState ring;
        m_ring->GetDrawState(ring, false);
        dialog->SetX(ring.x);
        dialog->SetY(ring.y);
        dialog->Open(kQuestionKind, ctx, count);
    } else {
        // Nobody could answer: as if the player had said no.
        orvascoEngine::CErrorLog::Instance().Out("CTurnMenu: no yes/no dialog");
        SetState(kAnsweredNo);
    }
    m_handler.PlayRing(kCircleExit, ctx);
}

void CTurnMenu::OnDialogAnswer(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (!event || !IsDecideEvent(event))
        return;
    if (event->value == 0)
        SetState(kAnsweredYes);
    else if (event->value == 1)
        SetState(kAnsweredNo);
}

void CTurnMenu::OnDialogCancel(CSceneContext&) { SetState(kAnsweredNo); }

void CTurnMenu::CHandler::OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !IsDecideEvent(event) || m_owner.GetState() != kOpen)
        return;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    const int value = event->value;
    if (value == 0) {
        m_owner.EndPhase(*world, ctx);
        return;
    }
    const int target = StateOfItem(value);
    if (target < 0)
        return;
    if (target == map_state::kUnitList)
        UnitListArguments{UnitListArguments::kMapList}.Push(ctx);
    m_owner.CloseAndCall(target, ctx);
}

void CTurnMenu::CHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (phase == kCircleIntro) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        if (world)
            ShowHelpOnce(kHelpTopic, *world, ctx);
        return;
    }
    switch (m_owner.GetState()) {
    case kClosing:
    case kAnsweredYes:
        if (nextState < 0)
            m_owner.ReturnState();
        else
            m_owner.CallState(nextState);
        break;
    case kClosingToAsk:
        if (ctx.input)
            ctx.input->SetLocked(false);
        if (world)
            ShowDialog(*world, true);
        m_owner.SetState(kOpen);
        break;
    default: break;
    }
}

void CTurnMenu::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kCancelRequested:
        m_handler.nextState = -1;
        m_handler.PlayRing(kCircleExit, ctx);
        SetState(kClosing);
        break;
    case kAnsweredNo:
        if (world)
            ShowDialog(*world, false);
        Open(ctx, true);
        break;
    case kAnsweredYes:
        if (ctx.input)
            ctx.input->SetLocked(true);
        if (world) {
            ShowDialog(*world, false);
            world->SetEndPhaseRequested(true);
        }
        CallState(map_state::kPhaseEndEvent);
        SetState(kOpen);
        break;
    default: break;
    }
}

void CTurnMenu::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case map_state::kUnitList: {
        // A list that returned without answering closes the menu as a choice does.
        const std::optional<UnitChoiceResult> chosen = UnitChoiceResult::Pop(ctx);
        if (!chosen || !chosen->Cancelled())
            ReturnState();
        else
            Open(ctx, true);
        break;
    }
    case map_state::kSaveLoad:
        if (SaveLoadResult::Pop(ctx).BackToMenu())
            Open(ctx, true);
        else
            ReturnState();
        break;
    case map_state::kPhaseEndEvent: ReturnState(); break;
    default: Open(ctx, true); break;
    }
}

} // namespace VDR
