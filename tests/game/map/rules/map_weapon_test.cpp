#include <gtest/gtest.h>

#include <vector>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/skill_effects.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_exchange.h"
#include "game/map/rules/map_weapon.h"

namespace VDR {
namespace {

using F = CMapUnitStatus::EffectFlag;

// A line of eight cells; the attacker (1, player) on cell 0; a THROW weapon of power 100 whose
// core range is exactly 3. Each cell's shape distance is its index. Targets have quickness 40,
// so a hit rate is 3 x (3 - distance) + 100.
class MapWeaponTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        for (int i = 0; i < 8; ++i) {
            world.GetCell(i)->marks.shapeDistance = i;
            world.GetCell(i)->marks.heightDiff = 0;
        }
        a = Unit(1, 0, 0);
        a->status.fund[CFundValues::kStrength] = 100;
        w = Weapon(10, a, weapon_kind::FIGHT, 100);
        w->definition.f = true;
        w->definition.fieldShape = map_weapon_shape::THROW;
        w->definition.coreRangeMin = 3;
        w->definition.coreRangeMax = 3;
        w->definition.enCost = 30;
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kWeaponInUse, 10);
    }
    CMapUnit* Target(int id, int side, int cell)
    {
        CMapUnit* u = Unit(id, side, cell);
        u->status.battle[CBattleValues::kQuick] = 40;
        return u;
    }
    std::vector<int> TargetIds()
    {
        std::vector<int> ids;
        for (const CMapWeaponHit& h : world.mapWeaponRecord.targets)
            ids.push_back(h.unit->id);
        return ids;
    }
    const CMapWeaponHit& Hit(size_t i) { return world.mapWeaponRecord.targets.at(i); }
    void Execute(int direction = 0)
    {
        ExecuteMapWeapon(&world, direction);
        EXPECT_EQ(RollsLeft(), 0u) << "rolls not used";
    }

    CMapUnit* a = nullptr;
    CWeapon* w = nullptr;
};

TEST_F(MapWeaponTest, BlastMarksStepsFromTheCentre)
{
    world.GetCell(6)->terrain.height = 9;
    MarkThrowBlast(&world, 4, 2, 0, 5);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(world.GetCell(4)->marks.routeCost, 0);
    EXPECT_EQ(world.GetCell(3)->marks.routeCost, 1);
    EXPECT_EQ(world.GetCell(2)->marks.routeCost, 2);
    EXPECT_EQ(world.GetCell(6)->marks.routeCost, -1);  // too high
    // The attacker's own cell is never in the blast.
    MarkThrowBlast(&world, 1, 1, 0, 5);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(world.GetCell(4)->marks.routeCost, -1);
}

