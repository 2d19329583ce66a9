#include "platform/sdl_window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_box_helper.h"
#include "platform/test_pause.h"
#include "platform/text_encoding.h"
#include "platform/x11_watch.h"

namespace platform {

namespace {

WindowHandle HandleOf(SDL_Window* window) { return reinterpret_cast<WindowHandle>(window); }

bool OnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Whether the video SDL started shows its windows to someone. Without a display to reach, SDL
// falls back to drivers that draw nowhere; the game would run unseen, for ever. They are taken
// only when named (SDL_VIDEODRIVER, a comma-separated list), as the tests name the dummy one.
bool ShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return true;
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string list = named ? named : "";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, driver) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string NoDisplayText()
{
    const char* display = std::getenv("DISPLAY");
    std::string text = "video: no display to show the game's window on (";
    text += display && *display ? std::string("DISPLAY is ") + display + ", and no X server answers there"
                                : std::string("DISPLAY is not set");
    return text + "); start the game in a desktop session";
}

} // namespace

SdlWindowSystem::~SdlWindowSystem() { CloseWindow(); }

WindowHandle SdlWindowSystem::OpenWindow(const std::string& captionCp932, int clientWidth, int clientHeight,
                                         bool fullScreen)
{
    if (m_window)
        return HandleOf(m_window);
    m_openFailure.clear();
    // Closing the window is the program's own decision (through its close message), and frame
    // pacing does the waiting, not the display's refresh.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SIGINT and SIGTERM are the program's own (stop_signals.h), never a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Every click on the window is the game's, the one that brings it back to the front too:
    // SDL would drop that one, and a player coming back from another window would have to
    // click each button twice.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Before the video opens its connections to the X server: the server may go while
        // they open or while the window is made.
        x11::InstallErrorHandlers();
        PauseForTest("video");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_openFailure = std::string("video: SDL could not start its video: ") + SDL_GetError();
            return nullptr;
        }
        m_videoStarted = true;
        if (!ShowsWindows()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            m_videoStarted = false;
            m_openFailure = NoDisplayText();
            return nullptr;
        }
    }
    if (OnX11())
        x11::InstallErrorHandlers();
    std::string caption = Cp932ToUtf8(captionCp932);
    Uint32 flags = SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    PauseForTest("window");
    m_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                clientWidth > 0 ? clientWidth : 1, clientHeight > 0 ? clientHeight : 1, flags);
    if (!m_window) {
        m_openFailure = std::string("video: SDL could not make the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool onX11 = SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11;
    PauseForTest("renderer");
    // Under a server without a graphics processor the OpenGL renderer would only be made to be
    // let go, and the connection lost while its context is made faults inside the GL library.
    const bool mayHaveProcessor = !onX11 || x11::MayRenderOnGraphicsProcessor(info.info.x11.display);
    if (m_presenter.Open(m_window, mayHaveProcessor) != 0) {
        m_openFailure = std::string("video: no way to show pictures in the window: ") + SDL_GetError();
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return nullptr;
    }
    m_logicalWidth = clientWidth;
    m_logicalHeight = clientHeight;
    if (clientWidth > 0 && clientHeight > 0)
        m_presenter.SetLogicalSize(clientWidth, clientHeight);
    PauseForTest("made");
    // The renderer may have made the window anew.
    if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
        m_x11Window = info.info.x11.window;
        x11::WatchWindow(info.info.x11.display, m_x11Window);
        // The window's destroy notice comes as a system event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    m_goneReported = false;
    return HandleOf(m_window);
}

bool SdlWindowSystem::IsGone() const
{
    return m_x11Window != 0 && (x11::IsDisplayLost() || x11::IsWindowLost());
}

void SdlWindowSystem::CloseWindow()
{
    if (IsGone()) {
        // Freeing them would talk to a server that is not there, or ask it for a window it
        // no longer has, while SDL's clean-up puts Xlib's own error handler (exit) back. The
        // application is ending; the process's end frees them.
        m_presenter.Abandon();
        m_window = nullptr;
        m_videoStarted = false;
    }
    if (m_x11Window != 0) {
        x11::ForgetWindow();
        m_x11Window = 0;
    }
    m_presenter.Close();
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_keyboardAcquired = false;
    m_pointerX = m_pointerY = kPointerUnknown;
    m_buttons = 0;
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoStarted = false;
    }
}

WindowHandle SdlWindowSystem::GetWindow() const { return HandleOf(m_window); }

void SdlWindowSystem::ShowWindow(bool show)
{
    if (!m_window || IsGone())
        return;
    x11::ServerWait wait;
    if (show) {
        PauseForTest("show");
        SDL_ShowWindow(m_window);
    } else {
        SDL_HideWindow(m_window);
    }
}

