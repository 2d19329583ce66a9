#include "platform/x11_watch.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace platform {
namespace x11 {

namespace {

std::atomic<pid_t> g_owner{0};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_displayLost{false};
std::atomic<bool> g_windowLost{false};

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
    // Xlib took the display's user lock for this thread before it called the handlers,
    // expecting the process to exit here; left held, it stops every later call from another
    // thread (the GL library's own clean-up at the process's end) for good.
    XUnlockDisplay(display);
}

} // namespace

void InstallErrorHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] { g_owner.store(getpid()); });
    // Again at every start of the video: SDL's end of it puts Xlib's own handlers back.
    XSetErrorHandler(OnProtocolError);
    XSetIOErrorHandler(OnConnectionLost);
}

void WatchWindow(void* display, unsigned long window)
{
    InstallErrorHandlers();
    if (display)
        XSetIOErrorExitHandler(static_cast<Display*>(display), OnConnectionLostExit, nullptr);
    g_windowLost.store(false);
    g_window.store(window);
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

bool IsDisplayLost() { return g_displayLost.load(); }

bool IsWindowLost() { return g_windowLost.load(); }

} // namespace x11
} // namespace platform
