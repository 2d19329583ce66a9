// Map weapons: one attack on every unit of an area (around the attacker, along a line, or a
// blast around a thrown-at cell), resolved target by target with the battle figures into the
// world's map-weapon record, with no counter and no support.
#pragma once

namespace VDR {

class CMapUnit;
class CSlgWorld;
class CMapWeaponRecord;
class CWeapon;
class CMapWeaponHit;

// The side a map weapon spares: the attacker's own for a weapon with the friend flag, else -1
// (none); a STATUS weapon swaps the player and the enemy.
int MapWeaponSideFilter(const CWeapon& weapon, const CMapUnit& attacker);

// Fills the world's map-weapon record from the acting unit (variable -6) and the weapon in use
// (variable -8) aimed in direction (0..3 a LINE's, 4 the whole diamond's; a THROW's blast reads
// none), then sets the battle record up for the presentation.
void ExecuteMapWeapon(CSlgWorld* world, int direction);
// The rate a map weapon rolls against the target (0..200, 200 a sure hit), from the shape
// marks on the target's cell: its shape distance, plus for a THROW the steps from the blast
// centre, and its height difference to the attacker's cell. The aim's forecast shows this rate.
int MapWeaponHitRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* target, const CSlgWorld* world);
// Appends one hit record for the target.
void ResolveMapWeaponTarget(CMapWeaponRecord* attack, int targetUnitId, CSlgWorld* world);
// The damage, critical and destruction of one hit.
void CalcMapWeaponDamage(CMapWeaponRecord* attack, CMapWeaponHit* hit, int distance, CSlgWorld* world);

// The blast of a THROW weapon around the centre: every cell within radius four-neighbour steps,
// except the attacker's, whose height differs from the attacker's cell by at most heightReach,
// is entered in the marked-cell set with its steps in its route cost (fewer steps kept). The
// marks of an earlier blast are cleared first.
void MarkThrowBlast(CSlgWorld* world, int centreCell, int radius, int attackerCell, int heightReach);

} // namespace VDR
