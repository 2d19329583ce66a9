/*
 * Carries out one map weapon attack and writes its outcome into the world's map-weapon record; the
 * damage is stored there and not taken off any HP here. ExecuteMapWeapon collects the units of the
 * area and passes them one by one to ResolveMapWeaponTarget, which settles hit or miss and calls
 * CalcMapWeaponDamage only for a rolled hit. Distances come from the shape marks on the cells, so
 * these must be laid before the attack and stay until the last target is resolved. MarkThrowBlast
 * lays the blast marks of a THROW weapon.
 */
#include "game/map/rules/map_weapon.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>

#include "engine/core/error_log.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/world/cell_walk.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_exchange.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/world/world.h"

namespace VDR {


namespace {

using Flag = CMapUnitStatus::EffectFlag;
using i64 = std::int64_t;

// Charges a skill to one side's record. The set keeps an id once, but the cost is added on each
// call, in 64 bits and clamped so that it cannot wrap.
void Record(CBattleRecordBase* r, int id)
{
    r->activatedSkills.insert(id);
    r->skillEn = ClampInt(static_cast<i64>(r->skillEn) + SkillCost(id));
}

} // namespace

int MapWeaponSideFilter(const CWeapon& weapon, const CMapUnit& attacker)
{
    const CWeaponInfo& def = weapon.definition;
    int filter = WeaponAttr(def.fieldFriend) ? attacker.side : -1;
    // A friend-flag STATUS weapon used by a player unit ends with the enemy side as its filter, so
    // it lands on the player's own units. A filter that is neither of the two sides stays as it
    // is.
    if (def.kind == weapon_kind::STATUS) {
        if (filter == unit_side::kPlayer)
            filter = unit_side::kEnemy;
        else if (filter == unit_side::kEnemy)
            filter = unit_side::kPlayer;
    }
    return filter;
}

void ExecuteMapWeapon(CSlgWorld* world, int direction)
{
    CMapWeaponRecord& attack = world->mapWeaponRecord;
    // Cleared before the lookups below, so a call that finds no acting unit or weapon leaves an
    // empty record and not the last attack's targets.
    attack.Reset();
    world->BeginAttackResult();
    CBattleRecord* rec = world->battleRecord.get();
    // The figures read the battle record's activated skills: an earlier exchange's must not count.
    if (rec)
        rec->Reset();
    CMapUnit* attacker = world->FindUnit(world->ActingUnitId());
    CWeapon* weapon = world->WeaponInUse();
    if (!attacker || !weapon) {
        orvascoEngine::CErrorLog::Instance().Out("ExecuteMapWeapon: no acting unit or weapon");
        return;
    }
    const CWeaponInfo& def = weapon->definition;
    attack.attacker = attacker;
    attack.weapon = weapon;
    attack.weaponEnCost = def.enCost;

    const int filter = MapWeaponSideFilter(*weapon, *attacker);
    // A set, so a unit is resolved once however often the collection meets it.
    std::set<std::int32_t> ids;
    VDR_KEYWORD_HIT(g_mapWeaponShapeWords, def.fieldShape);
    world->CollectTargets(def.fieldShape, filter, def.allRangeMin, weapon->GetMaxRange(), direction, &ids);
    // Ascending ids; the attacker never hits itself.
    for (std::int32_t id : ids) {
        if (id != attacker->id)
            ResolveMapWeaponTarget(&attack, id, world);
    }
    // The blast's steps are read while the targets resolve; the marks go only afterwards.
    if (HasFlag(attacker, Flag::kFlagSpirit))
        ClearFlag(attacker, Flag::kFlagSpirit);
    else
        ClearFlag(attacker, Flag::kFlagFireball);
    // CalcMapWeaponDamage reads this flag and the next for every target. Cleared inside the loop,
    // they would serve the first target alone.
    ClearFlag(attacker, Flag::kFlagDirect);
    ClearFlag(attacker, Flag::kFlagEasyOn);
    world->ClearRouteMarks();

    if (!rec)
        return;
    // The targets are resolved by now, so the record can be emptied again and filled for the
    // presentation.
    rec->Reset();
    rec->attackerIsPlayer = attacker->side == unit_side::kPlayer ? 1 : 0;
    rec->sides[0].unit = attacker;
    rec->sides[0].action.weapon = weapon;
    rec->sides[0].action.weaponEn = attack.weaponEnCost;
    // The presentation gets the first resolved target, the one with the lowest id, even when the
    // attack missed it. With no targets the side stays null, as front() needs a non-empty list.
    rec->sides[1].unit = attack.targets.empty() ? nullptr : attack.targets.front().unit;
    rec->sides[2].unit = nullptr;
    rec->sides[3].unit = nullptr;
    rec->backgroundName = world->grid ? world->grid->demoBackground : std::string();
}

int MapWeaponHitRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* target, const CSlgWorld* world)
{
    const AttackGeometry g = MeasureMapWeaponHit(weapon, target->placement.cell, *world);
    // The blow the area's forecast shows and the hit rolls against. A rate above 200 is shown and
    // rolled as 200, a sure hit that skips the avoid skills.
    return FinalHitRate(ForecastBlow(attacker, weapon, target, g.distance, g.attackerHeight, *world, false).hit);
}

