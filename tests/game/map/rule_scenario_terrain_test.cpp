// Terrain played through the map's own states: cells that heal or harm the unit on them at
// the start of its side's phases, and heights and walls between an attacker and its target,
// worked out by hand from the phase-start upkeep, the reach flood and the hit rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "rule_scenario.h"

namespace VDR::test::terrain_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kE = 11;
constexpr int kP = 1;
constexpr int kP2 = 2;

// A unit U of side on cell 15, whose HP and EN change percentages are hp and en; the other
// side's unit (no strategy) stands far off on 0 or 29, and nobody acts. U has HP 1000 and
// EN 50. The upkeep at the start of each of its side's phases: EN used - 5 (the natural regain,
// not below 0), then HP damage - hp x 1000 / 100 (kept within 0..1000; HP at 0 or less gets 10
// back, so a cell never kills), then EN used - 50 x en / 100 (within 0..50). The map opens
// with the player's phase without a phase change, so the player's first upkeep is at turn 2;
// the enemy's is at turn 1.
struct CellRow {
    const char* name;
    int side;
    int hp;
    int en;
    int damage;  // HP damage at the start
    int enUsed;  // EN used at the start
    // HP and EN used after the first and the second upkeep of its side.
    int hp1;
    int enUsed1;
    int hp2;
    int enUsed2;
};
void PrintTo(const CellRow& row, std::ostream* os) { *os << row.name; }

const CellRow kCellRows[] = {
    // 300 damage less 100 a phase: 200, 100.
    {"PlayerHealed", kPlayer, 10, 0, 300, 0, 800, 0, 900, 0},
    {"EnemyHealed", kEnemy, 10, 0, 300, 0, 800, 0, 900, 0},
    // Healing stops at full HP: 50 - 100 is kept at 0.
    {"HealedToFull", kPlayer, 10, 0, 50, 0, 1000, 0, 1000, 0},
    // 100 damage a phase.
    {"PlayerHarmed", kPlayer, -10, 0, 0, 0, 900, 0, 800, 0},
    {"EnemyHarmed", kEnemy, -10, 0, 0, 0, 900, 0, 800, 0},
    // 500 damage on 200 HP: 0 HP, then 10 back; the next phase the same again.
    {"HarmLeavesTen", kPlayer, -50, 0, 800, 0, 10, 0, 10, 0},
    // EN: 40 used - 5 - 10 = 25, then 10.
    {"EnGiven", kPlayer, 0, 20, 0, 40, 1000, 25, 1000, 10},
    // EN: 0 used (the regain has nothing to give) + 10 = 10, then 10 - 5 + 10 = 15.
    {"EnDrained", kEnemy, 0, -20, 0, 0, 1000, 10, 1000, 15},
    // Both at once on a plain cell: only the natural regain, 30 - 5 = 25, then 20.
    {"PlainCell", kPlayer, 0, 0, 200, 30, 800, 25, 800, 20},
};

class RuleScenarioCell : public ::testing::TestWithParam<CellRow> {};

