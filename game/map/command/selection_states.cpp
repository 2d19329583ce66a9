#include "game/map/command/selection_states.h"

#include "game/map/command/item_command.h"
#include "game/map/command/sortie.h"
#include "game/map/command/spirit_command.h"
#include "game/map/command/spirit_search.h"
#include "game/map/command/unit_list.h"
#include "game/map/world.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> MakeSelectionState(int id, CSlgWorld& world, const CommandSources& sources)
{
    switch (id) {
    case 25: return orvascoEngine::make_ref<CSpiritFlowState>();
    case 26: return orvascoEngine::make_ref<CSpiritCommandState>(sources);
    case 27: return orvascoEngine::make_ref<CSpiritTargetState>(sources);
    case 29: return orvascoEngine::make_ref<CItemFlowState>();
    case 30: return orvascoEngine::make_ref<CItemCommandState>(sources);
    case 31: return orvascoEngine::make_ref<CItemUseState>(sources);
    case 45: return orvascoEngine::make_ref<CUnitListState>(sources);
    case 46: return orvascoEngine::make_ref<CSpiritSearchState>(sources);
    case 54: return orvascoEngine::make_ref<CSortieState>(sources);
    default: return {};
    }
}

const std::vector<int>& SelectionStateIds()
{
    static const std::vector<int> ids = {25, 26, 27, 29, 30, 31, 45, 46, 54};
    return ids;
}

} // namespace VDR
