// A stop signal is a request the frame loop takes; one left untaken (the loop is stuck outside
// its frames) ends the process after the grace, saying that the options were not saved.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace platform {
namespace {

constexpr int kGraceMs = 300;

// Waits long past the grace, then leaves with 0 when nothing ended the process.
[[noreturn]] void WaitThenLeave()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kGraceMs * 10));
    _exit(0);
}

TEST(StopSignalsDeathTest, AnUntakenSignalEndsTheProcessAfterTheGrace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                InstallStopSignalHandlers(kGraceMs);
                raise(signal);
                WaitThenLeave();
            },
            testing::KilledBySignal(signal), "options were not saved");
    }
}

TEST(StopSignalsDeathTest, ASignalTakenInTimeLeavesTheEndToTheLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallStopSignalHandlers(kGraceMs);
            raise(SIGTERM);
            if (PendingStopSignal() != SIGTERM || TakeStopSignal() != SIGTERM || PendingStopSignal() != 0)
                _exit(3);
            WaitThenLeave();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StopSignalsTest, RemovingTheHandlersStopsTheWatch)
{
    InstallStopSignalHandlers(kGraceMs);
    RemoveStopSignalHandlers();
    EXPECT_EQ(PendingStopSignal(), 0);
    InstallStopSignalHandlers(kGraceMs);
    raise(SIGINT);
    EXPECT_EQ(PendingStopSignal(), SIGINT);
    // Taken by nobody, but the handlers go before the grace ends: nothing ends this process.
    RemoveStopSignalHandlers();
    std::this_thread::sleep_for(std::chrono::milliseconds(kGraceMs * 2));
    EXPECT_EQ(PendingStopSignal(), 0);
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
