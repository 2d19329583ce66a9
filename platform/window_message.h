// The window messages the engine handles, as the platform's own small message type. The
// window backend turns its events into these and delivers them to the window's hooks.
#pragma once

#include <cstdint>

namespace platform {

// An opaque window handle; the window backend decides what it points to.
struct NativeWindow;
using WindowHandle = NativeWindow*;

// Message numbers. The window backend may add its own numbers above kMessageUser.
constexpr std::uint32_t kMessageDestroy = 0x0002; // the window is going away
constexpr std::uint32_t kMessageClose = 0x0010;   // the user (or the program) asks to close
constexpr std::uint32_t kMessageQuit = 0x0012;    // the application's message loop should end
// The window system itself is gone: wParam kEndDisplayLost (the connection to the display
// ended) or kEndWindowLost (another program destroyed the window). Nothing can be shown or
// asked any more, so the application ends at once, as a confirmed close does.
constexpr std::uint32_t kMessageEndSession = 0x0016;
constexpr std::uintptr_t kEndDisplayLost = 1;
constexpr std::uintptr_t kEndWindowLost = 2;
constexpr std::uint32_t kMessageUser = 0x0400;

struct Message {
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

} // namespace platform
