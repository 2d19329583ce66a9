// Map state 45 on definitions of its own: the chip pages, the order, the modes and the answers.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/unit_order_screen.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/unit_list.h"
#include "game/map/states/state_table.h"
#include "tests/game/map/command/selection_fixture.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Runs map state 45 through a state table and stack on a small interface written here.
// ListDefinitions gives the text, the fixture parses it and has the state built from it, and Open
// enters the state with a mode on the value stack. The tests then call the state's handlers or
// feed the host's input, and read back the chip pages, the state and the answer left on the stack.
// Open resets the scene, so one test can run the list more than once.
std::string ListDefinitions(const testfixture::TempFolder& folder)
{
    std::string rows, chips;
    for (const char* key : {"ID", "LV", "HP", "EN", "SP", "MENTAL", "NEXT"})
        rows += "<widget name=\"" + std::string(key) + "\"><panel name=\"VALUE\"/></widget>";
    // Slots count from 1, and ChipUnit builds the same names to look them up.
    for (int c = 1; c <= 9; ++c)
        chips += "<widget name=\"CHARACHIP" + std::to_string(c) + "\"><panel name=\"CHIPP\"/></widget>";
    // Each panel comes before those that refer to it: VALUE before ROWS, ROWS before CHIPP, CHIPP
    // before CHARAS, CHG before KENSAKU. Keep to this when adding one.
    return "<interface>" + test::WriteSelectionSymbols(folder) +
           "<button name=\"BTN\"><symbol name=\"S\"/></button>"
           "<panel name=\"VALUE\"><widget name=\"NUM\"><num name=\"N\"/></widget></panel>"
           "<panel name=\"ROWS\" type=\"CTRL\">" + rows + "</panel>"
           "<panel name=\"CHIPP\"><widget name=\"CHIP\"><button name=\"BTN\"/></widget>"
           "<widget name=\"SORT\"><panel name=\"ROWS\"/></widget></panel>"
           "<panel name=\"CHARAS\">" + chips + "</panel>"
           "<panel name=\"CHG\"><widget name=\"BUTTON\"><button name=\"BTN\"/></widget>"
           "<widget name=\"PAGE\"><num name=\"N\"/></widget></panel>"
           "<panel name=\"KENSAKU\"><widget name=\"SORT\"><obj/></widget><widget name=\"CHARAS\"><obj/></widget>"
           "<widget name=\"PAGECHANGE\"><panel name=\"CHG\"/></widget>"
           "<widget name=\"SP_KENSAKU\"><button name=\"BTN\"/></widget></panel>"
           "</interface>";
}

// Lets a test call a handler without steering the pointer onto a button. The value is a unit id
// for OnChip and a button code for OnButton.
ref_ptr<CGuiEvent> Decide(int value)
{
    auto event = orvascoEngine::make_ref<CGuiEvent>();
    event->kind = kEventDecide;
    event->value = value;
    return event;
}

// A panel counts as shown only if its content is visible too; any other object needs just its own
// flag. Null fails the cast and then the last test, so a missing part counts as hidden.
bool ListPartShown(const CGuiObject* obj)
{
    if (auto* panel = dynamic_cast<const CPanel*>(obj))
        return panel->IsVisible() && panel->IsContentVisible();
    return obj && obj->IsVisible();
}

