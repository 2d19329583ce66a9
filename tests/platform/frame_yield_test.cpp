// Bulk work that gives the core to the game's frames: it waits while a frame is drawn, wakes
// at the frame's end, and is never held longer than its bound, however long the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/frame_yield.h"

namespace {

using platform::FrameYield;
using namespace std::chrono_literals;

// Ends a frame the test began, also when an assertion leaves the test early.
struct FrameHeld {
    FrameHeld() { platform::BeginFrameWork(); }
    ~FrameHeld() { platform::EndFrameWork(); }
};

TEST(FrameYieldTest, NoFrameOrNotOnOneCoreMeansNoWait)
{
    FrameYield idle(true);
    ASSERT_FALSE(platform::IsFrameWorkRunning());
    for (int step = 0; step < 100; ++step)
        idle.Step();
    EXPECT_EQ(idle.Waits(), 0);

    // Waits of five seconds would show in the time taken; the steps stop at the first wait, so
    // a fault costs one wait, not a hundred.
    FrameYield manyCores(false, 5s, 0ms);
    FrameHeld frame;
    const auto start = FrameYield::Clock::now();
    for (int step = 0; step < 100 && manyCores.Waits() == 0; ++step)
        manyCores.Step();
    EXPECT_EQ(manyCores.Waits(), 0);
    EXPECT_LT(FrameYield::Clock::now() - start, 5s);
}

// A frame that never ends holds each wait to its bound, and the work runs for its share after
// each wait before it waits again.
TEST(FrameYieldTest, AFrameThatDoesNotEndHoldsTheWorkOnlyForTheBoundThenLetsItRun)
{
    FrameHeld frame;
    FrameYield work(true, 20ms, 1h);
    const auto start = FrameYield::Clock::now();
    work.Step();
    EXPECT_EQ(work.Waits(), 1);
    EXPECT_GE(work.Waited(), 20ms);
    // Within the hour after the wait, no step waits.
    for (int step = 0; step < 1000; ++step)
        work.Step();
    EXPECT_EQ(work.Waits(), 1);
    EXPECT_LT(FrameYield::Clock::now() - start, 10s);

    // With no run after a wait, every step waits its bound and no longer.
    FrameYield eager(true, 5ms, 0ms);
    for (int step = 0; step < 10; ++step)
        eager.Step();
    EXPECT_EQ(eager.Waits(), 10);
    EXPECT_GE(eager.Waited(), 50ms);
}

// The frame's end wakes a waiting worker long before its bound (a minute).
TEST(FrameYieldTest, TheFramesEndWakesTheWaitingWork)
{
    platform::BeginFrameWork();
    std::atomic<bool> entered{false}, done{false};
    FrameYield work(true, 60s, 0ms);
    std::thread worker([&] {
        entered = true;
        work.Step();
        done = true;
    });
    while (!entered)
        std::this_thread::yield();
    // Give the worker time to reach its wait; a worker that has not yet looked at the frame
    // finds it ended and does not wait at all.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done) << "the work went on while the frame was drawn";
    const auto ended = FrameYield::Clock::now();
    platform::EndFrameWork();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_LT(FrameYield::Clock::now() - ended, 10s);
    EXPECT_LE(work.Waits(), 1);
    EXPECT_LT(work.Waited(), 30s);
}

} // namespace
