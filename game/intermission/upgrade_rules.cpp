/*
 * Works out prices, raised values and remaining points for the upgrade pages, keeping no state
 * between calls. Levels and pending steps are first clamped to the training range, so they can
 * index the shared tables directly. Sums and products run in 64 bits and are narrowed by
 * ClampToInt at the end.
 */
#include "game/intermission/upgrade_rules.h"

#include <algorithm>

#include "engine/core/int_clamp.h"
#include "game/data/chara_database.h"
#include "game/data/weapon_training.h"

namespace VDR {

using orvascoEngine::ClampToInt;

int ClampTrainingLevel(std::int64_t level)
{
    return static_cast<int>(std::clamp<std::int64_t>(level, 0, kMaxTrainingLevel));
}

std::int32_t FairyBattleCost(int row, std::int64_t level, std::int64_t pending)
{
    if (row < 0 || row >= static_cast<int>(kBattleTraining.size()))
        return 0;
    const int from = ClampTrainingLevel(level);
    const int to = ClampTrainingLevel(std::int64_t{from} + std::max<std::int64_t>(pending, 0));
    std::int64_t sum = 0;
    // Each price sits at the level it reaches. Level 8 with 5 pending clamps to 10 and adds
    // costs[9] and costs[10]; costs[0] is not read.
    for (int step = from + 1; step <= to; ++step)
        sum += kBattleTraining[static_cast<size_t>(row)].costs[static_cast<size_t>(step)];
    return ClampToInt(sum);
}

std::int32_t BattleUpValue(int row, std::int32_t base, std::int64_t steps, std::int32_t bonus)
{
    const std::int64_t percent =
        row >= 0 && row < static_cast<int>(kBattleTraining.size()) ? kBattleTraining[static_cast<size_t>(row)].percent : 0;
    const std::int64_t n = ClampTrainingLevel(steps);
    // The division truncates the rise alone: base 130, 3 steps and 5 percent give 130 + 1950 / 100
    // = 149, then the bonus is added.
    return ClampToInt(std::int64_t{base} + n * base * percent / 100 + bonus);
}

CFundStep FundStep(std::int32_t current, std::int32_t plus, bool up, std::int32_t cap)
{
    CFundStep out;
    if (up) {
        const std::int64_t c = std::int64_t{plus} + 1;
        out.limit = std::int64_t{current} + c >= cap;
        // With cap 100 and current 98, a step from plus 1 gives 2 and sets limit. A current
        // already above the cap gives 0, not a negative plus.
        out.plus = out.limit ? ClampToInt(std::max<std::int64_t>(std::int64_t{cap} - current, 0)) : ClampToInt(c);
    } else {
        const std::int64_t c = std::int64_t{plus} - 1;
        out.limit = c <= 0;
        out.plus = out.limit ? 0 : ClampToInt(c);
    }
    return out;
}

std::int32_t FundCost(std::int64_t points) { return ClampToInt(points * kFundPointsPerValue); }

bool HasWeaponPriceRow(int costRank) { return costRank >= 0 && costRank < static_cast<int>(kWeaponTrainingCosts.size()); }

std::int32_t WeaponTrainCost(int costRank, std::int64_t level, std::int64_t pending)
{
    if (!HasWeaponPriceRow(costRank))
        return -1;
    VDR_KEYWORD_HIT(g_weaponCostRankWords, costRank);
    const int from = ClampTrainingLevel(level);
    const int to = ClampTrainingLevel(std::int64_t{from} + std::max<std::int64_t>(pending, 0));
    std::int64_t sum = 0;
    for (int step = from + 1; step <= to; ++step)
        sum += kWeaponTrainingCosts[static_cast<size_t>(costRank)][static_cast<size_t>(step)];
    return ClampToInt(sum);
}

std::int32_t WeaponAttackRise(int rank, std::int64_t level, std::int64_t pending)
{
    const int from = ClampTrainingLevel(level);
    const int to = ClampTrainingLevel(std::int64_t{from} + std::max<std::int64_t>(pending, 0));
    // UpgradePower is taken as the total at a level, so the gain is the difference of two totals.
    return UpgradePower(rank, to) - UpgradePower(rank, from);
}

std::int32_t PointsLeft(std::int64_t stored, std::int64_t pending) { return ClampToInt(stored - pending); }

} // namespace VDR
