/*
 * Plays out a battle on the map as small states: showing it, applying its result, removing
 * destroyed units and granting the gains, with map weapons and spirits handled beside them. In the
 * longer states Update does one step or calls another map state, and OnMessage, given the id of
 * the state that ended, sets the next step. Data passes between them through the world's records
 * and variables and the context's value stack. CMapWeaponState chains several of the others for
 * each target in turn, and CreateBattleState makes the states by id.
 */
#include "game/map/battle_states.h"

#include "engine/core/error_log.h"
#include "game/gui/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/map/battle_apply.h"
#include "game/map/weapon_hooks.h"
#include "game/map/map_services.h"
#include "game/map/map_weapon_start_state.h"
#include "game/map/state_table.h"
#include "game/map/world.h"

namespace VDR {

namespace {

// The map scene's states around the battle animation.
constexpr int kSceneRunsAnimation = 2;
constexpr int kSceneAnimationDone = 4;

// The numbers are not the order of play: the animation runs 0, 2, 3 and the compact display 1, 4,
// 3.
enum ShowStep : int { kShowAnimation = 0, kShowCompact = 1, kShowWaitAnimation = 2, kShowDone = 3, kShowWaitCompact = 4 };

void ChangeBattleMusic(CSlgWorld& world, bool animation)
{
    CBattleRecord* rec = world.battleRecord.get();
    if (!rec || !world.musicPlayer)
        return;
    const int number = ChooseBattleMusic(*rec);
    // A negative number leaves the music as it is, and a track that is already set is not loaded
    // again, so it does not start afresh.
    if (number < 0 || number == world.musicPlayer->GetTrack())
        return;
    // The compact display changes the music only with the option on; the animation changes it
    // either way.
    const bool option = world.services && world.services->IsBattleMusicChangeOn();
    if (!animation && !option)
        return;
    world.musicPlayer->Load(number);
    world.musicPlayer->FadeIn(15);
}

} // namespace

void CBattleShowState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world) {
        SetState(kShowDone);
        return;
    }
    bool animation = world->GetVariable(world_var::kPresentation) == 1;
    // Without a battle animation scene the scene's call would never come back.
    if (animation && !(world->services && world->services->CanShowBattleAnimation()))
        animation = false;
    ChangeBattleMusic(*world, animation);
    SetState(animation ? kShowAnimation : kShowCompact);
}

void CBattleShowState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    IGuiContainer* scene = world ? world->ownScene.get() : nullptr;
    switch (GetState()) {
    case kShowAnimation:
        if (!scene) {
            SetState(kShowCompact);
            return;
        }
        scene->SetState(kSceneRunsAnimation);
        SetState(kShowWaitAnimation);
        return;
    case kShowWaitAnimation:
        // The end of the animation is found by polling the scene, not through OnMessage, and the
        // scene is put back to 0 before this state ends.
        if (scene && scene->GetState() == kSceneAnimationDone) {
            scene->SetState(0);
            SetState(kShowDone);
        }
        return;
    case kShowCompact:
        // The waiting step is set before the call and has no case in Update, so the call is not
        // repeated; the message from kDemoOff ends the wait.
        SetState(kShowWaitCompact);
        ctx.PushValue(0);
        CallState(map_state::kDemoOff);
        return;
    case kShowDone:
        ReturnState();
        return;
    default:
        return;
    }
}

void CBattleShowState::OnMessage(int message, CSceneContext&)
{
    if (message == map_state::kDemoOff)
        SetState(kShowDone);
}

void CBattleApplyState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        ApplyAttackResult(world);
    ReturnState();
}

// The ids are gathered once, before the first removal, so the list stays fixed while the units go.
// With two ids the steps are 1, 0, 1, 0, 2, where 0 waits for kExit. kTargetUnit is overwritten on
// the way and not restored.
void CAttackDelState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    m_ids = world ? CollectDestroyedUnits(world) : std::vector<int>();
    m_cursor = 0;
    SetState(m_ids.empty() ? 2 : 1);
}

void CAttackDelState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case 1:
        if (world)
            world->SetVariable(world_var::kTargetUnit, m_ids[m_cursor]);
        ctx.PushValue(0);
        SetState(0);
        CallState(map_state::kExit);
        return;
    case 2:
        ReturnState();
        return;
    default:
        return;
    }
}

void CAttackDelState::OnMessage(int message, CSceneContext&)
{
    if (message != map_state::kExit)
        return;
    ++m_cursor;
    SetState(m_cursor >= m_ids.size() ? 2 : 1);
}

void CBattleResultState::OnInit(CSceneContext& ctx)
{
    m_gains = BattleResultGains();
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetCursorVisible(true);
    }
    // The gains are granted on entry, so an update cannot grant them twice; without a world
    // m_gains stays empty.
    if (CSlgWorld* world = AsWorld(ctx))
        m_gains = GrantBattleResult(world);
    SetState(0);
}

