// The computer's thinking on a 40 x 40 field: 20 enemies of mixed strategies (NORMAL, EVAL,
// FIELD with a map weapon) against 12 units. Each Think is one frame's work of the AI phase;
// the phase-start upkeep runs once per phase. Target: the slowest Think within 20 % of a 33 ms
// frame, and all Think calls of a phase together within one frame.
//
// Growth: the same 40 x 40 field in the corner of maps of side 40 to 320 (the cells beyond it
// linked among themselves, not to it, so every decision is the same): one phase's Think calls
// per map, each map's decisions checked against the 40 x 40 map's, and the table at the end
// gives each side's cost over the 40 x 40 map's, paired repetition by repetition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_growth.h"
#include "tests/game/map/battle_fixture.h"

namespace {

using namespace VDR;

constexpr int kSide = 40;

struct Field {
    // The 40 x 40 field in the corner of a side x side map; the cells beyond it are linked among
    // themselves only.
    explicit Field(int side = kSide)
    {
        world.services = &services;
        world.InitVariables();
        test::InstallBattleStates(services);
        std::vector<oracle::Cell> cells = test::Grid(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                oracle::Cell& c = cells[static_cast<size_t>(y * side + x)];
                c.height = static_cast<int>(std::lround(1.5 * std::sin(x * 0.4) + 1.5 * std::cos(y * 0.3)));
                const bool inside = x < kSide && y < kSide;
                for (int& link : c.links) {
                    const int lx = link % side, ly = link / side;
                    if (link >= 0 && inside != (lx < kSide && ly < kSide))
                        link = -1;
                }
            }
        test::BuildMap(&world, cells);
        auto at = [side](int x, int y) { return y * side + x; };
        for (int i = 0; i < 12; ++i)
            test::AddFighter(world, i + 1, 0, at((i % 4) * 3 + 2, 2 + i / 4 * 3), 100, 30, ai_type::PLAYER);
        for (int i = 0; i < 20; ++i) {
            const int cell = at(kSide - 3 - (i % 5) * 2, 3 + (i / 5) * 8);
            const int id = 100 + i;
            CMapUnit* unit = nullptr;
            switch (i % 3) {
            case 0: unit = test::AddFighter(world, id, 1, cell, 100, 30, ai_type::NORMAL); break;
            case 1:
                unit = test::AddFighter(world, id, 1, cell, 100, 30, ai_type::NORMAL_EVAL, {0, 0, -1, 1, 0, 1});
                break;
            default: {
                unit = test::AddFighter(world, id, 1, cell, 100, 30, ai_type::FIELD_PARAM, {0, 0, -1, 3}, 3);
                auto w = CreateWeapon(weapon_kind::MAGIC);
                w->definition.kind = weapon_kind::MAGIC;
                w->definition.f = 1;
                w->definition.fieldShape = map_weapon_shape::LINE;
                w->definition.allRangeMin = 1;
                w->definition.allRangeMax = 5;
                w->definition.coreRangeMax = 5;
                w->definition.height = 3;
                world.AddWeapon(5000 + i, std::move(w));
                unit->status.weaponIds.push_back(5000 + i);
                break;
            }
            }
        }
        world.SetVariable(world_var::kPhaseSide, 1);
    }
    CSlgWorld world;
    test::CRecordingMapServices services;
};

void BM_Think(benchmark::State& state)
{
    Field field;
    const int id = 100 + static_cast<int>(state.range(0));
    CMapUnit* unit = field.world.FindUnit(id);
    auto* ai = static_cast<CAiStrategyBase*>(unit->ai.get());
    for (auto _ : state) {
        ai->Think(unit, field.world);
        field.world.ClearRouteMarks();
        benchmark::DoNotOptimize(ai->destination);
    }
}
BENCHMARK(BM_Think)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Every enemy thinks once, as in one phase; reports the slowest single Think, in wall time and
// in the thread's CPU time (which a busy machine's preemption does not inflate).
void BM_PhaseThinks(benchmark::State& state)
{
    Field field;
    double slowest = 0;
    double slowestCpu = 0;
    // What the phase decided (target, weapon, destination of each enemy), summed as one figure
    // so that a change that keeps the time but changes a choice shows.
    double decisions = 0;
    bool first = true;
    for (auto _ : state) {
        for (int id : field.world.enemyIds) {
            CMapUnit* unit = field.world.FindUnit(id);
            auto* ai = static_cast<CAiStrategyBase*>(unit->ai.get());
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            ai->Think(unit, field.world);
            field.world.ClearRouteMarks();
            slowestCpu = std::max(slowestCpu, ThreadCpuMs() - c0);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (first)
                decisions += id * (ai->target * 7.0 + ai->weapon * 3.0 + ai->destination);
        }
        first = false;
    }
    state.counters["decisions"] = decisions;
    state.counters["slowest_think_ms"] = slowest;
    state.counters["slowest_think_cpu_ms"] = slowestCpu;
}
BENCHMARK(BM_PhaseThinks)->Unit(benchmark::kMillisecond);

void BM_PhaseStartUpkeep(benchmark::State& state)
{
    Field field;
    for (auto _ : state)
        field.world.StartSideUpkeep(1);
}
BENCHMARK(BM_PhaseStartUpkeep)->Unit(benchmark::kMicrosecond);

// --- growth ---

constexpr int kGrowthSides[] = {40, 80, 160, 320};

// One phase: every enemy thinks once; what each decided, in a list (x and y of its cell on the
// 40 x 40 field for the destination).
std::vector<int> ThinkPhase(Field& field, int side)
{
    std::vector<int> decisions;
    for (int id : field.world.enemyIds) {
        CMapUnit* unit = field.world.FindUnit(id);
        auto* ai = static_cast<CAiStrategyBase*>(unit->ai.get());
        ai->Think(unit, field.world);
        field.world.ClearRouteMarks();
        const int d = ai->destination;
        decisions.insert(decisions.end(), {ai->target, ai->weapon, d < 0 ? -1 : d % side, d < 0 ? -1 : d / side});
    }
    return decisions;
}

void BM_PhaseGrowth(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // Nothing moves while they think: each iteration is the phase again on the same field.
    static std::map<int, std::unique_ptr<Field>> fields;
    auto& field = fields[side];
    if (!field) {
        field = std::make_unique<Field>(side);
        Field reference;
        if (ThinkPhase(*field, side) != ThinkPhase(reference, kSide)) {
            state.SkipWithError("the computer decides otherwise than on the 40 x 40 map");
            return;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ThinkPhase(*field, side));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int side : kGrowthSides)
        benchmark::RegisterBenchmark("BM_PhaseGrowth", BM_PhaseGrowth)->Arg(side)->Unit(benchmark::kMillisecond);
    vdr_bench::CGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\none phase's Think calls on a side x side map over the same on 40 x 40 (CPU time in ms, every repetition)\n");
    std::printf("  side %s\n", vdr_bench::CGrowthReporter::Columns());
    for (int side : kGrowthSides) {
        char label[32];
        std::snprintf(label, sizeof label, "  %4d", side);
        reporter.PrintRow(label, "BM_PhaseGrowth/" + std::to_string(side), "BM_PhaseGrowth/" + std::to_string(kGrowthSides[0]));
    }
    benchmark::Shutdown();
    return 0;
}
