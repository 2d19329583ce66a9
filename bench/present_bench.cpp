// What it costs to put a finished 640 x 480 frame on the screen, by each way SDL offers, on a
// private X server (Xvfb: its OpenGL is the processor's rasteriser, as on a machine without a
// GPU driver): SDL's OpenGL, OpenGL ES 2 and software renderers (a streamed texture drawn to the
// logical size, the way the game presented before it chose), the window's own image filled by
// SDL's blit (or scaled blit) and sent as it is, SDL's window image when left to make it a
// texture, and the game's own presentation (platform::SdlWindowSystem, the path it chose). Each
// in a 640 x 480 window and in full screen on a 1920 x 1080 display, scaled with its aspect kept.
// Every present shows a changed picture (two noise pictures in turn). Per picture: the game
// thread's CPU time in the present (the time column), the process's CPU time (the renderer's
// own threads included), the X server's CPU time and the wall clock. After the timed pictures
// the window is read back from the server and compared with the picture: exactly in the window;
// scaled, each pixel is the picture's pixel under its centre or a neighbour of it (a rasteriser
// may round a centre on the edge either way) and the bars are black.
// Run it as the game runs on one core: taskset -c N present_bench (the X server it starts shares
// the core).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>


#include "bench/bench_spread.h"
#include "platform/sdl_window_system.h"
#include "tests/platform/xvfb_session.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

enum PathId { kGame, kOpenGl, kOpenGlEs2, kSoftwareRenderer, kWindowSurface, kWindowSurfaceTexture };

double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A process's CPU time from the scheduler's account of its main thread (/proc/<pid>/schedstat,
// in nanoseconds: finer than the clock ticks of /proc/<pid>/stat); -1 when unreadable. The X
// server does its work on its main thread.
double ProcessCpuMs(int pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (!f)
        return -1;
    unsigned long long ns = 0;
    const int read = std::fscanf(f, "%llu", &ns);
    std::fclose(f);
    return read == 1 ? static_cast<double>(ns) / 1e6 : -1;
}

// The private X server, started once for the program.
testing_x11::XvfbSession* Server(std::string* error)
{
    static testing_x11::XvfbSession server;
    static bool started = false;
    static std::string startError;
    if (!started) {
        started = true;
        if (server.Start(kScreenWidth, kScreenHeight, &startError)) {
            setenv("DISPLAY", server.Display().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
    }
    *error = startError;
    return startError.empty() ? &server : nullptr;
}

// Two noise pictures: every pixel differs from its neighbours, so a pixel taken from the wrong
// place shows.
std::vector<std::uint32_t> Noise(std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    std::uint32_t x = seed;
    for (std::uint32_t& p : pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = x & 0xFFFFFF;
    }
    return pixels;
}

// What each way needs between pictures.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* frameWrap[2] = {nullptr, nullptr};
    std::unique_ptr<platform::SdlWindowSystem> game;
    bool full = false;
    bool surfaceCleared = false;
};

// Compares the window's image on the server with the picture; the pixels taken from a
// neighbour of the centre's pixel in *offCentre. An empty string when they agree.
std::string CheckWindow(SDL_Window* window, bool full, const std::vector<std::uint32_t>& picture, int* offCentre)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return "not an X11 window";
    Display* display = info.info.x11.display;
    XSync(display, False);
    const int width = full ? kScreenWidth : kWidth, height = full ? kScreenHeight : kHeight;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    if (attributes.width != width || attributes.height != height)
        return "the window is " + std::to_string(attributes.width) + " x " + std::to_string(attributes.height);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return "the window could not be read";
    const platform::ViewRect view = full ? platform::FitPicture(kWidth, kHeight, width, height)
                                         : platform::ViewRect{0, 0, kWidth, kHeight};
    int wrong = 0;
    *offCentre = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            if (x < view.x || x >= view.x + view.w || y < view.y || y >= view.y + view.h) {
                wrong += got != 0 ? 1 : 0;
                continue;
            }
            const int cx = static_cast<int>((2LL * (x - view.x) + 1) * kWidth / (2LL * view.w));
            const int cy = static_cast<int>((2LL * (y - view.y) + 1) * kHeight / (2LL * view.h));
            if (got == picture[static_cast<size_t>(cy) * kWidth + cx])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near && full; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int sx = cx + dx, sy = cy + dy;
                    near = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight &&
                           got == picture[static_cast<size_t>(sy) * kWidth + sx];
                }
            (near ? *offCentre : wrong) += 1;
        }
    XDestroyImage(image);
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels differ from the picture";
}

