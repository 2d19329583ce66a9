/*
 * Takes real threads through start, stop, wait, notify, interrupt and join, then tests the
 * registry that counts them and holds jobs, and last the reference count of ref_ptr. Most tests
 * define a small worker whose Run stores what it saw in atomics. The test thread starts it, where
 * needed waits for a known state with AwaitObserved, acts, joins and only then checks. The workers
 * share the process-wide CThreadRegistry, so the fixture drains and destroys it after each test.
 */
#include "engine/runtime/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/exception.h"
#include "tests/platform/await.h"

namespace orvascoEngine {
namespace {

using vdr_test::AwaitObserved;

// Each test leaves no thread behind and a fresh registry for the next (StopAll acts once
// per registry).
class WorkerThreadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // WaitAll comes first because running workers are registered with the instance the next
        // line destroys.
        CThreadRegistry::GetInstance()->WaitAll();
        CThreadRegistry::DestroyInstance();
    }
};

// Runs until asked to stop.
class CStoppable : public CWorkerThread {
public:
    std::atomic<int> runs{0};
    std::atomic<bool> ended{false};
    void Run() override
    {
        ++runs;
        // The loop goes by IsValid and not by the result of WaitSignal: one wait uses up the stop
        // signal, while IsValid stays false until the next start.
        while (IsValid())
            WaitSignal(1000);
        ended = true;
    }
};

TEST_F(WorkerThreadTest, StartRegistersAndJoinStopsAndUnregisters)
{
    CStoppable worker;
    ASSERT_EQ(worker.Start(), 0);
    // Nothing waits here, so the thread must be registered and have its id by the time Start
    // returns.
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(worker.IsValid());
    EXPECT_GT(worker.GetThreadId(), 0);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetThreadCount(), 1);
    // Join asks for the stop itself; without that request this worker would loop on and the call
    // would not return.
    EXPECT_EQ(worker.Join(), 0);
    EXPECT_TRUE(worker.ended);
    EXPECT_FALSE(worker.IsValid());
    EXPECT_EQ(worker.GetThreadId(), -1);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetThreadCount(), 0);
}

TEST_F(WorkerThreadTest, SecondStartJoinsTheFirstRunThenRunsAgain)
{
    CStoppable worker;
    ASSERT_EQ(worker.Start(), 0);
    int firstId = worker.GetThreadId();
    // The worker is still running here, so Start has to stop and join the first run before it
    // makes the new thread.
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_NE(worker.GetThreadId(), firstId);
    AwaitObserved("the second run", [&] { return worker.runs == 2; });
    EXPECT_TRUE(worker.IsValid()) << "the new run starts with the stop cleared";
    EXPECT_EQ(worker.Join(), 0);
}

TEST_F(WorkerThreadTest, ARefusedStartReturnsMinus1AndRunsNothing)
{
    CStoppable worker;
    // Refuses just the next thread start. The Start below uses that up, so the later one succeeds.
    platform::RefuseThreadStarts(1);
    EXPECT_EQ(worker.Start(), -1);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetThreadId(), -1);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetThreadCount(), 0);
    EXPECT_EQ(worker.Join(), 0) << "nothing to join";
    EXPECT_EQ(worker.runs, 0);

    ASSERT_EQ(worker.Start(), 0) << "the next start is the system's again";
    AwaitObserved("the run after the refusal", [&] { return worker.runs == 1; });
    EXPECT_EQ(worker.Join(), 0);
}

TEST_F(WorkerThreadTest, JoinOnTheThreadItselfReturns2)
{
    class CSelfJoin : public CWorkerThread {
    public:
        std::atomic<int> result{-1};
        // A thread that waited for its own end would never return, so Join answers 2 instead. The
        // -1 above means no answer yet.
        void Run() override { result = Join(); }
    } worker;
    ASSERT_EQ(worker.Start(), 0);
    // Waiting first lets the worker's own call be answered before the test thread joins from
    // outside.
    AwaitObserved("the worker's join on itself", [&] { return worker.result != -1; });
    EXPECT_EQ(worker.result, 2);
    EXPECT_EQ(worker.Join(), 0);
}

TEST_F(WorkerThreadTest, JobRunsInPlaceOfRun)
{
    std::atomic<int> jobRuns{0};
    struct Job : hook_function {
        // The count lives in the test, so it can be read whatever has become of the job.
        std::atomic<int>* runs;
        void Run() override { ++*runs; }
    };
    auto* job = new Job();
    job->runs = &jobRuns;
    CStoppable worker;
    ASSERT_EQ(worker.Start(ref_ptr<hook_function>(job, true)), 0);
    EXPECT_EQ(worker.Join(), 0);
    EXPECT_EQ(jobRuns, 1);
    // The worker's own Run would have raised this to 1, so 0 shows that the job replaced it and
    // did not run beside it.
    EXPECT_EQ(worker.runs, 0);
}

