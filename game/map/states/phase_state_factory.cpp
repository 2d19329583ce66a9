/*
 * Makes a new state object for six core map state ids and leaves other ids to CreateBattleState,
 * whose result is returned unchanged. The switch is tried first, so an id listed here takes
 * precedence over the same id there.
 */
#include "game/map/states/ai_phase_state.h"
#include "game/map/states/battle_states.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/states/phase_change_state.h"
#include "game/map/states/state_table.h"
#include "game/map/states/view_states.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CreateCoreState(int id, CSlgWorld&)
{
    switch (id) {
    case map_state::kTop: return orvascoEngine::make_ref<CMapTopState>();
    case map_state::kPlayerPhase: return orvascoEngine::make_ref<CPlayerPhaseState>();
    case map_state::kAiPhase: return orvascoEngine::make_ref<CAiPhaseState>();
    case map_state::kPhaseChange: return orvascoEngine::make_ref<CPhaseChangeState>();
    case map_state::kPointerGlide: return orvascoEngine::make_ref<CPointerGlideState>();
    case map_state::kViewScroll: return orvascoEngine::make_ref<CViewScrollState>();
    default: return CreateBattleState(id);
    }
}

} // namespace VDR
