// Weapon kinds, their costs and critical corrections played through the map's own states: an
// enemy that never moves strikes a player beside it in each of its phases, and the table says
// what the player lost and what the strike cost, worked out by hand from the weapon rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "rule_scenario.h"

namespace VDR::test::weapon_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

// E (enemy, BATTERY: it never moves) on 14 strikes P (player, no strategy: it never acts nor
// answers) on 13. Both: HP 1000, EN 50, morale 100, every other value 0 unless a row says so.
// E is unit 11, personality VERYSTRONG (11 mod 4 = 3): a hit raises its morale by 2; P is
// unit 1, NORMAL: being hit raises its morale by 1.
constexpr int kE = 11;
constexpr int kP = 1;

// E's one weapon (instance 1011) of kind, power 300, range 1, made again as the class of its kind.
CWeapon* ArmWith(CRuleScenario& play, int unitId, int kind)
{
    const int id = 1000 + unitId;
    CWeapon* sword = play.world.FindWeapon(id);
    auto w = CreateWeapon(kind);
    w->definition = sword->definition;
    w->definition.kind = kind;
    CWeapon* raw = w.get();
    play.world.AddWeapon(id, std::move(w));
    return raw;
}

// The hit rate of every strike here: 140 + 3 x (0 - 1 + 3) = 146, above any roll of 1..100.
// Damage: (morale + attack value) x 300 / 200 against no defence; a critical is x 125 / 100.
// E's morale is 100 at its first strike and 102 at its second (its first hit raised it).
// The critical rate of an enemy is (weapon correction + its skill - P's skill) / 4, at least 1:
// with nothing added 1, so a critical may or may not come; 100 or more makes it sure.
struct WeaponRow {
    const char* name;
    int kind;
    int strength = 0;  // E's
    int magic = 0;     // E's
    int skill = 0;     // E's
    int criticalCorrection = 0;
    int ammunition = 0;  // 0: none; else the weapon starts full
    int enCost = 0;
    int moraleNeed = 0;
    int pTough = 0;  // P's toughness, its defence figure
    // P's HP lost in E's first and second phase (any of the list), E's EN used and morale
    // after each.
    std::vector<int> lost1;
    std::vector<int> lost2;
    int enUsed1 = 0;
    int enUsed2 = 0;
    int morale1 = 102;
    int morale2 = 104;
};
void PrintTo(const WeaponRow& row, std::ostream* os) { *os << row.name; }

const std::vector<int> kPlain1{150, 187};  // (100 + 0) x 300 / 200; critical 18750 / 100
const std::vector<int> kPlain2{153, 191};  // (102 + 0) x 300 / 200; critical 19125 / 100
const std::vector<int> kNone{0};

