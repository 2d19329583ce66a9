// Display copies of a unit's weapons: the savings of its skills, the attack of its training,
// the kinds left out, and the icon numbers by attack.
#include "game/intermission/weapon_display_list.h"

#include <gtest/gtest.h>

#include "game/data/inter_unit_status.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/data/weapon_info.h"
#include "game/data/weapon_training.h"

namespace VDR {
namespace {

struct DisplayFixture : ::testing::Test {
    CWeaponInfo* Add(int id, int kind, int power, int ammo = 0, int en = 0, int rank = 5)
    {
        CWeaponInfo* w = table.Create(id);
        w->kind = kind;
        w->power = power;
        w->ammunition = ammo;
        w->enCost = en;
        w->upgradeRank = rank;
        return w;
    }
    CWeapon* Get(int id) { return list.GetEntry(id, status, table, nullptr); }

    CWeaponTable table;
    CRosterRecord roster{1};
    CInterUnitStatus status;
    CWeaponDisplayList list;
    void SetUp() override { status.roster.Reset(&roster); }
};

TEST(WeaponSavingsTest, AmmunitionRoundsUpAndCostTruncates)
{
    EXPECT_EQ(BalletSaveMaximum(5), 8);
    EXPECT_EQ(BalletSaveMaximum(4), 6);
    EXPECT_EQ(BalletSaveMaximum(1), 2);
    EXPECT_EQ(MagicSaveCost(7), 5);
    EXPECT_EQ(MagicSaveCost(15), 12);
    // Large values neither wrap nor overflow.
    EXPECT_EQ(BalletSaveMaximum(2000000000), INT32_MAX);
    EXPECT_EQ(MagicSaveCost(2000000000), 1600000000);
}

// The carried items that improve weapons change every copy: MEGANE +10 hit and ROD +20 critical,
// whatever slots they sit in; a status item (OTSU) changes no weapon.
TEST_F(DisplayFixture, WeaponItemsInAnySlotImproveTheCopies)
{
    CItemRegistry items;
    items.Load("");
    Add(1, weapon_kind::FIGHT, 1000);
    roster.items = {{12, 2}, {13, 0}, {5, 1}};
    CWeapon* copy = list.GetEntry(1, status, table, &items);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->definition.hitCorrection, 10);
    EXPECT_EQ(copy->definition.criticalCorrection, 20);
    EXPECT_EQ(table.Find(1)->hitCorrection, 0);  // the table's definition stays
}

TEST_F(DisplayFixture, SkillsOfTheUnitOrItsTrainingChangeTheCopyOnly)
{
    Add(1, weapon_kind::FIGHT, 1000, 5, 7);
    Add(2, weapon_kind::MAGIC, 900, 0, 15);
    status.skillLevels = {{CWeaponDisplayList::kSkillBalletSave, 0}};
    roster.skillLevels = {{CWeaponDisplayList::kSkillMagicSave, 1}};
    CWeapon* fight = Get(1);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->definition.ammunition, 8);
    EXPECT_EQ(fight->currentAmmo, 8);
    EXPECT_EQ(fight->definition.enCost, 5);
    CWeapon* magic = Get(2);
    EXPECT_EQ(magic->definition.ammunition, 0);  // no ammunition: nothing to save
    EXPECT_EQ(magic->definition.enCost, 12);
    EXPECT_EQ(table.Find(1)->ammunition, 5);
    EXPECT_EQ(table.Find(2)->enCost, 15);
    EXPECT_EQ(Get(1), fight);  // asked again: the same copy
}

