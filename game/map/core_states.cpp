/*
 * Turns a map-state id into a newly made state object, for the six states handled here.
 */
#include "game/map/ai_phase.h"
#include "game/map/flow_states.h"
#include "game/map/phase_change.h"
#include "game/map/state_table.h"
#include "game/map/view_states.h"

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
    // An id outside this list gives an empty reference, not a default state, so the result has to
    // be tested before it is used.
    default: return {};
    }
}

} // namespace VDR
