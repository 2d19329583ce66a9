// Bringing a resolved attack into the world: EN, ammunition, HP, status weapons, destruction
// and morale, from the battle record or from one map-weapon target; the kill's morale; the
// list of units that leave after an attack; the battle music of the presentation; and the use
// of a spirit command chosen on the map. The map states only call these.
#pragma once

#include <vector>

namespace VDR {

class CMapUnit;
class CSlgWorld;
class CBattleRecord;
class CMapWeaponRecord;
class CMapWeaponHit;

// Morale events of the personality table.
namespace morale_event {
enum : int {
    kHitForDamage = 1, kMissedOrNoDamage = 2, kEvadedOrUnharmed = 3, kTookDamage = 4, kDestroyed = 5,
    kSideKilled = 6, kSideLost = 7
};
}

// Applies the action of the acting side to the target side of the world's battle record.
// supportRound: the acting side recorded its own outcome (a support attack).
void ApplySideResult(int actingSide, int targetSide, CSlgWorld* world, bool supportRound);
void ApplyMapWeaponHit(const CMapWeaponRecord& attack, const CMapWeaponHit& target, CSlgWorld* world);
// The morale of a kill: the killer, the killer's side, the killed unit's side.
void OnUnitDestroyed(int killerSide, int killedSide, CSlgWorld* world);
void OnUnitDestroyed(CMapUnit* killer, CMapUnit* killed, CSlgWorld* world);

// True when variable -8 names a map weapon.
bool IsMapWeaponInUse(CSlgWorld* world);

// The whole application of an attack (the battle record, or the map weapon's current target)
// and the lowering of the target's status counter 1; returns the target (null when none).
CMapUnit* ApplyAttackResult(CSlgWorld* world);

// The ids of the units that the attack destroyed and that are no longer alive, in the order
// they leave the map.
std::vector<int> CollectDestroyedUnits(CSlgWorld* world);

// The music of the presentation: the first number of 0 or more in the record's order, -1 when
// none is.
int ChooseBattleMusic(const CBattleRecord& record);

// Carries out the spirit of the user's slot (variable -5) from the user (-6) on the target
// (-7). A slot outside 0..5 or a missing unit does nothing (logged).
void UseSpiritCommand(CSlgWorld* world);

} // namespace VDR
