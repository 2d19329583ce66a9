// A map state stack whose states come from the command states, with scripted stand-ins for
// the phases, and a GUI definition set that holds the panels those states build.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "game/gui/gui_def.h"
#include "game/map/events/map_state_list.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/map/battle_fixture.h"
#include "tests/game/map/map_fixture.h"
#include "tests/scratch_folder.h"

namespace VDR::test {

// A phase or phase change that records its call and pushes the next scripted value (kNothing:
// pushes nothing), then returns.
class CScriptedPhase : public CSimpleState {
public:
    static constexpr int kNothing = 99;
    // whenEmpty: what it pushes once the script has run out.
    CScriptedPhase(int id, std::deque<int>* script, std::vector<int>* log, int whenEmpty = kNothing)
        : m_id(id), m_script(script), m_log(log), m_whenEmpty(whenEmpty)
    {
    }
    void Update(CSceneContext& ctx) override
    {
        m_log->push_back(m_id);
        int value = m_whenEmpty;
        if (!m_script->empty()) {
            value = m_script->front();
            m_script->pop_front();
        }
        if (value != kNothing)
            ctx.PushValue(value);
        ReturnState();
    }

private:
    int m_id;
    std::deque<int>* m_script;
    std::vector<int>* m_log;
    int m_whenEmpty;
};

inline std::string CommandTempPath(const std::string& name)
{
    static const vdr_test::ScratchFolder folder("vdr_map_command_");
    return (folder.Path() / name).string();
}

// A world with battle data on a small field, its services making the command states, and a
// host that runs the stack.
class CCommandRun {
public:
    CCommandRun()
    {
        auto data = std::make_unique<CSideCountBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
        world.InitVariables();
        BuildMap(&world, Grid(8, 6));
        for (int id : state_group::kOutcomes)
            services.makers[id] = [id](CSlgWorld& w) { return MakeMapState(id, w); };
    }
    // Registers the table (panels are built now) and jumps to first.
    void Start(int first)
    {
        world.guiDef = &definitions;
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host.UseTable(std::move(table));
        host.stack->JumpScene(first);
    }
    // Replaces the phases 3, 4 and 40 by scripted ones.
    void ScriptPhases()
    {
        for (int id : {3, 4, 40})
            host.table->Insert(id, orvascoEngine::make_ref<CScriptedPhase>(id, &script, &log));
    }
    // Frames until the map ends (at most limit); true when it ended.
    bool RunToEnd(int limit = 500)
    {
        for (int i = 0; i < limit; ++i) {
            if (host.SceneState() == CSlgStateStack::kMapEndState)
                return true;
            host.Frame();
        }
        return host.SceneState() == CSlgStateStack::kMapEndState;
    }
    bool Committed(int outcome) const
    {
        return std::find(services.calls.begin(), services.calls.end(), "commit " + std::to_string(outcome)) !=
               services.calls.end();
    }

    test::CSceneWorld world;
    CSideCountBattleData* battle = nullptr;
    CRecordingMapServices services;
    CGuiDef definitions;
    CStackHost host{world};
    std::deque<int> script;
    std::vector<int> log;
};

} // namespace VDR::test
