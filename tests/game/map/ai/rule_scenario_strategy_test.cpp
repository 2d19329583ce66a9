// The computer's strategies played on small fields through the map's own states: where the
// enemy stands and whom it has hit after each of its phases, worked out by hand from the rules
// of each strategy, its move mode and its scoring switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/map/command/attack_check.h"
#include "tests/game/map/rule_scenario.h"

namespace VDR::test {
namespace {

using unit_side::kEnemy;
using unit_side::kNeutral;
using unit_side::kPlayer;

// A 10 x 3 field (cell = 10 y + x). The enemy E is unit 11; the players P1 (1) and P2 (2)
// stand still (no strategy acts for them, and they never answer an attack). Every attack
// here hits: at distance 1 on level ground with zero values the rate is 140 + 3 x 2 = 146.
constexpr int kE = 11;
constexpr int kP1 = 1;
constexpr int kP2 = 2;
constexpr int kNone = -1;

struct Layout {
    const char* name;
    int e;
    int p1;
    int p2;  // kNone: no second player
    int p2Hp;
};
// Near: P1 four steps away; the one cell beside it E reaches is 14, its last move point.
const Layout kNear{"Near", 17, 13, kNone, 0};
// Far: nobody to attack this phase; the walk goes toward P1.
const Layout kFar{"Far", 19, 10, kNone, 0};
// Adjacent: P1 beside E.
const Layout kAdjacent{"Adjacent", 14, 13, kNone, 0};
// Two: P2 beside E, P1 four steps away (its attack cell 14 within reach).
const Layout kTwo{"Two", 17, 13, 18, 1000};
// Flanked: P1 (HP 1000) on one side of E, P2 (HP 500) on the other.
const Layout kFlanked{"Flanked", 14, 13, 15, 500};
// Short: P1 two steps away.
const Layout kShort{"Short", 17, 15, kNone, 0};
// Close: P1 beside E, on its right.
const Layout kClose{"Close", 17, 18, kNone, 0};
// Spread: P1 beside E, P2 (HP 1000) two cells away on the other side.
const Layout kSpread{"Spread", 14, 13, 16, 1000};
// Apart: P1 (HP 1000) three cells to E's left, P2 (HP 500) three to its right: neither within
// reach where E stands.
const Layout kApart{"Apart", 15, 12, 18, 500};

// What one enemy phase left: E's cell (any of the list) and which players it hit.
struct PhaseResult {
    std::vector<int> cells;
    bool hitP1;
    bool hitP2;
};

struct StrategyRow {
    const char* name;
    int aiType;
    std::vector<std::int32_t> params;
    Layout layout;
    PhaseResult first;
    PhaseResult second;
    bool afterMove = true;  // E's sword usable after moving
    int rangeMax = 1;       // the farthest cell E's sword reaches (all of its range its core range)
    int rangeMin = 1;       // the nearest
};

void PrintTo(const StrategyRow& row, std::ostream* os) { *os << row.name; }

// The working for the layouts, E moving 3 over level cells (the cells it can reach and the move
// points left there follow the steps taken):
// - Near, a strategy that may move and attack: from 17 nobody is in range, so the movement
//   search runs; the only free cell beside P1 within reach is 14 (0 points left); score
//   1000 (in core range) + 25 x 0 + 20 x 1 - 1000 / 50 = 1000; E goes there and strikes with
//   its sword (usable after moving). Next phase P1, its target, is beside it: it strikes again
//   from where it stands.
// - Far: no cell beside P1 (0, 11, 20) within reach; the cells with the fewest points left
//   (0) are 16, 7 and 27, their routes to P1's cell cost 6, 8 and 8, so 16; the next phase
//   the same from 16 gives 13, 4, 24, 19, 8, 28 with 3, 5, 5, 9, 9, 9: 13.
// - Two: P2 beside E is the opponent in range with the lowest HP (the only one): E strikes it
//   where it stands, and again next phase (its current target).
// - Flanked: both in range; the lowest HP is P2's. The EVAL forms take the highest
//   -(sign x HP / 50) + 1000 x (core range) - distance x distance weight: with the weights
//   unswitched (sign 1, distance weight -20) P1 1000 - 20 + 20 = 1000 and P2 1000 - 10 + 20 =
//   1010 (P2); with the HP switch (sign -1) P1 1040 and P2 1030 (P1).
// - Short: the cells beside P1 within reach are 16 (2 points left), 5 and 25 (0 left; 14
//   lies behind P1, 5 steps away). Standard: 16 scores 1000 + 50 + 20 - 20 = 1050, the others
//   1000: 16. EVAL unswitched (move weight 30): 16 scores 60 - 20 + 1000 - 20 = 1020, the
//   others 960: 16; with the move switch (weight -30) 16 scores 900 and the others 960, equal
//   between them, so either 5 or 25. The next phase P1 is beside it.
// - Apart: the free cells beside a player within E's move are 13 (beside P1) and 17 (beside
//   P2), each two steps away with 1 move point left (2, 22, 8 and 28 take four steps; 11 and
//   19 lie behind the players). Standard: 1000 + 25 + 20 - HP / 50: P1 from 13 1025, P2 from
//   17 1035, so E strikes P2, the one with less HP. EVAL unswitched: 30 - 20 + 1000 - HP /
//   50: P1 990, P2 1000 (P2); with the HP switch (sign -1) P1 1030, P2 1010 (P1, from 13).
//   The next phase its target is beside it and it strikes again from where it stands.
const PhaseResult kStays17{{17}, false, false};
const PhaseResult kStays19{{19}, false, false};
const PhaseResult kStrikesP1From14{{14}, true, false};
const PhaseResult kStaysBesideP1{{14}, false, false};

const StrategyRow kRows[] = {
    // NORMAL: wait 0, mode MOVE, no fixed target.
    {"NormalNear", ai_type::NORMAL, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"NormalFar", ai_type::NORMAL, {}, kFar, {{16}, false, false}, {{13}, false, false}},
    {"NormalStrikesTheOneInRange", ai_type::NORMAL, {}, kTwo, {{17}, false, true}, {{17}, false, true}},
    {"NormalLowestHpInRange", ai_type::NORMAL, {}, kFlanked, {{14}, false, true}, {{14}, false, true}},
    {"NormalBestCell", ai_type::NORMAL, {}, kShort, {{16}, true, false}, {{16}, true, false}},
    {"NormalLowerHpByAMove", ai_type::NORMAL, {}, kApart, {{17}, false, true}, {{17}, false, true}},
    // WAIT: the first parameter is the number of phases it does nothing.
    {"WaitOne", ai_type::WAIT, {1}, kNear, kStays17, kStrikesP1From14},
    {"WaitTwo", ai_type::WAIT, {2}, kNear, kStays17, kStays17},
    // BATTERY (mode MOVE_NO): it never moves, it strikes what is in range.
    {"BatteryNear", ai_type::BATTERY, {}, kNear, kStays17, kStays17},
    {"BatteryAdjacent", ai_type::BATTERY, {}, kAdjacent, kStrikesP1From14, kStrikesP1From14},
    // NORMAL_PARAM's move modes. MOVE_ATK and MOVE_ONLY_ATK drop a move that ends without an
    // attack; MOVE_BATTERY walks only to attack (no walk toward the foe); MOVE_ONLY walks
    // toward it as MOVE does.
    {"MoveAtkFar", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1}, kFar, kStays19, kStays19},
    {"MoveAtkNear", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"MoveOnlyAtkFar", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY_ATK, -1}, kFar, kStays19, kStays19},
    {"MoveOnlyFar", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY, -1}, kFar, {{16}, false, false}, {{13}, false, false}},
    // MOVE_ONLY and MOVE_ONLY_ATK search for a cell even with P2 in range where E stands: the
    // cells beside P2 score 1000 + 25 x points left + 20 - 20: 8 and 28 (1 left) 1025, E's own
    // 17 (3 left) 1075 if counted as free (19 lies behind P2, 4 steps away); the cell beside
    // P1, 14 (0 left), 1000. So E strikes P2 from one of them; the next phase, from 8 or 28,
    // 19 is within reach too.
    {"MoveOnlySearchesWithAFoeInRange", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY, -1}, kTwo, {{17, 8, 28}, false, true}, {{17, 19, 8, 28}, false, true}},
    {"MoveOnlyAtkSearchesWithAFoeInRange", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY_ATK, -1}, kTwo, {{17, 8, 28}, false, true}, {{17, 19, 8, 28}, false, true}},
    {"MoveBatteryFar", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_BATTERY, -1}, kFar, kStays19, kStays19},
    {"MoveBatteryNear", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_BATTERY, -1}, kNear, kStrikesP1From14, kStrikesP1From14},
    // A weapon reaching 2 to 3 cells with P1 beside E, too close to strike: MOVE_BATTERY finds
    // a foe within its reach minimum - 1 = 1 and walks to strike, as MOVE_ATK does; BATTERY
    // stays without striking. The cells 2 or 3 from P1 within reach score 1000 + 25 x points
    // left + 20 x distance - 20: 16, 7, 27 (2 left, distance 2) 1070, 15, 6, 26 (1 left,
    // distance 3) 1065, 9, 29 (0 left, distance 2) 1020; so one of 16, 7, 27. The next phase
    // P1, two cells away, is struck from there.
    {"MoveBatteryAFoeTooClose", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_BATTERY, -1}, kClose, {{16, 7, 27}, true, false}, {{16, 7, 27}, true, false}, true, 3, 2},
    {"MoveAtkAFoeTooClose", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1}, kClose, {{16, 7, 27}, true, false}, {{16, 7, 27}, true, false}, true, 3, 2},
    {"BatteryAFoeTooClose", ai_type::BATTERY, {}, kClose, kStays17, kStays17, true, 3, 2},
    {"MoveNoNear", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_NO, -1}, kNear, kStays17, kStays17},
    // A fixed target: P1 (four steps away), not P2 beside it. The first free cell within reach
    // from which the sword reaches P1 is 14; the next phase P1 is beside it.
    {"FixedTarget", ai_type::NORMAL_PARAM, {0, ai_move::MOVE, kP1}, kTwo, kStrikesP1From14, kStrikesP1From14},
    {"FixedTargetAfterAWait", ai_type::NORMAL_PARAM, {1, ai_move::MOVE, kP1}, kTwo, kStays17, kStrikesP1From14},
    // The random fixed target among one opponent is that opponent.
    {"RandomTargetOfOne", ai_type::SORVINE, {0, ai_move::MOVE, -1}, kNear, kStrikesP1From14, kStrikesP1From14},
    // A sword not usable after moving: no cell reached by a move is one it strikes from.
    // MOVE walks on toward P1: the cells with no move points left are 14, 5, 9, 25, 29, whose
    // routes to P1 cost 1, 3, 7, 3, 7, so 14, and the next phase it strikes from where it
    // stands. MOVE_ATK and MOVE_ONLY_ATK do not walk without an attack.
    {"NoStrikeAfterMovingNormal", ai_type::NORMAL, {}, kNear, kStaysBesideP1, kStrikesP1From14, false},
    {"NoStrikeAfterMovingMoveAtk", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1}, kNear, kStays17, kStays17, false},
    {"NoStrikeAfterMovingMoveOnlyAtk", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY_ATK, -1}, kNear, kStays17, kStays17, false},
    // The units that never act.
    {"Wall", ai_type::WALL, {}, kAdjacent, kStaysBesideP1, kStaysBesideP1},
    {"WallCounter", ai_type::WALL_COUNTER, {}, kAdjacent, kStaysBesideP1, kStaysBesideP1},
    {"No", ai_type::NO, {}, kAdjacent, kStaysBesideP1, kStaysBesideP1},
    // Without a map weapon the FIELD forms decide as the standard one.
    {"FieldParamNear", ai_type::FIELD_PARAM, {0, ai_move::MOVE, -1, 1}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"FieldParamFar", ai_type::FIELD_PARAM, {0, ai_move::MOVE, -1, 1}, kFar, {{16}, false, false}, {{13}, false, false}},
    {"FieldEvalNear", ai_type::FIELD_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0, 1}, kNear, kStrikesP1From14, kStrikesP1From14},
    // The EVAL switches: e_move, e_atk, e_hp.
    {"EvalNear", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"EvalLowestHp", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0}, kFlanked, {{14}, false, true}, {{14}, false, true}},
    {"EvalHpSwitched", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 1}, kFlanked, {{14}, true, false}, {{14}, true, false}},
    {"EvalLowerHpByAMove", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0}, kApart, {{17}, false, true}, {{17}, false, true}},
    {"EvalHpSwitchedByAMove", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 1}, kApart, {{13}, true, false}, {{13}, true, false}},
    {"EvalMoveUnswitched", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0}, kShort, {{16}, true, false}, {{16}, true, false}},
    {"EvalMoveSwitched", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 1, 0, 0}, kShort, {{5, 25}, true, false}, {{5, 25}, true, false}},
    // With a sword reaching 2 cells in Spread both are in range, at distances 1 and 2 with the
    // same HP: -(1000 / 50) + 1000 - distance x distance weight. Unswitched (weight -20) P1
    // scores 1000 and P2 1020: the farther one; with the distance switch (weight 20) P1 960
    // and P2 940: the nearer one. A strike at distance 2 hits too (140 + 3 x 1 = 143).
    {"EvalFartherInRange", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0}, kSpread, {{14}, false, true}, {{14}, false, true}, true, 2},
    {"EvalDistanceSwitched", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 1, 0}, kSpread, {{14}, true, false}, {{14}, true, false}, true, 2},
    {"FieldEvalHpSwitched", ai_type::FIELD_EVAL, {0, ai_move::MOVE, -1, 0, 0, 1, 1}, kFlanked, {{14}, true, false}, {{14}, true, false}},
    // A sword that reaches no distance (its maximum 0, or below its minimum) strikes nobody from
    // anywhere: a unit of mode MOVE has nobody to walk toward and stays; MOVE_ONLY walks as in
    // MoveOnlyFar.
    {"NormalWithASwordReachingNothing", ai_type::NORMAL, {}, kFar, kStays19, kStays19, true, 0},
    {"NormalWithASwordBackwards", ai_type::NORMAL, {}, kFar, kStays19, kStays19, true, 1, 2},
    {"MoveOnlyWithASwordReachingNothing", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY, -1}, kFar, {{16}, false, false}, {{13}, false, false}, true, 0},
};

