// The game's one input object: the mouse and keyboard turned into the three game buttons, drag
// tracking, the input lock, the animated pointer move, the cursor graphic drawn last in every
// frame, and the global keys (Escape asks to quit, F4 switches full screen, F3 and F6 set 30
// and 60 frames per second).
#pragma once

#include <memory>

#include "engine/window/key_input.h"
#include "engine/window/mouse_input.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/tween.h"

namespace VDR {

// What the global keys act on (the game root).
class IGameInputHost {
public:
    virtual ~IGameInputHost() = default;
    // False while a screen fade runs: Escape and F4 wait for it.
    virtual bool IsFadeIdle() = 0;
    virtual void RequestQuit() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void SetFrameRate(int fps) = 0;
};

// Keyboard codes of the keys the input object handles.
enum GameKeyCode : int {
    kKeyEscape = 1,
    kKeyF3 = 61,
    kKeyF4 = 62,
    kKeyF6 = 64,
    kKeyLeftCtrl = 29,
    kKeyRightCtrl = 157,
};

class CGameInput : public IGameInput, public CGuiObject {
public:
    // Pixels the pointer must move in x or y, with a button held, before a press is a drag.
    static constexpr int kDragThreshold = 4;
    enum DragState : int { kDragIdle = 0, kDragPressed = 1, kDragging = 2 };
    // The object's own state: kGliding while MoveCursor moves the pointer (the mouse is not read).
    enum : int { kFollowMouse = 0, kGliding = 1 };

    // host (not owned) may be null: the global keys then do nothing.
    CGameInput(IGameInputHost* host, std::unique_ptr<orvascoEngine::CMouseInput> mouse,
               std::unique_ptr<orvascoEngine::CKeyBuffer> keyboard);
    ~CGameInput() override;

    // IGameInput
    int GetButton(int type) override;
    void ResetMouse() override { m_mouse->Reset(); }
    bool IsLocked() const override { return m_locked; }
    void SetLocked(bool locked) override;
    void GetPointerPos(int* x, int* y) const override { m_mouse->GetPos(x, y); }
    void SetPointerPos(int x, int y) override { m_mouse->SetPos(x, y); }
    void GetCursorOffset(int* x, int* y) const override;
    void SetCursorOffset(int x, int y) override;
    bool IsMousePaused() const override { return m_mousePaused; }
    void SetMousePaused(bool paused) override { m_mousePaused = paused; }
    bool IsCursorVisible() const override { return CGuiObject::IsVisible(); }
    void SetCursorVisible(bool visible) override { CGuiObject::SetVisible(visible); }
    bool IsDragSuspended() const override { return m_dragSuspended; }
    void SetDragSuspended(bool suspended) override;
    void MoveCursor(int x, int y, int frames, orvascoEngine::function_callback<void()> onDone) override;
    bool IsKeyPushed(int keyCode) override { return m_keyboard->IsKeyPush(keyCode); }

    // The per-frame work: Update in the update pass (before the scenes), Draw last in the draw
    // pass (only while the cursor is visible).
    void Update(CSceneContext& ctx) override;
    void Draw(CSceneContext& ctx) override;

    CGraphicObject& Cursor() { return m_cursor; }
    int GetDragState() const { return m_dragState; }

private:
    void UpdateDrag();

    IGameInputHost* m_host;
    std::unique_ptr<orvascoEngine::CMouseInput> m_mouse;
    std::unique_ptr<orvascoEngine::CKeyBuffer> m_keyboard;
    bool m_locked = false;
    bool m_mousePaused = false;
    bool m_dragSuspended = true;
    int m_dragState = kDragIdle;
    int m_dragStartX = -1;
    int m_dragStartY = -1;
    CGraphicObject m_cursor;
    int m_cursorOffsetX = 0;
    int m_cursorOffsetY = 0;
    CDrawStateTween m_moveTween;
    orvascoEngine::function_callback<void()> m_moveDone;
};

} // namespace VDR
