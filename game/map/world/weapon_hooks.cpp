/*
 * Decides whether a weapon can be used and on whom, and applies its cost and its hits, mostly
 * choosing by the weapon's dynamic type. WeaponCanUse joins the condition test and the range test;
 * when no distance is given, the latter searches the world's range buckets, so its answer is only
 * as current as they are. For a collaboration weapon the condition test also leaves a report in
 * the world's collabImpossible, which CollabReport::Pop reads and clears.
 */
#include "game/map/world/weapon_hooks.h"

#include <algorithm>
#include <set>

#include "game/data/ability_effect.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/data/weapon_training.h"
#include "game/map/world/weapon_modifiers.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

bool IsSupportWeapon(const CWeapon& w)
{
    return dynamic_cast<const CCureWeapon*>(&w) || dynamic_cast<const CRefillWeapon*>(&w);
}

// The unit's cell, its four neighbours and the cells across from them.
std::set<int> CellsAround(CSlgWorld* world, int cellIndex)
{
    std::set<int> out;
    const CGridCell* cell = world->GetCell(cellIndex);
    if (!cell)
        return out;
    out.insert(cellIndex);
    for (int s = 0; s < 4; ++s) {
        const CGridCell* nb = world->GetCell(cell->terrain.links[s]);
        if (!nb)
            continue;
        out.insert(nb->index);
        // One slot further on from the neighbour is the diagonal: top then left, and from right
        // (3) back to top (0). Four passes give at most nine cells with the centre. Each diagonal
        // is sought through one neighbour only, so it is left out when that neighbour is missing.
        if (const CGridCell* across = world->GetCell(nb->terrain.links[(s + 1) % 4]))
            out.insert(across->index);
    }
    return out;
}

bool BaseCondition(CWeapon& weapon, CMapUnit* unit, bool afterMove, CSlgWorld* world)
{
    return CheckWeaponCondition(weapon, unit->status, afterMove, unit->side, world->PhaseSide());
}

} // namespace

void CollabReport::Push(CSlgWorld& world) const { world.collabImpossible = impossible; }

CollabReport CollabReport::Pop(CSlgWorld& world, const CWeapon& weapon)
{
    if (!dynamic_cast<const CCollabWeapon*>(&weapon))
        return {};
    // A missing report reads as not impossible. Clearing it keeps an old answer from being taken
    // for that of the next collaboration weapon.
    const bool impossible = world.collabImpossible.value_or(false);
    world.collabImpossible.reset();
    return {impossible};
}

bool WeaponCheckCondition(CWeapon& weapon, CMapUnit* unit, bool afterMove, CSlgWorld* world)
{
    auto* collab = dynamic_cast<CCollabWeapon*>(&weapon);
    if (!collab)
        return BaseCondition(weapon, unit, afterMove, world);
    // A collaboration needs the phase of the unit's own side and at least as many partner ids as
    // the definition lists.
    if (world->PhaseSide() != unit->side ||
        collab->partners.size() < weapon.definition.partners.size()) {
        CollabReport{true}.Push(*world);
        return false;
    }
    const std::set<int> around = CellsAround(world, unit->placement.cell);
    bool all = true;
    for (std::int32_t id : collab->partners) {
        CMapUnit* partner = world->FindUnit(id);
        if (!partner || !around.count(partner->placement.cell)) {
            CollabReport{true}.Push(*world);
            return false;
        }
        // The condition is asked of each partner's own status; unit itself is tested only if its
        // id is among the partners. A failure does not end the loop, because a later partner who
        // is out of place must still turn the report to impossible.
        all = BaseCondition(weapon, partner, afterMove, world) && all;
    }
    // The report says false even when all is false: the partners are in place and only a weapon
    // condition fails.
    CollabReport{false}.Push(*world);
    return all;
}

bool WeaponCheckRange(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world, int distance1, int distance2,
                      int heightDifference)
{
    const CWeaponInfo& d = weapon.definition;
    const int reach = weapon.GetHeightReach(true);
    if (IsSupportWeapon(weapon)) {
        // A given distance narrows the search to one bucket, so 3 reads rangeBuckets[2]; a
        // negative one spans the weapon's whole range. Distance 0 finds nothing, since from is
        // raised to 1 while to stays 0.
        std::int64_t from = distance1 >= 0 ? distance1 : d.allRangeMin;
        std::int64_t to = distance1 >= 0 ? distance1 : weapon.GetMaxRange();
        from = std::max<std::int64_t>(from, 1);
        to = std::min<std::int64_t>(to, world->RangeBucketCount());
        for (std::int64_t i = from; i <= to; ++i) {
            for (const RangeEntry& e : world->rangeBuckets[static_cast<size_t>(i - 1)]) {
                CMapUnit* target = world->FindUnit(e.unitId);
                const CGridCell* cell = world->GetCell(e.cell);
                if (!target || !cell)
                    continue;
                const int need = heightDifference > 0 ? heightDifference : cell->terrain.height;
                if (reach >= need && WeaponIsValidTarget(weapon, unit, target, world))
                    return true;
            }
        }
        return false;
    }
    // A negative height difference means none was given; the bucket search below then gets reach
    // to judge heights by.
    if (heightDifference >= 0 && reach < heightDifference)
        return false;
    // Both distances have to lie within the range: with 1 to 3, the pair 2 and 4 fails.
    if (distance1 >= 0) {
        const int low = d.allRangeMin;
        const int high = weapon.GetMaxRange();
        return distance1 >= low && distance1 <= high && distance2 >= low && distance2 <= high;
    }
    std::int64_t from = d.allRangeMin;
    std::int64_t to = weapon.GetMaxRange();
    if (d.f && d.fieldShape == map_weapon_shape::LINE)
        from = 1;
    // A throw is searched beyond the weapon's own range by the size of its field: a maximum of 4
    // and a size of 2 search up to distance 6.
    if (d.f && d.fieldShape == map_weapon_shape::THROW)
        to += d.fieldSize;
    // Buckets that do not exist hold nothing.
    from = std::max<std::int64_t>(from, 1);
    to = std::min<std::int64_t>(to, world->RangeBucketCount());
    const bool friendly = d.kind == weapon_kind::STATUS || d.kind == weapon_kind::CURE || d.kind == weapon_kind::REFILL;
    for (std::int64_t i = from; i <= to; ++i) {
        if (world->TestRangeBucket(i - 1, unit->side, friendly, reach, d.f, d.fieldFriend))
            return true;
    }
    return false;
}

