// A background thread lowers its own scheduling priority: its nice value rises by the step (to
// at most 19), once, and the thread that started it keeps its own.
#include "platform/thread.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(ThreadPriority, ABackgroundThreadLowersOnlyItselfAndOnlyOnce)
{
    const int starter = platform::CurrentThreadNice();
    const int expected = std::min(starter + platform::kBackgroundNiceStep, 19);
    int first = -1, lowered = -100, again = -1, afterAgain = -100;
    platform::Thread worker;
    ASSERT_EQ(worker.Start([&] {
        first = platform::LowerCurrentThreadPriority();
        lowered = platform::CurrentThreadNice();
        again = platform::LowerCurrentThreadPriority();
        afterAgain = platform::CurrentThreadNice();
    }), 0);
    ASSERT_EQ(worker.Join(), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(lowered, expected) << "started at nice " << starter;
    EXPECT_EQ(again, 0);
    EXPECT_EQ(afterAgain, expected) << "a second call lowered the thread again";
    EXPECT_EQ(platform::CurrentThreadNice(), starter) << "the starting thread was lowered too";
}

} // namespace