class RuleScenarioStrategy : public ::testing::TestWithParam<StrategyRow> {};

void ExpectPhase(const ScenarioSnapshot* before, const ScenarioSnapshot* after, const PhaseResult& r, bool twoPlayers)
{
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const int cell = after->cells.at(kE);
    EXPECT_NE(std::find(r.cells.begin(), r.cells.end(), cell), r.cells.end()) << "E stands on " << cell;
    EXPECT_EQ(after->hps.at(kP1) < before->hps.at(kP1), r.hitP1) << "P1 " << before->hps.at(kP1) << " -> " << after->hps.at(kP1);
    if (twoPlayers) {
        EXPECT_EQ(after->hps.at(kP2) < before->hps.at(kP2), r.hitP2) << "P2 " << before->hps.at(kP2) << " -> " << after->hps.at(kP2);
    }
    // Nobody answers: E's HP is untouched.
    EXPECT_EQ(after->hps.at(kE), 1000);
}

TEST_P(RuleScenarioStrategy, WhereItGoesAndWhomItStrikes)
{
    const StrategyRow& r = GetParam();
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, r.layout.p1, ai_type::NO});
    const bool two = r.layout.p2 != kNone;
    if (two)
        play.Add({kP2, kPlayer, r.layout.p2, ai_type::NO, {}, r.layout.p2Hp});
    CMapUnit* e = play.Add({kE, kEnemy, r.layout.e, r.aiType, r.params, 1000, r.rangeMax, r.afterMove, r.rangeMin});
    ASSERT_TRUE(e->ai);
    EXPECT_TRUE(e->ai->IsComputer());
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
    {
        SCOPED_TRACE("its first phase");
        ExpectPhase(play.Phase(kEnemy, 1), play.Phase(kPlayer, 2), r.first, two);
    }
    {
        SCOPED_TRACE("its second phase");
        ExpectPhase(play.Phase(kEnemy, 2), play.Phase(kPlayer, 3), r.second, two);
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, RuleScenarioStrategy, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StrategyRow>& info) { return std::string(info.param.name); });

