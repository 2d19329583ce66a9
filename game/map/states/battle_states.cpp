/*
 * Carries an attack from its presentation to its gains, with each stage a state on the map's
 * stack. A state that needs another one calls it by id and moves on when OnMessage brings that id
 * back. The battle record and the map weapon record in the world are shared between the stages.
 * The map weapon state walks a step list that repeats the display, application, end event and
 * removal for each target. Gains are granted on entry to the result state, before its panels ask
 * for a confirmation, so the panels only report them.
 */
#include "game/map/states/battle_states.h"

#include "engine/core/error_log.h"
#include <string>

#include "game/data/ability_effect.h"
#include "game/data/game_data_root.h"
#include "game/audio/bgm_player.h"
#include "game/gui/button.h"
#include "game/gui/face_object.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/text_object.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/audio/se_helpers.h"
#include "game/gui/sound_states.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/command_result.h"
#include "game/map/states/event_arguments.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/rules/battle_apply.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/map_services.h"
#include "game/map/states/map_weapon_area_state.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/view/turn_display.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/world/world.h"
#include "game/gui/ability_look.h"

namespace VDR {

// The map weapon answers its caller with a command's answer; a cancelled aim's answer, left on
// the stack, is read as the command's cancel.
static_assert(MapWeaponStepAnswer::kCancelled == CommandResult::kCancelled &&
                  MapWeaponStepAnswer::kGoOn == CommandResult::kDone,
              "the map weapon's steps answer in a command's values");

namespace {

// The exit kind of a destroyed unit ("DEATH").
constexpr int kExitDestroyed = 0;

// Two paths lead to kShowDone: 0, 2, 3 with the animation and 1, 4, 3 with the compact display.
// The first changes over to the second when there is no scene to ask.
enum ShowStep : int { kShowAnimation = 0, kShowCompact = 1, kShowWaitAnimation = 2, kShowDone = 3, kShowWaitCompact = 4 };

void ChangeBattleMusic(CSlgWorld& world, CBgmPlayer* music, bool animation)
{
    CBattleRecord* rec = world.battleRecord.get();
    if (!rec || !music)
        return;
    const int number = ChooseBattleMusic(*rec);
    // A negative number means no change, and a track that is already current is left alone so that
    // it does not start over.
    if (number < 0 || number == music->GetTrack())
        return;
    // With the animation the music changes regardless of the option; the compact display changes
    // it only when the option is on.
    const bool option = world.services && world.services->IsBattleMusicChangeOn();
    if (!animation && !option)
        return;
    music->Load(number);
    music->FadeIn(15);
}

} // namespace

void CBattleShowState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world) {
        SetState(kShowDone);
        return;
    }
    bool animation = world->Presentation() == 1;
    // Without a battle animation scene the scene's call would never come back.
    if (animation && !(world->services && world->services->CanShowBattleAnimation()))
        animation = false;
    // Called after the fallback above, so the music follows what will really be shown and not what
    // was asked for.
    ChangeBattleMusic(*world, ctx.musicPlayer, animation);
    SetState(animation ? kShowAnimation : kShowCompact);
}

void CBattleShowState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    IGuiContainer* scene = world ? ctx.ownScene.get() : nullptr;
    switch (GetState()) {
    case kShowAnimation:
        if (!scene) {
            SetState(kShowCompact);
            return;
        }
        // The scene's own state carries the request and the reply: it is asked here, and the
        // waiting sub-state polls until the scene reports done, then sets it running again.
        scene->SetState(slg_scene_state::kBattleDemoAsked);
        SetState(kShowWaitAnimation);
        return;
    case kShowWaitAnimation:
        if (scene && scene->GetState() == slg_scene_state::kBattleDemoDone) {
            scene->SetState(slg_scene_state::kRunning);
            SetState(kShowDone);
        }
        return;
    case kShowCompact:
        // Set before the call, so that nothing written here can cover the kShowDone that OnMessage
        // sets on the answer.
        SetState(kShowWaitCompact);
        CompactDisplayArguments{CompactDisplayArguments::kExchange}.Push(ctx);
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
    // Returns without a world too, so the caller still gets its answer.
    ReturnState();
}

