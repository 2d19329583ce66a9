// Chapter 2's map played headless from the title: a new game set up for a lead as the hero
// selection does, with that lead's route as the chapter to play, so the runner walks the mill's
// adventure into the map. There every phase is ended by real clicks until the raiders' leader
// comes; the mill driver wins it (the heroine as an expert, with the mortar and an animated
// exchange, its key moments' frames checked against the data); and the hero's route loses it,
// retries it from the continue panel and wins the second try.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/sound/midi_output.h"
#include "game/adventure/adv_states.h"
#include "game/app/adv_scene.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/app/scenario_runner.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/gui/text_object.h"
#include "game/map/world/battle_record.h"
#include "game/data/progress_store.h"
#include "game/map/command/move_states.h"
#include "game/map/rules/move_area.h"
#include "game/audio/bgm_player.h"
#include "game/gui/help_window.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/mill_map_driver.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/screen_layout.h"
#include "tests/game/app/sortie_input.h"

namespace VDR {
namespace {

constexpr int kMillWidth = 16;

int MillCell(int x, int y) { return y * kMillWidth + x; }



// Every cell's marks of a move walk cleared (the walk keeps the best points left per cell).
void ClearMillMarks(CSlgWorld& world)
{
    for (int i = 0; world.map && i < world.map->CellCount(); ++i) {
        if (CGridCell* c = world.GetCell(i); c && c->takesMarks) {
            c->marks.routeCost = -1;
            c->marks.cost = -1;
            c->marks.steps = -1;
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

// What the hero selection's OK does for the chosen lead, then the route chapter 1's adventure
// names: the runner starts the chapter the progress names.
void StartMillRoute(CGameMain& root, bool heroine)
{
    SetUpNewGameProgress(root.Progress(), root.Scenarios(), heroine ? 1 : 0, false);
    const std::int32_t route = root.Scenarios().FindId(heroine ? "02_H" : "02_T");
    root.Progress().Summary().ints[CProgressSummary::kScenario] = route;
    root.Progress().SetNextScenario(route);
    const_cast<CSceneContext*>(root.FrameContext())->PushValue(CScenarioRunner::kNewGame);
    root.GetSceneControl()->JumpScene(kSceneScenarioRunner);
}

// Reads an adventure on: a click every 8 frames once its opening has played.
void ReadAdventureOn(CHeadlessPlayer& p, int frame, int* adventureFrames)
{
    if (++*adventureFrames > 92 && frame % 8 == 0)
        p.Click(frame + 1, 320, 400);
}

// The route started once the title waits for the player: false until then and in the frame it
// starts.
bool MillRouteStarted(CGameMain& root, bool heroine, bool* started)
{
    if (*started)
        return true;
    if (test::ReadyForPlayer(root, kSceneTitle)) {
        StartMillRoute(root, heroine);
        *started = true;
    }
    return false;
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
    bool started = false, reachedMap = false, checked = false, conditionsPictured = false, itemsPictured = false;
    bool bannerPictured = false;
    int bannerHeld = 0, nextConditionsAsk = 0;
    bool ringAgainPictured = false;
    int adventureFrames = 0, arrivalTurn = -1, ownTheme = -1, bossTheme = -1;
    // The jingle of the ally's joining: its kind of sound and how far it played.
    int joinType = -1, joinPlayedMs = -1;
    // Each speech as the player sees it a few frames after it came (the first of the opening and
    // of the leader's arrival pictured), by the frame it came.
    std::map<int, test::SpeechSeen> speeches;
    int waitSince = -1;
    std::string lastWords;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!started) {
            if (!test::ReadyForPlayer(root, kSceneTitle))
                return false;
            // The font loads on a worker that the game's frames, run back to back here, may
            // leave no time on a busy core: the jingle waiting for it would play only once the
            // adventure is over. Loaded first, the jingle plays from its start, and its position
            // counts the frames the mixer rendered, whatever the machine.
            if (orvascoEngine::IsDirectMusicUsable()) {
                EXPECT_TRUE(orvascoEngine::WaitForMidiSynth());
            }
            StartMillRoute(root, true);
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
            // The miller's gift as it comes, over the mill's picture.
            auto* adventure = test::TopSceneAs<CAdvScene>(root);
            if (!itemsPictured && adventure && adventure->StateStack() &&
                adventure->StateStack()->TopSceneId() == kAdvItemGet) {
                WriteFramePng(p.LastFrame(), FramePath("mill_item_get.png"));
                itemsPictured = true;
            }
            ReadAdventureOn(p, frame, &adventureFrames);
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
        // A speech waits for its click: each new one is read a few frames after it came (the
        // driver reads two in a row on without the map's state changing in between).
        if (test::TopMapStateId(*scene) == map_state::kWaitInput) {
            const test::SpeechSeen seen = test::SeeSpeech(world);
            if (seen.words != lastWords) {
                lastWords = seen.words;
                waitSince = frame;
            } else if (frame - waitSince == 3) {
                if (speeches.empty() || (arrivalTurn >= 0 && speeches.size() == 2))
                    WriteFramePng(p.LastFrame(),
                                  FramePath(speeches.empty() ? "mill_speech.png" : "mill_leader_speech.png"));
                speeches[waitSince] = seen;
            }
        }
        // The conditions, in their view as the player reads them: opened once from the turn menu
        // (the leader's arrival keeps them as they are, so nothing announces them).
        if (!conditionsPictured && frame >= nextConditionsAsk && test::TopMapStateId(*scene) == map_state::kTurnMenu &&
            !root.GetInput()->IsLocked() && !test::HelpShown(root) &&
            test::ClickRingItem(p, frame + 1, *scene, "VICTORY")) {
            nextConditionsAsk = frame + 30;
            return false;
        }
        if (!conditionsPictured && test::TopMapStateId(*scene) == map_state::kMapResult &&
            !root.GetInput()->IsLocked()) {
            WriteFramePng(p.LastFrame(), FramePath("mill_conditions.png"));
            conditionsPictured = true;
        }
        // The turn menu's ring back once the conditions are closed, its opening played: the
        // layout check holds it to the place it first opened at.
        if (conditionsPictured && !ringAgainPictured && test::TopMapStateId(*scene) == map_state::kTurnMenu &&
            !root.GetInput()->IsLocked() && !test::HelpShown(root) && test::FindShownRing(*scene)) {
            WriteFramePng(p.LastFrame(), FramePath("mill_turn_ring_again.png"));
            ringAgainPictured = true;
        }
        // The sortie's banner as it holds, pictured once before the driver clicks it away (the
        // layout check reads it against the places and the three units on them).
        if (!bannerPictured) {
            CSortieState* sortie = test::RunningSortie(root);
            if (sortie && sortie->GetState() == CSortieState::kIntroHeld && !root.GetInput()->IsLocked()) {
                if (++bannerHeld == 4) {
                    WriteFramePng(p.LastFrame(), FramePath("mill_sortie_banner.png"));
                    bannerPictured = true;
                }
                return false;
            }
        }
        // Once the leader has spoken and the player's turn waits for orders, the play is over.
        if (arrivalTurn >= 0 && test::TopMapStateId(*scene) == map_state::kTurnMenu)
            return true;
        // The driver waits while the view is being asked for, or its own click would land too.
        if (frame >= nextConditionsAsk - 10)
            driver.Step(p, root, frame);
        return false;
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(reachedMap) << "stopped after " << frames << " frames";
    // The MIDI jingle played through the synthesiser while the adventure went on: its position
    // follows the samples rendered, a sixtieth of a second each frame.
    if (orvascoEngine::IsDirectMusicUsable()) {
        EXPECT_EQ(joinType, orvascoEngine::kSoundMidi);
        EXPECT_GT(joinPlayedMs, 100);
    }
    EXPECT_EQ(arrivalTurn, 3) << "stopped after " << frames << " frames";
    EXPECT_TRUE(checked) << "stopped after " << frames << " frames";
    EXPECT_TRUE(conditionsPictured) << "the start's conditions were never viewed";
    EXPECT_TRUE(itemsPictured) << "the adventure's item panel was never seen";
    EXPECT_TRUE(bannerPictured) << "the sortie's banner was never viewed";
    // The leads' words and the leader's each waited for a click with the speech on the screen,
    // the speaker's face and name beside the words.
    EXPECT_TRUE(driver.UnansweredStates().empty());
    EXPECT_EQ(speeches.size(), 4u);
    for (const auto& [since, seen] : speeches) {
        SCOPED_TRACE("the speech waiting from frame " + std::to_string(since));
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.face);
        EXPECT_TRUE(seen.name);
        EXPECT_FALSE(seen.words.empty());
    }
    EXPECT_NE(ownTheme, -1);
    EXPECT_NE(bossTheme, ownTheme) << "the leader brings a theme of his own";
}


// The mill's own adventure (the sample's adv/02_mill.txt) takes the miller into the party and
// gives him 300 experience: a fresh roster record (level 1, 500) and 300 make 800, one level and
// 300 over. He is on the map at level 2.
TEST_F(MillMapPlayTest, TheMillerJoinsAtLevelTwo)
{
    CHeadlessPlayer player;
    player.seed = 20261215;
    player.maxFrames = 6000;
    bool started = false;
    int adventureFrames = 0, level = -1, experience = -1, unitLevel = -1;
    bool joined = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!MillRouteStarted(root, true, &started))
            return false;
        const std::int32_t hesk = GlobalTables().charaIds.Find("PLAYER_HESK");
        if (test::TopSceneId(root) == kSceneAdventure) {
            // His record as the adventure leaves it, before the map deploys anyone.
            joined = root.Progress().HasId(hesk);
            if (const CRosterRecord* record = root.Progress().GetRoster(hesk, false)) {
                level = record->level;
                experience = record->expNext;
            }
            ReadAdventureOn(p, frame, &adventureFrames);
            return false;
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        const int unit = scene->World().FindUnitIdByChara(hesk);
        if (unit < 0)
            return false;
        unitLevel = scene->World().FindUnit(unit)->status.level;
        return true;
    };
    const int frames = player.Run(SampleGameFolder());
    EXPECT_TRUE(joined) << "stopped after " << frames << " frames";
    EXPECT_EQ(level, 2);
    EXPECT_EQ(experience, 300);
    EXPECT_EQ(unitLevel, 2);
}

// A pixel of a presented frame (XRGB rows) as r, g, b; black off the frame.
struct MillPixel {
    int r = 0, g = 0, b = 0;
};

MillPixel MillPixelAt(const platform::FakeWindowSystem::Frame& frame, int x, int y)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return {};
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    return {frame.bytes[at + 2], frame.bytes[at + 1], frame.bytes[at]};
}

bool MillNear(const MillPixel& p, int r, int g, int b, int tolerance)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// A point of a cell's diamond near its left corner, clear of the token standing in its middle.
bool MillCornerPoint(CSlgWorld& world, int cell, int* x, int* y)
{
    int cx = 0, cy = 0;
    if (!world.map || !world.map->GetCellPos(cell, &cx, &cy, true))
        return false;
    *x = cx + 12;
    *y = cy + 16;
    return true;
}

// The terrains of the mill as the data draws them: a cell of each, its colour and its height.
struct MillTerrainSample {
    const char* name;
    int x, y;
    int r, g, b;
    int height;
};
constexpr MillTerrainSample kMillTerrains[] = {
    {"meadow", 9, 5, 96, 124, 70, 0}, {"stream", 6, 2, 60, 100, 150, 0}, {"bank", 7, 2, 120, 100, 70, 3},
    {"ford", 7, 8, 110, 130, 140, 1}, {"slope", 10, 5, 130, 120, 80, 2}, {"hill", 11, 4, 160, 140, 100, 4},
};

// The terrain the data lays on a cell of the mill (its colour in kMillTerrains).
const MillTerrainSample& MillTerrainOf(int cell)
{
    const int x = cell % kMillWidth, y = cell / kMillWidth;
    const char* name = x == 6                                   ? "stream"
                       : x == 7                                 ? (y >= 8 ? "ford" : "bank")
                       : x >= 11 && x <= 13 && y >= 3 && y <= 5 ? "hill"
                       : x >= 10 && x <= 14 && y >= 2 && y <= 6 ? "slope"
                                                                : "meadow";
    for (const MillTerrainSample& t : kMillTerrains)
        if (std::string(t.name) == name)
            return t;
    return kMillTerrains[0];
}

// A cell's corner shows its terrain's own colour (no mark over it).
bool MillPlainTerrain(const platform::FakeWindowSystem::Frame& frame, CSlgWorld& world, int cell)
{
    int x = 0, y = 0;
    if (!MillCornerPoint(world, cell, &x, &y))
        return false;
    const MillTerrainSample& t = MillTerrainOf(cell);
    return MillNear(MillPixelAt(frame, x, y), t.r, t.g, t.b, 24);
}

// The key moments of a won mill, as pictures and as what they showed.
struct MillShots {
    // The leader's arrival (the view on the hill): each terrain's cell in its colour, drawn 8
    // pixels higher a step.
    bool heightsTaken = false;
    std::map<std::string, bool> terrainColour;
    std::map<std::string, int> terrainRise;
    std::map<std::string, bool> terrainOnScreen;
    // The mortar's area as aimed: cells of the blast tinted, a far meadow cell not; the foes in
    // it and their HP then and after the shot.
    int areaCells = 0, areaTinted = 0, farTinted = -1;
    std::string areaTintDetail;
    std::map<int, int> areaHpBefore, areaHpAfter;
    bool areaAfterRead = false;
    // The thrown weapon's help over its aim, and the map weapon's start panel.
    bool throwHelpTaken = false, startTaken = false;
    // While the start panel waits for the player's word: the blast's cells on the screen and
    // clear of the panel, and those of them tinted.
    int startAreaCells = 0, startAreaTinted = 0;
    std::string startAreaDetail;
    // The leader's words: his token on his cell.
    bool arrivalTaken = false;
    int arrivalTokenMatch = -1;
    // An animated exchange: the battle record's background, its strips, and the share of the
    // screen that differs from the map's last frame.
    bool animationTaken = false;
    std::string animationBackground;
    int backStrips = 0, forwardStrips = 0;
    double animationChanged = 0;
    MillPixel skyTop;
    platform::FakeWindowSystem::Frame mapFrame;
    int waitSince = -1, animationSince = -1;
    // Each battle animation: how many frames the quote on screen when the fade-out began had
    // been there (its text and speaker unchanged), the shortest of them, and how many faded.
    // Each is known by its arrival over the map.
    test::CSceneArrival demoArrival;
    int quoteSince = -1, lastQuote = -1;
    std::string lastQuoteText;
    int shortestLastQuote = 1 << 30, animationsFaded = 0;
    bool fadeSeen = false;

