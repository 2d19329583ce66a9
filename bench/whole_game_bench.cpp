// The sample game as its first player meets it, played by the tests' drivers into the headless
// player's memory presenter: every frame timed by the game thread's CPU time and filed under the
// scene type on top after it. Reported per scene type, median with min and max over 5
// repetitions: the busiest steady frame (with the map state on top for map frames) and the
// busiest arrival frame apart. A scene's arrival, each time it comes on top, is its first frame
// (which loads it) and every frame after that its opening fade still hides (the screen dark or
// a fade running at the frame's end); its steady frames start with the first that shows it.
// A map with no opening fade arrives in one frame; the boot is the time until the boot scene hands over. Goals on one core (run under
// taskset -c 0): every steady frame under 5 % of the 33 ms frame, no frame at all over 33 ms,
// the boot under 200 ms. The frames over a goal are listed with their scene and state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_spread.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/overlay_manager.h"
#include "game/map/slg_scene.h"
#include "platform/audio_output.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/mill_map_driver.h"
#include "tests/game/app/story_walk.h"

namespace {

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

constexpr double kFrameMs = 1000.0 / 30.0;
constexpr double kSteadyGoalMs = kFrameMs * 0.05;
// Steady frames over this are listed: the goal, or VDR_BENCH_SLOW_MS to find what to profile.
double ListFromMs()
{
    static const double from = std::getenv("VDR_BENCH_SLOW_MS") ? std::atof(std::getenv("VDR_BENCH_SLOW_MS")) : kSteadyGoalMs;
    return from;
}

// Whether the screen ends the frame hidden: dark, or a fade running.
bool ScreenHidden(VDR::CGameMain& root)
{
    VDR::COverlayManager* overlay = root.GetOverlay();
    return overlay && (!overlay->IsFadeIdle() || overlay->Fade().IsVisible());
}

std::filesystem::path WholeGameDemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

struct SceneTimes {
    double busiestMs = 0;
    int busiestState = -1;
    double busiestArrivalMs = 0;
    int busiestArrivalState = -1;
    int arrivals = 0;
    int frames = 0;
};

// A frame over its goal: a steady frame over 5 % of the frame, an arrival frame over the frame.
struct SlowFrame {
    int frame = 0;
    int scene = -1;
    int state = -1;
    bool arrival = false;
    double ms = 0;
    double endedAt = 0;  // the monotonic clock's seconds at the frame's end, to find it in a profile
};

struct PlayTimes {
    std::map<int, SceneTimes> scenes;
    std::vector<SlowFrame> slowFrames;
    double bootMs = 0;  // the application thread's time until the boot scene hands over
    bool finished = false;
};

// Files frame times under the scene on top; a scene that was not on top the frame before is
// being set up.
class CSceneFrameProfile {
public:
    explicit CSceneFrameProfile(PlayTimes& times) : m_times(times) {}

