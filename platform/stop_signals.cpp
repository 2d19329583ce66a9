#include "platform/stop_signals.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/thread.h"

namespace platform {

namespace {

// Lock-free, so that the handler may write it.
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The watchdog: the handler wakes it through the pipe (a write is safe in a handler), and
// it ends the process when the note is still unread after the grace.
constexpr char kWakeSignal = 's';
constexpr char kWakeQuit = 'q';
std::atomic<int> g_wakeFd{-1};
int g_wakePipe[2] = {-1, -1};
int g_graceMs = kStopSignalGraceMs;
// Never destroyed: a watchdog still waiting when the process exits must not be joined then.
Thread* g_watchdog = nullptr;

void EndAsTheSignalWould(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    kill(getpid(), signal);
}

extern "C" void OnStopSignal(int signal)
{
    int none = 0;
    if (g_pending.compare_exchange_strong(none, signal)) {
        const int fd = g_wakeFd.load();
        if (fd >= 0) {
            const char wake = kWakeSignal;
            (void)!write(fd, &wake, 1);
        }
        return;
    }
    // Still unread: the frame loop is not running. End as the signal's default would.
    EndAsTheSignalWould(signal);
}

// Waits up to the grace for the note to be taken; false when a quit request came instead.
void WatchOneSignal(int readFd)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(g_graceMs);
    for (;;) {
        if (g_pending.load() == 0)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fd = {readFd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left < 50 ? left : 50)) > 0) {
            char c = 0;
            if (read(readFd, &c, 1) == 1 && c == kWakeQuit)
                return;
        }
    }
    const int signal = g_pending.load();
    if (signal == 0)
        return;
    char line[200];
    const int length = std::snprintf(line, sizeof line,
                                     "signal %d: the game did not end within %d ms; ending it now, the options were "
                                     "not saved\n",
                                     signal, g_graceMs);
    if (length > 0)
        (void)!write(2, line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
    EndAsTheSignalWould(signal);
    // The signal is blocked on every thread (it should not be): end all the same.
    _exit(128 + signal);
}

void Watchdog(int readFd)
{
    for (;;) {
        char c = 0;
        const ssize_t got = read(readFd, &c, 1);
        if (got < 0)
            continue; // interrupted
        if (got == 0 || c == kWakeQuit)
            return;
        WatchOneSignal(readFd);
        if (g_wakeFd.load() < 0)
            return;
    }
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

void StopWatchdog()
{
    if (!g_watchdog)
        return;
    const int fd = g_wakeFd.exchange(-1);
    const char quit = kWakeQuit;
    (void)!write(fd, &quit, 1);
    g_watchdog->Join();
    delete g_watchdog;
    g_watchdog = nullptr;
    for (int& end : g_wakePipe) {
        close(end);
        end = -1;
    }
}

} // namespace

void InstallStopSignalHandlers(int graceMs)
{
    StopWatchdog();
    g_graceMs = graceMs;
    if (pipe2(g_wakePipe, O_CLOEXEC) == 0) {
        g_watchdog = new Thread();
        const int readFd = g_wakePipe[0];
        if (g_watchdog->Start([readFd] { Watchdog(readFd); }) == 0) {
            g_wakeFd.store(g_wakePipe[1]);
        } else {
            delete g_watchdog;
            g_watchdog = nullptr;
            close(g_wakePipe[0]);
            close(g_wakePipe[1]);
            g_wakePipe[0] = g_wakePipe[1] = -1;
        }
    }
    Install(OnStopSignal);
}

void RemoveStopSignalHandlers()
{
    Install(SIG_DFL);
    StopWatchdog();
    g_pending.store(0);
}

int StopSignalGraceMs()
{
    const char* named = std::getenv("VDR_TEST_STOP_GRACE_MS");
    if (!named || *named < '0' || *named > '9')
        return kStopSignalGraceMs;
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(named, &end, 10);
    if (errno != 0 || *end != '\0' || ms < 1 || ms > INT_MAX)
        return kStopSignalGraceMs;
    return static_cast<int>(ms);
}

int TakeStopSignal() { return g_pending.exchange(0); }

int PendingStopSignal() { return g_pending.load(); }

} // namespace platform