    void Look(CHeadlessPlayer& p, CGameMain& root, int frame, const test::CMillMapDriver& driver)
    {
        auto* demo = test::TopSceneAs<CBattleDemoScene>(root);
        const bool demoArrived = demoArrival.Look(demo);
        if (demo) {
            if (animationSince < 0)
                animationSince = frame;
            if (demoArrived) {
                quoteSince = lastQuote = -1;
                lastQuoteText.clear();
                fadeSeen = false;
            }
            if (CDemoMessageWindow* window = demo->MessageWindow(); window && !fadeSeen) {
                const std::string text = window->Text() ? window->Text()->GetLabelText() : "";
                if (window->ShownQuote() != lastQuote || text != lastQuoteText) {
                    lastQuote = window->ShownQuote();
                    lastQuoteText = text;
                    quoteSince = frame;
                }
                if (demo->GetState() == CBattleDemoScene::kFadingOut) {
                    fadeSeen = true;
                    ++animationsFaded;
                    if (lastQuote >= 0)
                        shortestLastQuote = std::min(shortestLastQuote, frame - quoteSince);
                }
            }
            if (!animationTaken && frame - animationSince == 40) {
                animationTaken = true;
                WriteFramePng(p.LastFrame(), FramePath("mill_animated_exchange.png"));
                if (demo->GetContext().battleRecord)
                    animationBackground = demo->GetContext().battleRecord->backgroundName;
                if (demo->Background()) {
                    backStrips = demo->Background()->LayerSize(kDemoBackLayerBack);
                    forwardStrips = demo->Background()->LayerSize(kDemoBackLayerForward);
                }
                const auto& shown = p.LastFrame();
                int changed = 0;
                for (int y = 0; y < shown.height && !mapFrame.bytes.empty(); y += 4)
                    for (int x = 0; x < shown.width; x += 4) {
                        const MillPixel a = MillPixelAt(shown, x, y), b = MillPixelAt(mapFrame, x, y);
                        changed += !MillNear(a, b.r, b.g, b.b, 8);
                    }
                animationChanged = static_cast<double>(changed) / ((shown.width / 4) * (shown.height / 4));
                skyTop = MillPixelAt(shown, 320, 5);
            }
            return;
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return;
        CSlgWorld& world = scene->World();
        mapFrame = p.LastFrame();
        const int top = test::TopMapStateId(*scene);
        // The mortar's aim with its first-time help over it, once the strips have slid in, and
        // the start panel once its choice is open (the driver clicks on the frame after).
        auto* help = root.GetOverlay() ? dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(COverlayManager::kLayerHelp))
                                       : nullptr;
        if (!throwHelpTaken && top == test::map_command::kMapWeaponArea && help && help->GetState() == kHelpShown) {
            throwHelpTaken = true;
            WriteFramePng(p.LastFrame(), FramePath("mill_throw_help.png"));
        }
        auto* start = dynamic_cast<CMapWeaponStartState*>(test::TopMapState(*scene));
        if (!startTaken && top == test::map_command::kMapWeaponStart && start &&
            start->GetState() == CMapWeaponStartState::kChoosing) {
            startTaken = true;
            WriteFramePng(p.LastFrame(), FramePath("mill_mortar_start.png"));
            CDrawState at;
            int w = 0, h = 0;
            if (start->Panel()) {
                start->Panel()->GetDrawState(at, true);
                start->Panel()->GetSize(w, h);
            }
            for (int cell : world.markedCells) {
                int x = 0, y = 0;
                if (!MillCornerPoint(world, cell, &x, &y) || x < 0 || y < 0 || x >= 640 || y >= 480 ||
                    (x >= at.x && x < at.x + w && y >= at.y && y < at.y + h))
                    continue;
                ++startAreaCells;
                const bool tinted = !MillPlainTerrain(p.LastFrame(), world, cell);
                startAreaTinted += tinted;
                startAreaDetail += " " + std::to_string(cell) + (tinted ? ":tinted" : ":plain");
            }
        }
        if (driver.Report().arrivalTurn >= 0 && !arrivalTaken && top == map_state::kWaitInput) {
            if (waitSince < 0)
                waitSince = frame;
            CMapUnit* leader = nullptr;
            for (const auto& [id, unit] : world.units)
                if (unit && unit->IsActive() && unit->status.id == GlobalTables().charaIds.Find("RAIDER_LORD_VARGA"))
                    leader = unit.get();
            if (frame - waitSince == 11 && leader) {
                arrivalTaken = true;
                WriteFramePng(p.LastFrame(), FramePath("mill_arrival.png"));
                // The view is on the hill: the heights are read in the same frame.
                heightsTaken = true;
                int flatX = 0, flatY = 0;
                world.map->GetCellPos(MillCell(0, 0), &flatX, &flatY, true);
                for (const MillTerrainSample& t : kMillTerrains) {
                    int x = 0, y = 0;
                    MillCornerPoint(world, MillCell(t.x, t.y), &x, &y);
                    terrainColour[t.name] = MillNear(MillPixelAt(p.LastFrame(), x, y), t.r, t.g, t.b, 24);
                    terrainOnScreen[t.name] = x >= 0 && y >= 0 && x < 640 && y < 480;
                    // Where a flat cell of that place would stand, less where it is drawn.
                    terrainRise[t.name] = (flatY + 16 * (t.x + t.y) + 16) - y;
                }
                int cx = 0, cy = 0;
                world.map->GetCellPos(leader->placement.cell, &cx, &cy, true);
                arrivalTokenMatch = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    arrivalTokenMatch += MillNear(MillPixelAt(p.LastFrame(), cx + 32 + dx, cy + 8), 190, 70, 60, 24);
            }
        }
        // After the shot, back at the player's orders: the blast's foes as they are now.
        if (driver.Report().mapWeaponShots > 0 && !areaAfterRead && top == map_state::kPlayerPhase) {
            areaAfterRead = true;
            for (const auto& [id, hp] : areaHpBefore) {
                CMapUnit* unit = world.FindUnit(id);
                areaHpAfter[id] = unit && unit->IsActive() ? unit->status.GetHp() : 0;
            }
        }
    }

