// What a player's unit earns from an attack: experience by the level difference, BP and FP
// from destroyed enemies, the spirit bonuses, the level-ups and the roster write; and the whole
// result of one exchange or map weapon as the battle result panel shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/watch_ptr.h"
#include "game/data/chara_database.h"

namespace VDR {

class CUnitStatus;
class CMapUnitStatus;
class CMapUnit;
class CSlgWorld;
class CBattleSide;
class CMapWeaponRecord;
class CMapWeaponHit;

// Level-difference factors in percent by row; row 0 is a target 10 or more levels above.
inline constexpr int kLevelDiffFactors[18] = {400, 370, 340, 310, 280, 250, 220, 190, 160,
                                              130, 100, 70,  50,  35,  20,  10,  5,   2};
inline constexpr int kBpTotalCap = 9999999;
inline constexpr int kFpTotalCap = 999999;

// Experience to the next level -= n; each time it reaches 0 or less the level rises (at most
// 99) and 500 more are needed. Returns the levels gained.
int AddExp(CUnitStatus* status, std::int64_t n);
// The row 0..17 of the factor table for d = target level - own level.
int GetLevelDiffFactor(int ownLevel, int targetLevel);

struct BattleGain {
    std::int32_t exp = 0;
    std::int32_t bp = 0;
    std::int32_t fp = 0;
};

// False unless the unit's action state is 5 or 6; a destroyed player unit joins the fallen set
// and leaves the player list.
bool IsDestroyed(CMapUnit* unit, CSlgWorld* world);
// One exchange round dealt by the player's side.
void AddRoundGain(BattleGain* gain, const CBattleSide& actingSide, CMapUnit* target, CSlgWorld* world,
                  int ownLevel);
// One map-weapon target: half of an exchange round's experience, BP without the 6/5 rule.
void AddMapWeaponGain(BattleGain* gain, const CMapWeaponRecord& attack, const CMapWeaponHit& target,
                      CSlgWorld* world, int ownLevel);
// EFFORT doubles the experience, FORTUNE the BP (both consumed); otherwise LUCKY and the ace
// bonus raise the BP.
void ApplySpiritBonuses(BattleGain* gain, CMapUnitStatus* status);
// Experience into levels, the roster record written, the status rebuilt on a level change.
// Returns the levels gained.
int ApplyGain(CMapUnit* unit, const BattleGain& gain, CSlgWorld* world);

// Everything the result panel shows of one attack.
struct BattleResultGains {
    // The unit the panel is about; null when no panel is shown (or once the world has deleted it).
    orvascoEngine::watch_ptr<CMapUnit> unit;
    std::int32_t levelBefore = 0;
    BattleGain gain;
    std::int32_t levelsGained = 0;
    std::vector<std::int32_t> items;
};

// The gains of the last exchange (or map weapon when variable -8 names one), applied to the
// unit, its roster and the world's BP and FP totals and gained items. The units the world held
// for this result (deleted by the attack's own events) go afterwards.
BattleResultGains GrantBattleResult(CSlgWorld* world);

} // namespace VDR
