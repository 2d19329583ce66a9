/*
 * Creates the selection states by id and lists the ids it can create. The switch and the list
 * describe the same set, so an id added to one must be added to the other.
 */
#include "game/map/command/selection_states.h"

#include "game/map/command/item_command.h"
#include "game/map/command/sortie.h"
#include "game/map/command/spirit_command.h"
#include "game/map/command/spirit_search.h"
#include "game/map/command/unit_list.h"
#include "game/map/map_state_ids.h"
#include "game/map/world.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> MakeSelectionState(int id, CSlgWorld& world, const CommandSources& sources)
{
    switch (id) {
    // The two flow states are built without arguments; the others receive the command sources.
    case map_state::kSpiritFlow: return orvascoEngine::make_ref<CSpiritFlowState>();
    case map_state::kSpiritCommand: return orvascoEngine::make_ref<CSpiritCommandState>(sources);
    case map_state::kSpiritTarget: return orvascoEngine::make_ref<CSpiritTargetState>(sources);
    case map_state::kItemFlow: return orvascoEngine::make_ref<CItemFlowState>();
    case map_state::kItemCommand: return orvascoEngine::make_ref<CItemCommandState>(sources);
    case map_state::kItemUse: return orvascoEngine::make_ref<CItemUseState>(sources);
    case map_state::kUnitList: return orvascoEngine::make_ref<CUnitListState>(sources);
    case map_state::kSpiritSearch: return orvascoEngine::make_ref<CSpiritSearchState>(sources);
    case map_state::kSortie: return orvascoEngine::make_ref<CSortieState>(sources);
    // An empty reference tells the caller that the id belongs to some other maker.
    default: return {};
    }
}

const std::vector<int>& SelectionStateIds()
{
    using namespace map_state;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<int> ids = {
        kSpiritFlow, kSpiritCommand, kSpiritTarget, kItemFlow, kItemCommand, kItemUse, kUnitList,
        kSpiritSearch, kSortie};
    return ids;
}

} // namespace VDR
