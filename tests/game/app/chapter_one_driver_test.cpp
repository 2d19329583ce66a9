// The chapter-1 driver's reading of the moor road, on the map as the game starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/map_services.h"
#include "game/app/game_scene_factory.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/tables/global_tables.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/slg_scene.h"
#include "game/map/world.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/map_input.h"

namespace VDR {
namespace {

class ChapterOneDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game";
    }

    // Plays into the map and calls look with its world once the start event has placed the
    // units; false when the map was not reached.
    template <class Look>
    bool OnTheMap(Look&& look)
    {
        test::CChapterOneOpening opening;
        int mapFrames = 0;
        bool looked = false;
        player.maxFrames = 4000;
        player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!opening.Step(p, root, frame) || ++mapFrames < 60)
                return false;
            if (auto* scene = test::TopSceneAs<CGameSlgScene>(root)) {
                look(scene->World());
                looked = true;
            }
            return true;
        };
        player.Run(SampleGameFolder());
        return looked;
    }

    CHeadlessPlayer player;
};

TEST_F(ChapterOneDriverTest, MoveCellsFollowTheLinksAndTheMoveCostsAndKeepOffHeldCells)
{
    ASSERT_TRUE(OnTheMap([](CSlgWorld& world) {
        std::set<int> held;
        for (const auto& [id, unit] : world.units)
            if (unit->IsActive())
                held.insert(unit->placement.cell);
        for (std::int32_t id : world.playerIds) {
            CMapUnit& lead = *world.FindUnit(id);
            SCOPED_TRACE("lead " + std::to_string(id));
            const std::map<int, int> reach = test::MoveCells(world, lead);
            ASSERT_TRUE(reach.count(lead.placement.cell));
            EXPECT_EQ(reach.at(lead.placement.cell), 0);
            for (const auto& [cell, cost] : reach) {
                EXPECT_LE(cost, lead.status.GetMove());
                // Never fewer cost than steps (every cell costs at least one to enter).
                EXPECT_GE(cost, test::CellSteps(world, lead.placement.cell, cell));
                if (cell != lead.placement.cell) {
                    EXPECT_EQ(held.count(cell), 0u) << "cell " << cell;
                }
            }
            // A neighbour on open ground is one step and one move away.
            for (int link : world.map->GetCell(lead.placement.cell)->terrain.links)
                if (link >= 0 && !held.count(link) && world.map->GetCell(link)->terrain.moveCost == 1) {
                    EXPECT_EQ(reach.count(link) ? reach.at(link) : -1, 1) << "cell " << link;
                }
        }
    }));
}

TEST_F(ChapterOneDriverTest, PlansALeadsAdvanceAndEndsEveryPhaseWhenToldTo)
{
    ASSERT_TRUE(OnTheMap([](CSlgWorld& world) {
        test::CChapterOneDriver winner(test::CChapterOneDriver::Play::kToWin);
        const test::LeadOrder order = winner.Plan(world);
        ASSERT_GE(order.unit, 0);
        EXPECT_EQ(world.FindUnit(order.unit)->side, unit_side::kPlayer);
        EXPECT_FALSE(order.medi) << "nobody is hurt yet";
        if (order.moveTo >= 0) {
            EXPECT_TRUE(test::MoveCells(world, *world.FindUnit(order.unit)).count(order.moveTo));
        }
        if (order.target >= 0) {
            EXPECT_EQ(world.FindUnit(order.target)->side, unit_side::kEnemy);
            EXPECT_TRUE(order.concent) << "CONCENT goes with the first blow";
        }
        test::CChapterOneDriver idler(test::CChapterOneDriver::Play::kEndPhases);
        EXPECT_EQ(idler.Plan(world).unit, -1);
        // The trace holds the phase once, with every unit on the map.
        idler.Observe(world);
        idler.Observe(world);
        ASSERT_EQ(idler.Trace().size(), 1u);
        EXPECT_EQ(idler.Trace()[0].turn, world.GetVariable(world_var::kTurn));
        EXPECT_EQ(idler.Trace()[0].units.size(), 5u);
    }));
}

