/*
 * Asks the quit question and holds the game still meanwhile. Open builds the dialog, notes the
 * state of the scenes, input lock and cursor, and then changes them. The dialog's handlers only
 * record an answer in m_answer; Update acts on it, and Restore puts the noted state back.
 */
#include "game/app/quit_panel.h"

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"

namespace VDR {

namespace {

constexpr int kCentreX = 320;
constexpr int kCentreY = 240;

} // namespace

CQuitPanel::CQuitPanel(std::function<void()> confirm)
    : m_confirm(std::move(confirm)), m_defs(std::make_unique<CGuiDef>())
{
    SetState(kClosed);
}

CQuitPanel::~CQuitPanel()
{
    Restore();
}

bool CQuitPanel::Open(const std::string& definitionFile, CSceneContext& ctx)
{
    if (definitionFile.empty())
        return false;
    m_defs->LoadFile(definitionFile);
    m_dialog.OnInit(*m_defs);
    // Failing here leaves the scenes and input untouched, and m_holding false, so the destructor
    // restores nothing.
    if (!m_dialog.Panel()) {
        orvascoEngine::CErrorLog::Instance().Out("quit panel: no \"YESNO\" panel in \"%s\"", definitionFile.c_str());
        return false;
    }
    GuiHandler handler;
    handler.BindMember(this, &CQuitPanel::OnAnswer);
    m_dialog.BindButtons(handler, kYes, kNo);
    CYesNoDialog::CancelHandler cancel;
    cancel.BindMember(this, &CQuitPanel::OnCancel);
    m_dialog.SetCancelHandler(cancel);
    m_dialog.SetParentPointer(this);
    m_dialog.SetX(kCentreX);
    m_dialog.SetY(kCentreY);
    m_backdrop.Build();

    m_root = ctx.gameRoot.get();
    // Noted before the cursor is shown and the dialog locks the input; later, Restore would give
    // back the panel's own changes.
    if (ctx.input) {
        m_savedLock = ctx.input->IsLocked();
        m_savedCursor = ctx.input->IsCursorVisible();
    }
    if (m_root) {
        m_savedScenes = m_root->AreScenesActive();
        m_root->SetScenesActive(false);
    }
    if (ctx.input)
        ctx.input->SetCursorVisible(true);
    m_holding = true;
    // -1 means no answer yet, since 0 is already kYes.
    m_answer = -1;
    // Locks the input while it fades in and glides the pointer onto the question.
    m_dialog.Open(0, ctx, 0);
    SetState(kAsking);
    return true;
}

void CQuitPanel::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        // The dialog runs before Update, so an answer recorded during this call is acted on in the
        // same pass.
        m_dialog.Process(ctx);
        Update(ctx);
    } else if (IsVisible() && GetState() != kClosed) {
        // The backdrop follows the dialog's fade at three quarters: a fade value of 100 draws it
        // at 75.
        m_backdrop.Draw(ctx, m_dialog.Fade().Get() * 3 / 4);
        m_dialog.Process(ctx);
    }
}

void CQuitPanel::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kAsking:
        if (m_answer == kYes) {
            // Leaving kAsking first keeps later updates from calling m_confirm again.
            SetState(kConfirmed);
            if (m_confirm)
                m_confirm();
        } else if (m_answer == kNo) {
            SetState(kClosed);
            Restore();
            if (ctx.currentContainer)
                ctx.currentContainer->RequestErase();
        }
        break;
    case kClosed:
        if (ctx.currentContainer)
            ctx.currentContainer->RequestErase();
        break;
    default:
        // Confirmed: the program is ending; the question stays on screen until it does.
        break;
    }
}

void CQuitPanel::OnAnswer(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    // The first answer stands: a cancel after YES cannot turn it into NO.
    if (IsDecideEvent(event) && m_answer < 0)
        m_answer = event->value;
}

void CQuitPanel::OnCancel(CSceneContext&)
{
    if (m_answer < 0)
        m_answer = kNo;
}

void CQuitPanel::Restore()
{
    if (!m_holding)
        return;
    // Cleared so that the destructor, running after a NO, does not overwrite what the scenes have
    // set since.
    m_holding = false;
    if (m_root) {
        m_root->SetScenesActive(m_savedScenes);
        // The input is reached through the root because the destructor has no scene context.
        if (IGameInput* input = m_root->InputObject()) {
            input->SetLocked(m_savedLock);
            input->SetCursorVisible(m_savedCursor);
        }
    }
}

} // namespace VDR
