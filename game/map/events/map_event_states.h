// The map states that the event layer makes for the map's state table.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"

namespace VDR {

class CSlgWorld;

// A new state of id when this layer makes it, else empty.
orvascoEngine::ref_ptr<IGuiContainer> CreateMapEventState(int id, CSlgWorld& world);
// The ids CreateMapEventState makes.
const std::vector<int>& MapEventStateIds();

} // namespace VDR
