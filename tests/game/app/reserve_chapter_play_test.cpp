// A chapter of the tests' own, played headless through the real scenes from the title: a copy of
// the sample game whose chapter 1 is the files of tests/game/app/reserve_chapter (its adventure
// adds the miller HESK to the party; its battle list places the two leads, a raider worn down to
// 40 % beside DOVAN and a raider with a mortar, then asks for a sortie of three). HESK is no unit
// of the map, so the sortie makes him a reserve unit, chosen from the game's unit list by his chip.
// DOVAN strikes the raider into a pinch and the battle-end event changes it into the chief; HESK
// throws his mortar at the thrower, and in the enemy's phase the thrower throws back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>


#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/gui/button.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/map/command/map_end.h"
#include "game/map/command/sortie.h"
#include "game/map/command/unit_list.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/rules/battle_apply.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/battle_states.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_copy.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/sortie_input.h"

namespace VDR {
namespace {

namespace fs = std::filesystem;

// The cells of the chapter's battle list (the moor road is 12 cells wide).
constexpr int kDovanCell = 49, kRaiderCell = 50, kThrowerCell = 63, kHeskCell = 60;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

int NumberIn(IPanel* panel, const char* path)
{
    auto* number = panel ? dynamic_cast<CNumberBase*>(panel->FindByPath(path)) : nullptr;
    return number ? number->GetValue() : -1;
}

// A sortie chip as the list shows it: the unit it answers and its button's size.
struct ChipSeen {
    int unit = -1;
    int width = 0, height = 0;
    bool ownSymbol = false;
};

class ReserveChapterPlayTest : public test::ChapterCopyTest {
protected:
    ReserveChapterPlayTest() : ChapterCopyTest("reserve_chapter") {}
    void SetUp() override
    {
        ChapterCopyTest::SetUp();
        if (IsSkipped())
            return;
        Place("adventure.txt", "adv/01_watchhouse.txt");
        Place("battle.xml", "map/01_moor_road.xml");
        // The thrower: a character of the chapter's own, appended to the copy's lists.
        std::string characters = ReadAll(game / "data1" / "db" / "chara.xml");
        const std::size_t end = characters.rfind("</chara>");
        ASSERT_NE(end, std::string::npos);
        characters.insert(end, ReadAll(data / "thrower_chara.xml"));
        WriteAll(game / "data1" / "db" / "chara.xml", characters);
        std::ofstream(game / "data1" / "db" / "chara_id.txt", std::ios::binary | std::ios::app) << "THROWER_RAIDER\r\n";
    }
};

// A row of the penalty panel of the map's running penalty state, or null.
CGuiObject* PenaltyRow(CGameSlgScene& scene, int row)
{
    auto* state = dynamic_cast<CPenaltyState*>(test::TopMapState(scene));
    IPanel* panel = state ? state->Panel() : nullptr;
    return panel ? panel->FindByPath("DEATH_CHARAS/CHARA" + std::to_string(row)) : nullptr;
}

TEST_F(ReserveChapterPlayTest, TheReserveIsChosenByItsChipAndThePinchedRaiderStillGivesItsExperience)
{
    test::CChapterOneOpening opening(0);
    // Unit ids as the map gives them (by script name), and the reserve's.
    int dovan = -1, raider = -1, thrower = -1, hesk = -1;
    std::vector<ChipSeen> chips;
    int listOpenings = 0;
    bool heskPlaced = false, sortieDone = false;
    // The result panel of DOVAN's strike: level shown, EXP, BP, FP.
    int resultLevel = -1, resultExp = -1, resultBp = -1, resultFp = -1;
    int raiderCharaAfter = -1, raiderHpBefore = -1;
    bool struck = false, thrown = false, struckResultRead = false;
    int throwerHpBefore = -1, throwerHpAfter = -1;
    // The enemy's throw: the players' units its record hit, and their HP before it.
    std::set<int> enemyThrowTargets;
    std::map<int, int> playerHpAtEnemyPhase, playerHpAtEnd;
    bool enemyThrowSeen = false;
    int busyUntil = 0, topSince = 0, lastTop = -1;
    // The win in turn 2: the units fallen by then, and the penalty's rows shown for them.
    bool winning = false, penaltyPictured = false;
    std::set<std::int32_t> fallen;
    int penaltyRows = 0;
    // The map states on top as the play met them, for a play that goes astray.
    std::string trace;
    orvascoEngine::test::CScopedLogCapture log;
    // The game's character ids, read once its tables are loaded.
    int charaHesk = -1, charaChief = -1;

    player.maxFrames = 9000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (!opening.Step(p, root, frame))
            return false;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        // Won, the map is left once its results are shown.
        if (winning && test::TopSceneId(root) != kSceneMapBattle && test::TopSceneId(root) != kSceneBattleDemo)
            return true;
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        charaHesk = GlobalTables().charaIds.Find("PLAYER_HESK");
        charaChief = GlobalTables().charaIds.Find("RAIDER_CHIEF");
        if (CSlgBattleData* data = dynamic_cast<CSlgBattleData*>(world.BattleData())) {
            dovan = data->FindUnitId("DOVAN");
            raider = data->FindUnitId("RAIDER_A");
            thrower = data->FindUnitId("THROWER");
        }
        for (const auto& [id, unit] : world.units)
            if (unit->status.id == charaHesk)
                hesk = id;
        const int top = test::TopMapStateId(*scene);
        if (top != lastTop) {
            lastTop = top;
            topSince = frame;
            trace += " " + std::to_string(top);
        }
        const int side = world.GetVariable(world_var::kPhaseSide);
        const int turn = world.GetVariable(world_var::kTurn);
        // The enemy's throw, read as it is applied.
        if (side == unit_side::kEnemy && IsMapWeaponInUse(&world) && world.mapWeaponRecord.attacker.get() &&
            world.mapWeaponRecord.attacker->id == thrower) {
            enemyThrowSeen = true;
            for (const CMapWeaponHit& hit : world.mapWeaponRecord.targets)
                if (hit.unit.get() && hit.unit->side == unit_side::kPlayer && hit.hit && hit.damage > 0)
                    enemyThrowTargets.insert(hit.unit->id);
        }
        if (side == unit_side::kEnemy && playerHpAtEnemyPhase.empty()) {
            for (std::int32_t id : world.playerIds)
                if (CMapUnit* u = world.FindUnit(id)) {
                    playerHpAtEnemyPhase[id] = static_cast<int>(u->status.GetHp());
                    // Worn down to 1 HP, a unit the enemy's blows reach falls.
                    u->status.used[CBattleValues::kHp] = u->status.battle[CBattleValues::kHp] - 1;
                }
        }
        // The player's second turn: the map is won at once (every enemy down, what its victory
        // asks), through the player phase's own check; the fallen's penalty shows before the map
        // ends.
        if (sortieDone && side == unit_side::kPlayer && turn == 2 && !winning) {
            if (playerHpAtEnd.empty())
                for (const auto& [id, hp] : playerHpAtEnemyPhase)
                    if (CMapUnit* u = world.FindUnit(id))
                        playerHpAtEnd[id] = static_cast<int>(u->status.GetHp());
            if (top != map_state::kPlayerPhase || !test::MapWaitsForPlayer(root) || !root.IsFadeIdle())
                return false;
            fallen = world.fallenPlayers;
            for (const auto& [id, unit] : world.units)
                if (unit->side == unit_side::kEnemy)
                    unit->placement.actionState = unit_state::kDead;
            test::TopMapState(*scene)->SetState(5);  // the player phase's victory check
            winning = true;
            return false;
        }
        if (top == map_state::kPenalty && !penaltyPictured && root.GetInput() && !root.GetInput()->IsLocked()) {
            penaltyPictured = true;
            p.SaveFrame(frame + 1, FramePath("reserve_penalty.png"));
            for (int row = 1; row <= 9; ++row)
                if (auto* shown = dynamic_cast<CPanel*>(PenaltyRow(*scene, row)); shown && shown->IsContentVisible())
                    ++penaltyRows;
            return false;
        }
        if (frame < busyUntil || frame - topSince < test::kMapSettleFrames || !root.IsFadeIdle())
            return false;
        const int next = frame + 1;
        auto busy = [&](int frames) {
            busyUntil = next + frames;
            return false;
        };
        if (test::AnswerHelpOrQuestion(p, next, root, world))
            return busy(test::kMapClickFrames);
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        int x = 0, y = 0;
        // The sortie: HESK chosen from the list for cell 60, then confirmed.
        if (CSortieState* sortie = test::RunningSortie(root)) {
            if (sortie->GetState() == CSortieState::kSelecting && !heskPlaced && free) {
                if (hesk >= 0 && world.FindUnit(hesk) && world.FindUnit(hesk)->placement.cell == kHeskCell) {
                    heskPlaced = true;
                    return false;
                }
                if (test::OnScreenCellPoint(world, kHeskCell, &x, &y)) {
                    p.Click(next, x, y);
                    return busy(test::kMapClickFrames);
                }
                return false;
            }
            if (heskPlaced)
                return busy(test::ConfirmSortieStep(p, root, frame) - next);
            if (sortie->GetState() == CSortieState::kIntroHeld)
                return busy(test::ConfirmSortieStep(p, root, frame) - next);
            return false;
        }
        if (top == map_state::kUnitList) {
            auto* list = dynamic_cast<CUnitListState*>(test::TopMapState(*scene));
            auto* page = list ? dynamic_cast<IPanel*>(list->ChipPages()) : nullptr;
            if (!free || !page)
                return false;
            ++listOpenings;
            chips.clear();
            CButton* heskChip = nullptr;
            for (int c = 1; c <= 9; ++c) {
                auto* slot = dynamic_cast<IPanel*>(page->FindChild("CHARACHIP" + std::to_string(c)));
                auto* chip = slot ? dynamic_cast<CStateButton*>(slot->FindChild("CHIP")) : nullptr;
                if (!chip)
                    continue;
                ChipSeen seen;
                seen.unit = chip->GetEvent() ? chip->GetEvent()->value : -1;
                chip->GetSize(seen.width, seen.height);
                CMapUnit* unit = world.FindUnit(seen.unit);
                seen.ownSymbol = unit && unit->mapSymbols && unit->mapSymbols->FindSymbolId("BUTTON_INTER") >= 0;
                chips.push_back(seen);
                if (seen.unit == hesk)
                    heskChip = chip;
            }
            if (!heskChip)
                return false;
            // The list as the player chooses from it, then the click on HESK's chip.
            p.SaveFrame(next, FramePath("reserve_sortie_list.png"));
            test::ButtonScreenPoint(*heskChip, &x, &y);
            p.Click(next + 1, x, y);
            return busy(1 + test::kMapClickFrames);
        }
        if (!sortieDone) {
            sortieDone = heskPlaced && top == map_state::kPlayerPhase;
            if (!sortieDone)
                return false;
        }
        if (top == map_state::kBattleResult && free) {
            auto* result = dynamic_cast<CBattleResultState*>(test::TopMapState(*scene));
            auto* panel = result ? dynamic_cast<IPanel*>(result->ResultPanel()) : nullptr;
            if (struck && !struckResultRead && panel) {
                struckResultRead = true;
                resultLevel = NumberIn(panel, "TITLE_CHARA/CHARALEVEL");
                resultExp = NumberIn(panel, "GET_EXPBPFP/EXP");
                resultBp = NumberIn(panel, "GET_EXPBPFP/BP");
                resultFp = NumberIn(panel, "GET_EXPBPFP/FP");
                if (CMapUnit* r = world.FindUnit(raider))
                    raiderCharaAfter = r->status.id;
                p.SaveFrame(next, FramePath("reserve_pinch_result.png"));
                return busy(1);
            }
        }
        if (const std::optional<bool> readOn = test::AnswerReadOnState(p, next, *scene, top, free)) {
            if (*readOn)
                return busy(test::kMapClickFrames);
            return false;
        }
        CMapUnit* dovanUnit = world.FindUnit(dovan);
        CMapUnit* heskUnit = world.FindUnit(hesk);
        switch (top) {
        case map_state::kPlayerPhase: {
            if (!test::MapWaitsForPlayer(root))
                return false;
            if (thrower >= 0 && thrown && throwerHpAfter < 0 && world.FindUnit(thrower))
                throwerHpAfter = static_cast<int>(world.FindUnit(thrower)->status.GetHp());
            CMapUnit* actor = !struck ? dovanUnit : !thrown ? heskUnit : nullptr;
            if (actor) {
                if (!test::ClickCell(p, next, world, actor->placement.cell))
                    return false;
                return busy(test::kMapClickFrames);
            }
            // Both have acted: the phase ends from the turn menu, opened on an empty cell.
            for (int cell : {36, 37, 38, 26, 27}) {
                CGridCell* c = world.GetCell(cell);
                if (c && c->unitId < 0 && test::OnScreenCellPoint(world, cell, &x, &y)) {
                    p.Click(next, x, y);
                    return busy(test::kMapClickFrames);
                }
            }
            return false;
        }
        case map_state::kCharaMenu:
            if (test::ClickRingItem(p, next, *scene, "ATK"))
                return busy(test::kMapClickFrames);
            return false;
        case test::map_command::kWeaponRing:
            // DOVAN's spear; HESK's mortar is his second weapon.
            if (side != unit_side::kPlayer)
                return test::ClickFirstWeapon(p, next, *scene) ? busy(test::kMapClickFrames) : false;
            if (test::ClickRingItem(p, next, *scene, struck ? "WEAPON2" : "WEAPON1"))
                return busy(test::kMapClickFrames);
            return false;
        case map_state::kTargetSelect:
            if (CMapUnit* r = world.FindUnit(raider)) {
                raiderHpBefore = static_cast<int>(r->status.GetHp());
                if (test::ClickCell(p, next, world, r->placement.cell))
                    return busy(test::kMapClickFrames);
            }
            return false;
        case test::map_command::kMapWeaponArea: {
            if (!test::OnScreenCellPoint(world, kThrowerCell, &x, &y))
                return false;
            if (world.GetVariable(world_var::kCursorCell) != kThrowerCell || world.markedCells.empty()) {
                p.MoveTo(next, x, y);
                return busy(2);
            }
            if (CMapUnit* t = world.FindUnit(thrower))
                throwerHpBefore = static_cast<int>(t->status.GetHp());
            p.Click(next, x, y);
            return busy(test::kMapClickFrames);
        }
        case test::map_command::kMapWeaponStart:
        case test::map_command::kAttackCheck: {
            if (!free)
                return false;
            // The compact display: the animation switch is turned off first.
            if (test::ClickPanelButton(p, next, test::TopMapState(*scene), "ON_BUTTON"))
                return busy(test::kMapClickFrames);
            if (!test::ClickPanelButton(p, next, test::TopMapState(*scene), "BATTLESTART"))
                return false;
            if (side == unit_side::kPlayer) {
                if (top == test::map_command::kMapWeaponStart)
                    thrown = true;
                else
                    struck = true;
            }
            return busy(test::kMapClickFrames);
        }
        default:
            return false;
        }
    };
    const int frames = player.Run(game.string());
    std::string logged;
    for (const std::string& text : log.Texts())
        logged += text + "\n";
    SCOPED_TRACE("after " + std::to_string(frames) + " frames, the map's states:" + trace + "\nthe log:\n" + logged);

