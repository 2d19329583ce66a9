/*
 * Runs the intermission's first screen: the party as pages of unit chips, with buttons for saving,
 * leaving and paging, an order screen and a system menu. OnInit builds the panels and calls Reset,
 * which lays the chips out through BuildChipView. A new sort order only sets a state, and Update
 * then sorts the list and lays the chips out again. A click on a chip selects its unit and calls
 * the status screen, whose return arrives in OnMessage. The chips outlive the pages they are shown
 * in, so EmptyChipPages has to take them out before a page is deleted.
 */
#include "game/intermission/inter_top_menu.h"

#include <string>

#include "engine/core/error_log.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/scene_requests.h"
#include "game/gui/system_menu.h"
#include "game/gui/unit_order_screen.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/inter_panel.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/view/unit_fillers.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr int kSystemMenuX = 320;
constexpr int kSystemMenuY = 240;

// Gives null for a null panel, an unknown path or a child that is no button, so callers need a
// single test.
CButton* FindButton(IPanel* panel, const std::string& path)
{
    return panel ? dynamic_cast<CButton*>(panel->FindByPath(path)) : nullptr;
}

void FillTotals(IPanel* header, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (header && ic)
        FillCampaignTotals(*header, ctx.sharedEntry.get(), ic->databases.progress);
}

} // namespace

CInterTopMenu::~CInterTopMenu()
{
    // Must come before m_main goes: its pages would otherwise take the units' chips with them.
    EmptyChipPages();
    m_main.reset();
    m_systemMenu.reset();
}

void CInterTopMenu::OnInit(CSceneContext& ctx)
{
    CGuiDef* defs = SceneGuiDef(ctx);
    m_systemMenu = std::make_unique<CSystemMenu>();
    m_systemMenu->Build(defs);
    // Stays hidden until TOTITLE is pressed.
    SetShown(m_systemMenu.get(), false);
    m_systemMenu->choiceHandler.BindMember(this, &CInterTopMenu::OnSystemMenu);
    m_systemMenu->SetX(kSystemMenuX);
    m_systemMenu->SetY(kSystemMenuY);

    m_main.reset(MakeInterPanel(defs, "INTERMISSION"));
    if (m_main) {
        m_header = dynamic_cast<IPanel*>(m_main->FindChild("HEADER"));
        auto* order = new CUnitOrderScreen;
        order->Build(defs, ctx);
        if (m_main->FindChildKey("SORTUNIT") < 0)
            m_main->RegisterChildName("SORTUNIT");
        (void)m_main->ReplaceChild(order, "SORTUNIT", true);
        m_order = order;
        m_order->orderHandler.BindMember(this, &CInterTopMenu::OnOrderScreen);

        m_pageChanger = m_main->FindChild("PAGECHANGE");
        if (auto* changer = dynamic_cast<IPanel*>(m_pageChanger))
            m_pageNumber = dynamic_cast<CNumberBase*>(changer->FindChild("PAGE"));
        // One handler serves the four buttons; the value bound with each tells OnButton which was
        // pressed.
        GuiHandler handler;
        handler.BindMember(this, &CInterTopMenu::OnButton);
        if (CButton* next = FindButton(m_main.get(), "PAGECHANGE/BUTTON"))
            BindHandler(next, handler, kNextPage);
        m_saveButton = FindButton(m_main.get(), "SAVE");
        if (m_saveButton)
            BindHandler(m_saveButton, handler, kSave);
        if (CButton* title = FindButton(m_main.get(), "TOTITLE"))
            BindHandler(title, handler, kToTitle);
        if (CButton* next = FindButton(m_main.get(), "NEXTSTAGE"))
            BindHandler(next, handler, kNextStage);
        m_shortStatus = dynamic_cast<IPanel*>(m_main->FindChild("EASY_STATUS"));
    }
    // Comes after the lookups, because Reset works through m_header, m_saveButton, m_order and
    // m_shortStatus.
    Reset(ctx);
    if (CIntermissionContext* ic = InterContextOf(ctx))
        ic->SetVariable(CIntermissionContext::kVarChipsBuilt, 1);
}

