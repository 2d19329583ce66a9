// The spirit search: who knows a spirit, sorted by current SP, dealt five to a page, with the
// cost a chip shows, and the unit id (or -1) handed back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/sjis_text.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/spirit_search.h"
#include "game/map/states/state_table.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/map/command/selection_fixture.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// A button symbol "S" (and "S" as the digits and bar of the gauges), read through "<symboldef".
std::string SearchDefinitions(const testfixture::TempFolder& folder)
{
    const std::string symbolDef = test::WriteSelectionSymbols(folder);
    // The five rows are named CHARASP1 to CHARASP5, the names Row() builds again from a row number
    // starting at 1.
    std::string rows;
    for (int r = 1; r <= 5; ++r)
        rows += "<widget name=\"CHARASP" + std::to_string(r) + "\"><panel name=\"ROW\"/></widget>";
    // The widgets take their names from kSpiritSearchButtons itself, so a name added to that table
    // gets its button here without a change to this text.
    std::string commands;
    for (const char* name : kSpiritSearchButtons)
        commands += "<widget name=\"" + std::string(name) + "\"><button name=\"BTN\"/></widget>";
    // The definitions nest from the outside in: PANEL_KENSAKU holds the spirit buttons (CMD), the
    // page button with its number (CHG) and a bare widget CHARASP_5. That widget is a placeholder
    // with the same name as the list panel, and the search puts its result list there. Renaming a
    // widget breaks the lookups by name below.
    return "<interface>" + symbolDef +
           "<button name=\"BTN\"><symbol name=\"S\"/></button>"
           "<remain name=\"R\"><current_num_n name=\"N\"/><current_num_e name=\"N\"/></remain>"
           "<gage name=\"GA\"><current_gage name=\"G\"/><remain name=\"R\"/></gage>"
           "<panel name=\"SPC\"><widget name=\"GAGE\"><gage name=\"GA\"/></widget></panel>"
           "<panel name=\"ROW\"><widget name=\"CHIP\"><button name=\"BTN\"/></widget>"
           "<widget name=\"SP_CHARA\"><panel name=\"SPC\"/></widget></panel>"
           "<panel name=\"CHARASP_5\">" + rows + "</panel>"
           "<panel name=\"CMD\">" + commands + "</panel>"
           "<panel name=\"CHG\"><widget name=\"BUTTON\"><button name=\"BTN\"/></widget>"
           "<widget name=\"PAGE\"><num name=\"N\"/></widget></panel>"
           "<panel name=\"PANEL_KENSAKU\"><widget name=\"COMMAND\"><panel name=\"CMD\"/></widget>"
           "<widget name=\"CHANGE\"><panel name=\"CHG\"/></widget>"
           "<widget name=\"CHARASP_5\"><obj/></widget></panel>"
           "</interface>";
}

// A panel hides its contents, not itself.
bool Shown(CGuiObject* obj)
{
    // Both flags are needed, since a panel with hidden contents may still report itself visible.
    // The object must not be null: the cast would give null and the last line would then call
    // through it.
    if (auto* panel = dynamic_cast<CPanel*>(obj))
        return panel->IsVisible() && panel->IsContentVisible();
    return obj->IsVisible();
}

