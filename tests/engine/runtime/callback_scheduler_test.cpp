/*
 * Checks when the callback scheduler calls its entries and when it drops them. The fixture puts a
 * fake clock under the scheduler's timer, so time moves only when a test calls TickAt, and each
 * callback adds its name to a list. Tests add entries by id, delay, interval and count, tick at
 * chosen times and compare the list.
 */
#include "engine/runtime/callback_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"

namespace orvascoEngine {
namespace {

class FunctionHook : public hook_function {
public:
    explicit FunctionHook(std::function<void()> f) : m_f(std::move(f)) {}
    void Run() override { m_f(); }

private:
    std::function<void()> m_f;
};

ref_ptr<hook_function> Hook(std::function<void()> f)
{
    return ref_ptr<hook_function>(new FunctionHook(std::move(f)), true);
}

// The scheduler's timer runs on a fake clock; ticks happen at chosen times.
class CallbackSchedulerTest : public ::testing::Test {
protected:
    // The order of these members matters: the clock must be installed before the scheduler is
    // built with its timer, and must outlive it.
    platform::FakeClock clock{0};
    platform::ScopedClock installed{clock};
    CCallbackScheduler scheduler;
    std::vector<std::string> calls;

    // Takes the clock's absolute time, not a step. It matches the scheduler's own time as long as
    // its timer started at clock 0.
    void TickAt(std::uint32_t ms)
    {
        clock.SetNow(ms);
        scheduler.Tick();
    }
    ref_ptr<hook_function> Record(std::string name)
    {
        return Hook([this, name] { calls.push_back(name); });
    }
};

TEST_F(CallbackSchedulerTest, CountThreeFiresAtZeroHundredAndTwoHundred)
{
    // Due at 0, 100 and 200. The ticks at 99 and 150 fall between due times, and at 300 the entry
    // no longer exists.
    scheduler.Add(1, 0, 100, 3, Record("a"));
    std::vector<size_t> after;
    for (std::uint32_t t : {0u, 99u, 100u, 150u, 200u, 300u}) {
        TickAt(t);
        after.push_back(calls.size());
    }
    EXPECT_EQ(after, (std::vector<size_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(scheduler.GetCount(), 0) << "removed after its last call";
}

TEST_F(CallbackSchedulerTest, LateTickCatchesUpOncePerMissedInterval)
{
    // A count of 0 sets no limit on the calls.
    scheduler.Add(1, 0, 100, 0, Record("a"));
    TickAt(0);
    ASSERT_EQ(calls.size(), 1u);
    TickAt(350);
    EXPECT_EQ(calls.size(), 4u) << "due at 100, 200 and 300";
    std::uint32_t due = 0;
    ASSERT_TRUE(scheduler.GetDueTime(1, &due));
    EXPECT_EQ(due, 400u) << "50 ms ahead";
}

TEST_F(CallbackSchedulerTest, EntryAddedDuringATickRunsInThatTickAfterTheOthers)
{
    // The added entry has no delay, so it is due at 0 as well. It joins behind "second" and is
    // still reached by the tick that is under way.
    scheduler.Add(1, 0, 100, 1, Hook([this] {
                      calls.push_back("first");
                      scheduler.Add(2, 0, 100, 1, Record("added"));
                  }));
    scheduler.Add(3, 0, 100, 1, Record("second"));
    TickAt(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

TEST_F(CallbackSchedulerTest, CancelDropsEveryEntryOfTheIdEvenWhenDueInTheSameTick)
{
    // Stands before the id 7 entries, so it runs first and x is cancelled while already due. The
    // one entry left is this one, which has no limit.
    scheduler.Add(1, 0, 100, 0, Hook([this] {
                      calls.push_back("canceller");
                      scheduler.Cancel(7);
                  }));
    scheduler.Add(7, 0, 100, 0, Record("x"));
    scheduler.Add(7, 500, 100, 0, Record("y"));
    scheduler.Cancel(99); // unknown: changes nothing
    TickAt(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"canceller"}));
    EXPECT_EQ(scheduler.GetCount(), 1) << "both entries of id 7 were removed uncalled";
}

TEST_F(CallbackSchedulerTest, IntervalZeroRunsOncePerTick)
{
    // With no interval the due time cannot move forward, so catching up does not apply: a second
    // tick at time 0 calls again, but just once.
    scheduler.Add(1, 0, 0, 5, Record("z"));
    TickAt(0);
    EXPECT_EQ(calls.size(), 1u);
    TickAt(0);
    TickAt(1);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(CallbackSchedulerTest, EmptyCallbackThrowsWhenDue)
{
    // Add accepts the empty callback; the tick at 5 passes, and the exception comes when the entry
    // falls due at 10.
    scheduler.Add(1, 10, 10, 1, ref_ptr<hook_function>());
    TickAt(5);
    EXPECT_THROW(TickAt(10), OTL::CNullPointerException);
}

TEST_F(CallbackSchedulerTest, DelayAndTimerReplacement)
{
    ref_ptr<CMillisecondTimer> own(new CMillisecondTimer(), true);
    clock.SetNow(1000);
    // The new timer reads 0 at clock 1000, so the delay of 30 ends at clock 1030.
    own->Set(0);
    scheduler.SetTimer(own);
    scheduler.Add(1, 30, 100, 1, Record("d"));
    TickAt(1029);
    EXPECT_TRUE(calls.empty());
    TickAt(1030);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace orvascoEngine
