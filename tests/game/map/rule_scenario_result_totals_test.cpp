// The map's BP and FP totals on the turn ball after a battle result, played through the map's
// own states: the battle result adds the attack's BP and FP to the totals, and the ball's text
// shows them at once, not only from the next phase change on.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sjis_text.h"
#include "game/map/view/turn_display.h"
#include "rule_scenario.h"

namespace VDR::test::result_totals_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE = 11;
constexpr int kFar = 15;

std::string TotalsLines(int bp, int fp)
{
    return SJIS("BP　　　　：") + std::to_string(bp) + "\n" + SJIS("FP　　　　：") + std::to_string(fp) + "\n";
}

// The map starts with 100 BP and 20 FP. P (the player's own) on 13 defeats E (enemy, 100 HP,
// worth 40 BP and 7 FP) on 14 with a 150 strike. A kill's BP rises by a fifth while the chapter's
// threshold is not reached (none is set): 48; P has neither FORTUNE, LUCKY nor 50 kills, so
// that stands. The ball shows 148 BP and 27 FP while the player's phase goes on.
TEST(RuleScenarioResultTotals, TheTurnBallShowsTheTotalsAfterTheBattleResult)
{
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Hand(play.Add({kP, kPlayer, 13, ai_type::NO}));
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::NO, {}, 100});
    e->status.penalty = 40;
    e->status.fp = 7;
    play.Add({kFar, kEnemy, 29, ai_type::NO});
    play.world.SetVariable(world_var::kBpTotal, 100);
    play.world.SetVariable(world_var::kFpTotal, 20);
    auto* display = new CTurnDisplay();
    play.layer.SetTurnDisplay(display);
    play.Start();
    // The text as the map scene sets it when the map starts.
    display->UpdateInfoText(play.world);
    ASSERT_NE(display->GetTooltipText().find(TotalsLines(100, 20)), std::string::npos) << display->GetTooltipText();

    ASSERT_TRUE(play.Play({play.OpenRing(13), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(14),
                           play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
    ASSERT_EQ(play.PhaseSide(), kPlayer);
    EXPECT_EQ(play.world.GetVariable(world_var::kBpTotal), 148);
    EXPECT_EQ(play.world.GetVariable(world_var::kFpTotal), 27);
    EXPECT_NE(display->GetTooltipText().find(TotalsLines(148, 27)), std::string::npos) << display->GetTooltipText();
}

} // namespace
} // namespace VDR::test::result_totals_scenario