// Joins the world, the services double and the definitions, but opens nothing by itself. Tests
// change units or sources first and call Start() when ready, then drive the state directly through
// ShowSpiritUsers, OnButton and OnChip, or through host frames.
struct SpiritSearchTest : ::testing::Test {
    SpiritSearchTest()
    {
        size_t stop = 0;
        const std::string text = SearchDefinitions(folder);
        // A fatal assertion returns from its function, which a constructor does not allow, so this
        // is an EXPECT. On failure the message prints up to 80 characters from the position left
        // in stop.
        EXPECT_TRUE(definitions.Parse(text, &stop)) << text.substr(stop, 80);
        sources.definitions = &definitions;
        test::BuildMap(&world, test::Line(20));
        world.services = &services;
        // The lambda holds the fixture, not a copy of the sources, so it reads sources when state
        // 46 is made. A test can therefore still swap the definitions after construction, as long
        // as it does so before Start().
        services.makers[46] = [this](CSlgWorld& w) { return MakeMapState(46, w, sources); };
    }
    // A player unit on cell id with the spirit in slot 2 at cost, current SP sp of a maximum 100.
    CMapUnit* User(int id, int spirit, int cost, int sp)
    {
        // The id serves as unit id and as cell id, so two users in one test need different ids.
        CMapUnit* unit = test::PlaceUnit(&world, id, unit_side::kPlayer, id);
        unit->status.spirits[2] = CIdValue(spirit, cost);
        unit->status.fund[CFundValues::kSp] = 100;
        // Current SP is not stored but follows from maximum minus used: an sp of 30 is written as
        // 70 used.
        unit->status.SetSpUsed(100 - sp);
        return unit;
    }
    void Start()
    {
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        // The pointer is taken before the table moves into the host, because the local table is
        // empty afterwards. The state stays owned by the table, and this is a borrowed pointer.
        state = dynamic_cast<CSpiritSearchState*>(table->GetState(46).get());
        host->UseTable(std::move(table));
        ASSERT_NE(state, nullptr);
        host->stack->JumpScene(46);
        host->Frame();
    }
    CGuiObject* Row(int page, int row) const
    {
        // With one page the result list is the page panel itself and the page argument is ignored.
        // With more pages it is a CCtrlPanel whose children are keyed from 0, while rows count
        // from 1, so Row(1, 2) is the second row of the second page. A missing page or row gives
        // null.
        CGuiObject* list = state->ResultList();
        if (auto* pages = dynamic_cast<CCtrlPanel*>(list))
            list = pages->FindChildByKey(page);
        auto* panel = dynamic_cast<IPanel*>(list);
        return panel ? panel->FindChild("CHARASP" + std::to_string(row)) : nullptr;
    }
    CStateButton* Chip(int page, int row) const
    {
        // A dynamic_cast of null gives null, so a missing row comes out as a null chip.
        auto* panel = dynamic_cast<IPanel*>(Row(page, row));
        return panel ? dynamic_cast<CStateButton*>(panel->FindChild("CHIP")) : nullptr;
    }
    int ChipUnit(int page, int row) const
    {
        CStateButton* chip = Chip(page, row);
        // The chip's event carries the unit id. The value -99 marks a missing chip or event and
        // cannot be mistaken for the -1 that a cancelled search returns.
        return chip && chip->GetEvent() ? chip->GetEvent()->value : -99;
    }
    CGauge* Gauge(int page, int row) const
    {
        auto* panel = dynamic_cast<IPanel*>(Row(page, row));
        return panel ? dynamic_cast<CGauge*>(panel->FindByPath("SP_CHARA/GAGE")) : nullptr;
    }

    // Members are destroyed in reverse order, so the host goes before the world it was built on,
    // the world before the services it points to, and the sources before the definitions.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    CGuiDef definitions;
    CommandSources sources;
    test::CRecordingMapServices services;
    test::CSceneWorld world;
    std::unique_ptr<test::CStackHost> host;
    // Null until Start(); the tests that loop over rows use this to open the search once and keep
    // it open.
    CSpiritSearchState* state = nullptr;
};

TEST_F(SpiritSearchTest, FiveUsersFillOnePageWithoutPageButton)
{
    // Five is exactly one page, the largest count that needs no paging.
    for (int id = 1; id <= 5; ++id)
        User(id, spirit::HIT, 10, 50);
    Start();
    state->ShowSpiritUsers(spirit::HIT, world);
    EXPECT_EQ(state->PageCount(), 1);
    ASSERT_NE(state->ResultList(), nullptr);
    // A null cast shows that the list is a plain page and not a set of pages.
    EXPECT_EQ(dynamic_cast<CCtrlPanel*>(state->ResultList()), nullptr);
    EXPECT_EQ(state->SearchPanel()->FindChild("CHARASP_5"), state->ResultList());
    EXPECT_TRUE(Shown(state->ResultList()));
    // The page button still exists with one page; it is hidden and also inactive, so it cannot be
    // chosen unseen.
    ASSERT_NE(state->PageButton(), nullptr);
    EXPECT_FALSE(state->PageButton()->IsVisible());
    EXPECT_FALSE(state->PageButton()->IsActive());
    // The users have equal SP, so the sort leaves them in list order and row r holds unit r.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(ChipUnit(0, r), r);
}

