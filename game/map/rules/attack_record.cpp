/*
 * Works out one attack before it is fought, then runs the exchange from the finished record.
 * BuildAttackRecord sets the order, because each step reads what earlier ones wrote: geometry, the
 * attacker's hit, the counter weapon and its hit, the supporters, and last the critical rates. The
 * geometry comes from the range marks on the cells, so the attacker's reach must be marked before
 * the record is built. The same helpers also figure single blows and hits.
 */
#include "game/map/rules/attack_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/data/weapon.h"
#include "game/map/world/range_marks.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/rules/reach.h"
#include "game/map/rules/weapon_ranges.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

// The record is read-only here and the exchange ends with the call, so lasting results can only go
// through the world.
void ResolveAttack(const AttackRecord& attack, CSlgWorld* world)
{
    // Every Run sets the exchange anew from the record: nothing carries from one attack over.
    CBattleExchange exchange;
    exchange.Run(attack, world);
}

namespace {

// The geometry from the attacker's reach marks and the counter's route from the defender.
void MeasureWithCounter(AttackRecord* r, CMapUnit& attacker, CMapUnit& defender, CSlgWorld& world)
{
    AttackGeometry g;
    // The return value can be ignored: BuildAttackRecord has already refused a defender's cell
    // without marks.
    MeasureAttack(&g, attacker.placement.cell, defender.placement.cell, world);
    r->distance = g.distance;
    r->secondCount = g.secondCount;
    r->attackerHeight = g.attackerHeight;
    r->defenderHeight = g.defenderHeight;
    // The way back is measured by a flood of its own from the defender, so the counter distance
    // need not equal the attack distance. It is -1 when the attacker's cell is missing or has no
    // marks.
    CRouteCalc route(&world);
    route.Start(&defender);
    const ReachedCells costs = route.Flood();
    const CRangeMarks marks(world);
    r->counterDistance = world.GetCell(attacker.placement.cell) && marks.HasMarks(attacker.placement.cell)
                             ? CostAt(costs, attacker.placement.cell)
                             : -1;
}

void ChooseSupporters(AttackRecord* r, SupportPicker picker, CSlgWorld& world)
{
    // Both units must be set and the geometry filled in by now. A negative chosen index means that
    // no supporter was found.
    CMapUnit* attacker = r->participants[AttackRecord::kAttacker].unit;
    CMapUnit* defender = r->participants[AttackRecord::kDefender].unit;
    const CWeapon* attackerWeapon = world.FindWeapon(r->participants[AttackRecord::kAttacker].weapon);
    r->attackSupport = ChooseAttackSupporter(*attacker, attackerWeapon, r->distance, r->secondCount, r->attackerHeight,
                                             defender->status.GetHp(), world);
    r->defenceSupport = ChooseDefenceSupporter(*defender, attacker, attackerWeapon, world);
    // The defence supporter receives only its unit here; its weapon stays at -1 and no hit is
    // figured for it.
    if (r->defenceSupport.chosen >= 0)
        r->participants[AttackRecord::kDefenceSupporter].unit =
            world.FindUnit(r->defenceSupport.candidates[r->defenceSupport.chosen].unitId);
    if (r->attackSupport.chosen < 0)
        return;
    // A reference into the candidate list, so a weapon picked below is stored there as well as in
    // the participant, and the two agree.
    SupportCandidate& c = r->attackSupport.candidates[r->attackSupport.chosen];
    BattleParticipant& s = r->participants[AttackRecord::kAttackSupporter];
    s.unit = world.FindUnit(c.unitId);
    if (picker == SupportPicker::kPlayerAttacks) {
        // The player's supporter takes its weapon as if its chip had been decided.
        if (s.unit)
            c.weaponId = AttackSupporterWeapon(*s.unit, *r, world);
    }
    s.weapon = c.weaponId;
    FigureAttackHit(r, AttackRecord::kAttackSupporter, world);
}

// Participant i's blow and hit against its opponent.
void FigureHit(AttackRecord* record, int i, CSlgWorld& world, bool asStatusAttack)
{
    BattleParticipant& p = record->participants[i];
    BlowForecast& blow = record->blows[i];
    // Cleared first, so a participant without a unit, weapon or opponent ends with zero rates and
    // not with those of an earlier call.
    blow = BlowForecast{};
    p.hitRate = 0;
    p.hitModifier = 0;
    // The attacker and its supporter both strike the defender over the attack's distance and
    // height. Any other participant strikes the attacker, using the counter distance and the
    // defender's height.
    const bool attackSide = i == AttackRecord::kAttacker || i == AttackRecord::kAttackSupporter;
    CWeapon* weapon = p.weapon >= 0 ? world.FindWeapon(p.weapon) : nullptr;
    CMapUnit* opponent = record->participants[attackSide ? AttackRecord::kDefender : AttackRecord::kAttacker].unit;
    const int distance = attackSide ? record->distance : record->counterDistance;
    const int height = attackSide ? record->attackerHeight : record->defenderHeight;
    // A STATUS attack asks only for the reach figures, because its hit is set outright afterwards.
    if (weapon && p.unit && opponent)
        blow = ForecastBlow(p.unit, *weapon, opponent, distance, height, world, i == AttackRecord::kAttackSupporter,
                            asStatusAttack ? BlowFigures::kReach : BlowFigures::kWithHit);
    // A STATUS attack lands whatever the figures say.
    if (asStatusAttack)
        blow.hit = {100, 0};
    p.hitRate = blow.hit.rate;
    p.hitModifier = blow.hit.modifier;
}

} // namespace

