// The walks of the map written the plain way: every path within the limit, depth first,
// recording as it goes. The reach walks are exponential in the limit and kept only to check the
// bounded search on small maps; the move area's walk comes back to a cell only with more points
// than before, which is quick enough to plan the plays' moves on a whole map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace VDR::oracle {

struct Cell {
    int links[4] = {-1, -1, -1, -1};
    int height = 0;
    int unitId = -1;
    int moveCost = 1;
};

struct Marks {
    std::vector<int> cost, steps, heightDiff, shapeDistance, shapeDirA, shapeDirB;
    // Bucket k: (cell, is shape entry) in append order.
    std::vector<std::vector<std::pair<int, bool>>> buckets;

    explicit Marks(size_t n, size_t bucketCount)
        : cost(n, -1), steps(n, -1), heightDiff(n, -1), shapeDistance(n, -1), shapeDirA(n, -2), shapeDirB(n, -2),
          buckets(bucketCount) {}

    void Remove(int k, int cell, bool shape)
    {
        if (k < 0 || k >= static_cast<int>(buckets.size()))
            return;
        auto& b = buckets[static_cast<size_t>(k)];
        auto it = std::find(b.begin(), b.end(), std::make_pair(cell, shape));
        if (it != b.end())
            b.erase(it);
    }
    void Add(int k, int cell, bool shape)
    {
        if (k >= 0 && k < static_cast<int>(buckets.size()))
            buckets[static_cast<size_t>(k)].emplace_back(cell, shape);
    }
};

// The flood: test gives 0 blocked, 1 pass over, 2 free, 3 held.
struct Flood {
    const std::vector<Cell>& cells;
    int origin;
    int limit;
    std::function<int(int)> test;
    Marks& marks;

    int Test(int c) const { return (c < 0 || c >= static_cast<int>(cells.size())) ? 0 : test(c); }

    void Record(int c, int cost, int steps)
    {
        size_t i = static_cast<size_t>(c);
        if (marks.steps[i] < 0 || marks.steps[i] > steps)
            marks.steps[i] = steps;
        if (marks.cost[i] >= 0 && marks.cost[i] <= cost)
            return;
        if (marks.cost[i] > 0)
            marks.Remove(marks.cost[i] - 1, c, false);
        marks.cost[i] = cost;
        marks.heightDiff[i] = std::abs(cells[static_cast<size_t>(origin)].height - cells[i].height);
        marks.Add(cost - 1, c, false);
    }

    void Walk(int cell, int cost, int extra, int steps, int from)
    {
        static const int opposite[4] = {2, 3, 0, 1};
        steps += 1;
        while (cell >= 0) {
            const int next = cost + extra + 1;
            if (next > limit)
                return;
            for (int s = 0; s < 3; ++s) {
                const int nb = cells[static_cast<size_t>(cell)].links[s];
                if (s == from || nb == origin)
                    continue;
                switch (Test(nb)) {
                case 2: Record(nb, next, steps); Walk(nb, next, 0, steps, opposite[s]); break;
                case 3: Record(nb, next, steps); Walk(nb, next, 1, steps, opposite[s]); break;
                case 1: Walk(nb, next, 0, steps, opposite[s]); break;
                default: break;
                }
            }
            const int nb = cells[static_cast<size_t>(cell)].links[3];
            if (from == 3 || nb == origin)
                return;
            switch (Test(nb)) {
            case 0: return;
            case 1: extra = 0; break;
            case 2: Record(nb, next, steps); extra = 0; break;
            case 3: Record(nb, next, steps); extra = 1; break;
            }
            cell = nb;
            cost = next;
            steps += 1;
            from = 1;
        }
    }
};

// The diamond of a map weapon: no extra cost, shape distances and directions.
struct ShapeWalk {
    const std::vector<Cell>& cells;
    int origin;
    int max;
    std::function<int(int)> test;  // 0 not entered, 1 go on, 2 record and go on
    Marks& marks;
    int records = 0;

