// The title scene's cost per frame (update, draw and present into memory) on the sample game,
// as a share of the 33 ms frame at 30 frames a second; the goal is below 5 %.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_spread.h"
#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_stack.h"
#include "tests/game/app/headless_player.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path DemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

void BM_TitleFrame(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VDR::CHeadlessPlayer player;
        std::vector<double> times;
        Clock::time_point last;
        int readyAt = -1;
        player.watch = [&](VDR::CHeadlessPlayer&, VDR::CGameMain& root, int frame) {
            Clock::time_point now = Clock::now();
            bool ready = root.GetSceneControl() && root.GetSceneControl()->TopSceneId() == VDR::kSceneTitle &&
                         root.GetInput() && root.GetInput()->IsCursorVisible() && root.IsFadeIdle();
            if (ready && readyAt < 0)
                readyAt = frame;
            else if (readyAt >= 0)
                times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            return readyAt >= 0 && static_cast<int>(times.size()) >= frames;
        };
        player.Run(DemoFolder().string());
        double total = 0;
        for (double t : times)
            total += t;
        double perFrame = times.empty() ? 0 : total / static_cast<double>(times.size());
        state.SetIterationTime(perFrame / 1000.0);
        state.counters["ms_per_frame"] = perFrame;
        state.counters["share_of_33ms_percent"] = perFrame / (1000.0 / 30.0) * 100.0;
    }
}
BENCHMARK(BM_TitleFrame)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vdr_bench::Counts(3));

} // namespace

BENCHMARK_MAIN();
