// The top menu's chip pages, page changer, event marks, rebuild after an exchange and system
// menu; the status menu's unit steps, pages, weapon lists and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/data/weapon_info.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/gui/unit_order_screen.h"
#include "game/intermission/sub_panel.h"
#include "tests/game/intermission/inter_scene_harness.h"

namespace VDR {
namespace {

using test::CInterHarness;

// Members with ids from kDovan on; ids past the named ones get definitions of their own.
void AddMembers(CInterHarness& h, int count)
{
    for (int id = 0; id < count; ++id) {
        if (!h.party.db.Find(100 + id))
            h.party.Define(100 + id);
        h.party.Member(100 + id);
    }
}

int Value(CNumberBase* n) { return n ? n->GetValue() : -99; }

// A panel shows or hides its contents; other objects themselves.
bool ContentShown(const CGuiObject* obj)
{
    auto* panel = dynamic_cast<const CPanel*>(obj);
    return panel ? panel->IsContentVisible() : obj->IsVisible();
}

// The chips a page shows, in slot order.
int ChipsOn(CPanel* page)
{
    int n = 0;
    for (int slot = 1; slot <= 9; ++slot)
        n += page && page->FindChild("CHIP" + std::to_string(slot)) ? 1 : 0;
    return n;
}

struct PagesRow {
    int units;
    int pages;
    bool changer;
    std::vector<int> perPage;
};

TEST(InterTopMenuTest, ChipsFillPagesOfNineAndTheChangerShowsOnlyForSeveral)
{
    for (const PagesRow& row : {PagesRow{0, 0, true, {0}}, PagesRow{9, 1, false, {9}}, PagesRow{10, 2, true, {9, 1}},
                                PagesRow{19, 3, true, {9, 9, 1}}}) {
        CInterHarness h;
        AddMembers(h, row.units);
        h.Enter();
        CInterTopMenu* top = h.Top();
        SCOPED_TRACE(row.units);
        EXPECT_EQ(top->PageCount(), row.pages);
        EXPECT_EQ(top->PageChanger()->IsActive(), row.changer);
        EXPECT_EQ(ContentShown(top->PageChanger()), row.changer);
        auto* view = top->MainPanel()->FindChild("CHIPS_SORT");
        EXPECT_EQ(view, top->ChipView());
        if (auto* pages = dynamic_cast<CCtrlPanel*>(view)) {
            EXPECT_EQ(Value(top->PageNumber()), 1);
            EXPECT_EQ(pages->GetSelected(), 0);
            for (size_t i = 0; i < row.perPage.size(); ++i)
                EXPECT_EQ(ChipsOn(dynamic_cast<CPanel*>(pages->FindChild(std::to_string(i)))), row.perPage[i]) << i;
        } else {
            EXPECT_EQ(ChipsOn(dynamic_cast<CPanel*>(view)), row.perPage[0]);
        }
    }
}

TEST(InterTopMenuTest, TheNextPageButtonWrapsToTheFirstPage)
{
    CInterHarness h;
    AddMembers(h, 19);
    h.Enter();
    CInterTopMenu* top = h.Top();
    auto* pages = dynamic_cast<CCtrlPanel*>(top->ChipView());
    ASSERT_NE(pages, nullptr);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        top->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kNextPage), h.Own());
        shown.push_back(Value(top->PageNumber()));
        EXPECT_EQ(pages->GetSelected(), shown.back() - 1);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2}));
    // Only a decide turns the page.
    top->OnButton(CInterHarness::Event(kEventFocus, CInterTopMenu::kNextPage), h.Own());
    EXPECT_EQ(Value(top->PageNumber()), 2);

    CInterHarness none;
    none.Enter();
    none.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kNextPage), none.Own());
    EXPECT_EQ(Value(none.Top()->PageNumber()), 1);
}