const char* RendererName(PathId path)
{
    switch (path) {
    case kOpenGl: return "opengl";
    case kOpenGlEs2: return "opengles2";
    case kSoftwareRenderer: return "software";
    default: return nullptr;
    }
}

// SDL's video, started for each case (it reads how to make a window's image once a start).
// Started again and again in one process, SDL's X11 driver now and then fails a start without
// trying the server; the next start succeeds.
bool StartVideo()
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
    return false;
}

// Opens the window and the way into it; an error, or empty.
std::string Open(PathId path, bool full, Target* t)
{
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    t->full = full;
    if (!StartVideo())
        return SDL_GetError();
    if (path == kGame) {
        t->game = std::make_unique<platform::SdlWindowSystem>();
        // As the game starts: a window, then the display mode (full screen or not).
        if (!t->game->OpenWindow("present", kWidth, kHeight, false))
            return "the game's window did not open";
        t->game->ShowWindow(true);
        if (t->game->SetMode(full, kWidth, kHeight, 32) != 0)
            return "the game's window took no mode";
        t->window = reinterpret_cast<SDL_Window*>(t->game->GetWindow());
        return {};
    }
    // Without a window manager the window covers the display before it goes full screen, as
    // the game's does.
    t->window = full ? SDL_CreateWindow("present", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_FULLSCREEN_DESKTOP)
                     : SDL_CreateWindow("present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    if (!t->window)
        return SDL_GetError();
    if (const char* name = RendererName(path)) {
        // The software renderer draws into the window's own image, sent as it is: its best path.
        if (path == kSoftwareRenderer)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
        t->renderer = SDL_CreateRenderer(t->window, -1, path == kSoftwareRenderer ? SDL_RENDERER_SOFTWARE : 0);
        SDL_RendererInfo info{};
        if (!t->renderer || SDL_GetRendererInfo(t->renderer, &info) != 0 || std::strcmp(info.name, name) != 0)
            return std::string("no ") + name + " renderer";
        SDL_RenderSetLogicalSize(t->renderer, kWidth, kHeight);
        t->texture = SDL_CreateTexture(t->renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        if (!t->texture)
            return SDL_GetError();
        return {};
    }
    if (path == kWindowSurface)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(t->window))
        return SDL_GetError();
    return {};
}

void Close(Target* t)
{
    if (t->game) {
        t->game->CloseWindow();
        t->game.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    for (SDL_Surface*& wrap : t->frameWrap) {
        if (wrap)
            SDL_FreeSurface(wrap);
        wrap = nullptr;
    }
    if (t->texture)
        SDL_DestroyTexture(t->texture);
    if (t->renderer)
        SDL_DestroyRenderer(t->renderer);
    if (t->window)
        SDL_DestroyWindow(t->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// One picture, as each way shows it; 0 when it was sent.
int Present(PathId path, Target* t, const std::vector<std::uint32_t>& picture, int which)
{
    if (path == kGame)
        return t->game->PresentFrame(picture.data(), kWidth * 4, kWidth, kHeight);
    if (t->renderer) {
        if (SDL_UpdateTexture(t->texture, nullptr, picture.data(), kWidth * 4) != 0)
            return 1;
        SDL_SetRenderDrawColor(t->renderer, 0, 0, 0, 255);
        SDL_RenderClear(t->renderer);
        SDL_RenderCopy(t->renderer, t->texture, nullptr, nullptr);
        SDL_RenderPresent(t->renderer);
        return 0;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(t->window);
    if (!surface)
        return 1;
    SDL_Surface*& wrap = t->frameWrap[which];
    if (!wrap || wrap->pixels != picture.data())
        wrap = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.data()), kWidth, kHeight, 32,
                                                  kWidth * 4, SDL_PIXELFORMAT_XRGB8888);
    if (!wrap)
        return 1;
    if (!t->full)
        return SDL_BlitSurface(wrap, nullptr, surface, nullptr) == 0 && SDL_UpdateWindowSurface(t->window) == 0 ? 0 : 1;
    const platform::ViewRect v = platform::FitPicture(kWidth, kHeight, surface->w, surface->h);
    SDL_Rect view{v.x, v.y, v.w, v.h};
    if (!t->surfaceCleared)
        SDL_FillRect(surface, nullptr, 0);
    if (SDL_BlitScaled(wrap, nullptr, surface, &view) != 0)
        return 1;
    // The bars once, then the picture's rectangle alone.
    const int sent = t->surfaceCleared ? SDL_UpdateWindowSurfaceRects(t->window, &view, 1) : SDL_UpdateWindowSurface(t->window);
    t->surfaceCleared = true;
    return sent;
}

void BM_Present(benchmark::State& state, PathId path, bool full)
{
    std::string error;
    testing_x11::XvfbSession* server = Server(&error);
    if (!server) {
        state.SkipWithError(("no X server: " + error).c_str());
        return;
    }
    static const std::vector<std::uint32_t> pictures[2] = {Noise(0x12345678u), Noise(0x9E3779B9u)};
    const int count = vdr_bench::ShortRun() ? 4 : 150;
    for (auto _ : state) {
        Target target;
        error = Open(path, full, &target);
        // A few pictures first: the window mapped, the driver's first-use work done.
        for (int i = 0; error.empty() && i < 6; ++i) {
            SDL_PumpEvents();
            if (Present(path, &target, pictures[i % 2], i % 2) != 0)
                error = "a present failed";
        }
        double gameThread = 0, wall = 0;
        const double processStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID), serverStart = ProcessCpuMs(server->Pid());
        for (int i = 0; error.empty() && i < count; ++i) {
            SDL_PumpEvents();
            const double cpu0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), wall0 = WallMs();
            if (Present(path, &target, pictures[i % 2], i % 2) != 0)
                error = "a present failed";
            gameThread += CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
            wall += WallMs() - wall0;
        }
        const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        const double serverCpu = ProcessCpuMs(server->Pid()) - serverStart;
        int offCentre = 0;
        if (error.empty())
            error = CheckWindow(target.window, full, pictures[(count - 1) % 2], &offCentre);
        const double chosen = target.game ? static_cast<double>(target.game->GetPresentPath()) : -1;
        Close(&target);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(gameThread / count / 1000.0);
        state.counters["game_thread_ms"] = gameThread / count;
        state.counters["process_cpu_ms"] = process / count;
        state.counters["x_server_ms"] = serverCpu / count;
        state.counters["wall_ms"] = wall / count;
        state.counters["off_centre_pixels"] = offCentre;
        if (chosen >= 0)
            state.counters["chosen_path"] = chosen;  // 1: a renderer, 2: the window's own image
    }
}

// Cases named after the way and the window: BM_Present/<way>/window and /full_screen.
int RegisterCases()
{
    static const char* const names[] = {"game", "sdl_opengl", "sdl_opengles2", "sdl_software", "sdl_window_surface",
                                        "sdl_window_surface_texture"};
    for (int full = 0; full <= 1; ++full)
        for (int path = kGame; path <= kWindowSurfaceTexture; ++path) {
            const std::string name = std::string("BM_Present/") + names[path] + (full ? "/full_screen" : "/window");
            benchmark::RegisterBenchmark(name.c_str(), BM_Present, static_cast<PathId>(path), full != 0)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Apply(vdr_bench::Spread);
        }
    return 0;
}
const int kRegistered = RegisterCases();

} // namespace

BENCHMARK_MAIN();
