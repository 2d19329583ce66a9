/*
 * Builds the unit status screen in numbered parts and fills its pages for the intermission's
 * current unit. Reset finishes the build and calls ShowUnit, which fills the page on view at once
 * and posts the remaining fills to m_fill; Update then runs one of them a frame, while ShowPage
 * hurries a fill that is needed sooner. The arrow buttons move the context's current unit and go
 * through ShowUnit again, and the made pages report their changes through OnPanelNotify. The fills
 * share m_fillContext, so it must stay valid as long as one waits. Both weapon lists belong to
 * m_lists, though one of them sits in the weapon page as a child.
 */
#include "game/intermission/inter_status_menu.h"

#include <string>
#include <utility>

#include "engine/core/error_log.h"
#include "game/gui/help_once.h"
#include "game/data/progress_store.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/inter_panel.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/weapon_display_list.h"
#include "game/map/view/unit_fillers.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

CFillerRegistries RegistriesOf(const CIntermissionContext& ic)
{
    CFillerRegistries regs;
    regs.skills = ic.databases.skills;
    regs.spirits = ic.databases.spirits;
    regs.items = ic.databases.items;
    return regs;
}

// Puts obj into panel in place of name; the replaced child is handed back (not deleted).
CGuiObject* PutInPlace(CPanel& panel, CGuiObject* obj, const std::string& name)
{
    // A name the panel does not know yet is registered first, so that the replacement has a place
    // to go to.
    if (panel.FindChildKey(name) < 0)
        panel.RegisterChildName(name);
    return panel.ReplaceChild(obj, name, false);
}

} // namespace

CInterStatusMenu::~CInterStatusMenu()
{
    // The waiting fills capture this and reach into the pages, so they go before the objects they
    // use.
    m_fill.Clear();
    // The page holds the shown list without owning it.
    if (m_weaponPage && m_listInPage)
        (void)m_weaponPage->DetachChild("PANEL");
    m_listInPage = nullptr;
    // Freed only after the detach: a list still in the weapon page would be a dangling child by
    // the time DeleteAllChildren reaches that page.
    m_lists[0].reset();
    m_lists[1].reset();
    DeleteAllChildren();
}

void CInterStatusMenu::OnInit(CSceneContext& ctx)
{
    m_buildPart = 0;
    if (buildInParts)
        BuildNextPart(ctx);
    else
        while (BuildNextPart(ctx)) {
        }
}

// The call that makes the last part still returns true; the one after it finds -1 and returns
// false. Callers can therefore loop on the result without knowing how many parts there are.
bool CInterStatusMenu::BuildNextPart(CSceneContext& ctx)
{
    // The parts after the weapon page: one a page the maker offers, then the helps.
    constexpr int kFirstMadePage = 2;
    // With eight rows this is 2 + 8 - 2 = 8: parts 2 to 7 make the pages of rows 2 to 7, and part
    // 8 prepares the helps and ends the build.
    constexpr int kHelps = kFirstMadePage + static_cast<int>(kStatusPages.size()) - (kPageWeapon + 1);
    const int part = m_buildPart;
    if (part < 0)
        return false;
    // Counted on before the part is made, so that a -1 set below stays. Counting afterwards would
    // turn it into 0 and start the build over.
    ++m_buildPart;
    if (part == 0) {
        BuildFrame(ctx);
        // Without its panel the screen has nothing more to hold.
        if (!m_statusPanel)
            m_buildPart = -1;
    } else if (part == 1) {
        BuildWeaponPage(ctx);
    } else if (part < kHelps) {
        BuildMadePage(kPageWeapon + 1 + part - kFirstMadePage, ctx);
    } else {
        PrepareHelps(ctx);
        m_buildPart = -1;
    }
    return true;
}

