// Handing a cleared game over into a new cycle.
#pragma once

#include <cstdint>

namespace VDR {

struct CPartyData;

// Starts the new cycle on the progress store: the handover count (summary int 0) goes up, every
// owned character's training is refunded, half of all BP and FP carries over (capped at 9999999
// and 999999), ENEMY_TRAIN becomes the fairy stage, VICTORY 0 and HANDOVER 2 after a cleared true
// or good ending (cleared), else 1. Nothing happens without a progress store.
void StartNewCycle(const CPartyData& data, int fairyStage, bool cleared);

} // namespace VDR
