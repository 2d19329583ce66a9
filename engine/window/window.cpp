/*
 * Runs the application window: creates, sizes and shows it, switches it between window and full
 * screen, and passes its messages to a locked list of hooks. PumpMessages takes queued messages
 * and SendMessage takes direct ones, and both go through Dispatch, where the window's own
 * OnMessage is a hook placed first by Create. The full-screen flag is shared by the whole process
 * and only states a wish; like a size given to SetClientSize, it reaches an existing window when
 * ApplyScreenMode runs. The input-method switch at the end acts only for a thread whose window
 * Create has entered in the thread map.
 */
#include "engine/window/window.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/singleton.h"

namespace orvascoEngine {

namespace {

// What the display device has chosen; read by the window, the display device and the mouse.
std::atomic<bool> g_fullScreen{false};

// Halves rounded towards minus infinity.
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

} // namespace

// --- hook list ---

void CMessageHookList::Add(IMessageHook* hook)
{
    CScopedLock lock(m_lock);
    m_hooks.Add(hook);
}

void CMessageHookList::AddFirst(IMessageHook* hook)
{
    CScopedLock lock(m_lock);
    m_hooks.AddFirst(hook);
}

void CMessageHookList::Remove(IMessageHook* hook)
{
    CScopedLock lock(m_lock);
    m_hooks.Remove(hook);
}

void CMessageHookList::Clear()
{
    CScopedLock lock(m_lock);
    m_hooks.Clear();
}

int CMessageHookList::Count()
{
    CScopedLock lock(m_lock);
    return m_hooks.Count();
}

std::intptr_t CMessageHookList::DispatchOnly(platform::WindowHandle window, std::uint32_t message,
                                             std::uintptr_t wParam, std::intptr_t lParam)
{
    // Held while the hooks run, so another thread's Add or Remove waits until the message has been
    // passed on.
    CScopedLock lock(m_lock);
    int result = 0;
    m_hooks.CallUntil([&](IMessageHook* hook) {
        result = hook->OnMessage(window, message, wParam, lParam);
        // The first non-zero answer ends the walk and becomes the result; later hooks do not see
        // that message. With no hooks the answer is 0.
        return result != 0;
    });
    return result;
}

std::intptr_t CMessageHookList::Dispatch(platform::WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam)
{
    // No message has a default action of its own on this platform: an unconsumed message
    // answers 0.
    return DispatchOnly(window, message, wParam, lParam);
}

// --- window ---

CWindow::CWindow() : CWindow(platform::WindowSystem()) {}

CWindow::CWindow(platform::IWindowSystem& system) : m_system(system) {}

CWindow::~CWindow() { m_hooks.Remove(this); }

bool CWindow::GetFullScreenFlag() { return g_fullScreen.load(); }

void CWindow::SetFullScreenFlag(bool fullScreen) { g_fullScreen.store(fullScreen); }

int CWindow::Create(const CAppWindowOptions& options, platform::WindowHandle parent)
{
    CScopedLock lock(WindowCreationLock());
    // Records the mode the window is opened in, as opposed to the mode wanted; ApplyScreenMode
    // compares the two later.
    m_screenModeFullScreen = g_fullScreen.load();
    m_options = options;
    // Dialog templates, window classes and menus are resources this platform does not have:
    // a dialog window cannot be made, and a normal window never has a menu.
    m_hasMenu = false;
    if (!IsDialog())
        m_window = m_system.OpenWindow(m_options.caption, m_options.width, m_options.height, m_screenModeFullScreen);
    // A dialog also ends here, as no window was opened for it. Nothing has been entered in the
    // thread map or the hook list yet on this path.
    if (!m_window) {
        CErrorLog::Instance().Out("%s", SJIS("CWindow::CreateでCreateWindowに失敗。").c_str());
        const std::string why = m_system.OpenFailure();
        if (!why.empty())
            CErrorLog::Instance().Out("%s", why.c_str());
        return 1;
    }
    int width = m_options.width;
    int height = m_options.height;
    // A window with a zero width or height stays hidden in either mode; in windowed mode a later
    // Resize to a real size shows it.
    if (m_screenModeFullScreen) {
        if (width != 0 && height != 0)
            m_system.ShowWindow(true);
    } else if (width != 0) {
        if (height != 0 && m_options.centre) {
            int desktopWidth = 0, desktopHeight = 0;
            m_system.GetDesktopSize(&desktopWidth, &desktopHeight);
            // A desktop 1920 wide and a window 800 wide give x = 560. A window larger than the
            // desktop gets a negative corner: a difference of -5 gives -3.
            Move(FloorHalf(desktopWidth - width), FloorHalf(desktopHeight - height));
        }
        if (height != 0)
            m_system.ShowWindow(true);
    }
    m_system.RaiseWindow();
    // The input-method switch finds the window of its thread here.
    CThreadWindowMap::GetInstance()->Set(m_window);
    // The window's own state follows every message, whatever a hook added before it answers.
    m_hooks.AddFirst(this);
    return 0;
}

int CWindow::Move(int x, int y)
{
    // A full-screen window is not moved, and the call still counts as a success.
    if (!m_window || m_screenModeFullScreen)
        return 0;
    return m_system.MoveWindow(x, y) != 0 ? 1 : 0;
}

int CWindow::Resize(int width, int height)
{
    // The size is stored before the early return, so a full-screen window takes it when
    // ApplyScreenMode brings it back to windowed mode.
    m_options.width = width;
    m_options.height = height;
    if (!m_window || m_screenModeFullScreen)
        return 0;
    if (width != 0 && height != 0)
        m_system.ShowWindow(true);
    return m_system.SetClientSize(width, height) != 0 ? 1 : 0;
}

void CWindow::SetClientSize(int width, int height)
{
    // Only records the new size. The pending mark is what makes ApplyScreenMode act when the mode
    // itself has not changed, for example from 640x480 to 800x600 within windowed mode.
    if (width == m_options.width && height == m_options.height)
        return;
    m_options.width = width;
    m_options.height = height;
    m_screenModePending = true;
}

void CWindow::ApplyScreenMode()
{
    bool fullScreen = g_fullScreen.load();
    if (m_screenModeFullScreen == fullScreen && !m_screenModePending)
        return;
    m_screenModeFullScreen = fullScreen;
    m_screenModePending = false;
    // Without a window the change counts as applied: Create reads the flag and takes its size from
    // its own options.
    if (!m_window)
        return;
    if (fullScreen) {
        m_system.SetFullScreen(true);
        m_system.ShowWindow(true);
        CImeSwitch::GetInstance()->Disable();
        return;
    }
    // Full screen is left first, so that the size and position that follow are given to a normal
    // window. It is centred here whatever the centre option says, unlike in Create.
    m_system.SetFullScreen(false);
    m_system.SetClientSize(m_options.width, m_options.height);
    int desktopWidth = 0, desktopHeight = 0;
    m_system.GetDesktopSize(&desktopWidth, &desktopHeight);
    m_system.MoveWindow(FloorHalf(desktopWidth - m_options.width), FloorHalf(desktopHeight - m_options.height));
    m_system.ShowWindow(true);
    CImeSwitch::GetInstance()->Enable();
}

void CWindow::SetCursorHidden(bool hidden)
{
    if (hidden == m_cursorForcedHidden)
        return;
    // Set before the call below, because ShowCursor reads it: with the old value still in place,
    // un-hiding would ask for a hidden cursor again.
    m_cursorForcedHidden = hidden;
    // Un-hiding in full screen leaves the cursor as it is.
    if (hidden || !g_fullScreen.load())
        ShowCursor(!hidden);
}

void CWindow::ShowCursor(bool show)
{
    // A forced hide wins over a request to show, and that request is not remembered. The platform
    // is called only when the visible state really changes.
    bool wanted = m_cursorForcedHidden ? false : show;
    if (wanted == m_cursorShown)
        return;
    m_cursorShown = wanted;
    m_system.ShowSystemCursor(wanted);
}

int CWindow::OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam)
{
    switch (message) {
    case platform::kMessageDestroy:
        m_system.ShowWindow(false);
        break;
    case platform::kMessageSize:
        // Sizes other than restored and minimized leave the mark as it was.
        if (wParam == platform::kSizeRestored)
            m_minimized = false;
        else if (wParam == platform::kSizeMinimized)
            m_minimized = true;
        break;
    case platform::kMessageActivateApp:
        if (wParam != 0)
            m_minimized = false;
        break;
    case platform::kMessageNcDestroy:
        // From here on Move and Resize no longer reach the platform.
        m_window = nullptr;
        break;
    default:
        break;
    }
    // Answers 0 to everything, so the hooks behind this one still get the message.
    return 0;
}