int SdlWindowSystem::MoveWindow(int x, int y)
{
    if (!m_window || IsGone())
        return 1;
    SDL_SetWindowPosition(m_window, x, y);
    return 0;
}

int SdlWindowSystem::SetClientSize(int width, int height)
{
    if (!m_window || IsGone() || width <= 0 || height <= 0)
        return 1;
    if (!(SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowSize(m_window, width, height);
    m_logicalWidth = width;
    m_logicalHeight = height;
    m_presenter.SetLogicalSize(width, height);
    return 0;
}

int SdlWindowSystem::SetFullScreen(bool fullScreen)
{
    if (!m_window || IsGone())
        return 1;
    Uint32 wanted = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == wanted)
        return 0;
    if (fullScreen) {
        // Where no window manager answers the full-screen request (a bare X server), the window
        // would keep its size while SDL scales the picture for the whole display, showing a
        // zoomed corner: the window covers the display first, as full screen would.
        SDL_Rect bounds{};
        int display = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
            SDL_SetWindowSize(m_window, bounds.w, bounds.h);
        }
    }
    if (SDL_SetWindowFullscreen(m_window, wanted) != 0)
        return 1;
    if (!fullScreen && m_logicalWidth > 0 && m_logicalHeight > 0)
        SDL_SetWindowSize(m_window, m_logicalWidth, m_logicalHeight);
    return 0;
}

void SdlWindowSystem::GetDesktopSize(int* width, int* height) const
{
    SDL_DisplayMode mode{};
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
        *width = m_logicalWidth;
        *height = m_logicalHeight;
        return;
    }
    *width = mode.w;
    *height = mode.h;
}

void SdlWindowSystem::RaiseWindow()
{
    if (!m_window || IsGone())
        return;
    x11::ServerWait wait;
    SDL_ShowWindow(m_window);
    SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlWindowSystem::ShowSystemCursor(bool show)
{
    if (!IsGone())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindowSystem::SetTextInput(bool enabled)
{
    if (IsGone())
        return;
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool SdlWindowSystem::PeekMessage(Message* out)
{
    if (m_frontRequested.exchange(false))
        RaiseWindow();
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        if (!m_posted.empty()) {
            *out = m_posted.front();
            m_posted.pop_front();
            return true;
        }
    }
    if (!m_window)
        return false;
    if (!IsGone()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (Translate(&event, out))
                return true;
            // A request failed on the way (the window was destroyed): said below.
            if (IsGone())
                break;
        }
    }
    if (IsGone() && !m_goneReported) {
        m_goneReported = true;
        *out = Message{};
        out->window = HandleOf(m_window);
        out->message = kMessageEndSession;
        out->wParam = x11::IsDisplayLost() ? kEndDisplayLost : kEndWindowLost;
        return true;
    }
    return false;
}

bool SdlWindowSystem::Translate(const void* raw, Message* out)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    *out = Message{};
    out->window = HandleOf(m_window);
    switch (event.type) {
    case SDL_QUIT:
        out->message = kMessageClose;
        return true;
    case SDL_SYSWMEVENT:
        if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            event.syswm.msg->msg.x11.event.type == DestroyNotify)
            x11::NoteWindowDestroyed(event.syswm.msg->msg.x11.event.xdestroywindow.window);
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out->message = kMessageClose;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            out->message = kMessageSize;
            out->wParam = kSizeMinimized;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            out->message = kMessageSize;
            out->wParam = kSizeRestored;
            return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out->message = kMessageSize;
            out->wParam = kSizeMaximized;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->message = kMessageActivateApp;
            out->wParam = 1;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out->message = kMessageActivateApp;
            out->wParam = 0;
            return true;
        // No motion event follows the pointer while it is away: the engine is told it left.
        case SDL_WINDOWEVENT_LEAVE:
            out->message = kMessageMouseLeave;
            return true;
        // Whatever may have lost the window's picture asks for it again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_presenter.NoteRepaintAll();
            out->message = kMessagePaint;
            return true;
        default:
            return false;
        }
    case SDL_MOUSEMOTION: {
        // Event positions in the game's picture (SDL's renderer has already moved them there).
        // The pointer and the buttons are those of this event, not SDL's state now, which may
        // be ahead of the messages not yet delivered.
        std::uintptr_t buttons = 0;
        if (event.motion.state & SDL_BUTTON_LMASK)
            buttons |= kMouseLeft;
        if (event.motion.state & SDL_BUTTON_RMASK)
            buttons |= kMouseRight;
        int x = event.motion.x, y = event.motion.y;
        m_presenter.WindowToLogical(&x, &y);
        m_buttons = buttons;
        m_pointerX = x;
        m_pointerY = y;
        out->message = kMessageMouseMove;
        out->wParam = buttons;
        out->lParam = PackPoint(x, y);
        return true;
    }
    case SDL_KEYDOWN:
        // The key state read once a frame misses a key pressed and let go between two reads;
        // the press is kept until the next read sees it.
        if (m_keyboardAcquired && !event.key.repeat) {
            const int key = DirectInputKeyOfScancode(event.key.keysym.scancode);
            if (key != 0)
                m_keysPressedSinceRead.set(static_cast<std::size_t>(key));
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        std::uintptr_t bit = 0;
        if (event.button.button == SDL_BUTTON_LEFT) {
            out->message = down ? kMessageLButtonDown : kMessageLButtonUp;
            bit = kMouseLeft;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            out->message = down ? kMessageRButtonDown : kMessageRButtonUp;
            bit = kMouseRight;
        } else {
            return false;
        }
        int x = event.button.x, y = event.button.y;
        m_presenter.WindowToLogical(&x, &y);
        m_buttons = down ? (m_buttons | bit) : (m_buttons & ~bit);
        m_pointerX = x;
        m_pointerY = y;
        out->wParam = m_buttons;
        out->lParam = PackPoint(x, y);
        return true;
    }
    default:
        return false;
    }
}

