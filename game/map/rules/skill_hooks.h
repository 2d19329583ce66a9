// The skills on map units: activation, targeting and trigger tests against a unit's current
// values, and the unit effects (morale, recoveries, SP, map bonuses). The rules themselves are
// the game data's; these read the unit's side and pinch flag and keep the pinch flag current.
#pragma once

#include "game/data/ability_effect.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// value: EN the caller has already committed this round.
bool CanActivateSkill(CMapUnit* unit, int value, CSlgWorld* world, int skillId);
bool CanTargetSkill(CMapUnit* unit, int value, CSlgWorld* world, int skillId);
// Without an opponent only DEATH_EX (which reads the unit alone) can trigger.
bool RollSkillTrigger(CMapUnit* unit, CMapUnit* opponent, int value, CSlgWorld* world, int skillId);
// value: the SPUP level for SPUP, else unused.
void ApplySkillToUnit(CMapUnit* unit, int value, int skillId);
void RemoveSkillFromUnit(CMapUnit* unit, int value, int skillId);

// The handler the skill registry forwards its unit slots to.
const IUnitEffectHooks& SkillUnitHooks();

} // namespace VDR
