// The sample game as its first player meets it, played by the tests' drivers into the headless
// player's memory presenter. Each play runs in a fresh process (the program starts itself again,
// bench/fresh_play.h): a player's first play starts with nothing warm, where a second play in
// the same process finds the sound bank, the fonts and the pools ready. Every frame is timed
// twice: by the game thread's CPU time, and by the wall clock around the frame, which also holds
// what the player waits for besides the game thread's own work (a worker such as the sound
// bank's load or the write queue taking the same core, a wait on a lock). Frames are filed
// under the scene type on top after them.
//
// Reported per scene type, over the fresh plays (one repetition each: median with min and max):
// the busiest steady frame (with the map state on top for map frames) and the busiest arrival
// frame, each by CPU time and by the wall clock; and, the same in every repetition, the busiest
// steady frame once each frame is taken at its best over the plays (frames matched by scene
// type, the scene's arrival and the steady frame's place after it): a figure that a busy
// machine's noise cannot raise. The further plays of each process (warm plays) are reported
// beside them the same way. A scene's arrival, each time it comes on top, is its first frame
// (which loads it) and every frame after that its opening fade still hides (the screen dark or
// a fade running at the frame's end); its steady frames start with the first that shows it.
// A map with no opening fade arrives in one frame; the boot is the time until the boot scene
// hands over. Goals on one core (run under taskset -c 0): every steady frame under 5 % of the
// 33 ms frame, no frame at all over 33 ms, the boot under 200 ms, and no arrival frame over
// 16 ms of CPU: a frame that needs more cannot keep 30 frames a second on a core it shares
// half-and-half with another program. The frames over a goal (by either clock) are listed with
// their play, scene and state, and counted (frames_over_goal): reported, never judged, since a
// frame's CPU time grows with the machine's other load. A repetition fails only when its play
// did not reach its end.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/fresh_play.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/overlay_manager.h"
#include "game/map/states/slg_scene.h"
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

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

constexpr double kFrameMs = 1000.0 / 30.0;
constexpr double kSteadyGoalMs = kFrameMs * 0.05;
using vdr_bench::kArrivalGoalMs;
// Steady frames over this are listed: the goal, or VDR_BENCH_SLOW_MS to find what to profile.
double ListFromMs()
{
    static const double from = std::getenv("VDR_BENCH_SLOW_MS") ? std::atof(std::getenv("VDR_BENCH_SLOW_MS")) : kSteadyGoalMs;
    return from;
}

