// Skills that hang on a roll, played through the map's own states with the rolls decided by the
// scenario: each row lists the values the shared generator hands out, in the order the exchange
// draws them, so both outcomes of every roll are played. Values worked out by hand from each
// skill's rule and the battle figures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/data/skill_effects.h"
#include "rule_scenario.h"

namespace VDR::test::skill_roll_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;
constexpr int kE2 = 12;

// Drawn values: a hit roll of 1 (every rate of 1 or more hits) and a critical roll of 100 (no
// critical against a rate below 100).
constexpr std::uint32_t kHit = 0;
constexpr std::uint32_t kNoCrit = 99;

using SkillList = std::vector<std::pair<int, int>>;  // (skill, level)

// The striker strikes in its own side's phase without moving, the other answers from the next
// cell: the attacker is a BATTERY, the defender a WALL_COUNTER (never acts, answers with its
// sword). E strikes: P on 12, E on 13, E strikes in the enemy's phase. P strikes: the same cells,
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
    int pDamage = 0;  // P's HP damage before the play
    int pEnUsed = 0;
    int pMorale = 100;
    int eMorale = 100;
    int pSkill = 0;
    int eSkill = 0;
    int pQuick = 0;
    int eHp = 1000;
    std::vector<std::uint32_t> rolls;
    std::size_t unused = 0;  // rolls never drawn
    int pLost = 0;
    int eLost = 0;
    bool pDestroyed = false;
    bool eDestroyed = false;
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
    // DEATH_EX on E at morale 140 sweeps the avoid skills aside without a roll; E strikes
    // 140 x 300 / 200 = 210.
    {.name = "DeathExSweepsAvoidAside", .pSkills = {{skill::FUTUREEYE, 1}},
     .eSkills = {{skill::DEATH_EX, 1}}, .pMorale = 130, .eMorale = 140, .rolls = {kHit, kNoCrit, kHit, kNoCrit}, .pLost = 210,
     .eLost = 195},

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

class RuleScenarioSkillRoll : public ::testing::TestWithParam<RollRow> {};

TEST_P(RuleScenarioSkillRoll, BothOutcomesOfTheRoll)
{
    const RollRow& r = GetParam();
    CRuleScenario play(10, 3);
    const bool eStrikes = r.striker == kE;
    CMapUnit* p = play.Add({kP, kPlayer, 12, eStrikes ? ai_type::WALL_COUNTER : ai_type::BATTERY});
    CMapUnit* e = play.Add({kE, kEnemy, 13, eStrikes ? ai_type::BATTERY : ai_type::WALL_COUNTER, {}, r.eHp});
    play.Add({kP2, kPlayer, 29, ai_type::NO});
    play.Add({kE2, kEnemy, 0, ai_type::NO});
    for (auto [id, level] : r.pSkills)
        GiveSkill(p, id, level);
    for (auto [id, level] : r.eSkills)
        GiveSkill(e, id, level);
    p->status.used[CBattleValues::kHp] = r.pDamage;
    p->status.used[CBattleValues::kEn] = r.pEnUsed;
    p->status.morale = r.pMorale;
    e->status.morale = r.eMorale;
    p->status.fund[CFundValues::kSkill] = r.pSkill;
    e->status.fund[CFundValues::kSkill] = r.eSkill;
    p->status.battle[CBattleValues::kQuick] = r.pQuick;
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
}

INSTANTIATE_TEST_SUITE_P(Skills, RuleScenarioSkillRoll, ::testing::ValuesIn(kRollRows),
                         [](const ::testing::TestParamInfo<RollRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::skill_roll_scenario
