// The route, the walk of the sprite and the MOVE command on a small grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "command_fixture.h"
#include "game/map/command/move_states.h"
#include "game/map/rules/move_area.h"
#include "game/map/view/unit_sprite.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

class RouteTest : public CommandTest {};

TEST_F(RouteTest, StepsArePushedFromTheDestinationBackFirstStepOnTop)
{
    BuildMap(&world, Line(5));
    Unit(1, 0, 0);
    world.SetVariable(world_var::kActingUnit, 1);
    MarkMoveArea(world, 0, 4);
    CRouteState::PushRoute(world, world.ctx, 3);
    EXPECT_EQ(Stack(), (std::vector<int>{-3, 3, 3, 3}));
}

TEST_F(RouteTest, CellZeroIsCarriedByTheSmallestMarker)
{
    BuildMap(&world, Line(5));
    Unit(1, 0, 2);
    world.SetVariable(world_var::kActingUnit, 1);
    MarkMoveArea(world, 2, 4);
    CRouteState::PushRoute(world, world.ctx, 0);
    EXPECT_EQ(Stack(), (std::vector<int>{INT_MIN, 1, 1}));
}

// The route read back entry by entry, as the walk takes it: the steps in walking order, then
// the end with its cell (cell 0 as well), then nothing; what the caller had below stays.
TEST_F(RouteTest, TheRouteIsReadBackStepByStepUpToItsEnd)
{
    for (const MoveRoute& route : {MoveRoute{7, {3, 0, 1}}, MoveRoute{0, {2}}, MoveRoute{5, {}}}) {
        test::CSceneWorld w;
        w.ctx.PushValue(42);
        route.Push(w);
        std::vector<int> read;
        while (const std::optional<MoveRoute::Entry> step = MoveRoute::Peek(w)) {
            ASSERT_EQ(MoveRoute::Pop(w)->value, step->value);
            if (step->end) {
                EXPECT_EQ(step->value, route.destination);
                break;
            }
            read.push_back(step->value);
        }
        EXPECT_EQ(read, route.directions);
        EXPECT_EQ(std::vector<int>(w.ctx.valueStack.begin(), w.ctx.valueStack.end()), std::vector<int>{42});
    }
    test::CSceneWorld empty;
    EXPECT_FALSE(MoveRoute::Peek(empty));
    EXPECT_FALSE(MoveRoute::Pop(empty));
}

// The destination choice's answer: one value on top, the cell (cell 0 too) or -1 on a cancel,
// read in place or taken; what the caller had below stays.
TEST(MoveSelectResultTest, TheCellOrTheCancelIsOneValueOnTop)
{
    for (const int cell : {12, 0, MoveSelectResult::kCancelled}) {
        test::CSceneWorld w;
        w.ctx.PushValue(42);
        MoveSelectResult{cell}.Push(w);
        EXPECT_EQ(std::vector<int>(w.ctx.valueStack.begin(), w.ctx.valueStack.end()), (std::vector<int>{42, cell}));
        ASSERT_TRUE(MoveSelectResult::Peek(w).has_value());
        EXPECT_EQ(MoveSelectResult::Peek(w)->cell, cell);
        EXPECT_EQ(w.ctx.valueStack.size(), 2u);
        const std::optional<MoveSelectResult> back = MoveSelectResult::Pop(w);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->cell, cell);
        EXPECT_EQ(back->Cancelled(), cell < 0);
        EXPECT_EQ(std::vector<int>(w.ctx.valueStack.begin(), w.ctx.valueStack.end()), std::vector<int>{42});
    }
    EXPECT_TRUE(MoveSelectResult{}.Cancelled());
    test::CSceneWorld empty;
    EXPECT_FALSE(MoveSelectResult::Peek(empty).has_value());
    EXPECT_FALSE(MoveSelectResult::Pop(empty).has_value());
}

TEST_F(RouteTest, AWayBackThatFailsPushesOnlyTheMarker)
{
    struct Row {
        const char* name;
        int cost1;
        bool oneWay;
    };
    for (const Row& r : {Row{"one-way link", 2, true}, Row{"gap in the marks", -1, false}}) {
        test::CSceneWorld w;
        BuildMap(&w, Line(3));
        PlaceUnit(&w, 1, 0, 0);
        w.SetVariable(world_var::kActingUnit, 1);
        w.GetCell(0)->marks.routeCost = 3;
        w.GetCell(1)->marks.routeCost = r.cost1;
        DrawnCell(w, 2)->Model().marks.routeCost = 1;
        if (r.oneWay)
            w.GetCell(1)->terrain.links[3] = -1;  // 2 leads to 1, 1 not back to 2
        CRouteState::PushRoute(w, w.ctx, 2);
        EXPECT_EQ(std::vector<int>(w.ctx.valueStack.begin(), w.ctx.valueStack.end()), (std::vector<int>{-2})) << r.name;
    }
}