    // The mortar's area under the pointer, the frame just presented.
    void LookAtArea(CHeadlessPlayer& p, CSlgWorld& world, int aim)
    {
        if (areaCells > 0)
            return;
        WriteFramePng(p.LastFrame(), FramePath("mill_mortar_area.png"));
        for (int cell : world.markedCells) {
            if (CGridCell* c = world.GetCell(cell); c && c->unitId >= 0)
                if (CMapUnit* unit = world.FindUnit(c->unitId); unit && unit->IsActive() && unit->side == unit_side::kEnemy)
                    areaHpBefore[unit->id] = unit->status.GetHp();
            // The pointed cell carries the pointer's own mark.
            if (cell == aim)
                continue;
            ++areaCells;
            areaTinted += !MillPlainTerrain(p.LastFrame(), world, cell);
            areaTintDetail += " " + std::to_string(cell) + ":" + MillTerrainOf(cell).name;
        }
        // A meadow cell on the screen away from the mortar and the blast keeps its colour.
        for (int cell : {MillCell(2, 2), MillCell(3, 1), MillCell(1, 3)})
            if (int x = 0, y = 0; MillCornerPoint(world, cell, &x, &y) && x > 0 && y > 0 && x < 640 && y < 480) {
                farTinted = MillPlainTerrain(p.LastFrame(), world, cell) ? 0 : 1;
                break;
            }
    }
};

// One play of the mill from the title: the route started, the mill's adventure read on, then the
// driver on the map until it is done. Everything the checks read is kept here.
struct MillPlay {
    explicit MillPlay(test::CMillMapDriver::Options options) : driver(options) {}

