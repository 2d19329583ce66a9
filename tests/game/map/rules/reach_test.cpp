#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "game/data/weapon.h"
#include "game/map/rules/reach.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/reach_oracle.h"

namespace VDR {
namespace {

using test::BuildMap;
using test::PlaceUnit;

std::set<std::pair<int, int>> BucketSet(const CSlgWorld& w, bool shape)
{
    std::set<std::pair<int, int>> out;
    for (size_t k = 0; k < w.rangeBuckets.size(); ++k) {
        for (const RangeEntry& e : w.rangeBuckets[k]) {
            if (shape ? e.shape : e.reach)
                out.emplace(static_cast<int>(k), e.cell);
        }
    }
    return out;
}

std::set<std::pair<int, int>> OracleBucketSet(const oracle::Marks& m, bool shape)
{
    std::set<std::pair<int, int>> out;
    for (size_t k = 0; k < m.buckets.size(); ++k) {
        for (const auto& [cell, isShape] : m.buckets[k]) {
            if (isShape == shape)
                out.emplace(static_cast<int>(k), cell);
        }
    }
    return out;
}

// Every entry of a bucket once, and the cells in ascending order.
void ExpectBucketsOrdered(const CSlgWorld& w, bool shape)
{
    for (const auto& bucket : w.rangeBuckets) {
        int last = -1;
        for (const RangeEntry& e : bucket) {
            if (shape ? e.shape : e.reach) {
                EXPECT_GT(e.cell, last);
                last = e.cell;
            }
        }
    }
}

// A walk's recorded costs as one entry per cell (-1 where it did not record the cell).
std::vector<int> CostsOf(const ReachedCells& reached, int n)
{
    std::vector<int> costs(static_cast<size_t>(n), -1);
    for (const ReachedCell& r : reached)
        costs[static_cast<size_t>(r.cell)] = r.cost;
    return costs;
}

struct Flooded {
    CSlgWorld world;
    CWeaponReachCalc calc{&world};
};

// Sets up the calculator as the preparation would, from plain values.
void Prepare(CWeaponReachCalc* calc, int origin, int side, int limit, int heightLimit)
{
    calc->originCell = origin;
    calc->originHeight = calc->world->GetCell(origin)->terrain.height;
    calc->side = side;
    calc->costLimit = limit;
    calc->heightLimit = heightLimit;
    calc->world->SizeRangeBuckets(limit);
}

TEST(ReachFlood, HeightLimitBlocksHigherCellsAndPassesOverLowerOnes)
{
    for (int delta : {2, -2}) {
        Flooded f;
        auto cells = test::Line(4);
        cells[1].height = delta;
        BuildMap(&f.world, cells);
        Prepare(&f.calc, 0, 0, 3, 1);
        f.calc.Walk();
        const CCellMarks* mid = &f.world.GetCell(1)->marks;
        EXPECT_EQ(mid->cost, -1) << delta;
        if (delta > 0) {
            EXPECT_EQ(f.world.GetCell(2)->marks.cost, -1);
        } else {
            EXPECT_EQ(f.world.GetCell(2)->marks.cost, 2);
            EXPECT_EQ(f.world.GetCell(3)->marks.cost, 3);
        }
    }
}

TEST(ReachFlood, LeavingAHeldCellCostsAnExtraStep)
{
    Flooded f;
    BuildMap(&f.world, test::Line(4));
    PlaceUnit(&f.world, 1, 0, 0);
    PlaceUnit(&f.world, 2, 1, 1);
    Prepare(&f.calc, 0, 0, 3, 5);
    f.calc.Walk();
    EXPECT_EQ(f.world.GetCell(1)->marks.cost, 1);
    EXPECT_EQ(f.world.GetCell(2)->marks.cost, 3);
    EXPECT_EQ(f.world.GetCell(2)->marks.steps, 2);
    EXPECT_EQ(f.world.GetCell(3)->marks.cost, -1);
    EXPECT_EQ(f.world.GetCell(0)->marks.cost, -1);  // never the origin
    EXPECT_EQ(f.world.UnitIdInRange(f.world.GetCell(1), false), 2);
}

// A second flood over marks left by a first (no reset between) keeps each cell's smaller
// distance and its one entry in the bucket of that distance. On a line of six, range 3: from
// cell 0 the cells 1, 2, 3 are at 1, 2, 3; then from cell 5 the cells 4, 3, 2 are at 1, 2, 3.
// Cell 3 comes nearer (3 to 2) and leaves bucket 2 for bucket 1; cell 2 stays at 2.
TEST(ReachFlood, ASecondFloodMovesANearerCellToItsNewBucket)
{
    Flooded f;
    BuildMap(&f.world, test::Line(6));
    Prepare(&f.calc, 0, 0, 3, 5);
    f.calc.Walk();
    EXPECT_EQ(BucketSet(f.world, false), (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
    Prepare(&f.calc, 5, 0, 3, 5);
    f.calc.Walk();
    const int want[6] = {-1, 1, 2, 2, 1, -1};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(f.world.GetCell(c)->marks.cost, want[c]) << "cell " << c;
    EXPECT_EQ(BucketSet(f.world, false), (std::set<std::pair<int, int>>{{0, 1}, {0, 4}, {1, 2}, {1, 3}}));
    ExpectBucketsOrdered(f.world, false);
}

TEST(ReachFlood, FriendsCostNothingUnlessOutOfPlay)
{
    for (int state : {0, 5}) {
        Flooded f;
        BuildMap(&f.world, test::Line(3));
        PlaceUnit(&f.world, 1, 0, 0);
        PlaceUnit(&f.world, 2, 0, 1, state);
        Prepare(&f.calc, 0, 0, 3, 5);
        f.calc.Walk();
        EXPECT_EQ(f.world.GetCell(2)->marks.cost, state == 0 ? 2 : 3) << state;
    }
}

// Who frees a cell and who holds it, on both walks from a unit's cell: the reach flood (the
// player's target range and the computer's reach) and the route calculator (the defender's
// route back to its attacker). The walker (id 7, range 3, level ground) stands on cell 0 of a
// line of five, another unit (id 3) on cell 1. A cell freed costs nothing extra: cells 1, 2, 3
// at 1, 2, 3. A held cell is reached at 1 and leaving it costs 2: cell 2 at 3, cell 3 (4) out of
// range. The flood lets through only an active unit of the walker's side; the route calculator
// any unit of its side, in play or not. The enemy's walker meets the same.
TEST(ReachFlood, WhoHoldsACellOnTheFloodAndOnTheRoute)
{
    const std::vector<int> freed{-1, 1, 2, 3, -1};
    const std::vector<int> held{-1, 1, 3, -1, -1};
    struct Row {
        const char* what;
        bool sameSide;
        int state;
        bool arrives;  // off the map until it arrives in the battle
        std::vector<int> flood;
        std::vector<int> route;
    };
    const Row rows[] = {
        {"active friend", true, unit_state::kBefore, false, freed, freed},
        {"friend that has acted", true, unit_state::kAfter, false, freed, freed},
        {"friend struck down", true, unit_state::kDead, false, held, freed},
        {"friend removed by an event", true, unit_state::kRemoved, false, held, freed},
        {"friend taken out of play by a script", true, -1, false, held, freed},
        {"friend arrived in the battle", true, unit_state::kBefore, true, freed, freed},
        {"active enemy", false, unit_state::kBefore, false, held, held},
        {"enemy struck down", false, unit_state::kDead, false, held, held},
        {"enemy arrived in the battle", false, unit_state::kBefore, true, held, held},
    };
    for (int walkerSide : {unit_side::kPlayer, unit_side::kEnemy}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (walkerSide == unit_side::kPlayer ? ", player's walk" : ", enemy's walk"));
            CSlgWorld world;
            BuildMap(&world, test::Line(5));
            const int otherSide = row.sameSide ? walkerSide : 1 - walkerSide;
            if (row.arrives) {
                // Made off the map; its arrival puts it on its cell ready to act.
                CMapUnit* late = PlaceUnit(&world, 3, otherSide, -1, row.state);
                late->placement.cell = 1;
                world.GetCell(1)->unitId = 3;
            } else {
                PlaceUnit(&world, 3, otherSide, 1, row.state);
            }
            CMapUnit* walker = PlaceUnit(&world, 7, walkerSide, 0);
            auto w = CreateWeapon(weapon_kind::FIGHT);
            w->definition.allRangeMin = 1;
            w->definition.allRangeMax = 3;
            world.AddWeapon(20, std::move(w));
            walker->status.weaponIds.push_back(20);

            CWeaponReachCalc flood(&world);
            flood.PrepareUnit(walker, false);
            EXPECT_EQ(CostsOf(flood.Flood(), 5), row.flood);
            flood.Walk();
            CRouteCalc route(&world);
            route.Start(walker);
            EXPECT_EQ(CostsOf(route.Flood(), 5), row.route);
            route.Walk();
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(world.GetCell(i)->marks.cost, row.flood[static_cast<size_t>(i)]) << "cell " << i;
                EXPECT_EQ(world.GetCell(i)->marks.routeCost, row.route[static_cast<size_t>(i)]) << "cell " << i;
            }
        }
    }
}

// The reach of a unit as if it stood elsewhere: a line whose cell 2 lies 4 below the others, the
// unit (range 3, height reach 2) on cell 0 and a foe on cell 4. From cell 1: its own cell 0 at 1,
// the low cell passed over, cell 3 at 2, the foe at 3 and cell 5 behind it out of range (leaving
// the foe's cell costs 2). From cell 3: the low cell passed over, cell 1 at 2 and cell 0 at 3,
// the foe at 1 and cell 5 behind it at 3. Nothing on the map changes, and once the unit stands
// on cell 3 its own flood leaves the same distances.
TEST(ReachFlood, TheFloodAsValuesFromAnotherCellIsTheFloodOfTheUnitStandingThere)
{
    CSlgWorld world;
    auto cells = test::Line(6);
    cells[2].height = -4;
    BuildMap(&world, cells);
    CMapUnit* unit = PlaceUnit(&world, 1, 0, 0);
    PlaceUnit(&world, 2, 1, 4);
    auto w = CreateWeapon(weapon_kind::FIGHT);
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = 3;
    w->definition.height = 2;
    world.AddWeapon(10, std::move(w));
    unit->status.weaponIds.push_back(10);
    // The unit's limits, the origin moved to where it would stand.
    auto reachFrom = [&](int cell) {
        CWeaponReachCalc calc(&world);
        calc.SetLimits(unit, false);
        calc.originCell = cell;
        calc.originHeight = world.GetCell(cell)->terrain.height;
        return CostsOf(calc.Flood(), 6);
    };
    const std::vector<int> from1{1, -1, -1, 2, 3, -1};
    const std::vector<int> from3{3, 2, -1, -1, 1, 3};
    EXPECT_EQ(reachFrom(1), from1);
    EXPECT_EQ(reachFrom(3), from3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DrawnCell(world, i)->Model().marks.cost, -1) << i;
    EXPECT_EQ(world.RangeBucketCount(), 0);

    world.GetCell(0)->unitId = -1;
    world.GetCell(3)->unitId = 1;
    unit->placement.cell = 3;
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    calc.Walk();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DrawnCell(world, i)->Model().marks.cost, from3[static_cast<size_t>(i)]) << i;
}

