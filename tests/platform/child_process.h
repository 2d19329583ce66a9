// Waiting for a forked child that may hang: the tests that fork check that something ends.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VDR_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VDR_THREAD_CHECKER 1
#endif

namespace vdr_test {

// Whether the program runs under the thread checker, which stops a child forked from a
// process with threads as soon as the child starts a thread of its own.
#ifdef VDR_THREAD_CHECKER
inline constexpr bool kThreadChecker = true;
#else
inline constexpr bool kThreadChecker = false;
#endif
// The reason given by a test skipped under the thread checker for that.
inline constexpr const char* kForkWithThreadsSkip =
    "the thread checker stops a forked child of a threaded process that starts a thread";

// Waits up to `seconds` for the child to end and returns its wait status; a child still running
// then is killed and nothing is returned.
inline std::optional<int> WaitForChild(pid_t child, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
}

} // namespace vdr_test
