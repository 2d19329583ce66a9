// The presentation's choice and geometry worked out without a window: which OpenGL renderer
// strings are a processor's rasteriser, and where a picture stands scaled in an output.
#include "platform/sdl_frame_presenter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SdlFramePresenter, KnowsTheProcessorsRasterisersByTheirRendererStrings)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"zink (lavapipe)", true},
        // A graphics processor whose driver names the compiler it was built with is no rasteriser.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSoftwareGlRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

TEST(SdlFramePresenter, FitsThePictureAsLargeAsItGoesWithItsAspectKeptAndCentred)
{
    struct Case {
        int outWidth, outHeight;
        ViewRect view;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}},   // 2.25 times, bars left and right
        {1280, 720, {160, 0, 960, 720}},
        {1366, 768, {171, 0, 1024, 768}},
        {1280, 1024, {0, 32, 1280, 960}},     // bars above and below
        {1280, 960, {0, 0, 1280, 960}},       // twice
        {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ViewRect view = FitPicture(640, 480, c.outWidth, c.outHeight);
        EXPECT_EQ(view.x, c.view.x) << c.outWidth << " x " << c.outHeight;
        EXPECT_EQ(view.y, c.view.y) << c.outWidth << " x " << c.outHeight;
        EXPECT_EQ(view.w, c.view.w) << c.outWidth << " x " << c.outHeight;
        EXPECT_EQ(view.h, c.view.h) << c.outWidth << " x " << c.outHeight;
    }
    const ViewRect none = FitPicture(0, 480, 1920, 1080);
    EXPECT_EQ(none.w, 0);
}

} // namespace
} // namespace platform
