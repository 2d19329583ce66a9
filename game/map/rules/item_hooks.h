// The items on map units: the consumables' tests and uses, what carried status and upkeep
// items do to a unit, and the placement and upkeep walks over a unit's carried items.
#pragma once

#include "game/data/ability_effect.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// Consumables 0..4 by the unit's damage, used EN and SP and its weapons' ammunition; KORVEL
// and VENDRIC by the item's own test; false for every other item.
bool CanActivateItem(CMapUnit* unit, CSlgWorld* world, int itemIndex);
// Consumables 0..4 and OSKRA's refill.
void UseItem(CMapUnit* unit, CSlgWorld* world, int itemIndex);
// Status items add their values to the unit's stored values (HP, EN, SP, toughness,
// quickness, move, jump); EARRING and RIBBON change morale, KESTREL heals a tenth of the HP,
// RUNEHAND restores a tenth of the EN. Remove applies the opposite change.
void ApplyItemToUnit(CMapUnit* unit, int slot, int itemIndex);
void RemoveItemFromUnit(CMapUnit* unit, int slot, int itemIndex);

// The handler the item registry forwards its unit slots to.
const IUnitEffectHooks& ItemUnitHooks();

// Placement: every carried status item is applied to the unit with its slot key.
void ApplyStatusItemsOnPlacement(CMapUnit* unit, const CAbilityRegistry& items);
// The phase-start upkeep of carried items: EARRING and RIBBON once per carried piece (only
// with moraleStep), KESTREL and RUNEHAND once if carried, OSKRA's refill once if carried.
void ApplyUpkeepItems(CMapUnit* unit, CSlgWorld* world, const CAbilityRegistry& items, bool moraleStep);

} // namespace VDR
