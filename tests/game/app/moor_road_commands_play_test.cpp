// The moor road played through the map's commands with real pointer input: a lead's ring, a move
// over the move-range overlay, the end of its action, the phase ended through the turn menu and
// its question, the raiders' answer, and in turn 2 a move and an attack through the weapon ring,
// the target choice and the attack check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_switch.h"
#include "game/gui/unit_order_screen.h"
#include "game/map/command/unit_list.h"
#include "game/map/world/battle_record.h"
#include "game/map/command/turn_menu.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_table.h"
#include "game/map/states/status_panel_state.h"
#include "game/gui/graphic_object.h"
#include "game/defs/face_source.h"
#include "game/map/world/world.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"

namespace VDR {
namespace {

constexpr int kMoorWidth = 12;
// The command states that have no name in the state table.
constexpr int kMoorMoveSelect = 9, kMoorWeaponRing = 14, kMoorAttackCheck = 17;

int CellDistance(int a, int b)
{
    return std::abs(a % kMoorWidth - b % kMoorWidth) + std::abs(a / kMoorWidth - b / kMoorWidth);
}

CMapUnit* FindLead(CSlgWorld& world, const char* name)
{
    return world.FindUnitByName(name);
}

std::vector<CMapUnit*> Enemies(CSlgWorld& world)
{
    std::vector<CMapUnit*> found;
    for (const auto& [id, unit] : world.units)
        if (unit->side == unit_side::kEnemy && unit->IsAlive() && unit->placement.cell >= 0)
            found.push_back(unit.get());
    return found;
}

// The marked cell of the move area that is free and nearest to an enemy (ties: the first).
int ChooseDestination(CSlgWorld& world, int* enemyNear)
{
    int best = -1, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; world.map && i < world.map->CellCount(); ++i) {
        CGridCell* cell = world.GetCell(i);
        if (!cell || !cell->takesMarks || cell->marks.routeCost < 0 || cell->unitId >= 0)
            continue;
        for (CMapUnit* enemy : Enemies(world)) {
            const int d = CellDistance(i, enemy->placement.cell);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                *enemyNear = enemy->id;
            }
        }
    }
    return best;
}

// The log lines that concern the command screens: everything but what other parts of the sample
// game still have to draw (the map's result, system, spirit and list screens, the compact battle
// display's clips) and what the headless sound backend cannot decode.
std::string CommandScreenComplaints(const std::vector<std::string>& lines)
{
    static const char* const elsewhere[] = {
        "\"MAP_CLEAR\"", "\"GAME_OVER\"", "\"PANEL_CONTINUE\"", "\"SYSTEM\"", "\"SAVELOAD\"", "\"EXIT\"",
        "\"PANEL_MAPWEAPON\"", "\"SPIRIT_CIRCLE\"", "\"SP_MAP\"", "\"ITEM_CIRCLE\"", "\"PANEL_DEMOOFF\"",
        "\"PANEL_VICTORY\"", "\"PANEL_ANNOUNCE\"", "\"KENSAKU\"", "\"PANEL_KENSAKU\"", "\"PANEL_PENALTY\"",
        "compact display:", "CWave", "CACMStream", "deploy: no strategy"};
    std::string kept;
    for (const std::string& line : lines) {
        bool skip = false;
        for (const char* part : elsewhere)
            skip = skip || line.find(part) != std::string::npos;
        if (!skip)
            kept += line + "\n";
    }
    return kept;
}

// An empty cell well inside the screen (clear of the turn ball and the panels' corners).
// The lowest such cell left of the middle: the turn menu opens low, over its first-time help's
// text strip.
int ChooseEmptyCellOnScreen(CSlgWorld& world)
{
    int chosen = -1, lowest = -1;
    for (int i = 0; world.map && i < world.map->CellCount(); ++i) {
        CGridCell* cell = world.GetCell(i);
        int x = 0, y = 0;
        if (cell && cell->unitId < 0 && test::CellScreenPoint(world, i, &x, &y) && 120 <= x && x < 320 && 120 <= y &&
            y < 300 && y > lowest) {
            chosen = i;
            lowest = y;
        }
    }
    return chosen;
}

class MoorRoadCommandsPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

// The map's prompts on the way to the player's input: the sortie before the first phase is played
// by the driver, and a message window is clicked on. True when the frame goes to one of them or
// the map does not wait for the player.
bool AnswerMapPrompt(CHeadlessPlayer& p, CGameMain& root, test::CChapterOneDriver& sortie, int state, int frame,
                     int& nextInput)
{
    if (state == map_state::kSortie) {
        sortie.Step(p, root, frame);
        return true;
    }
    if (state == map_state::kWaitInput) {
        p.Click(frame + 1, 320, 300);
        nextInput = frame + 16;
        return true;
    }
    return !test::MapWaitsForPlayer(root);
}

