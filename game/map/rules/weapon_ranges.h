// The range bonuses of a unit's weapons: SNIPE, MAGICIAN and the free height of FLY and FLOAT.
#pragma once

#include "game/data/weapon_range_bonus.h"

namespace VDR {

class CMapUnit;
class CWeapon;
class CSlgWorld;

void RefreshRangeBonus(CMapUnit* unit, const CWeapon& weapon, CSlgWorld* world, WeaponRangeBonus* record);
void RefreshRangeBonuses(CMapUnit* unit, CSlgWorld* world);

} // namespace VDR
