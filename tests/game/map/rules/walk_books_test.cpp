// The walks keep their books in tables made once and emptied by a stamp, so that a walk touches
// only what it reaches. Over varied maps of varied sizes walked one after another in one process
// (so that every walk finds the books as earlier walks on other maps left them), with one-way
// links, heights, cells too high, cells without marks, units of both sides in every action
// state and limits on a multiple of the step cost: the reach walks record what the plain walks
// of tests/game/map/reach_oracle.h record, the route probe from chosen cells measures what the
// probe from each measures, and the link counts are the fewest links.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "game/data/weapon.h"
#include "game/map/rules/reach.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/reach_oracle.h"

namespace VDR {
namespace {

using test::BuildMap;
using test::PlaceUnit;

// A w x h grid with heights, some links cut one way or both, some cells without marks, and units
// of both sides in every action state.
void MakeVariedMap(std::mt19937& rng, CSlgWorld* world, int w, int h)
{
    std::vector<oracle::Cell> cells = test::Grid(w, h);
    for (oracle::Cell& c : cells) {
        c.height = static_cast<int>(rng() % 6) - 2;
        for (int& link : c.links)
            if (rng() % 9 == 0)
                link = -1;  // one way, or both when the neighbour loses its link too
    }
    BuildMap(world, cells);
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        world->GetCell(i)->terrain.moveCost = static_cast<int>(rng() % 4);
        if (rng() % 17 == 0)
            world->GetCell(i)->takesMarks = false;
    }
    static const int states[] = {0, 1, 4, 5, 6, 7};
    int id = 1;
    for (int i = 0; i < n; ++i)
        if (rng() % 4 == 0)
            PlaceUnit(world, id++, static_cast<int>(rng() % 3), i, states[rng() % 6]);
}

std::vector<int> Expand(const ReachedCells& reached, int n, bool steps)
{
    std::vector<int> out(static_cast<size_t>(n), -1);
    for (const ReachedCell& r : reached)
        out[static_cast<size_t>(r.cell)] = steps ? r.steps : r.cost;
    return out;
}

TEST(WalkBooks, TheFloodRouteAndShapeWalksRecordWhatThePlainWalksRecord)
{
    std::mt19937 rng(104);
    for (int round = 0; round < 100; ++round) {
        CSlgWorld world;
        // Now and then a large map, so that the books grow and later walks find them so.
        const bool large = round % 25 == 7;
        const int w = large ? 120 : 3 + static_cast<int>(rng() % 12), h = large ? 90 : 2 + static_cast<int>(rng() % 9);
        MakeVariedMap(rng, &world, w, h);
        const int n = w * h;
        const std::vector<oracle::Cell> cells = test::CellsOf(world);
        for (int walk = 0; walk < 6; ++walk) {
            SCOPED_TRACE(testing::Message() << "round " << round << " walk " << walk);
            const int origin = static_cast<int>(rng() % static_cast<unsigned>(n));
            const int limit = 1 + static_cast<int>(rng() % 7);
            CWeaponReachCalc flood(&world);
            flood.originCell = origin;
            flood.originHeight = world.GetCell(origin)->terrain.height;
            flood.side = static_cast<int>(rng() % 3);
            flood.costLimit = limit;
            flood.heightLimit = static_cast<int>(rng() % 4);
            const ReachedCells reached = flood.Flood();
            oracle::Marks marks(static_cast<size_t>(n), 0);
            oracle::Flood plain{cells, origin, limit, [&](int c) { return flood.TestCell(world.GetCell(c)); }, marks};
            plain.Walk(origin, 0, 0, 0, -1);
            ASSERT_EQ(Expand(reached, n, false), marks.cost);
            ASSERT_EQ(Expand(reached, n, true), marks.steps);
            ASSERT_TRUE(std::is_sorted(reached.begin(), reached.end(),
                                       [](const ReachedCell& a, const ReachedCell& b) { return a.cell < b.cell; }));

            CRouteCalc route(&world);
            route.originCell = origin;
            route.originHeight = flood.originHeight;
            route.side = flood.side;
            route.costLimit = limit;
            route.heightLimit = flood.heightLimit;
            oracle::Marks routeMarks(static_cast<size_t>(n), 0);
            oracle::Flood routePlain{cells, origin, limit, [&](int c) { return route.TestCell(world.GetCell(c)); },
                                     routeMarks};
            routePlain.Walk(origin, 0, 0, 0, -1);
            ASSERT_EQ(Expand(route.Flood(), n, false), routeMarks.cost);

            CWeapon weapon;
            weapon.definition.f = true;
            weapon.definition.height = static_cast<int>(rng() % 3);
            flood.mapWeapon = &weapon;
            auto shapeTest = [&](int c) { return flood.TestShapeCell(world.GetCell(c)); };
            oracle::Marks shapeMarks(static_cast<size_t>(n), static_cast<size_t>(limit));
            oracle::ShapeWalk shapePlain{cells, origin, limit, shapeTest, shapeMarks};
            shapePlain.Walk(origin, 0, -1);
            ASSERT_EQ(Expand(BoundedWalk(world, origin, limit, shapeTest, false), n, false), shapeMarks.shapeDistance);
        }
    }
}

// Move costs 0..3 (and -1, entered as 0), limits on multiples of 2 and 3; each cell asked once,
// twice, or not on the map.
TEST(WalkBooks, TheRouteProbeFromChosenCellsIsTheProbeFromEachOfThem)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        CSlgWorld world;
        const int w = 3 + static_cast<int>(rng() % 10), h = 2 + static_cast<int>(rng() % 8);
        MakeVariedMap(rng, &world, w, h);
        const int n = w * h;
        if (round % 5 == 0)
            world.GetCell(static_cast<int>(rng() % static_cast<unsigned>(n)))->terrain.moveCost = -1;
        CRouteProbe probe(&world);
        probe.heightLimit = 1 + static_cast<int>(rng() % 3);
        probe.side = static_cast<int>(rng() % 2);
        static const int limits[] = {-1, 2, 4, 6, 9, 12, 60};
        probe.costLimit = limits[round % 7];
        probe.targetCell = static_cast<int>(rng() % static_cast<unsigned>(n));
        std::vector<int> asked;
        for (int i = 0; i < 8; ++i)
            asked.push_back(static_cast<int>(rng() % static_cast<unsigned>(n + 2)) - 1);
        asked.push_back(asked.front());
        std::vector<int> costs;
        probe.MeasureFrom(asked, &costs);
        ASSERT_EQ(costs.size(), asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            const int expected = asked[i] >= 0 && asked[i] < n ? probe.Measure(asked[i]) : -1;
            EXPECT_EQ(costs[i], expected) << "from " << asked[i] << " to " << probe.targetCell;
        }
    }
}

