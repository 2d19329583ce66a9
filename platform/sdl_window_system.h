// The SDL2 backend of the window and presentation services. Every SDL video call is made on
// the thread that opens the window (the application thread).
#pragma once

#include <atomic>
#include <bitset>
#include <deque>
#include <mutex>

#include "platform/sdl_frame_presenter.h"
#include "platform/window_system.h"

struct SDL_Window;

namespace platform {

// The DirectInput key code of an SDL scancode; 0 for a key without one.
int DirectInputKeyOfScancode(int scancode);

class SdlWindowSystem final : public IWindowSystem, public IPresenter {
public:
    SdlWindowSystem() = default;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;
    ~SdlWindowSystem() override;

    WindowHandle OpenWindow(const std::string& captionCp932, int clientWidth, int clientHeight,
                            bool fullScreen) override;
    std::string OpenFailure() const override { return m_openFailure; }
    void CloseWindow() override;
    WindowHandle GetWindow() const override;
    void ShowWindow(bool show) override;
    int MoveWindow(int x, int y) override;
    int SetClientSize(int width, int height) override;
    int SetFullScreen(bool fullScreen) override;
    void GetDesktopSize(int* width, int* height) const override;
    void RaiseWindow() override;
    void RequestFront() override { m_frontRequested = true; }
    void ShowSystemCursor(bool show) override;
    void SetTextInput(bool enabled) override;
    bool PeekMessage(Message* out) override;
    void PostMessage(const Message& message) override;
    void GetPointerPos(int* x, int* y) const override;
    void SetPointerPos(int x, int y) override;
    bool HasKeyboardFocus() const override;
    int AcquireKeyboard() override;
    void UnacquireKeyboard() override;
    int ReadKeyboard(std::uint8_t keys[256]) override;
    int ShowMessageBox(const std::string& textCp932, const std::string& captionCp932, int buttons) override;

    DisplayFormat GetDisplayFormat() const override { return DisplayFormat{}; }
    int SetMode(bool fullScreen, int width, int height, int bpp) override;
    int PresentFrame(const void* pixels, int pitch, int width, int height) override;
    // How the frames reach the window (chosen when it opens).
    SdlFramePresenter::Path GetPresentPath() const { return m_presenter.GetPath(); }

private:
    static constexpr int kPointerUnknown = -32768;

    bool Translate(const void* event, Message* out);
    // The display's connection ended or another program destroyed the window: nothing more
    // is shown, and the X resources are left to the process's end.
    bool IsGone() const;

    SDL_Window* m_window = nullptr;
    SdlFramePresenter m_presenter;
    int m_logicalWidth = 0;
    int m_logicalHeight = 0;
    // The pointer as the window's own mouse events last placed it (logical coordinates), and
    // the buttons those events held; far outside until the first event.
    int m_pointerX = kPointerUnknown;
    int m_pointerY = kPointerUnknown;
    std::uintptr_t m_buttons = 0;
    bool m_keyboardAcquired = false;
    // Keys (DirectInput codes) whose press came since the last read.
    std::bitset<256> m_keysPressedSinceRead;
    bool m_videoStarted = false;
    std::string m_openFailure;
    // On X11: the window's id, watched for its loss; whether that loss was reported.
    unsigned long m_x11Window = 0;
    bool m_goneReported = false;
    std::atomic<bool> m_frontRequested{false};
    std::mutex m_postedMutex;
    std::deque<Message> m_posted;
};

} // namespace platform
