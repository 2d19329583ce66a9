// The world's work over the map view's cells: the lookups of a cell and of its screen
// position, the unit pictures the cells carry, the grid graphics handed to the cells' overlays,
// and the range buckets, whose marks the range computations keep on the overlays.
#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/map/map_view.h"
#include "game/map/unit_sprite.h"
#include "game/map/world.h"

namespace VDR {

// --- grid graphics ---

void CSlgWorld::LoadGridGraphics(CGuiDef& definitions)
{
    // The position in this list is the index of the graphic in gridGraphics and in the view's
    // overlay settings, so the order must match what the overlays expect under each index.
    static const char* const kNames[kGridGraphicCount] = {"SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G", "SQU_RED_G",
                                                          "SQU_YELLOW_G"};
    for (int i = 0; i < kGridGraphicCount; ++i) {
        // The created object is held by a smart pointer until its type is known, so an object of
        // another type is deleted at the end of the pass.
        std::unique_ptr<CGuiObject> made(definitions.CreateObject(kNames[i]));
        auto* graphic = dynamic_cast<CGraphicObject*>(made.get());
        if (graphic)
            made.release();
        else
            orvascoEngine::CErrorLog::Instance().Out("map: no graphic \"%s\" for the cell overlays", kNames[i]);
        // A failed load stores null, which also drops a graphic left from an earlier load. The
        // view's pointer is replaced straight afterwards, since it would otherwise still refer to
        // the dropped one.
        gridGraphics[i].reset(graphic);
        if (map)
            map->overlaySettings.graphics[i] = graphic;
    }
}

// Only slots that still point to this world's graphics are cleared; a slot since given another
// graphic is left alone. The graphics themselves stay in gridGraphics, so this has to run before
// they are destroyed.
void CSlgWorld::ReleaseGridGraphics()
{
    // The overlays must not draw from graphics that are gone (the view may outlive the world).
    if (map)
        for (int i = 0; i < kGridGraphicCount; ++i)
            if (map->overlaySettings.graphics[i] == gridGraphics[i].get())
                map->overlaySettings.graphics[i] = nullptr;
}

// --- cells ---

CMapCell* CSlgWorld::GetCell(int index) const
{
    // Every cell lookup below goes through this null check, so without a map the range and mark
    // methods find no cells instead of failing.
    return map ? map->GetCell(index) : nullptr;
}

CMapCell* CSlgWorld::GetCursorCell()
{
    return GetCell(CursorCell(*this));
}

// Each mode picks a unit, a cell or the pointer and turns it into a screen point. Positions from
// the map are first read into locals, so x and y stay untouched when such a lookup fails.
bool CSlgWorld::GetTargetScreenPos(int mode, int* x, int* y) const
{
    // A const method cannot use the map's operator[], which would insert the key; a variable not
    // yet set reads as 0 here and stays unset.
    auto var = [this](int key) {
        auto it = variables.find(key);
        return it == variables.end() ? 0 : it->second;
    };
    // The pointer is handled before the map is checked, so this mode needs only the input.
    if (mode == 2) {
        if (!input)
            return false;
        input->GetPointerPos(x, y);
        return true;
    }
    if (!map)
        return false;
    int cx = 0, cy = 0;
    if (mode == 3 || mode == 4) {
        const CMapUnit* u = FindUnit(var(mode == 3 ? world_var::kActingUnit : world_var::kTargetUnit));
        // The point lies 32 right of the cell's position and is raised by half the sprite's
        // height: a cell at 100, 200 and a half height of 40 give 132, 176.
        if (!u || !map->GetCellPos(u->placement.cell, &cx, &cy, true))
            return false;
        *x = cx + 32;
        *y = cy + 16 - MapSpriteHalfHeight(*u);
        return true;
    }
    int cell = -1;
    if (mode == 1) {
        const CMapUnit* u = FindUnit(var(world_var::kTargetUnit));
        // Without a target unit the cell stays -1; this mode does not fall back to the cursor.
        cell = u ? u->placement.cell : -1;
    } else {
        const CMapUnit* u = FindUnit(var(world_var::kActingUnit));
        // An acting unit with a negative cell is treated like a missing one, and the cursor cell
        // is used instead.
        cell = u && u->placement.cell >= 0 ? u->placement.cell : var(world_var::kCursorCell);
    }
    // No sprite height enters here: a cell at 100, 200 gives 132, 214.
    if (!map->GetCellPos(cell, &cx, &cy, true))
        return false;
    *x = cx + 32;
    *y = cy + 14;
    return true;
}

// The picture is removed only if it belongs to this unit, so a unit that has since taken the cell
// keeps its own.
void CSlgWorld::ClearUnitPicture(int id, int cellIndex)
{
    if (CMapCell* cell = GetCell(cellIndex);
        cell && UnitIdOfLayerObject(cell->FindChild(CMapCell::kUnitLayer)) == id)
        cell->ClearUnit();
}

// --- range buckets ---

void CSlgWorld::SizeRangeBuckets(std::int64_t n)
{
    // Ranges come from files: a walk never gets further than twice the cell count.
    const std::int64_t cap = 2 * static_cast<std::int64_t>(map ? map->CellCount() : 0);
    // Without a map the cap is 0 and any n yields no buckets; with 50 cells, n = 120 is cut to
    // 100.
    n = std::clamp<std::int64_t>(n, 0, cap);
    rangeBuckets.resize(static_cast<size_t>(n));
}

// Cells are found through the entries, so a cell whose entries were all removed earlier is not
// reset here. Clearing the buckets first would lose track of the rest.
void CSlgWorld::ResetRangeMarks()
{
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            if (CMapCell* c = GetCell(e.cell); c && c->overlay)
                c->overlay->ResetRange();
        }
    }
    rangeBuckets.clear();
    // clear alone keeps the outer vector's capacity; this asks for that memory back too.
    rangeBuckets.shrink_to_fit();
}

