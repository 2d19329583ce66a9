/*
 * Runs the player's attack command and the computer's attack as two small state machines over one
 * shared list of attack steps. Update calls the map state that fits the current sub-state, and
 * OnMessage reads that state's answer, mostly from the value stack, and picks the next sub-state.
 * The acting unit, the target and the weapon in use travel through the world, not the stack. The
 * step list has to be started before the attack-steps sub-state is entered, because Current reads
 * the step that Start resets.
 */
#include "game/map/command/attack_states.h"

#include <optional>

#include "engine/core/error_log.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/gui/game_input.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/target_state.h"
#include "game/map/command/weapon_select.h"
#include "game/map/world/command_result.h"
#include "game/map/view/map_view.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/rules/attack_record.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kAiAttackShowFrames = 15;

// Sets the pointer either way: shown when the phase side is 0, hidden for another side.
void ShowCursorInPlayerPhase(CSlgWorld& world, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(world.PhaseSide() == 0);
}

void HideCursor(CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
}

} // namespace

CAttackSteps::Outcome CAttackSteps::Answer(int id, CSceneContext& ctx)
{
    // A foreign answer is turned away before anything is popped or advanced, so the caller can
    // still handle it in its own switch.
    if (id != Current())
        return Outcome::kNotAStep;
    if (id == map_state::kAttackCheck) {
        const std::optional<AttackCheckResult> result = AttackCheckResult::Pop(ctx);
        // A result of 0 or 1 goes ahead and -1 does not. With an empty stack the choice made in
        // Start decides: state 12 takes the attack back, state 13 lets it go.
        const bool goes = result ? result->ExchangeRan() : m_unanswered == Unanswered::kGoesAhead;
        CSlgWorld* world = AsWorld(ctx);
        // A confirmed attack is resolved once, and none outlives its answer.
        std::shared_ptr<AttackRecord> confirmed;
        // The swap comes before the test below, so an attack that is taken back also empties the
        // world's slot and cannot be resolved by a later answer.
        if (world)
            confirmed.swap(world->confirmedAttack);
        if (!goes)
            return Outcome::kTakenBack;
        // Resolving here, before the step advances, means the exchange is settled by the time the
        // battle-start event and the show are called.
        if (confirmed)
            ResolveAttack(*confirmed, world);
    }
    // The list has seven entries. The answer to step 6 raises the index to 7, which is out of
    // range, so it goes back to 0 and Current keeps a valid index.
    if (++m_step < kList.size())
        return Outcome::kNext;
    m_step = 0;
    return Outcome::kDone;
}

bool CanFollowUp(CMapUnit& unit, CSlgWorld& world)
{
    (void)world;
    CMapUnitStatus& s = unit.status;
    if (s.HoldsSkill(skill::HITAWAY))
        return true;
    // Holding TWICE_ATTACK is not enough: it must be able to activate for the unit's present pinch
    // state and side. If it cannot, the enemy variant below still gets its chance.
    if (s.HasSkill(skill::TWICE_ATTACK)) {
        const SkillUnitView view = MakeSkillUnitView(s, unit.placement.pinch != 0, unit.side == unit_side::kPlayer);
        if (SkillCanActivate(skill::TWICE_ATTACK, view, 0))
            return true;
    }
    return s.HasSkill(skill::TWICE_ATTACK_ENEMY);
}

// --- state 12 ---

void CAttackCommandState::OnInit(CSceneContext& ctx)
{
    SetState(kCallWeaponSelect);
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !GetActingUnit(*world)) {
        orvascoEngine::CErrorLog::Instance().Out("CAttackCommandState: no acting unit");
        // An answer is pushed even on failure because the caller reads one. kWait has no case in
        // Update, so no further state is called from here.
        CommandResult{}.Push(ctx);
        SetState(kWait);
        ReturnState();
        return;
    }
    // The weapon selection finds its arguments on the stack, so every path back to
    // kCallWeaponSelect in OnMessage pushes a fresh set first.
    WeaponSelectArguments{}.Push(ctx);
}

