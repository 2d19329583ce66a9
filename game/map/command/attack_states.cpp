#include "game/map/command/attack_states.h"

#include "engine/core/error_log.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/gui/game_input.h"
#include "game/map/command/world_vars.h"
#include "game/map/flow_states.h"
#include "game/map/range_overlay_cell.h"
#include "game/map/state_table.h"
#include "game/map/world.h"

namespace VDR {

namespace {

constexpr int kWeaponSelect = 14;
constexpr int kConfirm = 17;
constexpr int kMapWeaponArea = 22;
constexpr int kAiAttackShowFrames = 15;

void ShowCursorInPlayerPhase(CSlgWorld& world)
{
    if (world.input)
        world.input->SetCursorVisible(world.GetVariable(world_var::kPhaseSide) == 0);
}

void HideCursor(CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
}

} // namespace

bool CanFollowUp(CMapUnit& unit, CSlgWorld& world)
{
    (void)world;
    CMapUnitStatus& s = unit.status;
    if (s.GetSkillLevel(skill::HITAWAY) >= 0)
        return true;
    if (s.HasSkill(skill::TWICE_ATTACK)) {
        const SkillUnitView view = MakeSkillUnitView(s, unit.placement.pinch != 0, unit.side == unit_side::kPlayer);
        if (SkillCanActivate(skill::TWICE_ATTACK, view, 0))
            return true;
    }
    return s.HasSkill(skill::TWICE_ATTACK_ENEMY);
}

// --- state 12 ---

void CAttackCommandState::PushWeaponArguments(CSceneContext& ctx)
{
    ctx.PushValue(-1);
    ctx.PushValue(-1);
    ctx.PushValue(-1);
    ctx.PushValue(0);
}

void CAttackCommandState::OnInit(CSceneContext& ctx)
{
    SetState(0);
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !GetActingUnit(*world)) {
        orvascoEngine::CErrorLog::Instance().Out("CAttackCommandState: no acting unit");
        ctx.PushValue(-1);
        SetState(3);
        ReturnState();
        return;
    }
    PushWeaponArguments(ctx);
}

void CAttackCommandState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case 0: CallState(kWeaponSelect); break;
    case 1: CallState(kMapWeaponArea); break;
    case 2: CallState(map_state::kTargetSelect); break;
    case 4: CallState(kConfirm); break;
    case 5: CallState(map_state::kBattleStartEvent); break;
    case 6: CallState(map_state::kBattleShow); break;
    case 7: CallState(map_state::kBattleApply); break;
    case 8: CallState(map_state::kBattleEndEvent); break;
    case 9: CallState(map_state::kAttackDel); break;
    case 10: CallState(map_state::kBattleResult); break;
    case 11: CallState(map_state::kCharaMenu); break;
    case 12: CallState(map_state::kEndOfAction); break;
    case 13:
        SetState(0);
        ReturnState();
        break;
    case 14:
        ctx.PushValue(0);
        [[fallthrough]];
    case 15:
        if (CSlgWorld* world = AsWorld(ctx))
            ShowCursorInPlayerPhase(*world);
        SetState(0);
        ReturnState();
        break;
    default: break;
    }
}

void CAttackCommandState::AfterResult(CSlgWorld& world)
{
    CMapUnit* unit = GetActingUnit(world);
    if (!unit || !unit->IsAlive()) {
        SetState(12);
        return;
    }
    if (unit->placement.actionState == unit_state::kBefore && CanFollowUp(*unit, world)) {
        SetState(11);
        if (world.input)
            world.input->SetCursorVisible(true);
        unit->placement.actionState = unit_state::kMoved2;
    } else {
        SetState(12);
    }
}

