// The player's own hand played through the map's own states: the unit's command ring, the
// weapon ring, the target, the attack confirmation and the turn menu's question are answered by
// clicks, and the table says what the support weapons and the LOVE command do, worked out by hand
// from their rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/script_commands.h"
#include "rule_scenario.h"

namespace VDR::test::hand_scenario {
namespace {

using namespace VDR::test;
using scenario_units::kEnemy;
using scenario_units::kPlayer;
using scenario_units::kP;
using scenario_units::kP2;
using scenario_units::kE;

constexpr int kSupportWeapon = 2001;

// P (the player's own) on 12, P2 (player, a wall under the computer: it never acts, so only P
// is left for the player) on 13 beside it, E (enemy, BATTERY: it never moves) far off on 19.
struct HandField {
    HandField()
    {
        p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
        p2 = play.Add({kP2, kPlayer, 13, ai_type::WALL_COUNTER});
        e = play.Add({kE, kEnemy, 19, ai_type::BATTERY});
    }
    // A weapon of kind for P, range 1 and usable before moving.
    CWeapon* Give(int kind)
    {
        auto w = CreateWeapon(kind);
        w->definition = play.world.FindWeapon(1000 + kP)->definition;
        w->definition.kind = kind;
        CWeapon* raw = w.get();
        play.world.AddWeapon(kSupportWeapon, std::move(w));
        return raw;
    }
    bool ActionEnded() { return p->placement.actionState == unit_state::kAfter; }

