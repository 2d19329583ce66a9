// The map world's rules that a long random play checks every frame.
#pragma once

#include <map>
#include <string>

#include "game/map/world/map_unit.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR::test {

// The first broken rule of the map's world (units' HP and morale in range, one unit per cell,
// the state stack within its depth), or empty.
inline std::string SoakWorldFault(CSlgScene& scene)
{
    CSlgWorld& world = scene.World();
    std::map<int, int> onCell;
    for (const auto& [id, unit] : world.units) {
        if (!unit)
            continue;
        CMapUnitStatus& s = unit->status;
        const int hp = s.GetHp();
        if (hp < 0 || hp > s.battle[0])
            return "unit " + std::to_string(id) + " has HP " + std::to_string(hp) + " of " +
                   std::to_string(s.battle[0]);
        if (s.morale < 50 || s.morale > 150)
            return "unit " + std::to_string(id) + " has morale " + std::to_string(s.morale);
        const int state = unit->placement.actionState;
        const int cell = unit->placement.cell;
        if (cell >= 0 && state != unit_state::kDead && state != unit_state::kDeadEvent &&
            state != unit_state::kRemoved && world.IsInSideList(unit.get(), unit->side)) {
            auto [it, added] = onCell.emplace(cell, id);
            if (!added)
                return "units " + std::to_string(it->second) + " and " + std::to_string(id) + " share cell " +
                       std::to_string(cell);
        }
    }
    if (scene.StateStack() && scene.StateStack()->Depth() > CSlgStateStack::kMaxDepth)
        return "state stack " + std::to_string(scene.StateStack()->Depth()) + " deep";
    return {};
}

} // namespace VDR::test
