/*
 * Checks the counters that step a value between bounds or along a tween, the conversion between
 * milliseconds and time parts, and the pausable timer. The counter tests call a step method
 * repeatedly and compare the value after each call with a list worked out by hand. The timer test
 * runs on a fake clock, so each reading is exact.
 */
#include "engine/runtime/counters.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/files/save_archive.h"
#include "engine/runtime/millisecond_timer.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"

namespace orvascoEngine {
namespace {

struct LimitCase {
    const char* name;
    // Bounds in the order given to the constructor, which may be reversed, then the step and the
    // value set before the first call.
    std::int32_t first, second, step, start;
    bool inc;
    std::vector<std::int32_t> values; // after each call
};

TEST(LimitCounterTest, StepsAndWraps)
{
    // A positive step is the distance moved, and a negative one is a wait: -3 holds the value for
    // two calls and moves it by 1 on the third. With step 2 from 2 the sum 4 passes 3 and becomes
    // 0, not 1. Only the bound in the direction of travel is tested, so 10 going down becomes 9.
    // With bounds 5 and 2, Dec counts upwards, so 6 passes 5 and wraps to 2.
    const LimitCase cases[] = {
        {"up wraps to the low bound", 0, 3, 1, 0, true, {1, 2, 3, 0, 1}},
        {"down wraps to the high bound", 0, 3, 1, 0, false, {3, 2}},
        {"step -3 moves every third call", 0, 3, -3, 0, true, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}},
        {"step 0 moves every call", 0, 3, 0, 0, true, {1, 2, 3, 0}},
        {"step 0 moves every call downward too", 0, 3, 0, 0, false, {3, 2, 1}},
        {"step -1 moves every call", 0, 3, -1, 0, false, {3, 2, 1}},
        {"overshoot wraps to the bound itself", 0, 3, 2, 2, true, {0, 2, 0}},
        {"beyond the high bound, up wraps", 0, 3, 1, 10, true, {0}},
        {"beyond the high bound, down does not test it", 0, 3, 1, 10, false, {9}},
        {"reversed bounds: Inc heads for the second", 5, 2, 1, 5, true, {4, 3, 2, 5}},
        {"reversed bounds: Dec heads for the first", 5, 2, 1, 5, false, {2}},
    };
    for (const LimitCase& c : cases) {
        CLimitCounter counter(c.first, c.second, c.step);
        counter.Set(c.start);
        std::vector<std::int32_t> got;
        // The length of the expected list decides how often the counter is called.
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (c.inc)
                counter.Inc();
            else
                counter.Dec();
            got.push_back(counter.Get());
        }
        EXPECT_EQ(got, c.values) << c.name;
    }
}

TEST(LimitCounterTest, IncAndDecReturnTheBoundTheyTested)
{
    CLimitCounter plain(0, 3);
    // The result is the bound, not the new value, which is 1 here.
    EXPECT_EQ(plain.Inc(), 3);
    EXPECT_EQ(plain.Dec(), 0);
    CLimitCounter reversed(5, 2);
    // With reversed bounds Inc still tests the second one given and Dec the first.
    EXPECT_EQ(reversed.Inc(), 2);
    EXPECT_EQ(reversed.Dec(), 5);
    CLimitCounter fresh;
    EXPECT_EQ(fresh.Get(), 0);
    EXPECT_TRUE(fresh.IsAtStart());
    EXPECT_EQ(fresh.GetKind(), 1);
    // Returns a copy from before the step, while the counter itself moves on.
    CLimitCounter before = fresh.PostIncrement();
    EXPECT_EQ(before.Get(), 0);
    EXPECT_EQ(fresh.Get(), 1);
}

TEST(TweenCounterTest, StepsTruncateTowardZeroAndStopAtTheEnd)
{
    CTweenCounter up;
    // The value is start plus distance times index divided by frames: 100 / 3 is 33, 200 / 3 is
    // 66, and the third step lands on 100 exactly.
    up.Set(0, 100, 3);
    std::vector<std::int32_t> got;
    for (int i = 0; i < 4; ++i) {
        up.Step();
        got.push_back(up.Get());
    }
    EXPECT_EQ(got, (std::vector<std::int32_t>{33, 66, 100, 100}));
    EXPECT_TRUE(up.IsAtEnd());
    // One step back from the end gives 66, which shows that the fourth Step above did not push the
    // index past 3.
    up.StepBack();
    EXPECT_EQ(up.Get(), 66);

    CTweenCounter down;
    down.Set(10, -10, 3);
    down.Step();
    EXPECT_EQ(down.Get(), 4); // 10 + (-20 / 3)
    down.Step();
    // 10 + (-40 / 3) is 10 - 13; rounding down instead of toward zero would give -4.
    EXPECT_EQ(down.Get(), -3);

    CTweenCounter zero;
    zero.Set(5, 50, 0);
    zero.StepBack();
    EXPECT_EQ(zero.Get(), 5) << "step index 0 changes nothing";
    zero.Step();
    EXPECT_EQ(zero.Get(), 50) << "no frames: the end at once";
    EXPECT_EQ(zero.GetStepIndex(), 0);

    CTweenCounter copy = up.PostIncrement();
    EXPECT_EQ(copy.Get(), 66);
    EXPECT_EQ(up.Get(), 100);
    EXPECT_EQ(up.GetKind(), 3);
}