struct UnitListStateTest : ::testing::Test {
    UnitListStateTest()
    {
        size_t stop = 0;
        const std::string text = ListDefinitions(folder);
        // On failure the message quotes up to 80 characters from where the parser stopped.
        EXPECT_TRUE(definitions.Parse(text, &stop)) << text.substr(stop, 80);
        sources.definitions = &definitions;
        test::BuildMap(&world, test::Line(40));
        world.services = &services;
        // Set before the table registers its states, so that 45 is made from these definitions.
        services.makers[45] = [this](CSlgWorld& w) { return MakeMapState(45, w, sources); };
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        // A null from the cast is not reported here but by the assertion in Open.
        state = dynamic_cast<CUnitListState*>(table->GetState(45).get());
        host->UseTable(std::move(table));
    }
    // Player units 1..n on the cells of their ids, HP 100 + id, level 10.
    void Units(int n)
    {
        for (int id = 1; id <= n; ++id) {
            CMapUnit* u = test::PlaceUnit(&world, id, unit_side::kPlayer, id);
            // HP differs for each unit while the levels tie, so an HP sort has one right result
            // and a level sort shows how ties fall.
            u->status.battle[CBattleValues::kHp] = 100 + id;
            u->status.level = 10;
        }
    }
    void Open(int mode)
    {
        ASSERT_NE(state, nullptr);
        // Replaces the whole stack, so an answer left by an earlier run cannot be taken for the
        // mode.
        world.ctx.valueStack = {mode};
        // Clears the end state of an earlier run; otherwise Ended could be true before the list
        // has done anything.
        host->scene->SetState(0);
        host->stack->JumpScene(45);
        host->Frame();
    }
    bool Ended() const { return host->SceneState() == CSlgStateStack::kMapEndState; }
    IPanel* Page(int page) const
    {
        // With several pages this is a control panel whose children are keyed by page from 0. With
        // one page it is that page itself, so only page 0 can be found.
        CGuiObject* pages = state->ChipPages();
        if (auto* book = dynamic_cast<CCtrlPanel*>(pages))
            return dynamic_cast<IPanel*>(book->FindChildByKey(page));
        return page == 0 ? dynamic_cast<IPanel*>(pages) : nullptr;
    }
    // The unit id a chip answers, -1 without the chip.
    int ChipUnit(int page, int chip) const
    {
        IPanel* p = Page(page);
        auto* slot = p ? dynamic_cast<IPanel*>(p->FindChild("CHARACHIP" + std::to_string(chip))) : nullptr;
        auto* button = slot ? dynamic_cast<CButton*>(slot->FindChild("CHIP")) : nullptr;
        // A missing page, slot, button or event all end in -1, so callers need no checks of their
        // own.
        return button && button->GetEvent() ? button->GetEvent()->value : -1;
    }
    std::vector<int> FirstPageOrder() const
    {
        std::vector<int> ids;
        // Stops at the first slot without a chip, so a short page gives a short list.
        for (int c = 1; c <= 9 && ChipUnit(0, c) >= 0; ++c)
            ids.push_back(ChipUnit(0, c));
        return ids;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    CGuiDef definitions;
    CommandSources sources;
    test::CRecordingMapServices services;
    test::CSceneWorld world;
    // Declared after the world, services and definitions, so it is destroyed before them; it was
    // built on the world.
    std::unique_ptr<test::CStackHost> host;
    CUnitListState* state = nullptr;
};

TEST_F(UnitListStateTest, ChipsFillPagesOfNine)
{
    struct Row {
        int units;
        int pages;
        bool pageButton;
        int lastPageChips;
    } rows[] = {{9, 1, false, 9}, {10, 2, true, 1}, {18, 2, true, 9}};
    // Ten units spill one chip onto a second page, while 18 fill two pages exactly and must not
    // open an empty third.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.units);
        // The rows share one world, so the units and the player's id list are both emptied before
        // the next row places its own.
        world.ClearUnits();
        world.playerIds.clear();
        Units(r.units);
        Open(0);
        EXPECT_EQ(state->PageCount(), r.pages);
        EXPECT_EQ(ListPartShown(state->PageChange()), r.pageButton);
        EXPECT_EQ(dynamic_cast<CCtrlPanel*>(state->ChipPages()) != nullptr, r.pages > 1);
        IPanel* last = Page(r.pages - 1);
        ASSERT_NE(last, nullptr);
        // Slots past the last chip are absent, not just hidden: with 10 units the second page
        // keeps only CHARACHIP1.
        for (int c = 1; c <= 9; ++c)
            EXPECT_EQ(last->FindChild("CHARACHIP" + std::to_string(c)) != nullptr, c <= r.lastPageChips) << c;
        // The chip's row shows the entry number on the page of the key.
        auto* slot = dynamic_cast<IPanel*>(Page(0)->FindChild("CHARACHIP1"));
        auto* sort = dynamic_cast<CCtrlPanel*>(slot->FindChild("SORT"));
        EXPECT_EQ(sort->GetSelected(), 0);
        auto* id = dynamic_cast<CNumberBase*>(dynamic_cast<IPanel*>(sort->FindChild("ID"))->FindChild("NUM"));
        EXPECT_EQ(id->GetValue(), 1);
        // Cancelling answers -1. The button is released afterwards so that the press does not
        // carry over into the next row's list.
        host->input.buttons[1] = 3;
        host->Frame();
        host->Frame();
        host->input.buttons[1] = 0;
        EXPECT_TRUE(Ended());
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    }
}

TEST_F(UnitListStateTest, ThePageButtonWrapsToTheFirstPage)
{
    Units(10);
    Open(0);
    auto* book = dynamic_cast<CCtrlPanel*>(state->ChipPages());
    ASSERT_NE(book, nullptr);
    // The number shown counts from 1 and the book's selection from 0, so one press gives 2 and 1,
    // and the next wraps to 1 and 0.
    EXPECT_EQ(state->PageNumber()->GetValue(), 1);
    state->OnButton(Decide(CUnitListState::kPageButton), world);
    EXPECT_EQ(state->PageNumber()->GetValue(), 2);
    EXPECT_EQ(book->GetSelected(), 1);
    state->OnButton(Decide(CUnitListState::kPageButton), world);
    EXPECT_EQ(state->PageNumber()->GetValue(), 1);
    EXPECT_EQ(book->GetSelected(), 0);
}