TEST(InterTopMenuTest, SortingRebuildsTheChipsInTheNewOrderWithOneEventMarkEach)
{
    CInterHarness h;
    AddMembers(h, 12);
    h.party.nextEntry->eventCharacters = {100, 111};
    h.Enter();
    h.EndFade();
    CInterTopMenu* top = h.Top();
    for (int round = 0; round < 5; ++round) {
        top->OrderScreen()->key = round % 2 == 0 ? kSortId : kSortHp;
        top->OrderScreen()->direction = 1;
        top->OnOrderScreen(top->OrderScreen()->key, 1, h.Own());
        EXPECT_EQ(top->GetState(), CInterTopMenu::kSortRequested);
        h.Frame();
        EXPECT_EQ(top->GetState(), CInterTopMenu::kIdle);
    }
    // The last sort was by ID, descending: the last member leads the first page.
    EXPECT_EQ(h.Own().unitList.front(), 111);
    auto* first = dynamic_cast<CPanel*>(dynamic_cast<CCtrlPanel*>(top->ChipView())->FindChild("0"));
    EXPECT_EQ(first->FindChild("CHIP1"), h.Own().GetUnit(111)->Chip());
    for (auto& [id, unit] : h.Own().unitTable) {
        CPanel* chip = unit->Chip();
        ASSERT_NE(chip, nullptr);
        const bool marked = id == 100 || id == 111;
        EXPECT_EQ(chip->FindChild("EV") != nullptr, marked) << id;
        auto* sort = dynamic_cast<CCtrlPanel*>(chip->FindChild("SORT"));
        EXPECT_EQ(sort->GetSelected(), kSortId) << id;
    }
    // One mark only: a second "EV" would have a key of its own.
    CPanel* marked = h.Own().GetUnit(100)->Chip();
    int count = 0;
    for (CGuiObject* child : marked->ChildList().Children())
        count += child == marked->FindChild("EV") ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(marked->ChildList().Children().size(), 3u);  // CHIP, SORT, EV
}

// A sort key past the order screen's seven (key 7, one past "Next") sorts and shows as "ID": every
// chip's column turns back to the index, whatever key was shown before.
TEST(InterTopMenuTest, AKeyPastTheSevenSortsAndShowsAsTheIndex)
{
    CInterHarness h;
    AddMembers(h, 4);
    h.Enter();
    h.EndFade();
    CInterTopMenu* top = h.Top();
    for (int key : {static_cast<int>(kSortHp), 7}) {
        top->OrderScreen()->key = key;
        top->OrderScreen()->direction = 1;
        top->OnOrderScreen(key, 1, h.Own());
        h.Frame();
    }
    EXPECT_EQ(h.Own().unitList, (std::list<std::int32_t>{103, 102, 101, 100}));
    for (auto& [id, unit] : h.Own().unitTable) {
        auto* sort = unit->Chip() ? dynamic_cast<CCtrlPanel*>(unit->Chip()->FindChild("SORT")) : nullptr;
        ASSERT_NE(sort, nullptr) << id;
        EXPECT_EQ(sort->GetSelected(), kSortId) << id;
    }
}

TEST(InterTopMenuTest, ClosingTheStatusMenuRebuildsOnlyAfterUnitsChanged)
{
    CInterHarness h;
    AddMembers(h, 3);
    h.Enter();
    h.EndFade();
    CInterTopMenu* top = h.Top();
    CGuiObject* view = top->ChipView();
    h.input.locked = true;
    top->OnMessage(CInterScreenFactory::kStatusMenu, h.Own());
    EXPECT_FALSE(h.input.locked);
    EXPECT_EQ(top->ChipView(), view);

    h.Own().unitList.reverse();
    h.Own().SetVariable(CIntermissionContext::kVarUnitsChanged, 1);
    top->OnMessage(CInterScreenFactory::kStatusMenu, h.Own());
    EXPECT_NE(top->ChipView(), view);
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnitsChanged), 0);
    auto* page = dynamic_cast<CPanel*>(top->ChipView());
    EXPECT_EQ(page->FindChild("CHIP1"), h.Own().GetUnit(102)->Chip());
    EXPECT_FALSE(ContentShown(top->ShortStatus()));
}

TEST(InterTopMenuTest, TheSystemMenuDisablesTheMainPanelUntilCancel)
{
    CInterHarness h;
    AddMembers(h, 2);
    h.Enter();
    h.EndFade();
    CInterTopMenu* top = h.Top();
    top->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kToTitle), h.Own());
    EXPECT_TRUE(top->SystemMenu()->IsActive());
    EXPECT_TRUE(top->SystemMenu()->IsVisible());
    EXPECT_FALSE(top->MainPanel()->IsActive());
    EXPECT_FALSE(top->MainPanel()->ChildList().IsActive());  // its buttons do not run
    top->OnSystemMenu(CSystemMenu::kEndGame, h.Own());
    EXPECT_EQ(h.root.quits, 1);
    top->OnSystemMenu(CSystemMenu::kCancel, h.Own());
    EXPECT_FALSE(top->SystemMenu()->IsActive());
    EXPECT_FALSE(top->SystemMenu()->IsVisible());
    EXPECT_TRUE(top->MainPanel()->IsActive());
    EXPECT_TRUE(top->MainPanel()->ChildList().IsActive());
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
}

