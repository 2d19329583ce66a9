/*
 * Runs the computer's units through their turns as a step machine over the id list of the side in
 * phase. Prepare picks the unit at m_position, Think turns its strategy's decision into a move, an
 * attack or a wait, and the kCall steps hand over to other map states. Returned chooses the
 * following step when such a state comes back. After each unit's action come its end event and the
 * victory check, then the walk goes on. m_remaining holds the actions left to the unit at
 * m_position, and m_restart marks that the walk went back to the start.
 */
#include "game/map/ai/ai_phase.h"

#include <algorithm>
#include <map>

#include "game/data/skill_effects.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/world/command_result.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/world.h"
#include "game/map/ai/ai_keywords.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

VDR_KEYWORD_FAMILY(g_aiTypeWords, KeywordGroup::MapAi, "AI type", AiTypeKeywords);

} // namespace

// Any side other than 0 and 1 counts as neutral. The list is the world's own, so erasing from it
// changes the world.
std::vector<int>* GetPhaseSideList(CSlgWorld& world)
{
    switch (world.PhaseSide()) {
    case 0: return &world.computerPlayerIds;
    case 1: return &world.enemyIds;
    default: return &world.neutralIds;
    }
}

// --- the computer's phase ---

bool CAiPhase::Begin(CSlgWorld* world)
{
    m_position = 0;
    m_remaining = 0;
    m_actionsLeft.clear();
    m_restart = false;
    m_decision = nullptr;
    m_movingAfterAttack = -1;
    if (!world)
        return false;
    // An arrival flagged before this phase must not restart its walk.
    world->SetEnemyArrived(false);
    Next(*world);
    return true;
}

void CAiPhase::Next(CSlgWorld& world)
{
    m_restart = false;
    // Prepare indexes the list without a test of its own, so the end of the list is caught here.
    m_host.SetStep(m_position >= GetPhaseSideList(world)->size() ? kCallPhaseEndEvent : kPrepare);
}

void CAiPhase::Prepare(CSlgWorld& world)
{
    std::vector<int>& list = *GetPhaseSideList(world);
    const int id = list[m_position];
    world.SetActingUnitId(id);
    CMapUnit* unit = world.FindUnit(id);
    if (!unit || !unit->IsAlive()) {
        if (unit) {
            // The cell is cleared only while it still names this unit, as another may stand there
            // by now.
            if (CGridCell* cell = world.GetCell(unit->placement.cell); cell && cell->unitId == id)
                cell->unitId = -1;
            world.DeleteUnit(id);
        }
        // Erasing moves the following unit into m_position. Next is therefore called directly; the
        // kNext step would advance and skip that unit.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(m_position));
        m_remaining = 0;
        Next(world);
        return;
    }
    if (unit->placement.actionState == unit_state::kAfter) {
        // Zero remaining actions make the kNext step advance past a unit that has already acted.
        m_remaining = 0;
        m_host.SetStep(kNext);
        return;
    }
    auto* strategy = dynamic_cast<CAiStrategyBase*>(unit->ai.get());
    // Without a decision Think leaves weapon, target and destination at -1, and the unit waits.
    m_decision = strategy && strategy->CanThink() ? strategy : nullptr;
    // The strategy's rule runs from here: it thinks, or (WALL, NO ...) lets the unit wait.
    if (strategy)
        VDR_KEYWORD_HIT(g_aiTypeWords, strategy->Type());
    m_host.CenterOnCell(world, unit->placement.cell);
    m_host.SetStep(kThink);
    // A unit without actions left that is ready again (a script made it so) begins a new turn.
    int& left = m_actionsLeft[id];
    if (left < 1)
        left = unit->status.HasSkill(skill::TWICE_ACTION) ? 2 : 1;
    m_remaining = left;
    m_moveAfterAttack = unit->status.HasSkill(skill::TWICE_ATTACK_ENEMY);
}

void CAiPhase::Think(CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(world.ActingUnitId());
    if (!unit) {
        m_position = 0;
        m_remaining = 0;
        Next(world);
        return;
    }
    int w = -1, t = -1, d = -1;
    if (m_decision) {
        // Cleared first, so a direction left from an earlier decision is not taken for a new one.
        m_decision->mapWeaponDirection = -1;
        m_decision->Think(unit, world);
        // The aim of a map weapon it chose stays the world's until another is chosen.
        if (m_decision->mapWeaponDirection >= 0)
            world.mapWeaponDirection = m_decision->mapWeaponDirection;
        w = m_decision->weapon;
        t = m_decision->target;
        d = m_decision->destination;
    }
    // A unit moving after its attack may choose a destination but not a second attack. The mark is
    // cleared at once and covers this one decision.
    if (m_movingAfterAttack == unit->id)
        w = -1;
    m_movingAfterAttack = -1;
    world.SetWeaponInUseId(w);
    world.SetTargetUnitId(t);
    world.SetCursorCell(d);
    m_decidedMove = d >= 0;
    m_decidedWeapon = w >= 0;
    // A move goes first when both are decided; the weapon waits in the world until kAfterMove
    // looks for it.
    if (d >= 0) {
        m_host.SetStep(kCallMove);
    } else if (w >= 0) {
        m_host.SetStep(kCallAttack);
    } else {
        m_wait = 0;
        m_host.SetStep(kWait);
    }
}

