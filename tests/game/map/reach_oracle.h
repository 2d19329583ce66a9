// The reach walks written the plain way: every path within the limit, depth first, recording
// as it goes. Exponential in the limit; kept only to check the bounded search on small maps.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace VDR::oracle {

struct Cell {
    int links[4] = {-1, -1, -1, -1};
    int height = 0;
    int unitId = -1;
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

} // namespace VDR::oracle
