/*
 * Stores a cell's terrain values and turns the cells' forward links into a backward index. The
 * index is a counting sort made on request and kept in the grid; it is rebuilt after LinksChanged
 * or when the cell count no longer matches.
 */
#include "game/map/world/map_grid.h"

namespace VDR {

void CMapTerrain::Serialize(orvascoEngine::ISaveArchive* ar)
{
    ar->SerializeInt(&moveCost);
    ar->SerializeInt(&height);
    ar->SerializeInt(&hpChange);
    ar->SerializeInt(&enChange);
    ar->SerializeInt(&hitCorrection);
    ar->SerializeInt(&defenceCorrection);
    for (std::int32_t& l : links)
        ar->SerializeInt(&l);
}

const CLinkIndex& CMapGrid::Predecessors() const
{
    const int n = CellCount();
    if (m_predecessors && m_predecessors->first.size() == static_cast<size_t>(n) + 1)
        return *m_predecessors;
    auto index = std::make_unique<CLinkIndex>();
    std::vector<int>& first = index->first;
    first.assign(static_cast<size_t>(n) + 1, 0);
    for (const CGridCell& cell : cells)
        for (int link : cell.terrain.links)
            if (link >= 0 && link < n)
                ++first[static_cast<size_t>(link) + 1];
    // Running sums turn the counts into start offsets: links into cells 0, 0 and 2 of three cells
    // give 0,2,0,1, which becomes 0,2,2,3.
    for (int b = 0; b < n; ++b)
        first[static_cast<size_t>(b) + 1] += first[static_cast<size_t>(b)];
    index->preds.assign(static_cast<size_t>(first[static_cast<size_t>(n)]), 0);
    // A copy serves as the write cursors, because first must keep the starts for its readers.
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int a = 0; a < n; ++a)
        for (int link : cells[static_cast<size_t>(a)].terrain.links)
            if (link >= 0 && link < n)
                index->preds[static_cast<size_t>(fill[static_cast<size_t>(link)]++)] = a;
    m_predecessors = std::move(index);
    return *m_predecessors;
}

} // namespace VDR