void CAiPhase::Update(CSlgWorld& world, CValueStack& answers)
{
    switch (m_host.Step()) {
    case kNext:
        // After a restart the walk begins at the first entry itself.
        if (m_remaining < 1 && !m_restart)
            ++m_position;
        Next(world);
        break;
    case kPrepare:
        Prepare(world);
        break;
    case kThink:
        Think(world);
        break;
    case kAfterMove: {
        CMapUnit* unit = world.FindUnit(world.ActingUnitId());
        if (unit)
            m_host.CenterOnCell(world, unit->placement.cell);
        if (world.WeaponInUseId() >= 0) {
            m_host.SetStep(kCallAttack);
        } else {
            m_wait = 0;
            m_host.SetStep(kWait);
        }
        break;
    }
    case kCallAttack: m_host.Call(map_state::kComputerAttack); break;
    case kCallMove: m_host.Call(map_state::kComputerMove); break;
    case kWait:
        // The counter is tested before it is raised: 11 updates pass with values 0 to 10, and the
        // twelfth goes on.
        if (m_wait++ > 10)
            m_host.SetStep(kCallEndOfAction);
        break;
    case kCallEndOfAction: m_host.Call(map_state::kEndOfAction); break;
    case kCallUnitEndEvent: m_host.Call(map_state::kCharaEndEvent); break;
    case kCallVictoryCheck: m_host.Call(map_state::kVictoryCheck); break;
    case kCallAnnounce: m_host.Call(map_state::kAnnounce); break;
    case kCallPhaseEndEvent:
        // The player's phase goes on after its computer-controlled units: it ends, with its
        // phase-end event, from the turn menu, so the event runs once per phase.
        if (world.PhaseSide() == 0) {
            PhaseAnswer{PhaseAnswer::kGoesOn}.Push(answers);
            m_host.SetStep(kReturn);
        } else {
            m_host.Call(map_state::kPhaseEndEvent);
        }
        break;
    case kReturn:
        // The step is set before Return, and kReturned has no case here, so a further update does
        // nothing.
        m_host.SetStep(kReturned);
        m_host.Return();
        break;
    default:
        break;
    }
}

void CAiPhase::Returned(int id, CSlgWorld& world, CValueStack& answers)
{
    std::vector<int>& list = *GetPhaseSideList(world);
    const int acting = world.ActingUnitId();
    // An arrival during an attack stays flagged until a later state returns, so the attack's
    // follow-up is settled before the walk restarts.
    if (id != map_state::kComputerAttack && world.EnemyArrived()) {
        world.SetEnemyArrived(false);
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
    CMapUnit* unit = world.FindUnit(acting);
    switch (id) {
    case map_state::kComputerMove:
        m_host.SetStep(kAfterMove);
        world.ClearRouteMarks();
        break;
    case map_state::kComputerAttack:
        world.ClearMarkedMoves();
        if (unit && unit->IsActive()) {
            // Grants the extra move only to a unit with the skill that attacked without moving.
            // Setting kMoved1 keeps it from being granted again in the same action, and kPrepare
            // leads to a new decision without a weapon.
            if (m_moveAfterAttack && unit->placement.actionState != unit_state::kMoved1 && !m_decidedMove &&
                m_decidedWeapon) {
                unit->placement.actionState = unit_state::kMoved1;
                m_movingAfterAttack = unit->id;
                m_host.SetStep(kPrepare);
            } else {
                m_host.SetStep(kCallEndOfAction);
            }
        } else {
            // A unit that is gone or no longer active skips the end of action but still gets its
            // end event and the victory check.
            m_host.SetStep(kCallUnitEndEvent);
        }
        break;
    case map_state::kEndOfAction: {
        // The end of action leaves a result on the stack; it is taken off so that it is not read
        // as a later state's answer.
        CommandResult::Pop(answers);
        m_host.SetStep(kCallUnitEndEvent);
        int& left = m_actionsLeft[acting];
        left = std::max(left - 1, 0);
        // The walk may have started over: what is left counts for the unit under the iterator.
        if (!m_restart)
            m_remaining = left;
        // With 2 actions, the first leaves 1 and the unit becomes ready again; otherwise Prepare
        // would pass it over as having acted.
        if (left > 0 && unit)
            unit->placement.actionState = unit_state::kBefore;
        break;
    }
    case map_state::kVictoryCheck: {
        // An empty stack counts as undecided, and the walk continues.
        const bool answered = !answers.valueStack.empty();
        const VictoryCheckAnswer answer = VictoryCheckAnswer::Peek(answers);
        if (answered && answer.Decided()) {
            // The outcome stays on the stack as this phase's answer.
            m_host.SetStep(kReturn);
        } else if (answered && answer.result == VictoryCheckResult::kExpert) {
            VictoryCheckAnswer::Pop(answers);
            // The expert condition raises proficiency by one and is announced. The announcement
            // leads back to the victory check, so a decided outcome is still found.
            world.SetProficiency(world.Proficiency() + 1);
            m_host.AnnounceExpert(world, answers);
            m_host.SetStep(kCallAnnounce);
        } else {
            VictoryCheckAnswer::Pop(answers);
            // A living unit goes through kNext, which advances if it has no actions left. For a
            // dead one the position stays, so Prepare can remove its entry.
            if (unit && unit->IsAlive())
                m_host.SetStep(kNext);
            else
                Next(world);
        }
        break;
    }
    case map_state::kAnnounce:
    case map_state::kCharaEndEvent:
        // Both states may have changed the map, so victory is checked after either.
        m_host.SetStep(kCallVictoryCheck);
        break;
    case map_state::kPhaseEndEvent:
        // The answer is pushed before kReturn, so it is on the stack when the phase returns to its
        // caller.
        PhaseAnswer{PhaseAnswer::kGoesOn}.Push(answers);
        m_host.SetStep(kReturn);
        break;
    default:
        break;
    }
}

} // namespace VDR
