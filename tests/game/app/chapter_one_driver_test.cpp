// The chapter-1 driver's reading of the moor road, on the map as the game starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/map_services.h"
#include "game/app/game_scene_factory.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/story/save_files.h"
#include "game/tables/global_tables.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/slg_scene.h"
#include "game/map/world.h"
#include "game/map/effect_layer.h"
#include "game/battle_demo/demo_off_state.h"
#include "game/map/command/battle_loop.h"
#include "game/map/state_table.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/frame_checks.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/whole_game.h"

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

using ShotFrame = platform::FakeWindowSystem::Frame;

using ShotColour = test::FrameColour;

// Pixels of the whole frame within tolerance of colour.
int ShotColourCount(const ShotFrame& frame, ShotColour colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        count += static_cast<int>(test::FrameRowShare(frame, 0, frame.width, y, colour, tolerance) * frame.width + 0.5);
    return count;
}

// The sample data's looks the pictures are checked against: the solid two-pixel edge of the
// strip (the compact display's halves), of the plate (the continue panel) and of the title's
// menu plates; the word of the victory clip; the raiders' map token.
constexpr ShotColour kStripEdge{160, 140, 100}, kPlateEdge{200, 170, 110}, kMenuEdge{210, 180, 120};
constexpr ShotColour kVictoryWord{255, 220, 120}, kRaiderToken{190, 70, 60};

// The top-left corner of an object on the screen as it was drawn.
std::pair<int, int> ShotPlace(const CGuiObject& obj)
{
    CDrawState at;
    obj.GetDrawState(at, true);
    return {at.x, at.y};
}

// Pictures of the key moments of a chapter-1 play, written into the build folder's frames/ and
// checked against the data where they are taken (the frame just presented and the scene it
// shows are read in the same call). Each check keeps a figure: 1 means all as the data says.
struct ChapterOneShots {
    // The checked figures by picture: the share of an edge row in the data's colour, or a
    // token's match (1 or 0).
    std::map<std::string, std::vector<double>> figures;
    // Victory: the pixels in the clip word's colour before the clip and at its hold.
    int victoryWordBefore = -1, victoryWordShown = -1;

    void Look(CHeadlessPlayer& p, CGameMain& root, int frame, bool mapEnded)
    {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene) {
            LookAtTitle(p, root, mapEnded);
            return;
        }
        CSlgWorld& world = scene->World();
        const int top = test::TopMapStateId(*scene);
        if (top != m_top) {
            m_top = top;
            m_topSince = frame;
        }
        const int onTop = frame - m_topSince;
        if (auto* display = dynamic_cast<CDemoOffState*>(test::TopMapState(*scene)))
            LookAtDisplay(p, *display, onTop);
        if (top == map_state::kWaitInput && onTop == 11)
            LookAtArrival(p, world);
        if (auto* loop = dynamic_cast<CBattleLoopState*>(test::TopMapState(*scene)))
            LookAtOutcome(p, *loop, world, frame);
    }