TEST_F(SpiritSearchTest, SixUsersMakeTwoPagesAndThePageButtonCycles)
{
    // One more than a page holds: units 1 to 5 fill the page with key 0, and unit 6 goes to row 1
    // of the page with key 1.
    for (int id = 1; id <= 6; ++id)
        User(id, spirit::HIT, 10, 50);
    Start();
    state->ShowSpiritUsers(spirit::HIT, world);
    EXPECT_EQ(state->PageCount(), 2);
    auto* pages = dynamic_cast<CCtrlPanel*>(state->ResultList());
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(state->PageButton()->IsVisible());
    // The number shown counts from 1, the selected key from 0.
    EXPECT_EQ(state->PageNumber()->GetValue(), 1);
    EXPECT_EQ(pages->GetSelected(), 0);
    // The last page keeps only its used rows.
    EXPECT_EQ(ChipUnit(1, 1), 6);
    EXPECT_EQ(Row(1, 2), nullptr);
    EXPECT_EQ(Row(1, 5), nullptr);

    // The value -1 marks the page button here; a spirit button sends its spirit id through the
    // same OnButton.
    state->OnButton(test::Decide(-1), world);
    EXPECT_EQ(state->PageNumber()->GetValue(), 2);
    EXPECT_EQ(pages->GetSelected(), 1);
    // From the last page the button wraps round to the first.
    state->OnButton(test::Decide(-1), world);
    EXPECT_EQ(state->PageNumber()->GetValue(), 1);
    EXPECT_EQ(pages->GetSelected(), 0);
    // Only decide events count.
    auto focus = test::Decide(-1);
    // The value is still -1, so the kind alone must stop the page from turning.
    focus->kind = kEventFocus;
    state->OnButton(focus, world);
    EXPECT_EQ(state->PageNumber()->GetValue(), 1);
}

TEST_F(SpiritSearchTest, UsersSortByCurrentSpKeepingListOrderOnTies)
{
    User(1, spirit::HIT, 10, 40);
    User(2, spirit::HIT, 10, 20);
    User(3, spirit::AVOID, 10, 5);   // another spirit
    User(4, spirit::HIT, 10, 40);
    User(5, spirit::HIT, 10, 10)->placement.actionState = unit_state::kDead;
    User(6, spirit::HIT, 10, 20);
    // Lowest SP comes first: units 2 and 6 have 20, units 1 and 4 have 40. Unit 3 knows another
    // spirit, and unit 5 is dead, so its 10 SP does not put it in front.
    EXPECT_EQ(FilterSpiritUsers(spirit::HIT, world), (std::vector<int>{2, 6, 1, 4}));
    // Ties follow the order of playerIds, not the ids: 6 now stands before 2 and 4 before 1. An
    // unstable sort could break this.
    world.playerIds = {4, 6, 2, 1};
    EXPECT_EQ(FilterSpiritUsers(spirit::HIT, world), (std::vector<int>{6, 2, 4, 1}));
}

