/*
 * Works out the range bonuses of a unit's weapons and marks the cells a map weapon's shape covers.
 * Bonuses are rebuilt from the unit's present status and stored on each weapon. Marking starts at
 * MarkWeaponRange, which sends LINE weapons to four straight bands and other shapes to a bounded
 * walk. Both paths write the cell's marks and the world's shape entries, which are filed under
 * distance minus one.
 */
#include "game/map/rules/weapon_ranges.h"

#include <algorithm>
#include <climits>

#include "game/data/spirit_effects.h"
#include "game/data/status_rules.h"
#include "game/map/rules/reach.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {
// Sits beside the line directions 0 to 3 in shapeDirA and shapeDirB, to say that a walk and not a
// line reached the cell.
constexpr int kDiamond = 4;

std::int64_t CapToCells(const CSlgWorld& world, std::int64_t v)
{
    // Bounds the loops by the map's size however large a range is, which also keeps distances
    // small enough for the later cast to int. On a map of 400 cells, a range of 5000 becomes 800.
    const std::int64_t cap = 2 * static_cast<std::int64_t>(world.CellCount());
    return std::min(v, cap);
}
} // namespace

// The result is a snapshot: a later change to the SNIPE flag, the MAGICIAN level or the pinch flag
// shows only after another call. The record is cleared first so that a bonus that no longer
// applies does not linger.
void RefreshRangeBonus(CMapUnit* unit, const CWeapon& weapon, CSlgWorld* world, WeaponRangeBonus* record)
{
    *record = WeaponRangeBonus{};
    CMapUnitStatus& s = unit->status;
    const CWeaponInfo& def = weapon.definition;
    if (s.effectFlags[CMapUnitStatus::kFlagSnipe] && def.coreRangeMin != def.coreRangeMax && !def.f &&
        def.kind != weapon_kind::STATUS)
        CSpiritSnipe::AddRange(record);
    if (WeaponAttr(def.m)) {
        const int level = s.GetSkillLevel(skill::MAGICIAN);
        if (level > 0)
            CSkillSpecter::AddLevelValue(&record->range, skill::MAGICIAN, level);
    }
    const SkillUnitView view = MakeSkillUnitView(s, unit->placement.pinch != 0, unit->side == unit_side::kPlayer);
    // Holding the skill is not enough; it must also be able to activate now. The 0 means that no
    // EN is committed yet.
    record->waiver = (s.HasSkill(skill::FLY) && SkillCanActivate(skill::FLY, view, 0)) ||
                     (s.HasSkill(skill::FLOAT) && SkillCanActivate(skill::FLOAT, view, 0));
    (void)world;
}

void RefreshRangeBonuses(CMapUnit* unit, CSlgWorld* world)
{
    for (std::int32_t wid : unit->status.weaponIds) {
        if (CWeapon* w = world->FindWeapon(wid))
            RefreshRangeBonus(unit, *w, world, &w->rangeBonus);
    }
}

void CWeaponReachCalc::MarkWeaponRange(int cell)
{
    if (!mapWeapon)
        return;
    if (mapWeapon->definition.fieldShape == map_weapon_shape::LINE) {
        MarkFourLines(cell);
        return;
    }
    // A thrown field can land at full range and spread from there, so its size extends the walk:
    // range 3 with field size 2 marks up to distance 5.
    const std::int64_t throwSize =
        mapWeapon->definition.fieldShape == map_weapon_shape::THROW ? mapWeapon->definition.fieldSize : 0;
    WalkShape(cell, mapWeapon->GetMaxRange() + throwSize);
}

int CWeaponReachCalc::TestShapeCell(const CGridCell* cell) const
{
    if (!cell)
        return kReachBlocked;
    const int reach = mapWeapon ? mapWeapon->GetHeightReach(true) : 0;
    // A cell beyond the height reach gets a different answer from a missing one: it is passed
    // over, not blocked.
    return HeightDistance(cell->terrain.height, originHeight) > reach ? kReachPassOver : kReachFree;
}

