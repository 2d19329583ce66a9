// The chapter-1 driver's reading of the moor road, on the map as the game starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/app/game_scene_factory.h"
#include "game/data/items.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/story/save_files.h"
#include "game/tables/global_tables.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/world.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/demo_off_state.h"
#include "game/gui/text_object.h"
#include "engine/core/sjis_text.h"
#include "platform/text_encoding.h"
#include "game/map/command/battle_loop.h"
#include "game/map/command/sortie.h"
#include "game/map/states/state_table.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/frame_checks.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "game/app/overlay_manager.h"
#include "game/gui/help_window.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/step_script.h"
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
    // units; false when the map was not reached. beforeMap, when set, sees the root every frame
    // until the map is on top (the new game's progress is set up by then once the adventure shows).
    template <class Look>
    bool OnTheMap(Look&& look, const std::function<void(CGameMain&)>& beforeMap = {})
    {
        test::CChapterOneOpening opening;
        int mapFrames = 0;
        bool looked = false;
        player.maxFrames = 4000;
        player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!opening.Step(p, root, frame)) {
                if (beforeMap)
                    beforeMap(root);
                return false;
            }
            if (++mapFrames < 60)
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
            for (int link : world.map->GetCell(lead.placement.cell)->Model().terrain.links)
                if (link >= 0 && !held.count(link) && world.map->GetCell(link)->Model().terrain.moveCost == 1) {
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

TEST_F(ChapterOneDriverTest, AWoundedLeadIsOrderedToDrinkOnlyAMediItCarries)
{
    // An item the intermission equips (the OTSU) is carried, not drunk: the unit ring offers no
    // ITEM for it, and a lead ordered to drink it would only wait.
    const std::int32_t otsu = KeywordValue(ItemKeys, "OTSU");
    ASSERT_TRUE(OnTheMap([&](CSlgWorld& world) {
        CMapUnit* lead = world.FindUnit(world.FindUnitIdByChara(GlobalTables().charaIds.Find("PLAYER_DOVAN")));
        ASSERT_NE(lead, nullptr);
        test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kToWin);
        struct Row {
            const char* what;
            std::vector<CIdValue> items;
            bool hurt;
            int mediItem;  // the item ring's ITEM<n> of the MEDI; 0: not ordered
        };
        const Row rows[] = {
            {"an OTSU, hurt", {CIdValue(otsu, 0)}, true, 0},
            {"an OTSU and a MEDI, hurt", {CIdValue(otsu, 0), CIdValue(kItemMedi, 1)}, true, 1},
            {"a MEDI, unhurt", {CIdValue(kItemMedi, 0)}, false, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            lead->status.items = row.items;
            lead->status.used[CBattleValues::kHp] = row.hurt ? lead->status.battle[CBattleValues::kHp] / 2 : 0;
            const test::LeadOrder order = driver.Plan(world);
            ASSERT_EQ(order.unit, lead->id);
            EXPECT_EQ(order.medi, row.mediItem > 0);
            EXPECT_EQ(test::MediRingItem(world, *lead), row.mediItem);
        }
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

// The leads' opening words on the moor road, clicked on where a player's early clicks land: on a
// lead's token and on an empty cell while a speech waits, each click reads one speech on and does
// nothing else (no ring, no menu); once the words are done the windows go and the next click is
// the sortie's (its intro plays on), not a speech's.
TEST_F(ChapterOneDriverTest, AClickOnTheMapWhileASpeechWaitsReadsItOnAndNothingElse)
{
    test::CChapterOneOpening opening;
    int settledAt = -1, clickedAt = -1;
    std::string firstWords, secondWords, lastWords;
    std::vector<std::string> faults;
    int sortieStepBefore = -1, sortieStepAfter = -1;
    player.maxFrames = 4000;
    // What the frame shows, read before its step.
    CGameSlgScene* scene = nullptr;
    int top = -1;
    test::SpeechSeen speech;
    test::CStepScript script;
    // Each step waits for its screen to settle and clicks once; the next reads the answer 20
    // frames on.
    auto clicked = [&](CHeadlessPlayer& p, int frame, int x, int y) {
        p.Click(frame + 1, x, y);
        clickedAt = frame + 1;
    };
    script.Then(
        "the first speech: a lead's token",
        [&](CHeadlessPlayer&, CGameMain&, int frame) {
            return top == map_state::kWaitInput && speech.shown && frame >= settledAt + 12;
        },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            CSlgWorld& world = scene->World();
            firstWords = speech.words;
            // A lead's token above the window.
            int x = 0, y = 0;
            for (std::int32_t id : world.playerIds)
                if (const CMapUnit* lead = world.FindUnit(id); lead && test::UnitScreenPoint(world, *lead, &x, &y) && y < 340)
                    break;
            clicked(p, frame, x, y);
        });
    script.Then("the second speech waits", [&](CHeadlessPlayer&, CGameMain&, int) {
        if (top != map_state::kWaitInput || !speech.shown)
            faults.push_back("the click on the token did not leave the second speech waiting (top " +
                             std::to_string(top) + ")");
        secondWords = speech.words;
        clickedAt = -1;
        return true;
    });
    script.Then(
        "the second speech: an empty cell", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame >= settledAt + 12; },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            CSlgWorld& world = scene->World();
            // An empty cell above the window, away from the turn ball.
            int x = 0, y = 0;
            for (int cell = 0; cell < world.map->CellCount(); ++cell)
                if (world.map->GetCell(cell)->Model().unitId < 0 && test::OnScreenCellPoint(world, cell, &x, &y) && y > 100 &&
                    y < 340 && x > 100 && x < 540)
                    break;
            clicked(p, frame, x, y);
        });
    script.Then("the words end in the sortie", [&](CHeadlessPlayer&, CGameMain&, int) {
        auto* sortie = dynamic_cast<CSortieState*>(test::TopMapState(*scene));
        if (!sortie || speech.shown)
            faults.push_back("the click on the cell did not end the words and open the sortie (top " +
                             std::to_string(top) + ")");
        clickedAt = -1;
        if (!sortie)
            script.Stop();
        return sortie != nullptr;
    });
    // The sortie's intro, held: a click plays it on.
    auto sortieOrStop = [&]() {
        auto* sortie = dynamic_cast<CSortieState*>(test::TopMapState(*scene));
        if (!sortie)
            script.Stop();
        return sortie;
    };
    script.Then(
        "the sortie's intro holds",
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            CSortieState* sortie = sortieOrStop();
            return sortie && sortie->GetState() == CSortieState::kIntroHeld && !root.GetInput()->IsLocked();
        },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            sortieStepBefore = CSortieState::kIntroHeld;
            clicked(p, frame, 320, 20);
        });
    script.Then("the sortie after the click", [&](CHeadlessPlayer&, CGameMain&, int) {
        CSortieState* sortie = sortieOrStop();
        if (sortie)
            sortieStepAfter = sortie->GetState();
        return sortie != nullptr;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!opening.Step(p, root, frame))
            return false;
        scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return true;
        top = test::TopMapStateId(*scene);
        speech = test::SeeSpeech(scene->World());
        if (speech.words != lastWords) {
            lastWords = speech.words;
            settledAt = frame;
        }
        if (clickedAt >= 0 && frame < clickedAt + 20)
            return false;
        return script(p, root, frame);
    };
    player.Run(SampleGameFolder());
    EXPECT_TRUE(script.Done()) << "stopped at " << script.Waiting();
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_FALSE(firstWords.empty());
    EXPECT_FALSE(secondWords.empty());
    EXPECT_NE(secondWords, firstWords) << "one click, one speech read on";
    EXPECT_EQ(sortieStepBefore, CSortieState::kIntroHeld);
    EXPECT_NE(sortieStepAfter, CSortieState::kIntroHeld) << "the sortie's click was taken elsewhere";
}

