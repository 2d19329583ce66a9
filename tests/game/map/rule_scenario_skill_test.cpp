// Skills played through the map's own states: in the enemy's phase E walks up to P and strikes,
// P answers, and a skill of either changes the damage or the morale that follow; and the skills
// that act at the start of their holder's side's phases. Values worked out by hand from each
// skill's rule and the battle figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/map/rules/skill_hooks.h"
#include "rule_scenario.h"

namespace VDR::test::skill_scenario {
namespace {

using namespace VDR::test;
using scenario_units::kEnemy;
using scenario_units::kPlayer;
using scenario_units::kP;
using scenario_units::kE;

// The skill registry as the game's start-up makes it, and a factory handing it to every
// strategy (the phase-start upkeep asks it).
struct Skills {
    Skills()
    {
        registry.Load("");
        registry.SetUnitHooks(&SkillUnitHooks());
    }
    CAbilityRegistry registry;
    CAiFactory factory{AiRegistries{&registry, nullptr}};
};

// P (player, BATTERY: never moves, answers with its sword) on 12, E (enemy, NORMAL) on 15. In the
// enemy's phase E walks to 13, the one free cell beside P it reaches, and strikes; P answers.
// Values 0 but HP 1000, EN 50, move 3, jump 2, morale 100 unless a row says so; swords of power
// 300. Without skills: E's strike (100 + 0) x 300 / 200 = 150, a critical x 125 / 100 = 187;
// P's answer the same (morale changes come after the exchange). Both hit (146).
// Morale afterwards: E (VERYSTRONG) +2 for its hit and +2 for being hit: 104; P (NORMAL) +1 for
// being hit, nothing for its hit: 101.
struct ExchangeRow {
    const char* name;
    int holder;  // kP or kE
    int skill;   // -1 none
    int eMorale = 100;
    int pMorale = 100;
    int pQuick = 0;
    int pCellDefence = 0;
    bool magicSword = false;  // E's sword has the m attribute
    std::vector<int> pLost = {150, 187};
    std::vector<int> eLost = {150, 187};
    int eMoraleAfter = -1;  // -1: not checked
    int pMoraleAfter = -1;
};
void PrintTo(const ExchangeRow& row, std::ostream* os) { *os << row.name; }

const ExchangeRow kExchangeRows[] = {
    {.name = "NoSkill", .holder = kE, .skill = -1, .eMoraleAfter = 104, .pMoraleAfter = 101},
    // ATTACKER needs morale 130: at 100 nothing; at 130 E strikes 130 x 1.5 = 195, + 195 / 5 =
    // 234, a critical 292.
    {.name = "AttackerBelowItsMorale", .holder = kE, .skill = skill::ATTACKER, .eMoraleAfter = 104},
    {.name = "Attacker", .holder = kE, .skill = skill::ATTACKER, .eMorale = 130, .pLost = {234, 292},
     .eMoraleAfter = 134},
    // DEMON at 130: 195 + 195 / 4 = 243, a critical 303.
    {.name = "Demon", .holder = kE, .skill = skill::DEMON, .eMorale = 130, .pLost = {243, 303}},
    // SUPERPOWER at 120: (120 + 30) x 1.5 = 225, a critical 281.
    {.name = "SuperPower", .holder = kE, .skill = skill::SUPERPOWER, .eMorale = 120, .pLost = {225, 281}},
    // GUARD on P at 130: 150 - 150 / 5 = 120, a critical 150; P's answer at 130 is 195 (243).
    {.name = "Guard", .holder = kP, .skill = skill::GUARD, .pMorale = 130, .pLost = {120, 150}, .eLost = {195, 243}},
    // REVENGE on P: its answer 150 + 150 / 5 = 180, a critical 225.
    {.name = "Revenge", .holder = kP, .skill = skill::REVENGE, .eLost = {180, 225}},
    // DEKA on E: its strike x 11 / 10 = 165 (206); struck, it takes x 9 / 10: 135 (168).
    {.name = "Deka", .holder = kE, .skill = skill::DEKA, .pLost = {165, 206}, .eLost = {135, 168}},
    // P's cell takes 50 % off the damage: 75 (93); LAND_IGNORE on E ignores it.
    {.name = "CellDefence", .holder = kE, .skill = -1, .pCellDefence = 50, .pLost = {75, 93}},
    {.name = "LandIgnore", .holder = kE, .skill = skill::LAND_IGNORE, .pCellDefence = 50},
    // Barriers on P (EN 50): MEKA_BARRIAR takes 800 off, GORVANE (morale 100) 4000 off a damage
    // of at most 4000, TWELVECROSS 5000: below 10 after a reduction is 0.
    {.name = "MekaBarriar", .holder = kP, .skill = skill::MEKA_BARRIAR, .pLost = {0}},
    {.name = "Gorvane", .holder = kP, .skill = skill::GORVANE, .pLost = {0}},
    {.name = "TwelveCross", .holder = kP, .skill = skill::TWELVECROSS, .pLost = {0}},
    // MAGICBARRIER_A acts against a weapon with the m attribute only.
    {.name = "MagicBarrierAPlainSword", .holder = kP, .skill = skill::MAGICBARRIER_A},
    {.name = "MagicBarrierA", .holder = kP, .skill = skill::MAGICBARRIER_A, .magicSword = true, .pLost = {0}},
    // BREAKLINE on E at 130 against P's quickness 56: 146 - 56 + 10 = 100, a sure hit of 195
    // (243).
    {.name = "BreakLine", .holder = kE, .skill = skill::BREAKLINE, .eMorale = 130, .pQuick = 56, .pLost = {195, 243}},
    // IKIYOYO: a hit gives its holder 1 more morale; AGAINST: being hit gives 2 more.
    {.name = "Ikiyoyo", .holder = kE, .skill = skill::IKIYOYO, .eMoraleAfter = 105, .pMoraleAfter = 101},
    {.name = "Against", .holder = kP, .skill = skill::AGAINST, .eMoraleAfter = 104, .pMoraleAfter = 103},
};

class RuleScenarioSkill : public ::testing::TestWithParam<ExchangeRow> {};

TEST_P(RuleScenarioSkill, WhatTheExchangeDoes)
{
    const ExchangeRow& r = GetParam();
    Skills skills;
    CRuleScenario play(10, 3);
    play.world.GetCell(12)->terrain.defenceCorrection = r.pCellDefence;
    CMapUnit* p = play.Add({kP, kPlayer, 12, ai_type::BATTERY});
    CMapUnit* e = play.Add({kE, kEnemy, 15, ai_type::NORMAL});
    p->SetAi(skills.factory.CreateAi(ai_type::BATTERY, {}));
    e->SetAi(skills.factory.CreateAi(ai_type::NORMAL, {}));
    p->status.morale = r.pMorale;
    e->status.morale = r.eMorale;
    p->status.battle[CBattleValues::kQuick] = r.pQuick;
    play.world.FindWeapon(1000 + kE)->definition.m = r.magicSword;
    if (r.skill >= 0)
        GiveSkill(r.holder == kP ? p : e, r.skill, 1);
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const ScenarioSnapshot* before = play.Phase(kEnemy, 1);
    const ScenarioSnapshot* after = play.Phase(kPlayer, 2);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->cells.at(kE), 13);
    const int pLost = before->hps.at(kP) - after->hps.at(kP);
    const int eLost = before->hps.at(kE) - after->hps.at(kE);
    EXPECT_NE(std::find(r.pLost.begin(), r.pLost.end(), pLost), r.pLost.end()) << "P lost " << pLost;
    EXPECT_NE(std::find(r.eLost.begin(), r.eLost.end(), eLost), r.eLost.end()) << "E lost " << eLost;
    if (r.eMoraleAfter >= 0) {
        EXPECT_EQ(e->status.morale, r.eMoraleAfter);
    }
    if (r.pMoraleAfter >= 0) {
        EXPECT_EQ(p->status.morale, r.pMoraleAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Exchange, RuleScenarioSkill, ::testing::ValuesIn(kExchangeRows), RowName());

// The skills of the phase-start upkeep: P (player, no strategy) on a plain cell, E (no strategy)
// far off; nobody fights. P: HP 1000 with 500 damage, EN 100 with 60 used, SP 50 with 30 used,
// morale 100 unless a row says so. Read at the player's second phase, its first upkeep. The
// natural regain gives 5 EN back unless an EN skill or CHALICE_CONECT acts.
struct UpkeepRow {
    const char* name;
    std::vector<int> skills;
    int morale;
    int hp;      // after the upkeep
    int enUsed;
    int spUsed;
    int moraleAfter;
    bool avoid;  // the AVOID flag
};
void PrintTo(const UpkeepRow& row, std::ostream* os) { *os << row.name; }

const UpkeepRow kUpkeepRows[] = {
    {"None", {}, 100, 500, 55, 30, 100, false},
    // HP_RECOVER S, M, L: 1000 x 1, 2, 3 / 10; only the first of them it has acts.
    {"HpRecoverS", {skill::HP_RECOVER_S}, 100, 600, 55, 30, 100, false},
    {"HpRecoverM", {skill::HP_RECOVER_M}, 100, 700, 55, 30, 100, false},
    {"HpRecoverL", {skill::HP_RECOVER_L}, 100, 800, 55, 30, 100, false},
    {"HpRecoverSBeforeL", {skill::HP_RECOVER_L, skill::HP_RECOVER_S}, 100, 600, 55, 30, 100, false},
    // EN_RECOVER S, M, L: 100 x 1, 2, 3 / 10 in place of the natural 5.
    {"EnRecoverS", {skill::EN_RECOVER_S}, 100, 500, 50, 30, 100, false},
    {"EnRecoverM", {skill::EN_RECOVER_M}, 100, 500, 40, 30, 100, false},
    {"EnRecoverL", {skill::EN_RECOVER_L}, 100, 500, 30, 30, 100, false},
    // FIGHTUP + 2 morale at a phase start; BATTLESPIRIT only on arriving, so nothing here.
    {"FightUp", {skill::FIGHTUP}, 100, 500, 55, 30, 102, false},
    {"BattleSpirit", {skill::BATTLESPIRIT}, 100, 500, 55, 30, 100, false},
    // SPRECOVER: 10 SP back.
    {"SpRecover", {skill::SPRECOVER}, 100, 500, 55, 20, 100, false},
    // SELDANE heals 1000 / 10.
    {"Seldane", {skill::SELDANE}, 100, 600, 55, 30, 100, false},
    // TRUE_DIVISION sets AVOID at morale 130, not below.
    {"TrueDivision", {skill::TRUE_DIVISION}, 130, 500, 55, 30, 130, true},
    {"TrueDivisionBelow", {skill::TRUE_DIVISION}, 100, 500, 55, 30, 100, false},
    // CHALICE_CONECT below 130: 100 / 10 EN back and no natural regain; at 130: 2 / 10 of HP
    // (200) and of EN (20).
    {"ChaliceConect", {skill::CHALICE_CONECT}, 100, 500, 50, 30, 100, false},
    {"ChaliceConectHigh", {skill::CHALICE_CONECT}, 130, 700, 40, 30, 130, false},
};

class RuleScenarioSkillUpkeep : public ::testing::TestWithParam<UpkeepRow> {};

TEST_P(RuleScenarioSkillUpkeep, AtThePlayersNextPhase)
{
    const UpkeepRow& r = GetParam();
    Skills skills;
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 15, ai_type::NO});
    p->SetAi(skills.factory.CreateAi(ai_type::NO, {}));
    play.Add({kE, kEnemy, 29, ai_type::NO});
    CMapUnitStatus& s = p->status;
    s.battle[CBattleValues::kEn] = 100;
    s.fund[CFundValues::kSp] = 50;
    s.used[CBattleValues::kHp] = 500;
    s.used[CBattleValues::kEn] = 60;
    s.SetSpUsed(30);
    s.morale = r.morale;
    for (int id : r.skills)
        GiveSkill(p, id, 1);
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    EXPECT_EQ(s.GetHp(), r.hp);
    EXPECT_EQ(s.used[CBattleValues::kEn], r.enUsed);
    EXPECT_EQ(s.GetSpUsed(), r.spUsed);
    EXPECT_EQ(s.morale, r.moraleAfter);
    EXPECT_EQ(s.effectFlags[CMapUnitStatus::kFlagAvoid] != 0, r.avoid);
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillUpkeep, ::testing::ValuesIn(kUpkeepRows), RowName());

} // namespace
} // namespace VDR::test::skill_scenario
