#include "engine/runtime/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/monitor.h"
#include "engine/runtime/singleton.h"

namespace orvascoEngine {
namespace {

const std::string& LeaveText()
{
    return SJIS("CCriticalSectionをEnterしていないのにLeaveしている");
}

std::string LeaveMessage(CCriticalSection& cs)
{
    try {
        cs.Leave();
    } catch (const OTL::CRuntimeException& e) {
        return e.getMessage();
    }
    return "no exception";
}

TEST(CriticalSectionTest, TwoEntersNeedTwoLeavesBeforeAnotherThreadGetsIn)
{
    CCriticalSection cs;
    cs.Enter();
    cs.Enter();
    cs.Leave();
    EXPECT_TRUE(cs.IsLockedByThisThread());

    std::atomic<bool> entered{false};
    std::thread other([&] {
        cs.Enter();
        entered = true;
        cs.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load()) << "the lock was still held once";
    cs.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(cs.IsLockedByThisThread());
    EXPECT_EQ(cs.GetEntryCount(), 0);
}

// Left as often as entered, the lock is free: its owner is nobody, not the last thread in.
TEST(CriticalSectionTest, LeftAsOftenAsEnteredItHasNoOwner)
{
    CCriticalSection cs;
    cs.Enter();
    cs.Enter();
    cs.Leave();
    EXPECT_TRUE(cs.IsLockedByThisThread()) << "entered once more than left";
    cs.Leave();
    EXPECT_FALSE(cs.IsLockedByThisThread());
    EXPECT_EQ(cs.GetEntryCount(), 0);
    // A monitor held by nobody refuses a wait as it refuses any thread that does not hold it.
    CMonitor monitor;
    monitor.Enter();
    monitor.Leave();
    EXPECT_THROW(monitor.Wait(0), OTL::CIllegalMonitorStateException);
}

TEST(CriticalSectionTest, LeaveWithoutEnterOrByAnotherThreadThrowsItsText)
{
    CCriticalSection cs;
    EXPECT_EQ(LeaveMessage(cs), LeaveText());

    cs.Enter();
    std::string fromOther;
    std::thread other([&] { fromOther = LeaveMessage(cs); });
    other.join();
    EXPECT_EQ(fromOther, LeaveText());
    EXPECT_TRUE(cs.IsLockedByThisThread()) << "a refused Leave changes nothing";
    cs.Leave();
}

TEST(CriticalSectionTest, ScopedLockLeavesAsOftenAsItEntered)
{
    CCriticalSection cs;
    {
        CScopedLock lock(cs);
        lock.Unlock();
        lock.Unlock();
        EXPECT_EQ(cs.GetEntryCount(), 0);
        EXPECT_EQ(lock.GetEntries(), 0);
    } // leaves nothing more: a Leave here would throw
    EXPECT_EQ(cs.GetEntryCount(), 0);

    {
        CScopedLock lock(cs);
        lock.Relock();
        EXPECT_EQ(cs.GetEntryCount(), 2);
    }
    EXPECT_EQ(cs.GetEntryCount(), 0);

    try {
        CScopedLock lock(cs);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(cs.GetEntryCount(), 0) << "an exception passing through leaves the lock";
}

std::string g_fatalText;

void RecordFatal(const char* text)
{
    g_fatalText = text;
}

TEST(CriticalSectionTest, DestroyingAnEnteredLockCallsTheFatalHandler)
{
    SetFatalHandler(&RecordFatal);
    g_fatalText.clear();
    auto* cs = new CCriticalSection();
    cs->Enter();
    delete cs;
    SetFatalHandler(nullptr);
    EXPECT_EQ(g_fatalText, SJIS("CCriticalSectionをEnterした回数だけLeaveしないまま終了している"));
}

// The process's own locks outlive everything: a thread may still hold one when another ends
// the process (a library that calls exit() from inside the window's creation), and that is no
// misuse to abort for.
TEST(CriticalSectionDeathTest, TheProcessEndsWhileAThreadHoldsAProcessLock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (CCriticalSection* lock : {&WindowCreationLock(), &ComInitializerLock(),
                                   &SingletonCreationLock(SingletonLock::AppManager)}) {
        EXPECT_EXIT(
            {
                std::thread holder([lock] {
                    lock->Enter();
                    std::exit(0);
                });
                holder.join();
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace orvascoEngine
