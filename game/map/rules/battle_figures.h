// The battle figures: hit rate and modifier, defence figure, damage and critical rate of one
// attacker with one weapon against one defender. Pure over the units, the weapon, their cells
// and the world's battle record; nothing is changed. The exchange, the map weapons and the
// attack forecast all use these, so the forecast shows what the exchange rolls against.
#pragma once

#include <array>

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

int CalcHitBonus(const CMapUnit* attacker, const CMapUnit* defender, const CSlgWorld* world);
int CalcEvadeBonus(const CMapUnit* defender, const CMapUnit* attacker, const CSlgWorld* world, bool tAttribute);
int CalcHitRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, int distance,
                int heightDifference, const CSlgWorld* world, bool ignoreAvoidSpirit);
int CalcHitModifier(const CMapUnit* attacker, const CMapUnit* defender, const CSlgWorld* world, bool supportAttack);

// One attack's hit as the exchange keeps it: a sure hit as rate 200 and a sure miss as rate 0,
// each with modifier 0. The supporter's flag both sets the modifier's bonus and lets it see
// through the AVOID spirit.
struct HitChance {
    int rate = 0;
    int modifier = 0;
};
HitChance CalcHitChance(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, int distance,
                        int heightDifference, const CSlgWorld* world, bool supportAttack);
// The rate that is rolled against and shown: the rate, halved when the defender evades, plus
// the modifier, within 0..200.
int FinalHitRate(HitChance chance, bool defenderEvades = false);

int CalcDefenceFigure(const CMapUnit* unit, const CSlgWorld* world);
// Damage before criticals, defence halving, reductions and the minimum; may be 0 or negative.
int CalcDamage(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, const CWeapon* defenderWeapon,
               int roundKind, const CSlgWorld* world, int distance);
// At least 1.
int CalcCriticalRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, const CSlgWorld* world);

// Supporters: the units beside the attacker (or the defender) that may join the exchange, up to
// four in the order of the cell's links, and the one chosen among them.
inline constexpr int kSupportCandidates = 4;
struct SupportCandidate {
    int unitId = -1;
    int weaponId = -1;  // the weapon an attack supporter would use; -1 for a defence supporter
};
struct SupporterChoice {
    std::array<SupportCandidate, kSupportCandidates> candidates;
    int chosen = -1;  // index into candidates, -1 when there is none
};
// Whether the unit can step in from its cell: the height between the cells within its jump, or
// FLY that can act.
bool CanSupportReach(const CMapUnit& unit, int unitCell, int supportedCell, const CSlgWorld& world);
// Active units of the attacker's side not yet acted, with support attacks left, not partners of
// a collaboration weapon and holding a weapon for the distance and the second count; the
// greatest weapon power is chosen, ties going to the later candidate.
SupporterChoice ChooseAttackSupporter(const CMapUnit& attacker, const CWeapon* attackerWeapon, int distance,
                                      int secondCount, int heightDifference, int defenderHp, CSlgWorld& world);
// Active units of the defender's side with support defences left; none against a collaboration
// weapon or a DIRECT attacker. The highest current HP is chosen, ties going to the later one.
SupporterChoice ChooseDefenceSupporter(const CMapUnit& defender, const CMapUnit* attacker,
                                       const CWeapon* attackerWeapon, const CSlgWorld& world);

} // namespace VDR