private:
    void Write(CHeadlessPlayer& p, const std::string& name) { WriteFramePng(p.LastFrame(), FramePath(name)); }

    // The compact display of an exchange, of CONCENT and of the MEDI, once each, a few frames in:
    // the strip's top edge where each half (player's, enemy's) stands, or the map there when the
    // display does not show the half.
    void LookAtDisplay(CHeadlessPlayer& p, CDemoOffState& display, int onTop)
    {
        if (onTop == 0) {
            const int effect = display.CommandPart() ? display.CommandPart()->Shown().effect : -1;
            m_display = display.ExchangePart() && display.ExchangePart()->GetState() != 0 ? "exchange"
                        : effect == 5                                                     ? "concent"
                        : effect == demo_command::kTrust                                  ? "medi"
                                                                                          : "";
        }
        const std::string name = "chapter1_display_" + m_display + ".png";
        if (onTop != 12 || m_display.empty() || figures.count(name))
            return;
        Write(p, name);
        std::vector<double>& shares = figures[name];
        for (bool enemy : {false, true}) {
            CDemoOffHalf& half = display.Half(enemy);
            CGuiObject* back = half.panel ? half.panel->FindChild("BACK") : nullptr;
            if (!back) {
                shares.push_back(-1);
                continue;
            }
            const auto [x, y] = ShotPlace(*back);
            shares.push_back(test::FrameRowShare(p.LastFrame(), x + 12, x + 288, y, kStripEdge, 6));
        }
    }

    // The chief's words when he arrives in the enemy phase of turn 2 (a frame before the driver
    // reads on): his token on his cell, the message windows shown.
    void LookAtArrival(CHeadlessPlayer& p, CSlgWorld& world)
    {
        const std::string name = "chapter1_arrival.png";
        if (figures.count(name) || world.GetVariable(world_var::kTurn) != 2 ||
            world.GetVariable(world_var::kPhaseSide) != unit_side::kEnemy || !world.map)
            return;
        const int chief = GlobalTables().charaIds.Find("RAIDER_CHIEF");
        for (const auto& [id, unit] : world.units) {
            if (!unit || !unit->IsActive() || unit->status.id != chief)
                continue;
            Write(p, name);
            const CMapCell* cell = world.map->GetCell(unit->placement.cell);
            const int x = world.map->X() + cell->X() + 32, y = world.map->Y() + cell->Y() + 8;
            figures[name].push_back(test::FrameRowShare(p.LastFrame(), x - 1, x + 2, y, kRaiderToken, 24));
            // His words stand in the map's message windows, which the script shows for them.
            figures[name].push_back(world.effectLayer && world.effectLayer->AreMessageWindowsShown() ? 1 : 0);
        }
    }

    // Victory: the clear clip's word at its hold, against the frame its clip began on. Defeat:
    // the continue panel's plate edge where the panel stands, once it waits.
    void LookAtOutcome(CHeadlessPlayer& p, CBattleLoopState& loop, CSlgWorld& world, int frame)
    {
        bool foesLeft = false;
        for (const auto& [id, unit] : world.units)
            foesLeft = foesLeft || (unit && unit->IsActive() && unit->side == unit_side::kEnemy);
        if (loop.GetState() == CBattleLoopState::kClip && !foesLeft) {
            if (m_clipSince < 0) {
                m_clipSince = frame;
                victoryWordBefore = ShotColourCount(p.LastFrame(), kVictoryWord, 30);
            } else if (frame == m_clipSince + 40) {
                Write(p, "chapter1_victory.png");
                victoryWordShown = ShotColourCount(p.LastFrame(), kVictoryWord, 30);
            }
        }
        CContinuePanel* panel = loop.ContinuePanel();
        const std::string name = "chapter1_defeat.png";
        if (loop.GetState() != CBattleLoopState::kContinue || !panel || !panel->Panel() ||
            panel->GetState() != CContinuePanel::kWaiting || figures.count(name))
            return;
        if (CGuiObject* back = panel->Panel()->FindChild("BACK")) {
            Write(p, name);
            const auto [x, y] = ShotPlace(*back);
            figures[name].push_back(test::FrameRowShare(p.LastFrame(), x + 12, x + 348, y, kPlateEdge, 6));
        }
    }

    // The title after the map: the menu plates' top edges, each row where the title's menu puts
    // it (shown rows 1, hidden ones 0).
    void LookAtTitle(CHeadlessPlayer& p, CGameMain& root, bool mapEnded)
    {
        const std::string name = "chapter1_title.png";
        if (!mapEnded || !test::ReadyForPlayer(root, kSceneTitle) || ++m_titleFrames != 5)
            return;
        Write(p, name);
        for (int row = 0; row < 6; ++row) {
            const int y = TitleMenuY(row) - 16;
            // The left part of the plate: the pointer and the popup of the plate under it lie right.
            figures[name].push_back(test::FrameRowShare(p.LastFrame(), kTitleMenuX - 90, kTitleMenuX - 10, y, kMenuEdge, 6));
        }
    }

    int m_top = -1, m_topSince = 0, m_clipSince = -1, m_titleFrames = 0;
    std::string m_display;
};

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
    // When set, takes the pictures of the key moments.
    ChapterOneShots* shots = nullptr;

    // True once the play is over: back at the title after the map, or at the chapter's end (the
    // intermission).
    bool Watch(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        if (shots)
            shots->Look(p, root, frame, mapEnded);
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

// After the win the intermission is played on by clicks: for DOVAN an HP step, a strength
// point, COUNTER and a weapon level, the OTSU equipped, then SAVE to the first slot.
test::CIntermissionUpgradeDriver IntermissionUpgradePlan()
{
    return test::CIntermissionUpgradeDriver("PLAYER_DOVAN", "COUNTER", "OTSU");
}

// Each page's OK changed the store as the page says, and nothing else; the save holds it all.
void ExpectIntermissionUpgrades(const test::CIntermissionUpgradeDriver& upgrades, CHeadlessPlayer& player,
                                const std::vector<std::string>& logged)
{
    EXPECT_TRUE(upgrades.PlatesAnswer()) << upgrades.PlateFault();
    ASSERT_TRUE(upgrades.Done()) << "stuck at " << upgrades.Stuck() << ": " << upgrades.StepNames();
    for (const auto& [from, to] : {std::pair{"battle OK", "fund page"}, {"fund OK", "skill page"},
                                   {"skill OK", "weapon page"}, {"weapon OK", "item page"},
                                   {"item equip", "cancel"}}) {
        SCOPED_TRACE(from);
        const test::UpgradeView before = upgrades.Before(from), after = upgrades.Before(to);
        test::UpgradeView expected = before;
        if (std::string(from) == "battle OK") {
            expected.hpSteps = before.hpSteps + 1;
            expected.bp = after.bp;
            EXPECT_LT(after.bp, before.bp) << "the HP step costs BP";
        } else if (std::string(from) == "fund OK") {
            expected.strengthTrained = before.strengthTrained + 1;
            expected.fp = after.fp;
            EXPECT_LT(after.fp, before.fp) << "the strength point costs FP";
        } else if (std::string(from) == "skill OK") {
            expected.skillLevel = std::max(before.skillLevel, 0) + 1;
            expected.fp = after.fp;
            EXPECT_LT(after.fp, before.fp) << "the skill costs FP";
        } else if (std::string(from) == "weapon OK") {
            expected.weaponLevel = before.weaponLevel + 1;
            expected.bp = after.bp;
            EXPECT_LT(after.bp, before.bp) << "the weapon level costs BP";
        } else {
            // Equipping costs nothing: the roster carries the item and the holder table says so.
            expected.itemCarried = before.itemCarried + 1;
            expected.itemHolders = before.itemHolders + 1;
        }
        EXPECT_TRUE(after == expected) << "BP " << after.bp << " FP " << after.fp << " HP steps " << after.hpSteps
                                       << " STR " << after.strengthTrained << " skill " << after.skillLevel
                                       << " weapon " << after.weaponLevel << " item " << after.itemCarried << "/"
                                       << after.itemHolders;
        EXPECT_GE(after.bp, 0);
        EXPECT_GE(after.fp, 0);
    }
    // Choosing on a page and leaving it changes nothing by itself.
    EXPECT_TRUE(upgrades.Before("battle HP up") == upgrades.Before("battle OK"));
    EXPECT_TRUE(upgrades.Before("fund STR up") == upgrades.Before("fund OK"));
    EXPECT_TRUE(upgrades.Before("cancel") == upgrades.Before("end"));
    // The game makes the save scene, so the top menu's SAVE is there.
    EXPECT_TRUE(upgrades.SaveOffered());
    if (upgrades.SaveOffered()) {
        CProgressStore saved;
        vdr_test::ScopedBaseFolder base(player.RunFolder());
        ASSERT_EQ(LoadFromSlot(saved, 0, (std::filesystem::path(player.RunFolder()) / "savedata").string()), 1);
        const test::UpgradeView end = upgrades.Before("end");
        EXPECT_EQ(saved.Summary().ints[CProgressSummary::kBp], end.bp);
        EXPECT_EQ(saved.Summary().ints[CProgressSummary::kFp], end.fp);
        const CRosterRecord* dovan = saved.GetRoster(GlobalTables().charaIds.Find("PLAYER_DOVAN"), false);
        ASSERT_NE(dovan, nullptr);
        EXPECT_EQ(dovan->trainSteps[CBattleValues::kHp], end.hpSteps);
        EXPECT_EQ(dovan->weaponLevel, end.weaponLevel);
    }
    std::string all;
    for (const std::string& text : logged)
        all += text + "\n";
    EXPECT_EQ(all, "") << "the intermission logs nothing";
}

// Each picture was written, and each of its figures is near the expected one (1: as the data
// says, 0: nothing of it).
void ExpectPictures(const ChapterOneShots& shots, const std::map<std::string, std::vector<double>>& expected)
{
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(FramePath(name)));
        auto got = shots.figures.find(name);
        ASSERT_NE(got, shots.figures.end());
        ASSERT_EQ(got->second.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got->second[i], want[i], 0.1) << "figure " << i;
    }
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
    ChapterOneShots shots;
    run.shots = &shots;
    const int frames = Play(run, player);
    ASSERT_TRUE(run.mapEnded) << "stopped after " << frames << " frames\n" << TraceText(run.driver);
    EXPECT_TRUE(run.driver.PassedSortie());
    EXPECT_EQ(run.driver.ContinueAnswers(), 1) << "the continue panel came once";
    EXPECT_EQ(run.mapStarts, 1);
    EXPECT_GE(run.titleAfterMap, 10) << TraceText(run.driver);
    EXPECT_EQ(LogText(log.Texts()), "");
    ExpectPictures(shots, {{"chapter1_defeat.png", {1}}, {"chapter1_title.png", {1, 1, 1, 0, 0, 1}}});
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
    ChapterOneShots shots;
    run.shots = &shots;
    player.seed = 20261214;
    player.maxFrames = 40000;
    player.mixSound = true;
    // DOVAN's MEDI is the battle list's: his start record carries it in his first slot.
    // The intermission that follows is played on from the same state; the play ends with the
    // program's own quit, and the save folder it leaves starts the rest of the whole game.
    test::CIntermissionUpgradeDriver upgrades = IntermissionUpgradePlan();
    upgrades.AddQuit();
    size_t logAtIntermission = 0;
    int settledOnTop = 0;
    bool topMenuShot = false;
    // The map is saved once in its first player phase and then won by playing on: the win
    // retires that continue file.
    bool savedOnMap = false, fileAfterSave = false, fileAtIntermission = true;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const std::filesystem::path continueFile = std::filesystem::path(p.RunFolder()) / "savedata" / "data4.con";
        if (!savedOnMap && run.driver.PassedSortie()) {
            if (auto* scene = test::TopSceneAs<CGameSlgScene>(root); scene && test::MapWaitsForPlayer(root)) {
                savedOnMap = scene->SaveInterruptedBattle() == 0;
                fileAfterSave = std::filesystem::exists(continueFile);
            }
        }
        if (run.reachedIntermission) {
            if (test::TopSceneId(root) == kSceneIntermission)
                fileAtIntermission = std::filesystem::exists(continueFile);
            // Back on the top menu after the save, before the quit: the README's picture of the
            // intermission.
            if (!topMenuShot && upgrades.SaveOffered() && test::ReadyForPlayer(root, kSceneIntermission) &&
                ++settledOnTop == 8)
                topMenuShot = WriteFramePng(p.LastFrame(), FramePath("scene09_intermission.png"));
            return upgrades.Step(p, root, frame) && !upgrades.Stuck().empty();
        }
        // What the intermission logs comes after the map's last frame.
        if (test::TopSceneId(root) == kSceneMapBattle)
            logAtIntermission = log.Texts().size();
        return run.Watch(p, root, frame) && !run.reachedIntermission;
    };
    const int frames = player.Run(SampleGameFolder());
    const std::string trace = TraceText(run.driver);
    ASSERT_TRUE(run.mapEnded) << "stopped after " << frames << " frames\n" << trace;
    EXPECT_EQ(run.driver.ContinueAnswers(), 0) << trace;
    EXPECT_TRUE(run.driver.PassedSortie());
    EXPECT_TRUE(run.driver.UsedConcent());
    EXPECT_TRUE(run.driver.UsedMedi());
    EXPECT_TRUE(topMenuShot);
    EXPECT_GT(run.bpAfter, run.bpAtMap) << "the map's BP reached the store";
    EXPECT_GT(run.turnsAfter, 0);
    EXPECT_TRUE(run.reachedIntermission) << "the chapter's end opens the intermission";
    EXPECT_TRUE(savedOnMap);
    EXPECT_TRUE(fileAfterSave);
    EXPECT_FALSE(fileAtIntermission) << "the won map's continue file is still offered";
    // Every screen, clip and symbol the battle's states made exists: nothing was logged.
    EXPECT_EQ(LogText(run.logAtMapEnd), "");
    // The compact displays show both halves for the exchange, the player's half alone for CONCENT
    // and the MEDI; the chief's token stands on his cell as he speaks.
    ExpectPictures(shots, {{"chapter1_display_exchange.png", {1, 1}},
                           {"chapter1_display_concent.png", {1, 0}},
                           {"chapter1_display_medi.png", {1, 0}},
                           {"chapter1_arrival.png", {1, 1}}});
    EXPECT_TRUE(std::filesystem::exists(FramePath("chapter1_victory.png")));
    EXPECT_GT(shots.victoryWordShown, shots.victoryWordBefore + 400) << "the clear clip's word";
    const std::vector<std::string> texts = log.Texts();
    ExpectIntermissionUpgrades(upgrades, player,
                               std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(logAtIntermission), texts.end()));
    // ENDGAME and the question's OK ended the program by itself.
    ASSERT_LT(frames, player.maxFrames) << "the quit did not end the game";
    const std::filesystem::path kept = test::WholeGameFolder(test::kAfterChapterOne);
    ASSERT_TRUE(test::KeepSaveFolder(player.RunFolder(), kept));
    EXPECT_TRUE(std::filesystem::exists(kept / "000.sav"));
    EXPECT_TRUE(std::filesystem::exists(kept / "config.ini"));
}

} // namespace
} // namespace VDR