// With figures other than kWithHit the hit stays at its default, so the caller must supply it or
// do without.
BlowForecast ForecastBlow(const CMapUnit* unit, const CWeapon& weapon, const CMapUnit* opponent, int distance,
                          int heightDifference, const CSlgWorld& world, bool supportAttack, BlowFigures figures)
{
    BlowForecast blow;
    // The same test as the damage's halving (CalcDamage), so the choice and the blow agree.
    blow.inCoreRange = weapon.IsInRange2(distance);
    blow.power = weapon.definition.power;
    if (figures == BlowFigures::kWithHit)
        blow.hit = CalcHitChance(unit, weapon, opponent, distance, heightDifference, &world, supportAttack);
    return blow;
}

// Range and height are tested first, then the target, and the weapon's condition last, since only
// that test needs the value stack tidied up after it.
bool CanUseWeaponOn(CWeapon& weapon, CMapUnit* user, bool moved, int distance, int heightDifference,
                    CMapUnit* target, CSlgWorld& world)
{
    // A distance of -1, as a reset overlay holds, is refused whatever the weapon's range.
    if (!user || distance < 0 || distance < weapon.definition.allRangeMin || distance > weapon.GetMaxRange())
        return false;
    // The height is taken as a magnitude: a signed difference such as -2 would be refused even
    // within the weapon's reach.
    if (heightDifference < 0 || heightDifference > weapon.GetHeightReach(true))
        return false;
    if (!WeaponIsValidTarget(weapon, user, target, &world))
        return false;
    // A collaboration weapon's test reports through the value stack: taken off again.
    const bool met = WeaponCheckCondition(weapon, user, moved, &world);
    // The result is held in met so that the report comes off after a failed test as well;
    // returning early would leave it for the next reader of the stack.
    CollabReport::Pop(world, weapon);
    return met;
}

// Returns false and leaves the geometry untouched when the target's cell has no marks.
bool MeasureAttack(AttackGeometry* geometry, int attackerCell, int targetCell, const CSlgWorld& world)
{
    const CRangeMarks marks(world);
    if (!marks.HasMarks(targetCell))
        return false;
    geometry->distance = marks.Distance(targetCell);
    geometry->secondCount = marks.SecondCount(targetCell);
    geometry->attackerHeight = marks.HeightDifference(targetCell);
    const CGridCell* from = world.GetCell(attackerCell);
    const CGridCell* to = world.GetCell(targetCell);
    // The sign tells who stands higher. From height 2 to height 5 with a mark of 3, the attacker's
    // figure becomes -3 and the defender's 3.
    if (from && to && from->terrain.height < to->terrain.height)
        geometry->attackerHeight = -geometry->attackerHeight;
    geometry->defenderHeight = -geometry->attackerHeight;
    return true;
}

// A cell without marks gives distance 0, not a failure, so the caller can't tell the two apart
// from the distance.
AttackGeometry MeasureMapWeaponHit(const CWeapon& weapon, int targetCell, const CSlgWorld& world)
{
    AttackGeometry g;
    g.distance = 0;
    const CRangeMarks marks(world);
    if (!marks.HasMarks(targetCell))
        return g;
    std::int64_t distance = marks.ShapeDistance(targetCell);
    // A THROW weapon also counts the route to where the shape lies: shape distance 2 and route
    // cost 4 give 6. An unset route cost of -1 is skipped, as it would shorten the distance.
    if (weapon.definition.fieldShape == map_weapon_shape::THROW && marks.RouteCost(targetCell) > 0)
        distance += marks.RouteCost(targetCell);
    g.distance = ClampInt(distance);
    // An unset height mark of -1 counts as level ground. Terrain heights are not compared here, so
    // unlike in MeasureAttack the attacker's figure is never negative.
    g.attackerHeight = std::max(0, marks.HeightDifference(targetCell));
    g.defenderHeight = -g.attackerHeight;
    return g;
}