TEST_P(RuleScenarioCell, EachPhaseStartOfItsSide)
{
    const CellRow& r = GetParam();
    constexpr int kU = 5;
    CRuleScenario play(10, 3);
    CMapTerrain& t = play.world.GetCell(15)->terrain;
    t.hpChange = r.hp;
    t.enChange = r.en;
    CMapUnit* u = play.Add({kU, r.side, 15, ai_type::NO});
    u->status.used[CBattleValues::kHp] = r.damage;
    u->status.used[CBattleValues::kEn] = r.enUsed;
    if (r.side == kPlayer)
        play.Add({kE, kEnemy, 29, ai_type::NO});
    else
        play.Add({kP, kPlayer, 0, ai_type::NO});
    play.Start();
    // Its side's first and second upkeep, and the other side's phase between them.
    const int firstTurn = r.side == kPlayer ? 2 : 1;
    const int other = r.side == kPlayer ? kEnemy : kPlayer;
    ASSERT_TRUE(play.PlayToPhase(r.side, firstTurn));
    EXPECT_EQ(u->status.GetHp(), r.hp1);
    EXPECT_EQ(u->status.used[CBattleValues::kEn], r.enUsed1);
    // The other side's phase start leaves it as it is.
    ASSERT_TRUE(play.PlayToPhase(other, r.side == kPlayer ? firstTurn : firstTurn + 1));
    EXPECT_EQ(u->status.GetHp(), r.hp1);
    EXPECT_EQ(u->status.used[CBattleValues::kEn], r.enUsed1);
    ASSERT_TRUE(play.PlayToPhase(r.side, firstTurn + 1));
    EXPECT_EQ(u->status.GetHp(), r.hp2);
    EXPECT_EQ(u->status.used[CBattleValues::kEn], r.enUsed2);
}

INSTANTIATE_TEST_SUITE_P(HealAndHarm, RuleScenarioCell, ::testing::ValuesIn(kCellRows),
                         [](const ::testing::TestParamInfo<CellRow>& info) { return std::string(info.param.name); });

// E (enemy, BATTERY: it never moves) on 14 and P (player, no strategy) on 13 or 12, with the
// heights of cells 12, 13 and 14, P's quickness, and E's sword's height reach and range. The
// reach flood from E refuses a cell higher than the reach above E and passes over, without
// stopping there, a cell lower than the reach below it. The hit rate: 140 + 3 x (height
// difference - distance + 3) - P's quickness, the height difference negative when E stands
// lower than P.
struct HeightRow {
    const char* name;
    int height12;
    int height13;
    int height14;
    int quick;
    int reach;
    int rangeMax;
    int pCell;
    bool p2On13;  // a second player (HP 1000) on 13, P (HP 500) on 12
    int struck;   // the unit E strikes, or -1 (no attack)
    bool hits;
};
void PrintTo(const HeightRow& row, std::ostream* os) { *os << row.name; }

const HeightRow kHeightRows[] = {
    // Level, quickness 148: 146 - 148 < 0, rate 0: the strike always misses.
    {"LevelTooQuick", 0, 0, 0, 148, 40, 1, 13, false, kP, false},
    // The attacker 34 above its target: 140 + 3 x 36 - 148 = 100, a sure hit. Striking 34
    // uphill the difference counts against it: 140 + 3 x (-34 - 1 + 3) - 148 < 0, a sure miss.
    {"TargetBelow", 0, 0, 34, 148, 40, 1, 13, false, kP, true},
    {"TargetAbove", 0, 34, 0, 148, 40, 1, 13, false, kP, false},
    // A reach of 3: 3 higher is struck (rate 140 + 3 x (-3 - 1 + 3) = 137), 4 higher or
    // lower is not.
    {"AtTheReach", 0, 3, 0, 0, 3, 1, 13, false, kP, true},
    {"AboveTheReach", 0, 4, 0, 0, 3, 1, 13, false, -1, false},
    {"BelowTheReach", 0, 0, 4, 0, 3, 1, 13, false, -1, false},
    // Range 2 to P on 12: over level ground it is reached (rate 140 + 3 = 143).
    {"TwoCellsAway", 0, 0, 0, 0, 3, 2, 12, false, kP, true},
    // A wall: 13 ten higher stops the flood there; 12 has no other way within 2.
    {"BehindAWall", 0, 10, 0, 0, 3, 2, 12, false, -1, false},
    // A ditch: 13 ten lower is passed over, and 12 is reached at 2.
    {"BeyondADitch", 0, -10, 0, 0, 3, 2, 12, false, kP, true},
    // A unit of the other side on 13 costs one more step to pass: 12 lies 3 away, out of the
    // range 2, so E strikes the one on 13 although P on 12 has less HP.
    {"BehindAFoe", 0, 0, 0, 0, 3, 2, 12, true, kP2, true},
};

