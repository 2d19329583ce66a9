// World-variable helpers of the command states, the computer phase and the special map events:
// the weapon in use and map variables by name (the cursor cell, the target and the acting unit
// are read by name through game/map/world.h).
#pragma once

#include <string>

namespace VDR {

class CSlgWorld;
class CWeapon;
class IGuiContainer;
struct COverlaySettings;

// Variable -8 := weapon-instance id.
void SetWeaponId(CSlgWorld& world, int weaponId);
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