// A unit has a saving skill at any level from 0 up, whether its own list or its training holds
// it: BALLETSAVE raises 5 rounds to 8, MAGICSAVE lowers an EN cost of 7 to 5.
TEST_F(DisplayFixture, EitherSavingCountsFromLevelZeroInEitherList)
{
    Add(1, weapon_kind::FIGHT, 1000, 5, 7);
    constexpr int kBallet = CWeaponDisplayList::kSkillBalletSave, kMagic = CWeaponDisplayList::kSkillMagicSave;
    struct Row {
        int skill;
        bool trained;
        int level;
        int ammunition, cost;
    } rows[] = {
        {kBallet, false, 0, 8, 7}, {kBallet, true, 0, 8, 7}, {kBallet, false, 3, 8, 7},
        {kMagic, false, 0, 5, 5},  {kMagic, true, 0, 5, 5},  {kMagic, true, 2, 5, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.skill) + (r.trained ? " trained" : " own") + " level " + std::to_string(r.level));
        status.skillLevels.clear();
        roster.skillLevels.clear();
        (r.trained ? roster.skillLevels : status.skillLevels) = {{r.skill, r.level}};
        CWeaponDisplayList fresh;
        CWeapon* copy = fresh.GetEntry(1, status, table, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->definition.ammunition, r.ammunition);
        EXPECT_EQ(copy->currentAmmo, r.ammunition);
        EXPECT_EQ(copy->definition.enCost, r.cost);
    }
}

TEST_F(DisplayFixture, WithoutTheSkillsAmmunitionIsFullAndCostStays)
{
    Add(1, weapon_kind::FIGHT, 1000, 5, 7);
    CWeapon* fight = Get(1);
    EXPECT_EQ(fight->definition.ammunition, 5);
    EXPECT_EQ(fight->currentAmmo, 5);
    EXPECT_EQ(fight->definition.enCost, 7);
}

TEST_F(DisplayFixture, TrainingAddsTheRanksStepsWithinTheTable)
{
    Add(1, weapon_kind::FIGHT, 1000, 0, 0, 2);
    Add(2, weapon_kind::FIGHT, 1000, 0, 0, 9);  // outside A..F: nothing
    roster.weaponLevel = 14;                     // counts as 10
    EXPECT_EQ(Get(1)->definition.power, 1000 + UpgradePower(2, 10));
    EXPECT_EQ(Get(2)->definition.power, 1000);
    roster.weaponLevel = -3;
    CWeaponDisplayList fresh;
    EXPECT_EQ(fresh.GetEntry(1, status, table, nullptr)->definition.power, 1000);
}

TEST_F(DisplayFixture, CollaborationsAreLeftOutAndSupportKindsCountedButShown)
{
    Add(1, weapon_kind::FIGHT_COLLAB, 1000);
    Add(2, weapon_kind::MAGIC_COLLAB, 1000);
    Add(3, weapon_kind::CURE, 0);
    Add(4, weapon_kind::STATUS, 0);
    Add(5, weapon_kind::REFILL, 0);
    Add(6, weapon_kind::FIGHT_COND, 500);
    EXPECT_EQ(Get(1), nullptr);
    EXPECT_EQ(Get(2), nullptr);
    EXPECT_NE(Get(3), nullptr);
    EXPECT_NE(Get(4), nullptr);
    EXPECT_NE(Get(5), nullptr);
    EXPECT_NE(Get(6), nullptr);
    EXPECT_EQ(Get(99), nullptr);  // no definition: not counted
    EXPECT_EQ(list.excludedCount, 5);
}

TEST_F(DisplayFixture, NumbersFollowAttackPerKindAndAnEqualAttackKeepsZero)
{
    Add(1, weapon_kind::FIGHT, 1500);
    Add(2, weapon_kind::FIGHT, 900);
    Add(3, weapon_kind::FIGHT, 1500);  // same attack as 1: not in the order
    Add(4, weapon_kind::MAGIC, 2000);
    Add(5, weapon_kind::MAGIC, 1200);
    Add(6, weapon_kind::CURE, 0);
    for (int id : {1, 2, 3, 4, 5, 6})
        Get(id);
    list.NumberByAttack();
    EXPECT_EQ(list.Find(2)->rank, 0);
    EXPECT_EQ(list.Find(1)->rank, 1);
    EXPECT_EQ(list.Find(3)->rank, 0);
    EXPECT_EQ(list.Find(5)->rank, 0);
    EXPECT_EQ(list.Find(4)->rank, 1);
    EXPECT_EQ(list.Find(6)->rank, 0);
}

} // namespace
} // namespace VDR
