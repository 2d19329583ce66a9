// The mouse: CMouseButtonHook follows the button messages of the application window and reads
// the pointer; CMouseInput keeps the position and both buttons with their previous-frame
// states, updated once per frame. Button changes that arrive between two frames are kept and
// read one a frame, so a click shorter than a frame is still seen pushed and then released.
#pragma once

#include <deque>

#include "engine/runtime/message_hook.h"
#include "platform/window_system.h"

namespace orvascoEngine {

// Where CMouseInput gets the pointer and the buttons.
class IMouseSource {
public:
    virtual int GetPos(int* x, int* y) = 0;
    virtual bool IsRightDown() = 0;
    virtual bool IsLeftDown() = 0;
    // Position and button bits (1 right, 2 left); 0, or another value on failure.
    virtual int GetState(int* x, int* y, int* buttons) = 0;
    // Each button down now and up at the previous call; returns the left result.
    virtual bool GetPushed(bool* left, bool* right) = 0;
    virtual void ResetEdges() = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual void SetKeepButtonsOutside(bool keep) = 0;
    virtual ~IMouseSource() = default;
    // Forgets the button changes kept for reads to come; the buttons stay as they are now.
    virtual void DropKept() = 0;
};

// Registers itself as a hook of the calling thread's window while it lives.
class CMouseButtonHook : public IMessageHook, public IMouseSource {
public:
    CMouseButtonHook();
    explicit CMouseButtonHook(platform::IWindowSystem& system);
    ~CMouseButtonHook() override;

    // Follows the button messages, keeping each change with the pointer position at its
    // message for GetState; always passes them on.
    int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) override;

    // Client coordinates; in a window a pointer outside the client area forces both buttons up
    // unless buttons are kept outside. Full screen reports the position unchecked. After the
    // window said the pointer left, it reads kAwayPos on both axes until a mouse message or
    // SetPos brings it back.
    int GetPos(int* x, int* y) override;
    bool IsRightDown() override { return m_right; }
    bool IsLeftDown() override { return m_left; }
    // The oldest kept change (its buttons and position) when there is one, else the pointer and
    // the buttons now; a position outside the client area reads both buttons up, as GetPos.
    int GetState(int* x, int* y, int* buttons) override;
    bool GetPushed(bool* left, bool* right) override;
    void ResetEdges() override;
    void SetPos(int x, int y) override;
    void SetKeepButtonsOutside(bool keep) override { m_keepOutside = keep; }
    void DropKept() override { m_kept.clear(); }

    // Changes kept beyond this many drop the oldest (no reader is taking them).
    static constexpr std::size_t kKeptLimit = 16;
    // Where a pointer that left the window is read: far outside the client area, so that a
    // picture drawn at the pointer lies off the screen as well.
    static constexpr int kAwayPos = -32768;

private:
    struct Change {
        bool left;
        bool right;
        int x;
        int y;
    };
    void Keep(bool left, bool right);
    void ReadPointer(int* x, int* y) const;
    bool IsOutside(int x, int y) const;

    platform::IWindowSystem& m_system;
    bool m_right = false;
    bool m_left = false;
    bool m_previousRight = false;
    bool m_previousLeft = false;
    bool m_keepOutside = false;
    // The pointer left the window and no mouse message has come since.
    bool m_away = false;
    std::deque<Change> m_kept;
};

class CMouseInput {
public:
    CMouseInput() = default;
    explicit CMouseInput(platform::IWindowSystem& system) : m_source(system) {}
    CMouseInput(const CMouseInput&) = delete;
    CMouseInput& operator=(const CMouseInput&) = delete;
    virtual ~CMouseInput() = default;

    virtual void GetPos(int* x, int* y) const;
    virtual bool IsRightDown() const { return m_right; }
    virtual bool IsLeftDown() const { return m_left; }
    virtual void GetState(int* x, int* y, int* buttons) const;
    // Each button down now and up in the previous frame, without the guard; returns left.
    virtual bool GetPushed(bool* left, bool* right) const;
    virtual void Reset();
    virtual void SetPos(int x, int y);
    virtual void SetKeepButtonsOutside(bool keep) { m_source.SetKeepButtonsOutside(keep); }
    // Once per frame: 0, or 1 when the source failed (both buttons then read up).
    virtual int Update();
    virtual bool IsRightPushed() const { return m_right && !m_previousRight && m_guard == 0; }
    virtual bool IsLeftPushed() const { return m_left && !m_previousLeft && m_guard == 0; }
    // Each button up now and down in the previous frame, without the guard; returns left.
    virtual bool GetReleased(bool* left, bool* right) const;
    virtual bool IsRightReleased() const { return !m_right && m_previousRight && m_guard == 0; }
    virtual bool IsLeftReleased() const { return !m_left && m_previousLeft && m_guard == 0; }
    // Edges are not reported before the second update after creation.
    virtual bool IsGuarding() const { return m_guard != 0; }
    // For frames that do not read the mouse: button changes made meanwhile are not played
    // back later.
    virtual void DropKept() { m_source.DropKept(); }

    CMouseButtonHook& Source() { return m_source; }

private:
    bool m_right = false;
    bool m_left = false;
    int m_buttons = 0;
    int m_x = 0;
    int m_y = 0;
    int m_guard = 2;
    bool m_previousRight = false;
    bool m_previousLeft = false;
    CMouseButtonHook m_source;
};

} // namespace orvascoEngine
