/*
 * Each wait is armed in OnInit and ended by ReturnToCaller, from Update or, for a running fade,
 * from the fade's own handler. The input and frame waits keep their operand in the state value:
 * the cancel state, or the frames left. The fade wait uses two flags instead, since its end can
 * come by either path.
 */
#include "game/adventure/wait_states.h"

#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/gui/screen_fade.h"

namespace VDR {

void CWaitInputState::OnInit(CSceneContext& ctx)
{
    m_entering = true;
    ctx.LockInput(false);
}

// Undoes the lock Update sets before it calls the cancel state, and leaves m_entering alone.
void CWaitInputState::OnMessage(int, CSceneContext& ctx) { ctx.LockInput(false); }

void CWaitInputState::Update(CSceneContext& ctx)
{
    // Used up before the input check, so an update without input still counts as the entry update.
    const bool entering = m_entering;
    m_entering = false;
    if (!ctx.input)
        return;
    const bool skip = !entering && ctx.input->GetButton(kButtonCtrl) != kButtonUp;
    if (ctx.input->GetButton(kButtonDecide) == kButtonReleased || skip) {
        ctx.LockInput(true);
        ReturnToCaller();
        return;
    }
    if (ctx.input->GetButton(kButtonCancel) == kButtonReleased && GetState() >= 0) {
        ctx.LockInput(true);
        if (ISceneRequests* owner = GetSceneRequests())
            owner->CallScene(GetState(), true);
    }
}

void CWaitCallbackState::Token::operator()(CSceneContext&)
{
    if (owner)
        owner->OnFadeEnd();
}

CWaitCallbackState::CWaitCallbackState() : m_token(new Token, true) { m_token->owner = this; }

// The fade's handler may still hold the token; its null owner turns a late call into nothing.
CWaitCallbackState::~CWaitCallbackState() { m_token->owner = nullptr; }

bool CWaitCallbackState::IsWaiting() const { return m_waiting; }

void CWaitCallbackState::OnInit(CSceneContext& ctx)
{
    IScreenFade* fade = ScreenFadeOf(ctx);
    m_waiting = false;
    // Without a running fade no end would ever come.
    m_done = !fade || fade->IsFadeIdle();
    if (m_done)
        return;
    IScreenFade::Handler handler;
    handler.Bind(m_token);
    fade->SetFadeCallback(handler);
    m_waiting = true;
}

void CWaitCallbackState::Update(CSceneContext&)
{
    if (!m_done)
        return;
    m_done = false;
    ReturnToCaller();
}

void CWaitCallbackState::OnFadeEnd()
{
    if (!m_waiting)
        return;
    // Cleared first, so a repeated call of the handler returns nothing more.
    m_waiting = false;
    ReturnToCaller();
}

void WaitFramesArguments::Append(CCommandList* list) const { list->Append(new CPushCommand(frames)); }
void WaitFramesArguments::Push(CSceneContext& ctx) const { ctx.PushValue(frames); }
WaitFramesArguments WaitFramesArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void CWaitFramesState::OnInit(CSceneContext& ctx)
{
    SetState(WaitFramesArguments::Pop(ctx).frames);
}

void CWaitFramesState::Update(CSceneContext&)
{
    // With 3 frames the updates see 3, 2 and 1, and the third returns.
    int left = GetState();
    // Tested before the decrement, so the smallest int never wraps.
    if (left <= 1) {
        ReturnToCaller();
        return;
    }
    SetState(left - 1);
}

} // namespace VDR
