// Reach over a 30 x 30 grid with rolling heights and a dozen units of both sides: the flood,
// the route calculator and the shape walk for limits 4..14, beside the plain recursive walk
// for the limits it finishes in reasonable time. Target: 0.33 ms each at every limit.
//
// Growth: the flood and the route on maps of side 30 to 240 whose cells around the walk's
// origin look alike, so that a limit reaches the same cells on every side; the cost should
// follow what the walk reaches, not the map (goal: a limit-4 flood on 240 x 240 within 2 x its
// cost on 30 x 30). Each size's marks are checked against the 30 x 30 map's (a case whose walk
// reaches other cells, or gives them other costs, fails), and the table at the end gives each
// size's cost over the 30 x 30 map's, paired repetition by repetition. Beside it, the cost by
// the number of units around the origin on a 120 x 120 map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "game/map/view/map_view.h"
#include "game/map/rules/reach.h"
#include "bench/bench_growth.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/reach_oracle.h"

namespace {

using namespace VDR;

constexpr int kSide = 30;

std::vector<oracle::Cell> RollingGrid()
{
    std::vector<oracle::Cell> cells = test::Grid(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            cells[static_cast<size_t>(y * kSide + x)].height =
                static_cast<int>(std::lround(2.0 * std::sin(x * 0.5) + 2.0 * std::cos(y * 0.4)));
    }
    return cells;
}

struct Field {
    Field()
    {
        test::BuildMap(&world, RollingGrid());
        for (int i = 0; i < 12; ++i)
            test::PlaceUnit(&world, i + 1, i % 2, (i * 137 + 40) % (kSide * kSide));
        origin = world.FindUnit(1)->placement.cell;
    }
    CSlgWorld world;
    int origin;
};

// One walk from origin with a height limit of 2: the flood (range marks reset first) or the route
// (route marks cleared first).
void WalkOnce(CSlgWorld& world, int origin, bool route, int limit)
{
    auto walk = [&](auto& calc) {
        calc.originCell = origin;
        calc.originHeight = world.GetCell(origin)->terrain.height;
        calc.costLimit = limit;
        calc.heightLimit = 2;
        calc.Walk();
    };
    if (route) {
        world.ClearRouteMarks();
        CRouteCalc calc(&world);
        walk(calc);
        return;
    }
    world.ResetRangeMarks();
    world.SizeRangeBuckets(limit);
    CWeaponReachCalc calc(&world);
    walk(calc);
}

void Flood(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        WalkOnce(f.world, f.origin, false, limit);
        benchmark::DoNotOptimize(f.world.rangeBuckets.data());
    }
}
BENCHMARK(Flood)->DenseRange(4, 14, 2)->Unit(benchmark::kMicrosecond);

void Route(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        WalkOnce(f.world, f.origin, true, limit);
        benchmark::DoNotOptimize(f.world.markedCells.size());
    }
}
BENCHMARK(Route)->DenseRange(4, 14, 2)->Unit(benchmark::kMicrosecond);

void ShapeWalk(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    CWeapon weapon;
    weapon.definition.f = true;
    weapon.definition.height = 2;
    for (auto _ : state) {
        f.world.ResetRangeMarks();
        CWeaponReachCalc calc(&f.world);
        calc.originCell = f.origin;
        calc.originHeight = f.world.GetCell(f.origin)->terrain.height;
        calc.mapWeapon = &weapon;
        f.world.SizeRangeBuckets(limit);
        calc.WalkShape(f.origin, limit);
        benchmark::DoNotOptimize(f.world.rangeBuckets.data());
    }
}
BENCHMARK(ShapeWalk)->DenseRange(4, 14, 2)->Unit(benchmark::kMicrosecond);

// The plain walk, for comparison, as far as it finishes.
void RecursiveFlood(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    CWeaponReachCalc calc(&f.world);
    calc.originCell = f.origin;
    calc.originHeight = f.world.GetCell(f.origin)->terrain.height;
    calc.heightLimit = 2;
    std::vector<oracle::Cell> cells = RollingGrid();
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i].unitId = f.world.GetCell(static_cast<int>(i))->unitId;
    for (auto _ : state) {
        oracle::Marks marks(cells.size(), static_cast<size_t>(limit));
        oracle::Flood walk{cells, f.origin, limit, [&](int c) { return calc.TestCell(f.world.GetCell(c)); }, marks};
        walk.Walk(f.origin, 0, 0, 0, -1);
        benchmark::DoNotOptimize(marks.cost.data());
    }
}
BENCHMARK(RecursiveFlood)->DenseRange(4, 10, 2)->Unit(benchmark::kMicrosecond);

// --- growth ---

constexpr int kGrowthSides[] = {30, 60, 120, 240};
constexpr int kGrowthLimits[] = {4, 8, 14};
constexpr int kGrowthUnits[] = {12, 48, 192};
constexpr int kUnitsSide = 120;