TEST(ReachFlood, RangeOfTwoBillionOnARingStaysBounded)
{
    Flooded f;
    auto cells = test::Line(40);
    cells[39].links[3] = 0;
    cells[0].links[1] = 39;
    BuildMap(&f.world, cells);
    Prepare(&f.calc, 0, 0, 2000000000, 0);
    EXPECT_EQ(f.world.RangeBucketCount(), 80);
    f.calc.Walk();
    EXPECT_EQ(DrawnCell(f.world, 39)->Model().marks.cost, 1);
    EXPECT_EQ(DrawnCell(f.world, 20)->Model().marks.cost, 20);
    // Bucket queries past the vector read nothing.
    EXPECT_FALSE(f.world.TestRangeBucket(2147483646, 1, false, 10, false, false));
    EXPECT_FALSE(f.world.TestRangeBucket(-1, 1, false, 10, false, false));
}

// Random small maps: asymmetric links, heights, units of every side and action state.
struct RandomMap {
    std::vector<oracle::Cell> cells;
    std::vector<std::tuple<int, int, int, int>> units;  // id, side, cell, state
};

RandomMap MakeRandomMap(std::mt19937& rng)
{
    RandomMap m;
    const int n = 4 + static_cast<int>(rng() % 6);
    m.cells.resize(static_cast<size_t>(n));
    for (auto& c : m.cells) {
        for (int& l : c.links)
            l = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % static_cast<unsigned>(n));
        c.height = static_cast<int>(rng() % 5) - 2;
    }
    static const int states[] = {0, 1, 4, 5, 6, 7};
    int id = 1;
    for (int i = 0; i < n; ++i) {
        if (rng() % 2 == 0)
            m.units.emplace_back(id++, static_cast<int>(rng() % 3), i, states[rng() % 6]);
    }
    return m;
}

