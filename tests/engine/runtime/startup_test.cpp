/*
 * Checks process start and exit, per-thread storage, per-thread COM counting and lazy creation of
 * a singleton. The startup tests register hooks first, then open and close a CAppStartup scope and
 * compare what the hooks recorded. The per-thread tests set values on this thread and on a second
 * one, and join that one before they look at the result. Hook lists, the thread registry and the
 * list of maps are process-wide, so the fixture destroys the first two and the map test counts
 * from a baseline.
 */
#include "engine/runtime/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/runtime/com_initializer.h"
#include "engine/runtime/per_thread_map.h"
#include "engine/runtime/singleton.h"
#include "engine/runtime/worker_thread.h"

namespace orvascoEngine {
namespace {

// A hook that runs a lambda.
template <class F>
ref_ptr<hook_function> MakeHook(F f)
{
    struct Hook : hook_function {
        F f;
        explicit Hook(F g) : f(std::move(g)) {}
        void Run() override { f(); }
    };
    return ref_ptr<hook_function>(new Hook(std::move(f)), true);
}

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Hooks that point into this test go with the lists.
        CStartupHooks::DestroyInstance();
        CThreadRegistry::DestroyInstance();
    }
};

TEST_F(StartupTest, StartHooksRunInOrderWithTheFlagSetAndExitHooksAfterAllThreadsEnded)
{
    std::vector<int> order;
    std::atomic<bool> workerEnded{false};
    // These start as the opposite of what is expected, so an exit hook that never ran fails the
    // checks.
    bool flagAtExit = true;
    bool workerEndedAtExit = false;
    int threadsAtExit = -1;
    // Hooks have to be in the list before CAppStartup is constructed, since the order is checked
    // straight after.
    CStartupHooks::GetInstance()->AddStartHook(MakeHook([&] { order.push_back(1); }));
    CStartupHooks::GetInstance()->AddStartHook(MakeHook([&] { order.push_back(2); }));
    CStartupHooks::GetInstance()->AddExitHook(MakeHook([&] {
        flagAtExit = IsMultiThread();
        workerEndedAtExit = workerEnded.load();
        threadsAtExit = CThreadRegistry::GetInstance()->GetThreadCount();
    }));

    class CSlowWorker : public CWorkerThread {
    public:
        std::atomic<bool>* ended;
        void Run() override
        {
            // Keeps the worker busy while the scope closes, so the exit hook sees it ended only if
            // the exit waited for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            *ended = true;
        }
    };
    auto* worker = new CSlowWorker();
    worker->ended = &workerEnded;
    {
        // The constructor sets the flag and runs the start hooks. The end of this block waits for
        // the threads, clears the flag and runs the exit hooks.
        CAppStartup startup;
        EXPECT_EQ(CAppStartup::GetCurrent(), &startup);
        EXPECT_TRUE(IsMultiThread());
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
        // The registry's reference keeps the worker alive for the Start below. After the block
        // only the local flag is read, not the worker.
        CThreadRegistry::GetInstance()->AddJob(ref_ptr<CWorkerThread>(worker, true));
        ASSERT_EQ(worker->Start(), 0);
    }
    EXPECT_FALSE(flagAtExit);
    EXPECT_TRUE(workerEndedAtExit);
    EXPECT_EQ(threadsAtExit, 0);
    EXPECT_FALSE(IsMultiThread());
    EXPECT_EQ(CAppStartup::GetCurrent(), nullptr);
}

TEST_F(StartupTest, ModuleMutexNameReplacesEverySeparator)
{
    std::string path = CAppStartup::GetModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    std::string name = CAppStartup::GetModuleMutexName();
    // Replacement is one character for one: /a/b has to come out as four characters, with a
    // question mark first and no slash left.
    EXPECT_EQ(name.size(), path.size());
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name[0], '?');
}

