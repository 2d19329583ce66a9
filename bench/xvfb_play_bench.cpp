// The real program on a private X server as a player meets it, present included: started on
// the sample game (its first start is full screen, here on a 1920 x 1080 display without a
// window manager), it is watched until its screen shows the title waiting for the player (the
// headless player's frame of that moment, scaled as the program shows it), then timed twice
// from outside: the screen left alone, and with the pointer going between two places every
// other frame (each move lights one place and puts out the other: a changed picture). The title
// case times the title's first two menu buttons. The map case first clicks its way into chapter
// 1's map with the X test extension, as a player does: the title's new game, the hero
// selection's OK, the adventure read on, the map's opening answered; each click waits until the
// screen shows what the headless player saw before the same click (a play of its own, recorded
// once), and the map is timed once it waits for the player's pick, the pointer going between two
// empty cells near the middle. Per phase, from the scheduler's accounts
// (/proc/<pid>/task/<tid>/schedstat): the game thread's share of a core (the thread that has run
// longest since the start: it boots, builds and presents every frame), the whole program's, the
// X server's, and with the pointer moving the game thread's milliseconds per changed picture
// (the time column). Each repetition is a fresh start of the program. Run it on one core as a
// player's machine without a GPU driver would run the game: taskset -c N xvfb_play_bench (the
// program and the server share the core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_spread.h"
#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "game/scene/scene_stack.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/platform/await.h"
#include "tests/platform/xvfb_session.h"

// Last: X11 defines short macro names (None, COUNT, Bool) that the game's headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The first two buttons of the sample title's menu in the game's picture (as title_frame_bench).
constexpr int kMenuX = 260;
constexpr int kNewGameY = 250;
constexpr int kLoadY = 288;
// The hero selection's OK and where a click reads the adventure on (as the headless plays).
constexpr int kHeroOkX = 400, kHeroOkY = 416;
constexpr int kReadOnX = 320, kReadOnY = 400;
// Frames the title and the hero selection are left alone before their click, so that what the
// player waits on has settled; frames the adventure shows before it is read on.
constexpr int kSettleFrames = 30;
constexpr int kReadFrom = 92;

using Frame = platform::FakeWindowSystem::Frame;

// Whether two pictures of the screen are the same as a player sees them (a pointer's highlight
// or a blinking mark aside): no more than 2 % of the pixels differ by more than tolerance in a
// channel.
bool SameScreen(const Frame& a, const Frame& b, int tolerance = 8)
{
    return a.width == 640 && b.width == 640 && VDR::CountDifferentPixels(a, b, tolerance) < 640 * 480 / 50;
}
// The tolerance the way to the map matches its screens with: a headless click may have been
// given (and its picture kept) while a panel was still fading in, the last steps of the fade
// apart from the open panel by a few levels a channel.
constexpr int kWayTolerance = 32;
// A screen the program is waited for is looked at every 250 ms until it shows, for as long as
// the tests' patience (tests/platform/await.h): then the benchmark says which never came.
constexpr std::chrono::milliseconds kScreenLook{250};

// The headless title waiting for the player, a second after its fade-in (made once).
const Frame& HeadlessTitle()
{
    static const Frame frame = [] {
        VDR::CHeadlessPlayer player;
        player.savePictures = false;
        int readyAt = -1;
        player.watch = [&](VDR::CHeadlessPlayer&, VDR::CGameMain& root, int at) {
            const bool ready = root.GetSceneControl() && root.GetSceneControl()->TopSceneId() == VDR::kSceneTitle &&
                               root.GetInput() && root.GetInput()->IsCursorVisible() && root.IsFadeIdle();
            if (ready && readyAt < 0)
                readyAt = at;
            return readyAt >= 0 && at >= readyAt + 30;
        };
        player.Run(VDR::SampleGameFolder().string());
        return readyAt >= 0 ? player.LastFrame() : Frame{};
    }();
    return frame;
}

// One click of the way from the title into the map: the screen the player waits on before it,
// as the headless player drew it, and the click's point in the game's picture. A reading step
// has no screen of its own: its point is clicked again and again until the next step's screen
// shows.
struct WayStep {
    std::string name;
    Frame screen;
    int x = 0, y = 0;
    bool reading = false;
};