TEST(ReachFlood, BoundedSearchEqualsTheRecursiveWalk)
{
    std::mt19937 rng(20261214);
    for (int round = 0; round < 300; ++round) {
        RandomMap m = MakeRandomMap(rng);
        const int limit = 1 + round % 8;
        const int heightLimit = static_cast<int>(rng() % 3);
        const int origin = static_cast<int>(rng() % m.cells.size());
        const int side = static_cast<int>(rng() % 3);
        Flooded f;
        BuildMap(&f.world, m.cells);
        for (auto [id, s, cell, state] : m.units)
            PlaceUnit(&f.world, id, s, cell, state);
        Prepare(&f.calc, origin, side, limit, heightLimit);
        std::vector<oracle::Cell> oc = m.cells;
        for (size_t i = 0; i < oc.size(); ++i)
            oc[i].unitId = f.world.GetCell(static_cast<int>(i))->unitId;
        oracle::Marks marks(oc.size(), static_cast<size_t>(f.world.RangeBucketCount()));
        oracle::Flood walk{oc, origin, limit, [&](int c) { return f.calc.TestCell(f.world.GetCell(c)); }, marks};
        walk.Walk(origin, 0, 0, 0, -1);
        f.calc.Walk();
        for (size_t i = 0; i < oc.size(); ++i) {
            const CCellMarks* ov = &f.world.GetCell(static_cast<int>(i))->marks;
            ASSERT_EQ(ov->cost, marks.cost[i]) << "round " << round << " cell " << i;
            ASSERT_EQ(ov->steps, marks.steps[i]) << "round " << round << " cell " << i;
            ASSERT_EQ(ov->heightDiff, marks.heightDiff[i]) << "round " << round << " cell " << i;
        }
        ASSERT_EQ(BucketSet(f.world, false), OracleBucketSet(marks, false)) << "round " << round;
        ExpectBucketsOrdered(f.world, false);

        // The route calculator's costs are the walk's costs under its own test.
        CRouteCalc route(&f.world);
        route.originCell = origin;
        route.originHeight = f.world.GetCell(origin)->terrain.height;
        route.side = side;
        route.costLimit = limit;
        route.heightLimit = heightLimit;
        oracle::Marks routeMarks(oc.size(), 0);
        oracle::Flood routeWalk{oc, origin, limit, [&](int c) { return route.TestCell(f.world.GetCell(c)); },
                                routeMarks};
        routeWalk.Walk(origin, 0, 0, 0, -1);
        route.Walk();
        std::set<std::int32_t> expectMarked;
        for (size_t i = 0; i < oc.size(); ++i) {
            ASSERT_EQ(DrawnCell(f.world, static_cast<int>(i))->Model().marks.routeCost, routeMarks.cost[i]) << round;
            if (routeMarks.cost[i] >= 0)
                expectMarked.insert(static_cast<int>(i));
        }
        ASSERT_EQ(f.world.markedCells, expectMarked);
    }
}