void CInterTopMenu::Reset(CSceneContext& ctx)
{
    FillTotals(m_header, ctx);
    // Saving needs the save screen: a call the game refuses would strand its argument.
    CIntermissionScene* scene = IntermissionOf(ctx);
    SetShown(m_saveButton, scene && scene->CanSave());
    if (m_order) {
        // Puts the order screen's choice back to match the key 0 given to BuildChipView. The unit
        // list itself is not sorted here.
        m_order->key = 0;
        m_order->direction = 0;
    }
    if (CIntermissionContext* ic = InterContextOf(ctx))
        BuildChipView(0, *ic);
    if (m_shortStatus)
        m_shortStatus->SetVisible(false);
    SetState(kIdle);
}

// Both panels are held by this object rather than added as children, so they are processed by
// hand. Update comes last, so a sort asked for during this pass is done once the panels have
// returned.
void CInterTopMenu::Process(CSceneContext& ctx)
{
    if (m_main)
        m_main->Process(ctx);
    if (m_systemMenu)
        m_systemMenu->Process(ctx);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CInterTopMenu::Update(CSceneContext& ctx)
{
    if (GetState() != kSortRequested)
        return;
    CIntermissionContext* ic = InterContextOf(ctx);
    if (ic && m_order) {
        // Sorts before the layout, since BuildChipView places the chips in the order of the list.
        ic->SortUnits(m_order->key, m_order->direction);
        BuildChipView(m_order->key, *ic);
    }
    SetState(kIdle);
}

void CInterTopMenu::EmptyChipPages()
{
    // Only the chips are taken out; whatever else a page holds goes with the page.
    for (const auto& [page, name] : m_placed)
        page->DetachChild(name);
    m_placed.clear();
}

// Replaces the whole chip view: the chips leave the old pages, new pages are made and filled in
// list order, and only then does the new view take the old one's place. A paged view starts again
// at its first page.
void CInterTopMenu::BuildChipView(int key, CIntermissionContext& ctx)
{
    CGuiDef* defs = ctx.definitions;
    CProgressStore* progress = ctx.databases.progress;
    const CScenarioEntry* next =
        progress && ctx.databases.scenarios ? ctx.databases.scenarios->Find(progress->GetNextScenario()) : nullptr;
    // Chips shown now move to the new pages: the old ones forget them first, whatever
    // variable 7 says, so that deleting the old view never frees a chip.
    EmptyChipPages();
    if (m_order)
        m_order->RefreshSortLabel();
    const int units = static_cast<int>(ctx.unitList.size());
    // Rounds up: a full page of units gives 1, one unit more gives 2, and an empty party gives 0.
    m_pageCount = (units + kChipsPerPage - 1) / kChipsPerPage;
    if (!m_main || !defs)
        return;

    CGuiObject* view = nullptr;
    CPanel* page = nullptr;
    int pageIndex = 0;
    // An empty party, with a count of 0, also takes the paged way and gets a single page without
    // chips.
    m_chipViewPaged = m_pageCount != 1;
    if (!m_chipViewPaged) {
        SetShown(m_pageChanger, false);
        page = MakeInterPanel(defs, "CHIPS_SORT");
        view = page;
    } else {
        SetShown(m_pageChanger, true);
        auto* pages = new CCtrlPanel;
        page = MakeInterPanel(defs, "CHIPS_SORT");
        if (page)
            pages->AddChild(page, "0");
        view = pages;
    }
    if (!view)
        return;
    // A key outside the order screen's range shows the chips' first sort value instead.
    const int shownKey = key >= 0 && key < CUnitOrderScreen::kKeys ? key : 0;
    GuiHandler chipHandler;
    chipHandler.BindMember(this, &CInterTopMenu::OnChipEvent);
    int n = 1;
    for (std::int32_t id : ctx.unitList) {
        // The page is full and another unit follows, so the next page is made here. It is named by
        // its index from 0, while n starts again at 1.
        if (n > kChipsPerPage && m_chipViewPaged) {
            ++pageIndex;
            page = MakeInterPanel(defs, "CHIPS_SORT");
            if (page)
                static_cast<CCtrlPanel*>(view)->AddChild(page, std::to_string(pageIndex));
            n = 1;
        }
        CInterUnit* unit = ctx.GetUnit(id);
        CPanel* chip = unit ? unit->Chip() : nullptr;
        // A unit without a chip still uses up its slot number, which keeps the places in line with
        // a page count taken from the number of units.
        if (!chip || !page || n > kChipsPerPage) {
            ++n;
            continue;
        }
        if (auto* sort = dynamic_cast<CCtrlPanel*>(chip->FindChild("SORT"))) {
            sort->SetVisible(true);
            sort->Select(shownKey);
        }
        if (auto* button = dynamic_cast<CButton*>(chip->FindChild("CHIP"))) {
            button->SetTooltipText("");
            BindHandler(button, chipHandler, id);
        }
        // The chip keeps its mark when the view is laid out again, so the test for EV prevents a
        // second one.
        if (next && next->eventCharacters.count(id) && !chip->FindChild("EV")) {
            if (CGuiObject* mark = defs->CreateObject("EV_G")) {
                mark->SetX(kEventMarkX);
                mark->SetY(kEventMarkY);
                chip->AddChild(mark, "EV");
            }
        }
        const std::string slot = "CHIP" + std::to_string(n);
        if (page->FindChildKey(slot) < 0)
            page->RegisterChildName(slot);
        (void)page->ReplaceChild(chip, slot, true);
        // Noted so that EmptyChipPages can take this chip out before the page is deleted.
        m_placed.emplace_back(page, slot);
        ++n;
    }
    if (m_chipViewPaged) {
        if (m_pageNumber)
            m_pageNumber->SetValue(1);
        static_cast<CCtrlPanel*>(view)->Select(0);
    }
    if (page) {
        // n is now one past the last slot used, so the last page loses the slots left over. When
        // the page is exactly full, the loop does not run.
        for (; n <= kChipsPerPage; ++n)
            page->DeleteChild("CHIP" + std::to_string(n));
    }
    if (m_main->FindChildKey("CHIPS_SORT") < 0)
        m_main->RegisterChildName("CHIPS_SORT");
    (void)m_main->ReplaceChild(view, "CHIPS_SORT", true);
    // The old view was deleted by the replacement, so the pointer has to move on to the new one.
    m_chipView = view;
}

void CInterTopMenu::OnChipEvent(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic)
        return;
    if (IsDecideEvent(event)) {
        // The event's value is the unit id bound in BuildChipView. It is stored before the scene
        // call, because the status screen goes straight back when this variable is below zero.
        ic->SetVariable(CIntermissionContext::kVarUnit, event->value);
        ic->SelectCurrentUnit();
        if (ISceneRequests* requests = GetSceneRequests())
            requests->CallScene(CInterScreenFactory::kStatusMenu, true);
    } else if (IsFocusEvent(event)) {
        CInterUnit* unit = ic->GetUnit(event->value);
        if (unit && m_shortStatus) {
            FillUnitHeader(*m_shortStatus, unit->status, ctx);
            m_shortStatus->SetVisible(true);
        }
    } else if (IsLeaveEvent(event)) {
        if (m_shortStatus)
            m_shortStatus->SetVisible(false);
    }
}

