#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace platform {

namespace {

// Lock-free, so that the handler may write it.
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal)
{
    int none = 0;
    if (g_pending.compare_exchange_strong(none, signal))
        return;
    // Still unread: the frame loop is not running. End as the signal's default would.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void Install(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the loop reads the note at its own pace.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

void InstallStopSignalHandlers() { Install(OnStopSignal); }

void RemoveStopSignalHandlers()
{
    Install(SIG_DFL);
    g_pending.store(0);
}

int TakeStopSignal() { return g_pending.exchange(0); }

} // namespace platform
