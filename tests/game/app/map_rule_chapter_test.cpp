// Rules of the map that the sample game never plays, each in a chapter of its own played from the
// title through the real scenes: the characters, weapons, battle list and map are files the game
// reads with its own loaders (tests/game/app/rule_chapter.h). What each play checks is worked out
// by hand from the rules' own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/data/progress_store.h"
#include "game/gui/circle_menu.h"
#include "game/gui/panel.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/rule_chapter.h"

namespace VDR::test {
namespace {

// A unit of a chapter's start event: its script name, character, side (PLAYER, ENEMY), strategy
// with its parameters (the wait first), cell, facing and training block.
struct ChapterUnit {
    std::string name;
    std::string chara;
    std::string side;
    std::string action;
    std::vector<int> params = {};
    int cell = 0;
    std::string way = "LEFT";
    std::string train = "0";
};

// A battle list on the chapter's field: every unit at level 1 by the one training block (plus
// the extra training blocks given, numbered from 1), won when no enemy is left (or as told),
// lost from turn 10 on, its expert condition met in turn 99 only. The units arrive in their
// order; their ids are their places in ids (the same order when empty). functions: further
// script functions, after the start event.
std::string BattleList(const std::vector<ChapterUnit>& units, const std::string& extraTraining = "",
                       const std::string& victory = "<death type=\"ALL\" phase=\"ENEMY\"/>",
                       std::vector<std::string> ids = {}, const std::string& functions = "")
{
    if (ids.empty())
        for (const ChapterUnit& u : units)
            ids.push_back(u.name);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<slg>\r\n<map src=\"map/rule_field.map\"/>\r\n"
        << "<victory src=\"data1/gui/slg_result.xml\"/>\r\n"
        << "<train name=\"PLAIN\">\r\n  <lv value=\"1\"/>\r\n  <exp value=\"500\"/>\r\n</train>\r\n"
        << extraTraining << "<id>\r\n";
    for (const std::string& name : ids)
        out << "  <map slg=\"" << name << "\"/>\r\n";
    out << "</id>\r\n<vic init=\"0\">\r\n  <check>" << victory << "</check>\r\n</vic>\r\n"
        << "<lose>\r\n  <check><phase cond=\"GT\" turn=\"10\"/></check>\r\n</lose>\r\n"
        << "<expert init=\"0\">\r\n  <check><phase turn=\"99\"/></check>\r\n</expert>\r\n"
        << "<fun name=\"SLG_START_EVENT\">\r\n  <fade ctrl=\"FADE_IN\" frame=\"1\" color=\"BLACK\"/>\r\n";
    for (const ChapterUnit& u : units) {
        out << "  <addchara slg=\"" << u.name << "\" train=\"" << u.train << "\" chara=\"" << u.chara << "\" phase=\""
            << u.side << "\" action=\"" << u.action << "\"";
        if (!u.params.empty()) {
            out << " wait=\"" << u.params[0] << "\"";
            for (size_t i = 1; i < u.params.size(); ++i)
                out << " param=\"" << u.params[i] << "\"";
        }
        out << "/>\r\n  <addmap slg=\"" << u.name << "\" index=\"" << u.cell << "\" way=\"" << u.way
            << "\" effect=\"NO\"/>\r\n  <setweapon slg=\"" << u.name << "\"/>\r\n";
    }
    out << "  <fade ctrl=\"FADE_OUT\" frame=\"20\" color=\"BLACK\"/>\r\n  <wait kind=\"FADE\"/>\r\n</fun>\r\n"
        << functions << "</slg>\r\n";
    return out.str();
}

// Where each unit stands, by script name, once until holds.
int CellOf(CSlgWorld& world, const char* name)
{
    const CMapUnit* unit = world.FindUnit(ChapterUnitId(world, name));
    return unit ? unit->placement.cell : -1;
}

// --- the computer's walk toward its opponents ---

// A line of 21 cells. The enemy MOVER (move 3, a sword reaching 1) stands on 10; the player's
// FAR_RIGHT, listed first (it arrives first, though its id is the higher), on 18, and FAR_LEFT on
// 2. No opponent is in reach from where it stands or from any cell it can reach, so it walks toward
// them: the candidates are the cells of its move area with the fewest move points left, 0, which
// are 7 and 13. For the opponents in list order, FAR_RIGHT first, the route from each candidate in
// cell order: from 7, 11; from 13, 5 (the smallest so far); then FAR_LEFT: from 7, 5, not smaller;
// from 13, 11. The first smallest found is 13's route to FAR_RIGHT: MOVER ends its phase on 13.
TEST(MapRuleChapter, TheWalkTowardTheOpponentsBreaksATieByTheOpponentsOrder)
{
    RuleChapterFiles files;
    files.map = FieldMapText(21, 1, 10);
    files.weapons = {{.id = "W_RULE_SWORD"}};
    files.characters = {{.id = "RULE_FIGHTER", .move = 3, .weapons = {"W_RULE_SWORD"}}};
    files.battleList = BattleList({{"FAR_RIGHT", "RULE_FIGHTER", "PLAYER", "PLAYER", {}, 18},
                                   {"FAR_LEFT", "RULE_FIGHTER", "PLAYER", "PLAYER", {}, 2, "RIGHT"},
                                   {"MOVER", "RULE_FIGHTER", "ENEMY", "NORMAL", {}, 10}},
                                  "", "<death type=\"ALL\" phase=\"ENEMY\"/>", {"FAR_LEFT", "FAR_RIGHT", "MOVER"});
    const auto folder = MakeRuleChapter("walk_toward", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    int moverCell = -1;
    std::vector<std::int32_t> players;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        players = world->playerIds;
        // The player's second phase: the enemy's first is over.
        if (world->GetVariable(world_var::kTurn) == 2 && world->GetVariable(world_var::kPhaseSide) == unit_side::kPlayer) {
            moverCell = CellOf(*world, "MOVER");
            return true;
        }
        return false;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    ASSERT_EQ(players, (std::vector<std::int32_t>{1, 0})) << "FAR_RIGHT (id 1) is listed first";
    EXPECT_EQ(moverCell, 13);
}

// --- map weapons: the one chosen is the one whose area is marked and fired ---

// A line weapon reaching 1..3 cells in each of the four directions, and a centred one covering
// every cell within 2 links; both keep off their user's side. The units of both sides hit 200,
// so every shot lands (140 + 200 / 2 + 3 x (0 - distance + 3) against no avoid or quickness).
const ChapterWeapon kLance{.id = "W_RULE_LANCE", .allMax = 3, .coreMax = 3, .shape = "LINE"};
const ChapterWeapon kBurst{.id = "W_RULE_BURST", .allMax = 2, .coreMax = 2, .shape = "CENTER"};

ChapterCharacter Fighter(std::string id, std::vector<std::string> weapons)
{
    return {.id = std::move(id), .hit = 200, .weapons = std::move(weapons)};
}

// Whose HP the phase took some of: the units of names whose HP at the start of the phase after
// it is below the HP at the start of (turn, side).
std::set<std::string> HurtIn(CRuleChapterPlay& play, CSlgWorld& world, std::pair<int, int> phase,
                             std::pair<int, int> after, const std::vector<std::string>& names)
{
    std::set<std::string> hurt;
    for (const std::string& name : names) {
        const int id = ChapterUnitId(world, name.c_str());
        const auto& before = play.hpAtPhase[phase];
        const auto& later = play.hpAtPhase[after];
        if (before.count(id) && later.count(id) && later.at(id) < before.at(id))
            hurt.insert(name);
    }
    return hurt;
}

std::set<int> Ids(CSlgWorld& world, const std::vector<std::string>& names)
{
    std::set<int> ids;
    for (const std::string& name : names)
        ids.insert(ChapterUnitId(world, name.c_str()));
    return ids;
}

// Two enemies with both weapons in either order, each under a map-weapon strategy that fires
// once its area holds one opponent and otherwise stays (FIELD_PARAM, wait 0, MOVE_NO, no fixed
// target, threshold 1). The strategy fires a unit's first map weapon. On a 13 x 5 field (cell =
// 13 y + x):
// - LANCER (the lance first) on (3, 2): PL on (0, 2) stands on its left line 3 cells away, out of
//   the burst's 2 links; PD on (4, 3) is 2 links away, off its lines. The left line holds one
//   opponent, the others none: it fires the lance to the left and hits PL alone.
// - BURSTER (the burst first) on (9, 2): QD on (10, 1), 2 links away, is in its burst; QL on
//   (12, 2) on its right line 3 cells away is not. It fires the burst and hits QD alone.
TEST(MapRuleChapter, TheComputerFiresTheMapWeaponItChoseAtTheUnitsItsAreaHolds)
{
    RuleChapterFiles files;
    files.map = FieldMapText(13, 5, 32);
    files.weapons = {{.id = "W_RULE_SWORD"}, kLance, kBurst};
    files.characters = {Fighter("RULE_TARGET", {"W_RULE_SWORD"}), Fighter("RULE_LANCER", {"W_RULE_LANCE", "W_RULE_BURST"}),
                        Fighter("RULE_BURSTER", {"W_RULE_BURST", "W_RULE_LANCE"})};
    const std::vector<int> field = {0, 1, -1, 1};
    files.battleList = BattleList({{"PL", "RULE_TARGET", "PLAYER", "PLAYER", {}, 26, "RIGHT"},
                                   {"PD", "RULE_TARGET", "PLAYER", "PLAYER", {}, 43, "RIGHT"},
                                   {"QD", "RULE_TARGET", "PLAYER", "PLAYER", {}, 23},
                                   {"QL", "RULE_TARGET", "PLAYER", "PLAYER", {}, 38},
                                   {"LANCER", "RULE_LANCER", "ENEMY", "FIELD_PARAM", field, 29},
                                   {"BURSTER", "RULE_BURSTER", "ENEMY", "FIELD_PARAM", field, 35}});
    const auto folder = MakeRuleChapter("computer_map_weapons", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    std::set<std::string> hurt;
    std::map<std::string, std::set<int>> shotHit;
    std::set<int> lancerTargets, bursterTargets;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        if (world->GetVariable(world_var::kTurn) != 2 || world->GetVariable(world_var::kPhaseSide) != unit_side::kPlayer)
            return false;
        hurt = HurtIn(play, *world, {1, unit_side::kEnemy}, {2, unit_side::kPlayer}, {"PL", "PD", "QD", "QL"});
        for (const MapWeaponShot& shot : play.shots) {
            if (shot.attacker == ChapterUnitId(*world, "LANCER"))
                shotHit["LANCER " + shot.weapon] = shot.hit;
            if (shot.attacker == ChapterUnitId(*world, "BURSTER"))
                shotHit["BURSTER " + shot.weapon] = shot.hit;
        }
        lancerTargets = Ids(*world, {"PL"});
        bursterTargets = Ids(*world, {"QD"});
        return true;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    ASSERT_EQ(shotHit.size(), 2u) << "both enemies fire one map weapon each";
    EXPECT_EQ(shotHit["LANCER W_RULE_LANCE"], lancerTargets) << "the lance to the left hits PL";
    EXPECT_EQ(shotHit["BURSTER W_RULE_BURST"], bursterTargets) << "the burst hits QD";
    EXPECT_EQ(hurt, (std::set<std::string>{"PL", "QD"}));
}

// The player's two units carry the burst first and the lance second. On a 13 x 5 field:
// - P1 on (2, 1) fires its first weapon, the burst, with the pointer on ED's cell: ED on (3, 2),
//   2 links away and off P1's lines, is hit (P2, 2 links away, is of P1's own side). Only the
//   burst's own area holds a foe: its ring shows ATK without the cross, and the weapon ring
//   offers the burst as usable, only when they judge the burst by that area.
// - P2 on (2, 3) fires its second weapon, the lance, pointed at (4, 3) on its right line: ER on
//   (5, 3) is hit; ED, 2 links from P2 but off its lines, is not.
TEST(MapRuleChapter, ThePlayerFiresEitherMapWeaponAtTheUnitsItsAreaHolds)
{
    RuleChapterFiles files;
    files.map = FieldMapText(13, 5, 28);
    files.weapons = {{.id = "W_RULE_SWORD"}, kLance, kBurst};
    files.characters = {Fighter("RULE_TARGET", {"W_RULE_SWORD"}), Fighter("RULE_BURSTER", {"W_RULE_BURST", "W_RULE_LANCE"})};
    files.battleList = BattleList({{"P1", "RULE_BURSTER", "PLAYER", "PLAYER", {}, 15, "RIGHT"},
                                   {"P2", "RULE_BURSTER", "PLAYER", "PLAYER", {}, 41, "RIGHT"},
                                   {"ED", "RULE_TARGET", "ENEMY", "NO", {}, 29},
                                   {"ER", "RULE_TARGET", "ENEMY", "NO", {}, 44}});
    const auto folder = MakeRuleChapter("player_map_weapons", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    play.attacks = {{.from = 15, .weapon = 1, .aim = 29}, {.from = 41, .weapon = 2, .aim = 43}};
    // Whether the ring of each unit showed ATK crossed out, by unit id.
    std::map<int, bool> crossed;
    // The area of each shot as the player aims it, pictured once the pointer rests on its aim.
    std::set<int> pictured;
    play.watch = [&](CGameMain& root, CSlgWorld& world, int frame) {
        auto* scene = TopSceneAs<CSlgScene>(root);
        const int aim = world.ActingUnitId() == ChapterUnitId(world, "P1") ? 29 : 43;
        if (scene && TopMapStateId(*scene) == map_command::kMapWeaponArea && world.CursorCell() == aim &&
            pictured.insert(aim).second)
            play.player.SaveFrame(frame + 1, FramePath(aim == 29 ? "rule_chapter_burst_area.png" : "rule_chapter_lance_area.png"));
        CCircleMenu* ring = scene && TopMapStateId(*scene) == map_state::kCharaMenu ? FindShownRing(*scene) : nullptr;
        CCircleItem* atk = ring && ring->GetState() == kCircleOpen ? ring->FindItem("ATK") : nullptr;
        auto* panel = atk ? dynamic_cast<IPanel*>(atk->GetHeld()) : nullptr;
        if (CGuiObject* cross = panel ? panel->FindChild("BATSU") : nullptr)
            crossed[world.ActingUnitId()] = cross->IsVisible();
    };
    std::set<std::string> hurt;
    std::set<int> p1Targets, p2Targets;
    int p1 = -1;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        if (world->GetVariable(world_var::kPhaseSide) != unit_side::kEnemy)
            return false;
        hurt = HurtIn(play, *world, {1, unit_side::kPlayer}, {1, unit_side::kEnemy}, {"ED", "ER", "P1", "P2"});
        p1Targets = Ids(*world, {"ED"});
        p2Targets = Ids(*world, {"ER"});
        p1 = ChapterUnitId(*world, "P1");
        return true;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    EXPECT_TRUE(crossed.count(p1) && !crossed[p1]) << "P1's ATK is crossed out";
    for (const auto& [attack, where] : play.refused)
        ADD_FAILURE() << "attack " << attack + 1 << "'s " << where << " never took the click";
    ASSERT_EQ(play.shots.size(), 2u);
    EXPECT_EQ(play.shots[0].weapon, "W_RULE_BURST");
    EXPECT_EQ(play.shots[0].hit, p1Targets) << "P1's burst hits ED";
    EXPECT_EQ(play.shots[1].weapon, "W_RULE_LANCE");
    EXPECT_EQ(play.shots[1].hit, p2Targets) << "P2's lance to the right hits ER";
    EXPECT_EQ(hurt, (std::set<std::string>{"ED", "ER"}));
}

// --- the defender's counter ---

// On a 9 x 3 field ATTACKER (the player's, a pike reaching 1..2) on (2, 1) strikes DEFENDER
// (enemy, BATTERY, whose one weapon, a bow, reaches exactly 3) on (4, 1), past its own side's
// WALL on (3, 1). The attacker's flood passes its ally at no extra cost: distance 2 in 2 steps
// (the second count). The route from the defender leaves WALL's cell, held by a unit of the
// other side, for one step more: 1 + 2 = 3, the counter distance. The bow's use test takes the
// counter distance and the second count, and 2 is below its reach of 3: no counter (-3), and
// ATTACKER loses no HP.
TEST(MapRuleChapter, TheDefendersCounterTakesTheCounterDistanceAndTheSecondCount)
{
    RuleChapterFiles files;
    files.map = FieldMapText(9, 3, 12);
    files.weapons = {{.id = "W_RULE_SWORD"},
                     {.id = "W_RULE_PIKE", .allMax = 2, .coreMax = 2},
                     {.id = "W_RULE_BOW", .allMin = 3, .allMax = 3, .coreMin = 3, .coreMax = 3}};
    files.characters = {Fighter("RULE_PIKEMAN", {"W_RULE_PIKE"}), Fighter("RULE_TARGET", {"W_RULE_SWORD"}),
                        Fighter("RULE_BOWMAN", {"W_RULE_BOW"})};
    files.battleList = BattleList({{"ATTACKER", "RULE_PIKEMAN", "PLAYER", "PLAYER", {}, 11, "RIGHT"},
                                   {"WALL", "RULE_TARGET", "PLAYER", "PLAYER", {}, 12, "RIGHT"},
                                   {"DEFENDER", "RULE_BOWMAN", "ENEMY", "BATTERY", {}, 13}});
    const auto folder = MakeRuleChapter("counter_distance", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    play.attacks = {{.from = 11, .weapon = 1, .aim = 13}};
    int attackerHpBefore = -1, attackerHpAfter = -1;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        CMapUnit* attacker = world->FindUnit(ChapterUnitId(*world, "ATTACKER"));
        if (attacker && attackerHpBefore < 0)
            attackerHpBefore = static_cast<int>(attacker->status.GetHp());
        if (!attacker || attacker->placement.actionState != unit_state::kAfter)
            return false;
        attackerHpAfter = static_cast<int>(attacker->status.GetHp());
        return true;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    ASSERT_EQ(play.confirmations.size(), 1u);
    const ConfirmationSeen& seen = play.confirmations[0];
    EXPECT_EQ(seen.distance, 2);
    EXPECT_EQ(seen.secondCount, 2);
    EXPECT_EQ(seen.counterDistance, 3);
    EXPECT_EQ(seen.reaction, -3) << "the bow cannot answer at a second count of 2";
    EXPECT_GT(attackerHpBefore, 0);
    EXPECT_EQ(attackerHpAfter, attackerHpBefore);
}

// On a 9 x 3 field SHOOTER (enemy, BATTERY, a bow reaching exactly 3) on (5, 1) shoots GUARD (the
// player's) on (2, 1), 3 cells away on a straight line. GUARD carries a pike usable after moving
// (1..3, power 1000) and, second, a wand that is not (magic, 1..2, power 3000), which MAGICIAN 9
// lengthens by 2 to 1..4. The enemy's phase starts with GUARD set to AFTER by the map's script,
// so the route search from GUARD counts the pike alone: its reach 3 takes the route to SHOOTER,
// the counter distance 3. The defender's weapon ranges are then marked, every weapon's: the wand
// reaches 3 as well, and of the two the counter is the one whose power lies nearest SHOOTER's HP
// (3000): the wand.
TEST(MapRuleChapter, TheDefendersRangesAreMarkedBeforeItsCounterIsChosen)
{
    RuleChapterFiles files;
    files.map = FieldMapText(9, 3, 12);
    files.weapons = {{.id = "W_RULE_LONG_PIKE", .allMax = 3, .coreMax = 3},
                     {.id = "W_RULE_WAND", .kind = "MAGIC", .magic = true, .afterMove = false, .power = 3000,
                      .allMax = 2, .coreMax = 2},
                     {.id = "W_RULE_BOW", .allMin = 3, .allMax = 3, .coreMin = 3, .coreMax = 3}};
    files.characters = {Fighter("RULE_GUARD", {"W_RULE_LONG_PIKE", "W_RULE_WAND"}),
                        Fighter("RULE_BOWMAN", {"W_RULE_BOW"})};
    const std::string guard = "<train name=\"GUARD\">\r\n  <lv value=\"1\"/>\r\n  <exp value=\"500\"/>\r\n"
                              "  <skill id=\"MAGICIAN\" attr=\"9\"/>\r\n</train>\r\n";
    const std::string rest = "<fun name=\"REST\">\r\n  <chara target=\"GUARD\" kind=\"ACT\" value=\"AFTER\"/>\r\n</fun>\r\n"
                             "<fun name=\"PHASE_START_EVENT\">\r\n  <cond_call name=\"REST\"><phase phase=\"ENEMY\"/>"
                             "</cond_call>\r\n</fun>\r\n";
    files.battleList = BattleList({{"GUARD", "RULE_GUARD", "PLAYER", "PLAYER", {}, 11, "RIGHT", "1"},
                                   {"SHOOTER", "RULE_BOWMAN", "ENEMY", "BATTERY", {}, 14}},
                                  guard, "<death type=\"ALL\" phase=\"ENEMY\"/>", {}, rest);
    const auto folder = MakeRuleChapter("defender_range", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    int guardId = -1, wandId = -1, guardState = -1;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        if (CMapUnit* g = world->FindUnit(ChapterUnitId(*world, "GUARD"))) {
            guardId = g->id;
            wandId = g->status.weaponIds.size() < 2 ? -1 : g->status.weaponIds[1];
            if (world->GetVariable(world_var::kPhaseSide) == unit_side::kEnemy && play.confirmations.empty())
                guardState = g->placement.actionState;
        }
        return !play.confirmations.empty();
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    ASSERT_EQ(play.confirmations.size(), 1u);
    const ConfirmationSeen& seen = play.confirmations[0];
    EXPECT_EQ(guardState, unit_state::kAfter) << "the enemy's phase starts with GUARD set to AFTER";
    EXPECT_EQ(seen.defender, guardId);
    EXPECT_EQ(seen.distance, 3);
    EXPECT_EQ(seen.counterDistance, 3);
    EXPECT_EQ(seen.reaction, wandId) << "the wand, lengthened by MAGICIAN, counters";
}

// --- the attack supporter's weapon ---

// On a 9 x 3 field STRIKER (the player's, a pike reaching 1..3) on (1, 1) strikes DUMMY (enemy,
// NO) on (4, 1), 3 cells away. CASTER, beside STRIKER on (1, 0), has one support attack
// (BACKUPATTACK 1) and a wand (magic, 1..2) that MAGICIAN 9 lengthens by 2 to 1..4: marked
// afresh as it is asked, the wand reaches 3 and CASTER supports the strike with it.
TEST(MapRuleChapter, ASupportCandidatesRangesAreMarkedBeforeItsWeaponIsChosen)
{
    RuleChapterFiles files;
    files.map = FieldMapText(9, 3, 10);
    files.weapons = {{.id = "W_RULE_SWORD"},
                     {.id = "W_RULE_LONG_PIKE", .allMax = 3, .coreMax = 3},
                     {.id = "W_RULE_WAND", .kind = "MAGIC", .magic = true, .allMax = 2, .coreMax = 2}};
    files.characters = {Fighter("RULE_PIKEMAN", {"W_RULE_LONG_PIKE"}), Fighter("RULE_TARGET", {"W_RULE_SWORD"}),
                        Fighter("RULE_CASTER", {"W_RULE_WAND"})};
    const std::string caster =
        "<train name=\"CASTER\">\r\n  <lv value=\"1\"/>\r\n  <exp value=\"500\"/>\r\n"
        "  <skill id=\"MAGICIAN\" attr=\"9\"/>\r\n  <skill id=\"BACKUPATTACK\" attr=\"1\"/>\r\n</train>\r\n";
    files.battleList = BattleList({{"STRIKER", "RULE_PIKEMAN", "PLAYER", "PLAYER", {}, 10, "RIGHT"},
                                   {"CASTER", "RULE_CASTER", "PLAYER", "PLAYER", {}, 1, "RIGHT", "1"},
                                   {"DUMMY", "RULE_TARGET", "ENEMY", "NO", {}, 13}},
                                  caster);
    const auto folder = MakeRuleChapter("support_range", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    play.attacks = {{.from = 10, .weapon = 1, .aim = 13}};
    int casterId = -1, wandId = -1;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        CMapUnit* caster = world->FindUnit(ChapterUnitId(*world, "CASTER"));
        if (caster) {
            casterId = caster->id;
            wandId = caster->status.weaponIds.empty() ? -1 : caster->status.weaponIds[0];
        }
        return !play.confirmations.empty() && world->GetVariable(world_var::kPhaseSide) == unit_side::kEnemy;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    ASSERT_EQ(play.confirmations.size(), 1u);
    EXPECT_EQ(play.confirmations[0].distance, 3);
    EXPECT_EQ(play.confirmations[0].attackSupporter, casterId) << "CASTER supports the strike";
    EXPECT_EQ(play.confirmations[0].supportWeapon, wandId);
}

// --- the screen under the map's background ---

// On a 9 x 3 field whose background is one moor tile (240 x 200) by the lower left cells,
// TARGET (the player's) stands on (0, 0) and MOVER (enemy, NORMAL, move 3) on (8, 0). The
// player's first phase ends from the turn menu, which opens over the bare screen with its help
// texts; the enemy's phase shows its banner and MOVER walks 3 cells toward TARGET, the view
// following it. The back plane was cleared black when it was made, and the map's frames draw
// nothing where neither the tile, nor a cell with its token and marks, nor the turn ball, nor the
// pointer is: there the screen shows black in every frame of the player's second phase, not the
// menu, the banner or MOVER's token as they once stood.
TEST(MapRuleChapter, WhereTheMapsBackgroundDoesNotReachTheScreenIsBlack)
{
    RuleChapterFiles files;
    files.map = FieldMapText(9, 3, 4, false);
    files.weapons = {{.id = "W_RULE_SWORD"}};
    files.characters = {{.id = "RULE_FIGHTER", .move = 3, .weapons = {"W_RULE_SWORD"}}};
    files.battleList = BattleList({{"TARGET", "RULE_FIGHTER", "PLAYER", "PLAYER", {}, 0, "RIGHT"},
                                   {"MOVER", "RULE_FIGHTER", "ENEMY", "NORMAL", {}, 8}});
    const auto folder = MakeRuleChapter("bare_screen", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    // The pointer is put on the bare screen once the second phase waits, and the frames from
    // the one after its move on are read.
    constexpr int kPointerX = 600, kPointerY = 440, kFramesRead = 12;
    int readFrom = -1, framesRead = 0, moverCell = -1;
    std::vector<std::string> stale;
    play.until = [&](CGameMain& root, CSlgWorld* world, int frame) {
        if (!world)
            return true;
        if (world->GetVariable(world_var::kTurn) != 2 || world->GetVariable(world_var::kPhaseSide) != unit_side::kPlayer)
            return false;
        if (readFrom < 0) {
            if (!MapWaitsForPlayer(root))
                return false;
            play.player.MoveTo(frame + 1, kPointerX, kPointerY);
            readFrom = frame + 2;
            moverCell = CellOf(*world, "MOVER");
            return false;
        }
        if (frame < readFrom)
            return false;
        // What this frame may draw: the tile, each cell with what stands on it, the turn ball
        // at the top right, the pointer.
        struct Box {
            int left, top, right, bottom;
        };
        std::vector<Box> drawn = {{520, 0, 640, 130}, {kPointerX - 8, kPointerY - 8, kPointerX + 40, kPointerY + 40}};
        const int tileX = world->map->X() + 604 - 64 - 120, tileY = world->map->Y() + 324 + 32 - 100;
        drawn.push_back({tileX, tileY, tileX + 240, tileY + 200});
        for (int cell = 0; cell < world->CellCount(); ++cell) {
            int x = 0, y = 0;
            if (world->map->GetCellPos(cell, &x, &y, true))
                drawn.push_back({x - 8, y - 56, x + 72, y + 40});
        }
        const auto& picture = play.player.LastFrame();
        int count = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (std::any_of(drawn.begin(), drawn.end(),
                                [&](const Box& b) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }))
                    continue;
                const std::uint8_t* px = &picture.bytes[(static_cast<size_t>(y) * picture.width + x) * 4];
                if (px[0] == 0 && px[1] == 0 && px[2] == 0)
                    continue;
                if (count++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        if (count > 0) {
            if (stale.empty())
                play.player.SaveFrame(frame, FramePath("rule_chapter_bare_screen.png"));
            stale.push_back("frame " + std::to_string(frame) + ": " + std::to_string(count) + " pixels, the first at " +
                            std::to_string(firstX) + ", " + std::to_string(firstY));
        }
        return ++framesRead == kFramesRead;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    EXPECT_EQ(moverCell, 5) << "MOVER walked 3 cells toward TARGET";
    EXPECT_EQ(framesRead, kFramesRead);
    EXPECT_TRUE(stale.empty()) << "earlier frames' pixels where nothing is drawn: " << ::testing::PrintToString(stale);
}

// --- the penalty of the fallen and the map's BP total ---

// WEAK (the player's, 100 HP, penalty 228) stands beside BRUTE (enemy, BATTERY, strength 300, a
// sword of 2000): in the enemy's first phase BRUTE strikes it down ((100 + 300) x 2000 / 200 -
// (100 + 100) x 100 / 200 = 3900, far beyond its HP). The map is won as the second turn begins.
// No BP was gained, so the running total is 0 when the penalty screen takes the fallen WEAK's 228
// from it: -228, which the commit writes to the progress as it is (no lower limit).
TEST(MapRuleChapter, APenaltyLargerThanTheTotalLeavesItBelowZero)
{
    RuleChapterFiles files;
    files.map = FieldMapText(9, 3, 12);
    files.weapons = {{.id = "W_RULE_SWORD"}, {.id = "W_RULE_CLEAVER", .power = 2000}};
    ChapterCharacter weak = Fighter("RULE_WEAK", {"W_RULE_SWORD"});
    weak.hp = 100;
    weak.penalty = 228;
    ChapterCharacter brute = Fighter("RULE_BRUTE", {"W_RULE_CLEAVER"});
    brute.strength = 300;
    files.characters = {weak, brute, Fighter("RULE_TARGET", {"W_RULE_SWORD"})};
    files.battleList = BattleList({{"WEAK", "RULE_WEAK", "PLAYER", "PLAYER", {}, 12, "RIGHT"},
                                   {"OTHER", "RULE_TARGET", "PLAYER", "PLAYER", {}, 0, "RIGHT"},
                                   {"BRUTE", "RULE_BRUTE", "ENEMY", "BATTERY", {}, 13}},
                                  "", "<phase cond=\"GT\" turn=\"2\"/>");
    const auto folder = MakeRuleChapter("penalty_below_zero", files);
    if (!folder.Made())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    int mapTotal = 1, stored = 1;
    bool weakFell = false;
    play.watch = [&](CGameMain&, CSlgWorld& world, int) {
        const CMapUnit* w = world.FindUnit(ChapterUnitId(world, "WEAK"));
        weakFell = weakFell || (w && !w->IsAlive());
        mapTotal = world.BpTotal();
    };
    play.until = [&](CGameMain& root, CSlgWorld* world, int) {
        if (world)
            return false;
        stored = root.Progress().Summary().ints[CProgressSummary::kBp];
        return true;
    };
    const int frames = play.Run(folder.Path());
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    EXPECT_TRUE(weakFell);
    EXPECT_EQ(mapTotal, -228);
    EXPECT_EQ(stored, -228);
}

} // namespace
} // namespace VDR::test
