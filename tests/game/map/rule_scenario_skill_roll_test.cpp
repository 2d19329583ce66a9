// Skills played through the map's own states with the rolls decided by the scenario: each row
// lists the values the shared generator hands out, in the order the exchange draws them, so both
// outcomes of every roll are played and every other value is exact. First the skills that hang
// on a roll, then the figures of the exchange, the support rounds, the ring after the player's
// attack, the spirit cost, the BP of a defeat and the map weapons. Values worked out by hand from
// each skill's rule and the battle figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "rule_scenario.h"

namespace VDR::test::skill_roll_scenario {
namespace {

using namespace VDR::test;
using scenario_units::kEnemy;
using scenario_units::kPlayer;
using scenario_units::kP;
using scenario_units::kP2;
using scenario_units::kE;

constexpr int kE2 = 12;

// Drawn values: a hit roll of 1 (every rate of 1 or more hits) and a critical roll of 100 (no
// critical against a rate below 100).
constexpr std::uint32_t kHit = 0;
constexpr std::uint32_t kNoCrit = 99;

using SkillList = std::vector<std::pair<int, int>>;  // (skill, level)

// The striker strikes in its own side's phase without moving, the other answers from the next
// cell: the attacker is a BATTERY, the defender a WALL_COUNTER (never acts, answers with its
// sword). E strikes: P on 12, E on 13 (unless a row says so), E strikes in the enemy's phase. P strikes: the same cells,
// P strikes in the player's first phase. P2 and E2 (no strategy) stand far off so that a
// destroyed unit never ends the map. Values 0 but HP 1000, EN 50, morale 100; swords of power
// 300, range 1.
// Without skills each strike is (100 + 0) x 300 / 200 = 150 and hits 3 x (0 - 1 + 3) + 140 =
// 146; the critical rate is 0 + 0 - 0, raised to 1.
struct RollRow {
    const char* name;
    int striker = kE;
    SkillList pSkills = {};
    SkillList eSkills = {};
    int pHp = 1000;
    int pDamage = 0;  // P's HP damage before the play
    int pEnUsed = 0;
    int pMorale = 100;
    int eMorale = 100;
    int pSkill = 0;
    int eSkill = 0;
    int pQuick = 0;
    int pTough = 0;
    int eTough = 0;
    int eHp = 1000;
    int ePower = 300;
    bool eSwordM = false;
    bool eSwordT = false;
    int eEnCost = 0;  // the EN E's sword costs
    int pEnCost = 0;
    int pHeight = 0;  // the height of P's cell
    int eCell = 13;
    std::vector<std::uint32_t> rolls = {kHit, kNoCrit, kHit, kNoCrit};
    std::size_t unused = 0;  // rolls never drawn
    int pLost = 0;
    int eLost = 0;
    bool pDestroyed = false;
    bool eDestroyed = false;
    int pMoraleAfter = -1;  // -1: not checked
};
void PrintTo(const RollRow& row, std::ostream* os) { *os << row.name; }

const RollRow kRollRows[] = {
    // COUNTER: a defender at level L strikes first with chance ((skill - the striker's skill) /
    // 10 + L) x 100 / 16, halved for a unit not on the player's side. Level 9, equal skills: 56.
    // E (HP 100) struck first by P's 150 is destroyed before it strikes.
    {.name = "CounterStrikesFirst", .pSkills = {{skill::COUNTER, 9}}, .eHp = 100,
     .rolls = {55, kHit, kNoCrit}, .eLost = 100, .eDestroyed = true},
    // Roll 57 fails: E strikes first, then P's answer destroys it.
    {.name = "CounterRollFails", .pSkills = {{skill::COUNTER, 9}}, .eHp = 100,
     .rolls = {56, kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 100, .eDestroyed = true},
    // P 20 skill ahead: (2 + 9) x 100 / 16 = 68.
    {.name = "CounterWithASkillLead", .pSkills = {{skill::COUNTER, 9}}, .pSkill = 20, .eHp = 100,
     .rolls = {67, kHit, kNoCrit}, .eLost = 100, .eDestroyed = true},
    {.name = "CounterWithASkillLeadFails", .pSkills = {{skill::COUNTER, 9}}, .pSkill = 20, .eHp = 100,
     .rolls = {68, kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 100, .eDestroyed = true},
    // Level 1 against 20 more skill: (-2 + 1) x 100 / 16 is below 0, so 0: even roll 1 fails.
    {.name = "CounterBehindInSkillNeverActs", .pSkills = {{skill::COUNTER, 1}}, .eSkill = 20, .eHp = 100,
     .rolls = {0, kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 100, .eDestroyed = true},
    // E answering P with COUNTER 9: 56 / 2 = 28. Passing, E (HP 100) strikes first and P's
    // strike destroys it afterwards.
    {.name = "CounterOfAnEnemyIsHalved", .striker = kP, .eSkills = {{skill::COUNTER, 9}}, .eHp = 100,
     .rolls = {27, kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 100, .eDestroyed = true},
    {.name = "CounterOfAnEnemyFails", .striker = kP, .eSkills = {{skill::COUNTER, 9}}, .eHp = 100,
     .rolls = {28, kHit, kNoCrit}, .eLost = 100, .eDestroyed = true},
    // Level 0 never rolls.
    {.name = "CounterLevelZeroDrawsNothing", .striker = kP, .eSkills = {{skill::COUNTER, 0}}, .eHp = 100,
     .rolls = {kHit, kNoCrit}, .eLost = 100, .eDestroyed = true},

    // BATTLEFOLLOW: against a lethal hit P keeps 10 HP with chance max(5, 10 + skill - the
    // striker's skill): 10. E's 150 against P's 100 HP left.
    {.name = "BattleFollowKeepsTen", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900,
     .rolls = {kHit, kNoCrit, 9, kHit, kNoCrit}, .pLost = 90, .eLost = 150},
    // Failing, P is destroyed and never answers.
    {.name = "BattleFollowFails", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900,
     .rolls = {kHit, kNoCrit, 10}, .pLost = 100, .pDestroyed = true},
    // E 30 skill ahead: max(5, 10 - 30) = 5. E's critical rate (30 / 4 = 7) misses roll 100.
    {.name = "BattleFollowAtItsFloor", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900, .eSkill = 30,
     .rolls = {kHit, kNoCrit, 4, kHit, kNoCrit}, .pLost = 90, .eLost = 150},
    {.name = "BattleFollowAtItsFloorFails", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900, .eSkill = 30,
     .rolls = {kHit, kNoCrit, 5}, .pLost = 100, .pDestroyed = true},
    // With 10 HP left it never rolls: the passing value stays unused.
    {.name = "BattleFollowWithTenLeft", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 990,
     .rolls = {kHit, kNoCrit, 0}, .unused = 1, .pLost = 10, .pDestroyed = true},

    // SCAPEGOAT: at morale 130 and EN 25 or more, a roll of chance 50 turns a lethal hit into no
    // damage. P at morale 130 answers 130 x 300 / 200 = 195.
    {.name = "ScapegoatNullifies", .pSkills = {{skill::SCAPEGOAT, 1}}, .pDamage = 900, .pMorale = 130,
     .rolls = {kHit, kNoCrit, 49, kHit, kNoCrit}, .eLost = 195},
    {.name = "ScapegoatFails", .pSkills = {{skill::SCAPEGOAT, 1}}, .pDamage = 900, .pMorale = 130,
     .rolls = {kHit, kNoCrit, 50}, .pLost = 100, .pDestroyed = true},
    // Below morale 130, or with 24 EN left, it never rolls.
    {.name = "ScapegoatBelowItsMorale", .pSkills = {{skill::SCAPEGOAT, 1}}, .pDamage = 900, .pMorale = 120,
     .rolls = {kHit, kNoCrit, 0}, .unused = 1, .pLost = 100, .pDestroyed = true},
    {.name = "ScapegoatShortOfEn", .pSkills = {{skill::SCAPEGOAT, 1}}, .pDamage = 900, .pEnUsed = 26,
     .pMorale = 130, .rolls = {kHit, kNoCrit, 0}, .unused = 1, .pLost = 100, .pDestroyed = true},
    // Struck down by P's answer, E (HP 100, morale 130: it strikes 195) tests SCAPEGOAT against
    // the EN it already spent in the exchange: its sword's 20, and 20 + 25 is within its EN 50;
    // a sword of 30 leaves it short and it draws nothing.
    {.name = "ScapegoatAfterItsOwnStrike", .eSkills = {{skill::SCAPEGOAT, 1}}, .eMorale = 130, .eHp = 100,
     .eEnCost = 20, .rolls = {kHit, kNoCrit, kHit, kNoCrit, 49}, .pLost = 195},
    {.name = "ScapegoatSpentByItsOwnStrike", .eSkills = {{skill::SCAPEGOAT, 1}}, .eMorale = 130, .eHp = 100,
     .eEnCost = 30, .rolls = {kHit, kNoCrit, kHit, kNoCrit, 49}, .unused = 1, .pLost = 195, .eLost = 100,
     .eDestroyed = true},
    // BATTLEFOLLOW is asked first; when its roll fails SCAPEGOAT still may act.
    {.name = "BattleFollowBeforeScapegoat", .pSkills = {{skill::SCAPEGOAT, 1}, {skill::BATTLEFOLLOW, 1}},
     .pDamage = 900, .pMorale = 130, .rolls = {kHit, kNoCrit, 10, 49, kHit, kNoCrit}, .eLost = 195},

    // The avoid skills: a strike that hit is avoided when the first of FUTUREEYE, ALTER_EGO,
    // DEATH_TRUE, OPEN_GET, SELDANE that P has passes its test (EN 5 or more in each).
    // FUTUREEYE (morale 130): a value divisible by 3. P's answer at 130 is 195.
    {.name = "FutureEye", .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130, .rolls = {kHit, 3, kHit, kNoCrit},
     .eLost = 195},
    {.name = "FutureEyeFails", .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130,
     .rolls = {kHit, 4, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // Only the first it has decides: 4 would pass ALTER_EGO, but FUTUREEYE comes first.
    {.name = "FutureEyeDecidesAlone", .pSkills = {{skill::ALTER_EGO, 1}, {skill::FUTUREEYE, 1}}, .pMorale = 130,
     .rolls = {kHit, 4, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // Below morale 130 it draws nothing and the hit stands.
    {.name = "FutureEyeBelowItsMorale", .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 120,
     .rolls = {kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 180},
    // ALTER_EGO (morale 130): an even value.
    {.name = "AlterEgo", .pSkills = {{skill::ALTER_EGO, 1}}, .pMorale = 130, .rolls = {kHit, 4, kHit, kNoCrit},
     .eLost = 195},
    {.name = "AlterEgoFails", .pSkills = {{skill::ALTER_EGO, 1}}, .pMorale = 130,
     .rolls = {kHit, 3, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // OPEN_GET (morale 120): a value divisible by 4; 6 is even and divisible by 3, and fails.
    {.name = "OpenGet", .pSkills = {{skill::OPEN_GET, 1}}, .pMorale = 120, .rolls = {kHit, 4, kHit, kNoCrit},
     .eLost = 180},
    {.name = "OpenGetFails", .pSkills = {{skill::OPEN_GET, 1}}, .pMorale = 120,
     .rolls = {kHit, 6, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 180},
    // SELDANE (morale 140): an even value; at 130 it draws nothing. P's answer at 140: 210.
    {.name = "Seldane", .pSkills = {{skill::SELDANE, 1}}, .pMorale = 140, .rolls = {kHit, 2, kHit, kNoCrit},
     .eLost = 210},
    {.name = "SeldaneFails", .pSkills = {{skill::SELDANE, 1}}, .pMorale = 140,
     .rolls = {kHit, 1, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 210},
    {.name = "SeldaneBelowItsMorale", .pSkills = {{skill::SELDANE, 1}}, .pMorale = 130,
     .rolls = {kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // DEATH_TRUE (morale 130): chance 75, or 10 when P's skill is below E's. E's skill 10 gives
    // it a critical rate of 10 / 4 = 2, which roll 100 misses.
    {.name = "DeathTrue", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 130, .rolls = {kHit, 74, kHit, kNoCrit},
     .eLost = 195},
    {.name = "DeathTrueFails", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 130,
     .rolls = {kHit, 75, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    {.name = "DeathTrueOutskilled", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 130, .eSkill = 10,
     .rolls = {kHit, 9, kHit, kNoCrit}, .eLost = 195},
    {.name = "DeathTrueOutskilledFails", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 130, .eSkill = 10,
     .rolls = {kHit, 10, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // Struck back after its own strike, P tests FUTUREEYE against the EN that strike cost: 45 +
    // 5 is within its EN 50, 46 + 5 is not and it draws nothing. P strikes 195 at morale 130.
    {.name = "FutureEyeAfterItsOwnStrike", .striker = kP, .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130,
     .pEnCost = 45, .rolls = {kHit, kNoCrit, kHit, 3}, .eLost = 195},
    {.name = "FutureEyeSpentByItsOwnStrike", .striker = kP, .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130,
     .pEnCost = 46, .rolls = {kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 195},
    // DEATH_EX on E at morale 140 sweeps the avoid skills aside without a roll; E strikes
    // 140 x 300 / 200 = 210.
    {.name = "DeathExSweepsAvoidAside", .pSkills = {{skill::FUTUREEYE, 1}},
     .eSkills = {{skill::DEATH_EX, 1}}, .pMorale = 130, .eMorale = 140, .pLost = 210, .eLost = 195},

    // FUTUREEYE_SECOND on E (morale 110): with a value % 100 below 50 its strike hits without a
    // hit roll. P's quickness 148 brings E's rate to 146 - 148, so 0: roll 1 misses. E's strike at
    // 110: 165.
    {.name = "FutureEyeSecond", .eSkills = {{skill::FUTUREEYE_SECOND, 1}}, .eMorale = 110, .pQuick = 148,
     .rolls = {49, kNoCrit, kHit, kNoCrit}, .pLost = 165, .eLost = 150},
    {.name = "FutureEyeSecondFails", .eSkills = {{skill::FUTUREEYE_SECOND, 1}}, .eMorale = 110, .pQuick = 148,
     .rolls = {50, kHit, kHit, kNoCrit}, .eLost = 150},

    // LOLI and DEKA on the struck unit scale the hit rate: x 4 / 5, then x 6 / 5. P's quickness
    // 65 leaves E's rate at 146 - 65 = 81, which roll 81 hits.
    {.name = "HitRateAsItIs", .pQuick = 65, .rolls = {80, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 150},
    {.name = "HitRateAsItIsMisses", .pQuick = 65, .rolls = {81, kHit, kNoCrit}, .eLost = 150},
    // LOLI: 81 x 4 / 5 = 64.
    {.name = "LoliLowersTheRate", .pSkills = {{skill::LOLI, 1}}, .pQuick = 65, .rolls = {63, kNoCrit, kHit, kNoCrit},
     .pLost = 150, .eLost = 150},
    {.name = "LoliLowersTheRateMisses", .pSkills = {{skill::LOLI, 1}}, .pQuick = 65, .rolls = {64, kHit, kNoCrit},
     .eLost = 150},
    // DEKA: 81 x 6 / 5 = 97; struck, P takes 150 x 9 / 10 = 135, and its answer is
    // 150 x 11 / 10 = 165.
    {.name = "DekaRaisesTheRate", .pSkills = {{skill::DEKA, 1}}, .pQuick = 65, .rolls = {96, kNoCrit, kHit, kNoCrit},
     .pLost = 135, .eLost = 165},
    {.name = "DekaRaisesTheRateMisses", .pSkills = {{skill::DEKA, 1}}, .pQuick = 65, .rolls = {97, kHit, kNoCrit},
     .eLost = 165},
    // Both, LOLI first: 64 x 6 / 5 = 76 (DEKA first would give 97 x 4 / 5 = 77).
    {.name = "LoliThenDeka", .pSkills = {{skill::DEKA, 1}, {skill::LOLI, 1}}, .pQuick = 65,
     .rolls = {75, kNoCrit, kHit, kNoCrit}, .pLost = 135, .eLost = 165},
    {.name = "LoliThenDekaMisses", .pSkills = {{skill::DEKA, 1}, {skill::LOLI, 1}}, .pQuick = 65,
     .rolls = {76, kHit, kNoCrit}, .eLost = 165},
};

// Plays the row: the striker's phase with the row's rolls, up to the phase after it.
void PlayExchange(const RollRow& r)
{
    CRuleScenario play(10, 3);
    const bool eStrikes = r.striker == kE;
    CMapUnit* p = play.Add({kP, kPlayer, 12, eStrikes ? ai_type::WALL_COUNTER : ai_type::BATTERY, {}, r.pHp});
    CMapUnit* e = play.Add({kE, kEnemy, r.eCell, eStrikes ? ai_type::BATTERY : ai_type::WALL_COUNTER, {}, r.eHp});
    play.Add({kP2, kPlayer, 29, ai_type::NO});
    play.Add({kE2, kEnemy, 0, ai_type::NO});
    for (auto [id, level] : r.pSkills)
        GiveSkill(p, id, level);
    for (auto [id, level] : r.eSkills)
        GiveSkill(e, id, level);
    p->AddHpDamage(r.pDamage);
    p->status.used[CBattleValues::kEn] = r.pEnUsed;
    p->status.morale = r.pMorale;
    e->status.morale = r.eMorale;
    p->status.fund[CFundValues::kSkill] = r.pSkill;
    e->status.fund[CFundValues::kSkill] = r.eSkill;
    p->status.battle[CBattleValues::kQuick] = r.pQuick;
    p->status.battle[CBattleValues::kTough] = r.pTough;
    e->status.battle[CBattleValues::kTough] = r.eTough;
    CWeaponInfo& eSword = play.world.FindWeapon(1000 + kE)->definition;
    eSword.power = r.ePower;
    eSword.m = r.eSwordM;
    eSword.t = r.eSwordT;
    eSword.enCost = r.eEnCost;
    play.world.FindWeapon(1000 + kP)->definition.enCost = r.pEnCost;
    play.world.GetCell(12)->terrain.height = r.pHeight;
    play.Start();
    const int side = eStrikes ? kEnemy : kPlayer;
    ASSERT_TRUE(play.PlayToPhase(side, 1));
    const int pHp = p->status.GetHp();
    const int eHp = e->status.GetHp();
    play.ScriptRolls(r.rolls);
    ASSERT_TRUE(play.PlayToPhase(eStrikes ? kPlayer : kEnemy, eStrikes ? 2 : 1));
    EXPECT_EQ(CRuleScenario::RollsLeft(), r.unused);
    // A destroyed unit leaves the map with all of its HP lost.
    auto left = [&play](int id) {
        const CMapUnit* u = play.world.FindUnit(id);
        return u && u->placement.actionState < unit_state::kDead ? u->status.GetHp() : 0;
    };
    auto destroyed = [&play](int id) {
        const CMapUnit* u = play.world.FindUnit(id);
        return !u || u->placement.actionState >= unit_state::kDead;
    };
    EXPECT_EQ(pHp - left(kP), r.pLost);
    EXPECT_EQ(eHp - left(kE), r.eLost);
    EXPECT_EQ(destroyed(kP), r.pDestroyed);
    EXPECT_EQ(destroyed(kE), r.eDestroyed);
    if (r.pMoraleAfter >= 0 && !destroyed(kP)) {
        EXPECT_EQ(p->status.morale, r.pMoraleAfter);
    }
    // What a skill lent for the exchange is given back: the striker's toughness and sword.
    if (!destroyed(kE)) {
        EXPECT_EQ(e->status.GetTough(), r.eTough);
        EXPECT_EQ(eSword.power, r.ePower);
    }
}

class RuleScenarioSkillRoll : public ::testing::TestWithParam<RollRow> {};

TEST_P(RuleScenarioSkillRoll, BothOutcomesOfTheRoll)
{
    PlayExchange(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillRoll, ::testing::ValuesIn(kRollRows), RowName());

// Skills whose effect is a figure of the exchange: the power, the defence figure, a damage
// reduction, the hit rate, a second action or the morale that follows. Every strike hits
// without a critical unless a row's rolls say otherwise.
const RollRow kFigureRows[] = {
    // SPECTER at level 2 adds 50 power: 100 x 350 / 200 = 175; at level 1 nothing.
    {.name = "Specter", .eSkills = {{skill::SPECTER, 2}}, .pLost = 175, .eLost = 150},
    {.name = "SpecterLevelOne", .eSkills = {{skill::SPECTER, 1}}, .pLost = 150, .eLost = 150},
    // P's toughness 100 at 350 of 1000 HP: defence part (100 + 0) x 100 / 200 = 50, E strikes
    // 100. FUNDPOWER 5 in HP bucket 3 (35 %): 5 x (5 - 3) = 10, so 100 x 10 / 100 = 10 more
    // toughness: 100 x 110 / 200 = 55, E strikes 95. At full HP (bucket 9) it adds nothing.
    {.name = "ToughnessAlone", .pDamage = 650, .pTough = 100, .pLost = 100, .eLost = 150},
    {.name = "FundPower", .pSkills = {{skill::FUNDPOWER, 5}}, .pDamage = 650, .pTough = 100, .pLost = 95,
     .eLost = 150},
    {.name = "FundPowerAtFullHp", .pSkills = {{skill::FUNDPOWER, 5}}, .pTough = 100, .pLost = 100, .eLost = 150},
    // VAMPIRE 9: 15 % of the toughness more: 100 x 115 / 200 = 57, E strikes 93; level 1: 0 %.
    {.name = "Vampire", .pSkills = {{skill::VAMPIRE, 9}}, .pTough = 100, .pLost = 93, .eLost = 150},
    {.name = "VampireLevelOne", .pSkills = {{skill::VAMPIRE, 1}}, .pTough = 100, .pLost = 100, .eLost = 150},

    // Damage reductions against E's sword of power 3000: 100 x 3000 / 200 = 1500 on P (HP 5000);
    // P answers 150. Each needs EN 5.
    {.name = "NoReduction", .pHp = 5000, .ePower = 3000, .pLost = 1500, .eLost = 150},
    {.name = "MekaBarriarWeak", .pSkills = {{skill::MEKA_BARRIAR_WEAK, 1}}, .pHp = 5000, .ePower = 3000,
     .pLost = 1100, .eLost = 150},
    {.name = "MudaiShield", .pSkills = {{skill::MUDAI_SHIELD, 1}}, .pHp = 5000, .ePower = 3000, .pLost = 500,
     .eLost = 150},
    {.name = "MudaiShieldShortOfEn", .pSkills = {{skill::MUDAI_SHIELD, 1}}, .pHp = 5000, .pEnUsed = 46,
     .ePower = 3000, .pLost = 1500, .eLost = 150},
    // FUTSUNO takes 1500 off a damage of at most 1500 (below 10 after it: 0), nothing off 1501.
    {.name = "Futsuno", .pSkills = {{skill::FUTSUNO, 1}}, .pHp = 5000, .ePower = 3000, .pLost = 0, .eLost = 150},
    {.name = "FutsunoAboveItsReach", .pSkills = {{skill::FUTSUNO, 1}}, .pHp = 5000, .ePower = 3002, .pLost = 1501,
     .eLost = 150},
    // VELMORT at morale 120 (EN 10): 1000 off, three times against a `t` weapon; below 120
    // nothing. P answers 120 x 300 / 200 = 180, or 110 x 300 / 200 = 165.
    {.name = "Velmort", .pSkills = {{skill::VELMORT, 1}}, .pHp = 5000, .pMorale = 120, .ePower = 3000, .pLost = 500,
     .eLost = 180},
    {.name = "VelmortAgainstT", .pSkills = {{skill::VELMORT, 1}}, .pHp = 5000, .pMorale = 120, .ePower = 3000,
     .eSwordT = true, .pLost = 0, .eLost = 180},
    {.name = "VelmortBelowItsMorale", .pSkills = {{skill::VELMORT, 1}}, .pHp = 5000, .pMorale = 110,
     .ePower = 3000, .pLost = 1500, .eLost = 165},
    // The magic barriers act against an `m` weapon only: B 800 off, C 600 off, COLA_BARRIAR
    // 3000 off a damage of at most 3000 (nothing off 3500, from power 7000).
    {.name = "MagicBarrierB", .pSkills = {{skill::MAGICBARRIER_B, 1}}, .pHp = 5000, .ePower = 3000, .eSwordM = true,
     .pLost = 700, .eLost = 150},
    {.name = "MagicBarrierBPlainSword", .pSkills = {{skill::MAGICBARRIER_B, 1}}, .pHp = 5000, .ePower = 3000,
     .pLost = 1500, .eLost = 150},
    {.name = "MagicBarrierC", .pSkills = {{skill::MAGICBARRIER_C, 1}}, .pHp = 5000, .ePower = 3000, .eSwordM = true,
     .pLost = 900, .eLost = 150},
    {.name = "ColaBarriar", .pSkills = {{skill::COLA_BARRIAR, 1}}, .pHp = 5000, .ePower = 3000, .eSwordM = true,
     .pLost = 0, .eLost = 150},
    {.name = "ColaBarriarAboveItsReach", .pSkills = {{skill::COLA_BARRIAR, 1}}, .pHp = 5000, .ePower = 7000,
     .eSwordM = true, .pLost = 3500, .eLost = 150},
    // A barrier of the general list comes before the magic ones: MEKA_BARRIAR's 800, not
    // MAGICBARRIER_A's 1000.
    {.name = "GeneralBarrierFirst", .pSkills = {{skill::MAGICBARRIER_A, 1}, {skill::MEKA_BARRIAR, 1}}, .pHp = 5000,
     .ePower = 3000, .eSwordM = true, .pLost = 700, .eLost = 150},
    // FUTOU at morale 130 in a pinch (300 of 1000 HP): 150 - 9 x 150 / 10 = 15; at 310 HP no
    // pinch. P answers 130 x 300 / 200 = 195.
    {.name = "Futou", .pSkills = {{skill::FUTOU, 1}}, .pDamage = 700, .pMorale = 130, .pLost = 15, .eLost = 195},
    {.name = "FutouWithoutAPinch", .pSkills = {{skill::FUTOU, 1}}, .pDamage = 690, .pMorale = 130, .pLost = 150,
     .eLost = 195},
    // CHALICE_CONECT on E at morale 140 (EN 10): 140 x 300 / 200 = 210, + 210 / 5 = 252; at
    // 130 it does not act: 195.
    {.name = "ChaliceConect", .eSkills = {{skill::CHALICE_CONECT, 1}}, .eMorale = 140, .pLost = 252, .eLost = 150},
    {.name = "ChaliceConectBelowItsMorale", .eSkills = {{skill::CHALICE_CONECT, 1}}, .eMorale = 130, .pLost = 195,
     .eLost = 150},
    // DEATH_EX on E at morale 140 strikes through a barrier: 140 x 3000 / 200 = 2100; at 130
    // MUDAI_SHIELD takes 1000 off 1950.
    {.name = "DeathExIgnoresReductions", .pSkills = {{skill::MUDAI_SHIELD, 1}}, .eSkills = {{skill::DEATH_EX, 1}},
     .pHp = 5000, .eMorale = 140, .ePower = 3000, .pLost = 2100, .eLost = 150},
    {.name = "DeathExBelowItsTrigger", .pSkills = {{skill::MUDAI_SHIELD, 1}}, .eSkills = {{skill::DEATH_EX, 1}},
     .pHp = 5000, .eMorale = 130, .ePower = 3000, .pLost = 950, .eLost = 150},
    // MAGICRELEASE on E (toughness 100) for the exchange: its sword 300 / 10 = 30 more power, so
    // it strikes 100 x 330 / 200 = 165, and 100 / 10 = 10 more toughness: P's answer meets a
    // defence part of 100 x 110 / 200 = 55 and does 95 (100 without).
    {.name = "ToughStriker", .eTough = 100, .pLost = 150, .eLost = 100},
    {.name = "MagicRelease", .eSkills = {{skill::MAGICRELEASE, 1}}, .eTough = 100, .pLost = 165, .eLost = 95},

    // Hit bonuses: P's quickness 65 leaves E's rate at 81. DEATH (morale 120) adds 10 to E's
    // hit: 91, roll 91 hits, and E strikes 120 x 300 / 200 = 180; at morale 110 roll 91 misses.
    {.name = "Death", .eSkills = {{skill::DEATH, 1}}, .eMorale = 120, .pQuick = 65,
     .rolls = {90, kNoCrit, kHit, kNoCrit}, .pLost = 180, .eLost = 150},
    {.name = "DeathBelowItsMorale", .eSkills = {{skill::DEATH, 1}}, .eMorale = 110, .pQuick = 65,
     .rolls = {90, kHit, kNoCrit}, .eLost = 150},
    // ORIGIN adds 30: 111, so even roll 100 hits.
    {.name = "Origin", .eSkills = {{skill::ORIGIN, 1}}, .pQuick = 65, .rolls = {99, kNoCrit, kHit, kNoCrit},
     .pLost = 150, .eLost = 150},
    // DIVISION adds 30 when its holder's skill is at least the other's (111), else 10 (91: roll
    // 92 misses). On the struck P it is taken off: 81 - 30 = 51, roll 52 misses.
    {.name = "Division", .eSkills = {{skill::DIVISION, 1}}, .pQuick = 65, .rolls = {99, kNoCrit, kHit, kNoCrit},
     .pLost = 150, .eLost = 150},
    {.name = "DivisionOutskilled", .eSkills = {{skill::DIVISION, 1}}, .pSkill = 10, .pQuick = 65,
     .rolls = {91, kHit, kNoCrit}, .eLost = 150},
    {.name = "DivisionOnTheStruck", .pSkills = {{skill::DIVISION, 1}}, .pQuick = 65, .rolls = {51, kHit, kNoCrit},
     .eLost = 150},
    // TRUE_DIVISION adds like DIVISION: 111.
    {.name = "TrueDivision", .eSkills = {{skill::TRUE_DIVISION, 1}}, .pQuick = 65,
     .rolls = {99, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 150},
    // DEATH_TRUE on the struck P at morale 110 takes 15 off E's hit modifier: 81 - 15 = 66, roll
    // 67 misses (its avoid roll needs morale 130: none drawn). P answers 110 x 300 / 200 = 165.
    {.name = "DeathTrueOnTheStruck", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 110, .pQuick = 65,
     .rolls = {66, kHit, kNoCrit}, .eLost = 165},
    {.name = "DeathTrueOnTheStruckStillHit", .pSkills = {{skill::DEATH_TRUE, 1}}, .pMorale = 110, .pQuick = 65,
     .rolls = {65, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 165},
    // MAGICIAN 2 adds 5: 86, roll 86 hits.
    {.name = "Magician", .eSkills = {{skill::MAGICIAN, 2}}, .pQuick = 65, .rolls = {85, kNoCrit, kHit, kNoCrit},
     .pLost = 150, .eLost = 150},
    // ARROWBLESS takes 10 off against a `t` weapon: 71, roll 72 misses; a plain sword: 81.
    {.name = "ArrowBless", .pSkills = {{skill::ARROWBLESS, 1}}, .pQuick = 65, .eSwordT = true,
     .rolls = {71, kHit, kNoCrit}, .eLost = 150},
    {.name = "ArrowBlessPlainSword", .pSkills = {{skill::ARROWBLESS, 1}}, .pQuick = 65,
     .rolls = {71, kNoCrit, kHit, kNoCrit}, .pLost = 150, .eLost = 150},

    // TWICE_ACTION: E acts twice in its phase, two exchanges. After the first E (VERYSTRONG) has
    // 2 morale for its hit and 2 for being hit: 104, P (NORMAL) 1 for being hit: 101; so the
    // second time E strikes 104 x 300 / 200 = 156 and P answers 101 x 300 / 200 = 151.
    {.name = "TwiceAction", .eSkills = {{skill::TWICE_ACTION, 1}},
     .rolls = {kHit, kNoCrit, kHit, kNoCrit, kHit, kNoCrit, kHit, kNoCrit}, .pLost = 150 + 156, .eLost = 150 + 151},
    // TWICE_ATTACK_ENEMY lets a unit that struck without moving move afterwards, never strike
    // twice: E (BATTERY) strikes once.
    {.name = "TwiceAttackEnemyStrikesOnce", .eSkills = {{skill::TWICE_ATTACK_ENEMY, 1}}, .pLost = 150, .eLost = 150},
    // P's cell 5 above E's is beyond the swords' height reach of 3: nobody strikes. FLOAT, or FLY
    // at morale 130, frees E's sword from the heights: E strikes, P cannot answer and defends,
    // halving the blow: 150 / 2 = 75 (FLY at morale 130: 195 / 2 = 97). FLY below 130 does not.
    {.name = "TooHighToReach", .pHeight = 5, .rolls = {}},
    {.name = "FloatReachesUp", .eSkills = {{skill::FLOAT, 1}}, .pHeight = 5, .rolls = {kHit, kNoCrit}, .pLost = 75},
    {.name = "FlyReachesUp", .eSkills = {{skill::FLY, 1}}, .eMorale = 130, .pHeight = 5, .rolls = {kHit, kNoCrit},
     .pLost = 97},
    {.name = "FlyBelowItsMorale", .eSkills = {{skill::FLY, 1}}, .eMorale = 120, .pHeight = 5, .rolls = {}},
    // MAGICIAN 7 lengthens an `m` weapon by 1: E on 14 strikes P two cells off at full power
    // (the core range grows too) and hits 3 x (0 - 2 + 3) + 140 + 25; P's sword does not reach,
    // so P defends: 150 / 2 = 75. A plain sword, or MAGICIAN 6, does not reach P.
    {.name = "MagicianReachesFarther", .eSkills = {{skill::MAGICIAN, 7}}, .eSwordM = true, .eCell = 14,
     .rolls = {kHit, kNoCrit}, .pLost = 75},
    {.name = "MagicianPlainSword", .eSkills = {{skill::MAGICIAN, 7}}, .eCell = 14, .rolls = {}},
    {.name = "MagicianLevelSix", .eSkills = {{skill::MAGICIAN, 6}}, .eSwordM = true, .eCell = 14, .rolls = {}},
    // RITHM: P (NORMAL: no change for evading) gains 1 morale when E misses it: roll 100 against
    // 81. P's own hit changes nothing for a NORMAL unit.
    {.name = "Rithm", .pSkills = {{skill::RITHM, 1}}, .pQuick = 65, .rolls = {99, kHit, kNoCrit}, .eLost = 150,
     .pMoraleAfter = 101},
    {.name = "WithoutRithm", .pQuick = 65, .rolls = {99, kHit, kNoCrit}, .eLost = 150, .pMoraleAfter = 100},
};

class RuleScenarioSkillFigure : public ::testing::TestWithParam<RollRow> {};

TEST_P(RuleScenarioSkillFigure, WhatTheExchangeDoes)
{
    PlayExchange(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillFigure, ::testing::ValuesIn(kFigureRows), RowName());

// LUCKY: the player's own P strikes down E (HP 100, BP value 100): the BP it gains is raised to
// 100 x 6 / 5 = 120 (no chapter value reached without a progress store), and LUCKY takes it to
// 120 x 120 / 100 = 144.
TEST(RuleScenarioSkillGain, LuckyRaisesTheBpOfADefeat)
{
    for (const bool lucky : {false, true}) {
        SCOPED_TRACE(lucky ? "LUCKY" : "without LUCKY");
        CRuleScenario play(10, 3);
        CMapUnit* p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
        CMapUnit* e = play.Add({kE, kEnemy, 13, ai_type::WALL_COUNTER, {}, 100});
        play.Add({kP2, kPlayer, 29, ai_type::NO});
        play.Add({kE2, kEnemy, 0, ai_type::NO});
        e->status.penalty = 100;
        if (lucky)
            GiveSkill(p, skill::LUCKY, 0);
        play.Start();
        const int bpBefore = play.world.GetVariable(world_var::kBpTotal);
        play.ScriptRolls({kHit, kNoCrit});
        ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13),
                               play.StartBattle()}));
        ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        EXPECT_EQ(play.world.GetVariable(world_var::kBpTotal) - bpBefore, lucky ? 144 : 120);
    }
}

// The support rounds of the enemy's phase: E (BATTERY) on 14 strikes P (no strategy: it never
// answers) on 13. The enemy S (unit 13, a wall that answers, BACKUPATTACK 1, a sword reaching 1
// to 2 cells) on 24 beside E may join the attack; the player D (no strategy, BACKUPDEFENCE 1) on
// 12 beside P may take the blow. Strikes of 150 as before; S's support does 150 x 3 / 4 = 112
// and hits 146 + 25 = 171.
constexpr int kS = 13;
constexpr int kD = 3;

// BATTLEFOLLOW weighs the whole exchange: P at 200 HP takes E's 150, then S's 112 would bring
// the total to 262; passing its roll (10 %) P keeps exactly 10 HP, so S does 200 - 10 - 150 = 40.
TEST(RuleScenarioSkillSupport, BattleFollowCountsTheDamageAlreadyTaken)
{
    for (const bool passes : {true, false}) {
        SCOPED_TRACE(passes ? "the roll passes" : "the roll fails");
        CRuleScenario play(10, 3);
        CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
        play.Add({kE, kEnemy, 14, ai_type::BATTERY});
        CMapUnit* s = play.Add({kS, kEnemy, 24, ai_type::WALL_COUNTER, {}, 1000, 2});
        play.Add({kP2, kPlayer, 29, ai_type::NO});
        GiveSkill(s, skill::BACKUPATTACK, 1);
        GiveSkill(p, skill::BATTLEFOLLOW, 1);
        p->AddHpDamage(800);
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
        play.ScriptRolls({kHit, kNoCrit, kHit, kNoCrit, passes ? 9u : 10u});
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        const CBattleRecord& rec = *play.world.battleRecord;
        EXPECT_EQ(rec.sides[CBattleRecord::kAttacker].action.damage, 150);
        EXPECT_EQ(rec.sides[CBattleRecord::kAttackSupporter].action.damage, passes ? 40 : 112);
        const CMapUnit* left = play.world.FindUnit(kP);
        if (passes) {
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(left->status.GetHp(), 10);
        } else {
            EXPECT_TRUE(!left || left->placement.actionState >= unit_state::kDead);
        }
    }
}

// HIYOKURENRI: D takes E's strike for P (always hit, halved as a defence). D and P have
// toughness 100: D's defence part is (100 + 0) x 100 / 200 = 50, so E does (150 - 50) / 2 = 50.
// When both have HIYOKURENRI, P's defence figure joins D's: (100 + 0) x 200 / 200 = 100, and
// E does (150 - 100) / 2 = 25. D alone with it gains nothing.
TEST(RuleScenarioSkillSupport, HiyokurenriJoinsTheDefenceFigures)
{
    struct Case {
        const char* what;
        bool dHas;
        bool pHas;
        int dLost;
    };
    for (const Case& c : {Case{"neither", false, false, 50}, Case{"both", true, true, 25},
                          Case{"the supporter alone", true, false, 50}}) {
        SCOPED_TRACE(c.what);
        CRuleScenario play(10, 3);
        CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
        CMapUnit* d = play.Add({kD, kPlayer, 12, ai_type::NO});
        play.Add({kE, kEnemy, 14, ai_type::BATTERY});
        p->status.battle[CBattleValues::kTough] = 100;
        d->status.battle[CBattleValues::kTough] = 100;
        GiveSkill(d, skill::BACKUPDEFENCE, 1);
        if (c.dHas)
            GiveSkill(d, skill::HIYOKURENRI, 0);
        if (c.pHas)
            GiveSkill(p, skill::HIYOKURENRI, 0);
        // Its support defence of the first phase comes with its arrival on the map.
        d->PhaseStartUpkeep(&play.world, true, false);
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
        // E's roll against P, its critical there, then its critical against D (a sure hit).
        play.ScriptRolls({kHit, kNoCrit, kNoCrit});
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        const CBattleRecord& rec = *play.world.battleRecord;
        EXPECT_EQ(rec.sides[CBattleRecord::kDefenceSupporter].unit, d);
        EXPECT_EQ(1000 - d->status.GetHp(), c.dLost);
        EXPECT_EQ(p->status.GetHp(), 1000);
    }
}

// The follow-up after the player's own attack: P (the player's hand) on 12 strikes E (no
// strategy) on 13 without moving. With HITAWAY (a level of 0 or more) the ring comes back and
// offers MOVE; with TWICE_ATTACK that can act (morale 120) or with TWICE_ATTACK_ENEMY it offers
// ATK again; the ring after an attack always ends with END. Without any of them, or after a
// move, the action is over with the result.
struct FollowUpRow {
    const char* name;
    int skill;  // -1 none
    int morale;
    bool movedFirst;
    bool ring;  // the ring comes back
    bool move;
    bool attack;
};
void PrintTo(const FollowUpRow& row, std::ostream* os) { *os << row.name; }

const FollowUpRow kFollowUpRows[] = {
    {"NoSkill", -1, 100, false, false, false, false},
    {"HitAway", skill::HITAWAY, 100, false, true, true, false},
    {"HitAwayAfterAMove", skill::HITAWAY, 100, true, false, false, false},
    {"TwiceAttack", skill::TWICE_ATTACK, 120, false, true, false, true},
    {"TwiceAttackBelowItsMorale", skill::TWICE_ATTACK, 110, false, false, false, false},
    {"TwiceAttackEnemy", skill::TWICE_ATTACK_ENEMY, 100, false, true, false, true},
};

class RuleScenarioSkillFollowUp : public ::testing::TestWithParam<FollowUpRow> {};

TEST_P(RuleScenarioSkillFollowUp, TheRingAfterTheAttack)
{
    const FollowUpRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Hand(play.Add({kP, kPlayer, r.movedFirst ? 11 : 12, ai_type::NO}));
    play.Add({kE, kEnemy, 13, ai_type::NO});
    play.Add({kP2, kPlayer, 29, ai_type::NO});
    if (r.skill >= 0)
        GiveSkill(p, r.skill, 0);
    p->status.morale = r.morale;
    play.Start();
    std::vector<HandStep> steps = {play.OpenRing(p->placement.cell)};
    if (r.movedFirst) {
        steps.push_back(play.ChooseCommand("MOVE"));
        steps.push_back(play.MoveTo(12));
    }
    for (const HandStep& step :
         {play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13), play.StartBattle()})
        steps.push_back(step);
    ASSERT_TRUE(play.Play(steps));
    ASSERT_TRUE(play.RunUntil([&] {
        return p->placement.actionState == unit_state::kAfter || play.RingOpen(map_state::kCharaMenu);
    }));
    EXPECT_EQ(play.RingOpen(map_state::kCharaMenu), r.ring);
    if (!r.ring) {
        EXPECT_EQ(p->placement.actionState, unit_state::kAfter);
        return;
    }
    EXPECT_EQ(p->placement.actionState, unit_state::kMoved2);
    EXPECT_EQ(play.RingOffers(map_state::kCharaMenu, "MOVE"), r.move);
    EXPECT_EQ(play.RingOffers(map_state::kCharaMenu, "ATK"), r.attack);
    EXPECT_TRUE(play.RingOffers(map_state::kCharaMenu, "END"));
    if (!r.attack) {
        // END closes the action.
        ASSERT_TRUE(play.Play({play.ChooseCommand("END")}));
        ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
        return;
    }
    // The second attack strikes E again (morale x 300 / 200, no critical; a NORMAL unit's hit
    // leaves its morale as it was), and no third is offered: the action is over with its result.
    const int eHp = play.world.FindUnit(kE)->status.GetHp();
    play.ScriptRolls({kHit, kNoCrit});
    ASSERT_TRUE(play.Play({play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(13), play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
    EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
    EXPECT_EQ(eHp - play.world.FindUnit(kE)->status.GetHp(), r.morale * 300 / 200);
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillFollowUp, ::testing::ValuesIn(kFollowUpRows), RowName());

// CONCENT: the user pays 4 / 5 of a spirit's cost (truncated): 10 becomes 8, 4 becomes 3. P
// uses POWER on itself in the player's first phase.
TEST(RuleScenarioSkillSpiritCost, ConcentCutsTheSpSpent)
{
    struct Case {
        int cost;
        bool concent;
        int spent;
    };
    for (const Case& c : {Case{10, false, 10}, Case{10, true, 8}, Case{4, false, 4}, Case{4, true, 3}}) {
        SCOPED_TRACE(std::to_string(c.cost) + (c.concent ? " with CONCENT" : ""));
        CRuleScenario play(10, 3);
        CMapUnit* p = play.Add({kP, kPlayer, 12, ai_type::NO});
        play.Add({kE, kEnemy, 19, ai_type::NO});
        if (c.concent)
            GiveSkill(p, skill::CONCENT, 0);
        play.Start();
        ASSERT_TRUE(play.Play({play.UseSpirit(spirit::POWER, kP, kP, c.cost)}));
        EXPECT_EQ(p->status.GetSpUsed(), c.spent);
        EXPECT_EQ(p->status.morale, 110);
    }
}

// Skills against a map weapon: E (a FIELD_PARAM unit that never moves and fires its map
// weapon at a single opponent) on 14 fires a centred map weapon (MAGIC, power 300, reaching 1
// to 2 cells) over P (player, no strategy) on 12, two cells off. It hits 3 x (0 - 2 + 3) + 140
// = 143 and does (100 + 0) x 300 / 200 = 150; nobody answers a map weapon.
struct MapWeaponRow {
    const char* name;
    SkillList pSkills = {};
    int pMorale = 100;
    int pDamage = 0;
    std::vector<std::uint32_t> rolls = {kHit, kNoCrit};
    int pLost = 150;
    bool pDestroyed = false;
};
void PrintTo(const MapWeaponRow& row, std::ostream* os) { *os << row.name; }

const MapWeaponRow kMapWeaponRows[] = {
    {.name = "Plain"},
    // 150 on P's last 150 HP destroys it.
    {.name = "ExactlyLethal", .pDamage = 850, .pDestroyed = true},
    // FIELD_IGNORE: a map weapon never hits it.
    {.name = "FieldIgnore", .pSkills = {{skill::FIELD_IGNORE, 1}}, .rolls = {}, .pLost = 0},
    // SELDANE turns a map weapon aside without a roll at morale 130 (EN 5 or more); at 120
    // the hit stands, and its avoid test (morale 140) draws nothing.
    {.name = "Seldane", .pSkills = {{skill::SELDANE, 1}}, .pMorale = 130, .rolls = {}, .pLost = 0},
    {.name = "SeldaneBelowItsMorale", .pSkills = {{skill::SELDANE, 1}}, .pMorale = 120},
    // The avoid skills act as in an exchange: FUTUREEYE (morale 130) with a value divisible by 3.
    {.name = "FutureEye", .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130, .rolls = {kHit, 3}, .pLost = 0},
    {.name = "FutureEyeFails", .pSkills = {{skill::FUTUREEYE, 1}}, .pMorale = 130, .rolls = {kHit, 4, kNoCrit}},
    // At 100 HP the 150 are lethal: BATTLEFOLLOW (chance 10) keeps 10 HP, SCAPEGOAT (morale 130,
    // chance 50) takes the whole blow away; failing, P is destroyed.
    {.name = "BattleFollow", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900, .rolls = {kHit, kNoCrit, 9},
     .pLost = 90},
    {.name = "BattleFollowFails", .pSkills = {{skill::BATTLEFOLLOW, 1}}, .pDamage = 900,
     .rolls = {kHit, kNoCrit, 10}, .pLost = 100, .pDestroyed = true},
    {.name = "Scapegoat", .pSkills = {{skill::SCAPEGOAT, 1}}, .pMorale = 130, .pDamage = 900,
     .rolls = {kHit, kNoCrit, 49}, .pLost = 0},
    {.name = "ScapegoatFails", .pSkills = {{skill::SCAPEGOAT, 1}}, .pMorale = 130, .pDamage = 900,
     .rolls = {kHit, kNoCrit, 50}, .pLost = 100, .pDestroyed = true},
};

class RuleScenarioSkillMapWeapon : public ::testing::TestWithParam<MapWeaponRow> {};

TEST_P(RuleScenarioSkillMapWeapon, WhatTheBlastDoes)
{
    const MapWeaponRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 12, ai_type::NO});
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::FIELD_PARAM, {0, ai_move::MOVE_NO, -1, 1}});
    play.Add({kP2, kPlayer, 29, ai_type::NO});
    constexpr int kMapWeapon = 5000;
    auto w = CreateWeapon(weapon_kind::MAGIC);
    w->definition.kind = weapon_kind::MAGIC;
    w->definition.power = 300;
    w->definition.f = 1;
    w->definition.fieldShape = map_weapon_shape::CENTER;
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = 2;
    w->definition.coreRangeMin = 1;
    w->definition.coreRangeMax = 2;
    w->definition.height = 3;
    play.world.AddWeapon(kMapWeapon, std::move(w));
    e->status.weaponIds.push_back(kMapWeapon);
    for (auto [id, level] : r.pSkills)
        GiveSkill(p, id, level);
    p->AddHpDamage(r.pDamage);
    p->status.morale = r.pMorale;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    const int pHp = p->status.GetHp();
    play.ScriptRolls(r.rolls);
    ASSERT_TRUE(play.RunUntil([&play] { return play.MapWeaponStartWaits(); }));
    play.StartMapWeapon();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
    ASSERT_EQ(play.world.mapWeaponRecord.targets.size(), 1u);
    EXPECT_EQ(play.world.mapWeaponRecord.targets[0].unit, p);
    const CMapUnit* left = play.world.FindUnit(kP);
    const bool destroyed = !left || left->placement.actionState >= unit_state::kDead;
    EXPECT_EQ(destroyed, r.pDestroyed);
    EXPECT_EQ(pHp - (destroyed ? 0 : left->status.GetHp()), r.pLost);
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillMapWeapon, ::testing::ValuesIn(kMapWeaponRows), RowName());

} // namespace
} // namespace VDR::test::skill_roll_scenario

namespace VDR::test::skill_roll_scenario {
namespace {

// The map weapon's shapes, fired by a computer strategy and by the player's hand. The shooter
// stands on 14 (column 4 of the middle row) with a MAGIC map weapon reaching 1 to 2 cells;
// its opponents stand on 13 and 12 (to its left, 1 and 2 off), 4 (above it), 25 (one down and
// one right: 2 off, on no straight line) and 17 (to its right, 3 off: out of reach). Every hit
// roll passes and no critical comes.
// CENTER hits every opponent within 1 to 2 cells around the shooter: 13, 12, 4 and 25.
// LINE hits the opponents on one straight line from the shooter, 1 to 2 cells out: the
// computer (FIELD_PARAM, never moving, firing at a single opponent) takes the direction with the
// most opponents, the left (13 and 12); the player's hand takes the direction of the cell it
// aims at.
struct ShapeRow {
    const char* name;
    int shape;
    bool hand;
    int aim;                   // the hand's aim; -1 for the computer
    std::vector<int> hitCells;  // the cells whose opponents are hit
};
void PrintTo(const ShapeRow& row, std::ostream* os) { *os << row.name; }

const ShapeRow kShapeRows[] = {
    {"CenterByTheComputer", map_weapon_shape::CENTER, false, -1, {4, 12, 13, 25}},
    {"LineByTheComputer", map_weapon_shape::LINE, false, -1, {12, 13}},
    {"CenterByTheHand", map_weapon_shape::CENTER, true, 13, {4, 12, 13, 25}},
    {"LineUpByTheHand", map_weapon_shape::LINE, true, 4, {4}},
    {"LineLeftByTheHand", map_weapon_shape::LINE, true, 12, {12, 13}},
};

class RuleScenarioMapWeaponShape : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(RuleScenarioMapWeaponShape, WhoTheBlastHits)
{
    const ShapeRow& r = GetParam();
    CRuleScenario play(10, 3);
    const int shooterSide = r.hand ? kPlayer : kEnemy;
    const int opponentSide = r.hand ? kEnemy : kPlayer;
    const int shooterId = r.hand ? kP : kE;
    CMapUnit* shooter = r.hand ? play.Hand(play.Add({kP, kPlayer, 14, ai_type::NO}))
                               : play.Add({kE, kEnemy, 14, ai_type::FIELD_PARAM, {0, ai_move::MOVE_NO, -1, 1}});
    std::map<int, CMapUnit*> byCell;
    int id = r.hand ? 21 : 2;
    for (int cell : {4, 12, 13, 17, 25})
        byCell[cell] = play.Add({id++, opponentSide, cell, ai_type::NO});
    // The shooter's own side keeps one unit far off, so the phases go on.
    play.Add({r.hand ? 31 : 9, shooterSide, 29, ai_type::NO});
    constexpr int kMapWeapon = 5000;
    auto w = CreateWeapon(weapon_kind::MAGIC);
    w->definition.kind = weapon_kind::MAGIC;
    w->definition.power = 300;
    w->definition.f = 1;
    w->definition.p = 1;
    w->definition.fieldShape = r.shape;
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = 2;
    w->definition.coreRangeMin = 1;
    w->definition.coreRangeMax = 2;
    w->definition.height = 3;
    play.world.AddWeapon(kMapWeapon, std::move(w));
    shooter->status.weaponIds.push_back(kMapWeapon);
    play.Start();
    std::vector<std::uint32_t> rolls;
    for (size_t i = 0; i < r.hitCells.size(); ++i)
        rolls.insert(rolls.end(), {kHit, kNoCrit});
    if (r.hand) {
        play.ScriptRolls(rolls);
        ASSERT_TRUE(play.Play({play.OpenRing(14), play.ChooseCommand("ATK"), play.PickWeapon(2),
                               {"point at " + std::to_string(r.aim),
                                [&play] { return play.Waits(map_state::kMapWeaponArea); },
                                [&play, &r] { play.world.SetVariable(world_var::kCursorCell, r.aim); }},
                               {"click " + std::to_string(r.aim),
                                [&play] { return play.Waits(map_state::kMapWeaponArea); },
                                [&play, &r] { play.ClickCell(r.aim); }},
                               CRuleScenario::WaitFor("the start panel", [&play] { return play.MapWeaponStartWaits(); })}));
        play.StartMapWeapon();
        ASSERT_TRUE(play.RunUntil([shooter] { return shooter->placement.actionState == unit_state::kAfter; }));
    } else {
        ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
        play.ScriptRolls(rolls);
        ASSERT_TRUE(play.RunUntil([&play] { return play.MapWeaponStartWaits(); }));
        play.StartMapWeapon();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    }
    EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
    EXPECT_EQ(play.world.mapWeaponRecord.attacker, play.world.FindUnit(shooterId));
    std::vector<int> hit;
    for (const CMapWeaponHit& h : play.world.mapWeaponRecord.targets)
        hit.push_back(h.unit->placement.cell);
    std::sort(hit.begin(), hit.end());
    EXPECT_EQ(hit, r.hitCells);
    for (const auto& [cell, unit] : byCell) {
        const bool shouldLose = std::find(r.hitCells.begin(), r.hitCells.end(), cell) != r.hitCells.end();
        EXPECT_EQ(unit->status.GetHp() < 1000, shouldLose) << "the unit on " << cell;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RuleScenarioMapWeaponShape, ::testing::ValuesIn(kShapeRows), RowName());

} // namespace
} // namespace VDR::test::skill_roll_scenario