const WeaponRow kWeaponRows[] = {
    // A FIGHT weapon adds the strength: (100 + 100) x 300 / 200 = 300, then (102 + 100) x 1.5
    // = 303; critical 375 and 378.
    {.name = "FightAddsStrength", .kind = weapon_kind::FIGHT, .strength = 100, .lost1 = {300, 375}, .lost2 = {303, 378}},
    {.name = "FightIgnoresMagic", .kind = weapon_kind::FIGHT, .magic = 100, .lost1 = kPlain1, .lost2 = kPlain2},
    // A MAGIC weapon adds the magic instead, and not the strength.
    {.name = "MagicAddsMagic", .kind = weapon_kind::MAGIC, .magic = 100, .lost1 = {300, 375}, .lost2 = {303, 378}},
    {.name = "MagicIgnoresStrength", .kind = weapon_kind::MAGIC, .strength = 100, .lost1 = kPlain1, .lost2 = kPlain2},
    {.name = "MagicCondAddsMagic", .kind = weapon_kind::MAGIC_COND, .magic = 100, .lost1 = {300, 375}, .lost2 = {303, 378}},
    {.name = "FightCondAddsStrength", .kind = weapon_kind::FIGHT_COND, .strength = 100, .lost1 = {300, 375}, .lost2 = {303, 378}},
    // Critical corrections: 400 / 4 = 100, a sure critical; 300 + E's skill 100 the same.
    {.name = "CorrectionMakesTheCriticalSure", .kind = weapon_kind::FIGHT, .criticalCorrection = 400, .lost1 = {187},
     .lost2 = {191}},
    {.name = "SkillAddsToTheCorrection", .kind = weapon_kind::FIGHT, .skill = 100, .criticalCorrection = 300,
     .lost1 = {187}, .lost2 = {191}},
    // Ammunition: one shot, then the weapon cannot be used and E does nothing.
    {.name = "OneShot", .kind = weapon_kind::FIGHT, .ammunition = 1, .lost1 = kPlain1, .lost2 = kNone, .morale2 = 102},
    {.name = "TwoShots", .kind = weapon_kind::FIGHT, .ammunition = 2, .lost1 = kPlain1, .lost2 = kPlain2},
    // EN: a use costs 30 of E's 50; E's next phase start gives 5 back (25 used, 25 left), too
    // little for a second use.
    {.name = "EnForOneUse", .kind = weapon_kind::FIGHT, .enCost = 30, .lost1 = kPlain1, .lost2 = kNone, .enUsed1 = 30,
     .enUsed2 = 25, .morale2 = 102},
    // A cost of 20: 20 used, 15 after the 5 given back (35 left), then 35.
    {.name = "EnForTwoUses", .kind = weapon_kind::FIGHT, .enCost = 20, .lost1 = kPlain1, .lost2 = kPlain2, .enUsed1 = 20,
     .enUsed2 = 35},
    // A cost of all its 50: 50 left is enough; 45 used after the 5 given back, too little.
    {.name = "EnAtTheCost", .kind = weapon_kind::FIGHT, .enCost = 50, .lost1 = kPlain1, .lost2 = kNone, .enUsed1 = 50,
     .enUsed2 = 45, .morale2 = 102},
    // A hit does at least 10: P's toughness 300 takes (100 + 0) x 300 / 200 = 150 off E's 150,
    // then off 153, leaving 0 and 3 (a critical of either no more).
    {.name = "TheLeastDamage", .kind = weapon_kind::FIGHT, .pTough = 300, .lost1 = {10}, .lost2 = {10}},
    // Morale: a need of 101 is above E's 100, so it never strikes; a need of 100 is met.
    {.name = "MoraleBelowTheNeed", .kind = weapon_kind::FIGHT, .moraleNeed = 101, .lost1 = kNone, .lost2 = kNone,
     .morale1 = 100, .morale2 = 100},
    {.name = "MoraleAtTheNeed", .kind = weapon_kind::FIGHT, .moraleNeed = 100, .lost1 = kPlain1, .lost2 = kPlain2},
};

class RuleScenarioWeapon : public ::testing::TestWithParam<WeaponRow> {};

TEST_P(RuleScenarioWeapon, WhatEachStrikeTakesAndCosts)
{
    const WeaponRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
    p->status.battle[CBattleValues::kTough] = r.pTough;
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::BATTERY});
    e->status.fund[CFundValues::kStrength] = r.strength;
    e->status.fund[CFundValues::kMagic] = r.magic;
    e->status.fund[CFundValues::kSkill] = r.skill;
    CWeapon* w = ArmWith(play, kE, r.kind);
    w->definition.criticalCorrection = r.criticalCorrection;
    w->definition.ammunition = r.ammunition;
    w->currentAmmo = r.ammunition;
    w->definition.enCost = r.enCost;
    w->definition.moraleNeed = r.moraleNeed;
    play.Start();
    struct Expect {
        int turn;
        const std::vector<int>& lost;
        int enUsed;
        int morale;
    };
    for (const Expect& x : {Expect{1, r.lost1, r.enUsed1, r.morale1}, Expect{2, r.lost2, r.enUsed2, r.morale2}}) {
        SCOPED_TRACE(x.turn);
        ASSERT_TRUE(play.PlayToPhase(kPlayer, x.turn + 1));
        const int lost = play.Phase(kEnemy, x.turn)->hps.at(kP) - play.Phase(kPlayer, x.turn + 1)->hps.at(kP);
        EXPECT_NE(std::find(x.lost.begin(), x.lost.end(), lost), x.lost.end()) << "P lost " << lost;
        EXPECT_EQ(e->status.used[CBattleValues::kEn], x.enUsed);
        EXPECT_EQ(e->status.morale, x.morale);
        EXPECT_EQ(play.world.FindUnit(kE)->placement.cell, 14);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuleScenarioWeapon, ::testing::ValuesIn(kWeaponRows),
                         [](const ::testing::TestParamInfo<WeaponRow>& info) { return std::string(info.param.name); });

