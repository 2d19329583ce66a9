// Small rule scenarios played through the map's own states: a level field of w x h cells
// (cell = w y + x), units placed from a compact list, and the battle run phase by phase with
// a snapshot of every unit's cell and HP at each phase start.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "game/gui/gui_def.h"

namespace VDR::test {

// One unit of a scenario: HP, move 3, jump 2, morale 100, every other value 0, and one
// sword of power 300 reaching from rangeMin to rangeMax cells (all of them its core range),
// usable after moving unless told.
struct ScenarioUnit {
    int id;
    int side;
    int cell;
    int aiType;
    std::vector<std::int32_t> params = {};
    int hp = 1000;
    int rangeMax = 1;
    bool afterMove = true;
    int rangeMin = 1;
};

// Where each unit stands and its HP at one phase start.
struct ScenarioSnapshot {
    int side = -1;
    int turn = -1;
    std::map<int, int> cells;
    std::map<int, int> hps;
};

// Gives unit the skill at level: possessed (what "has the skill" asks) and levelled (what
// "a level of the skill" asks), as a character's status would have it.
inline void GiveSkill(CMapUnit* unit, int skillId, int level)
{
    unit->status.skills.emplace_back(skillId, level);
    unit->status.skillLevels.emplace_back(skillId, level);
}

class CRuleScenario {
public:
    CRuleScenario(int width, int height)
    {
        world.SetBattleData(std::make_unique<CSideCountBattleData>());
        world.services = &services;
        world.InitVariables();
        world.SetVariable(world_var::kFreshStart, 1);
        InstallBattleStates(services);
        EXPECT_TRUE(definitions.Parse(kTurnRingDefinitions));
        world.guiDef = &definitions;
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        BuildMap(&world, Grid(width, height));
    }
    CMapUnit* Add(const ScenarioUnit& u)
    {
        CMapUnit* unit = AddFighter(world, u.id, u.side, u.cell, u.hp, 300, u.aiType, u.params, u.rangeMax);
        if (CWeapon* sword = world.FindWeapon(1000 + u.id)) {
            sword->definition.p = u.afterMove ? 1 : 0;
            sword->definition.coreRangeMin = u.rangeMin;
            sword->definition.allRangeMin = u.rangeMin;
        }
        return unit;
    }
    // The player's units act under the computer's control; the player ends each phase.
    void Start()
    {
        orvascoEngine::CMtRandom::Shared().Seed(seed);
        for (std::int32_t id : world.playerIds)
            if (IsComputerControlled(world.FindUnit(id)))
                world.computerPlayerIds.push_back(id);
        PlaceUnitSprites(world);
        host = std::make_unique<CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host->UseTable(std::move(table));
        host->stack->JumpScene(0);
    }
    int PhaseSide() { return world.GetVariable(world_var::kPhaseSide); }
    int Turn() { return world.GetVariable(world_var::kTurn); }
    // Frames until done holds (true), the map ends or the frames run out (false). Every change
    // of side or turn on the way is logged with the units as they stood when it began.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int f = 0; f < 6000; ++f) {
            Log();
            if (done())
                return true;
            if (host->SceneState() == CSlgStateStack::kMapEndState) {
                ADD_FAILURE() << "the map ended after " << f << " frames";
                return false;
            }
            ender.Frame(*host);
        }
        ADD_FAILURE() << "still waiting in state " << host->stack->TopSceneId() << " of side " << PhaseSide() << "'s phase";
        return done();
    }
    // Plays until the phase of side in turn has begun; its snapshot holds the field as the
    // phases before it left it.
    bool PlayToPhase(int side, int turn)
    {
        return RunUntil([=, this] { return PhaseSide() == side && Turn() == turn; });
    }
    const ScenarioSnapshot* Phase(int side, int turn) const
    {
        for (const ScenarioSnapshot& s : log)
            if (s.side == side && s.turn == turn)
                return &s;
        return nullptr;
    }

    std::uint32_t seed = 7;
    CGuiDef definitions;
    CSlgWorld world;
    CRecordingMapServices services;
    CPlayerPhaseEnder ender;
    std::unique_ptr<CStackHost> host;
    std::vector<ScenarioSnapshot> log;

private:
    void Log()
    {
        const int side = PhaseSide();
        const int turn = Turn();
        if (!log.empty() && log.back().side == side && log.back().turn == turn)
            return;
        ScenarioSnapshot s;
        s.side = side;
        s.turn = turn;
        for (const auto& [id, unit] : world.units) {
            s.cells[id] = unit->placement.cell;
            s.hps[id] = unit->status.GetHp();
        }
        log.push_back(std::move(s));
    }
};

} // namespace VDR::test