namespace {
// Shared by both remove methods, with shape choosing the kind of entry. The order of the entries
// left is kept, which matters because UnitIdInRange returns the first match.
void RemoveEntry(std::vector<std::vector<RangeEntry>>& buckets, int k, int cell, bool shape)
{
    if (k < 0 || k >= static_cast<int>(buckets.size()))
        return;
    auto& b = buckets[static_cast<size_t>(k)];
    auto it = std::find_if(b.begin(), b.end(), [&](const RangeEntry& e) {
        return e.cell == cell && (shape ? e.shape : e.reach);
    });
    if (it != b.end())
        b.erase(it);
}
} // namespace

void CSlgWorld::RemoveReachEntry(int k, int cell)
{
    RemoveEntry(rangeBuckets, k, cell, false);
}

void CSlgWorld::RemoveShapeEntry(int k, int cell)
{
    RemoveEntry(rangeBuckets, k, cell, true);
}

// The caller passes a bucket index, one less than the distance: a cell at cost 1 belongs in bucket
// 0. The cell's overlay is not touched, so its cost must be set separately for lookups to find the
// entry.
void CSlgWorld::AddReachEntry(int k, int unitId, int cell)
{
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, true, false});
}

// The entry carries only the shape flag, so a cell both reachable and in the shape needs an entry
// of each kind.
void CSlgWorld::AddShapeEntry(int k, int unitId, int cell)
{
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, false, true});
}

int CSlgWorld::UnitIdInRange(const CMapCell* cell, bool shape) const
{
    if (!cell || !cell->overlay)
        return -1;
    // Reach entries are filed by cost and shape entries by shapeDistance, so one cell may lead to
    // two different buckets.
    const int d = shape ? cell->overlay->shapeDistance : cell->overlay->cost;
    // With 4 buckets the distances 1 to 4 are valid, and 4 reads bucket 3.
    if (d <= 0 || d > RangeBucketCount())
        return -1;
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(d - 1)]) {
        if (e.cell == cell->index && (shape ? e.shape : e.reach))
            return e.unitId;
    }
    return -1;
}

// Looks through buckets 0 to n for a unit of another side on a cell whose height difference is at
// most reach; a negative n finds nothing.
bool CSlgWorld::HasFoeInReach(std::int64_t n, int reach, int side) const
{
    const std::int64_t last = std::min<std::int64_t>(n, RangeBucketCount() - 1);
    for (std::int64_t k = 0; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            if (u && c && c->overlay && u->side != side && c->overlay->heightDiff <= reach)
                return true;
        }
    }
    return false;
}

bool CSlgWorld::TestRangeBucket(std::int64_t n, int side, bool sameSide, int reach, bool shape, bool sideTest) const
{
    if (n < 0 || n >= RangeBucketCount())
        return false;
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(n)]) {
        const CMapUnit* u = FindUnit(e.unitId);
        const CMapCell* c = GetCell(e.cell);
        // Entries can outlast the unit they name, so an id that no longer resolves is skipped, as
        // is a cell without an overlay.
        if (!u || !c || !c->overlay || !u->IsActive() || c->overlay->heightDiff > reach)
            continue;
        // The distance mark must be above 0 as well as the flag set, so an entry whose cell has
        // since been cleared does not count.
        if (shape ? !(e.shape && c->overlay->shapeDistance > 0) : !(e.reach && c->overlay->cost > 0))
            continue;
        // For a shape test without sideTest, both side and sameSide are ignored and any active
        // unit will do.
        if ((!shape || sideTest) && ((u->side == side) != sameSide))
            continue;
        return true;
    }
    return false;
}