TEST_F(ChapterOneDriverTest, TheChapterLoadsAndOpensTheMapWithoutAnError)
{
    // Every name of the chapter's files resolves and every screen the adventure and the map's
    // opening make exists: the log stays empty from the title to the map waiting for orders.
    // DOVAN comes with the MEDI of his start record in his first slot; MIRETH carries nothing.
    orvascoEngine::test::CScopedLogCapture log;
    std::map<std::string, std::vector<CIdValue>> carried;
    ASSERT_TRUE(OnTheMap([&](CSlgWorld& world) {
        for (std::int32_t id : world.playerIds)
            if (CMapUnit* lead = world.FindUnit(id))
                carried[lead->status.id == GlobalTables().charaIds.Find("PLAYER_DOVAN") ? "DOVAN" : "MIRETH"] =
                    lead->status.items;
    }));
    ASSERT_EQ(carried["DOVAN"].size(), 1u);
    EXPECT_EQ(carried["DOVAN"][0].id, kItemMedi);
    EXPECT_EQ(carried["DOVAN"][0].value, 0);
    EXPECT_TRUE(carried["MIRETH"].empty());
    std::string all;
    for (const std::string& text : log.Texts())
        all += text + "\n";
    EXPECT_EQ(all, "");
}

} // namespace
} // namespace VDR

namespace VDR {
namespace {

// A whole play of the moor road by the driver from the title, with a fixed seed.
struct ChapterOneRun {
    explicit ChapterOneRun(test::CChapterOneDriver::Play play) : driver(play) {}

    test::CChapterOneDriver driver;
    test::CChapterOneOpening opening;
    int mapStarts = 0, titleAfterMap = 0;
    bool inMap = false, mapEnded = false, reachedIntermission = false;
    std::int32_t bpAtMap = -1, bpAfter = -1, turnsAfter = -1, retries = -1;
    int retriesAtRestart = -1;
    // When set, what it had recorded by the map's last frame (the screens after it are not the
    // map's).
    orvascoEngine::test::CScopedLogCapture* log = nullptr;
    std::vector<std::string> logAtMapEnd;

    // True once the play is over: back at the title after the map, or at the chapter's end (the
    // intermission).
    bool Watch(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        const int top = test::TopSceneId(root);
        if (top == kSceneMapBattle) {
            if (!inMap) {
                ++mapStarts;
                if (mapStarts == 1)
                    bpAtMap = root.Progress().Summary().ints[CProgressSummary::kBp];
                else
                    retriesAtRestart = root.Progress().Summary().ints[1];  // the retry count
            }
            inMap = true;
            if (log)
                logAtMapEnd = log->Texts();
            driver.Step(p, root, frame);
            return false;
        }
        if (inMap) {
            inMap = false;
            mapEnded = true;
            bpAfter = root.Progress().Summary().ints[CProgressSummary::kBp];
            turnsAfter = root.Progress().Summary().ints[CProgressSummary::kTurns];
        }
        if (!mapEnded) {
            opening.Step(p, root, frame);
            return false;
        }
        if (top == kSceneIntermission)
            reachedIntermission = true;
        return reachedIntermission || (test::ReadyForPlayer(root, kSceneTitle) && ++titleAfterMap > 10);
    }
};

std::string LogText(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

std::string TraceText(const test::CChapterOneDriver& driver)
{
    const std::vector<test::TracePhase>& trace = driver.Trace();
    std::string text = "map state " + std::to_string(driver.LastTop()) + " on top since frame " +
                       std::to_string(driver.LastTopSince()) + "\n";
    for (const test::TracePhase& phase : trace) {
        text += "turn " + std::to_string(phase.turn) + " side " + std::to_string(phase.side) + ":";
        for (const test::TraceUnit& u : phase.units)
            text += " " + std::to_string(u.id) + "@" + std::to_string(u.cell) + "/" + std::to_string(u.hp);
        text += "\n";
    }
    return text;
}

// The whole battle under the driver's hand. Sound is mixed: the gains' level-up page waits for its
// sound to end.
class ChapterOneBattleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game";
    }
    // Plays until the title follows the map; the frames run.
    int Play(ChapterOneRun& run, CHeadlessPlayer& player)
    {
        player.seed = 20261214;
        player.maxFrames = 40000;
        player.mixSound = true;
        player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return run.Watch(p, root, frame); };
        return player.Run(SampleGameFolder());
    }
};