    CRuleScenario play{10, 3};
    CMapUnit* p = nullptr;
    CMapUnit* p2 = nullptr;
    CMapUnit* e = nullptr;
};

// P moves to 10, two steps to the left. While it walks, the cursor cell is taken elsewhere (E's
// cell, a free marked cell, no cell) and a click skips the rest of the walk: P stands on 10, its
// picture with it, and the cells it did not choose keep what stood on them.
struct WalkClickRow {
    const char* name;
    int cell;
};
void PrintTo(const WalkClickRow& row, std::ostream* os) { *os << row.name; }

class RuleScenarioHandWalk : public ::testing::TestWithParam<WalkClickRow> {};

TEST_P(RuleScenarioHandWalk, AClickElsewhereDuringTheWalkEndsItOnTheChosenCell)
{
    HandField f;
    f.play.Start();
    auto& play = f.play;
    const int elsewhere = GetParam().cell;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("MOVE"), play.MoveTo(10),
                           {"click elsewhere during the walk", [&play] { return play.Waits(map_state::kMoveAnim); },
                            [&play, elsewhere] { play.ClickCell(elsewhere); }},
                           play.ChooseCommand("END")}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_EQ(f.p->placement.cell, 10);
    EXPECT_EQ(play.world.GetCell(10)->unitId, kP);
    EXPECT_NE(DrawnCell(play.world, 10)->FindChild(CMapCell::kUnitLayer), nullptr);
    for (int c : {11, 12, 2})
        EXPECT_EQ(play.world.GetCell(c)->unitId, -1) << c;
    EXPECT_EQ(f.e->placement.cell, 19);
    EXPECT_EQ(play.world.GetCell(19)->unitId, kE);
    EXPECT_EQ(f.p2->placement.cell, 13);
}

const WalkClickRow kWalkClickRows[] = {{"OnTheEnemy", 19}, {"OnAFreeMarkedCell", 2}, {"OnNoCell", -1}};

INSTANTIATE_TEST_SUITE_P(Pointer, RuleScenarioHandWalk, ::testing::ValuesIn(kWalkClickRows), RowName());

// With P still to act, the turn menu's PHASEEND asks first; YES ends the phase and the enemy's
// begins, P's turn never taken.
TEST(RuleScenarioHand, PhaseEndAsksWhileAUnitIsLeftAndYesEndsIt)
{
    HandField f;
    f.play.Start();
    ASSERT_TRUE(f.play.Play(f.play.EndPhase()));
    ASSERT_TRUE(f.play.RunUntil([&f] { return f.play.PhaseSide() == kEnemy; }));
    EXPECT_EQ(f.play.Turn(), 1);
    EXPECT_EQ(f.p->placement.cell, 12);
    EXPECT_EQ(f.p->status.GetHp(), 1000);
}

// In the enemy's phase E (BATTERY) strikes P beside it, and the player answers through the
// attack confirmation's reaction ring. P's quickness 66 takes E's rate to 146 - 66 = 80 (level
// cells, distance 1); the roll is 61 (a scripted 60). Evading halves the rate to 40: the strike
// misses and P keeps its 1000 HP. Defending leaves the rate at 80, so the same roll hits, for
// half the damage: (100 + 0) x 300 / 200 / 2 = 75 (the critical roll, 100 from a scripted 99,
// fails E's 1%).
struct ReactionRow {
    const char* name;
    const char* reaction;
    std::vector<std::uint32_t> rolls;
    int code;  // P's result
    int hpAfter;
};
void PrintTo(const ReactionRow& row, std::ostream* os) { *os << row.name; }

const ReactionRow kReactionRows[] = {
    {"Evade", "AVOID", {60}, battle_result::kMissed, 1000},
    {"Defend", "DEF", {60, 99}, battle_result::kGuarded, 925},
};

class RuleScenarioHandReaction : public ::testing::TestWithParam<ReactionRow> {};

TEST_P(RuleScenarioHandReaction, TheAnswerToTheEnemysStrike)
{
    const ReactionRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Hand(play.Add({kP, kPlayer, 13, ai_type::NO}));
    p->status.battle[CBattleValues::kQuick] = 66;
    play.Add({kE, kEnemy, 14, ai_type::BATTERY});
    play.Start();
    play.ScriptRolls(r.rolls);
    std::vector<HandStep> steps = play.EndPhase();
    for (HandStep& step : play.React(r.reaction))
        steps.push_back(std::move(step));
    steps.push_back(play.StartBattle());
    ASSERT_TRUE(play.Play(steps));
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
    const CBattleRecord& rec = *play.world.battleRecord;
    ASSERT_EQ(rec.sides[CBattleRecord::kAttacker].unit, play.world.FindUnit(kE));
    EXPECT_EQ(rec.sides[CBattleRecord::kDefender].unit, p);
    EXPECT_EQ(rec.sides[CBattleRecord::kDefender].result.code, r.code);
    EXPECT_EQ(p->status.GetHp(), r.hpAfter);
}

INSTANTIATE_TEST_SUITE_P(Reactions, RuleScenarioHandReaction, ::testing::ValuesIn(kReactionRows), RowName());

// A STATUS weapon, chosen through ATK and the weapon ring, aims at a unit of its own side: each
// value's map bonus is raised by the weapon's, kept within 0..(400 - the target's own value), and
// the morale by its change, kept within 50..150. It never hits for damage.
struct StatusRow {
    const char* name;
    int strengthBonus;
    int moraleChange;
    int p2Strength;  // P2's own strength
    int p2Morale;
    int bonusAfter;
    int moraleAfter;
};
void PrintTo(const StatusRow& row, std::ostream* os) { *os << row.name; }

const StatusRow kStatusRows[] = {
    // 0 + 50 = 50; 100 + 20 = 120.
    {"Raised", 50, 20, 0, 100, 50, 120},
    // 0 + 500 is above 400 - 100 = 300; 100 + 60 = 160 is above 150.
    {"CappedAtTheCeilings", 500, 60, 100, 100, 300, 150},
    // 0 - 30 is below 0; 100 - 70 = 30 is below 50.
    {"KeptAtTheFloors", -30, -70, 0, 100, 0, 50},
};

class RuleScenarioHandStatus : public ::testing::TestWithParam<StatusRow> {};

TEST_P(RuleScenarioHandStatus, TheAllyIsRaised)
{
    const StatusRow& r = GetParam();
    HandField f;
    CWeapon* w = f.Give(weapon_kind::STATUS);
    w->definition.statusBonus[CFundValues::kStrength] = r.strengthBonus;
    w->definition.moraleChange = r.moraleChange;
    f.p->status.weaponIds.push_back(kSupportWeapon);
    f.p2->status.fund[CFundValues::kStrength] = r.p2Strength;
    f.p2->status.morale = r.p2Morale;
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(2), play.PickTarget(13),
                           play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_EQ(f.p2->status.bonus[CFundValues::kStrength], r.bonusAfter);
    EXPECT_EQ(f.p2->status.morale, r.moraleAfter);
    EXPECT_EQ(f.p2->status.GetHp(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Weapons, RuleScenarioHandStatus, ::testing::ValuesIn(kStatusRows), RowName());

// CURE heals the target by 500 + 60 x the weapon's EN cost, at most the HP it misses; P gains
// the heal / 20 as experience (level 1 on both sides: factor 100 %), from its 500 to the next
// level. The ring offers it only while a unit of P's side in reach misses HP.
struct CureRow {
    const char* name;
    int enCost;
    int p2Damage;
    int p2HpAfter;
    int pExpNextAfter;
};
void PrintTo(const CureRow& row, std::ostream* os) { *os << row.name; }

const CureRow kCureRows[] = {
    // 500 + 60 x 5 = 800 of 900 missing: 100 + 800 = 900.
    {"HealsItsAmount", 5, 900, 900, 460},  // 800 / 20 = 40
    // 500 of 300 missing: all 300, HP 1000.
    {"AtMostWhatIsMissing", 0, 300, 1000, 485},  // 300 / 20 = 15
    // 500 + 0 = 500 of 999 missing: 1 + 500 = 501.
    {"NoCostHealsFiveHundred", 0, 999, 501, 475},  // 500 / 20 = 25
};

class RuleScenarioHandCure : public ::testing::TestWithParam<CureRow> {};

TEST_P(RuleScenarioHandCure, TheAllyIsHealed)
{
    const CureRow& r = GetParam();
    HandField f;
    CWeapon* w = f.Give(weapon_kind::CURE);
    w->definition.enCost = r.enCost;
    f.p->status.cureWeaponId = kSupportWeapon;
    f.p2->status.used[CBattleValues::kHp] = r.p2Damage;
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("CURE"), play.PickTarget(13)}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_EQ(f.p2->status.GetHp(), r.p2HpAfter);
    EXPECT_EQ(f.p->status.expNext, r.pExpNextAfter);
}

INSTANTIATE_TEST_SUITE_P(Weapons, RuleScenarioHandCure, ::testing::ValuesIn(kCureRows), RowName());

// CURE and PIT are offered only while a unit of P's side in reach needs them: P2 misses no HP,
// uses no EN and has full ammunition.
TEST(RuleScenarioHand, SupportIsNotOfferedWhileNobodyNeedsIt)
{
    for (const bool cure : {true, false}) {
        SCOPED_TRACE(cure ? "CURE" : "PIT");
        HandField f;
        f.Give(cure ? weapon_kind::CURE : weapon_kind::REFILL);
        (cure ? f.p->status.cureWeaponId : f.p->status.refillWeaponId) = kSupportWeapon;
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({play.OpenRing(12), CRuleScenario::WaitFor("the ring", [&play] {
                                   return play.RingOpen(map_state::kCharaMenu);
                               })}));
        EXPECT_FALSE(play.RingOffers(map_state::kCharaMenu, cure ? "CURE" : "PIT"));
        EXPECT_TRUE(play.RingOffers(map_state::kCharaMenu, "ATK"));
    }
}

// PIT (REFILL): the target's EN becomes full, each of its weapons is filled with ammunition and
// its morale drops by 10, kept within 50..150. P gains 200 experience (factor 100 %): 500 - 200.
struct RefillRow {
    const char* name;
    int p2Morale;
    int p2MoraleAfter;
};
void PrintTo(const RefillRow& row, std::ostream* os) { *os << row.name; }

const RefillRow kRefillRows[] = {
    {"MoraleDropsByTen", 100, 90},  // 100 - 10
    {"MoraleKeptAtFifty", 55, 50},  // 55 - 10 = 45 is below 50
};

class RuleScenarioHandRefill : public ::testing::TestWithParam<RefillRow> {};

TEST_P(RuleScenarioHandRefill, TheAllyIsFilled)
{
    const RefillRow& r = GetParam();
    HandField f;
    f.Give(weapon_kind::REFILL);
    f.p->status.refillWeaponId = kSupportWeapon;
    f.p2->status.used[CBattleValues::kEn] = 30;
    CWeapon* sword = f.play.world.FindWeapon(1000 + kP2);
    sword->definition.ammunition = 4;
    sword->currentAmmo = 1;
    f.p2->status.morale = r.p2Morale;
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("PIT"), play.PickTarget(13)}));
    ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
    EXPECT_EQ(f.p2->status.used[CBattleValues::kEn], 0);
    EXPECT_EQ(sword->currentAmmo, 4);
    EXPECT_EQ(f.p2->status.morale, r.p2MoraleAfter);
    EXPECT_EQ(f.p->status.expNext, 300);
}

