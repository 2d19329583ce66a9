// The five status conditions a condition weapon inflicts, each a counter of the map status:
// unable to act, move halved, toughness halved, hit halved, avoid halved. A counter holds the
// phases its condition has left, 0 when it is not in effect. Every rule that asks about a
// condition asks through these.
#pragma once

#include "game/data/unit_status.h"

namespace VDR {

// The counters' positions, in the order a condition weapon numbers its target.
namespace status_counter {
enum : int { kAction, kMove, kDefence, kHit, kAvoid };
}

// No command but the status, no counter, no support; every attack on the unit hits.
inline bool IsActionStopped(const CMapUnitStatus& s) { return s.counters[status_counter::kAction] > 0; }
// Its move points are halved.
inline bool IsMoveHalved(const CMapUnitStatus& s) { return s.counters[status_counter::kMove] > 0; }
// Its defence figure is halved.
inline bool IsDefenceHalved(const CMapUnitStatus& s) { return s.counters[status_counter::kDefence] > 0; }
// Its own hit rate is halved.
inline bool IsHitHalved(const CMapUnitStatus& s) { return s.counters[status_counter::kHit] > 0; }
// Its avoidance is halved: attacks on it hit twice as often.
inline bool IsAvoidHalved(const CMapUnitStatus& s) { return s.counters[status_counter::kAvoid] > 0; }

} // namespace VDR
