// Support attack and support defence played through the map's own states: in the enemy's phase
// E strikes P, an enemy beside E may join the attack and a player beside P may take the blow;
// the battle record of that exchange and the units' HP and support counts after it are checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "rule_scenario.h"

namespace VDR::test::support_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

// E (enemy, BATTERY) on 14 strikes P (player, no strategy) on 13. The attack supporter S
// (enemy, unit 12) stands on 24, beside E (two cells from P, but a support attack is made at
// the attack's distance and height: E's); it never acts on its own (a
// wall that answers), so it is still ready when E attacks, and it chooses its weapon as the
// standard strategy does (a unit without any strategy would never support). The
// defence supporters are players without a strategy beside P, on 12 or 23. Everybody has HP
// 1000 unless told, morale 100 and no other value, so a strike does (100 + 0) x 300 / 200 = 150,
// or 150 x 125 / 100 = 187 as a critical; every strike hits (E's rate 146 at distance 1; S's
// the same with 25 added for supporting: 171).
constexpr int kE = 11;
constexpr int kS = 12;
constexpr int kP = 1;

enum Supporter {
    kNoSupporter,
    kSupporter,      // BACKUPATTACK 1 (one support a phase) and a weapon reaching 1 to 2 cells
    kLinked,         // the same with LINKAGEATTACK
    kNoneLeft,       // a weapon reaching 2 cells but no BACKUPATTACK: no support left to give
    kOutOfReach,     // BACKUPATTACK 1 and a weapon reaching 2 cells only, none nearer
};

struct Defender {
    int id;
    int cell;
    int hp;
    bool backup;  // BACKUPDEFENCE 1: one support defence a phase
    int height = 0;  // its cell's height (P's is 0; a supporter's jump is 2)
};

struct SupportRow {
    const char* name;
    Supporter supporter;
    std::vector<Defender> defenders;
    int defendingId;  // the defender expected to take the blow, -1 none
    // E's damage to whom it hits, and S's to P: without and with a critical ({0, 0}: no round).
    int attack;
    int attackCritical;
    int support;
    int supportCritical;
};
void PrintTo(const SupportRow& row, std::ostream* os) { *os << row.name; }

const SupportRow kSupportRows[] = {
    {"Alone", kNoSupporter, {}, -1, 150, 187, 0, 0},
    // A supporter without LINKAGEATTACK does three quarters: 150 x 3 / 4 = 112, 187 x 3 / 4 =
    // 140.
    {"SupportAttack", kSupporter, {}, -1, 150, 187, 112, 140},
    {"SupportAttackLinked", kLinked, {}, -1, 150, 187, 150, 187},
    {"NoSupportLeft", kNoneLeft, {}, -1, 150, 187, 0, 0},
    // The supporter strikes at the attack's own distance (1): a weapon reaching from 2 on
    // cannot, wherever the supporter stands.
    {"SupporterOutOfReach", kOutOfReach, {}, -1, 150, 187, 0, 0},
    // The defence supporter takes E's strike for P, always hit and halved as a defence: 75,
    // 93; P takes nothing from E.
    {"SupportDefence", kNoSupporter, {{2, 12, 1000, true}}, 2, 75, 93, 0, 0},
    {"NoDefenceLeft", kNoSupporter, {{2, 12, 1000, false}}, -1, 150, 187, 0, 0},
    // A supporter reaches P across a height gap up to its jump (2), not above it.
    {"SupportDefenceAtTheJump", kNoSupporter, {{2, 12, 1000, true, 2}}, 2, 75, 93, 0, 0},
    {"SupportDefenceAboveTheJump", kNoSupporter, {{2, 12, 1000, true, 3}}, -1, 150, 187, 0, 0},
    // Of two, the one with more HP defends.
    {"TheHealthierDefends", kNoSupporter, {{2, 12, 800, true}, {3, 23, 1000, true}}, 3, 75, 93, 0, 0},
    {"TheHealthierDefendsEitherCell", kNoSupporter, {{2, 12, 1000, true}, {3, 23, 800, true}}, 2, 75, 93, 0, 0},
    // Both: the defence supporter takes E's strike; S's support attack still goes to P.
    {"BothSupports", kSupporter, {{2, 12, 1000, true}}, 2, 75, 93, 112, 140},
    {"BothSupportsLinked", kLinked, {{2, 12, 1000, true}}, 2, 75, 93, 150, 187},
};

class RuleScenarioSupport : public ::testing::TestWithParam<SupportRow> {};