void CAttackDelState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // The list is taken once on entry, so the exits that follow do not change what the cursor
    // walks over.
    m_ids = world ? CollectDestroyedUnits(world) : std::vector<int>();
    m_cursor = 0;
    SetState(m_ids.empty() ? kReturn : kCallExit);
}

void CAttackDelState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kCallExit:
        // kCallExit is entered only with the cursor inside the list, so the index holds. The
        // target unit id names the unit whose exit is called next.
        if (world)
            world->SetTargetUnitId(m_ids[m_cursor]);
        ExitUnitArguments{kExitDestroyed}.Push(ctx);
        SetState(kInExit);
        CallState(map_state::kExit);
        return;
    case kReturn:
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
    // With two units the first answer moves the cursor to 1 and calls the next exit; the second
    // moves it to 2, the size of the list, and the state returns.
    SetState(m_cursor >= m_ids.size() ? kReturn : kCallExit);
}

CBattleResultState::CBattleResultState(PanelSource source) : m_source(std::move(source)) {}

void CBattleResultState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    // The panels were children and went with them, so the pointers must not outlive the call
    // above.
    m_result = m_basicStatus = m_levelUp = nullptr;
    // Either button confirms.
    AddChild(new CDecideWatcher(kConfirmed), 0);
    AddChild(new CCancelWatcher(kConfirmed), 1);
    CSlgWorld* world = AsWorld(ctx);
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    auto make = [&](const char* name) -> CGuiObject* {
        // A given source replaces the definitions entirely: when it returns null, they are not
        // tried instead.
        CGuiObject* made = m_source ? m_source(name, ctx) : (defs ? defs->CreateObject(name) : nullptr);
        if (!made)
            orvascoEngine::CErrorLog::Instance().Out("battle result: no panel \"%s\"", name);
        return made;
    };
    m_result = make("PANEL_RESULT");
    m_basicStatus = make("PANEL_BASICSTATUS");
    m_levelUp = make("LEVELUP_FACE");
    int key = 2;
    for (CGuiObject* panel : {m_result, m_basicStatus, m_levelUp}) {
        if (panel) {
            panel->SetVisible(false);
            AddChild(panel, key);
        }
        // Advances for a missing panel too, so the child keys stay 2, 3 and 4 whichever panels
        // could be made.
        ++key;
    }
    if (m_basicStatus) {
        m_basicStatus->SetX(20);
        m_basicStatus->SetY(190);
    }
    if (auto* result = dynamic_cast<IPanel*>(m_result)) {
        if (CGuiObject* items = result->FindChild("GET_ITEM"))
            items->SetVisible(false);
    }
}

void CBattleResultState::OnInit(CSceneContext& ctx)
{
    m_gains = BattleResultGains();
    m_levelUpShown = false;
    m_musicPaused = false;
    m_levelUpFillIn = -1;
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetCursorVisible(true);
    }
    CSlgWorld* world = AsWorld(ctx);
    if (world) {
        // This is where the world changes, once per entry. It must precede the text update and
        // FillResult, which show its outcome.
        m_gains = GrantBattleResult(world);
        // The turn ball's text shows the BP and FP totals the result has just raised.
        if (world->effectLayer && world->effectLayer->turnDisplay)
            world->effectLayer->turnDisplay->UpdateInfoText(*world);
    }
    // A confirmation left over from before would close the panel at once.
    SetState(kWaiting);
    if (world && m_gains.unit && m_result)
        FillResult(*world, ctx);
}

namespace {

// A null panel, a missing child or a child that is not a number is passed over, so a layout may
// leave fields out.
void SetNumberOf(IPanel* panel, const char* name, int value)
{
    if (auto* number = panel ? dynamic_cast<CNumberBase*>(panel->FindChild(name)) : nullptr)
        number->SetValue(value);
}

} // namespace