// A player drags the view by a unit's token (the map starts a drag only there) with the button
// held: inside its scroll rectangle the view follows the pointer from the step that made the
// press a drag (4 pixels or more) on, and the release that ends the drag opens nothing. The
// drivers' drag towards a cell off the screen does the same and brings the cell nearer.
TEST_F(ChapterOneDriverTest, ATokenDraggedScrollsTheViewAndItsReleaseOpensNothing)
{
    test::CChapterOneOpening opening;
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    constexpr int kStepX = 10, kStepY = 5, kSteps = 6;
    int dragEnd = -1, topAfter = -1, towards = -1, towardsEnd = -1, topAfterTowards = -1;
    std::pair<int, int> before{0, 0}, after{0, 0}, token{0, 0};
    // The off-screen cell's distance from the screen's middle before and after the drivers' drag.
    long farBefore = -1, farAfter = -1;
    auto farFromMiddle = [](CSlgWorld& world, int cell) {
        int x = 0, y = 0;
        world.map->GetCellPos(cell, &x, &y, true);
        return std::labs(x + 32 - 320) + std::labs(y + 16 - 240);
    };
    player.maxFrames = 6000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!opening.Step(p, root, frame))
            return false;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return true;
        CSlgWorld& world = scene->World();
        if (dragEnd < 0) {
            if (!driver.PassedSortie() || test::TopMapStateId(*scene) != map_state::kPlayerPhase ||
                !test::MapWaitsForPlayer(root)) {
                driver.Step(p, root, frame);
                return false;
            }
            // The view starts where the whole drag stays inside the rectangle (the sortie
            // centres it on a cell the rectangle may leave out, and the first step of a drag
            // would pull it in).
            CSlgMap& view = *world.map;
            view.SetX(std::clamp(view.X(), CSlgMap::kCentreX - view.scrollRight + 1,
                                 CSlgMap::kCentreX - view.scrollLeft - 1 - kStepX * kSteps));
            view.SetY(std::clamp(view.Y(), CSlgMap::kCentreY - view.scrollBottom + 1,
                                 CSlgMap::kCentreY - view.scrollTop - 1 - kStepY * kSteps));
            const CMapUnit* lead = world.FindUnit(world.playerIds.at(0));
            int x = 0, y = 0;
            if (!lead || !test::UnitScreenPoint(world, *lead, &x, &y))
                return true;
            token = {x, y};
            before = {world.map->X(), world.map->Y()};
            p.MoveTo(frame + 1, x, y);
            p.Press(frame + 4);
            for (int i = 1; i <= kSteps; ++i)
                p.MoveTo(frame + 4 + i, x + kStepX * i, y + kStepY * i);
            dragEnd = frame + 5 + kSteps;
            p.Release(dragEnd);
            return false;
        }
        if (frame < dragEnd + 12)
            return false;
        if (towards < 0) {
            after = {world.map->X(), world.map->Y()};
            topAfter = test::TopMapStateId(*scene);
            // The cell the screen shows least of: the farthest from its middle.
            for (int cell = 0; cell < world.map->CellCount(); ++cell)
                if (int x = 0, y = 0; !test::OnScreenCellPoint(world, cell, &x, &y) &&
                                      (towards < 0 || farFromMiddle(world, cell) > farBefore)) {
                    towards = cell;
                    farBefore = farFromMiddle(world, cell);
                }
            towardsEnd = towards < 0 ? -1 : test::DragViewTowards(p, frame + 1, world, towards);
            return towardsEnd <= 0;
        }
        if (frame < towardsEnd + 12)
            return false;
        farAfter = farFromMiddle(world, towards);
        topAfterTowards = test::TopMapStateId(*scene);
        return true;
    };
    player.Run(SampleGameFolder());
    ASSERT_GE(dragEnd, 0) << "the first player phase was not reached";
    EXPECT_EQ(after.first - before.first, kStepX * (kSteps - 1)) << "token at " << token.first << "," << token.second;
    EXPECT_EQ(after.second - before.second, kStepY * (kSteps - 1));
    EXPECT_EQ(topAfter, map_state::kPlayerPhase) << "the drag's release was taken as a click";
    ASSERT_GE(towards, 0) << "the screen shows every cell";
    ASSERT_GT(towardsEnd, 0) << "no drag towards cell " << towards;
    EXPECT_LT(farAfter, farBefore - 16) << "cell " << towards;
    EXPECT_EQ(topAfterTowards, map_state::kPlayerPhase) << "the drivers' drag's release was taken as a click";
}