// A record loaded from a file may hold what no step makes: no frames and a step index past 0.
// Stepping back from there divides by no frame count: with no frames the counter is at its
// end anywhere past its start, and at its start at index 0.
TEST(TweenCounterTest, ALoadedRecordWithoutFramesStepsBackToItsEndThenItsStart)
{
    CSaveArchive archive;
    std::int32_t fields[] = {20, 10, 20, 0, 2}; // value, start, end, frames, step index
    for (std::int32_t& field : fields)
        archive.SerializeInt(&field);
    // Turns the archive from writing to reading, so Serialize takes in the five fields just
    // stored.
    archive.SetStoring(false);
    CTweenCounter loaded;
    loaded.Serialize(&archive);
    ASSERT_FALSE(archive.Failed());
    std::vector<std::int32_t> got;
    for (int i = 0; i < 3; ++i) {
        // The index goes 2, 1, 0 and stays there: index 1 gives the end value 20, and index 0 the
        // start value 10.
        loaded.StepBack();
        got.push_back(loaded.Get());
    }
    EXPECT_EQ(got, (std::vector<std::int32_t>{20, 10, 10}));
    EXPECT_EQ(loaded.GetStepIndex(), 0);
}

TEST(TimeHelpersTest, MillisecondsToPartsAndBack)
{
    // 1 h 2 min 3 s 4 ms, which is 3723004.
    std::int32_t ms = ((1 * 60 + 2) * 60 + 3) * 1000 + 4;
    std::int32_t h = -1, m = -1, s = -1, f = -1;
    EXPECT_EQ(MsToTime(ms, &h, &m, &s, &f), 0);
    EXPECT_EQ((std::vector<std::int32_t>{h, m, s, f}), (std::vector<std::int32_t>{1, 2, 3, 4}));
    std::int32_t back = 0;
    EXPECT_EQ(TimeToMs(&back, h, m, s, f), 0);
    EXPECT_EQ(back, ms);

    EXPECT_EQ(MsToTime(25 * 3600000, &h, &m, &s, &f), 0);
    EXPECT_EQ(h, 25) << "hours are not reduced";

    // A marker value: a negative input must fail before any output is written.
    h = 7;
    EXPECT_EQ(MsToTime(-1, &h, &m, &s, &f), -1);
    EXPECT_EQ(h, 7) << "nothing written";
    back = 99;
    EXPECT_EQ(TimeToMs(&back, 0, -1, 0, 0), -1);
    EXPECT_EQ(back, 99);
}

TEST(MillisecondTimerTest, NestedPauseStopsTheTimeUntilTheOuterResume)
{
    platform::FakeClock clock(5000);
    platform::ScopedClock installed(clock);
    CMillisecondTimer timer;
    clock.Advance(100);
    // Time counts from the timer's creation, so the clock's start at 5000 does not show.
    EXPECT_EQ(timer.Get(), 100u);
    timer.Pause();
    timer.Pause();
    clock.Advance(50);
    // Two pauses and one resume leave one pause open, so neither stretch of 50 ms is counted.
    timer.Resume();
    clock.Advance(50);
    EXPECT_EQ(timer.Get(), 100u) << "still paused once";
    // Setting works during a pause, and the time runs on from the new value after the last resume:
    // 40 + 10 is 50.
    timer.Set(40);
    EXPECT_EQ(timer.Get(), 40u);
    timer.Resume();
    clock.Advance(10);
    EXPECT_EQ(timer.Get(), 50u);
    timer.Restart();
    EXPECT_EQ(timer.Get(), 0u);

    // A Resume with nothing paused changes nothing: the next Pause still stops the time.
    clock.Advance(20);
    // Were the pause count to drop below zero here, the next Pause would only bring it back to
    // zero and the time would run on to 50.
    timer.Resume();
    EXPECT_EQ(timer.Get(), 20u);
    timer.Pause();
    clock.Advance(30);
    EXPECT_EQ(timer.Get(), 20u) << "paused after an unmatched Resume";
    timer.Resume();
    clock.Advance(5);
    EXPECT_EQ(timer.Get(), 25u);
}

} // namespace
} // namespace orvascoEngine