// The plays after the first in each fresh process: VDR_BENCH_WARM_PLAYS, else one (none in the
// test command's short run).
int WarmPlays()
{
    if (const char* warm = std::getenv("VDR_BENCH_WARM_PLAYS"))
        return std::max(std::atoi(warm), 0);
    return std::getenv("VDR_BENCH_SHORT") ? 0 : 1;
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

// One frame as the play's process saw it.
struct FrameRecord {
    int frame = 0;
    int scene = -1;      // the scene type on top after it (-1 for the boot scene's own frames)
    int state = -1;      // the map state on top, for map frames
    bool arrival = false;
    bool boot = false;   // counted to the boot (up to the frame the boot scene hands over in)
    double cpuMs = 0;    // the game thread's CPU time
    double wallMs = 0;   // the wall clock around the frame
    double endedAt = 0;  // the monotonic clock's seconds at the frame's end, to find it in a profile
};

struct PlayRecord {
    std::vector<FrameRecord> frames;
    bool finished = false;
    std::string stopped;  // where the play stopped when it did not finish
};

// Files each frame under the scene on top; a scene that was not on top the frame before is
// being set up.
class CSceneFrameProfile {
public:
    explicit CSceneFrameProfile(PlayRecord& play) : m_play(play) {}

    void Frame(VDR::CGameMain& root, int frame, double cpuMs, double wallMs)
    {
        const int top = VDR::test::TopSceneId(root);
        FrameRecord record;
        record.frame = frame;
        record.cpuMs = cpuMs;
        record.wallMs = wallMs;
        record.endedAt = MonotonicMs() / 1000.0;
        if (m_booting) {
            record.boot = true;
            if (top == VDR::kSceneBoot || top < 0) {
                m_play.frames.push_back(record);
                return;
            }
            m_booting = false;
        }
        record.scene = top;
        const bool arrived = top != m_lastTop;
        record.arrival = arrived || (m_arriving && ScreenHidden(root));
        m_arriving = record.arrival;
        if (top == VDR::kSceneMapBattle)
            if (auto* map = VDR::test::TopSceneAs<VDR::CSlgScene>(root))
                record.state = VDR::test::TopMapStateId(*map);
        m_play.frames.push_back(record);
        m_lastTop = top;
    }
    // The map state on top after the last frame filed (-1 off the map).
    int LastState() const { return m_play.frames.empty() ? -1 : m_play.frames.back().state; }

private:
    PlayRecord& m_play;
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

// Where the play is, kept up to date after every frame (outside the timed part), so that a play's
// process that crashes says where it was: the handler may only write what is already there.
char g_playWhere[512] = "before the first frame";

void SayWhereAndCrash(int signal)
{
    static constexpr char kHead[] = "the play's process crashed (signal ";
    char number[4] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), ')', ' '};
    ssize_t ignored = write(STDERR_FILENO, kHead, sizeof kHead - 1);
    ignored = write(STDERR_FILENO, number, sizeof number);
    ignored = write(STDERR_FILENO, g_playWhere, strnlen(g_playWhere, sizeof g_playWhere));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void SayWhereOnCrash()
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::signal(signal, SayWhereAndCrash);
}

// The title's menu of a cleared game (demo/ layout): six plates from y 211.
int ClearedTitleMenuY(int row) { return 211 + 38 * row + 16; }
constexpr int kCharaDictRow = 3, kSoundDictRow = 4;

