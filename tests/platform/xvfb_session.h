// A private X server for the tests that need a real window: Xvfb on a display number it picks
// itself, and screenshots of its root window read from xwd's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_x11 {

class XvfbSession {
public:
    XvfbSession() = default;
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;
    // Stops the server when it runs.
    ~XvfbSession();

    // Starts Xvfb with one screen of width x height x 24; true once it accepts connections.
    bool Start(int width, int height, std::string* error);
    void Stop();
    // Stops the server and keeps its display number from the next server started on this
    // machine (another test's, which would take the lowest free number), by holding the
    // display's sockets until this session ends: a program that connects to the display
    // afterwards is refused. False when another server took the number first.
    bool StopAndHoldDisplay();
    // ":N"
    const std::string& Display() const { return m_display; }
    // The server's process id while it runs (to read its CPU time), else -1.
    int Pid() const { return m_pid; }

private:
    bool StartOnce(int width, int height, std::string* error);

    int m_pid = -1;
    std::string m_display;
    // The sockets StopAndHoldDisplay bound, closed with the session (the file one removed).
    std::vector<int> m_heldSockets;
    std::string m_heldPath;
    // The last start's server ran but ended or stayed silent before it named its display.
    bool m_startedButSilent = false;
};

// A screenshot: 0x00RRGGBB pixels, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Runs xwd on the root window of display and decodes its 24/32-bit ZPixmap output.
bool TakeScreenshot(const std::string& display, Screenshot* out, std::string* error);

// Decodes an xwd file image (exposed for its own test); false for anything it cannot read.
bool DecodeXwd(const std::vector<std::uint8_t>& file, Screenshot* out, std::string* error);

} // namespace testing_x11