    // The sortie's list showed the one reserve unit, HESK, by the 40 x 40 "BUTTON_INTER" of his
    // own map symbols (not the placeholder button the list definition holds, 32 x 32).
    ASSERT_GE(hesk, 0) << "no reserve unit was made for HESK";
    EXPECT_GE(listOpenings, 1);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0].unit, hesk);
    EXPECT_EQ(chips[0].width, 40);
    EXPECT_EQ(chips[0].height, 40);
    EXPECT_TRUE(chips[0].ownSymbol);
    EXPECT_TRUE(heskPlaced);

    // DOVAN (level 4 by his training block) struck the raider (level 6, worth 330) without
    // destroying it: a tenth, 33, at the factor of a target two levels above, 160: 52 EXP, no BP
    // or FP. The battle-end event had changed the raider into the chief by then.
    ASSERT_TRUE(struckResultRead) << "DOVAN's strike showed no result panel";
    EXPECT_GT(raiderHpBefore, 0);
    EXPECT_EQ(raiderCharaAfter, charaChief) << "the pinch event did not change the raider";
    EXPECT_EQ(resultLevel, 4);
    EXPECT_EQ(resultExp, 52);
    EXPECT_EQ(resultBp, 0);
    EXPECT_EQ(resultFp, 0);

    // HESK's mortar hit the thrower; the thrower's, in the enemy's phase, hit units of the
    // player's side, which have less HP for it.
    EXPECT_TRUE(thrown);
    EXPECT_GT(throwerHpBefore, 0);
    EXPECT_GE(throwerHpAfter, 0);
    EXPECT_LT(throwerHpAfter, throwerHpBefore);
    EXPECT_TRUE(enemyThrowSeen);
    EXPECT_FALSE(enemyThrowTargets.empty());
    // Worn down to 1 HP, the units the throw hit fell; the win showed their penalty, a row each.
    EXPECT_TRUE(winning);
    EXPECT_FALSE(fallen.empty());
    for (int id : enemyThrowTargets)
        EXPECT_EQ(fallen.count(id), 1u) << id;
    EXPECT_TRUE(penaltyPictured);
    EXPECT_EQ(penaltyRows, static_cast<int>(fallen.size()));
    for (int id : enemyThrowTargets) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(playerHpAtEnemyPhase.count(id) && playerHpAtEnd.count(id));
        EXPECT_LT(playerHpAtEnd[id], playerHpAtEnemyPhase[id]);
    }
}

} // namespace
} // namespace VDR
