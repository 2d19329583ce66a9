// The record a soak prints when a scene stalls: it must hold every input the child gave, the
// map driver's as well as the random ones, so that the way into the stall can be followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "platform/window_system.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/soak_record.h"

namespace VDR {
namespace {

TEST(SoakRecordTest, HoldsEveryClickAndMoveTheMapDriverGives)
{
    if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
        GTEST_SKIP() << "no chapter 1 in the sample game";
    CHeadlessPlayer player;
    player.maxFrames = 4000;
    player.mixSound = true;
    test::CSoakRecord record(player);
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    bool inMap = false;
    int mapFrames = 0;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!inMap) {
            inMap = opening.Step(p, root, frame);
            return false;
        }
        if (test::TopSceneId(root) == kSceneMapBattle)
            driver.Step(p, root, frame);
        // Through the sortie and the first units' orders, stopping once the last click's press
        // and release (two and four frames after it) have reached the window.
        const bool clickInFlight = !record.Entries().empty() && record.Entries().back().first + 4 >= frame;
        return ++mapFrames >= 900 && !clickInFlight;
    };
    player.Run(SampleGameFolder());
    ASSERT_TRUE(inMap) << "the map was not reached";
    int clicks = 0, moves = 0;
    for (const auto& [frame, what] : record.Entries()) {
        clicks += what.rfind("click ", 0) == 0 || what.rfind("right click ", 0) == 0;
        moves += what.rfind("move ", 0) == 0;
    }
    platform::FakeWindowSystem& window = player.Window();
    const int buttons =
        window.ScriptedCount(platform::kMessageLButtonDown) + window.ScriptedCount(platform::kMessageRButtonDown);
    EXPECT_GT(buttons, 5) << "the driver gave too few clicks to tell";
    EXPECT_EQ(clicks, buttons) << "clicks the record lacks";
    // Each click moves the pointer first.
    EXPECT_EQ(moves + clicks, window.ScriptedCount(platform::kMessageMouseMove)) << "moves the record lacks";
}

} // namespace
} // namespace VDR