INSTANTIATE_TEST_SUITE_P(Weapons, RuleScenarioHandRefill, ::testing::ValuesIn(kRefillRows), RowName());

// Counts its runs.
class CCountCommand : public CScriptCommand {
public:
    explicit CCountCommand(int* count) : m_count(count) {}
    void Execute(CSceneContext&) override { ++*m_count; }

private:
    int* m_count;
};

// LOVE is offered while a partner stands beside P within its jump; choosing it runs the map's
// LOVE_START_EVENT once, uses the first partner up and ends P's action. A map without that event
// still uses the partner up and ends the action.
TEST(RuleScenarioHand, LoveRunsItsEventAndUsesThePartnerUp)
{
    for (const bool withEvent : {true, false}) {
        SCOPED_TRACE(withEvent ? "with the event" : "without the event");
        HandField f;
        f.p->AddLinkedUnit(kP2);
        f.p->AddLinkedUnit(kE);
        auto* data = dynamic_cast<CSideCountBattleData*>(f.play.world.BattleData());
        ASSERT_NE(data, nullptr);
        int runs = 0;
        if (withEvent) {
            data->names["LOVE_START_EVENT"] = 600;
            data->Function(600)->Append(new CCountCommand(&runs));
            data->Function(600)->Append(new CReturnCommand());
        }
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("LOVE")}));
        ASSERT_TRUE(play.RunUntil([&f] { return f.ActionEnded(); }));
        EXPECT_EQ(runs, withEvent ? 1 : 0);
        EXPECT_EQ(f.p->linkedUnits, std::vector<std::int32_t>{kE});
        EXPECT_EQ(f.p->placement.cell, 12);
    }
}

TEST(RuleScenarioHand, LoveIsNotOfferedWithoutAPartnerBeside)
{
    HandField f;
    f.p->AddLinkedUnit(kE);  // far off on 19
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), {"the ring", [&play] { return play.RingOpen(map_state::kCharaMenu); },
                                                [] {}}}));
    EXPECT_FALSE(play.RingOffers(map_state::kCharaMenu, "LOVE"));
}

} // namespace
} // namespace VDR::test::hand_scenario
