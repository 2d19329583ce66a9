// The map states of the battle's loop and end, conditions, in-map save, options and the
// system menu, as the map services hand them to the state table.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"

namespace VDR {

class CSlgWorld;
class IGuiContainer;

// A new state for id, or null for an id made elsewhere.
orvascoEngine::ref_ptr<IGuiContainer> MakeOutcomeState(int id, CSlgWorld& world);
// The ids MakeOutcomeState makes.
const std::vector<int>& OutcomeStateIds();

} // namespace VDR