// Fewer parameters than the strategy can take: the missing ones are the defaults (wait 0, mode
// MOVE, no fixed target, switches off, no threshold); the strategy is built and acts as the
// rows above work out, where a strategy that was not built would stand still.
const StrategyRow kDefaultRows[] = {
    {"WaitWithoutItsWait", ai_type::WAIT, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"NormalParamWithNone", ai_type::NORMAL_PARAM, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"NormalParamWithAWaitOnly", ai_type::NORMAL_PARAM, {1}, kNear, kStays17, kStrikesP1From14},
    {"NormalParamWithoutATarget", ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ONLY}, kFar, {{16}, false, false}, {{13}, false, false}},
    {"RandomTargetWithNone", ai_type::SORVINE, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"EvalWithNone", ai_type::NORMAL_EVAL, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"EvalWithTheHpSwitchMissing", ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0}, kFlanked, {{14}, false, true}, {{14}, false, true}},
    {"FieldParamWithNone", ai_type::FIELD_PARAM, {}, kNear, kStrikesP1From14, kStrikesP1From14},
    {"FieldEvalWithNone", ai_type::FIELD_EVAL, {}, kNear, kStrikesP1From14, kStrikesP1From14},
};

INSTANTIATE_TEST_SUITE_P(MissingParameters, RuleScenarioStrategy, ::testing::ValuesIn(kDefaultRows),
                         [](const ::testing::TestParamInfo<StrategyRow>& info) { return std::string(info.param.name); });