void CBattleResultState::Update(CSceneContext& ctx)
{
    // The result panel and the level-up page are not built here yet: the gains are in the world
    // and the state ends as after the player's confirmation.
    CSlgWorld* world = AsWorld(ctx);
    // The input was unlocked on entry and is locked again only in the player's phase.
    if (ctx.input && world && world->GetVariable(world_var::kPhaseSide) == 0) {
        ctx.input->SetLocked(true);
        ctx.input->SetCursorVisible(true);
    }
    ReturnState();
}

void CMapWeaponState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* attacker = world ? world->FindUnit(world->GetVariable(world_var::kActingUnit)) : nullptr;
    m_consumed = false;
    // A computer attacker's area is already decided.
    SetState(attacker && attacker->side == unit_side::kPlayer ? kArea : kConfirm);
}

void CMapWeaponState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kArea: CallState(23); return;
    case kConfirm: CallState(24); return;
    case kStartEvent: CallState(78); return;
    case kShow: {
        const bool animation = world && world->GetVariable(world_var::kPresentation) == 1 && world->services &&
                               world->services->CanShowBattleAnimation();
        if (!animation) {
            // The compact display shows each target once, below.
            StartTargets(world);
            return;
        }
        // The presentation reads the current target: it is the first one.
        if (world)
            world->mapWeaponRecord.currentTarget = 0;
        CallState(map_state::kBattleShow);
        return;
    }
    case kTargetDisplay:
        ctx.PushValue(0);
        CallState(map_state::kDemoOff);
        return;
    case kTargetApply: CallState(map_state::kBattleApply); return;
    case kEndEvent: CallState(79); return;
    case kTargetRemoval: CallState(map_state::kAttackDel); return;
    case kGains: CallState(21); return;
    case kDone: ReturnState(); return;
    default: return;
    }
}

void CMapWeaponState::StartTargets(CSlgWorld* world)
{
    // The weapon is used up once for the whole attack, not for each target, and m_consumed keeps
    // it so if this runs again. A record without a weapon or attacker is logged and the attack
    // goes on.
    if (world && !m_consumed) {
        m_consumed = true;
        CMapWeaponRecord& rec = world->mapWeaponRecord;
        if (rec.weapon && rec.attacker)
            WeaponConsume(*rec.weapon, rec.attacker);
        else
            orvascoEngine::CErrorLog::Instance().Out("map weapon: no weapon or attacker to consume");
        rec.currentTarget = 0;
    }
    // Without targets nothing is shown or applied.
    SetState(world && world->mapWeaponRecord.CurrentTarget() ? kTargetDisplay : kGains);
}

// Display, apply, end event and removal run in full for one target before the next: with two
// targets they run twice, and the gains come once after both.
void CMapWeaponState::NextTarget(CSlgWorld* world)
{
    if (world)
        ++world->mapWeaponRecord.currentTarget;
    SetState(world && world->mapWeaponRecord.CurrentTarget() ? kTargetDisplay : kGains);
}

void CMapWeaponState::OnMessage(int message, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (message) {
    case 23:
        // A cancel's -1 stays on the stack as this state's answer.
        if (ctx.TopValue() < 0) {
            SetState(kDone);
        } else {
            ctx.PopValue();
            SetState(kConfirm);
        }
        return;
    case 24: {
        const bool cancelled = ctx.TopValue() < 0;
        // The answer is taken off in both cases: a cancel here goes back to the area choice and
        // does not end the state, unlike a cancel in 23.
        ctx.PopValue();
        SetState(cancelled ? kArea : kStartEvent);
        return;
    }
    case 78: SetState(kShow); return;
    case map_state::kBattleShow: StartTargets(world); return;
    case map_state::kDemoOff: SetState(kTargetApply); return;
    case map_state::kBattleApply: SetState(kEndEvent); return;
    case 79: SetState(kTargetRemoval); return;
    case map_state::kAttackDel: NextTarget(world); return;
    case 21:
        // The 0 answers that the attack was carried through, against the negative answer of a
        // cancel.
        ctx.PushValue(0);
        SetState(kDone);
        return;
    default: return;
    }
}

void CSpiritUseState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        UseSpiritCommand(world);
    ReturnState();
}

// An id outside the switch gives an empty reference, which the caller has to test for.
orvascoEngine::ref_ptr<IGuiContainer> CreateBattleState(int id)
{
    switch (id) {
    case map_state::kBattleShow: return orvascoEngine::make_ref<CBattleShowState>();
    case map_state::kBattleApply: return orvascoEngine::make_ref<CBattleApplyState>();
    case map_state::kAttackDel: return orvascoEngine::make_ref<CAttackDelState>();
    case 21: return orvascoEngine::make_ref<CBattleResultState>();
    case 22: return orvascoEngine::make_ref<CMapWeaponState>();
    case 24: return orvascoEngine::make_ref<CMapWeaponStartState>();
    case 28: return orvascoEngine::make_ref<CSpiritUseState>();
    default: return {};
    }
}

} // namespace VDR