struct WayToMap {
    std::vector<WayStep> steps;
    // The map waiting for the player's pick at its first turn, and two empty cells near the
    // middle of the screen (their points in the game's picture).
    Frame map;
    int cellX[2] = {}, cellY[2] = {};
    // Why the headless play did not reach the map; empty when it did.
    std::string error;
};

// Two empty cells well inside the screen, nearest its middle; false when there are not two.
bool TwoMiddleCells(VDR::CSlgWorld& world, WayToMap* way)
{
    std::set<int> held;
    for (const auto& [id, unit] : world.units)
        if (unit && unit->IsActive())
            held.insert(unit->placement.cell);
    std::vector<std::pair<int, int>> found; // distance from the middle, cell
    for (int cell = 0; world.map && cell < world.map->CellCount(); ++cell) {
        int x = 0, y = 0;
        if (held.count(cell) || !VDR::test::CellScreenPoint(world, cell, &x, &y) || x < 96 || x > 544 || y < 96 ||
            y > 384)
            continue;
        found.emplace_back((x - 320) * (x - 320) + (y - 240) * (y - 240), cell);
    }
    if (found.size() < 2)
        return false;
    std::sort(found.begin(), found.end());
    for (int i = 0; i < 2; ++i)
        VDR::test::CellScreenPoint(world, found[static_cast<size_t>(i)].second, &way->cellX[i], &way->cellY[i]);
    return true;
}

// The headless play of the way into chapter 1's map, its clicks kept with the screens they were
// given on (made once). The map's own opening (its speeches, the sortie and its question) is
// answered by the chapter's driver, with clicks only.
const WayToMap& HeadlessWayToMap()
{
    static const WayToMap way = [] {
        WayToMap w;
        VDR::CHeadlessPlayer player;
        player.savePictures = false;
        player.maxFrames = 20000;
        VDR::test::CChapterOneDriver driver(VDR::test::CChapterOneDriver::Play::kEndPhases);
        int top = -1, readySince = -1, adventureFrames = 0, mapReadyAt = -1;
        bool done = false;
        player.onInput = [&](int, const std::string& what) {
            int x = 0, y = 0;
            if (std::sscanf(what.c_str(), "click %d,%d", &x, &y) != 2 || what.rfind("click ", 0) != 0) {
                w.error = "an input other than a click: " + what;
                return;
            }
            if (top == VDR::kSceneAdventure) {
                if (w.steps.empty() || !w.steps.back().reading)
                    w.steps.push_back({"the adventure read on", Frame{}, x, y, true});
                return;
            }
            const std::string name = top == VDR::kSceneTitle        ? "the title's new game"
                                     : top == VDR::kSceneHeroSelect ? "the hero selection's OK"
                                     : top == VDR::kSceneMapBattle  ? "the map's opening"
                                                                    : "scene " + std::to_string(top);
            w.steps.push_back({name + " (click " + std::to_string(w.steps.size() + 1) + ")", player.LastFrame(), x, y, false});
        };
        player.watch = [&](VDR::CHeadlessPlayer& p, VDR::CGameMain& root, int frame) {
            top = VDR::test::TopSceneId(root);
            if (top == VDR::kSceneTitle || top == VDR::kSceneHeroSelect) {
                if (!VDR::test::ReadyForPlayer(root, top)) {
                    readySince = -1;
                    return false;
                }
                if (readySince < 0)
                    readySince = frame;
                if (frame == readySince + kSettleFrames) {
                    if (top == VDR::kSceneTitle)
                        p.Click(frame + 1, VDR::kTitleMenuX, VDR::TitleMenuY(VDR::kTitleNewGameRow));
                    else
                        p.Click(frame + 1, kHeroOkX, kHeroOkY);
                }
                return false;
            }
            if (top == VDR::kSceneAdventure) {
                if (++adventureFrames > kReadFrom && frame % 8 == 0)
                    p.Click(frame + 1, kReadOnX, kReadOnY);
                return false;
            }
            auto* scene = VDR::test::TopSceneAs<VDR::CSlgScene>(root);
            if (top != VDR::kSceneMapBattle || !scene)
                return false;
            if (mapReadyAt < 0 && driver.PassedSortie() &&
                VDR::test::TopMapStateId(*scene) == VDR::map_state::kPlayerPhase && VDR::test::MapWaitsForPlayer(root))
                mapReadyAt = frame;
            if (mapReadyAt < 0) {
                driver.Step(p, root, frame);
                return false;
            }
            if (frame < mapReadyAt + kSettleFrames)
                return false;
            w.map = p.LastFrame();
            if (!TwoMiddleCells(scene->World(), &w))
                w.error = "no two empty cells near the map's middle";
            done = true;
            return true;
        };
        player.Run(VDR::SampleGameFolder().string());
        if (!done && w.error.empty())
            w.error = "the headless play never reached the map waiting for the player (top scene " + std::to_string(top) + ")";
        if (w.steps.empty() || !w.error.empty())
            w.steps.clear();
        return w;
    }();
    return way;
}