// A player's critical rate is not divided: a correction of 100 alone makes it sure. P (a
// player under the computer, NORMAL) strikes E (no strategy) beside it in the player's phase:
// 150 x 125 / 100 = 187. The same correction for an enemy gives 25 and is covered above.
TEST(RuleScenarioWeaponCritical, APlayersCorrectionIsNotDivided)
{
    CRuleScenario play(10, 3);
    play.Add({kP, kPlayer, 13, ai_type::NORMAL});
    play.Add({kE, kEnemy, 14, ai_type::NO});
    play.world.FindWeapon(1000 + kP)->definition.criticalCorrection = 100;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    EXPECT_EQ(play.Phase(kPlayer, 1)->hps.at(kE) - play.Phase(kEnemy, 1)->hps.at(kE), 187);
}

// Outside its core range a weapon strikes with half its power: E's sword reaches 1 to 2 cells,
// its core range 1 only (or all of it), and P stands two cells off on 12. The rate, 140 + 3 x
// (0 - 2 + 3) = 143, always hits; the strike does (100 + 0) x 150 / 200 = 75 (93 as a critical),
// or with the whole range its core (100 + 0) x 300 / 200 = 150 (187).
TEST(RuleScenarioWeaponRange, HalfPowerOutsideTheCoreRange)
{
    struct Row {
        int coreMax;
        std::vector<int> lost;
    };
    for (const Row& r : {Row{1, {75, 93}}, Row{2, {150, 187}}}) {
        SCOPED_TRACE(r.coreMax);
        CRuleScenario play(10, 3);
        play.Add({kP, kPlayer, 12, ai_type::NO});
        play.Add({kE, kEnemy, 14, ai_type::BATTERY, {}, 1000, 2});
        play.world.FindWeapon(1000 + kE)->definition.coreRangeMax = r.coreMax;
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        const int lost = play.Phase(kEnemy, 1)->hps.at(kP) - play.Phase(kPlayer, 2)->hps.at(kP);
        EXPECT_NE(std::find(r.lost.begin(), r.lost.end(), lost), r.lost.end()) << "P lost " << lost;
    }
}

// The critical roll against the rate: the rolls are scripted, the hit's first (1, a hit) and
// the critical's second (61). A player's correction of 100 stays 100: a critical, 187. An
// enemy's 200 is divided by 4 to 50: no critical, 150.
TEST(RuleScenarioWeaponCritical, TheRollAgainstTheDividedRate)
{
    struct Row {
        const char* name;
        bool playerStrikes;
        int correction;
        int lost;
    };
    for (const Row& r : {Row{"Player", true, 100, 187}, Row{"Enemy", false, 200, 150}}) {
        SCOPED_TRACE(r.name);
        CRuleScenario play(10, 3);
        play.Add({kP, kPlayer, 13, r.playerStrikes ? ai_type::NORMAL : ai_type::NO});
        play.Add({kE, kEnemy, 14, r.playerStrikes ? ai_type::NO : ai_type::BATTERY});
        const int striker = r.playerStrikes ? kP : kE;
        const int struck = r.playerStrikes ? kE : kP;
        play.world.FindWeapon(1000 + striker)->definition.criticalCorrection = r.correction;
        play.Start();
        play.ScriptRolls({0, 60});
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        const int side = r.playerStrikes ? kPlayer : kEnemy;
        const int next = r.playerStrikes ? kEnemy : kPlayer;
        const int nextTurn = r.playerStrikes ? 1 : 2;
        EXPECT_EQ(play.Phase(side, 1)->hps.at(struck) - play.Phase(next, nextTurn)->hps.at(struck), r.lost);
    }
}

// A condition weapon's hit on P, read at the start of the player's phases 2 and 3 (after E's
// first and second strike). A counter's hit sets it to 3 x value unless it is above 0 already;
// every phase change counts every counter down by one, and the change from the enemy's phase
// to the player's passes the empty neutral phase, so two. The unable-to-act counter loses 3 more
// when the attack that set it has been applied.
struct ConditionRow {
    const char* name;
    int target;  // the condition target: 0..4 a counter, 5 EN, 6 morale
    int value;
    int guard;   // 0 none, 1 FAITH flag, 2 carries item 17, 3 skill COND_IGNORE
    int after1;  // the counter, EN used or morale after E's first strike
    int after2;  // after its second
};
void PrintTo(const ConditionRow& row, std::ostream* os) { *os << row.name; }