    void Frame(VDR::CGameMain& root, int frame, double ms)
    {
        const int top = VDR::test::TopSceneId(root);
        if (m_booting) {
            m_times.bootMs += ms;
            if (top == VDR::kSceneBoot || top < 0)
                return;
            m_booting = false;
        }
        SceneTimes& scene = m_times.scenes[top];
        ++scene.frames;
        const bool arrived = top != m_lastTop;
        if (arrived)
            ++scene.arrivals;
        const bool arrival = arrived || (m_arriving && ScreenHidden(root));
        m_arriving = arrival;
        int state = -1;
        if (top == VDR::kSceneMapBattle)
            if (auto* map = VDR::test::TopSceneAs<VDR::CSlgScene>(root))
                state = VDR::test::TopMapStateId(*map);
        if (arrival && ms > scene.busiestArrivalMs) {
            scene.busiestArrivalMs = ms;
            scene.busiestArrivalState = state;
        } else if (!arrival && ms > scene.busiestMs) {
            scene.busiestMs = ms;
            scene.busiestState = state;
        }
        if (ms > (arrival ? kFrameMs : ListFromMs()))
            m_times.slowFrames.push_back({frame, top, state, arrival, ms, MonotonicSeconds()});
        m_lastTop = top;
    }

private:
    PlayTimes& m_times;
    bool m_booting = true;
    int m_lastTop = -1;
    bool m_arriving = false;  // no frame since the scene came on top has shown it
};

const char* SceneName(int type)
{
    switch (type) {
    case VDR::kSceneLogo: return "logo";
    case VDR::kSceneTitle: return "title";
    case VDR::kSceneHeroSelect: return "hero";
    case VDR::kSceneSaveLoad: return "saveload";
    case VDR::kSceneScenarioRunner: return "runner";
    case VDR::kSceneAdventure: return "adventure";
    case VDR::kSceneMapBattle: return "map";
    case VDR::kSceneIntermission: return "intermission";
    case VDR::kSceneBattleDemo: return "animation";
    case VDR::kSceneEnding: return "ending";
    case VDR::kSceneMainPanel: return "panel";
    case VDR::kSceneNotice: return "notice";
    case VDR::kSceneCharaDict: return "charadict";
    case VDR::kSceneSoundDict: return "soundroom";
    case VDR::kSceneHandover: return "handover";
    default: return "other";
    }
}

// The title's menu of a cleared game (demo/ layout): six plates from y 211.
int ClearedTitleMenuY(int row) { return 211 + 38 * row + 16; }
constexpr int kCharaDictRow = 3, kSoundDictRow = 4;

// The heroine's or the hero's first play through the sample game in one sitting: NEW GAME,
// chapter 1 won, the intermission's purchases and SAVE, NEXTSTAGE into chapter 2, the mill won
// with the mortar and an animated exchange, the closing, the ending (not saved), the notice,
// then both dictionaries from the title of the cleared game (in the character dictionary every
// character's page in turn).
PlayTimes PlayPathA()
{
    PlayTimes times;
    CSceneFrameProfile profile(times);
    VDR::CHeadlessPlayer player;
    // Pictures the drivers ask for would be encoded inside the timed frame.
    player.savePictures = false;
    // A frame's loading budget is measured as on a device.
    player.realWorkClock = true;
    VDR::test::CChapterOneOpening opening(0);
    VDR::test::CChapterOneDriver chapterOne(VDR::test::CChapterOneDriver::Play::kToWin);
    VDR::test::CIntermissionUpgradeDriver upgrades("PLAYER_DOVAN", "COUNTER", "OTSU");
    VDR::test::CMillMapDriver::Options millOptions;
    millOptions.useMapWeapon = true;
    millOptions.animatedExchanges = true;
    VDR::test::CMillMapDriver mill(millOptions);
    VDR::test::CStoryWalk walk;
    // The mill's driver also watches the frames after the map (it reads the victory from the
    // map's scene giving way), so it is called from the map's first frame until it is done.
    bool millStarted = false, millDone = false;
    walk.onMap = [&](VDR::CHeadlessPlayer&, VDR::CGameMain&, int) { millStarted = true; };
    enum Stage { kOpening, kChapterOne, kUpgrades, kStory, kCharaDict, kSoundRoom, kDone };
    Stage stage = kOpening;
    int stageFrom = 0;
    // The character dictionary's steps: 0 the first chip, then the page turns, then the list.
    constexpr int kCharaPageTurns = 9;
    int charaStep = 0, charaAt = 0;
    bool backAsked = false;
    player.seed = 20261214;
    player.maxFrames = 120000;
    // The game runs on an application thread of its own: its first frame counts the thread's
    // whole time so far (the root's set-up and the boot scene's first frame).
    double cpuStart = 0;
    player.watch = [&](VDR::CHeadlessPlayer& p, VDR::CGameMain& root, int frame) {
        profile.Frame(root, frame, ThreadCpuMs() - cpuStart);
        const int top = VDR::test::TopSceneId(root);
        switch (stage) {
        case kOpening:
            if (opening.Step(p, root, frame))
                stage = kChapterOne;
            break;
        case kChapterOne:
            if (top == VDR::kSceneMapBattle)
                chapterOne.Step(p, root, frame);
            else if (top == VDR::kSceneIntermission)
                stage = kUpgrades;
            break;
        case kUpgrades:
            if (upgrades.Step(p, root, frame) || !upgrades.Stuck().empty())
                stage = upgrades.Stuck().empty() ? kStory : kDone;
            break;
        case kStory:
            walk.Step(p, root, frame);
            if (millStarted && !millDone)
                millDone = mill.Step(p, root, frame);
            // The notice leads back to the title of a cleared game.
            if (!walk.notices.empty() && VDR::test::ReadyForPlayer(root, VDR::kSceneTitle)) {
                p.Click(frame + 1, VDR::kTitleMenuX, ClearedTitleMenuY(kCharaDictRow));
                stage = kCharaDict;
                stageFrom = frame;
            }
            break;
        case kCharaDict:
        case kSoundRoom: {
            // A while in each dictionary, then the right button back to the title. In the
            // character dictionary the first chip's page and every next character's page
            // (">") first, then back to the list.
            const int scene = stage == kCharaDict ? VDR::kSceneCharaDict : VDR::kSceneSoundDict;
            const bool ready = VDR::test::ReadyForPlayer(root, scene);
            if (stage == kCharaDict && ready && charaStep >= 0 && frame >= charaAt) {
                if (charaStep == 0)
                    p.Click(frame + 1, 44, 80);  // the first chip
                else if (charaStep <= kCharaPageTurns)
                    p.Click(frame + 1, 580, 450);  // ">": the next character
                else
                    p.Click(frame + 1, 320, 240, true);  // back to the list
                charaAt = frame + 20;
                if (++charaStep > kCharaPageTurns + 1) {
                    charaStep = -1;
                    stageFrom = frame - 200;
                }
            } else if ((stage != kCharaDict || charaStep < 0) && ready && frame - stageFrom >= 240 && !backAsked) {
                p.Click(frame + 1, 320, 240, true);
                backAsked = true;
            }
            if (frame - stageFrom > 240 && VDR::test::ReadyForPlayer(root, VDR::kSceneTitle)) {
                if (stage == kCharaDict) {
                    p.Click(frame + 1, VDR::kTitleMenuX, ClearedTitleMenuY(kSoundDictRow));
                    stage = kSoundRoom;
                    stageFrom = frame;
                    backAsked = false;
                } else {
                    times.finished = mill.Report().won && walk.endings == 1;
                    stage = kDone;
                }
            } else if (top != scene && frame - stageFrom > 2000) {
                stage = kDone; // the dictionary never came
            }
            break;
        }
        case kDone:
            break;
        }
        // The sound plays out as on a device (states that wait for a sound go on).
        if (platform::ManualAudioOutput* output = platform::ManualAudioOutput::Active()) {
            constexpr int kFrameSamples = platform::kAudioRate / 60;
            static std::vector<float> mixed(kFrameSamples * platform::kAudioChannels);
            output->Render(mixed.data(), kFrameSamples);
        }
        cpuStart = ThreadCpuMs();
        return stage == kDone;
    };
    player.Run(WholeGameDemoFolder().string());
    if (!times.finished)
        std::fprintf(stderr, "the play stopped: %s; %s\n", walk.Describe().c_str(), mill.Describe().c_str());
    return times;
}

void BM_WholeGamePathA(benchmark::State& state)
{
    static int repetition = 0;
    ++repetition;
    for (auto _ : state) {
        const PlayTimes times = PlayPathA();
        if (!times.finished) {
            state.SkipWithError("the path did not reach its end");
            return;
        }
        double busiest = 0;
        for (const auto& [type, scene] : times.scenes) {
            const std::string name = SceneName(type);
            busiest = std::max(busiest, scene.busiestMs);
            state.counters[name + "_steady_ms"] = scene.busiestMs;
            state.counters[name + "_arrival_ms"] = scene.busiestArrivalMs;
            if (type == VDR::kSceneMapBattle) {
                state.counters[name + "_steady_state"] = scene.busiestState;
                state.counters[name + "_arrival_state"] = scene.busiestArrivalState;
            }
            state.counters[name + "_frames"] = scene.frames;
        }
        state.counters["boot_ms"] = times.bootMs;
        state.counters["busiest_steady_share_of_33ms_percent"] = busiest / kFrameMs * 100.0;
        state.counters["steady_goal_ms"] = kSteadyGoalMs;
        state.counters["frames_over_goal"] = static_cast<double>(
            std::count_if(times.slowFrames.begin(), times.slowFrames.end(),
                          [](const SlowFrame& slow) { return slow.ms > (slow.arrival ? kFrameMs : kSteadyGoalMs); }));
        for (const SlowFrame& slow : times.slowFrames) {
            const bool overGoal = slow.ms > (slow.arrival ? kFrameMs : kSteadyGoalMs);
            std::fprintf(stderr, "repetition %d: frame %d over %s: %.2f ms, %s %s, state %d, ended at %.6f s (monotonic)\n",
                         repetition, slow.frame, overGoal ? "the goal" : "VDR_BENCH_SLOW_MS", slow.ms,
                         SceneName(slow.scene), slow.arrival ? "arrival" : "steady", slow.state, slow.endedAt);
        }
        state.SetIterationTime(busiest / 1000.0);
    }
}
BENCHMARK(BM_WholeGamePathA)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(vdr_bench::Counts(5))
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

} // namespace

BENCHMARK_MAIN();
