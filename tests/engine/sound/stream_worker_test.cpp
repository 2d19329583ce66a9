// The worker that serves the streamed sounds: a job posted again while its last step ends is
// served again, a withdrawal waits for a step under way and ends the job's service, several
// jobs take turns, and a worker that ends abandons what it still lists. The jobs here count
// their steps and can hold one until a gate opens.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/sound/stream_worker.h"
#include "tests/platform/await.h"

namespace {

using orvascoEngine::CStreamWorker;
using orvascoEngine::IStreamJob;
using vdr_test::AwaitObserved;

class CountedJob : public IStreamJob {
public:
    int Serve() override
    {
        ++steps;
        if (holdNext.exchange(false)) {
            held = true;
            AwaitObserved("the test to open the gate", [this] { return open.load(); });
            held = false;
        }
        return stepsWanted.fetch_sub(1) > 1 ? 0 : -1;
    }
    void Abandon() override { ++abandoned; }

    std::atomic<int> steps{0};
    // Steps it asks for before it wants none (counted down by each step).
    std::atomic<int> stepsWanted{1};
    std::atomic<bool> holdNext{false};
    std::atomic<bool> held{false};
    std::atomic<bool> open{false};
    std::atomic<int> abandoned{0};
};

TEST(StreamWorkerTest, APostDuringTheLastStepIsServedAgain)
{
    CStreamWorker worker;
    ASSERT_EQ(worker.Prepare(), 0);
    CountedJob job;
    job.holdNext = true;
    worker.Post(&job);
    AwaitObserved("the job's held step", [&] { return job.held.load(); });
    // This step will want no more; the post that came meanwhile is still served.
    job.stepsWanted = 1;
    worker.Post(&job);
    job.open = true;
    AwaitObserved("the second post's step (lost otherwise)", [&] { return job.steps.load() >= 2; });
    AwaitObserved("the job dropped from the list", [&] { return worker.GetJobCount() == 0; });
    worker.Withdraw(&job);
}

TEST(StreamWorkerTest, WithdrawWaitsForTheStepUnderWayAndEndsTheService)
{
    CStreamWorker worker;
    ASSERT_EQ(worker.Prepare(), 0);
    CountedJob job;
    job.stepsWanted = 1000000;
    job.holdNext = true;
    worker.Post(&job);
    AwaitObserved("the job's held step", [&] { return job.held.load(); });
    std::atomic<bool> withdrawn{false};
    std::thread withdrawer([&] {
        worker.Withdraw(&job);
        withdrawn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(withdrawn.load()) << "returned while the job's step ran";
    job.open = true;
    withdrawer.join();
    EXPECT_EQ(worker.GetJobCount(), 0);
    const int steps = job.steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(job.steps.load(), steps) << "served after its withdrawal";
}

TEST(StreamWorkerTest, JobsTakeTurnsAndAnEndedWorkerAbandonsWhatItLists)
{
    auto worker = std::make_unique<CStreamWorker>();
    ASSERT_EQ(worker->Prepare(), 0);
    CountedJob a, b, quiet;
    a.stepsWanted = b.stepsWanted = 1000000;
    worker->Post(&a);
    worker->Post(&b);
    AwaitObserved("both jobs served in turn", [&] { return a.steps.load() > 10 && b.steps.load() > 10; });
    // Listed and wanting no step: served once, then dropped.
    worker->Post(&quiet);
    AwaitObserved("the quiet job dropped from the list", [&] { return worker->GetJobCount() == 2; });
    EXPECT_EQ(quiet.steps.load(), 1);
    worker->Join();
    EXPECT_TRUE(worker->HasEnded());
    EXPECT_EQ(a.abandoned.load(), 1);
    EXPECT_EQ(b.abandoned.load(), 1);
    EXPECT_EQ(quiet.abandoned.load(), 0);
    EXPECT_EQ(worker->GetJobCount(), 0);
    // Made again by the next start.
    ASSERT_EQ(worker->Prepare(), 0);
    CountedJob later;
    worker->Post(&later);
    AwaitObserved("the later job's step", [&] { return later.steps.load() == 1; });
    worker.reset();
}

} // namespace
