// The map states this library makes for the map services: the unit's command ring (5), movement (6..11), the attack chains
// (12, 13), the weapon ring (14), the attack confirmation (17), the small commands (32, 33, 34, 36, 37), the unit's status pages (35), the turn menu (39) and the wait of a number of frames (67).
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"

namespace VDR {

class CSlgWorld;
class IGuiContainer;

// The ids MakeCommandState makes, ascending.
const std::vector<int>& CommandStateIds();
// A new state for id; empty for an id it does not make.
orvascoEngine::ref_ptr<IGuiContainer> MakeCommandState(int id, CSlgWorld& world);

} // namespace VDR
