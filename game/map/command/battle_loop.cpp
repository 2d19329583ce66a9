/*
 * Runs a battle as a chain of phases until one of them answers with victory or defeat, then plays
 * the result clip and, after a defeat, may offer the continue panel. StartPhase picks the player's
 * or the computer's phase, OnMessage routes on its answer, and Update handles the waits and the
 * way out. The deciding answer stays on the value stack through clip and panel, and is replaced if
 * the player leaves for the title. Reset has to come first, as it builds the clips and the panel
 * that the later steps use.
 */
#include "game/map/command/battle_loop.h"

#include <algorithm>
#include <optional>

#include "engine/core/error_log.h"
#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/data/story_files.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/movie_clip.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/states/clip_state.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

// Inside a map scene the scene names its own file; any other owner, or none, gets the general
// continue file.
std::string MapContinuePath(CSceneContext& ctx)
{
    if (auto* scene = dynamic_cast<CSlgScene*>(ctx.ownScene.get()))
        return scene->ContinuePath();
    return ContinueFilePath();
}

bool ContinueFileLoads(const std::string& path, CSlgWorld& world) { return ContinueFileIsOfMap(path, world); }

// --- the continue panel ---

CContinuePanel::CContinuePanel() = default;
CContinuePanel::~CContinuePanel() = default;

bool CContinuePanel::Build(CGuiDef* definitions)
{
    // A missing definition makes Build fail, and the loop then leaves after a defeat without
    // offering a choice.
    auto* panel = CreateObjectAs<IPanel>(definitions, "PANEL_CONTINUE");
    if (!panel)
        return false;
    m_panel.reset(panel);
    m_panel->SetParentPointer(this);
    m_backdrop.Build();
    return true;
}

void CContinuePanel::Open(const GuiHandler& handler, bool saveOffered, CSceneContext& ctx)
{
    static const char* const kButtons[] = {"SAVE", "MAP", "TITLE"};
    // The loop index becomes the event value of the button: SAVE 0, MAP 1, TITLE 2.
    // OnContinueChoice indexes its state table with it, so the two orders must match.
    for (int value = 0; value < 3; ++value) {
        auto* button = m_panel ? dynamic_cast<CButton*>(m_panel->FindChild(kButtons[value])) : nullptr;
        if (!button)
            continue;
        BindHandler(button, handler, value);
        if (value == kSave) {
            button->SetActive(saveOffered);
            button->SetVisible(saveOffered);
        }
    }
    SetState(kFadingIn);
    m_fade.Set(0, 255, kFadeFrames);
    // The alpha is set to 0 at once, so the panel does not appear at full strength before the
    // first fade step. Input stays locked until Update sees the fade end.
    m_fade.Reset(0);
    if (m_panel)
        m_panel->SetAlpha(0);
    if (ctx.input)
        ctx.input->SetLocked(true);
}

void CContinuePanel::Update(CSceneContext& ctx)
{
    if (GetState() != kFadingIn)
        return;
    m_fade.Step();
    if (m_panel)
        m_panel->SetAlpha(m_fade.Get());
    if (m_fade.IsAtEnd()) {
        SetState(kWaiting);
        if (ctx.input)
            ctx.input->SetLocked(false);
    }
}

void CContinuePanel::Process(CSceneContext& ctx)
{
    m_backdrop.ProcessPanel(*this, m_panel.get(), BackdropLevel(), ctx);
}

// --- the loop ---

CBattleLoopState::CBattleLoopState() = default;

CBattleLoopState::~CBattleLoopState()
{
    m_clips.reset();
    m_continue.reset();
}