void CInterStatusMenu::BuildFrame(CSceneContext& ctx)
{
    CGuiDef* defs = SceneGuiDef(ctx);
    // The watcher is added before the panel is tried, so a screen whose panel cannot be made still
    // has its way to kCloseRequested.
    auto* watcher = new CCancelWatcher(kCloseRequested);
    AddChild(watcher, 0);
    m_cancel = watcher;

    m_statusPanel = MakeInterPanel(defs, "CHARA_STATUS");
    if (!m_statusPanel)
        return;
    AddChild(m_statusPanel, 1);
    // Each of these is null when the child is absent or of another type; the fills test them
    // before use.
    m_clearTitle = dynamic_cast<IPanel*>(m_statusPanel->FindChild("CLEARTITLE"));
    m_shortStatus = dynamic_cast<IPanel*>(m_statusPanel->FindChild("EASY_STATUS"));
    m_battleValues = dynamic_cast<IPanel*>(m_statusPanel->FindChild("BATTLE_STATUS"));

    if (auto* menu = dynamic_cast<IPanel*>(m_statusPanel->FindChild("MENU"))) {
        GuiHandler arrows;
        arrows.BindMember(this, &CInterStatusMenu::OnArrowButton);
        if (auto* left = dynamic_cast<CButton*>(menu->FindChild("CHARALEFT")))
            BindHandler(left, arrows, kLeft);
        if (auto* right = dynamic_cast<CButton*>(menu->FindChild("CHARARIGHT")))
            BindHandler(right, arrows, kRight);
        GuiHandler pages;
        pages.BindMember(this, &CInterStatusMenu::OnPageButton);
        // The row index travels as the button's value, and OnPageButton uses it to index
        // kStatusPages. The exchange row has no button name and is passed over.
        for (int value = 0; value < static_cast<int>(kStatusPages.size()); ++value) {
            const char* name = kStatusPages[value].menuButton;
            if (auto* button = name ? dynamic_cast<CButton*>(menu->FindChild(name)) : nullptr)
                BindHandler(button, pages, value);
        }
    }

    m_pages = new CCtrlPanel;
    // The switch takes the place of the child the definition put here. PutInPlace hands that child
    // back undeleted, so it is deleted at once.
    delete PutInPlace(*m_statusPanel, m_pages, "CHARAPANEL");
    m_basicPage = MakeInterPanel(defs, "PANEL_BASICSTATUS");
    if (m_basicPage)
        m_pages->AddChild(m_basicPage, kStatusPages[kPageBase].page);
}

void CInterStatusMenu::BuildWeaponPage(CSceneContext& ctx)
{
    CGuiDef* defs = SceneGuiDef(ctx);
    m_weaponPage = MakeInterPanel(defs, "PANEL_WEAPONSTATUS");
    if (m_weaponPage)
        m_pages->AddChild(m_weaponPage, kStatusPages[kPageWeapon].page);

    for (auto& list : m_lists)
        list.reset(MakeInterPanel(defs, "WEAPON_PANEL"));
    if (m_weaponPage && m_lists[0]) {
        // This deletes the definition's own child. Later swaps in PutWeaponList hand back one of
        // the two lists instead, which m_lists owns and which must not be deleted there.
        delete PutInPlace(*m_weaponPage, m_lists[0].get(), "PANEL");
        m_listInPage = m_lists[0].get();
    }
    if (m_weaponPage) {
        GuiHandler change;
        change.BindMember(this, &CInterStatusMenu::OnChangeButton);
        if (auto* button = dynamic_cast<CButton*>(m_weaponPage->FindByPath("CHANGE/BUTTON")))
            BindHandler(button, change, 0);
    }
}

void CInterStatusMenu::BuildMadePage(int key, CSceneContext& ctx)
{
    if (!pageMaker)
        return;
    IInterPageMaker::Notify notify;
    notify.BindMember(this, &CInterStatusMenu::OnPanelNotify);
    // A null page leaves the row without an entry in the switch. HasPage and ShowPage then answer
    // false for it, so it gets no fill and cannot be turned to.
    CGuiObject* page = pageMaker->MakePage(key, notify, ctx);
    if (!page)
        return;
    m_pages->AddChild(page, kStatusPages[key].page);
    // Without an exchange page m_exchangeKey keeps its -1, and IsExchangeShown stays false.
    if (key == kPageExchange)
        m_exchangeKey = m_pages->FindChildKey(kStatusPages[key].page);
}