TEST_F(UnitListStateTest, OrdersResortFromTheLastOrderAndReopeningStartsAtTheNumber)
{
    Units(4);
    world.FindUnit(2)->status.level = 5;
    world.FindUnit(4)->status.level = 5;
    Open(0);
    EXPECT_EQ(FirstPageOrder(), (std::vector<int>{1, 2, 3, 4}));
    // HP runs from 101 to 104, so descending order is 4, 3, 2, 1.
    state->OnOrder(unit_list::kHp, 1, world);
    EXPECT_EQ(FirstPageOrder(), (std::vector<int>{4, 3, 2, 1}));
    // Equal levels keep the HP order.
    state->OnOrder(unit_list::kLevel, 0, world);
    // Units 2 and 4 have level 5 and come first, 4 before 2 as the HP sort left them; then 3
    // before 1 at level 10.
    EXPECT_EQ(FirstPageOrder(), (std::vector<int>{4, 2, 3, 1}));
    // Choosing a chip ends the list. The same state object is then opened again and must have
    // dropped the level order.
    state->OnChip(Decide(3), world);
    host->Frame();
    ASSERT_TRUE(Ended());
    Open(0);
    EXPECT_EQ(FirstPageOrder(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(UnitListStateTest, ModeZeroListsLivingPlacedUnitsAndScrollsToTheChoice)
{
    Units(3);
    world.FindUnit(2)->placement.actionState = unit_state::kDead;
    // Cell -1 means not placed. With unit 2 dead, only units 1 and 3 remain for mode 0.
    CMapUnit* waiting = test::PlaceUnit(&world, 4, unit_side::kPlayer, -1);
    (void)waiting;
    Open(0);
    ASSERT_EQ(state->Entries().size(), 2u);
    EXPECT_TRUE(ListPartShown(state->SearchButton()));
    state->OnChip(Decide(3), world);
    host->Frame();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{3}));
    EXPECT_TRUE(host->input.locked);
    int x = 0, y = 0;
    // Unit 3 stands on cell 3, so the pointer must end at a fixed offset from that cell's
    // position.
    ASSERT_TRUE(world.map->GetCellPos(3, &x, &y, false));
    EXPECT_EQ(host->input.x, x + 28);
    EXPECT_EQ(host->input.y, y + 14);
}

TEST_F(UnitListStateTest, ModeOneListsTheWholeSideWithoutSearchOrScrolling)
{
    Units(3);
    world.FindUnit(2)->placement.actionState = unit_state::kDead;
    test::PlaceUnit(&world, 4, unit_side::kPlayer, -1);
    // A position no choice would give: if it is still there at the end, the pointer was not moved.
    host->input.x = host->input.y = -5;
    Open(1);
    EXPECT_EQ(state->Entries().size(), 4u);
    EXPECT_FALSE(ListPartShown(state->SearchButton()));
    state->OnChip(Decide(4), world);
    host->Frame();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{4}));
    EXPECT_EQ(host->input.x, -5);
}

TEST_F(UnitListStateTest, TheSpiritSearchPassesItsUnitOnOrGivesTheListBack)
{
    Units(2);
    Open(0);
    world.ctx.valueStack.push_back(-1);
    // The handler takes the other state's answer off the stack. For -1 nothing may remain, or it
    // would pass for this list's own answer.
    state->OnMessage(46, world);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_EQ(state->GetState(), CUnitListState::kWaiting);
    EXPECT_FALSE(host->input.locked);
    // A unit id, unlike -1, ends the list and becomes its answer.
    world.ctx.valueStack.push_back(2);
    state->OnMessage(46, world);
    host->Frame();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{2}));
}

TEST_F(UnitListStateTest, TheOrderScreenHoldsTheListWhileItIsBusy)
{
    Units(10);
    Open(0);
    // The order screen reports busy and idle through the same call as a sort key, so these codes
    // must stay distinct from the keys.
    state->OnOrder(CUnitOrderScreen::kBusy, 0, world);
    EXPECT_EQ(state->GetState(), CUnitListState::kOrdering);
    EXPECT_FALSE(state->ChipPages()->IsActive());
    // The cancel button belongs to the order screen meanwhile.
    host->input.buttons[1] = 3;
    host->Frame();
    // Released before the list wakes, so the same press cannot cancel it then.
    host->input.buttons[1] = 0;
    EXPECT_FALSE(Ended());
    state->OnOrder(CUnitOrderScreen::kIdleAgain, 0, world);
    EXPECT_EQ(state->GetState(), CUnitListState::kWaiting);
    EXPECT_TRUE(state->ChipPages()->IsActive());
}

} // namespace
} // namespace VDR
