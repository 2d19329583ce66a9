/*
 * Checks how items act on a unit standing on the map: which can be used, what they restore, how
 * stored values change and change back, and which are triggered. The registry is loaded first and
 * then joined to the map's handlers, and the tests mix calls to it with free functions that use,
 * remove or walk items. The larger tests run tables of rows on one shared unit and weapon, so a
 * row either writes its starting values first or relies on the row before having been undone.
 * Random triggers draw from the shared generator's script, which is cleared after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/mt_random.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using orvascoEngine::CMtRandom;

class ItemHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        items.Load("items.xml");
        items.SetUnitHooks(&ItemUnitHooks());
        test::BuildMap(&world, test::Line(3));
        unit = test::PlaceUnit(&world, 1, unit_side::kPlayer, 0);
        unit->status.battle[CBattleValues::kHp] = 2000;
        unit->status.battle[CBattleValues::kEn] = 200;
        unit->status.fund[CFundValues::kSp] = 100;
        unit->status.morale = 100;
        // This flag stands apart from the id list below: MAGAZINE's refill goes by the flag,
        // MABO's does not.
        unit->hasWeapons = 1;
        unit->status.weaponIds = {7};
        auto w = CreateWeapon(weapon_kind::FIGHT);
        w->definition.ammunition = 6;
        w->currentAmmo = 6;
        world.AddWeapon(7, std::move(w));
    }
    void TearDown() override { CMtRandom::Shared().ClearScript(); }
    CWeapon& Weapon() { return *world.FindWeapon(7); }

    CItemRegistry items;
    CSlgWorld world;
    CMapUnit* unit = nullptr;
};

TEST_F(ItemHooks, ConsumablesTestAndUseTheUnit)
{
    struct Row {
        int index;
        int hpUsed, enUsed, spUsed, ammo;
        bool hasWeapons;
        bool usable;
        int hpAfter, enAfter, spAfter, ammoAfter;
    };
    // PALLEN gives back up to 50 SP: 70 used becomes 20, and 30 becomes 0. The test and the use
    // can disagree, and two rows pin that down: MAGAZINE without the flag is usable yet leaves the
    // ammunition at 2, and OSKRA is not usable yet refills it to 6.
    const Row rows[] = {
        {kItemMedi, 300, 0, 0, 6, true, true, 0, 0, 0, 6},
        {kItemMedi, 0, 50, 30, 2, true, false, 0, 50, 30, 2},
        {kItemCurry, 0, 50, 0, 6, true, true, 0, 0, 0, 6},
        {kItemCurry, 300, 0, 30, 6, true, false, 300, 0, 30, 6},
        {kItemPallen, 0, 0, 30, 6, true, true, 0, 0, 0, 6},
        {kItemPallen, 0, 0, 70, 6, true, true, 0, 0, 20, 6},
        {kItemPallen, 10, 10, 0, 6, true, false, 10, 10, 0, 6},
        {kItemMagazine, 0, 0, 0, 2, true, true, 0, 0, 0, 6},
        {kItemMagazine, 0, 0, 0, 2, false, true, 0, 0, 0, 2},  // no has-weapons flag, no refill
        {kItemMagazine, 300, 50, 30, 6, true, false, 300, 50, 30, 6},
        {kItemMabo, 0, 0, 0, 2, false, true, 0, 0, 0, 6},      // refills without the flag
        {kItemMabo, 300, 0, 0, 6, true, true, 0, 0, 0, 6},
        {kItemMabo, 0, 50, 30, 6, true, true, 0, 0, 30, 6},   // SP is not MABO's
        {kItemMabo, 0, 0, 30, 6, true, false, 0, 0, 30, 6},
        {kItemOskra, 0, 0, 0, 2, true, false, 0, 0, 0, 6},    // a use, never a consumable test
        {kItemEarring, 300, 50, 30, 2, true, false, 300, 50, 30, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "item " << r.index << " hp " << r.hpUsed << " ammo " << r.ammo);
        unit->status.used[CBattleValues::kHp] = r.hpUsed;
        unit->status.used[CBattleValues::kEn] = r.enUsed;
        unit->status.SetSpUsed(r.spUsed);
        unit->hasWeapons = r.hasWeapons ? 1 : 0;
        Weapon().currentAmmo = r.ammo;
        // The test comes first because Use changes the values it reads. Use then runs whatever the
        // answer was, so rows that are not usable also show what it leaves alone.
        EXPECT_EQ(items.CanActivate(unit, 0, &world, r.index), r.usable);
        items.Use(unit, 0, &world, r.index);
        EXPECT_EQ(unit->status.used[CBattleValues::kHp], r.hpAfter);
        EXPECT_EQ(unit->status.used[CBattleValues::kEn], r.enAfter);
        EXPECT_EQ(unit->status.GetSpUsed(), r.spAfter);
        EXPECT_EQ(Weapon().currentAmmo, r.ammoAfter);
    }
}

TEST_F(ItemHooks, MediClearsThePinchFlag)
{
    unit->AddHpDamage(1500);
    // 500 of 2000 HP are left, below the three tenths at which the flag is set. MEDI restores all
    // 1500, so the flag has to go with the damage.
    ASSERT_EQ(unit->placement.pinch, 1);
    UseItem(unit, &world, kItemMedi);
    EXPECT_EQ(unit->status.GetHp(), 2000);
    EXPECT_EQ(unit->placement.pinch, 0);
}

TEST_F(ItemHooks, WithoutTheMapsHandlerConsumablesAreNeverUsable)
{
    CItemRegistry bare;
    bare.Load("items.xml");
    unit->status.used[CBattleValues::kHp] = 300;
    // MEDI has damage to heal, and the map's own function accepts it on the same unit below, so
    // the refusal comes from the missing handler. KORVEL passes without one.
    EXPECT_FALSE(bare.CanActivate(unit, 0, &world, kItemMedi));
    EXPECT_TRUE(bare.CanActivate(unit, 0, &world, kItemKorvel));
    EXPECT_TRUE(CanActivateItem(unit, &world, kItemMedi));
}

TEST_F(ItemHooks, StatusItemsChangeTheStoredValuesAndRemovalRestoresThem)
{
    struct Row {
        int index;
        int hp, en, tough, quick, move, jump, sp;
    };
    // Each number is what the item adds to the stored value, so item 5 makes HP 2500 and TOUGH
    // 400. A row of zeros means that none of the listed values may move.
    const Row rows[] = {
        {5, 500, 0, 100, 0, 0, 0, 0},   {6, 1000, 0, 150, 0, 0, 0, 0}, {7, 0, 0, 0, 5, 0, 0, 0},
        {8, 0, 0, 0, 15, 0, 0, 0},      {9, 0, 0, 0, 0, 1, 2, 0},      {11, 0, 0, 0, 0, 0, 0, 20},
        {14, 0, 100, 0, 0, 0, 0, 0},    {17, 0, 0, 0, 0, 0, 0, 0},     {19, 0, 0, 0, 20, 1, 0, 0},
        {21, 0, 0, 0, 0, 2, 4, 0},      {24, 1500, 0, 250, 0, 0, 0, 0}, {29, 0, 0, 200, 20, 1, 2, 0},
        {10, 0, 0, 0, 0, 0, 0, 0},  // a weapon item changes no unit value
    };
    unit->status.battle = CBattleValues{};
    unit->status.battle[CBattleValues::kHp] = 2000;
    unit->status.battle[CBattleValues::kEn] = 200;
    unit->status.battle[CBattleValues::kTough] = 300;
    unit->status.battle[CBattleValues::kQuick] = 40;
    unit->status.battle[CBattleValues::kMove] = 5;
    unit->status.battle[CBattleValues::kJump] = 2;
    const CMapUnitStatus before = unit->status;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        // The 3 passed here does not scale the amounts: item 7 adds 5 to QUICK all the same. The
        // rows share one unit with no reset between them, so a removal that is not exact would
        // spoil the rows after it.
        items.ApplyToUnit(unit, 3, r.index);
        const CBattleValues& b = unit->status.battle;
        EXPECT_EQ(b[CBattleValues::kHp], 2000 + r.hp);
        EXPECT_EQ(b[CBattleValues::kEn], 200 + r.en);
        EXPECT_EQ(b[CBattleValues::kTough], 300 + r.tough);
        EXPECT_EQ(b[CBattleValues::kQuick], 40 + r.quick);
        EXPECT_EQ(b[CBattleValues::kMove], 5 + r.move);
        EXPECT_EQ(b[CBattleValues::kJump], 2 + r.jump);
        EXPECT_EQ(unit->status.fund[CFundValues::kSp], 100 + r.sp);
        EXPECT_EQ(unit->status.morale, 100);
        RemoveItemFromUnit(unit, 3, r.index);
        // The loop covers every battle value, including those the table does not name. SP lies in
        // fund and needs its own check.
        for (int i = 0; i < CBattleValues::kCount; ++i)
            EXPECT_EQ(unit->status.battle[i], before.battle[i]);
        EXPECT_EQ(unit->status.fund[CFundValues::kSp], 100);
    }
}

TEST_F(ItemHooks, UpkeepItemsWithinTheirBounds)
{
    struct Row {
        int index;
        bool remove;
        int morale, hpUsed, enUsed;
        int moraleAfter, hpAfter, enAfter;
    };
    unit->status.battle[CBattleValues::kHp] = 1005;
    // KESTREL works in tenths of the maximum, rounded down: 1005 / 10 is 100, so 500 used becomes
    // 400. The limits hold both ways: EARRING at 145 stops at 150, its removal at 55 stops at 50,
    // and removing KESTREL at 1000 used stops at 1005, not 1100.
    const Row rows[] = {
        {kItemEarring, false, 100, 0, 0, 110, 0, 0}, {kItemEarring, false, 145, 0, 0, 150, 0, 0},
        {kItemEarring, true, 55, 0, 0, 50, 0, 0},    {kItemRibbon, false, 100, 0, 0, 105, 0, 0},
        {kItemRibbon, true, 100, 0, 0, 95, 0, 0},    {kItemKestrel, false, 100, 500, 0, 100, 400, 0},
        {kItemKestrel, false, 100, 30, 0, 100, 0, 0}, {kItemKestrel, true, 100, 1000, 0, 100, 1005, 0},
        {kItemRunehand, false, 100, 0, 50, 100, 0, 30}, {kItemRunehand, false, 100, 0, 5, 100, 0, 0},
        {kItemRunehand, true, 100, 0, 190, 100, 0, 200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.index << (r.remove ? " removed" : " applied"));
        unit->status.morale = r.morale;
        unit->status.used[CBattleValues::kHp] = r.hpUsed;
        unit->status.used[CBattleValues::kEn] = r.enUsed;
        if (r.remove)
            RemoveItemFromUnit(unit, 0, r.index);
        else
            items.ApplyToUnit(unit, 0, r.index);
        EXPECT_EQ(unit->status.morale, r.moraleAfter);
        EXPECT_EQ(unit->status.used[CBattleValues::kHp], r.hpAfter);
        EXPECT_EQ(unit->status.used[CBattleValues::kEn], r.enAfter);
    }
}

TEST_F(ItemHooks, PhaseStartUpkeepWalksTheCarriedItems)
{
    unit->status.items = {{kItemEarring, 0}, {kItemEarring, 1}, {kItemRibbon, 2}, {kItemKestrel, 3},
                          {kItemKestrel, 4}, {kItemOskra, 5}};
    unit->status.morale = 100;
    unit->status.used[CBattleValues::kHp] = 1000;
    Weapon().currentAmmo = 1;
    ApplyUpkeepItems(unit, &world, items, true);
    EXPECT_EQ(unit->status.morale, 125);                       // two EARRINGs and a RIBBON
    // A tenth of 2000 is 200; a second KESTREL would have brought the used HP down to 600.
    EXPECT_EQ(unit->status.used[CBattleValues::kHp], 800);     // KESTREL once however many
    EXPECT_EQ(Weapon().currentAmmo, 6);

    unit->status.morale = 140;
    // The same items would add 25 and reach 165, so the ceiling applies. With false as the last
    // argument, the later call leaves morale at 100.
    ApplyUpkeepItems(unit, &world, items, true);
    EXPECT_EQ(unit->status.morale, 150);
    unit->status.morale = 100;
    ApplyUpkeepItems(unit, &world, items, false);
    EXPECT_EQ(unit->status.morale, 100);
}

TEST_F(ItemHooks, PlacementAppliesOnlyStatusItems)
{
    unit->status.items = {{5, 0}, {kItemEarring, 1}, {10, 2}, {kItemNightblade, 3}};
    ApplyStatusItemsOnPlacement(unit, items);
    EXPECT_EQ(unit->status.battle[CBattleValues::kHp], 2500);
    // The fixture sets no TOUGH, so the 100 comes from item 5. The EARRING is carried too, but it
    // belongs to upkeep, so morale stays where it was.
    EXPECT_EQ(unit->status.battle[CBattleValues::kTough], 100);
    EXPECT_EQ(unit->status.morale, 100);
}

TEST_F(ItemHooks, TriggeredItemsNeedASlotAndAPassingTest)
{
    struct Row {
        std::vector<CIdValue> carried;
        std::vector<std::uint32_t> script;
        bool triggered;
        size_t scriptLeft;
    };
    // KORVEL passes without drawing; VENDRIC draws, passing on 4 and failing on 5. The items are
    // walked in list order, not by slot key: with KORVEL listed first under key 1, VENDRIC is not
    // reached and the scripted 5 remains.
    const Row rows[] = {
        {{}, {}, false, 0},
        {{{kItemKorvel, 0}}, {}, true, 0},
        {{{kItemKorvel, -1}}, {}, false, 0},          // no slot key
        {{{kItemVendric, 0}}, {4}, true, 0},
        {{{kItemVendric, 0}}, {5}, false, 0},
        {{{kItemVendric, 0}, {kItemKorvel, 1}}, {5}, true, 0},
        {{{kItemKorvel, 1}, {kItemVendric, 0}}, {5}, true, 1},  // stops at the first that passes
        {{{kItemNightblade, 0}, {kItemBp, 1}, {5, 2}}, {}, false, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        CMtRandom::Shared().ClearScript();
        for (std::uint32_t v : rows[i].script)
            CMtRandom::Shared().ScriptNext(v);
        unit->status.items = rows[i].carried;
        EXPECT_EQ(unit->HasTriggeredItem(items, &world), rows[i].triggered);
        EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), rows[i].scriptLeft);
    }
}

TEST_F(ItemHooks, NullUnitsAndUnknownIndicesChangeNothing)
{
    EXPECT_FALSE(items.CanActivate(nullptr, 0, &world, kItemMedi));
    items.Use(nullptr, 0, &world, kItemMabo);
    items.ApplyToUnit(nullptr, 0, 5);
    const size_t count = items.Count();
    unit->status.used[CBattleValues::kHp] = 300;
    // The braces around int give the list a single element type, which the range loop needs to
    // deduce it.
    for (int index : {int{kItemNightblade}, int{kItemBp}, 30, -1}) {
        EXPECT_FALSE(items.CanActivate(unit, 0, &world, index));
        items.Use(unit, 0, &world, index);
        items.ApplyToUnit(unit, 0, index);
    }
    EXPECT_EQ(unit->status.used[CBattleValues::kHp], 300);
    EXPECT_EQ(items.Count(), count);
}

} // namespace
} // namespace VDR