constexpr int kGuardNone = 0;
constexpr int kGuardFaith = 1;
constexpr int kGuardItem = 2;
constexpr int kGuardSkill = 3;
constexpr int kTargetEn = 5;
constexpr int kTargetMental = 6;

const ConditionRow kConditionRows[] = {
    // 6, less 3 once applied = 3, less 2 = 1; at the enemy's phase 0, so the second strike sets
    // it again: 1.
    {"Action", status_counter::kAction, 2, kGuardNone, 1, 1},
    // 6, less 2 = 4; at the enemy's phase 3, still above 0, so the second strike leaves it: 1.
    {"Move", status_counter::kMove, 2, kGuardNone, 4, 1},
    {"Defence", status_counter::kDefence, 2, kGuardNone, 4, 1},
    {"Hit", status_counter::kHit, 2, kGuardNone, 4, 1},
    {"Avoid", status_counter::kAvoid, 2, kGuardNone, 4, 1},
    // EN used + 20, then 5 given back at P's phase start: 15; then 35, 30.
    {"En", kTargetEn, 20, kGuardNone, 15, 30},
    // Morale 100 - 20 + 1 (hit) = 81; then 62.
    {"Mental", kTargetMental, -20, kGuardNone, 81, 62},
    // FAITH keeps the first off and ends at P's next phase start: the second sets 6, less 2.
    {"FaithKeepsOneOff", status_counter::kMove, 2, kGuardFaith, 0, 4},
    // The item and the skill keep every one off.
    {"ItemKeepsThemOff", status_counter::kMove, 2, kGuardItem, 0, 0},
    {"SkillKeepsThemOff", status_counter::kMove, 2, kGuardSkill, 0, 0},
    {"ItemKeepsTheMoraleLossOff", kTargetMental, -20, kGuardItem, 101, 102},
};

class RuleScenarioConditionWeapon : public ::testing::TestWithParam<ConditionRow> {};

TEST_P(RuleScenarioConditionWeapon, WhatItsHitsLeave)
{
    const ConditionRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
    play.Add({kE, kEnemy, 14, ai_type::BATTERY});
    CWeapon* w = ArmWith(play, kE, weapon_kind::FIGHT_COND);
    w->definition.conditionTarget = r.target;
    w->definition.conditionValue = r.value;
    if (r.guard == kGuardFaith)
        p->status.effectFlags[CMapUnitStatus::kFlagFaith] = 1;
    if (r.guard == kGuardItem)
        p->status.AppendItem(17, 0);
    if (r.guard == kGuardSkill)
        p->status.skills.emplace_back(skill::COND_IGNORE, 1);
    auto read = [&] {
        if (r.target == kTargetEn)
            return p->status.used[CBattleValues::kEn];
        if (r.target == kTargetMental)
            return p->status.morale;
        return p->status.counters[r.target];
    };
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    EXPECT_EQ(read(), r.after1);
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
    EXPECT_EQ(read(), r.after2);
    // Each strike did its damage as well.
    EXPECT_LT(play.Phase(kPlayer, 3)->hps.at(kP), play.Phase(kEnemy, 2)->hps.at(kP));
}

INSTANTIATE_TEST_SUITE_P(Targets, RuleScenarioConditionWeapon, ::testing::ValuesIn(kConditionRows),
                         [](const ::testing::TestParamInfo<ConditionRow>& info) { return std::string(info.param.name); });

// A collaboration weapon: E (BATTERY) on 14 strikes P on 13 with a FIGHT_COLLAB weapon made
// with its partner E2 (enemy, no strategy), both linked to each other. It needs the partner
// on one of the nine cells around E and able to use the weapon itself (EN at least its cost of
// 10); one use takes its EN cost from E and from the partner's own instance. The target's
// damage-reducing skills do not act on it, and no support defence is offered against it.
struct CollabRow {
    const char* name;
    int partnerCell;
    int partnerEn;
    bool barrier;   // P has MEKA_BARRIAR (800 off an ordinary strike)
    bool defender;  // a player with a support defence stands beside P, on 12
    bool used;
};
void PrintTo(const CollabRow& row, std::ostream* os) { *os << row.name; }