// The heroine's or the hero's first play through the sample game in one sitting: NEW GAME,
// chapter 1 won, the intermission's purchases and SAVE, NEXTSTAGE into chapter 2, the mill won
// with the mortar and an animated exchange, the closing, the ending (not saved), the notice,
// then both dictionaries from the title of the cleared game (in the character dictionary every
// character's page in turn).
PlayRecord PlayPathA()
{
    PlayRecord times;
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
    static constexpr const char* kStageNames[] = {"the way to chapter 1's map", "chapter 1's map", "the intermission's purchases",
                                                  "the story after chapter 1", "the character dictionary", "the sound room",
                                                  "done"};
    Stage stage = kOpening;
    // Why the play's driver gave up, when it did.
    std::string gaveUp;
    int lastFrame = -1, lastScene = -1, lastState = -1;
    int stageFrom = 0;
    // The character dictionary's steps: 0 the first chip, then the page turns, then the list.
    constexpr int kCharaPageTurns = 9;
    int charaStep = 0, charaAt = 0;
    bool backAsked = false;
    player.seed = 20261214;
    player.maxFrames = 120000;
    // Filing a frame never grows the list inside the frames that follow.
    times.frames.reserve(static_cast<std::size_t>(player.maxFrames));
    // The game runs on an application thread of its own: its first frame counts the thread's
    // whole time so far (the root's set-up and the boot scene's first frame) and, by the wall
    // clock, everything from the input of frame 0 on (after the game's folder is copied for the
    // run): the Ogg module's load and the thread's start too.
    double cpuStart = 0;
    double wallStart = 0;
    player.At(0, [&](platform::FakeWindowSystem&) { wallStart = MonotonicMs(); });
    player.watch = [&](VDR::CHeadlessPlayer& p, VDR::CGameMain& root, int frame) {
        profile.Frame(root, frame, ThreadCpuMs() - cpuStart, MonotonicMs() - wallStart);
        const int top = VDR::test::TopSceneId(root);
        lastFrame = frame;
        lastScene = top;
        lastState = profile.LastState();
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
            if (upgrades.Step(p, root, frame) || !upgrades.Stuck().empty()) {
                stage = upgrades.Stuck().empty() ? kStory : kDone;
                if (stage == kDone)
                    gaveUp = "the intermission's driver waited too long at step \"" + upgrades.Stuck() + "\" (" +
                             upgrades.StepNames() + ")";
            }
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
                gaveUp = std::string(kStageNames[stage]) + " never came";
                stage = kDone;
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
        std::snprintf(g_playWhere, sizeof g_playWhere, "in %s, after frame %d, scene %s, map state %d",
                      kStageNames[stage], frame, SceneName(top), lastState);
        wallStart = MonotonicMs();
        cpuStart = ThreadCpuMs();
        return stage == kDone;
    };
    const Stage runIn = [&] {
        player.Run(WholeGameDemoFolder().string());
        return stage;
    }();
    if (!times.finished) {
        // Where the play ended, why, and what its driver was waiting for then.
        std::string why;
        if (!player.RunError().empty())
            why = player.RunError();
        else if (runIn == kDone && !gaveUp.empty())
            why = gaveUp;
        else if (runIn == kDone)
            why = "the path ended without its goal: the mill " + std::string(mill.Report().won ? "won" : "not won") +
                  ", " + std::to_string(walk.endings) + " endings";
        else if (lastFrame + 1 >= player.maxFrames)
            why = "the frame limit (" + std::to_string(player.maxFrames) + ") was reached";
        else
            why = "the game ended by itself";
        std::string waiting;
        switch (runIn) {
        case kOpening: waiting = "the opening's step \"" + opening.Waiting() + "\""; break;
        case kChapterOne: waiting = "chapter 1's map to be won, then the intermission"; break;
        case kUpgrades: waiting = "the intermission's steps " + upgrades.StepNames(); break;
        case kStory: waiting = "the story's next scene; mill: " + mill.Describe(); break;
        case kCharaDict:
        case kSoundRoom: waiting = "the dictionary's next page or the title"; break;
        case kDone: waiting = "nothing"; break;
        }
        char where[160];
        std::snprintf(where, sizeof where, "in %s, at frame %d, scene %s (map state %d): ", kStageNames[runIn],
                      lastFrame, SceneName(lastScene), lastState);
        times.stopped = where + why + "; waiting for " + waiting + "; " + walk.Describe();
    }
    return times;
}

// --- The play's process: its plays, then their frames written back to the benchmark ---

void WritePlay(std::FILE* out, int play, const PlayRecord& record)
{
    for (const FrameRecord& f : record.frames)
        std::fprintf(out, "F %d %d %d %d %d %d %.4f %.4f %.6f\n", play, f.frame, f.scene, f.state, f.arrival ? 1 : 0,
                     f.boot ? 1 : 0, f.cpuMs, f.wallMs, f.endedAt);
    std::fprintf(out, "E %d %d %s\n", play, record.finished ? 1 : 0, record.stopped.c_str());
}