void CInterTopMenu::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    CIntermissionScene* scene = IntermissionOf(ctx);
    switch (event->value) {
    case kNextPage: {
        if (!m_pageNumber)
            break;
        // The number shown counts from 1 and the switch from 0. With three pages, a press on page
        // 3 gives 4, wraps to 1 and selects index 0.
        int n = m_pageNumber->GetValue() + 1;
        if (n > m_pageCount)
            n = 1;
        m_pageNumber->SetValue(n);
        if (auto* pages = dynamic_cast<CCtrlPanel*>(m_chipView); pages && m_chipViewPaged)
            pages->Select(n - 1);
        break;
    }
    case kSave:
        // Asked again at the press, although Reset already hides the button without a save screen.
        if (scene && scene->CanSave())
            scene->SetState(CIntermissionScene::kSaveRequested);
        break;
    case kToTitle:
        if (m_systemMenu) {
            m_systemMenu->Reset(ctx);
            SetShown(m_systemMenu.get(), true);
        }
        // The main panel stays off while the system menu is up; the default case of OnSystemMenu
        // turns it on again.
        if (m_main)
            m_main->SetActive(false);
        break;
    case kNextStage:
        // The result is pushed before the scene is told to leave, so it is in place by then.
        IntermissionResult{IntermissionResult::kNextChapter}.Push(ctx);
        if (scene)
            scene->SetState(CIntermissionScene::kLeaveRequested);
        break;
    default:
        break;
    }
}