// A unit with TWICE_ACTION thinks and acts twice in its phase. In Far, E walks 19 -> 16 ->
// 13 in its first phase (each walk as in NormalFar). In its second, from 13 the cell beside P1
// within reach is 11 (1 point left), from which it strikes; it acts again with P1, its
// target, beside it and strikes from where it stands: two strikes of 100 or 125 each (a
// critical), more than one strike could take.
TEST(RuleScenarioTwiceAction, ItWalksTwiceThenStrikesTwice)
{
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, kFar.p1, ai_type::NO});
    CMapUnit* e = play.Add({kE, kEnemy, kFar.e, ai_type::NORMAL});
    e->status.skills.emplace_back(skill::TWICE_ACTION, 1);
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
    ExpectPhase(play.Phase(kEnemy, 1), play.Phase(kPlayer, 2), {{13}, false, false}, false);
    ExpectPhase(play.Phase(kEnemy, 2), play.Phase(kPlayer, 3), {{11}, true, false}, false);
    EXPECT_GE(play.Phase(kEnemy, 2)->hps.at(kP1) - play.Phase(kPlayer, 3)->hps.at(kP1), 200);
}

// A provoked unit goes for its provoker while it can reach it (P1, four steps away), not for
// P2 beside it, and once it has chosen the provoker the provocation ends.
TEST(RuleScenarioProvocation, ItStrikesTheProvokerAndTheProvocationEnds)
{
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, kTwo.p1, ai_type::NO});
    play.Add({kP2, kPlayer, kTwo.p2, ai_type::NO});
    CMapUnit* e = play.Add({kE, kEnemy, kTwo.e, ai_type::NORMAL});
    e->status.effectFlags[CMapUnitStatus::kFlagProvo] = 1;
    e->status.provokerId = kP1;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    ExpectPhase(play.Phase(kEnemy, 1), play.Phase(kPlayer, 2), kStrikesP1From14, true);
    EXPECT_EQ(e->status.effectFlags[CMapUnitStatus::kFlagProvo], 0);
    EXPECT_EQ(e->status.provokerId, -1);
}

