// Spirits whose effect shows in the player's own orders: each is used in the player's first
// phase through the spirit state, and the player's hand then moves or attacks; the move area, the
// weapon ring and the exchange show what the spirit changed, worked out by hand from its effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_rules.h"
#include "game/map/command/target_state.h"
#include "rule_scenario.h"

namespace VDR::test::hand_spirit_scenario {
namespace {

using namespace VDR::test;
using scenario_units::kEnemy;
using scenario_units::kPlayer;
using scenario_units::kP;
using scenario_units::kP2;
using scenario_units::kE;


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
    if (r.spirit >= 0) {
        EXPECT_FALSE(f.Flag(r.spirit));
    }
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritMove, ::testing::ValuesIn(kMoveRows), RowName());

// AWAKE: when P's action ends it is ready again once, and the flag is gone. AGAIN (from P2)
// makes P ready again at once after its action has ended. Either way the next action ends P's
// turn for the phase.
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
    for (const HandStep& s :
         {play.OpenRing(12), play.ChooseCommand("MOVE"), play.MoveTo(13), play.ChooseCommand("END")})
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
        // Once only: the second action ends for the phase.
        ASSERT_TRUE(play.Play({play.ChooseCommand("MOVE"), play.MoveTo(14), play.ChooseCommand("END")}));
        ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
        EXPECT_EQ(f.p->placement.cell, 14);
    }
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritReady, ::testing::ValuesIn(kReadyRows), RowName());

// CHARGE lets a weapon without the after-move attribute strike after moving; SNIPE adds 2 to
// the range of a weapon whose core range is not one distance. Either way the weapon ring offers
// P's sword as usable only with the spirit, and the strike takes (100 + 0) x 300 / 200 = 150 of
// E's HP, 187 as a critical (every strike hits: 146 and more against a roll of 1..100).
// CHARGE does not reach a map weapon: made one, the sword stays unusable after the move.
struct AttackRow {
    const char* name;
    int spirit;
    bool afterMove;  // P's sword
    int rangeMax;    // P's sword, from 1
    int eCell;
    int moveTo;      // -1: P attacks from 12
    bool usable;
    bool mapWeapon = false;  // P's sword made a map weapon
};
void PrintTo(const AttackRow& row, std::ostream* os) { *os << row.name; }

const AttackRow kAttackRows[] = {
    // E on 15; P steps to 14 beside it.
    {"ChargeStrikesAfterMoving", spirit::CHARGE, false, 1, 15, 14, true},
    {"WithoutChargeNotAfterMoving", -1, false, 1, 15, 14, false},
    {"ChargeNotForAMapWeapon", spirit::CHARGE, false, 1, 15, 14, false, true},
    // E on 16, 4 from 12: beyond 1..2, within 1..2 + 2.
    {"SnipeReachesFour", spirit::SNIPE, true, 2, 16, -1, true},
    {"WithoutSnipeFourIsOut", -1, true, 2, 16, -1, false},
    // A sword of the one distance 1 gains nothing: E on 14, 2 away, stays out.
    {"SnipeNotForOneDistance", spirit::SNIPE, true, 1, 14, -1, false},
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
    sword->definition.f = r.mapWeapon ? 1 : 0;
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
    steps.push_back(
        CRuleScenario::WaitFor("the weapon ring", [&play] { return play.RingOpen(map_state::kWeaponSelect); }));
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
    if (r.spirit == spirit::SNIPE) {
        EXPECT_FALSE(f.Flag(spirit::SNIPE));
    }
    if (r.spirit == spirit::CHARGE) {
        EXPECT_TRUE(f.Flag(spirit::CHARGE));
        ASSERT_TRUE(play.RunUntil(
            [&play] { return play.Turn() == 2 && play.PhaseSide() == kPlayer && play.PhaseWaits(); }));
        EXPECT_FALSE(f.Flag(spirit::CHARGE));
    }
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritAttack, ::testing::ValuesIn(kAttackRows), RowName());