void CAttackCommandState::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    const bool none = world->valueStack.empty();
    const int top = world->TopValue();
    switch (id) {
    case kWeaponSelect:
        if (!none && top >= 0) {
            SetWeaponId(*world, top);
            world->PopValue();
            CWeapon* weapon = GetCurrentWeapon(*world);
            SetState(weapon && weapon->definition.f ? 1 : 2);
        } else {
            if (none)
                world->PushValue(-1);
            ClearCellFlags(*world);
            SetState(13);
        }
        break;
    case map_state::kTargetSelect:
        world->PopValue();
        if (!none && top >= 0) {
            SetState(4);
        } else {
            PushWeaponArguments(ctx);
            SetState(0);
            if (CMapUnit* unit = GetActingUnit(*world); unit && world->map)
                world->map->CenterOnCell(unit->placement.cell);
            world->FocusOn(3);
        }
        break;
    case kConfirm:
        world->PopValue();
        if (!none && top >= 0) {
            SetState(5);
            HideCursor(ctx);
        } else {
            SetState(2);
        }
        break;
    case map_state::kBattleStartEvent: SetState(6); break;
    case map_state::kBattleShow: SetState(7); break;
    case map_state::kBattleApply: SetState(8); break;
    case map_state::kBattleEndEvent: SetState(9); break;
    case map_state::kAttackDel: SetState(10); break;
    case map_state::kBattleResult: AfterResult(*world); break;
    case kMapWeaponArea:
        world->PopValue();
        if (none || top < 0) {
            PushWeaponArguments(ctx);
            SetState(0);
            if (CMapUnit* unit = GetActingUnit(*world); unit && world->map)
                world->map->CenterOnCell(unit->placement.cell);
        } else {
            AfterResult(*world);
        }
        break;
    case map_state::kCharaMenu:
        HideCursor(ctx);
        SetState(!none && top == 2 ? 15 : 14);
        if (!none && top != 2)
            world->PopValue();
        break;
    case map_state::kEndOfAction: SetState(15); break;
    default: break;
    }
}

// --- state 13 ---

void CAiAttackState::OnInit(CSceneContext& ctx)
{
    SetState(0);
    m_frames = 0;
    CSlgWorld* world = AsWorld(ctx);
    CWeapon* weapon = world ? GetCurrentWeapon(*world) : nullptr;
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    m_mapWeapon = weapon && weapon->definition.f ? 1 : 0;
    CMapUnit* target = world ? GetTargetUnit(*world) : nullptr;
    if (!unit || !weapon || (!m_mapWeapon && !target)) {
        orvascoEngine::CErrorLog::Instance().Out("CAiAttackState: acting unit, target or weapon missing");
        SetState(10);
        return;
    }
    if (!m_mapWeapon)
        SetCursorCell(*world, target->placement.cell);
}

void CAiAttackState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case 0: CallState(map_state::kMoveRange); break;
    case 1:
        if (++m_frames >= kAiAttackShowFrames) {
            if (CSlgWorld* world = AsWorld(ctx); world && Overlay(*world))
                Overlay(*world)->weaponRange = false;
            SetState(m_mapWeapon ? 2 : 3);
        }
        break;
    case 2: CallState(kMapWeaponArea); break;
    case 3: CallState(kConfirm); break;
    case 4: CallState(map_state::kBattleStartEvent); break;
    case 5: CallState(map_state::kBattleShow); break;
    case 6: CallState(map_state::kBattleApply); break;
    case 7: CallState(map_state::kBattleEndEvent); break;
    case 8: CallState(map_state::kAttackDel); break;
    case 9: CallState(map_state::kBattleResult); break;
    case 10:
        SetState(0);
        ReturnState();
        break;
    default: break;
    }
}

void CAiAttackState::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case map_state::kMoveRange:
        if (CSlgWorld* world = AsWorld(ctx)) {
            CWeapon* weapon = GetCurrentWeapon(*world);
            if (COverlaySettings* s = Overlay(*world); s && weapon) {
                SetWeaponRangeFilter(*s, *weapon, m_mapWeapon ? -2 : -1);
                s->weaponRange = true;
                s->bright = true;
            }
        }
        m_frames = 0;
        SetState(1);
        break;
    case kConfirm: {
        // Below 0 only when the confirmation could not be set up: no exchange ran, and the
        // record still holds the last one, whose units may be gone.
        const bool none = !ctx.valueStack.empty() && ctx.TopValue() < 0;
        ctx.PopValue();
        HideCursor(ctx);
        SetState(none ? 10 : 4);
        break;
    }
    case map_state::kBattleStartEvent: SetState(5); break;
    case map_state::kBattleShow: SetState(6); break;
    case map_state::kBattleApply: SetState(7); break;
    case map_state::kBattleEndEvent: SetState(8); break;
    case map_state::kAttackDel: SetState(9); break;
    case map_state::kBattleResult: SetState(10); break;
    case kMapWeaponArea:
        ctx.PopValue();
        SetState(10);
        break;
    default: break;
    }
}

} // namespace VDR
