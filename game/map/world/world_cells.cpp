// The world's work over the map's cells: the cursor cell and the range buckets, whose marks the
// range computations keep on the grid's cells.
#include <algorithm>

#include "engine/core/error_log.h"
#include "game/map/world/world.h"

namespace VDR {

// --- cells ---

CGridCell* CSlgWorld::GetCursorCell()
{
    // An unset cursor variable is created here and reads as 0, so the lookup then returns cell 0
    // rather than null.
    return GetCell(CursorCell());
}

// --- range buckets ---

void CSlgWorld::SizeRangeBuckets(std::int64_t n)
{
    // Ranges come from files: a walk never gets further than twice the cell count.
    const std::int64_t cap = 2 * static_cast<std::int64_t>(CellCount());
    // On a map of 300 cells the cap is 600, so 1000 becomes 600 and -5 becomes 0. Without a grid
    // the cell count is 0 and no buckets are made.
    n = std::clamp<std::int64_t>(n, 0, cap);
    // Entries in the buckets that remain are kept; only added buckets start empty. ResetRangeMarks
    // must come first when a new range is to start from nothing.
    rangeBuckets.resize(static_cast<size_t>(n));
}

// The entries serve as the list of cells to reset, so the marks have to be cleared before the
// buckets are dropped. Afterwards the bucket count is 0, and the add methods ignore their calls
// until SizeRangeBuckets runs again.
void CSlgWorld::ResetRangeMarks()
{
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            if (CGridCell* c = GetCell(e.cell); c && c->takesMarks)
                c->marks.ResetRange();
        }
    }
    rangeBuckets.clear();
    rangeBuckets.shrink_to_fit();
}

namespace {
// Erases the first matching entry only, so a cell added twice to one bucket needs two removals. A
// bucket index out of range or a cell without an entry changes nothing.
void RemoveEntry(std::vector<std::vector<RangeEntry>>& buckets, int k, int cell, bool shape)
{
    if (k < 0 || k >= static_cast<int>(buckets.size()))
        return;
    auto& b = buckets[static_cast<size_t>(k)];
    // One bucket can hold a reach entry and a shape entry for the same cell; the flag makes sure
    // that the wanted kind goes and the other stays.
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

// Bucket k stands for distance k + 1, which is how UnitIdInRange looks entries up. A k outside the
// sized buckets is dropped silently, and duplicates are not checked for.
void CSlgWorld::AddReachEntry(int k, int unitId, int cell)
{
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, true, false});
}

void CSlgWorld::AddShapeEntry(int k, int unitId, int cell)
{
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, false, true});
}

int CSlgWorld::UnitIdInRange(const CGridCell* cell, bool shape) const
{
    if (!cell || !cell->takesMarks)
        return -1;
    // The cell's own mark names the bucket to search: a distance of 3 leads to bucket 2. Zero, the
    // cleared value -1 and distances beyond the last bucket all give -1.
    const int d = shape ? cell->marks.shapeDistance : cell->marks.cost;
    if (d <= 0 || d > RangeBucketCount())
        return -1;
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(d - 1)]) {
        if (e.cell == cell->index && (shape ? e.shape : e.reach))
            return e.unitId;
    }
    return -1;
}

bool CSlgWorld::HasFoeInReach(std::int64_t n, int reach, int side) const
{
    // Here n is a bucket index and is included: with 3 buckets, n = 5 scans 0 to 2. With no
    // buckets last is -1 and the loop does not run.
    const std::int64_t last = std::min<std::int64_t>(n, RangeBucketCount() - 1);
    for (std::int64_t k = 0; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CGridCell* c = GetCell(e.cell);
            // Reach and shape entries both count here, and the unit need not be active;
            // TestRangeBucket is stricter on both points.
            if (u && c && c->takesMarks && u->side != side && c->marks.heightDiff <= reach)
                return true;
        }
    }
    return false;
}

bool CSlgWorld::TestRangeBucket(std::int64_t n, int side, bool sameSide, int reach, bool shape, bool sideTest) const
{
    // Tests the single bucket n, counted from 0, not all buckets up to it as HasFoeInReach does.
    if (n < 0 || n >= RangeBucketCount())
        return false;
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(n)]) {
        const CMapUnit* u = FindUnit(e.unitId);
        const CGridCell* c = GetCell(e.cell);
        if (!u || !c || !c->takesMarks || !u->IsActive() || c->marks.heightDiff > reach)
            continue;
        // The entry's flag and the cell's current mark must agree. After ClearMarkedMoves has set
        // cost to -1, a reach entry still in its bucket no longer counts.
        if (shape ? !(e.shape && c->marks.shapeDistance > 0) : !(e.reach && c->marks.cost > 0))
            continue;
        // Reach tests always compare sides; shape tests do so only when sideTest is set. With side
        // 0 and sameSide false, a unit of side 1 passes and one of side 0 is skipped.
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
    // Distances count from 1 and buckets from 0, so 2..4 visits buckets 1 to 3. A from of 0 or
    // less starts at bucket 0.
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, world.RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : world.rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = world.FindUnit(e.unitId);
            const CGridCell* c = world.GetCell(e.cell);
            // The visitor comes last in the chain, so it runs only for entries that passed every
            // other test and may count without checking them again.
            if (e.shape && u && c && c->takesMarks && u->IsActive() && visit(*u, c->marks))
                return true;
        }
    }
    return false;
}
} // namespace

