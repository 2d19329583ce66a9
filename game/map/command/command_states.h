// The map states of the player's commands that this library makes, for the map services'
// CreateState: a new state for an id it makes, an empty reference for any other.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/command/command_sources.h"

namespace VDR {

class CSlgWorld;
class IGuiContainer;

orvascoEngine::ref_ptr<IGuiContainer> MakeCommandState(int id, CSlgWorld& world, const CommandSources& sources);
// The ids MakeCommandState makes, ascending.
const std::vector<int>& CommandStateIds();

} // namespace VDR
