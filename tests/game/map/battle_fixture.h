// A small battle for the flow and AI tests: an original 8 x 6 field, two sides of four units,
// battle data whose conditions are "one side has no unit left", and map-service states that
// stand in for the states still to come (battle loop, computer attack, continue start) as their
// contracts describe them; the computer's move and the end of an action are the real ones.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/gui/script_player.h"
#include "game/map/ai_strategies.h"
#include "game/map/command/command_states.h"
#include "game/map/phase_change.h"
#include "game/map/weapon_hooks.h"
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

// State 13: one blow with the chosen weapon; a 70 % hit of the weapon's power; a defeated
// target leaves its cell.
class CTestAttackState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override
    {
        CSlgWorld& world = *AsWorld(ctx);
        CMapUnit* unit = world.FindUnit(world.GetVariable(world_var::kActingUnit));
        CMapUnit* target = world.FindUnit(world.GetVariable(world_var::kTargetUnit));
        CWeapon* weapon = world.FindWeapon(world.GetVariable(world_var::kWeaponInUse));
        ++attacks;
        if (unit && target && weapon && target->IsAlive()) {
            WeaponConsume(*weapon, unit);
            const bool hit = orvascoEngine::CMtRandom::Shared().Get() % 100 + 1 <= 70;
            if (hit) {
                target->AddHpDamage(weapon->definition.power);
                unit->ChangeMoraleByPersonality(1);
                target->ChangeMoraleByPersonality(4);
            } else {
                unit->ChangeMoraleByPersonality(2);
                target->ChangeMoraleByPersonality(3);
            }
            if (target->status.GetHp() <= 0) {
                target->placement.actionState = unit_state::kDead;
                if (CMapCell* cell = world.GetCell(target->placement.cell); cell && cell->unitId == target->id)
                    cell->unitId = -1;
                unit->ChangeMoraleByPersonality(5);
            }
        }
        ReturnState();
    }
    int attacks = 0;
};

// State 2: phases until a result. The player's own phase (3) is skipped when no player unit is
// ready to act after the computer-controlled ones.
class CTestBattleLoopState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override { StartPhase(ctx); }
    void Update(CSceneContext& ctx) override
    {
        if (m_next >= 0) {
            int id = m_next;
            m_next = -1;
            if (id == kReturn)
                ReturnState();
            else
                CallState(id);
        }
    }
    void OnMessage(int id, CSceneContext& ctx) override
    {
        CSlgWorld& world = *AsWorld(ctx);
        const int top = ctx.TopValue();
        if (!ctx.valueStack.empty() && (top == 0 || top == 1)) {
            m_next = kReturn;
            return;
        }
        if (id == 40) {
            ctx.PopValue();
            StartPhase(ctx);
            return;
        }
        ctx.PopValue();
        ++phases;
        if (id == 4 && world.GetVariable(world_var::kPhaseSide) == 0) {
            world.computerPlayerIds.clear();
            if (world.CountReadyUnits(world.playerIds) > 0) {
                m_next = 3;
                return;
            }
        }
        m_next = 40;
    }
    int phases = 0;

private:
    static constexpr int kReturn = 1000;
    void StartPhase(CSceneContext& ctx)
    {
        CSlgWorld& world = *AsWorld(ctx);
        world.SetVariable(world_var::kTargetUnit, -1);
        world.SetVariable(world_var::kCursorCell, -1);
        const bool computer = world.GetVariable(world_var::kPhaseSide) != 0 || !world.computerPlayerIds.empty();
        if (ctx.input)
            ctx.input->SetCursorVisible(!computer);
        m_next = computer ? 4 : 3;
    }
    int m_next = -1;
};

// Map state 1: the continue start replaces itself with state 0.
class CTestContinueStartState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override
    {
        if (ctx.ownScene)
            ctx.ownScene->SetState(0);
        JumpState(0);
    }
};

// Services with the test states above.
inline void InstallBattleStates(CRecordingMapServices& services)
{
    services.makers[1] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CTestContinueStartState>()); };
    services.makers[2] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CTestBattleLoopState>()); };
    // The computer's move (7 with its route and walk 10, 11) and the end of an action (37) are
    // the command library's; the attack stays the blow above.
    for (int id : {7, 10, 11, 37})
        services.makers[id] = [id](CSlgWorld& world) { return MakeCommandState(id, world); };
    services.makers[13] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CTestAttackState>()); };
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
