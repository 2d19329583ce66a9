// What screen objects ask of the game's one input object: the three buttons (decide, cancel,
// Ctrl), the pointer, the input lock, the cursor graphic, drag tracking and the animated
// pointer move. The game root implements it; every object finds it in the scene context.
#pragma once

#include "engine/core/ref_ptr.h"

namespace VDR {

// Buttons of GetButton.
enum GameButton : int {
    kButtonDecide = 0, // left mouse button
    kButtonCancel = 1, // right mouse button
    kButtonCtrl = 2,   // either Ctrl key
};

// States that GetButton reports.
enum GameButtonState : int {
    kButtonUp = 0,
    kButtonHeld = 1,
    kButtonPushed = 2,   // went down this frame
    kButtonReleased = 3, // went up this frame (mouse buttons only)
    kButtonDragging = 4, // held while the pointer drags (mouse buttons only)
};

class IGameInput {
public:
    virtual ~IGameInput() = default;

    // The state of a button (GameButton); 0 for any other type and while the input is locked.
    virtual int GetButton(int type) = 0;
    // Forgets the mouse buttons' states.
    virtual void ResetMouse() = 0;
    virtual bool IsLocked() const = 0;
    // Sets the lock, then forgets the mouse buttons' states.
    virtual void SetLocked(bool locked) = 0;
    // The pointer as the last update read it, in the game's client coordinates.
    virtual void GetPointerPos(int* x, int* y) const = 0;
    // Moves the system pointer.
    virtual void SetPointerPos(int x, int y) = 0;
    virtual void GetCursorOffset(int* x, int* y) const = 0;
    virtual void SetCursorOffset(int x, int y) = 0;
    virtual bool IsMousePaused() const = 0;
    // While paused the mouse is not read (pointer and buttons keep their values), and drags are
    // not tracked.
    virtual void SetMousePaused(bool paused) = 0;
    // Whether the input object draws the cursor graphic.
    virtual bool IsCursorVisible() const = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool IsDragSuspended() const = 0;
    // While suspended the drag tracking does not run; resuming starts it afresh.
    virtual void SetDragSuspended(bool suspended) = 0;
    // Glides the pointer to (x, y) over frames frames, then calls onDone once.
    virtual void MoveCursor(int x, int y, int frames, orvascoEngine::function_callback<void()> onDone) = 0;
    // Whether the key with this keyboard code went down this frame.
    virtual bool IsKeyPushed(int keyCode) = 0;
};

} // namespace VDR
