/*
 * Fades a small menu in and reports the choice made on it through choiceHandler. Reset starts the
 * fade and locks the input; Update steps the fade, unlocks the input at its end and from then on
 * listens for cancel. Button events reach OnButton through the handler bound in Build. The panel's
 * alpha and the backdrop's level both follow m_fade.
 */
#include "game/gui/system_menu.h"

#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

bool Released(CSceneContext& ctx, int button) { return ctx.input && ctx.input->GetButton(button) == kButtonReleased; }

} // namespace

bool IsDecideClicked(CSceneContext& ctx) { return Released(ctx, kButtonDecide); }
bool IsCancelClicked(CSceneContext& ctx) { return Released(ctx, kButtonCancel); }

CSystemMenu::CSystemMenu() = default;
CSystemMenu::~CSystemMenu() = default;

bool CSystemMenu::Build(CGuiDef* definitions)
{
    auto* panel = CreateObjectAs<IPanel>(definitions, "EXIT");
    if (!panel)
        return false;
    m_panel.reset(panel);
    m_panel->SetParentPointer(this);
    GuiHandler handler;
    handler.BindMember(this, &CSystemMenu::OnButton);
    // A button the panel lacks is left unbound and Build still succeeds.
    if (auto* button = dynamic_cast<CButton*>(m_panel->FindChild("GOTITLE")))
        BindHandler(button, handler, kGoTitle);
    if (auto* button = dynamic_cast<CButton*>(m_panel->FindChild("ENDGAME")))
        BindHandler(button, handler, kEndGame);
    m_backdrop.Build();
    return true;
}

void CSystemMenu::Reset(CSceneContext& ctx)
{
    SetState(kFadingIn);
    m_fade.Set(0, 255, kFadeFrames);
    m_fade.Reset(0);
    if (m_panel)
        m_panel->SetAlpha(0);
    if (!ctx.input)
        return;
    ctx.input->SetLocked(true);
    CDrawState at;
    GetDrawState(at, true);
    ctx.input->MoveCursor(at.x, at.y, kGlideFrames, orvascoEngine::function_callback<void()>());
}

void CSystemMenu::Update(CSceneContext& ctx)
{
    if (GetState() == kFadingIn) {
        m_fade.Step();
        if (m_panel)
            m_panel->SetAlpha(m_fade.Get());
        // The lock taken in Reset is lifted here. Cancel is first tested on the next Update,
        // because this branch returns.
        if (m_fade.IsAtEnd()) {
            SetState(kWaiting);
            if (ctx.input)
                ctx.input->SetLocked(false);
        }
        return;
    }
    if (IsCancelClicked(ctx))
        choiceHandler.Invoke(kCancel, ctx);
}

void CSystemMenu::Process(CSceneContext& ctx)
{
    // The level is half the fade value, so it ends at 255 / 2 = 127.
    m_backdrop.ProcessPanel(*this, m_panel.get(), BackdropLevel(), ctx);
}

void CSystemMenu::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (IsDecideEvent(event))
        choiceHandler.Invoke(event->value, ctx);
}

} // namespace VDR
