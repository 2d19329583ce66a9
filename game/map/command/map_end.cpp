/*
 * Settles the end of a map and starts a resumed one. The penalty state lists the fallen player
 * units and takes their sum off the world's running battle points; CommitMapResult then copies the
 * world's totals, rosters and items into the progress store, so the deduction counts only if it
 * comes before the commit. The continue state is separate: it runs a script event, starts music
 * and fade, and hands over to the map's top state, moved on by OnMessage and by the fade's
 * callback.
 */
#include "game/map/command/map_end.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "engine/core/error_log.h"
#include "engine/core/int_clamp.h"
#include "game/data/progress_store.h"
#include "game/audio/bgm_player.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/map/states/event_states.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/map_services.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::CErrorLog;

using orvascoEngine::ClampToInt;

// Meant to run once for a finished map: turns and gained items are added to what the store already
// holds, so a second call would count them twice.
void CommitMapResult(CSlgWorld& world, CProgressStore& store, int outcome)
{
    // Fallen units stay in the table and are written back too; a player unit that its AI
    // controls (a guest) has no roster of the party.
    for (auto& [id, unit] : world.units) {
        if (!unit || unit->side != unit_side::kPlayer || (unit->ai && unit->ai->IsComputer()))
            continue;
        if (CRosterRecord* roster = store.GetRoster(unit->status.id, true))
            roster->StoreFromStatus(unit->status);
    }
    CProgressSummary& summary = store.Summary();
    // A lead value of 1 means MIRETH, any other DOVAN. If that unit is not found on the map, the
    // stored level stays as it was.
    const char* hero = summary.ints[CProgressSummary::kLead] == 1 ? "MIRETH" : "DOVAN";
    if (CMapUnit* unit = world.FindUnitByName(hero))
        summary.ints[CProgressSummary::kLeadLevel] = unit->status.level;
    store.SetBattlePoints(world.BpTotal());
    store.SetFundPoints(world.FpTotal());
    if (outcome == 0) {
        // The stored proficiency is compared before it is overwritten. With 3 stored, a victory at
        // 4 sets the flag to 1 and another one at 4 sets it to 0.
        const int proficiency = world.Proficiency();
        store.SetFlag("VICTORY", summary.ints[CProgressSummary::kProficiency] < proficiency ? 1 : 0);
        summary.ints[CProgressSummary::kProficiency] = proficiency;
    }
    // Added in 64 bits and capped, so that 2147483640 + 20 ends at 2147483647 instead of wrapping
    // to a negative count.
    const std::int64_t turns =
        std::int64_t{summary.ints[CProgressSummary::kTurns]} + world.Turn();
    summary.ints[CProgressSummary::kTurns] = static_cast<std::int32_t>(std::min<std::int64_t>(turns, INT_MAX));
    for (std::int32_t item : world.gainedItems)
        store.AddItem(item);
}

std::int64_t SumFallenPenalties(const CSlgWorld& world)
{
    std::int64_t sum = 0;
    for (std::int32_t id : world.fallenPlayers) {
        if (const CMapUnit* unit = world.FindUnit(id))
            sum += unit->status.penalty;
    }
    return sum;
}

void CPenaltyState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    AddChild(new CDecideWatcher(kDecided), 0);
    m_panel = CreateObjectAs<IPanel>(world ? world->guiDef : nullptr, "PANEL_PENALTY");
    if (!m_panel) {
        CErrorLog::Instance().Out("map: no panel \"PANEL_PENALTY\"; the penalty is deducted without a screen");
        return;
    }
    AddChild(m_panel, 1);
}