TEST(InterTopMenuTest, TheOrderScreenHoldsTheInputAndTheChangerFollowsThePages)
{
    for (int units : {5, 12}) {
        CInterHarness h;
        AddMembers(h, units);
        h.Enter();
        CInterTopMenu* top = h.Top();
        top->OnOrderScreen(CUnitOrderScreen::kBusy, 0, h.Own());
        EXPECT_FALSE(top->MainPanel()->FindChild("SAVE")->IsActive());
        EXPECT_TRUE(top->OrderScreen()->IsActive());
        EXPECT_EQ(top->GetState(), CInterTopMenu::kIdle);
        top->OnOrderScreen(CUnitOrderScreen::kIdleAgain, 0, h.Own());
        EXPECT_TRUE(top->MainPanel()->FindChild("TOTITLE")->IsActive());
        EXPECT_EQ(top->PageChanger()->IsActive(), units > 9) << units;
    }
}

TEST(InterTopMenuTest, DecidingAChipOpensTheStatusMenuForItsUnit)
{
    CInterHarness h;
    AddMembers(h, 3);
    h.Enter();
    h.EndFade();
    h.Top()->OnChipEvent(CInterHarness::Event(kEventFocus, 101), h.Own());
    EXPECT_TRUE(ContentShown(h.Top()->ShortStatus()));
    h.Top()->OnChipEvent(CInterHarness::Event(kEventLeave, 101), h.Own());
    EXPECT_FALSE(ContentShown(h.Top()->ShortStatus()));
    h.Top()->OnChipEvent(CInterHarness::Event(kEventDecide, 101), h.Own());
    h.Frame();
    EXPECT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kStatusMenu);
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 101);
    EXPECT_EQ(*h.Own().current, 101);
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarExchange), -1);
}

TEST(InterTopMenuTest, AChipRowRefreshReachesTheLinkedFormsOnlyWhenAsked)
{
    CInterHarness h;
    h.party.Member(test::kKestrelEx);
    h.party.progress.AddId(test::kLossiaEx);
    h.party.Member(test::kDovan);
    h.Enter();
    auto level = [&](int id) {
        return Value(dynamic_cast<CNumberBase*>(h.Own().GetUnit(id)->Chip()->FindByPath("SORT/LV/NUM")));
    };
    ASSERT_EQ(level(test::kKestrelEx), 3);  // the roster's level
    for (int id : {test::kKestrelEx, test::kLossiaEx, test::kDovan})
        h.Own().GetUnit(id)->status.level = 20 + id;
    h.Own().GetUnit(test::kKestrelEx)->RefreshChipRow(h.Own(), false);
    EXPECT_EQ(level(test::kKestrelEx), 20 + test::kKestrelEx);
    EXPECT_EQ(level(test::kLossiaEx), 3);
    h.Own().GetUnit(test::kKestrelEx)->status.level = 40;
    h.Own().GetUnit(test::kLossiaEx)->RefreshChipRow(h.Own(), true);  // the form refreshes its base too
    EXPECT_EQ(level(test::kLossiaEx), 20 + test::kLossiaEx);
    EXPECT_EQ(level(test::kKestrelEx), 40);
    EXPECT_EQ(level(test::kDovan), 3);
    RefreshChipRowByKey("DOVAN", h.Own());
    EXPECT_EQ(level(test::kDovan), 20 + test::kDovan);
    RefreshChipRowByKey("NOBODY", h.Own());
}

