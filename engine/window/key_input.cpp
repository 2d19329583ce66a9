/*
 * Keeps two frames of key states: each update swaps the buffers and reads the device into the one
 * that has become current. Press queries look at the current buffer alone and push queries compare
 * it with the previous one, so Update has to run once a frame before keys are asked for. The
 * keyboard is taken at the first update, not at construction.
 */
#include "engine/window/key_input.h"

#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/app_manager.h"

namespace orvascoEngine {

CKeyBuffer::CKeyBuffer() { std::memset(m_buffers, 0, sizeof(m_buffers)); }

bool CKeyBuffer::IsKeyPress(int key) const { return InRange(key) && GetKeyState()[key] != 0; }

bool CKeyBuffer::IsKeyPush(int key) const { return InRange(key) && GetKeyState()[key] != 0 && Previous()[key] == 0; }

void CKeyBuffer::Reset() { std::memset(m_buffers, 0, sizeof(m_buffers)); }

CKeyInput::CKeyInput(bool background) : CKeyInput(background, platform::WindowSystem()) {}

CKeyInput::CKeyInput(bool /*background*/, platform::IWindowSystem& system) : m_system(system)
{
    Init();
}

void CKeyInput::Init()
{
    // The keyboard belongs to the window of the calling thread's application.
    if (!CAppManager::GetCurrentHWnd()) {
        CErrorLog::Instance().Out(
            "%s", SJIS("CKeyInput::CKeyInputでDirectInputの初期化SetCooperativeLevelに失敗").c_str());
        m_state = kStateNoWindow;
        return;
    }
    m_acquired = false;
    CAppManager::AddMessageHook(this);
}

CKeyInput::~CKeyInput()
{
    // Init registers the hook only when it found a window; state 8 means it was never added.
    if (m_state <= 2)
        CAppManager::RemoveMessageHook(this);
    if (m_acquired)
        m_system.UnacquireKeyboard();
}

void CKeyInput::ClearCurrent() { std::memset(Current(), 0, 256); }

bool CKeyInput::IsKeyPress(int key) const { return InRange(key) && (GetKeyState()[key] & 0x80) != 0; }

bool CKeyInput::IsKeyPush(int key) const
{
    // Bit 7 set now and clear before is a push: 0x80 after 0x00 counts, 0x80 after 0x80 is a held
    // key.
    return InRange(key) && (GetKeyState()[key] & 0x80) != 0 && (Previous()[key] & 0x80) == 0;
}

int CKeyInput::Update()
{
    if (m_state >= 3)
        return 1;
    // Swapping before the device is touched lets last frame's keys become the previous ones even
    // when the read fails.
    Swap();
    if (!m_acquired) {
        if (m_system.AcquireKeyboard() != 0) {
            ClearCurrent();
            return 1;
        }
        m_acquired = true;
    }
    int result = m_system.ReadKeyboard(Current());
    if (result == platform::kKeyboardLost) {
        if (m_system.AcquireKeyboard() != 0) {
            m_acquired = false;
            ClearCurrent();
            return -1;
        }
        // One retry only: a second failure falls through to the clearing below, and the next
        // update acquires again.
        result = m_system.ReadKeyboard(Current());
    }
    if (result == platform::kKeyboardRead)
        return 0;
    ClearCurrent();
    m_acquired = false;
    return 1;
}

} // namespace orvascoEngine