void CInterStatusMenu::PrepareHelps(CSceneContext& ctx)
{
    // The help a page offers on its first showing is built while the intermission opens (a
    // topic a frame under its fade-in), not in the frame its button is pressed.
    CIntermissionContext* ic = InterContextOf(ctx);
    // Rows without a topic and pages left out of the switch never offer a help in OnPageButton, so
    // none is prepared for them.
    for (const CStatusPageRow& row : kStatusPages)
        if (row.helpTopic >= 0 && m_pages->FindChildKey(row.page) >= 0)
            PrepareHelpOnce(row.helpTopic, row.helpFlag, ic ? ic->databases.progress : nullptr, ctx);
}

void CInterStatusMenu::Reset(CSceneContext& ctx)
{
    // Shown before its build ran to its end: the rest is made now.
    while (BuildNextPart(ctx)) {
    }
    ShowUnit(kPageBase, ctx);
}

// Used for the opening, with the basic page, and for an arrow step, with the page on view. The
// values beside the pages and the page of row are done before it returns; the other pages are only
// posted.
void CInterStatusMenu::ShowUnit(int row, CSceneContext& ctx)
{
    // What waits was meant for the unit shown before.
    m_fill.Clear();
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    if (!ic || ic->GetVariable(CIntermissionContext::kVarUnit) < 0 || !unit) {
        // Nothing to show: back to the top menu at once.
        ReturnState();
        return;
    }
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
    ic->SetVariable(CIntermissionContext::kVarExchange, -1);
    if (m_clearTitle)
        FillCampaignTotals(*m_clearTitle, ctx.sharedEntry.get(), ic->databases.progress);
    if (m_shortStatus)
        FillUnitHeader(*m_shortStatus, unit->status, ctx);
    if (m_battleValues)
        FillUnitBattleStats(*m_battleValues, unit->status);
    // The posted fills dereference this in later frames, so the context has to outlive them. They
    // are dropped by the next ShowUnit or by the destructor.
    m_fillContext = &ctx;
    m_openedThisFrame = true;
    // The step can differ from the row: for the exchange page (7) it is the item page's step 6,
    // which fills both.
    const int shown = FillStepOf(row);
    FillPage(shown, ctx);
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    for (int other = 0; other < static_cast<int>(kStatusPages.size()); ++other) {
        // Posts each step once. Opening on the basic page with every page made posts 1 to 6; row 7
        // answers 6 and is skipped, since step 6 covers it.
        if (other == shown || FillStepOf(other) != other)
            continue;
        // The basic page is known by its pointer and the made pages by their entry in the switch.
        // The weapon step is posted without a test, because its fill also works on the two lists,
        // which exist apart from the page.
        if (other == kPageBase ? !m_basicPage : other != kPageWeapon && !HasPage(other))
            continue;
        // A fill in its turn leaves the page the player looks at shown: the exchange page's
        // reset goes back to the item page, which the opening never showed either.
        m_fill.Post(
            [this, other] {
                // Out of line first: a page shown from within the fill must not fill it again.
                m_fill.Cancel(other);
                const int selected = m_pages ? m_pages->GetSelected() : -1;
                FillPage(other, *m_fillContext);
                if (m_pages)
                    m_pages->Select(selected);
                return Ran::kDone;
            },
            other, [this, other] { FillPage(other, *m_fillContext); });
    }
    // Chosen after the fill, because a reset inside FillPage may itself turn the switch to another
    // page.
    if (m_pages)
        m_pages->SelectByName(kStatusPages[static_cast<std::size_t>(row)].page);
    SetState(kIdle);
}

int CInterStatusMenu::RowOf(const char* name)
{
    // The std::string makes this a comparison of text; two plain character pointers would be
    // compared by address.
    for (int row = 0; row < static_cast<int>(kStatusPages.size()); ++row)
        if (std::string(kStatusPages[static_cast<std::size_t>(row)].page) == name)
            return row;
    return -1;
}

// Goes by the page's name because a switch key need not equal its row: once the maker leaves a
// page out, the two can drift apart.
int CInterStatusMenu::RowOfKey(int key) const
{
    // A page left out has a key below zero, so the test of key keeps a missing selection of -1
    // from matching such a page.
    for (int row = 0; m_pages && key >= 0 && row < static_cast<int>(kStatusPages.size()); ++row)
        if (m_pages->FindChildKey(kStatusPages[static_cast<std::size_t>(row)].page) == key)
            return row;
    return -1;
}

