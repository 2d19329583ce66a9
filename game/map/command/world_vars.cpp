/*
 * Reads and writes the world's numbered variables for command code, through the fixed id of the
 * weapon in use or an id looked up by name in the battle data. A name lookup without battle data
 * gives id -1, which is passed on like any other id, so the by-name accessors themselves signal no
 * failure.
 */
#include "game/map/command/world_vars.h"

#include "game/map/map_view.h"
#include "game/map/range_overlay_cell.h"
#include "game/map/state_stack.h"
#include "game/map/world.h"

namespace VDR {

namespace {

int VariableIdOf(const std::string& name, const CSlgWorld& world)
{
    return world.BattleData() ? world.BattleData()->FindVariableId(name) : -1;
}

} // namespace

void SetWeaponId(CSlgWorld& world, int weaponId) { world.SetVariable(world_var::kWeaponInUse, weaponId); }
int GetWeaponId(CSlgWorld& world) { return world.GetVariable(world_var::kWeaponInUse); }
CWeapon* GetCurrentWeapon(CSlgWorld& world) { return world.FindWeapon(GetWeaponId(world)); }

COverlaySettings* Overlay(CSlgWorld& world) { return world.map ? &world.map->overlaySettings : nullptr; }

void ClearCellFlags(CSlgWorld& world)
{
    if (COverlaySettings* s = Overlay(world)) {
        // Two separate flags, so both must be cleared; without a map view there is nothing to
        // clear.
        s->weaponRange = false;
        s->moveRange = false;
    }
}

int GetWorldVarByName(const std::string& name, CSlgWorld& world)
{
    return world.GetVariable(VariableIdOf(name, world));
}

void SetWorldVarByName(int value, const std::string& name, CSlgWorld& world)
{
    world.SetVariable(VariableIdOf(name, world), value);
}

int CallScriptFunctionByName(IGuiContainer& state, const std::string& name, CSlgWorld& world)
{
    const int id = world.BattleData() ? world.BattleData()->FindFunction(name) : -1;
    CStateRequests::Call(state, id);
    return id;
}

} // namespace VDR