// Needs m_gains.unit and m_result, which OnInit checks before calling.
void CBattleResultState::FillResult(CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = m_gains.unit;
    auto* result = dynamic_cast<IPanel*>(m_result);
    m_result->SetVisible(true);
    if (m_basicStatus)
        m_basicStatus->SetVisible(false);
    if (m_levelUp)
        m_levelUp->SetVisible(false);
    if (auto* title = result ? dynamic_cast<IPanel*>(result->FindChild("TITLE_CHARA")) : nullptr) {
        ShowFaceName(title->FindChild("CHARANAME"), unit->status.faceNumber, ctx);
        // The unit already has its new level by now, so the level from before the attack comes
        // from the gains.
        SetNumberOf(title, "CHARALEVEL", m_gains.levelBefore);
        auto* picture = dynamic_cast<CGraphicObject*>(title->FindChild("CHARA"));
        if (picture && unit->mapSymbols)
            unit->mapSymbols->SetGraphicByName(picture, "BEFORE_LEFT", 0, 0);
    }
    if (auto* numbers = result ? dynamic_cast<IPanel*>(result->FindChild("GET_EXPBPFP")) : nullptr) {
        SetNumberOf(numbers, "EXP", m_gains.gain.exp);
        SetNumberOf(numbers, "BP", m_gains.gain.bp);
        SetNumberOf(numbers, "FP", m_gains.gain.fp);
    }
    if (auto* items = result ? dynamic_cast<IPanel*>(result->FindChild("GET_ITEM")) : nullptr) {
        items->SetVisible(true);
        // The collected items from "ITEM1" on; the rest of the rows stay hidden.
        for (int n = 1;; ++n) {
            CGuiObject* row = items->FindChild("ITEM" + std::to_string(n));
            // The first missing row ends the loop. With two items and rows ITEM1 to ITEM4, two
            // rows show, two are hidden and the search for ITEM5 stops it; items beyond the last
            // row are not shown.
            if (!row)
                break;
            const bool shown = n <= static_cast<int>(m_gains.items.size());
            row->SetVisible(shown);
            if (shown && world.databases.items)
                ApplyAbilityText(*world.databases.items, dynamic_cast<CHoverText*>(row), m_gains.items[n - 1]);
        }
    }
    if (m_gains.levelsGained > 0)
        m_levelUpFillIn = 1;
}

void CBattleResultState::FillLevelUp(CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = m_gains.unit;
    if (auto* page = dynamic_cast<IPanel*>(m_levelUp)) {
        if (auto* face = dynamic_cast<CFaceObject*>(page->FindChild("FACE")))
            face->ShowFace(unit->status.faceNumber, "DEFAULT", ctx, 0, 0);
        // The old level is worked back from the new one: a unit now at 12 that gained 2 shows 10
        // and 12.
        SetNumberOf(page, "PRELEVEL", unit->status.level - m_gains.levelsGained);
        SetNumberOf(page, "UPLEVEL", unit->status.level);
    }
    if (auto* basic = dynamic_cast<IPanel*>(m_basicStatus)) {
        CFillerRegistries regs;
        // The skills' and talents' names come from the game root's skill registry.
        if (IGameDataRoot* data = GameDataOf(ctx))
            regs.skills = &data->Skills();
        regs.spirits = world.databases.spirits;
        regs.items = world.databases.items;
        FillMapUnitAbilityLists(*basic, *unit, regs);
    }
}

void CBattleResultState::End(CSceneContext& ctx)
{
    for (CGuiObject* panel : {m_result, m_basicStatus, m_levelUp}) {
        if (panel)
            panel->SetVisible(false);
    }
    // Clears the confirmation so that it does not carry over into the next use of the state.
    SetState(kWaiting);
    ReturnState();
}

