#include "engine/runtime/singleton.h"

namespace orvascoEngine {

namespace {

std::atomic<bool> g_multiThread{false};

// Built on first use, so a singleton created during static initialisation finds its lock;
// never destroyed, as a thread may still hold one when the process ends (a library that calls
// exit() while the window is being made).
struct ProcessLocks {
    CCriticalSection creation[8];
    CCriticalSection comInitializer;
    CCriticalSection windowCreation;
};

ProcessLocks& Locks()
{
    static ProcessLocks& locks = *new ProcessLocks;
    return locks;
}

// Build the locks with the program's globals, before any thread can race for them.
[[maybe_unused]] const ProcessLocks& g_buildLocksEarly = Locks();

} // namespace

bool IsMultiThread()
{
    return g_multiThread.load(std::memory_order_acquire);
}

void SetMultiThread(bool on)
{
    g_multiThread.store(on, std::memory_order_release);
}

CCriticalSection& SingletonCreationLock(SingletonLock which)
{
    return Locks().creation[static_cast<int>(which)];
}

CCriticalSection& ComInitializerLock()
{
    return Locks().comInitializer;
}

CCriticalSection& WindowCreationLock()
{
    return Locks().windowCreation;
}

} // namespace orvascoEngine
