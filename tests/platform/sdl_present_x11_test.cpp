// The game's presentation on a real X server (Xvfb, whose OpenGL is the processor's rasteriser):
// the path it chooses there, the picture the server then holds in the window and in full
// screen scaled between black bars, and the pointer's window positions brought back into the
// game's picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_window_system.h"
#include "tests/platform/await.h"
#include "tests/platform/xvfb_session.h"

namespace platform {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// Every pixel differs from its neighbours, so one taken from the wrong place shows.
std::vector<std::uint32_t> Noise()
{
    std::vector<std::uint32_t> pixels(640 * 480);
    std::uint32_t x = 0x2545F491u;
    for (std::uint32_t& p : pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = x & 0xFFFFFF;
    }
    return pixels;
}

// The pixels of the window's image on the server that are not what the picture puts there:
// the picture's pixel under the centre of each window pixel (or, where nearOk, one next to it,
// which a rasteriser may take for a centre on the edge), black around it. -1 when unreadable.
int WrongPixels(SDL_Window* window, const std::vector<std::uint32_t>& picture, bool nearOk)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    Display* display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return -1;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const ViewRect view = FitPicture(640, 480, attributes.width, attributes.height);
    int wrong = 0;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const std::uint32_t got = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            if (x < view.x || x >= view.x + view.w || y < view.y || y >= view.y + view.h) {
                wrong += got != 0 ? 1 : 0;
                continue;
            }
            const int cx = static_cast<int>((2LL * (x - view.x) + 1) * 640 / (2LL * view.w));
            const int cy = static_cast<int>((2LL * (y - view.y) + 1) * 480 / (2LL * view.h));
            bool right = false;
            for (int dy = nearOk ? -1 : 0; dy <= (nearOk ? 1 : 0) && !right; ++dy)
                for (int dx = nearOk ? -1 : 0; dx <= (nearOk ? 1 : 0) && !right; ++dx) {
                    const int sx = cx + dx, sy = cy + dy;
                    right = sx >= 0 && sy >= 0 && sx < 640 && sy < 480 && got == picture[static_cast<size_t>(sy) * 640 + sx];
                }
            wrong += right ? 0 : 1;
        }
    XDestroyImage(image);
    return wrong;
}

// Presents the picture until the server shows it whole (until the window is mapped, and in full
// screen covers the display, the server may drop what is put into it; a picture presented again
// unchanged is sent whole): 0, or -1 when a present failed. A picture that never shows leaves
// the test to its time limit.
int PresentUntilShown(SdlWindowSystem& sdl, SDL_Window* window, const std::vector<std::uint32_t>& picture,
                      bool nearOk = false)
{
    int result = 0;
    vdr_test::AwaitObserved(
        "the picture whole in the window on the X server",
        [&] {
            Message message;
            while (sdl.PeekMessage(&message)) {
            }
            if (sdl.PresentFrame(picture.data(), 640 * 4, 640, 480) != 0) {
                result = -1;
                return true;
            }
            return WrongPixels(window, picture, nearOk) == 0;
        },
        std::chrono::milliseconds(20));
    return result;
}

// The server and SDL's video on it for one test. SDL's X11 driver started again in one
// process now and then fails a start without trying the server: the next start succeeds.
class PresentOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_server.Start(kScreenWidth, kScreenHeight, &error)) << error;
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt)
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(started) << SDL_GetError();
        m_videoStarted = true;
    }
    void TearDown() override
    {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (m_videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    testing_x11::XvfbSession m_server;
    bool m_videoStarted = false;
};

struct PresentCase {
    const char* renderDriver;  // SDL_RENDER_DRIVER, or none
    bool fullScreen;
    SdlFramePresenter::Path path;
};

std::string Describe(const PresentCase& c)
{
    return std::string(c.renderDriver ? c.renderDriver : "chosen") + (c.fullScreen ? ", full screen" : ", window");
}

// The game's window opened on the case's render driver, shown in the case's mode, its present
// path checked; null when it could not be opened or put in that mode.
WindowHandle OpenShown(SdlWindowSystem& sdl, const PresentCase& c)
{
    if (c.renderDriver)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.renderDriver);
    else
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    WindowHandle handle = sdl.OpenWindow("VDR", 640, 480, false);
    if (!handle)
        return nullptr;
    EXPECT_EQ(sdl.GetPresentPath(), c.path);
    sdl.ShowWindow(true);
    return sdl.SetMode(c.fullScreen, 640, 480, 32) == 0 ? handle : nullptr;
}