// Returns 0 when the record is built. On 1 the record has been reset and holds no units, so
// whatever it held before is lost in either case.
int BuildAttackRecord(AttackRecord* record, CMapUnit* attacker, int weaponId, CMapUnit* defender,
                      SupportPicker picker, CSlgWorld& world)
{
    *record = AttackRecord{};
    for (BattleParticipant& p : record->participants)
        p = BattleParticipant{nullptr, -1, 0, 0};
    const CWeapon* weapon = world.FindWeapon(weaponId);
    if (!attacker || !defender || !weapon || !world.GetCell(defender->placement.cell) ||
        !CRangeMarks(world).HasMarks(defender->placement.cell))
        return 1;
    MeasureWithCounter(record, *attacker, *defender, world);
    record->statusAttack = weapon->definition.kind == weapon_kind::STATUS;
    BattleParticipant& a = record->participants[AttackRecord::kAttacker];
    BattleParticipant& d = record->participants[AttackRecord::kDefender];
    a.unit = attacker;
    a.weapon = weaponId;
    // The attacker's rate is figured against the defender, who must be in place first.
    d.unit = defender;
    FigureAttackHit(record, AttackRecord::kAttacker, world, record->statusAttack);
    // The route search refreshed only the weapons it counted; the counter may be any of them.
    RefreshRangeBonuses(defender, &world);
    // The weapon choice takes the height as a magnitude, hence the abs. A STATUS attack is never
    // countered.
    d.weapon = record->statusAttack ? reaction::kNone
                                    : defender->ChooseCounterWeapon(record->counterDistance, record->secondCount,
                                                                    std::abs(record->defenderHeight), &world,
                                                                    attacker->status.GetHp(), 0);
    // Must follow the weapon choice, since the hit is figured for the weapon now in the record.
    FigureAttackHit(record, AttackRecord::kDefender, world);
    record->cannotCounter = d.weapon == reaction::kNone;
    if (!record->statusAttack)
        ChooseSupporters(record, picker, world);
    // Needed even after the calls above: a defence supporter may have joined since the rates were
    // last figured, without a hit calculation of its own to refresh them.
    FigureAttackCriticals(record, world);
    return 0;
}

void FigureAttackCriticals(AttackRecord* record, CSlgWorld& world)
{
    FigureCriticalRates(record->participants, &world, record->criticalRates);
}

// One changed hit refreshes the critical rates of the whole record, as they are figured from all
// participants together.
void FigureAttackHit(AttackRecord* record, int i, CSlgWorld& world, bool asStatusAttack)
{
    FigureHit(record, i, world, asStatusAttack);
    FigureAttackCriticals(record, world);
}

// A participant without a weapon shows 0. The stored rate and modifier stay as they are; the
// evasion is applied only to the returned figure.
int ShownAttackHit(const AttackRecord& record, int i)
{
    const BattleParticipant& p = record.participants[i];
    if (p.weapon < 0)
        return 0;
    const int opponent = i == AttackRecord::kAttacker || i == AttackRecord::kAttackSupporter ? AttackRecord::kDefender
                                                                                               : AttackRecord::kAttacker;
    // The exchange lands a STATUS attack before it looks at an evasion, so nothing halves it.
    const bool sureHit = record.statusAttack && i == AttackRecord::kAttacker;
    const bool evaded = !sureHit && record.participants[opponent].weapon == reaction::kEvade;
    return FinalHitRate({p.hitRate, p.hitModifier}, evaded);
}

// Uses the attack's own distance and height, not the counter's, because the supporter strikes the
// same target as the attacker. Without a defender its HP counts as 0.
int AttackSupporterWeapon(CMapUnit& supporter, const AttackRecord& record, CSlgWorld& world)
{
    const CMapUnit* defender = record.participants[AttackRecord::kDefender].unit;
    return supporter.ChooseCounterWeapon(record.distance, record.secondCount, std::abs(record.attackerHeight), &world,
                                         defender ? defender->status.GetHp() : 0, 1);
}

} // namespace VDR
