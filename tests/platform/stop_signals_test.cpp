// A stop signal is a request the frame loop takes; one left untaken (the loop is stuck outside
// its frames) ends the process after the grace, saying that the options were not saved.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "tests/platform/await.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

// The grace of the test that lets it run out: long enough that a process ended at once (its
// start included) ends well before it, so that an end before the grace shows.
constexpr int kGraceMs = 1000;
// The grace of the tests in which it must not run out, the tests' patience: however slowly the
// test's thread is given the processor between the signal and its take, the take comes first.
constexpr int kLongGraceMs = vdr_test::kPatienceMs;

// Sleeps until a signal's default ends the process.
[[noreturn]] void WaitForGood()
{
    for (;;)
        pause();
}

// The threads that were not there before the installing: the watch's, and under a thread
// checker its own helper thread too, which it starts beside a process's first thread.
std::vector<std::string> NewThreads(const std::vector<std::string>& before)
{
    std::vector<std::string> added;
    for (const std::string& id : vdr_test::ThreadIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            added.push_back(id);
    return added;
}

// An untaken signal ends the process, and not before the grace: measured from before the
// process starts to after it ended, a span the load can only lengthen.
TEST(StopSignalsDeathTest, AnUntakenSignalEndsTheProcessAfterTheGrace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                InstallStopSignalHandlers(kGraceMs);
                raise(signal);
                WaitForGood();
            },
            testing::KilledBySignal(signal), "options were not saved");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kGraceMs))
            << "the process ended before the grace";
    }
}

// A signal taken before the grace ends the watch: its thread goes back to waiting for the next
// note (asleep reading its pipe), and the process lives on.
TEST(StopSignalsDeathTest, ASignalTakenInTimeLeavesTheEndToTheLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::vector<std::string> before = vdr_test::ThreadIds();
            InstallStopSignalHandlers(kLongGraceMs);
            const std::vector<std::string> added = NewThreads(before);
            raise(SIGTERM);
            if (added.empty() || PendingStopSignal() != SIGTERM || TakeStopSignal() != SIGTERM || PendingStopSignal() != 0)
                _exit(3);
            vdr_test::AwaitObserved("the watch to end with the take", [&] {
                return std::any_of(added.begin(), added.end(),
                                   [](const std::string& id) { return vdr_test::SleepingCall(id) == SYS_read; });
            });
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StopSignalsTest, RemovingTheHandlersStopsTheWatch)
{
    InstallStopSignalHandlers(kLongGraceMs);
    RemoveStopSignalHandlers();
    EXPECT_EQ(PendingStopSignal(), 0);
    const std::vector<std::string> before = vdr_test::ThreadIds();
    InstallStopSignalHandlers(kLongGraceMs);
    const std::vector<std::string> added = NewThreads(before);
    ASSERT_FALSE(added.empty()) << "no thread watches the signals";
    raise(SIGINT);
    EXPECT_EQ(PendingStopSignal(), SIGINT);
    // Taken by nobody, but the handlers go before the grace ends: the watch's thread goes with
    // them, so nothing is left to end this process.
    RemoveStopSignalHandlers();
    EXPECT_EQ(PendingStopSignal(), 0);
    vdr_test::AwaitObserved("the watch's thread to end with the handlers", [&] {
        const std::vector<std::string> now = vdr_test::ThreadIds();
        return std::any_of(added.begin(), added.end(),
                           [&](const std::string& id) { return std::find(now.begin(), now.end(), id) == now.end(); });
    });
}

// The test switch that lengthens the grace: only a whole number of milliseconds from 1 up
// counts; anything else keeps the player's grace, so a mistyped switch never makes it zero.
TEST(StopSignalsTest, TheGraceIsTheDefaultUnlessATestNamesAWholeNumberOfMilliseconds)
{
    const char* before = std::getenv("VDR_TEST_STOP_GRACE_MS");
    const std::string kept = before ? before : "";
    unsetenv("VDR_TEST_STOP_GRACE_MS");
    EXPECT_EQ(StopSignalGraceMs(), 5000) << "unset";
    const struct {
        const char* named;
        int grace;
    } cases[] = {
        {"80000", 80000},     {"1", 1},       {"2147483647", 2147483647},
        {"0", 5000},          {"-80000", 5000}, {"", 5000},
        {"abc", 5000},        {"80000ms", 5000}, {" 80000", 5000},
        {"+80000", 5000},     {"2147483648", 5000}, {"99999999999999999999", 5000},
    };
    for (const auto& c : cases) {
        setenv("VDR_TEST_STOP_GRACE_MS", c.named, 1);
        EXPECT_EQ(StopSignalGraceMs(), c.grace) << "\"" << c.named << "\"";
    }
    if (before)
        setenv("VDR_TEST_STOP_GRACE_MS", kept.c_str(), 1);
    else
        unsetenv("VDR_TEST_STOP_GRACE_MS");
}

} // namespace
} // namespace platform
