// Chapter 1's moor road won by the test driver from the fixed seed, every map frame timed:
// update, draw and present into the headless player's memory presenter. Each play runs in a
// fresh process (the program starts itself again, bench/fresh_play.h), as a player's first
// play starts: nothing left warm by an earlier play. Reported per play (one repetition each,
// --benchmark_repetitions, 5 by default): the busiest frame (and the map state on top when it
// ran), the median frame and the map's set-up frame (the first, which loads the map) apart;
// over the repetitions the median with the fastest and the slowest of each. The goal: the
// busiest frame under 10 % of the 33 ms frame (3.3 ms), on one core (run under taskset -c 0).
// The map's arrival (its set-up frame and the frames its opening fade hides) is reported apart
// as well, by its busiest frame, and whether it was over vdr_bench::kArrivalGoalMs of CPU
// (arrival_over_goal): reported, never judged. A repetition fails only when its play did not
// run or did not win the moor road.
// Frames are timed twice: by the game thread's CPU time (what the goal is read against: a
// shared machine's other work does not count) and by the wall clock (which also holds the time
// the thread waited for the core, for a worker of its own or for a lock).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/fresh_play.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/map/states/slg_scene.h"
#include "platform/audio_output.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path ChapterOneDemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

// The calling thread's CPU time in milliseconds.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The map frames of one play, as its process saw them.
struct MapFrameTimes {
    std::vector<double> ms;      // every map frame after the set-up frame (thread CPU time)
    std::vector<double> wallMs;  // the same frames by the wall clock
    std::vector<int> states;     // the map state on top after each of them
    std::vector<char> arrival;   // whether the map's opening fade still hid it after each of them
    double setUpMs = -1;         // the first frame with the map on top
    double setUpWallMs = -1;
    bool won = false;
};

// The goal for the busiest frame: 10 % of the 33 ms frame.
constexpr double kFrameGoalMs = 1000.0 / 30.0 / 10.0;

// VDR_BENCH_SLOW_FRAMES=1 lists every map frame over the goal with its state, to find what to
// profile; VDR_BENCH_SLOW_MS lists those over that many milliseconds instead (0: every frame).
bool ListSlowFrames()
{
    static const bool list = std::getenv("VDR_BENCH_SLOW_FRAMES") != nullptr || std::getenv("VDR_BENCH_SLOW_MS") != nullptr;
    return list;
}