    test::CMillMapDriver driver;
    bool heroine = true;
    bool started = false, reachedMap = false, done = false;
    int frames = 0, mapFrames = 0;
    std::int32_t bpAtMap = -1, turnsAtMap = -1, proficiencyAtMap = -1;
    std::int32_t bpAfter = -1, turnsAfter = -1, proficiencyAfter = -1, retriesAfter = -1;
    std::vector<std::string> log;
    // Called every frame while the map (or the battle animation over it) is on top.
    std::function<void(CHeadlessPlayer&, CGameMain&, int)> look;
    MillShots shots;

    bool Watch(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        if (!started) {
            if (!test::ReadyForPlayer(root, kSceneTitle))
                return false;
            StartMillRoute(root, heroine);
            started = true;
            return false;
        }
        const int top = test::TopSceneId(root);
        if (!reachedMap && top == kSceneAdventure) {
            if (frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
            return false;
        }
        if (!reachedMap && top == kSceneMapBattle) {
            reachedMap = true;
            const CProgressSummary& summary = root.Progress().Summary();
            bpAtMap = summary.ints[CProgressSummary::kBp];
            turnsAtMap = summary.ints[CProgressSummary::kTurns];
            proficiencyAtMap = summary.ints[CProgressSummary::kProficiency];
        }
        if (!reachedMap)
            return false;
        ++mapFrames;
        if (look)
            look(p, root, frame);
        if (!driver.Step(p, root, frame))
            return false;
        const CProgressSummary& summary = root.Progress().Summary();
        bpAfter = summary.ints[CProgressSummary::kBp];
        turnsAfter = summary.ints[CProgressSummary::kTurns];
        proficiencyAfter = summary.ints[CProgressSummary::kProficiency];
        retriesAfter = summary.ints[1];
        done = true;
        return true;
    }

    void Run(CHeadlessPlayer& player)
    {
        player.seed = 20261215;
        player.maxFrames = std::getenv("MILL_FRAMES") ? std::atoi(std::getenv("MILL_FRAMES")) : 30000;
        player.mixSound = true;
        player.watch = [this](CHeadlessPlayer& p, CGameMain& root, int frame) { return Watch(p, root, frame); };
        orvascoEngine::test::CScopedLogCapture capture;
        frames = player.Run(SampleGameFolder());
        log = capture.Texts();
    }

    std::string Where() const
    {
        const test::MillMapReport& r = driver.Report();
        std::string text = "after " + std::to_string(frames) + " frames (" + std::to_string(mapFrames) +
                           " on the map): turns " + std::to_string(r.firstTurn) + ".." + std::to_string(r.lastTurn) +
                           ", exchanges " + std::to_string(r.exchanges) + ", animated " +
                           std::to_string(r.animatedExchanges) + ", shots " + std::to_string(r.mapWeaponShots) +
                           ", hits " + std::to_string(r.mapWeaponHits) + ", players down " +
                           std::to_string(r.playerDown) + ", enemies down " + std::to_string(r.enemiesDown) +
                           "\n  last: " + driver.Describe();
        for (int state : r.unanswered)
            text += "\n  unanswered map state " + std::to_string(state);
        return text;
    }
};

std::string MillLogText(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// The heroine's expert win of the mill, with the mortar fired and one exchange animated: played
// once, read by the checks below.
MillPlay& HeroineWin()
{
    static MillPlay* play = [] {
        test::CMillMapDriver::Options options;
        options.expert = true;
        options.useMapWeapon = true;
        options.animatedExchanges = true;
        options.animatedMapWeapon = true;
        auto* made = new MillPlay(options);
        made->driver.onMapWeaponArea = [made](CHeadlessPlayer& p, CSlgWorld& world, int aim) {
            made->shots.LookAtArea(p, world, aim);
        };
        made->look = [made](CHeadlessPlayer& p, CGameMain& root, int frame) {
            made->shots.Look(p, root, frame, made->driver);
        };
        CHeadlessPlayer player;
        made->Run(player);
        return made;
    }();
    return *play;
}

class MillMapWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "02_mill.xml"))
            GTEST_SKIP() << "no chapter 2 in the sample game at " << SampleGameFolder();
    }
};

