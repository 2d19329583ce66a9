/*
 * Runs the unit ring's small commands as steps on the map's state stack. The cure and refill
 * command is a chain: Update calls the map state that belongs to the current step, and OnMessage,
 * given the id of the state that finished, picks the next step. The acting unit, target, weapon in
 * use and battle record live in the world, so the called states work on what this chain prepared
 * there. Results for the caller travel on the value stack and must be pushed before ReturnState.
 * The refill, love and end states follow the same pattern with fewer steps.
 */
#include "game/map/command/ring_command_states.h"

#include <cstdint>
#include <optional>

#include "engine/core/error_log.h"
#include "game/data/weapon_info.h"
#include "game/gui/game_input.h"
#include "game/map/world/battle_record.h"
#include "game/map/command/target_state.h"
#include "game/map/view/map_view.h"
#include "game/map/world/command_result.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/state_table.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

// --- states 32 and 33 ---

void CCureCommandState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    if (!unit) {
        orvascoEngine::CErrorLog::Instance().Out("CCureCommandState: no acting unit");
        // The caller expects a result on the stack even when nothing could be done, so a default
        // one is pushed before returning.
        CommandResult{}.Push(ctx);
        SetState(kIdle);
        ReturnState();
        return;
    }
    // Has to come before WeaponInUse is read below; PrepareRecord later takes its weapon from the
    // same world setting.
    world->SetWeaponInUseId(m_refill ? unit->status.refillWeaponId : unit->status.cureWeaponId);
    if (CWeapon* weapon = world->WeaponInUse(); weapon && OverlaySettings(*world))
        SetWeaponRangeFilter(*OverlaySettings(*world), *weapon, -1);
    SetState(kCallTargetSelect);
}

void CCureCommandState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallTargetSelect: CallState(map_state::kTargetSelect); break;
    case kCallDisplay:
        // The display state takes its arguments from the value stack, so they are pushed before
        // the call.
        CompactDisplayArguments{m_refill ? CompactDisplayArguments::kRefill : CompactDisplayArguments::kCure}.Push(ctx);
        CallState(map_state::kDemoOff);
        break;
    case kCallApply: CallState(m_refill ? map_state::kRefill : map_state::kBattleApply); break;
    case kCallBattleResult: CallState(map_state::kBattleResult); break;
    case kCallEndOfAction: CallState(map_state::kEndOfAction); break;
    case kReturn:
        // Idle matches no case above, so a further Update does nothing until OnInit starts the
        // command again.
        SetState(kIdle);
        ReturnState();
        break;
    default: break;
    }
}

void CCureCommandState::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    switch (id) {
    case map_state::kTargetSelect: {
        const std::optional<TargetSelectResult> target = TargetSelectResult::Pop(ctx);
        if (!target || target->Cancelled()) {
            // The cancel goes on to this command's caller as it came (a cancel for an empty stack).
            target.value_or(TargetSelectResult{}).Push(ctx);
            SetState(kReturn);
        } else {
            // The record is filled only once a target is confirmed, because it reads the target
            // unit from the world. It is ready before the next Update opens the display.
            SetState(kCallDisplay);
            PrepareRecord(*world, m_refill);
        }
        break;
    }
    case map_state::kDemoOff: SetState(kCallApply); break;
    case map_state::kBattleApply:
        // An apply message counts only for the variant that called it: 19 for a cure, 34 for a
        // refill. The other one leaves the step unchanged.
        if (!m_refill)
            SetState(kCallBattleResult);
        break;
    case map_state::kRefill:
        if (m_refill)
            SetState(kCallBattleResult);
        break;
    case map_state::kBattleResult: SetState(kCallEndOfAction); break;
    // The result END pushed is not popped here, so it stays on the stack for this command's
    // caller.
    case map_state::kEndOfAction: SetState(kReturn); break;
    default: break;
    }
}