// The first play and the warm plays after it, each written once it has ended (outside every
// timed frame). A warm play after a play that stopped tells nothing and is not played.
int PlayHere(int fd)
{
    SayWhereOnCrash();
    std::FILE* out = fdopen(fd, "w");
    if (!out)
        return 1;
    const int plays = 1 + WarmPlays();
    for (int play = 0; play < plays; ++play) {
        const PlayRecord record = PlayPathA();
        WritePlay(out, play, record);
        std::fflush(out);
        if (!record.finished)
            break;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// --- The benchmark's process: the frames of each play summed up per scene type ---

struct SceneTimes {
    double busiestMs = 0;
    int busiestState = -1;
    double busiestWallMs = 0;
    double busiestArrivalMs = 0;
    int busiestArrivalState = -1;
    double busiestArrivalWallMs = 0;
    int frames = 0;
};

// A steady frame by both clocks.
struct SteadyFrame {
    double cpuMs = 0;
    double wallMs = 0;
};

struct PlayTimes {
    std::map<int, SceneTimes> scenes;
    // The steady frames of each arrival of each scene type, in order: (scene type, arrival) ->
    // its steady frames. This is how a frame is matched across plays.
    std::map<std::pair<int, int>, std::vector<SteadyFrame>> steady;
    std::vector<FrameRecord> slowFrames;
    double bootMs = 0;  // the application thread's time until the boot scene hands over
    double bootWallMs = 0;
    bool finished = false;
    std::string stopped;
};

bool OverCpuGoal(const FrameRecord& f) { return f.cpuMs > (f.arrival ? kArrivalGoalMs : kSteadyGoalMs); }
bool OverWallGoal(const FrameRecord& f) { return f.wallMs > (f.arrival ? kFrameMs : kSteadyGoalMs); }
bool Listed(const FrameRecord& f)
{
    if (f.arrival)
        return f.cpuMs > kArrivalGoalMs || f.wallMs > kFrameMs;
    // A frame over 33 ms by the wall clock is always listed (and counted).
    return f.cpuMs > ListFromMs() || f.wallMs > std::min(ListFromMs(), kFrameMs);
}

PlayTimes SumUp(const std::vector<FrameRecord>& frames)
{
    PlayTimes times;
    std::map<int, int> arrivals;
    int lastScene = std::numeric_limits<int>::min();
    for (const FrameRecord& f : frames) {
        if (f.boot) {
            times.bootMs += f.cpuMs;
            times.bootWallMs += f.wallMs;
        }
        if (f.boot && f.scene < 0)
            continue;  // the boot scene's own frames
        if (f.scene != lastScene)
            ++arrivals[f.scene];
        lastScene = f.scene;
        SceneTimes& scene = times.scenes[f.scene];
        ++scene.frames;
        if (f.arrival) {
            if (f.cpuMs > scene.busiestArrivalMs) {
                scene.busiestArrivalMs = f.cpuMs;
                scene.busiestArrivalState = f.state;
            }
            scene.busiestArrivalWallMs = std::max(scene.busiestArrivalWallMs, f.wallMs);
        } else {
            if (f.cpuMs > scene.busiestMs) {
                scene.busiestMs = f.cpuMs;
                scene.busiestState = f.state;
            }
            scene.busiestWallMs = std::max(scene.busiestWallMs, f.wallMs);
            times.steady[{f.scene, arrivals[f.scene]}].push_back({f.cpuMs, f.wallMs});
        }
        if (Listed(f))
            times.slowFrames.push_back(f);
    }
    return times;
}

// Per scene type, the busiest steady frame once every steady frame is taken at its best over
// the plays (a frame that only some plays have is taken at its best over those).
std::map<int, SteadyFrame> BestOverPlays(const std::vector<PlayTimes>& plays)
{
    std::map<std::pair<int, int>, std::vector<SteadyFrame>> best;
    for (const PlayTimes& play : plays)
        for (const auto& [key, frames] : play.steady) {
            std::vector<SteadyFrame>& into = best[key];
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (i == into.size())
                    into.push_back(frames[i]);
                else {
                    into[i].cpuMs = std::min(into[i].cpuMs, frames[i].cpuMs);
                    into[i].wallMs = std::min(into[i].wallMs, frames[i].wallMs);
                }
            }
        }
    std::map<int, SteadyFrame> busiest;
    for (const auto& [key, frames] : best)
        for (const SteadyFrame& frame : frames) {
            SteadyFrame& scene = busiest[key.first];
            scene.cpuMs = std::max(scene.cpuMs, frame.cpuMs);
            scene.wallMs = std::max(scene.wallMs, frame.wallMs);
        }
    return busiest;
}

// Every play of the run: the first play of each fresh process, and the warm plays after it.
struct PlaySet {
    std::vector<PlayTimes> first;
    std::vector<PlayTimes> warm;
    std::map<int, SteadyFrame> firstBest, warmBest;
    std::string error;  // a play's process that failed
};

int g_freshPlays = 5;

void ListSlowFrames(const PlayTimes& times, const std::string& play)
{
    for (const FrameRecord& slow : times.slowFrames) {
        const bool overGoal = OverCpuGoal(slow) || OverWallGoal(slow);
        std::fprintf(stderr, "%s: frame %d over %s: %.2f ms CPU, %.2f ms wall, %s %s, state %d, ended at %.6f s (monotonic)\n",
                     play.c_str(), slow.frame, overGoal ? "the goal" : "VDR_BENCH_SLOW_MS", slow.cpuMs, slow.wallMs,
                     SceneName(slow.scene), slow.arrival ? "arrival" : "steady", slow.state, slow.endedAt);
    }
}

// Reads what a play's process wrote: its plays' frames, each play closed by its end line.
std::vector<PlayTimes> ReadPlays(const std::string& results)
{
    std::vector<PlayTimes> plays;
    std::vector<FrameRecord> frames;
    std::istringstream lines(results);
    std::string line;
    while (std::getline(lines, line)) {
        int play = 0, scene = 0, state = 0, arrival = 0, boot = 0, finished = 0, used = 0;
        FrameRecord f;
        if (std::sscanf(line.c_str(), "F %d %d %d %d %d %d %lf %lf %lf", &play, &f.frame, &scene, &state, &arrival,
                        &boot, &f.cpuMs, &f.wallMs, &f.endedAt) == 9) {
            f.scene = scene;
            f.state = state;
            f.arrival = arrival != 0;
            f.boot = boot != 0;
            frames.push_back(f);
        } else if (std::sscanf(line.c_str(), "E %d %d %n", &play, &finished, &used) == 2) {
            PlayTimes times = SumUp(frames);
            times.finished = finished != 0;
            times.stopped = line.substr(static_cast<std::size_t>(used));
            plays.push_back(std::move(times));
            frames.clear();
        }
    }
    return plays;
}

// The plays are made once, before the first report: the frames of every play are needed for
// their best over the plays.
const PlaySet& Plays()
{
    static const PlaySet set = [] {
        PlaySet made;
        for (int fresh = 1; fresh <= g_freshPlays && made.error.empty(); ++fresh) {
            std::string results, error;
            if (fresh == 1 && vdr_bench::FailFirstPlay()) {
                // A play that stopped short: the plays after it still run.
                PlayTimes failed;
                failed.stopped = vdr_bench::kFirstPlayFailed;
                made.first.push_back(std::move(failed));
                continue;
            }
            if (vdr_bench::RunPlayProcess(results, error) != 0) {
                made.error = error;
                break;
            }
            std::vector<PlayTimes> plays = ReadPlays(results);
            if (plays.empty()) {
                made.error = "the play's process wrote no play";
                break;
            }
            for (std::size_t i = 0; i < plays.size(); ++i) {
                const std::string name = "play " + std::to_string(fresh) +
                                         (i == 0 ? " (fresh process)" : ", warm play " + std::to_string(i));
                ListSlowFrames(plays[i], name);
                if (!plays[i].finished)
                    std::fprintf(stderr, "%s stopped: %s\n", name.c_str(), plays[i].stopped.c_str());
                (i == 0 ? made.first : made.warm).push_back(std::move(plays[i]));
            }
        }
        const auto stopped = [](const PlayTimes& play) { return !play.finished; };
        vdr_bench::PutFailedPlaysLast(made.first, stopped);
        vdr_bench::PutFailedPlaysLast(made.warm, stopped);
        made.firstBest = BestOverPlays(made.first);
        made.warmBest = BestOverPlays(made.warm);
        return made;
    }();
    return set;
}

// The busiest arrival frame of a play by CPU time, and its scene type.
std::pair<double, int> BusiestArrival(const PlayTimes& times)
{
    std::pair<double, int> busiest{0.0, -1};
    for (const auto& [type, scene] : times.scenes)
        if (scene.busiestArrivalMs > busiest.first)
            busiest = {scene.busiestArrivalMs, type};
    return busiest;
}

void Report(benchmark::State& state, const PlayTimes& times, const std::map<int, SteadyFrame>& best)
{
    double busiest = 0;
    for (const auto& [type, scene] : times.scenes) {
        const std::string name = SceneName(type);
        busiest = std::max(busiest, scene.busiestMs);
        state.counters[name + "_steady_ms"] = scene.busiestMs;
        state.counters[name + "_arrival_ms"] = scene.busiestArrivalMs;
        state.counters[name + "_steady_wall_ms"] = scene.busiestWallMs;
        state.counters[name + "_arrival_wall_ms"] = scene.busiestArrivalWallMs;
        const auto found = best.find(type);
        state.counters[name + "_steady_best_ms"] = found != best.end() ? found->second.cpuMs : 0;
        state.counters[name + "_steady_best_wall_ms"] = found != best.end() ? found->second.wallMs : 0;
        if (type == VDR::kSceneMapBattle) {
            state.counters[name + "_steady_state"] = scene.busiestState;
            state.counters[name + "_arrival_state"] = scene.busiestArrivalState;
        }
        state.counters[name + "_frames"] = scene.frames;
    }
    // Frames that missed the 33 ms frame by the wall clock (the boot apart): with another busy
    // program on the core, what a player sees as a stall.
    state.counters["frames_over_33ms_wall"] = static_cast<double>(std::count_if(
        times.slowFrames.begin(), times.slowFrames.end(), [](const FrameRecord& f) { return f.wallMs > kFrameMs; }));
    state.counters["busiest_arrival_ms"] = BusiestArrival(times).first;
    state.counters["arrival_goal_ms"] = kArrivalGoalMs;
    state.counters["boot_ms"] = times.bootMs;
    state.counters["boot_wall_ms"] = times.bootWallMs;
    state.counters["busiest_steady_share_of_33ms_percent"] = busiest / kFrameMs * 100.0;
    state.counters["steady_goal_ms"] = kSteadyGoalMs;
    state.counters["frames_over_goal"] = static_cast<double>(
        std::count_if(times.slowFrames.begin(), times.slowFrames.end(), OverCpuGoal));
    state.counters["frames_over_goal_wall"] = static_cast<double>(
        std::count_if(times.slowFrames.begin(), times.slowFrames.end(), OverWallGoal));
    state.SetIterationTime(busiest / 1000.0);
}

// One repetition per play: the first plays of the fresh processes, or their warm plays.
void BM_WholeGamePathA(benchmark::State& state, bool warm)
{
    static int repetition[2] = {0, 0};
    const std::size_t index = static_cast<std::size_t>(repetition[warm ? 1 : 0]++);
    for (auto _ : state) {
        const PlaySet& set = Plays();
        const std::vector<PlayTimes>& plays = warm ? set.warm : set.first;
        if (index >= plays.size()) {
            state.SkipWithError(set.error.empty() ? "the play did not run" : set.error.c_str());
            return;
        }
        if (!plays[index].finished) {
            state.SkipWithError("the path did not reach its end");
            return;
        }
        Report(state, plays[index], warm ? set.warmBest : set.firstBest);
    }
}

void Register(const char* name, bool warm, int repetitions)
{
    benchmark::RegisterBenchmark(name, BM_WholeGamePathA, warm)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace

// Run as a play's process, the program plays and writes its frames back; otherwise it is the
// benchmark, whose repetitions (--benchmark_repetitions, 5 by default) are fresh plays.
int main(int argc, char** argv)
{
    if (const int fd = vdr_bench::PlayResultsFd(argc, argv); fd >= 0)
        return PlayHere(fd);
    g_freshPlays = vdr_bench::RequestedPlays(argc, argv, 5);
    Register("BM_WholeGamePathA", false, g_freshPlays);
    if (WarmPlays() > 0)
        Register("BM_WholeGamePathA_warm", true, g_freshPlays * WarmPlays());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