void ResolveMapWeaponTarget(CMapWeaponRecord* attack, int targetUnitId, CSlgWorld* world)
{
    CMapUnit* attacker = attack->attacker;
    CMapUnit* target = world->FindUnit(targetUnitId);
    CWeapon* weapon = attack->weapon;
    if (!attacker || !target || !weapon)
        return;
    const CWeaponInfo& def = weapon->definition;
    VDR_KEYWORD_HIT(g_weaponKindWords, def.kind);
    // Set before the outcome is known: a miss reveals both units as well.
    attacker->placement.revealed = 1;
    target->placement.revealed = 1;
    CMapWeaponHit hit;
    hit.unit = target;
    // Tested first, so a STATUS weapon needs no roll and is not stopped by the two skills below.
    if (def.kind == weapon_kind::STATUS) {
        hit.hit = 1;
        hit.damage = 0;
    } else if (UnitHasSkill(target, skill::FIELD_IGNORE)) {
        hit.hit = 0;
    } else if (UnitHasSkill(target, skill::SELDANE) && UnitCanTarget(target, skill::SELDANE, 0)) {
        // The skill's cost goes into the hit record even though the hit itself fails.
        hit.skillEn = ClampInt(static_cast<i64>(hit.skillEn) + SkillCost(skill::SELDANE));
        hit.hit = 0;
    } else {
        // Read before the rolls; only a THROW adds anything to the shape's distance.
        const int shapeDistance = MeasureMapWeaponHit(*weapon, target->placement.cell, *world).distance;
        const int rate = MapWeaponHitRate(attacker, *weapon, target, world);
        bool hits = RollPercent(rate);
        // The order of the tests matters: avoid skills are tried only after a successful roll, so
        // a plain miss never uses them. At rate 199 they still get their chance, at 200 they do
        // not.
        if (hits && rate < 200 && TryAvoidSkills(target, &hit, 0, world, attacker, attack))
            hits = false;
        hit.hit = hits ? 1 : 0;
        if (hits) {
            // A THROW deals damage as if from its core minimum range wherever in the blast the
            // target stands; the steps from the centre count for the hit rate only.
            const int damageDistance =
                def.fieldShape == map_weapon_shape::THROW ? def.coreRangeMin : shapeDistance;
            CalcMapWeaponDamage(attack, &hit, damageDistance, world);
        }
        ClearFlag(target, Flag::kFlagAvoid);
    }
    // Misses are appended too, so the record lists each resolved target.
    attack->targets.push_back(std::move(hit));
}