// A button's rows that the help's strips cover, a line per strip ("NAME rows 10-30 under
// 20-80"); empty when the help leaves the button clear.
std::string RowsUnderHelpStrips(CGameMain& root, CButton& button, const std::string& name)
{
    CDrawState at;
    button.GetDrawState(at, true);
    const int top = at.y + button.GetHitRect().top, bottom = at.y + button.GetHitRect().bottom;
    std::string covered;
    for (const CScreenRows& strip : root.HelpStripRows())
        if (bottom > strip.top && top < strip.bottom)
            covered += name + " rows " + std::to_string(top) + "-" + std::to_string(bottom) + " under " +
                       std::to_string(strip.top) + "-" + std::to_string(strip.bottom) + "\n";
    return covered;
}

TEST_F(MoorRoadCommandsPlayTest, ALeadMovesAndAttacksThroughItsRingAndTheTurnMenuEndsThePhase)
{
    test::CChapterOneOpening opening(0);
    int nextInput = 0, helpFrames = 0;
    // What the play did and saw.
    int dovan = -1, firstDestination = -1, cellAfterFirstMove = -1;
    int secondDestination = -1, target = -1, targetHpBefore = -1, targetHpAfter = -1;
    int recordAttacker = -1, recordDefender = -1, resultCode = battle_result::kNothing;
    bool leadActed = false, resultShown = false;
    bool ringShown = false, moveRangeShown = false, weaponRingShown = false, forecastFilled = false;
    bool defencePictured = false;
    bool gridLinked = false, askedAtPhaseEnd = false, attacked = false, enemyPhaseSeen = false;
    bool turnHelpPictured = false, turnRingRead = false;
    // The options panel (opened once from the turn menu and cancelled) and the exchange's gains,
    // pictured for the layout check.
    bool optionsPictured = false, resultPictured = false;
    // The unit list from the turn menu: its steps (see kUnitList below) and its order by HP.
    int listLook = 0;
    bool listSortedByHp = false;
    std::string ringUnderStrips, checkUnderStrips;
    bool checkHelpRead = false, listHelpPictured = false;
    int phaseEnds = 0, lastSide = -1;
    std::vector<std::string> ringItems;
    const std::string picture = FramePath("moor_road_attack_check.png");
    std::filesystem::remove(picture);

    player.maxFrames = 12000;
    player.mixSound = true;
    test::CChapterOneDriver sortie(test::CChapterOneDriver::Play::kEndPhases);
    test::CStepScript script;
    // The play cannot go on: the run ends there.
    auto lost = [&script] {
        script.Stop();
        return false;
    };
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    // The map played until the player's second phase has ended.
    script.Then("two player phases", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        if (dovan < 0) {
            if (CMapUnit* unit = FindLead(world, "DOVAN"))
                dovan = unit->id;
            if (world.map) {
                gridLinked = true;
                for (CGraphicObject* g : world.map->overlaySettings.graphics)
                    gridLinked = gridLinked && g != nullptr;
            }
        }
        const int turn = world.GetVariable(world_var::kTurn);
        const int side = world.GetVariable(world_var::kPhaseSide);
        // The player's phases that ended.
        if (side != 0 && lastSide == 0)
            ++phaseEnds;
        lastSide = side;
        enemyPhaseSeen = enemyPhaseSeen || (side != 0 && phaseEnds >= 1);
        if (phaseEnds >= 2 && side != 0) {
            if (CMapUnit* t = world.FindUnit(target))
                targetHpAfter = t->status.GetHp();
            else
                targetHpAfter = 0;
            return true;
        }
        if (frame < nextInput)
            return false;
        // Help windows are clicked away once they have slid in.
        if (test::HelpShown(root)) {
            // The turn menu's first-time help over its ring, once the strips have slid in.
            if (++helpFrames == 20 && !turnHelpPictured && test::TopMapStateId(*scene) == map_state::kTurnMenu) {
                p.SaveFrame(frame + 1, FramePath("chapter1_turn_ring_help.png"));
                turnHelpPictured = true;
                // Every item's button (its hit rectangle) clear of the rows the help's strips cover.
                CCircleMenu* ring = test::FindShownRing(*scene);
                for (const std::string& name : CTurnMenu::ItemNames()) {
                    CCircleItem* item = ring ? ring->FindItem(name) : nullptr;
                    auto* button = item && ring->IsItemShown(name) ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr;
                    if (!button)
                        continue;
                    ringUnderStrips += RowsUnderHelpStrips(root, *button, name);
                }
                turnRingRead = ring != nullptr;
            }
            // The attack check's first-time help (it comes over the raider's attack on this
            // play): the buttons the player presses once it has gone stay clear of its strips.
            if (helpFrames == 20 && !checkHelpRead && test::TopMapStateId(*scene) == kMoorAttackCheck) {
                p.SaveFrame(frame + 1, FramePath("chapter1_check_help.png"));
                checkHelpRead = true;
                IGuiContainer* check = test::TopMapState(*scene);
                for (const char* name : {"BATTLESTART", "ON_BUTTON", "OFF_BUTTON", "ATK", "AVOID", "DEF", "DONT_ATK"}) {
                    CButton* button = test::FindPanelButton(check, name);
                    if (!button)
                        continue;
                    checkUnderStrips += RowsUnderHelpStrips(root, *button, name);
                }
            }
            // The unit list's first-time help over its chips.
            if (helpFrames == 20 && !listHelpPictured && test::TopMapStateId(*scene) == map_state::kUnitList) {
                p.SaveFrame(frame + 1, FramePath("chapter1_unit_list_help.png"));
                listHelpPictured = true;
            }
            if (helpFrames > 30) {
                p.Click(frame + 1, 320, 240);
                helpFrames = 0;
                nextInput = frame + 20;
            }
            return false;
        }
        helpFrames = 0;
        const int state = test::TopMapStateId(*scene);
        if (AnswerMapPrompt(p, root, sortie, state, frame, nextInput))
            return false;
        CMapUnit* lead = world.FindUnit(dovan);
        auto act = [&] { nextInput = frame + 12; };
        switch (state) {
        case map_state::kPlayerPhase: {
            const bool commandLead = lead && lead->placement.actionState == unit_state::kBefore &&
                                     ((turn == 1 && firstDestination < 0) || (turn == 2 && !attacked));
            if (commandLead) {
                test::ClickCell(p, frame + 1, world, lead->placement.cell);
            } else if (turn == 1 && firstDestination >= 0 && cellAfterFirstMove < 0) {
                cellAfterFirstMove = lead ? lead->placement.cell : -1;
                return false;
            } else {
                // An empty cell opens the turn menu.
                const int empty = ChooseEmptyCellOnScreen(world);
                if (empty < 0)
                    return lost();
                test::ClickCell(p, frame + 1, world, empty);
            }
            act();
            break;
        }
        case map_state::kCharaMenu: {
            CCircleMenu* ring = test::FindShownRing(*scene);
            if (!ring || !lead)
                return false;
            ringShown = true;
            if (ringItems.empty())
                for (const char* name : {"MOVE", "ATK", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"})
                    if (ring->IsItemShown(name))
                        ringItems.push_back(name);
            const char* item = "END";
            if (lead->placement.actionState == unit_state::kBefore)
                item = "MOVE";
            else if (turn == 2 && !attacked && ring->IsItemShown("ATK"))
                item = "ATK";
            EXPECT_TRUE(test::ClickRingItem(p, frame + 1, *scene, item)) << item;
            act();
            break;
        }
        case kMoorMoveSelect: {
            moveRangeShown = world.map && world.map->overlaySettings.moveRange;
            int enemy = -1;
            const int cell = ChooseDestination(world, &enemy);
            if (cell < 0)
                return lost();
            (turn == 1 ? firstDestination : secondDestination) = cell;
            if (turn == 2)
                target = enemy;
            test::ClickCell(p, frame + 1, world, cell);
            act();
            break;
        }
        case kMoorWeaponRing: {
            weaponRingShown = test::FindShownRing(*scene) != nullptr;
            EXPECT_TRUE(test::ClickRingItem(p, frame + 1, *scene, "WEAPON1"));
            // The pointer rests on the weapon before the press: the panel of its figures shows.
            p.SaveFrame(frame + 3, FramePath("chapter1_weapon_detail.png"));
            act();
            break;
        }
        case map_state::kTargetSelect: {
            CMapUnit* t = world.FindUnit(target);
            if (!t)
                return lost();
            targetHpBefore = t->status.GetHp();
            test::ClickCell(p, frame + 1, world, t->placement.cell);
            act();
            break;
        }
        case kMoorAttackCheck: {
            IGuiContainer* check = test::TopMapState(*scene);
            // The animation off first, then the start.
            if (test::ClickPanelButton(p, frame + 1, check, "ON_BUTTON")) {
                act();
                break;
            }
            if (side == 0 && !forecastFilled) {
                forecastFilled = true;
                p.SaveFrame(frame + 1, picture);
            }
            // A raider's attack: the player's side asks how to answer, beside the reaction button.
            if (side != 0 && !defencePictured) {
                defencePictured = true;
                p.SaveFrame(frame + 1, FramePath("chapter1_defence_check.png"));
                nextInput = frame + 5;
                break;
            }
            if (test::ClickPanelButton(p, frame + 1, check, "BATTLESTART")) {
                if (side == 0)
                    attacked = true;
                act();
            }
            break;
        }
        case map_state::kAnnounce:
            // A condition's notice (the expert one met) is read and clicked away.
            p.Click(frame + 1, 320, 240);
            nextInput = frame + 20;
            break;
        case map_state::kBattleResult:
            // The gains (and a level rise) are read and clicked away.
            if (!resultShown) {
                p.SaveFrame(frame + 1, FramePath("chapter1_exchange_result.png"));
                resultPictured = true;
            }
            resultShown = true;
            p.Click(frame + 1, 320, 240);
            nextInput = frame + 20;
            break;
        case map_state::kOptions:
            // The options are looked at and left as they were (the right button).
            p.SaveFrame(frame + 1, FramePath("chapter1_options.png"));
            optionsPictured = true;
            p.Click(frame + 1, 320, 240, true);
            nextInput = frame + 20;
            break;
        case map_state::kTurnMenu: {
            // The question while units are left: yes.
            if (world.effectLayer && test::ClickPanelButton(p, frame + 1, world.effectLayer, "YES")) {
                askedAtPhaseEnd = true;
                nextInput = frame + 30;
                break;
            }
            // The first time, the unit list; then the options; then the end of the phase.
            const char* item = listLook == 0 ? "SEARCH" : optionsPictured ? "PHASEEND" : "SYSTEM";
            if (test::ClickRingItem(p, frame + 1, *scene, item))
                act();
            break;
        }
        case map_state::kUnitList: {
            // The list looked at, its key ring opened and HP chosen, then the first chip.
            auto* list = dynamic_cast<CUnitListState*>(test::TopMapState(*scene));
            CUnitOrderScreen* order = list ? list->OrderScreen() : nullptr;
            if (!order || !order->Ring())
                return lost();
            if (listLook == 0) {
                p.SaveFrame(frame + 1, FramePath("chapter1_unit_list.png"));
                listLook = 10;
                nextInput = frame + 3;
            } else if (listLook == 10) {
                // The spirit search from its button (looked at below), then back to the list.
                if (test::ClickDrawnAtPath(p, frame + 1, list->ListPanel(), "SP_KENSAKU"))
                    listLook = 11;
                nextInput = frame + 20;
            } else if (listLook == 12) {
                listLook = 1;
                nextInput = frame + 3;
            } else if (listLook == 1 && !order->Ring()->IsContentVisible()) {
                if (test::ClickDrawnAtPath(p, frame + 1, order->SortPanel(),
                                           std::string("SORT/") + CUnitOrderScreen::SortKeyName(order->key)))
                    listLook = 2;
                nextInput = frame + 24;
            } else if (listLook == 2 && order->Ring()->IsContentVisible()) {
                // The pointer rests on HP in the ring: its tip shows.
                CCircleItem* hp = order->Ring()->FindItem("HP");
                auto* button = hp ? dynamic_cast<CButton*>(hp->GetHeld()) : nullptr;
                CDrawState at;
                if (!button)
                    return lost();
                button->GetDrawState(at, true);
                const int x = at.x + (button->GetHitRect().left + button->GetHitRect().right) / 2;
                const int y = at.y + (button->GetHitRect().top + button->GetHitRect().bottom) / 2;
                p.MoveTo(frame + 1, x, y);
                p.SaveFrame(frame + 40, FramePath("chapter1_unit_list_sort_ring.png"));
                p.Click(frame + 42, x, y);
                listLook = 3;
                nextInput = frame + 80;
            } else if (listLook == 3 && !order->Ring()->IsContentVisible()) {
                listSortedByHp = order->key == 2;
                p.SaveFrame(frame + 1, FramePath("chapter1_unit_list_by_hp.png"));
                listLook = 4;
                nextInput = frame + 3;
            } else if (listLook == 4) {
                if (test::ClickDrawnAtPath(p, frame + 1, list->ListPanel(), "CHARAS/CHARACHIP1/CHIP") ||
                    test::ClickDrawnAtPath(p, frame + 1, list->ListPanel(), "CHARAS/0/CHARACHIP1/CHIP"))
                    listLook = 5;
                nextInput = frame + 20;
            }
            break;
        }
        case map_state::kSpiritSearch:
            // Its spirits' buttons as the player first sees them; a right click closes it.
            if (listLook == 11) {
                p.SaveFrame(frame + 1, FramePath("chapter1_spirit_search.png"));
                p.Click(frame + 3, 320, 240, true);
                listLook = 12;
                nextInput = frame + 20;
            }
            break;
        default:
            break;
        }
        // The exchange's record, read when the player's phase is back after the attack.
        if (lead && attacked && resultCode == battle_result::kNothing && state == map_state::kPlayerPhase &&
            world.battleRecord.get()) {
            const CBattleRecord& r = *world.battleRecord.get();
            recordAttacker = r.sides[CBattleRecord::kAttacker].unit ? r.sides[CBattleRecord::kAttacker].unit->id : -1;
            recordDefender = r.sides[CBattleRecord::kDefender].unit ? r.sides[CBattleRecord::kDefender].unit->id : -1;
            resultCode = r.sides[CBattleRecord::kDefender].result.code;
            leadActed = lead->placement.actionState != unit_state::kBefore;
        }
        return false;
    });
    player.watch = std::ref(script);
    orvascoEngine::test::CScopedLogCapture log;
    const int frames = player.Run(SampleGameFolder());
    std::string all;
    for (const std::string& text : log.Texts())
        all += text + "\n";
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << "; log:\n" << all;
    EXPECT_EQ(CommandScreenComplaints(log.Texts()), "") << "nothing of the commands is missing or refused";
    EXPECT_TRUE(gridLinked) << "the cell overlays have their five squares";
    EXPECT_TRUE(ringShown);
    // A lead that has not moved: move, attack (crossed: no raider in reach), spirit, status.
    EXPECT_EQ(ringItems, (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC"}));
    EXPECT_TRUE(moveRangeShown);
    EXPECT_EQ(listLook, 5) << "the unit list was looked at, sorted and left by a chip";
    EXPECT_TRUE(listSortedByHp);
    // Turn 1: the move ends where the player clicked.
    ASSERT_GE(firstDestination, 0);
    EXPECT_EQ(cellAfterFirstMove, firstDestination);
    // Turn 2: a move next to a raider, then the attack through the weapon ring.
    EXPECT_GE(secondDestination, 0);
    EXPECT_TRUE(weaponRingShown);
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(forecastFilled);
    EXPECT_TRUE(defencePictured) << "a raider's attack on the player's side was not pictured";
    EXPECT_TRUE(std::filesystem::exists(picture));
    ASSERT_GE(target, 0);
    EXPECT_GT(targetHpBefore, 0);
    // The exchange ran between the lead and the raider: a hit costs the raider HP, a miss none.
    EXPECT_EQ(recordAttacker, dovan);
    EXPECT_EQ(recordDefender, target);
    EXPECT_TRUE(leadActed);
    ASSERT_TRUE(resultCode == battle_result::kHit || resultCode == battle_result::kMissed ||
                resultCode == battle_result::kGuarded)
        << resultCode;
    if (resultCode == battle_result::kMissed)
        EXPECT_EQ(targetHpAfter, targetHpBefore);
    else
        EXPECT_LT(targetHpAfter, targetHpBefore);
    EXPECT_TRUE(resultShown) << "the exchange's gains were shown";
    EXPECT_TRUE(resultPictured);
    EXPECT_TRUE(optionsPictured) << "the turn menu's options were opened";
    EXPECT_TRUE(askedAtPhaseEnd) << "Mireth had not acted: the turn menu asked";
    EXPECT_TRUE(enemyPhaseSeen);
    EXPECT_TRUE(turnHelpPictured) << "the turn menu's first-time help was not pictured";
    EXPECT_TRUE(turnRingRead);
    EXPECT_EQ(ringUnderStrips, "") << "turn ring items under the help's strips";
    EXPECT_TRUE(checkHelpRead) << "the attack check's first-time help was not read";
    EXPECT_TRUE(listHelpPictured) << "the unit list's first-time help was not pictured";
    EXPECT_EQ(checkUnderStrips, "") << "attack check buttons under the help's strips";
}

// The lead's first move with real pointer input: the player clicks a marked cell, and while the
// lead walks clicks another unit's cell (which skips the rest of the walk). The cells stop
// following the pointer once the destination is chosen, so the lead stands on the chosen cell,
// and the unit clicked stays where it stood. (A fixture of its own: the screen-layout cases
// replay the one above, and this play shows no screen that one does not.)
class MoorRoadWalkPlayTest : public MoorRoadCommandsPlayTest {};

TEST_F(MoorRoadWalkPlayTest, AClickOnAnotherUnitDuringTheWalkLeavesTheLeadOnTheChosenCell)
{
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver sortie(test::CChapterOneDriver::Play::kEndPhases);
    int nextInput = 0, helpFrames = 0, dovan = -1, chosen = -1, clicked = -1, clickedUnit = -1;
    int cellAfter = -1, unitOnChosen = -1, clickedUnitCell = -1;
    // The frame whose update takes the click's release, and the map's top state after it.
    int releaseFrame = -1, stateAfterRelease = -1;
    player.maxFrames = 8000;
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    script.Then("the lead's first move", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        if (dovan < 0)
            if (CMapUnit* unit = FindLead(world, "DOVAN"))
                dovan = unit->id;
        CMapUnit* lead = world.FindUnit(dovan);
        const int state = test::TopMapStateId(*scene);
        if (frame == releaseFrame)
            stateAfterRelease = state;
        if (frame < nextInput || !lead)
            return false;
        // The walk: the pointer goes to another unit on the screen and clicks it.
        if (state == map_state::kMoveAnim && chosen >= 0 && clicked < 0) {
            for (const auto& [id, unit] : world.units) {
                int x = 0, y = 0;
                if (id != dovan && unit->IsActive() && unit->placement.cell >= 0 && unit->placement.cell != chosen &&
                    test::OnScreenCellPoint(world, unit->placement.cell, &x, &y)) {
                    clicked = unit->placement.cell;
                    clickedUnit = id;
                    p.Click(frame + 1, x, y);
                    releaseFrame = frame + 5;
                    break;
                }
            }
            if (clicked < 0)
                script.Stop();  // no other unit on the screen: the asserts below say so
            nextInput = frame + 8;
            return false;
        }
        // The ring after the move: the walk is over.
        if (state == map_state::kCharaMenu && clicked >= 0 && frame > releaseFrame) {
            cellAfter = lead->placement.cell;
            const CGridCell* cell = world.GetCell(chosen);
            unitOnChosen = cell ? cell->unitId : -1;
            const CMapUnit* other = world.FindUnit(clickedUnit);
            clickedUnitCell = other ? other->placement.cell : -1;
            return true;
        }
        if (test::HelpShown(root)) {
            if (++helpFrames > 30) {
                p.Click(frame + 1, 320, 240);
                helpFrames = 0;
                nextInput = frame + 20;
            }
            return false;
        }
        helpFrames = 0;
        if (AnswerMapPrompt(p, root, sortie, state, frame, nextInput))
            return false;
        if (state == map_state::kPlayerPhase && chosen < 0) {
            test::ClickCell(p, frame + 1, world, lead->placement.cell);
        } else if (state == map_state::kCharaMenu && chosen < 0) {
            EXPECT_TRUE(test::ClickRingItem(p, frame + 1, *scene, "MOVE"));
        } else if (state == kMoorMoveSelect && chosen < 0) {
            int enemy = -1;
            chosen = ChooseDestination(world, &enemy);
            if (chosen < 0) {
                script.Stop();
                return false;
            }
            test::ClickCell(p, frame + 1, world, chosen);
        } else {
            return false;
        }
        nextInput = frame + 12;
        return false;
    });
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    ASSERT_GE(chosen, 0);
    ASSERT_GE(clicked, 0);
    EXPECT_NE(clicked, chosen);
    EXPECT_EQ(stateAfterRelease, map_state::kMoveAnim) << "the click was let go after the walk";
    EXPECT_EQ(cellAfter, chosen);
    EXPECT_EQ(unitOnChosen, dovan);
    EXPECT_EQ(clickedUnitCell, clicked);
}

// The hero's MEDI (the battle list gives it him) with real pointer input in the first player
// phase, the hero whole and one HP short: whole, his ring offers no ITEM and the MEDI stays
// with him and in the stock; one short, ITEM opens the item ring with the MEDI alone on it, and
// a click on it brings him back to his full HP and takes the piece from him and the stock.
class MoorRoadItemPlayTest : public MoorRoadCommandsPlayTest {};

TEST_F(MoorRoadItemPlayTest, TheHerosMediIsOfferedOnlyWhenHeHasHpToRestore)
{
    for (const int damage : {0, 1}) {
        SCOPED_TRACE(damage);
        CHeadlessPlayer play;
        test::CChapterOneOpening opening(0);
        test::CChapterOneDriver sortie(test::CChapterOneDriver::Play::kEndPhases);
        int nextInput = 0, helpFrames = 0, dovan = -1, hpMax = -1, hpAfter = -1, stockBefore = -1, stockAfter = -1;
        int mediBefore = -1, mediAfter = -1;
        bool wounded = false, used = false;
        std::vector<std::string> ringItems, itemRing;
        auto mediCarried = [](const CMapUnit& lead) {
            return static_cast<int>(std::count_if(lead.status.items.begin(), lead.status.items.end(),
                                                  [](const CIdValue& e) { return e.id == kItemMedi; }));
        };
        play.maxFrames = 8000;
        test::CStepScript script;
        script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
        script.Then("the hero's ring and his item", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            if (!scene)
                return false;
            CSlgWorld& world = scene->World();
            if (dovan < 0)
                if (CMapUnit* unit = FindLead(world, "DOVAN"))
                    dovan = unit->id;
            CMapUnit* lead = world.FindUnit(dovan);
            if (frame < nextInput || !lead)
                return false;
            if (test::HelpShown(root)) {
                if (++helpFrames > 30) {
                    p.Click(frame + 1, 320, 240);
                    helpFrames = 0;
                    nextInput = frame + 20;
                }
                return false;
            }
            helpFrames = 0;
            const int state = test::TopMapStateId(*scene);
            if (AnswerMapPrompt(p, root, sortie, state, frame, nextInput))
                return false;
            if (state == map_state::kPlayerPhase) {
                if (used) {
                    hpAfter = lead->status.GetHp();
                    mediAfter = mediCarried(*lead);
                    stockAfter = root.Progress().GetItemCount(kItemMedi);
                    return true;
                }
                if (!wounded) {
                    wounded = true;
                    hpMax = lead->status.battle[CBattleValues::kHp];
                    lead->AddHpDamage(damage);
                    mediBefore = mediCarried(*lead);
                    stockBefore = root.Progress().GetItemCount(kItemMedi);
                }
                test::ClickCell(p, frame + 1, world, lead->placement.cell);
            } else if (state == map_state::kCharaMenu && ringItems.empty()) {
                CCircleMenu* ring = test::FindShownRing(*scene);
                if (!ring || ring->GetState() != kCircleOpen)
                    return false;
                for (const char* name : {"MOVE", "ATK", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"})
                    if (ring->IsItemShown(name))
                        ringItems.push_back(name);
                if (!ring->IsItemShown("ITEM")) {
                    hpAfter = lead->status.GetHp();
                    mediAfter = mediCarried(*lead);
                    stockAfter = root.Progress().GetItemCount(kItemMedi);
                    return true;
                }
                EXPECT_TRUE(test::ClickRingItem(p, frame + 1, *scene, "ITEM"));
            } else if (state == test::map_command::kItemRing && !used) {
                CCircleMenu* ring = test::FindShownRing(*scene);
                if (!ring || ring->GetState() != kCircleOpen || !root.GetInput() || root.GetInput()->IsLocked())
                    return false;
                for (const char* name : {"ITEM1", "ITEM2", "ITEM3"})
                    if (ring->IsItemShown(name))
                        itemRing.push_back(name);
                used = test::ClickRingItem(p, frame + 1, *scene, "ITEM1");
            } else {
                return false;
            }
            nextInput = frame + 12;
            return false;
        });
        play.watch = std::ref(script);
        const int frames = play.Run(SampleGameFolder());
        ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
        ASSERT_GT(hpMax, 0);
        EXPECT_EQ(mediBefore, 1);
        ASSERT_GE(stockBefore, 1);
        if (damage == 0) {
            EXPECT_EQ(ringItems, (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC"}));
            EXPECT_EQ(hpAfter, hpMax);
            EXPECT_EQ(mediAfter, 1);
            EXPECT_EQ(stockAfter, stockBefore);
        } else {
            EXPECT_EQ(ringItems, (std::vector<std::string>{"MOVE", "ATK", "SP", "ITEM", "SPEC"}));
            EXPECT_EQ(itemRing, std::vector<std::string>{"ITEM1"});
            EXPECT_EQ(hpAfter, hpMax);
            EXPECT_EQ(mediAfter, 0);
            EXPECT_EQ(stockAfter, stockBefore - 1);
        }
    }
}

// The status panel's name plate as a player meets it in the first player phase: a right click
// on the hero shows his plate; closed, a right click on a raider the player knows nothing of yet
// shows the unknown plate of the overlay ("？？？"), never the hero's name again.
class MoorRoadStatusPlayTest : public MoorRoadCommandsPlayTest {};

bool SamePicture(const CSpriteValue& a, const CSpriteValue& b)
{
    return a.plane.get() == b.plane.get() && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom;
}

TEST_F(MoorRoadStatusPlayTest, AnUnknownRaidersStatusShowsTheUnknownPlateAfterTheHerosName)
{
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver sortie(test::CChapterOneDriver::Play::kEndPhases);
    int nextInput = 0, helpFrames = 0, lookFrames = 0, raider = -1;
    // 0 the hero to be right-clicked, 1 his panel, 2 the raider to be right-clicked, 3 its panel,
    // 4 closing it.
    int look = 0;
    bool raiderRevealed = true;
    CSpriteValue heroPlate, heroShown, unknownPlate, raiderShown;
    player.maxFrames = 8000;
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    script.Then("the hero's status, then a raider's", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene || frame < nextInput)
            return false;
        CSlgWorld& world = scene->World();
        if (test::HelpShown(root)) {
            if (++helpFrames > 30) {
                p.Click(frame + 1, 320, 240);
                helpFrames = 0;
                nextInput = frame + 20;
            }
            return false;
        }
        helpFrames = 0;
        const int state = test::TopMapStateId(*scene);
        // Done once the raider's panel is closed (its picture is written by then).
        if (look == 4)
            return state == map_state::kPlayerPhase;
        if (look == 0 || look == 2) {
            if (AnswerMapPrompt(p, root, sortie, state, frame, nextInput) || state != map_state::kPlayerPhase)
                return false;
            CMapUnit* unit = look == 0 ? FindLead(world, "DOVAN") : nullptr;
            int x = 0, y = 0;
            if (look == 2) {
                // A raider on the screen that no one has met yet; the view is dragged towards one
                // when none shows.
                for (CMapUnit* enemy : Enemies(world))
                    if (!unit && enemy->placement.revealed == 0 &&
                        test::OnScreenCellPoint(world, enemy->placement.cell, &x, &y))
                        unit = enemy;
                if (!unit) {
                    const std::vector<CMapUnit*> enemies = Enemies(world);
                    const int after = enemies.empty() ? 0
                                                      : test::DragViewTowards(p, frame + 1, world,
                                                                              enemies.front()->placement.cell);
                    if (after == 0) {
                        script.Stop();
                        return false;
                    }
                    nextInput = after + test::kMapSettleFrames;
                    return false;
                }
                raider = unit->id;
                raiderRevealed = unit->placement.revealed != 0;
            } else if (!unit || !test::OnScreenCellPoint(world, unit->placement.cell, &x, &y)) {
                script.Stop();
                return false;
            }
            if (look == 0 && root.GetFaceTable())
                root.GetFaceTable()->NameSprite(unit->status.faceNumber, &heroPlate);
            p.Click(frame + 1, x, y, true);
            ++look;
            lookFrames = 0;
            nextInput = frame + 4;
            return false;
        }
        // The status panel, once it waits for the player.
        auto* panel = dynamic_cast<CStatusPanel*>(test::TopMapState(*scene));
        if (!panel || !root.GetInput() || root.GetInput()->IsLocked() || ++lookFrames < 12)
            return false;
        auto* name = panel->Detail() ? dynamic_cast<CGraphicObject*>(panel->Detail()->FindByPath("STATUS/STATUS/NAME"))
                                     : nullptr;
        if (!name) {
            script.Stop();
            return false;
        }
        if (look == 1) {
            heroShown = name->GetSprite();
            p.SaveFrame(frame + 1, FramePath("chapter1_status_panel_hero.png"));
        } else {
            raiderShown = name->GetSprite();
            CGraphicObject unknown;
            if (CSymbolManager* overlay = root.GetOverlaySymbols())
                overlay->SetGraphicByName(&unknown, "UNKNOWN_G", 0, 0);
            unknownPlate = unknown.GetSprite();
            p.SaveFrame(frame + 1, FramePath("chapter1_status_panel_unknown.png"));
        }
        // A right click closes the panel.
        p.Click(frame + 3, 320, 240, true);
        nextInput = frame + 16;
        ++look;
        return false;
    });
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    ASSERT_GE(raider, 0);
    EXPECT_FALSE(raiderRevealed);
    ASSERT_GT(heroPlate.Width(), 0);
    EXPECT_TRUE(SamePicture(heroShown, heroPlate));
    // The sample game's overlay has the unknown plate, a picture of its own: the raider shows it.
    EXPECT_GT(unknownPlate.Width(), 0);
    EXPECT_TRUE(SamePicture(raiderShown, unknownPlate));
    EXPECT_FALSE(SamePicture(raiderShown, heroPlate));
}


// The pointer rests on a raider's token in the player's phase and then leaves the window (no
// mouse message follows it while it is away): the map no longer holds the raider's cell under
// the pointer, the cell's highlight goes and the game's own arrow is off the picture, until the
// pointer comes back and rests on a cell again.
class MoorRoadPointerLeavesPlayTest : public MoorRoadCommandsPlayTest {};

TEST_F(MoorRoadPointerLeavesPlayTest, APointerThatLeavesTheWindowHoversNothingUntilItComesBack)
{
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver sortie(test::CChapterOneDriver::Play::kEndPhases);
    int nextInput = 0, helpFrames = 0, raiderCell = -1, step = 0;
    int rx = 0, ry = 0;
    // What the map held at each look: the pointer cell, and whether the raider's cell was lit.
    int cellHovered = -2, cellAway = -2, cellBack = -2;
    bool litHovered = false, litAway = true, litBack = false;
    int arrowX = 0, arrowY = 0;
    player.maxFrames = 6000;
    auto lit = [](CSlgWorld& world, int cell) {
        CMapCell* c = world.map ? world.map->GetCell(cell) : nullptr;
        return c && c->overlay && c->overlay->GetState() != kButtonNormal;
    };
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    script.Then("hover, leave, come back", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        const int state = test::TopMapStateId(*scene);
        if (frame < nextInput)
            return false;
        if (step == 0) {
            if (test::HelpShown(root)) {
                if (++helpFrames > 30) {
                    p.Click(frame + 1, 320, 240);
                    helpFrames = 0;
                    nextInput = frame + 20;
                }
                return false;
            }
            helpFrames = 0;
            if (AnswerMapPrompt(p, root, sortie, state, frame, nextInput) || state != map_state::kPlayerPhase)
                return false;
            for (const auto& [id, unit] : world.units)
                if (unit->side == unit_side::kEnemy && unit->IsActive() && unit->placement.cell >= 0 &&
                    test::OnScreenCellPoint(world, unit->placement.cell, &rx, &ry)) {
                    raiderCell = unit->placement.cell;
                    break;
                }
            if (raiderCell < 0) {
                script.Stop();  // no raider on the screen: the asserts below say so
                return false;
            }
            p.MoveTo(frame + 1, rx, ry);
            p.SaveFrame(frame + 20, FramePath("chapter1_pointer_on_raider.png"));
            nextInput = frame + 20;
            step = 1;
        } else if (step == 1) {
            cellHovered = world.map->overlaySettings.pointerCell;
            litHovered = lit(world, raiderCell);
            p.At(frame + 1, [](platform::FakeWindowSystem& w) { w.Script(platform::kMessageMouseLeave); });
            p.SaveFrame(frame + 20, FramePath("chapter1_pointer_left_window.png"));
            nextInput = frame + 20;
            step = 2;
        } else if (step == 2) {
            cellAway = world.map->overlaySettings.pointerCell;
            litAway = lit(world, raiderCell);
            root.GetInput()->GetPointerPos(&arrowX, &arrowY);
            // Back in, onto the same token.
            p.MoveTo(frame + 1, rx, ry);
            nextInput = frame + 20;
            step = 3;
        } else {
            cellBack = world.map->overlaySettings.pointerCell;
            litBack = lit(world, raiderCell);
            return true;
        }
        return false;
    });
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    ASSERT_GE(raiderCell, 0);
    EXPECT_EQ(cellHovered, raiderCell);
    EXPECT_TRUE(litHovered);
    EXPECT_EQ(cellAway, -1) << "the raider's cell is still under a pointer that left the window";
    EXPECT_FALSE(litAway) << "the raider's cell stays lit after the pointer left the window";
    EXPECT_TRUE(arrowX < -100 && arrowY < -100) << "the arrow is drawn at " << arrowX << "," << arrowY;
    EXPECT_EQ(cellBack, raiderCell);
    EXPECT_TRUE(litBack);
}

} // namespace
} // namespace VDR
