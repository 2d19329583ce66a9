// The battlefield as the rules see it: cells joined by up to four neighbour links, each with its
// terrain, the unit standing on it and the marks the reach, route and shape walks leave on it.
// Plain data: the world holds it and the rules and the computer's play read and mark it; the map
// view's drawn cells draw from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/archivable.h"

namespace VDR {

class CMapTerrain : public orvascoEngine::IArchivable {
public:
    static constexpr int kSlots = 4;  // 0 top, 1 left, 2 bottom, 3 right

    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    void SetLink(int value, int slot)
    {
        if (slot >= 0 && slot < kSlots)
            links[slot] = value;
    }

    std::int32_t moveCost = 1;
    std::int32_t height = 0;
    std::int32_t hpChange = 0;   // per phase, percent of the maximum
    std::int32_t enChange = 0;
    std::int32_t hitCorrection = 0;
    std::int32_t defenceCorrection = 0;
    std::int32_t links[kSlots] = {-1, -1, -1, -1};
};

// The marks the walks leave on a cell (-1 not reached; the shape's directions -2 none).
struct CCellMarks {
    // The marks of the reach flood, the move-area walk and the shape marking; the route marks
    // are cleared apart.
    void ResetRange()
    {
        cost = -1;
        steps = -1;
        heightDiff = -1;
        shapeDistance = -1;
        shapeDirA = -2;
        shapeDirB = -2;
    }

    int routeCost = -1;     // move value
    int cost = -1;          // distance of the reach flood, or move cost of the move-area walk
    int steps = -1;         // second count
    int heightDiff = -1;    // to the origin cell
    int shapeDirA = -2;     // -2 none, 0..3 a line direction, 4 the diamond
    int shapeDirB = -2;
    int shapeDistance = -1; // map-weapon distance
};

struct CGridCell {
    int index = -1;
    CMapTerrain terrain;
    // Whether the walks mark the cell at all: a cell the map file gives no range rectangle
    // takes no part in them (its marks stay unmarked and every walk passes it by).
    bool takesMarks = false;
    CCellMarks marks;
    // The unit standing on the cell (-1 none).
    int unitId = -1;
};

// The links backwards: the cells whose links lead to cell b are preds[first[b]] ..
// preds[first[b + 1] - 1], in cell order; links to cells the grid lacks are left out.
struct CLinkIndex {
    std::vector<int> first;
    std::vector<int> preds;
};

class CMapGrid {
public:
    int CellCount() const { return static_cast<int>(cells.size()); }
    // Null for an index outside the grid.
    CGridCell* Cell(int index)
    {
        if (index < 0 || index >= CellCount())
            return nullptr;
        return &cells[static_cast<size_t>(index)];
    }
    const CGridCell* Cell(int index) const
    {
        if (index < 0 || index >= CellCount())
            return nullptr;
        return &cells[static_cast<size_t>(index)];
    }

    // The links backwards, made on first use for the links as they are then (a map's links never
    // change while it runs; a test that changes them after a walk calls LinksChanged). A walk
    // that searches backwards from a cell reads it, so that it touches only what it reaches.
    const CLinkIndex& Predecessors() const;
    void LinksChanged() { m_predecessors.reset(); }

    std::vector<CGridCell> cells;
    // The map file's battle background ("<demo src="), which the exchanges' records name.
    std::string demoBackground;

private:
    mutable std::unique_ptr<CLinkIndex> m_predecessors;
};

} // namespace VDR