TEST_F(PresentOnX11, TheChosenPathShowsThePictureInAWindowAndScaledInFullScreen)
{
    const std::vector<std::uint32_t> picture = Noise();
    const PresentCase cases[] = {
        // The processor's OpenGL: the window's own image.
        {nullptr, false, SdlFramePresenter::Path::kWindowSurface},
        {nullptr, true, SdlFramePresenter::Path::kWindowSurface},
        // A render driver the user names is kept.
        {"opengl", false, SdlFramePresenter::Path::kRenderer},
        {"opengl", true, SdlFramePresenter::Path::kRenderer},
    };
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        SdlWindowSystem sdl;
        WindowHandle handle = OpenShown(sdl, c);
        ASSERT_NE(handle, nullptr);
        // Until the window is mapped (and, in full screen, covers the display) the server may
        // drop what is put into it: the picture is sent again each time it is looked at.
        const bool exact = c.path == SdlFramePresenter::Path::kWindowSurface || !c.fullScreen;
        ASSERT_EQ(PresentUntilShown(sdl, reinterpret_cast<SDL_Window*>(handle), picture, !exact), 0);
        int width = 0, height = 0;
        SDL_GetWindowSize(reinterpret_cast<SDL_Window*>(handle), &width, &height);
        EXPECT_EQ(width, c.fullScreen ? kScreenWidth : 640);
        EXPECT_EQ(height, c.fullScreen ? kScreenHeight : 480);
        sdl.CloseWindow();
    }
}

// After a whole picture, one that differs from it in a band of rows, then in its last row
// alone: only the changed rows are sent again, and the server holds each new picture whole, in
// the window and scaled.
TEST_F(PresentOnX11, APictureChangedInABandShowsWhole)
{
    const std::vector<std::uint32_t> first = Noise();
    std::vector<std::uint32_t> band = first;
    using Picture = const std::vector<std::uint32_t>*;
    for (int y = 200; y < 262; ++y)
        for (int x = 100; x < 140; ++x)
            band[static_cast<size_t>(y) * 640 + x] ^= 0xFFFFFF;
    std::vector<std::uint32_t> lastRow = band;
    for (int x = 0; x < 640; ++x)
        lastRow[static_cast<size_t>(479) * 640 + x] ^= 0x808080;
    for (bool fullScreen : {false, true}) {
        const PresentCase c{nullptr, fullScreen, SdlFramePresenter::Path::kWindowSurface};
        SCOPED_TRACE(Describe(c));
        SdlWindowSystem sdl;
        WindowHandle handle = OpenShown(sdl, c);
        ASSERT_NE(handle, nullptr);
        auto* window = reinterpret_cast<SDL_Window*>(handle);
        // Until the window is mapped the server may drop what is put into it.
        ASSERT_EQ(PresentUntilShown(sdl, window, first), 0) << "whole";
        // Presented once each, on the picture the window shows.
        for (Picture picture : {Picture{&band}, Picture{&lastRow}}) {
            Message message;
            while (sdl.PeekMessage(&message)) {
            }
            ASSERT_EQ(sdl.PresentFrame(picture->data(), 640 * 4, 640, 480), 0);
            EXPECT_EQ(WrongPixels(window, *picture, false), 0) << (picture == &band ? "band" : "last row");
        }
        sdl.CloseWindow();
    }
}

// The window's picture as the server holds it, a pixel a value (0xRRGGBB); empty when unreadable.
std::vector<std::uint32_t> ServerPixels(SDL_Window* window, int* width, int* height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return {};
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    *width = attributes.width;
    *height = attributes.height;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height));
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// Paints a rectangle of the window on the server behind the presenter's back: what stays of it
// was not sent again.
void PaintOnServer(SDL_Window* window, int x, int y, int width, int height, std::uint32_t colour)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
    XSetForeground(display, gc, colour);
    XFillRectangle(display, info.info.x11.window, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display, gc);
    XSync(display, False);
}

