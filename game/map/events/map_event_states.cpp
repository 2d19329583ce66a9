/*
 * Turns a state id into a newly constructed map state for the event layer. The factory's switch
 * and the id list are two separate records of the same nine ids, so a state added to or taken from
 * one must be changed in the other too. An id outside the switch gives an empty pointer, which the
 * caller has to check before using it.
 */
#include "game/map/events/map_event_states.h"

#include "game/map/events/arrival_states.h"
#include "game/map/events/effect_commands.h"
#include "game/map/events/effect_script.h"
#include "game/map/events/message_history_state.h"
#include "game/map/events/scripted_battle_state.h"
#include "game/map/events/unit_change_states.h"
#include "game/map/map_state_ids.h"
#include "game/map/script/script_builders.h"

namespace VDR {

namespace {
}

orvascoEngine::ref_ptr<IGuiContainer> CreateMapEventState(int id, CSlgWorld&)
{
    switch (id) {
    case effect_state::kEffectWait:
        return orvascoEngine::make_ref<CEffectWaitState>();
    case script_state::kCreateUnit:
        return orvascoEngine::make_ref<CCreateUnitState>();
    case script_state::kPlaceUnit:
        return orvascoEngine::make_ref<CArrivalState>();
    case script_state::kChangeChara:
        return orvascoEngine::make_ref<CChangeCharaState>();
    case script_state::kDeleteUnit:
        return orvascoEngine::make_ref<CDeleteUnitState>();
    case script_state::kExitUnit:
        return orvascoEngine::make_ref<CUnitExitState>();
    case script_state::kMakeWeapons:
        return orvascoEngine::make_ref<CMakeWeaponsState>();
    case script_state::kScriptedBattle:
        return orvascoEngine::make_ref<CScriptedBattleState>();
    case map_state::kMessageHistory:
        return orvascoEngine::make_ref<CSlgMessageHistoryState>();
    default:
        return {};
    }
}

const std::vector<int>& MapEventStateIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order differs from the switch's, which has no effect on what the factory makes.
    static const std::vector<int> ids = {script_state::kCreateUnit, script_state::kDeleteUnit, script_state::kChangeChara,
                                         script_state::kPlaceUnit, script_state::kExitUnit, script_state::kMakeWeapons,
                                         effect_state::kEffectWait, script_state::kScriptedBattle, map_state::kMessageHistory};
    return ids;
}

} // namespace VDR
