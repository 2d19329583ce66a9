// The keyboard: two 256-byte key-state buffers indexed by DirectInput key code and swapped
// every frame, so that a key can be asked whether it is down (pressed) or went down in this
// frame (pushed).
#pragma once

#include <cstdint>

#include "engine/runtime/message_hook.h"
#include "platform/window_system.h"

namespace orvascoEngine {

class CKeyBuffer {
public:
    CKeyBuffer();
    // Reads the device into the current buffer.
    virtual int Update() = 0;
    // Down in the current buffer; a code outside 0-255 is never down.
    virtual bool IsKeyPress(int key) const;
    // Down in the current buffer and up in the previous one.
    virtual bool IsKeyPush(int key) const;
    virtual const std::uint8_t* GetKeyState() const { return m_buffers[m_current]; }
    virtual ~CKeyBuffer() = default;
    // Clears both buffers.
    virtual void Reset();

protected:
    std::uint8_t* Current() { return m_buffers[m_current]; }
    const std::uint8_t* Previous() const { return m_buffers[m_current ^ 1]; }
    void Swap() { m_current ^= 1; }
    static bool InRange(int key) { return key >= 0 && key < 256; }

private:
    int m_current = 0;
    std::uint8_t m_buffers[2][256];
};

// The keyboard of the application window, read once per frame. A key is down when bit 7 of
// its byte is set.
class CKeyInput : public CKeyBuffer, public IMessageHook {
public:
    // States: 0 ready; 8 the keyboard could not be bound to the calling thread's window.
    static constexpr int kStateReady = 0;
    static constexpr int kStateNoWindow = 8;

    // background: read also while the window has no focus (the game asks for foreground; the
    // platform never reports keys to a window without focus, so both read alike).
    explicit CKeyInput(bool background);
    explicit CKeyInput(bool background, platform::IWindowSystem& system);
    ~CKeyInput() override;

    // 0 read; 1 no device or the read failed (all keys up); -1 the keyboard was lost and could
    // not be taken again (all keys up).
    int Update() override;
    bool IsKeyPress(int key) const override;
    bool IsKeyPush(int key) const override;

    int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) override
    {
        return 0;
    }

    int GetDeviceState() const { return m_state; }
    bool IsAcquired() const { return m_acquired; }

private:
    void Init();
    void ClearCurrent();

    platform::IWindowSystem& m_system;
    int m_state = kStateReady;
    bool m_acquired = false;
};

} // namespace orvascoEngine