// The random fixed target is drawn again at each decision among the players: P1 four steps
// away (struck from 14, the first free cell beside it within reach) or P2 (struck from 17:
// where E stands at first, and from 14 the one free cell beside P2 within reach).
// Whichever is drawn, E stands on 14 having struck P1 only, or on 17 having struck P2 only.
TEST(RuleScenarioRandomTarget, EachPhaseItStrikesTheOneDrawn)
{
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        CRuleScenario play(10, 3);
        play.seed = seed;
        play.Add({kP1, kPlayer, kTwo.p1, ai_type::NO});
        play.Add({kP2, kPlayer, kTwo.p2, ai_type::NO});
        play.Add({kE, kEnemy, kTwo.e, ai_type::SORVINE, {0, ai_move::MOVE, -1}});
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
        for (int turn = 1; turn <= 2; ++turn) {
            SCOPED_TRACE(turn);
            const ScenarioSnapshot* before = play.Phase(kEnemy, turn);
            const ScenarioSnapshot* after = play.Phase(kPlayer, turn + 1);
            ASSERT_NE(before, nullptr);
            ASSERT_NE(after, nullptr);
            const bool p1 = after->hps.at(kP1) < before->hps.at(kP1);
            const bool p2 = after->hps.at(kP2) < before->hps.at(kP2);
            EXPECT_NE(p1, p2);
            EXPECT_EQ(after->cells.at(kE), p1 ? 14 : 17);
        }
    }
}