TEST(PerThreadMapTest, EachThreadSeesItsOwnValue)
{
    CPerThreadMap<int> map;
    EXPECT_EQ(map.Get(), 0) << "an unset thread reads the empty value";
    map.Set(5);
    int seenByOther = -1;
    std::thread other([&] {
        seenByOther = map.Get();
        map.Set(9);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(map.Get(), 5);
    // The other thread has ended, but its 9 was not removed and still counts. Removing this
    // thread's entry then leaves 1.
    EXPECT_EQ(map.Size(), 2);
    map.RemoveCurrentThread();
    EXPECT_FALSE(map.Has());
    EXPECT_EQ(map.Size(), 1);
}

TEST(PerThreadMapTest, ClearReleasesReferenceValues)
{
    static int destroyed = 0;
    struct Counted {
        ~Counted() { ++destroyed; }
    };
    // The counter is static because a local struct cannot reach the test's local variables, so it
    // is reset in case the test runs again in the same process.
    destroyed = 0;
    CPerThreadMap<ref_ptr<Counted>> map;
    map.Set(make_ref<Counted>());
    std::thread other([&] { map.Set(make_ref<Counted>()); });
    other.join();
    // Clear has to release the value of the ended thread too, not just the caller's, to reach 2.
    map.Clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(map.Size(), 0);
}

TEST(PerThreadMapTest, MapsJoinAndLeaveTheListUntilTheListIsMarkedGone)
{
    CPerThreadMapList* list = CPerThreadMapList::GetInstance();
    // Maps made elsewhere in the process may already be listed, so the first checks are relative.
    // After the mark the list is empty and the counts are absolute.
    int before = list->Count();
    {
        CPerThreadMap<int> a;
        EXPECT_EQ(list->Count(), before + 1);
    }
    EXPECT_EQ(list->Count(), before);

    auto* b = new CPerThreadMap<int>();
    list->MarkAllGone();
    EXPECT_EQ(list->Count(), 0);
    delete b; // marked gone: leaves the list alone
    auto* c = new CPerThreadMap<int>();
    EXPECT_EQ(list->Count(), 1) << "a map made after the mark joins again";
    delete c;
    EXPECT_EQ(list->Count(), 0);

    // A map of another kind that does not leave the list itself is taken off by the base.
    struct CBareMap : CPerThreadMapBase {
        void RemoveCurrentThread() override {}
        void Clear() override {}
    };
    {
        CBareMap bare;
        EXPECT_EQ(list->Count(), 1);
    }
    EXPECT_EQ(list->Count(), 0) << "a destroyed map stays listed";
}

TEST(ComInitializerTest, CountsPerThread)
{
    EXPECT_EQ(CComInitializer::Leave(), 1) << "never entered";
    EXPECT_EQ(CComInitializer::Enter(), 0);
    EXPECT_EQ(CComInitializer::Enter(), 0);
    int otherLeave = 0;
    // This thread has entered twice by now, yet the other thread's Leave still answers 1.
    std::thread other([&] { otherLeave = CComInitializer::Leave(); });
    other.join();
    EXPECT_EQ(otherLeave, 1) << "another thread's count is its own";
    EXPECT_EQ(CComInitializer::Leave(), 0);
    // Two enters need two leaves: the count goes 2, 1, 0, and one more Leave answers 1 again.
    EXPECT_EQ(CComInitializer::GetCount(), 1);
    EXPECT_EQ(CComInitializer::Leave(), 0);
    EXPECT_EQ(CComInitializer::GetCount(), 0);
    EXPECT_EQ(CComInitializer::Leave(), 1);
}

TEST(SingletonTest, CreatesOnceUnderTheFlagAcrossThreads)
{
    static std::atomic<int> made{0};
    struct Thing {
        Thing() { ++made; }
    };
    made = 0;
    CSingletonHolder<Thing> holder(SingletonLock::CpuFeatureProbe);
    // The flag goes on before the first thread starts and off after the last join, so the four Get
    // calls run with it set.
    SetMultiThread(true);
    std::vector<std::thread> threads;
    std::atomic<Thing*> seen[4] = {};
    // The index is copied into each lambda because the loop changes it while the threads run. Each
    // thread writes its own slot.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { seen[i] = holder.Get(); });
    for (auto& t : threads)
        t.join();
    SetMultiThread(false);
    EXPECT_EQ(made, 1);
    for (auto& s : seen)
        EXPECT_EQ(s.load(), seen[0].load());
    holder.Destroy();
    EXPECT_FALSE(holder.Exists());
}

} // namespace
} // namespace orvascoEngine
