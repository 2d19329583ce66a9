// The engine's window on a real X server: Xvfb is started by the test itself, the window is
// opened through the SDL2 backend with the x11 driver, a test pattern is presented, and a
// screenshot of the X display must show that pattern inside the window. The keyboard needs a
// window with the input focus, which only a real server gives.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <optional>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "engine/draw/planes/fast_draw.h"
#include "engine/runtime/app_manager.h"
#include "engine/runtime/app_thread.h"
#include "engine/runtime/worker_thread.h"
#include "engine/window/window.h"
#include "platform/sdl_window_system.h"
#include "tests/platform/await.h"
#include "tests/platform/child_process.h"
#include "tests/platform/xvfb_session.h"

// SDL's x11 driver and what it loads (D-Bus, the GL libraries) keep allocations for the life of
// the process, some from libraries without frame pointers that leak reports cannot attribute.
// Leaks of the engine's own code are checked by the tests on the fake backend.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace orvascoEngine {
namespace {

// Blocks of 40 x 40 pixels, each of a colour no other block has.
std::uint32_t PatternAt(int x, int y)
{
    int bx = x / 40, by = y / 40;
    return (static_cast<std::uint32_t>(bx * 15 + 7) << 16) | (static_cast<std::uint32_t>(by * 20 + 9) << 8) |
           static_cast<std::uint32_t>((bx * 3 + by * 5) & 0xFF);
}

// What the application thread reports to the test.
struct PatternRun {
    std::atomic<int> frames{0};
    std::atomic<bool> failed{false};
};

// An application whose main routine presents the pattern every frame until it is closed.
class PatternApp : public CAppThread {
public:
    explicit PatternApp(std::shared_ptr<PatternRun> run) : CAppThread(std::make_unique<CWindow>()), m_run(std::move(run)) {}

