#include "platform/x11_watch.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace x11 {

namespace {

std::atomic<pid_t> g_owner{0};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_displayLost{false};
std::atomic<bool> g_windowLost{false};
// Set once the first window is made and watched.
std::atomic<bool> g_windowMade{false};
// The ServerWait scopes this thread is in.
thread_local int t_serverWaits = 0;

[[noreturn]] void EndNow(const char* text, size_t length)
{
    (void)!write(2, text, length);
    _exit(1);
}

bool InHelper() { return getpid() != g_owner.load(); }

int OnProtocolError(Display*, XErrorEvent* error)
{
    // A failed request is not worth ending the program for; one that names our window as
    // missing means it was destroyed behind our back.
    if (InHelper())
        return 0;
    const unsigned long window = g_window.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        g_windowLost.store(true);
    return 0;
}

int OnConnectionLost(Display*)
{
    if (InHelper())
        _exit(1);
    g_displayLost.store(true);
    // Xlib goes on to the display's exit handler: ours returns, and every later call on the
    // broken connection fails without waiting.
    return 0;
}

void OnConnectionLostExit(Display* display, void*)
{
    // Noted here too, whichever handler of the process's ran before this one of the
    // connection's own.
    if (InHelper())
        _exit(1);
    if (!g_windowMade.load()) {
        // SDL goes on making the window on the lost connection and some of its steps then
        // read what never came. The game has read and written nothing yet: it ends here.
        static const char text[] = "The connection to the X server was lost while the window was being made\n";
        EndNow(text, sizeof text - 1);
    }
    if (t_serverWaits > 0) {
        static const char text[] = "The connection to the X server was lost while waiting for its answer\n";
        EndNow(text, sizeof text - 1);
    }
    g_displayLost.store(true);
    // Xlib took the display's user lock for this thread before it called the handlers,
    // expecting the process to exit here; left held, it stops every later call from another
    // thread (the GL library's own clean-up at the process's end) for good.
    XUnlockDisplay(display);
}

} // namespace

void InstallErrorHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_owner.store(getpid());
        // A request written to a server that has gone would end the process by SIGPIPE before
        // Xlib could call the handlers; ignored, the write fails and they are called.
        signal(SIGPIPE, SIG_IGN);
    });
    // Again at every start of the video: SDL's end of it puts Xlib's own handlers back.
    XSetErrorHandler(OnProtocolError);
    XSetIOErrorHandler(OnConnectionLost);
}

} // namespace x11
} // namespace platform

// SDL opens its connections to the X server inside the start of its video and gives none out
// before a window exists, while Xlib's exit on a lost connection is undone per connection: the
// server going while the window is being made would end the process there. SDL's calls reach
// this definition, which opens the connection with Xlib and, once the program has installed
// its handlers, gives it the handler that returns at once.
extern "C" Display* XOpenDisplay(const char* name)
{
    using OpenFunction = Display* (*)(const char*);
    static const OpenFunction open = [] {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<OpenFunction>(dlsym(library, "XOpenDisplay")) : nullptr;
    }();
    Display* display = open ? open(name) : nullptr;
    if (display && !platform::x11::InHelper())
        XSetIOErrorExitHandler(display, platform::x11::OnConnectionLostExit, nullptr);
    return display;
}

namespace platform {
namespace x11 {

void WatchWindow(void* display, unsigned long window)
{
    InstallErrorHandlers();
    if (display)
        XSetIOErrorExitHandler(static_cast<Display*>(display), OnConnectionLostExit, nullptr);
    g_windowLost.store(false);
    g_window.store(window);
    g_windowMade.store(true);
}

void NoteWindowDestroyed(unsigned long window)
{
    if (window != 0 && window == g_window.load())
        g_windowLost.store(true);
}

void ForgetWindow()
{
    g_window.store(0);
}

bool MayRenderOnGraphicsProcessor(void* display)
{
    if (!display)
        return true;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(static_cast<Display*>(display), extension, &opcode, &event, &error))
            return true;
    }
    return false;
}

bool IsDisplayLost() { return g_displayLost.load(); }

bool IsWindowLost() { return g_windowLost.load(); }

ServerWait::ServerWait() { ++t_serverWaits; }

ServerWait::~ServerWait() { --t_serverWaits; }

} // namespace x11
} // namespace platform