// A handed-over cycle's first intermission trains and equips DOVAN before the moor road: he
// comes onto the map as his roster stands, and the roster stays. On a first play he comes from
// the map's start record (a recruit's level with the MEDI), which becomes his roster.
TEST_F(ChapterOneDriverTest, OnAHandedOverCycleDovanComesAsHisRosterStandsOnAFirstPlayFromHisStartRecord)
{
    const std::int32_t otsu = KeywordValue(ItemKeys, "OTSU");
    struct Row {
        const char* what;
        std::int32_t handover;  // the flag HANDOVER; -1: absent
        std::int32_t level;
        std::int32_t item;
    };
    for (const Row& row : {Row{"a first play", -1, 1, kItemMedi}, Row{"a handed-over cycle", 1, 6, otsu}}) {
        SCOPED_TRACE(row.what);
        // Read once the game has loaded its names.
        std::int32_t dovan = -1;
        bool trained = false;
        int level = -1, rosterLevel = -1, weaponLevel = -1, recordIndex = -2;
        std::vector<CIdValue> items, rosterItems;
        ASSERT_TRUE(OnTheMap(
            [&](CSlgWorld& world) {
                CMapUnit* lead = world.FindUnit(world.FindUnitIdByChara(dovan));
                ASSERT_NE(lead, nullptr);
                level = lead->status.level;
                items = lead->status.items;
                recordIndex = lead->battleRecordIndex;
                if (const CRosterRecord* roster = world.services->ProgressStore()->GetRoster(dovan, false)) {
                    rosterLevel = roster->level;
                    rosterItems = roster->items;
                    weaponLevel = roster->weaponLevel;
                }
            },
            [&](CGameMain& root) {
                // What the cycle's first intermission leaves: a trained DOVAN with an OTSU.
                if (trained || test::TopSceneId(root) != kSceneAdventure)
                    return;
                trained = true;
                dovan = GlobalTables().charaIds.Find("PLAYER_DOVAN");
                if (row.handover >= 0) {
                    root.Progress().SetFlag("HANDOVER", row.handover);
                    root.Progress().SetFlag("ENEMY_TRAIN", 0);
                    root.Progress().SetFlag("VICTORY", 0);
                }
                CRosterRecord* roster = root.Progress().GetRoster(dovan, true);
                roster->level = 6;
                roster->weaponLevel = 2;
                roster->items = {CIdValue(otsu, 0)};
            }));
        ASSERT_TRUE(trained);
        EXPECT_EQ(level, row.level);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, row.item);
        EXPECT_EQ(recordIndex, -1) << "the unit goes on from the roster";
        EXPECT_EQ(rosterLevel, row.level);
        EXPECT_EQ(weaponLevel, row.handover >= 0 ? 2 : 0);
        ASSERT_EQ(rosterItems.size(), 1u);
        EXPECT_EQ(rosterItems[0].id, row.item);
    }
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
    // The defender half's header words over every exchange it did not counter.
    std::set<std::string> uncounteredDefenderHeaders;
    // The pictures this play writes (empty: all it takes). Two plays of the map take the same
    // moments; each picture is left to one of them, or which play's is left in the folder depends
    // on the order the test programs end in.
    std::set<std::string> writes;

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
        if (auto* display = dynamic_cast<CDemoOffState*>(test::TopMapState(*scene))) {
            LookAtDisplay(p, *display, onTop);
            ReadDefenderHeader(*display, world);
        }
        if (top == map_state::kWaitInput && onTop == 11) {
            LookAtOpening(p, world);
            LookAtArrival(p, world);
        }
        if (auto* loop = dynamic_cast<CBattleLoopState*>(test::TopMapState(*scene)))
            LookAtOutcome(p, *loop, world, frame);
    }