// How many pixels of the rectangle the server shows in the colour.
int PixelsOfColour(const std::vector<std::uint32_t>& server, int serverWidth, int x, int y, int width, int height,
                   std::uint32_t colour)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            count += server[static_cast<size_t>(row) * static_cast<size_t>(serverWidth) + static_cast<size_t>(column)] == colour;
    return count;
}

// Once the picture stands, a changed band is all that is sent: paint put on the server over rows
// that did not change (and over a bar in full screen) stays. When the server has exposed the
// window, the next present sends the picture whole, bars included, though it changed in one row.
TEST_F(PresentOnX11, OnlyChangedRowsAreSentUntilTheWindowIsExposed)
{
    const std::vector<std::uint32_t> first = Noise();
    std::vector<std::uint32_t> band = first;
    for (int y = 200; y < 262; ++y)
        for (int x = 0; x < 640; ++x)
            band[static_cast<size_t>(y) * 640 + x] ^= 0x00FF00;
    std::vector<std::uint32_t> lastRow = band;
    for (int x = 0; x < 640; ++x)
        lastRow[static_cast<size_t>(479) * 640 + x] ^= 0x808080;
    constexpr std::uint32_t kPaint = 0xFF00FF;
    for (bool fullScreen : {false, true}) {
        const PresentCase c{nullptr, fullScreen, SdlFramePresenter::Path::kWindowSurface};
        SCOPED_TRACE(Describe(c));
        SdlWindowSystem sdl;
        WindowHandle handle = OpenShown(sdl, c);
        ASSERT_NE(handle, nullptr);
        auto* window = reinterpret_cast<SDL_Window*>(handle);
        ASSERT_EQ(PresentUntilShown(sdl, window, first), 0);
        // Window rows of picture rows 40-49 and 400-409 (full screen on 1280 x 720: 1.5 rows a
        // row, the picture from x 160), and the left bar.
        const ViewRect view = fullScreen ? FitPicture(640, 480, kScreenWidth, kScreenHeight) : ViewRect{0, 0, 640, 480};
        const int top = view.y + 40 * view.h / 480, bottom = view.y + 400 * view.h / 480, rows = 10 * view.h / 480;
        PaintOnServer(window, view.x, top, view.w, rows, kPaint);
        PaintOnServer(window, view.x, bottom, view.w, rows, kPaint);
        if (fullScreen)
            PaintOnServer(window, 0, 0, view.x, kScreenHeight, kPaint);
        ASSERT_EQ(sdl.PresentFrame(band.data(), 640 * 4, 640, 480), 0);
        int width = 0, height = 0;
        std::vector<std::uint32_t> server = ServerPixels(window, &width, &height);
        ASSERT_FALSE(server.empty());
        const int painted = view.w * rows;
        EXPECT_EQ(PixelsOfColour(server, width, view.x, top, view.w, rows, kPaint), painted) << "rows above the band";
        EXPECT_EQ(PixelsOfColour(server, width, view.x, bottom, view.w, rows, kPaint), painted) << "rows below the band";
        if (fullScreen) {
            EXPECT_EQ(PixelsOfColour(server, width, 0, 0, view.x, kScreenHeight, kPaint), view.x * kScreenHeight) << "bar";
        }
        // The band itself reached the server.
        const int bandTop = view.y + (200 * view.h + 479) / 480, bandRows = 62 * view.h / 480 - 1;
        for (int y = bandTop; y < bandTop + bandRows; ++y) {
            const int row = static_cast<int>((2LL * (y - view.y) + 1) * 480 / (2LL * view.h));
            for (int x = view.x; x < view.x + view.w; ++x) {
                const int column = static_cast<int>((2LL * (x - view.x) + 1) * 640 / (2LL * view.w));
                ASSERT_EQ(server[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)],
                          band[static_cast<size_t>(row) * 640 + static_cast<size_t>(column)])
                    << "window pixel " << x << ", " << y;
            }
        }
        // The server exposes the window (its picture may be lost): the next present is whole.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        XClearArea(info.info.x11.display, info.info.x11.window, 0, 0, 0, 0, True);
        XSync(info.info.x11.display, False);
        PaintOnServer(window, view.x, top, view.w, rows, kPaint);
        if (fullScreen)
            PaintOnServer(window, 0, 0, view.x, kScreenHeight, kPaint);
        bool exposed = false;
        vdr_test::AwaitObserved(
            "the server's expose of the window",
            [&] {
                Message message;
                while (sdl.PeekMessage(&message))
                    exposed = exposed || message.message == kMessagePaint;
                return exposed;
            },
            std::chrono::milliseconds(10));
        ASSERT_EQ(sdl.PresentFrame(lastRow.data(), 640 * 4, 640, 480), 0);
        EXPECT_EQ(WrongPixels(window, lastRow, false), 0);
        sdl.CloseWindow();
    }
}

