/*
 * Lets the player save the battle or load it again from a panel inside the map. Reset builds the
 * panel and binds its buttons, OnInit places it, and Update fades it in, waits for a choice and
 * returns to the caller. Input is unlocked when the fade ends and locked again on the way out.
 * Saving and cancelling push a SaveLoadResult for the caller, while loading pushes a MapEndResult
 * and sends the scene to its map-end state.
 */
#include "game/map/command/save_load_state.h"

#include "engine/core/error_log.h"
#include "game/gui/help_once.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/map/command/battle_loop.h"
#include "game/map/command/command_arguments.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/map_services.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

CSlgSaveLoadState::CSlgSaveLoadState() = default;
// Defined here because the header only forward-declares IPanel, and deleting the unique_ptr's
// panel needs the full type.
CSlgSaveLoadState::~CSlgSaveLoadState() = default;

void CSlgSaveLoadState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    auto* panel = CreateObjectAs<IPanel>(world ? world->guiDef : nullptr, "SAVELOAD");
    if (!panel) {
        // m_panel is not set on this path, which OnInit checks before it touches the panel.
        CErrorLog::Instance().Out("map: no panel \"SAVELOAD\"; the in-map save answers at once");
        return;
    }
    m_panel.reset(panel);
    m_panel->SetParentPointer(this);
    GuiHandler handler;
    handler.BindMember(this, &CSlgSaveLoadState::OnButton);
    // The position in this array is the value OnButton receives: 0 for SAVE, 1 for LOAD. A new
    // order here needs the same change there.
    static const char* const kButtons[] = {"SAVE", "LOAD"};
    for (int value = 0; value < 2; ++value) {
        if (auto* button = dynamic_cast<CButton*>(m_panel->FindChild(kButtons[value])))
            BindHandler(button, handler, value);
    }
    m_backdrop.Build();
}

void CSlgSaveLoadState::OnInit(CSceneContext& ctx)
{
    SetState(kFadingIn);
    m_fade.Set(0, 255, kFadeFrames);
    m_fade.Reset(0);
    if (!m_panel) {
        // Without a panel the default result is pushed at once and the next Update returns.
        SaveLoadResult{}.Push(ctx);
        SetState(kLeaving);
        return;
    }
    // Inactive and transparent until the fade has run.
    m_panel->SetActive(false);
    m_panel->SetAlpha(0);
    ShowSaved(false);
    int x = 0, y = 0;
    if (ctx.input)
        ctx.input->GetPointerPos(&x, &y);
    // Where the pointer chose SAVE, but whole on the screen.
    PlaceOnScreen(*m_panel, *m_panel, x - kPointerOffsetX, y);
}

void CSlgSaveLoadState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kFadingIn:
        m_fade.Step();
        m_panel->SetAlpha(m_fade.Get());
        if (m_fade.IsAtEnd()) {
            if (ctx.input)
                ctx.input->SetLocked(false);
            m_panel->SetActive(true);
            SetState(kWaiting);
            CSlgWorld* world = AsWorld(ctx);
            CProgressStore* store = world ? world->databases.progress : nullptr;
            // The world's own store comes first; the map services are asked only when it has none.
            if (!store && world && world->services)
                store = world->services->ProgressStore();
            ShowHelpOnce(kHelpTopic, "SLG_SAVE", store, ctx);
        }
        break;
    case kWaiting:
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased)
            Cancel(ctx);
        break;
    // The count starts at 90 and drops by one per Update. Clicks count once it is below 80, so
    // from the eleventh Update on; without a click the word leaves at 0.
    case kSaved:
        // The word stays a while; a click of either button takes it away sooner (not the release
        // of the click that saved).
        --m_savedLeft;
        if (m_savedLeft <= 0 || (m_savedLeft < kSavedFrames - kFadeFrames && ctx.input &&
                                 (ctx.input->GetButton(kButtonDecide) == kButtonReleased || ctx.input->GetButton(kButtonCancel) == kButtonReleased))) {
            if (ctx.input)
                ctx.input->SetLocked(true);
            SetState(kLeaving);
        }
        break;
    // Reached by kLeaving. The state goes back to the fade before returning, ready for the next
    // opening.
    default:
        SetState(kFadingIn);
        ReturnState();
        break;
    }
}