private:
    void Write(CHeadlessPlayer& p, const std::string& name)
    {
        if (writes.empty() || writes.count(name))
            WriteFramePng(p.LastFrame(), FramePath(name));
    }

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

    // The words over the defender's half while an exchange without a counter is shown: the
    // defender did not strike back, so its header must not say it did.
    void ReadDefenderHeader(CDemoOffState& display, CSlgWorld& world)
    {
        CDemoOffExchangePart* exchange = display.ExchangePart();
        if (!exchange || exchange->GetState() == 0 || !world.battleRecord)
            return;
        const CBattleRecord& record = *world.battleRecord;
        const CMapUnit* defender = record.sides[CBattleRecord::kDefender].unit;
        if (!defender || record.sides[CBattleRecord::kAttacker].result.code != battle_result::kNothing)
            return;
        CDemoOffHalf& half = display.Half(defender->side != unit_side::kPlayer);
        auto* page = half.header ? dynamic_cast<IPanel*>(half.header->GetCurrentPage()) : nullptr;
        auto* words = page ? dynamic_cast<CTextObject*>(page->FindChild("WORD")) : nullptr;
        if (words && half.panel && half.panel->IsVisible())
            uncounteredDefenderHeaders.insert(words->GetLabelText());
    }

    // A speech as the player sees it: its window on the screen, the speaker's face and name.
    void SeeSpeech(CSlgWorld& world, std::vector<double>& seen)
    {
        const test::SpeechSeen speech = test::SeeSpeech(world);
        for (bool part : {speech.shown, speech.face, speech.name})
            seen.push_back(part ? 1 : 0);
    }

    // The leads' first words as the map opens, before the chief has come.
    void LookAtOpening(CHeadlessPlayer& p, CSlgWorld& world)
    {
        const std::string name = "chapter1_speech.png";
        if (figures.count(name) || world.GetVariable(world_var::kTurn) > 1)
            return;
        Write(p, name);
        SeeSpeech(world, figures[name]);
    }

    // The chief's words when he arrives in the enemy phase of turn 2 (a frame before the driver
    // reads on): his token on his cell, his speech with his face and name.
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
            // His words stand in the map's message window, which the script shows for them.
            SeeSpeech(world, figures[name]);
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
    // The moments it shares with the winning play are that play's pictures.
    shots.writes = {"chapter1_defeat.png", "chapter1_title.png"};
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
    run.driver.PictureLevelUpAs("chapter1_level_up.png");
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
    // The intermission's own first-time help over the chips, once it has slid in.
    bool topHelpShot = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const std::filesystem::path continueFile = std::filesystem::path(p.RunFolder()) / "savedata" / "data4.con";
        if (!topHelpShot && test::TopSceneId(root) == kSceneIntermission && root.GetOverlay()) {
            auto* help = dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(COverlayManager::kLayerHelp));
            if (help && help->GetState() == kHelpShown)
                topHelpShot = WriteFramePng(p.LastFrame(), FramePath("intermission_help_over_top_menu.png"));
        }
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
    EXPECT_TRUE(topHelpShot) << "the intermission's first-time help was not pictured";
    EXPECT_EQ(run.driver.ContinueAnswers(), 0) << trace;
    EXPECT_TRUE(run.driver.PassedSortie());
    EXPECT_TRUE(run.driver.UsedConcent());
    EXPECT_TRUE(run.driver.UsedMedi());
    EXPECT_TRUE(run.driver.SawLevelUp()) << "a lead rose a level on the way";
    // Every wait for a click showed a speech to click, and every other screen was answered.
    EXPECT_TRUE(run.driver.UnansweredStates().empty());
    // A defender that could not counter (a raider under DOVAN's spear at two cells) is not
    // headed as countering.
    EXPECT_FALSE(shots.uncounteredDefenderHeaders.empty()) << "no exchange without a counter was shown";
    std::string headers;
    for (const std::string& words : shots.uncounteredDefenderHeaders)
        headers += platform::Cp932ToUtf8(words) + " ";
    EXPECT_EQ(shots.uncounteredDefenderHeaders.count(SJIS("反撃")), 0u) << headers;
    // The chief's arrival keeps every condition as it stands (each list has one condition):
    // no change of conditions is announced on the way.
    EXPECT_EQ(run.driver.ConditionChanges(), std::vector<std::string>{}) << "rows of each change announced";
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
    // and the MEDI; the leads' opening words and the chief's show in the speech window with the
    // speaker's face and name, the chief's token on his cell as he speaks.
    ExpectPictures(shots, {{"chapter1_display_exchange.png", {1, 1}},
                           {"chapter1_display_concent.png", {1, 0}},
                           {"chapter1_display_medi.png", {1, 0}},
                           {"chapter1_speech.png", {1, 1, 1}},
                           {"chapter1_arrival.png", {1, 1, 1, 1}}});
    EXPECT_TRUE(std::filesystem::exists(FramePath("chapter1_victory.png")));
    EXPECT_GT(shots.victoryWordShown, shots.victoryWordBefore + 400) << "the clear clip's word";
    const std::vector<std::string> texts = log.Texts();
    ExpectIntermissionUpgrades(upgrades, player,
                               std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(logAtIntermission), texts.end()));
    // Each training and item page offered its help at its first showing, over the status menu.
    // The help holds the scenes while it shows: the click on a page button that closed it did
    // nothing else, and the page it was offered on stayed shown.
    std::vector<std::string> offered;
    for (const test::CIntermissionUpgradeDriver::HelpClick& click : upgrades.HelpClicks()) {
        offered.push_back(click.offeredOn);
        EXPECT_EQ(click.shownAfter, click.offeredOn) << "the click that closed the help turned the page";
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"TRAIN_BATTLE", "TRAIN_FND", "TRAIN_SKILL", "TRAIN_WEAPON", "ITEM_EQUP"}));
    // ENDGAME and the question's OK ended the program by itself.
    ASSERT_LT(frames, player.maxFrames) << "the quit did not end the game";
    const std::filesystem::path kept = test::WholeGameFolder(test::kAfterChapterOne);
    ASSERT_TRUE(test::KeepSaveFolder(player.RunFolder(), kept));
    EXPECT_TRUE(std::filesystem::exists(kept / "000.sav"));
    EXPECT_TRUE(std::filesystem::exists(kept / "config.ini"));
}

} // namespace
} // namespace VDR