int CInterStatusMenu::FillStepOf(int row) const
{
    // The exchange page is reached only from the item page and its reset hands back to it: the
    // two are filled together, in the order the pages come.
    if (row == kPageExchange && HasPage(kPageExchange - 1))
        return kPageExchange - 1;
    // Without an item page, the exchange page is a step of its own.
    return row;
}

// The unit is looked up when the fill runs, not when it is posted. ShowUnit clears the queue
// first, so a fill posted for one unit is not left to run for the next.
void CInterStatusMenu::FillPage(int row, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    if (!unit)
        return;
    switch (row) {
    case kPageBase:
        if (m_basicPage) {
            FillUnitAbilityLists(*m_basicPage, unit->status, RegistriesOf(*ic));
            m_basicPage->Reset(ctx);
        }
        return;
    case kPageWeapon:
        FillWeaponPages(unit->status, *ic);
        if (m_weaponPage)
            m_weaponPage->Reset(ctx);
        return;
    default:
        break;
    }
    if (row < 0 || row >= static_cast<int>(kStatusPages.size()))
        return;
    // For the item page (6) this runs over 6 and then 7; for other rows the second entry is -1,
    // which HasPage refuses along with pages left out.
    for (int page : {row, row == kPageExchange - 1 ? static_cast<int>(kPageExchange) : -1}) {
        CGuiObject* obj = HasPage(page) ? PageOf(kStatusPages[static_cast<std::size_t>(page)].page) : nullptr;
        if (obj)
            obj->Reset(ctx);
    }
}

void CInterStatusMenu::Update(CSceneContext& ctx)
{
    // The frame of the opening filled the page shown; the others follow one a frame.
    if (!std::exchange(m_openedThisFrame, false))
        m_fill.Run(1);
    if (GetState() != kCloseRequested)
        return;
    // The top menu unlocks the input when it has control again.
    if (ctx.input)
        ctx.input->SetLocked(true);
    ReturnState();
    // Left at kCloseRequested, the state would make a later Update return a second time.
    SetState(kIdle);
}

bool CInterStatusMenu::IsExchangeShown() const
{
    // The test of m_exchangeKey matters: without an exchange page it is -1, and a selection of -1
    // would otherwise count as a match.
    return m_pages && m_exchangeKey >= 0 && m_pages->GetSelected() == m_exchangeKey;
}

bool CInterStatusMenu::HasPage(int row) const
{
    return m_pages && row >= 0 && row < static_cast<int>(kStatusPages.size()) &&
           m_pages->FindChildKey(kStatusPages[static_cast<std::size_t>(row)].page) >= 0;
}

CGuiObject* CInterStatusMenu::PageOf(const char* name) const { return m_pages ? m_pages->FindChild(name) : nullptr; }

bool CInterStatusMenu::ShowPage(const char* name)
{
    if (!m_pages || m_pages->FindChildKey(name) < 0)
        return false;
    // Turned to before its turn: filled now, whole.
    m_fill.Hurry(FillStepOf(RowOf(name)));
    m_pages->SelectByName(name);
    return true;
}

void CInterStatusMenu::OnPageButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // The page buttons and the arrows do nothing while the exchange page is up. Notification code
    // 6 leads out of it and turns the cancel watcher on again.
    if (!IsDecideEvent(event) || IsExchangeShown())
        return;
    const int value = event->value;
    if (value < 0 || value >= static_cast<int>(kStatusPages.size()))
        return;
    const CStatusPageRow& row = kStatusPages[value];
    // A page the game has no maker for is left out: its button does nothing.
    if (!ShowPage(row.page))
        return;
    if (row.helpTopic >= 0) {
        CIntermissionContext* ic = InterContextOf(ctx);
        ShowHelpOnce(row.helpTopic, row.helpFlag, ic ? ic->databases.progress : nullptr, ctx);
    }
}

