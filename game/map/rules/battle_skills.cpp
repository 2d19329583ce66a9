/*
 * Answers the battle rules' questions about skills, spirit flags, named weapons and percentage
 * rolls. The skill tests turn the map unit into a plain view and pass it to the game data's skill
 * rules. A null unit has no skill or flag and passes no test.
 */
#include "game/map/rules/battle_skills.h"

#include "engine/core/mt_random.h"
#include "game/data/status_rules.h"
#include "game/data/weapon.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

// Built afresh for each question, so pinch and side are those of the moment.
SkillUnitView View(const CMapUnit* unit)
{
    return MakeSkillUnitView(unit->status, unit->placement.pinch != 0, unit->side == unit_side::kPlayer);
}

} // namespace

bool UnitHasSkill(const CMapUnit* unit, int skillId)
{
    return unit && unit->status.HasSkill(skillId);
}

int UnitSkillLevel(const CMapUnit* unit, int skillId)
{
    // -1 stands for no unit, since 0 is a real level.
    return unit ? unit->status.GetSkillLevel(skillId) : -1;
}

bool UnitCanActivate(const CMapUnit* unit, int skillId, int value)
{
    return unit && SkillCanActivate(skillId, View(unit), value);
}

bool UnitCanTarget(const CMapUnit* unit, int skillId, int value)
{
    return unit && SkillCanTarget(skillId, View(unit), value);
}

bool UnitRollTrigger(CMapUnit* unit, CMapUnit* opponent, int skillId, int value)
{
    if (!unit || !opponent)
        return false;
    return SkillRollTrigger(skillId, View(unit), View(opponent), value);
}

int SkillCost(int skillId)
{
    return SkillEnCost(skillId);
}

bool HasFlag(const CMapUnit* unit, int flag)
{
    return unit && unit->status.effectFlags[flag] != 0;
}

void ClearFlag(CMapUnit* unit, int flag)
{
    if (unit)
        unit->status.effectFlags[flag] = 0;
}

bool IsNamedWeapon(const CWeapon& weapon, const char* key)
{
    const std::int32_t id = GlobalTables().weaponIds.Find(key);
    return id >= 0 && weapon.definitionId == id;
}

bool RollPercent(int rate)
{
    // The roll is 1..100, so a rate of 0 never succeeds and 100 or more always does.
    return static_cast<int>(orvascoEngine::CMtRandom::Shared().Get() % 100u) + 1 <= rate;
}

} // namespace VDR