// Answers with the default result, the same one a failed save gives.
void CSlgSaveLoadState::Cancel(CSceneContext& ctx)
{
    m_panel->SetActive(false);
    SaveLoadResult{}.Push(ctx);
    if (ctx.input)
        ctx.input->SetLocked(true);
    SetState(kLeaving);
}

void CSlgSaveLoadState::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // Clicks during the fade, or after a choice has been made, are ignored, so a save cannot be
    // started twice.
    if (!IsDecideEvent(event) || GetState() != kWaiting)
        return;
    CSlgWorld* world = AsWorld(ctx);
    auto* scene = dynamic_cast<CSlgScene*>(ctx.ownScene.get());
    if (event->value == 0) {
        SetState(kLeaving);
        // A scene of another type cannot save; -1 sends that case down the failure path.
        const int failure = scene ? scene->SaveInterruptedBattle() : -1;
        if (failure != 0) {
            // The previous file stays whole; the turn menu opens again.
            CErrorLog::Instance().Out("map: the continue file could not be written (%d)", failure);
            SaveLoadResult{}.Push(ctx);
        } else {
            SaveLoadResult{SaveLoadResult::kSaved}.Push(ctx);
            // The player sees that the map was saved before the battle goes on.
            if (m_panel->FindChild("SAVED")) {
                ShowSaved(true);
                m_savedLeft = kSavedFrames;
                SetState(kSaved);
                // Leaves early to keep input unlocked and the panel active, because the click that
                // dismisses the word must still be read. Update locks the input later.
                return;
            }
        }
    } else if (event->value == 1) {
        const std::string path = MapContinuePath(ctx);
        // The file is tested before anything is changed, so a failed load leaves the panel open
        // and waiting.
        if (!world || !ContinueFileLoads(path, *world)) {
            CErrorLog::Instance().Out("map: no whole continue file to load at %s", path.c_str());
            return;
        }
        // Any result but won or left for the title plays the map again: the scene starts it
        // from the file just loaded.
        MapEndResult{MapEndResult::kLost}.Push(ctx);
        world->SetBattleNumber(-1);
        if (ctx.ownScene)
            ctx.ownScene->SetState(CSlgStateStack::kMapEndState);
        if (ctx.input)
            ctx.input->SetCursorVisible(false);
    } else {
        return;
    }
    if (ctx.input)
        ctx.input->SetLocked(true);
    m_panel->SetActive(false);
}

void CSlgSaveLoadState::ShowSaved(bool saved)
{
    if (!m_panel)
        return;
    if (CGuiObject* word = m_panel->FindChild("SAVED"))
        word->SetVisible(saved);
    // The parts are made inactive as well as invisible, and names the panel lacks are skipped.
    for (const char* name : {"SAVE", "LOAD", "SAVE_T", "LOAD_T"}) {
        if (CGuiObject* part = m_panel->FindChild(name)) {
            part->SetVisible(!saved);
            part->SetActive(!saved);
        }
    }
}

void CSlgSaveLoadState::UpdateChildren(CSceneContext& ctx)
{
    if (m_panel)
        m_panel->Process(ctx);
}

void CSlgSaveLoadState::DrawChildren(CSceneContext& ctx)
{
    if (!m_panel)
        return;
    // Drawn before the panel so that it lies behind. Its level is half the fade value, at most 127
    // when the panel stands at 255.
    m_backdrop.Draw(ctx, BackdropLevel());
    m_panel->Process(ctx);
}

} // namespace VDR
