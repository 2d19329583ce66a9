// The fake window backend for tests: scripted messages, keys and pointer, answers that refuse
// modes on request, and a record of every call and every presented frame.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace platform {

class FakeWindowSystem final : public IWindowSystem, public IPresenter {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bytes; // rows packed, width x bytes per pixel each
    };

    FakeWindowSystem();

    WindowHandle OpenWindow(const std::string& captionCp932, int clientWidth, int clientHeight,
                            bool fullScreen) override;
    void CloseWindow() override;
    WindowHandle GetWindow() const override { return open ? Handle() : nullptr; }
    void ShowWindow(bool show) override;
    int MoveWindow(int x, int y) override;
    int SetClientSize(int width, int height) override;
    int SetFullScreen(bool fullScreen) override;
    void GetDesktopSize(int* width, int* height) const override;
    void RaiseWindow() override;
    void RequestFront() override;
    void ShowSystemCursor(bool show) override;
    void SetTextInput(bool enabled) override;
    bool PeekMessage(Message* out) override;
    void PostMessage(const Message& message) override;
    void GetPointerPos(int* x, int* y) const override;
    void SetPointerPos(int x, int y) override;
    bool HasKeyboardFocus() const override { return focus; }
    int AcquireKeyboard() override;
    void UnacquireKeyboard() override;
    int ReadKeyboard(std::uint8_t keys[256]) override;
    int ShowMessageBox(const std::string& textCp932, const std::string& captionCp932, int buttons) override;

    DisplayFormat GetDisplayFormat() const override { return displayFormat; }
    int SetMode(bool fullScreen, int width, int height, int bpp) override;
    int PresentFrame(const void* pixels, int pitch, int width, int height) override;

    // The handle the fake hands out for its window.
    WindowHandle Handle() const { return reinterpret_cast<WindowHandle>(const_cast<FakeWindowSystem*>(this)); }
    // Queues a message as if the window had sent it.
    void Script(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Every call in order, e.g. "ShowSystemCursor 0", "SetMode 1 640 480 16".
    std::vector<std::string> TakeCalls();
    // Calls whose text starts with prefix.
    int CountCalls(const std::string& prefix) const;
    // How many messages of that kind Script has queued.
    int ScriptedCount(std::uint32_t message) const;

    // Scripted state.
    bool refuseOpen = false;
    bool refuseFullScreen = false;
    bool refuseWindowMode = false;
    bool refuseMove = false;       // MoveWindow answers 1 and leaves the window where it was
    bool refuseClientSize = false; // SetClientSize answers 1 and keeps the size
    bool focus = true;
    bool acquireRefused = false;
    std::deque<int> readResults; // results of the next reads (kKeyboardRead when empty)
    std::array<std::uint8_t, 256> keys{};
    int pointerX = 0;
    int pointerY = 0;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    int messageBoxAnswer = kAnswerOk;
    // Called while the box is up, before it answers (e.g. a signal that comes meanwhile).
    std::function<void()> whileMessageBoxUp;
    DisplayFormat displayFormat;
    // Set, a present overwrites the last recorded frame in place (a long run keeps one buffer).
    bool keepLastFrameOnly = false;

    // Recorded state.
    std::vector<Frame> frames;
    std::string caption; // CP932, as given
    bool open = false;
    bool shown = false;
    bool fullScreen = false;
    bool cursorShown = true;
    bool textInput = true;
    int clientWidth = 0;
    int clientHeight = 0;
    int windowX = 0;
    int windowY = 0;

private:
    void Note(const std::string& call);

    bool m_acquired = false;
    bool m_frontRequested = false;
    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    std::vector<std::string> m_calls;
    std::map<std::uint32_t, int> m_scripted;
};

} // namespace platform