TEST(ShapeWalk, BoundedSearchEqualsTheRecursiveWalk)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        RandomMap m = MakeRandomMap(rng);
        const int max = 1 + round % 8;
        const int origin = static_cast<int>(rng() % m.cells.size());
        Flooded f;
        BuildMap(&f.world, m.cells);
        CWeapon weapon;
        weapon.definition.f = true;
        weapon.definition.height = static_cast<int>(rng() % 3);
        f.calc.mapWeapon = &weapon;
        Prepare(&f.calc, origin, 0, max, 0);
        oracle::Marks marks(m.cells.size(), static_cast<size_t>(f.world.RangeBucketCount()));
        oracle::ShapeWalk walk{m.cells, origin, max,
                               [&](int c) { return f.calc.TestShapeCell(f.world.GetCell(c)); }, marks};
        walk.Walk(origin, 0, -1);
        f.calc.WalkShape(origin, max);
        for (size_t i = 0; i < m.cells.size(); ++i) {
            const CCellMarks* ov = &f.world.GetCell(static_cast<int>(i))->marks;
            ASSERT_EQ(ov->shapeDistance, marks.shapeDistance[i]) << round << " cell " << i;
            ASSERT_EQ(ov->shapeDirA, marks.shapeDirA[i]) << round << " cell " << i;
            ASSERT_EQ(ov->heightDiff, marks.heightDiff[i]) << round << " cell " << i;
            // Each cell is marked from the diamond once.
            ASSERT_EQ(ov->shapeDirB, -2);
        }
        ASSERT_EQ(BucketSet(f.world, true), OracleBucketSet(marks, true)) << round;
        ExpectBucketsOrdered(f.world, true);
    }
}

struct LineCase {
    int width;
    int lines;           // lines marked upward from the unit
    int sideStart;       // distance of the first cell of a side line, 0 when none
};