class RuleScenarioHeight : public ::testing::TestWithParam<HeightRow> {};

TEST_P(RuleScenarioHeight, WhetherItReachesAndHits)
{
    const HeightRow& r = GetParam();
    CRuleScenario play(10, 3);
    play.world.GetCell(12)->terrain.height = r.height12;
    play.world.GetCell(13)->terrain.height = r.height13;
    play.world.GetCell(14)->terrain.height = r.height14;
    CMapUnit* p = play.Add({kP, kPlayer, r.pCell, ai_type::NO, {}, r.p2On13 ? 500 : 1000});
    p->status.battle[CBattleValues::kQuick] = r.quick;
    if (r.p2On13)
        play.Add({kP2, kPlayer, 13, ai_type::NO});
    play.Add({kE, kEnemy, 14, ai_type::BATTERY, {}, 1000, r.rangeMax});
    play.world.FindWeapon(1000 + kE)->definition.height = r.reach;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const CBattleRecord& rec = *play.world.battleRecord;
    if (r.struck < 0) {
        EXPECT_EQ(rec.sides[CBattleRecord::kAttacker].unit, nullptr);
        return;
    }
    ASSERT_EQ(rec.sides[CBattleRecord::kAttacker].unit, play.world.FindUnit(kE));
    EXPECT_EQ(rec.sides[CBattleRecord::kDefender].unit, play.world.FindUnit(r.struck));
    EXPECT_EQ(rec.sides[CBattleRecord::kDefender].result.code, r.hits ? battle_result::kHit : battle_result::kMissed);
    const int lost = play.Phase(kEnemy, 1)->hps.at(r.struck) - play.Phase(kPlayer, 2)->hps.at(r.struck);
    EXPECT_EQ(lost > 0, r.hits);
}

INSTANTIATE_TEST_SUITE_P(Heights, RuleScenarioHeight, ::testing::ValuesIn(kHeightRows),
                         [](const ::testing::TestParamInfo<HeightRow>& info) { return std::string(info.param.name); });

// The target's cell corrections: E (BATTERY) on 14 strikes P on 13, whose cell has the hit
// correction h and the defence correction d. The hit rate adds h unless the target has
// LAND_IGNORE; the damage loses d per cent unless the attacker has it.
TEST(RuleScenarioCellCorrections, WhoseLandIgnoreCounts)
{
    struct Case {
        const char* name;
        int hit;
        int defence;
        bool pIgnores;
        bool eIgnores;
        std::vector<int> lost;
    };
    const Case cases[] = {
        // 146 - 148 < 0: a sure miss.
        {"hit correction", -148, 0, false, false, {0}},
        // The target's LAND_IGNORE drops it: 146, a sure hit of 150 (187).
        {"the target ignores it", -148, 0, true, false, {150, 187}},
        // The attacker's does not count for the hit.
        {"the attacker's does not", -148, 0, false, true, {0}},
        // Defence 50: 75 (93), and the target's LAND_IGNORE does not count for the damage.
        {"defence correction", 0, 50, true, false, {75, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleScenario play(10, 3);
        CMapTerrain& t = play.world.GetCell(13)->terrain;
        t.hitCorrection = c.hit;
        t.defenceCorrection = c.defence;
        CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
        CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::BATTERY});
        if (c.pIgnores)
            GiveSkill(p, skill::LAND_IGNORE, 1);
        if (c.eIgnores)
            GiveSkill(e, skill::LAND_IGNORE, 1);
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        const int lost = play.Phase(kEnemy, 1)->hps.at(kP) - play.Phase(kPlayer, 2)->hps.at(kP);
        EXPECT_NE(std::find(c.lost.begin(), c.lost.end(), lost), c.lost.end()) << "P lost " << lost;
    }
}

} // namespace
} // namespace VDR::test::terrain_scenario
