/*
 * Reads the marks that the range computations left on a cell's overlay. A missing cell or overlay
 * gives kUnmarked, while an existing overlay gives whatever its field holds, which is -1 for the
 * fields that ResetRange has cleared.
 */
#include "game/map/range_marks.h"

#include "game/map/map_view.h"
#include "game/map/range_overlay_cell.h"
#include "game/map/world.h"

namespace VDR {

const CRangeOverlayCell* CRangeMarks::At(int cell) const
{
    const CMapCell* c = m_world.GetCell(cell);
    return c ? c->overlay : nullptr;
}

int CRangeMarks::Distance(int cell) const
{
    const CRangeOverlayCell* o = At(cell);
    return o ? o->cost : kUnmarked;
}

int CRangeMarks::SecondCount(int cell) const
{
    const CRangeOverlayCell* o = At(cell);
    return o ? o->steps : kUnmarked;
}

int CRangeMarks::HeightDifference(int cell) const
{
    const CRangeOverlayCell* o = At(cell);
    return o ? o->heightDiff : kUnmarked;
}

// ResetRange leaves routeCost alone, so this value can outlast a reset of the other marks.
int CRangeMarks::RouteCost(int cell) const
{
    const CRangeOverlayCell* o = At(cell);
    return o ? o->routeCost : kUnmarked;
}

int CRangeMarks::ShapeDistance(int cell) const
{
    const CRangeOverlayCell* o = At(cell);
    return o ? o->shapeDistance : kUnmarked;
}

} // namespace VDR