TEST_F(RouteTest, TheTieRuleNeedsBothValuesLarger)
{
    // Cell 4 of a 3 x 3 grid, reached equally from 1 (above, level) and 3 (left, one higher):
    // the first qualifying neighbour (1) stays, as 3 is not above it in move value.
    BuildMap(&world, Grid(3, 3));
    Unit(1, 0, 0);
    world.SetVariable(world_var::kActingUnit, 1);
    world.GetCell(3)->terrain.height = 1;
    for (int c : {0, 1, 3, 4})
        DrawnCell(world, c)->Model().marks.routeCost = c == 0 ? 3 : (c == 4 ? 1 : 2);
    CRouteState::PushRoute(world, world.ctx, 4);
    EXPECT_EQ(Stack(), (std::vector<int>{-4, 2, 3}));
}

// The walk of state 11 with a sprite on the mover's cell.
class WalkTest : public CommandTest {
protected:
    void Place(int cells)
    {
        BuildMap(&world, Line(cells));
        mover = Unit(1, 0, 0);
        sprite = new CUnitSprite();
        sprite->unitId = 1;
        DrawnCell(world, 0)->SetUnit(1, sprite);
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kPhaseSide, 0);
    }
    // Route to dest over the line, walked by state 11; the sprite state after every frame.
    std::vector<int> Walk(int dest)
    {
        MarkMoveArea(world, 0, 10);
        CRouteState::PushRoute(world, world.ctx, dest);
        Start(11);
        std::vector<int> states;
        for (int n = 0; n < 200 && driver->returned.empty(); ++n) {
            if (onFrame)
                onFrame(n);
            host->Frame();
            states.push_back(sprite->GetState());
        }
        return states;
    }
    static int Count(const std::vector<int>& v, int s) { return static_cast<int>(std::count(v.begin(), v.end(), s)); }

    CMapUnit* mover = nullptr;
    CUnitSprite* sprite = nullptr;
    std::function<void(int)> onFrame;
};

