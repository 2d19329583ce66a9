/*
 * Checks the pure functions behind weapon upgrades and weapon icons by comparing results with
 * fixed values. Power tests look up a total by rank and step, and the collaboration tests
 * interpolate between those same totals. No state is shared, so the tests can run in any order.
 */
#include "game/data/weapon_training.h"

#include <gtest/gtest.h>

#include <string>

namespace VDR {
namespace {

// Rank indices: the cases take -1 and 6 as just outside the range, where the power is 0.
constexpr int A = 0, C = 2, E = 4, F = 5;

TEST(WeaponTraining, UpgradePower)
{
    struct Case {
        int rank, n, expected;
    } cases[] = {
        {C, 3, 300}, {E, 4, 200}, {F, 10, 0}, {F, 3, 0}, {A, 0, 0}, {A, -2, 0},
        {A, 10, 2200}, {A, 11, 2200}, {A, 2147483647, 2200},  // beyond the table: step 10
        {-1, 5, 0}, {6, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradePower(c.rank, c.n), c.expected) << c.rank << " " << c.n;
}

TEST(WeaponTraining, EffectiveLevel)
{
    EXPECT_EQ(EffectiveTrainingLevel(3, false, 4), 3);  // ENEMY_TRAIN only on a hand-over
    EXPECT_EQ(EffectiveTrainingLevel(3, true, 4), 7);
    EXPECT_EQ(EffectiveTrainingLevel(3, true, 0), 3);   // an absent ENEMY_TRAIN adds 0
    // The sum is held to 0..10: 9 + 5 = 14 gives 10, and 1 - 5 = -4 below gives 0.
    EXPECT_EQ(EffectiveTrainingLevel(9, true, 5), 10);
    EXPECT_EQ(EffectiveTrainingLevel(1, true, -5), 0);
    // This sum does not fit an int, so it must not wrap negative before the clamp.
    EXPECT_EQ(EffectiveTrainingLevel(2147483647, true, 2147483647), 10);
}

TEST(WeaponTraining, CollaborationAverage)
{
    EXPECT_EQ(CollabUpgradePower(A, {2, 3}), 250);  // 200 + 100 x 0.5
    EXPECT_EQ(CollabUpgradePower(A, {10, 10}), 2200);
    EXPECT_EQ(CollabUpgradePower(A, {9, 10}), 1800 + 200);  // 9.5: nine steps + half of 400
    EXPECT_EQ(CollabUpgradePower(C, {1, 2, 2}), 100 + 66);  // 1.666..: 100 + 100 x 0.666
    // Each level is clamped before averaging; unclamped, 15 and -3 would average 6.
    EXPECT_EQ(CollabUpgradePower(A, {15, -3}), 700);  // clamped to 10 and 0: 5.0
    // An empty list must not divide by its size.
    EXPECT_EQ(CollabUpgradePower(A, {}), 0);
}

TEST(WeaponTraining, AmmunitionAndEnSavings)
{
    struct Case {
        // Ammunition is 1.5 times, halves rounded up (7.5 to 8, -7.5 to -7) and capped at the int
        // maximum; EN is 0.8 times, truncated (5.6 to 5).
        int in, ammo, en;
    } cases[] = {
        {5, 8, 4}, {0, 0, 0}, {1, 2, 0}, {4, 6, 3}, {25, 38, 20}, {7, 11, 5},
        {-5, -7, -4}, {2000000000, 2147483647, 1600000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedAmmunition(c.in), c.ammo) << c.in;
        EXPECT_EQ(SavedEnCost(c.in), c.en) << c.in;
    }
}

TEST(WeaponIcons, Kinds)
{
    const char* expected[] = {"KAKUTOU1", "MAJUTSU1", "GATTAI", "GATTAI", "JOUTAI",
                              "JOUTAI",   "UP",       "CURE",   "REFILL", "GATTAI"};
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_STREQ(GetWeaponKindIconName(kind), expected[kind]) << kind;
    // A kind below the table falls back to the icon of kinds 2, 3 and 9.
    EXPECT_STREQ(GetWeaponKindIconName(-1), "GATTAI");
}

// Bit m hides t (6 gives "M"), and p with t drops f (11 gives "PT"); the empty set has no icon.
TEST(WeaponIcons, AllSixteenAttributeSets)
{
    // Index bits: p 8, m 4, t 2, f 1.
    const char* expected[16] = {
        nullptr, "F",  "T",  "FT", "M",  "FM",  "M",  "FM",
        "P",     "FP", "PT", "PT", "PM", "FPM", "PM", "FPM",
    };
    for (int bits = 0; bits < 16; ++bits) {
        const char* name = GetWeaponAttrIconName(bits & 8, bits & 4, bits & 2, bits & 1);
        if (!expected[bits])
            EXPECT_EQ(name, nullptr) << bits;
        else
            EXPECT_STREQ(name, expected[bits]) << bits;
    }
}

} // namespace
} // namespace VDR
