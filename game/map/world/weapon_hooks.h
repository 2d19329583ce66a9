// What a weapon instance decides with its unit and the world: whether it can be used now,
// whether a target is in range and valid, what one use consumes and what a hit does. The
// weapon records live with the game data; these take the kind from the instance's class.
#pragma once

#include <functional>

#include "game/data/weapon.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// What the condition test of a collaboration weapon leaves in the world (CSlgWorld::
// collabImpossible) for the one that asked, the weapon ring among them: whether the weapon
// cannot be used at all this phase (partners missing or not around), so that the ring leaves it
// out. Other weapons leave nothing.
struct CollabReport {
    bool impossible = false;

    void Push(CSlgWorld& world) const;
    // Takes the report that the test of weapon left; for a weapon of another kind, nothing is
    // taken and the report is false, as it is when no test left one.
    static CollabReport Pop(CSlgWorld& world, const CWeapon& weapon);
};

// The weapon's own conditions (for a collaboration weapon also its partners'); leaves a
// CollabReport for a collaboration weapon.
bool WeaponCheckCondition(CWeapon& weapon, CMapUnit* unit, bool afterMove, CSlgWorld* world);
// distance1 < 0 searches the range buckets of the last flood; heightDifference < 0 is not checked.
bool WeaponCheckRange(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world, int distance1, int distance2,
                      int heightDifference);
// WeaponCheckCondition, then WeaponCheckRange: leaves a CollabReport as the condition test does.
bool WeaponCanUse(CWeapon& weapon, CMapUnit* unit, bool afterMove, CSlgWorld* world, int distance1, int distance2,
                  int heightDifference);
bool WeaponIsValidTarget(CWeapon& weapon, const CMapUnit* user, CMapUnit* target, CSlgWorld* world);
// Cure and refill weapons only; false for the others.
bool WeaponNeedsSupport(const CWeapon& weapon, CMapUnit* target, CSlgWorld* world);
// One use by the unit (ammunition and EN); a collaboration weapon also charges each partner
// its own instance.
void WeaponConsume(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world);
// The hit of a condition or status weapon; nothing for the others.
void WeaponApplyHit(const CWeapon& weapon, CMapUnit* target);
// Whether any weapon of the unit has less ammunition than its definition gives.
bool UnitAmmunitionMissing(const CMapUnit& unit, CSlgWorld* world);
// The first weapon of the unit, CURE and REFILL excluded, usable now with no fixed distance.
// The range marks hold one map weapon's shape at a time: markShape, when given, is called before
// a map weapon is asked, to mark that weapon's shape.
bool HasUsableWeapon(CMapUnit* unit, CSlgWorld* world, bool afterMove,
                     const std::function<void(CWeapon&)>& markShape = {});

} // namespace VDR