void CalcMapWeaponDamage(CMapWeaponRecord* attack, CMapWeaponHit* hit, int distance, CSlgWorld* world)
{
    CMapUnit* attacker = attack->attacker;
    CMapUnit* target = hit->unit;
    CWeapon* weapon = attack->weapon;
    // The flag is used up by this hit. The early return skips the critical roll, the reduction
    // skills and the destruction check.
    if (HasFlag(target, Flag::kFlagTough)) {
        ClearFlag(target, Flag::kFlagTough);
        hit->damage = 10;
        return;
    }
    i64 damage = CalcDamage(attacker, *weapon, target, nullptr, round_kind::kAttack, world, distance);
    const bool critical = RollPercent(CalcCriticalRate(attacker, *weapon, target, world));
    hit->critical = critical ? 1 : 0;
    if (critical)
        damage = damage * 125 / 100;
    // The critical factor is applied in 64 bits and truncates before this clamp: 101 becomes 12625
    // / 100 = 126.
    int dmg = ClampInt(damage);
    int reduced = 0;
    // Under the direct flag no reduction skill is asked, so reduced stays 0 and the minimum of 10
    // below applies.
    if (!HasFlag(attacker, Flag::kFlagDirect))
        reduced = ApplyDamageReduceSkills(&dmg, target, hit, 0, WeaponAttr(weapon->definition.m),
                                          WeaponAttr(weapon->definition.t), world, false);
    // A result of 7 is raised to 10 when no skill reduced it, and drops to 0 when one did.
    if (dmg < 10)
        dmg = reduced != 0 ? 0 : 10;
    const int hp = target->status.GetHp();
    if (dmg >= hp) {
        // A survivor keeps 10 HP; one with 10 or less left is not healed by the hit.
        const int spare = std::max(0, hp - 10);
        // The first rescue that applies wins, so a later skill is not charged when an earlier one
        // already saved the target. The skill checks receive hit->skillEn, which holds what this
        // hit has already cost. With 250 HP the first two leave a damage of 240; SCAPEGOAT takes
        // it to 0.
        if (HasFlag(attacker, Flag::kFlagEasyOn) && attacker->status.GetSkill() >= target->status.GetSkill()) {
            dmg = spare;
        } else if (UnitHasSkill(target, skill::BATTLEFOLLOW) &&
                   UnitRollTrigger(target, attacker, skill::BATTLEFOLLOW, hit->skillEn)) {
            dmg = spare;
            Record(hit, skill::BATTLEFOLLOW);
        } else if (UnitHasSkill(target, skill::SCAPEGOAT) && UnitCanActivate(target, skill::SCAPEGOAT, hit->skillEn)) {
            dmg = 0;
            Record(hit, skill::SCAPEGOAT);
        } else {
            hit->destroyed = 1;
        }
    }
    hit->damage = dmg;
}

void MarkThrowBlast(CSlgWorld* world, int centreCell, int radius, int attackerCell, int heightReach)
{
    // Cleared before the checks, so an invalid centre or radius leaves no marks at all.
    world->ClearRouteMarks();
    const CGridCell* attackerAt = world->GetCell(attackerCell);
    const CGridCell* centre = world->GetCell(centreCell);
    if (!centre || radius < 0)
        return;
    // Without an attacker cell the centre's height is the base. The 64-bit type keeps the height
    // subtraction below from overflowing.
    const i64 baseHeight = attackerAt ? attackerAt->terrain.height : centre->terrain.height;
    // Breadth first: every cell gets its fewest steps from the centre.
    CellWalkRules rules;
    // Each step costs 1, so the cost limit is the radius in steps.
    rules.maxCost = radius;
    rules.breadthFirst = true;
    WalkCells(
        world->CellCount(), {{centreCell}}, rules, CellLinksOf(*world),
        [&](int, int, int to, std::int64_t) -> std::int64_t { return world->GetCell(to) ? 1 : -1; },
        [&](int ci, std::int64_t steps, int) {
            CGridCell* cell = world->GetCell(ci);
            const int n = static_cast<int>(steps);
            // A cell that fails this test is left unmarked, but the walk goes on through it: with
            // radius 2, a cell behind one that is too high can still be marked at 2 steps.
            if (ci != attackerCell && std::llabs(cell->terrain.height - baseHeight) <= heightReach && cell->takesMarks) {
                if (cell->marks.routeCost < 0 || cell->marks.routeCost > n)
                    cell->marks.routeCost = n;
                world->markedCells.insert(ci);
            }
            return CellVisit::kGoOn;
        });
}

} // namespace VDR