const CollabRow kCollabRows[] = {
    {"PartnerBeside", 24, 50, false, false, true},
    {"PartnerAcrossTheCorner", 25, 50, false, false, true},
    {"PartnerTooFar", 26, 50, false, false, false},
    {"PartnerWithoutTheEn", 24, 5, false, false, false},
    {"NoReductionActs", 24, 50, true, false, true},
    {"NoSupportDefence", 24, 50, false, true, true},
};

class RuleScenarioCollabWeapon : public ::testing::TestWithParam<CollabRow> {};

TEST_P(RuleScenarioCollabWeapon, WithItsPartner)
{
    constexpr int kE2 = 12;
    constexpr int kD = 2;
    constexpr int kCollabDefinition = 500;
    const CollabRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
    if (r.barrier)
        GiveSkill(p, skill::MEKA_BARRIAR, 1);
    CMapUnit* d = nullptr;
    if (r.defender) {
        d = play.Add({kD, kPlayer, 12, ai_type::NO});
        GiveSkill(d, skill::BACKUPDEFENCE, 1);
        d->PhaseStartUpkeep(&play.world, true, false);
    }
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::BATTERY});
    CMapUnit* e2 = play.Add({kE2, kEnemy, r.partnerCell, ai_type::NO});
    e2->status.battle[CBattleValues::kEn] = r.partnerEn;
    for (auto [unit, partner] : {std::pair{e, e2}, std::pair{e2, e}}) {
        auto* w = static_cast<CCollabWeapon*>(ArmWith(play, unit->id, weapon_kind::FIGHT_COLLAB));
        w->definitionId = kCollabDefinition;
        w->definition.enCost = 10;
        w->definition.partners = {{partner->status.id, kCollabDefinition}};
        w->partners = {partner->id};
        w->ready = true;
    }
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const int lost = play.Phase(kEnemy, 1)->hps.at(kP) - play.Phase(kPlayer, 2)->hps.at(kP);
    const std::vector<int> expected = r.used ? kPlain1 : kNone;
    EXPECT_NE(std::find(expected.begin(), expected.end(), lost), expected.end()) << "P lost " << lost;
    EXPECT_EQ(e->status.used[CBattleValues::kEn], r.used ? 10 : 0);
    EXPECT_EQ(e2->status.used[CBattleValues::kEn], r.used ? 10 : 0);
    if (d) {
        EXPECT_EQ(play.world.battleRecord->sides[CBattleRecord::kDefenceSupporter].unit, nullptr);
        EXPECT_EQ(play.Phase(kPlayer, 2)->hps.at(kD), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Partners, RuleScenarioCollabWeapon, ::testing::ValuesIn(kCollabRows),
                         [](const ::testing::TestParamInfo<CollabRow>& info) { return std::string(info.param.name); });

// In another side's phase the collaboration weapon cannot be used: P (a player under the
// computer, NORMAL) strikes E beside it, and E, whose only weapon it is, cannot answer.
TEST(RuleScenarioCollabWeaponAnswer, NotInTheOtherSidesPhase)
{
    constexpr int kE2 = 12;
    CRuleScenario play(10, 3);
    play.Add({kP, kPlayer, 13, ai_type::NORMAL});
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::NO});
    CMapUnit* e2 = play.Add({kE2, kEnemy, 24, ai_type::NO});
    for (auto [unit, partner] : {std::pair{e, e2}, std::pair{e2, e}}) {
        auto* w = static_cast<CCollabWeapon*>(ArmWith(play, unit->id, weapon_kind::FIGHT_COLLAB));
        w->definitionId = 500;
        w->definition.partners = {{partner->status.id, 500}};
        w->partners = {partner->id};
        w->ready = true;
    }
    play.world.FindUnit(kE)->SetAi(CreateAiForSide(ai_type::NORMAL, {}, kEnemy));
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    EXPECT_LT(play.Phase(kEnemy, 1)->hps.at(kE), 1000);
    EXPECT_EQ(play.Phase(kEnemy, 1)->hps.at(kP), 1000);
}

} // namespace
} // namespace VDR::test::weapon_scenario
