#include "engine/draw/planes/fast_draw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/sjis_text.h"
#include "engine/draw/blend_tables.h"
#include "tests/engine/window/window_fixture.h"

namespace orvascoEngine {
namespace {

using testing_window::WindowFixture;

constexpr platform::DisplayFormat kRgb565{16, 0xF800, 0x07E0, 0x001F};

std::uint32_t Pattern(int x, int y) { return (static_cast<std::uint32_t>(x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x5A; }

std::uint16_t To565(std::uint32_t rgb)
{
    return static_cast<std::uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

class FastDrawTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        CreateWindow();
        draw.reset(CFastDraw::CreateForThread());
    }
    void TearDown() override
    {
        draw.reset();
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
        WindowFixture::TearDown();
    }
    // Writes the test pattern into every pixel of the back plane (XRGB8888).
    void DrawPattern()
    {
        CSurfaceInfo* info = draw->GetBackPlane().GetSurfaceInfo();
        ASSERT_EQ(info->type, XRGB8888);
        for (int y = 0; y < info->height; ++y)
            for (int x = 0; x < info->width; ++x) {
                std::uint32_t v = Pattern(x, y);
                std::memcpy(info->CellAt(x, y), &v, 4);
            }
    }
    static std::uint32_t Pixel32(const platform::FakeWindowSystem::Frame& frame, int x, int y)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, frame.bytes.data() + (static_cast<size_t>(y) * frame.width + x) * 4, 4);
        return v & 0xFFFFFF;
    }
    static std::uint16_t Pixel16(const platform::FakeWindowSystem::Frame& frame, int x, int y)
    {
        std::uint16_t v = 0;
        std::memcpy(&v, frame.bytes.data() + (static_cast<size_t>(y) * frame.width + x) * 2, 2);
        return v;
    }
    bool LogHas(const std::string& text) const
    {
        for (const std::string& t : sink->texts)
            if (t == text)
                return true;
        return false;
    }

    std::unique_ptr<CFastDraw> draw;
};

TEST_F(FastDrawTest, FramesAreShownOnlyOnceAModeIsSetAndNeverWhileMinimised)
{
    draw->Present(nullptr, true);
    EXPECT_TRUE(fake.frames.empty());

    ASSERT_EQ(draw->SetDisplay(false, 0, 0, 0), 0);
    EXPECT_EQ(draw->GetDisplayType(), XRGB8888);
    DrawPattern();
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    EXPECT_EQ(fake.frames[0].width, 640);
    EXPECT_EQ(fake.frames[0].height, 480);
    EXPECT_EQ(Pixel32(fake.frames[0], 639, 479), Pattern(639, 479));

    fake.Script(platform::kMessageSize, platform::kSizeMinimized);
    window->PumpMessages();
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 1u);
    fake.Script(platform::kMessageSize, platform::kSizeRestored);
    window->PumpMessages();
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 2u);
}

TEST_F(FastDrawTest, TheFrameAfterAnActivationShowsNothing)
{
    draw->SetDisplay(false, 0, 0, 0);
    fake.Script(platform::kMessageActivateApp, 1);
    window->PumpMessages();
    EXPECT_TRUE(draw->IsRestorePending());
    draw->Present(nullptr, true);
    EXPECT_TRUE(fake.frames.empty());
    EXPECT_FALSE(draw->IsRestorePending());
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 1u);
}

TEST_F(FastDrawTest, AShakeMovesThePictureAndFillsTheUncoveredStrips)
{
    draw->SetDisplay(false, 0, 0, 0);
    DrawPattern();
    const std::uint32_t fillColour = 0x123456;
    draw->GetBackPlane().SetFillColor(fillColour);
    draw->SetShake(5, -3);
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    const auto& frame = fake.frames[0];
    for (int y : {0, 1, 200, 476, 477, 479})
        for (int x : {0, 4, 5, 6, 320, 639}) {
            bool strip = x < 5 || y >= 477;
            EXPECT_EQ(Pixel32(frame, x, y), strip ? fillColour : Pattern(x - 5, y + 3)) << x << "," << y;
        }

    // A source rectangle moves by the shake and is cut to the screen; no strips are filled.
    draw->SetShake(-10, 0);
    Rect area{0, 100, 50, 110};
    draw->Present(&area, true);
    const auto& second = fake.frames.back();
    EXPECT_EQ(Pixel32(second, 0, 105), Pattern(10, 105));
    EXPECT_EQ(Pixel32(second, 39, 105), Pattern(49, 105));
    EXPECT_EQ(Pixel32(second, 2, 479), fillColour); // left from the last frame
}

