/*
 * Works out weapon figures by plain arithmetic and lookups, keeping no state between calls. Both
 * power sums read the table through one bounds-checked step lookup, so an unknown rank or step
 * adds 0. The level sum and the savings are worked in 64 bits, so large inputs cannot overflow
 * before they are brought back to int.
 */
#include "game/data/weapon_training.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/int_clamp.h"

namespace VDR {
namespace {

constexpr int kRanks = 6;
constexpr int kSteps = 10;
constexpr std::array<std::array<int, kSteps>, kRanks> kUpgradeTable{{
    {100, 100, 100, 200, 200, 200, 300, 300, 300, 400},
    {100, 100, 100, 200, 200, 200, 200, 200, 300, 300},
    {100, 100, 100, 150, 150, 150, 200, 200, 200, 250},
    {100, 100, 100, 100, 100, 150, 150, 150, 150, 200},
    {50, 50, 50, 50, 100, 100, 100, 100, 100, 100},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

using orvascoEngine::ClampToInt;

} // namespace

int UpgradeStep(int rank, int step)
{
    if (rank < 0 || rank >= kRanks || step < 1 || step > kSteps)
        return 0;
    return kUpgradeTable[rank][step - 1];
}

int UpgradePower(int rank, int n)
{
    n = std::clamp(n, 0, kSteps);
    int sum = 0;
    for (int step = 1; step <= n; ++step)
        sum += UpgradeStep(rank, step);
    return sum;
}

int EffectiveTrainingLevel(int recordLevel, bool enemyOnHandover, int enemyTrain)
{
    std::int64_t n = recordLevel;
    if (enemyOnHandover)
        n += enemyTrain;
    return static_cast<int>(std::clamp<std::int64_t>(n, 0, kSteps));
}

int CollabUpgradePower(int rank, const std::vector<int>& partnerLevels)
{
    if (partnerLevels.empty())
        return 0;
    double total = 0;
    for (int level : partnerLevels)
        total += std::clamp(level, 0, kSteps);
    double x = total / static_cast<double>(partnerLevels.size());
    int k = static_cast<int>(std::floor(x));
    // Levels 3 and 4 at rank 0 give x = 3.5: 300 for three steps plus half of step 4's 200, so
    // 400. At x = 10 the lookup asks for step 11, which adds 0.
    double power = UpgradePower(rank, k) + UpgradeStep(rank, k + 1) * (x - k);
    return static_cast<int>(power);
}

int SavedAmmunition(int ammunition)
{
    // 5 becomes 15, then 7 + 1 = 8; a negative quotient already truncates upwards, so -5 gives -7.
    std::int64_t a = static_cast<std::int64_t>(ammunition) * 3;
    // Ceiling of a / 2 for either sign.
    std::int64_t q = a / 2 + ((a % 2 != 0 && a > 0) ? 1 : 0);
    return ClampToInt(q);
}

int SavedEnCost(int enCost)
{
    // Multiplying first leaves one truncation, at the end: 9 gives 360 / 50 = 7.
    return ClampToInt(static_cast<std::int64_t>(enCost) * 40 / 50);
}

const char* GetWeaponKindIconName(int kind)
{
    switch (kind) {
    case 0: return "KAKUTOU1";
    case 1: return "MAJUTSU1";
    case 4: case 5: return "JOUTAI";
    case 6: return "UP";
    case 7: return "CURE";
    case 8: return "REFILL";
    // Kinds 2 and 3, and any number not listed above.
    default: return "GATTAI";
    }
}

const char* GetWeaponAttrIconName(bool p, bool m, bool t, bool f)
{
    // Pairs are tested before single attributes, since p alone would otherwise match first. Beside
    // m, t is not shown.
    if (p && m)
        return f ? "FPM" : "PM";
    if (p && t)
        return "PT";
    if (p)
        return f ? "FP" : "P";
    if (m)
        return f ? "FM" : "M";
    if (t)
        return f ? "FT" : "T";
    return f ? "F" : nullptr;
}

} // namespace VDR
