// The game application's window options and its quit confirmation on the fake window backend.
#include <gtest/gtest.h>

#include "engine/core/sjis_text.h"
#include "game/app/game_app.h"
#include "game/app/game_main.h"
#include "platform/fake_window_system.h"
#include "platform/window_system.h"

namespace {

using namespace VDR;

// Each test gets its own fake, installed before the body runs and removed after it.
class GameAppTest : public ::testing::Test {
protected:
    // One fake object is passed for both backend parameters.
    void SetUp() override { platform::InstallWindowBackend(&fake, &fake); }
    // TearDown runs before the fixture's members are destroyed, so the fake's address is replaced
    // while the fake still exists.
    void TearDown() override { platform::InstallWindowBackend(nullptr, nullptr); }
    platform::FakeWindowSystem fake;
};

TEST_F(GameAppTest, WindowOptions)
{
    CGameApp app;
    orvascoEngine::CAppWindowOptions options;
    EXPECT_EQ(app.GetWindowOptions(&options), 0);
    EXPECT_EQ(options.caption, GameTitle());
    EXPECT_EQ(options.className, "VDR_BY_ORLEN");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.style, 0xCA0000u);
    EXPECT_EQ(options.centre, 1);
}

TEST_F(GameAppTest, CancelledQuitLeavesTheCursorHidden)
{
    CGameApp app;
    fake.messageBoxAnswer = platform::kAnswerCancel;
    // Taken before OnClose so that the count below concerns the question of this close alone.
    fake.TakeCalls();
    EXPECT_EQ(app.OnClose(), 1);
    EXPECT_EQ(fake.CountCalls("ShowMessageBox"), 1);
    EXPECT_FALSE(fake.cursorShown);
    // The literal here is UTF-8 and the game's text is Shift-JIS, so it is converted before the
    // comparison.
    EXPECT_EQ(QuitQuestion(), orvascoEngine::Utf8ToSjis("本当に終了してよろしいですか？"));
}

} // namespace
