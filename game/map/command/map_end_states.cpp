/*
 * Makes the state objects of the battle loop, the map's end, saving, options and the system menu
 * from their ids. The switch and the id list name the same states and must change together: an id
 * found only in the list would yield null, and one found only in the switch would be unknown to a
 * reader of the list.
 */
#include "game/map/command/map_end_states.h"

#include "game/map/command/battle_loop.h"
#include "game/map/command/condition_states.h"
#include "game/map/command/map_end.h"
#include "game/map/command/options_state.h"
#include "game/map/command/save_load_state.h"
#include "game/map/command/system_menu_state.h"
#include "game/map/map_services.h"
#include "game/map/states/state_table.h"
#include "game/map/world.h"

namespace VDR {

using orvascoEngine::make_ref;
using orvascoEngine::ref_ptr;

ref_ptr<IGuiContainer> MakeOutcomeState(int id, CSlgWorld& world)
{
    switch (id) {
    case map_state::kContinueStart: return make_ref<CContinueStartState>();
    case map_state::kBattleLoop: return make_ref<CBattleLoopState>();
    case map_state::kMapResult: return make_ref<CConditionViewState>();
    case map_state::kAnnounce: return make_ref<CAnnounceState>();
    case map_state::kPenalty: return make_ref<CPenaltyState>();
    // The settings pointer is null when the world has no services.
    case map_state::kOptions: return make_ref<COptionsState>(world.services ? world.services->MapSettings() : nullptr);
    case map_state::kSaveLoad: return make_ref<CSlgSaveLoadState>();
    case map_state::kSystemMenu: return make_ref<CSystemMenuState>();
    default: return {};
    }
}

const std::vector<int>& OutcomeStateIds()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<int> ids = {map_state::kContinueStart, map_state::kBattleLoop, map_state::kMapResult, map_state::kAnnounce,
                                           map_state::kPenalty, map_state::kOptions, map_state::kSaveLoad,
                                           map_state::kSystemMenu};
    return ids;
}

} // namespace VDR
