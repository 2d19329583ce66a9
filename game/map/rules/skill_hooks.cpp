/*
 * Runs the skill rules on map units by turning a unit into what those rules take: a SkillUnitView
 * for the tests, the status for the changes. The tests build a new view on each call and return
 * false for a null unit. Changes write the status first and then refresh the pinch flag, which
 * later views read. CSkillHooks forwards its unit slots to the same free functions, so a call
 * through the handler and a direct one give the same result.
 */
#include "game/map/rules/skill_hooks.h"

#include "game/data/status_rules.h"
#include "game/map/world/map_unit.h"

namespace VDR {

namespace {

SkillUnitView View(CMapUnit& unit)
{
    return MakeSkillUnitView(unit.status, unit.placement.pinch != 0, unit.side == unit_side::kPlayer);
}

void ChangeUnitBySkill(CMapUnit* unit, int value, int skillId, bool remove)
{
    if (!unit)
        return;
    ApplySkillToStatus(skillId, &unit->status, value, remove);
    // The status has just changed and View reads the stored pinch flag, so without this step later
    // tests would run on a stale one.
    unit->UpdatePinch();
}

class CSkillHooks : public IUnitEffectHooks {
public:
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit* unit, int value) const override
    {
        ApplySkillToUnit(unit, value, id);
    }
    bool RollTrigger(const CAbilityEffect&, int id, CMapUnit* unit, CMapUnit* opponent, int value,
                     CSlgWorld* world) const override
    {
        return RollSkillTrigger(unit, opponent, value, world, id);
    }
    bool CanActivate(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld* world) const override
    {
        return CanActivateSkill(unit, value, world, id);
    }
    bool CanTarget(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld* world) const override
    {
        return CanTargetSkill(unit, value, world, id);
    }
    // Skills do nothing in this slot; their change to the unit comes through ApplyToUnit.
    void Use(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override {}
};

} // namespace

bool CanActivateSkill(CMapUnit* unit, int value, CSlgWorld*, int skillId)
{
    return unit && SkillCanActivate(skillId, View(*unit), value);
}

bool CanTargetSkill(CMapUnit* unit, int value, CSlgWorld*, int skillId)
{
    return unit && SkillCanTarget(skillId, View(*unit), value);
}

bool RollSkillTrigger(CMapUnit* unit, CMapUnit* opponent, int value, CSlgWorld*, int skillId)
{
    if (!unit)
        return false;
    // DEATH_EX reads only the unit; the other triggers compare it with its opponent.
    if (!opponent)
        return skillId == skill::DEATH_EX && SkillRollTrigger(skillId, View(*unit), View(*unit), value);
    return SkillRollTrigger(skillId, View(*unit), View(*opponent), value);
}

void ApplySkillToUnit(CMapUnit* unit, int value, int skillId)
{
    ChangeUnitBySkill(unit, value, skillId, false);
}

void RemoveSkillFromUnit(CMapUnit* unit, int value, int skillId)
{
    ChangeUnitBySkill(unit, value, skillId, true);
}

const IUnitEffectHooks& SkillUnitHooks()
{
    // Built on the first call and shared by all callers, which works because the handler has no
    // fields.
    static const CSkillHooks hooks;
    return hooks;
}

} // namespace VDR
