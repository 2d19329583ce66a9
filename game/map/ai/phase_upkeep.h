// Phases and turns: the player's, the enemy's and the neutral side's phase in turn, the turn
// counter after the neutral phase, the sides readied for their phase and each unit's upkeep at
// its side's phase start.
#pragma once

namespace VDR {

class CSlgWorld;
class CMapUnit;
struct AiRegistries;

// Whether a unit is under computer control (its strategy thinks for it).
bool IsComputerControlled(const CMapUnit* unit);

// Advances variable -18 (0 -> 1 -> 2 -> 0 with the turn + 1; any other value -> 1), counts
// every unit's status counters down, and returns the new side, or -1 when it has no units.
int NextPhaseSide(CSlgWorld& world);
// Readies a side's list for its phase: missing units leave the list, defeated ones leave it
// (and the world, unless a player unit under the player's control); the others stand at
// action state 0. At the player phase's own start, computer-controlled player units are
// gathered in the computer player list (emptied first).
void PrepareSidePhase(CSlgWorld& world, int side);
void PrepareAllSides(CSlgWorld& world);
// A unit's upkeep at its side's phase start (entering false) and on deployment (entering true;
// reset also starts morale and the support counts afresh): the one-phase spirits end, morale,
// HP, EN and SP recover by skills, items and the cell, the support counts refill. The skills
// and items apply through the registries (a null one applies none).
void ApplyPhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, const AiRegistries& registries, bool entering,
                           bool reset);

} // namespace VDR