// The linked-form partners are refreshed by their keys, whatever record they stand on: here the
// base is outside the party on a record of its own, and its form in the party on another.
TEST(InterTopMenuTest, ARowRefreshReachesAKeyPartnerOnARecordOfItsOwn)
{
    CInterHarness h;
    h.party.Member(test::kKestrel, false);
    h.party.Member(test::kLossia);
    h.Enter();
    auto level = [&](int id) {
        return Value(dynamic_cast<CNumberBase*>(h.Own().GetUnit(id)->Chip()->FindByPath("SORT/LV/NUM")));
    };
    ASSERT_NE(h.Own().GetUnit(test::kKestrel), nullptr);
    ASSERT_NE(h.Own().GetUnit(test::kKestrel)->status.roster.get(), h.Own().GetUnit(test::kLossia)->status.roster.get());
    for (int id : {test::kKestrel, test::kLossia})
        h.Own().GetUnit(id)->status.level = 20 + id;
    h.Own().GetUnit(test::kLossia)->RefreshChipRow(h.Own(), true);
    EXPECT_EQ(level(test::kLossia), 20 + test::kLossia);
    EXPECT_EQ(level(test::kKestrel), 20 + test::kKestrel);
    // And the other way.
    h.Own().GetUnit(test::kLossia)->status.level = 40;
    h.Own().GetUnit(test::kKestrel)->RefreshChipRow(h.Own(), true);
    EXPECT_EQ(level(test::kLossia), 40);
}

// A descendant of a base form shares its record with the forms the build added after it: a
// purchase that refreshes it refreshes them too (their rows show the same training).
TEST(InterTopMenuTest, ADescendantsRowRefreshReachesTheFormsOnItsRecord)
{
    CInterHarness h;
    h.party.Member(test::kVeskHeir);
    h.party.progress.AddId(test::kNoctis);
    h.party.progress.AddId(test::kIsoldra);
    h.party.Member(test::kDovan);
    h.Enter();
    auto level = [&](int id) {
        return Value(dynamic_cast<CNumberBase*>(h.Own().GetUnit(id)->Chip()->FindByPath("SORT/LV/NUM")));
    };
    ASSERT_NE(h.Own().GetUnit(test::kNoctis), nullptr);
    for (int id : {test::kVeskHeir, test::kNoctis, test::kIsoldra, test::kDovan})
        h.Own().GetUnit(id)->status.level = 20 + id;
    h.Own().GetUnit(test::kVeskHeir)->RefreshChipRow(h.Own(), true);
    EXPECT_EQ(level(test::kVeskHeir), 20 + test::kVeskHeir);
    EXPECT_EQ(level(test::kNoctis), 20 + test::kNoctis);
    EXPECT_EQ(level(test::kIsoldra), 20 + test::kIsoldra);
    EXPECT_EQ(level(test::kDovan), 3);
    // A form refreshes the descendant it was made for as well.
    h.Own().GetUnit(test::kVeskHeir)->status.level = 40;
    h.Own().GetUnit(test::kIsoldra)->RefreshChipRow(h.Own(), true);
    EXPECT_EQ(level(test::kVeskHeir), 40);
}

// ---- status menu ----

class CRecordingMaker;

struct StatusFixture : ::testing::Test {
    void Open(int id)
    {
        h.Enter();
        h.EndFade();
        h.Top()->OnChipEvent(CInterHarness::Event(kEventDecide, id), h.Own());
        h.Frame();
    }
    // A menu of its own with a recording page maker, opened for the unit 100 once the harness's
    // fade has ended.
    void OpenRecorded(CInterStatusMenu& menu, const std::shared_ptr<CRecordingMaker>& maker);
    CCtrlPanel* Pages() { return h.Status()->PageSwitch(); }
    std::string Shown()
    {
        CGuiObject* page = Pages()->GetCurrentPage();
        for (const CStatusPageRow& row : kStatusPages)
            if (page && Pages()->FindChild(row.page) == page)
                return row.page;
        return "";
    }
    CInterHarness h;
};

TEST_F(StatusFixture, ArrowsWrapAroundThePartyAndKeepThePageShown)
{
    AddMembers(h, 3);
    Open(102);
    EXPECT_EQ(Shown(), "STATUS_BASE");
    h.Status()->OnPageButton(CInterHarness::Event(kEventDecide, 1), h.Own());
    EXPECT_EQ(Shown(), "STATUS_WEAPON");
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
        ids.push_back(h.Own().GetVariable(CIntermissionContext::kVarUnit));
        EXPECT_EQ(Shown(), "STATUS_WEAPON");
    }
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 102, 100}));
    ids.clear();
    for (int i = 0; i < 3; ++i) {
        h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kLeft), h.Own());
        ids.push_back(h.Own().GetVariable(CIntermissionContext::kVarUnit));
    }
    EXPECT_EQ(ids, (std::vector<int>{102, 101, 100}));
}