void SdlWindowSystem::PostMessage(const Message& message)
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_posted.push_back(message);
}

void SdlWindowSystem::GetPointerPos(int* x, int* y) const
{
    *x = m_pointerX;
    *y = m_pointerY;
}

void SdlWindowSystem::SetPointerPos(int x, int y)
{
    if (!m_window || IsGone())
        return;
    int wx = x, wy = y;
    m_presenter.LogicalToWindow(x, y, &wx, &wy);
    SDL_WarpMouseInWindow(m_window, wx, wy);
    // The warp's own motion event may come later (or never, on some drivers).
    m_pointerX = x;
    m_pointerY = y;
}

bool SdlWindowSystem::HasKeyboardFocus() const { return m_window && SDL_GetKeyboardFocus() == m_window; }

int SdlWindowSystem::AcquireKeyboard()
{
    if (!HasKeyboardFocus())
        return 1;
    if (!m_keyboardAcquired)
        m_keysPressedSinceRead.reset();
    m_keyboardAcquired = true;
    return 0;
}

void SdlWindowSystem::UnacquireKeyboard()
{
    m_keyboardAcquired = false;
    m_keysPressedSinceRead.reset();
}

int SdlWindowSystem::ReadKeyboard(std::uint8_t keys[256])
{
    if (!m_keyboardAcquired)
        return kKeyboardFailed;
    if (!HasKeyboardFocus()) {
        m_keyboardAcquired = false;
        return kKeyboardLost;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int scancode = 0; scancode < count; ++scancode) {
        if (!state[scancode])
            continue;
        int key = DirectInputKeyOfScancode(scancode);
        if (key != 0)
            keys[key] = 0x80;
    }
    for (int key = 0; key < 256; ++key)
        if (m_keysPressedSinceRead.test(static_cast<std::size_t>(key)))
            keys[key] = 0x80;
    m_keysPressedSinceRead.reset();
    return kKeyboardRead;
}

int SdlWindowSystem::ShowMessageBox(const std::string& textCp932, const std::string& captionCp932, int buttons)
{
    if (IsGone())
        return kAnswerNone;
    // On X11 the box is shown by a helper program that the game waits for; a stop signal ends
    // the helper, so that the game can end.
    return ShowMessageBoxInHelper(Cp932ToUtf8(textCp932), Cp932ToUtf8(captionCp932), buttons);
}

int SdlWindowSystem::SetMode(bool fullScreen, int width, int height, int bpp)
{
    if (!m_window || m_presenter.GetPath() == SdlFramePresenter::Path::kNone || width <= 0 || height <= 0 || IsGone())
        return 1;
    if (SetFullScreen(fullScreen) != 0)
        return 1;
    m_logicalWidth = width;
    m_logicalHeight = height;
    if (!fullScreen)
        SDL_SetWindowSize(m_window, width, height);
    if (m_presenter.SetLogicalSize(width, height) != 0)
        return 1;
    return m_presenter.SetFrameSize(width, height);
}

int SdlWindowSystem::PresentFrame(const void* pixels, int pitch, int width, int height)
{
    if (IsGone())
        return 1;
    const int presented = m_presenter.Present(pixels, pitch, width, height);
    if (presented == 0)
        PauseForTest("present");
    return presented;
}

} // namespace platform
