/*
 * Puts two guards on one scratch folder within a single process to see which counts as the first
 * instance, then one guard on a folder that does not exist. The fixture gives each test a folder
 * of its own, so guards from different tests cannot meet.
 */
#include "engine/runtime/single_instance_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "engine/runtime/startup.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/platform/await.h"
#include "tests/scratch_folder.h"

namespace orvascoEngine {
namespace {

using test::CScopedLogCapture;
using vdr_test::AwaitObserved;

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.Made());
        folder = m_scratch.String();
    }
    vdr_test::ScratchFolder m_scratch{"vdr-guard-test-"};
    std::string folder;
};

TEST_F(SingleInstanceGuardTest, SecondStartAsksTheFirstForTheFrontAndIsNotFirst)
{
    CSingleInstanceGuard first(folder), second(folder);
    std::atomic<int> fronts{0};
    first.SetFrontRequestHook([&] { ++fronts; });
    EXPECT_TRUE(first.IsFirstInstance());
    EXPECT_FALSE(second.IsFirstInstance());
    // The request can reach the first guard after the second's call has returned, so the count is
    // atomic and polled.
    AwaitObserved("the first instance asked for the front", [&] { return fronts == 1; });
    EXPECT_EQ(second.Create(CAppStartup::GetModuleMutexName()), 1) << "running";
    first.Release();
    // The same guard object can take over once the first lets go.
    EXPECT_TRUE(second.IsFirstInstance());
}

TEST_F(SingleInstanceGuardTest, UnusableFolderIsLoggedAndTheGameStillStarts)
{
    CScopedLogCapture log;
    CSingleInstanceGuard guard(folder + "/absent");
    EXPECT_TRUE(guard.IsFirstInstance("vdr"));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0].find("CSingleInstanceGuard::Create \"vdr\""), 0u);
}

} // namespace
} // namespace orvascoEngine