TEST_F(MillMapWinTest, TheHeroineWinsWithTheMortarAndAnAnimatedExchange)
{
    MillPlay& play = HeroineWin();
    const test::MillMapReport& r = play.driver.Report();
    ASSERT_TRUE(play.done) << play.Where();
    EXPECT_TRUE(r.won) << play.Where();
    EXPECT_FALSE(r.lost);
    EXPECT_EQ(r.arrivalTurn, 3) << play.Where();
    EXPECT_TRUE(r.bossFell);
    EXPECT_GE(r.mapWeaponShots, 1) << play.Where();
    EXPECT_GE(r.mapWeaponHits, 1) << play.Where();
    EXPECT_GE(r.animatedExchanges, 1) << play.Where();
    // The mortar's first shot plays its own battle animation; whatever that animation logs (a
    // demo file it cannot read, a step without its clip) fails the play below.
    EXPECT_GE(r.animatedMapWeaponShots, 1) << play.Where();
    EXPECT_GE(r.animatedAttacks, 1) << play.Where();
    EXPECT_EQ(r.playerDown, 0) << play.Where();
    EXPECT_LE(r.lastTurn, 6) << play.Where();
    EXPECT_TRUE(r.unanswered.empty()) << play.Where();
    // The leader's attackers cast CONCENT before they strike, one pick each: no right click
    // while the ring turns away after the pick.
    EXPECT_GE(r.concentTurns, 1) << play.Where();
    EXPECT_EQ(r.spiritRingCancels, 0) << play.Where();
    EXPECT_EQ(MillLogText(play.log), "");
}


