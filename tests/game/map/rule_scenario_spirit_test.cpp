// Spirit commands played through the map's own states: in the player's first phase a spirit is
// used through the spirit state (28), and the enemy's phase that follows shows what it does:
// E walks up to P and strikes, P answers. Every value is worked out by hand from the spirit's
// effect and the battle figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_conditions.h"
#include "rule_scenario.h"

namespace VDR::test::spirit_scenario {
namespace {

using namespace VDR::test;
using scenario_units::kEnemy;
using scenario_units::kPlayer;
using scenario_units::kP;
using scenario_units::kP2;
using scenario_units::kE;

// P (player, BATTERY: it never moves and answers an attack with its sword) on 12; P2 (player,
// no strategy) on 20, out of everybody's way; E (enemy, NORMAL) on 15. In the player's phase
// nobody is in P's reach. In the enemy's phase E walks to 13, the one free cell beside P it
// reaches, and strikes; P answers. Values 0 but HP 1000, EN 50, SP 50, morale 100, move 3,
// jump 2; swords of power 300.
// Without a spirit: E's strike (100 x 300 / 200) 150, or 187 as a critical; P's answer with its
// morale as it was before the exchange, the same 150 or 187 (morale changes come after the
// exchange). Every strike hits (146).
struct SpiritRow {
    const char* name;
    int spirit;
    int user;
    int target;
    // The field before the play.
    int pDamage = 0;       // P's HP damage
    int pEnUsed = 0;       // P's EN used
    int pMoveCounter = 0;  // P's move-halved counter
    int eHp = 1000;
    int eQuick = 0;
    bool eCondition = false;  // E's sword inflicts the move-halved condition (value 1)
    // Right after the use.
    int pHpAfterUse = -1;   // -1: not checked
    int pMoraleAfterUse = 100;
    int eMoraleAfterUse = 100;
    int pEnUsedAfterUse = -1;
    int pMoveCounterAfterUse = -1;
    // The enemy's phase: what P lost and what E lost (any of the list: without and with a
    // critical), and P's move-halved counter at the player's next phase (-1 not checked).
    std::vector<int> pLost = {150, 187};
    std::vector<int> eLost = {150, 187};
    int pMoveCounterAfter = -1;
    int eCell = 13;  // where E stands after its phase
};
void PrintTo(const SpiritRow& row, std::ostream* os) { *os << row.name; }

const SpiritRow kSpiritRows[] = {
    {.name = "NoSpirit", .spirit = -1, .user = kP, .target = kP},
    // FIREBALL: P's answer is its damage twice: 300, critical 300 x 125 / 100 = 375.
    {.name = "Fireball", .spirit = spirit::FIREBALL, .user = kP, .target = kP, .eLost = {300, 375}},
    // SPIRIT: 150 + 3 x 150 / 2 = 375, critical 468.
    {.name = "Spirit", .spirit = spirit::SPIRIT, .user = kP, .target = kP, .eLost = {375, 468}},
    // AVOID: E's strike misses.
    {.name = "Avoid", .spirit = spirit::AVOID, .user = kP, .target = kP, .pLost = {0}},
    // TOUGH: the next damage P receives is 10.
    {.name = "Tough", .spirit = spirit::TOUGH, .user = kP, .target = kP, .pLost = {10}},
    // DEFENCE: 150 + (-3 x 150) / 4 = 38, critical 38 x 125 / 100 = 47.
    {.name = "Defence", .spirit = spirit::DEFENCE, .user = kP, .target = kP, .pLost = {38, 47}},
    // HIT: against E's quickness 148 P's answer would never hit (146 - 148 < 0); it hits surely.
    {.name = "Hit", .spirit = spirit::HIT, .user = kP, .target = kP, .eQuick = 148},
    {.name = "HitAbsent", .spirit = -1, .user = kP, .target = kP, .eQuick = 148, .eLost = {0}},
    // SYNC: P2 gives P the same sure hit.
    {.name = "Sync", .spirit = spirit::SYNC, .user = kP2, .target = kP, .eQuick = 148},
    // GUTS: 3 x 1000 / 10 = 300 of P's 500 damage healed; VERYGUTS all of it.
    {.name = "Guts", .spirit = spirit::GUTS, .user = kP, .target = kP, .pDamage = 500, .pHpAfterUse = 800},
    {.name = "VeryGuts", .spirit = spirit::VERYGUTS, .user = kP, .target = kP, .pDamage = 500, .pHpAfterUse = 1000},
    // TRUST and FRIEND: the same given by P2.
    {.name = "Trust", .spirit = spirit::TRUST, .user = kP2, .target = kP, .pDamage = 500, .pHpAfterUse = 800},
    {.name = "Friend", .spirit = spirit::FRIEND, .user = kP2, .target = kP, .pDamage = 500, .pHpAfterUse = 1000},
    // POWER: morale 110, so P's answer is 110 x 300 / 200 = 165, critical 206.
    {.name = "Power", .spirit = spirit::POWER, .user = kP, .target = kP, .pMoraleAfterUse = 110, .eLost = {165, 206}},
    {.name = "Encourage", .spirit = spirit::ENCOURAGE, .user = kP2, .target = kP, .pMoraleAfterUse = 110,
     .eLost = {165, 206}},
    // WEAK on E: morale 90, so its strike is 90 x 300 / 200 = 135, critical 168.
    {.name = "Weak", .spirit = spirit::WEAK, .user = kP2, .target = kE, .eMoraleAfterUse = 90, .pLost = {135, 168}},
    // SUPPLY: P's 30 EN used are given back.
    {.name = "Supply", .spirit = spirit::SUPPLY, .user = kP2, .target = kP, .pEnUsed = 30, .pEnUsedAfterUse = 0},
    // FAITH: P's counters are cleared, and E's condition weapon leaves it alone.
    {.name = "Faith", .spirit = spirit::FAITH, .user = kP, .target = kP, .pMoveCounter = 2, .eCondition = true,
     .pMoveCounterAfterUse = 0, .pMoveCounterAfter = 0},
    // Without it E's hit sets the counter to 3 x 1 = 3, counted down twice by the change to the
    // player's phase (past the empty neutral one): 1.
    {.name = "FaithAbsent", .spirit = -1, .user = kP, .target = kP, .eCondition = true, .pMoveCounterAfter = 1},
    // PRAY: P2 clears P's counters.
    {.name = "Pray", .spirit = spirit::PRAY, .user = kP2, .target = kP, .pMoveCounter = 2, .pMoveCounterAfterUse = 0},
    // EASYON: P's answer would destroy E (HP 100) and P's skill is not below E's: E keeps 10.
    {.name = "EasyOn", .spirit = spirit::EASYON, .user = kP, .target = kP, .eHp = 100, .eLost = {90}},
    // MIRACLE: AVOID (E misses), FIREBALL and HIT, morale 110: P's answer 2 x 165 = 330,
    // critical 412.
    // PROVO from P2 on E: E goes for P2 alone. No cell beside P2 (10, 21) lies within E's 3
    // steps, so it walks toward it: of the cells 3 steps away, 23 has the cheapest way on to P2
    // (3); it strikes nobody.
    {.name = "Provo", .spirit = spirit::PROVO, .user = kP2, .target = kE, .pLost = {0}, .eLost = {0}, .eCell = 23},
    {.name = "Miracle", .spirit = spirit::MIRACLE, .user = kP, .target = kP, .eQuick = 148, .pMoraleAfterUse = 110,
     .pLost = {0}, .eLost = {330, 412}},
};

class RuleScenarioSpirit : public ::testing::TestWithParam<SpiritRow> {};

TEST_P(RuleScenarioSpirit, WhatTheEnemysPhaseShows)
{
    const SpiritRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 12, ai_type::BATTERY});
    CMapUnit* p2 = play.Add({kP2, kPlayer, 20, ai_type::NO});
    CMapUnit* e = play.Add({kE, kEnemy, 15, ai_type::NORMAL, {}, r.eHp});
    p->status.used[CBattleValues::kHp] = r.pDamage;
    p->status.used[CBattleValues::kEn] = r.pEnUsed;
    p->status.counters[status_counter::kMove] = r.pMoveCounter;
    e->status.battle[CBattleValues::kQuick] = r.eQuick;
    if (r.eCondition) {
        CWeapon* sword = play.world.FindWeapon(1000 + kE);
        auto w = CreateWeapon(weapon_kind::FIGHT_COND);
        w->definition = sword->definition;
        w->definition.kind = weapon_kind::FIGHT_COND;
        w->definition.conditionTarget = status_counter::kMove;
        w->definition.conditionValue = 1;
        play.world.AddWeapon(1000 + kE, std::move(w));
    }
    CMapUnit* user = r.user == kP ? p : p2;
    play.Start();

