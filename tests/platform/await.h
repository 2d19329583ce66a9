// How a test waits for what must come (a worker's answer, a window on the X server, a child's
// end): it looks at what it can observe until it holds, however long the machine takes, and
// never decides a result by the clock. A thing that never comes is left to the time limit
// every test runs under (tests/time_limit.sh), which prints the stack of every thread (the
// waits below among them) and names the test; meanwhile the wait says on standard error what
// it still waits for. Only a wait that must end by itself for the test to say what never came
// (a child process that may never end or write, a thread a fault leaves asleep) has a bound,
// kPatience, set here once.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace vdr_test {

// The bound of a wait that must end by itself: far past anything a loaded machine needs (the
// slowest start of the sanitized game on a starved core took well under a minute), and well
// under the time limit of a test (30 minutes), so that the test's own message comes first.
inline constexpr std::chrono::minutes kPatience{10};
// The same in milliseconds, for the waits that take a number of them (an event's, poll's).
inline constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

namespace await_detail {

// Polls holds() every pause until it answers true or, with a bound, the bound has passed; says
// each minute on standard error what it still waits for. The clock only times that line and
// the bound.
inline bool Poll(const std::string& what, const std::function<bool()>& holds, std::chrono::microseconds pause,
                 bool bounded)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextNote = start + std::chrono::minutes(1);
    while (!holds()) {
        const Clock::time_point now = Clock::now();
        if (bounded && now - start >= kPatience)
            return holds();
        if (now >= nextNote) {
            const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - start).count();
            std::fprintf(stderr, "still waiting for %s after %lld min\n", what.c_str(), static_cast<long long>(minutes));
            std::fflush(stderr);
            nextNote += std::chrono::minutes(1);
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace await_detail

// Waits until holds() answers true, with no deadline. what names what is awaited ("the
// worker's first step").
inline void AwaitObserved(const std::string& what, const std::function<bool()>& holds,
                          std::chrono::microseconds pause = std::chrono::milliseconds(1))
{
    await_detail::Poll(what, holds, pause, false);
}

// The same for a wait that must end by itself: false when holds() still answered false after
// kPatience.
[[nodiscard]] inline bool AwaitPatiently(const std::string& what, const std::function<bool()>& holds,
                                         std::chrono::microseconds pause = std::chrono::milliseconds(1))
{
    return await_detail::Poll(what, holds, pause, true);
}

} // namespace vdr_test
