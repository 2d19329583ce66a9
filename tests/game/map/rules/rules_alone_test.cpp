// The rules and the computer's play on a world without a view: this program links them without
// the widget tree (a rule that needs a screen fails its link), and they work on the plain cell
// grid alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/map/ai/ai_phase.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/ai/phase_upkeep.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/rules/reach.h"
#include "game/map/world/world.h"

namespace VDR {
namespace {

// A line of cells linked left (slot 1) and right (slot 3), with the given move costs and heights.
std::shared_ptr<CMapGrid> Line(const std::vector<int>& costs, const std::vector<int>& heights)
{
    auto grid = std::make_shared<CMapGrid>();
    grid->cells.resize(costs.size());
    for (size_t i = 0; i < costs.size(); ++i) {
        CGridCell& c = grid->cells[i];
        c.index = static_cast<int>(i);
        c.takesMarks = true;
        c.terrain.moveCost = costs[i];
        c.terrain.height = heights[i];
        c.terrain.links[1] = i > 0 ? static_cast<int>(i) - 1 : -1;
        c.terrain.links[3] = i + 1 < costs.size() ? static_cast<int>(i) + 1 : -1;
    }
    return grid;
}

TEST(RulesAloneTest, ARouteIsMeasuredOnTheGridWithoutAView)
{
    // Every cell entered costs its move cost: from cell 0 to cell 3 that is 2 + 3 + 1.
    CSlgWorld world;
    world.grid = Line({1, 2, 3, 1}, {0, 0, 1, 3});
    ASSERT_FALSE(world.map);
    const struct {
        int start, target, heightLimit, costLimit, cost;
    } rows[] = {
        {0, 2, 1, -1, 5},
        {0, 3, 2, -1, 6},
        {0, 3, 1, -1, -1}, // the step up from height 1 to 3 is too high
        {0, 3, 2, 5, -1},  // beyond the cost limit
        {3, 0, 2, -1, 6},  // back: 3 + 2 + 1
        {1, 1, 0, -1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " -> " << r.target << " height " << r.heightLimit);
        CRouteProbe probe(&world);
        probe.targetCell = r.target;
        probe.heightLimit = r.heightLimit;
        probe.costLimit = r.costLimit;
        EXPECT_EQ(probe.Measure(r.start), r.cost);
    }
    // Walks from several starts keep the cheapest route any of them found: a start on the target
    // itself costs 0, and the walk from cell 0 (2 more) does not replace it, in either order.
    for (const bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "the target's own cell first" : "cell 0 first");
        CRouteProbe probe(&world);
        probe.targetCell = 1;
        probe.heightLimit = 2;
        probe.Walk(targetFirst ? 1 : 0, 0);
        EXPECT_EQ(probe.bestCost, targetFirst ? 0 : 2);
        probe.Walk(targetFirst ? 0 : 1, 0);
        EXPECT_EQ(probe.bestCost, 0);
    }
}

TEST(RulesAloneTest, ThePhaseGoesToTheNextSideWithUnitsAndCountsTheTurn)
{
    CSlgWorld world;
    const struct {
        int side, turn;
        bool neutralUnits;
        int next, nextSide, nextTurn;
    } rows[] = {
        {0, 3, true, 1, 1, 3},
        {1, 3, true, 2, 2, 3},
        {1, 3, false, -1, 2, 3}, // the neutral side has no units: its phase is empty
        {2, 3, true, 0, 0, 4},   // after the neutral phase a new turn begins
        {7, 3, true, 1, 1, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "side " << r.side);
        world.playerIds = {1};
        world.enemyIds = {2};
        world.neutralIds = r.neutralUnits ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{};
        world.SetVariable(world_var::kPhaseSide, r.side);
        world.SetVariable(world_var::kTurn, r.turn);
        EXPECT_EQ(NextPhaseSide(world), r.next);
        EXPECT_EQ(world.GetVariable(world_var::kPhaseSide), r.nextSide);
        EXPECT_EQ(world.GetVariable(world_var::kTurn), r.nextTurn);
    }
}

// A w x h grid (top 0, left 1, bottom 2, right 3) of cells that each cost 1 to enter, at height 0.
std::shared_ptr<CMapGrid> Grid(int w, int h)
{
    auto grid = std::make_shared<CMapGrid>();
    grid->cells.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            CGridCell& c = grid->cells[static_cast<size_t>(y * w + x)];
            c.index = y * w + x;
            c.takesMarks = true;
            c.terrain.moveCost = 1;
            c.terrain.links[0] = y > 0 ? (y - 1) * w + x : -1;
            c.terrain.links[1] = x > 0 ? y * w + x - 1 : -1;
            c.terrain.links[2] = y + 1 < h ? (y + 1) * w + x : -1;
            c.terrain.links[3] = x + 1 < w ? y * w + x + 1 : -1;
        }
    }
    return grid;
}

CMapUnit* Place(CSlgWorld& world, int id, int side, int cell, int move, int jump)
{
    auto unit = std::make_unique<CMapUnit>();
    unit->id = id;
    unit->side = side;
    unit->placement.cell = cell;
    unit->status.battle[CBattleValues::kHp] = 1000;
    unit->status.battle[CBattleValues::kMove] = move;
    unit->status.battle[CBattleValues::kJump] = jump;
    CMapUnit* raw = unit.get();
    world.AddUnit(id, std::move(unit), true);
    world.GetCell(cell)->unitId = id;
    return raw;
}