TEST_F(WorkerThreadTest, WaitSignalAfterStopReturnsAtOnceThenWaitsWhileIsValidStaysFalse)
{
    class CSignalled : public CWorkerThread {
    public:
        // The values that should end up false start true, and the other way round, so a body that
        // did not run cannot pass.
        std::atomic<bool> first{false}, second{true}, validAfter{true}, done{false};
        void Run() override
        {
            // The stop is signalled before anyone waits. It stays pending, so the first wait
            // answers true and the second runs out its 20 and answers false.
            RequestStop();
            first = WaitSignal(20);
            second = WaitSignal(20);
            validAfter = IsValid();
            done = true;
        }
    } worker;
    ASSERT_EQ(worker.Start(), 0);
    // Join would request a stop of its own: wait for the body first.
    AwaitObserved("the end of the worker's body", [&] { return worker.done.load(); });
    worker.Join();
    EXPECT_TRUE(worker.first);
    EXPECT_FALSE(worker.second) << "the auto-reset event was consumed by the first wait";
    EXPECT_FALSE(worker.validAfter) << "the stop stays readable through the mark";
}

TEST_F(WorkerThreadTest, InterruptThenWaitSignalThrowsAndClears)
{
    class CInterruptible : public CWorkerThread {
    public:
        std::atomic<bool> waiting{false}, threw{false}, stillInterrupted{true};
        void Run() override
        {
            // Set just before the wait, so the interrupt may arrive shortly before the wait begins
            // or during it. Both must end in the exception.
            waiting = true;
            try {
                // No time-out: only the interrupt ends the wait.
                WaitSignal(-1);
            } catch (const OTL::CInterruptedException&) {
                threw = true;
            }
            // Throwing has to use up the interrupt; a mark left set would still show here.
            stillInterrupted = IsInterrupted();
        }
    } worker;
    ASSERT_EQ(worker.Start(), 0);
    AwaitObserved("the worker's wait", [&] { return worker.waiting.load(); });
    // Interrupt must come before Join, whose stop request would also end the wait but without the
    // exception.
    worker.Interrupt();
    worker.Join();
    EXPECT_TRUE(worker.threw);
    EXPECT_FALSE(worker.stillInterrupted);
}

TEST_F(WorkerThreadTest, NotifyWakesTheThreadWaitingOnItsMonitor)
{
    class CWaiting : public CWorkerThread {
    public:
        std::atomic<int> result{-1};
        std::atomic<bool> interrupted{false};
        // Asks the monitor itself, so the test notifies only once the worker is really waiting. A
        // notification with no waiter would wake nobody.
        int Waiters() { return GetMonitor().GetWaiterCount(); }
        void Run() override
        {
            try {
                result = Wait(-1);
            } catch (const OTL::CInterruptedException&) {
                interrupted = true;
            }
        }
    } worker;
    ASSERT_EQ(worker.Start(), 0);
    AwaitObserved("the worker waiting on its monitor", [&] { return worker.Waiters() == 1; });
    worker.Notify();
    bool woken = vdr_test::AwaitPatiently("the notified wait to end", [&] { return worker.result != -1; });
    EXPECT_TRUE(woken) << "Notify left the waiting thread asleep";
    // The wait has no time limit, so a worker left asleep is interrupted to let the Join below
    // return and the test fail instead of hang.
    if (!woken)
        worker.Interrupt();
    EXPECT_EQ(worker.Join(), 0);
    EXPECT_EQ(worker.result, 0) << "a notified wait answers 0";
    EXPECT_FALSE(worker.interrupted);
}

TEST_F(WorkerThreadTest, RunHereRunsOnTheCallingThreadRegistered)
{
    class CHere : public CWorkerThread {
    public:
        // Plain members are enough because RunHere executes Run on the thread that reads them
        // afterwards.
        int seenThreads = -1;
        bool onCaller = false;
        void Run() override
        {
            seenThreads = CThreadRegistry::GetInstance()->GetThreadCount();
            onCaller = GetThreadId() == platform::CurrentThreadId();
        }
    } here;
    EXPECT_EQ(here.RunHere(), 0);
    // Registration lasts as long as Run does: 1 seen from inside, 0 once RunHere has returned.
    EXPECT_EQ(here.seenThreads, 1);
    EXPECT_TRUE(here.onCaller);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetThreadCount(), 0);
}