TEST_F(StatusFixture, FromTheEndPositionTheArrowsGoToTheFirstOrLast)
{
    AddMembers(h, 3);
    Open(101);
    h.Own().current = h.Own().unitList.end();
    h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 100);
    h.Own().current = h.Own().unitList.end();
    h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kLeft), h.Own());
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 102);
}

TEST_F(StatusFixture, CancelLocksTheInputAndReturnsToTheTopMenu)
{
    AddMembers(h, 2);
    Open(100);
    ASSERT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kStatusMenu);
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();  // the watcher asks to close
    h.input.buttons[kButtonCancel] = kButtonUp;
    h.Frame();
    EXPECT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kTopMenu);
    // The top menu took control back and unlocked the input.
    EXPECT_FALSE(h.input.locked);
    EXPECT_NE(std::find(h.input.lockLog.begin(), h.input.lockLog.end(), true), h.input.lockLog.end());
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
}

TEST_F(StatusFixture, NoUnitChosenClosesAtOnce)
{
    AddMembers(h, 2);
    h.Enter();
    h.EndFade();
    h.Own().SetVariable(CIntermissionContext::kVarUnit, -1);
    h.Top()->GetSceneRequests()->CallScene(CInterScreenFactory::kStatusMenu, true);
    h.Frame();
    h.Frame();
    EXPECT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kTopMenu);
}

TEST_F(StatusFixture, UpgradePagesWithoutMakerAreLeftOutAndTheirButtonsDoNothing)
{
    AddMembers(h, 1);
    Open(100);
    h.Status()->OnPageButton(CInterHarness::Event(kEventDecide, 2), h.Own());
    EXPECT_EQ(Shown(), "STATUS_BASE");
    EXPECT_TRUE(h.root.help.empty() || h.root.help == std::vector<int>{22});
    EXPECT_EQ(h.Status()->ExchangePageKey(), -1);
}

// Pages that record their resets and refreshes, standing in for the upgrade pages. With leave
// set, a reset hands back to the item page as the exchange page's does without a chosen slot.
class CRecordingPage : public CPanel, public IInterPageRefresh {
public:
    CRecordingPage(int key, std::vector<std::string>* log, const IInterPageMaker::Notify* leave = nullptr)
        : m_key(key), m_log(log), m_leave(leave)
    {
    }
    void Reset(CSceneContext& ctx) override
    {
        m_log->push_back("reset " + std::to_string(m_key));
        if (m_leave)
            m_leave->Invoke(kNotifyEquip, ctx);
    }
    void RefreshRemain(CSceneContext&) override { m_log->push_back("remain " + std::to_string(m_key)); }
    void RefreshValues(CInterUnitStatus& status, CSceneContext&) override
    {
        m_log->push_back("values " + std::to_string(m_key) + " of " + std::to_string(status.id));
    }

private:
    int m_key;
    std::vector<std::string>* m_log;
    const IInterPageMaker::Notify* m_leave;
};

class CRecordingMaker : public IInterPageMaker {
public:
    CGuiObject* MakePage(int key, const Notify& n, CSceneContext&) override
    {
        notify = n;
        if (onlyKey >= 0 && key != onlyKey)
            return nullptr;
        const bool leaves = key == CInterStatusMenu::kPageExchange && exchangeLeaves;
        return new CRecordingPage(key, &log, leaves ? &notify : nullptr);
    }
    bool exchangeLeaves = false;
    // The one key the game has a page for; -1 every key.
    int onlyKey = -1;
    int Resets(int key) const { return static_cast<int>(std::count(log.begin(), log.end(), "reset " + std::to_string(key))); }
    Notify notify;
    std::vector<std::string> log;
};

void StatusFixture::OpenRecorded(CInterStatusMenu& menu, const std::shared_ptr<CRecordingMaker>& maker)
{
    h.Enter();
    menu.pageMaker = maker;
    menu.SetSceneRequests(h.Status()->GetSceneRequests());
    menu.OnInit(h.Own());
    h.EndFade();
    h.Own().SetVariable(CIntermissionContext::kVarUnit, 100);
    h.Own().SelectCurrentUnit();
}

