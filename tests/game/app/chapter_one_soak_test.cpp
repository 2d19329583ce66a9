// The chapter-1 map under random input for a long run: moves, clicks, right clicks, Ctrl and
// the L key from a printed seed, the map started again from the title whenever it ends (a won
// map's intermission is left for the title). An exchange's animation counts as map time. Every
// frame the units stay in range (HP, morale, one unit per cell), the map's state stack stays
// within its depth, and the frame context's value stack is back at its depth whenever the game
// is back at the title. Labelled "soak": the ordinary test run leaves it out.
//   VDR_SOAK_FRAMES (default 100000) and VDR_SOAK_SEED (default: the clock) set the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_stack.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/system_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/soak_world_check.h"

namespace VDR {
namespace {

constexpr int kSoakLKey = 0x26;
constexpr int kSoakCtrlKey = 0x1D;
// Longer than any scene away from the map takes with the soak's way back (the adventure is the
// longest, well under this).
constexpr int kSoakStuckFrames = 6000;

int SoakEnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A won map leads to the intermission: back to the title through the top menu's TOTITLE and
// the system menu's GOTITLE.
bool SoakLeaveIntermission(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    auto* scene = test::TopSceneAs<CIntermissionScene>(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kTopMenu)
        return false;
    auto* top = dynamic_cast<CInterTopMenu*>(scene->Screens()->TopScene().get());
    if (!top)
        return false;
    CSystemMenu* menu = top->SystemMenu();
    if (menu && menu->IsVisible())
        return test::ClickButtonAtPath(player, frame, menu->Panel(), "GOTITLE");
    return test::ClickButtonAtPath(player, frame, top->MainPanel(), "TOTITLE");
}

TEST(ChapterOneSoakTest, TheMoorRoadStandsRandomInput)
{
    if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
        GTEST_SKIP() << "no chapter 1 in the sample game";
    const int frames = SoakEnvInt("VDR_SOAK_FRAMES", 100000);
    const auto clockSeed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned seed = static_cast<unsigned>(SoakEnvInt("VDR_SOAK_SEED", static_cast<int>(clockSeed & 0x7FFFFFFF)));
    std::printf("soak seed %u, %d map frames (VDR_SOAK_SEED=%u repeats it)\n", seed, frames, seed);
    std::fflush(stdout);
    RecordProperty("seed", static_cast<int>(seed));

    std::mt19937 rng(seed);
    CHeadlessPlayer player;
    player.seed = seed;
    // The quit question is the system's box, and it answers no (random clicks on the game's own
    // question would end the run).
    player.messageBoxAnswer = platform::kAnswerCancel;
    player.At(0, [](platform::FakeWindowSystem&) { std::filesystem::remove("data1/overlay/quit.xml"); });
    player.maxFrames = frames * 3 + 20000;
    int mapFrames = 0, mapStarts = 0, titleDepth = -1, busyUntil = -1;
    bool inMap = false;
    // The map scene last seen on top: an exchange's animation scene runs above it.
    CSlgScene* mapScene = nullptr;
    std::map<int, int> awayFrames;
    int lastAwayScene = -1, awaySince = 0;
    std::string fault;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int top = test::TopSceneId(root);
        const CSceneContext* ctx = root.FrameContext();
        if (top == kSceneMapBattle || (inMap && top == kSceneBattleDemo)) {
            lastAwayScene = -1;
            if (!inMap)
                ++mapStarts;
            inMap = true;
            if (top == kSceneMapBattle)
                mapScene = test::TopSceneAs<CSlgScene>(root);
            if (mapScene) {
                fault = test::SoakWorldFault(*mapScene);
                if (!fault.empty())
                    return true;
            }
            if (frame >= busyUntil) {
                const int x = static_cast<int>(rng() % 640), y = static_cast<int>(rng() % 480);
                switch (rng() % 16) {
                case 0: case 1: case 2: case 3: case 4:
                    p.MoveTo(frame + 1, x, y);
                    busyUntil = frame + 1;
                    break;
                case 5: case 6: case 7: case 8: case 9: case 10:
                    p.Click(frame + 1, x, y);
                    busyUntil = frame + 5;
                    break;
                case 11: case 12:
                    p.Click(frame + 1, x, y, true);
                    busyUntil = frame + 5;
                    break;
                case 13:
                    p.PressKey(frame + 1, kSoakCtrlKey);
                    busyUntil = frame + 3;
                    break;
                case 14:
                    // The L key now and then: it leaves (or retries) the map.
                    if (rng() % 8 == 0)
                        p.PressKey(frame + 1, kSoakLKey);
                    busyUntil = frame + 3;
                    break;
                default:
                    busyUntil = frame + 1 + static_cast<int>(rng() % 30);
                    break;
                }
            }
            return ++mapFrames >= frames;
        }
        inMap = false;
        mapScene = nullptr;
        ++awayFrames[top];
        // A scene that never lets the player on is a fault of its own: say what it waits for.
        if (top != lastAwayScene) {
            lastAwayScene = top;
            awaySince = frame;
        } else if (frame - awaySince > kSoakStuckFrames) {
            IGameInput* input = root.GetInput();
            fault = "scene " + std::to_string(top) + " for " + std::to_string(frame - awaySince) +
                    " frames: pointer " + (input && input->IsCursorVisible() ? "shown" : "hidden") + ", input " +
                    (input && input->IsLocked() ? "locked" : "free") + ", fade " + (root.IsFadeIdle() ? "idle" : "running") +
                    " (picture: " + FramePath("soak_stuck.png") + ")";
            WriteFramePng(p.LastFrame(), FramePath("soak_stuck.png"));
            return true;
        }
        if (frame < busyUntil)
            return false;
        // Away from the map: the way back into it.
        if (test::ReadyForPlayer(root, kSceneTitle)) {
            const int depth = ctx ? static_cast<int>(ctx->valueStack.size()) : -1;
            if (titleDepth < 0)
                titleDepth = depth;
            else if (depth != titleDepth) {
                fault = "value stack " + std::to_string(depth) + " deep at the title, " + std::to_string(titleDepth) +
                        " at first";
                return true;
            }
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
            busyUntil = frame + 30;
        } else if (test::ReadyForPlayer(root, kSceneHeroSelect)) {
            p.Click(frame + 1, 400, 416);
            busyUntil = frame + 30;
        } else if (test::ReadyForPlayer(root, kSceneIntermission)) {
            if (SoakLeaveIntermission(p, root, frame + 1))
                busyUntil = frame + 30;
            else if (frame % 8 == 0)
                p.Click(frame + 1, 320, 240, true);
        } else if (test::ReadyForPlayer(root, kSceneSaveLoad)) {
            // The save list (from the defeat's continue panel): back out as a player does.
            p.Click(frame + 1, 320, 240, true);
            busyUntil = frame + 30;
        } else if (top >= 0 && frame % 8 == 0) {
            // The adventure, the map's panels after it, or any other scene: read on.
            p.Click(frame + 1, 320, 400);
        }
        return false;
    };
    const int ran = player.Run(SampleGameFolder());
    EXPECT_EQ(fault, "") << "seed " << seed << ", frame " << ran;
    EXPECT_GE(mapFrames, frames) << "seed " << seed << ": the map ran " << mapFrames << " frames in " << ran;
    std::printf("soak: %d map frames, %d map starts, %d frames in all\n", mapFrames, mapStarts, ran);
    for (const auto& [scene, count] : awayFrames)
        std::printf("  %d frames away from the map in scene %d\n", count, scene);
}

} // namespace
} // namespace VDR
