// The battle figures: hit rate and modifier, defence figure, damage and critical rate of one
// attacker with one weapon against one defender. Pure over the units, the weapon, their cells
// and the world's battle record; nothing is changed. The exchange, the map weapons and the
// attack forecast all use these, so the forecast shows what the exchange rolls against.
#pragma once

namespace VDR {

class CMapUnit;
class CWeapon;
class CSlgWorld;

// Hit-rate results besides a rate of 0 or more (which may exceed 100).
inline constexpr int kSureHit = -2;
inline constexpr int kSureMiss = -1;

// Round kinds of CalcDamage.
namespace round_kind {
enum : int { kAttack = 0, kCounter = 1, kSupportAttack = 2, kOnDefenceSupporter = 3 };
}

int CalcHitBonus(CMapUnit* attacker, CMapUnit* defender, CSlgWorld* world);
int CalcEvadeBonus(CMapUnit* defender, CMapUnit* attacker, CSlgWorld* world, bool tAttribute);
int CalcHitRate(CMapUnit* attacker, const CWeapon& weapon, CMapUnit* defender, int distance, int heightDifference,
                CSlgWorld* world, bool ignoreAvoidSpirit);
int CalcHitModifier(CMapUnit* attacker, CMapUnit* defender, CSlgWorld* world, bool supportAttack);
int CalcDefenceFigure(CMapUnit* unit, CSlgWorld* world);
// Damage before criticals, defence halving, reductions and the minimum; may be 0 or negative.
int CalcDamage(CMapUnit* attacker, const CWeapon& weapon, CMapUnit* defender, const CWeapon* defenderWeapon,
               int roundKind, CSlgWorld* world, int distance);
// At least 1.
int CalcCriticalRate(CMapUnit* attacker, const CWeapon& weapon, CMapUnit* defender, CSlgWorld* world);

} // namespace VDR