TEST_F(SpiritSearchTest, CostAndGaugeOfARow)
{
    // The cost shown is the SP the use takes (SPY takes at least 1); the digits turn to the
    // second set when the unit's SP does not cover it.
    struct Row {
        int spirit, cost, sp;
        bool concent;
        int shownCost, digits;
    } rows[] = {
        {spirit::SNIPE, 40, 30, false, 40, 1},
        {spirit::SNIPE, 40, 30, true, 32, 1},
        {spirit::SNIPE, 40, 40, false, 40, 0},
        {spirit::SNIPE, 1, 0, true, 0, 0},  // no minimum
        {spirit::SNIPE, 10, 9, true, 8, 0},
        {spirit::SPY, 1, 0, true, 1, 1},
        {spirit::SPY, 0, 1, false, 1, 0},
    };
    int id = 1;
    for (const Row& r : rows) {
        // The last six digits read as cost and SP, three each: 40 and 30 end in 040030.
        SCOPED_TRACE(r.spirit * 1000000 + r.cost * 1000 + r.sp);
        // Units and player list are both emptied, so this row's unit is the sole user and its chip
        // stands in row 1.
        world.ClearUnits();
        world.playerIds.clear();
        CMapUnit* unit = User(id, r.spirit, r.cost, r.sp);
        if (r.concent)
            unit->status.SetSkillLevel(skill::CONCENT, 0, false);
        EXPECT_EQ(SearchSpiritCost(*unit, r.spirit), r.shownCost);
        // Later rows reuse the open state, so they also test that ShowSpiritUsers replaces the
        // contents of an earlier list.
        if (!state)
            Start();
        state->ShowSpiritUsers(r.spirit, world);
        CStateButton* chip = Chip(0, 1);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->GetTooltipText(), SJIS("消費SP：") + std::to_string(r.shownCost));
        CGauge* gauge = Gauge(0, 1);
        ASSERT_NE(gauge, nullptr);
        // The gauge shows the SP the unit has now, not what the use would leave: 30 stays 30 at a
        // cost of 40.
        EXPECT_EQ(gauge->GetValue(), r.sp);
        ASSERT_NE(gauge->GetCounterPart1(), nullptr);
        EXPECT_EQ(gauge->GetCounterPart1()->GetSelectedDigits(), r.digits);
        EXPECT_FALSE(gauge->GetCounterPart2()->IsVisible());
        ++id;
    }
}

// A ready unit's chip wears its "BUTTON_INTER", one that has acted its "BUTTON_SLG"; the chip keeps
// its place in the row.
TEST_F(SpiritSearchTest, AChipWearsItsUnitsButtonForTheActionState)
{
    // The two buttons differ in their range, 3 wide against 5, so the right edge of the chip's hit
    // rectangle tells which one it wears.
    const std::string sym = "<symbol><spritedef src=\"" + folder.Path("sprites.xml") +
                            "\"/><graphic name=\"G\"><sprite name=\"s\"/></graphic>"
                            "<button name=\"BUTTON_INTER\"><range left=\"0\" top=\"0\" right=\"3\" bottom=\"3\"/>"
                            "<symbol name=\"G\"/><symbol name=\"G\"/><symbol name=\"G\"/></button>"
                            "<button name=\"BUTTON_SLG\"><range left=\"0\" top=\"0\" right=\"5\" bottom=\"5\"/>"
                            "<symbol name=\"G\"/><symbol name=\"G\"/><symbol name=\"G\"/></button></symbol>";
    auto symbols = orvascoEngine::make_ref<CSymbolManager>();
    ASSERT_TRUE(symbols->ParseText(sym, ""));
    const struct {
        int actionState, right;
    } rows[] = {{unit_state::kBefore, 3}, {unit_state::kMoved1, 5}, {unit_state::kAfter, 5}};
    // A unit that has moved gets the same button as one that has finished its turn; only kBefore
    // counts as ready here.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.actionState);
        world.ClearUnits();
        world.playerIds.clear();
        CMapUnit* unit = User(3, spirit::HIT, 10, 50);
        unit->placement.actionState = r.actionState;
        // User() makes a new unit for each row, so the symbols must be set again before the list
        // is built.
        unit->mapSymbols = symbols;
        if (!state)
            Start();
        state->ShowSpiritUsers(spirit::HIT, world);
        CStateButton* chip = Chip(0, 1);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->GetHitRect().right, r.right);
        CDrawState at;
        ASSERT_TRUE(chip->GetDrawState(at, false));
        EXPECT_EQ(at.x, 0);
        EXPECT_EQ(at.y, 0) << "the chip keeps its place in the row";
    }
}