// Each page's first-time help is asked to be built ahead when the menu is made (while the
// intermission opens), until the page has shown it; pages the game has no maker for ask nothing.
TEST_F(StatusFixture, EachPagesFirstHelpIsAskedAheadUntilShown)
{
    AddMembers(h, 2);
    h.Enter();
    h.EndFade();
    auto build = [this](std::shared_ptr<CRecordingMaker> maker) {
        auto menu = std::make_unique<CInterStatusMenu>();
        menu->pageMaker = std::move(maker);
        menu->SetSceneRequests(h.Status()->GetSceneRequests());
        h.root.prepared.clear();
        menu->OnInit(h.Own());
        return menu;
    };
    build(nullptr);
    EXPECT_TRUE(h.root.prepared.empty()) << "a menu without the training pages asked for their help";
    std::unique_ptr<CInterStatusMenu> menu = build(std::make_shared<CRecordingMaker>());
    // The fundamental points, skills, battle steps, weapons and items pages, in the menu's order.
    EXPECT_EQ(h.root.prepared, (std::vector<int>{23, 24, 25, 26, 27}));
    h.Own().SetVariable(CIntermissionContext::kVarUnit, 100);
    h.Own().SelectCurrentUnit();
    menu->Reset(h.Own());
    h.root.help.clear();
    menu->OnPageButton(CInterHarness::Event(kEventDecide, 2), h.Own());
    menu->OnPageButton(CInterHarness::Event(kEventDecide, 6), h.Own());
    ASSERT_EQ(h.root.help, (std::vector<int>{23, 27}));
    build(std::make_shared<CRecordingMaker>());
    EXPECT_EQ(h.root.prepared, (std::vector<int>{24, 25, 26}));
}

TEST_F(StatusFixture, HelpIsOfferedOncePerPageAndTheExchangePageLocksTheRest)
{
    AddMembers(h, 2);
    auto maker = std::make_shared<CRecordingMaker>();
    // The pages join when the menu is built: build a fresh menu with the maker.
    CInterStatusMenu menu;
    OpenRecorded(menu, maker);
    menu.Reset(h.Own());
    EXPECT_EQ(maker->Resets(2), 0);  // filled when its turn comes or when it is shown
    EXPECT_EQ(menu.ExchangePageKey(), menu.PageSwitch()->FindChildKey("ITEM_EXCHANGE"));
    h.root.help.clear();
    for (int value : {2, 3, 2, 6, 4, 5})
        menu.OnPageButton(CInterHarness::Event(kEventDecide, value), h.Own());
    EXPECT_EQ(maker->Resets(2), 1);
    EXPECT_EQ(h.root.help, (std::vector<int>{23, 24, 27, 25, 26}));
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.PageSwitch()->FindChildKey("TRAIN_WEAPON"));

    maker->notify.Invoke(5, h.Own());
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.ExchangePageKey());
    EXPECT_FALSE(menu.CancelWatcher()->IsActive());
    EXPECT_EQ(maker->Resets(7), 2);
    menu.OnPageButton(CInterHarness::Event(kEventDecide, 0), h.Own());
    menu.OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.ExchangePageKey());
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 100);
    maker->notify.Invoke(6, h.Own());
    EXPECT_TRUE(menu.CancelWatcher()->IsActive());
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.PageSwitch()->FindChildKey("ITEM_EQUP"));

    // Points and values: each code reaches exactly the pages that show them, in order.
    maker->log.clear();
    for (int code : {7, 8, 2, 1, 4, 9})
        maker->notify.Invoke(code, h.Own());
    EXPECT_EQ(maker->log, (std::vector<std::string>{"remain 4", "remain 5", "remain 2", "remain 3", "reset 4",
                                                    "values 6 of 100", "reset 4", "reset 5"}));
}

