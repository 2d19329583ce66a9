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

TEST_F(FrameRateTimerTest, FrameLengthsCarryTheFractionOfAMillisecond)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    auto sleeps = IdleFrames(timer, 30);
    ASSERT_EQ(sleeps.size(), 30u);
    EXPECT_EQ(std::vector<std::uint32_t>(sleeps.begin(), sleeps.begin() + 7),
              (std::vector<std::uint32_t>{33, 33, 33, 34, 33, 33, 34}));
    EXPECT_EQ(std::accumulate(sleeps.begin(), sleeps.end(), 0u), 999u);

    timer.SetFPS(60);
    EXPECT_EQ(timer.GetFrameTime(), 1092266u);
    sleeps = IdleFrames(timer, 60);
    EXPECT_EQ(std::vector<std::uint32_t>(sleeps.begin(), sleeps.begin() + 8),
              (std::vector<std::uint32_t>{16, 17, 16, 17, 17, 16, 17, 17}));
    EXPECT_EQ(std::accumulate(sleeps.begin(), sleeps.end(), 0u), 999u);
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

TEST_F(FrameRateTimerTest, FullRingMeasuresRateAndBusyShare)
{
    CFrameRateTimer timer;
    timer.SetFPS(30);
    for (int i = 0; i < 40; ++i) {
        clock.Advance(10);
        timer.WaitFrame();
    }
    EXPECT_EQ(timer.GetRealFPS(), 30u);
    // 10 of about 33 ms busy in every frame: 100 - 16 * 10 * 30 / 160.
    EXPECT_EQ(timer.GetIdlePercent(), 70u);
}

} // namespace
} // namespace orvascoEngine