void CBattleLoopState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    m_clips = std::make_unique<CSwitchPanel>();
    m_clips->SetParentPointer(this);
    static const char* const kClips[] = {"MAP_CLEAR", "GAME_OVER"};
    // The key doubles as the battle's outcome: OnMessage uses the phase result as switch state and
    // child index, 0 for the clear clip and 1 for the game-over clip.
    for (int key = 0; key < 2; ++key) {
        CClipState* clip = world ? CreateClipStateByName(world->symbols, kClips[key]) : nullptr;
        if (!clip) {
            CErrorLog::Instance().Out("map: no clip \"%s\"; the result shows without it", kClips[key]);
            continue;
        }
        delete m_clips->AddChild(clip, key);
    }
    m_clips->SetActive(false);
    m_clips->SetVisible(false);
    m_continue = std::make_unique<CContinuePanel>();
    m_continue->SetParentPointer(this);
    m_hasContinue = m_continue->Build(world ? world->guiDef : nullptr);
    if (!m_hasContinue)
        CErrorLog::Instance().Out("map: no panel \"PANEL_CONTINUE\"; a defeat retries the map");
    m_continue->SetActive(false);
    m_continue->SetVisible(false);
}

// Returns null for a clip that could not be created; ClipDone then counts it as finished, so the
// battle still ends.
CMovieClip* CBattleLoopState::ResultClip(int outcome) const
{
    return m_clips ? dynamic_cast<CMovieClip*>(m_clips->GetChild(outcome)) : nullptr;
}

void CBattleLoopState::OnInit(CSceneContext& ctx)
{
    SetState(kPhase);
    StartPhase(ctx);
}

void CBattleLoopState::StartPhase(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // Side 0 also starts with the computer while computerPlayerIds has entries. With two ids
    // listed, the computer phase runs first, OnMessage empties the list, and a second StartPhase
    // on the same side calls the player's phase.
    const bool computer = world->PhaseSide() != 0 || !world->computerPlayerIds.empty();
    if (computer) {
        if (ctx.input)
            ctx.input->SetCursorVisible(false);
        // The highlighted cell is put back to normal before the cursor cell is cleared below;
        // afterwards there would be no way to find it.
        if (CMapCell* cell = DrawnCell(*world, world->CursorCell())) {
            if (cell->overlay)
                cell->overlay->SetState(kButtonNormal);
        }
    } else if (ctx.input) {
        ctx.input->SetCursorVisible(true);
    }
    world->SetTargetUnitId(-1);
    world->SetCursorCell(-1);
    CallState(computer ? map_state::kAiPhase : map_state::kPlayerPhase);
}

void CBattleLoopState::OnMessage(int id, CSceneContext& ctx)
{
    SetState(kPhase);
    if (id != map_state::kPlayerPhase && id != map_state::kAiPhase && id != map_state::kPhaseChange)
        return;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // Peeked, not popped, because a decided outcome has to stay on the stack. With no answer the
    // battle goes on.
    const std::optional<PhaseAnswer> answer = PhaseAnswer::Peek(ctx);
    if (!answer)
        CErrorLog::Instance().Out("map: state %d returned nothing to the battle loop; the battle goes on", id);
    const int top = answer ? answer->result : PhaseAnswer::kGoesOn;
    if (top == PhaseAnswer::kVictory || top == PhaseAnswer::kLose) {
        // Decided: the outcome stays on the stack for state 0.
        world->idle = 0;
        m_outcome = top;
        m_clipFrames = 0;
        if (auto* scene = dynamic_cast<CSlgScene*>(ctx.ownScene.get()))
            scene->NoteOutcomeDecided();
        m_clips->SetState(top);
        // Rewinds the clip before it is shown, in step with the frame count zeroed above.
        if (CMovieClip* clip = ResultClip(top))
            clip->Reset(ctx);
        m_clips->SetActive(true);
        m_clips->SetVisible(true);
        SetState(kClip);
        if (ctx.musicPlayer)
            ctx.musicPlayer->Stop();
        return;
    }
    // An undecided answer is consumed here, so phase answers do not pile up on the stack over a
    // long battle.
    PhaseAnswer::Pop(ctx);
    switch (id) {
    case map_state::kAiPhase:
        if (world->PhaseSide() != 0) {
            SetState(kCallPhaseChange);
        } else {
            // The computer-controlled player units have acted; the player's own phase follows.
            world->computerPlayerIds.clear();
            StartPhase(ctx);
        }
        break;
    // StartPhase reads the phase side afresh, so it has to wait until the phase change has
    // answered.
    case map_state::kPhaseChange:
        StartPhase(ctx);
        break;
    // The player's phase is the one id left at this point, and it is always followed by a phase
    // change.
    default:
        SetState(kCallPhaseChange);
        break;
    }
}

