/*
 * Checks and carries out spirit commands on map units. Tests pass the status to the data rules,
 * with facts gathered from the unit when it is the target. Changes go through one switch that
 * handles the effects kept in the unit's placement and sends the rest to the status, followed by a
 * pinch refresh. CSpiritHooks exposes this to the registry, while SUPPLY's refill has its own
 * entry point.
 */
#include "game/map/rules/spirit_hooks.h"

#include "game/data/keyword_tables.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_rules.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A spirit command counts when its effect goes onto a unit.
VDR_KEYWORD_FAMILY(g_spiritWords, KeywordGroup::GameData, "spirit", SpiritKeys);

void ChangeUnitBySpirit(CMapUnit* unit, int value, int spiritId, bool remove)
{
    if (!unit)
        return;
    switch (spiritId) {
    // Giving the turn back is a one-time change: removal leaves the action state alone, since the
    // earlier state was not kept. This case and SPY return early because they touch no status
    // value.
    case spirit::AGAIN:
        if (!remove)
            unit->placement.actionState = unit_state::kBefore;
        return;
    case spirit::SPY:
        unit->placement.revealed = remove ? 0 : 1;
        return;
    default:
        break;
    }
    if (remove)
        RemoveSpiritFromStatus(spiritId, &unit->status, value);
    else
        ApplySpiritToStatus(spiritId, &unit->status, value);
    unit->UpdatePinch();
}

class CSpiritHooks : public IUnitEffectHooks {
public:
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit* unit, int value) const override
    {
        ApplySpiritToUnit(unit, value, id);
    }
    // Spirits have no chance roll, so this slot answers no for every id.
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override
    {
        return false;
    }
    bool CanActivate(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld* world) const override
    {
        return CanActivateSpirit(unit, value, world, id);
    }
    bool CanTarget(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld* world) const override
    {
        return CanTargetSpirit(unit, value, world, id);
    }
    void Use(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override {}
};

} // namespace

bool CanActivateSpirit(CMapUnit* user, int cost, CSlgWorld*, int spiritId)
{
    return user && SpiritCanActivate(spiritId, user->status, cost);
}

bool CanTargetSpirit(CMapUnit* target, int, CSlgWorld* world, int spiritId)
{
    if (!target)
        return false;
    SpiritTargetFacts facts;
    // A unit without a strategy object counts as not computer controlled.
    facts.computerControlled = target->ai && target->ai->IsComputer();
    facts.actionState = target->placement.actionState;
    facts.revealed = target->placement.revealed != 0;
    // Only SUPPLY asks about ammunition, so the weapons are looked up through the world for that
    // spirit alone.
    if (spiritId == spirit::SUPPLY)
        facts.ammunitionMissing = UnitAmmunitionMissing(*target, world);
    return SpiritCanTarget(spiritId, target->status, facts);
}

void ApplySpiritToUnit(CMapUnit* unit, int value, int spiritId)
{
    // Counted here and not in ChangeUnitBySpirit, so that a removal or a null unit adds no hit.
    if (unit)
        VDR_KEYWORD_HIT(g_spiritWords, spiritId);
    ChangeUnitBySpirit(unit, value, spiritId, false);
}

void RemoveSpiritFromUnit(CMapUnit* unit, int value, int spiritId)
{
    ChangeUnitBySpirit(unit, value, spiritId, true);
}

void SpiritSupplyOnUse(CMapUnit* target, int, CSlgWorld* world)
{
    if (!target)
        return;
    // This path does not pass through ApplySpiritToUnit, so it has to count its own hit.
    VDR_KEYWORD_HIT(g_spiritWords, spirit::SUPPLY);
    target->RefreshEn(world, false);
}

const IUnitEffectHooks& SpiritUnitHooks()
{
    static const CSpiritHooks hooks;
    return hooks;
}

} // namespace VDR