bool WeaponCanUse(CWeapon& weapon, CMapUnit* unit, bool afterMove, CSlgWorld* world, int distance1, int distance2,
                  int heightDifference)
{
    // A collaboration weapon leaves its report even when the range test then fails, so a caller
    // that only asks has to pop it.
    return WeaponCheckCondition(weapon, unit, afterMove, world) &&
           WeaponCheckRange(weapon, unit, world, distance1, distance2, heightDifference);
}

bool WeaponIsValidTarget(CWeapon& weapon, const CMapUnit* user, CMapUnit* target, CSlgWorld* world)
{
    if (!target || !target->IsActive())
        return false;
    // Only sides are compared, so the user itself can be a target of its own status, cure or
    // refill weapon.
    if (dynamic_cast<CStatusWeapon*>(&weapon))
        return target->side == user->side;
    if (IsSupportWeapon(weapon))
        return target->side == user->side && WeaponNeedsSupport(weapon, target, world);
    return target->side != user->side;
}

bool WeaponNeedsSupport(const CWeapon& weapon, CMapUnit* target, CSlgWorld* world)
{
    if (dynamic_cast<const CCureWeapon*>(&weapon))
        return CureNeedsSupport(target->status);
    if (!dynamic_cast<const CRefillWeapon*>(&weapon))
        return false;
    if (target->status.used[CBattleValues::kEn] > 0)
        return true;
    for (std::int32_t wid : target->status.weaponIds) {
        const CWeapon* w = world->FindWeapon(wid);
        // One missing shot is enough: 5 of 6 makes the unit worth refilling even at full EN. Ids
        // the world does not find are passed over.
        if (w && w->currentAmmo != w->definition.ammunition)
            return true;
    }
    return false;
}

// Only the collaboration branch looks at world, and a null one hands it a null character database.
void WeaponConsume(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world)
{
    if (auto* collab = dynamic_cast<CCollabWeapon*>(&weapon)) {
        ConsumeCollabWeapon(*collab, unit, world, world ? world->databases.characters : nullptr);
        return;
    }
    ConsumeWeapon(&weapon, &unit->status);
}

void WeaponApplyHit(const CWeapon& weapon, CMapUnit* target)
{
    if (dynamic_cast<const CCondWeapon*>(&weapon))
        ApplyConditionHit(weapon.definition, &target->status);
    else if (dynamic_cast<const CStatusWeapon*>(&weapon))
        ApplyStatusHit(weapon.definition, &target->status);
}

// Stops at the first usable weapon, so markShape is not called for those after it. Cure and refill
// weapons do not count.
bool HasUsableWeapon(CMapUnit* unit, CSlgWorld* world, bool afterMove, const std::function<void(CWeapon&)>& markShape)
{
    for (std::int32_t wid : unit->status.weaponIds) {
        CWeapon* w = world->FindWeapon(wid);
        if (!w || w->definition.kind == weapon_kind::CURE || w->definition.kind == weapon_kind::REFILL)
            continue;
        // The marking comes before the range test, so that what it leaves is in place while the
        // buckets are searched.
        if (w->definition.f && markShape)
            markShape(*w);
        // A question only: the collaboration's report for the ring is taken back.
        const bool usable = WeaponCanUse(*w, unit, afterMove, world, -1, -1, -1);
        CollabReport::Pop(*world, *w);
        if (usable)
            return true;
    }
    return false;
}

// Without a world the instances cannot be looked up, and the answer is false.
bool UnitAmmunitionMissing(const CMapUnit& unit, CSlgWorld* world)
{
    if (!world)
        return false;
    for (std::int32_t wid : unit.status.weaponIds) {
        const CWeapon* w = world->FindWeapon(wid);
        if (w && w->currentAmmo != w->definition.ammunition)
            return true;
    }
    return false;
}

} // namespace VDR
