// The rules and the computer's play on a world without a view: this program links them without
// the widget tree (a rule that needs a screen fails its link), and they work on the plain cell
// grid alone.
#include <gtest/gtest.h>

#include <memory>

#include "game/map/ai/phase_upkeep.h"
#include "game/map/map_unit.h"
#include "game/map/rules/reach.h"
#include "game/map/world.h"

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

} // namespace
} // namespace VDR
