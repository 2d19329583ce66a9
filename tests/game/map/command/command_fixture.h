// A grid world whose state stack makes the command states and, for the ids they call that
// belong elsewhere, scripted stand-ins that note their call and leave a chosen result.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../map_fixture.h"
#include "../map_doubles.h"
#include "../map_services_double.h"
#include "game/map/events/map_state_list.h"
#include "game/map/states/state_table.h"

namespace VDR::test {

// Notes its calls in the shared log; on its first update pushes its next scripted result (when
// one is left) and returns.
class CScriptedState : public CSimpleState {
public:
    CScriptedState(std::vector<std::string>* log, int id) : log(log), id(id) {}
    void OnInit(CSceneContext& ctx) override
    {
        log->push_back(std::to_string(id));
        for (int i = 0; i < pops; ++i) {
            popped.push_back(ctx.TopValue());
            ctx.PopValue();
        }
    }
    void Update(CSceneContext& ctx) override
    {
        if (!results.empty()) {
            ctx.PushValue(results.front());
            results.pop_front();
        }
        if (onUpdate)
            onUpdate(ctx);
        ReturnState();
    }
    std::vector<std::string>* log;
    int id;
    std::deque<int> results;
    int pops = 0;
    std::vector<int> popped;
    std::function<void(CSceneContext&)> onUpdate;
};

// Calls one state and notes its return.
class CDriverState : public CSimpleState {
public:
    void OnInit(CSceneContext&) override { SetState(0); }
    void Update(CSceneContext&) override
    {
        if (GetState() == 0 && target >= 0) {
            SetState(1);
            CallState(target);
        }
    }
    void OnMessage(int id, CSceneContext&) override
    {
        returned.push_back(id);
        SetState(2);
    }
    int target = -1;
    std::vector<int> returned;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildMap(&world, Grid(5, 5));
        world.services = &services;
        world.SetBattleData(std::make_unique<CPlainBattleData>());
        for (int id : state_group::kCommands)
            services.makers[id] = [id](CSlgWorld& w) { return MakeMapState(id, w); };
        auto driverRef = orvascoEngine::make_ref<CDriverState>();
        driver = driverRef.get();
        services.makers[1] = [driverRef](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(driverRef); };
    }
    // A scripted stand-in for id (made before Start).
    CScriptedState* Script(int id, std::deque<int> results = {})
    {
        auto state = orvascoEngine::make_ref<CScriptedState>(&log, id);
        state->results = std::move(results);
        services.makers[id] = [state](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(state); };
        scripted.insert(id);
        return state.get();
    }
    // Builds the stack and calls target from the driver; runs up to frames frames or until it
    // has returned.
    void Start(int target)
    {
        host = std::make_unique<CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        // A stand-in also takes the place of a state the core makes itself (unless a test took
        // its maker away again).
        for (int id : scripted) {
            auto maker = services.makers.find(id);
            if (maker != services.makers.end())
                table->Insert(id, maker->second(world));
        }
        host->UseTable(std::move(table));
        driver->target = target;
        host->stack->JumpScene(1);
    }
    int Run(int frames = 400)
    {
        int n = 0;
        while (n < frames && driver->returned.empty()) {
            host->Frame();
            ++n;
        }
        return n;
    }
    CMapUnit* Unit(int id, int side, int cell, int state = 0)
    {
        CMapUnit* u = PlaceUnit(&world, id, side, cell, state);
        u->status.battle[CBattleValues::kHp] = 3000;
        u->status.battle[CBattleValues::kEn] = 100;
        u->status.battle[CBattleValues::kMove] = 3;
        u->status.battle[CBattleValues::kJump] = 2;
        return u;
    }
    std::vector<int> Stack() const { return std::vector<int>(world.ctx.valueStack.begin(), world.ctx.valueStack.end()); }

    test::CSceneWorld world;
    CRecordingMapServices services;
    std::unique_ptr<CStackHost> host;
    CDriverState* driver = nullptr;
    std::vector<std::string> log;
    // Ids of the scripted stand-ins.
    std::set<int> scripted;
};

} // namespace VDR::test