// The geometry a map weapon's rate is figured at: the shape's distance, a THROW's steps from the
// blast centre added when it has any, the height difference never below 0; a cell without marks
// is at distance 0 on level ground.
TEST_F(MapWeaponTest, TheHitIsMeasuredFromTheShapeAndTheBlast)
{
    struct Row {
        const char* name;
        int shape, cell, routeCost, heightDiff;
        int distance, height;
    };
    const Row rows[] = {
        {"throw in the blast", map_weapon_shape::THROW, 5, 2, 3, 7, 3},
        {"throw at the centre", map_weapon_shape::THROW, 5, 0, 0, 5, 0},
        {"throw outside the blast", map_weapon_shape::THROW, 5, -1, 0, 5, 0},
        {"centre shape keeps no steps", map_weapon_shape::CENTER, 4, 2, 1, 4, 1},
        {"a negative height counts 0", map_weapon_shape::LINE, 2, -1, -2, 2, 0},
        {"off the map", map_weapon_shape::THROW, 99, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        w->definition.fieldShape = r.shape;
        if (CGridCell* cell = world.GetCell(r.cell)) {
            cell->marks.routeCost = r.routeCost;
            cell->marks.heightDiff = r.heightDiff;
        }
        const AttackGeometry g = MeasureMapWeaponHit(*w, r.cell, world);
        EXPECT_EQ(g.distance, r.distance) << r.name;
        EXPECT_EQ(g.attackerHeight, r.height) << r.name;
    }
}

TEST_F(MapWeaponTest, ThrowResolvesTargetsInAscendingIdByDistanceFromTheCentre)
{
    Target(7, 1, 3);  // distance 3 + 1 step: rate 97
    Target(6, 1, 5);  // distance 5 + 1 step: rate 91
    MarkThrowBlast(&world, 4, 1, 0, 5);
    Roll(91);   // 6 hits
    Roll(100);  // no critical
    Roll(98);   // 7 misses
    Execute();
    EXPECT_EQ(TargetIds(), (std::vector<int>{6, 7}));
    EXPECT_EQ(Hit(0).hit, 1);
    EXPECT_EQ(Hit(0).damage, 100);  // damage at the core minimum, not the cell's distance
    EXPECT_EQ(Hit(1).hit, 0);
    EXPECT_TRUE(world.markedCells.empty());
    EXPECT_EQ(DrawnCell(world, 3)->Model().marks.routeCost, -1);
    // The battle record is set up for the presentation.
    EXPECT_EQ(Record().sides[0].unit, a);
    EXPECT_EQ(Record().sides[0].action.weapon, w);
    EXPECT_EQ(Record().sides[0].action.weaponEn, 30);
    EXPECT_EQ(Record().sides[1].unit->id, 6);
    EXPECT_EQ(Record().attackerIsPlayer, 1);
    EXPECT_EQ(world.mapWeaponRecord.weaponEnCost, 30);
}

TEST_F(MapWeaponTest, SkillsThatKeepATargetUnhit)
{
    CMapUnit* fi = Target(2, 1, 3);
    Possess(fi, skill::FIELD_IGNORE);
    CMapUnit* se = Target(3, 1, 4);
    Possess(se, skill::SELDANE);
    se->status.morale = 130;
    MarkThrowBlast(&world, 4, 1, 0, 5);
    Execute();  // no rolls at all
    EXPECT_EQ(Hit(0).hit, 0);
    EXPECT_EQ(Hit(1).hit, 0);
    EXPECT_EQ(Hit(1).skillEn, 5);
}

TEST_F(MapWeaponTest, TheAttackerIsNeverItsOwnTarget)
{
    Target(2, 0, 1);
    for (bool friendly : {false, true}) {
        w->definition.fieldFriend = friendly;
        world.markedCells = {0, 1};
        if (!friendly) {
            Roll(1);
            Roll(100);
        }
        Execute();
        EXPECT_EQ(TargetIds(), friendly ? std::vector<int>{} : std::vector<int>{2}) << friendly;
    }
}

TEST_F(MapWeaponTest, StatusWeaponHitsTheFilteredSideWithoutRolls)
{
    w->definition.kind = weapon_kind::STATUS;
    w->definition.fieldFriend = true;
    Target(2, 0, 1);
    Target(3, 1, 2);
    Target(4, 2, 3);
    world.markedCells = {1, 2, 3};
    Execute();
    // The friend filter of a STATUS weapon swaps to the enemy side: allies and neutrals are hit.
    EXPECT_EQ(TargetIds(), (std::vector<int>{2, 4}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Hit(i).hit, 1);
        EXPECT_EQ(Hit(i).damage, 0);
    }
}

TEST_F(MapWeaponTest, EmptyAreaAndOneShotSpirits)
{
    for (int f : {F::kFlagSpirit, F::kFlagFireball, F::kFlagDirect, F::kFlagEasyOn, F::kFlagSnipe})
        Flag(a, f);
    Execute();
    EXPECT_TRUE(world.mapWeaponRecord.targets.empty());
    EXPECT_EQ(Record().sides[1].unit, nullptr);
    EXPECT_FALSE(HasFlag(a, F::kFlagSpirit));
    EXPECT_TRUE(HasFlag(a, F::kFlagFireball));
    EXPECT_FALSE(HasFlag(a, F::kFlagDirect));
    EXPECT_FALSE(HasFlag(a, F::kFlagEasyOn));
    EXPECT_TRUE(HasFlag(a, F::kFlagSnipe));
}

// The exchange before left CHALICE_CONECT in the attacker's action of the battle record; the map
// weapon's blows owe nothing to it, and the record the presentation gets holds the map weapon
// only. Morale 140 at the core minimum: (140 + 100) x 100 / 200 = 120, not 120 + 120 / 5.
TEST_F(MapWeaponTest, AnEarlierExchangeCountsForNothing)
{
    CMapUnit* t = Target(2, 1, 4);
    Possess(a, skill::CHALICE_CONECT);
    a->status.morale = 140;
    CBattleExchange x;
    x.entries[0] = {a, 10, 100, 0};
    x.entries[1] = {t, reaction::kNone, 100, 0};
    Roll(1);
    Roll(100);
    x.Run(RecordOf(x.entries), &world);
    ASSERT_TRUE(Record().sides[0].action.HasActivatedSkill(skill::CHALICE_CONECT));
    ASSERT_EQ(Record().sides[1].result.code, battle_result::kHit);

    MarkThrowBlast(&world, 4, 0, 0, 5);
    Roll(1);    // rate 3 x (0 - 4 + 3) - 40 + 140 = 97
    Roll(100);  // no critical
    Execute();
    EXPECT_EQ(Hit(0).hit, 1);
    EXPECT_EQ(Hit(0).damage, 120);
    EXPECT_EQ(Record().sides[0].unit, a);
    EXPECT_EQ(Record().sides[1].unit, t);
    EXPECT_TRUE(Record().sides[0].action.activatedSkills.empty());
    EXPECT_EQ(Record().sides[0].action.damage, 0);
    EXPECT_EQ(Record().sides[1].result.code, battle_result::kNothing);
}

TEST_F(MapWeaponTest, AvoidIsSpentOnTheRoll)
{
    CMapUnit* t = Target(2, 1, 4);
    Flag(t, F::kFlagAvoid);
    MarkThrowBlast(&world, 4, 0, 0, 5);
    Roll(1);  // a sure miss still rolls
    Execute();
    EXPECT_EQ(Hit(0).hit, 0);
    EXPECT_FALSE(HasFlag(t, F::kFlagAvoid));
}

TEST_F(MapWeaponTest, ToughLethalAndBattleFollow)
{
    CMapUnit* t = Target(2, 1, 4);
    CWeaponInfo& def = w->definition;
    def.power = 1000;  // 1000 damage
    CMapWeaponRecord& attack = world.mapWeaponRecord;
    attack.attacker = a;
    attack.weapon = w;

    struct Row { const char* what; int hpLeft; bool tough; bool easyOn; bool follow; std::vector<int> rolls; int damage; bool destroyed; };
    for (const Row& r : {Row{"tough", 1000, true, false, false, {}, 10, false},
                         Row{"lethal", 500, false, false, false, {100}, 1000, true},
                         Row{"easy on", 500, false, true, false, {100}, 490, false},
                         Row{"easy on at 8", 8, false, true, false, {100}, 0, false},
                         Row{"battle follow", 500, false, false, true, {100, 10}, 490, false}}) {
        t->status.used[CBattleValues::kHp] = 1000 - r.hpLeft;
        t->status.effectFlags[F::kFlagTough] = r.tough;
        a->status.effectFlags[F::kFlagEasyOn] = r.easyOn;
        t->status.skills.clear();
        if (r.follow)
            Possess(t, skill::BATTLEFOLLOW);
        for (int v : r.rolls)
            Roll(v);
        CMapWeaponHit hit;
        hit.unit = t;
        CalcMapWeaponDamage(&attack, &hit, 3, &world);
        EXPECT_EQ(hit.damage, r.damage) << r.what;
        EXPECT_EQ(hit.destroyed, r.destroyed) << r.what;
        EXPECT_EQ(hit.HasActivatedSkill(skill::BATTLEFOLLOW), r.follow) << r.what;
        EXPECT_EQ(RollsLeft(), 0u) << r.what;
    }
}

TEST_F(MapWeaponTest, ALineHitsOnlyTheUnitsOnTheLineItIsAimedAlong)
{
    // Two lines out of the attacker's cell: cell 5 on the left one (1), cell 6 on the right (3),
    // each holding an enemy; the diamond (4) holds neither.
    w->definition.fieldShape = map_weapon_shape::LINE;
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = 6;
    Target(6, 1, 5);
    Target(7, 1, 6);
    world.GetCell(5)->marks.shapeDirA = 1;
    world.GetCell(6)->marks.shapeDirA = 3;
    world.SizeRangeBuckets(8);
    world.AddShapeEntry(4, 6, 5);
    world.AddShapeEntry(5, 7, 6);
    const struct {
        int direction;
        std::vector<int> targets;
    } rows[] = {{1, {6}}, {3, {7}}, {0, {}}, {4, {}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.direction);
        for (size_t i = 0; i < r.targets.size(); ++i)
            Roll(99);  // a miss: rates 94 and 91 at distances 5 and 6
        Execute(r.direction);
        EXPECT_EQ(TargetIds(), r.targets);
    }
}

} // namespace
} // namespace VDR