TEST_P(RuleScenarioSupport, WhoStrikesAndWhoTakesIt)
{
    const SupportRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 13, ai_type::NO});
    std::vector<CMapUnit*> defenders;
    for (const Defender& d : r.defenders) {
        CMapUnit* u = play.Add({d.id, kPlayer, d.cell, ai_type::NO, {}, d.hp});
        play.world.GetCell(d.cell)->terrain.height = d.height;
        if (d.backup)
            GiveSkill(u, skill::BACKUPDEFENCE, 1);
        // Its support defences of the first phase come with its arrival on the map, as a
        // deployed unit's do; every later phase of its side gives them anew.
        u->PhaseStartUpkeep(&play.world, true, false);
        defenders.push_back(u);
    }
    play.Add({kE, kEnemy, 14, ai_type::BATTERY});
    CMapUnit* s = nullptr;
    if (r.supporter != kNoSupporter) {
        s = play.Add({kS, kEnemy, 24, ai_type::WALL_COUNTER, {}, 1000, 2, true, r.supporter == kOutOfReach ? 2 : 1});
        if (r.supporter != kNoneLeft)
            GiveSkill(s, skill::BACKUPATTACK, 1);
        if (r.supporter == kLinked)
            GiveSkill(s, skill::LINKAGEATTACK, 1);
    }
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));

    const CBattleRecord& rec = *play.world.battleRecord;
    const CBattleSide& attacker = rec.sides[CBattleRecord::kAttacker];
    const CBattleSide& target = rec.sides[CBattleRecord::kDefender];
    const CBattleSide& supporter = rec.sides[CBattleRecord::kAttackSupporter];
    const CBattleSide& guard = rec.sides[CBattleRecord::kDefenceSupporter];
    EXPECT_EQ(attacker.unit, play.world.FindUnit(kE));
    EXPECT_EQ(target.unit, p);
    const int attack = attacker.action.critical ? r.attackCritical : r.attack;
    EXPECT_EQ(attacker.action.damage, attack);
    const bool supported = r.support > 0;
    const int support = supported ? (supporter.action.critical ? r.supportCritical : r.support) : 0;
    // A support round is recorded on the supporter's own result as carried out.
    EXPECT_EQ(supporter.result.code, supported ? battle_result::kHit : battle_result::kNothing);
    if (supported) {
        EXPECT_EQ(supporter.unit, s);
        EXPECT_EQ(supporter.action.damage, support);
        EXPECT_EQ(s->status.supportAttacksLeft, 0);  // its one support of the phase given, not yet given back
    }
    const bool defended = r.defendingId >= 0;
    // The defence supporter's blow is recorded as defended; P's own result is "nothing" then.
    EXPECT_EQ(guard.result.code, defended ? battle_result::kGuarded : battle_result::kNothing);
    EXPECT_EQ(target.result.code, defended ? battle_result::kNothing : battle_result::kHit);
    const ScenarioSnapshot* before = play.Phase(kEnemy, 1);
    const ScenarioSnapshot* after = play.Phase(kPlayer, 2);
    EXPECT_EQ(before->hps.at(kP) - after->hps.at(kP), (defended ? 0 : attack) + support);
    for (size_t i = 0; i < r.defenders.size(); ++i) {
        const int id = r.defenders[i].id;
        SCOPED_TRACE(id);
        const bool took = id == r.defendingId;
        EXPECT_EQ(before->hps.at(id) - after->hps.at(id), took ? attack : 0);
        if (took) {
            EXPECT_EQ(guard.unit, defenders[i]);
        }
        // The player's phase start has given the one support defence of the phase again.
        EXPECT_EQ(defenders[i]->status.supportDefencesLeft, r.defenders[i].backup ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EnemyPhase, RuleScenarioSupport, ::testing::ValuesIn(kSupportRows),
                         [](const ::testing::TestParamInfo<SupportRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::support_scenario

namespace VDR::test::support_scenario {
namespace {

// The player's phase the other way round: P (a player under the computer, NORMAL) on 13
// strikes E (no strategy) on 14; the player Q (unit 2, a wall that answers, so it never acts
// on its own) on 12 beside P supports the attack, and the enemy G (unit 13, no strategy) on
// 24 beside E takes P's strike. Q and G have their one support of the phase from their arrival.
// G takes 150 / 2 = 75 (93 after a critical); E takes Q's 150 x 3 / 4 = 112 (140).
TEST(RuleScenarioSupportPlayerPhase, TheSupportersOfBothSides)
{
    constexpr int kQ = 2;
    constexpr int kG = 13;
    CRuleScenario play(10, 3);
    play.Add({kP, kPlayer, 13, ai_type::NORMAL});
    CMapUnit* q = play.Add({kQ, kPlayer, 12, ai_type::WALL_COUNTER});
    GiveSkill(q, skill::BACKUPATTACK, 1);
    q->PhaseStartUpkeep(&play.world, true, false);
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::NO});
    CMapUnit* g = play.Add({kG, kEnemy, 24, ai_type::NO});
    GiveSkill(g, skill::BACKUPDEFENCE, 1);
    g->PhaseStartUpkeep(&play.world, true, false);
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    const CBattleRecord& rec = *play.world.battleRecord;
    const CBattleSide& attacker = rec.sides[CBattleRecord::kAttacker];
    const CBattleSide& supporter = rec.sides[CBattleRecord::kAttackSupporter];
    const CBattleSide& guard = rec.sides[CBattleRecord::kDefenceSupporter];
    ASSERT_EQ(rec.sides[CBattleRecord::kDefender].unit, e);
    EXPECT_EQ(supporter.unit, q);
    EXPECT_EQ(guard.unit, g);
    EXPECT_EQ(guard.result.code, battle_result::kGuarded);
    EXPECT_EQ(supporter.result.code, battle_result::kHit);
    const int guarded = attacker.action.critical ? 93 : 75;
    const int supported = supporter.action.critical ? 140 : 112;
    EXPECT_EQ(attacker.action.damage, guarded);
    EXPECT_EQ(supporter.action.damage, supported);
    EXPECT_EQ(1000 - play.Phase(kEnemy, 1)->hps.at(kG), guarded);
    EXPECT_EQ(1000 - play.Phase(kEnemy, 1)->hps.at(kE), supported);
    EXPECT_EQ(q->status.supportAttacksLeft, 0);
    // The enemy's phase start gave G its support defence again.
    EXPECT_EQ(g->status.supportDefencesLeft, 1);
}

} // namespace
} // namespace VDR::test::support_scenario
