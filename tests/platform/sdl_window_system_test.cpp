// The SDL2 backend on SDL's dummy video driver (the test environment's setting): a window
// opens, takes a mode, shows frames of its size only, and gives back posted messages in order.
#include "platform/sdl_window_system.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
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

// A client size of one pixel upwards is taken, window and picture alike; none is taken without
// a window or below one pixel, and without a window the pointer stays where it was.
TEST(SdlWindowSystem, SizesAndThePointerNeedAWindowAndAtLeastOnePixel)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlWindowSystem sdl;
    int x = 0, y = 0;
    sdl.GetPointerPos(&x, &y);
    const int x0 = x, y0 = y;
    sdl.SetPointerPos(5, 6);
    sdl.GetPointerPos(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_NE(sdl.SetClientSize(320, 240), 0);

    WindowHandle window = sdl.OpenWindow("VDR", 640, 480, false);
    ASSERT_NE(window, nullptr);
    struct Row {
        int width, height;
        bool taken;
    } rows[] = {{1, 1, true}, {0, 480, false}, {640, 0, false}, {-1, 480, false}, {1, 240, true}, {320, 1, true}};
    int shownWidth = 640, shownHeight = 480;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
        EXPECT_EQ(sdl.SetClientSize(r.width, r.height) == 0, r.taken);
        if (r.taken) {
            shownWidth = r.width;
            shownHeight = r.height;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(reinterpret_cast<SDL_Window*>(window), &w, &h);
        EXPECT_EQ(w, shownWidth);
        EXPECT_EQ(h, shownHeight);
    }
    sdl.CloseWindow();
}

} // namespace
} // namespace platform