// The 5 x 3 field of the two tests below, cells numbered by rows:
//      x: 0  1  2  3  4
//   y 0:  0  1  2  3  4      cell 2 stands at height 2, cell 12 at height 1
//   y 1:  5  6  7  8  9      cell 6 costs 2
//   y 2: 10 11 12 13 14
void HillField(CSlgWorld& world)
{
    world.grid = Grid(5, 3);
    world.GetCell(2)->terrain.height = 2;
    world.GetCell(12)->terrain.height = 1;
    world.GetCell(6)->terrain.moveCost = 2;
}

// The computer's search for a cell to move to marks its move area by the movement rule itself:
// a world with no services and no view still gets it, and each cell keeps the most move points
// left there.
TEST(RulesAloneTest, TheComputersMoveAreaComesFromTheRuleWithoutServices)
{
    // The enemy mover (move 4, jump 1) on 5, an enemy ally on 1, the player's unit on 7.
    CSlgWorld world;
    HillField(world);
    CMapUnit* mover = Place(world, 20, unit_side::kEnemy, 5, 4, 1);
    Place(world, 21, unit_side::kEnemy, 1, 3, 1);
    Place(world, 10, unit_side::kPlayer, 7, 3, 1);
    ASSERT_EQ(world.services, nullptr);
    ASSERT_FALSE(world.map);

    CStandardAi ai(0, 0, ai_move::MOVE, -1);
    ai.Think(mover, world);

    // Points left, by hand: 5 keeps 4; 0 and 10 cost 1 (3); 6 costs 2 (2); 1 through 0 (2, the
    // ally's cell is passed); 11 through 10 (2); 12 steps up 1, the jump exactly (1); 13 (0).
    // The ally's cell from 6 would leave only 1. Cell 2 is 2 higher than every neighbour, 7 holds
    // the player's unit, and 3, 4, 8, 9, 14 lie beyond the points or behind 7.
    const int expected[15] = {3, 2, -1, -1, -1, 4, 2, -1, -1, -1, 3, 2, 1, 0, -1};
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(world.GetCell(c)->marks.routeCost, expected[c]) << "cell " << c;
        EXPECT_EQ(world.markedCells.count(c), expected[c] >= 0 ? 1u : 0u) << "cell " << c;
    }
    // No foe is in reach unarmed: the unit goes to the free cell with the fewest points left
    // that still leads on to the player's unit.
    EXPECT_EQ(ai.destination, 13);
    EXPECT_EQ(ai.weapon, -1);
}

// Keeps the phase's step and writes down what the phase asks of its map state.
class RecordingPhaseHost : public IAiPhaseHost {
public:
    int Step() const override { return step; }
    void SetStep(int s) override { step = s; }
    void Call(int stateId) override { asked.push_back("call " + std::to_string(stateId)); }
    void Return() override { asked.push_back("return"); }
    void CenterOnCell(CSlgWorld&, int cell) override { asked.push_back("center " + std::to_string(cell)); }
    void AnnounceExpert(CSlgWorld&, CValueStack&) override { asked.push_back("expert"); }

    int step = -1;
    std::vector<std::string> asked;
};

// The computer's phase runs on the world alone: a dead unit of the phase side leaves the list,
// the next unit thinks with its move area from the rule, and its move is asked of the map state.
TEST(RulesAloneTest, TheComputersPhaseRunsWithoutAScreen)
{
    // The map of the test above, the enemy's phase; the enemy list starts with a dead unit on 14.
    CSlgWorld world;
    HillField(world);
    CMapUnit* dead = Place(world, 30, unit_side::kEnemy, 14, 4, 1);
    dead->placement.actionState = unit_state::kDead;
    CMapUnit* mover = Place(world, 20, unit_side::kEnemy, 5, 4, 1);
    mover->SetAi(std::make_unique<CStandardAi>(0, 0, ai_move::MOVE, -1));
    Place(world, 21, unit_side::kEnemy, 1, 3, 1);
    Place(world, 10, unit_side::kPlayer, 7, 3, 1);
    world.enemyIds = {30, 20, 21};
    world.SetVariable(world_var::kPhaseSide, 1);
    world.SetVariable(world_var::kEnemyArrived, 1);

    RecordingPhaseHost host;
    CAiPhase phase(host);
    // What the called states answer on: a bare stack, no screen's context.
    CValueStack answers;
    ASSERT_TRUE(phase.Begin(&world));
    EXPECT_EQ(world.GetVariable(world_var::kEnemyArrived), 0);
    EXPECT_EQ(host.step, CAiPhase::kPrepare);

    phase.Update(world, answers);  // the dead unit leaves the list, the world and its cell
    EXPECT_EQ(world.enemyIds, (std::vector<std::int32_t>{20, 21}));
    EXPECT_EQ(world.FindUnit(30), nullptr);
    EXPECT_EQ(world.GetCell(14)->unitId, -1);
    EXPECT_EQ(host.step, CAiPhase::kPrepare);

    phase.Update(world, answers);  // unit 20 acts; the view is asked to follow it
    EXPECT_EQ(world.ActingUnitId(), 20);
    EXPECT_EQ(host.step, CAiPhase::kThink);

    phase.Update(world, answers);  // it thinks: the destination of the test above, no weapon
    EXPECT_EQ(world.CursorCell(), 13);
    EXPECT_EQ(world.GetVariable(world_var::kWeaponInUse), -1);
    EXPECT_EQ(world.GetCell(13)->marks.routeCost, 0);
    EXPECT_EQ(host.step, CAiPhase::kCallMove);

    phase.Update(world, answers);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"center 5", "call " + std::to_string(map_state::kComputerMove)}));

    phase.Returned(map_state::kComputerMove, world, answers);  // moved: the move area is cleared
    EXPECT_EQ(host.step, CAiPhase::kAfterMove);
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(world.GetCell(c)->marks.routeCost, -1) << "cell " << c;
}

} // namespace
} // namespace VDR
