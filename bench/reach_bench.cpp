// Reach over a 30 x 30 grid with rolling heights and a dozen units of both sides: the flood,
// the route calculator and the shape walk for limits 4..14, beside the plain recursive walk
// for the limits it finishes in reasonable time. Target: 0.33 ms each at every limit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/map/view/map_view.h"
#include "game/map/rules/reach.h"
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

void Flood(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        f.world.ResetRangeMarks();
        CWeaponReachCalc calc(&f.world);
        calc.originCell = f.origin;
        calc.originHeight = f.world.GetCell(f.origin)->terrain.height;
        calc.costLimit = limit;
        calc.heightLimit = 2;
        f.world.SizeRangeBuckets(limit);
        calc.Walk();
        benchmark::DoNotOptimize(f.world.rangeBuckets.data());
    }
}
BENCHMARK(Flood)->DenseRange(4, 14, 2)->Unit(benchmark::kMicrosecond);

void Route(benchmark::State& state)
{
    Field f;
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        f.world.ClearRouteMarks();
        CRouteCalc route(&f.world);
        route.originCell = f.origin;
        route.originHeight = f.world.GetCell(f.origin)->terrain.height;
        route.costLimit = limit;
        route.heightLimit = 2;
        route.Walk();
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

} // namespace

BENCHMARK_MAIN();
