/*
 * Runs an event, a monitor and worker threads against real threads and checks which waits end, and
 * with what result. A waiting thread gives up the monitor inside its wait and holds it again once
 * the wait ends. A notify that finds no waiter is lost, so the threaded tests first poll the
 * waiter count until the threads are in their waits, and only then notify, interrupt or stop them.
 * Results come back through atomics, which the test thread reads without holding the monitor.
 */
#include "engine/runtime/monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/exception.h"
#include "engine/runtime/worker_thread.h"
#include "platform/thread.h"
#include "tests/platform/await.h"

namespace orvascoEngine {
namespace {

using vdr_test::AwaitObserved;

TEST(EventTest, SignalledMarkOutlivesTheConsumingWait)
{
    CEvent event;
    // A time-out of 0 polls: 1 means the time ran out, 0 that the signal came. The monitor's waits
    // return the same two values.
    EXPECT_EQ(event.Wait(0), 1);
    event.Set();
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(0), 1) << "auto-reset: one wait consumes the signal";
    EXPECT_TRUE(event.IsSignalled()) << "the mark stays until Reset";
    event.Reset();
    EXPECT_FALSE(event.IsSignalled());
}

TEST(MonitorTest, WaitWithoutNotifyTimesOutAndNotifyWithoutWaiterDoesNothing)
{
    CMonitor monitor;
    CScopedLock lock(monitor);
    // Nothing is kept for a later waiter, so the wait below times out with 1 instead of returning
    // 0.
    EXPECT_EQ(monitor.Notify(), 0);
    EXPECT_EQ(monitor.Wait(0), 1);
    EXPECT_EQ(monitor.GetWaiterCount(), 0) << "the waiter removed itself";
    EXPECT_TRUE(monitor.IsLockedByThisThread()) << "entered again after the wait";
}

TEST(MonitorTest, OperationsWithoutHoldingTheMonitorThrow)
{
    CMonitor monitor;
    EXPECT_THROW(monitor.Wait(0), OTL::CIllegalMonitorStateException);
    EXPECT_THROW(monitor.Notify(), OTL::CIllegalMonitorStateException);
    EXPECT_THROW(monitor.NotifyAll(), OTL::CIllegalMonitorStateException);
    // No thread waits here, yet the call throws: not holding the monitor is an error even with
    // nobody to wake.
    EXPECT_THROW(monitor.NotifyThread(1), OTL::CIllegalMonitorStateException);
}

// Two threads wait on one monitor; each records its id and what its wait returned.
struct TwoWaiters {
    CMonitor monitor;
    std::atomic<int> ids[2] = {-1, -1};
    // A finished wait stores 0 or 1, so -2 means that the thread has not come back from it.
    std::atomic<int> results[2] = {-2, -2};
    std::thread threads[2];

    // Returns once both threads are inside their waits. Each holds the monitor from before it
    // stores its id until the wait gives it up, so both ids are set by then.
    void Start(int waitMs)
    {
        for (int i = 0; i < 2; ++i) {
            threads[i] = std::thread([this, i, waitMs] {
                CScopedLock lock(monitor);
                ids[i] = platform::CurrentThreadId();
                results[i] = monitor.Wait(waitMs);
            });
        }
        AwaitObserved("both threads waiting on the monitor", [this] { return monitor.GetWaiterCount() == 2; });
    }
    // With a wait of -1, call this only after both threads were woken, or it blocks for good.
    void Join()
    {
        for (auto& t : threads)
            t.join();
    }
};

TEST(MonitorTest, TwoNotifiesWakeTwoWaiters)
{
    TwoWaiters w;
    w.Start(-1);
    {
        // Both notifies fall under one lock, so the first thread woken cannot enter again and
        // leave the wait between them. The second notify has to pick the other waiter.
        CScopedLock lock(w.monitor);
        w.monitor.Notify();
        w.monitor.Notify();
    }
    // Their waits have no time-out: a lost notify leaves one waiting for good.
    AwaitObserved("both waiters woken", [&] { return w.results[0] != -2 && w.results[1] != -2; });
    w.Join();
    EXPECT_EQ(w.results[0], 0);
    EXPECT_EQ(w.results[1], 0);
}

TEST(MonitorTest, NotifyThreadWakesOnlyThatThread)
{
    TwoWaiters w;
    w.Start(-1);
    {
        CScopedLock lock(w.monitor);
        w.monitor.NotifyThread(w.ids[0]);
    }
    AwaitObserved("the first waiter woken", [&] { return w.results[0] != -2; });
    EXPECT_EQ(w.results[0], 0);
    // That nothing happens cannot be awaited, so this gives a thread woken by mistake time to
    // store its result.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(w.results[1], -2) << "the other thread still waits";
    EXPECT_EQ(w.monitor.GetWaiterCount(), 1);
    {
        CScopedLock lock(w.monitor);
        w.monitor.NotifyAll();
    }
    w.Join();
    EXPECT_EQ(w.results[1], 0);
}

// An engine thread waiting on a monitor of its own until interrupted.
class CMonitorWaiter : public CWorkerThread {
public:
    CMonitor monitor;
    std::atomic<bool> threw{false};
    std::atomic<bool> heldWhenThrown{false};
    std::atomic<int> waitersWhenThrown{-1};

    void Run() override
    {
        // The lock is taken outside the try block, so the handler still runs inside its scope and
        // can record whether the monitor is held.
        CScopedLock lock(monitor);
        try {
            monitor.Wait(-1);
        } catch (const OTL::CInterruptedException&) {
            threw = true;
            heldWhenThrown = monitor.IsLockedByThisThread();
            waitersWhenThrown = static_cast<int>(monitor.GetWaiterCount());
        }
    }
};

TEST(MonitorTest, InterruptedWorkerWaitThrowsAfterTheMonitorIsEnteredAgain)
{
    CMonitorWaiter worker;
    ASSERT_EQ(worker.Start(), 0);
    AwaitObserved("the worker waiting on its monitor", [&] { return worker.monitor.GetWaiterCount() == 1; });
    worker.Interrupt();
    ASSERT_EQ(worker.Join(), 0);
    EXPECT_TRUE(worker.threw);
    EXPECT_TRUE(worker.heldWhenThrown);
    EXPECT_EQ(worker.waitersWhenThrown, 0);
    EXPECT_FALSE(worker.IsInterrupted()) << "the interrupt was consumed";
}

TEST(MonitorTest, StopRequestWakesAWorkerWaitWithoutInterrupting)
{
    // Waits on the thread's own monitor, which RequestStop notifies.
    class CSelfWaiter : public CWorkerThread {
    public:
        using CWorkerThread::GetMonitor;
        std::atomic<int> result{-2};
        void Run() override { result = Wait(-1); }
    } self;
    ASSERT_EQ(self.Start(), 0);
    AwaitObserved("the worker waiting on its own monitor", [&] { return self.GetMonitor().GetWaiterCount() == 1; });
    self.RequestStop();
    // The wait has no time-out: a stop that does not wake it leaves it waiting for good.
    AwaitObserved("the stop to wake the worker", [&] { return self.result != -2; });
    // An interrupt would have thrown out of the wait and left -2 here; a stop ends it with 0, as a
    // notify does.
    EXPECT_EQ(self.result, 0);
    self.Join();
}

} // namespace
} // namespace orvascoEngine
