// A small battle for the flow and AI tests: an original 8 x 6 field, two sides of four units,
// battle data whose conditions are "one side has no unit left", map services that make the
// game's own states, and the player's hand that ends the player phases.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/gui/script_player.h"
#include "game/gui/sound_states.h"
#include "game/map/ai/ai_strategies.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/map/command/turn_menu.h"
#include "game/map/script/script_builders.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/ai/phase_upkeep.h"
#include "game/map/world/weapon_hooks.h"
#include "map_doubles.h"
#include "map_fixture.h"
#include "map_services_double.h"

namespace VDR::test {

// Conditions: lose when no player unit is alive, win when no enemy is.
class CSideCountBattleData : public CPlainBattleData {
public:
    CCommandList* GetFunction(int id) override
    {
        auto it = functions.find(id);
        return it == functions.end() ? nullptr : it->second.get();
    }
    int FindFunction(const std::string& name) const override
    {
        auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }
    static bool AnyAlive(CSlgWorld* world, int side)
    {
        for (const auto& [id, unit] : world->units)
            if (unit->side == side && unit->IsAlive())
                return true;
        return false;
    }
    bool CheckLose(CSlgWorld* world) override { return loseOverride >= 0 ? loseOverride : !AnyAlive(world, 0); }
    bool CheckExpert(CSlgWorld* world) override { return expert > 0 && expert-- > 0; }
    bool CheckVictory(CSlgWorld* world) override { return !AnyAlive(world, 1); }
    CCommandList* Function(int id)
    {
        auto& f = functions[id];
        if (!f)
            f = std::make_unique<CCommandList>();
        return f.get();
    }

    std::map<int, std::unique_ptr<CCommandList>> functions;
    std::map<std::string, int> names;
    int loseOverride = -1;
    int expert = 0;
};

// The game's own map states for a battle, made from the map's state list as the game's
// services make them: the battle loop and continue start with the other outcome states, the
// commands (the computer's move and attack, the confirmation, END, the turn menu), the map's
// event states (a defeated unit's exit among them), the status panels and the compact display.
// The spirit and item screens, the sortie and the adventure's input waits are left out. Without GUI
// definitions the states that build panels find none and go the way they document for that:
// the confirmation of a computer's attack starts the exchange at once, the compact display and
// the result panel end at once. The sound-effect wait of a script's se is the game's own.
inline void InstallBattleStates(CRecordingMapServices& services)
{
    services.MakeFromList(state_group::kOutcomes);
    services.MakeFromList(state_group::kCommands);
    services.MakeFromList(state_group::kScriptEvents);
    // The status panel, the compact display and the sound-effect wait, which the game's
    // services share with the adventure.
    services.MakeFromList({map_state::kStatusPanel, map_state::kDemoOff, script_state::kSeWait});
}

// The turn menu's ring, for a world whose player phases the player ends (CPlayerPhaseEnder).
inline const char* const kTurnRingDefinitions =
    "<interface><circle name=\"TURN_CIRCLE\"><r value=\"40\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"PHASEEND\"><obj type=\"BUTTON\"/></widget><widget name=\"VICTORY\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"SEARCH\"><obj type=\"BUTTON\"/></widget><widget name=\"SYSTEM\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"SAVE\"><obj type=\"BUTTON\"/></widget><widget name=\"EXIT\"><obj type=\"BUTTON\"/></widget>"
    "</circle></interface>";

// Plays the player's side of a battle whose units all act under computer control: when the
// player phase (state 3) waits, the pointer rests on an empty cell and a click opens the turn
// menu; once its ring has opened, "PHASEEND" is decided. The world's definitions must hold
// kTurnRingDefinitions when the states register.
class CPlayerPhaseEnder {
public:
    // One frame of host with the player's input for it.
    void Frame(CStackHost& host)
    {
        CSceneWorld& world = host.world;
        const int top = host.stack->TopSceneId();
        const bool click = top == map_state::kPlayerPhase && host.table && host.table->Find(top) &&
                           host.table->Find(top)->GetState() == 0 && !host.input.locked;
        if (click) {
            world.SetVariable(world_var::kCursorCell, EmptyCell(world));
            world.SetVariable(world_var::kTargetUnit, -1);
            host.input.buttons[0] = kButtonReleased;
            ++clicks;
        }
        host.Frame();
        host.input.buttons[0] = 0;
        if (top == map_state::kTurnMenu) {
            auto* menu = dynamic_cast<CTurnMenu*>(host.table->Find(top));
            CCircleMenu* ring = menu ? menu->Ring() : nullptr;
            CCircleItem* item = ring ? ring->FindItem("PHASEEND") : nullptr;
            auto* button = item ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr;
            if (button && menu->GetState() == CTurnMenu::kOpen && !host.input.locked) {
                button->OnDecide(world);
                ++phaseEnds;
            }
        }
    }
    int clicks = 0;
    int phaseEnds = 0;

private:
    static int EmptyCell(CSlgWorld& world)
    {
        const int n = world.map ? world.map->CellCount() : 0;
        for (int i = 0; i < n; ++i)
            if (world.GetCell(i)->unitId < 0)
                return i;
        return -1;
    }
};

// Every unit's map picture on its cell's unit layer, as the map scene puts them: the walk moves
// it and a defeated unit's exit takes it, and the unit, off the map.
inline void PlaceUnitSprites(CSlgWorld& world)
{
    for (const auto& [id, unit] : world.units) {
        if (CMapCell* cell = DrawnCell(world, unit->placement.cell))
            cell->SetUnit(id, BuildUnitSprite(*unit, world.symbols).release());
    }
}

// A melee weapon (range 1, usable after moving) of power.
inline int AddSword(CSlgWorld& world, CMapUnit* unit, int weaponId, int power, int rangeMax = 1)
{
    auto w = CreateWeapon(weapon_kind::FIGHT);
    w->definition.kind = weapon_kind::FIGHT;
    w->definition.power = power;
    w->definition.coreRangeMin = 1;
    w->definition.coreRangeMax = rangeMax;
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = rangeMax;
    w->definition.height = 3;
    w->definition.p = 1;
    world.AddWeapon(weaponId, std::move(w));
    unit->status.weaponIds.push_back(weaponId);
    unit->hasWeapons = 1;
    return weaponId;
}

// A unit of side on cell with HP, move 3, jump 2 and one weapon; its strategy from the factory.
inline CMapUnit* AddFighter(CSlgWorld& world, int id, int side, int cell, int hp, int power, int aiType,
                            std::vector<std::int32_t> params = {}, int rangeMax = 1)
{
    CMapUnit* unit = PlaceUnit(&world, id, side, cell);
    unit->status.id = 100 + id;
    unit->status.battle[CBattleValues::kHp] = hp;
    unit->status.battle[CBattleValues::kEn] = 50;
    unit->status.battle[CBattleValues::kMove] = 3;
    unit->status.battle[CBattleValues::kJump] = 2;
    unit->status.nature = id % 4;
    AddSword(world, unit, 1000 + id, power, rangeMax);
    unit->SetAi(CreateAiForSide(aiType, params, side));
    return unit;
}

} // namespace VDR::test
