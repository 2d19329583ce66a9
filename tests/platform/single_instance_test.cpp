#include "platform/single_instance.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/platform/await.h"
#include "tests/platform/open_descriptors.h"

namespace platform {
namespace {

// A private runtime folder per test.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.Made());
        folder = m_scratch.String();
    }
    vdr_test::ScratchFolder m_scratch{"vdr-si-test-"};
    std::string folder;
};

TEST_F(SingleInstanceTest, SecondLockGetsRunningUntilTheFirstIsReleased)
{
    SingleInstance first(folder), second(folder);
    EXPECT_EQ(first.Create("/opt/game/vdr"), SingleInstance::kFirst);
    EXPECT_EQ(second.Create("/opt/game/vdr"), SingleInstance::kRunning);
    EXPECT_EQ(second.Create("/opt/other/vdr"), SingleInstance::kFirst) << "another path is another lock";
    first.Release();
    EXPECT_EQ(second.Create("/opt/game/vdr"), SingleInstance::kFirst);
}

// A message box's helper is a forked child: when the game is killed while it hangs, it must not
// keep the lock, or every later start would take the game for running.
TEST_F(SingleInstanceTest, AChildThatOutlivesTheHolderDoesNotKeepTheLock)
{
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SingleInstance lock(folder);
        if (lock.Create("vdr") != SingleInstance::kFirst)
            _exit(2);
        if (fork() == 0) {
            // Inherits every descriptor and waits until the test lets it go.
            close(hold[1]);
            char c;
            (void)!read(hold[0], &c, 1);
            _exit(0);
        }
        _exit(0); // ends without releasing, as a killed game does
    }
    close(hold[0]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder took the lock";

    SingleInstance next(folder);
    EXPECT_EQ(next.Create("vdr"), SingleInstance::kFirst) << "the hung child still holds the lock";
    close(hold[1]);
}

TEST_F(SingleInstanceTest, FrontRequestReachesTheRunningInstancesHook)
{
    SingleInstance first(folder), second(folder);
    std::atomic<int> requests{0};
    first.SetFrontRequestHook([&] { ++requests; });
    ASSERT_EQ(first.Create("vdr"), SingleInstance::kFirst);
    EXPECT_EQ(second.RequestFront("vdr"), 0);
    EXPECT_EQ(second.RequestFront("vdr"), 0);
    vdr_test::AwaitObserved("both front requests at the hook", [&] { return requests >= 2; });
    EXPECT_EQ(requests, 2);
    first.Release();
    const long before = vdr_test::OpenDescriptors();
    EXPECT_EQ(second.RequestFront("vdr"), 1) << "nobody listens after release";
    EXPECT_EQ(vdr_test::OpenDescriptors(), before) << "the request's socket stayed open";
}

TEST_F(SingleInstanceTest, ClearingTheHookWaitsForACallInProgress)
{
    SingleInstance first(folder), second(folder);
    std::atomic<bool> started{false}, finished{false};
    first.SetFrontRequestHook([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    ASSERT_EQ(first.Create("vdr"), SingleInstance::kFirst);
    ASSERT_EQ(second.RequestFront("vdr"), 0);
    vdr_test::AwaitObserved("the hook's call", [&] { return started.load(); });
    first.SetFrontRequestHook(nullptr);
    EXPECT_TRUE(finished) << "the hook's target may go once the hook is replaced";
}

TEST_F(SingleInstanceTest, LinkOrFolderAtTheLockPathIsAnotherKindOfObject)
{
    SingleInstance guard(folder);
    ASSERT_EQ(symlink((folder + "/target").c_str(), guard.LockPath("linked").c_str()), 0);
    EXPECT_EQ(guard.Create("linked"), SingleInstance::kOtherKind);
    ASSERT_EQ(mkdir(guard.LockPath("folder").c_str(), 0700), 0);
    EXPECT_EQ(guard.Create("folder"), SingleInstance::kOtherKind);
    EXPECT_FALSE(std::filesystem::exists(folder + "/target")) << "the link was not followed";
}

TEST_F(SingleInstanceTest, FolderOpenToOthersIsNotUsed)
{
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    SingleInstance guard(folder);
    EXPECT_EQ(guard.Create("vdr"), SingleInstance::kNoCheck);
    SingleInstance missing(folder + "/absent");
    EXPECT_EQ(missing.Create("vdr"), SingleInstance::kNoCheck);
}

// The game folder's own lock: every start on the folder meets it, whatever runtime folder it
// has; nothing is made in the folder.
TEST_F(SingleInstanceTest, AFolderIsLockedByOneHolderAtATime)
{
    const std::string game = folder + "/game";
    ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
    FolderLock first, second;
    EXPECT_EQ(first.Take(game), FolderLock::kTaken);
    EXPECT_EQ(second.Take(game), FolderLock::kHeld);
    EXPECT_EQ(second.Take(folder), FolderLock::kTaken) << "another folder is another lock";
    first.Release();
    EXPECT_EQ(second.Take(game), FolderLock::kTaken);
    EXPECT_EQ(first.Take(folder + "/absent"), FolderLock::kNoLock);
    EXPECT_TRUE(std::filesystem::is_empty(game));
}

// As with the runtime folder's lock: a forked child (the message box's helper) that outlives
// the holder does not keep the game folder locked.
TEST_F(SingleInstanceTest, AChildThatOutlivesTheFolderHolderDoesNotKeepItsLock)
{
    const std::string game = folder + "/game";
    ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
    int hold[2], ready[2];
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock;
        if (lock.Take(game) != FolderLock::kTaken)
            _exit(2);
        if (fork() == 0) {
            // Running here means the fork is complete, its handlers included.
            close(hold[1]);
            close(ready[0]);
            (void)!write(ready[1], "r", 1);
            char c;
            (void)!read(hold[0], &c, 1);
            _exit(0);
        }
        // The holder ends only once its child runs (on one core the child may not have run yet).
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);
        _exit(0);
    }
    close(ready[0]);
    close(ready[1]);
    close(hold[0]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder took the lock";

    FolderLock next;
    EXPECT_EQ(next.Take(game), FolderLock::kTaken) << "the hung child still holds the folder";
    close(hold[1]);
}

} // namespace
} // namespace platform
