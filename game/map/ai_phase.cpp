/*
 * Measures walking routes between map cells and runs one side's phase as a state machine. The
 * probe searches from a start to its target, or backwards from the targets to answer for the whole
 * map at once. The phase walks the id list of the side in kPhaseSide: Prepare readies the unit at
 * m_position, Think puts its strategy's decision into the world variables, and Update calls the
 * map states that carry it out. OnMessage hears which state ended and picks the next sub-state.
 * m_position and m_remaining decide whether the walk stays on a unit, goes on or starts over.
 */
#include "game/map/ai_phase.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>

#include "game/data/skill_effects.h"
#include "game/map/ai_strategies.h"
#include "game/map/effect_layer.h"
#include "game/map/state_table.h"
#include "game/map/turn_display.h"
#include "game/map/world.h"

namespace VDR {

std::vector<int>* GetPhaseSideList(CSlgWorld& world)
{
    switch (world.GetVariable(world_var::kPhaseSide)) {
    case 0: return &world.computerPlayerIds;
    case 1: return &world.enemyIds;
    default: return &world.neutralIds;
    }
}

// --- route probe ---

int CRouteProbe::CanEnter(const CMapCell* cell, int fromHeight) const
{
    if (!cell)
        return 0;
    const std::int64_t diff = std::llabs(static_cast<std::int64_t>(cell->terrain.height) - fromHeight);
    if (diff > heightLimit)
        return 0;
    // The target counts as free even with another side's unit on it, so a route can end at an
    // enemy's cell; the height test above still applies to it.
    if (cell->index == targetCell)
        return 2;
    if (const CMapUnit* unit = world->FindUnit(cell->unitId))
        return unit->side == side ? 2 : 0;
    return 2;
}

// Settles cells in order of rising cost, so the target's cost is the least when it first comes off
// the heap. The start itself is not tested with CanEnter. A lower bestCost from an earlier search
// is kept, which is why Measure sets it to -1 first.
void CRouteProbe::Walk(int start, int startCost)
{
    if (!world->GetCell(start))
        return;
    using Entry = std::pair<std::int64_t, int>;  // cost, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::map<int, std::int64_t> settled;
    open.push({startCost, start});
    while (!open.empty()) {
        auto [cost, index] = open.top();
        open.pop();
        // Everything still in the heap costs at least this much, so one entry over the limit ends
        // the search; a negative limit means none.
        if (costLimit >= 0 && cost > costLimit)
            break;
        if (settled.count(index))
            continue;
        settled[index] = cost;
        if (index == targetCell) {
            if (bestCost < 0 || bestCost > cost)
                bestCost = static_cast<int>(cost);
            break;
        }
        const CMapCell* cell = world->GetCell(index);
        for (int slot = 0; slot < 4; ++slot) {
            const CMapCell* nb = world->GetCell(cell->terrain.links[slot]);
            if (!nb || settled.count(nb->index) || CanEnter(nb, cell->terrain.height) != 2)
                continue;
            // A negative move cost counts as 0, because a cost that falls along a route would
            // break the settling order. Entering cells of cost 1 and then 2 from a start at 0
            // gives 3.
            open.push({cost + std::max(nb->terrain.moveCost, 0), nb->index});
        }
    }
}

int CRouteProbe::Measure(int start)
{
    bestCost = -1;
    Walk(start, 0);
    return bestCost;
}

void CRouteProbe::MeasureAll(std::vector<int>* costs) const
{
    MeasureAllToAny({targetCell}, costs);
}

void CRouteProbe::MeasureAllToAny(const std::vector<int>& targets, std::vector<int>* costs) const
{
    const CSlgMap* map = world->map.get();
    const int n = map ? map->CellCount() : 0;
    costs->assign(static_cast<size_t>(n), -1);
    if (n == 0)
        return;
    std::vector<char> isTarget(static_cast<size_t>(n), 0);
    bool any = false;
    for (int t : targets) {
        if (map->GetCell(t)) {
            isTarget[static_cast<size_t>(t)] = 1;
            any = true;
        }
    }
    if (!any)
        return;
    // The links backwards, as one array of predecessors per cell.
    std::vector<int> first(static_cast<size_t>(n) + 1, 0);
    // Counts the links into each cell one slot to the right, so that the running sum below turns
    // the counts into start offsets. With 2, 0 and 1 links into cells 0, 1 and 2 of a three-cell
    // map, first becomes 0, 2, 2, 3, and cell 2's single predecessor lies at index 2.
    for (int a = 0; a < n; ++a) {
        if (const CMapCell* cell = map->GetCell(a))
            for (int link : cell->terrain.links)
                if (map->GetCell(link))
                    ++first[static_cast<size_t>(link) + 1];
    }
    for (int b = 0; b < n; ++b)
        first[static_cast<size_t>(b) + 1] += first[static_cast<size_t>(b)];
    std::vector<int> preds(static_cast<size_t>(first[static_cast<size_t>(n)]));
    {
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int a = 0; a < n; ++a) {
            if (const CMapCell* cell = map->GetCell(a))
                for (int link : cell->terrain.links)
                    if (map->GetCell(link))
                        preds[static_cast<size_t>(fill[static_cast<size_t>(link)]++)] = a;
        }
    }
    // A forward route enters every cell after its start, so a cell passes the search on only
    // when it may be entered; the cost it passes on is its own entry cost.
    using Entry = std::pair<std::int64_t, int>;  // cost to the target, cell
    std::vector<Entry> heap;
    heap.reserve(static_cast<size_t>(n) * 2);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open(std::greater<Entry>(), std::move(heap));
    std::vector<char> settled(static_cast<size_t>(n), 0);
    for (int t = 0; t < n; ++t)
        if (isTarget[static_cast<size_t>(t)])
            open.push({0, t});
    while (!open.empty()) {
        auto [cost, b] = open.top();
        open.pop();
        if (costLimit >= 0 && cost > costLimit)
            break;
        if (settled[static_cast<size_t>(b)])
            continue;
        settled[static_cast<size_t>(b)] = 1;
        (*costs)[static_cast<size_t>(b)] = static_cast<int>(cost);
        const CMapCell* cell = map->GetCell(b);
        // A cell held by another side's unit keeps its own cost, since a route may start there,
        // but passes nothing on, since no route may go through it. A target passes the search on
        // whatever stands there, as in CanEnter.
        if (!isTarget[static_cast<size_t>(b)]) {
            if (const CMapUnit* unit = world->FindUnit(cell->unitId); unit && unit->side != side)
                continue;
        }
        // With B between A and the target T, and move costs of 2 for B and 3 for T, T settles at
        // 0, B at 3 and A at 5, the same as walking forward from A.
        const std::int64_t through = cost + std::max(cell->terrain.moveCost, 0);
        for (int i = first[static_cast<size_t>(b)]; i < first[static_cast<size_t>(b) + 1]; ++i) {
            const int a = preds[static_cast<size_t>(i)];
            if (settled[static_cast<size_t>(a)])
                continue;
            const std::int64_t diff =
                std::llabs(static_cast<std::int64_t>(cell->terrain.height) - map->GetCell(a)->terrain.height);
            if (diff > heightLimit)
                continue;
            open.push({through, a});
        }
    }
}

