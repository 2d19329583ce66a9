/*
 * Tests how a chain of character definitions is folded into one unit status, and what that status
 * answers about skills, spirits, items and totals. The fixture clears the global tables before
 * each of its tests and files definitions by hand, so no file is parsed. A definition is filled in
 * through the pointer that the insert hands back, after it is filed. Building a status from a
 * child then takes in the parent's values as well.
 */
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/chara_database.h"
#include "game/data/keyword_tables.h"
#include "game/data/unit_status.h"

namespace VDR {
namespace {

struct DatabaseFixture : ::testing::Test {
    void SetUp() override { test::ResetTables(); }

    // Returns what the database holds for the id: the new definition, or the earlier one if the id
    // is taken. A parent has to be added before its child, as the child needs its pointer.
    CCharaDefinition* Add(std::int32_t id, CCharaDefinition* parent = nullptr)
    {
        auto d = std::make_unique<CCharaDefinition>();
        d->id = id;
        d->parent.Reset(parent);
        return db.Insert(id, std::move(d));
    }

    CCharaDatabase db;
};

TEST_F(DatabaseFixture, RootCopiesAndChildOverridesOnlyPositiveAndNonEmptyValues)
{
    CCharaDefinition* root = Add(1);
    root->growthType = 5;
    root->nature = 3;
    root->faceNumber = 7;
    root->demoFile = "root.demo";
    root->mapFile = "root.map";
    root->fund[CFundValues::kHit] = 40;
    root->fund[CFundValues::kSp] = 60;
    root->battle[CBattleValues::kHp] = 1000;
    root->talents = {{3, 1}, {4, 2}};
    root->weapons = {10, 11};
    root->weaponCostRank = 2;

    CCharaDefinition* child = Add(2, root);
    child->growthType = 0;      // "FIGHT_STANDART": ignored
    child->nature = 0;          // "WEAK": ignored
    child->faceNumber = 0;      // ignored
    child->weaponCostRank = 0;  // "A": ignored
    child->mapFile = "child.map";
    child->fund[CFundValues::kHit] = 55;
    // A negative value counts as unset just as 0 does, so the root's 60 stays.
    child->fund[CFundValues::kSp] = -5;
    child->talents = {{20, 0}};
    child->weapons = {12};

    CMapUnitStatus s;
    child->BuildStatus(s, false);
    EXPECT_EQ(s.id, 2);  // the most derived id
    EXPECT_EQ(s.growthType, 5);
    EXPECT_EQ(s.nature, 3);
    EXPECT_EQ(s.faceNumber, 7);
    EXPECT_EQ(s.weaponCostRank, 2);
    EXPECT_EQ(s.demoFile, "root.demo");
    EXPECT_EQ(s.mapFile, "child.map");
    EXPECT_EQ(s.fund[CFundValues::kHit], 55);
    EXPECT_EQ(s.fund[CFundValues::kSp], 60);
    EXPECT_EQ(s.battle[CBattleValues::kHp], 1000);
    // Lists are joined instead of replaced: the root's entries come first, then the child's, even
    // one whose value is 0.
    EXPECT_EQ(s.skills, (std::vector<CIdValue>{{3, 1}, {4, 2}, {20, 0}}));
    EXPECT_EQ(s.weaponIds, (std::vector<std::int32_t>{10, 11, 12}));
}

TEST_F(DatabaseFixture, KeepWeaponsLeavesThePlacedWeaponList)
{
    CCharaDefinition* root = Add(1);
    root->weapons = {10};
    CCharaDefinition* child = Add(2, root);
    child->weapons = {12};
    CMapUnitStatus s;
    s.weaponIds = {100, 101};
    child->BuildStatus(s, true);
    EXPECT_EQ(s.weaponIds, (std::vector<std::int32_t>{100, 101}));
    // With false the list is rebuilt from the definitions, so 100 and 101 are gone and nothing is
    // appended to them.
    child->BuildStatus(s, false);
    EXPECT_EQ(s.weaponIds, (std::vector<std::int32_t>{10, 12}));
}

TEST_F(DatabaseFixture, SkillLevelIsTheSumOfEntriesOrMinusOne)
{
    CMapUnitStatus s;
    s.skillLevels = {{kSkillSpUp, 2}, {kSkillCounter, 1}, {kSkillSpUp, 3}};
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), 5);
    EXPECT_EQ(s.GetSkillLevel(kSkillMoveUp), -1);
    // Only the first of the two entries is rewritten: 2 becomes 9, the 3 stays, and the sum is 12.
    s.SetSkillLevel(kSkillSpUp, 9, true);
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), 12);
    s.SetSkillLevel(kSkillMoveUp, 1, true);  // no entry yet: appended
    EXPECT_EQ(s.GetSkillLevel(kSkillMoveUp), 1);
}