TEST_F(MillMapWinTest, TheExpertWinRaisesTheProficiencyAndTheResultsAreCommitted)
{
    MillPlay& play = HeroineWin();
    ASSERT_TRUE(play.done) << play.Where();
    // Won by turn 6 with nobody down: the expert condition adds one to the proficiency, which
    // the map's end writes to the store with its BP and turns.
    EXPECT_EQ(play.proficiencyAfter, play.proficiencyAtMap + 1) << play.Where();
    EXPECT_GT(play.bpAfter, play.bpAtMap);
    EXPECT_EQ(play.turnsAfter, play.turnsAtMap + play.driver.Report().lastTurn);
    EXPECT_EQ(play.retriesAfter, 0);
}

TEST_F(MillMapWinTest, FramesShowTheHeightsTheMortarsAreaTheArrivalAndAnAnimatedExchange)
{
    MillPlay& play = HeroineWin();
    const MillShots& shots = play.shots;
    ASSERT_TRUE(play.done) << play.Where();
    // The heights: each terrain in its colour where the data raises it, 8 pixels a step.
    ASSERT_TRUE(shots.heightsTaken);
    for (const MillTerrainSample& t : kMillTerrains) {
        EXPECT_TRUE(shots.terrainOnScreen.at(t.name)) << t.name;
        EXPECT_TRUE(shots.terrainColour.at(t.name)) << t.name;
        EXPECT_EQ(shots.terrainRise.at(t.name), 8 * t.height) << t.name;
    }
    // The mortar's blast: every cell of it tinted, a far cell not.
    EXPECT_GT(shots.areaCells, 0);
    EXPECT_EQ(shots.areaTinted, shots.areaCells) << shots.areaTintDetail;
    EXPECT_EQ(shots.farTinted, 0);
    ASSERT_FALSE(shots.areaHpBefore.empty());
    ASSERT_EQ(shots.areaHpAfter.size(), shots.areaHpBefore.size());
    // Each foe in the blast is rolled for on its own: the shot lowers HP there (a foe may dodge;
    // none is healed).
    int hurt = 0;
    for (const auto& [id, hp] : shots.areaHpBefore) {
        EXPECT_LE(shots.areaHpAfter.at(id), hp) << "unit " << id;
        hurt += shots.areaHpAfter.at(id) < hp;
    }
    EXPECT_GE(hurt, 1);
    // Each battle animation ends on its last quote: the mortar's shot on its owner's line, an
    // exchange on the struck one's answer. It stays two seconds (60 frames at the game's 30 a
    // second) before the scene fades out, long enough to be read.
    EXPECT_GE(shots.animationsFaded, 2);
    EXPECT_GE(shots.shortestLastQuote, 60);
    // The mortar's first-time help and its start panel were pictured (the layout check reads them).
    EXPECT_TRUE(shots.throwHelpTaken);
    EXPECT_TRUE(shots.startTaken);
    // While the player is asked to fire, the blast stays marked: what will be hit is in sight.
    EXPECT_GT(shots.startAreaCells, 0);
    EXPECT_EQ(shots.startAreaTinted, shots.startAreaCells) << shots.startAreaDetail;
    // The leader's token on his cell as he speaks.
    EXPECT_TRUE(shots.arrivalTaken);
    EXPECT_EQ(shots.arrivalTokenMatch, 3);
    // The exchange in the battle animation: the mill's own background, its two strips, and a
    // screen of its own.
    EXPECT_TRUE(shots.animationTaken);
    EXPECT_EQ(shots.animationBackground, "demo/mill_back.xml");
    EXPECT_EQ(shots.backStrips, 3);
    EXPECT_EQ(shots.forwardStrips, 1);
    EXPECT_GT(shots.animationChanged, 0.5);
    // The dawn sky's top row of the data, between the two gauge panels.
    EXPECT_TRUE(MillNear(shots.skyTop, 63, 62, 120, 12)) << shots.skyTop.r << "," << shots.skyTop.g << "," << shots.skyTop.b;
}