bool CSlgWorld::HasUnitInDirection(int dir, std::int64_t from, std::int64_t to, int side) const
{
    return VisitShapeEntries(*this, from, to, [&](const CMapUnit& u, const CCellMarks& overlay) {
        // The direction is compared as marked, so a dir of 4 finds the diamond's cells;
        // CountUnitsByDirection folds 4 into 0 instead.
        return (overlay.shapeDirA == dir || overlay.shapeDirB == dir) && (side < 0 || u.side != side);
    });
}

void CSlgWorld::CountUnitsByDirection(std::int64_t from, std::int64_t to, int side, int fixedId, int counts[4],
                                      bool holdsFixed[4]) const
{
    for (int d = 0; d < 4; ++d) {
        counts[d] = 0;
        holdsFixed[d] = false;
    }
    VisitShapeEntries(*this, from, to, [&](const CMapUnit& u, const CCellMarks& overlay) {
        if (side >= 0 && u.side == side)
            return false;
        // A cell marked 1 and 2 adds its unit to both counts. One whose two marks are equal after
        // the folding adds it once, because the loop goes over directions and not over marks.
        const int a = overlay.shapeDirA == 4 ? 0 : overlay.shapeDirA;
        const int b = overlay.shapeDirB == 4 ? 0 : overlay.shapeDirB;
        for (int d = 0; d < 4; ++d) {
            if (a != d && b != d)
                continue;
            ++counts[d];
            if (u.id == fixedId)
                holdsFixed[d] = true;
        }
        // Returning false keeps the walk going; true would end it at the first unit.
        return false;
    });
}

void CSlgWorld::CollectUnitsInReach(int side, bool same, std::vector<std::int32_t>* out) const
{
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            const CMapUnit* u = FindUnit(e.unitId);
            // Neither the active state nor the cell's marks are tested, and ids are appended
            // without clearing out, so a unit with several reach entries appears several times.
            if (e.reach && u && ((u->side == side) == same))
                out->push_back(e.unitId);
        }
    }
}

bool CSlgWorld::HasUnitOnMarkedCells(int side) const
{
    for (std::int32_t ci : markedCells.Unordered()) {
        const CGridCell* c = GetCell(ci);
        const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
        if (u && u->IsActive() && (side < 0 || u->side != side))
            return true;
    }
    return false;
}

void CSlgWorld::CollectTargets(int mode, int side, std::int64_t from, std::int64_t to, int dir,
                               std::set<std::int32_t>* out) const
{
    // Mode 2 takes its targets from the marked cells and ignores from, to and dir; the other modes
    // read the shape entries in direction dir.
    if (mode == 2) {
        const int actingId = ActingUnitId();
        for (std::int32_t ci : markedCells.Unordered()) {
            const CGridCell* c = GetCell(ci);
            const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
            if (!u || !u->IsActive())
                continue;
            // A negative side accepts every active unit but the acting one; otherwise the units of
            // that side are left out.
            if (side < 0 ? u->id != actingId : u->side != side)
                out->insert(u->id);
        }
        return;
    }
    // Mode 1 covers the shape from its first distance up to to, whatever from was passed.
    if (mode == 1)
        from = 1;
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CGridCell* c = GetCell(e.cell);
            if (!e.shape || !u || !c || !c->takesMarks || !u->IsActive() || u->side == side)
                continue;
            if (c->marks.shapeDirA == dir || c->marks.shapeDirB == dir)
                out->insert(u->id);
        }
    }
}

void CSlgWorld::ClearRouteMarks()
{
    // markedCells is the only record here of which cells to reset, so it is emptied after the
    // loop. ClearMarkedMoves empties the same set, so whichever of the two runs first leaves the
    // other nothing to reset.
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CGridCell* c = GetCell(ci); c && c->takesMarks)
            c->marks.routeCost = -1;
    }
    markedCells.clear();
}

void CSlgWorld::ClearMarkedMoves()
{
    // The range buckets keep their entries; with cost back at -1, UnitIdInRange finds no reach
    // entry for these cells.
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CGridCell* c = GetCell(ci); c && c->takesMarks) {
            c->marks.cost = -1;
            c->marks.steps = -1;
        }
    }
    markedCells.clear();
}

} // namespace VDR
