#include "platform/sync.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/fake_clock.h"
#include "platform/thread.h"
#include "tests/platform/await.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

TEST(EventTest, SetReleasesExactlyOneWaiter)
{
    Event event;
    std::atomic<bool> wokenA{false}, wokenB{false};
    // a waits for a set however long it takes; b gives up after 300 ms.
    std::thread a([&] { wokenA = event.Wait(-1) == 0; });
    std::thread b([&] { wokenB = event.Wait(300) == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    b.join();
    // One set is one waiter's: when b took it, a still waits, and a second set is a's. A set
    // that woke both leaves this one untaken.
    if (wokenB)
        event.Set();
    a.join();
    EXPECT_TRUE(wokenA);
    EXPECT_FALSE(event.IsSet()) << (wokenB ? "the first set woke both waiters" : "a set was left over");
}

TEST(EventTest, WaitAnyTakesOnlyTheEventThatWasSet)
{
    Event first, second;
    EXPECT_EQ(Event::WaitAny(first, second, 0), -1);
    second.Set();
    EXPECT_EQ(Event::WaitAny(first, second, 0), 1);
    EXPECT_FALSE(second.IsSet());
    first.Set();
    second.Set();
    EXPECT_EQ(Event::WaitAny(first, second, 0), 0) << "the first wins a tie";
    EXPECT_TRUE(second.IsSet()) << "and the second stays set";

    Event late;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        late.Set();
    });
    Event never;
    EXPECT_EQ(Event::WaitAny(never, late, -1), 1);
    setter.join();

    // Of three, the earliest set one is taken and the others stay set.
    Event a, b, c;
    EXPECT_EQ(Event::WaitAny(a, b, c, 0), -1);
    c.Set();
    b.Set();
    EXPECT_EQ(Event::WaitAny(a, b, c, 0), 1);
    EXPECT_EQ(Event::WaitAny(a, b, c, 0), 2);
    EXPECT_FALSE(c.IsSet());
    std::thread third([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.Set();
    });
    EXPECT_EQ(Event::WaitAny(a, b, c, -1), 2);
    third.join();
}

