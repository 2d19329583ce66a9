// Reach over the cell graph: the flood from a unit's cell over the neighbour links (with the
// extra step past a held cell), the route calculator, the map-weapon shapes and the route
// probe with which the strategies measure routes.
//
// Every path within the limit counts: a cell keeps its smallest cost and, apart, its fewest
// steps. The walks are a search by cost over (cell, slot it may not leave by) that keeps the
// fewest steps per cost, so their cost stays bounded by the cells within the limit: a walk
// touches what it reaches and nothing else of the map (game/map/world/cell_walk.h).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/watch_ptr.h"

namespace VDR {

class CSlgWorld;
class CMapUnit;
struct CGridCell;
class CWeapon;

// Cell tests of the walks.
enum ReachTest : std::uint8_t { kReachBlocked = 0, kReachPassOver = 1, kReachFree = 2, kReachHeld = 3 };

// A cell a reach walk recorded: the smallest cost and, apart, the fewest steps of the paths
// that recorded it.
struct ReachedCell {
    int cell;
    int cost;
    int steps;
    bool operator==(const ReachedCell&) const = default;
};
// The cells a reach walk recorded, in ascending index.
using ReachedCells = std::vector<ReachedCell>;
// The cost the walk recorded the cell at (-1 when it did not).
int CostAt(const ReachedCells& reached, int cell);

// The search behind the reach walks, from the origin up to the limit (capped at twice the cell
// count): test(cell) is the cell test (asked once a cell, for the cells the walk comes to);
// cells passed over are walked but not recorded, held cells (kReachHeld) cost one more to leave
// when extraOnHeld, and the origin is never stepped onto. Its cost follows the cells it reaches.
ReachedCells BoundedWalk(const CSlgWorld& world, int originCell, std::int64_t limit,
                         const std::function<int(int cell)>& test, bool extraOnHeld);

// The fewest links from every cell within maxLinks links of cell `to` (by its links backwards),
// `to` itself at 0, in ascending cell order; the cells farther away are left out.
std::vector<std::pair<int, int>> LinksTo(const CSlgWorld& world, int to, int maxLinks);
// The links a LinksTo list gives the cell (-1 when the list leaves it out).
int LinksAt(const std::vector<std::pair<int, int>>& links, int cell);

// Height difference of two cells, kept within int.
int HeightDistance(std::int64_t a, std::int64_t b);

// The calculator members shared by the weapon-reach calculator and the route calculator.
class CReachCalcBase {
public:
    CReachCalcBase(CSlgWorld* world, bool friendOutOfPlayHolds)
        : world(world), friendOutOfPlayHolds(friendOutOfPlayHolds)
    {
    }

    // Fills the members from the unit and its weapons (their range bonuses refreshed). After a
    // move only the weapons that still fire count: all of them before the unit has acted, a
    // weapon that fires after moving, or every weapon under a charge. A map weapon sets
    // mapWeapon and its reach instead of the limits.
    void SetLimits(CMapUnit* unit, bool afterMove);
    // The cell test of both walks: 0 blocked (no cell, or higher than the height limit
    // allows), 1 passed over (lower than it allows), 2 free (no unit, or one of the walker's
    // side), 3 held (a unit of another side, or one of the walker's side that is out of play
    // when friendOutOfPlayHolds).
    int TestCell(const CGridCell* cell) const;
    // The walk from the origin cell as values: the cells it records with their smallest cost
    // (the flood's distance, the route calculator's route cost) and fewest steps; no mark or
    // bucket is touched.
    ReachedCells Flood() const;

    CSlgWorld* world;
    // The flood lets through only the units of its side still in play; the route passes every
    // unit of its side.
    bool friendOutOfPlayHolds;
    int side = 0;
    int originCell = -1;
    int costLimit = 0;
    int minRange = 2147483647;
    int heightLimit = 0;
    int originHeight = 0;
    orvascoEngine::watch_ptr<CWeapon> mapWeapon;
    int mapWeaponReach = 0;
};

// The weapon-reach calculator: how far a unit's weapons reach from its cell (the flood over the
// cells, bounded by the longest range and the highest height reach of the weapons that fire)
// into the cell overlays and the range buckets, and the shape a map weapon covers. Map state 15
// runs it for the acting unit; the computer measures its targets with it.
class CWeaponReachCalc : public CReachCalcBase {
public:
    explicit CWeaponReachCalc(CSlgWorld* world) : CReachCalcBase(world, true) {}

    // SetLimits, then the range buckets sized to the reach.
    void PrepareUnit(CMapUnit* unit, bool afterMove);
    // Makes weapon, when it is one of the unit's map weapons, the one whose shape is marked (the
    // buckets sized to its reach too); false leaves the calculator as it was.
    bool UseMapWeapon(CMapUnit* unit, CWeapon* weapon);
    // Map weapon cleared, range marks reset, PrepareUnit of the acting unit (variable -6). The
    // shape marked is chosen's when it is one of the unit's map weapons, else the weapon in use's
    // (variable -8) when that is, else the unit's last map weapon's: the marks hold one shape,
    // and it must be the one aimed and fired.
    void PrepareActingUnit(CWeapon* chosen = nullptr);
    // The flood from the origin cell into the cell overlays and the range buckets.
    void Walk();
    // State 15's update: the flood, then the map weapon's shape when there is one.
    void Run();

    void MarkWeaponRange(int cell);
    int TestShapeCell(const CGridCell* cell) const;
    void WalkShape(int cell, std::int64_t max);
    void MarkFourLines(int cell);
    void MarkBand(int cell, int slot, std::int64_t width, std::int64_t max);
    void MarkLine(CGridCell* cell, int slot, std::int64_t max, std::int64_t d);
    CGridCell* StepAcross(CGridCell* cell, int slot, std::int64_t n) const;
    void RecordShape(CGridCell* cell, int d);
};

// State 15's walk: PrepareActingUnit (chosen), then Run.
void MarkActingUnitReach(CSlgWorld& world, CWeapon* chosen = nullptr);

// The distance from one unit to the others: route costs on the cells and the marked-cell set.
class CRouteCalc : public CReachCalcBase {
public:
    explicit CRouteCalc(CSlgWorld* world) : CReachCalcBase(world, false) {}

    // SetLimits of the unit as after a move (its map weapon is never walked here).
    void Start(CMapUnit* unit);
    // The walk into the cells' route marks and the marked-cell set.
    void Walk();
};

// Route cost between two cells for units of one side: a bounded best-first search over the
// neighbour links; each entered cell costs its move cost. Visited cells and costs stay here.
class CRouteProbe {
public:
    explicit CRouteProbe(CSlgWorld* world) : world(world) {}

    // 0 blocked, 2 free: no cell, too high a step, a unit of another side; the target is free.
    int CanEnter(const CGridCell* cell, int fromHeight) const;
    // The search from cell at cost; the best cost to the target ends in bestCost.
    void Walk(int cell, int cost);
    // bestCost := -1, Walk(start, 0); the best cost (-1 when no route within the limits).
    int Measure(int start);
    // What Measure gives from each of cells (in their order), by one search backwards from the
    // target (over the grid's links backwards) that ends once each is reached or the cost limit
    // passed.
    void MeasureFrom(const std::vector<int>& cells, std::vector<int>* costs) const;

    CSlgWorld* world;
    int targetCell = -1;
    int heightLimit = 0;
    int side = 0;
    int costLimit = -1;
    int bestCost = -1;
};

} // namespace VDR