// The hero's route: a wounded lead walks into the raiders alone and falls; the continue panel's
// MAP starts the map again and the runner counts the retry; the second try, whole again, is won
// within six turns with nobody down.
TEST_F(MillMapWinTest, MapTwoLostAndRetriedIsCountedThenWon)
{
    test::CMillMapDriver::Options lose;
    lose.goal = test::CMillMapDriver::Goal::kLose;
    lose.afterDefeat = "MAP";
    // The second try is played in two parts, as after a save in turn 2: one driver stops at the
    // start of turn 2's player phase, another takes the map there and wins it as an expert.
    test::CMillMapDriver::Options toTurnTwo, expert;
    toTurnTwo.stopAtTurn = 2;
    expert.expert = true;
    // The second try's exchanges roll from a seed of their own: whether the leader falls by
    // turn 6 rests on those rolls.
    expert.seed = 1;
    test::CMillMapDriver loser(lose), opener(toTurnTwo), winner(expert);
    std::int32_t proficiencyAtRetry = -1, proficiencyAfter = -1;
    bool started = false, restarted = false, done = false, wounded = false;
    int retriesAtRestart = -1, retriesAfter = -1, mapScenes = 0, lastScene = -1;
    CHeadlessPlayer player;
    player.seed = 20261215;
    player.maxFrames = std::getenv("MILL_FRAMES") ? std::atoi(std::getenv("MILL_FRAMES")) : 30000;
    player.mixSound = true;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!MillRouteStarted(root, false, &started))
            return false;
        const int top = test::TopSceneId(root);
        if (top != lastScene && top == kSceneMapBattle && lastScene != kSceneBattleDemo)
            ++mapScenes;
        lastScene = top;
        if (mapScenes == 0) {
            if (top == kSceneAdventure && frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
            return false;
        }
        // The leads come out of the sortie badly wounded, so that the one the driver sends
        // into the raiders falls to the first blow rather than after a dozen (the retry is what
        // is played here, not a long defeat).
        if (auto* map = test::TopSceneAs<CGameSlgScene>(root); map && !wounded &&
            test::TopMapStateId(*map) == map_state::kPlayerPhase) {
            for (const auto& [id, unit] : map->World().units)
                if (unit && unit->side == unit_side::kPlayer &&
                    (unit->status.id == GlobalTables().charaIds.Find("PLAYER_DOVAN") ||
                     unit->status.id == GlobalTables().charaIds.Find("PLAYER_MIRETH")))
                    unit->status.used[CBattleValues::kHp] = unit->status.battle[CBattleValues::kHp] - 40;
            wounded = true;
        }
        if (!loser.Step(p, root, frame))
            return false;
        // The second try begins in the same map scene, from turn 1 with the leader not yet come.
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!restarted) {
            if (!scene || scene->World().GetVariable(world_var::kTurn) > 1)
                return false;
            restarted = true;
            retriesAtRestart = root.Progress().Summary().ints[1];
            proficiencyAtRetry = root.Progress().Summary().ints[CProgressSummary::kProficiency];
        }
        if (!opener.Step(p, root, frame) || !winner.Step(p, root, frame))
            return false;
        retriesAfter = root.Progress().Summary().ints[1];
        proficiencyAfter = root.Progress().Summary().ints[CProgressSummary::kProficiency];
        done = true;
        return true;
    };
    orvascoEngine::test::CScopedLogCapture log;
    const int frames = player.Run(SampleGameFolder());
    const std::string where = "after " + std::to_string(frames) + " frames; lose: " + loser.Describe() +
                              "\n  to turn 2: " + opener.Describe() + "\n  win: " + winner.Describe();
    const test::MillMapReport& lost = loser.Report();
    EXPECT_TRUE(lost.lost) << where;
    EXPECT_GE(lost.playerDown, 1) << where;
    EXPECT_EQ(lost.continueAnswers, 1);
    ASSERT_TRUE(restarted) << where;
    EXPECT_EQ(retriesAtRestart, 1) << "the retry is counted";
    ASSERT_TRUE(done) << where;
    const test::MillMapReport& opened = opener.Report();
    EXPECT_TRUE(opened.stopped);
    EXPECT_EQ(opened.firstTurn, 1) << "the map starts over";
    EXPECT_EQ(opened.lastTurn, 2);
    const test::MillMapReport& won = winner.Report();
    EXPECT_TRUE(won.won) << where;
    EXPECT_TRUE(won.bossFell);
    EXPECT_EQ(won.firstTurn, 2);
    EXPECT_EQ(won.playerDown, 0) << where;
    EXPECT_LE(won.lastTurn, 6) << where;
    // Won as an expert would, but a retried map offers no expert condition: nothing is added.
    EXPECT_EQ(proficiencyAfter, proficiencyAtRetry);
    EXPECT_EQ(mapScenes, 1) << "the map scene stays";
    EXPECT_EQ(retriesAfter, 1);
    EXPECT_EQ(MillLogText(log.Texts()), "");
}

