// The movement rule: a unit's move points and step height, and the move area they open from a
// cell. The player's move states and the computer's planning call these alike.
#pragma once

#include <cstdint>

namespace VDR {

struct CGridCell;
class CMapUnit;
class CSlgWorld;

// A height limit that lets every step through.
inline constexpr std::int64_t kNoHeightLimit = 2147483647;

// The step height a unit may take: FLY (then FLOAT) active lifts every limit, present but not
// active keeps the plain jump; otherwise the JUMP spirit adds its bonus.
std::int64_t GetHeightLimit(CMapUnit* unit, CSlgWorld& world);
// The unit's move points for this action: move, the ACC spirit's bonus, halved (truncating)
// while status counter 2 runs; a negative result gives 1.
int GetMovePoints(CSlgWorld& world, CMapUnit* unit);

// Who walks the move area: the side whose units it passes through and the step height it may
// climb or drop.
struct MoveAreaWalker {
    int side = 0;
    std::int64_t heightLimit = 0;

    // 0 no step, 2 a step (a free cell or one of the mover's side).
    int TestStep(CSlgWorld& world, const CGridCell* cell, std::int64_t fromHeight, std::int64_t remaining) const;
    // Every cell the walker can enter from cell with remaining points keeps in its route cost
    // the most points left there and joins the world's marked-cell set; allies' cells are
    // passed through, others' block. Most points left first, so every cell is settled once; the
    // result equals the recursive walk that revisits a cell whenever it arrives with more
    // points than before.
    void MarkArea(CSlgWorld& world, int cell, int remaining) const;
};

// The move-area walk from cell for the unit standing there (side and height limit from it;
// side 0 and the plain limit of 0 when none stands there).
void MarkMoveArea(CSlgWorld& world, int cell, int movePoints);

} // namespace VDR