// The fewest links backwards, within a bound, as a plain search over every cell gives them.
TEST(WalkBooks, LinksToAreTheFewestLinksWithinTheBound)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        CSlgWorld world;
        const int w = 3 + static_cast<int>(rng() % 10), h = 2 + static_cast<int>(rng() % 8);
        MakeVariedMap(rng, &world, w, h);
        const int n = w * h;
        const int to = static_cast<int>(rng() % static_cast<unsigned>(n));
        const int bound = static_cast<int>(rng() % 8);
        // Plain: relax every link until nothing changes.
        std::vector<int> fewest(static_cast<size_t>(n), INT_MAX);
        fewest[static_cast<size_t>(to)] = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (int a = 0; a < n; ++a)
                for (int link : world.GetCell(a)->terrain.links)
                    if (link >= 0 && fewest[static_cast<size_t>(link)] != INT_MAX &&
                        fewest[static_cast<size_t>(link)] + 1 < fewest[static_cast<size_t>(a)]) {
                        fewest[static_cast<size_t>(a)] = fewest[static_cast<size_t>(link)] + 1;
                        changed = true;
                    }
        }
        const auto links = LinksTo(world, to, bound);
        for (int c = 0; c < n; ++c) {
            const int f = fewest[static_cast<size_t>(c)];
            EXPECT_EQ(LinksAt(links, c), f <= bound ? f : -1) << c;
        }
    }
}

} // namespace
} // namespace VDR