void CWeaponReachCalc::RecordShape(CGridCell* cell, int d)
{
    if (!cell || !cell->takesMarks)
        return;
    CCellMarks& ov = cell->marks;
    // A negative distance means not marked yet. An equal or shorter one wins, so a repeated walk
    // changes nothing.
    if (ov.shapeDistance >= 0 && ov.shapeDistance <= d)
        return;
    // The old entry must go before the distance is overwritten, as it is found by that distance. A
    // cell going from 3 to 2 leaves entry 2 and joins entry 1.
    if (ov.shapeDistance > 0)
        world->RemoveShapeEntry(ov.shapeDistance - 1, cell->index);
    ov.shapeDistance = d;
    // -2 marks a free direction slot. Once both are taken, a further direction is dropped.
    if (ov.shapeDirA == -2)
        ov.shapeDirA = kDiamond;
    else if (ov.shapeDirB == -2)
        ov.shapeDirB = kDiamond;
    ov.heightDiff = HeightDistance(originHeight, cell->terrain.height);
    world->AddShapeEntry(d - 1, cell->unitId, cell->index);
}

void CWeaponReachCalc::WalkShape(int cell, std::int64_t max)
{
    const ReachedCells reached =
        BoundedWalk(*world, cell, max, [this](int c) { return TestShapeCell(world->GetCell(c)); }, false);
    // Each cell once, at its smallest distance, in ascending index.
    for (const ReachedCell& r : reached)
        RecordShape(world->GetCell(r.cell), r.cost);
}

void CWeaponReachCalc::MarkFourLines(int cell)
{
    CGridCell* c = world->GetCell(cell);
    if (!c || !mapWeapon)
        return;
    // For LINE weapons allRangeMin serves as the width of the band, not as a nearest distance.
    for (int s = 0; s < 4; ++s)
        MarkBand(cell, s, mapWeapon->definition.allRangeMin, mapWeapon->GetMaxRange());
}

void CWeaponReachCalc::MarkBand(int cell, int slot, std::int64_t width, std::int64_t max)
{
    CGridCell* c = world->GetCell(cell);
    if (!c)
        return;
    width = CapToCells(*world, width);
    // Lines on each side of the centre one. Width 5 gives 2, so five lines; width 4 gives 1, so
    // three; width 0 gives 0, since the division truncates, and the centre line remains.
    const std::int64_t h = (width - 1) / 2;
    MarkLine(c, slot, max, 1);
    for (std::int64_t k = 1; k <= h; ++k) {
        // A side line starts at k + 1 because its first cell lies k steps across and one ahead.
        // With max 5 and k 1 it runs from 2 to 5, four cells, so the band narrows away from the
        // centre.
        if (CGridCell* side = StepAcross(c, slot, -k))
            MarkLine(side, slot, max, k + 1);
    }
    for (std::int64_t k = 1; k <= h; ++k) {
        if (CGridCell* side = StepAcross(c, slot, k))
            MarkLine(side, slot, max, k + 1);
    }
}

CGridCell* CWeaponReachCalc::StepAcross(CGridCell* cell, int slot, std::int64_t n) const
{
    // Links one index apart are taken as perpendicular, so slot 3 steps across through link 0, or
    // through link 2 when n is negative. Leaving the map ends in null.
    int across = (slot + 1) % 4;
    if (n < 0) {
        across = (slot + 3) % 4;
        n = -n;
    }
    for (std::int64_t i = 0; i < n && cell; ++i)
        cell = world->GetCell(cell->terrain.links[across]);
    return cell;
}

void CWeaponReachCalc::MarkLine(CGridCell* cell, int slot, std::int64_t max, std::int64_t d)
{
    max = CapToCells(*world, max);
    const int reach = mapWeapon ? mapWeapon->GetHeightReach(true) : 0;
    for (; d <= max; ++d) {
        cell = world->GetCell(cell->terrain.links[slot & 3]);
        if (!cell)
            return;
        // An unsuitable cell is skipped but still uses up a step, so the line goes on behind it.
        // Only a missing link ends the line.
        if (!cell->takesMarks || HeightDistance(cell->terrain.height, originHeight) > reach)
            continue;
        CCellMarks& ov = cell->marks;
        ov.heightDiff = HeightDistance(originHeight, cell->terrain.height);
        if (ov.shapeDirA == -2)
            ov.shapeDirA = slot;
        else if (ov.shapeDirB == -2)
            ov.shapeDirB = slot;
        const int dist = static_cast<int>(d);
        if (ov.shapeDistance < 0 || ov.shapeDistance > dist) {
            if (ov.shapeDistance > 0)
                world->RemoveShapeEntry(ov.shapeDistance - 1, cell->index);
            ov.shapeDistance = dist;
        }
        world->AddShapeEntry(dist - 1, cell->unitId, cell->index);
    }
}

} // namespace VDR
