#include "engine/runtime/frame_rate_timer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/clock.h"
#include "platform/fake_clock.h"

namespace orvascoEngine {
namespace {

class FrameRateTimerTest : public ::testing::Test {
protected:
    platform::FakeClock clock{1000};
    platform::ScopedClock installed{clock};

    // Runs n frames that do no work and returns the sleeps they made.
    std::vector<std::uint32_t> IdleFrames(CFrameRateTimer& timer, int n)
    {
        clock.ClearSleeps();
        for (int i = 0; i < n; ++i)
            timer.WaitFrame();
        return clock.Sleeps();
    }
};

struct RateCase {
    std::uint32_t fps;
    std::uint32_t frameTime; // 65536000 / fps, in 1/65536 ms
    std::vector<std::uint32_t> firstLengths;
    std::uint32_t secondTotal; // the lengths of fps frames
};

TEST_F(FrameRateTimerTest, FrameLengthsCarryTheFractionOfAMillisecond)
{
    const RateCase cases[] = {
        // 2184533 = 33 ms + 21845/65536: every third frame gathers a whole millisecond more.
        {30, 2184533, {33, 33, 33, 34, 33, 33, 34}, 999},
        {60, 1092266, {16, 17, 16, 17, 17, 16, 17, 17}, 999},
        // 65536000 / 50 is exactly 20 ms: no fraction, a whole second per 50 frames.
        {50, 1310720, {20, 20, 20, 20, 20, 20, 20, 20}, 1000},
    };
    CFrameRateTimer timer;
    for (const RateCase& c : cases) {
        timer.SetFPS(c.fps);
        EXPECT_EQ(timer.GetFrameTime(), c.frameTime) << c.fps;
        auto sleeps = IdleFrames(timer, static_cast<int>(c.fps));
        ASSERT_EQ(sleeps.size(), c.fps);
        EXPECT_EQ(std::vector<std::uint32_t>(sleeps.begin(), sleeps.begin() + c.firstLengths.size()), c.firstLengths)
            << c.fps;
        EXPECT_EQ(std::accumulate(sleeps.begin(), sleeps.end(), 0u), c.secondTotal) << c.fps;
    }
}

TEST_F(FrameRateTimerTest, BusyTimeIsSleptOffAndTheNextFrameStartsOneLengthLater)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    clock.Advance(10);
    auto sleeps = IdleFrames(timer, 1);
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>{23});
    EXPECT_EQ(timer.GetBusyTotal(), 10u);
    EXPECT_FALSE(timer.IsSkipFrame());
}

struct LateCase {
    std::uint32_t delay;
    bool skip;
    // The sleep of the next idle frame: what is left of its 33 ms after the carried lateness.
    std::vector<std::uint32_t> nextSleeps;
};

TEST_F(FrameRateTimerTest, LateFramesSkipAtThreeLengthsAndLongStallsAreForgotten)
{
    const LateCase cases[] = {
        {110, false, {}},   // 77 late: the next frame is 44 ms late again, no sleep
        {140, true, {}},    // 107 late, at least 3 x 33
        {300, false, {33}}, // 267 late is forgotten: the next frame is a whole one
    };
    for (const LateCase& c : cases) {
        CFrameRateTimer timer;
        timer.SetFPS(30);
        clock.Advance(c.delay);
        EXPECT_TRUE(IdleFrames(timer, 1).empty()) << c.delay;
        EXPECT_EQ(timer.IsSkipFrame(), c.skip) << c.delay;
        EXPECT_EQ(IdleFrames(timer, 1), c.nextSleeps) << c.delay;
    }
}

TEST_F(FrameRateTimerTest, SkipCountIsPublishedOncePerSecond)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    IdleFrames(timer, 1);
    clock.Advance(140);
    IdleFrames(timer, 1);
    EXPECT_TRUE(timer.IsSkipFrame());
    EXPECT_EQ(timer.GetSkipCount(), 0u);
    IdleFrames(timer, 28);
    EXPECT_EQ(timer.GetSkipCount(), 0u);
    IdleFrames(timer, 1); // the 31st call opens the next second
    EXPECT_EQ(timer.GetSkipCount(), 1u);
}

TEST_F(FrameRateTimerTest, ZeroFpsNeitherWaitsNorSkips)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    clock.Advance(500);
    timer.SetFPS(0);
    EXPECT_TRUE(IdleFrames(timer, 5).empty());
    EXPECT_FALSE(timer.IsSkipFrame());
    EXPECT_EQ(timer.GetFrameCount(), 5u);
}

TEST_F(FrameRateTimerTest, StatisticsStayZeroUntilSixteenFrames)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    IdleFrames(timer, 15);
    EXPECT_EQ(timer.GetRealFPS(), 0u);
    EXPECT_EQ(timer.GetIdlePercent(), 0u);
    IdleFrames(timer, 1);
    EXPECT_EQ(timer.GetRealFPS(), 30u);
    EXPECT_EQ(timer.GetIdlePercent(), 100u);
}

struct RingCase {
    const char* name;
    std::uint32_t fps;
    std::uint32_t work; // ms of work before each WaitFrame
    std::uint32_t realFps;
    std::uint32_t idlePercent;
};

TEST_F(FrameRateTimerTest, FullRingMeasuresRateAndBusyShare)
{
    const RingCase cases[] = {
        // 10 of about 33 ms busy in every frame: 100 - 16 * 10 * 30 / 160.
        {"a third busy", 30, 10, 30, 70},
        // 40 ms frames, 33 busy: 100 - 16 * 33 * 25 / 160 = 100 - 82 (82.5 rounded down).
        {"busy share rounded down", 25, 33, 25, 18},
        // Every frame ends late (40 ms of work in 33): late frames count no busy time, and
        // the stamps stand 40 ms apart.
        {"every frame late", 30, 40, 25, 100},
    };
    for (const RingCase& c : cases) {
        CFrameRateTimer timer;
        timer.SetFPS(c.fps);
        for (int i = 0; i < 40; ++i) {
            clock.Advance(c.work);
            timer.WaitFrame();
        }
        EXPECT_EQ(timer.GetRealFPS(), c.realFps) << c.name;
        EXPECT_EQ(timer.GetIdlePercent(), c.idlePercent) << c.name;
    }
}

} // namespace
} // namespace orvascoEngine
