// One prediction of an attack: the blow the rules figure before anything is rolled is what the
// forecast shows, what the computer chooses its weapon by and what the exchange plays. The units
// stand on a line of level cells with no terrain corrections; every figure below is worked out
// from the battle figures' formulas.
#include <gtest/gtest.h>

#include "game/map/ai/ai_strategies.h"
#include "game/map/command/target_state.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/rules/reach.h"
#include "tests/game/map/battle_rules_fixture.h"

namespace VDR::test {
namespace {

class AttackPredictionTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        world.InitVariables();
    }
    // A computer unit of side 1 with the standard strategy and no weapon of its own yet.
    CMapUnit* Computer(int id, int cell)
    {
        CMapUnit* u = Unit(id, 1, cell);
        u->SetAi(CreateAiForSide(ai_type::NORMAL, {}, 1));
        return u;
    }
    CWeapon* Ranged(int instanceId, CMapUnit* owner, int power, int coreMax, int allMax)
    {
        CWeapon* w = Weapon(instanceId, owner, weapon_kind::FIGHT, power);
        w->definition.coreRangeMax = coreMax;
        w->definition.allRangeMax = allMax;
        w->definition.height = 3;
        return w;
    }
    int ChosenWeapon(CMapUnit* unit)
    {
        auto* ai = static_cast<CAiStrategyBase*>(unit->ai.get());
        ai->Think(unit, world);
        return ai->weapon;
    }
    // The acting unit's reach marked as the attack marks it before its confirmation.
    void MarkReachOf(CMapUnit* unit)
    {
        world.SetVariable(world_var::kActingUnit, unit->id);
        CWeaponReachCalc calc(&world);
        calc.PrepareActingUnit();
        calc.Walk();
    }
};

// SNIPE lengthens the ranges of a weapon whose core range is not a single distance by 2. The
// computer at distance 3 holds A (power 1000, core 1..2, range 1..3) and B (power 900, core
// 1..3). Without SNIPE only B has 3 in its core range: B, as A would strike at half power. With
// SNIPE A's core range reaches 4: both strike at full power and the stronger A is the better
// weapon, as the exchange's damage (full power inside the core range, range bonus counted) says.
TEST_F(AttackPredictionTest, TheComputerCountsTheRangeBonusInTheCoreRangeAsTheDamageDoes)
{
    CMapUnit* e = Computer(11, 4);
    CMapUnit* p = Unit(1, 0, 1);
    CWeapon* a = Ranged(2001, e, 1000, 2, 3);
    Ranged(2002, e, 900, 3, 3);
    EXPECT_EQ(ChosenWeapon(e), 2002);
    EXPECT_FALSE(ForecastBlow(e, *a, p, 3, 0, world, false).inCoreRange);

    Flag(e, CMapUnitStatus::kFlagSnipe);
    EXPECT_EQ(ChosenWeapon(e), 2001);
    EXPECT_EQ(a->GetMaxRange2(), 4);
    const BlowForecast blow = ForecastBlow(e, *a, p, 3, 0, world, false);
    EXPECT_TRUE(blow.inCoreRange);
    EXPECT_EQ(blow.power, 1000);
}

