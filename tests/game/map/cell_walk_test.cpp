// The one walk over the cell graph on small hand-made graphs: the order of its visits (by cost,
// then as reached), least cost over fewest steps, zero-cost steps, staying and stopping, the
// cost limit, and the fewest-steps walk that will not turn back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/map/world/cell_walk.h"

namespace VDR {
namespace {

// A link: through slot to cell, at cost.
struct Link {
    int slot;
    int to;
    std::int64_t cost;
};
using Graph = std::vector<std::vector<Link>>;

struct Visit {
    int cell;
    std::int64_t cost;
    int steps;
    bool operator==(const Visit&) const = default;
};

std::vector<Visit> Walk(const Graph& g, const CellWalkRules& rules, std::vector<CellWalkStart> starts = {{0}},
                        std::function<CellVisit(int)> at = {})
{
    std::vector<Visit> visits;
    WalkCells(
        static_cast<int>(g.size()), starts, rules,
        [&](int cell, auto&& go) {
            for (const Link& l : g[static_cast<size_t>(cell)])
                go(l.slot, l.to);
        },
        [&](int from, int slot, int to, std::int64_t) -> std::int64_t {
            for (const Link& l : g[static_cast<size_t>(from)])
                if (l.slot == slot && l.to == to)
                    return l.cost;
            return -1;
        },
        [&](int cell, std::int64_t cost, int steps) {
            visits.push_back({cell, cost, steps});
            return at ? at(cell) : CellVisit::kGoOn;
        });
    return visits;
}

TEST(CellWalkTest, VisitsByCostThenInTheOrderReachedEachCellOnceAtItsLeastCost)
{
    // 0 reaches 3 before 1 (slot order), so at cost 1 cell 3 comes first; 2 costs 5 straight
    // from 0 but 2 through 3; 4 hangs off 1 at cost 1 and is reached second at cost 2.
    const Graph g = {
        {{0, 3, 1}, {1, 1, 1}, {2, 2, 5}},
        {{0, 4, 1}},
        {},
        {{0, 2, 1}},
        {},
    };
    EXPECT_EQ(Walk(g, {}), (std::vector<Visit>{{0, 0, 0}, {3, 1, 1}, {1, 1, 1}, {2, 2, 2}, {4, 2, 2}}));

    // No step ends above the limit; a start above it is not walked at all.
    CellWalkRules limited;
    limited.maxCost = 1;
    EXPECT_EQ(Walk(g, limited), (std::vector<Visit>{{0, 0, 0}, {3, 1, 1}, {1, 1, 1}}));
    EXPECT_TRUE(Walk(g, limited, {{0, 2}}).empty());

    // A step of cost 0 is visited at the same cost, after the places already waiting there.
    const Graph flat = {{{0, 2, 1}, {1, 1, 0}}, {{0, 3, 0}}, {}, {}};
    EXPECT_EQ(Walk(flat, {}), (std::vector<Visit>{{0, 0, 0}, {1, 0, 1}, {3, 0, 2}, {2, 1, 1}}));

    // Several starts at once, each at its own cost; links outside the cells are passed over.
    const Graph two = {{{0, 2, 3}, {1, 9, 1}}, {{0, 2, 1}}, {}};
    EXPECT_EQ(Walk(two, {}, {{0}, {1, 1}}), (std::vector<Visit>{{0, 0, 0}, {1, 1, 0}, {2, 2, 1}}));
}

TEST(CellWalkTest, TheBreadthFirstQueueVisitsAsTheGeneralWalkDoes)
{
    // Every step costs 1; 3 is reached from 2 and from 1, 4 only from 1.
    const Graph g = {{{0, 2, 1}, {1, 1, 1}}, {{0, 3, 1}, {1, 4, 1}}, {{0, 3, 1}}, {}, {}};
    const std::vector<Visit> all = {{0, 0, 0}, {2, 1, 1}, {1, 1, 1}, {3, 2, 2}, {4, 2, 2}};
    CellWalkRules plain;
    plain.breadthFirst = true;
    EXPECT_EQ(Walk(g, {}), all);
    EXPECT_EQ(Walk(g, plain), all);
    plain.maxCost = 1;
    EXPECT_EQ(Walk(g, plain), (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 1, 1}}));
    plain.maxCost = CellWalkRules{}.maxCost;
    EXPECT_EQ(Walk(g, plain, {{0}}, [](int cell) { return cell == 2 ? CellVisit::kStay : CellVisit::kGoOn; }),
              (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 1, 1}, {3, 2, 2}, {4, 2, 2}}));
    EXPECT_EQ(Walk(g, plain, {{0}}, [](int cell) { return cell == 1 ? CellVisit::kStop : CellVisit::kGoOn; }),
              (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 1, 1}}));
}

TEST(CellWalkTest, StayingTakesNoStepOutAndStoppingEndsTheWalk)
{
    const Graph line = {{{0, 1, 1}}, {{0, 2, 1}}, {{0, 3, 1}}, {}};
    EXPECT_EQ(Walk(line, {}, {{0}}, [](int cell) { return cell == 1 ? CellVisit::kStay : CellVisit::kGoOn; }),
              (std::vector<Visit>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(Walk(line, {}, {{0}}, [](int cell) { return cell == 2 ? CellVisit::kStop : CellVisit::kGoOn; }),
              (std::vector<Visit>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}));
}

TEST(CellWalkTest, TheFewestStepsWalkVisitsAgainWhenReachedInFewerStepsAndNeverTurnsBack)
{
    // Cell 1: two steps at cost 2 through 2, or one step at cost 3 straight from 0.
    const Graph g = {
        {{0, 1, 3}, {1, 2, 1}},
        {{2, 0, 1}, {1, 3, 1}},
        {{0, 1, 1}},
        {},
    };
    EXPECT_EQ(Walk(g, {}), (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 2, 2}, {3, 3, 3}}));

    CellWalkRules steps;
    steps.fewestSteps = true;
    steps.noTurnBack = true;
    // Entered through slot 0, cell 1 may not leave by slot 2 (back to 0); it goes on by slot 1,
    // and the second visit in one step gives 3 a shorter way at a higher cost.
    EXPECT_EQ(Walk(g, steps), (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 3, 3}, {3, 4, 2}}));

    // Turning back is allowed here, but no way back to 0 has fewer than its 0 steps: the same
    // visits.
    steps.noTurnBack = false;
    EXPECT_EQ(Walk(g, steps), (std::vector<Visit>{{0, 0, 0}, {2, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 3, 3}, {3, 4, 2}}));
}

} // namespace
} // namespace VDR