void CInterStatusMenu::OnArrowButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event) || IsExchangeShown())
        return;
    CIntermissionContext* ic = InterContextOf(ctx);
    // The steps below need at least one entry: std::prev of the end of an empty list would be
    // undefined.
    if (!ic || ic->unitList.empty())
        return;
    auto& list = ic->unitList;
    // A reference, so stepping it moves the context's own current position. In a list of one, both
    // arrows land on the same entry and the unit is simply shown again.
    auto& pos = ic->current;
    if (event->value == kLeft) {
        // From the first entry (or the end position) to the last.
        if (pos == list.begin() || pos == list.end())
            pos = std::prev(list.end());
        else
            --pos;
    } else {
        // From the last entry (or the end position) to the first.
        if (pos == list.end() || std::next(pos) == list.end())
            pos = list.begin();
        else
            ++pos;
    }
    // Kept in step with the position, because ShowUnit returns to the top menu when this variable
    // is below zero.
    ic->SetVariable(CIntermissionContext::kVarUnit, *pos);
    // The page shown stays, filled for the new unit first.
    const int shown = RowOfKey(m_pages ? m_pages->GetSelected() : -1);
    ShowUnit(shown >= 0 ? shown : static_cast<int>(kPageBase), ctx);
}

void CInterStatusMenu::PutWeaponList(int i)
{
    // Nothing is done when list i is already in the page. The replaced list is not deleted, since
    // m_lists still owns it for the next swap.
    if (!m_weaponPage || !m_lists[i] || m_listInPage == m_lists[i].get())
        return;
    (void)PutInPlace(*m_weaponPage, m_lists[i].get(), "PANEL");
    m_listInPage = m_lists[i].get();
}

void CInterStatusMenu::OnChangeButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // Flips between 0 and 1; the number on the page shows it counted from one, as 1 or 2.
    m_shownList = 1 - m_shownList;
    if (m_weaponPage) {
        if (auto* number = dynamic_cast<CNumberBase*>(m_weaponPage->FindByPath("CHANGE/PAGE")))
            number->SetValue(m_shownList + 1);
    }
    PutWeaponList(m_shownList);
}

// Works in two passes: every weapon is entered in the display list and numbered by attack, then
// the lines are written in the order of the status's ids. With four weapons the first three fill
// list 0; the fourth finds shown at 3, turns to list 1, brings up CHANGE and starts again at
// LINE1.
void CInterStatusMenu::FillWeaponPages(CInterUnitStatus& status, CIntermissionContext& ctx)
{
    m_shownList = 0;
    auto clearList = [](CPanel* list) {
        if (!list)
            return;
        // Hides the lines of the unit shown before, so that one with fewer weapons leaves no old
        // entries standing.
        if (auto* lines = dynamic_cast<CPanel*>(list->FindChild("LINES")))
            lines->SetAllActive(false), lines->SetAllVisible(false);
        if (CGuiObject* details = list->FindChild("DETAILS"))
            details->SetVisible(true);
    };
    // The second list is cleared only when a fourth weapon turns up. Until then CHANGE stays
    // hidden, so its old lines are not reachable.
    clearList(m_lists[0].get());
    CGuiObject* change = m_weaponPage ? m_weaponPage->FindChild("CHANGE") : nullptr;
    SetShown(change, false);
    if (!ctx.databases.weapons) {
        PutWeaponList(0);
        return;
    }
    CWeaponDisplayList display;
    for (std::int32_t id : status.weaponIds)
        display.GetEntry(id, status, *ctx.databases.weapons, ctx.databases.items);
    display.NumberByAttack();

    auto selectDetail = [](CPanel* list) {
        if (auto* details = list ? dynamic_cast<CCtrlPanel*>(list->FindChild("DETAILS")) : nullptr)
            details->SelectByName("DETAIL1");
    };
    CPanel* target = m_lists[0].get();
    // n is the line within the current list, from 1 to 3, while shown counts across both lists.
    int n = 1;
    int shown = 0;
    for (std::int32_t id : status.weaponIds) {
        const CWeapon* weapon = display.Find(id);
        // An id the display list has no weapon for takes no line, so the lines stay without gaps.
        if (!weapon)
            continue;
        // A seventh weapon would need a third list, so the loop ends here.
        if (shown == kMaxWeapons)
            break;
        if (shown == kLinesPerList) {
            // A full list gets its first detail selected before the target moves on; the last one
            // filled gets it after the loop.
            selectDetail(target);
            target = m_lists[1].get();
            clearList(target);
            SetShown(change, true);
            if (auto* number = m_weaponPage ? dynamic_cast<CNumberBase*>(m_weaponPage->FindByPath("CHANGE/PAGE"))
                                             : nullptr)
                number->SetValue(1);
            m_shownList = 0;
            n = 1;
        }
        ++shown;
        if (target) {
            const std::string line = "LINES/LINE" + std::to_string(n);
            if (auto* row = dynamic_cast<IPanel*>(target->FindByPath(line))) {
                FillWeaponSummary(*row, *weapon, true, weapon->rank);
                SetShown(row, true);
            }
            const std::string detail = "DETAILS/DETAIL" + std::to_string(n);
            if (auto* page = dynamic_cast<IPanel*>(target->FindByPath(detail)))
                FillWeaponDetail(*page, *weapon, status.GetEn(), status.GetMorale());
        }
        ++n;
    }
    // The page may still hold the second list from an earlier press of CHANGE, while m_shownList
    // is already back at 0.
    PutWeaponList(0);
    selectDetail(target);
}