namespace {
// Calls visit(unit, overlay) for each active unit on a cell of a map weapon's shape in the
// buckets from..to (counted from 1, clamped to the buckets there are); true as soon as visit is.
template <typename Visit>
bool VisitShapeEntries(const CSlgWorld& world, std::int64_t from, std::int64_t to, Visit visit)
{
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    // With 3 buckets, a to of 10 ends at bucket 2; a to of 0 gives -1 and visits nothing.
    const std::int64_t last = std::min<std::int64_t>(to - 1, world.RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : world.rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = world.FindUnit(e.unitId);
            const CMapCell* c = world.GetCell(e.cell);
            if (e.shape && u && c && c->overlay && u->IsActive() && visit(*u, *c->overlay))
                return true;
        }
    }
    return false;
}
} // namespace

bool CSlgWorld::HasUnitInDirection(int dir, std::int64_t from, std::int64_t to, int side) const
{
    return VisitShapeEntries(*this, from, to, [&](const CMapUnit& u, const CRangeOverlayCell& overlay) {
        // Either of the cell's two direction marks may match, and a negative side accepts units of
        // any side.
        return (overlay.shapeDirA == dir || overlay.shapeDirB == dir) && (side < 0 || u.side != side);
    });
}

void CSlgWorld::CountUnitsByDirection(std::int64_t from, std::int64_t to, int side, int fixedId, int counts[4],
                                      bool holdsFixed[4]) const
{
    // The arrays belong to the caller and are reset here, so they hold valid results even when no
    // entry is visited.
    for (int d = 0; d < 4; ++d) {
        counts[d] = 0;
        holdsFixed[d] = false;
    }
    VisitShapeEntries(*this, from, to, [&](const CMapUnit& u, const CRangeOverlayCell& overlay) {
        if (side >= 0 && u.side == side)
            return false;
        const int a = overlay.shapeDirA == 4 ? 0 : overlay.shapeDirA;
        const int b = overlay.shapeDirB == 4 ? 0 : overlay.shapeDirB;
        // A unit is counted once per shape entry and matching direction, so one with several
        // entries in the range adds to a count several times.
        for (int d = 0; d < 4; ++d) {
            if (a != d && b != d)
                continue;
            ++counts[d];
            if (u.id == fixedId)
                holdsFixed[d] = true;
        }
        return false;
    });
}

void CSlgWorld::CollectUnitsInReach(int side, bool same, std::vector<std::int32_t>* out) const
{
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            const CMapUnit* u = FindUnit(e.unitId);
            // With same true the units of side are collected, with false all others; the ids come
            // in bucket order, nearest first.
            if (e.reach && u && ((u->side == side) == same))
                out->push_back(e.unitId);
        }
    }
}

bool CSlgWorld::HasUnitOnMarkedCells(int side) const
{
    // The order of the marked cells does not matter because the first match settles the answer.
    // The unit is read from the cell itself, so no range entry is needed.
    for (std::int32_t ci : markedCells.Unordered()) {
        const CMapCell* c = GetCell(ci);
        const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
        if (u && u->IsActive() && (side < 0 || u->side != side))
            return true;
    }
    return false;
}

void CSlgWorld::CollectTargets(int mode, int side, std::int64_t from, std::int64_t to, int dir,
                               std::set<std::int32_t>* out) const
{
    if (mode == 2) {
        auto acting = variables.find(world_var::kActingUnit);
        // An acting unit not yet set reads as id 0, so with a negative side a unit with id 0 would
        // be the one left out.
        const int actingId = acting == variables.end() ? 0 : acting->second;
        for (std::int32_t ci : markedCells.Unordered()) {
            const CMapCell* c = GetCell(ci);
            const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
            if (!u || !u->IsActive())
                continue;
            // The acting unit is left out by id only when side is negative; otherwise its side
            // alone decides.
            if (side < 0 ? u->id != actingId : u->side != side)
                out->insert(u->id);
        }
        return;
    }
    if (mode == 1)
        from = 1;
    // from is raised to 1 and to is cut to the bucket count, so 0..9 over 4 buckets visits buckets
    // 0 to 3. The result is a set, so a unit met on several cells is listed once.
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            if (!e.shape || !u || !c || !c->overlay || !u->IsActive() || u->side == side)
                continue;
            if (c->overlay->shapeDirA == dir || c->overlay->shapeDirB == dir)
                out->insert(u->id);
        }
    }
}

// Resets only the cells listed in markedCells, so it must run before another walk refills that
// set.
void CSlgWorld::ClearRouteMarks()
{
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay)
            c->overlay->routeCost = -1;
    }
    markedCells.clear();
}

// Works like ClearRouteMarks but on routeCost2; both empty the same set, so a single call clears
// only one of the two costs.
void CSlgWorld::ClearRouteMarks2()
{
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay)
            c->overlay->routeCost2 = -1;
    }
    markedCells.clear();
}

// Takes back cost and steps but leaves the range entries in place; ResetRangeMarks is what drops
// those.
void CSlgWorld::ClearMarkedMoves()
{
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay) {
            c->overlay->cost = -1;
            c->overlay->steps = -1;
        }
    }
    markedCells.clear();
}

} // namespace VDR
