/*
 * Measures how far units reach over the linked cells and how much routes cost. BoundedWalk is the
 * shared flood: Flood runs it with a unit's height limit and side, and the two Walk methods built
 * on Flood write its result into range marks and buckets or into route costs. SetLimits must run
 * before either of them, and the range buckets must be sized before the weapon walk fills them.
 * CRouteProbe searches by move cost instead, comparing heights from cell to cell, either forward
 * from one start or backward from the target for many starts.
 */
#include "game/map/rules/reach.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "engine/core/int_clamp.h"
#include "game/map/world/cell_walk.h"
#include "game/map/world/map_unit.h"
#include "game/map/rules/weapon_ranges.h"
#include "game/map/world/world.h"

namespace VDR {

int HeightDistance(std::int64_t a, std::int64_t b)
{
    // The larger value comes first, so the difference is never negative, and in 64 bits even the
    // full int range fits: INT_MIN against INT_MAX gives 4294967295, returned as INT_MAX.
    const std::int64_t d = a > b ? a - b : b - a;
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

int CostAt(const ReachedCells& reached, int cell)
{
    // A binary search, which needs the ascending cell order BoundedWalk leaves; in an unsorted
    // list it could miss a recorded cell.
    auto it = std::lower_bound(reached.begin(), reached.end(), cell,
                               [](const ReachedCell& r, int c) { return r.cell < c; });
    return it != reached.end() && it->cell == cell ? it->cost : -1;
}

ReachedCells BoundedWalk(const CSlgWorld& world, int originCell, std::int64_t limit,
                         const std::function<int(int cell)>& test, bool extraOnHeld)
{
    ReachedCells reached;
    const int n = world.CellCount();
    // Ranges come from files: no walk goes further than twice the cell count.
    limit = std::min<std::int64_t>(limit, 2 * static_cast<std::int64_t>(n));
    if (!world.GetCell(originCell) || limit < 1)
        return reached;
    CCellWalkLease lease;
    CellWalkScratch& scratch = *lease;
    // Per cell: its test + 1 in the low three bits once asked, and above them its place in
    // reached + 1 once recorded.
    CStampedTable& book = scratch.cells;
    book.Begin(static_cast<size_t>(n));
    auto testOf = [&](int cell) {
        const int v = book.Get(static_cast<size_t>(cell), 0);
        // The stored value is the test + 1, so 0 means not asked yet and a blocked cell, stored as
        // 1, is not tested again.
        if (v & 7)
            return (v & 7) - 1;
        const int t = test(cell);
        // The upper bits are carried over so that storing a test cannot lose the cell's place in
        // reached.
        book.Set(static_cast<size_t>(cell), (v & ~7) | (t + 1));
        return t;
    };
    CellWalkRules rules;
    rules.maxCost = limit;
    rules.noTurnBack = true;
    rules.fewestSteps = true;
    WalkCells(
        n, {{originCell}}, rules, CellLinksOf(world),
        [&](int from, int, int to, std::int64_t) -> std::int64_t {
            if (to == originCell || !world.GetCell(to) || testOf(to) == kReachBlocked)
                return -1;
            // The surcharge falls on leaving a held cell, not on entering it: origin to held A to
            // B costs 1 + 2 = 3 in 2 steps. The origin is excluded, so the walker's own cell never
            // adds to the cost.
            const bool held = from != originCell && testOf(from) == kReachHeld;
            return extraOnHeld && held ? 2 : 1;
        },
        [&](int cell, std::int64_t cost, int steps) {
            if (cell == originCell)
                return CellVisit::kGoOn;
            const int t = testOf(cell);
            // Cells passed over are not recorded, yet the walk continues beyond them.
            if (t != kReachFree && t != kReachHeld)
                return CellVisit::kGoOn;
            const int v = book.Get(static_cast<size_t>(cell), 0);
            if ((v >> 3) == 0) {
                reached.push_back({cell, static_cast<int>(cost), steps});
                // The size after the push is the index + 1. The first recorded cell, if free,
                // holds (1 << 3) | 3 = 11; a held cell recorded second holds (2 << 3) | 4 = 20.
                book.Set(static_cast<size_t>(cell), (static_cast<int>(reached.size()) << 3) | (v & 7));
            } else {
                ReachedCell& r = reached[static_cast<size_t>((v >> 3) - 1)];
                // Cost and steps are lowered separately and may come from different paths. Three
                // steps through two held cells cost 5, four steps over free cells cost 4: the cell
                // keeps cost 4 and steps 3.
                r.cost = std::min(r.cost, static_cast<int>(cost));
                r.steps = std::min(r.steps, steps);
            }
            return CellVisit::kGoOn;
        },
        &scratch);
    // Sorting moves the entries and makes the places in the book stale, so it has to wait until
    // the walk is over.
    std::sort(reached.begin(), reached.end(), [](const ReachedCell& a, const ReachedCell& b) { return a.cell < b.cell; });
    return reached;
}

std::vector<std::pair<int, int>> LinksTo(const CSlgWorld& world, int to, int maxLinks)
{
    std::vector<std::pair<int, int>> out;
    if (!world.GetCell(to) || maxLinks < 0 || !world.grid)
        return out;
    // For a cell b, first[b] up to first[b + 1] bounds the slice of preds that holds the cells
    // with a link to b.
    const CLinkIndex& back = world.grid->Predecessors();
    CellWalkRules rules;
    rules.breadthFirst = true;
    // Every link costs 1, so the cost limit counts links; 0 returns only the cell itself.
    rules.maxCost = maxLinks;
    WalkCells(
        world.CellCount(), {{to}}, rules,
        [&](int b, auto&& go) {
            for (int i = back.first[static_cast<size_t>(b)]; i < back.first[static_cast<size_t>(b) + 1]; ++i)
                go(kCellWalkNoSlot, back.preds[static_cast<size_t>(i)]);
        },
        [](int, int, int, std::int64_t) -> std::int64_t { return 1; },
        [&](int cell, std::int64_t, int steps) {
            out.emplace_back(cell, steps);
            return CellVisit::kGoOn;
        });
    // The walk delivers cells by distance, while LinksAt searches by cell index.
    std::sort(out.begin(), out.end());
    return out;
}

int LinksAt(const std::vector<std::pair<int, int>>& links, int cell)
{
    // INT_MIN sorts before every link count, so the search lands on the cell's own entry whatever
    // its count.
    auto it = std::lower_bound(links.begin(), links.end(), std::make_pair(cell, INT_MIN));
    return it != links.end() && it->first == cell ? it->second : -1;
}

// --- the cell test and the walk of both calculators ---

int CReachCalcBase::TestCell(const CGridCell* cell) const
{
    if (!cell)
        return kReachBlocked;
    const std::int64_t d = static_cast<std::int64_t>(cell->terrain.height) - originHeight;
    // Heights are compared with the origin, not with the cell before. From height 100 with limit
    // 30, a cell at 140 stops the walk, while one at 60 is crossed without being recorded.
    if ((d < 0 ? -d : d) > heightLimit)
        return d <= 0 ? kReachPassOver : kReachBlocked;
    const CMapUnit* u = world->FindUnit(cell->unitId);
    // An id that finds no unit counts as an empty cell.
    if (cell->unitId < 0 || !u)
        return kReachFree;
    if (u->side != side)
        return kReachHeld;
    return friendOutOfPlayHolds && !u->IsActive() ? kReachHeld : kReachFree;
}

ReachedCells CReachCalcBase::Flood() const
{
    // The last argument turns on the extra cost for leaving held cells, for weapon reach and route
    // calculator alike.
    return BoundedWalk(*world, originCell, costLimit, [this](int cell) { return TestCell(world->GetCell(cell)); }, true);
}

// --- weapon reach ---

void CWeaponReachCalc::Walk()
{
    // Cells in ascending index, so each bucket lists its cells in that order.
    for (const ReachedCell& r : Flood()) {
        const int i = r.cell;
        const int cost = r.cost;
        CGridCell* cell = world->GetCell(i);
        if (!cell || !cell->takesMarks)
            continue;
        CCellMarks& ov = cell->marks;
        const int steps = r.steps;
        // Updated before the cost check below, so fewer steps are kept even when the cost does not
        // improve.
        if (ov.steps < 0 || ov.steps > steps)
            ov.steps = steps;
        if (ov.cost >= 0 && ov.cost <= cost)
            continue;
        // A marked cell sits in the bucket of its cost - 1 and must leave it before the cost is
        // overwritten, or it would be listed twice. An improvement from 5 to 3 moves it from
        // bucket 4 to bucket 2.
        if (ov.cost > 0)
            world->RemoveReachEntry(ov.cost - 1, i);
        ov.cost = cost;
        ov.heightDiff = HeightDistance(originHeight, cell->terrain.height);
        world->AddReachEntry(cost - 1, cell->unitId, i);
    }
}

void CWeaponReachCalc::PrepareUnit(CMapUnit* unit, bool afterMove)
{
    SetLimits(unit, afterMove);
    // Both limits come from SetLimits, so the sizing follows it. The larger one is used because
    // the flood and the map weapon's shape share the buckets.
    world->SizeRangeBuckets(std::max(costLimit, mapWeaponReach));
}

// The unit must not be null. When none of its weapons counts, costLimit stays 0 and the flood
// records nothing.
void CReachCalcBase::SetLimits(CMapUnit* unit, bool afterMove)
{
    originCell = unit->placement.cell;
    const CGridCell* origin = world->GetCell(originCell);
    originHeight = origin ? origin->terrain.height : 0;
    side = unit->side;
    costLimit = 0;
    minRange = 2147483647;
    heightLimit = 0;
    mapWeaponReach = 0;
    const bool charge = unit->status.effectFlags[CMapUnitStatus::kFlagCharge] != 0;
    for (std::int32_t wid : unit->status.weaponIds) {
        CWeapon* w = world->FindWeapon(wid);
        if (!w)
            continue;
        if (w->definition.f) {
            // A thrown blast extends beyond the aimed cell: range 5 with size 2 reaches 7.
            const std::int64_t throwSize = w->definition.fieldShape == map_weapon_shape::THROW ? w->definition.fieldSize : 0;
            mapWeaponReach = orvascoEngine::ClampToInt(w->GetMaxRange() + throwSize);
            mapWeapon = w;
            continue;
        }
        if (!afterMove || unit->placement.actionState == unit_state::kBefore || w->definition.p || charge) {
            RefreshRangeBonus(unit, *w, world, &w->rangeBonus);
            // Each limit is taken over all counted weapons on its own: ranges 1 to 3 and 2 to 6
            // give a cost limit of 6 and a minimum range of 1.
            costLimit = std::max(costLimit, w->GetMaxRange());
            minRange = std::min(minRange, static_cast<int>(w->definition.allRangeMin));
            heightLimit = std::max(heightLimit, w->GetHeightReach(true));
        }
    }
}

bool CWeaponReachCalc::UseMapWeapon(CMapUnit* unit, CWeapon* weapon)
{
    if (!unit || !weapon || !weapon->definition.f)
        return false;
    const auto& ids = unit->status.weaponIds;
    // Compared by pointer with what the world finds for the unit's own ids, so another unit's
    // weapon is refused before anything is changed.
    if (std::none_of(ids.begin(), ids.end(), [&](std::int32_t id) { return world->FindWeapon(id) == weapon; }))
        return false;
    const std::int64_t throwSize =
        weapon->definition.fieldShape == map_weapon_shape::THROW ? weapon->definition.fieldSize : 0;
    mapWeapon = weapon;
    mapWeaponReach = orvascoEngine::ClampToInt(weapon->GetMaxRange() + throwSize);
    world->SizeRangeBuckets(std::max(costLimit, mapWeaponReach));
    return true;
}

void CWeaponReachCalc::PrepareActingUnit(CWeapon* chosen)
{
    // SetLimits sets this member but never clears it; without this line an earlier unit's map
    // weapon would remain for a unit that has none.
    mapWeapon = nullptr;
    // Walk keeps a mark whose cost is already as low, so marks left from an earlier unit would
    // hide the new reach.
    world->ResetRangeMarks();
    if (CMapUnit* unit = world->FindUnit(world->ActingUnitId())) {
        PrepareUnit(unit, false);
        if (!UseMapWeapon(unit, chosen))
            UseMapWeapon(unit, world->WeaponInUse());
    }
}

void MarkActingUnitReach(CSlgWorld& world, CWeapon* chosen)
{
    // With no acting unit the new calculator keeps its origin of -1 and limit of 0, so Run adds no
    // marks, but the old range marks are reset all the same.
    CWeaponReachCalc walk(&world);
    walk.PrepareActingUnit(chosen);
    walk.Run();
}

void CWeaponReachCalc::Run()
{
    Walk();
    if (mapWeapon)
        MarkWeaponRange(originCell);
}

// --- route calculator ---

void CRouteCalc::Start(CMapUnit* unit)
{
    // The counter comes from where the unit stands: the limits as after a move.
    SetLimits(unit, true);
}

void CRouteCalc::Walk()
{
    for (const ReachedCell& r : Flood()) {
        const int i = r.cell;
        const int cost = r.cost;
        CGridCell* cell = world->GetCell(i);
        if (!cell || !cell->takesMarks)
            continue;
        // Only a lower cost replaces a mark, and nothing is cleared here, so costs left from an
        // earlier walk compete with the new ones.
        if (cell->marks.routeCost < 0 || cell->marks.routeCost > cost) {
            world->markedCells.insert(i);
            cell->marks.routeCost = cost;
        }
    }
}

// --- route probe ---

int CRouteProbe::CanEnter(const CGridCell* cell, int fromHeight) const
{
    if (!cell)
        return 0;
    const std::int64_t diff = std::llabs(static_cast<std::int64_t>(cell->terrain.height) - fromHeight);
    if (diff > heightLimit)
        return 0;
    // Tested before the unit, so a target cell occupied by another side can be entered; the height
    // limit still applies to it.
    if (cell->index == targetCell)
        return 2;
    if (const CMapUnit* unit = world->FindUnit(cell->unitId))
        return unit->side == side ? 2 : 0;
    return 2;
}

void CRouteProbe::Walk(int start, int startCost)
{
    if (!world->GetCell(start))
        return;
    CellWalkRules rules;
    // A negative costLimit means no limit: the rules keep their default.
    if (costLimit >= 0)
        rules.maxCost = costLimit;
    WalkCells(
        world->CellCount(), {{start, startCost}}, rules, CellLinksOf(*world),
        [&](int from, int, int to, std::int64_t) -> std::int64_t {
            const CGridCell* nb = world->GetCell(to);
            if (!nb || CanEnter(nb, world->GetCell(from)->terrain.height) != 2)
                return -1;
            // A negative move cost counts as 0, because a best-first search relies on costs that
            // never fall along a route.
            return std::max(nb->terrain.moveCost, 0);
        },
        [&](int cell, std::int64_t cost, int) {
            if (cell != targetCell)
                return CellVisit::kGoOn;
            if (bestCost < 0 || bestCost > cost)
                bestCost = static_cast<int>(cost);
            // Cells arrive in order of cost, so the first arrival at the target is the cheapest
            // and the search can end.
            return CellVisit::kStop;
        });
}

int CRouteProbe::Measure(int start)
{
    bestCost = -1;
    Walk(start, 0);
    return bestCost;
}

void CRouteProbe::MeasureFrom(const std::vector<int>& cells, std::vector<int>* costs) const
{
    // Filled first, so the early returns below and cells never reached all report -1.
    costs->assign(cells.size(), -1);
    const CSlgWorld* map = world;
    const int n = map->CellCount();
    if (n == 0 || !map->GetCell(targetCell) || !map->grid)
        return;
    const CLinkIndex& back = map->grid->Predecessors();
    CCellWalkLease lease;
    CellWalkScratch& scratch = *lease;
    // Per cell asked: its first place in cells + 1 (a cell asked twice gets its cost copied).
    CStampedTable& asked = scratch.cells;
    asked.Begin(static_cast<size_t>(n));
    size_t left = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const int c = cells[i];
        // Cells outside the map are skipped and keep -1. Only distinct cells raise left, which
        // lets the search stop as soon as the last one is found.
        if (c >= 0 && c < n && !asked.Has(static_cast<size_t>(c))) {
            asked.Set(static_cast<size_t>(c), static_cast<int>(i) + 1);
            ++left;
        }
    }
    if (left == 0)
        return;
    // A forward route enters every cell after its start, so a cell passes the search on only
    // when it may be entered; the cost it passes on is its own entry cost.
    CellWalkRules rules;
    if (costLimit >= 0)
        rules.maxCost = costLimit;
    WalkCells(
        n, {{targetCell}}, rules,
        [&](int b, auto&& go) {
            for (int i = back.first[static_cast<size_t>(b)]; i < back.first[static_cast<size_t>(b) + 1]; ++i)
                go(kCellWalkNoSlot, back.preds[static_cast<size_t>(i)]);
        },
        [&](int b, int, int a, std::int64_t) -> std::int64_t {
            const CGridCell* cell = map->GetCell(b);
            const std::int64_t diff =
                std::llabs(static_cast<std::int64_t>(cell->terrain.height) - map->GetCell(a)->terrain.height);
            if (diff > heightLimit)
                return -1;
            // The step back from b to a charges b's cost, as a forward route pays on entering b.
            // With start S, A at cost 2 and target T at cost 3, the search adds 3, then 2, giving
            // S the same 5; the cost of S itself is never counted.
            return std::max(cell->terrain.moveCost, 0);
        },
        [&](int b, std::int64_t cost, int) {
            // Recorded before the side check below: a start cell held by another side still gets
            // its cost, though no route passes through it.
            if (const int at = asked.Get(static_cast<size_t>(b), 0); at > 0) {
                (*costs)[static_cast<size_t>(at - 1)] = static_cast<int>(cost);
                if (--left == 0)
                    return CellVisit::kStop;
            }
            // The target is exempt, as in CanEnter; otherwise a target held by another side would
            // end the search at once.
            if (b != targetCell) {
                if (const CMapUnit* unit = world->FindUnit(map->GetCell(b)->unitId); unit && unit->side != side)
                    return CellVisit::kStay;
            }
            return CellVisit::kGoOn;
        },
        &scratch);
    // For cells 7, 9, 7 the third entry copies the cost stored at the first. The range check must
    // match the one above, since a cell never entered in asked would give index -1.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int c = cells[i];
        if (c >= 0 && c < n)
            (*costs)[i] = (*costs)[static_cast<size_t>(asked.Get(static_cast<size_t>(c), 0) - 1)];
    }
}

} // namespace VDR
