/*
 * Checks weapon instances: which class a kind creates, how range, height, ammunition, cost and
 * power are worked out, and what a saved record holds. The calculations start from values set
 * directly in a weapon's definition, with no weapon file involved. The record tests write and read
 * through one CSaveArchive and then damage its bytes. The last test reads two progress flags to
 * find the training level on a handed-over play.
 */
#include "game/data/weapon.h"

#include <gtest/gtest.h>

#include "engine/files/save_archive.h"

namespace VDR {
namespace {

using orvascoEngine::CSaveArchive;

TEST(Weapon, CreateByKind)
{
    // The loop goes one past the known kinds at both ends. Kinds -1 and 9, like 0 and 1, still
    // give a usable object that is none of the special classes, never a null pointer.
    for (int kind = -1; kind <= 9; ++kind) {
        std::unique_ptr<CWeapon> w = CreateWeapon(kind);
        bool collab = dynamic_cast<CCollabWeapon*>(w.get()) != nullptr;
        bool cond = dynamic_cast<CCondWeapon*>(w.get()) != nullptr;
        bool status = dynamic_cast<CStatusWeapon*>(w.get()) != nullptr;
        bool cure = dynamic_cast<CCureWeapon*>(w.get()) != nullptr;
        bool refill = dynamic_cast<CRefillWeapon*>(w.get()) != nullptr;
        EXPECT_EQ(collab, kind == 2 || kind == 3) << kind;
        EXPECT_EQ(cond, kind == 4 || kind == 5) << kind;
        EXPECT_EQ(status, kind == 6) << kind;
        EXPECT_EQ(cure, kind == 7) << kind;
        EXPECT_EQ(refill, kind == 8) << kind;
        EXPECT_EQ(w->currentAmmo, 0);
        EXPECT_EQ(w->definition.upgradeRank, 5);
    }
}

TEST(Weapon, RangesAndReach)
{
    CWeapon w;
    w.definition.allRangeMin = 2;
    w.definition.allRangeMax = 4;
    w.definition.coreRangeMin = 3;
    w.definition.coreRangeMax = 5;
    w.definition.height = 2;
    w.rangeBonus.range = 2;
    w.rangeBonus.height = 4;
    EXPECT_EQ(w.GetMaxRange(), 6);
    EXPECT_EQ(w.GetMaxRange2(), 7);
    EXPECT_EQ(w.GetHeightReach(true), 6);
    w.rangeBonus.waiver = true;
    // The waiver gives 100000 plus the weapon's own height of 2, and the bonus of 4 no longer
    // counts. It works only when the argument is true; with false the reach stays 2 + 4 = 6.
    EXPECT_EQ(w.GetHeightReach(true), 100002);
    EXPECT_EQ(w.GetHeightReach(false), 6);

    // The range is 3 to 7: core minimum 3, and core maximum 5 plus the bonus of 2. The lower limit
    // falls away only when f is set and the shape is LINE, so distances 0 and 1 then pass while 8
    // still fails. Either condition alone is not enough, as the rows with distance 1 and 2 show.
    struct Case {
        bool f;
        int shape, distance;
        bool expected;
    } cases[] = {
        {true, map_weapon_shape::LINE, 1, true},    {true, map_weapon_shape::LINE, 0, true},
        {true, map_weapon_shape::LINE, 7, true},    {true, map_weapon_shape::LINE, 8, false},
        {false, map_weapon_shape::LINE, 1, false},  {true, map_weapon_shape::CENTER, 2, false},
        {true, map_weapon_shape::THROW, 3, true},   {false, map_weapon_shape::CENTER, 7, true},
        {false, map_weapon_shape::CENTER, 8, false},
    };
    for (const Case& c : cases) {
        w.definition.f = c.f;
        w.definition.fieldShape = c.shape;
        EXPECT_EQ(w.IsInRange2(c.distance), c.expected) << c.f << " " << c.shape << " " << c.distance;
    }
}

TEST(Weapon, NameAndRefill)
{
    orvascoEngine::CNameTable names;
    names.Add("SWORD", 0);
    names.Add("LANCE", 1);
    CWeapon w;
    w.definitionId = 1;
    EXPECT_TRUE(w.HasName("LANCE", names));
    EXPECT_FALSE(w.HasName("SWORD", names));
    EXPECT_FALSE(w.HasName("AXE", names));
    w.definitionId = -1;
    EXPECT_TRUE(w.HasName("AXE", names));  // a key the table lacks matches -1

    w.definition.ammunition = 6;
    w.RefillAmmo();
    EXPECT_EQ(w.currentAmmo, 6);
}

TEST(Weapon, SkillsAndTrainingOnEntry)
{
    // The first row cuts the cost from 25 to 20, a fifth; in the second, 7 less a fifth is 5.6 and
    // becomes 5. Power gains 100 a level at rank 2 (3 levels, 300), 50 at rank 4 (4 levels, 200)
    // and nothing at rank 5. With keepAmmo the current 2 is left alone although 5 would fit. The
    // last row would pass the largest 32-bit integer and stops there.
    struct Case {
        int kind, ammo, en, power, rank, level;
        bool balletSave, magicSave, keepAmmo;
        int currentBefore;
        int ammoAfter, currentAfter, enAfter, powerAfter;
    } cases[] = {
        {0, 5, 25, 1000, 2, 3, true, true, false, 1, 8, 8, 20, 1300},
        {0, 0, 7, 1000, 4, 4, true, true, false, 3, 0, 3, 5, 1200},   // no ammunition: current kept
        {1, 5, 10, 1000, 5, 10, false, false, true, 2, 5, 2, 10, 1000},  // keepAmmo; rank F
        {6, 4, 10, 500, 0, 10, false, false, false, 0, 4, 4, 10, 500},   // STATUS does not train
        {7, 0, 10, 500, 0, 10, false, false, false, 0, 0, 0, 10, 500},   // nor CURE
        {8, 0, 10, 500, 0, 10, false, false, false, 0, 0, 0, 10, 500},   // nor REFILL
        {3, 0, 0, 2147483000, 0, 10, false, false, false, 0, 0, 0, 0, 2147483647},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CWeapon> w = CreateWeapon(c.kind);
        w->definition.kind = c.kind;
        w->definition.ammunition = c.ammo;
        w->definition.enCost = c.en;
        w->definition.power = c.power;
        w->definition.upgradeRank = c.rank;
        w->currentAmmo = c.currentBefore;
        ApplyWeaponSkills(w.get(), c.balletSave, c.magicSave, c.keepAmmo);
        AddWeaponTraining(w.get(), c.level);
        EXPECT_EQ(w->definition.ammunition, c.ammoAfter) << c.kind;
        EXPECT_EQ(w->currentAmmo, c.currentAfter) << c.kind;
        EXPECT_EQ(w->definition.enCost, c.enAfter) << c.kind;
        EXPECT_EQ(w->definition.power, c.powerAfter) << c.kind;
    }
}

TEST(Weapon, CollaborationTraining)
{
    CCollabWeapon w;
    w.definition.kind = weapon_kind::FIGHT_COLLAB;
    w.definition.upgradeRank = 0;
    w.definition.power = 1000;
    // Takes the levels of all partners together: 2 and 3 raise 1000 by 250.
    AddCollabWeaponTraining(&w, {2, 3});
    EXPECT_EQ(w.definition.power, 1250);
}

TEST(WeaponRecord, PlainRoundTrip)
{
    CWeapon w;
    w.definitionId = 12;
    w.currentAmmo = 3;
    w.reserved = -7;
    w.definition.power = 999;  // not saved
    CSaveArchive archive;
    archive.SerializeObject(&w);
    // Three 32-bit values make 12 bytes: the definition id, the current ammunition and the
    // reserved value. The definition is left out, so the weapon read back has power 0 until its
    // definition is filled in again.
    EXPECT_EQ(archive.GetBuffer()->size(), 12u);

    CWeapon back;
    archive.SetStoring(false);
    archive.SerializeObject(&back);
    EXPECT_FALSE(archive.Failed());
    EXPECT_EQ(back.definitionId, 12);
    EXPECT_EQ(back.currentAmmo, 3);
    EXPECT_EQ(back.reserved, -7);
    EXPECT_EQ(back.definition.power, 0);
}

TEST(WeaponRecord, CollaborationPartnersRoundTrip)
{
    CCollabWeapon w;
    w.definitionId = 4;
    w.partners = {9, 2, 5};
    w.ready = true;
    CSaveArchive archive;
    archive.SerializeObject(&w);
    // After the 12 bytes of a plain weapon come a 4-byte count and 4 bytes for each of the three
    // partners, 28 in all. That leaves no room for ready, which is false again after reading.
    EXPECT_EQ(archive.GetBuffer()->size(), 12u + 4u + 12u);

    CCollabWeapon back;
    // The partner set beforehand must be gone afterwards: reading replaces the set and does not
    // add to it.
    back.partners = {77};
    archive.SetStoring(false);
    archive.SerializeObject(&back);
    EXPECT_FALSE(archive.Failed());
    EXPECT_EQ(back.definitionId, 4);
    EXPECT_EQ(back.partners, (std::set<std::int32_t>{2, 5, 9}));
    EXPECT_FALSE(back.ready);
}

TEST(WeaponRecord, CollaborationRecordCutShortFails)
{
    CCollabWeapon w;
    w.partners = {1, 2, 3};
    CSaveArchive archive;
    archive.SerializeObject(&w);
    struct Case {
        const char* what;
        // A whole record has 28 bytes, so 24 cuts off the last partner id. The other rows keep all
        // bytes and falsify the count instead.
        std::size_t keep;
        std::int32_t count;  // written over the count field when not -2
    } cases[] = {
        {"one partner id missing", 24, -2},
        {"a count beyond the bytes left", 28, 1000000},
        {"a negative count", 28, -1},
    };
    for (const Case& c : cases) {
        CSaveArchive damaged;
        std::vector<std::uint8_t> bytes(archive.GetBuffer()->begin(), archive.GetBuffer()->begin() + c.keep);
        if (c.count != -2) {
            // The count sits at bytes 12 to 15, lowest byte first: 1000000 is 0xF4240 and becomes
            // 40 42 0F 00.
            for (int i = 0; i < 4; ++i)
                bytes[12 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.count) >> (8 * i));
        }
        *damaged.GetBuffer() = bytes;
        damaged.SetStoringFlag(false);
        CCollabWeapon back;
        back.partners = {42};
        damaged.SerializeObject(&back);
        EXPECT_TRUE(damaged.Failed()) << c.what;
        // A failed read leaves no partners at all, neither the 42 from before nor the ids that
        // were still readable.
        EXPECT_TRUE(back.partners.empty()) << c.what;
    }
}

} // namespace
} // namespace VDR

