/*
 * Runs a modal question as a small state machine. OnInit makes the panel, BindButtons connects its
 * two answers, and Open fills in the question, locks the input and starts the fade. Update then
 * steps the fade, unlocks the input at its end and waits for the cancel button. A press of YES or
 * NO goes straight to the bound handler and does not change the state here.
 */
#include "game/gui/yes_no_dialog.h"

#include <string>

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/scene_context.h"
#include "game/gui/text_object.h"

namespace VDR {

CYesNoDialog::~CYesNoDialog() { delete m_panel; }

void CYesNoDialog::Process(CSceneContext& ctx)
{
    if (!m_panel)
        return;
    // Update comes before the panel's own pass, so the panel is processed with this frame's alpha.
    // While the panel is inactive the fade stands still, and the input lock stays with it.
    if (ctx.isUpdatePass && m_panel->IsActive())
        Update(ctx);
    m_panel->Process(ctx);
}

void CYesNoDialog::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kDialogFadingIn:
        m_fade.Step();
        SetAlpha(m_fade.Get());
        if (m_fade.IsAtEnd()) {
            SetState(kDialogWaiting);
            // Counterpart of the lock taken in Open; no other place in this class releases it.
            if (ctx.input)
                ctx.input->SetLocked(false);
        }
        break;
    case kDialogWaiting:
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased) {
            // The handler runs while the state is still kDialogWaiting, and a state it sets is
            // overwritten by the next line. The dialog must therefore outlive the call.
            m_cancel.Invoke(ctx);
            SetState(kDialogCancelled);
        }
        break;
    default:
        break;
    }
}

void CYesNoDialog::SetActive(bool active)
{
    if (m_panel)
        m_panel->SetActive(active);
}

void CYesNoDialog::SetVisible(bool visible)
{
    if (m_panel)
        m_panel->SetVisible(visible);
}

void CYesNoDialog::OnInit(CSceneContext& ctx)
{
    if (CGuiDef* defs = SceneGuiDef(ctx)) {
        OnInit(*defs);
        return;
    }
    orvascoEngine::CErrorLog::Instance().Out("yes/no dialog: the running scene has no definitions");
}

// May be called again: the old panel is deleted along with its buttons, so BindButtons has to
// follow each call.
void CYesNoDialog::OnInit(CGuiDef& defs)
{
    delete m_panel;
    m_panel = nullptr;
    m_panel = CreateObjectAs<IPanel>(&defs, "YESNO");
    if (!m_panel) {
        orvascoEngine::CErrorLog::Instance().Out("yes/no dialog: no panel \"YESNO\"");
        return;
    }
    m_panel->SetParentPointer(this);
}

void CYesNoDialog::BindButtons(const GuiHandler& handler, int yesValue, int noValue)
{
    if (!m_panel)
        return;
    if (auto* yes = dynamic_cast<CButton*>(m_panel->FindChild("YES")))
        BindHandler(yes, handler, yesValue);
    if (auto* no = dynamic_cast<CButton*>(m_panel->FindChild("NO")))
        BindHandler(no, handler, noValue);
}

void CYesNoDialog::ShowCaution(int kind)
{
    if (!m_panel)
        return;
    CGuiObject* caution = m_panel->FindChild("CAUTION");
    CGuiObject* ask = m_panel->FindChild("ASK");
    if (caution)
        caution->SetVisible(kind >= 0);
    if (ask) {
        ask->SetVisible(kind >= 0);
        // The question's picture holds one frame per kind; a question of words, one page.
        if (kind >= 0) {
            if (auto* pages = dynamic_cast<CCtrlPanel*>(ask))
                pages->Select(kind);
            else
                ask->SetState(kind);
        }
    }
}

void CYesNoDialog::Open(int kind, CSceneContext& ctx, int count)
{
    // No lock is taken on this path, since no fade would follow to release it.
    if (!m_panel) {
        orvascoEngine::CErrorLog::Instance().Out("yes/no dialog: opened without its panel; answered as cancelled");
        m_cancel.Invoke(ctx);
        SetState(kDialogCancelled);
        return;
    }
    ShowCaution(kind);
    if (CGuiObject* number = m_panel->FindChild("CHARA_NUMBER")) {
        // With a count of 0 or less the number is only hidden; its old digits stay in it.
        number->SetVisible(count > 0);
        if (count > 0) {
            if (auto* text = dynamic_cast<CTextObject*>(number)) {
                text->SetLabelText(std::to_string(count));
                text->RenderAntialias4x();
            } else if (auto* digits = dynamic_cast<CNumberBase*>(number)) {
                digits->SetValue(count);
            }
            // Only kinds 2 and 4 place the number; other kinds keep its present X.
            if (kind == 2)
                number->SetX(-61);
            else if (kind == 4)
                number->SetX(-29);
        }
    }
    SetState(kDialogFadingIn);
    if (ctx.input)
        ctx.input->SetLocked(true);
    // The alpha is applied at once, so a dialog opened a second time does not appear for a frame
    // at the 255 its last fade ended on.
    m_fade.Set(0, 255, kFadeFrames);
    m_fade.Reset(0);
    SetAlpha(m_fade.Get());
    // The pointer's target is the dialog's own draw position, so the dialog has to be placed
    // before Open.
    CDrawState world;
    GetDrawState(world, true);
    if (ctx.input)
        ctx.input->MoveCursor(world.x, world.y, kPointerFrames, {});
}

} // namespace VDR