// A provoker out of reach: E goes for P1 only, passing P2 beside it (on 29, off E's way) by.
// With P1 as its fixed target there is no cell beside P1 (0, 11, 20) within reach, so it
// walks toward P1 alone:
// from 19 to 16 (the cells with no move points left are 16, 7, 27, routes 6, 8, 8), from 16 to
// 13 (13, 4, 24, 19, 8, 28 with routes 3, 5, 5, 9, 9, 9); it stays provoked until it has
// chosen P1, the third phase, from 11 (1 move point left), the one cell beside P1 it reaches.
TEST(RuleScenarioProvocation, AProvokerOutOfReachIsWalkedToward)
{
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, 10, ai_type::NO});
    play.Add({kP2, kPlayer, 29, ai_type::NO});
    CMapUnit* e = play.Add({kE, kEnemy, 19, ai_type::NORMAL});
    e->status.effectFlags[CMapUnitStatus::kFlagProvo] = 1;
    e->status.provokerId = kP1;
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    ExpectPhase(play.Phase(kEnemy, 1), play.Phase(kPlayer, 2), {{16}, false, false}, true);
    EXPECT_EQ(e->status.provokerId, kP1);
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
    ExpectPhase(play.Phase(kEnemy, 2), play.Phase(kPlayer, 3), {{13}, false, false}, true);
    EXPECT_EQ(e->status.provokerId, kP1);
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 4));
    ExpectPhase(play.Phase(kEnemy, 3), play.Phase(kPlayer, 4), {{11}, true, false}, true);
    EXPECT_EQ(e->status.effectFlags[CMapUnitStatus::kFlagProvo], 0);
    EXPECT_EQ(e->status.provokerId, -1);
}

// How each strategy answers an attack: P (NORMAL) strikes E beside it in the player's phase.
struct AnswerRow {
    const char* name;
    int aiType;
    int reaction;  // E's weapon in the exchange, or the reaction code
};
void PrintTo(const AnswerRow& row, std::ostream* os) { *os << row.name; }

// The standard choice gives the sword (weapon 1000 + 11) at distance 1; a wall defends; a
// wall with a counter answers with its sword; the no-action strategy never reacts.
const AnswerRow kAnswers[] = {
    {"Normal", ai_type::NORMAL, 1011},
    {"Battery", ai_type::BATTERY, 1011},
    {"Wall", ai_type::WALL, reaction::kDefend},
    {"WallCounter", ai_type::WALL_COUNTER, 1011},
    {"No", ai_type::NO, reaction::kNone},
};

class RuleScenarioAnswer : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(RuleScenarioAnswer, TheWeaponItAnswersWith)
{
    constexpr int kAttackCheckState = 17;
    const AnswerRow& r = GetParam();
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, 13, ai_type::NORMAL});
    play.Add({kE, kEnemy, 14, r.aiType});
    play.Start();
    ASSERT_TRUE(play.RunUntil([&play] { return play.PhaseSide() == kEnemy; }));
    auto* check = dynamic_cast<CAttackCheckState*>(play.host->table->Find(kAttackCheckState));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Participant(CBattleRecord::kDefender).unit, play.world.FindUnit(kE));
    EXPECT_EQ(check->Participant(CBattleRecord::kDefender).weapon, r.reaction);
    // An answer with the sword always hits (rate 146).
    EXPECT_EQ(play.world.FindUnit(kP1)->status.GetHp() < 1000, r.reaction >= 0);
}

INSTANTIATE_TEST_SUITE_P(Strategies, RuleScenarioAnswer, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerRow>& info) { return std::string(info.param.name); });

