// Bulk work that gives the core to the game's frames: it waits while a frame is drawn, wakes
// at the frame's end, and is never held longer than its bound, however long the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/frame_yield.h"
#include "tests/platform/await.h"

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

    // A wait here would be for the frame's end, which never comes, or an hour: the test would
    // not end before its time limit.
    FrameYield manyCores(false, 1h, 0ms);
    FrameHeld frame;
    for (int step = 0; step < 100; ++step)
        manyCores.Step();
    EXPECT_EQ(manyCores.Waits(), 0);
}

// A frame that never ends holds each wait to its bound, and the work runs for its share after
// each wait before it waits again. A wait ends by itself, the frame still drawn, and not before
// its bound (a span the load can only lengthen).
TEST(FrameYieldTest, AFrameThatDoesNotEndHoldsTheWorkOnlyForTheBoundThenLetsItRun)
{
    FrameHeld frame;
    FrameYield work(true, 20ms, 1h);
    work.Step();
    EXPECT_EQ(work.Waits(), 1);
    EXPECT_GE(work.Waited(), 20ms);
    // Within the hour after the wait, no step waits.
    for (int step = 0; step < 1000; ++step)
        work.Step();
    EXPECT_EQ(work.Waits(), 1);

    // With no run after a wait, every step waits its bound and no longer.
    FrameYield eager(true, 5ms, 0ms);
    for (int step = 0; step < 10; ++step)
        eager.Step();
    EXPECT_EQ(eager.Waits(), 10);
    EXPECT_GE(eager.Waited(), 50ms);
}

// The frame's end wakes a waiting worker long before its bound (an hour: a worker the end did
// not wake would hold the test to its time limit).
TEST(FrameYieldTest, TheFramesEndWakesTheWaitingWork)
{
    platform::BeginFrameWork();
    std::atomic<bool> done{false};
    FrameYield work(true, 1h, 0ms);
    std::thread worker([&] {
        work.Step();
        done = true;
    });
    vdr_test::AwaitObserved("the worker's wait for the frame's end", [] { return platform::WorkWaitingForFrame() == 1; });
    EXPECT_FALSE(done) << "the work went on while the frame was drawn";
    platform::EndFrameWork();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(work.Waits(), 1);
}

} // namespace
