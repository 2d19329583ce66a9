// The turn menu: ending the phase with and without the question, the states it calls and
// whether it reopens or returns after them.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/command/turn_menu.h"
#include "game/map/view/effect_layer.h"
#include "tests/game/gui/recording_root.h"

namespace VDR::test {
namespace {

CCircleMenu* MakeTurnRing()
{
    auto* ring = new CCircleMenu();
    ring->SetRadius(40);
    for (const std::string& name : CTurnMenu::ItemNames()) {
        auto* item = new CCircleItem();
        auto* button = new CButton();
        button->SetHitRect({-5, -5, 5, 5});
        item->SetHeld(button);
        ring->AddItem(item, name);
    }
    return ring;
}

class TurnMenuTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(defs.Parse("<interface><panel name=\"YESNO\">"
                               "<widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
                               "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget>"
                               "</panel></interface>"));
        auto* dialog = new CYesNoDialog();
        dialog->OnInit(defs);
        layer.SetYesNoDialog(dialog);
        world.effectLayer = &layer;
        for (int id : {41, 45, 48, 49, 50, 76})
            scripts[id] = Script(id);
    }
    void TearDown() override
    {
        host.reset();
        world.effectLayer = nullptr;
    }
    CTurnMenu* Open()
    {
        Start(39);
        menu = dynamic_cast<CTurnMenu*>(host->table->Find(39));
        // The phase-end event is the table's own state; a stand-in notes its call.
        host->table->Insert(map_state::kPhaseEndEvent, services.makers[map_state::kPhaseEndEvent](world));
        menu->AttachRing(MakeTurnRing());
        Frames(20);
        return menu;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n && driver->returned.empty(); ++i) {
            host->Frame();
            world.ctx.isUpdatePass = true;
            layer.Process(world);
        }
    }
    void Decide(const std::string& name) { static_cast<CButton*>(menu->Ring()->FindItem(name)->GetHeld())->OnDecide(world); }
    CYesNoDialog* Dialog() { return static_cast<CYesNoDialog*>(layer.YesNoDialog()); }
    bool DialogShown() const { return layer.FindChild(CEffectLayer::kDialogKey) != nullptr; }
    void Answer(const char* button) { static_cast<CButton*>(Dialog()->Panel()->FindChild(button))->OnDecide(world); }
    void RightClick()
    {
        host->input.buttons[1] = 3;
        Frames(1);
        host->input.buttons[1] = 0;
    }
    void Units(int ready, int acted)
    {
        int id = 1;
        for (int i = 0; i < ready; ++i, ++id)
            Unit(id, 0, id);
        for (int i = 0; i < acted; ++i, ++id)
            Unit(id, 0, id, unit_state::kAfter);
    }

    CGuiDef defs;
    CEffectLayer layer;
    CTurnMenu* menu = nullptr;
    std::map<int, CScriptedState*> scripts;
};

TEST_F(TurnMenuTest, TheRingOffersItsHelpWhenItsOpeningEnds)
{
    Units(1, 0);
    services.store.SetFlag("SLG_TURN_MENU", 0);
    Open();
    EXPECT_TRUE(services.store.TestFlag("SLG_TURN_MENU", 1));
}

// Opened at a cell by the screen's corner, the ring moves in so that its items (a button's
// reach from the ring) stay on the screen; in the open it stays on the cell.
TEST_F(TurnMenuTest, OpenedInACornerTheRingMovesInUntilItsItemsAreOnTheScreen)
{
    Units(1, 0);
    world.focusX = 630;
    world.focusY = 470;
    Open();
    CDrawState at;
    menu->Ring()->GetDrawState(at, false);
    const int reach = 2 * menu->Ring()->GetRadius() + CTurnMenu::kItemReach;
    EXPECT_EQ(at.x, 640 - reach);
    EXPECT_EQ(at.y, 480 - reach);
}

// Wherever it opens, once its opening has played every item's place (the middle of its button)
// is a button's reach inside the screen: an item ends twice the radius from the ring's middle.
TEST_F(TurnMenuTest, OpenedAtAnyEdgeEveryItemEndsOnTheScreen)
{
    Units(1, 0);
    const struct {
        int x, y;
    } cells[] = {{630, 470}, {320, 475}, {5, 240}, {635, 5}, {10, 470}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "opened at " << cell.x << ", " << cell.y);
        host.reset();
        world.focusX = cell.x;
        world.focusY = cell.y;
        Open();
        Frames(40);
        for (const std::string& name : CTurnMenu::ItemNames()) {
            CCircleItem* item = menu->Ring()->FindItem(name);
            ASSERT_NE(item, nullptr) << name;
            if (!item->IsVisible())
                continue;
            CDrawState at;
            item->GetDrawState(at, true);
            EXPECT_GE(at.x, CTurnMenu::kItemReach) << name;
            EXPECT_LE(at.x, CTurnMenu::kScreenWidth - CTurnMenu::kItemReach) << name;
            EXPECT_GE(at.y, CTurnMenu::kItemReach) << name;
            EXPECT_LE(at.y, CTurnMenu::kScreenHeight - CTurnMenu::kItemReach) << name;
        }
    }
}