// The counter's reach counts CHARGE too: P (a player wall that answers) is left as having
// acted when the enemy's phase begins (as a script's unit change can leave it), so only weapons
// usable after moving measure its answer's distance, its sword not among them. With CHARGE it
// answers E's strike with that sword, (100 + 0) x 300 / 200 = 150 of E's HP (187 as a
// critical); without, it cannot answer.
TEST(RuleScenarioHandSpiritCharge, AnAnswerAfterActing)
{
    for (const bool charge : {true, false}) {
        SCOPED_TRACE(charge);
        CRuleScenario play(10, 3);
        CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::WALL_COUNTER, {}, 1000, 1, false});
        CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::BATTERY});
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
        p->placement.actionState = unit_state::kAfter;
        p->status.effectFlags[SpiritEffectFlag(spirit::CHARGE)] = charge ? 1 : 0;
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        EXPECT_LT(p->status.GetHp(), 1000);  // E's strike came
        const int lost = 1000 - e->status.GetHp();
        if (charge) {
            EXPECT_TRUE(lost == 150 || lost == 187) << "E lost " << lost;
        } else {
            EXPECT_EQ(lost, 0);
        }
    }
}

} // namespace
} // namespace VDR::test::hand_spirit_scenario

namespace VDR::test::hand_spirit_scenario {
namespace {

constexpr int kE2 = 12;
constexpr int kStatusWeapon = 2001;

// The gains after P's own exchange. Everybody is level 1, so the level-difference factor is
// 100 %. P's experience to the next level starts at 500.
// - A STATUS weapon on P2 (beside P on 13, a second field) gives 200.
// - P's sword on E beside it (13) gives E's experience value (100) / 10 = 10 when E stands,
//   and the whole 100 with E's BP value (100) when E falls (HP 100 against 150 or 187); that BP
//   is raised to 120 while the chapter's threshold is not reached, so 100 or 120.
// EFFORT (or CHEER given by P2) doubles the experience gained once; FORTUNE (or BLESS) doubles
// the BP. E2 (enemy, no strategy) stands far off on 29 so that E's fall does not win the map.
// P at level 9 against E at level 1 (8 below, as low as 7 below or lower) gets 2 %: E's fall
// gives 100 x 2 / 100 = 2. With 49 kills before it, E's fall is P's 50th: the BP is raised by a
// fifth again. This map has no chapter threshold to reach, so the fall's 100 is 120 first, and
// then 144.
struct GainRow {
    const char* name;
    int spirit;  // -1: none
    int user;
    bool status;  // the STATUS weapon on P2, else the sword on E
    int eHp;
    int expNextAfter;
    std::vector<int> bp;  // the BP total after (any of the list)
    int flagSpirit;       // the spirit whose flag must be gone after (-1: none)
    int pLevel = 1;
    int pKills = 0;
};
void PrintTo(const GainRow& row, std::ostream* os) { *os << row.name; }

const GainRow kGainRows[] = {
    {"StatusGivesTwoHundred", -1, kP, true, 1000, 300, {0}, -1},
    {"EffortDoublesIt", spirit::EFFORT, kP, true, 1000, 100, {0}, spirit::EFFORT},
    {"CheerDoublesIt", spirit::CHEER, kP2, true, 1000, 100, {0}, spirit::EFFORT},
    {"AStrikeGivesATenth", -1, kP, false, 1000, 490, {0}, -1},
    {"EffortDoublesTheTenth", spirit::EFFORT, kP, false, 1000, 480, {0}, spirit::EFFORT},
    {"AFallGivesAllAndBp", -1, kP, false, 100, 400, {100, 120}, -1},
    {"AFallFarBelowGivesTwoPercent", -1, kP, false, 100, 498, {100, 120}, -1, 9},
    {"TheFiftiethKillRaisesTheBp", -1, kP, false, 100, 400, {144}, -1, 1, 49},
    {"FortuneDoublesTheBp", spirit::FORTUNE, kP, false, 100, 400, {200, 240}, spirit::FORTUNE},
    {"BlessDoublesTheBp", spirit::BLESS, kP2, false, 100, 400, {200, 240}, spirit::FORTUNE},
};

class RuleScenarioHandSpiritGain : public ::testing::TestWithParam<GainRow> {};

TEST_P(RuleScenarioHandSpiritGain, WhatTheExchangeGives)
{
    const GainRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
    CMapUnit* p2 = play.Add({kP2, kPlayer, r.status ? 13 : 20, ai_type::WALL_COUNTER});
    CMapUnit* e = play.Add({kE, kEnemy, r.status ? 19 : 13, ai_type::NO, {}, r.eHp});
    play.Add({kE2, kEnemy, 29, ai_type::NO});
    e->status.expNext = 100;
    e->status.penalty = 100;
    p->status.level = r.pLevel;
    p->status.killCount = r.pKills;
    if (r.status) {
        auto w = CreateWeapon(weapon_kind::STATUS);
        w->definition = play.world.FindWeapon(1000 + kP)->definition;
        w->definition.kind = weapon_kind::STATUS;
        play.world.AddWeapon(kStatusWeapon, std::move(w));
        p->status.weaponIds = {kStatusWeapon};
    }
    play.Start();
    std::vector<HandStep> steps;
    if (r.spirit >= 0)
        steps.push_back(play.UseSpirit(r.spirit, r.user, kP));
    for (const HandStep& s : {play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13),
                              play.StartBattle()})
        steps.push_back(s);
    ASSERT_TRUE(play.Play(steps));
    ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
    EXPECT_EQ(p->status.expNext, r.expNextAfter);
    EXPECT_EQ(p->status.level, r.pLevel);
    const int bp = play.world.GetVariable(world_var::kBpTotal);
    EXPECT_NE(std::find(r.bp.begin(), r.bp.end(), bp), r.bp.end()) << "BP " << bp;
    if (r.flagSpirit >= 0) {
        EXPECT_EQ(p->status.effectFlags[SpiritEffectFlag(r.flagSpirit)], 0);
    }
    (void)p2;
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioHandSpiritGain, ::testing::ValuesIn(kGainRows), RowName());

// DIRECT: P's next attack is not reduced by E's TWELVECROSS (5000 off a damage of at most 5000,
// which leaves 0); the flag goes with that attack. A STATUS weapon's use leaves it set.
TEST(RuleScenarioHandSpiritDirect, TheBarrierDoesNotActAndTheFlagGoesWithTheStrike)
{
    struct Row {
        const char* name;
        bool direct;
        std::vector<int> eLost;
    } rows[] = {{"Direct", true, {150, 187}}, {"WithoutDirect", false, {0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpiritField f(13);
        GiveSkill(f.e, skill::TWELVECROSS, 1);
        f.play.Start();
        auto& play = f.play;
        std::vector<HandStep> steps;
        if (r.direct)
            steps.push_back(play.UseSpirit(spirit::DIRECT, kP, kP));
        for (const HandStep& s : {play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13),
                                  play.StartBattle()})
            steps.push_back(s);
        ASSERT_TRUE(play.Play(steps));
        ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
        const int lost = 1000 - f.e->status.GetHp();
        EXPECT_NE(std::find(r.eLost.begin(), r.eLost.end(), lost), r.eLost.end()) << "E lost " << lost;
        EXPECT_FALSE(f.Flag(spirit::DIRECT));
    }
}

TEST(RuleScenarioHandSpiritDirect, AStatusWeaponLeavesItSet)
{
    SpiritField f(19);
    CRuleScenario& play = f.play;
    // P2 moves beside P: its cell is 13.
    play.world.GetCell(20)->unitId = -1;
    play.world.GetCell(13)->unitId = kP2;
    f.p2->placement.cell = 13;
    auto w = CreateWeapon(weapon_kind::STATUS);
    w->definition = play.world.FindWeapon(1000 + kP)->definition;
    w->definition.kind = weapon_kind::STATUS;
    play.world.AddWeapon(kStatusWeapon, std::move(w));
    f.p->status.weaponIds = {kStatusWeapon};
    play.Start();
    ASSERT_TRUE(play.Play({play.UseSpirit(spirit::DIRECT, kP, kP), play.OpenRing(12), play.ChooseCommand("ATK"),
                           play.PickWeapon(1), play.PickTarget(13), play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_TRUE(f.Flag(spirit::DIRECT));
}

// HOPE from P2 gives P back 50 SP used, never below 0.
TEST(RuleScenarioHandSpiritHope, FiftySpAreGivenBack)
{
    struct Row {
        int used;
        int after;
    } rows[] = {{60, 10}, {30, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.used);
        SpiritField f(19);
        f.p->status.fund[CFundValues::kSp] = 100;
        f.p->status.SetSpUsed(r.used);
        f.play.Start();
        ASSERT_TRUE(f.play.Play({f.play.UseSpirit(spirit::HOPE, kP2, kP),
                                 CRuleScenario::WaitFor("the phase", [&f] { return f.play.PhaseWaits(); })}));
        EXPECT_EQ(f.p->status.GetSpUsed(), r.after);
    }
}

} // namespace
} // namespace VDR::test::hand_spirit_scenario

namespace VDR::test::hand_spirit_scenario {
namespace {

// The hit the target choice forecasts for P's sword on E beside it, with the pointer resting on
// E: 140 + 3 x (0 - 1 + 3) = 146 plus the modifier, kept within 0..200. CONCENT adds 30 to P's
// attacks, SNIPE 50 to its next one; both together 146 + 80 = 226, kept at 200. E's own CONCENT
// takes 30 off the attacks against it: 116.
TEST(RuleScenarioHandSpiritForecast, TheHitUnderThePointer)
{
    struct Row {
        const char* name;
        std::vector<int> spirits;  // used by P on itself
        bool eConcent;
        int hit;
    } rows[] = {{"None", {}, false, 146},
                {"Concent", {spirit::CONCENT}, false, 176},
                {"Snipe", {spirit::SNIPE}, false, 196},
                {"Both", {spirit::CONCENT, spirit::SNIPE}, false, 200},
                {"AgainstConcent", {}, true, 116}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpiritField f(13);
        f.play.Start();
        auto& play = f.play;
        std::vector<HandStep> steps;
        for (int s : r.spirits)
            steps.push_back(play.UseSpirit(s, kP, kP));
        if (r.eConcent)
            steps.push_back(play.UseSpirit(spirit::CONCENT, kE, kE));
        for (const HandStep& s : {play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(1),
                                  CRuleScenario::WaitFor("the target choice", [&play] {
                                      return play.Waits(map_state::kTargetSelect);
                                  })})
            steps.push_back(s);
        ASSERT_TRUE(play.Play(steps));
        play.world.SetVariable(world_var::kCursorCell, 13);
        play.world.SetVariable(world_var::kTargetUnit, kE);
        CWeapon* sword = play.world.FindWeapon(1000 + kP);
        EXPECT_EQ(CTargetSelectState::ForecastHit(play.world, f.p, *sword, f.e), r.hit);
    }
}

} // namespace
} // namespace VDR::test::hand_spirit_scenario

namespace VDR::test::hand_spirit_scenario {
namespace {

// SPY shows E's details to the player for the rest of the map: E is revealed at once and still
// is when the player's next turn begins (the phase ended by the player with P left to act).
TEST(RuleScenarioHandSpiritSpy, TheEnemyStaysRevealed)
{
    SpiritField f(19);
    f.play.Start();
    auto& play = f.play;
    EXPECT_EQ(f.e->placement.revealed, 0);
    ASSERT_TRUE(play.Play({play.UseSpirit(spirit::SPY, kP, kE),
                           CRuleScenario::WaitFor("the phase", [&play] { return play.PhaseWaits(); })}));
    EXPECT_EQ(f.e->placement.revealed, 1);
    ASSERT_TRUE(play.Play(play.EndPhase()));
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    EXPECT_EQ(f.e->placement.revealed, 1);
}

} // namespace
} // namespace VDR::test::hand_spirit_scenario

namespace VDR::test::hand_spirit_scenario {
namespace {

// What P's strike leaves of its one-shot spirits: FIREBALL, SNIPE, EASYON and DIRECT are all on
// P when it strikes E beside it. SNIPE, EASYON and DIRECT go with the strike, hit or not;
// FIREBALL only with a hit. With E's AVOID the strike misses (and AVOID goes); without it, it
// hits for 150 x 2 = 300, 375 as a critical (E keeps more than 10, so EASYON cuts nothing).
TEST(RuleScenarioHandSpiritOneShot, WhatTheStrikeLeaves)
{
    struct Row {
        const char* name;
        bool eAvoid;
        std::vector<int> eLost;
        bool fireballAfter;
    } rows[] = {{"Hit", false, {300, 375}, false}, {"Missed", true, {0}, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpiritField f(13);
        f.play.Start();
        auto& play = f.play;
        std::vector<HandStep> steps;
        for (int s : {spirit::FIREBALL, spirit::SNIPE, spirit::EASYON, spirit::DIRECT})
            steps.push_back(play.UseSpirit(s, kP, kP));
        if (r.eAvoid)
            steps.push_back(play.UseSpirit(spirit::AVOID, kE, kE));
        for (const HandStep& s : {play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13),
                                  play.StartBattle()})
            steps.push_back(s);
        ASSERT_TRUE(play.Play(steps));
        ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
        const int lost = 1000 - f.e->status.GetHp();
        EXPECT_NE(std::find(r.eLost.begin(), r.eLost.end(), lost), r.eLost.end()) << "E lost " << lost;
        EXPECT_EQ(f.Flag(spirit::FIREBALL), r.fireballAfter);
        EXPECT_FALSE(f.Flag(spirit::SNIPE));
        EXPECT_FALSE(f.Flag(spirit::EASYON));
        EXPECT_FALSE(f.Flag(spirit::DIRECT));
        EXPECT_EQ(f.e->status.effectFlags[SpiritEffectFlag(spirit::AVOID)], 0);
    }
}

} // namespace
} // namespace VDR::test::hand_spirit_scenario