double SlowFrameMs()
{
    static const double from = std::getenv("VDR_BENCH_SLOW_MS") ? std::atof(std::getenv("VDR_BENCH_SLOW_MS")) : kFrameGoalMs;
    return from;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One play from the title to the chapter's end. The time of a frame runs from the end of the
// watch after the frame before to the start of the watch after it: the game's own frame with
// its input, without the driver's thinking or the sound mixing (an audio thread's work in the
// game), which run inside the watch.
MapFrameTimes PlayChapterOne()
{
    MapFrameTimes times;
    VDR::CHeadlessPlayer player;
    // A frame's loading budget is measured as on a device.
    player.realWorkClock = true;
    VDR::test::CChapterOneOpening opening(0);
    VDR::test::CChapterOneDriver driver(VDR::test::CChapterOneDriver::Play::kToWin);
    bool inMap = false;
    Clock::time_point frameStart = Clock::now();
    double cpuStart = ThreadCpuMs();
    // The driver asks for a picture of the level-up page; encoded inside the timed frame it
    // would be counted as the battle result's.
    player.savePictures = false;
    player.seed = 20261214;
    player.maxFrames = 40000;
    // Filing a frame never grows the lists inside the frames that follow.
    times.ms.reserve(static_cast<std::size_t>(player.maxFrames));
    times.wallMs.reserve(static_cast<std::size_t>(player.maxFrames));
    times.states.reserve(static_cast<std::size_t>(player.maxFrames));
    times.arrival.reserve(static_cast<std::size_t>(player.maxFrames));
    player.watch = [&](VDR::CHeadlessPlayer& p, VDR::CGameMain& root, int frame) {
        const double ms = ThreadCpuMs() - cpuStart;
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        const int top = VDR::test::TopSceneId(root);
        bool done = false;
        if (top == VDR::kSceneMapBattle) {
            auto* scene = VDR::test::TopSceneAs<VDR::CSlgScene>(root);
            const int state = scene ? VDR::test::TopMapStateId(*scene) : -1;
            if (!inMap) {
                times.setUpMs = ms;
                times.setUpWallMs = wallMs;
            } else {
                times.ms.push_back(ms);
                times.wallMs.push_back(wallMs);
                times.states.push_back(state);
                times.arrival.push_back(scene && scene->InOpeningFade() ? 1 : 0);
                if (ListSlowFrames() && ms > SlowFrameMs())
                    std::fprintf(stderr, "slow map frame %d: %.2f ms (%.2f ms wall), state %d, ended at %.6f s (monotonic)\n",
                                 frame, ms, wallMs, state,
                                 std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
            }
            inMap = true;
            driver.Step(p, root, frame);
        } else if (inMap) {
            // The map has ended; a defeat would have shown the continue panel in the map.
            times.won = driver.ContinueAnswers() == 0;
            done = true;
        } else {
            opening.Step(p, root, frame);
        }
        // The sound plays out as on a device (the gains' page waits for its sound).
        if (platform::ManualAudioOutput* output = platform::ManualAudioOutput::Active()) {
            constexpr int kFrameSamples = platform::kAudioRate / 60;
            static std::vector<float> mixed(kFrameSamples * platform::kAudioChannels);
            output->Render(mixed.data(), kFrameSamples);
        }
        frameStart = Clock::now();
        cpuStart = ThreadCpuMs();
        return done;
    };
    player.Run(ChapterOneDemoFolder().string());
    return times;
}

// The play's process: one play, its frames written back once it has ended.
int PlayHere(int fd)
{
    std::FILE* out = fdopen(fd, "w");
    if (!out)
        return 1;
    const MapFrameTimes times = PlayChapterOne();
    std::fprintf(out, "S %.4f %.4f %d\n", times.setUpMs, times.setUpWallMs, times.won ? 1 : 0);
    for (std::size_t i = 0; i < times.ms.size(); ++i)
        std::fprintf(out, "F %.4f %.4f %d %d\n", times.ms[i], times.wallMs[i], times.states[i], times.arrival[i]);
    return std::fclose(out) == 0 ? 0 : 1;
}

// Reads a play's frames as its process wrote them; false when they are not all there.
bool ReadPlay(const std::string& results, MapFrameTimes& times)
{
    std::istringstream lines(results);
    std::string line;
    bool started = false;
    while (std::getline(lines, line)) {
        double ms = 0, wallMs = 0;
        int state = -1, arrival = 0;
        int won = 0;
        if (std::sscanf(line.c_str(), "S %lf %lf %d", &times.setUpMs, &times.setUpWallMs, &won) == 3) {
            times.won = won != 0;
            started = true;
        } else if (std::sscanf(line.c_str(), "F %lf %lf %d %d", &ms, &wallMs, &state, &arrival) == 4) {
            times.ms.push_back(ms);
            times.wallMs.push_back(wallMs);
            times.states.push_back(state);
            times.arrival.push_back(static_cast<char>(arrival));
        } else {
            return false;
        }
    }
    return started;
}

// The busiest of the frames and the map state after it.
std::pair<double, int> Busiest(const std::vector<double>& ms, const std::vector<int>& states)
{
    if (ms.empty())
        return {0, -1};
    const std::size_t at = static_cast<std::size_t>(std::max_element(ms.begin(), ms.end()) - ms.begin());
    return {ms[at], states[at]};
}

// One fresh play as the benchmark's process read it back: its frames, or why it has none.
struct PlayOutcome {
    MapFrameTimes times;
    std::string error;  // empty when the play ran and won the moor road
};

int g_plays = 5;

// Every play of the run, made before the first report, those that failed last.
const std::vector<PlayOutcome>& Plays()
{
    static const std::vector<PlayOutcome> plays = [] {
        std::vector<PlayOutcome> made(static_cast<std::size_t>(g_plays));
        for (PlayOutcome& play : made) {
            std::string results;
            if (&play == &made.front() && vdr_bench::FailFirstPlay())
                play.error = vdr_bench::kFirstPlayFailed;
            else if (vdr_bench::RunPlayProcess(results, play.error) != 0 || !ReadPlay(results, play.times))
                play.error = play.error.empty() ? "the play's process wrote no play" : play.error;
            else if (!play.times.won)
                play.error = "the driver did not win the moor road";
        }
        vdr_bench::PutFailedPlaysLast(made, [](const PlayOutcome& play) { return !play.error.empty(); });
        return made;
    }();
    return plays;
}

// One repetition per play.
void BM_ChapterOneMapFrames(benchmark::State& state)
{
    static std::size_t repetition = 0;
    const std::size_t index = repetition++;
    for (auto _ : state) {
        const std::vector<PlayOutcome>& plays = Plays();
        if (index >= plays.size() || !plays[index].error.empty()) {
            state.SkipWithError(index < plays.size() ? plays[index].error.c_str() : "the play did not run");
            return;
        }
        const MapFrameTimes& times = plays[index].times;
        const auto [busiestMs, busiestState] = Busiest(times.ms, times.states);
        const auto [busiestWallMs, busiestWallState] = Busiest(times.wallMs, times.states);
        state.SetIterationTime(busiestMs / 1000.0);
        state.counters["busiest_ms"] = busiestMs;
        state.counters["busiest_state"] = busiestState;
        state.counters["median_ms"] = Median(times.ms);
        state.counters["setup_ms"] = times.setUpMs;
        state.counters["setup_wall_ms"] = times.setUpWallMs;
        state.counters["map_frames"] = static_cast<double>(times.ms.size());
        state.counters["frames_over_3.3ms"] = static_cast<double>(
            std::count_if(times.ms.begin(), times.ms.end(), [](double ms) { return ms > kFrameGoalMs; }));
        state.counters["wall_busiest_ms"] = busiestWallMs;
        state.counters["wall_busiest_state"] = busiestWallState;
        state.counters["wall_median_ms"] = Median(times.wallMs);
        state.counters["busiest_share_of_33ms_percent"] = busiestMs / (1000.0 / 30.0) * 100.0;
        // The arrival: the set-up frame, then every frame the opening fade still hid.
        double arrivalMs = times.setUpMs;
        int arrivalState = -1;
        for (std::size_t i = 0; i < times.ms.size() && times.arrival[i]; ++i)
            if (times.ms[i] > arrivalMs) {
                arrivalMs = times.ms[i];
                arrivalState = times.states[i];
            }
        state.counters["arrival_ms"] = arrivalMs;
        state.counters["arrival_state"] = arrivalState;
        state.counters["arrival_goal_ms"] = vdr_bench::kArrivalGoalMs;
        // Reported, not judged: a frame's CPU time grows with the machine's other load.
        state.counters["arrival_over_goal"] = arrivalMs > vdr_bench::kArrivalGoalMs ? 1 : 0;
    }
}

} // namespace

// Run as a play's process, the program plays and writes its frames back; otherwise it is the
// benchmark, whose repetitions are fresh plays.
int main(int argc, char** argv)
{
    if (const int fd = vdr_bench::PlayResultsFd(argc, argv); fd >= 0)
        return PlayHere(fd);
    g_plays = vdr_bench::RequestedPlays(argc, argv, 5);
    benchmark::RegisterBenchmark("BM_ChapterOneMapFrames", BM_ChapterOneMapFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(g_plays)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