TEST_F(WorkerThreadTest, StopAllWaitsForTheOtherThreadsAndActsOnce)
{
    CStoppable worker;
    ASSERT_EQ(worker.Start(), 0);
    class CStopper : public CWorkerThread {
    public:
        CStoppable* worker = nullptr;
        std::atomic<int> first{-1}, second{-1};
        std::atomic<bool> workerEndedFirst{false};
        void Run() override
        {
            // The caller is a registered thread too, so StopAll must leave it out of the wait or
            // it would wait for itself. It answers 1 when it acts and 0 when it has already acted.
            first = CThreadRegistry::GetInstance()->StopAll();
            // Read straight after StopAll, before anything else could join the worker.
            workerEndedFirst = worker->ended.load();
            second = CThreadRegistry::GetInstance()->StopAll();
        }
    } stopper;
    stopper.worker = &worker;
    ASSERT_EQ(stopper.Start(), 0);
    stopper.Join();
    EXPECT_EQ(stopper.first, 1);
    EXPECT_TRUE(stopper.workerEndedFirst) << "StopAll returned before the worker ended";
    EXPECT_EQ(stopper.second, 0);
    worker.Join();
}

TEST_F(WorkerThreadTest, StopAllDoesNotWaitForAThreadLockWhoseHolderNeedsTheRegistry)
{
    // The worker holds its own thread lock while it asks the registry for something, as a
    // Start does while its new thread registers. StopAll, holding the registry, must not wait
    // for that lock.
    class CLockHolder : public CWorkerThread {
    public:
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        void Run() override
        {
            {
                CScopedLock lock(GetThreadLock());
                holding = true;
                // Watches only its own flag, so the stop request from StopAll cannot make the
                // holder give up the lock early.
                while (!release)
                    std::this_thread::yield();
                // Made with the lock still held. If StopAll kept the registry while waiting for
                // this lock, each side would wait for the other.
                CThreadRegistry::GetInstance()->GetThreadCount();
            }
            while (IsValid())
                WaitSignal(1000);
        }
    } holder;
    ASSERT_EQ(holder.Start(), 0);
    AwaitObserved("the holder holding its lock", [&] { return holder.holding.load(); });

    class CStopper : public CWorkerThread {
    public:
        std::atomic<int> result{-1};
        void Run() override { result = CThreadRegistry::GetInstance()->StopAll(); }
    } stopper;
    ASSERT_EQ(stopper.Start(), 0);
    // Let StopAll reach the holder while it still has its lock, then let the holder go on
    // into the registry.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.release = true;
    AwaitObserved("StopAll to return (a deadlock otherwise)", [&] { return stopper.result.load() != -1; });
    EXPECT_EQ(stopper.result, 1);
    stopper.Join();
    holder.Join();
}

TEST_F(WorkerThreadTest, WaitAllDropsFinishedJobsAndDestroysTheirThreads)
{
    static std::atomic<int> destroyed{0};
    class COwned : public CStoppable {
    public:
        ~COwned() override { ++destroyed; }
    };
    destroyed = 0;
    auto* owned = new COwned();
    // The registry holds the only reference, so the raw pointer is good only while the job is
    // listed.
    CThreadRegistry::GetInstance()->AddJob(ref_ptr<CWorkerThread>(ref_ptr<COwned>(owned, true)));
    ASSERT_EQ(owned->Start(), 0);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetJobCount(), 1);
    // WaitAll blocks this thread and the worker runs until told to stop, so a helper sends the
    // request. The short delay makes it likely that WaitAll is already waiting by then.
    std::thread stopper([owned] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        owned->RequestStop();
    });
    CThreadRegistry::GetInstance()->WaitAll();
    stopper.join();
    // WaitAll has to drop the finished job itself, and with it the last reference to the worker.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetJobCount(), 0);
}

// References to one block copied and dropped on several threads at once (as a job's caller
// and its worker do) keep an exact count: no lost update frees the target early or leaks it.
TEST(RefPtrThreadsTest, CopiesOnManyThreadsKeepTheCountExact)
{
    struct CTarget {
        std::atomic<int>* destroyed;
        ~CTarget() { ++*destroyed; }
    };
    std::atomic<int> destroyed{0};
    {
        ref_ptr<CTarget> shared(new CTarget{&destroyed}, true);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Capturing by value gives each thread a reference of its own, so copying starts from
            // several owners at once.
            threads.emplace_back([shared] {
                for (int i = 0; i < 20000; ++i) {
                    // Each pass adds two references and drops both. Four threads with 20000 passes
                    // make 160000 additions and as many drops, enough for an unguarded count to go
                    // wrong.
                    ref_ptr<CTarget> copy = shared;
                    ref_ptr<CTarget> other;
                    other = copy;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // Only shared is left once the threads and their captured copies are gone. A higher count
        // would mean a lost drop.
        EXPECT_EQ(shared.UseCount(), 1);
        EXPECT_EQ(destroyed.load(), 0);
    }
    // The target goes exactly once, when shared leaves its block.
    EXPECT_EQ(destroyed.load(), 1);
}

} // namespace
} // namespace orvascoEngine
