/*
 * Plays the window, keyboard and display backend in memory: tests set the public fields to choose
 * its answers, and successful calls write the new state back into them. Calls that are logged are
 * logged before a refusal is decided, so refused ones count too. Messages go through one queue,
 * filled by PostMessage or Script and drained by PeekMessage. The mutex guards the log, the queue,
 * the script counts and the front request, while the public fields are used outside it.
 */
#include "platform/fake_window_system.h"

#include <cstring>

namespace platform {

FakeWindowSystem::FakeWindowSystem() = default;

// Takes the mutex, which is not recursive, so a caller must not hold it already.
void FakeWindowSystem::Note(const std::string& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
}

std::vector<std::string> FakeWindowSystem::TakeCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> calls;
    // The swap empties the log under the lock, so CountCalls also starts again from zero.
    calls.swap(m_calls);
    return calls;
}

int FakeWindowSystem::CountCalls(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    // A bare text match: "MoveWindow 1" also counts "MoveWindow 10 5", and an empty prefix counts
    // every call.
    for (const std::string& call : m_calls)
        n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

WindowHandle FakeWindowSystem::OpenWindow(const std::string& captionCp932, int width, int height, bool full)
{
    Note("OpenWindow " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(full));
    if (refuseOpen)
        return nullptr;
    caption = captionCp932;
    clientWidth = width;
    clientHeight = height;
    fullScreen = full;
    open = true;
    return Handle();
}

void FakeWindowSystem::CloseWindow()
{
    Note("CloseWindow");
    open = false;
    shown = false;
}

void FakeWindowSystem::ShowWindow(bool show)
{
    Note("ShowWindow " + std::to_string(show));
    shown = show;
}

int FakeWindowSystem::MoveWindow(int x, int y)
{
    Note("MoveWindow " + std::to_string(x) + " " + std::to_string(y));
    if (refuseMove)
        return 1;
    windowX = x;
    windowY = y;
    return 0;
}

int FakeWindowSystem::SetClientSize(int width, int height)
{
    Note("SetClientSize " + std::to_string(width) + " " + std::to_string(height));
    if (refuseClientSize)
        return 1;
    clientWidth = width;
    clientHeight = height;
    return 0;
}

int FakeWindowSystem::SetFullScreen(bool full)
{
    Note("SetFullScreen " + std::to_string(full));
    // Each flag blocks one direction only, and blocks it even when that mode is already set.
    if (full ? refuseFullScreen : refuseWindowMode)
        return 1;
    fullScreen = full;
    return 0;
}

void FakeWindowSystem::GetDesktopSize(int* width, int* height) const
{
    *width = desktopWidth;
    *height = desktopHeight;
}

void FakeWindowSystem::RaiseWindow() { Note("RaiseWindow"); }

// Leaves a flag that the next PeekMessage turns into a RaiseWindow; several requests before then
// give one raise.
void FakeWindowSystem::RequestFront()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frontRequested = true;
}

void FakeWindowSystem::ShowSystemCursor(bool show)
{
    Note("ShowSystemCursor " + std::to_string(show));
    cursorShown = show;
}

void FakeWindowSystem::SetTextInput(bool enabled)
{
    Note("SetTextInput " + std::to_string(enabled));
    textInput = enabled;
}

void FakeWindowSystem::Script(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    {
        // This lock must end before PostMessage, which takes the same mutex. The count never drops
        // when messages are taken.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_scripted[message];
    }
    PostMessage(Message{Handle(), message, wParam, lParam});
}

int FakeWindowSystem::ScriptedCount(std::uint32_t message) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_scripted.find(message);
    return it == m_scripted.end() ? 0 : it->second;
}

bool FakeWindowSystem::PeekMessage(Message* out)
{
    bool front = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        front = m_frontRequested;
        m_frontRequested = false;
    }
    // Raised after the lock is released, because RaiseWindow logs under the same mutex. It happens
    // even when the queue is empty.
    if (front)
        RaiseWindow();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    *out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void FakeWindowSystem::PostMessage(const Message& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(message);
}

void FakeWindowSystem::GetPointerPos(int* x, int* y) const
{
    *x = pointerX;
    *y = pointerY;
}

void FakeWindowSystem::SetPointerPos(int x, int y)
{
    Note("SetPointerPos " + std::to_string(x) + " " + std::to_string(y));
    pointerX = x;
    pointerY = y;
}

int FakeWindowSystem::AcquireKeyboard()
{
    if (acquireRefused || !focus)
        return 1;
    m_acquired = true;
    return 0;
}

void FakeWindowSystem::UnacquireKeyboard() { m_acquired = false; }

int FakeWindowSystem::ReadKeyboard(std::uint8_t out[256])
{
    // Fails without using up a scripted result. After a scripted kKeyboardLost, reads end here
    // until AcquireKeyboard succeeds.
    if (!m_acquired)
        return kKeyboardFailed;
    int result = kKeyboardRead;
    if (!readResults.empty()) {
        result = readResults.front();
        readResults.pop_front();
    }
    if (result == kKeyboardLost)
        m_acquired = false;
    if (result != kKeyboardRead)
        return result;
    std::memcpy(out, keys.data(), keys.size());
    return kKeyboardRead;
}

int FakeWindowSystem::ShowMessageBox(const std::string& textCp932, const std::string& captionCp932, int buttons)
{
    Note("ShowMessageBox " + std::to_string(buttons));
    // Runs with no lock held, so it may call back into this object; messageBoxAnswer is read
    // afterwards and may be changed by it.
    if (whileMessageBoxUp)
        whileMessageBoxUp();
    return messageBoxAnswer;
}

int FakeWindowSystem::SetMode(bool full, int width, int height, int bpp)
{
    Note("SetMode " + std::to_string(full) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
         std::to_string(bpp));
    if (full ? refuseFullScreen : refuseWindowMode)
        return 1;
    // Size and depth are only logged: clientWidth, clientHeight and displayFormat stay as they
    // were.
    fullScreen = full;
    return 0;
}

int FakeWindowSystem::PresentFrame(const void* pixels, int pitch, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return 1;
    // Bits round up to whole bytes: at 15 bits, (15 + 7) / 8 = 2, so 640 pixels take 1280 bytes.
    int rowBytes = width * ((displayFormat.bitsPerPixel + 7) / 8);
    if (!keepLastFrameOnly || frames.empty())
        frames.emplace_back();
    Frame& frame = frames.back();
    frame.width = width;
    frame.height = height;
    frame.bytes.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    const auto* src = static_cast<const std::uint8_t*>(pixels);
    // Drops row padding: with pitch 1536 and 1280-byte rows, row 1 is read at 1536 and stored at
    // 1280. A negative pitch steps backwards from pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.bytes.data() + static_cast<size_t>(y) * rowBytes, src + static_cast<std::ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(rowBytes));
    return 0;
}

} // namespace platform