// Screens without the two status pages and a game whose only page is the exchange: the
// exchange page is the switch's first page, key 0, and still locks the arrows while shown.
TEST_F(StatusFixture, AnExchangePageUnderKeyZeroLocksTheArrowsAsAnyOther)
{
    AddMembers(h, 2);
    std::string screens = test::InterGui();
    for (const std::string name : {"\"PANEL_BASICSTATUS\"", "\"PANEL_WEAPONSTATUS\""}) {
        const std::size_t at = screens.find(name);
        ASSERT_NE(at, std::string::npos);
        screens.replace(at, name.size(), "\"UNUSED_" + name.substr(1));
    }
    h.factory->screens = screens;
    auto maker = std::make_shared<CRecordingMaker>();
    maker->onlyKey = CInterStatusMenu::kPageExchange;
    CInterStatusMenu menu;
    OpenRecorded(menu, maker);
    menu.Reset(h.Own());
    ASSERT_EQ(menu.PageSwitch()->FindChildKey("STATUS_BASE"), -1);
    ASSERT_EQ(menu.PageSwitch()->FindChildKey("STATUS_WEAPON"), -1);
    ASSERT_EQ(menu.ExchangePageKey(), 0);
    // Without the basic page a change of the unit's abilities has nothing to fill.
    maker->notify.Invoke(kNotifyAbilities, h.Own());

    maker->notify.Invoke(5, h.Own());
    ASSERT_EQ(menu.PageSwitch()->GetSelected(), 0);
    for (int arrow : {CInterStatusMenu::kRight, CInterStatusMenu::kLeft}) {
        menu.OnArrowButton(CInterHarness::Event(kEventDecide, arrow), h.Own());
        EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 100) << arrow;
        EXPECT_EQ(menu.PageSwitch()->GetSelected(), 0) << arrow;
    }
}

// The opening fills the page it shows; the other pages follow one a frame, in the menu's order,
// each once, while the page shown stays: the exchange page's reset, which hands back to the item
// page, fills the item page again as it did when every page was filled at once, but shows it
// not. A page turned to before its turn is filled as it is shown, and not again after.
TEST_F(StatusFixture, PagesFillOneAFrameAfterTheShownOneAndATurnedToPageAtOnce)
{
    AddMembers(h, 2);
    auto maker = std::make_shared<CRecordingMaker>();
    maker->exchangeLeaves = true;
    CInterStatusMenu menu;
    OpenRecorded(menu, maker);
    auto frame = [&] {
        h.Own().isUpdatePass = true;
        menu.Process(h.Own());
    };
    const int base = menu.PageSwitch()->FindChildKey("STATUS_BASE");

    maker->log.clear();
    menu.Reset(h.Own());
    frame();  // the opening's own frame
    EXPECT_TRUE(maker->log.empty());
    // The weapon page, the four training pages and the item page with its exchange page.
    EXPECT_EQ(menu.PagesToFill(), 6);
    std::vector<std::size_t> logged;
    for (int n = 0; n < 8; ++n) {
        frame();
        logged.push_back(maker->log.size());
        EXPECT_EQ(menu.PageSwitch()->GetSelected(), base) << "after frame " << n;
        EXPECT_TRUE(menu.CancelWatcher()->IsActive());
    }
    EXPECT_EQ(logged, (std::vector<std::size_t>{0, 1, 2, 3, 4, 7, 7, 7}));
    EXPECT_EQ(maker->log, (std::vector<std::string>{"reset 2", "reset 3", "reset 4", "reset 5", "reset 6", "reset 7",
                                                    "reset 6"}));

    // The next unit with the battle page shown: that page now, the item page when turned to.
    menu.OnPageButton(CInterHarness::Event(kEventDecide, 4), h.Own());
    maker->log.clear();
    menu.OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 101);
    EXPECT_EQ(maker->log, (std::vector<std::string>{"reset 4"}));
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.PageSwitch()->FindChildKey("TRAIN_BATTLE"));
    frame();
    menu.OnPageButton(CInterHarness::Event(kEventDecide, 6), h.Own());
    EXPECT_EQ(maker->log, (std::vector<std::string>{"reset 4", "reset 6", "reset 7", "reset 6"}));
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.PageSwitch()->FindChildKey("ITEM_EQUP"));
    for (int n = 0; n < 8; ++n)
        frame();
    EXPECT_EQ(menu.PagesToFill(), 0);
    for (int key = 2; key <= 7; ++key)
        EXPECT_EQ(maker->Resets(key), key == 6 ? 2 : 1) << key;
    EXPECT_EQ(menu.PageSwitch()->GetSelected(), menu.PageSwitch()->FindChildKey("ITEM_EQUP"));
}

struct WeaponRow {
    int weapons;
    bool change;
    std::vector<int> firstList;   // visible line numbers
    std::vector<int> secondList;
};