// A LINE map weapon reaching max cells along each line and height high.
void MakeLineWeapon(CWeapon* weapon, int max, int height)
{
    weapon->definition.f = true;
    weapon->definition.fieldShape = map_weapon_shape::LINE;
    weapon->definition.allRangeMax = max;
    weapon->definition.height = height;
}

TEST(FourLines, BandWidths)
{
    for (const LineCase& c : {LineCase{1, 1, 0}, LineCase{3, 3, 2}, LineCase{4, 3, 2}}) {
        Flooded f;
        BuildMap(&f.world, test::Grid(7, 7));
        CWeapon weapon;
        MakeLineWeapon(&weapon, 3, 5);
        weapon.definition.allRangeMin = c.width;
        f.calc.mapWeapon = &weapon;
        Prepare(&f.calc, 24, 0, 3, 0);  // the centre
        f.calc.MarkWeaponRange(24);
        // Upward column x = 3, and its side columns.
        EXPECT_EQ(DrawnCell(f.world, 17)->Model().marks.shapeDistance, 1);
        EXPECT_EQ(DrawnCell(f.world, 3)->Model().marks.shapeDistance, 3);
        // One cell left of the upward line and one up: the first cell of a side line.
        const CCellMarks* beside = &f.world.GetCell(16)->marks;
        if (c.sideStart == 0) {
            EXPECT_EQ(beside->shapeDistance, -1) << c.width;
            EXPECT_EQ(DrawnCell(f.world, 9)->Model().marks.shapeDistance, -1) << c.width;
        } else {
            EXPECT_EQ(beside->shapeDistance, c.sideStart) << c.width;
            EXPECT_EQ(DrawnCell(f.world, 9)->Model().marks.shapeDistance, 3) << c.width;
            // Covered by the upward and the leftward bands: directions of both, an entry for each.
            EXPECT_EQ(beside->shapeDirA, 0);
            EXPECT_EQ(beside->shapeDirB, 1);
            int entries = 0;
            for (const RangeEntry& e : f.world.rangeBuckets[1])
                entries += e.cell == 16 ? 1 : 0;
            EXPECT_EQ(entries, 2);
            // Two cells to the side lie outside a band three lines wide.
            EXPECT_EQ(DrawnCell(f.world, 8)->Model().marks.shapeDistance, -1) << c.width;
        }
        (void)c.lines;
    }
}

// Links need not make a square grid: here the cell three steps up is also the one to the left.
// The upward line marks it at 3, the leftward line at 1, and its entry moves from bucket 2 to
// bucket 0 with it; the directions of both lines stay.
TEST(FourLines, ACellALaterLineReachesNearerLeavesItsFartherBucket)
{
    Flooded f;
    std::vector<oracle::Cell> cells(4);
    cells[0].links[0] = 1;
    cells[1].links[0] = 2;
    cells[2].links[0] = 3;
    cells[0].links[1] = 3;
    BuildMap(&f.world, cells);
    CWeapon weapon;
    MakeLineWeapon(&weapon, 3, 5);
    weapon.definition.allRangeMin = 1;
    f.calc.mapWeapon = &weapon;
    Prepare(&f.calc, 0, 0, 3, 0);
    f.calc.MarkWeaponRange(0);
    const CCellMarks& marks = f.world.GetCell(3)->marks;
    EXPECT_EQ(marks.shapeDistance, 1);
    EXPECT_EQ(marks.shapeDirA, 0);
    EXPECT_EQ(marks.shapeDirB, 1);
    EXPECT_EQ(BucketSet(f.world, true), (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {0, 3}}));
}

TEST(FourLines, TooHighCellLeavesAGap)
{
    Flooded f;
    auto cells = test::Line(5);
    cells[2].height = 9;
    BuildMap(&f.world, cells);
    CWeapon weapon;
    MakeLineWeapon(&weapon, 4, 1);
    f.calc.mapWeapon = &weapon;
    Prepare(&f.calc, 0, 0, 4, 0);
    f.calc.MarkWeaponRange(0);
    EXPECT_EQ(DrawnCell(f.world, 1)->Model().marks.shapeDistance, 1);
    EXPECT_EQ(DrawnCell(f.world, 2)->Model().marks.shapeDistance, -1);
    EXPECT_EQ(DrawnCell(f.world, 3)->Model().marks.shapeDistance, 3);
    EXPECT_EQ(DrawnCell(f.world, 3)->Model().marks.shapeDirA, 3);
}

} // namespace
} // namespace VDR