    // The player's phase waits for the player: the spirit is used through its state.
    if (r.spirit >= 0) {
        ASSERT_TRUE(play.Play({play.UseSpirit(r.spirit, r.user, r.target)}));
        EXPECT_EQ(play.host->stack->TopSceneId(), map_state::kPlayerPhase);
        // The slot's cost of 10 SP is spent.
        EXPECT_EQ(user->status.GetSpUsed(), 10);
    }
    if (r.pHpAfterUse >= 0) {
        EXPECT_EQ(p->status.GetHp(), r.pHpAfterUse);
    }
    EXPECT_EQ(p->status.morale, r.pMoraleAfterUse);
    EXPECT_EQ(e->status.morale, r.eMoraleAfterUse);
    if (r.pEnUsedAfterUse >= 0) {
        EXPECT_EQ(p->status.used[CBattleValues::kEn], r.pEnUsedAfterUse);
    }
    if (r.pMoveCounterAfterUse >= 0) {
        EXPECT_EQ(p->status.counters[status_counter::kMove], r.pMoveCounterAfterUse);
    }

    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const ScenarioSnapshot* before = play.Phase(kEnemy, 1);
    const ScenarioSnapshot* after = play.Phase(kPlayer, 2);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->cells.at(kE), r.eCell);
    const int pLost = before->hps.at(kP) - after->hps.at(kP);
    const int eLost = before->hps.at(kE) - after->hps.at(kE);
    EXPECT_NE(std::find(r.pLost.begin(), r.pLost.end(), pLost), r.pLost.end()) << "P lost " << pLost;
    EXPECT_NE(std::find(r.eLost.begin(), r.eLost.end(), eLost), r.eLost.end()) << "E lost " << eLost;
    if (r.pMoveCounterAfter >= 0) {
        EXPECT_EQ(p->status.counters[status_counter::kMove], r.pMoveCounterAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioSpirit, ::testing::ValuesIn(kSpiritRows), RowName());

} // namespace
} // namespace VDR::test::spirit_scenario
