// Chapter 2's map played headless from the title: a new game set up for the heroine as the hero
// selection does, with the heroine's route as the chapter to play, so the runner walks the mill's
// adventure into the map; every phase is ended by real clicks until the raiders' leader comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/sound/midi_output.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/map_services.h"
#include "game/app/scenario_runner.h"
#include "game/data/progress_store.h"
#include "game/map/command/move_states.h"
#include "game/gui/bgm_player.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/slg_scene.h"
#include "game/map/state_table.h"
#include "game/map/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR {
namespace {

constexpr int kMillWidth = 16;

int MillCell(int x, int y) { return y * kMillWidth + x; }



// Every cell's marks of a move walk cleared (the walk keeps the best points left per cell).
void ClearMillMarks(CSlgWorld& world)
{
    for (int i = 0; world.map && i < world.map->CellCount(); ++i) {
        if (CMapCell* c = world.GetCell(i); c && c->overlay) {
            c->overlay->routeCost = -1;
            c->overlay->cost = -1;
            c->overlay->steps = -1;
        }
    }
    world.markedCells.clear();
}

// The cells a unit could walk to with plenty of points, as the move area marks them.
std::set<int> MillReach(CSlgWorld& world, CMapUnit& unit, int points)
{
    ClearMillMarks(world);
    CMoveAreaState area;
    area.side = unit.side;
    area.heightLimit = GetHeightLimit(&unit, world);
    area.MarkArea(world, unit.placement.cell, points);
    std::set<int> reach(world.markedCells.begin(), world.markedCells.end());
    ClearMillMarks(world);
    return reach;
}

class MillMapPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "02_mill.xml"))
            GTEST_SKIP() << "no chapter 2 in the sample game at " << SampleGameFolder();
    }
};

TEST_F(MillMapPlayTest, TheLeaderArrivesInTurnThreeAndTheHeightsLimitTheMoves)
{
    CHeadlessPlayer player;
    player.seed = 20261215;
    player.maxFrames = 20000;
    player.mixSound = true;
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    bool started = false, reachedMap = false, checked = false;
    int adventureFrames = 0, arrivalTurn = -1, ownTheme = -1, bossTheme = -1;
    // The jingle of the ally's joining: its kind of sound and how far it played.
    int joinType = -1, joinPlayedMs = -1;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!started) {
            if (!test::ReadyForPlayer(root, kSceneTitle))
                return false;
            // What the hero selection's OK does for the heroine, then the route of chapter 1's
            // adventure: the runner starts the chapter the progress names.
            SetUpNewGameProgress(root.Progress(), root.Scenarios(), 1, false);
            const std::int32_t route = root.Scenarios().FindId("02_H");
            root.Progress().Summary().ints[CProgressSummary::kScenario] = route;
            root.Progress().SetNextScenario(route);
            const_cast<CSceneContext*>(root.FrameContext())->PushValue(CScenarioRunner::kNewGame);
            root.GetSceneControl()->JumpScene(kSceneScenarioRunner);
            started = true;
            return false;
        }
        if (test::TopSceneId(root) == kSceneAdventure) {
            const std::int32_t join = GlobalTables().soundEffectNames.Find("JOIN");
            if (root.SoundEffects().IsLoaded(join)) {
                orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> sound = root.SoundEffects().FindSound(join);
                joinType = sound->GetType();
                if (sound->IsPlay())
                    joinPlayedMs = std::max(joinPlayedMs, sound->GetCurrentPos());
            }
            if (++adventureFrames > 92 && frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
            return false;
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        reachedMap = true;
        CSlgWorld& world = scene->World();
        const int turn = world.GetVariable(world_var::kTurn);
        if (ownTheme < 0 && root.GetMusicPlayer())
            ownTheme = root.GetMusicPlayer()->GetTrack();
        if (!checked && driver.PassedSortie() && turn == 1 && world.GetVariable(world_var::kPhaseSide) == 0) {
            // The first player phase, before anyone has moved: read the heights.
            for (std::int32_t id : world.playerIds) {
                CMapUnit* lead = world.FindUnit(id);
                if (!lead || !lead->IsActive() || lead->status.GetJump() < 2)
                    continue;
                const std::set<int> reach = MillReach(world, *lead, 40);
                // Over the ford and up the slope (2) to the mill's top (4); never straight from
                // the stream (0) onto its bank (3).
                EXPECT_TRUE(reach.count(MillCell(7, 9))) << "the ford";
                EXPECT_TRUE(reach.count(MillCell(10, 4))) << "the slope";
                EXPECT_TRUE(reach.count(MillCell(12, 4))) << "the top";
                EXPECT_TRUE(reach.count(MillCell(6, 3))) << "the stream";
            }
            for (const auto& [id, unit] : world.units) {
                if (!unit->IsActive() || unit->side != unit_side::kEnemy || unit->status.GetJump() >= 2)
                    continue;
                const std::set<int> reach = MillReach(world, *unit, 40);
                // A unit that jumps 1 never climbs the slope (2) nor the bank (3).
                for (int x = 10; x <= 14; ++x)
                    EXPECT_FALSE(reach.count(MillCell(x, 2))) << "slope " << x;
                for (int y = 0; y < 8; ++y)
                    EXPECT_FALSE(reach.count(MillCell(7, y))) << "bank " << y;
                EXPECT_TRUE(reach.count(MillCell(8, 3))) << "the meadow beyond";
            }
            checked = true;
        }
        const int varga = world.FindUnitIdByChara(GlobalTables().charaIds.Find("RAIDER_LORD_VARGA"));
        CMapUnit* leader = varga >= 0 ? world.FindUnit(varga) : nullptr;
        if (leader && leader->IsActive() && arrivalTurn < 0) {
            arrivalTurn = turn;
            if (root.GetMusicPlayer())
                bossTheme = root.GetMusicPlayer()->GetTrack();
        }
        // Once the leader has spoken and the player's turn waits for orders, the play is over.
        if (arrivalTurn >= 0 && test::TopMapStateId(*scene) == map_state::kTurnMenu)
            return true;
        driver.Step(p, root, frame);
        return false;
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(reachedMap) << "stopped after " << frames << " frames";
    // The MIDI jingle played through the synthesiser while the adventure went on.
    if (orvascoEngine::IsDirectMusicUsable()) {
        EXPECT_EQ(joinType, orvascoEngine::kSoundMidi);
        EXPECT_GT(joinPlayedMs, 100);
    }
    EXPECT_EQ(arrivalTurn, 3) << "stopped after " << frames << " frames";
    EXPECT_TRUE(checked) << "stopped after " << frames << " frames";
    EXPECT_NE(ownTheme, -1);
    EXPECT_NE(bossTheme, ownTheme) << "the leader brings a theme of his own";
}

} // namespace
} // namespace VDR