void CInterTopMenu::OnSystemMenu(int choice, CSceneContext& ctx)
{
    switch (choice) {
    case CSystemMenu::kGoTitle:
        IntermissionResult{IntermissionResult::kToTitle}.Push(ctx);
        if (CIntermissionScene* scene = IntermissionOf(ctx))
            scene->SetState(CIntermissionScene::kLeaveRequested);
        break;
    case CSystemMenu::kEndGame:
        if (ctx.gameRoot)
            ctx.gameRoot->RequestQuit();
        break;
    // Every other choice closes the system menu and gives control back to the main panel.
    default:
        SetShown(m_systemMenu.get(), false);
        if (m_main)
            m_main->SetActive(true);
        break;
    }
}

void CInterTopMenu::OnOrderScreen(int key, int direction, CSceneContext& ctx)
{
    if (key == CUnitOrderScreen::kBusy) {
        // This also switches off the order screen, which is a child of m_main and has to go on
        // working, so it is turned on again below.
        if (m_main)
            m_main->SetAllActive(false);
        if (m_order)
            m_order->SetActive(true);
    } else if (key == CUnitOrderScreen::kIdleAgain) {
        if (m_main)
            m_main->SetAllActive(true);
        // Switching everything on also reaches the page changer, which has no use with a single
        // page and is put back off.
        if (m_pageChanger)
            m_pageChanger->SetActive(m_pageCount != 1);
        // "SAVE" stays off without a save screen.
        CIntermissionScene* scene = IntermissionOf(ctx);
        if (m_saveButton)
            m_saveButton->SetActive(scene && scene->CanSave());
    } else {
        // Only noted here, because a new layout deletes children of m_main, which may still be in
        // its Process. Update takes the key and direction from m_order, not from these arguments.
        SetState(kSortRequested);
    }
}

void CInterTopMenu::OnMessage(int type, CSceneContext& ctx)
{
    if (type != CInterScreenFactory::kStatusMenu)
        return;
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
    // Undoes the lock that CInterStatusMenu::Update sets on closing, so no input gets through
    // between the two screens.
    if (ctx.input)
        ctx.input->SetLocked(false);
    FillTotals(m_header, ctx);
    CIntermissionContext* ic = InterContextOf(ctx);
    // A new layout would return to the first page, so it is made only when units have changed. The
    // variable is then cleared, and a later return without changes keeps the page on view.
    if (ic && ic->GetVariable(CIntermissionContext::kVarUnitsChanged) != 0) {
        BuildChipView(m_order ? m_order->key : 0, *ic);
        if (m_shortStatus)
            m_shortStatus->SetVisible(false);
        ic->SetVariable(CIntermissionContext::kVarUnitsChanged, 0);
    }
}

} // namespace VDR