// Without a level-up one confirmation ends the state. With one, the first confirmation swaps the
// result for the level-up page and the second ends it once the sound is over. With nothing to
// show, control falls through to the end in the first update.
void CBattleResultState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // Nothing to show: the gains are in the world and the state ends as after a confirmation.
    const bool shown = world && m_gains.unit && m_result;
    // From 1, the first update only lowers the count to 0 and the second fills the page. A
    // confirmation in the first update fills it at once, since the page is about to be shown.
    if (shown && m_levelUpFillIn >= 0 && (m_levelUpFillIn-- == 0 || GetState() == kConfirmed)) {
        // After an early confirmation the count stands at 0, and without this the page would be
        // filled again in the next update.
        m_levelUpFillIn = -1;
        FillLevelUp(*world, ctx);
    }
    if (shown && GetState() != kConfirmed)
        return;
    if (shown && m_gains.levelsGained > 0 && !m_levelUpShown) {
        m_levelUpShown = true;
        if (ctx.musicPlayer) {
            ctx.musicPlayer->Pause();
            m_musicPaused = true;
        }
        PlaySeByName(SoundCacheOf(ctx), "LV_UP");
        m_result->SetVisible(false);
        if (m_levelUp)
            m_levelUp->SetVisible(true);
        if (m_basicStatus)
            m_basicStatus->SetVisible(true);
        world->idle = 0;
        // Uses up the first confirmation, so the page waits for one of its own.
        SetState(kWaiting);
        return;
    }
    if (m_levelUpShown) {
        // The sub-state stays kConfirmed while the sound plays, so the page closes by itself
        // afterwards without another press.
        if (IsSePlayingByName(SoundCacheOf(ctx), "LV_UP"))
            return;
        // Resumed where it paused: Play would start the track over.
        if (m_musicPaused && ctx.musicPlayer)
            ctx.musicPlayer->Replay();
        m_musicPaused = false;
        if (ctx.input)
            ctx.input->SetLocked(true);
        world->idle = 1;
        End(ctx);
        return;
    }
    if (world && world->services)
        world->services->HideTip();
    // Input is locked again only in the phase of side 0.
    if (ctx.input && world && world->PhaseSide() == 0) {
        ctx.input->SetLocked(true);
        ctx.input->SetCursorVisible(true);
    }
    End(ctx);
}

// Clearing m_consumed lets the weapon be used once more for the new attack. Without an aim the
// list is entered at the confirmation.
void CMapWeaponSteps::Start(bool aimFirst)
{
    m_step = 0;
    m_consumed = false;
    GoTo(aimFirst ? map_state::kMapWeaponArea : map_state::kMapWeaponStart);
}

void CMapWeaponSteps::GoTo(int id)
{
    // Each id stands in the list once, so the match is unique. An id that is not in the list
    // leaves the step as it was.
    for (size_t i = 0; i < kList.size(); ++i)
        if (kList[i] == id)
            m_step = i;
}

bool CMapWeaponSteps::ShowsNothing(int step, CSlgWorld* world)
{
    // The compact display shows each target once, in the targets' own steps.
    return step == map_state::kBattleShow &&
           !(world && world->Presentation() == 1 && world->services &&
             world->services->CanShowBattleAnimation());
}

void CMapWeaponSteps::StartTargets(CSlgWorld* world)
{
    // The flag keeps the weapon from being consumed twice in one attack, whether the presentation
    // was answered or skipped.
    if (world && !m_consumed) {
        m_consumed = true;
        CMapWeaponRecord& rec = world->mapWeaponRecord;
        if (rec.weapon && rec.attacker)
            WeaponConsume(*rec.weapon, rec.attacker, world);
        else
            orvascoEngine::CErrorLog::Instance().Out("map weapon: no weapon or attacker to consume");
        rec.currentTarget = 0;
    }
    GoTo(world && world->mapWeaponRecord.CurrentTarget() ? map_state::kDemoOff : map_state::kBattleResult);
}

