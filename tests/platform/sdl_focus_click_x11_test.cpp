// The click that brings the game's window back to the front, on a desktop with a window manager
// that gives the focus on a click (Openbox, started by the test on its own Xvfb): the player has
// clicked another window, then clicks the game once. That one click must reach the game, as every
// button message of its window does, or a player coming back from another window has to click
// each button twice.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl_window_system.h"
#include "tests/platform/await.h"
#include "tests/platform/xvfb_session.h"

extern char** environ;

namespace platform {
namespace {

using vdr_test::AwaitObserved;
// Looks at the server and the window manager a few milliseconds apart.
constexpr std::chrono::milliseconds kLook{5};

// The window manager on the test's display, with the default settings of its package (a
// configuration folder of its own, so that no user's settings are read); ended with the test.
class WindowManager {
public:
    bool Start(const std::string& display, std::string* error)
    {
        m_config = std::filesystem::temp_directory_path() / ("vdr_wm_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_config);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("XDG_CONFIG_HOME=" + m_config.string());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {"openbox", "--sm-disable"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
            *error = "openbox could not be started (setup.sh installs it)";
            return false;
        }
        return true;
    }
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    ~WindowManager()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!m_config.empty())
            std::filesystem::remove_all(m_config, ignored);
    }

private:
    pid_t m_pid = -1;
    std::filesystem::path m_config;
};

// Whether a window manager has announced itself on the root window (the property every
// manager of today's desktops sets once it manages the screen).
bool ManagerReady(Display* x)
{
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &count, &after, &data);
    const bool ready = got == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return ready;
}

bool Viewable(Display* x, Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
}

Window FocusedWindow(Display* x)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
}

// The middle of a window on the screen.
bool MiddleOnScreen(Display* x, Window w, int* sx, int* sy)
{
    XWindowAttributes a{};
    Window child = None;
    if (!XGetWindowAttributes(x, w, &a) ||
        !XTranslateCoordinates(x, w, DefaultRootWindow(x), a.width / 2, a.height / 2, sx, sy, &child))
        return false;
    return true;
}

void ClickAt(Display* x, int sx, int sy)
{
    XTestFakeMotionEvent(x, DefaultScreen(x), sx, sy, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
}

TEST(FocusClickOnX11, TheClickThatFocusesTheWindowReachesTheGame)
{
    testing_x11::XvfbSession server;
    std::string error;
    ASSERT_TRUE(server.Start(1280, 720, &error)) << error;
    WindowManager manager;
    ASSERT_TRUE(manager.Start(server.Display(), &error)) << error;
    Display* x = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(x, nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor)) << "no XTest on the server";
    AwaitObserved("the window manager to take the screen (or end)",
                  [&] { return ManagerReady(x) || !manager.Running(); }, kLook);
    ASSERT_TRUE(manager.Running()) << "the window manager ended before it took the screen";

    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt)
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(started) << SDL_GetError();
    {
        SdlWindowSystem sdl;
        WindowHandle handle = sdl.OpenWindow("VDR", 640, 480, false);
        ASSERT_NE(handle, nullptr);
        auto* window = reinterpret_cast<SDL_Window*>(handle);
        SDL_SetWindowPosition(window, 40, 40);
        sdl.ShowWindow(true);
        ASSERT_EQ(sdl.SetMode(false, 640, 480, 32), 0);
        std::vector<std::uint32_t> picture(640 * 480, 0x336699);
        ASSERT_EQ(sdl.PresentFrame(picture.data(), 640 * 4, 640, 480), 0);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        const Window game = info.info.x11.window;
        Message message;
        auto pump = [&](std::vector<Message>* into) {
            while (sdl.PeekMessage(&message))
                if (into)
                    into->push_back(message);
        };
        AwaitObserved(
            "the game's window shown with the focus",
            [&] {
                pump(nullptr);
                return Viewable(x, game) && SDL_GetKeyboardFocus() == window;
            },
            kLook);

        // Another program's window beside it, clicked: the manager gives it the focus, and the
        // game learns that it lost it.
        Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 800, 100, 300, 200, 0, 0, 0xC0C0C0);
        XSelectInput(x, other, ButtonPressMask);
        XMapWindow(x, other);
        XFlush(x);
        AwaitObserved(
            "the other window shown",
            [&] {
                pump(nullptr);
                return Viewable(x, other);
            },
            kLook);
        int ox = 0, oy = 0, gx = 0, gy = 0;
        ASSERT_TRUE(MiddleOnScreen(x, other, &ox, &oy));
        ClickAt(x, ox, oy);
        AwaitObserved(
            "the other window to take the focus",
            [&] {
                pump(nullptr);
                XSync(x, False);
                return FocusedWindow(x) == other && SDL_GetKeyboardFocus() != window;
            },
            kLook);

        // One click on the game's window: it takes the focus back, and the game is told of the
        // press and the release. A move after the click tells when the game has read all of it
        // (the server hands a window its events in order).
        ASSERT_TRUE(MiddleOnScreen(x, game, &gx, &gy));
        ClickAt(x, gx, gy);
        XTestFakeMotionEvent(x, DefaultScreen(x), gx + 7, gy + 5, CurrentTime);
        XFlush(x);
        // The game reads its events once the manager has handed it the focus, as a game does
        // that was busy with its frame meanwhile: the focus and the click come in one read.
        AwaitObserved(
            "the click to give the game the focus back",
            [&] {
                XSync(x, False);
                return FocusedWindow(x) == game;
            },
            kLook);
        std::vector<Message> got;
        const std::uint32_t windowId = SDL_GetWindowID(window);
        AwaitObserved(
            "the move after the click to reach the game",
            [&] {
                pump(&got);
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                return SDL_GetMouseFocus() == SDL_GetWindowFromID(windowId) && mx == 320 + 7 && my == 240 + 5;
            },
            kLook);
        bool pressed = false, released = false;
        for (const Message& m : got) {
            pressed = pressed || m.message == kMessageLButtonDown;
            released = released || (pressed && m.message == kMessageLButtonUp);
        }
        EXPECT_TRUE(pressed) << "the click that brought the window back was dropped";
        EXPECT_TRUE(released) << "its release was not seen after its press";
        XDestroyWindow(x, other);
        sdl.CloseWindow();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XCloseDisplay(x);
}

} // namespace
} // namespace platform