TEST_F(FastDrawTest, StripsTakeTheFillColourInThePresentedLayout)
{
    fake.displayFormat = kRgb565;
    draw->SetDisplay(false, 0, 0, 0);
    ASSERT_EQ(draw->GetDisplayType(), RGB565);
    draw->GetBackPlane().SetFillColor(0xF8FC00);
    draw->SetShake(0, 2);
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    EXPECT_EQ(Pixel16(fake.frames[0], 10, 0), To565(0xF8FC00));
    EXPECT_EQ(Pixel16(fake.frames[0], 10, 1), To565(0xF8FC00));
}

TEST_F(FastDrawTest, ARefusedFullScreenFallsBackToAWindowAndBothRefusedGivesTwo)
{
    fake.refuseFullScreen = true;
    EXPECT_EQ(draw->ApplyDisplayMode(true), 0);
    EXPECT_FALSE(draw->IsFullScreen());
    EXPECT_FALSE(CWindow::GetFullScreenFlag());
    EXPECT_TRUE(LogHas(SJIS("CFastDraw::TestDisplayModeのSetDisplayModeに失敗")));
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 1u);

    fake.refuseWindowMode = true;
    EXPECT_EQ(draw->ApplyDisplayMode(true), 2);
    EXPECT_TRUE(LogHas(SJIS("CFastDraw::BeginChangeDisplay～EndChangeDisplayに失敗")));
    EXPECT_TRUE(draw->IsChanging());
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 1u); // nothing until a later change succeeds

    fake.refuseFullScreen = false;
    EXPECT_EQ(draw->ApplyDisplayMode(true), 0);
    EXPECT_TRUE(draw->IsFullScreen());
    EXPECT_TRUE(CWindow::GetFullScreenFlag());
    EXPECT_TRUE(fake.fullScreen);
    EXPECT_FALSE(window->IsCursorShown());
    draw->Present(nullptr, true);
    EXPECT_EQ(fake.frames.size(), 2u);
}

TEST_F(FastDrawTest, SetDisplayKeepsTheSizeAndAsksSixteenBitsForZero)
{
    draw->SetDisplay(false, 320, 240, 32);
    fake.TakeCalls();
    draw->SetDisplay(true, 0, 0, 0);
    auto calls = fake.TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "SetMode 1 320 240 16");
    int w = 0, h = 0;
    draw->GetDisplaySize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(window->GetOptions().width, 320);
}

TEST_F(FastDrawTest, BackPlanePixelsSurviveAModeChange)
{
    draw->SetDisplay(false, 0, 0, 0);
    DrawPattern();
    ASSERT_EQ(draw->ApplyDisplayMode(true), 0);
    CSurfaceInfo* info = draw->GetBackPlane().GetSurfaceInfo();
    ASSERT_EQ(info->type, XRGB8888);
    for (int y : {0, 17, 479})
        for (int x : {0, 333, 639}) {
            std::uint32_t v = 0;
            std::memcpy(&v, info->CellAt(x, y), 4);
            EXPECT_EQ(v & 0xFFFFFF, Pattern(x, y));
        }

    // Into a display of another layout: the picture is converted.
    fake.displayFormat = kRgb565;
    ASSERT_EQ(draw->ApplyDisplayMode(false), 0);
    info = draw->GetBackPlane().GetSurfaceInfo();
    ASSERT_EQ(info->type, RGB565);
    std::uint16_t v = 0;
    std::memcpy(&v, info->CellAt(333, 17), 2);
    EXPECT_EQ(v, To565(Pattern(333, 17)));
}

// Long headless runs keep one frame buffer: every present lands in it, the newest picture wins.
TEST_F(FastDrawTest, AFakeKeepingOnlyTheLastFrameOverwritesItInPlace)
{
    fake.keepLastFrameOnly = true;
    draw->SetDisplay(false, 0, 0, 0);
    DrawPattern();
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    const std::uint8_t* buffer = fake.frames[0].bytes.data();
    EXPECT_EQ(Pixel32(fake.frames[0], 300, 200), Pattern(300, 200));

    draw->SetBrightness(0);
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    EXPECT_EQ(fake.frames[0].bytes.data(), buffer);
    EXPECT_EQ(Pixel32(fake.frames[0], 300, 200), 0u);
}

TEST_F(FastDrawTest, HooksRunInOrderAndBrightnessFadesTheBackPlane)
{
    draw->SetDisplay(false, 0, 0, 0);
    DrawPattern();
    std::vector<std::string> log;
    struct Hook : ICallbackHook<IPlaneSurface*> {
        std::vector<std::string>* log;
        std::string name;
        IPlaneSurface* expected;
        void OnSecond(IPlaneSurface* plane) override
        {
            log->push_back(name);
            EXPECT_EQ(plane, expected);
        }
    };
    Hook frame, post, disabled;
    frame.log = post.log = disabled.log = &log;
    frame.name = "frame";
    post.name = "post";
    disabled.name = "disabled";
    frame.expected = post.expected = disabled.expected = &draw->GetBackPlane();
    disabled.SetEnabled(false);
    draw->PostHooks().Add(&post);
    draw->FrameHooks().Add(&disabled);
    draw->FrameHooks().Add(&frame);
    draw->Present(nullptr, true);
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "post"}));
    draw->Present(nullptr, false);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(Pixel32(fake.frames.back(), 300, 200), Pattern(300, 200));

    draw->SetBrightness(0);
    draw->Present(nullptr, true);
    EXPECT_EQ(Pixel32(fake.frames.back(), 300, 200), 0u);
}