void CAttackCommandState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallWeaponSelect: CallState(map_state::kWeaponSelect); break;
    case kCallMapWeapon: CallState(map_state::kMapWeapon); break;
    case kCallTargetSelect: CallState(map_state::kTargetSelect); break;
    case kAttackSteps: CallState(m_steps.Current()); break;
    case kCallFollowUpRing: CallState(map_state::kCharaMenu); break;
    case kCallEndOfAction: CallState(map_state::kEndOfAction); break;
    case kReturn:
        SetState(kCallWeaponSelect);
        ReturnState();
        break;
    // Pushes the plain "done" answer, then shares the pointer handling and return of the next
    // case, which expects its answer to be on the stack already.
    case kPushZeroAndReturn:
        CommandResult{CommandResult::kDone}.Push(ctx);
        [[fallthrough]];
    case kReturnWithPointer:
        if (CSlgWorld* world = AsWorld(ctx))
            ShowCursorInPlayerPhase(*world, ctx);
        SetState(kCallWeaponSelect);
        ReturnState();
        break;
    default: break;
    }
}

// Common end of an ordinary attack and of a map weapon. A unit that is gone or did not survive
// goes straight to the end of action.
void CAttackCommandState::AfterResult(CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = GetActingUnit(world);
    if (!unit || !unit->IsAlive()) {
        SetState(kCallEndOfAction);
        return;
    }
    if (unit->placement.actionState == unit_state::kBefore && CanFollowUp(*unit, world)) {
        SetState(kCallFollowUpRing);
        if (ctx.input)
            ctx.input->SetCursorVisible(true);
        // Leaving kBefore is what limits the follow-up: if the unit attacks again from the ring
        // and is still in kMoved2, the test above fails and its action ends.
        unit->placement.actionState = unit_state::kMoved2;
    } else {
        SetState(kCallEndOfAction);
    }
}

void CAttackCommandState::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // The step list gets the first look at an answer; one it does not recognise falls through to
    // the switch below.
    if (GetState() == kAttackSteps) {
        switch (m_steps.Answer(id, ctx)) {
        case CAttackSteps::Outcome::kNext:
            if (id == map_state::kAttackCheck)
                HideCursor(ctx);
            return;
        case CAttackSteps::Outcome::kTakenBack: SetState(kCallTargetSelect); return;
        case CAttackSteps::Outcome::kDone: AfterResult(*world, ctx); return;
        case CAttackSteps::Outcome::kNotAStep: break;
        }
    }
    switch (id) {
    case map_state::kWeaponSelect:
        // Peeks first and pops a real choice alone, so that a cancel can remain on the stack as
        // this command's own result.
        if (const std::optional<WeaponSelectResult> chosen = WeaponSelectResult::Peek(ctx);
            chosen && !chosen->Cancelled()) {
            world->SetWeaponInUseId(WeaponSelectResult::Pop(ctx).weaponId);
            CWeapon* weapon = world->WeaponInUse();
            // The map weapon flow skips both the target choice and the attack steps; its answer
            // goes directly to AfterResult.
            SetState(weapon && weapon->definition.f ? kCallMapWeapon : kCallTargetSelect);
        } else {
            // The cancel stays on the stack for this command's caller.
            if (!chosen)
                WeaponSelectResult{}.Push(ctx);
            HideRangeOverlays(*world);
            SetState(kReturn);
        }
        break;
    case map_state::kTargetSelect:
        // An empty stack is taken as a cancel.
        if (const std::optional<TargetSelectResult> target = TargetSelectResult::Pop(ctx);
            target && !target->Cancelled()) {
            m_steps.Start(CAttackSteps::Unanswered::kTakenBack);
            SetState(kAttackSteps);
        } else {
            WeaponSelectArguments{}.Push(ctx);
            SetState(kCallWeaponSelect);
            // Brings the view back to the acting unit before the weapon is chosen again.
            if (CMapUnit* unit = GetActingUnit(*world); unit && world->map)
                world->map->CenterOnCell(unit->placement.cell);
            world->FocusOn(3);
        }
        break;
    case map_state::kMapWeapon:
        // A missing answer counts as a cancel, and the player returns to the weapon choice.
        if (const std::optional<CommandResult> fired = CommandResult::Pop(ctx); !fired || fired->Cancelled()) {
            WeaponSelectArguments{}.Push(ctx);
            SetState(kCallWeaponSelect);
            if (CMapUnit* unit = GetActingUnit(*world); unit && world->map)
                world->map->CenterOnCell(unit->placement.cell);
        } else {
            AfterResult(*world, ctx);
        }
        break;
    case map_state::kCharaMenu: {
        HideCursor(ctx);
        // The unit's action over goes on to this command's caller; any other answer becomes done.
        const std::optional<CommandResult> ring = CommandResult::Peek(ctx);
        // If the ring answers 2 (action ended), that value stays and is returned as it is. An
        // answer of -1 is popped below and replaced by 0; with an empty stack 0 is simply pushed.
        SetState(ring && ring->ActionEnded() ? kReturnWithPointer : kPushZeroAndReturn);
        if (ring && !ring->ActionEnded())
            CommandResult::Pop(ctx);
        break;
    }
    // Nothing is pushed here, so whatever the end of action left on the stack is what the caller
    // reads.
    case map_state::kEndOfAction: SetState(kReturnWithPointer); break;
    default: break;
    }
}