// Where a picture point shows on the full screen: scaled with the aspect kept, centred.
void ScreenPoint(int x, int y, int* sx, int* sy)
{
    const double scale = std::min(kScreenWidth / 640.0, kScreenHeight / 480.0);
    const int left = static_cast<int>((kScreenWidth - 640 * scale) / 2), top = static_cast<int>((kScreenHeight - 480 * scale) / 2);
    *sx = left + static_cast<int>((x + 0.5) * scale);
    *sy = top + static_cast<int>((y + 0.5) * scale);
}

// The screen read back into the game's 640 x 480 picture (the pixel under each picture pixel's
// centre); an empty frame when it cannot be read.
Frame ScreenPicture(Display* display)
{
    Frame out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.width = 640;
    out.height = 480;
    out.bytes.assign(640 * 480 * 4, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int sx = 0, sy = 0;
            ScreenPoint(x, y, &sx, &sy);
            const auto v = static_cast<std::uint32_t>(XGetPixel(image, sx, sy)) & 0xFFFFFF;
            std::memcpy(&out.bytes[(static_cast<size_t>(y) * 640 + x) * 4], &v, 4);
        }
    XDestroyImage(image);
    return out;
}

// Nanoseconds each thread of a process has run, by thread id.
std::map<int, double> ThreadTimes(int pid)
{
    std::map<int, double> times;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return times;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1)
                times[std::atoi(entry->d_name)] = static_cast<double>(ns);
            std::fclose(f);
        }
    }
    closedir(dir);
    return times;
}

double Total(const std::map<int, double>& times)
{
    double total = 0;
    for (const auto& t : times)
        total += t.second;
    return total;
}

// Starts the program in folder with the display; its process id, or -1.
pid_t StartProgram(const std::string& folder, const std::string& display, const std::string& runtime)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const char* program = VDR_PROGRAM_PATH;
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
}

