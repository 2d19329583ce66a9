// The title scene's cost per frame (update, draw and present into memory) on the sample game,
// as a share of the 33 ms frame at 30 frames a second; the goal is below 5 %. Timed twice: the
// title left alone (a still screen: nothing changes, so nothing is drawn again), and with the
// pointer going from one menu button to the next every frame (each frame lights one button and
// puts out the other, so the menu is drawn and presented every frame); each play is a
// repetition, given as the median with the fastest and the slowest. Beside them the title's
// arrival: the frame it is made in (no frame over 33 ms) and the frames of its fade-in,
// which carry what is read ahead for the screens its menu opens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// The first two menu buttons of the sample title (its menu panel stands at 220,236; the buttons
// are 38 pixels apart).
constexpr int kMenuX = 260;
constexpr int kNewGameY = 250;
constexpr int kLoadY = 288;

void BM_TitleFrame(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const bool hover = state.range(1) != 0;
    for (auto _ : state) {
        VDR::CHeadlessPlayer player;
        player.savePictures = false;
        std::vector<double> times;
        Clock::time_point last;
        int readyAt = -1;
        // The pictures presented by the last two timed frames (copied outside the timing).
        std::vector<std::uint8_t> lastButOne, lastOne;
        player.watch = [&](VDR::CHeadlessPlayer& p, VDR::CGameMain& root, int frame) {
            Clock::time_point now = Clock::now();
            bool ready = root.GetSceneControl() && root.GetSceneControl()->TopSceneId() == VDR::kSceneTitle &&
                         root.GetInput() && root.GetInput()->IsCursorVisible() && root.IsFadeIdle();
            if (ready && readyAt < 0) {
                readyAt = frame;
                for (int i = 1; hover && i <= frames + 1; ++i)
                    player.MoveTo(frame + i, kMenuX, i % 2 ? kNewGameY : kLoadY);
            } else if (readyAt >= 0) {
                times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            }
            const int timed = static_cast<int>(times.size());
            if (readyAt >= 0 && timed >= frames - 1) {
                (timed == frames - 1 ? lastButOne : lastOne) = p.LastFrame().bytes;
                now = Clock::now();
            }
            last = now;
            return readyAt >= 0 && timed >= frames;
        };
        player.Run(DemoFolder().string());
        const bool drawn = !lastOne.empty() && lastOne != lastButOne;
        if (hover && !drawn) {
            state.SkipWithError("the pointer's moves changed no picture: the frames timed a still title");
            return;
        }
        double total = 0;
        for (double t : times)
            total += t;
        double perFrame = times.empty() ? 0 : total / static_cast<double>(times.size());
        state.SetIterationTime(perFrame / 1000.0);
        state.counters["ms_per_frame"] = perFrame;
        state.counters["share_of_33ms_percent"] = perFrame / (1000.0 / 30.0) * 100.0;
        state.counters["last_frames_differ"] = drawn ? 1 : 0;
    }
}
BENCHMARK(BM_TitleFrame)
    ->ArgNames({"frames", "hover"})
    ->Args({300, 0})
    ->Args({300, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(vdr_bench::Spread);

// Wall clock of the title's arrival frame (the one that makes the scene) and of the frames of its
// fade-in, up to the frame the title waits for the player in, each play from the start; the
// repetitions give each figure's median with the fastest and the slowest.
void BM_TitleLoad(benchmark::State& state)
{
    for (auto _ : state) {
        VDR::CHeadlessPlayer player;
        player.savePictures = false;
        double arrival = -1;
        std::vector<double> fadeIn;
        Clock::time_point last = Clock::now();
        player.watch = [&](VDR::CHeadlessPlayer&, VDR::CGameMain& root, int) {
            const Clock::time_point now = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            last = now;
            const bool title = root.GetSceneControl() && root.GetSceneControl()->TopSceneId() == VDR::kSceneTitle;
            if (!title)
                return arrival >= 0;  // the title left: nothing more to time
            if (arrival < 0) {
                arrival = ms;
                return false;
            }
            fadeIn.push_back(ms);
            return root.GetInput() && root.GetInput()->IsCursorVisible() && root.IsFadeIdle();
        };
        player.Run(DemoFolder().string());
        if (arrival < 0 || fadeIn.empty()) {
            state.SkipWithError("the title never came or never waited for the player");
            return;
        }
        double total = 0;
        for (double t : fadeIn)
            total += t;
        state.SetIterationTime(arrival / 1000.0);
        state.counters["arrival_ms"] = arrival;
        state.counters["fade_in_frames"] = static_cast<double>(fadeIn.size());
        state.counters["fade_in_mean_ms"] = total / static_cast<double>(fadeIn.size());
        state.counters["fade_in_max_ms"] = *std::max_element(fadeIn.begin(), fadeIn.end());
    }
}
BENCHMARK(BM_TitleLoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
