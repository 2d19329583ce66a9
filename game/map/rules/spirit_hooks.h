// The spirit commands on map units: may a unit use one, may it be aimed at a unit, and what it
// does to the unit. The rules over the status are the game data's; these add what lives on the
// unit itself (action state, revealed flag, strategy, weapon instances, pinch).
#pragma once

#include "game/data/ability_effect.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// cost: the SP cost of the user's slot (CONCENT lowers it, SPY needs at least 1).
bool CanActivateSpirit(CMapUnit* user, int cost, CSlgWorld* world, int spiritId);
// Whether the target qualifies for an ally or enemy spirit.
bool CanTargetSpirit(CMapUnit* target, int value, CSlgWorld* world, int spiritId);
// value: the user's unit id for PROVO, else unused.
void ApplySpiritToUnit(CMapUnit* unit, int value, int spiritId);
void RemoveSpiritFromUnit(CMapUnit* unit, int value, int spiritId);
// SUPPLY's execution: EN and every weapon's ammunition refilled, morale kept.
void SpiritSupplyOnUse(CMapUnit* target, int value, CSlgWorld* world);

// The handler the spirit registry forwards its unit slots to.
const IUnitEffectHooks& SpiritUnitHooks();

} // namespace VDR