// One input, the power of the computer's weapon A, changed from 800 to 1200 against B's 1000:
// the computer's choice, the forecast of the chosen weapon and the exchange all follow.
// E: hit 20, strength 100, morale 100, skill 0. P: avoid 60, quickness 100, toughness 100,
// defence 100, morale 100, HP 5000, no counter (no strategy). Distance 1 on level ground.
//   hit = 3 x (0 - 1 + 3) - (60 / 2 + 100) + 0 + (140 + 20 / 2 + weapon's hit correction):
//   A (+30): 6 - 130 + 180 = 56; B (-20): 6 - 130 + 130 = 6; no modifier.
//   A's damage at full power 1200: (100 + 100) x 1200 / 200 - (100 + 100) x 100 / 200 = 1100.
//   Critical rate: 0 + 0 - 0, quartered for the computer, at least 1: a roll of 50 is none.
// With the hit rolled at 50, A (56) hits for 1100 and B (6) misses.
TEST_F(AttackPredictionTest, ForecastChoiceAndExchangeFollowTheWeaponsPower)
{
    struct Row {
        int powerA;
        bool choosesA;
        int forecast;
        int resultCode;
        int damage;
    } rows[] = {{800, false, 6, battle_result::kMissed, 0}, {1200, true, 56, battle_result::kHit, 1100}};
    // Each row on its own stretch of the line, out of the other's reach.
    for (int i = 0; i < 2; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.powerA);
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        CMapUnit* e = Computer(11 + i, 2 + 4 * i);
        CMapUnit* p = Unit(1 + i, 0, 1 + 4 * i);
        e->status.fund[CFundValues::kHit] = 20;
        e->status.fund[CFundValues::kStrength] = 100;
        p->status.fund[CFundValues::kAvoid] = 60;
        p->status.fund[CFundValues::kDefence] = 100;
        p->status.battle[CBattleValues::kQuick] = 100;
        p->status.battle[CBattleValues::kTough] = 100;
        p->status.battle[CBattleValues::kHp] = 5000;
        const int idA = 2001 + 10 * i;
        const int idB = 2002 + 10 * i;
        Weapon(idA, e, weapon_kind::FIGHT, r.powerA)->definition.hitCorrection = 30;
        Weapon(idB, e, weapon_kind::FIGHT, 1000)->definition.hitCorrection = -20;

        const int chosen = ChosenWeapon(e);
        EXPECT_EQ(chosen, r.choosesA ? idA : idB);
        MarkReachOf(e);
        AttackRecord record;
        ASSERT_EQ(BuildAttackRecord(&record, e, chosen, p, SupportPicker::kComputerAttacks, world), 0);
        EXPECT_EQ(record.blows[AttackRecord::kAttacker].power, r.choosesA ? r.powerA : 1000);
        EXPECT_TRUE(record.blows[AttackRecord::kAttacker].inCoreRange);
        EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttacker), r.forecast);
        EXPECT_EQ(CTargetSelectState::ForecastHit(world, e, *world.FindWeapon(chosen), p), r.forecast);

        Roll(50);
        Roll(50);
        ResolveAttack(record, &world);
        const CBattleRecord& played = *world.battleRecord;
        EXPECT_EQ(played.sides[CBattleRecord::kAttacker].action.weapon.get(), world.FindWeapon(chosen));
        EXPECT_EQ(played.sides[CBattleRecord::kDefender].result.code, r.resultCode);
        EXPECT_EQ(played.sides[CBattleRecord::kAttacker].action.damage, r.damage);
    }
}

// The player's target choice and the computer's weapon choice ask one test of the weapon, the
// cells and the target. E stands on cell 4 of the line with W (range 1..2, height reach 1, 10 EN);
// each row puts the target somewhere else and the three answers agree with the row's.
TEST_F(AttackPredictionTest, ThePlayerAndTheComputerAskOneTestOfAWeaponOnATarget)
{
    CMapUnit* e = Computer(11, 4);
    CMapUnit* t = Unit(1, 0, 2);
    CWeapon* w = Ranged(3001, e, 100, 2, 2);
    w->definition.height = 1;
    w->definition.enCost = 10;
    struct Row {
        const char* name;
        int cell;
        int height;
        int en;
        int side;
        bool usable;
    } rows[] = {
        {"the whole range exactly", 2, 0, 100, 0, true},
        {"one past the range", 1, 0, 100, 0, false},
        {"the height reach exactly", 3, 1, 100, 0, true},
        {"one above the height reach", 3, 2, 100, 0, false},
        {"too little EN", 3, 0, 5, 0, false},
        {"a unit of its own side", 3, 0, 100, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        world.GetCell(t->placement.cell)->unitId = -1;
        for (int c = 0; c < 8; ++c)
            world.GetCell(c)->terrain.height = 0;
        t->placement.cell = r.cell;
        t->side = r.side;
        world.GetCell(r.cell)->unitId = t->id;
        world.GetCell(r.cell)->terrain.height = r.height;
        e->status.used[CBattleValues::kEn] = 100 - r.en;

        const int distance = 4 - r.cell;
        EXPECT_EQ(CanUseWeaponOn(*w, e, false, distance, r.height, t, world), r.usable);
        MarkReachOf(e);
        world.SetVariable(world_var::kWeaponInUse, 3001);
        world.SetVariable(world_var::kCursorCell, r.cell);
        world.SetVariable(world_var::kTargetUnit, t->id);
        EXPECT_EQ(CTargetSelectState::IsTargetValid(world), r.usable);
        const auto* ai = static_cast<CStandardAi*>(e->ai.get());
        EXPECT_EQ(ai->BestWeapon(e, world, t, e->placement.cell, false), r.usable ? 3001 : -1);
        EXPECT_TRUE(world.ctx.valueStack.empty());
    }
}

} // namespace
} // namespace VDR::test