TEST_F(ChapterOneBattleTest, EndingEveryPhaseLosesTheMapAndTitleLeadsBackToTheTitle)
{
    ChapterOneRun run(test::CChapterOneDriver::Play::kEndPhases);
    run.driver.continueChoice = "TITLE";
    CHeadlessPlayer player;
    orvascoEngine::test::CScopedLogCapture log;
    const int frames = Play(run, player);
    ASSERT_TRUE(run.mapEnded) << "stopped after " << frames << " frames\n" << TraceText(run.driver);
    EXPECT_TRUE(run.driver.PassedSortie());
    EXPECT_EQ(run.driver.ContinueAnswers(), 1) << "the continue panel came once";
    EXPECT_EQ(run.mapStarts, 1);
    EXPECT_GE(run.titleAfterMap, 10) << TraceText(run.driver);
    EXPECT_EQ(LogText(log.Texts()), "");
}

// One seed, one battle: the cells and HP at every phase's start repeat exactly (the computer's
// choices and the exchanges' rolls read the seeded generator, never the clock).
TEST_F(ChapterOneBattleTest, TheSameSeedPlaysTheSameBattleTwice)
{
    std::vector<test::TracePhase> traces[2];
    for (auto& trace : traces) {
        ChapterOneRun run(test::CChapterOneDriver::Play::kEndPhases);
        run.driver.continueChoice = "TITLE";
        CHeadlessPlayer player;
        const int frames = Play(run, player);
        ASSERT_TRUE(run.mapEnded) << "stopped after " << frames << " frames\n" << TraceText(run.driver);
        trace = run.driver.Trace();
    }
    ASSERT_GE(traces[0].size(), 8u) << "a phase for each side of the lost turns";
    EXPECT_TRUE(traces[0] == traces[1]);
}

TEST_F(ChapterOneBattleTest, MapOnTheContinuePanelStartsTheMapAgainWithOneRetry)
{
    ChapterOneRun run(test::CChapterOneDriver::Play::kEndPhases);
    run.driver.continueChoice = "MAP";
    CHeadlessPlayer player;
    player.seed = 20261214;
    player.maxFrames = 40000;
    player.mixSound = true;
    // The map starts again in the same scene: the sortie comes back after the answer.
    bool restarted = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        run.Watch(p, root, frame);
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (run.driver.ContinueAnswers() == 1 && scene && test::TopMapStateId(*scene) == map_state::kSortie) {
            restarted = true;
            run.retriesAtRestart = root.Progress().Summary().ints[1];  // the retry count
        }
        return restarted;
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(restarted) << "stopped after " << frames << " frames\n" << TraceText(run.driver);
    EXPECT_EQ(run.mapStarts, 1) << "the map scene stays";
    EXPECT_EQ(run.retriesAtRestart, 1);
}

TEST_F(ChapterOneBattleTest, TheDriverWinsTheMoorRoadFromTheFixedSeedAndTheResultsAreCommitted)
{
    ChapterOneRun run(test::CChapterOneDriver::Play::kToWin);
    CHeadlessPlayer player;
    orvascoEngine::test::CScopedLogCapture log;
    run.log = &log;
    player.seed = 20261214;
    player.maxFrames = 40000;
    player.mixSound = true;
    // DOVAN's MEDI is the battle list's: his start record carries it in his first slot.
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return run.Watch(p, root, frame); };
    const int frames = player.Run(SampleGameFolder());
    const std::string trace = TraceText(run.driver);
    ASSERT_TRUE(run.mapEnded) << "stopped after " << frames << " frames\n" << trace;
    EXPECT_EQ(run.driver.ContinueAnswers(), 0) << trace;
    EXPECT_TRUE(run.driver.PassedSortie());
    EXPECT_TRUE(run.driver.UsedConcent());
    EXPECT_TRUE(run.driver.UsedMedi());
    EXPECT_GT(run.bpAfter, run.bpAtMap) << "the map's BP reached the store";
    EXPECT_GT(run.turnsAfter, 0);
    EXPECT_TRUE(run.reachedIntermission) << "the chapter's end opens the intermission";
    // Every screen, clip and symbol the battle's states made exists: nothing was logged.
    EXPECT_EQ(LogText(run.logAtMapEnd), "");
}

} // namespace
} // namespace VDR
