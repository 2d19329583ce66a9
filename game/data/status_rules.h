// The rules of spirits, skills and weapons that act on a unit's map status: what may be used,
// on whom, and what it changes. The map unit's own hooks call these with its status and the
// few facts that live on the unit itself (side, action state, revealed flag, AI).
#pragma once

#include <cstdint>

#include "game/data/unit_status.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"

namespace VDR {

// --- bounded changes of a map status ---
// HP damage += amount, kept within 0..the HP value (a negative amount heals).
void AddHpDamage(CMapUnitStatus* status, std::int64_t amount);
// EN used += amount, kept within 0..the EN value.
void AddEnUsed(CMapUnitStatus* status, std::int64_t amount);
// SP used += amount, kept within 0..the SP value.
void AddSpUsed(CMapUnitStatus* status, std::int64_t amount);
// Morale += amount, kept within 50..150.
void AddMorale(CMapUnitStatus* status, std::int64_t amount);

// --- spirits ---
// The effect flag a spirit sets (SYNC sets HIT, BLESS FORTUNE, CHEER EFFORT); -1 for spirits
// without one.
int SpiritEffectFlag(int spiritId);
// cost: the SP cost of the user's slot.
bool SpiritCanActivate(int spiritId, CMapUnitStatus& user, int cost);

// What the targeting rules read of the unit beyond its status.
struct SpiritTargetFacts {
    bool computerControlled = false;  // its AI reports it so
    int actionState = 0;
    bool revealed = false;
    bool ammunitionMissing = false;  // one of its weapons is not at its maximum ammunition
};
bool SpiritCanTarget(int spiritId, CMapUnitStatus& target, const SpiritTargetFacts& facts);

// What a spirit does to the status (value: the provoker id for PROVO). AGAIN (action state)
// and SPY (revealed flag) change the unit itself and are left to the unit.
void ApplySpiritToStatus(int spiritId, CMapUnitStatus* status, int value);
void RemoveSpiritFromStatus(int spiritId, CMapUnitStatus* status, int value);

// --- skills ---
// The unit effects of skills (morale, recoveries, SP, map bonuses, TRUE_DIVISION's AVOID);
// remove applies the opposite amounts (TRUE_DIVISION has no removal).
void ApplySkillToStatus(int skillId, CMapUnitStatus* status, int value, bool remove);
SkillUnitView MakeSkillUnitView(const CMapUnitStatus& status, bool pinch, bool playerSide);

// --- weapons ---
// Whether the weapon may be used now by a unit of userSide during activeSide's phase.
bool CheckWeaponCondition(const CWeapon& weapon, CMapUnitStatus& user, bool afterMove, int userSide,
                          int activeSide);
// One use: a round of ammunition and the EN cost.
void ConsumeWeapon(CWeapon* weapon, CMapUnitStatus* user);
// FAITH, the item KORVEL or the skill COND_IGNORE.
bool IsConditionImmune(CMapUnitStatus& target);
void ApplyConditionHit(const CWeaponInfo& weapon, CMapUnitStatus* target);
void ApplyStatusHit(const CWeaponInfo& weapon, CMapUnitStatus* target);
bool CureNeedsSupport(const CMapUnitStatus& target);

} // namespace VDR
