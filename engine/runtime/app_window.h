// The application's window as the application thread sees it. The window backend implements
// it; every call but PostMessage is made on the application thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/message_hook.h"
#include "platform/window_message.h"

namespace orvascoEngine {

// The record the application fills in GetWindowOptions and the window is created from.
struct CAppWindowOptions {
    std::string caption = "orvascoEngine"; // CP932
    std::string className = "ORVAAPPLICATION";
    std::string dialogTemplate;            // empty: a normal window
    int width = 640;                       // client area
    int height = 480;
    std::uint32_t style = 0x10CA0000;
    std::uint8_t centre = 1;
};

class IAppWindow {
public:
    virtual ~IAppWindow() = default;

    // Creates the system window. 0, or 1 on failure (the window logs why).
    virtual int Create(const CAppWindowOptions& options, platform::WindowHandle parent) = 0;
    virtual platform::WindowHandle GetHWnd() = 0;
    virtual void AddMessageHook(IMessageHook* hook) = 0;
    // Removes every entry of that hook.
    virtual void RemoveMessageHook(IMessageHook* hook) = 0;
    // Queues a message for the next pump. May be called from any thread.
    virtual int PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Dispatches a message through the hooks now; the consuming hook's result, or the
    // window's default answer.
    virtual std::intptr_t SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Queues the end of the application's message loop.
    virtual void PostQuitMessage(int exitCode) = 0;
    // Dispatches every pending message, posted or from the system, without blocking.
    virtual int PumpMessages() = 0;
    // Ends the system window. Called on the application thread as its body ends (also when
    // Create failed), since the window's system calls belong to that thread; the object
    // itself is destroyed later with the application, on whichever thread drops it.
    virtual void DestroySystemWindow() {}
};

} // namespace orvascoEngine
