// The window service and the presentation service: one window with its events, cursor,
// pointer, keyboard state and message box, and the showing of finished frames in it. Two
// backends implement both: SDL2 (sdl_window_system.h) and a fake for tests
// (fake_window_system.h). The engine reaches the installed one through WindowSystem() and
// Presenter(); every call except PostMessage and RequestFront belongs to the thread that
// opened the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_message.h"

namespace platform {

// Further message numbers the backends deliver (the numbering the engine's hooks switch on).
constexpr std::uint32_t kMessageSize = 0x0005;        // wParam: kSizeRestored, kSizeMinimized...
constexpr std::uint32_t kMessagePaint = 0x000F;
constexpr std::uint32_t kMessageActivateApp = 0x001C; // wParam: 1 activated, 0 deactivated
constexpr std::uint32_t kMessageNcDestroy = 0x0082;
constexpr std::uint32_t kMessageMouseMove = 0x0200;   // wParam: button bits; lParam: position
constexpr std::uint32_t kMessageLButtonDown = 0x0201;
constexpr std::uint32_t kMessageLButtonUp = 0x0202;
constexpr std::uint32_t kMessageRButtonDown = 0x0204;
constexpr std::uint32_t kMessageRButtonUp = 0x0205;
// The pointer left the client area; no message follows it until it comes back (a move).
constexpr std::uint32_t kMessageMouseLeave = 0x02A3;
constexpr std::uint32_t kMessagePaletteChanged = 0x0311;

constexpr std::uintptr_t kSizeRestored = 0;
constexpr std::uintptr_t kSizeMinimized = 1;
constexpr std::uintptr_t kSizeMaximized = 2;

// Button bits of a mouse message's wParam.
constexpr std::uintptr_t kMouseLeft = 0x0001;
constexpr std::uintptr_t kMouseRight = 0x0002;

// A pointer position packed into a message's lParam: x in the low 16 bits, y in the next 16.
constexpr std::intptr_t PackPoint(int x, int y)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                                      ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16));
}

// Message box buttons and answers; kAnswerNone: no box could be shown (no message system), so
// the player answered nothing.
constexpr int kMessageBoxOk = 0;
constexpr int kMessageBoxOkCancel = 1;
constexpr int kAnswerNone = 0;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;

// Results of ReadKeyboard.
constexpr int kKeyboardRead = 0;
constexpr int kKeyboardLost = 1;   // the window lost the keyboard since it was acquired
constexpr int kKeyboardFailed = 2;

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // Opens the one window, not resizable, with a client area of the given size (the logical
    // size in full screen). The caption is CP932. Returns the window or null on failure.
    virtual WindowHandle OpenWindow(const std::string& captionCp932, int clientWidth, int clientHeight,
                                    bool fullScreen) = 0;
    // Why the last OpenWindow returned null, in words for the player's log; empty when it did not.
    virtual std::string OpenFailure() const { return {}; }
    // Destroys the window (when the application thread ends).
    virtual void CloseWindow() = 0;
    virtual WindowHandle GetWindow() const = 0;

    virtual void ShowWindow(bool show) = 0;
    // Places the window's top-left corner on the desktop; 0 done, 1 refused.
    virtual int MoveWindow(int x, int y) = 0;
    // Sets the client (and logical) size; 0 done, 1 refused.
    virtual int SetClientSize(int width, int height) = 0;
    // Desktop full screen or a window; 0 done, 1 refused.
    virtual int SetFullScreen(bool fullScreen) = 0;
    virtual void GetDesktopSize(int* width, int* height) const = 0;
    // Brings the window to the front.
    virtual void RaiseWindow() = 0;
    // Any thread: asks for RaiseWindow at the next message poll of the window's thread.
    virtual void RequestFront() = 0;

    // Shows or hides the pointer's own picture while it is over the window.
    virtual void ShowSystemCursor(bool show) = 0;
    // The input method switch: text input on (window) or off (full screen).
    virtual void SetTextInput(bool enabled) = 0;

    // Takes the next message without waiting; false when none is pending.
    virtual bool PeekMessage(Message* out) = 0;
    // Any thread: queues a message for PeekMessage.
    virtual void PostMessage(const Message& message) = 0;

    // The pointer in the client's logical coordinates (outside the client area in a window it
    // may be negative or past the size).
    virtual void GetPointerPos(int* x, int* y) const = 0;
    virtual void SetPointerPos(int x, int y) = 0;

    // Keyboard: acquire succeeds only while the window has the keyboard focus; a read fills 256
    // bytes indexed by DirectInput key code, 0x80 for a key that is down.
    virtual bool HasKeyboardFocus() const = 0;
    virtual int AcquireKeyboard() = 0;
    virtual void UnacquireKeyboard() = 0;
    virtual int ReadKeyboard(std::uint8_t keys[256]) = 0;

    // A modal message box (CP932 texts); returns kAnswerOk or kAnswerCancel, or kAnswerNone when
    // the box cannot be shown.
    virtual int ShowMessageBox(const std::string& textCp932, const std::string& captionCp932, int buttons) = 0;
};

// The pixel layout of presented frames: depth and channel masks.
struct DisplayFormat {
    int bitsPerPixel = 32;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;
};

class IPresenter {
public:
    virtual ~IPresenter() = default;
    virtual DisplayFormat GetDisplayFormat() const = 0;
    // Prepares frames of width x height shown in a window or full screen (bpp is what the
    // program asks for full screen; the backend may present in its own depth). 0 done, 1 refused.
    virtual int SetMode(bool fullScreen, int width, int height, int bpp) = 0;
    // Shows one frame of the display format; rows are pitch bytes apart. 0 shown, 1 failed.
    virtual int PresentFrame(const void* pixels, int pitch, int width, int height) = 0;
};

// The installed backend; the SDL2 backend unless a test installed another.
IWindowSystem& WindowSystem();
IPresenter& Presenter();
// Installs a backend (both services); null for either restores the SDL2 backend for both.
void InstallWindowBackend(IWindowSystem* windowSystem, IPresenter* presenter);

} // namespace platform
