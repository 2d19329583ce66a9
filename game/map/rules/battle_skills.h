// What the battle rules ask of a unit's skills, spirit flags and weapon names. The skill rules
// live with the game data over a plain view of the unit; these build the view from the map
// unit, so every rule asks the same way.
#pragma once

#include <cstdint>
#include <climits>
#include <algorithm>

#include "game/data/skill_effects.h"
#include "engine/core/int_clamp.h"
#include "game/data/unit_status.h"
#include "game/map/world/map_unit.h"

namespace VDR {

class CWeapon;

// Products and sums of the battle rules are worked in 64 bits and kept in int range (the
// rules' name for the one clamp).
inline int ClampInt(std::int64_t v) { return orvascoEngine::ClampToInt(v); }

bool UnitHasSkill(const CMapUnit* unit, int skillId);
int UnitSkillLevel(const CMapUnit* unit, int skillId);
// The skill registry's activation test with the value the caller has committed.
bool UnitCanActivate(const CMapUnit* unit, int skillId, int value);
bool UnitCanTarget(const CMapUnit* unit, int skillId, int value);
// The skill's trigger roll against the opponent.
bool UnitRollTrigger(CMapUnit* unit, CMapUnit* opponent, int skillId, int value);
// A skill's activation cost: its second level value at level 0.
int SkillCost(int skillId);

bool HasFlag(const CMapUnit* unit, int flag);
void ClearFlag(CMapUnit* unit, int flag);

// True when the weapon is the one the weapon list names by this key (a key the list lacks
// names no weapon).
bool IsNamedWeapon(const CWeapon& weapon, const char* key);

// A percentage roll of the shared generator: 1..100 against the rate.
bool RollPercent(int rate);

} // namespace VDR