// A root whose help strips cover the rows of the sample game's (title plate, text plate).
class StripsRoot : public test::CRecordingRoot {
public:
    std::vector<CScreenRows> HelpStripRows() override { return rows; }
    std::vector<CScreenRows> rows;
};

// The first-time help of the ring shows its strips over whatever lies under them: wherever the
// ring opens while that help is still to come, every item's button (72 x 24 about its place) ends clear of both strips' rows and
// on the screen, whether or not the help shows.
TEST_F(TurnMenuTest, OpenedAnywhereEveryItemStaysClearOfTheHelpStrips)
{
    Units(1, 0);
    StripsRoot root;
    root.rows = {{86, 130}, {384, 458}};
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    for (int y : {0, 60, 100, 150, 240, 300, 380, 420, 479})
        for (int x : {0, 200, 639}) {
            SCOPED_TRACE(testing::Message() << "opened at " << x << ", " << y);
            host.reset();
            services.store.SetFlag("SLG_TURN_MENU", 0);
            world.focusX = x;
            world.focusY = y;
            Open();
            Frames(40);
            for (const std::string& name : CTurnMenu::ItemNames()) {
                CCircleItem* item = menu->Ring()->FindItem(name);
                ASSERT_NE(item, nullptr) << name;
                if (!item->IsVisible())
                    continue;
                CDrawState at;
                item->GetDrawState(at, true);
                const int top = at.y - CTurnMenu::kItemHalfHeight, bottom = at.y + CTurnMenu::kItemHalfHeight;
                EXPECT_GE(at.x - 36, 0) << name;
                EXPECT_LE(at.x + 36, 640) << name;
                EXPECT_GE(top, 0) << name;
                EXPECT_LE(bottom, 480) << name;
                for (const CScreenRows& strip : root.rows)
                    EXPECT_TRUE(bottom <= strip.top || top >= strip.bottom)
                        << name << " rows " << top << "-" << bottom << " under the strip " << strip.top << "-"
                        << strip.bottom;
            }
        }
    host.reset();
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
}

// Once its help was offered no strip comes over the ring: it opens at the clicked point, where
// the pointer is, so the pointer stays where the player left it, wherever the strips would lie.
TEST_F(TurnMenuTest, AfterItsHelpTheRingOpensWhereThePlayerClickedAndThePointerStays)
{
    Units(1, 0);
    StripsRoot root;
    root.rows = {{86, 130}, {384, 458}};
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    for (auto [x, y] : {std::pair{200, 150}, std::pair{320, 340}, std::pair{450, 300}}) {
        SCOPED_TRACE(testing::Message() << "clicked at " << x << ", " << y);
        host.reset();
        services.store.SetFlag("SLG_TURN_MENU", 1);
        world.focusX = x;
        world.focusY = y;
        Start(39);
        menu = dynamic_cast<CTurnMenu*>(host->table->Find(39));
        menu->AttachRing(MakeTurnRing());
        host->input.x = x;
        host->input.y = y;
        Frames(20);
        CDrawState at;
        menu->Ring()->GetDrawState(at, false);
        EXPECT_EQ(at.x, x);
        EXPECT_EQ(at.y, y);
        EXPECT_EQ(host->input.x, x);
        EXPECT_EQ(host->input.y, y);
    }
    host.reset();
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
}

// Strips that leave no stretch tall enough for the ring: it is not pushed off the screen to
// flee them, but stays where the screen's edges allow.
TEST_F(TurnMenuTest, StripsLeavingNoRoomMoveTheRingNoFurtherThanTheScreen)
{
    Units(1, 0);
    StripsRoot root;
    root.rows = {{100, 400}};
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    // The test ring's radius is 40: a reach of 120 from the screen's edges.
    for (auto [focus, expected] : {std::pair{200, 200}, std::pair{470, 360}}) {
        SCOPED_TRACE(testing::Message() << "opened at row " << focus);
        host.reset();
        services.store.SetFlag("SLG_TURN_MENU", 0);
        world.focusX = 300;
        world.focusY = focus;
        Open();
        CDrawState at;
        menu->Ring()->GetDrawState(at, false);
        EXPECT_EQ(at.y, expected);
    }
    host.reset();
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
}

TEST_F(TurnMenuTest, OpenedInTheOpenTheRingStaysOnItsCell)
{
    Units(1, 0);
    world.focusX = 300;
    world.focusY = 200;
    Open();
    CDrawState at;
    menu->Ring()->GetDrawState(at, false);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
}

