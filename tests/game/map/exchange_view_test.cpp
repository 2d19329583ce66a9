// The world's own exchange view reads the battle record's sides and the map weapon's current
// hit, which is what the battle conditions of a map script see.
#include <gtest/gtest.h>

#include "battle_rules_fixture.h"

namespace VDR::test {
namespace {

class ExchangeViewTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        s = Unit(3, 1, 2);
    }
    const IExchangeView& View() { return *world.exchangeView; }
    CMapUnit *a = nullptr, *d = nullptr, *s = nullptr;
};

TEST_F(ExchangeViewTest, ReadsEverySideOfTheBattleRecord)
{
    ASSERT_EQ(world.exchangeView, &world.recordView);
    Record().sides[0].unit = a;
    Record().sides[0].result.code = battle_result::kHit;
    Record().sides[0].action.damage = 300;
    Record().sides[1].unit = d;
    Record().sides[1].result.code = battle_result::kMissed;
    Record().sides[1].action.damage = -40;  // a cure records negative damage
    Record().sides[3].unit = s;
    Record().sides[3].result.code = battle_result::kGuarded;
    // The attack supporter has a unit left from an earlier exchange but takes no part.
    Record().sides[2].unit = d;

    struct Row {
        int side;
        bool part;
        int unit;
        std::int64_t dealt;
    };
    const Row rows[] = {{0, true, 1, 300}, {1, true, 2, -40}, {2, false, 2, 0}, {3, true, 3, 0},
                        {-1, false, -1, 0}, {4, false, -1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.side);
        EXPECT_EQ(View().TakesPart(r.side), r.part);
        EXPECT_EQ(View().UnitId(r.side), r.unit);
        EXPECT_EQ(View().DamageDealt(r.side), r.dealt);
    }

    Record().Reset();
    for (int side = 0; side < CBattleRecord::kSides; ++side)
        EXPECT_FALSE(View().TakesPart(side));
}

TEST_F(ExchangeViewTest, NoBattleRecordMeansNoExchange)
{
    world.battleRecord.Release();
    EXPECT_FALSE(View().TakesPart(0));
    EXPECT_EQ(View().UnitId(0), -1);
    EXPECT_EQ(View().DamageDealt(0), 0);
}

TEST_F(ExchangeViewTest, TheMapWeaponHitFollowsTheCurrentTarget)
{
    CMapWeaponRecord& rec = world.mapWeaponRecord;
    rec.targets.resize(2);
    rec.targets[0].unit = d;
    rec.targets[0].damage = 120;
    rec.targets[1].unit = s;
    rec.targets[1].damage = 0;

    std::int32_t unit = -1;
    std::int64_t damage = -1;
    rec.currentTarget = 0;
    ASSERT_TRUE(View().CurrentMapWeaponHit(&unit, &damage));
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(damage, 120);
    rec.currentTarget = 1;
    ASSERT_TRUE(View().CurrentMapWeaponHit(&unit, &damage));
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(damage, 0);
    // Past the end (the per-target states are done) and before the start: no hit.
    for (int position : {2, -1}) {
        rec.currentTarget = position;
        EXPECT_FALSE(View().CurrentMapWeaponHit(&unit, &damage));
    }
    // A target whose unit the world has released.
    rec.currentTarget = 0;
    rec.ReleaseRefs();
    EXPECT_FALSE(View().CurrentMapWeaponHit(&unit, &damage));
}

} // namespace
} // namespace VDR::test
