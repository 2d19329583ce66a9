#include "game/map/events/map_event_states.h"

#include "game/map/events/effect_commands.h"
#include "game/map/events/effect_script.h"
#include "game/map/events/scripted_battle_state.h"
#include "game/map/script/script_builders.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CreateMapEventState(int id, CSlgWorld&)
{
    switch (id) {
    case effect_state::kEffectWait:
        return orvascoEngine::make_ref<CEffectWaitState>();
    case script_state::kScriptedBattle:
        return orvascoEngine::make_ref<CScriptedBattleState>();
    default:
        return {};
    }
}

const std::vector<int>& MapEventStateIds()
{
    static const std::vector<int> ids = {effect_state::kEffectWait, script_state::kScriptedBattle};
    return ids;
}

} // namespace VDR