// --- AI phase ---

void CAiPhaseState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    m_position = 0;
    m_remaining = 0;
    m_actionsLeft.clear();
    m_restart = false;
    m_decision = nullptr;
    if (!world) {
        ctx.PushValue(-1);
        SetState(12);
        return;
    }
    world->SetVariable(world_var::kEnemyArrived, 0);
    Next(*world);
}

void CAiPhaseState::Next(CSlgWorld& world)
{
    m_restart = false;
    SetState(m_position >= GetPhaseSideList(world)->size() ? 11 : 1);
}

void CAiPhaseState::Prepare(CSlgWorld& world)
{
    std::vector<int>& list = *GetPhaseSideList(world);
    const int id = list[m_position];
    world.SetActingUnitId(id);
    CMapUnit* unit = world.FindUnit(id);
    // The entry of a missing or defeated unit is erased without moving m_position, because the
    // next entry slides into its place: in 5, 6, 7 with 6 defeated, position 1 then holds 7.
    if (!unit || !unit->IsAlive()) {
        if (unit) {
            // The cell is freed only while it still names this unit, so another unit that has
            // taken the cell keeps it.
            if (CMapCell* cell = world.GetCell(unit->placement.cell); cell && cell->unitId == id)
                cell->unitId = -1;
            world.DeleteUnit(id);
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(m_position));
        m_remaining = 0;
        Next(world);
        return;
    }
    if (unit->placement.actionState == unit_state::kAfter) {
        m_remaining = 0;
        SetState(0);
        return;
    }
    auto* strategy = dynamic_cast<CAiStrategyBase*>(unit->ai.get());
    // m_decision is borrowed from the unit, and Think looks the unit up again before using it.
    // Null means no decision, so the unit waits.
    m_decision = strategy && strategy->CanThink() ? strategy : nullptr;
    if (world.map)
        world.map->CenterOnCell(unit->placement.cell);
    SetState(2);
    // A unit without actions left that is ready again (a script made it so) begins a new turn.
    int& left = m_actionsLeft[id];
    // A unit with TWICE_ACTION starts at 2 and drops to 1 after its first action; if the walk then
    // starts over, it is found with 1 and keeps it.
    if (left < 1)
        left = unit->status.HasSkill(skill::TWICE_ACTION) ? 2 : 1;
    m_remaining = left;
    m_moveAfterAttack = unit->status.HasSkill(skill::TWICE_ATTACK_ENEMY);
}

void CAiPhaseState::Think(CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(world.GetVariable(world_var::kActingUnit));
    if (!unit) {
        m_position = 0;
        m_remaining = 0;
        Next(world);
        return;
    }
    int w = -1, t = -1, d = -1;
    if (m_decision) {
        m_decision->Think(unit, world);
        w = m_decision->weapon;
        t = m_decision->target;
        d = m_decision->destination;
    }
    // The three are written even when -1, so no older decision stays behind. A destination comes
    // first: with weapon 2 and destination 40 the unit goes through state 5, then state 3 reads
    // the weapon back and goes on to 4.
    world.SetVariable(world_var::kWeaponInUse, w);
    world.SetVariable(world_var::kTargetUnit, t);
    world.SetVariable(world_var::kCursorCell, d);
    m_decidedMove = d >= 0;
    m_decidedWeapon = w >= 0;
    if (d >= 0) {
        SetState(5);
    } else if (w >= 0) {
        SetState(4);
    } else {
        m_wait = 0;
        SetState(6);
    }
}

