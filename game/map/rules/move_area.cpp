#include "game/map/rules/move_area.h"

#include "engine/core/int_clamp.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/map/world/cell_walk.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

using orvascoEngine::ClampToInt;

} // namespace

std::int64_t GetHeightLimit(CMapUnit* unit, CSlgWorld& world)
{
    (void)world;
    if (!unit)
        return 0;
    CMapUnitStatus& s = unit->status;
    const std::int64_t jump = s.GetJump();
    const SkillUnitView view = MakeSkillUnitView(s, unit->placement.pinch != 0, unit->side == unit_side::kPlayer);
    if (s.HasSkill(skill::FLY))
        return SkillCanActivate(skill::FLY, view, 0) ? kNoHeightLimit : jump;
    if (s.HasSkill(skill::FLOAT))
        return SkillCanActivate(skill::FLOAT, view, 0) ? kNoHeightLimit : jump;
    if (s.effectFlags[CMapUnitStatus::kFlagJump]) {
        int bonus = 0;
        CSpiritJump::AddJump(&bonus);
        return jump + bonus;
    }
    return jump;
}

int GetMovePoints(CSlgWorld& world, CMapUnit* unit)
{
    (void)world;
    if (!unit)
        return 0;
    std::int64_t points = unit->status.GetMove();
    if (unit->status.effectFlags[CMapUnitStatus::kFlagAcc]) {
        int bonus = 0;
        CSpiritAcc::AddMove(&bonus);
        points += bonus;
    }
    if (IsMoveHalved(unit->status))
        points /= 2;
    if (points < 0)
        points = 1;
    return ClampToInt(points);
}

int MoveAreaWalker::TestStep(CSlgWorld& world, const CGridCell* cell, std::int64_t fromHeight,
                             std::int64_t remaining) const
{
    if (!cell)
        return 0;
    if (cell->terrain.moveCost > remaining)
        return 0;
    if (Abs64(static_cast<std::int64_t>(cell->terrain.height) - fromHeight) > heightLimit)
        return 0;
    if (cell->unitId >= 0) {
        const CMapUnit* other = world.FindUnit(cell->unitId);
        return other && other->side == side ? 2 : 0;
    }
    return 2;
}

void MoveAreaWalker::MarkArea(CSlgWorld& world, int cell, int remaining) const
{
    // The walk counts the points spent; a negative move cost would let the points grow without
    // end, so it counts as 0 here. It reads the cell grid alone: a world without a view walks too.
    if (!world.grid || remaining < 0)
        return;
    CellWalkRules rules;
    rules.maxCost = remaining;
    WalkCells(
        world.CellCount(), {{cell}}, rules, CellLinksOf(world),
        [&](int from, int, int to, std::int64_t spent) -> std::int64_t {
            CGridCell* next = world.GetCell(to);
            if (TestStep(world, next, world.GetCell(from)->terrain.height, remaining - spent) != 2)
                return -1;
            world.markedCells.insert(to);
            return next->terrain.moveCost < 0 ? 0 : next->terrain.moveCost;
        },
        [&](int index, std::int64_t spent, int) {
            CGridCell* c = world.GetCell(index);
            const std::int64_t left = remaining - spent;
            if (!c || !c->takesMarks || (c->marks.routeCost >= 0 && c->marks.routeCost >= left))
                return CellVisit::kStay;
            c->marks.routeCost = ClampToInt(left);
            // The set is what the clear operations reset: a cell with a route cost must be in
            // it, the starting cell too, or its cost outlives the clear and stops the next walk
            // from it.
            world.markedCells.insert(index);
            return CellVisit::kGoOn;
        });
}

void MarkMoveArea(CSlgWorld& world, int cell, int movePoints)
{
    MoveAreaWalker walker;
    CGridCell* c = world.GetCell(cell);
    CMapUnit* unit = c ? world.FindUnit(c->unitId) : nullptr;
    walker.side = unit ? unit->side : 0;
    walker.heightLimit = GetHeightLimit(unit, world);
    walker.MarkArea(world, cell, movePoints);
}

} // namespace VDR
