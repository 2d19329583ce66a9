// The start of a new cycle: refunds, halved points within their caps, and the three flags.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/adventure/party_commands.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/story/handover_scene.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

struct NewCycleTest : ::testing::Test {
    NewCycleTest()
    {
        GlobalTables().flagIds.Add("HANDOVER", 900);
        GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
        GlobalTables().flagIds.Add("VICTORY", 902);
    }
    // An owned character whose training refunds fund x 6 FP and the HP steps' BP.
    CRosterRecord* Owned(int id, int fund, int hpSteps)
    {
        store.AddId(id);
        CRosterRecord* r = store.GetRoster(id, true);
        r->trainFund[CFundValues::kStrength] = fund;
        r->trainSteps[CBattleValues::kHp] = hpSteps;
        return r;
    }
    static std::int64_t HpRefund(int steps)
    {
        std::int64_t sum = 0;
        for (int k = 1; k <= steps; ++k)
            sum += BattleTrainingCost(kTrainHp, k);
        return sum;
    }
    std::int32_t Flag(const char* name) const
    {
        std::int32_t v = -99;
        store.GetFlag(GlobalTables().flagIds.Find(name), &v);
        return v;
    }
    void SetPoints(std::int32_t bp, std::int32_t fp)
    {
        store.Summary().ints[CProgressSummary::kBp] = bp;
        store.Summary().ints[CProgressSummary::kFp] = fp;
    }
    std::int32_t Bp() const { return store.Summary().ints[CProgressSummary::kBp]; }
    std::int32_t Fp() const { return store.Summary().ints[CProgressSummary::kFp]; }

    CProgressStore store;
    CPartyData data{&store, nullptr, nullptr};
};

TEST_F(NewCycleTest, RefundsJoinThePointsBeforeTheyAreHalved)
{
    SetPoints(1000, 300);
    Owned(3, 10, 2);
    Owned(5, 6, 1);
    Owned(8, 0, 0);
    store.Summary().ints[0] = 4;
    StartNewCycle(data, 7, false);
    const std::int64_t bpRefund = HpRefund(2) + HpRefund(1);
    ASSERT_GT(bpRefund, 0);
    EXPECT_EQ(Bp(), (1000 + bpRefund) / 2);
    EXPECT_EQ(Fp(), (300 + 6 * 16) / 2);
    EXPECT_EQ(store.Summary().ints[0], 5);
    EXPECT_EQ(Flag("ENEMY_TRAIN"), 7);
    EXPECT_EQ(Flag("VICTORY"), 0);
    EXPECT_EQ(Flag("HANDOVER"), 1);
}

TEST_F(NewCycleTest, HalfOfAnOddTotalDropsTheFraction)
{
    SetPoints(1000, 300);
    Owned(1, 0, 0);
    store.SetFlag("VICTORY", 1);
    StartNewCycle(data, 0, true);
    EXPECT_EQ(Bp(), 500);
    EXPECT_EQ(Fp(), 150);
    // Stage 0: the enemies of the new cycle are not raised although the game is handed over.
    EXPECT_EQ(Flag("ENEMY_TRAIN"), 0);
    EXPECT_EQ(Flag("HANDOVER"), 2);
    EXPECT_EQ(Flag("VICTORY"), 0);
}

TEST_F(NewCycleTest, ManyCharactersAtTheCapsStayWithinTheCaps)
{
    SetPoints(static_cast<std::int32_t>(kBpCap), static_cast<std::int32_t>(kFpCap));
    for (int id = 0; id < 300; ++id) {
        CRosterRecord* r = Owned(id, 1000000, 10);
        for (int k : {CBattleValues::kEn, CBattleValues::kTough, CBattleValues::kQuick})
            r->trainSteps[k] = 10;
    }
    StartNewCycle(data, 10, false);
    EXPECT_EQ(Bp(), kBpCap);
    EXPECT_EQ(Fp(), kFpCap);
}

TEST_F(NewCycleTest, WithoutCharactersThePointsAreHalved)
{
    SetPoints(9, 3);
    StartNewCycle(data, 2, false);
    EXPECT_EQ(Bp(), 4);
    EXPECT_EQ(Fp(), 1);
    StartNewCycle(CPartyData{}, 2, false);  // no store: nothing to do
}

} // namespace
} // namespace VDR
