// The application's one top-level window: created from the application's window options on
// the application thread, it owns the ordered list of window-message hooks through which the
// rest of the engine sees its messages, switches between full-screen and windowed style when
// the display mode changes, and keeps the system cursor shown or hidden.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/hook_list.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/message_hook.h"
#include "engine/runtime/per_thread_map.h"
#include "platform/window_system.h"

namespace orvascoEngine {

// The hooks of a window, called in the order they were added. A hook may add or remove hooks
// (itself too) while it runs: see CHookList for who then gets the message.
class CMessageHookList {
public:
    virtual ~CMessageHookList() = default;
    // Appends the hook (duplicates allowed).
    virtual void Add(IMessageHook* hook);
    // Puts the hook before every other (the window's own hook).
    void AddFirst(IMessageHook* hook);
    // Erases every entry of the hook.
    virtual void Remove(IMessageHook* hook);
    virtual void Clear();
    // Calls the hooks in order and returns the first result other than 0; when none consumed
    // the message, the window's default answer, 0.
    virtual std::intptr_t Dispatch(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
    // The same for a dialog's messages: 0 when no hook consumed the message.
    virtual std::intptr_t DispatchOnly(platform::WindowHandle window, std::uint32_t message,
                                       std::uintptr_t wParam, std::intptr_t lParam);
    int Count();

private:
    CHookList<IMessageHook> m_hooks;
    CCriticalSection m_lock;
};

class CWindow : public IMessageHook, public IAppWindow {
public:
    // The window runs on the installed window backend unless given one.
    CWindow();
    explicit CWindow(platform::IWindowSystem& system);
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    // Removes its own hook; the system window ends with the application thread.
    ~CWindow() override;

    // --- window interface ---
    // 0, or 1 when the window could not be made (logged).
    int Create(const CAppWindowOptions& options, platform::WindowHandle parent) override;
    platform::WindowHandle GetHWnd() override { return m_window; }
    // Windowed only: places the window; 1 when the system refused.
    virtual int Move(int x, int y);
    // Applies a change of the process-wide full-screen flag or of the client size.
    virtual void ApplyScreenMode();
    virtual int Resize(int width, int height);
    // Stores a new client size, applied at the next ApplyScreenMode.
    virtual void SetClientSize(int width, int height);
    virtual void SetCursorHidden(bool hidden);
    // The system cursor changes only when this window's wanted state changes.
    virtual void ShowCursor(bool show);
    virtual bool IsCursorShown() const { return m_cursorShown; }
    virtual const CAppWindowOptions& GetOptions() const { return m_options; }
    virtual bool IsMinimized() const { return m_minimized; }
    virtual CMessageHookList* GetHookList() { return &m_hooks; }
    virtual void ClearHooks() { m_hooks.Clear(); }
    virtual void MarkScreenModePending() { m_screenModePending = true; }
    // Sets the process-wide full-screen flag (what the display device has chosen).
    virtual void SetFullScreenFlag(bool fullScreen);
    virtual bool IsDialog() const { return !m_options.dialogTemplate.empty(); }

    static bool GetFullScreenFlag();
    // Any thread: brings the window to the front at the next message pump of its own thread
    // (what the running instance does when a second start asks for it).
    static void RequestFront() { platform::WindowSystem().RequestFront(); }

    // --- the window's own message handling (always passes the message on) ---
    int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) override;

    // --- what the application thread uses ---
    void AddMessageHook(IMessageHook* hook) override { m_hooks.Add(hook); }
    void RemoveMessageHook(IMessageHook* hook) override { m_hooks.Remove(hook); }
    int PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void PostQuitMessage(int exitCode) override;
    int PumpMessages() override;
    // Closes the system window (on the application thread, as its body ends).
    void DestroySystemWindow() override;

    // Whether a quit message came through the pump.
    bool IsQuitReceived() const { return m_quitReceived; }

private:
    platform::IWindowSystem& m_system;
    platform::WindowHandle m_window = nullptr;
    bool m_screenModeFullScreen = false;
    CAppWindowOptions m_options;
    CMessageHookList m_hooks;
    bool m_cursorShown = true;
    bool m_cursorForcedHidden = false;
    bool m_hasMenu = false;
    bool m_screenModePending = false;
    bool m_minimized = false;
    bool m_quitReceived = false;
};

// The input-method switch: off in full screen, on in a window, for the window registered for
// the calling thread.
class CImeSwitch {
public:
    static CImeSwitch* GetInstance();
    virtual void Enable();
    // 2 when already disabled; else 0.
    virtual int Disable();
    virtual ~CImeSwitch() = default;
    int GetState() const { return m_state; }

private:
    // 0 not yet set, 1 enabled, 2 disabled.
    int m_state = 0;
};

// The window handle of each thread's application window.
class CThreadWindowMap {
public:
    static CThreadWindowMap* GetInstance();
    // The calling thread's window; null when unset.
    platform::WindowHandle Get() { return m_map.Get(); }
    void Set(platform::WindowHandle window) { m_map.Set(window); }

private:
    CPerThreadMap<platform::WindowHandle> m_map;
};

} // namespace orvascoEngine