// The window's own image is what a present compares the picture with: a row of it that no longer
// holds the picture (the image made anew where the old one was, behind the presenter's back) is
// written and sent again with the rows that changed, though the picture's row did not change.
TEST_F(PresentOnX11, AWindowImageRowThatLostThePictureIsWrittenAgain)
{
    const std::vector<std::uint32_t> first = Noise();
    std::vector<std::uint32_t> band = first;
    for (int y = 200; y < 262; ++y)
        for (int x = 0; x < 640; ++x)
            band[static_cast<size_t>(y) * 640 + x] ^= 0x00FF00;
    SdlWindowSystem sdl;
    WindowHandle handle = OpenShown(sdl, PresentCase{nullptr, false, SdlFramePresenter::Path::kWindowSurface});
    ASSERT_NE(handle, nullptr);
    auto* window = reinterpret_cast<SDL_Window*>(handle);
    ASSERT_EQ(PresentUntilShown(sdl, window, first), 0);
    SDL_Surface* image = SDL_GetWindowSurface(window);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->format->format, SDL_PIXELFORMAT_XRGB8888);
    // Rows 300-309 of the image lose the picture; the server still shows them.
    for (int y = 300; y < 310; ++y)
        std::memset(static_cast<std::uint8_t*>(image->pixels) + static_cast<ptrdiff_t>(y) * image->pitch, 0, 640 * 4);
    ASSERT_EQ(sdl.PresentFrame(band.data(), 640 * 4, 640, 480), 0);
    int wrongInImage = 0;
    for (int y = 0; y < 480; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(image->pixels) +
                                                                 static_cast<ptrdiff_t>(y) * image->pitch);
        for (int x = 0; x < 640; ++x)
            wrongInImage += (row[x] & 0xFFFFFF) != band[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
    }
    EXPECT_EQ(wrongInImage, 0);
    EXPECT_EQ(WrongPixels(window, band, false), 0);
    sdl.CloseWindow();
}

// Pointer events pushed at window positions come out in the picture's: in full screen on
// 1280 x 720 the picture is 960 x 720 from x 160, 1.5 window pixels a picture pixel.
TEST_F(PresentOnX11, PointerPositionsComeInThePicturesCoordinates)
{
    const std::vector<std::uint32_t> picture = Noise();
    for (const PresentCase& c : {PresentCase{nullptr, true, SdlFramePresenter::Path::kWindowSurface},
                                 PresentCase{nullptr, false, SdlFramePresenter::Path::kWindowSurface},
                                 PresentCase{"opengl", true, SdlFramePresenter::Path::kRenderer}}) {
        SCOPED_TRACE(Describe(c));
        SdlWindowSystem sdl;
        WindowHandle handle = OpenShown(sdl, c);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(sdl.PresentFrame(picture.data(), 640 * 4, 640, 480), 0);
        Message message;
        while (sdl.PeekMessage(&message)) {
        }
        const std::uint32_t windowId = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(handle));
        // Picture pixel (100, 200) at its centre: window (160 + 100.5 * 1.5, 200.5 * 1.5) in
        // full screen, the pixel itself in the window.
        const int windowX = c.fullScreen ? 310 : 100, windowY = c.fullScreen ? 300 : 200;
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.x = windowX;
        event.motion.y = windowY;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        event = SDL_Event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.x = windowX;
        event.button.y = windowY;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<Message> pointer;
        while (sdl.PeekMessage(&message))
            if (message.message == kMessageMouseMove || message.message == kMessageLButtonDown)
                pointer.push_back(message);
        ASSERT_EQ(pointer.size(), 2u);
        for (const Message& m : pointer)
            EXPECT_EQ(m.lParam, PackPoint(100, 200)) << "message " << m.message;
        int x = 0, y = 0;
        sdl.GetPointerPos(&x, &y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 200);
        sdl.CloseWindow();
    }
}

} // namespace
} // namespace platform
