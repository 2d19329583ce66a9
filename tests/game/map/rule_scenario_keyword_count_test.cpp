// A rule played through the map's own states counts its keywords: a BATTERY enemy (a strategy
// that never moves: move mode MOVE_NO) takes its turn in each of its phases.
#include <gtest/gtest.h>

#include "game/map/ai/ai_keywords.h"
#include "game/tables/keyword_count.h"
#include "rule_scenario.h"

namespace VDR::test {
namespace {

TEST(RuleScenarioKeywordCount, EachEnemyPhaseCountsTheStrategyAndItsMoveMode)
{
    const std::uint64_t battery = KeywordCountOf("AI type", "BATTERY");
    const std::uint64_t moveNo = KeywordCountOf("AI move mode", "MOVE_NO");
    const std::uint64_t wall = KeywordCountOf("AI type", "WALL");
    // P1 four cells from E (10 x 3 field): nobody in reach, and BATTERY stays where it is.
    CRuleScenario play(10, 3);
    play.Add({1, unit_side::kPlayer, 13, ai_type::NO});
    play.Add({11, unit_side::kEnemy, 17, ai_type::BATTERY});
    play.Start();
    // The enemy's phases of turns 1 and 2, each one turn of E.
    ASSERT_TRUE(play.PlayToPhase(unit_side::kPlayer, 3));
    EXPECT_EQ(KeywordCountOf("AI type", "BATTERY") - battery, 2u);
    EXPECT_EQ(KeywordCountOf("AI move mode", "MOVE_NO") - moveNo, 2u);
    EXPECT_EQ(KeywordCountOf("AI type", "WALL"), wall);
}

} // namespace
} // namespace VDR::test