    int Test(int c) const { return (c < 0 || c >= static_cast<int>(cells.size())) ? 0 : test(c); }

    void RecordShape(int c, int d)
    {
        size_t i = static_cast<size_t>(c);
        if (marks.shapeDistance[i] >= 0 && marks.shapeDistance[i] <= d)
            return;
        if (marks.shapeDistance[i] > 0)
            marks.Remove(marks.shapeDistance[i] - 1, c, true);
        marks.shapeDistance[i] = d;
        if (marks.shapeDirA[i] == -2)
            marks.shapeDirA[i] = 4;
        else if (marks.shapeDirB[i] == -2)
            marks.shapeDirB[i] = 4;
        marks.heightDiff[i] = std::abs(cells[static_cast<size_t>(origin)].height - cells[i].height);
        marks.Add(d - 1, c, true);
    }

    void Walk(int cell, int dist, int from)
    {
        static const int opposite[4] = {2, 3, 0, 1};
        while (cell >= 0) {
            const int d = dist + 1;
            if (d > max)
                return;
            for (int s = 0; s < 3; ++s) {
                const int nb = cells[static_cast<size_t>(cell)].links[s];
                if (s == from || nb == origin)
                    continue;
                const int t = Test(nb);
                if (t == 2)
                    RecordShape(nb, d);
                if (t != 0)
                    Walk(nb, d, opposite[s]);
            }
            const int nb = cells[static_cast<size_t>(cell)].links[3];
            if (from == 3 || nb == origin)
                return;
            const int t = Test(nb);
            if (t == 0)
                return;
            if (t == 2)
                RecordShape(nb, d);
            cell = nb;
            dist = d;
            from = 1;
        }
    }
};

// The move area of the movement states, from a cell with the mover's points: a step enters a
// neighbour (slots 0 to 3 in order) whose move cost is within the points left and whose height
// differs from the cell left by no more than the height limit, unless a unit of another side
// holds it (the mover's own side is passed through). The neighbour is marked and walked on from
// with the points left less its cost; a cell reached before with at least as many points stops
// the walk. A negative move cost counts as 0, so the points never grow.
struct MoveWalk {
    const std::vector<Cell>& cells;
    std::int64_t heightLimit;
    // Whether the cell is held by a unit that is not of the mover's side.
    std::function<bool(int cell)> heldByOther;
    // The most points left on reaching each cell (-1 where the walk never came); the origin
    // keeps all the mover's points.
    std::vector<std::int64_t> left;
    // Every cell stepped into (the origin only when stepped back into).
    std::set<int> marked;

    MoveWalk(const std::vector<Cell>& map, std::int64_t limit, std::function<bool(int cell)> held)
        : cells(map), heightLimit(limit), heldByOther(std::move(held)), left(map.size(), -1)
    {
    }

    bool Exists(int c) const { return c >= 0 && c < static_cast<int>(cells.size()); }

    bool CanStep(int to, int fromHeight, std::int64_t remaining) const
    {
        if (!Exists(to))
            return false;
        const Cell& cell = cells[static_cast<size_t>(to)];
        if (cell.moveCost > remaining ||
            std::llabs(static_cast<std::int64_t>(cell.height) - fromHeight) > heightLimit)
            return false;
        return !heldByOther || !heldByOther(to);
    }

    void Mark(int cell, std::int64_t remaining)
    {
        if (!Exists(cell) || remaining < 0)
            return;
        std::int64_t& value = left[static_cast<size_t>(cell)];
        if (value >= 0 && value >= remaining)
            return;
        value = remaining;
        const Cell& here = cells[static_cast<size_t>(cell)];
        for (int next : here.links) {
            if (!CanStep(next, here.height, remaining))
                continue;
            marked.insert(next);
            Mark(next, remaining - std::max(cells[static_cast<size_t>(next)].moveCost, 0));
        }
    }
};

} // namespace VDR::oracle
