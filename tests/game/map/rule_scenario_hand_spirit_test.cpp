// Spirits whose effect shows in the player's own orders: each is used in the player's first
// phase through the spirit state, and the player's hand then moves or attacks; the move area, the
// weapon ring and the exchange show what the spirit changed, worked out by hand from its effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/spirit_effects.h"
#include "game/data/status_rules.h"
#include "rule_scenario.h"

namespace VDR::test::hand_spirit_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;

// A 10 x 3 field: P (the player's own, move 3, jump 2) on 12; P2 (player, a wall under the
// computer) on 20; E (enemy, no strategy: it never acts nor answers) on eCell.
struct SpiritField {
    explicit SpiritField(int eCell, int eHp = 1000)
    {
        p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
        p2 = play.Add({kP2, kPlayer, 20, ai_type::WALL_COUNTER});
        e = play.Add({kE, kEnemy, eCell, ai_type::NO, {}, eHp});
    }
    bool ActionEnded() { return p->placement.actionState == unit_state::kAfter; }
    // P's flag of the spirit is up.
    bool Flag(int spiritId) const { return p->status.effectFlags[SpiritEffectFlag(spiritId)] != 0; }
    CRuleScenario play{10, 3};
    CMapUnit* p = nullptr;
    CMapUnit* p2 = nullptr;
    CMapUnit* e = nullptr;
};

// ACC adds 3 to the move of P's next move; JUMP adds 4 to its jump. Both go once P has moved.
struct MoveRow {
    const char* name;
    int spirit;     // -1: none
    int height13;   // the height of cell 13, beside P
    int dest;
    bool reached;   // dest lies in P's move area
};
void PrintTo(const MoveRow& row, std::ostream* os) { *os << row.name; }

const MoveRow kMoveRows[] = {
    // 18 is 6 steps from 12: beyond move 3, within 3 + 3.
    {"AccReachesSixSteps", spirit::ACC, 0, 18, true},
    {"WithoutAccSixStepsAreOut", -1, 0, 18, false},
    // 13 stands 5 above 12: beyond jump 2, within 2 + 4; every other way onto it climbs 5 too.
    {"JumpClimbsFive", spirit::JUMP, 5, 13, true},
    {"WithoutJumpFiveIsTooHigh", -1, 5, 13, false},
};

class RuleScenarioHandSpiritMove : public ::testing::TestWithParam<MoveRow> {};