    void MainThread() override
    {
        std::unique_ptr<CFastDraw> draw(CFastDraw::CreateForThread());
        if (draw->SetDisplay(false, 0, 0, 0) != 0 || draw->GetDisplayType() != XRGB8888) {
            m_run->failed = true;
        } else {
            CSurfaceInfo* back = draw->GetBackPlane().GetSurfaceInfo();
            for (int y = 0; y < back->height; ++y)
                for (int x = 0; x < back->width; ++x) {
                    std::uint32_t v = PatternAt(x, y);
                    std::memcpy(back->CellAt(x, y), &v, 4);
                }
            while (IsThreadValid()) {
                draw->Present(nullptr, true);
                ++m_run->frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        draw.reset();
    }

private:
    std::shared_ptr<PatternRun> m_run;
};

TEST(WindowOnX11, APresentedPatternShowsInTheWindow)
{
    testing_x11::XvfbSession server;
    std::string error;
    ASSERT_TRUE(server.Start(1024, 768, &error)) << error;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    // The window lives on the application thread; this thread only looks at the X display.
    auto run = std::make_shared<PatternRun>();
    auto* app = new PatternApp(run);
    IAppWindow* window = app->GetWindow();
    ASSERT_EQ(RunAppThread(app), 0);
    vdr_test::AwaitObserved("the application's first three frames (or its failure to set a mode)",
                            [&] { return run->frames >= 3 || run->failed; });
    ASSERT_FALSE(run->failed) << "no window mode could be set";
    ASSERT_GE(run->frames, 3) << "the application presented no frames";

    testing_x11::Screenshot shot;
    int originX = -1, originY = -1;
    // Looked at until the pattern shows: the server maps the window when it gets to it.
    bool shotTaken = true;
    vdr_test::AwaitObserved(
        "the pattern on the X display",
        [&] {
            shotTaken = testing_x11::TakeScreenshot(server.Display(), &shot, &error);
            // The window's top-left pixel: the first block's colour, with the blocks to its
            // right and below where they belong.
            for (int y = 0; shotTaken && y + 479 < shot.height && originX < 0; ++y)
                for (int x = 0; x + 639 < shot.width; ++x)
                    if (shot.At(x, y) == PatternAt(0, 0) && shot.At(x + 40, y) == PatternAt(40, 0) &&
                        shot.At(x, y + 40) == PatternAt(0, 40) && (x == 0 || shot.At(x - 1, y) != PatternAt(0, 0))) {
                        originX = x;
                        originY = y;
                        break;
                    }
            return !shotTaken || originX >= 0;
        },
        std::chrono::milliseconds(100));
    window->PostMessage(platform::kMessageClose, 0, 0);
    CThreadRegistry::GetInstance()->WaitAll(); // the registry destroys the application
    CThreadRegistry::DestroyInstance();

    ASSERT_TRUE(shotTaken) << error;
    ASSERT_GE(originX, 0) << "the pattern never showed on the X display";
    // The window is centred on the 1024 x 768 screen.
    EXPECT_EQ(originX, (1024 - 640) / 2);
    EXPECT_EQ(originY, (768 - 480) / 2);
    int mismatches = 0;
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 9)
            mismatches += shot.At(originX + x, originY + y) != PatternAt(x, y) ? 1 : 0;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(shot.At(originX + 639, originY + 479), PatternAt(639, 479));
}

// One frame of the keyboard: the window's events are taken, then the keys are read.
std::uint8_t ReadKey(platform::SdlWindowSystem& sdl, int key)
{
    platform::Message message;
    while (sdl.PeekMessage(&message)) {
    }
    std::uint8_t keys[256];
    EXPECT_EQ(sdl.ReadKeyboard(keys), platform::kKeyboardRead);
    return keys[key];
}

void PushKey(std::uint32_t windowId, bool down, SDL_Scancode scancode, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(WindowOnX11, AKeyTappedBetweenTwoReadsIsSeenOnce)
{
    testing_x11::XvfbSession server;
    std::string error;
    ASSERT_TRUE(server.Start(800, 600, &error)) << error;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    constexpr int kReturn = 0x1C, kEscape = 0x01; // DirectInput codes

    platform::SdlWindowSystem sdl;
    platform::WindowHandle window = sdl.OpenWindow("VDR", 640, 480, false);
    ASSERT_NE(window, nullptr);
    auto* sdlWindow = reinterpret_cast<SDL_Window*>(window);
    const std::uint32_t windowId = SDL_GetWindowID(sdlWindow);
    sdl.ShowWindow(true);
    platform::Message message;
    vdr_test::AwaitObserved(
        "the input focus on the window",
        [&] {
            sdl.RaiseWindow();
            SDL_SetWindowInputFocus(sdlWindow);
            while (sdl.PeekMessage(&message)) {
            }
            return sdl.HasKeyboardFocus();
        },
        std::chrono::milliseconds(10));
    ASSERT_EQ(sdl.AcquireKeyboard(), 0);
    EXPECT_EQ(ReadKey(sdl, kReturn), 0);

    // Pressed and let go before the read: down for one read, then up.
    PushKey(windowId, true, SDL_SCANCODE_RETURN);
    PushKey(windowId, false, SDL_SCANCODE_RETURN);
    EXPECT_EQ(ReadKey(sdl, kReturn), 0x80);
    EXPECT_EQ(ReadKey(sdl, kReturn), 0);

    // Two keys in one frame are both seen; a key's repeat is no new press.
    PushKey(windowId, true, SDL_SCANCODE_ESCAPE);
    PushKey(windowId, false, SDL_SCANCODE_ESCAPE);
    PushKey(windowId, true, SDL_SCANCODE_RETURN);
    PushKey(windowId, false, SDL_SCANCODE_RETURN);
    while (sdl.PeekMessage(&message)) {
    }
    std::uint8_t keys[256];
    ASSERT_EQ(sdl.ReadKeyboard(keys), platform::kKeyboardRead);
    EXPECT_EQ(keys[kEscape], 0x80);
    EXPECT_EQ(keys[kReturn], 0x80);
    PushKey(windowId, true, SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(ReadKey(sdl, kReturn), 0);

    // A press made while the keyboard was let go is not played back when it is taken again.
    sdl.UnacquireKeyboard();
    PushKey(windowId, true, SDL_SCANCODE_RETURN);
    PushKey(windowId, false, SDL_SCANCODE_RETURN);
    while (sdl.PeekMessage(&message)) {
    }
    ASSERT_EQ(sdl.AcquireKeyboard(), 0);
    EXPECT_EQ(ReadKey(sdl, kReturn), 0);
    sdl.CloseWindow();
}

// A display whose server a test stopped is held from the next server started on the machine
// (which takes the lowest free number) until the session ends, and then is free again.
TEST(XvfbSessions, AStoppedAndHeldDisplayIsNotTakenByTheNextServer)
{
    std::string error;
    std::string held;
    {
        testing_x11::XvfbSession first;
        ASSERT_TRUE(first.Start(64, 64, &error)) << error;
        held = first.Display();
        ASSERT_TRUE(first.StopAndHoldDisplay()) << held;
        testing_x11::XvfbSession second;
        ASSERT_TRUE(second.Start(64, 64, &error)) << error;
        EXPECT_NE(second.Display(), held);
        // Nothing answers on the held display.
        Display* none = XOpenDisplay(held.c_str());
        EXPECT_EQ(none, nullptr);
        if (none)
            XCloseDisplay(none);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + held.substr(1)));
}

TEST(XwdDecoding, ShortOrForeignImagesAreRefused)
{
    testing_x11::Screenshot shot;
    std::string error;
    EXPECT_FALSE(testing_x11::DecodeXwd(std::vector<std::uint8_t>(99, 0), &shot, &error));
    std::vector<std::uint8_t> header(100, 0);
    auto put = [&header](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(0, 100);
    put(8, 2);
    put(16, 2);
    put(20, 1);
    put(44, 32);
    put(48, 8);
    put(56, 0xFF0000);
    put(60, 0xFF00);
    put(64, 0xFF);
    EXPECT_FALSE(testing_x11::DecodeXwd(header, &shot, &error)); // no pixel bytes
    std::vector<std::uint8_t> file = header;
    file.insert(file.end(), {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0});
    ASSERT_TRUE(testing_x11::DecodeXwd(file, &shot, &error)) << error;
    EXPECT_EQ(shot.At(0, 0), 0x112233u);
    EXPECT_EQ(shot.At(1, 0), 0x445566u);
    put(44, 16);
    file = header;
    file.resize(110, 0);
    EXPECT_FALSE(testing_x11::DecodeXwd(file, &shot, &error)); // not a depth it reads
    put(44, 24);
    put(48, 6);
    file = header;
    file.insert(file.end(), {0x33, 0x22, 0x11, 0x66, 0x55, 0x44});
    ASSERT_TRUE(testing_x11::DecodeXwd(file, &shot, &error)) << error;
    EXPECT_EQ(shot.At(1, 0), 0x445566u);
}

// The backend's window on a server that goes away, or whose window another program destroys:
// every call goes on without ending the process (Xlib's own answer to both is exit(1)), the
// loss is delivered once as the end of the session, and the process still ends normally with
// its exit handlers. The first window of the run is opened and closed before, so that the
// handlers hold for a window opened after SDL's video was started again. Runs in a child
// process on the test's server: 0 when all went as it should, else the step that failed.
[[noreturn]] void LoseTheWindowSystem(const std::string& display, bool serverGoes, int readyFd)
{
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Another program on the display: the server resets when its last client leaves (as the
    // first window's does), and this one destroys the window.
    Display* other = XOpenDisplay(display.c_str());
    if (!other)
        _exit(10);
    platform::SdlWindowSystem sdl;
    platform::Message message;
    if (!sdl.OpenWindow("VDR", 640, 480, false)) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        _exit(11);
    }
    sdl.CloseWindow();
    auto* window = reinterpret_cast<SDL_Window*>(sdl.OpenWindow("VDR", 640, 480, false));
    if (!window) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        _exit(12);
    }
    if (sdl.SetMode(false, 640, 480, 32) != 0)
        _exit(16);
    sdl.ShowWindow(true);
    std::vector<std::uint32_t> frame(640 * 480, 0x204060);
    std::vector<platform::Message> taken;
    auto oneFrame = [&] {
        while (sdl.PeekMessage(&message))
            taken.push_back(message);
        sdl.PresentFrame(frame.data(), 640 * 4, 640, 480);
        sdl.ShowSystemCursor(false);
        sdl.SetPointerPos(10, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (int i = 0; i < 20; ++i)
        oneFrame();
    taken.clear();
    if (serverGoes) {
        // The test stops the server now.
        const char ready = 'r';
        if (write(readyFd, &ready, 1) != 1)
            _exit(13);
    } else {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            _exit(14);
        XDestroyWindow(other, info.info.x11.window);
        XSync(other, False);
    }
    auto ends = [&] {
        int count = 0;
        for (const platform::Message& m : taken)
            if (m.message == platform::kMessageEndSession)
                count += m.wParam == (serverGoes ? platform::kEndDisplayLost : platform::kEndWindowLost) ? 1 : 100;
        return count;
    };
    // Frames until the end comes, however long the loss takes to reach the window system (a
    // child that never sees it is ended by the test's patience).
    while (ends() == 0)
        oneFrame();
    for (int i = 0; i < 20; ++i)
        oneFrame();
    if (ends() != 1)
        _exit(20 + (ends() > 9 ? 9 : ends()));
    if (sdl.ShowMessageBox("?", "VDR", platform::kMessageBoxOk) != platform::kAnswerNone)
        _exit(30);
    sdl.CloseWindow();
    // The exit handlers run (the GL library's among them, which takes the display's lock).
    std::exit(0);
}

// A death test by name, so that it runs before the other tests start SDL in this process.
TEST(WindowOnX11DeathTest, AServerThatGoesOrADestroyedWindowEndsTheSessionAndNotTheProcess)
{
    for (const bool serverGoes : {true, false}) {
        SCOPED_TRACE(serverGoes ? "the server goes" : "the window is destroyed");
        testing_x11::XvfbSession server;
        std::string error;
        ASSERT_TRUE(server.Start(800, 600, &error)) << error;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            LoseTheWindowSystem(server.Display(), serverGoes, ready[1]);
        }
        close(ready[1]);
        if (serverGoes) {
            pollfd fd = {ready[0], POLLIN, 0};
            char c = 0;
            if (poll(&fd, 1, vdr_test::kPatienceMs) == 1 && read(ready[0], &c, 1) == 1)
                server.Stop();
        }
        close(ready[0]);
        const std::optional<int> status = vdr_test::WaitForChild(child);
        server.Stop();
        ASSERT_TRUE(status.has_value()) << "the child did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 0) << "the step that failed";
    }
}

} // namespace
} // namespace orvascoEngine
