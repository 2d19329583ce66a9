// The adventure scene's frames on the sample game, played headless with Ctrl held (one input
// wait passes a frame, so most frames show a new message): the cost of a frame that shows a
// new message (update, draw and present into memory) as a share of the 33 ms frame; the goal
// is below 10 %. The sample game's own watch-house scene runs beside a generated scene of 200
// three-line messages that replaces it in a copy of the sample game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "game/app/adv_scene.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"

namespace {

using namespace VDR;
using Clock = std::chrono::steady_clock;

constexpr int kCtrlKey = 29;

bool g_generatedFolderMade = false;

// A copy of the sample game whose first adventure step is a generated scene of three-line
// messages, each waiting for input.
const std::string& GeneratedGameFolder()
{
    static const std::string folder = [] {
        std::filesystem::path to =
            std::filesystem::temp_directory_path() / ("vdr_adventure_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(to);
        std::filesystem::copy(SampleGameFolder(), to, std::filesystem::copy_options::recursive);
        std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<adv>\r\n<backdef src=\"data1/adv/back.xml\"/>\r\n"
                        "<main>\r\n  <back id=\"WATCH_HOUSE\"/>\r\n"
                        "  <state side=\"LEFT\" ctrl=\"VISIBLE\" flag=\"true\"/>\r\n"
                        "  <state side=\"RIGHT\" ctrl=\"VISIBLE\" flag=\"true\"/>\r\n";
        for (int m = 0; m < 200; ++m) {
            const char* side = m % 2 ? "RIGHT" : "LEFT";
            const char* chara = m % 2 ? "FACE_MIRETH" : "FACE_DOVAN";
            t += std::string("  <msg side=\"") + side + "\" chara=\"" + chara + "\" face=\"NORMAL\">" +
                 vdr_bench::ThreeLineMessage(m) + "</msg>\r\n  <wait kind=\"INPUT\"/>\r\n";
        }
        t += "</main>\r\n</adv>\r\n";
        std::ofstream(to / "adv" / "01_watchhouse.txt", std::ios::binary) << t;
        g_generatedFolderMade = true;
        return to.string();
    }();
    return folder;
}

struct AdventureFrames {
    std::vector<double> message; // frames in which a new message came on screen, in ms
    std::vector<double> other;   // the adventure's other frames
};

// Plays from the title into the first adventure step and through it with Ctrl held.
AdventureFrames PlayAdventure(const std::string& folder)
{
    enum Stage { kWaitTitle, kWaitHero, kAdventure };
    Stage stage = kWaitTitle;
    AdventureFrames out;
    std::size_t shown = 0;
    bool holding = false;
    Clock::time_point last = Clock::now();
    CHeadlessPlayer player;
    player.maxFrames = 20000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        switch (stage) {
        case kWaitTitle:
            if (test::ReadyForPlayer(root, kSceneTitle)) {
                p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
                stage = kWaitHero;
            }
            break;
        case kWaitHero:
            if (test::ReadyForPlayer(root, kSceneHeroSelect)) {
                p.Click(frame + 1, 400, 416);
                stage = kAdventure;
            }
            break;
        case kAdventure: {
            auto* scene = test::TopSceneAs<CAdvScene>(root);
            if (!scene)
                return holding; // the adventure is over once it has begun
            if (!holding) {
                holding = true;
                p.At(frame + 1, [](platform::FakeWindowSystem& w) { w.keys[kCtrlKey] = 0x80; });
                shown = scene->GetContext().history.size();
                break;
            }
            const std::size_t now = scene->GetContext().history.size();
            (now > shown ? out.message : out.other).push_back(ms);
            shown = now;
            break;
        }
        }
        return false;
    };
    player.Run(folder);
    return out;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RunAdventure(benchmark::State& state, const std::string& folder, std::size_t minMessages)
{
    if (!std::filesystem::exists(SampleGameFolder() / "adv" / "01_watchhouse.txt")) {
        state.SkipWithError("no sample game");
        return;
    }
    for (auto _ : state) {
        AdventureFrames frames = PlayAdventure(folder);
        if (frames.message.size() < minMessages) {
            state.SkipWithError("the adventure did not show its messages");
            return;
        }
        const double median = Median(frames.message);
        const double slowest = *std::max_element(frames.message.begin(), frames.message.end());
        state.SetIterationTime(median / 1000.0);
        state.counters["messages"] = static_cast<double>(frames.message.size());
        state.counters["message_frame_ms"] = median;
        state.counters["slowest_message_frame_ms"] = slowest;
        state.counters["other_frame_ms"] = Median(frames.other);
        state.counters["share_of_33ms_percent"] = median / (1000.0 / 30.0) * 100.0;
    }
}

void BM_SampleAdventure(benchmark::State& state) { RunAdventure(state, SampleGameFolder().string(), 4); }
void BM_GeneratedThreeLineMessages(benchmark::State& state) { RunAdventure(state, GeneratedGameFolder(), 200); }

void Repeated(benchmark::internal::Benchmark* b)
{
    vdr_bench::Spread(b);
    b->Repetitions(vdr_bench::Counts(5))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SampleAdventure)->Apply(Repeated);
BENCHMARK(BM_GeneratedThreeLineMessages)->Apply(Repeated);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_generatedFolderMade)
        std::filesystem::remove_all(GeneratedGameFolder());
    return 0;
}