void CCureCommandState::PrepareRecord(CSlgWorld& world, bool refill)
{
    // The record is created on first use and reused afterwards; Reset clears what an earlier
    // action left in it.
    if (!world.battleRecord)
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
    CBattleRecord& record = *world.battleRecord;
    record.Reset();
    CBattleSide& attacker = record.sides[CBattleRecord::kAttacker];
    CBattleSide& defender = record.sides[CBattleRecord::kDefender];
    attacker.unit = GetActingUnit(world);
    CWeapon* weapon = world.WeaponInUse();
    attacker.action.weapon = weapon;
    if (weapon)
        VDR_KEYWORD_HIT(g_weaponKindWords, weapon->definition.kind);
    defender.unit = GetTargetUnit(world);
    record.attackerIsPlayer = attacker.unit && attacker.unit->side == unit_side::kPlayer ? 1 : 0;
    if (refill)
        return;
    // Worked in 64 bits so that a large EN cost cannot overflow. With a cost of 10 the amount is
    // 500 + 600 = 1100; a target missing 800 HP brings it down to 800, stored as damage -800.
    // Without a weapon the cost counts as 0.
    std::int64_t amount = 500 + 60 * static_cast<std::int64_t>(weapon ? weapon->definition.enCost : 0);
    if (defender.unit) {
        const std::int64_t missing = static_cast<std::int64_t>(defender.unit->status.battle[CBattleValues::kHp]) -
                                     defender.unit->status.GetHp();
        if (amount > missing)
            amount = missing;
    }
    // The bounds are symmetric, so the negated amount still fits 32 bits.
    if (amount < -2147483647)
        amount = -2147483647;
    if (amount > 2147483647)
        amount = 2147483647;
    attacker.action.damage = static_cast<std::int32_t>(-amount);
}

// --- state 34 ---

void CRefillApplyState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx)) {
        if (CMapUnit* target = GetTargetUnit(*world))
            target->RefreshEn(world, true);
    }
    // The whole state takes one Update and returns even without a world or target, so the calling
    // chain goes on.
    ReturnState();
}

// --- state 36 ---

void CLoveCommandState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kCallLoveEvent: {
        if (ctx.input)
            ctx.input->SetCursorVisible(false);
        CallState(map_state::kLoveStartEvent);
        CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
        // The list is checked first, since erasing begin() of an empty vector is undefined.
        if (unit && !unit->linkedUnits.empty())
            unit->linkedUnits.erase(unit->linkedUnits.begin());
        break;
    }
    case kCallEndOfAction: CallState(map_state::kEndOfAction); break;
    case kReturn:
        // The cursor hidden for the event comes back only if side 0 has the phase.
        if (ctx.input && world)
            ctx.input->SetCursorVisible(world->PhaseSide() == 0);
        SetState(kCallLoveEvent);
        ReturnState();
        break;
    default: break;
    }
}

void CLoveCommandState::OnMessage(int id, CSceneContext& ctx)
{
    (void)ctx;
    // The event leads on to END; a message from any other state, END included, finishes the
    // command.
    SetState(id == map_state::kLoveStartEvent ? kCallEndOfAction : kReturn);
}

// --- state 37 ---

void CEndCommandState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx)) {
        CMapUnit* unit = GetActingUnit(*world);
        if (unit && unit->IsAlive()) {
            // Held by reference so that clearing it below uses the flag up: the first END makes
            // the unit ready again, the next one in the same phase finishes it.
            std::uint8_t& awake = unit->status.effectFlags[CMapUnitStatus::kFlagAwake];
            if (awake) {
                unit->placement.actionState = unit_state::kBefore;
                awake = 0;
            } else {
                unit->placement.actionState = unit_state::kAfter;
            }
        }
    }
    // Pushed even when no living unit was found, so the caller can rely on a result.
    CommandResult{CommandResult::kActionEnded}.Push(ctx);
    ReturnState();
}

} // namespace VDR