// The phases of a turn: the player's, the enemy's, the neutral side's, then the next turn; a
// side without units is passed over. The neutral unit N (NORMAL, unit 21) walks toward the
// player P in the neutral phase only: from 29 the cells with no move points left are 26, 17
// and 8, whose routes to P on 20 cost 6, 8 and 10, so 26.
TEST(RuleScenarioPhases, PlayerEnemyNeutralThenTheNextTurn)
{
    constexpr int kN = 21;
    // A battle that is not won when no enemy is left (the map has none to begin with).
    class CNeverWon : public CSideCountBattleData {
    public:
        bool CheckVictory(CSlgWorld*) override { return false; }
    };
    struct Case {
        const char* name;
        bool enemy;
        bool neutral;
        std::vector<std::pair<int, int>> phases;  // (side, turn) in the order they begin
    };
    const Case cases[] = {
        {"all three sides", true, true, {{kPlayer, 1}, {kEnemy, 1}, {kNeutral, 1}, {kPlayer, 2}, {kEnemy, 2}, {kNeutral, 2}, {kPlayer, 3}}},
        {"no neutral side", true, false, {{kPlayer, 1}, {kEnemy, 1}, {kPlayer, 2}, {kEnemy, 2}, {kPlayer, 3}}},
        {"no enemy side", false, true, {{kPlayer, 1}, {kNeutral, 1}, {kPlayer, 2}, {kNeutral, 2}, {kPlayer, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRuleScenario play(10, 3);
        play.world.SetBattleData(std::make_unique<CNeverWon>());
        play.Add({kP1, kPlayer, 20, ai_type::NO});
        if (c.enemy)
            play.Add({kE, kEnemy, 9, ai_type::NO});
        if (c.neutral)
            play.Add({kN, kNeutral, 29, ai_type::NORMAL});
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
        std::vector<std::pair<int, int>> seen;
        for (const ScenarioSnapshot& s : play.log)
            if (s.turn >= 1 && s.side >= 0)
                seen.emplace_back(s.side, s.turn);
        EXPECT_EQ(seen, c.phases);
        if (c.neutral) {
            ASSERT_NE(play.Phase(kNeutral, 1), nullptr);
            ASSERT_NE(play.Phase(kPlayer, 2), nullptr);
            EXPECT_EQ(play.Phase(kNeutral, 1)->cells.at(kN), 29);  // not moved before its phase
            EXPECT_EQ(play.Phase(kPlayer, 2)->cells.at(kN), 26);
        }
    }
}

// A player unit under a computer strategy acts in the player's phase, against the enemy: P
// (NORMAL) on 13 has E (no strategy that acts) four steps away; the one cell beside E it
// reaches is 16 (0 points left), from which it strikes; E does not move in its own phase.
TEST(RuleScenarioPhases, AComputerControlledPlayerUnitActsInThePlayersPhase)
{
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, 13, ai_type::NORMAL});
    play.Add({kE, kEnemy, 17, ai_type::NO});
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const ScenarioSnapshot* before = play.Phase(kPlayer, 1);
    const ScenarioSnapshot* afterPlayer = play.Phase(kEnemy, 1);
    const ScenarioSnapshot* afterEnemy = play.Phase(kPlayer, 2);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(afterPlayer, nullptr);
    ASSERT_NE(afterEnemy, nullptr);
    EXPECT_EQ(afterPlayer->cells.at(kP1), 16);
    EXPECT_LT(afterPlayer->hps.at(kE), before->hps.at(kE));
    EXPECT_EQ(afterPlayer->hps.at(kP1), 1000);
    EXPECT_EQ(afterEnemy->cells.at(kE), 17);
    EXPECT_EQ(afterEnemy->hps.at(kP1), 1000);
}

// Sides and opponents: the enemy's opponents are the player's units, not the neutral unit
// beside it, and the neutral unit's are the player's too. E (NORMAL) on 14 passes N on 15 by
// and takes the cell beside P1 on 10 it reaches, 11 (its last move point), striking P1; N has
// no player within its reach and strikes nobody.
TEST(RuleScenarioPhases, TheNeutralSideIsNobodysOpponentButThePlayers)
{
    constexpr int kN = 21;
    CRuleScenario play(10, 3);
    play.Add({kP1, kPlayer, 10, ai_type::NO});
    play.Add({kE, kEnemy, 14, ai_type::NORMAL});
    play.Add({kN, kNeutral, 15, ai_type::NORMAL});
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    const ScenarioSnapshot* afterEnemy = play.Phase(kNeutral, 1);
    const ScenarioSnapshot* afterNeutral = play.Phase(kPlayer, 2);
    ASSERT_NE(afterEnemy, nullptr);
    ASSERT_NE(afterNeutral, nullptr);
    EXPECT_EQ(afterEnemy->cells.at(kE), 11);
    EXPECT_LT(afterEnemy->hps.at(kP1), 1000);
    EXPECT_EQ(afterEnemy->hps.at(kN), 1000);
    EXPECT_EQ(afterNeutral->hps.at(kE), 1000);
    EXPECT_EQ(afterNeutral->hps.at(kN), 1000);
    EXPECT_EQ(afterNeutral->hps.at(kP1), afterEnemy->hps.at(kP1));
}

} // namespace
} // namespace VDR::test