// Goes back to the compact display while a target is left. Two targets give 38, 19, 79, 20, then
// the same four again, then 21.
void CMapWeaponSteps::NextTarget(CSlgWorld* world)
{
    if (world)
        ++world->mapWeaponRecord.currentTarget;
    GoTo(world && world->mapWeaponRecord.CurrentTarget() ? map_state::kDemoOff : map_state::kBattleResult);
}

void CMapWeaponSteps::Skip(CSceneContext& ctx)
{
    // The presentation is the one step that can be passed over; for another step this does
    // nothing.
    if (Current() == map_state::kBattleShow)
        StartTargets(AsWorld(ctx));
}

CMapWeaponSteps::Outcome CMapWeaponSteps::Answer(int id, CSceneContext& ctx)
{
    // An answer from some other state must not move the list on or take values off the stack.
    if (id != Current())
        return Outcome::kNotAStep;
    CSlgWorld* world = AsWorld(ctx);
    switch (id) {
    case map_state::kMapWeaponArea:
        // A cancel stays on the stack as the attack's answer.
        if (MapWeaponStepAnswer::Peek(ctx).Cancelled())
            return Outcome::kCancelled;
        // Taken off here because the attack goes on; left behind, it would be read as a later
        // answer.
        MapWeaponStepAnswer::Pop(ctx);
        GoTo(map_state::kMapWeaponStart);
        return Outcome::kNext;
    case map_state::kMapWeaponStart:
        // A cancelled confirmation goes back to the aim.
        GoTo(MapWeaponStepAnswer::Pop(ctx).Cancelled() ? map_state::kMapWeaponArea : map_state::kBattleStartEvent);
        return Outcome::kNext;
    case map_state::kBattleStartEvent:
        // The presentation reads the current target: it is the first one.
        if (world)
            world->mapWeaponRecord.currentTarget = 0;
        GoTo(map_state::kBattleShow);
        return Outcome::kNext;
    case map_state::kBattleShow: StartTargets(world); return Outcome::kNext;
    case map_state::kAttackDel: NextTarget(world); return Outcome::kNext;
    case map_state::kBattleResult:
        CommandResult{CommandResult::kDone}.Push(ctx);
        // Back to the first entry, so Current stays valid after the last step.
        m_step = 0;
        return Outcome::kDone;
    // Reached only from list positions 4 to 6, so the increment cannot run past the ninth entry.
    default: ++m_step; return Outcome::kNext;  // 38, 19, 79: the target's next step
    }
}

void CMapWeaponState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* attacker = world ? world->FindUnit(world->ActingUnitId()) : nullptr;
    SetState(kSteps);
    // Without an acting unit the attack starts at the confirmation, as it does for a unit of
    // another side.
    m_steps.Start(attacker && attacker->side == unit_side::kPlayer);
}

void CMapWeaponState::Update(CSceneContext& ctx)
{
    if (GetState() == kDone) {
        ReturnState();
        return;
    }
    const int step = m_steps.Current();
    // Skipping takes this update; the step it leads to is called in the next one.
    if (CMapWeaponSteps::ShowsNothing(step, AsWorld(ctx))) {
        m_steps.Skip(ctx);
        return;
    }
    if (step == map_state::kDemoOff)
        CompactDisplayArguments{CompactDisplayArguments::kExchange}.Push(ctx);
    // There is no waiting sub-state: the step called here stays current until its answer arrives
    // in OnMessage.
    CallState(step);
}

void CMapWeaponState::OnMessage(int message, CSceneContext& ctx)
{
    switch (m_steps.Answer(message, ctx)) {
    case CMapWeaponSteps::Outcome::kCancelled:
    // Either way the answer for the caller is already on the stack, so the next update only has to
    // return.
    case CMapWeaponSteps::Outcome::kDone: SetState(kDone); return;
    default: return;
    }
}

void CSpiritUseState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        UseSpiritCommand(world);
    ReturnState();
}

} // namespace VDR