TEST_F(FastDrawTest, OnAnEightBitDisplayEveryFramePassesThroughTheConversionPlane)
{
    fake.displayFormat = platform::DisplayFormat{8, 0, 0, 0};
    ASSERT_EQ(draw->SetDisplay(false, 0, 0, 0), 0);
    ASSERT_EQ(draw->GetDisplayType(), Palette8);
    CSurfaceInfo* back = draw->GetBackPlane().GetSurfaceInfo();
    ASSERT_EQ(back->type, RGB555);
    EXPECT_TRUE(draw->GetBackPlane().IsDib());
    ASSERT_EQ(draw->GetConversionPlane().GetSurfaceInfo()->type, Palette8);

    // Two palette entries: black and pure red; red pixels must come out as index 1.
    const PaletteEntry palette[2] = {{0, 0, 0}, {255, 0, 0}};
    BuildPaletteLookup555(palette, 2);
    const std::uint16_t red555 = 0x7C00;
    std::memcpy(back->CellAt(10, 20), &red555, 2);
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 1u);
    const auto& frame = fake.frames[0];
    EXPECT_EQ(frame.bytes[static_cast<size_t>(20) * 640 + 10], 1);
    EXPECT_EQ(frame.bytes[static_cast<size_t>(20) * 640 + 11], 0);
}

TEST_F(FastDrawTest, PaintHooksGetADrawingContextOfTheBackPlane)
{
    fake.displayFormat = platform::DisplayFormat{8, 0, 0, 0};
    draw->SetDisplay(false, 0, 0, 0);
    struct Paint : ICallbackHook<CDeviceContext*> {
        int calls = 0;
        CDeviceContext* seen = nullptr;
        void OnFirst(CDeviceContext* dc) override
        {
            ++calls;
            seen = dc;
        }
    } paint;
    draw->PaintHooks().Add(&paint);
    draw->Present(nullptr, true);
    EXPECT_EQ(paint.calls, 1);
    EXPECT_NE(paint.seen, nullptr);
    draw->PaintHooks().Remove(&paint);
    draw->Present(nullptr, true);
    EXPECT_EQ(paint.calls, 1);
}

TEST(CallbackList, AHookThatLeavesDuringACallDoesNotMakeTheNextMissIt)
{
    CCallbackList<int> list;
    std::vector<std::string> log;
    struct Hook : ICallbackHook<int> {
        CCallbackList<int>* list;
        std::vector<std::string>* log;
        std::string name;
        Hook* add = nullptr;
        void OnSecond(int arg) override
        {
            log->push_back(name + " " + std::to_string(arg));
            if (add) {
                list->Add(add);
                list->Remove(this);
            }
        }
    };
    Hook leaving, next, late;
    leaving.name = "leaving";
    next.name = "next";
    late.name = "late";
    for (Hook* hook : {&leaving, &next, &late}) {
        hook->list = &list;
        hook->log = &log;
    }
    leaving.add = &late;
    list.Add(&leaving);
    list.Add(&next);
    list.CallSecond(1);
    list.CallSecond(2);
    EXPECT_EQ(log, (std::vector<std::string>{"leaving 1", "next 1", "next 2", "late 2"}));
}

TEST(DisplaySurfaceType, FormatsMapByDepthAndMasks)
{
    struct Case {
        platform::DisplayFormat format;
        SurfaceType expected;
    };
    const Case cases[] = {
        {{8, 0x1, 0x2, 0x3}, Palette8},
        {{16, 0xF800, 0x07E0, 0x001F}, RGB565},
        {{16, 0x7C00, 0x03E0, 0x001F}, RGB555},
        {{24, 0xFF0000, 0x00FF00, 0x0000FF}, RGB888},
        {{24, 0x0000FF, 0x00FF00, 0xFF0000}, BGR888},
        {{32, 0xFF0000, 0x00FF00, 0x0000FF}, XRGB8888},
        {{32, 0x0000FF, 0x00FF00, 0xFF0000}, XBGR8888},
        {{16, 0x001F, 0x07E0, 0xF800}, SurfaceUnknown},
        {{15, 0x7C00, 0x03E0, 0x001F}, SurfaceUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDisplaySurfaceType(c.format), c.expected) << c.format.bitsPerPixel;
}

} // namespace
} // namespace orvascoEngine