void StopProgram(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Whether the screen shows the picture now.
bool Shows(Display* display, const Frame& picture, int tolerance = 8)
{
    return SameScreen(ScreenPicture(display), picture, tolerance);
}

bool Running(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Polls until the screen shows the picture twice in a row (so that what was caught halfway in a
// fade or a panel's opening is not taken), within the patience; false when it never did or the
// program ended.
bool WaitForScreen(Display* display, pid_t game, const Frame& picture, const std::string& what)
{
    int seen = 0;
    return vdr_test::AwaitPatiently(
               what,
               [&] {
                   if (!Running(game))
                       return true;
                   seen = Shows(display, picture, kWayTolerance) ? seen + 1 : 0;
                   return seen == 2;
               },
               kScreenLook) &&
           seen == 2;
}

// A player's click at a point of the game's picture, through the X test extension: the pointer
// goes there, the left button is pushed a few frames later and let go a few frames after that,
// as the headless player clicks. With waitForIt, it then waits (three seconds at most) until the
// picture changes from the one the pointer came to: a screen that shows the answer only a little
// later (a fade, a panel opening) is then not taken for the one the next click waits on.
void Click(Display* display, int x, int y, bool waitForIt)
{
    int sx = 0, sy = 0;
    ScreenPoint(x, y, &sx, &sy);
    XTestFakeMotionEvent(display, DefaultScreen(display), sx, sy, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitForIt ? 150 : 70));
    const Frame before = waitForIt ? ScreenPicture(display) : Frame{};
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    for (int i = 0; waitForIt && i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (VDR::CountDifferentPixels(before, ScreenPicture(display), 8) > 300)
            break;
    }
}

// Clicks the program from its title into the map as the headless play did; empty when the map
// waits for the player, else which step's screen never showed. A click waits for its step's
// screen, or for one of the two steps after it: a headless click given while a panel was still
// opening can find nothing to answer there and be given again, where the program on the X
// server, seen later, shows the panel open at once.
std::string WalkToMap(Display* display, pid_t game, const WayToMap& way)
{
    constexpr size_t kAhead = 3;
    const size_t end = way.steps.size();
    // The screen of step i; the map once the steps are done.
    const auto screenOf = [&](size_t i) -> const Frame& { return i < end ? way.steps[i].screen : way.map; };
    // The steps from i whose screen may show next: up to kAhead, none after a reading step.
    const auto lastCandidate = [&](size_t i) {
        size_t last = i;
        while (last < end && last + 1 < i + kAhead && (last + 1 == end || !way.steps[last + 1].reading))
            ++last;
        return last;
    };
    size_t i = 0;
    while (i < end) {
        const WayStep& step = way.steps[i];
        if (step.reading) {
            // Clicked on until the next screen shows: a busy program may take a click late, or
            // several in one frame.
            bool gaveWay = false;
            (void)vdr_test::AwaitPatiently(
                step.name + " to give way to the next screen",
                [&] {
                    if (!Running(game))
                        return true;
                    const Frame now = ScreenPicture(display);
                    for (size_t k = i + 1; k <= lastCandidate(i + 1) && !gaveWay; ++k)
                        gaveWay = SameScreen(now, screenOf(k), kWayTolerance);
                    if (!gaveWay)
                        Click(display, step.x, step.y, false);
                    return gaveWay;
                },
                std::chrono::milliseconds(160));
            if (!gaveWay)
                return step.name + " never gave way to the next screen";
            ++i;
            continue;
        }
        // Seen twice in a row, so that what was caught halfway in a fade is not taken.
        const size_t last = lastCandidate(i);
        std::vector<int> seen(last - i + 1, 0);
        size_t found = end + 1;
        (void)vdr_test::AwaitPatiently(
            "the screen before " + step.name,
            [&] {
                if (!Running(game))
                    return true;
                const Frame now = ScreenPicture(display);
                for (size_t k = i; k <= last && found > end; ++k) {
                    seen[k - i] = SameScreen(now, screenOf(k), kWayTolerance) ? seen[k - i] + 1 : 0;
                    if (seen[k - i] == 2)
                        found = k;
                }
                return found <= end;
            },
            kScreenLook);
        if (found > end)
            return "the screen before " + step.name + " never showed";
        if (found == end)
            return {};
        Click(display, way.steps[found].x, way.steps[found].y, true);
        i = found + 1;
    }
    if (!WaitForScreen(display, game, way.map, "the map waiting for the player's pick"))
        return "the map waiting for the player's pick never showed";
    return {};
}

// CPU over a phase, in milliseconds.
struct Phase {
    double seconds = 0;
    double gameMs = 0;
    double programMs = 0;
    double serverMs = 0;
};

// Times the program over a phase from the scheduler's accounts of its threads and the server's.
template <class During>
void Measure(pid_t game, pid_t server, Phase* phase, During during)
{
    const std::map<int, double> before = ThreadTimes(game);
    const std::map<int, double> serverBefore = ThreadTimes(server);
    const auto start = std::chrono::steady_clock::now();
    during();
    const std::map<int, double> after = ThreadTimes(game);
    phase->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The game thread: the one that has run longest since the program started.
    int gameThread = 0;
    for (const auto& t : after)
        if (gameThread == 0 || t.second > after.at(gameThread))
            gameThread = t.first;
    const double gameBefore = before.count(gameThread) ? before.at(gameThread) : 0;
    phase->gameMs = after.empty() ? 0 : (after.at(gameThread) - gameBefore) / 1e6;
    phase->programMs = (Total(after) - Total(before)) / 1e6;
    phase->serverMs = (Total(ThreadTimes(server)) - Total(serverBefore)) / 1e6;
}

enum class Screen { kTitle, kMap };

void BM_PlayOnXvfb(benchmark::State& state, Screen screen)
{
    const Frame& headless = HeadlessTitle();
    if (headless.width != 640) {
        state.SkipWithError("the headless player never reached the title");
        return;
    }
    const WayToMap* way = nullptr;
    if (screen == Screen::kMap) {
        way = &HeadlessWayToMap();
        if (way->steps.empty()) {
            state.SkipWithError(("the headless way to the map: " + way->error).c_str());
            return;
        }
    }
    const double phaseSeconds = vdr_bench::ShortRun() ? 1.0 : 5.0;
    for (auto _ : state) {
        testing_x11::XvfbSession server;
        std::string error;
        if (!server.Start(kScreenWidth, kScreenHeight, &error)) {
            state.SkipWithError(("no X server: " + error).c_str());
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vdr_play_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::filesystem::path folder = pattern;
        std::filesystem::copy(VDR::SampleGameFolder(), folder / "demo", std::filesystem::copy_options::recursive);
        const std::filesystem::path runtime = folder / "run";
        mkdir(runtime.c_str(), 0700);
        Display* display = XOpenDisplay(server.Display().c_str());
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const bool canClick = display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
        const pid_t game = display ? StartProgram((folder / "demo").string(), server.Display(), runtime.string()) : -1;
        // The title as the headless player draws it (the pointer is drawn apart), within the
        // patience.
        bool atTitle = false;
        if (game > 0)
            (void)vdr_test::AwaitPatiently(
                "the title on the X server",
                [&] {
                    atTitle = Shows(display, headless);
                    return atTitle || !Running(game);
                },
                kScreenLook);
        // The two places the pointer goes between, in the game's picture.
        int placeX[2] = {kMenuX, kMenuX}, placeY[2] = {kNewGameY, kLoadY};
        std::string failure;
        if (!atTitle)
            failure = "the program's screen never showed the title";
        else if (screen == Screen::kMap && !canClick)
            failure = "the X server has no test extension to click with";
        else if (screen == Screen::kMap) {
            failure = WalkToMap(display, game, *way);
            for (int i = 0; i < 2; ++i) {
                placeX[i] = way->cellX[i];
                placeY[i] = way->cellY[i];
            }
        }
        Phase still, moving;
        int moves = 0;
        if (failure.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Measure(game, server.Pid(), &still, [&] { std::this_thread::sleep_for(std::chrono::duration<double>(phaseSeconds)); });
            int sx[2] = {}, sy[2] = {};
            for (int i = 0; i < 2; ++i)
                ScreenPoint(placeX[i], placeY[i], &sx[i], &sy[i]);
            // A move every other frame of the game's 30 a second, so each is a picture of its own.
            Measure(game, server.Pid(), &moving, [&] {
                const auto start = std::chrono::steady_clock::now();
                for (; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(phaseSeconds); ++moves) {
                    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, sx[moves % 2], sy[moves % 2]);
                    XFlush(display);
                    std::this_thread::sleep_until(start + std::chrono::microseconds(66667) * (moves + 1));
                }
            });
            // The two places lit in turn show two pictures. The pointer goes between them until
            // two screens read in a row differ, for as long as a screen of the way to the map
            // may take to show: on a busy machine the program may draw the move late.
            Frame previous;
            bool changed = false;
            int n = 0;
            (void)vdr_test::AwaitPatiently(
                "a pointer's move to change the picture",
                [&] {
                    if (!Running(game))
                        return true;
                    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, sx[n % 2], sy[n % 2]);
                    XFlush(display);
                    std::this_thread::sleep_for(kScreenLook);
                    Frame now = ScreenPicture(display);
                    changed = n > 0 && now.bytes != previous.bytes;
                    previous = std::move(now);
                    ++n;
                    return changed;
                },
                std::chrono::milliseconds(0));
            if (!changed)
                failure = "the pointer's moves changed no picture";
        }
        StopProgram(game);
        if (display)
            XCloseDisplay(display);
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        const double perPicture = moving.gameMs / moves;
        state.SetIterationTime(perPicture / 1000.0);
        state.counters["still_game_thread_percent"] = still.gameMs / (still.seconds * 10.0);
        state.counters["still_program_percent"] = still.programMs / (still.seconds * 10.0);
        state.counters["still_x_server_percent"] = still.serverMs / (still.seconds * 10.0);
        state.counters["moving_game_thread_percent"] = moving.gameMs / (moving.seconds * 10.0);
        state.counters["moving_program_percent"] = moving.programMs / (moving.seconds * 10.0);
        state.counters["moving_x_server_percent"] = moving.serverMs / (moving.seconds * 10.0);
        state.counters["game_thread_ms_per_picture"] = perPicture;
        state.counters["pictures_per_second"] = moves / moving.seconds;
    }
}
BENCHMARK_CAPTURE(BM_PlayOnXvfb, title, Screen::kTitle)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(vdr_bench::Spread);
BENCHMARK_CAPTURE(BM_PlayOnXvfb, map, Screen::kMap)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
