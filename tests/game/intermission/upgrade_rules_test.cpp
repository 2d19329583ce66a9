// The upgrade pages' arithmetic held to the shared tables: prices of pending steps and levels,
// the values and attacks they preview, the fund step's limits and the points left.
#include <gtest/gtest.h>

#include <climits>

#include "game/intermission/upgrade_rules.h"

namespace VDR {
namespace {

struct BattleCostRow {
    int row;
    std::int64_t level;
    std::int64_t pending;
    std::int32_t cost;
};

TEST(UpgradeRulesTest, BattleStepsCostTheLevelsTheyReach)
{
    for (const BattleCostRow& c : {BattleCostRow{1, 0, 3, 500}, BattleCostRow{0, 4, 2, 2200}, BattleCostRow{2, 0, 1, 500},
                                   BattleCostRow{3, 9, 1, 4000}, BattleCostRow{0, 3, 0, 0},
                                   // A roster beyond 10 reads as 10: nothing left to buy.
                                   BattleCostRow{0, 12, 3, 0}, BattleCostRow{0, -4, 1, 200},
                                   // Pending past 10 buys only up to 10.
                                   BattleCostRow{1, 8, 5, 1100}, BattleCostRow{4, 0, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.level << "+" << c.pending);
        EXPECT_EQ(FairyBattleCost(c.row, c.level, c.pending), c.cost);
    }
}

TEST(UpgradeRulesTest, BattleUpValuesGrowByPercentPerStepInWideArithmetic)
{
    EXPECT_EQ(BattleUpValue(1, 150, 3, 0), 195);   // EN 150, 2 + 1 steps at 10 %
    EXPECT_EQ(BattleUpValue(1, 150, 3, 40), 235);  // plus the item bonus
    EXPECT_EQ(BattleUpValue(0, 1000, 0, 0), 1000);
    EXPECT_EQ(BattleUpValue(0, 1000, 20, 0), 1500);  // steps read as 10 at most
    // base x steps x percent would wrap in 32 bits.
    EXPECT_EQ(BattleUpValue(1, INT_MAX / 2, 10, 1000), INT_MAX);
    EXPECT_EQ(BattleUpValue(1, INT_MIN / 2, 10, -1000), INT_MIN);
}

struct FundStepRow {
    std::int32_t current;
    std::int32_t plus;
    bool up;
    std::int32_t newPlus;
    bool limit;
};

TEST(UpgradeRulesTest, FundStepsStopAtTheCapAndAtZero)
{
    for (const FundStepRow& c : {FundStepRow{395, 0, true, 1, false}, FundStepRow{395, 4, true, 5, true},
                                 FundStepRow{395, 5, true, 5, true}, FundStepRow{400, 0, true, 0, true},
                                 FundStepRow{100, 1, false, 0, true}, FundStepRow{100, 3, false, 2, false},
                                 FundStepRow{100, 0, false, 0, true}, FundStepRow{INT_MAX, 0, true, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.plus << (c.up ? " up" : " down"));
        const CFundStep step = FundStep(c.current, c.plus, c.up, 400);
        EXPECT_EQ(step.plus, c.newPlus);
        EXPECT_EQ(step.limit, c.limit);
    }
    EXPECT_EQ(FundCost(10) + FundCost(5) + FundCost(1), 96);
    EXPECT_EQ(FundCost(INT_MAX), INT_MAX);
}

TEST(UpgradeRulesTest, WeaponLevelsCostByCostRankAndRaiseByWeaponRank)
{
    EXPECT_EQ(WeaponTrainCost(1, 3, 2), 5700);  // rank B: 2500 + 3200
    EXPECT_EQ(WeaponTrainCost(0, 0, 10), 33500);
    EXPECT_EQ(WeaponTrainCost(4, 10, 0), 0);
    // F and anything outside A..E has no price row.
    for (int rank : {5, -1, 99}) {
        EXPECT_FALSE(HasWeaponPriceRow(rank));
        EXPECT_EQ(WeaponTrainCost(rank, 0, 1), -1);
    }
    EXPECT_TRUE(HasWeaponPriceRow(0));
    EXPECT_EQ(WeaponAttackRise(0, 3, 2), 400);  // rank A, levels 4 and 5
    EXPECT_EQ(WeaponAttackRise(5, 0, 10), 0);   // rank F adds nothing
    EXPECT_EQ(WeaponAttackRise(6, 0, 10), 0);   // nor a rank outside A..F
    EXPECT_EQ(WeaponAttackRise(2, 9, 5), 250);  // only level 10 is left
}

TEST(UpgradeRulesTest, PointsLeftMayGoNegativeButStayInIntRange)
{
    EXPECT_EQ(PointsLeft(90, 96), -6);
    EXPECT_EQ(PointsLeft(INT_MIN, 10), INT_MIN);
    EXPECT_EQ(PointsLeft(INT_MAX, -10), INT_MAX);
    EXPECT_EQ(ClampTrainingLevel(11), 10);
    EXPECT_EQ(ClampTrainingLevel(-1), 0);
}

} // namespace
} // namespace VDR
