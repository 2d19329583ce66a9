// World-variable helpers of the command states, the computer phase and the special map events:
// the acting unit's target, the weapon in use, the cursor cell and map variables by name.
#pragma once

#include <string>

namespace VDR {

class CSlgWorld;
class CWeapon;
class IGuiContainer;
struct COverlaySettings;

// Variable -7 := unit id.
void SetTargetUnitId(CSlgWorld& world, int unitId);
// Variable -8 := weapon-instance id.
void SetWeaponId(CSlgWorld& world, int weaponId);
// Variable -10 := cell index.
void SetCursorCell(CSlgWorld& world, int cell);
// Variable -8.
int GetWeaponId(CSlgWorld& world);
// The weapon instance of variable -8; null when none exists.
CWeapon* GetCurrentWeapon(CSlgWorld& world);

// The range-overlay settings of the world's map view; null without a map.
COverlaySettings* Overlay(CSlgWorld& world);
// Both range overlays off.
void ClearCellFlags(CSlgWorld& world);

// The map variable declared under name in the battle list (a name it lacks, or a world without
// battle data, reads variable -1).
int GetWorldVarByName(const std::string& name, CSlgWorld& world);
void SetWorldVarByName(int value, const std::string& name, CSlgWorld& world);
// Calls the script function or preset state of name from state, keeping it (-1 when the name is
// absent: the empty function answers at once). Returns the id called.
int CallScriptFunctionByName(IGuiContainer& state, const std::string& name, CSlgWorld& world);

} // namespace VDR
