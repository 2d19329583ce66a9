// The real program on a private X server as a player meets it, present included: started on
// the sample game (its first start is full screen, here on a 1920 x 1080 display without a
// window manager), it is watched until its screen shows the title waiting for the player (the
// headless player's frame of that moment, scaled as the program shows it), then timed twice
// from outside: the title left alone, and with the pointer going from one menu button to the
// other every other frame (each move lights one button and puts out the other: a changed
// picture). Per phase, from the scheduler's accounts (/proc/<pid>/task/<tid>/schedstat): the
// game thread's share of a core (the thread that has run longest since the start: it boots,
// builds and presents every frame), the whole program's, the X server's, and with the pointer
// moving the game thread's milliseconds per changed picture (the time column). Each repetition
// is a fresh start of the program. Run it on one core as a player's machine without a GPU driver
// would run the game: taskset -c N xvfb_play_bench (the program and the server share the core).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
#include "game/scene/scene_stack.h"
#include "tests/game/app/headless_player.h"
#include "tests/platform/xvfb_session.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The first two buttons of the sample title's menu in the game's picture (as title_frame_bench).
constexpr int kMenuX = 260;
constexpr int kNewGameY = 250;
constexpr int kLoadY = 288;

using Frame = platform::FakeWindowSystem::Frame;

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

// CPU over a phase, in milliseconds.
struct Phase {
    double seconds = 0;
    double gameMs = 0;
    double programMs = 0;
    double serverMs = 0;
};

void BM_PlayOnXvfb(benchmark::State& state)
{
    const Frame& headless = HeadlessTitle();
    if (headless.width != 640) {
        state.SkipWithError("the headless player never reached the title");
        return;
    }
    const double phaseSeconds = vdr_bench::ShortRun() ? 1.0 : 5.0;
    for (auto _ : state) {
        testing_x11::XvfbSession server;
        std::string error;
        if (!server.Start(kScreenWidth, kScreenHeight, &error)) {
            state.SkipWithError(("no X server: " + error).c_str());
            return;
        }
        char pattern[] = "/tmp/vdr_play_bench_XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::filesystem::path folder = pattern;
        std::filesystem::copy(VDR::SampleGameFolder(), folder / "demo", std::filesystem::copy_options::recursive);
        const std::filesystem::path runtime = folder / "run";
        mkdir(runtime.c_str(), 0700);
        Display* display = XOpenDisplay(server.Display().c_str());
        const pid_t game = display ? StartProgram((folder / "demo").string(), server.Display(), runtime.string()) : -1;
        // The title as the headless player draws it (the pointer is drawn apart); a minute at most.
        bool atTitle = false;
        for (int i = 0; i < 240 && game > 0 && !atTitle; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            int status = 0;
            if (waitpid(game, &status, WNOHANG) != 0)
                break;
            const Frame screen = ScreenPicture(display);
            atTitle = screen.width == 640 && VDR::CountDifferentPixels(screen, headless, 8) < 640 * 480 / 50;
        }
        Phase still, moving;
        int moves = 0;
        bool changed = false;
        if (atTitle) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const auto measure = [&](Phase* phase, auto during) {
                const std::map<int, double> before = ThreadTimes(game);
                const std::map<int, double> serverBefore = ThreadTimes(server.Pid());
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
                phase->gameMs = (after.at(gameThread) - gameBefore) / 1e6;
                phase->programMs = (Total(after) - Total(before)) / 1e6;
                phase->serverMs = (Total(ThreadTimes(server.Pid())) - Total(serverBefore)) / 1e6;
            };
            measure(&still, [&] { std::this_thread::sleep_for(std::chrono::duration<double>(phaseSeconds)); });
            int x = 0, newGameY = 0, loadY = 0;
            ScreenPoint(kMenuX, kNewGameY, &x, &newGameY);
            ScreenPoint(kMenuX, kLoadY, &x, &loadY);
            // A move every other frame of the game's 30 a second, so each is a picture of its own.
            measure(&moving, [&] {
                const auto start = std::chrono::steady_clock::now();
                for (; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(phaseSeconds); ++moves) {
                    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, moves % 2 ? loadY : newGameY);
                    XFlush(display);
                    std::this_thread::sleep_until(start + std::chrono::microseconds(66667) * (moves + 1));
                }
            });
            // The two buttons lit in turn show two pictures.
            Frame lit[2];
            for (int i = 0; i < 2; ++i) {
                XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, i ? loadY : newGameY);
                XFlush(display);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                lit[i] = ScreenPicture(display);
            }
            changed = lit[0].bytes != lit[1].bytes;
        }
        StopProgram(game);
        if (display)
            XCloseDisplay(display);
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!atTitle) {
            state.SkipWithError("the program's screen never showed the title");
            return;
        }
        if (!changed) {
            state.SkipWithError("the pointer's moves changed no picture");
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
BENCHMARK(BM_PlayOnXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