#include "game/tables/global_tables.h"

namespace VDR {
namespace {

TEST(WeaponRules, TrainingLevelOnAHandOverPlay)
{
    GlobalTables().flagIds.Add("HANDOVER", 900);
    GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
    struct Case {
        int handover;      // -1: flag absent
        int enemyTrain;    // -1: flag absent
        int side, level, expected;
    } cases[] = {
        {1, 4, 1, 3, 7},  {2, 4, 1, 3, 7},   {1, 4, 0, 3, 3},  {0, 4, 1, 3, 3},
        {-1, 4, 1, 3, 3}, {1, -1, 1, 3, 3},  {1, 5, 1, 9, 10}, {1, -9, 1, 3, 0},
        {1, 0, 1, 14, 10},
    };
    // With the first flag above 0 and side 1, the second flag is added to the level and the sum is
    // held within 0 to 10: 3 + 4 = 7, 9 + 5 = 14 becomes 10, 3 - 9 = -6 becomes 0. For side 0, or
    // if either flag is absent, level 3 stays 3.
    for (const Case& c : cases) {
        CProgressStore store;
        if (c.handover >= 0)
            store.SetFlagById(900, c.handover);
        // Compares with -1 and not with 0 as above, because the -9 in the table is a real value
        // that has to be stored.
        if (c.enemyTrain != -1)
            store.SetFlagById(901, c.enemyTrain);
        EXPECT_EQ(WeaponTrainingLevel(c.level, c.side, store), c.expected)
            << c.handover << " " << c.enemyTrain << " " << c.side << " " << c.level;
    }
}

} // namespace
} // namespace VDR
