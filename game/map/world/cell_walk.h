// The one walk over the map's cell graph. Every search along the cells' links goes through it:
// the reach flood and the map weapon's shape, the route probes, the move area, a thrown weapon's
// blast, the arrival cell and the computer's link distances. The caller gives the links, the
// step test with its cost and what to do at each cell; the walk keeps the order and the books.
//
// Order: by cost, and at one cost in the order the cells were reached, so a walk whose steps
// all cost 1 is breadth first. A cell is visited at its least cost and then left alone, unless
// the walk keeps the fewest steps as well: then a cell (with the slot it came in by, when the
// walk may not turn back) is visited again at a higher cost whenever it was reached in fewer
// steps than before, so every path within the limit counts for both figures.
//
// Cost: a walk touches only what it reaches. Its books are tables made once for the largest map
// and emptied by a stamp (CStampedTable), so a walk of a given limit costs the same on a map of
// any size.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

namespace VDR {

// What the walk does at a visited cell.
enum class CellVisit : std::uint8_t {
    kGoOn,  // steps on through its links
    kStay,  // takes no step out of it
    kStop,  // ends the walk
};

struct CellWalkRules {
    // No step ends above this cost.
    std::int64_t maxCost = std::numeric_limits<std::int64_t>::max();
    // A step never leaves a cell by the slot opposite the one it was entered through (the
    // slot it came in by on a map whose links pair up).
    bool noTurnBack = false;
    // A cell is visited again at a higher cost when reached in fewer steps (see above).
    bool fewestSteps = false;
    // Every step costs 1 and the starts 0 (the step test's answer only says whether a step may
    // be taken): the same order, kept by one plain queue, for the walks that count links.
    bool breadthFirst = false;
};

// A start of the walk: a cell and the cost it starts at.
struct CellWalkStart {
    int cell;
    std::int64_t cost = 0;
};

// An int per index that a walk fills as it goes. Begin empties it at once: each entry carries
// the stamp of the Begin it was set after, so a walk pays for the entries it touches, not for the
// map. The entries are made once, for the largest map walked.
class CStampedTable {
public:
    // Sized for indices 0..n-1, every entry absent.
    void Begin(std::size_t n)
    {
        if (m_entries.size() < n)
            m_entries.resize(n);
        if (++m_stamp == 0) {
            // After four billion walks the stamps start again from a table wiped once.
            for (Entry& e : m_entries)
                e.stamp = 0;
            m_stamp = 1;
        }
    }
    bool Has(std::size_t i) const { return m_entries[i].stamp == m_stamp; }
    int Get(std::size_t i, int absent) const { return Has(i) ? m_entries[i].value : absent; }
    void Set(std::size_t i, int value) { m_entries[i] = {m_stamp, value}; }

private:
    struct Entry {
        std::uint32_t stamp = 0;
        int value = 0;
    };
    std::vector<Entry> m_entries;
    std::uint32_t m_stamp = 0;
};

// A place waiting in the walk: a cell, the slot it may not leave by (kCellWalkNoSlot: none) and
// the steps it took.
struct CellWalkPlace {
    int cell;
    int from;
    int steps;
};

// What a walk keeps while it runs, reused from one walk to the next so that a walk allocates
// nothing once the tables have grown to the map.
struct CellWalkScratch {
    // Per state (cell, or cell and slot): the fewest steps it was visited with, or the
    // breadth-first walk's depth.
    CStampedTable states;
    // Free for the caller of the walk (a table per cell it reached, say), never touched by it.
    CStampedTable cells;
    std::vector<int> queue;
    std::vector<std::vector<CellWalkPlace>> buckets;
    std::vector<CellWalkPlace> batch;
};

// Scratch for a walk from a pool of the thread's: taken when made, given back when destroyed, so
// that walks within walks each have their own.
class CCellWalkLease {
public:
    CCellWalkLease()
    {
        auto& pool = Pool();
        if (pool.empty()) {
            m_scratch = std::make_unique<CellWalkScratch>();
        } else {
            m_scratch = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~CCellWalkLease() { Pool().push_back(std::move(m_scratch)); }
    CCellWalkLease(const CCellWalkLease&) = delete;
    CCellWalkLease& operator=(const CCellWalkLease&) = delete;

    CellWalkScratch& operator*() const { return *m_scratch; }

private:
    static std::vector<std::unique_ptr<CellWalkScratch>>& Pool()
    {
        static thread_local std::vector<std::unique_ptr<CellWalkScratch>> pool;
        return pool;
    }
    std::unique_ptr<CellWalkScratch> m_scratch;
};

// The link slot a step came through when there is none (a start, a walk on reversed links).
inline constexpr int kCellWalkNoSlot = 4;

// The walk over cells 0..cellCount-1.
//   links(cell, go): calls go(slot, neighbour) for each link out of cell; a neighbour outside
//                    the cells is passed over.
//   step(from, slot, to, cost): what the step from `from`, reached at cost, through its link
//                    slot to `to` costs; negative when it may not be taken.
//   visit(cell, cost, steps): what to do at a cell reached at cost after steps steps.
// scratch: what the walk keeps while it runs (null: a lease of the thread's); the walk uses its
// states, queue and buckets. Its cost follows the places it reaches, not the map.
template <class Links, class Step, class Visit>
void WalkCells(int cellCount, const std::vector<CellWalkStart>& starts, const CellWalkRules& rules, Links&& links,
               Step&& step, Visit&& visit, CellWalkScratch* scratch = nullptr)
{
    if (cellCount <= 0)
        return;
    std::optional<CCellWalkLease> lease;
    if (!scratch) {
        lease.emplace();
        scratch = &**lease;
    }
    CStampedTable& states = scratch->states;
    if (rules.breadthFirst && !rules.fewestSteps && !rules.noTurnBack) {
        // A cell is marked when first reached: in a queue in the order reached, that is the
        // order of its first place, so it is visited as the general walk would visit it.
        std::vector<int>& queue = scratch->queue;
        states.Begin(static_cast<size_t>(cellCount));
        queue.clear();
        for (const CellWalkStart& s : starts) {
            if (s.cell >= 0 && s.cell < cellCount && rules.maxCost >= 0 && !states.Has(static_cast<size_t>(s.cell))) {
                states.Set(static_cast<size_t>(s.cell), 0);
                queue.push_back(s.cell);
            }
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const int cell = queue[head];
            const int d = states.Get(static_cast<size_t>(cell), 0);
            const CellVisit what = visit(cell, static_cast<std::int64_t>(d), d);
            if (what == CellVisit::kStop)
                return;
            if (what == CellVisit::kStay || d + 1 > rules.maxCost)
                continue;
            links(cell, [&](int slot, int to) {
                if (to < 0 || to >= cellCount || states.Has(static_cast<size_t>(to)) ||
                    step(cell, slot, to, static_cast<std::int64_t>(d)) < 0)
                    return;
                states.Set(static_cast<size_t>(to), d + 1);
                queue.push_back(to);
            });
        }
        return;
    }
    using Place = CellWalkPlace;
    struct Timed {
        std::int64_t cost;
        std::uint64_t order;
        Place place;
    };
    static constexpr int kOpposite[4] = {2, 3, 0, 1};
    const int slotsPerCell = rules.noTurnBack ? kCellWalkNoSlot + 1 : 1;
    // Fewest steps each (cell, slot) was visited with; absent: never visited.
    states.Begin(static_cast<size_t>(cellCount) * static_cast<size_t>(slotsPerCell));
    auto stateOf = [&](const Place& p) {
        return static_cast<size_t>(p.cell) * static_cast<size_t>(slotsPerCell) +
               static_cast<size_t>(rules.noTurnBack ? p.from : 0);
    };
    auto bestOf = [&](const Place& p) { return states.Get(stateOf(p), INT_MAX); };
    auto improves = [&](const Place& p) {
        const int b = bestOf(p);
        return rules.fewestSteps ? p.steps < b : b == INT_MAX;
    };

    // Places wait by cost: in a bucket per cost while the limit keeps the costs few (every walk
    // but an unlimited route probe), else in a heap ordered by (cost, order reached). Both hand
    // them out in the same order.
    bool bucketed = rules.maxCost >= 0 && rules.maxCost <= 4 * static_cast<std::int64_t>(cellCount) + 64;
    for (const CellWalkStart& s : starts)
        bucketed = bucketed && s.cost >= 0;
    // The buckets of costs reached so far (grown as far as the costs reached, emptied as taken;
    // a walk that stops early empties the rest, so each walk finds them empty).
    std::vector<std::vector<Place>>& buckets = scratch->buckets;
    size_t inBuckets = 0;
    auto later = [](const Timed& a, const Timed& b) { return a.cost != b.cost ? a.cost > b.cost : a.order > b.order; };
    std::priority_queue<Timed, std::vector<Timed>, decltype(later)> heap(later);
    std::uint64_t reached = 0;
    auto wait = [&](std::int64_t cost, const Place& p) {
        if (bucketed) {
            const auto at = static_cast<size_t>(cost);
            if (at >= buckets.size())
                buckets.resize(at + 1);
            buckets[at].push_back(p);
            ++inBuckets;
        } else {
            heap.push({cost, reached++, p});
        }
    };
    size_t cursor = 0;
    // Every place of the lowest cost waiting, in the order reached, and that cost; false when
    // none waits.
    auto takeLowest = [&](std::vector<Place>* taken, std::int64_t* cost) {
        taken->clear();
        if (bucketed) {
            if (inBuckets == 0)
                return false;
            while (buckets[cursor].empty())
                ++cursor;
            taken->swap(buckets[cursor]);
            inBuckets -= taken->size();
            *cost = static_cast<std::int64_t>(cursor);
            return true;
        }
        if (heap.empty())
            return false;
        *cost = heap.top().cost;
        while (!heap.empty() && heap.top().cost == *cost) {
            taken->push_back(heap.top().place);
            heap.pop();
        }
        return true;
    };

    for (const CellWalkStart& s : starts) {
        if (s.cell >= 0 && s.cell < cellCount && s.cost <= rules.maxCost)
            wait(s.cost, {s.cell, kCellWalkNoSlot, 0});
    }
    std::vector<Place>& batch = scratch->batch;
    std::int64_t cost = 0;
    while (takeLowest(&batch, &cost)) {
        // At one cost, only the fewest steps of each state go on (a twin reached later with
        // fewer steps wins).
        size_t kept = 0;
        for (const Place& p : batch) {
            if (improves(p)) {
                states.Set(stateOf(p), p.steps);
                batch[kept++] = p;
            }
        }
        batch.resize(kept);
        for (const Place& p : batch) {
            if (bestOf(p) != p.steps)
                continue;
            const CellVisit what = visit(p.cell, cost, p.steps);
            if (what == CellVisit::kStop) {
                for (size_t i = cursor; inBuckets > 0 && i < buckets.size(); ++i) {
                    inBuckets -= buckets[i].size();
                    buckets[i].clear();
                }
                return;
            }
            if (what == CellVisit::kStay)
                continue;
            links(p.cell, [&](int slot, int to) {
                if (to < 0 || to >= cellCount || (rules.noTurnBack && slot == p.from))
                    return;
                const std::int64_t c = step(p.cell, slot, to, cost);
                if (c < 0 || c > rules.maxCost - cost)
                    return;
                const int from = rules.noTurnBack && slot >= 0 && slot < 4 ? kOpposite[slot] : kCellWalkNoSlot;
                const Place next{to, from, p.steps + 1};
                // A state already visited with no more steps is not worth a place in the queue.
                if (improves(next))
                    wait(cost + c, next);
            });
        }
    }
}

// The links of a world's cells for WalkCells: the four slots of each cell, in order.
template <class World>
auto CellLinksOf(const World& world)
{
    return [&world](int cell, auto&& go) {
        if (const auto* c = world.GetCell(cell))
            for (int slot = 0; slot < 4; ++slot)
                go(slot, c->terrain.links[slot]);
    };
}

} // namespace VDR
