#include "game/map/states/event_states.h"

#include "game/gui/game_input.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/states/state_table.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

int CallScriptFunctionByName(IGuiContainer& state, const std::string& name, CSlgWorld& world)
{
    const int id = world.BattleData() ? world.BattleData()->FindFunction(name) : -1;
    CStateRequests::Call(state, id);
    return id;
}

const char* MapEventName(int stateId)
{
    switch (stateId) {
    case map_state::kSlgStartEvent: return "SLG_START_EVENT";
    case map_state::kSlgEndEvent: return "SLG_END_EVENT";
    case map_state::kPhaseStartEvent: return "PHASE_START_EVENT";
    case map_state::kPhaseEndEvent: return "PHASE_END_EVENT";
    case map_state::kCharaEndEvent: return "CHARA_END_EVENT";
    case map_state::kBattleStartEvent: return "BATTLE_START_EVENT";
    case map_state::kBattleEndEvent: return "BATTLE_END_EVENT";
    case map_state::kLoveStartEvent: return "LOVE_START_EVENT";
    default: return nullptr;
    }
}

void CEventDispatchState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallFunction:
        if (ctx.input)
            ctx.input->SetCursorVisible(false);
        // The call is answered by the next OnMessage; -1 runs the empty function.
        SetState(kInFunction);
        CallState(m_target);
        break;
    case kAnswered: {
        CSlgWorld* world = AsWorld(ctx);
        if (world)
            world->messageLog.clear();
        if (ctx.ownScene && ctx.ownScene->GetState() == CSlgStateStack::kMapEndState) {
            // The map ends: stay here with the cursor hidden until the scene returns.
            SetState(kIdle);
            break;
        }
        // The function may have shown it (a scripted exchange does): outside the player's
        // phase it goes again (without a world there is no phase: it stays).
        if (ctx.input)
            ctx.input->SetCursorVisible(!world || world->PhaseSide() == 0);
        ReturnState();
        SetState(kIdle);
        break;
    }
    default:
        break;
    }
}

void CVictoryCheckState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    IBattleData* data = world ? world->BattleData() : nullptr;
    VictoryCheckResult result = VictoryCheckResult::kNone;
    if (data) {
        if (data->CheckLose(world))
            result = VictoryCheckResult::kLose;
        else if (data->CheckExpert(world))
            result = VictoryCheckResult::kExpert;
        else if (data->CheckVictory(world))
            result = VictoryCheckResult::kVictory;
    }
    VictoryCheckAnswer{result}.Push(ctx);
    ReturnState();
}

} // namespace VDR
