// A small world on a hand-made or generated cell graph, for the map tests.
#pragma once

#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "game/map/view/map_view.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"
#include "reach_oracle.h"

namespace VDR::test {

// A world with the map scene's context over it, for the tests that run states, panels, layers
// or scripts on a world: as the map scene does, they hand those the context (it stands for it
// wherever a context is asked for) and read the world; the context's variables are the world's.
class CSceneWorld : public CSlgWorld {
public:
    CSceneWorld() : ctx(*this) {}
    CSceneWorld(const CSceneWorld&) = delete;
    CSceneWorld& operator=(const CSceneWorld&) = delete;

    operator CSlgSceneContext&() { return ctx; }

    CSlgSceneContext ctx;
};

// Builds the view's cells from plain cell records (each with an overlay).
inline void BuildMap(CSlgWorld* world, const std::vector<oracle::Cell>& cells)
{
    world->SetMap(orvascoEngine::make_ref<CSlgMap>());
    world->map->cells.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        auto cell = std::make_unique<CMapCell>();
        cell->index = static_cast<int>(i);
        for (int s = 0; s < 4; ++s)
            cell->Model().terrain.links[s] = cells[i].links[s];
        cell->Model().terrain.height = cells[i].height;
        cell->Model().unitId = cells[i].unitId;
        cell->CreateOverlay();
        world->map->SetCell(std::move(cell), static_cast<int>(i));
    }
}

// The plain cell records of the world's map (its links, heights, units and move costs), for the
// oracle's walks; a missing cell has no links and cannot be entered.
inline std::vector<oracle::Cell> CellsOf(const CSlgWorld& world)
{
    std::vector<oracle::Cell> cells(static_cast<size_t>(world.map ? world.map->CellCount() : 0));
    for (size_t i = 0; i < cells.size(); ++i) {
        const CMapCell* c = world.map->GetCell(static_cast<int>(i));
        if (!c) {
            cells[i].moveCost = INT_MAX;
            continue;
        }
        for (int s = 0; s < 4; ++s)
            cells[i].links[s] = c->Model().terrain.links[s];
        cells[i].height = c->Model().terrain.height;
        cells[i].unitId = c->Model().unitId;
        cells[i].moveCost = c->Model().terrain.moveCost;
    }
    return cells;
}

inline CMapUnit* PlaceUnit(CSlgWorld* world, int id, int side, int cell, int state = 0)
{
    auto unit = std::make_unique<CMapUnit>();
    unit->id = id;
    unit->side = side;
    unit->placement.cell = cell;
    unit->placement.actionState = state;
    CMapUnit* raw = unit.get();
    world->AddUnit(id, std::move(unit), true);
    if (CGridCell* c = world->GetCell(cell))
        c->unitId = id;
    return raw;
}

// A line of n cells linked right (slot 3) and left (slot 1).
inline std::vector<oracle::Cell> Line(int n)
{
    std::vector<oracle::Cell> cells(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i + 1 < n)
            cells[static_cast<size_t>(i)].links[3] = i + 1;
        if (i > 0)
            cells[static_cast<size_t>(i)].links[1] = i - 1;
    }
    return cells;
}

// A w x h grid: top 0, left 1, bottom 2, right 3.
inline std::vector<oracle::Cell> Grid(int w, int h)
{
    std::vector<oracle::Cell> cells(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            oracle::Cell& c = cells[static_cast<size_t>(y * w + x)];
            c.links[0] = y > 0 ? (y - 1) * w + x : -1;
            c.links[1] = x > 0 ? y * w + x - 1 : -1;
            c.links[2] = y + 1 < h ? (y + 1) * w + x : -1;
            c.links[3] = x + 1 < w ? y * w + x + 1 : -1;
        }
    }
    return cells;
}

} // namespace VDR::test