void CAiPhaseState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    switch (GetState()) {
    case 0:
        // After a restart the walk begins at the first entry itself.
        if (m_remaining < 1 && !m_restart)
            ++m_position;
        Next(*world);
        break;
    case 1:
        Prepare(*world);
        break;
    case 2:
        Think(*world);
        break;
    case 3: {
        CMapUnit* unit = world->FindUnit(world->GetVariable(world_var::kActingUnit));
        if (unit && world->map)
            world->map->CenterOnCell(unit->placement.cell);
        if (world->GetVariable(world_var::kWeaponInUse) >= 0) {
            SetState(4);
        } else {
            m_wait = 0;
            SetState(6);
        }
        break;
    }
    case 4: CallState(map_state::kComputerAttack); break;
    case 5: CallState(map_state::kComputerMove); break;
    case 6:
        // The counter is compared before it is raised, so the twelfth update in this state ends
        // the wait.
        if (m_wait++ > 10)
            SetState(7);
        break;
    case 7: CallState(map_state::kEndOfAction); break;
    case 8: CallState(map_state::kCharaEndEvent); break;
    case 9: CallState(map_state::kVictoryCheck); break;
    case 10: CallState(map_state::kAnnounce); break;
    case 11: CallState(map_state::kPhaseEndEvent); break;
    case 12:
        SetState(13);
        ReturnState();
        break;
    default:
        break;
    }
}

void CAiPhaseState::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    std::vector<int>& list = *GetPhaseSideList(*world);
    const int acting = world->GetVariable(world_var::kActingUnit);
    // An arrival is left standing when an attack reports, because a second attack goes back
    // through state 1, which prepares the entry at m_position; setting that to 0 here could hand
    // the attack to another unit. The next message takes the arrival up.
    if (id != map_state::kComputerAttack && world->GetVariable(world_var::kEnemyArrived) != 0) {
        world->SetVariable(world_var::kEnemyArrived, 0);
        m_position = 0;
        m_restart = true;
    }
    // A called state may have removed the acting unit or its entry: walk again from the
    // start (units that have acted are passed over).
    if (m_position >= list.size() || list[m_position] != acting) {
        m_position = 0;
        m_remaining = 0;
        m_restart = true;
    }
    CMapUnit* unit = world->FindUnit(acting);
    switch (id) {
    case map_state::kComputerMove:
        SetState(3);
        world->ClearRouteMarks();
        break;
    case map_state::kComputerAttack:
        world->ClearMarkedMoves();
        if (unit && unit->IsActive()) {
            // The second attack needs a decision that attacked without moving. kMoved1 marks it as
            // given, so it is not given again while the mark stands. It returns to Prepare before
            // the end of action, so it uses up none of the actions left.
            if (m_moveAfterAttack && unit->placement.actionState != unit_state::kMoved1 && !m_decidedMove &&
                m_decidedWeapon) {
                unit->placement.actionState = unit_state::kMoved1;
                SetState(1);
            } else {
                SetState(7);
            }
        } else {
            SetState(8);
        }
        break;
    case map_state::kEndOfAction: {
        ctx.PopValue();
        SetState(8);
        int& left = m_actionsLeft[acting];
        left = std::max(left - 1, 0);
        // The walk may have started over: what is left counts for the unit under the iterator.
        if (!m_restart)
            m_remaining = left;
        if (left > 0 && unit)
            unit->placement.actionState = unit_state::kBefore;
        break;
    }
    case map_state::kVictoryCheck: {
        const int result = ctx.TopValue();
        if (!ctx.valueStack.empty() && (result == 0 || result == 1)) {
            SetState(12);
        } else if (!ctx.valueStack.empty() && result == 2) {
            // A 2 is taken off the stack, raises kProficiency and leads through the announcement
            // back to the check, until the check answers something else.
            ctx.PopValue();
            ctx.variables[world_var::kProficiency] += 1;
            ctx.PushValue(3);
            SetState(10);
            if (world->effectLayer && world->effectLayer->turnDisplay)
                world->effectLayer->turnDisplay->UpdateInfoText(*world);
        } else {
            ctx.PopValue();
            // A defeated unit goes to Next without a step of m_position, so that Prepare finds it
            // there and erases its entry.
            if (unit && unit->IsAlive())
                SetState(0);
            else
                Next(*world);
        }
        break;
    }
    case map_state::kAnnounce:
    case map_state::kCharaEndEvent:
        SetState(9);
        break;
    case map_state::kPhaseEndEvent:
        ctx.PushValue(-1);
        SetState(12);
        break;
    default:
        break;
    }
}

} // namespace VDR
