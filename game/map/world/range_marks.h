// The marks the walks leave on the map's cells, read by cell index: the reach flood's distance,
// second count and height difference to its origin, the route walk's cost and the map-weapon
// shape's distance. The walks write them on the world's grid cells; everything that only reads
// them goes through this view.
#pragma once

namespace VDR {

struct CCellMarks;
class CSlgWorld;

class CRangeMarks {
public:
    // What every mark reads on a cell that carries none.
    static constexpr int kUnmarked = -1;

    explicit CRangeMarks(const CSlgWorld& world) : m_world(world) {}

    // False for an index outside the map and for a cell that carries no marks at all.
    bool HasMarks(int cell) const { return At(cell) != nullptr; }
    // The reach flood: the distance from its origin and the fewest steps (-1 not reached).
    int Distance(int cell) const;
    int SecondCount(int cell) const;
    // The height difference to the flood's origin, without its sign.
    int HeightDifference(int cell) const;
    // The route walk's cost to the cell (-1 not reached).
    int RouteCost(int cell) const;
    // The map weapon shape's distance (-1 outside the shape).
    int ShapeDistance(int cell) const;

private:
    const CCellMarks* At(int cell) const;

    const CSlgWorld& m_world;
};

} // namespace VDR