// How often a thread (by its kernel id) went to sleep by itself: each wake-up that finds
// nothing to do and sleeps again counts one.
long VoluntarySwitches(long tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// A thread a test can always leave: its body keeps what it uses alive itself (shared state),
// and a join waits a bounded time (the tests' patience, where the thread must end). One still
// running then stays behind, detached, and the caller fails the case: a wrong event fails that
// case instead of hanging the program or ending it with a joinable thread.
class BoundedThread {
public:
    explicit BoundedThread(std::function<void()> body)
        : m_ended(std::make_shared<std::atomic<bool>>(false)),
          m_thread([body = std::move(body), ended = m_ended] {
              body();
              *ended = true;
          })
    {
    }
    ~BoundedThread()
    {
        if (m_thread.joinable())
            m_thread.detach();
    }
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    // Waits up to a while for the thread to end and joins it; false when it still runs.
    bool JoinWithin(std::chrono::milliseconds longest)
    {
        if (!m_thread.joinable())
            return true;
        const auto until = std::chrono::steady_clock::now() + longest;
        while (!*m_ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!*m_ended)
            return false;
        m_thread.join();
        return true;
    }
    // Waits for a thread that must end (its event was set) and joins it; false when it still
    // ran after the patience.
    bool JoinPatiently()
    {
        if (!m_thread.joinable())
            return true;
        if (!vdr_test::AwaitPatiently("a waiter's end", [this] { return m_ended->load(); }))
            return false;
        m_thread.join();
        return true;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_ended;
    std::thread m_thread;
};

// A set wakes only the waiters of that event: threads waiting on other events, alone or among
// several, sleep through a hundred sets of it, and still take their own event when it comes.
TEST(EventTest, ASetWakesOnlyTheWaitersOfThatEvent)
{
    // Shared with the threads, which may outlive the case when the events are wrong.
    struct State {
        Event busy, done, quiet, quietFirst, quietSecond, quietThird;
        std::atomic<long> tids[3] = {0, 0, 0};
        std::atomic<int> results[3] = {-2, -2, -2};
        std::atomic<bool> stop{false};
    };
    auto state = std::make_shared<State>();
    State& s = *state;
    BoundedThread one([state] {
        state->tids[0] = syscall(SYS_gettid);
        state->results[0] = state->quiet.Wait(-1);
    });
    BoundedThread two([state] {
        state->tids[1] = syscall(SYS_gettid);
        state->results[1] = Event::WaitAny(state->quietFirst, state->quietSecond, -1);
    });
    BoundedThread three([state] {
        state->tids[2] = syscall(SYS_gettid);
        // A timed wait, with a time far past the test's.
        state->results[2] = Event::WaitAny(state->quietFirst, state->quietThird, state->quiet, vdr_test::kPatienceMs);
    });
    // The busy pair: a consumer that answers every set, until told to stop.
    BoundedThread consumer([state] {
        for (int i = 0; i < 100 && !state->stop; ++i) {
            state->busy.Wait(-1);
            if (state->stop)
                break;
            state->done.Set();
        }
    });
    // However the case ends, every thread is released (with events that work) and joined, or
    // left behind after a bounded wait.
    struct Release {
        State& s;
        BoundedThread* threads[4];
        ~Release()
        {
            s.stop = true;
            for (BoundedThread* thread : threads)
                for (int round = 0; round < 50 && !thread->JoinWithin(std::chrono::milliseconds(20)); ++round)
                    for (Event* e : {&s.busy, &s.quiet, &s.quietFirst, &s.quietSecond, &s.quietThird})
                        e->Set();
        }
    } release{s, {&one, &two, &three, &consumer}};

    for (auto& tid : s.tids)
        vdr_test::AwaitObserved("a waiter's start", [&tid] { return tid != 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = VoluntarySwitches(s.tids[i]);
    for (int i = 0; i < 100; ++i) {
        s.busy.Set();
        ASSERT_EQ(s.done.Wait(vdr_test::kPatienceMs), 0) << "set " << i << " of the busy event went unanswered";
    }
    EXPECT_TRUE(consumer.JoinPatiently()) << "the consumer did not end";
    for (int i = 0; i < 3; ++i) {
        const long woke = VoluntarySwitches(s.tids[i]) - before[i];
        EXPECT_LE(woke, 5) << "waiter " << i << " woke " << woke << " times for 200 sets of other events";
    }
    s.quietSecond.Set();
    EXPECT_TRUE(two.JoinPatiently()) << "the waiter on two events missed the second's set";
    EXPECT_EQ(s.results[1], 1);
    s.quietThird.Set();
    EXPECT_TRUE(three.JoinPatiently()) << "the waiter on three events missed the second's set";
    EXPECT_EQ(s.results[2], 1);
    s.quiet.Set();
    EXPECT_TRUE(one.JoinPatiently()) << "the waiter on one event missed its set";
    EXPECT_EQ(s.results[0], 0);
    for (Event* e : {&s.busy, &s.done, &s.quiet, &s.quietFirst, &s.quietSecond, &s.quietThird})
        EXPECT_FALSE(e->IsSet());
}

TEST(ThreadTest, IdsAreDistinctAndStable)
{
    int mine = CurrentThreadId();
    EXPECT_GT(mine, 0);
    EXPECT_EQ(CurrentThreadId(), mine);
    std::atomic<int> other{0};
    Thread t;
    ASSERT_EQ(t.Start([&] { other = CurrentThreadId(); }), 0);
    EXPECT_EQ(t.Join(), 0);
    EXPECT_GT(other, 0);
    EXPECT_NE(other, mine);
}

TEST(ClockTest, FakeClockSleepAdvancesTimeAndIsRecorded)
{
    FakeClock fake(0xFFFFFFF0u);
    {
        ScopedClock installed(fake);
        Clock().SleepMs(32);
        EXPECT_EQ(Clock().NowMs(), 16u) << "wraps like a 32-bit tick count";
    }
    EXPECT_EQ(fake.Sleeps(), std::vector<std::uint32_t>{32});
    EXPECT_NE(&Clock(), static_cast<IClock*>(&fake)) << "the real clock is back";
}

// A library may end the process from its own error handler (the display's connection lost)
// while other threads wait on events: the exit must finish, not wait for the waiters.
TEST(EventTest, TheProcessCanExitWhileThreadsWaitOnEvents)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static Event never;
        std::thread([] { never.Wait(-1); }).detach();
        std::thread([] { never.Wait(60000); }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(0);
    }
    EXPECT_TRUE(vdr_test::WaitForChild(child).has_value()) << "the process never finished exiting";
}

// A process forked while one of its threads runs (the soak's children, a library's helper
// process) has no such thread: its copy of the thread's object, joined when the child exits
// normally and its static objects go, must not wait for a thread that is not there.
TEST(ThreadTest, AForkedChildDoesNotWaitForItsParentsThread)
{
    Event release;
    Thread running;
    // Released however the test ends: the thread's join at the end of the scope must not wait
    // for a set that an early return skipped.
    struct Releaser {
        Event& event;
        ~Releaser() { event.Set(); }
    } releaseAtExit{release};
    ASSERT_EQ(running.Start([&] { release.Wait(-1); }), 0);
    Thread ended;
    ASSERT_EQ(ended.Start([] {}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // New threads of the child may be given the parent's threads' stacks, and with them
        // the handles the copies hold. (The thread checker stops a forked child that starts
        // threads: there the copies are only joined.)
        static Event never;
        Thread blocked[2];
        if (!vdr_test::kThreadChecker)
            for (Thread& thread : blocked)
                thread.Start([] { never.Wait(-1); });
        const int results = running.Join() * 10 + ended.Join();
        std::_Exit(results == 0 && !running.IsStarted() && !ended.IsStarted() ? 0 : 1);
    }
    const std::optional<int> status = vdr_test::WaitForChild(child);
    release.Set();
    ASSERT_TRUE(status.has_value()) << "the child waited for a thread of its parent";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    EXPECT_EQ(running.Join(), 0) << "the parent still joins its own thread";
}

} // namespace
} // namespace platform