TEST_F(WalkTest, ALevelStepTweensSixFramesAndTheUnitArrives)
{
    Place(3);
    const auto states = Walk(2);
    ASSERT_FALSE(driver->returned.empty());
    // Two steps of six tween frames, each after the frame that takes the step off the stack.
    EXPECT_EQ(Count(states, 0), 2 * (1 + 6));
    EXPECT_EQ(mover->placement.cell, 2);
    EXPECT_EQ(mover->placement.actionState, unit_state::kMoved1);
    EXPECT_EQ(mover->placement.facing, 3);
    EXPECT_EQ(world.GetCell(0)->unitId, -1);
    EXPECT_EQ(world.GetCell(2)->unitId, 1);
    EXPECT_EQ(DrawnCell(world, 2)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_TRUE(host->input.cursorVisible);
}

// Rise frames show 8 (the last one switches to the fall), fall frames 12.
TEST_F(WalkTest, AJumpUpRisesNineFramesAndFallsFive)
{
    Place(2);
    world.GetCell(1)->terrain.height = 1;
    const auto states = Walk(1);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(Count(states, 8), 9);
    EXPECT_EQ(Count(states, 12), 5);
    EXPECT_EQ(mover->placement.cell, 1);
}

TEST_F(WalkTest, AJumpDownRisesFiveFramesAndFallsNine)
{
    Place(2);
    world.GetCell(1)->terrain.height = -1;
    const auto states = Walk(1);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(Count(states, 8), 5);
    EXPECT_EQ(Count(states, 12), 9);
    EXPECT_EQ(DrawnCell(world, 1)->FindChild(CMapCell::kUnitLayer), sprite);
}

TEST_F(WalkTest, AHopPastAnAllySitsAboveItsSprite)
{
    Place(3);
    Unit(2, 0, 1);
    auto* allySprite = new CUnitSprite();
    DrawnCell(world, 1)->SetUnit(2, allySprite);
    CMoveAnimState* anim = nullptr;
    int seenLayer = 0;
    onFrame = [&](int) {
        if (!anim)
            anim = dynamic_cast<CMoveAnimState*>(host->table->Find(11));
        if (anim && anim->FromCell() == DrawnCell(world, 0))
            seenLayer = std::max(seenLayer, anim->Layer());
    };
    Walk(2);
    EXPECT_EQ(seenLayer, 3);
    EXPECT_EQ(world.GetCell(1)->unitId, 2);
    EXPECT_EQ(DrawnCell(world, 1)->FindChild(CMapCell::kUnitLayer), allySprite);
    EXPECT_EQ(DrawnCell(world, 1)->FindChild(3), nullptr);
    EXPECT_EQ(DrawnCell(world, 2)->FindChild(CMapCell::kUnitLayer), sprite);
}

TEST_F(WalkTest, AClickMidWalkPutsTheUnitOnTheDestination)
{
    Place(5);
    onFrame = [&](int n) { host->input.buttons[0] = n == 3 ? 3 : 0; };
    const auto states = Walk(4);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_LT(states.size(), 15u);
    EXPECT_EQ(mover->placement.cell, 4);
    EXPECT_EQ(mover->placement.facing, 3);
    EXPECT_EQ(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(sprite->GetState(), 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(world.GetCell(c)->unitId, -1) << c;
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

// A one-way link: the move area reaches the cell through it, the way back does not exist, so
// the route holds only its end marker. The unit, its picture and both cells still agree.
TEST_F(WalkTest, AMoveWhoseRouteCannotBeTracedStillPutsThePictureOnTheDestination)
{
    Place(3);
    world.GetCell(2)->terrain.links[1] = -1;  // 1 leads to 2, 2 not back to 1
    const auto states = Walk(2);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(mover->placement.cell, 2);
    EXPECT_EQ(world.GetCell(2)->unitId, 1);
    EXPECT_EQ(DrawnCell(world, 2)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(world.GetCell(0)->unitId, -1);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), nullptr);
    EXPECT_EQ(sprite->GetState(), 1);
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

// The cursor cell follows the pointer; once the route is built it says nothing about the move.
// Whatever it holds meanwhile (another marked cell, the start, nothing, no cell of the map), and
// with or without a click that skips the rest, the unit stands where its picture went: on the
// route's end, and no other cell holds it.
struct CursorRow {
    const char* name;
    int cursor;
    bool skip;
};
void PrintTo(const CursorRow& row, std::ostream* os) { *os << row.name; }

class WalkCursorTest : public WalkTest, public ::testing::WithParamInterface<CursorRow> {};

TEST_P(WalkCursorTest, TheUnitStandsOnTheRoutesEnd)
{
    const CursorRow& r = GetParam();
    Place(5);
    onFrame = [&](int n) {
        if (n == 2)
            world.SetVariable(world_var::kCursorCell, r.cursor);
        host->input.buttons[0] = r.skip && n == 4 ? 3 : 0;
    };
    Walk(3);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(mover->placement.cell, 3);
    EXPECT_EQ(mover->placement.facing, 3);
    EXPECT_EQ(world.GetCell(3)->unitId, 1);
    EXPECT_EQ(DrawnCell(world, 3)->FindChild(CMapCell::kUnitLayer), sprite);
    for (int c : {0, 1, 2, 4})
        EXPECT_EQ(world.GetCell(c)->unitId, -1) << c;
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

const CursorRow kCursorRows[] = {
    {"AnotherMarkedCell", 1, false}, {"AnotherMarkedCellThenASkip", 4, true}, {"TheStart", 0, false},
    {"NothingThenASkip", -1, true},  {"OffTheMap", 99, false},
};
INSTANTIATE_TEST_SUITE_P(CursorMeanwhile, WalkCursorTest, ::testing::ValuesIn(kCursorRows),
                         [](const ::testing::TestParamInfo<CursorRow>& info) { return std::string(info.param.name); });

// The MOVE command: area, a scripted destination choice, route, walk and a scripted second ring.
class MoveCommandTest : public WalkTest {
protected:
    void Go(int ringResult)
    {
        Place(5);
        mover->placement.facing = 2;
        mover->status.effectFlags[CMapUnitStatus::kFlagAcc] = 1;
        CScriptedState* choose = Script(9, {3});
        choose->onUpdate = [](CSceneContext& ctx) { ctx.variables[world_var::kCursorCell] = 3; };
        Script(5, {ringResult});
        Start(6);
        Run();
    }
};

TEST_F(MoveCommandTest, ACancelledSecondRingPutsTheUnitBack)
{
    Go(-1);
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"9", "5"}));
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_EQ(mover->placement.cell, 0);
    EXPECT_EQ(mover->placement.actionState, 0);
    EXPECT_EQ(mover->placement.facing, 2);
    EXPECT_EQ(world.GetCell(0)->unitId, 1);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(world.GetCell(3)->unitId, -1);
    EXPECT_EQ(mover->status.effectFlags[CMapUnitStatus::kFlagAcc], 1);
}

TEST_F(MoveCommandTest, ADoneSecondRingKeepsTheMoveAndClearsTheSpirits)
{
    Go(0);
    EXPECT_EQ(Stack(), (std::vector<int>{0}));
    EXPECT_EQ(mover->placement.cell, 3);
    EXPECT_EQ(mover->placement.actionState, unit_state::kMoved1);
    EXPECT_EQ(DrawnCell(world, 3)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(mover->status.effectFlags[CMapUnitStatus::kFlagAcc], 0);
    EXPECT_TRUE(world.markedCells.empty());
}

// The route is built for the cell the choice answered, not for the cursor cell, which the
// pointer may have taken elsewhere since (here to another marked cell).
TEST_F(MoveCommandTest, TheUnitGoesToTheChosenCellWhereverTheCursorCellIs)
{
    Place(5);
    CScriptedState* choose = Script(9, {3});
    choose->onUpdate = [](CSceneContext& ctx) { ctx.variables[world_var::kCursorCell] = 1; };
    Script(5, {0});
    Start(6);
    Run();
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"9", "5"}));
    EXPECT_EQ(Stack(), (std::vector<int>{0}));
    EXPECT_EQ(mover->placement.cell, 3);
    EXPECT_EQ(world.GetCell(3)->unitId, 1);
    EXPECT_EQ(DrawnCell(world, 3)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(world.GetCell(1)->unitId, -1);
    EXPECT_EQ(world.GetVariable(world_var::kCursorCell), 1);
}

// The computer's move (state 7) goes to the cell its decision left in the cursor cell; the
// stack holds nothing of the route or its destination afterwards.
TEST_F(MoveCommandTest, TheComputersMoveGoesToTheCursorCellItsDecisionSet)
{
    Place(5);
    MarkMoveArea(world, 0, 10);
    world.SetVariable(world_var::kCursorCell, 2);
    world.ctx.PushValue(42);
    Start(7);
    Run();
    ASSERT_FALSE(driver->returned.empty());
    EXPECT_EQ(mover->placement.cell, 2);
    EXPECT_EQ(mover->placement.facing, 3);
    EXPECT_EQ(DrawnCell(world, 2)->FindChild(CMapCell::kUnitLayer), sprite);
    EXPECT_EQ(world.GetCell(0)->unitId, -1);
    EXPECT_EQ(Stack(), std::vector<int>{42});
}

TEST_F(MoveCommandTest, ACancelledChoiceReturnsMinusOneAndClearsTheArea)
{
    Place(5);
    Script(9, {-1});
    Start(6);
    Run();
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_TRUE(world.markedCells.empty());
    EXPECT_EQ(world.GetCell(1)->marks.routeCost, -1);
}

TEST_F(MoveCommandTest, TheDestinationChoiceOffersItsHelpOnceAndPointsAtTheFocus)
{
    Place(5);
    services.store.SetFlag("SLG_MOVE_SELECT", 0);
    Start(9);
    host->input.x = host->input.y = -5;
    host->Frame();
    EXPECT_TRUE(services.store.TestFlag("SLG_MOVE_SELECT", 1));
    int x = 0, y = 0;
    ASSERT_TRUE(world.GetTargetScreenPos(0, &x, &y));
    EXPECT_EQ(host->input.x, x);
    EXPECT_EQ(host->input.y, y);
    EXPECT_TRUE(world.map->overlaySettings.moveRange);
}

// A left release answers the cell under the cursor, a right release -1.
TEST_F(MoveCommandTest, TheDestinationChoiceAnswersTheCellOnALeftReleaseAndMinusOneOnARight)
{
    const struct {
        int button;
        std::vector<int> stack;
    } rows[] = {{0, {3}}, {1, {-1}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        host.reset();
        world.ctx.valueStack.clear();
        driver->returned.clear();
        driver->SetState(0);
        Place(5);
        MarkMoveArea(world, 0, 10);
        ASSERT_TRUE(world.markedCells.count(3));
        Start(9);
        host->Frame();
        world.SetCursorCell(3);
        host->input.buttons[r.button] = 3;
        host->Frame();
        host->input.buttons[r.button] = 0;
        Run();
        EXPECT_EQ(Stack(), r.stack);
        EXPECT_FALSE(driver->returned.empty());
    }
}

} // namespace
} // namespace VDR::test
