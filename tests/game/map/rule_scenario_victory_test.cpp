// Victory, defeat and expert conditions played through the map's own states: the battle data's
// condition lists with the side tests, chosen by the index variables and switched by the map
// script's conditions element; where and how the map ends is worked out by hand from the order
// of the checks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/script_commands.h"
#include "game/map/script/condition.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "rule_scenario.h"

namespace VDR::test::victory_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE1 = 11;
constexpr int kE2 = 12;

std::unique_ptr<CSlgCondition> Death(int kind, int side)
{
    auto c = std::make_unique<CCondDeath>();
    c->kind = kind;
    c->side = side;
    return c;
}

using ConditionMaker = std::function<std::unique_ptr<CSlgCondition>()>;
ConditionMaker One(int side) { return [side] { return Death(cond_side_test::ONE, side); }; }
ConditionMaker All(int side) { return [side] { return Death(cond_side_test::ALL, side); }; }
ConditionMaker OneAlive(int side) { return [side] { return Death(cond_side_test::ONE_ALIVE, side); }; }

enum Outcome { kGoesOn, kWon, kLost };

// P (player, a wall that answers, under the computer) on 12; E1 (enemy, NORMAL, HP 100) on 15
// and E2 (enemy, no strategy) far off on 29. The player's phase: P does nothing, and the check
// after its action is the first. The enemy's phase: E1 walks to 13 and strikes P (HP 1000),
// P's answer of 150 destroys E1, and the check after E1's action follows; E2 does nothing.
// E1, destroyed, is still listed (the phase change deletes it), so "one enemy down" holds from
// then on, "all enemies down" never (E2 stands).
struct VictoryRow {
    const char* name;
    std::vector<ConditionMaker> victory;
    std::vector<ConditionMaker> lose;
    std::vector<ConditionMaker> expert;
    const char* start;  // the map's start event script, "" none
    Outcome outcome;
    int side;         // the phase the map ends in (or, going on, the player's turn 2)
    int proficiency;  // variable -19 at the end
    int pHp = 1000;
};
void PrintTo(const VictoryRow& row, std::ostream* os) { *os << row.name; }

const VictoryRow kVictoryRows[] = {
    {"OneEnemyDown", {One(kEnemy)}, {}, {}, "", kWon, kEnemy, 0},
    {"AllEnemiesDown", {All(kEnemy)}, {}, {}, "", kGoesOn, kPlayer, 0},
    // The conditions element switches the victory condition to index 1 before the first phase.
    {"SwitchedToAll", {One(kEnemy), All(kEnemy)}, {}, {}, R"(<vic vic="1" lose="0" expert="0" apper="0"/>)", kGoesOn,
     kPlayer, 0},
    {"SwitchedToOne", {All(kEnemy), One(kEnemy)}, {}, {}, R"(<vic vic="1" lose="0" expert="0" apper="0"/>)", kWon,
     kEnemy, 0},
    // A negative index is no condition: index -1 never holds.
    {"SwitchedOff", {One(kEnemy)}, {}, {}, R"(<vic vic="-1" lose="0" expert="0" apper="0"/>)", kGoesOn, kPlayer, 0},
    // Lose while any enemy stands: the first check, after P's action, already decides.
    {"LoseWhileAnEnemyStands", {}, {OneAlive(kEnemy)}, {}, "", kLost, kPlayer, 0},
    // Lose and win together: the defeat is checked first.
    {"DefeatBeforeVictory", {OneAlive(kPlayer)}, {OneAlive(kEnemy)}, {}, "", kLost, kPlayer, 0},
    {"VictoryWhileAPlayerStands", {OneAlive(kPlayer)}, {}, {}, "", kWon, kPlayer, 0},
    // The expert condition holds with E1 down: proficiency + 1, the expert condition is spent
    // (index -1), and the check again finds the victory.
    {"ExpertThenVictory", {One(kEnemy)}, {}, {One(kEnemy)}, "", kWon, kEnemy, 1},
    // Expert achieved without a victory: the map goes on, the expert condition spent.
    {"ExpertAlone", {All(kEnemy)}, {}, {One(kEnemy)}, "", kGoesOn, kPlayer, 1},
    // P with 100 HP falls to E1's strike (150 or 187) and cannot answer: a player unit lost
    // during the map decides the defeat at the check after E1's action.
    {"LoseWhenAPlayerFalls", {}, {One(kPlayer)}, {}, "", kLost, kEnemy, 0, 100},
    {"NoLossWhileAllStand", {}, {One(kPlayer)}, {}, "", kGoesOn, kPlayer, 0},
};

class RuleScenarioVictory : public ::testing::TestWithParam<VictoryRow> {};

TEST_P(RuleScenarioVictory, WhereTheMapEnds)
{
    const VictoryRow& r = GetParam();
    CRuleScenario play(10, 3);
    auto owned = std::make_unique<CSlgBattleData>();
    CSlgBattleData* data = owned.get();
    for (const ConditionMaker& m : r.victory)
        data->victoryList.push_back(m());
    for (const ConditionMaker& m : r.lose)
        data->loseList.push_back(m());
    for (const ConditionMaker& m : r.expert)
        data->expertList.push_back(m());
    if (*r.start) {
        auto list = ScriptParse(play.world, *data, r.start);
        list->Append(new CReturnCommand());
        data->DeclareFunction("SLG_START_EVENT");
        data->RegisterFunction("SLG_START_EVENT", list);
    }
    play.world.SetBattleData(std::move(owned));
    play.Add({kP, kPlayer, 12, ai_type::WALL_COUNTER, {}, r.pHp});
    play.Add({kE1, kEnemy, 15, ai_type::NORMAL, {}, 100});
    play.Add({kE2, kEnemy, 29, ai_type::NO});
    play.Start();
    const bool ended = play.RunUntil([&play] {
        return play.host->SceneState() == CSlgStateStack::kMapEndState ||
               (play.PhaseSide() == kPlayer && play.Turn() == 2);
    });
    ASSERT_TRUE(ended);
    const bool mapEnded = play.host->SceneState() == CSlgStateStack::kMapEndState;
    EXPECT_EQ(mapEnded, r.outcome != kGoesOn);
    if (mapEnded) {
        EXPECT_EQ(play.world.ctx.TopValue(), r.outcome == kWon ? 0 : 1);
    }
    EXPECT_EQ(play.PhaseSide(), r.side);
    EXPECT_EQ(play.Turn(), r.outcome == kGoesOn ? 2 : 1);
    EXPECT_EQ(play.world.GetVariable(world_var::kProficiency), r.proficiency);
    if (r.proficiency > 0) {
        EXPECT_EQ(play.world.GetVariable(world_var::kExpertIndex), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, RuleScenarioVictory, ::testing::ValuesIn(kVictoryRows),
                         [](const ::testing::TestParamInfo<VictoryRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::victory_scenario
