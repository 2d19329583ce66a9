// The map states of the spirit and item commands, the search, the list and the sortie, for the map services'
// CreateState: a new state for an id it makes, an empty reference for any other.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/command/command_sources.h"

namespace VDR {

class CSlgWorld;
class IGuiContainer;

orvascoEngine::ref_ptr<IGuiContainer> MakeSelectionState(int id, CSlgWorld& world, const CommandSources& sources);
// The ids MakeSelectionState makes, ascending.
const std::vector<int>& SelectionStateIds();

} // namespace VDR
