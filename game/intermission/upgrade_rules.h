// The arithmetic of the intermission's upgrade pages over plain numbers: what pending steps
// and levels cost, what they raise, and how points left are kept. The pages call these and
// only show the results; the price and rise tables are the game data's shared ones.
#pragma once

#include <cstdint>

namespace VDR {

// Training steps and levels run 0..10; a roster may hold anything, so reads are clamped.
inline constexpr int kMaxTrainingLevel = 10;
int ClampTrainingLevel(std::int64_t level);

// ---- battle values (HP, EN, quickness, toughness rows of the battle training table) ----

// BP price of pending steps above level on a row (0 HP, 1 EN, 2 QUICK, 3 TOUGH): the prices of
// reaching level+1 .. level+pending. Level and level+pending are kept within 0..10; 0 for a
// row outside the table.
std::int32_t FairyBattleCost(int row, std::int64_t level, std::int64_t pending);
// The value with steps: base + steps x base x percent / 100 (in 64 bits) + bonus, kept in int
// range; steps clamped to 0..10.
std::int32_t BattleUpValue(int row, std::int32_t base, std::int64_t steps, std::int32_t bonus);

// ---- fundamental values ----

// FP of one point of a fundamental value.
inline constexpr std::int32_t kFundPointsPerValue = 6;
// A step of a row's pending points: up raises by one, at most to cap - current; down lowers
// by one, not below 0. limit tells the step reached its end.
struct CFundStep {
    std::int32_t plus = 0;
    bool limit = false;
};
CFundStep FundStep(std::int32_t current, std::int32_t plus, bool up, std::int32_t cap);
// FP of n points, in int range.
std::int32_t FundCost(std::int64_t points);

// ---- weapon training ----

// Whether a weapon cost rank (A..E = 0..4) has a price row; F and anything else do not.
bool HasWeaponPriceRow(int costRank);
// BP price of pending levels above level for a cost rank; -1 without a price row.
std::int32_t WeaponTrainCost(int costRank, std::int64_t level, std::int64_t pending);
// Attack a weapon of rank (A..F = 0..5) gains from level to level+pending; 0 for other ranks.
std::int32_t WeaponAttackRise(int rank, std::int64_t level, std::int64_t pending);

// ---- points ----

// Stored points minus the pending sum, kept in int range (it may go negative).
std::int32_t PointsLeft(std::int64_t stored, std::int64_t pending);

} // namespace VDR
