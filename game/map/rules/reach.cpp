#include "game/map/rules/reach.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>

#include "engine/core/int_clamp.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/rules/weapon_ranges.h"
#include "game/map/world.h"

namespace VDR {

namespace {

constexpr int kNoSlot = 4;  // the origin may leave by every slot
constexpr int kOpposite[4] = {2, 3, 0, 1};

struct WalkState {
    int cell;
    int from;
    int steps;
};

} // namespace

int HeightDistance(std::int64_t a, std::int64_t b)
{
    const std::int64_t d = a > b ? a - b : b - a;
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

WalkMarks BoundedWalk(const CSlgWorld& world, int originCell, std::int64_t limit,
                      const std::vector<std::uint8_t>& tests, bool extraOnHeld)
{
    const int n = static_cast<int>(tests.size());
    WalkMarks marks;
    marks.cost.assign(static_cast<size_t>(n), -1);
    marks.steps.assign(static_cast<size_t>(n), -1);
    const CMapCell* origin = world.GetCell(originCell);
    // Ranges come from files: no walk goes further than twice the cell count.
    limit = std::min<std::int64_t>(limit, 2 * static_cast<std::int64_t>(n));
    if (!origin || limit < 1)
        return marks;

    // Fewest steps so far of each (cell, slot not to leave by); a later state with no fewer
    // steps and no smaller cost can reach nothing cheaper or shorter.
    std::vector<int> best(static_cast<size_t>(n) * 5, INT_MAX);
    std::vector<std::vector<WalkState>> queue(static_cast<size_t>(limit) + 1);
    queue[0].push_back({originCell, kNoSlot, 0});
    std::vector<WalkState> open;
    for (std::int64_t cost = 0; cost <= limit; ++cost) {
        // Keep the fewest steps per state at this cost.
        open.clear();
        for (const WalkState& s : queue[static_cast<size_t>(cost)]) {
            int& b = best[static_cast<size_t>(s.cell) * 5 + static_cast<size_t>(s.from)];
            if (s.steps < b) {
                b = s.steps;
                open.push_back(s);
            }
        }
        std::vector<WalkState>().swap(queue[static_cast<size_t>(cost)]);
        for (const WalkState& s : open) {
            if (best[static_cast<size_t>(s.cell) * 5 + static_cast<size_t>(s.from)] != s.steps)
                continue;  // a cheaper-step twin at this cost came later in the bucket
            const bool held = s.cell != originCell && tests[static_cast<size_t>(s.cell)] == kReachHeld;
            const std::int64_t next = cost + ((extraOnHeld && held) ? 2 : 1);
            if (next > limit)
                continue;
            const CMapCell* cell = world.GetCell(s.cell);
            for (int slot = 0; slot < 4; ++slot) {
                if (slot == s.from)
                    continue;
                const int nb = cell->terrain.links[slot];
                if (nb == originCell || nb < 0 || nb >= n || !world.GetCell(nb))
                    continue;
                const std::uint8_t t = tests[static_cast<size_t>(nb)];
                if (t == kReachBlocked)
                    continue;
                const int steps = s.steps + 1;
                if (t == kReachFree || t == kReachHeld) {
                    int& c = marks.cost[static_cast<size_t>(nb)];
                    int& st = marks.steps[static_cast<size_t>(nb)];
                    if (c < 0 || c > next)
                        c = static_cast<int>(next);
                    if (st < 0 || st > steps)
                        st = steps;
                }
                queue[static_cast<size_t>(next)].push_back({nb, kOpposite[slot], steps});
            }
        }
    }
    return marks;
}

// --- reach flood ---

int CMoveRangeState::TestCell(const CMapCell* cell) const
{
    if (!cell)
        return kReachBlocked;
    const std::int64_t d = static_cast<std::int64_t>(cell->terrain.height) - originHeight;
    if ((d < 0 ? -d : d) > heightLimit)
        return d <= 0 ? kReachPassOver : kReachBlocked;
    const CMapUnit* u = world->FindUnit(cell->unitId);
    if (cell->unitId < 0 || !u)
        return kReachFree;
    return (u->IsActive() && u->side == side) ? kReachFree : kReachHeld;
}

WalkMarks CMoveRangeState::Flood() const
{
    const int n = world->map ? world->map->CellCount() : 0;
    std::vector<std::uint8_t> tests(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        tests[static_cast<size_t>(i)] = static_cast<std::uint8_t>(TestCell(world->GetCell(i)));
    return BoundedWalk(*world, originCell, costLimit, tests, true);
}

void CMoveRangeState::Walk()
{
    const int n = world->map ? world->map->CellCount() : 0;
    const WalkMarks marks = Flood();
    // Cells in ascending index, so each bucket lists its cells in that order.
    for (int i = 0; i < n; ++i) {
        const int cost = marks.cost[static_cast<size_t>(i)];
        CMapCell* cell = world->GetCell(i);
        if (cost < 0 || !cell || !cell->overlay)
            continue;
        CRangeOverlayCell& ov = *cell->overlay;
        const int steps = marks.steps[static_cast<size_t>(i)];
        if (ov.steps < 0 || ov.steps > steps)
            ov.steps = steps;
        if (ov.cost >= 0 && ov.cost <= cost)
            continue;
        if (ov.cost > 0)
            world->RemoveReachEntry(ov.cost - 1, i);
        ov.cost = cost;
        ov.heightDiff = HeightDistance(originHeight, cell->terrain.height);
        world->AddReachEntry(cost - 1, cell->unitId, i);
    }
}

void CMoveRangeState::PrepareUnit(CMapUnit* unit, bool afterMove)
{
    SetLimits(unit, afterMove);
    world->SizeRangeBuckets(std::max(costLimit, mapWeaponReach));
}

void CReachCalcBase::SetLimits(CMapUnit* unit, bool afterMove)
{
    originCell = unit->placement.cell;
    const CMapCell* origin = world->GetCell(originCell);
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
            const std::int64_t throwSize = w->definition.fieldShape == map_weapon_shape::THROW ? w->definition.fieldSize : 0;
            mapWeaponReach = orvascoEngine::ClampToInt(w->GetMaxRange() + throwSize);
            mapWeapon = w;
            continue;
        }
        if (!afterMove || unit->placement.actionState == unit_state::kBefore || w->definition.p || charge) {
            RefreshRangeBonus(unit, *w, world, &w->rangeBonus);
            costLimit = std::max(costLimit, w->GetMaxRange());
            minRange = std::min(minRange, static_cast<int>(w->definition.allRangeMin));
            heightLimit = std::max(heightLimit, w->GetHeightReach(true));
        }
    }
}

void CMoveRangeState::PrepareActingUnit()
{
    mapWeapon = nullptr;
    world->ResetRangeMarks();
    if (CMapUnit* unit = world->FindUnit(ActingUnitId(*world)))
        PrepareUnit(unit, false);
}

void CMoveRangeState::Run()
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

int CRouteCalc::TestCell(const CMapCell* cell) const
{
    if (!cell)
        return kReachBlocked;
    const std::int64_t d = static_cast<std::int64_t>(cell->terrain.height) - originHeight;
    if ((d < 0 ? -d : d) > heightLimit)
        return d <= 0 ? kReachPassOver : kReachBlocked;
    const CMapUnit* u = world->FindUnit(cell->unitId);
    if (cell->unitId < 0 || !u || u->side == side)
        return kReachFree;
    return kReachHeld;
}

WalkMarks CRouteCalc::Flood() const
{
    const int n = world->map ? world->map->CellCount() : 0;
    std::vector<std::uint8_t> tests(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        tests[static_cast<size_t>(i)] = static_cast<std::uint8_t>(TestCell(world->GetCell(i)));
    return BoundedWalk(*world, originCell, costLimit, tests, true);
}

void CRouteCalc::Walk()
{
    const int n = world->map ? world->map->CellCount() : 0;
    const WalkMarks marks = Flood();
    for (int i = 0; i < n; ++i) {
        const int cost = marks.cost[static_cast<size_t>(i)];
        CMapCell* cell = world->GetCell(i);
        if (cost < 0 || !cell || !cell->overlay)
            continue;
        if (cell->overlay->routeCost < 0 || cell->overlay->routeCost > cost) {
            world->markedCells.insert(i);
            cell->overlay->routeCost = cost;
        }
    }
}

// --- route height span ---

void CRouteHeightSpan::Run(CSlgWorld* world)
{
    std::int64_t low = 0;
    std::int64_t high = 0;
    const CMapUnit* acting = world->FindUnit(ActingUnitId(*world));
    const int originIndex = acting ? acting->placement.cell : -1;
    const CMapCell* origin = world->GetCell(originIndex);
    const std::int64_t originHeight = origin ? origin->terrain.height : 0;
    const CMapCell* cur = world->GetCursorCell();
    // Each step goes to a strictly smaller cost, so the walk ends.
    while (cur && cur->index != originIndex && cur->overlay) {
        const CMapCell* next = nullptr;
        for (int slot = 0; slot < 4; ++slot) {
            const CMapCell* nb = world->GetCell(cur->terrain.links[slot]);
            if (!nb || !nb->overlay || nb->overlay->cost < 0 || nb->overlay->cost >= cur->overlay->cost)
                continue;
            if (!next || nb->overlay->cost < next->overlay->cost)
                next = nb;
        }
        if (!next)
            break;
        const std::int64_t d = static_cast<std::int64_t>(next->terrain.height) - originHeight;
        low = std::min(low, d);
        high = std::max(high, d);
        cur = next;
    }
    RouteHeightSpan{orvascoEngine::ClampToInt(low), orvascoEngine::ClampToInt(high)}.Push(*world);
}

void RouteHeightSpan::Push(CSceneContext& ctx) const
{
    ctx.PushValue(low);
    ctx.PushValue(high);
}

RouteHeightSpan RouteHeightSpan::Pop(CSceneContext& ctx)
{
    RouteHeightSpan span;
    span.high = ctx.TakeValue();
    span.low = ctx.TakeValue();
    return span;
}

// --- route probe ---

int CRouteProbe::CanEnter(const CMapCell* cell, int fromHeight) const
{
    if (!cell)
        return 0;
    const std::int64_t diff = std::llabs(static_cast<std::int64_t>(cell->terrain.height) - fromHeight);
    if (diff > heightLimit)
        return 0;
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
    using Entry = std::pair<std::int64_t, int>;  // cost, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::map<int, std::int64_t> settled;
    open.push({startCost, start});
    while (!open.empty()) {
        auto [cost, index] = open.top();
        open.pop();
        if (costLimit >= 0 && cost > costLimit)
            break;
        if (settled.count(index))
            continue;
        settled[index] = cost;
        if (index == targetCell) {
            if (bestCost < 0 || bestCost > cost)
                bestCost = static_cast<int>(cost);
            break;
        }
        const CMapCell* cell = world->GetCell(index);
        for (int slot = 0; slot < 4; ++slot) {
            const CMapCell* nb = world->GetCell(cell->terrain.links[slot]);
            if (!nb || settled.count(nb->index) || CanEnter(nb, cell->terrain.height) != 2)
                continue;
            open.push({cost + std::max(nb->terrain.moveCost, 0), nb->index});
        }
    }
}

int CRouteProbe::Measure(int start)
{
    bestCost = -1;
    Walk(start, 0);
    return bestCost;
}

void CRouteProbe::MeasureAll(std::vector<int>* costs) const
{
    MeasureAllToAny({targetCell}, costs);
}

void CRouteProbe::MeasureAllToAny(const std::vector<int>& targets, std::vector<int>* costs) const
{
    const CSlgMap* map = world->map.get();
    const int n = map ? map->CellCount() : 0;
    costs->assign(static_cast<size_t>(n), -1);
    if (n == 0)
        return;
    std::vector<char> isTarget(static_cast<size_t>(n), 0);
    bool any = false;
    for (int t : targets) {
        if (map->GetCell(t)) {
            isTarget[static_cast<size_t>(t)] = 1;
            any = true;
        }
    }
    if (!any)
        return;
    // The links backwards, as one array of predecessors per cell.
    std::vector<int> first(static_cast<size_t>(n) + 1, 0);
    for (int a = 0; a < n; ++a) {
        if (const CMapCell* cell = map->GetCell(a))
            for (int link : cell->terrain.links)
                if (map->GetCell(link))
                    ++first[static_cast<size_t>(link) + 1];
    }
    for (int b = 0; b < n; ++b)
        first[static_cast<size_t>(b) + 1] += first[static_cast<size_t>(b)];
    std::vector<int> preds(static_cast<size_t>(first[static_cast<size_t>(n)]));
    {
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int a = 0; a < n; ++a) {
            if (const CMapCell* cell = map->GetCell(a))
                for (int link : cell->terrain.links)
                    if (map->GetCell(link))
                        preds[static_cast<size_t>(fill[static_cast<size_t>(link)]++)] = a;
        }
    }
    // A forward route enters every cell after its start, so a cell passes the search on only
    // when it may be entered; the cost it passes on is its own entry cost.
    using Entry = std::pair<std::int64_t, int>;  // cost to the target, cell
    std::vector<Entry> heap;
    heap.reserve(static_cast<size_t>(n) * 2);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open(std::greater<Entry>(), std::move(heap));
    std::vector<char> settled(static_cast<size_t>(n), 0);
    for (int t = 0; t < n; ++t)
        if (isTarget[static_cast<size_t>(t)])
            open.push({0, t});
    while (!open.empty()) {
        auto [cost, b] = open.top();
        open.pop();
        if (costLimit >= 0 && cost > costLimit)
            break;
        if (settled[static_cast<size_t>(b)])
            continue;
        settled[static_cast<size_t>(b)] = 1;
        (*costs)[static_cast<size_t>(b)] = static_cast<int>(cost);
        const CMapCell* cell = map->GetCell(b);
        if (!isTarget[static_cast<size_t>(b)]) {
            if (const CMapUnit* unit = world->FindUnit(cell->unitId); unit && unit->side != side)
                continue;
        }
        const std::int64_t through = cost + std::max(cell->terrain.moveCost, 0);
        for (int i = first[static_cast<size_t>(b)]; i < first[static_cast<size_t>(b) + 1]; ++i) {
            const int a = preds[static_cast<size_t>(i)];
            if (settled[static_cast<size_t>(a)])
                continue;
            const std::int64_t diff =
                std::llabs(static_cast<std::int64_t>(cell->terrain.height) - map->GetCell(a)->terrain.height);
            if (diff > heightLimit)
                continue;
            open.push({through, a});
        }
    }
}

} // namespace VDR
