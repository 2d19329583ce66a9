/*
 * Checks how a unit's weapons become reach limits, range buckets and cell marks, and how questions
 * about range, targets and usability are answered from them. The fixture puts a unit of side 0 at
 * the start of a line of cells and hands it weapons. PrepareUnit derives the limits from those
 * weapons and sizes the buckets, Walk or Run then records what is reached, and WeaponCheckRange
 * reads those records from the world. The target and collaboration tests run no walk. World, unit
 * and weapons carry over from step to step within a test, so the order of its statements matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/map/rules/reach.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/rules/weapon_ranges.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

struct ArmedFixture : ::testing::Test {
    ArmedFixture()
    {
        // The unit stands on cell 0 of a straight line, so a cell's number is also its distance
        // from the unit.
        test::BuildMap(&world, test::Line(8));
        unit = test::PlaceUnit(&world, 1, 0, 0);
        unit->hasWeapons = 1;
        unit->status.battle[CBattleValues::kHp] = 100;
        unit->status.battle[CBattleValues::kEn] = 100;
    }
    // Appends the weapon's id to the unit's list, so the order of calls is the order of the
    // weapons. The raw pointer is taken before the move empties w, and lets a test change the
    // definition after the world has taken over the weapon.
    CWeapon* Give(int kind, int min, int max, bool p = false, bool f = false)
    {
        auto w = CreateWeapon(kind);
        w->definition.kind = kind;
        w->definition.coreRangeMin = min;
        w->definition.allRangeMin = min;
        w->definition.coreRangeMax = max;
        w->definition.allRangeMax = max;
        w->definition.p = p;
        w->definition.f = f;
        w->definition.height = 3;
        CWeapon* raw = w.get();
        world.AddWeapon(nextId, std::move(w));
        unit->status.weaponIds.push_back(nextId++);
        return raw;
    }
    CSlgWorld world;
    CMapUnit* unit;
    int nextId = 0;
};

TEST_F(ArmedFixture, MovedUnitCountsOnlyAfterMoveWeaponsUnlessCharged)
{
    // With the unit moved, this weapon is passed over: the cost limit stays 0 and the minimum
    // stays at the largest int, which no weapon has lowered. Once the charge flag is set, the
    // second PrepareUnit on the same calculator takes in the range 2 to 4, giving limit 4, minimum
    // 2 and four buckets.
    Give(weapon_kind::FIGHT, 2, 4);
    unit->placement.actionState = unit_state::kMoved1;
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, true);
    EXPECT_EQ(calc.costLimit, 0);
    EXPECT_EQ(calc.minRange, 2147483647);
    unit->status.effectFlags[CMapUnitStatus::kFlagCharge] = 1;
    calc.PrepareUnit(unit, true);
    EXPECT_EQ(calc.costLimit, 4);
    EXPECT_EQ(calc.minRange, 2);
    EXPECT_EQ(calc.heightLimit, 3);
    EXPECT_EQ(world.RangeBucketCount(), 4);
}

TEST_F(ArmedFixture, TheLaterMapWeaponIsMarked)
{
    Give(weapon_kind::FIGHT, 1, 2, false, true);
    CWeapon* later = Give(weapon_kind::FIGHT, 1, 3, false, true);
    later->definition.fieldShape = map_weapon_shape::THROW;
    // A throw's reach is its maximum range plus its field size, here 3 + 2 = 5. That also sets the
    // bucket count, and after Run cell 5 is the last one marked while cell 6 keeps -1.
    later->definition.fieldSize = 2;
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    EXPECT_EQ(calc.mapWeapon, later);
    EXPECT_EQ(calc.mapWeaponReach, 5);
    EXPECT_EQ(calc.costLimit, 0);  // map weapons are not flooded
    EXPECT_EQ(world.RangeBucketCount(), 5);
    calc.Run();
    EXPECT_EQ(world.GetCell(5)->marks.shapeDistance, 5);
    EXPECT_EQ(world.GetCell(6)->marks.shapeDistance, -1);
}

// A map weapon's search counts any active unit in its shape; one that spares friends counts
// only the other sides'. Here the only unit in the throw is a friend two cells away.
TEST_F(ArmedFixture, AMapWeaponThatSparesFriendsCountsOnlyFoesInItsShape)
{
    CWeapon* w = Give(weapon_kind::FIGHT, 1, 3, false, true);
    w->definition.fieldShape = map_weapon_shape::THROW;
    w->definition.fieldSize = 2;
    test::PlaceUnit(&world, 2, 0, 2);
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    calc.Run();
    ASSERT_EQ(world.GetCell(2)->marks.shapeDistance, 2);
    w->definition.fieldFriend = false;
    // Run marked the friend's cell at shape distance 2, so both answers rest on the same marks and
    // differ by fieldFriend alone.
    EXPECT_TRUE(WeaponCheckRange(*w, unit, &world, -1, -1, -1));
    w->definition.fieldFriend = true;
    EXPECT_FALSE(WeaponCheckRange(*w, unit, &world, -1, -1, -1));
}

// A cell already marked at the same or a smaller shape distance is left as it is; only a
// smaller distance moves it, and then its second direction is the diamond's.
TEST_F(ArmedFixture, AShapeMarkIsRecordedAgainOnlyAtASmallerDistance)
{
    world.GetCell(3)->terrain.height = 2;
    // RecordShape is called directly here, without the PrepareUnit that sizes the buckets in the
    // other tests, so they must be sized by hand first.
    world.SizeRangeBuckets(5);
    CWeaponReachCalc calc(&world);
    calc.originHeight = 0;
    const CCellMarks& marks = world.GetCell(3)->marks;
    // Gathers every bucket that holds a shape entry for cell 3, so an entry left behind after a
    // move would show up as a second number.
    auto bucketsHoldingCell3 = [&] {
        std::vector<int> out;
        for (int k = 0; k < world.RangeBucketCount(); ++k)
            for (const RangeEntry& e : world.rangeBuckets[static_cast<size_t>(k)])
                if (e.cell == 3 && e.shape)
                    out.push_back(k);
        return out;
    };
    struct Row {
        const char* what;
        int originHeight, d;
        int distance, dirA, dirB, heightDiff;
        std::vector<int> buckets;
    };
    // The rows build on one another, as the marks are not reset between them. Distance d goes to
    // bucket d - 1. Rows two and three use origin height 1, which would give a height difference
    // of 2 - 1 = 1 if the cell were recorded again; the 2 that remains proves it was not. The last
    // row moves the entry from bucket 2 to bucket 1.
    const Row rows[] = {
        {"first mark", 0, 3, 3, 4, -2, 2, {2}},
        {"the same distance from another height", 1, 3, 3, 4, -2, 2, {2}},
        {"a larger distance", 1, 4, 3, 4, -2, 2, {2}},
        {"a smaller distance", 1, 2, 2, 4, 4, 1, {1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        calc.originHeight = r.originHeight;
        calc.RecordShape(world.GetCell(3), r.d);
        EXPECT_EQ(marks.shapeDistance, r.distance);
        EXPECT_EQ(marks.shapeDirA, r.dirA);
        EXPECT_EQ(marks.shapeDirB, r.dirB);
        EXPECT_EQ(marks.heightDiff, r.heightDiff);
        EXPECT_EQ(bucketsHoldingCell3(), r.buckets);
    }
}

TEST_F(ArmedFixture, SnipeAndMagicianBonuses)
{
    CWeapon* fixed = Give(weapon_kind::FIGHT, 3, 3);
    CWeapon* spread = Give(weapon_kind::MAGIC, 1, 3);
    spread->definition.m = true;
    unit->status.effectFlags[CMapUnitStatus::kFlagSnipe] = 1;
    unit->status.SetSkillLevel(skill::MAGICIAN, 4, false);
    RefreshRangeBonuses(unit, &world);
    // The snipe flag is set for the unit, yet the weapon fixed at distance 3 gains no range. The
    // one spanning 1 to 3 gains 2 plus the third value of the row for level 4, read from the table
    // so that the test does not repeat its number.
    EXPECT_EQ(fixed->rangeBonus.range, 0);
    EXPECT_EQ(spread->rangeBonus.range, 2 + MagicianRow(4).third);
    EXPECT_EQ(spread->rangeBonus.height, 4);
    EXPECT_FALSE(spread->rangeBonus.waiver);
}

TEST_F(ArmedFixture, RangeSearchReadsTheLastFlood)
{
    CWeapon* w = Give(weapon_kind::FIGHT, 2, 3);
    test::PlaceUnit(&world, 2, 1, 2);  // a foe two cells away
    world.SetVariable(world_var::kPhaseSide, 0);
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    // The walk must come before the range questions, which search the buckets it filled and do not
    // walk themselves.
    calc.Walk();
    EXPECT_TRUE(WeaponCheckRange(*w, unit, &world, -1, -1, -1));
    EXPECT_TRUE(HasUsableWeapon(unit, &world, false));
    EXPECT_TRUE(WeaponCheckRange(*w, unit, &world, 2, 3, 0));
    // This asks from distance 1, below the weapon's minimum of 2, so it fails although a foe
    // stands at 2.
    EXPECT_FALSE(WeaponCheckRange(*w, unit, &world, 1, 2, 0));
    EXPECT_FALSE(WeaponCheckRange(*w, unit, &world, 2, 2, 4));  // too high
    w->definition.height = -1;  // a weapon file may give a height below the ground
    EXPECT_FALSE(WeaponCheckRange(*w, unit, &world, 2, 3, 0));
    w->definition.height = 3;
    // Distance d is looked up in bucket d - 1, so a range of 0 to 2000000000 runs off both ends of
    // the buckets. The search has to stay within those that exist and still find the foe at
    // distance 2.
    w->definition.allRangeMin = 0;  // asks for bucket -1 first
    w->definition.allRangeMax = 2000000000;
    EXPECT_TRUE(WeaponCheckRange(*w, unit, &world, -1, -1, -1));
    // The unit has 100 EN, so a cost of 500 rules the weapon out although its range check has just
    // passed.
    w->definition.enCost = 500;
    EXPECT_FALSE(HasUsableWeapon(unit, &world, false));
}

TEST_F(ArmedFixture, SupportWeaponsNeedAWoundedFriendInRange)
{
    CWeapon* cure = Give(weapon_kind::CURE, 1, 2);
    CMapUnit* friendUnit = test::PlaceUnit(&world, 2, 0, 1);
    friendUnit->status.battle[CBattleValues::kHp] = 50;
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    calc.Walk();
    EXPECT_FALSE(WeaponCheckRange(*cure, unit, &world, -1, -1, 0));
    // No new walk follows the damage, so the wound is read from the friend when the question is
    // asked, not stored by the walk.
    friendUnit->AddHpDamage(10);
    EXPECT_TRUE(WeaponCheckRange(*cure, unit, &world, -1, -1, 0));
    EXPECT_TRUE(WeaponCheckRange(*cure, unit, &world, 1, -1, 0));
    EXPECT_FALSE(WeaponCheckRange(*cure, unit, &world, 2, -1, 0));
    EXPECT_FALSE(HasUsableWeapon(unit, &world, false));  // cure weapons do not count
    // The height to reach is the one asked for when above 0, else the friend's cell's: the
    // weapon reaches 3, the friend stands at 4.
    world.GetCell(1)->terrain.height = 4;
    // The cell was raised after the walk, so its height is also read at the time of asking. An
    // asked height of 2 replaces the cell's 4 and is within the weapon's 3; an asked height of 4
    // is not.
    EXPECT_FALSE(WeaponCheckRange(*cure, unit, &world, -1, -1, -1));
    EXPECT_FALSE(WeaponCheckRange(*cure, unit, &world, -1, -1, 0));
    EXPECT_TRUE(WeaponCheckRange(*cure, unit, &world, -1, -1, 2));
    EXPECT_FALSE(WeaponCheckRange(*cure, unit, &world, -1, -1, 4));
}

TEST_F(ArmedFixture, TargetsByKind)
{
    CWeapon* plain = Give(weapon_kind::FIGHT, 1, 1);
    CWeapon* status = Give(weapon_kind::STATUS, 1, 1);
    CWeapon* refill = Give(weapon_kind::REFILL, 1, 1);
    CMapUnit* foe = test::PlaceUnit(&world, 2, 1, 1);
    // The ally stands two cells away while the weapons reach one, and no walk is run: a valid
    // target is a matter of side, state and need, not of distance.
    CMapUnit* ally = test::PlaceUnit(&world, 3, 0, 2);
    EXPECT_TRUE(WeaponIsValidTarget(*plain, unit, foe, &world));
    EXPECT_FALSE(WeaponIsValidTarget(*plain, unit, ally, &world));
    EXPECT_TRUE(WeaponIsValidTarget(*status, unit, ally, &world));
    EXPECT_FALSE(WeaponIsValidTarget(*refill, unit, ally, &world));
    // One point of used EN is enough to make the ally a target for refilling.
    ally->status.used[CBattleValues::kEn] = 1;
    EXPECT_TRUE(WeaponIsValidTarget(*refill, unit, ally, &world));
    ally->placement.actionState = unit_state::kDeadEvent;
    EXPECT_FALSE(WeaponIsValidTarget(*refill, unit, ally, &world));
}

TEST_F(ArmedFixture, CollaborationNeedsItsPartnersAround)
{
    // The cast relies on CreateWeapon building a CCollabWeapon for this kind.
    auto* collab = static_cast<CCollabWeapon*>(Give(weapon_kind::FIGHT_COLLAB, 1, 1));
    collab->definition.partners = {{7, 0}};
    world.SetVariable(world_var::kPhaseSide, 0);
    EXPECT_FALSE(WeaponCheckCondition(*collab, unit, false, &world));  // no partner yet
    EXPECT_EQ(world.collabImpossible, std::optional<bool>(true));
    CMapUnit* partner = test::PlaceUnit(&world, 2, 0, 4);
    partner->status.battle[CBattleValues::kEn] = 100;
    collab->partners.insert(2);
    EXPECT_FALSE(WeaponCheckCondition(*collab, unit, false, &world));  // too far
    // The weapon reaches 1, and changing the partner's cell from 4 to 1 is the only difference
    // from the refusal above.
    partner->placement.cell = 1;
    EXPECT_TRUE(WeaponCheckCondition(*collab, unit, false, &world));
    EXPECT_EQ(world.collabImpossible, std::optional<bool>(false));
    // The partner is still in place; the refusal comes from the phase now belonging to side 1
    // while the unit is of side 0.
    world.SetVariable(world_var::kPhaseSide, 1);
    EXPECT_FALSE(WeaponCheckCondition(*collab, unit, false, &world));
}

// Whether a unit has a usable weapon is a question: it takes the report its own test of the
// collaboration weapon left, whether the weapon is possible or not, usable or not, so that no
// report is left for another asker to take.
TEST_F(ArmedFixture, UsableWeaponTestLeavesNoCollaborationReport)
{
    auto* collab = static_cast<CCollabWeapon*>(Give(weapon_kind::FIGHT_COLLAB, 1, 1));
    collab->definition.partners = {{7, 0}};
    world.SetVariable(world_var::kPhaseSide, 0);
    EXPECT_FALSE(HasUsableWeapon(unit, &world, false));  // no partner: impossible
    EXPECT_FALSE(world.collabImpossible.has_value());
    CMapUnit* partner = test::PlaceUnit(&world, 2, 0, 1);
    partner->status.battle[CBattleValues::kEn] = 100;
    collab->partners.insert(2);
    EXPECT_FALSE(HasUsableWeapon(unit, &world, false));  // possible, but no foe in reach
    EXPECT_FALSE(world.collabImpossible.has_value());
    // A second, ordinary weapon makes the test go on past the collaboration weapon; with no foe on
    // the map the answer stays false, and the report must still be gone.
    Give(weapon_kind::FIGHT, 1, 1);
    EXPECT_FALSE(HasUsableWeapon(unit, &world, false));
    EXPECT_FALSE(world.collabImpossible.has_value());
}

} // namespace
} // namespace VDR
