// Weapon attack modes played on the small field: a weapon that only answers attacks is used in
// the other side's phase and never in its own; the two extended modes are used as a plain
// weapon is, in both.
#include <gtest/gtest.h>

#include <string>

#include "game/data/weapon_info.h"
#include "rule_scenario.h"

namespace VDR::test::attack_mode_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE = 11;

struct AttackModeRow {
    const char* name;
    int mode;             // the attack mode of E's sword
    bool answersP;        // P loses HP in the player's phase (E's answer)
    bool strikesInItsOwn; // P loses HP in the enemy's phase (E's own attack)
};
void PrintTo(const AttackModeRow& row, std::ostream* os) { *os << row.name; }

const AttackModeRow kModeRows[] = {
    {"Plain", attack_mode::NORMAL, true, true},
    {"NormalExtended", attack_mode::NORMAL_EXTEND, true, true},
    {"CounterExtended", attack_mode::COUNTER_EXTEND, true, true},
    // Unusable while its own side's phase runs: it answers P's attack, and E has nothing to
    // strike with in its own phase.
    {"CounterSpecial", attack_mode::COUNTER_SPECIAL, true, false},
};

class RuleScenarioAttackMode : public ::testing::TestWithParam<AttackModeRow> {};

// P (player, NORMAL under the computer) on 12 and E (enemy, NORMAL) on 13 beside it, each with
// 1000 HP and a sword of power 300 reaching one cell. P strikes E in the player's phase and E
// answers if its sword may; in the enemy's phase E strikes P if its sword may.
TEST_P(RuleScenarioAttackMode, WhenTheSwordIsUsed)
{
    const AttackModeRow& r = GetParam();
    CRuleScenario play(10, 3);
    play.Add({kP, kPlayer, 12, ai_type::NORMAL});
    play.Add({kE, kEnemy, 13, ai_type::NORMAL});
    play.world.FindWeapon(1000 + kE)->definition.attackMode = r.mode;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const ScenarioSnapshot* player = play.Phase(kPlayer, 1);
    const ScenarioSnapshot* enemy = play.Phase(kEnemy, 1);
    const ScenarioSnapshot* next = play.Phase(kPlayer, 2);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(next, nullptr);
    // P's own strike lands whatever E holds.
    EXPECT_LT(enemy->hps.at(kE), player->hps.at(kE));
    EXPECT_EQ(enemy->hps.at(kP) < player->hps.at(kP), r.answersP);
    EXPECT_EQ(next->hps.at(kP) < enemy->hps.at(kP), r.strikesInItsOwn);
}

INSTANTIATE_TEST_SUITE_P(Modes, RuleScenarioAttackMode, ::testing::ValuesIn(kModeRows),
                         [](const ::testing::TestParamInfo<AttackModeRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::attack_mode_scenario