TEST_F(SpiritSearchTest, ChipReturnsItsUnitAndCancelReturnsMinusOne)
{
    User(7, spirit::HIT, 10, 50);
    Start();
    EXPECT_FALSE(host->input.locked);
    // This takes the player's way: the spirit button builds the list, then the chip's decide
    // carries the unit id 7.
    state->OnButton(test::Decide(spirit::HIT), world);
    state->OnChip(test::Decide(7), world);
    host->Frame();
    EXPECT_EQ(host->SceneState(), CSlgStateStack::kMapEndState);
    // The stack is checked first, since TopValue() needs a value to read.
    ASSERT_FALSE(world.ctx.valueStack.empty());
    EXPECT_EQ(world.ctx.TopValue(), 7);
    EXPECT_TRUE(host->input.locked);
    // Without a game root the map's services take the overlay's tip away as the search ends.
    EXPECT_EQ(services.tipsHidden, 1);

    // Reopened: the last list is hidden until a spirit is chosen again; cancel gives -1.
    world.ctx.valueStack.clear();
    // The same state object is entered again, so the pointer in state remains good and the old
    // list is still there to be tested.
    host->stack->JumpScene(46);
    host->Frame();
    EXPECT_FALSE(Shown(state->ResultList()));
    // Button 1 is cancel. It goes back to 0 after one frame so that the press is heard once, and
    // the stack must then hold exactly one value.
    host->input.buttons[1] = 3;
    host->Frame();
    host->input.buttons[1] = 0;
    host->Frame();
    ASSERT_EQ(world.ctx.valueStack.size(), 1u);
    EXPECT_EQ(world.ctx.TopValue(), -1);
    EXPECT_EQ(services.tipsHidden, 2);
}

TEST_F(SpiritSearchTest, ASpiritNobodyKnowsLeavesNoList)
{
    User(1, spirit::HIT, 10, 50);
    Start();
    state->ShowSpiritUsers(spirit::HIT, world);
    // The first list is kept to compare with: a search without users hides the old list object
    // instead of removing it. A list that is not null therefore does not mean that something is on
    // screen.
    CGuiObject* list = state->ResultList();
    state->ShowSpiritUsers(spirit::PROVO, world);
    EXPECT_EQ(state->ResultList(), list);
    EXPECT_FALSE(Shown(list));
    EXPECT_FALSE(state->PageButton()->IsVisible());
}

TEST_F(SpiritSearchTest, WithoutItsPanelTheSearchCancelsAtOnce)
{
    CGuiDef empty;
    // This must come before Start(), which has the state made from the sources. Unit 1 knows the
    // spirit, so the missing panel is what ends the search.
    sources.definitions = &empty;
    User(1, spirit::HIT, 10, 50);
    Start();
    host->Frame();
    EXPECT_EQ(host->SceneState(), CSlgStateStack::kMapEndState);
    // Exactly one -1 is left, so a caller reads the same answer as after a cancel.
    ASSERT_EQ(world.ctx.valueStack.size(), 1u);
    EXPECT_EQ(world.ctx.TopValue(), -1);
}

// The selection screens are made with the command sources given, whatever the world's are.
TEST(CommandStates, TheSelectionScreensAreMadeWithTheSourcesGiven)
{
    test::CSceneWorld world;
    CommandSources sources;
    // Sources without definitions are enough to make a state; a missing panel matters when the
    // state is entered.
    for (int id : test::state_group::kSelections)
        EXPECT_TRUE(MakeMapState(id, world, sources)) << id;
    for (int id : {44, 47, 52, 53})
        EXPECT_FALSE(MakeMapState(id, world, sources)) << id;
}

} // namespace
} // namespace VDR
