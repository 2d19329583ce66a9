#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/data/keyword_tables.h"
#include "game/data/weapon.h"

namespace VDR {
namespace {

TEST(ItemKinds, EveryIndexHasItsKinds)
{
    // C consumable, S status, W weapon, - none of them; index by position.
    const char* kinds[kItemCount] = {"C", "C", "C", "C", "C", "S", "S", "S", "S", "S", "W", "S", "W", "W", "S",
                                     "-", "-", "S", "-", "S", "W", "S", "-", "-", "S", "W", "-", "-", "-", "SW"};
    for (int i = 0; i < kItemCount; ++i) {
        std::string k = kinds[i];
        EXPECT_EQ(IsConsumableItem(i), k == "C") << i;
        EXPECT_EQ(IsStatusItem(i), k.find('S') != std::string::npos) << i;
        EXPECT_EQ(IsWeaponItem(i), k.find('W') != std::string::npos) << i;
    }
    for (int i : {-1, 30})
        EXPECT_FALSE(IsConsumableItem(i) || IsStatusItem(i) || IsWeaponItem(i));
    EXPECT_EQ(KeywordValue(ItemKeys, "TRUE_NIGHTBLADE"), 25);
    EXPECT_EQ(KeywordValue(AdvItemKeywords, "PELTAN"), 29);
}

struct ItemFixture : ::testing::Test {
    void SetUp() override
    {
        registry.Load("icons.xml");
        status.roster.Reset(&roster);
        status.bonus.Reset(&bonus);
    }
    CItemRegistry registry;
    CRosterRecord roster;
    CStatusItemBonus bonus;
    CInterUnitStatus status;
};

TEST_F(ItemFixture, RegistryHoldsEveryIndexButNightbladeAndBp)
{
    EXPECT_EQ(registry.Count(), 28u);
    EXPECT_EQ(registry.Find(23), nullptr);
    EXPECT_EQ(registry.Find(28), nullptr);
    ASSERT_NE(registry.Find(29), nullptr);
    EXPECT_EQ(registry.Find(29)->GetKey(), "PELTAN");
    EXPECT_EQ(registry.Find(0)->GetKey(), "MEDI");
    // Asking for an index without an effect changes nothing.
    registry.ApplyToStatus(&status, 0, 23);
    EXPECT_EQ(bonus[CStatusItemBonus::kHp], 0);
}

TEST_F(ItemFixture, EquipAndUnequipReturnTheBonusRecord)
{
    bonus[CStatusItemBonus::kTough] = 7;
    status.EquipItem(5, 0, registry);   // OTSU
    status.EquipItem(15, 1, registry);  // EARRING: upkeep, not a status item between maps
    status.EquipItem(29, 2, registry);  // PELTAN
    EXPECT_EQ(bonus[CStatusItemBonus::kHp], 500);
    EXPECT_EQ(bonus[CStatusItemBonus::kTough], 307);
    EXPECT_EQ(bonus[CStatusItemBonus::kMove], 1);
    EXPECT_EQ(bonus[CStatusItemBonus::kMorale], 0);
    EXPECT_EQ(roster.items, (std::vector<CIdValue>{{5, 0}, {15, 1}, {29, 2}}));

    EXPECT_TRUE(status.UnequipItemAt(0, registry));
    EXPECT_TRUE(status.UnequipItem(29, registry));
    EXPECT_EQ(bonus[CStatusItemBonus::kHp], 0);
    EXPECT_EQ(bonus[CStatusItemBonus::kTough], 7);
    EXPECT_EQ(bonus[CStatusItemBonus::kMove], 0);
    EXPECT_EQ(roster.items, (std::vector<CIdValue>{{15, 1}}));

    // Not carried: false and nothing changes.
    EXPECT_FALSE(status.UnequipItem(6, registry));
    EXPECT_FALSE(status.UnequipItemAt(4, registry));
    EXPECT_EQ(roster.items.size(), 1u);

    // The upkeep items' morale bonus goes through their own status hooks.
    registry.ApplyToStatus(&status, 0, 16);
    EXPECT_EQ(status.GetMorale(), 105);
}

// Each item's between-maps hook adds its own bonuses to the record and nothing else: the status
// items their table values, the two upkeep items their morale, every other item nothing; taking
// it off again leaves the record as it was.
TEST_F(ItemFixture, EachItemAddsItsOwnBonusesBetweenMaps)
{
    using B = std::array<std::int32_t, CStatusItemBonus::kCount>;
    //                   HP    EN  tough quick move jump SP morale
    const std::map<int, B> bonuses = {
        {5, {500, 0, 100, 0, 0, 0, 0, 0}},    {6, {1000, 0, 150, 0, 0, 0, 0, 0}}, {7, {0, 0, 0, 5, 0, 0, 0, 0}},
        {8, {0, 0, 0, 15, 0, 0, 0, 0}},       {9, {0, 0, 0, 0, 1, 2, 0, 0}},      {11, {0, 0, 0, 0, 0, 0, 20, 0}},
        {14, {0, 100, 0, 0, 0, 0, 0, 0}},     {15, {0, 0, 0, 0, 0, 0, 0, 10}},    {16, {0, 0, 0, 0, 0, 0, 0, 5}},
        {19, {0, 0, 0, 20, 1, 0, 0, 0}},      {21, {0, 0, 0, 0, 2, 4, 0, 0}},     {24, {1500, 0, 250, 0, 0, 0, 0, 0}},
        {29, {0, 0, 200, 20, 1, 2, 0, 0}},
    };
    for (int index = 0; index < kItemCount; ++index) {
        SCOPED_TRACE(index);
        const B seed = {3, 4, 5, 6, 7, 8, 9, 10};
        std::copy(seed.begin(), seed.end(), bonus.v);
        registry.ApplyToStatus(&status, 0, index);
        B expected = seed;
        if (auto it = bonuses.find(index); it != bonuses.end())
            for (int i = 0; i < CStatusItemBonus::kCount; ++i)
                expected[static_cast<size_t>(i)] += it->second[static_cast<size_t>(i)];
        EXPECT_EQ(B(std::to_array(bonus.v)), expected);
        registry.RemoveFromStatus(&status, 0, index);
        EXPECT_EQ(B(std::to_array(bonus.v)), seed);
    }
}

// A walk over the carried items that is under way when an item is taken off goes on with the
// item it would have read next: nothing is read twice and nothing is skipped.
TEST_F(ItemFixture, AWalkUnderWayGoesOnWhereItWasWhenAnItemIsTakenOff)
{
    struct Row {
        const char* why;
        int read;  // items read before the unequip
        int slot;  // the slot taken off
        std::vector<std::int32_t> rest;  // the items the walk reads after it
    };
    const Row rows[] = {
        {"the item it reads next", 1, 1, {2, 3}},
        {"an item already read", 2, 0, {2, 3}},
        {"an item further on", 1, 3, {1, 2}},
        {"the first item before any is read", 0, 0, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        roster.items = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};  // consumables (no status bonus), item i in slot i
        status.BeginItems();
        for (int i = 0; i < row.read; ++i)
            ASSERT_NE(status.NextItem(), nullptr);
        ASSERT_TRUE(status.UnequipItemAt(row.slot, registry));
        std::vector<std::int32_t> rest;
        while (!status.IsItemsEnd())
            rest.push_back(status.NextItem()->id);
        EXPECT_EQ(rest, row.rest);
    }
}

// What is taken off is gone: taking it off again, by its slot or by its index, answers false
// and leaves the other items as they are.
TEST_F(ItemFixture, AnItemTakenOffCannotBeTakenOffAgain)
{
    roster.items = {{0, 0}, {1, 1}, {2, 2}};  // consumables, item i in slot i
    EXPECT_TRUE(status.UnequipItemAt(2, registry));
    EXPECT_FALSE(status.UnequipItemAt(2, registry));
    EXPECT_FALSE(status.UnequipItem(2, registry));
    EXPECT_TRUE(status.UnequipItem(0, registry));
    EXPECT_FALSE(status.UnequipItem(0, registry));
    EXPECT_FALSE(status.UnequipItemAt(0, registry));
    ASSERT_EQ(roster.items.size(), 1u);
    EXPECT_EQ(roster.items[0].id, 1);
    EXPECT_EQ(roster.items[0].value, 1);
}

TEST_F(ItemFixture, BadEntriesAreTakenOffAndReportFalse)
{
    roster.items = {{-1, 3}, {7, -2}};
    EXPECT_FALSE(status.UnequipItemAt(3, registry));
    EXPECT_FALSE(status.UnequipItem(7, registry));
    EXPECT_TRUE(roster.items.empty());
    EXPECT_EQ(bonus[CStatusItemBonus::kQuick], 0);
}

TEST_F(ItemFixture, VendricFollowsTheSharedGeneratorAndKorvelAlwaysHolds)
{
    auto& random = orvascoEngine::CMtRandom::Shared();
    random.ClearScript();
    for (std::uint32_t v : {4u, 7u, 0u, 0xffffffffu})
        random.ScriptNext(v);
    std::vector<bool> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(registry.CanActivate(nullptr, 0, nullptr, 27));
    EXPECT_EQ(got, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    EXPECT_TRUE(registry.CanActivate(nullptr, 0, nullptr, 17));
    EXPECT_FALSE(registry.CanActivate(nullptr, 0, nullptr, 5));
}

TEST_F(ItemFixture, MapStatusHasNoBonusRecord)
{
    CMapUnitStatus map;
    map.EquipItem(5, 0, registry);
    EXPECT_EQ(map.items, (std::vector<CIdValue>{{5, 0}}));
    EXPECT_EQ(map.GetHp(), 0);
}

TEST_F(ItemFixture, WeaponItemsChangeCorrectionsAndRangesUnderTheirTest)
{
    struct Row {
        const char* what;
        int item;
        int kind;
        bool mapWeapon;
        int coreMin, coreMax, allMax, rangeBonus;
        int hit, crit, coreMaxAfter, allMaxAfter, heightAfter;
    };
    const Row rows[] = {
        {"KYUDO", 10, weapon_kind::FIGHT, false, 1, 3, 4, 0, 0, 0, 4, 5, 7},
        {"KYUDO, one core distance", 10, weapon_kind::FIGHT, false, 3, 3, 4, 0, 0, 0, 3, 4, 5},
        {"KYUDO, range bonus taken in", 10, weapon_kind::FIGHT, false, 3, 3, 4, 1, 0, 0, 5, 6, 7},
        {"KYUDO, map weapon", 10, weapon_kind::MAGIC, true, 1, 3, 4, 0, 0, 0, 3, 4, 5},
        {"KYUDO, STATUS", 10, weapon_kind::STATUS, false, 1, 3, 4, 0, 0, 0, 3, 4, 5},
        {"KYUDO, REFILL", 10, weapon_kind::REFILL, false, 1, 3, 4, 0, 0, 0, 3, 4, 5},
        {"MEGANE", 12, weapon_kind::FIGHT, false, 1, 3, 4, 0, 10, 0, 3, 4, 5},
        {"ROD", 13, weapon_kind::FIGHT, false, 1, 3, 4, 0, 0, 20, 3, 4, 5},
        {"BOWMARK", 20, weapon_kind::FIGHT_COLLAB, false, 1, 3, 4, 0, 20, 0, 4, 5, 9},
        {"BOWMARK on CURE keeps its corrections", 20, weapon_kind::CURE, false, 1, 3, 4, 0, 20, 0, 3, 4, 5},
        {"TRUE_NIGHTBLADE", 25, weapon_kind::FIGHT, false, 1, 3, 4, 0, 30, 20, 3, 4, 5},
        {"PELTAN", 29, weapon_kind::MAGIC, false, 2, 5, 5, 0, 30, 0, 6, 6, 7},
        {"OTSU is no weapon item", 5, weapon_kind::FIGHT, false, 1, 3, 4, 0, 0, 0, 3, 4, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CWeapon w;
        w.definition.kind = r.kind;
        w.definition.f = r.mapWeapon;
        w.definition.coreRangeMin = r.coreMin;
        w.definition.coreRangeMax = r.coreMax;
        w.definition.allRangeMax = r.allMax;
        w.definition.height = 5;
        w.rangeBonus.range = r.rangeBonus;
        registry.ApplyToWeapon(&w, 0, r.item);
        EXPECT_EQ(w.definition.hitCorrection, r.hit);
        EXPECT_EQ(w.definition.criticalCorrection, r.crit);
        EXPECT_EQ(w.definition.coreRangeMax, r.coreMaxAfter);
        EXPECT_EQ(w.definition.allRangeMax, r.allMaxAfter);
        EXPECT_EQ(w.definition.height, r.heightAfter);
        if (r.rangeBonus == 0) {
            registry.Find(r.item)->RemoveFromWeapon(&w, 0);
            EXPECT_EQ(w.definition.hitCorrection, 0);
            EXPECT_EQ(w.definition.criticalCorrection, 0);
            EXPECT_EQ(w.definition.coreRangeMax, r.coreMax);
            EXPECT_EQ(w.definition.allRangeMax, r.allMax);
            EXPECT_EQ(w.definition.height, 5);
        }
    }
}

} // namespace
} // namespace VDR