TEST_F(TurnMenuTest, WithEveryUnitActedThePhaseEndsWithoutAQuestion)
{
    Units(0, 2);
    Open();
    EXPECT_EQ(menu->Ring()->ShownCount(), 6);
    Decide("PHASEEND");
    Frames(20);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(world.GetVariable(world_var::kEndPhase), 1);
    EXPECT_EQ(log, std::vector<std::string>{"76"});
    EXPECT_EQ(driver->returned, std::vector<int>{39});
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

// The question of a phase ended with units left opens where the ring stood, moved in from the
// screen's edge with it, not on the cell by the edge where its plate would run off.
TEST_F(TurnMenuTest, TheQuestionOpensWhereTheRingStood)
{
    Units(3, 1);
    const struct {
        int x, y;
    } cells[] = {{630, 470}, {5, 5}, {300, 200}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "opened at " << cell.x << ", " << cell.y);
        host.reset();
        world.focusX = cell.x;
        world.focusY = cell.y;
        Open();
        CDrawState ring;
        menu->Ring()->GetDrawState(ring, false);
        Decide("PHASEEND");
        Frames(20);
        ASSERT_TRUE(DialogShown());
        CDrawState question;
        Dialog()->GetDrawState(question, false);
        EXPECT_EQ(question.x, ring.x);
        EXPECT_EQ(question.y, ring.y);
        Answer("NO");
        Frames(20);
    }
}

TEST_F(TurnMenuTest, UnitsLeftAskFirstAndEachAnswerDoesItsPart)
{
    Units(3, 1);
    Open();
    Decide("PHASEEND");
    Frames(20);
    ASSERT_TRUE(DialogShown());
    EXPECT_TRUE(log.empty());

    // NO: the dialog goes and the ring opens again.
    Answer("NO");
    Frames(1);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(menu->GetState(), CTurnMenu::kOpen);
    EXPECT_EQ(menu->Ring()->GetState(), kCircleIntro);
    Frames(20);

    // A right click in the question counts as NO.
    Decide("PHASEEND");
    Frames(20);
    ASSERT_TRUE(DialogShown());
    RightClick();
    Frames(2);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world.GetVariable(world_var::kEndPhase), 0);
    Frames(20);

    Decide("PHASEEND");
    Frames(20);
    ASSERT_TRUE(DialogShown());
    Answer("YES");
    Frames(5);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(log, std::vector<std::string>{"76"});
    EXPECT_EQ(world.GetVariable(world_var::kEndPhase), 1);
    EXPECT_EQ(driver->returned, std::vector<int>{39});
}

TEST_F(TurnMenuTest, ARightClickOnTheRingReturnsWithThePhaseUntouched)
{
    Units(1, 0);
    Open();
    RightClick();
    Frames(20);
    EXPECT_EQ(driver->returned, std::vector<int>{39});
    EXPECT_EQ(world.GetVariable(world_var::kEndPhase), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(TurnMenuTest, WhatTheCalledStatesAnswerDecidesReopenOrReturn)
{
    struct Row {
        const char* item;
        int state;
        std::deque<int> result;
        bool returns;
    } rows[] = {
        {"SEARCH", 45, {-1}, false}, {"SEARCH", 45, {3}, true},  {"SAVE", 49, {0}, false},
        {"SAVE", 49, {1}, true},     {"SYSTEM", 48, {}, false},  {"EXIT", 50, {}, false},
        {"VICTORY", 41, {}, false},
    };
    Units(1, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        scripts[r.state]->results = r.result;
        // The unit list takes its argument 0.
        scripts[45]->pops = 1;
        scripts[45]->popped.clear();
        host.reset();
        log.clear();
        driver->returned.clear();
        world.ctx.valueStack.clear();
        Open();
        Decide(r.item);
        Frames(12);
        EXPECT_EQ(log, std::vector<std::string>{std::to_string(r.state)});
        if (r.state == 45) {
            EXPECT_EQ(scripts[45]->popped, std::vector<int>{0});
        }
        EXPECT_EQ(driver->returned.empty(), !r.returns);
        if (!r.returns) {
            EXPECT_EQ(menu->Ring()->GetState(), kCircleIntro);
        }
        EXPECT_TRUE(world.ctx.valueStack.empty());
    }
}

TEST_F(TurnMenuTest, AnItemShowsOnlyWhenItsStateExists)
{
    services.makers.erase(41);
    services.makers.erase(50);
    Units(1, 0);
    Open();
    EXPECT_TRUE(menu->Ring()->IsItemShown("PHASEEND"));
    EXPECT_TRUE(menu->Ring()->IsItemShown("SEARCH"));
    EXPECT_FALSE(menu->Ring()->IsItemShown("VICTORY"));
    EXPECT_FALSE(menu->Ring()->IsItemShown("EXIT"));
}

TEST_F(TurnMenuTest, WithoutARingItReturnsAtOnce)
{
    Start(39);
    Frames(5);
    EXPECT_EQ(driver->returned, std::vector<int>{39});
}

} // namespace
} // namespace VDR::test