// The layout of the mill's speeches as the play into the leader's arrival pictures them (the
// leads' first words and the leader's), of the adventure's item panel and of the conditions'
// view opened from the turn menu, checked in a child process as
// tests/game/app/screen_layout_test.cpp checks the other scenes.
TEST(ScreenLayout, MillSpeeches)
{
    if (!std::filesystem::exists(SampleGameFolder() / "map" / "02_mill.xml"))
        GTEST_SKIP() << "no chapter 2 in the sample game at " << SampleGameFolder();
    const test::LayoutReport report = test::RunPlaysWithLayoutCheck("MillMapPlayTest.TheLeaderArrives*");
    EXPECT_EQ(report.exitCode, 0) << "the mill's plays failed on their own:\n" << report.output;
    std::string checked, faults;
    for (const std::string& line : report.checked)
        checked += line + "\n";
    for (const std::string& fault : report.faults)
        faults += fault + "\n";
    for (const char* picture : {"mill_speech.png", "mill_leader_speech.png", "mill_item_get.png", "mill_conditions.png",
                                "mill_turn_ring_again.png", "mill_sortie_banner.png"})
        EXPECT_NE(checked.find(picture), std::string::npos) << picture << " not checked:\n" << checked;
    EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " layout faults:\n" << faults;
}

// The layout of the mortar's frames in the heroine's win: its aim under the thrown attack's
// first-time help, its area and the map weapon's start panel (and the win's other pictures).
TEST(ScreenLayout, MillMortarHelpAndStartPanel)
{
    if (!std::filesystem::exists(SampleGameFolder() / "map" / "02_mill.xml"))
        GTEST_SKIP() << "no chapter 2 in the sample game at " << SampleGameFolder();
    const test::LayoutReport report =
        test::RunPlaysWithLayoutCheck("MillMapWinTest.FramesShowTheHeightsTheMortarsAreaTheArrivalAndAnAnimatedExchange");
    EXPECT_EQ(report.exitCode, 0) << "the mill's win failed on its own:\n" << report.output;
    std::string checked, faults;
    for (const std::string& line : report.checked)
        checked += line + "\n";
    for (const std::string& fault : report.faults)
        faults += fault + "\n";
    for (const char* picture : {"mill_throw_help.png", "mill_mortar_area.png", "mill_mortar_start.png"})
        EXPECT_NE(checked.find(picture), std::string::npos) << picture << " not checked:\n" << checked;
    EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " layout faults:\n" << faults;
}

} // namespace
} // namespace VDR