// The weapon page waits while the basic page shows: it is the same whether the player turns to it
// in the frame the menu opens or it was filled in a frame after.
TEST_F(StatusFixture, WeaponListsHoldThreeEachAndTheChangeButtonTogglesThem)
{
    for (const bool turnedAtOnce : {true, false})
    for (const WeaponRow& row : {WeaponRow{3, false, {1, 2, 3}, {}}, WeaponRow{4, true, {1, 2, 3}, {1}},
                                 WeaponRow{7, true, {1, 2, 3}, {1, 2, 3}}}) {
        CInterHarness local;
        CCharaDefinition* d = local.party.Define(100);
        for (int w = 0; w < row.weapons; ++w) {
            CWeaponInfo* info = local.root.weapons.Create(10 + w);
            info->kind = weapon_kind::FIGHT;
            info->power = 1000 + w;
            d->weapons.push_back(10 + w);
        }
        local.party.Member(100);
        local.Enter();
        local.EndFade();
        local.Top()->OnChipEvent(CInterHarness::Event(kEventDecide, 100), local.Own());
        local.Frame();
        CInterStatusMenu* menu = local.Status();
        SCOPED_TRACE(row.weapons);
        SCOPED_TRACE(turnedAtOnce ? "turned to in the opening frame" : "filled in the frame after");
        ASSERT_EQ(menu->PagesToFill(), 1) << "the opening filled more than the page it shows";
        if (turnedAtOnce) {
            menu->OnPageButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kPageWeapon), local.Own());
            EXPECT_EQ(menu->PageSwitch()->GetCurrentPage(), menu->WeaponPage());
        } else {
            local.Frame();
            EXPECT_EQ(menu->PageSwitch()->GetCurrentPage(), menu->PageSwitch()->FindChild("STATUS_BASE"));
        }
        EXPECT_EQ(menu->PagesToFill(), 0);
        auto visibleLines = [](CPanel* list) {
            std::vector<int> out;
            for (int n = 1; n <= 3; ++n) {
                CGuiObject* line = list->FindByPath("LINES/LINE" + std::to_string(n));
                if (line && line->IsVisible() && line->IsActive())
                    out.push_back(n);
            }
            return out;
        };
        EXPECT_EQ(visibleLines(menu->WeaponList(0)), row.firstList);
        if (!row.secondList.empty()) {
            EXPECT_EQ(visibleLines(menu->WeaponList(1)), row.secondList);
        }
        // Filled again (a commit changed the weapons), each filled list's details show their first
        // page, whichever the player had turned to.
        const int lists = row.secondList.empty() ? 1 : 2;
        for (int list = 0; list < lists; ++list)
            dynamic_cast<CCtrlPanel*>(menu->WeaponList(list)->FindChild("DETAILS"))->SelectByName("DETAIL3");
        menu->OnPanelNotify(kNotifyWeapons, local.Own());
        for (int list = 0; list < lists; ++list) {
            auto* details = dynamic_cast<CCtrlPanel*>(menu->WeaponList(list)->FindChild("DETAILS"));
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->GetSelected(), details->FindChildKey("DETAIL1")) << list;
        }
        CGuiObject* change = menu->WeaponPage()->FindChild("CHANGE");
        EXPECT_EQ(change->IsActive(), row.change);
        EXPECT_EQ(ContentShown(change), row.change);
        EXPECT_EQ(menu->WeaponPage()->FindChild("PANEL"), menu->WeaponList(0));
        auto* page = dynamic_cast<CNumberBase*>(menu->WeaponPage()->FindByPath("CHANGE/PAGE"));
        if (row.change) {
            EXPECT_EQ(Value(page), 1);
            menu->OnChangeButton(CInterHarness::Event(kEventDecide, 0), local.Own());
            EXPECT_EQ(menu->WeaponPage()->FindChild("PANEL"), menu->WeaponList(1));
            EXPECT_EQ(Value(page), 2);
            menu->OnChangeButton(CInterHarness::Event(kEventDecide, 0), local.Own());
            EXPECT_EQ(menu->WeaponPage()->FindChild("PANEL"), menu->WeaponList(0));
            EXPECT_EQ(Value(page), 1);
        }
    }
}

} // namespace
} // namespace VDR
