/*
 * Runs the computer's phase as a map state by handing entry, frame updates and the answers of
 * called states to the phase object, which in turn moves the view and announces through this
 * state.
 */
#include "game/map/states/ai_phase_state.h"

#include "game/map/states/event_arguments.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"

namespace VDR {

void CAiPhaseState::OnInit(CSceneContext& ctx)
{
    if (!m_phase.Begin(AsWorld(ctx))) {
        // A phase that does not begin still owes its caller an answer, so one is pushed before the
        // sub-state goes to kReturn.
        PhaseAnswer{PhaseAnswer::kGoesOn}.Push(ctx);
        SetState(kReturn);
    }
}

void CAiPhaseState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        m_phase.Update(*world, ctx);
}

void CAiPhaseState::OnMessage(int id, CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        m_phase.Returned(id, *world, ctx);
}

void CAiPhaseState::CenterOnCell(CSlgWorld& world, int cell)
{
    if (world.map)
        world.map->CenterOnCell(cell);
}

void CAiPhaseState::AnnounceExpert(CSlgWorld& world, CValueStack& answers)
{
    AnnounceArguments::ExpertAchieved().Push(answers);
    if (world.effectLayer && world.effectLayer->turnDisplay)
        world.effectLayer->turnDisplay->UpdateInfoText(world);
}

} // namespace VDR
