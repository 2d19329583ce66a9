// A window-message hook. Hooks of a window are called in the order they were added; the
// first result other than 0 consumes the message and becomes the window's answer.
#pragma once

#include <cstdint>

#include "platform/window_message.h"

namespace orvascoEngine {

class IMessageHook {
public:
    virtual int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) = 0;
    virtual ~IMessageHook() = default;
};

} // namespace orvascoEngine
