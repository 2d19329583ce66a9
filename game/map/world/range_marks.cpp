/*
 * Looks up single marks of a cell by its index. Each accessor goes through At, so a cell that is
 * missing or takes no marks answers kUnmarked.
 */
#include "game/map/world/range_marks.h"

#include "game/map/world/world.h"

namespace VDR {

const CCellMarks* CRangeMarks::At(int cell) const
{
    const CGridCell* c = m_world.GetCell(cell);
    return c && c->takesMarks ? &c->marks : nullptr;
}

// The reach flood and the move-area walk share this mark, so the value belongs to whichever of
// them wrote it last.
int CRangeMarks::Distance(int cell) const
{
    const CCellMarks* o = At(cell);
    return o ? o->cost : kUnmarked;
}

int CRangeMarks::SecondCount(int cell) const
{
    const CCellMarks* o = At(cell);
    return o ? o->steps : kUnmarked;
}

int CRangeMarks::HeightDifference(int cell) const
{
    const CCellMarks* o = At(cell);
    return o ? o->heightDiff : kUnmarked;
}

int CRangeMarks::RouteCost(int cell) const
{
    const CCellMarks* o = At(cell);
    return o ? o->routeCost : kUnmarked;
}

int CRangeMarks::ShapeDistance(int cell) const
{
    const CCellMarks* o = At(cell);
    return o ? o->shapeDistance : kUnmarked;
}

} // namespace VDR