int CWindow::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Queued for a later PumpMessages, whereas SendMessage runs the hooks at once on the calling
    // thread and returns their answer.
    m_system.PostMessage(platform::Message{m_window, message, wParam, lParam});
    return 0;
}

std::intptr_t CWindow::SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return m_hooks.Dispatch(m_window, message, wParam, lParam);
}

void CWindow::PostQuitMessage(int exitCode)
{
    m_system.PostMessage(platform::Message{nullptr, platform::kMessageQuit, static_cast<std::uintptr_t>(exitCode), 0});
}

int CWindow::PumpMessages()
{
    platform::Message message;
    // Drains the queue completely; a quit message is noted and those queued behind it are still
    // dispatched. The handle is read anew for each message, so hooks get null once the window is
    // gone.
    while (m_system.PeekMessage(&message)) {
        // The quit message belongs to the loop, not to the window.
        if (message.message == platform::kMessageQuit) {
            m_quitReceived = true;
            continue;
        }
        m_hooks.Dispatch(m_window, message.message, message.wParam, message.lParam);
    }
    return 0;
}

void CWindow::DestroySystemWindow()
{
    // Also after a failed Create: the backend may hold what it started for the window.
    m_system.CloseWindow();
    // The handle tells whether a window was made, so it is cleared last; after a failed Create the
    // thread map is left alone.
    if (m_window)
        CThreadWindowMap::GetInstance()->Set(nullptr);
    m_window = nullptr;
}

// --- input-method switch ---

CImeSwitch* CImeSwitch::GetInstance()
{
    static CSingletonHolder<CImeSwitch> holder(SingletonLock::ImeSwitch);
    return holder.Get();
}

void CImeSwitch::Enable()
{
    // State 1 is enabled and 2 disabled; a repeated call returns without reaching the platform.
    if (m_state == 1)
        return;
    m_state = 1;
    if (CThreadWindowMap::GetInstance()->Get())
        platform::WindowSystem().SetTextInput(true);
}

int CImeSwitch::Disable()
{
    // Answers 2 when the input method was already off and 0 when this call changed the state.
    if (m_state == 2)
        return 2;
    m_state = 2;
    if (CThreadWindowMap::GetInstance()->Get())
        platform::WindowSystem().SetTextInput(false);
    return 0;
}

CThreadWindowMap* CThreadWindowMap::GetInstance()
{
    static CSingletonHolder<CThreadWindowMap> holder(SingletonLock::ThreadWindowMap);
    return holder.Get();
}

} // namespace orvascoEngine
