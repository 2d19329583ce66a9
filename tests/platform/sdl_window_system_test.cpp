// The SDL2 backend on SDL's dummy video driver (the test environment's setting): a window
// opens, takes a mode, shows frames of its size only, and gives back posted messages in order.
#include "platform/sdl_window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

TEST(SdlWindowSystem, OpensPresentsAndQueuesOnTheDummyDriver)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlWindowSystem sdl;
    EXPECT_EQ(sdl.GetWindow(), nullptr);
    EXPECT_NE(sdl.PresentFrame(nullptr, 0, 0, 0), 0); // nothing to show into yet

    WindowHandle window = sdl.OpenWindow("VDR", 640, 480, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sdl.GetWindow(), window);
    EXPECT_EQ(sdl.OpenWindow("VDR", 640, 480, false), window); // one window only

    DisplayFormat format = sdl.GetDisplayFormat();
    EXPECT_EQ(format.bitsPerPixel, 32);
    EXPECT_EQ(format.redMask, 0xFF0000u);
    ASSERT_EQ(sdl.SetMode(false, 640, 480, 16), 0);
    std::vector<std::uint32_t> pixels(640 * 480, 0x00336699);
    EXPECT_EQ(sdl.PresentFrame(pixels.data(), 640 * 4, 640, 480), 0);
    EXPECT_NE(sdl.PresentFrame(pixels.data(), 320 * 4, 320, 240), 0); // not the mode's size
    EXPECT_NE(sdl.SetMode(false, 0, 480, 16), 0);

    // Posted messages come back first and in order, from any thread.
    sdl.PostMessage(Message{window, kMessageUser + 1, 1, 2});
    sdl.PostMessage(Message{window, kMessageUser + 2, 3, 4});
    std::vector<std::uint32_t> seen;
    Message message;
    for (int i = 0; i < 100 && sdl.PeekMessage(&message); ++i)
        if (message.message >= kMessageUser)
            seen.push_back(message.message);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kMessageUser + 1, kMessageUser + 2}));

    sdl.RequestFront();
    sdl.PeekMessage(&message);
    sdl.ShowSystemCursor(false);
    sdl.ShowSystemCursor(true);
    sdl.SetTextInput(false);
    sdl.SetTextInput(true);
    std::uint8_t keys[256];
    if (sdl.AcquireKeyboard() == 0) {
        EXPECT_EQ(sdl.ReadKeyboard(keys), kKeyboardRead);
    }

    sdl.CloseWindow();
    EXPECT_EQ(sdl.GetWindow(), nullptr);
    EXPECT_FALSE(sdl.PeekMessage(&message));
    // Open again after a close: a new window.
    ASSERT_NE(sdl.OpenWindow("VDR", 320, 240, false), nullptr);
    sdl.CloseWindow();
}

} // namespace
} // namespace platform