TEST_P(RuleScenarioHandSpiritMove, TheMoveAreaAndTheMove)
{
    const MoveRow& r = GetParam();
    SpiritField f(9);
    f.play.world.GetCell(13)->terrain.height = r.height13;
    f.play.Start();
    auto& play = f.play;
    std::vector<HandStep> steps;
    if (r.spirit >= 0)
        steps.push_back(play.UseSpirit(r.spirit, kP, kP));
    steps.push_back(play.OpenRing(12));
    steps.push_back(play.ChooseCommand("MOVE"));
    steps.push_back(CRuleScenario::WaitFor("the move area", [&play] { return play.Waits(map_state::kMoveSelect); }));
    ASSERT_TRUE(play.Play(steps));
    EXPECT_EQ(play.world.markedCells.count(r.dest) != 0, r.reached);
    if (!r.reached)
        return;
    ASSERT_TRUE(play.Play({play.MoveTo(r.dest), play.ChooseCommand("END")}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_EQ(f.p->placement.cell, r.dest);
    if (r.spirit >= 0)
        EXPECT_FALSE(f.Flag(r.spirit));
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritMove, ::testing::ValuesIn(kMoveRows),
                         [](const ::testing::TestParamInfo<MoveRow>& info) { return std::string(info.param.name); });

// AWAKE: when P's action ends it is ready again once, and the flag is gone. AGAIN (from P2)
// makes P ready again at once after its action has ended.
struct ReadyRow {
    const char* name;
    int spirit;
    int user;
    bool afterTheAction;  // used once P's action has ended
    int stateAfter;
};
void PrintTo(const ReadyRow& row, std::ostream* os) { *os << row.name; }

const ReadyRow kReadyRows[] = {
    {"AwakeReadiesAgainOnce", spirit::AWAKE, kP, false, unit_state::kBefore},
    {"AgainReadiesAtOnce", spirit::AGAIN, kP2, true, unit_state::kBefore},
    {"WithoutBothTheActionIsOver", -1, kP, false, unit_state::kAfter},
};

class RuleScenarioHandSpiritReady : public ::testing::TestWithParam<ReadyRow> {};

TEST_P(RuleScenarioHandSpiritReady, WhatIsLeftOfPsTurn)
{
    const ReadyRow& r = GetParam();
    SpiritField f(9);
    f.play.Start();
    auto& play = f.play;
    std::vector<HandStep> steps;
    if (r.spirit >= 0 && !r.afterTheAction)
        steps.push_back(play.UseSpirit(r.spirit, r.user, kP));
    // A step to 13, then END.
    for (const HandStep& s : {play.OpenRing(12), play.ChooseCommand("MOVE"), play.MoveTo(13), play.ChooseCommand("END")})
        steps.push_back(s);
    steps.push_back(CRuleScenario::WaitFor("the end of P's action", [&f] {
        return f.play.PhaseWaits() && f.p->placement.actionState != unit_state::kMoved1;
    }));
    if (r.spirit >= 0 && r.afterTheAction) {
        steps.push_back(CRuleScenario::WaitFor("P done", [&f] { return f.ActionEnded(); }));
        steps.push_back(play.UseSpirit(r.spirit, r.user, kP));
        steps.push_back(CRuleScenario::WaitFor("the phase again", [&play] { return play.PhaseWaits(); }));
    }
    ASSERT_TRUE(play.Play(steps));
    EXPECT_EQ(f.p->placement.cell, 13);
    EXPECT_EQ(f.p->placement.actionState, r.stateAfter);
    EXPECT_FALSE(f.Flag(spirit::AWAKE));
    if (r.stateAfter == unit_state::kBefore) {
        // Ready, its ring opens again.
        ASSERT_TRUE(play.Play({play.OpenRing(13), CRuleScenario::WaitFor("the ring", [&play] {
                                   return play.RingOpen(map_state::kCharaMenu);
                               })}));
        EXPECT_TRUE(play.RingOffers(map_state::kCharaMenu, "MOVE"));
    }
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritReady, ::testing::ValuesIn(kReadyRows),
                         [](const ::testing::TestParamInfo<ReadyRow>& info) { return std::string(info.param.name); });

// CHARGE lets a weapon without the after-move attribute strike after moving; SNIPE adds 2 to
// the range of a weapon whose core range is not one distance. Either way the weapon ring offers
// P's sword as usable only with the spirit, and the strike takes (100 + 0) x 300 / 200 = 150 of
// E's HP, 187 as a critical (every strike hits: 146 and more against a roll of 1..100).
struct AttackRow {
    const char* name;
    int spirit;
    bool afterMove;  // P's sword
    int rangeMax;    // P's sword, from 1
    int eCell;
    int moveTo;      // -1: P attacks from 12
    bool usable;
};
void PrintTo(const AttackRow& row, std::ostream* os) { *os << row.name; }

const AttackRow kAttackRows[] = {
    // E on 15; P steps to 14 beside it.
    {"ChargeStrikesAfterMoving", spirit::CHARGE, false, 1, 15, 14, true},
    {"WithoutChargeNotAfterMoving", -1, false, 1, 15, 14, false},
    // E on 16, 4 from 12: beyond 1..2, within 1..2 + 2.
    {"SnipeReachesFour", spirit::SNIPE, true, 2, 16, -1, true},
    {"WithoutSnipeFourIsOut", -1, true, 2, 16, -1, false},
};

class RuleScenarioHandSpiritAttack : public ::testing::TestWithParam<AttackRow> {};

TEST_P(RuleScenarioHandSpiritAttack, TheWeaponRingAndTheStrike)
{
    const AttackRow& r = GetParam();
    SpiritField f(r.eCell);
    CWeapon* sword = f.play.world.FindWeapon(1000 + kP);
    sword->definition.p = r.afterMove ? 1 : 0;
    sword->definition.coreRangeMax = r.rangeMax;
    sword->definition.allRangeMax = r.rangeMax;
    f.play.Start();
    auto& play = f.play;
    std::vector<HandStep> steps;
    if (r.spirit >= 0)
        steps.push_back(play.UseSpirit(r.spirit, kP, kP));
    steps.push_back(play.OpenRing(12));
    if (r.moveTo >= 0) {
        steps.push_back(play.ChooseCommand("MOVE"));
        steps.push_back(play.MoveTo(r.moveTo));
    }
    steps.push_back(play.ChooseCommand("ATK"));
    steps.push_back(CRuleScenario::WaitFor("the weapon ring", [&play] { return play.RingOpen(map_state::kWeaponSelect); }));
    ASSERT_TRUE(play.Play(steps));
    auto* select = dynamic_cast<CWeaponSelectState*>(play.host->table->Find(map_state::kWeaponSelect));
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->Items().count(0), 1u);
    EXPECT_EQ(select->Items().at(0).usable, r.usable);
    if (!r.usable)
        return;
    const int before = f.e->status.GetHp();
    ASSERT_TRUE(play.Play({play.PickWeapon(1), play.PickTarget(r.eCell), play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    const int lost = before - f.e->status.GetHp();
    EXPECT_TRUE(lost == 150 || lost == 187) << "E lost " << lost;
    // SNIPE goes with the attack; CHARGE lasts until P's next phase.
    if (r.spirit == spirit::SNIPE)
        EXPECT_FALSE(f.Flag(spirit::SNIPE));
    if (r.spirit == spirit::CHARGE)
        EXPECT_TRUE(f.Flag(spirit::CHARGE));
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritAttack, ::testing::ValuesIn(kAttackRows),
                         [](const ::testing::TestParamInfo<AttackRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::hand_spirit_scenario