// Codes 0 to 4 show changed values again and reset the pages that depend on them, 5 and 6 enter
// and leave the exchange page, and 7 and 8 refresh remaining points. Pages the switch does not
// hold are passed over.
void CInterStatusMenu::OnPanelNotify(int code, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    auto resetPage = [&](const char* name) {
        if (CGuiObject* page = PageOf(name))
            page->Reset(ctx);
    };
    auto refreshRemain = [&](const char* name) {
        // A cast across to the interface a page class has as a second base, as CFundTrainPanel
        // does. It gives null for a missing page and for one without the interface.
        if (auto* page = dynamic_cast<IInterPageRefresh*>(PageOf(name)))
            page->RefreshRemain(ctx);
    };
    switch (code) {
    case 0:
        if (m_clearTitle && ic)
            FillCampaignTotals(*m_clearTitle, ctx.sharedEntry.get(), ic->databases.progress);
        break;
    case 1:
        if (m_shortStatus && unit)
            FillUnitHeader(*m_shortStatus, unit->status, ctx);
        resetPage("TRAIN_BATTLE");
        break;
    case 2:
        if (m_battleValues && unit)
            FillUnitBattleStats(*m_battleValues, unit->status);
        resetPage("TRAIN_BATTLE");
        if (auto* page = dynamic_cast<IInterPageRefresh*>(PageOf("ITEM_EQUP")); page && unit)
            page->RefreshValues(unit->status, ctx);
        break;
    case 3:
        if (m_basicPage && unit && ic)
            FillUnitAbilityLists(*m_basicPage, unit->status, RegistriesOf(*ic));
        break;
    case 4:
        if (unit && ic)
            FillWeaponPages(unit->status, *ic);
        resetPage("TRAIN_WEAPON");
        break;
    case 5:
        // Without an exchange page the menu stays as it is (the right button still closes it).
        if (ShowPage("ITEM_EXCHANGE")) {
            // Switched off only once the exchange page is really on view, so a failed ShowPage
            // leaves the menu closable.
            if (m_cancel)
                m_cancel->SetActive(false);
            resetPage("ITEM_EXCHANGE");
        }
        break;
    case 6:
        // Switched on whether or not there is an item page to go back to; otherwise the screen
        // could no longer be closed.
        if (m_cancel)
            m_cancel->SetActive(true);
        if (ShowPage("ITEM_EQUP"))
            resetPage("ITEM_EQUP");
        break;
    case 7:  // BP changed
        refreshRemain("TRAIN_BATTLE");
        refreshRemain("TRAIN_WEAPON");
        break;
    case 8:  // FP changed
        refreshRemain("TRAIN_FND");
        refreshRemain("TRAIN_SKILL");
        break;
    default:
        break;
    }
}

} // namespace VDR