// --- state 13 ---

void CAiAttackState::OnInit(CSceneContext& ctx)
{
    SetState(kCallMoveRange);
    m_frames = 0;
    CSlgWorld* world = AsWorld(ctx);
    CWeapon* weapon = world ? world->WeaponInUse() : nullptr;
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    m_mapWeapon = weapon && weapon->definition.f ? 1 : 0;
    CMapUnit* target = world ? GetTargetUnit(*world) : nullptr;
    // A map weapon needs no target, but an ordinary attack does. On failure the next Update
    // returns without showing a range or starting an attack.
    if (!unit || !weapon || (!m_mapWeapon && !target)) {
        orvascoEngine::CErrorLog::Instance().Out("CAiAttackState: acting unit, target or weapon missing");
        SetState(kReturn);
        return;
    }
    if (!m_mapWeapon)
        world->SetCursorCell(target->placement.cell);
}

void CAiAttackState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallMoveRange: CallState(map_state::kMoveRange); break;
    case kShowRange:
        // OnMessage zeroes the count on entry, so the fifteenth Update in this sub-state moves on.
        // The range is switched off first so that it does not stay on during the attack.
        if (++m_frames >= kAiAttackShowFrames) {
            if (CSlgWorld* world = AsWorld(ctx); world && OverlaySettings(*world))
                OverlaySettings(*world)->weaponRange = false;
            if (m_mapWeapon) {
                SetState(kCallMapWeapon);
            } else {
                m_steps.Start(CAttackSteps::Unanswered::kGoesAhead);
                SetState(kAttackSteps);
            }
        }
        break;
    case kCallMapWeapon: CallState(map_state::kMapWeapon); break;
    case kAttackSteps: CallState(m_steps.Current()); break;
    case kReturn:
        SetState(kCallMoveRange);
        ReturnState();
        break;
    default: break;
    }
}

void CAiAttackState::OnMessage(int id, CSceneContext& ctx)
{
    if (GetState() == kAttackSteps) {
        const CAttackSteps::Outcome outcome = m_steps.Answer(id, ctx);
        // The check may have let the player choose a reaction, so the pointer is hidden whether
        // the attack goes ahead or not.
        if (id == map_state::kAttackCheck)
            HideCursor(ctx);
        switch (outcome) {
        case CAttackSteps::Outcome::kNext: return;
        // Both outcomes end the state: the weapon and target were fixed before it began, so there
        // is no choice to go back to.
        case CAttackSteps::Outcome::kTakenBack:
        case CAttackSteps::Outcome::kDone: SetState(kReturn); return;
        case CAttackSteps::Outcome::kNotAStep: break;
        }
    }
    switch (id) {
    case map_state::kMoveRange:
        if (CSlgWorld* world = AsWorld(ctx)) {
            CWeapon* weapon = world->WeaponInUse();
            if (COverlaySettings* s = OverlaySettings(*world); s && weapon) {
                SetWeaponRangeFilter(*s, *weapon, m_mapWeapon ? -2 : -1);
                s->weaponRange = true;
                s->bright = true;
            }
        }
        // Runs even when no overlay or weapon was found, so the pause keeps its length in that
        // case too.
        m_frames = 0;
        SetState(kShowRange);
        break;
    case map_state::kMapWeapon:
        // The answer is dropped unread, since fired and cancelled both lead to the return.
        CommandResult::Pop(ctx);
        SetState(kReturn);
        break;
    default: break;
    }
}

} // namespace VDR