void CPenaltyState::OnInit(CSceneContext& ctx)
{
    SetState(kShowing);
    CSlgWorld* world = AsWorld(ctx);
    // Only peeked at, so the result stays on the stack for its later reader. Without a result the
    // map does not count as lost and the penalty applies.
    const std::optional<MapEndResult> end = MapEndResult::Peek(ctx);
    const bool lost = end && end->result == MapEndResult::kLost;
    if (!world || lost || world->fallenPlayers.empty()) {
        ReturnState();
        return;
    }
    // All rows are hidden first, so that rows filled by an earlier run do not show beside the
    // current ones.
    if (m_panel) {
        for (int row = 1; row <= kRows; ++row) {
            if (CGuiObject* r = m_panel->FindByPath("DEATH_CHARAS/CHARA" + std::to_string(row)))
                r->SetVisible(false);
        }
    }
    int row = 1;
    for (std::int32_t id : world->fallenPlayers) {
        CMapUnit* unit = world->FindUnit(id);
        // Units beyond the ninth row are not listed but still count: with 11 fallen units nine
        // rows show, while the sum covers all units the world still knows.
        if (!unit || !m_panel || row > kRows)
            continue;
        const std::string path = "DEATH_CHARAS/CHARA" + std::to_string(row);
        ++row;
        auto* rowPanel = dynamic_cast<IPanel*>(m_panel->FindByPath(path));
        if (!rowPanel)
            continue;
        rowPanel->SetVisible(true);
        auto* picture = dynamic_cast<CGraphicObject*>(rowPanel->FindChild("CHARA"));
        if (picture && unit->mapSymbols)
            unit->mapSymbols->SetGraphicByName(picture, "BEFORE_LEFT", 0, 0);
        if (auto* number = dynamic_cast<CNumberBase*>(rowPanel->FindChild("NUM")))
            number->SetValue(unit->status.penalty);
    }
    const std::int64_t sum = SumFallenPenalties(*world);
    if (m_panel) {
        if (auto* number = dynamic_cast<CNumberBase*>(m_panel->FindChild("BP_SUM")))
            number->SetValue(ClampToInt(sum));
    }
    // The running total may fall below 0 here; the commit keeps the stored one at 0 or more.
    world->SetBpTotal(ClampToInt(world->BpTotal() - sum));
    // Without a panel there is no list to confirm, so the state returns as soon as the deduction
    // is made.
    if (!m_panel) {
        ReturnState();
        return;
    }
    // Unlocked so that the player's decide can reach the watcher.
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CPenaltyState::Update(CSceneContext& ctx)
{
    if (GetState() == kDecided) {
        SetState(kShowing);
        ReturnState();
    }
}

void CContinueStartState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kStart:
        // Set first: a call that nothing answers comes back within this very call.
        SetState(kInEvent);
        // OnMessage does not look at the id, so the answer to either call leads on to the fade.
        if (world)
            CallScriptFunctionByName(*this, "CONTINUE_START_EVENT", *world);
        else
            CallState(-1);
        break;
    case kHandOver:
        // A continue event that ended the map (<slg_end>) left the scene ending: the hand-over
        // neither sets it running again nor begins the ended map with state 0 (nor runs the
        // event again); the scene's end takes the map away.
        if (ctx.ownScene && (ctx.ownScene->GetState() == slg_scene_state::kMapEnd ||
                             ctx.ownScene->GetState() == slg_scene_state::kEnding))
            break;
        SetState(kStart);
        if (ctx.ownScene)
            ctx.ownScene->SetState(slg_scene_state::kRunning);
        JumpState(map_state::kTop);
        break;
    default:
        break;
    }
}

void CContinueStartState::OnMessage(int id, CSceneContext& ctx)
{
    // An answer outside the event is ignored, so it cannot start the music and the fade a second
    // time.
    if (GetState() != kInEvent)
        return;
    CSlgWorld* world = AsWorld(ctx);
    // Waiting first: without a screen the fade ends inside StartFade.
    SetState(kFading);
    // A negative music number leaves the music as it is.
    if (world && world->musicNumber >= 0 && ctx.musicPlayer) {
        ctx.musicPlayer->Load(world->musicNumber);
        ctx.musicPlayer->Play();
    }
    // The callback holds this state's pointer, so the state has to outlive the fade.
    if (world && world->services)
        world->services->StartFade(false, kFadeFrames, [this] { SetState(kHandOver); });
    else
        SetState(kHandOver);
}

} // namespace VDR
