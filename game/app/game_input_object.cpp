/*
 * Turns mouse and keyboard state into the game's button answers, steps drags and pointer glides,
 * and draws the cursor picture. Update refreshes the devices once a frame, and GetButton then
 * answers from that state and from the drag state that UpdateDrag keeps. A glide started by
 * MoveCursor takes the pointer over from the mouse until its tween ends. The input lock affects
 * GetButton alone, so the global keys still work under it.
 */
#include "game/app/game_input_object.h"

#include <cstdlib>

namespace VDR {

using orvascoEngine::CKeyBuffer;
using orvascoEngine::CMouseInput;

CGameInput::CGameInput(IGameInputHost* host, std::unique_ptr<CMouseInput> mouse,
                       std::unique_ptr<CKeyBuffer> keyboard)
    : m_host(host), m_mouse(std::move(mouse)), m_keyboard(std::move(keyboard))
{
    m_cursor.SetParentPointer(this);
}

// A glide cut short here drops its completion without calling it.
CGameInput::~CGameInput() { m_moveDone.Unbind(); }

int CGameInput::GetButton(int type)
{
    // The lock hides Ctrl as well as the mouse buttons.
    if (m_locked)
        return kButtonUp;
    if (type == kButtonDecide || type == kButtonCancel) {
        bool left = type == kButtonDecide;
        bool down = left ? m_mouse->IsLeftDown() : m_mouse->IsRightDown();
        // Tested first, so a held button stops counting as a press or hold once the drag begins.
        if (m_dragState == kDragging && down)
            return kButtonDragging;
        if (left ? m_mouse->IsLeftReleased() : m_mouse->IsRightReleased())
            return kButtonReleased;
        if (left ? m_mouse->IsLeftPushed() : m_mouse->IsRightPushed())
            return kButtonPushed;
        return down ? kButtonHeld : kButtonUp;
    }
    if (type == kButtonCtrl) {
        if (m_keyboard->IsKeyPush(kKeyLeftCtrl) || m_keyboard->IsKeyPush(kKeyRightCtrl))
            return kButtonPushed;
        if (m_keyboard->IsKeyPress(kKeyLeftCtrl) || m_keyboard->IsKeyPress(kKeyRightCtrl))
            return kButtonHeld;
    }
    return kButtonUp;
}

void CGameInput::SetLocked(bool locked)
{
    m_locked = locked;
    // Reset on unlocking too, so that clicks from before the change do not count after it.
    m_mouse->Reset();
}

void CGameInput::GetCursorOffset(int* x, int* y) const
{
    if (x)
        *x = m_cursorOffsetX;
    if (y)
        *y = m_cursorOffsetY;
}

void CGameInput::SetCursorOffset(int x, int y)
{
    m_cursorOffsetX = x;
    m_cursorOffsetY = y;
}

void CGameInput::SetDragSuspended(bool suspended)
{
    m_dragSuspended = suspended;
    // Resuming forgets the old start point: a button still held begins a new press where the
    // pointer is now.
    if (!suspended) {
        m_dragState = kDragIdle;
        m_dragStartX = m_dragStartY = -1;
    }
}

void CGameInput::MoveCursor(int x, int y, int frames, orvascoEngine::function_callback<void()> onDone)
{
    int x0 = 0, y0 = 0;
    GetPointerPos(&x0, &y0);
    m_moveTween.start = CDrawState{x0, y0, 255, 256, 256, 0};
    m_moveTween.end = CDrawState{x, y, 255, 256, 256, 0};
    m_moveTween.length = frames;
    m_moveTween.Rewind(false);
    m_moveTween.Recompute();
    // A move started during another replaces its completion, which is then never called.
    m_moveDone = onDone;
    SetState(kGliding);
}

void CGameInput::UpdateDrag()
{
    bool anyDown = m_mouse->IsLeftDown() || m_mouse->IsRightDown();
    int x = 0, y = 0;
    switch (m_dragState) {
    case kDragIdle:
        if (anyDown) {
            GetPointerPos(&m_dragStartX, &m_dragStartY);
            m_dragState = kDragPressed;
        }
        break;
    case kDragPressed:
        if (!anyDown) {
            m_dragState = kDragIdle;
            break;
        }
        GetPointerPos(&x, &y);
        // Each axis is tested alone: from (100, 100), a move to (103, 103) is still a press, while
        // (104, 100) is a drag.
        if (std::abs(x - m_dragStartX) >= kDragThreshold || std::abs(y - m_dragStartY) >= kDragThreshold)
            m_dragState = kDragging;
        break;
    default:
        // Both buttons must be up to end a drag, so it survives a change from one to the other.
        if (!anyDown) {
            m_dragState = kDragIdle;
            // The release that ends a drag is never a click.
            m_mouse->Reset();
        }
        break;
    }
}

void CGameInput::Update(CSceneContext& ctx)
{
    if (GetState() == kGliding || m_mousePaused) {
        // Clicks made while the mouse is not read are not played back once it is.
        m_mouse->DropKept();
    }
    if (GetState() == kGliding) {
        bool ended = m_moveTween.StepForward();
        SetPointerPos(m_moveTween.output.x, m_moveTween.output.y);
        if (ended || m_moveTween.IsAtEnd()) {
            SetState(kFollowMouse);
            // A copy: the completion may start another move.
            orvascoEngine::function_callback<void()> done = m_moveDone;
            // Unbound before the call, since unbinding afterwards would wipe the completion of a
            // move started inside it.
            m_moveDone.Unbind();
            done.Invoke();
        }
    } else if (!m_mousePaused) {
        m_mouse->Update();
        // Runs after the mouse update because it reads the new button state.
        if (!m_dragSuspended)
            UpdateDrag();
    }
    m_keyboard->Update();
    if (!m_host)
        return;
    if (m_host->IsFadeIdle()) {
        if (m_keyboard->IsKeyPush(kKeyEscape))
            m_host->RequestQuit();
        if (m_keyboard->IsKeyPush(kKeyF4))
            m_host->ToggleFullScreen();
    }
    // Outside the fade test, so the frame rate can change during a fade; F3 wins if both keys are
    // pushed.
    if (m_keyboard->IsKeyPush(kKeyF3))
        m_host->SetFrameRate(30);
    else if (m_keyboard->IsKeyPush(kKeyF6))
        m_host->SetFrameRate(60);
}

void CGameInput::Draw(CSceneContext& ctx)
{
    int x = 0, y = 0;
    GetPointerPos(&x, &y);
    // The offset shifts only the picture, not the reported pointer position.
    m_cursor.SetX(x + m_cursorOffsetX);
    m_cursor.SetY(y + m_cursorOffsetY);
    m_cursor.Draw(ctx);
}

} // namespace VDR