// A side x side grid with the walk's origin in the middle: heights and units are placed by their
// offset from the origin, the same on every side. Units stand at pseudo-random offsets within
// 12 cells (both sides, every third out of play), the first `units` of a fixed sequence.
struct GrowthField {
    GrowthField(int side, int units) : side(side)
    {
        std::vector<oracle::Cell> cells = test::Grid(side, side);
        const int mid = side / 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                cells[static_cast<size_t>(y * side + x)].height = static_cast<int>(
                    std::lround(2.0 * std::sin((x - mid) * 0.5) + 2.0 * std::cos((y - mid) * 0.4)));
        test::BuildMap(&world, cells);
        origin = Cell(0, 0);
        std::uint32_t r = 12345;
        for (int i = 0; i < units; ++i) {
            r = r * 1103515245u + 12345u;
            const int dx = static_cast<int>((r >> 8) % 25) - 12;
            r = r * 1103515245u + 12345u;
            const int dy = static_cast<int>((r >> 8) % 25) - 12;
            const int cell = Cell(dx, dy);
            if (cell == origin || world.GetCell(cell)->unitId >= 0)
                continue;
            test::PlaceUnit(&world, i + 1, i % 2, cell, i % 3 == 2 ? unit_state::kDead : 0);
        }
    }
    int Cell(int dx, int dy) const { return (side / 2 + dy) * side + side / 2 + dx; }

    // What the last walk left, by offset from the origin: (dx, dy, cost, steps) or, for the
    // route, (dx, dy, route cost, 0).
    std::vector<std::tuple<int, int, int, int>> Marks(bool route) const
    {
        std::vector<std::tuple<int, int, int, int>> out;
        for (int i = 0; i < world.CellCount(); ++i) {
            const CCellMarks& m = world.GetCell(i)->marks;
            const int cost = route ? m.routeCost : m.cost;
            if (cost >= 0)
                out.emplace_back(i % side - side / 2, i / side - side / 2, cost, route ? 0 : m.steps);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    int side;
    CSlgWorld world;
    int origin = 0;
};

GrowthField& GrowthFieldOf(int side, int units)
{
    static std::map<std::pair<int, int>, std::unique_ptr<GrowthField>> fields;
    auto& f = fields[{side, units}];
    if (!f)
        f = std::make_unique<GrowthField>(side, units);
    return *f;
}

void WalkOnce(GrowthField& f, bool route, int limit) { WalkOnce(f.world, f.origin, route, limit); }

// The walk on a field, after its marks were checked against the reference field's.
void GrowthWalk(benchmark::State& state, bool route, int side, int units, int limit, int referenceSide)
{
    GrowthField& f = GrowthFieldOf(side, units);
    GrowthField& reference = GrowthFieldOf(referenceSide, units);
    WalkOnce(reference, route, limit);
    const auto expected = reference.Marks(route);
    WalkOnce(f, route, limit);
    if (f.Marks(route) != expected) {
        state.SkipWithError("the walk reaches other cells than on the reference map");
        return;
    }
    for (auto _ : state) {
        WalkOnce(f, route, limit);
        benchmark::DoNotOptimize(f.world.rangeBuckets.data());
    }
    state.counters["cells_reached"] = static_cast<double>(expected.size());
}

void RegisterGrowth()
{
    for (const bool route : {false, true}) {
        const std::string walk = route ? "Route" : "Flood";
        for (int limit : kGrowthLimits)
            for (int side : kGrowthSides)
                benchmark::RegisterBenchmark(
                    ("Growth/" + walk + "/limit:" + std::to_string(limit) + "/side:" + std::to_string(side)).c_str(),
                    [=](benchmark::State& st) { GrowthWalk(st, route, side, 12, limit, kGrowthSides[0]); })
                    ->Unit(benchmark::kMicrosecond);
        for (int units : kGrowthUnits)
            benchmark::RegisterBenchmark(("Units/" + walk + "/limit:8/units:" + std::to_string(units)).c_str(),
                                         [=](benchmark::State& st) { GrowthWalk(st, route, kUnitsSide, units, 8, kUnitsSide); })
                ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterGrowth();
    vdr_bench::CGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ncost on a side x side map over the cost on 30 x 30, same limit (CPU time in us, every repetition)\n");
    std::printf("  walk  limit  side %s\n", vdr_bench::CGrowthReporter::Columns());
    for (const char* walk : {"Flood", "Route"}) {
        for (int limit : kGrowthLimits) {
            const std::string prefix = std::string("Growth/") + walk + "/limit:" + std::to_string(limit) + "/side:";
            for (int side : kGrowthSides) {
                char label[64];
                std::snprintf(label, sizeof label, "  %-5s %5d %5d", walk, limit, side);
                reporter.PrintRow(label, prefix + std::to_string(side), prefix + std::to_string(kGrowthSides[0]));
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
