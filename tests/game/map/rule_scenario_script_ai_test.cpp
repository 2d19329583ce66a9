// Strategies handed to a unit by the map script's unit change, played on the small field: each
// attribute the script gives lands in its own place of the strategy, whichever of the others
// are left out.
#include <gtest/gtest.h>

#include <string>

#include "game/map/ai/ai_strategies.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/script/unit_param_command.h"
#include "rule_scenario.h"

namespace VDR::test::script_ai_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kE = 11;
constexpr int kP1 = 1;
constexpr int kP2 = 2;

// Compiles a map script with the units named P1, P2 and E and runs its unit changes on world.
// Returns how many it ran.
int RunUnitChanges(CSlgWorld& world, const std::string& text)
{
    CSlgWorld scratch;
    auto owned = std::make_unique<CSlgBattleData>();
    CSlgBattleData* data = owned.get();
    scratch.SetBattleData(std::move(owned));
    data->unitNames.Add("P1", kP1);
    data->unitNames.Add("P2", kP2);
    data->unitNames.Add("E", kE);
    auto list = ScriptParse(scratch, *data, text);
    int ran = 0;
    for (int i = 0; list && i < list->Size(); ++i) {
        if (auto* change = dynamic_cast<CChangeUnitParamCommand*>(list->At(i))) {
            change->ExecuteOn(&world);
            ++ran;
        }
    }
    return ran;
}

struct ScriptAiRow {
    const char* name;
    const char* attributes;  // the AI attributes of E's unit change
    bool twoPlayers;         // P2 (HP 1000) beside E on 18 as well
    // Per phase of E: the cell it stands on after it and whom it struck.
    int cell1;
    bool p1First;
    bool p2First;
    int cell2;
    bool p1Second;
    bool p2Second;
};
void PrintTo(const ScriptAiRow& row, std::ostream* os) { *os << row.name; }

// E on 17, P1 on 13 (four steps away), P2, when there, on 18 beside E. The one free cell beside
// P1 that E reaches is 14 (its last move point); a strike there always hits (rate 146).
const ScriptAiRow kScriptRows[] = {
    // A mode without a wait: no wait (nothing given is 0), MOVE_ATK with P1 as its fixed target;
    // E walks to 14 and strikes P1, and strikes it again from there.
    {"ModeWithoutAWait", R"(action="NORMAL_PARAM" move="MOVE_ATK" slg="P1")", false, 14, true, false, 14, true, false},
    // The same with the wait of one phase given: it stands the first phase out.
    {"ModeAfterAWait", R"(action="NORMAL_PARAM" wait="1" move="MOVE_ATK" slg="P1")", false, 17, false, false, 14, true,
     false},
    // The fixed target P1 four steps away is gone for, not P2 beside E.
    {"FixedTargetWithoutAWait", R"(action="NORMAL_PARAM" move="MOVE" slg="P1")", true, 14, true, false, 14, true,
     false},
    // The scoring switches alone: wait 0, mode MOVE, no fixed target. P2 beside E is the one
    // opponent in range and is struck where E stands (e_hp HIGH switches only the HP sign).
    {"SwitchesWithoutWaitOrMode", R"(action="NORMAL_EVAL" e_move="SHORT" e_atk="SHORT" e_hp="HIGH")", true, 17, false,
     true, 17, false, true},
    // A wait and the switches without a mode: the mode is MOVE, so after its one phase of wait
    // E walks to 14 and strikes P1 (e_move LONG turns the move weight round; 14 is the only
    // cell it can strike from).
    {"SwitchesAfterAWaitWithoutAMode", R"(action="NORMAL_EVAL" wait="1" e_move="LONG" e_atk="SHORT" e_hp="LOW")",
     false, 17, false, false, 14, true, false},
};

class RuleScenarioScriptAi : public ::testing::TestWithParam<ScriptAiRow> {};

TEST_P(RuleScenarioScriptAi, EachAttributeTakesItsOwnPlace)
{
    const ScriptAiRow& r = GetParam();
    CRuleScenario play(10, 3);
    CAiFactory factory;
    play.world.aiFactory = &factory;
    play.Add({kP1, kPlayer, 13, ai_type::NO});
    if (r.twoPlayers)
        play.Add({kP2, kPlayer, 18, ai_type::NO});
    play.Add({kE, kEnemy, 17, ai_type::NO});
    ASSERT_EQ(RunUnitChanges(play.world, std::string(R"(<chara target="E" kind="ACTION" )") + r.attributes + "/>"),
              1);
    ASSERT_TRUE(play.world.FindUnit(kE)->ai);
    play.Start();
    ASSERT_TRUE(play.PlayToPhase(kPlayer, 3));
    struct Expect {
        int turn;
        int cell;
        bool p1;
        bool p2;
    };
    for (const Expect& x : {Expect{1, r.cell1, r.p1First, r.p2First}, Expect{2, r.cell2, r.p1Second, r.p2Second}}) {
        SCOPED_TRACE(x.turn);
        const ScenarioSnapshot* before = play.Phase(kEnemy, x.turn);
        const ScenarioSnapshot* after = play.Phase(kPlayer, x.turn + 1);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->cells.at(kE), x.cell);
        EXPECT_EQ(after->hps.at(kP1) < before->hps.at(kP1), x.p1);
        if (r.twoPlayers) {
            EXPECT_EQ(after->hps.at(kP2) < before->hps.at(kP2), x.p2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnitChange, RuleScenarioScriptAi, ::testing::ValuesIn(kScriptRows),
                         [](const ::testing::TestParamInfo<ScriptAiRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::script_ai_scenario