bool CBattleLoopState::ClipDone()
{
    CMovieClip* clip = ResultClip(m_outcome);
    if (!clip)
        return true;
    ++m_clipFrames;
    // The count is a backstop for a clip that never reports its end: with a length of 60, the 61st
    // call finishes it.
    return clip->IsFinished() || m_clipFrames > ClipLength(*clip);
}

void CBattleLoopState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kCallPhaseChange:
        // The sub-state is reset before the call, so a later Update does not ask for the same
        // phase change twice.
        SetState(kPhase);
        CallState(map_state::kPhaseChange);
        break;
    case kClip:
        if (!ClipDone())
            break;
        m_clips->SetActive(false);
        m_clips->SetVisible(false);
        // The panel is offered for outcome 1, a defeat, when it was built. In the other cases the
        // loop leaves with the outcome still on the stack.
        if (m_outcome == 1 && m_hasContinue && world) {
            if (ctx.input)
                ctx.input->SetCursorVisible(true);
            // A path set on the loop takes precedence over the scene's own. Whether that file
            // loads for this map decides if SAVE appears.
            const std::string path = continuePath.empty() ? MapContinuePath(ctx) : continuePath;
            const bool saveOffered = ContinueFileLoads(path, *world);
            GuiHandler handler;
            handler.BindMember(this, &CBattleLoopState::OnContinueChoice);
            // Open goes before the panel is activated, so it is already transparent, with its
            // buttons bound and input locked, when it becomes visible.
            m_continue->Open(handler, saveOffered, ctx);
            m_continue->SetActive(true);
            m_continue->SetVisible(true);
            SetState(kContinue);
        } else {
            SetState(kLeave);
        }
        break;
    case kChoseSave:
        // The battle number is the one thing that sets SAVE apart from MAP: both then return with
        // the defeat on the stack.
        if (world)
            world->SetBattleNumber(-1);
        [[fallthrough]];
    case kLeave:
        m_continue->SetActive(false);
        m_continue->SetVisible(false);
        SetState(kPhase);
        ReturnState();
        break;
    case kChoseTitle:
        m_continue->SetActive(false);
        m_continue->SetVisible(false);
        PhaseAnswer::Pop(ctx);  // the deciding phase's answer gives way to the title
        MapEndResult{MapEndResult::kLeftForTitle}.Push(ctx);
        // The title choice moves the scene itself to its map-end state and does not call
        // ReturnState, so the loop's caller is not resumed from here.
        if (ctx.ownScene)
            ctx.ownScene->SetState(CSlgStateStack::kMapEndState);
        SetState(kPhase);
        break;
    default:
        break;
    }
}

void CBattleLoopState::OnContinueChoice(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // Once a choice has changed the sub-state, a second press fails this test and cannot override
    // the first.
    if (!IsDecideEvent(event) || GetState() != kContinue)
        return;
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetCursorVisible(false);
    }
    static const int kStates[] = {kChoseSave, kLeave, kChoseTitle};
    if (event->value >= 0 && event->value < 3)
        SetState(kStates[event->value]);
}

// Either part may still be null if Reset has not run. The panel is processed after the clips.
void CBattleLoopState::ProcessParts(CSceneContext& ctx)
{
    if (m_clips)
        m_clips->Process(ctx);
    if (m_continue)
        m_continue->Process(ctx);
}

} // namespace VDR
