#include "engine/runtime/frame_work_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/fake_clock.h"

namespace orvascoEngine {
namespace {

using Ran = CFrameWorkQueue::Ran;

class FrameWorkQueueTest : public ::testing::Test {
protected:
    platform::FakeClock clock{1000};
    platform::ScopedWorkClock installed{clock};
    CFrameWorkQueue queue;
    std::string log;

    // A step that notes its letter on each run and takes runs runs to be done.
    CFrameWorkQueue::Step Letter(char letter, int runs = 1)
    {
        auto left = std::make_shared<int>(runs);
        return [this, letter, left] {
            log += letter;
            return --*left > 0 ? Ran::kMore : Ran::kDone;
        };
    }
};

TEST_F(FrameWorkQueueTest, AnEmptyQueueRunsNothing)
{
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Run(3), 0);
    EXPECT_FALSE(queue.RunOne());
    EXPECT_EQ(queue.RunWithin(clock.NowMs(), 12), 0);
    EXPECT_FALSE(queue.Hurry(4));
    EXPECT_FALSE(queue.Cancel(4));
    EXPECT_FALSE(queue.Holds(CFrameWorkQueue::kUnnamed));
}

TEST_F(FrameWorkQueueTest, StepsRunInTheOrderPostedAndAStepOfSeveralRunsStaysFirst)
{
    queue.Post(Letter('a'));
    queue.Post(Letter('b', 3));
    queue.Post(Letter('c'));
    EXPECT_EQ(queue.Waiting(), 3);
    EXPECT_EQ(queue.Run(1), 2);
    EXPECT_EQ(log, "a");
    // b's three runs are three of a frame's steps: after two, b and c still wait.
    EXPECT_EQ(queue.Run(2), 2);
    EXPECT_EQ(log, "abb");
    EXPECT_EQ(queue.Run(100), 0);
    EXPECT_EQ(log, "abbbc");
}

TEST_F(FrameWorkQueueTest, AStepWithNothingLeftToDoDoesNotCountAsAFramesWork)
{
    queue.Post([this] {
        log += '-';
        return Ran::kNothing;
    });
    queue.Post(Letter('a'));
    queue.Post(Letter('b'));
    EXPECT_EQ(queue.Run(1), 1);
    EXPECT_EQ(log, "-a");
    // RunOne runs the first step whatever it does.
    queue.Post([this] {
        log += '-';
        return Ran::kNothing;
    });
    EXPECT_TRUE(queue.RunOne());
    EXPECT_EQ(log, "-ab");
    EXPECT_TRUE(queue.RunOne());
    EXPECT_EQ(log, "-ab-");
    EXPECT_TRUE(queue.Empty());
}

TEST_F(FrameWorkQueueTest, RunWithinStartsNoStepOnceTheBudgetIsSpent)
{
    // Each step costs 5 ms: within 12 ms the steps start at 0, 5 and 10 ms.
    for (char letter : std::string("abcdef")) {
        queue.Post([this, letter] {
            log += letter;
            clock.Advance(5);
            return Ran::kDone;
        });
    }
    const std::uint32_t start = clock.NowMs();
    EXPECT_EQ(queue.RunWithin(start, 12), 3);
    EXPECT_EQ(log, "abc");
    // A frame that spent its budget before the work starts none.
    EXPECT_EQ(queue.RunWithin(clock.NowMs() - 12, 12), 3);
    EXPECT_EQ(queue.RunWithin(clock.NowMs() - 11, 12), 2);
    EXPECT_EQ(log, "abcd");
}

TEST_F(FrameWorkQueueTest, RunWithinCountsAcrossTheClocksWrap)
{
    clock.SetNow(0xFFFFFFFEu);
    const std::uint32_t start = clock.NowMs();
    for (char letter : std::string("abcd")) {
        queue.Post([this, letter] {
            log += letter;
            clock.Advance(4);
            return Ran::kDone;
        });
    }
    // The clock wraps after the first step: the steps start 0, 4 and 8 ms into the budget of 10.
    EXPECT_EQ(queue.RunWithin(start, 10), 1);
    EXPECT_EQ(log, "abc");
}

TEST_F(FrameWorkQueueTest, AHurriedStepFinishesAtOnceOutOfTurn)
{
    queue.Post(Letter('a'), 1);
    queue.Post(Letter('b', 3), 2);
    queue.Post(Letter('c'), 3, [this] { log += 'C'; });
    queue.Post(Letter('d'), 4);
    // Without a finish, the step runs until it is done.
    EXPECT_TRUE(queue.Hurry(2));
    EXPECT_EQ(log, "bbb");
    // With one, the finish does the rest in its place.
    EXPECT_TRUE(queue.Hurry(3));
    EXPECT_EQ(log, "bbbC");
    EXPECT_FALSE(queue.Holds(2));
    EXPECT_FALSE(queue.Hurry(2));
    EXPECT_EQ(queue.Run(100), 0);
    EXPECT_EQ(log, "bbbCad");
}

TEST_F(FrameWorkQueueTest, AStepBegunIsHurriedFromWhereItStands)
{
    queue.Post(Letter('a', 4), 7);
    queue.Run(1);
    EXPECT_TRUE(queue.Hurry(7));
    EXPECT_EQ(log, "aaaa");
    EXPECT_TRUE(queue.Empty());
}

TEST_F(FrameWorkQueueTest, ANameIsPostedOnceAndCancelledUnrun)
{
    EXPECT_TRUE(queue.Post(Letter('a'), 5));
    EXPECT_FALSE(queue.Post(Letter('x'), 5));
    EXPECT_TRUE(queue.Post(Letter('b')));
    EXPECT_TRUE(queue.Post(Letter('c')));
    EXPECT_EQ(queue.Waiting(), 3);
    EXPECT_TRUE(queue.Cancel(5));
    EXPECT_FALSE(queue.Cancel(5));
    EXPECT_FALSE(queue.Cancel(CFrameWorkQueue::kUnnamed));
    queue.Run(100);
    EXPECT_EQ(log, "bc");
}

TEST_F(FrameWorkQueueTest, StepsAStepPostsRunAfterThoseWaiting)
{
    queue.Post([this] {
        log += 'p';
        queue.Post(Letter('x'));
        queue.Post(Letter('y'));
        return Ran::kDone;
    });
    queue.Post(Letter('a'));
    EXPECT_EQ(queue.Run(2), 2);
    EXPECT_EQ(log, "pa");
    EXPECT_EQ(queue.Run(100), 0);
    EXPECT_EQ(log, "paxy");

    // A step that only posts the real work hands its frame on to it.
    log.clear();
    queue.Post([this] {
        log += 'p';
        queue.Post(Letter('x'));
        queue.Post(Letter('y'));
        return Ran::kNothing;
    });
    EXPECT_EQ(queue.Run(1), 1);
    EXPECT_EQ(log, "px");
}

TEST_F(FrameWorkQueueTest, AStepPostedAtOnceRunsAsItIsPostedAheadOfTheLine)
{
    queue.Post(Letter('a'));
    // Done in its first run: it has run and left before the next frame's work.
    EXPECT_TRUE(queue.PostAtOnce(Letter('n')));
    EXPECT_EQ(log, "n");
    EXPECT_EQ(queue.Waiting(), 1);
    // With more to do it stays first in line.
    EXPECT_TRUE(queue.PostAtOnce(Letter('m', 2), 5));
    EXPECT_EQ(log, "nm");
    EXPECT_TRUE(queue.Holds(5));
    EXPECT_FALSE(queue.PostAtOnce(Letter('z'), 5)) << "a name in line is not posted again";
    EXPECT_FALSE(queue.PostAtOnce(nullptr));
    EXPECT_EQ(queue.Run(1), 1);
    EXPECT_EQ(log, "nmm");
    EXPECT_EQ(queue.Run(1), 0);
    EXPECT_EQ(log, "nmma");
}

TEST_F(FrameWorkQueueTest, WorkRunAtOnceIsDoneWithOrWithoutAQueue)
{
    queue.Post(Letter('a'));
    RunAtOnce(&queue, [this] { log += 'w'; });
    EXPECT_EQ(log, "w");
    EXPECT_EQ(queue.Waiting(), 1) << "only the line's own step waits";
    RunAtOnce(nullptr, [this] { log += 'd'; });
    EXPECT_EQ(log, "wd");
}

TEST_F(FrameWorkQueueTest, AStepMayTakeItselfOutOfLineWhileItRuns)
{
    // Cancelled while it runs: an answer of more work does not bring it back.
    queue.Post(
        [this] {
            log += 'a';
            queue.Cancel(1);
            return Ran::kMore;
        },
        1);
    queue.Post(Letter('b'));
    EXPECT_EQ(queue.Run(1), 1);
    EXPECT_EQ(queue.Run(1), 0);
    EXPECT_EQ(log, "ab");

    // Hurried from inside its own run: the finish runs once, nested, and the step is gone.
    log.clear();
    queue.Post(
        [this] {
            log += 'h';
            queue.Hurry(2);
            return Ran::kMore;
        },
        2, [this] { log += 'F'; });
    queue.Post(Letter('c'));
    EXPECT_EQ(queue.Run(100), 0);
    EXPECT_EQ(log, "hFc");
}

} // namespace
} // namespace orvascoEngine
