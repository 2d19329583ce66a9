// The installed window backend: SDL2 unless a test installed its own.
#include <mutex>

#include "platform/sdl_window_system.h"
#include "platform/window_system.h"

namespace platform {

namespace {

std::mutex g_backendMutex;
IWindowSystem* g_windowSystem = nullptr;
IPresenter* g_presenter = nullptr;

// Made on first use and never destroyed: the window is closed by the application thread, and
// no SDL call may run from the exit handlers of another thread.
SdlWindowSystem& SdlBackend()
{
    static SdlWindowSystem* backend = new SdlWindowSystem();
    return *backend;
}

} // namespace

IWindowSystem& WindowSystem()
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    if (!g_windowSystem)
        return SdlBackend();
    return *g_windowSystem;
}

IPresenter& Presenter()
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    if (!g_presenter)
        return SdlBackend();
    return *g_presenter;
}

void InstallWindowBackend(IWindowSystem* windowSystem, IPresenter* presenter)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    if (!windowSystem || !presenter) {
        g_windowSystem = nullptr;
        g_presenter = nullptr;
        return;
    }
    g_windowSystem = windowSystem;
    g_presenter = presenter;
}

} // namespace platform