TEST_F(DatabaseFixture, SpiritAndItemHelpers)
{
    CMapUnitStatus s;
    s.spirits[2] = {5, 30};
    // The same spirit sits in two places; the cost comes from the lower one, 30.
    s.spirits[4] = {5, 40};
    EXPECT_TRUE(s.HasSpirit(5));
    EXPECT_EQ(s.GetSpiritCost(5), 30);
    EXPECT_EQ(s.GetSpiritCost(6), -1);
    s.AppendItem(3, 0);
    s.AppendItem(7, 1);
    s.AppendItem(3, 2);
    EXPECT_TRUE(s.HasItem(7));
    EXPECT_FALSE(s.HasItem(8));
    EXPECT_EQ(s.CountItem(3), 2);
    EXPECT_EQ(s.GetItemAtSlot(1), 7);
    EXPECT_TRUE(s.RemoveItemAtSlot(1));
    EXPECT_FALSE(s.RemoveItemAtSlot(1));
    EXPECT_EQ(s.GetItemAtSlot(1), -1);
    // The list's first entry is found and taken as any other.
    EXPECT_TRUE(s.RemoveItemAtSlot(0));
    EXPECT_EQ(s.GetItemAtSlot(0), -1);
    // The remaining item keeps slot 2: taking items off does not renumber the others.
    EXPECT_EQ(s.items, (std::vector<CIdValue>{{3, 2}}));
}

TEST_F(DatabaseFixture, SameOrDescendantWalksTheParentChain)
{
    // The chain is 3 to 2 to 1, with 4 on its own and 9 never filed.
    CCharaDefinition* a = Add(1);
    CCharaDefinition* b = Add(2, a);
    Add(3, b);
    Add(4);
    struct Row {
        std::int32_t a, b;
        bool expected;
    } rows[] = {
        {3, 3, true}, {9, 9, true},  // same, even without definition
        {3, 2, true}, {3, 1, true}, {2, 1, true},
        {1, 3, false}, {3, 4, false}, {9, 1, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(db.IsSameOrDescendant(r.a, r.b), r.expected) << r.a << " " << r.b;
}

TEST_F(DatabaseFixture, AliasResolvesOneStepOrKeepsTheId)
{
    GlobalTables().charaAliases[5] = 2;
    EXPECT_EQ(ResolveCharaAlias(5), 2);
    EXPECT_EQ(ResolveCharaAlias(2), 2);
    EXPECT_EQ(ResolveCharaAlias(-1), -1);
}

TEST_F(DatabaseFixture, FirstInsertedDefinitionStays)
{
    CCharaDefinition* first = Add(1);
    EXPECT_EQ(Add(1), first);
    EXPECT_EQ(db.Definitions().size(), 1u);
}

TEST(MapUnitStatusGetters, ReportBonusAndUsedAmounts)
{
    CMapUnitStatus s;
    s.fund[CFundValues::kStrength] = 100;
    s.bonus[CFundValues::kStrength] = 15;
    s.fund[CFundValues::kSp] = 80;
    s.SetSpUsed(30);
    s.battle[CBattleValues::kHp] = 2000;
    s.used[CBattleValues::kHp] = 300;
    // Strength adds the bonus, 100 + 15, while SP and HP take off what is used, 80 - 30 and 2000 -
    // 300.
    EXPECT_EQ(s.GetStrength(), 115);
    EXPECT_EQ(s.GetSp(), 50);
    EXPECT_EQ(s.GetHp(), 1700);
}

} // namespace
} // namespace VDR
