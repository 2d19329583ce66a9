#include "game/map/battle_states.h"

#include "engine/core/error_log.h"
#include "game/gui/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/map/battle_apply.h"
#include "game/map/map_services.h"
#include "game/map/state_table.h"
#include "game/map/world.h"

namespace VDR {

namespace {

// The map scene's states around the battle animation.
constexpr int kSceneRunsAnimation = 2;
constexpr int kSceneAnimationDone = 4;

enum ShowStep : int { kShowAnimation = 0, kShowCompact = 1, kShowWaitAnimation = 2, kShowDone = 3, kShowWaitCompact = 4 };

void ChangeBattleMusic(CSlgWorld& world, bool animation)
{
    CBattleRecord* rec = world.battleRecord.get();
    if (!rec || !world.musicPlayer)
        return;
    const int number = ChooseBattleMusic(*rec);
    if (number < 0 || number == world.musicPlayer->GetTrack())
        return;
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
        if (scene && scene->GetState() == kSceneAnimationDone) {
            scene->SetState(0);
            SetState(kShowDone);
        }
        return;
    case kShowCompact:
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
    if (CSlgWorld* world = AsWorld(ctx))
        m_gains = GrantBattleResult(world);
    SetState(0);
}

void CBattleResultState::Update(CSceneContext& ctx)
{
    // The result panel and the level-up page are not built here yet: the gains are in the world
    // and the state ends as after the player's confirmation.
    CSlgWorld* world = AsWorld(ctx);
    if (ctx.input && world && world->GetVariable(world_var::kPhaseSide) == 0) {
        ctx.input->SetLocked(true);
        ctx.input->SetCursorVisible(true);
    }
    ReturnState();
}

void CSpiritUseState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        UseSpiritCommand(world);
    ReturnState();
}

orvascoEngine::ref_ptr<IGuiContainer> CreateBattleState(int id)
{
    switch (id) {
    case map_state::kBattleShow: return orvascoEngine::make_ref<CBattleShowState>();
    case map_state::kBattleApply: return orvascoEngine::make_ref<CBattleApplyState>();
    case map_state::kAttackDel: return orvascoEngine::make_ref<CAttackDelState>();
    case 21: return orvascoEngine::make_ref<CBattleResultState>();
    case 28: return orvascoEngine::make_ref<CSpiritUseState>();
    default: return {};
    }
}

} // namespace VDR
