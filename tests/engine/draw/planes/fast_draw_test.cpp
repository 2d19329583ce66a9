#include "engine/draw/planes/fast_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/planes/device_context.h"
#include "engine/draw/planes/pixel_memory.h"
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
        draw.reset();  // takes its plane factory with it
        WindowFixture::TearDown();
    }
    // Writes the test pattern into every pixel of the back plane (XRGB8888).
    void DrawPattern() { DrawPatternInto(*draw); }
    static void DrawPatternInto(CFastDraw& device)
    {
        CSurfaceInfo* info = device.GetBackPlane().GetSurfaceInfo();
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

// Every boot makes a device (a game started again in one process makes another): the tables
// every blit reads are filled once per process, and the 4 MB fade tables no blit reads are not
// filled for a device at all.
TEST_F(FastDrawTest, DevicesFillTheByteTablesOncePerProcessAndNoFadeTables)
{
    const BlendTableBuilds before = CountBlendTableBuilds();
    EXPECT_GE(before.weights, 1);  // the fixture's device
    for (int i = 0; i < 2; ++i) {
        draw.reset();
        draw.reset(CFastDraw::CreateForThread());
    }
    const BlendTableBuilds after = CountBlendTableBuilds();
    EXPECT_EQ(after.weights, before.weights);
    EXPECT_EQ(after.fades, before.fades);
    EXPECT_EQ(BlendMulTable[128][200], 100);
    EXPECT_EQ(BlendInvMulTable[128][100], 49);
}

// A game started again in one process makes its new device before the old one goes (a
// unique_ptr's reset). Whichever device goes first, the thread is left watched by a device
// that lives, or by none: a surface that goes afterwards calls into no device that went.
TEST_F(FastDrawTest, TwoDevicesOnOneThreadGoInEitherOrder)
{
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "the older device goes first" : "the newer device goes first");
        if (!draw)
            draw.reset(new CFastDraw());
        std::unique_ptr<CFastDraw> newer(new CFastDraw());
        ASSERT_EQ(newer->SetDisplay(false, 0, 0, 0), 0);
        if (olderFirst) {
            draw.reset();
            // The one left draws and shows as ever.
            DrawPatternInto(*newer);
            newer->Present(nullptr, true);
            ASSERT_FALSE(fake.frames.empty());
            EXPECT_EQ(Pixel32(fake.frames.back(), 17, 5), Pattern(17, 5));
            newer.reset();
        } else {
            newer.reset();
            draw.reset();
        }
        CSurfaceInfo record;  // tells the thread's watch, if any, when it goes
    }
}

// The plane factory a device installs goes with it: the thread is left with none (asking it
// for a plane is a misuse), and the factory kept by someone (a load cache keeps the one it was
// made with) makes planes of the thread's display of the moment, never of the one that went.
TEST_F(FastDrawTest, TheFactoryOfADeviceThatWentMakesNoPlaneOfIt)
{
    const ref_ptr<IPlaneFactory> kept = CPlaneFactoryRegistry::GetFactory();
    ASSERT_TRUE(kept);
    draw.reset();
    EXPECT_FALSE(CPlaneFactoryRegistry::GetFactory());
    EXPECT_THROW(CPlane{}, OTL::CRuntimeException);
    draw.reset(new CFastDraw());  // a device that installs no factory of its own
    ASSERT_EQ(draw->SetDisplay(false, 0, 0, 0), 0);
    CPlane plane(kept->CreatePlane());
    ASSERT_EQ(plane->Resize(8, 8), 0);  // memory in the display's layout
    EXPECT_EQ(plane->GetSurfaceType(), XRGB8888);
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
    EXPECT_EQ(fake.frames.size(), 2u);
    EXPECT_EQ(Pixel32(second, 0, 105), Pattern(10, 105));
    EXPECT_EQ(Pixel32(second, 39, 105), Pattern(49, 105));
    EXPECT_EQ(Pixel32(second, 2, 479), fillColour); // left from the last frame

    // Left and down: the top rows and the right columns are strips.
    draw->SetShake(-4, 6);
    draw->Present(nullptr, true);
    ASSERT_EQ(fake.frames.size(), 3u);
    const auto& down = fake.frames[2];
    for (int y : {0, 5, 6, 7, 240, 479})
        for (int x : {0, 1, 320, 635, 636, 639}) {
            bool strip = x >= 636 || y < 6;
            EXPECT_EQ(Pixel32(down, x, y), strip ? fillColour : Pattern(x + 4, y - 6)) << x << "," << y;
        }
}

// Presents through the fixture's fake, noting where each frame's pixels were read.
class NotingPresenter final : public platform::IPresenter {
public:
    explicit NotingPresenter(platform::IPresenter& to) : m_to(to) {}
    platform::DisplayFormat GetDisplayFormat() const override { return m_to.GetDisplayFormat(); }
    int SetMode(bool fullScreen, int width, int height, int bpp) override
    {
        return m_to.SetMode(fullScreen, width, height, bpp);
    }
    int PresentFrame(const void* pixels, int pitch, int width, int height) override
    {
        readFrom.push_back(pixels);
        return m_to.PresentFrame(pixels, pitch, width, height);
    }
    std::vector<const void*> readFrom;

private:
    platform::IPresenter& m_to;
};

// A whole picture that is neither moved nor converted reaches the presenter from the back
// plane's own pixels, without a copy; a part presented after such a picture lands on that
// picture, not on whatever the primary held from an earlier, shaken frame.
TEST_F(FastDrawTest, AnUnmovedPictureIsPresentedFromTheBackPlaneAndAPartAfterItKeepsThatPicture)
{
    NotingPresenter noting(fake);
    draw.reset();
    draw = std::make_unique<CFastDraw>(noting);
    ASSERT_EQ(draw->SetDisplay(false, 0, 0, 0), 0);
    DrawPattern();
    const void* back = draw->GetBackPlane().GetSurfaceInfoConst()->pixels;

    draw->SetShake(0, 7);
    draw->Present(nullptr, true);
    ASSERT_EQ(noting.readFrom.size(), 1u);
    EXPECT_NE(noting.readFrom[0], back) << "a shaken picture goes through the primary";
    EXPECT_EQ(Pixel32(fake.frames.back(), 20, 30), Pattern(20, 23));

    draw->SetShake(0, 0);
    draw->Present(nullptr, true);
    ASSERT_EQ(noting.readFrom.size(), 2u);
    EXPECT_EQ(noting.readFrom[1], back);
    for (int y : {0, 6, 7, 240, 479})
        for (int x : {0, 320, 639})
            EXPECT_EQ(Pixel32(fake.frames.back(), x, y), Pattern(x, y)) << x << "," << y;

    // A part of the picture changes and only that part is presented.
    CSurfaceInfo* info = draw->GetBackPlane().GetSurfaceInfo();
    const std::uint32_t mark = 0x00ABCDEF;
    std::memcpy(info->CellAt(10, 105), &mark, 4);
    Rect area{0, 100, 50, 110};
    draw->Present(&area, true);
    ASSERT_EQ(noting.readFrom.size(), 3u);
    const auto& part = fake.frames.back();
    EXPECT_EQ(Pixel32(part, 10, 105), mark);
    for (int y : {0, 6, 7, 99, 110, 240, 479})
        for (int x : {0, 320, 639})
            EXPECT_EQ(Pixel32(part, x, y), Pattern(x, y)) << x << "," << y;
}

// A device that goes leaves no entry behind: a plane made later without an owner finds no
// display rather than the destroyed one.
TEST_F(FastDrawTest, ADestroyedDeviceLeavesTheThreadWithoutADisplay)
{
    ASSERT_EQ(CFastDrawRegistry::GetCurrent(), draw.get());
    draw.reset();
    EXPECT_EQ(CFastDrawRegistry::GetCurrent(), nullptr);
    CFastPlane plane;
    EXPECT_EQ(plane.GetDraw(), nullptr);
    EXPECT_NE(plane.CreateSurface(4, 4, false), 0);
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
    // The mode set takes the window to full screen at once, before the change ends and hides
    // the pointer (the size is unchanged, so the window is not sized again).
    const auto fullAt = std::find(calls.begin(), calls.end(), "SetFullScreen 1");
    const auto hiddenAt = std::find(calls.begin(), calls.end(), "ShowSystemCursor 0");
    EXPECT_TRUE(fullAt < hiddenAt && hiddenAt != calls.end()) << testing::PrintToString(calls);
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

// Still frames: the back plane keeps a frame's draws back while they match the last frame's,
// and the display presents only a picture that may differ from the one shown. Every frame here
// runs the same draws on the back plane and on a plain plane, and the picture presented must
// be the plain plane's: what is held back or skipped never shows.
class StillFrameTest : public FastDrawTest {
protected:
    using Draws = std::function<void(IPlaneSurface&)>;

    void SetUp() override
    {
        FastDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        fake.keepLastFrameOnly = true;
        ASSERT_EQ(draw->SetDisplay(false, 0, 0, 0), 0);
        ASSERT_EQ(draw->GetDisplayType(), XRGB8888);
        reference = MakePlane(640, 480, XRGB8888, 0);
        // Both start from the back plane's picture.
        reference->Blt(BlitCopy, draw->GetBackPlane().GetSurfaceInfo(), nullptr, nullptr);
    }

    void TearDown() override
    {
        // Planes go before their display.
        reference = CPlane(static_cast<IPlaneSurface*>(nullptr));
        FastDrawTest::TearDown();
    }

    // A plane of the thread's factory filled with one colour.
    static CPlane MakePlane(int width, int height, SurfaceType type, std::uint32_t colour)
    {
        CPlane plane;
        EXPECT_EQ(plane->CreateSurfaceOfType(width, height, type), 0);
        plane->SetFillColor(colour);
        plane->Clear(nullptr);
        return plane;
    }

    // Writes one pixel of an XRGB8888 or ARGB8888 plane through the lock protocol.
    static void Poke(IPlaneSurface& plane, int x, int y, std::uint32_t value)
    {
        ScopedSurfaceLock lock(*plane.GetSurfaceInfo());
        ASSERT_TRUE(lock.Locked());
        std::memcpy(plane.GetSurfaceInfo()->CellAt(x, y), &value, 4);
    }

    // Runs one frame's draws on both planes and presents; true when a frame reached the
    // presenter. The picture shown afterwards must be the plain plane's.
    bool Frame(const Draws& draws)
    {
        draws(*reference);
        draws(draw->GetBackPlane());
        return PresentAndCompare();
    }

    // Presents; true when a frame reached the presenter. The picture shown must be the plain
    // plane's.
    bool PresentAndCompare()
    {
        const int before = draw->PresentedFrames();
        draw->Present(nullptr, true);
        EXPECT_FALSE(fake.frames.empty());
        if (!fake.frames.empty()) {
            EXPECT_EQ(DifferentPixels(fake.frames.back()), 0);
        }
        return draw->PresentedFrames() != before;
    }

    int DifferentPixels(const platform::FakeWindowSystem::Frame& frame)
    {
        const CSurfaceInfo* info = reference->GetSurfaceInfoConst();
        int differ = 0;
        for (int y = 0; y < info->height; ++y)
            for (int x = 0; x < info->width; ++x) {
                std::uint32_t v = 0;
                std::memcpy(&v, info->CellAt(x, y), 4);
                differ += (v & 0xFFFFFF) != Pixel32(frame, x, y);
            }
        return differ;
    }

    CPlane reference{static_cast<IPlaneSurface*>(nullptr)};
};

// A screen of every kind of draw the game makes: a fill, a keyed sprite, a blend, an alpha
// picture mapped onto a rotated square, a fade of a strip.
struct StillScene {
    CPlane sprite;
    CPlane blended;
    CPlane alpha;
    int x = 100;
    int y = 80;
    int level = 128;
    std::uint32_t fill = 0x204060;
    int turn = 0;
    bool extra = false;

    void Draw(IPlaneSurface& dest) const
    {
        dest.SetFillColor(fill);
        dest.Clear(nullptr);
        Point at{x, y};
        BlitParams params;
        params.dstPoint = &at;
        dest.Blt(BlitKeyCopy, sprite->GetSurfaceInfo(), &params, nullptr);
        Point at2{300, 200};
        params.dstPoint = &at2;
        dest.Blt(BlitBlend, blended->GetSurfaceInfo(), &params, &level);
        const Point src[4] = {{0, 0}, {31, 0}, {31, 31}, {0, 31}};
        const Point dst[4] = {{400 + turn, 300}, {431, 300 + turn}, {431 - turn, 331}, {400, 331 - turn}};
        MorphParams morph;
        morph.srcPoints = src;
        morph.dstPoints = dst;
        morph.count = 4;
        dest.MorphBlt(BlitAlpha, alpha->GetSurfaceInfo(), &morph, nullptr);
        const Rect strip{0, 440, 640, 480};
        dest.Fade(96, &strip);
        if (extra)
            dest.Blt(BlitKeyCopy, sprite->GetSurfaceInfo(), nullptr, nullptr);
    }
};

TEST_F(StillFrameTest, AStillScreenIsPresentedOnceThenDrawsAndPresentsNothingUntilSomethingChanges)
{
    StillScene scene;
    scene.sprite = MakePlane(40, 30, XRGB8888, 0xC08020);
    Poke(*scene.sprite, 0, 0, 0x000000); // the key: the top-left pixel's colour
    scene.sprite->SetColorKeyPos(0, 0);
    scene.blended = MakePlane(50, 50, XRGB8888, 0xFFFFFF);
    scene.alpha = MakePlane(32, 32, ARGB8888, 0x80FF0000);
    const Draws draws = [&](IPlaneSurface& dest) { scene.Draw(dest); };

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a sprite moved", [&] { scene.x += 3; }},
        {"a blend's level", [&] { scene.level = 64; }},
        {"the fill colour", [&] { scene.fill = 0x102030; }},
        {"a draw more", [&] { scene.extra = true; }},
        {"a draw less", [&] { scene.extra = false; }},
        {"a polygon turned", [&] { scene.turn = 6; }},
        {"a sprite's pixels written", [&] { Poke(*scene.sprite, 20, 10, 0x00FF00); }},
        {"a sprite's key", [&] { scene.sprite->SetColorKey(0xC08020); }},
        {"an alpha picture made again",
         [&] {
             scene.alpha->CreateSurfaceOfType(32, 32, ARGB8888);
             scene.alpha->SetFillColor(0xFF00FF00);
             scene.alpha->Clear(nullptr);
         }},
        {"a sprite drawn on through a drawing context",
         [&] {
             auto* fast = dynamic_cast<CFastPlane*>(scene.sprite.get());
             ASSERT_NE(fast, nullptr);
             CDeviceContext* dc = fast->BeginPaint();
             ASSERT_NE(dc, nullptr);
             dc->SetPixel(5, 5, 0x0000FF);
             fast->EndPaint();
         }},
    };

    EXPECT_TRUE(Frame(draws));
    EXPECT_FALSE(Frame(draws)) << "the same draws again";
    for (const Change& change : changes) {
        // Settled: the draws are kept back and nothing is carried out or presented.
        scene.Draw(draw->GetBackPlane());
        EXPECT_EQ(draw->GetBackPlane().KeptDraws(), scene.extra ? 6u : 5u) << change.what;
        scene.Draw(*reference);
        draw->Present(nullptr, true);
        change.apply();
        EXPECT_TRUE(Frame(draws)) << change.what;
        EXPECT_FALSE(Frame(draws)) << "after " << change.what;
    }
}

// Each boot makes a device, and its first repeated frame copies the picture to compare the
// next with: the copy takes a block the pixel pool held (pages already touched), not fresh
// memory zeroed first, and keeps it for the next check.
TEST_F(StillFrameTest, TheStillChecksCopyTakesAPooledBlockAndKeepsIt)
{
    StillScene scene;
    scene.sprite = MakePlane(40, 30, XRGB8888, 0xC08020);
    scene.blended = MakePlane(50, 50, XRGB8888, 0xFFFFFF);
    scene.alpha = MakePlane(32, 32, ARGB8888, 0x80FF0000);
    const Draws draws = [&](IPlaneSurface& dest) { scene.Draw(dest); };
    // A screen's plane let go of: its block is what the copy should take.
    {
        const CPlane gone = MakePlane(640, 480, XRGB8888, 0);
    }
    const CPixelMemoryPool::Counts before = CPixelMemoryPool::Instance().GetCounts();
    ASSERT_GT(before.heldBlocks, 0u);
    EXPECT_TRUE(Frame(draws));
    EXPECT_FALSE(Frame(draws));  // the same draws: checked against the copy, nothing presented
    const CPixelMemoryPool::Counts copied = CPixelMemoryPool::Instance().GetCounts();
    EXPECT_EQ(copied.reused, before.reused + 1);
    EXPECT_EQ(copied.taken, before.taken + 1);
    scene.fill = 0x102030;
    EXPECT_TRUE(Frame(draws));
    EXPECT_FALSE(Frame(draws));
    EXPECT_EQ(CPixelMemoryPool::Instance().GetCounts().taken, copied.taken);
}

TEST_F(StillFrameTest, WindowEventsADisplayChangeAndAShakePresentTheStillPictureAgain)
{
    CPlane sprite = MakePlane(40, 30, XRGB8888, 0xC08020);
    const Draws draws = [&](IPlaneSurface& dest) {
        dest.SetFillColor(0x336699);
        dest.Clear(nullptr);
        dest.Blt(BlitCopy, sprite->GetSurfaceInfo(), nullptr, nullptr);
    };
    struct Event {
        const char* what;
        std::function<void()> apply;
        int framesHidden; // frames that show nothing before the picture comes back
    };
    const Event events[] = {
        {"exposed", [&] { fake.Script(platform::kMessagePaint); }, 0},
        {"restored", [&] { fake.Script(platform::kMessageSize, platform::kSizeRestored); }, 0},
        {"minimised and restored",
         [&] {
             fake.Script(platform::kMessageSize, platform::kSizeMinimized);
             window->PumpMessages();
             EXPECT_FALSE(Frame(draws)) << "minimised";
             fake.Script(platform::kMessageSize, platform::kSizeRestored);
         },
         0},
        {"activated", [&] { fake.Script(platform::kMessageActivateApp, 1); }, 1},
        {"to full screen", [&] { ASSERT_EQ(draw->ApplyDisplayMode(true), 0); }, 0},
        {"to a window", [&] { ASSERT_EQ(draw->ApplyDisplayMode(false), 0); }, 0},
    };
    EXPECT_TRUE(Frame(draws));
    EXPECT_FALSE(Frame(draws));
    for (const Event& event : events) {
        event.apply();
        window->PumpMessages();
        for (int i = 0; i < event.framesHidden; ++i)
            EXPECT_FALSE(Frame(draws)) << event.what;
        EXPECT_TRUE(Frame(draws)) << event.what;
        EXPECT_FALSE(Frame(draws)) << "after " << event.what;
    }
    // A shake moves the shown picture: presented when it starts and when it ends.
    draw->SetShake(4, 0);
    draws(draw->GetBackPlane());
    draw->Present(nullptr, true);
    EXPECT_EQ(Pixel32(fake.frames.back(), 4, 0), 0xC08020u);
    EXPECT_EQ(Pixel32(fake.frames.back(), 0, 0), 0x336699u);
    // The strips' colour is the back plane's fill colour, which a draw of another frame may set
    // without any other change.
    draws(draw->GetBackPlane());
    draw->GetBackPlane().SetFillColor(0x445566);
    draw->Present(nullptr, true);
    EXPECT_EQ(Pixel32(fake.frames.back(), 0, 0), 0x445566u);
    draw->SetShake(0, 0);
    EXPECT_TRUE(Frame(draws)) << "the shake ended";
    EXPECT_FALSE(Frame(draws));
}

// What the back plane keeps of a draw's arguments: an effect that takes none, a blit's two
// factors, a polygon of a count below zero. Carried out at once and then matched and kept,
// each answers and draws as on a plain plane.
TEST_F(StillFrameTest, EveryArgumentOfADrawIsKeptAsAsked)
{
    CPlane white = MakePlane(64, 64, XRGB8888, 0xFFFFFF);
    std::vector<int> answers;
    const Draws draws = [&](IPlaneSurface& dest) {
        dest.SetFillColor(0x204060);
        dest.Clear(nullptr);
        const Rect inverted{10, 10, 20, 20};
        answers.push_back(dest.Invert(&inverted));
        Point at{100, 100};
        BlitParams params;
        params.dstPoint = &at;
        const int factors[2] = {200, 40};
        answers.push_back(dest.Blt(BlitDualFactor, white->GetSurfaceInfo(), &params, factors));
        const Point points[4] = {{0, 0}, {31, 0}, {31, 31}, {0, 31}};
        MorphParams morph;
        morph.srcPoints = points;
        morph.dstPoints = points;
        morph.count = -1;
        answers.push_back(dest.MorphBlt(BlitCopy, white->GetSurfaceInfo(), &morph, nullptr));
    };
    for (int frame = 0; frame < 3; ++frame) {
        answers.clear();
        EXPECT_EQ(Frame(draws), frame == 0) << "frame " << frame;
        ASSERT_EQ(answers.size(), 6u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(answers[3 + i], answers[i]) << "draw " << i << ", frame " << frame;
    }
    std::uint32_t pixel = 0;
    ASSERT_EQ(draw->GetBackPlane().GetSurfaceInfo()->GetPixel(15, 15, &pixel), 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0xDFBF9Fu);  // 0x204060 inverted
    ASSERT_EQ(draw->GetBackPlane().GetSurfaceInfo()->GetPixel(20, 20, &pixel), 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x204060u);
    ASSERT_EQ(draw->GetBackPlane().GetSurfaceInfo()->GetPixel(0, 0, &pixel), 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x204060u);  // the polygon of no points drew nothing
}

TEST_F(StillFrameTest, ABlendOverWhatNoDrawCoversPresentsUntilThePictureStopsChanging)
{
    // The same draw every frame, but it blends over its own last result: the picture changes
    // each time until the blend's rounding holds it still.
    CPlane white = MakePlane(64, 64, XRGB8888, 0xFFFFFF);
    const Draws draws = [&](IPlaneSurface& dest) {
        Point at{200, 200};
        BlitParams params;
        params.dstPoint = &at;
        int level = 100;
        dest.Blt(BlitBlend, white->GetSurfaceInfo(), &params, &level);
    };
    int presented = 0, frames = 0;
    while (frames < 40 && Frame(draws)) {
        ++presented;
        ++frames;
    }
    EXPECT_GT(presented, 2) << "the blend's first frames each change the picture";
    EXPECT_LT(frames, 40) << "the picture never stopped changing";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Frame(draws));
}

TEST_F(StillFrameTest, WhatAFrameReadsAndChangesMidwaySeesTheDrawsHeldBack)
{
    CPlane sprite = MakePlane(40, 30, XRGB8888, 0xC08020);
    const auto place = [](IPlaneSurface& dest, IPlaneSurface& source, int x, int y) {
        Point at{x, y};
        BlitParams params;
        params.dstPoint = &at;
        dest.Blt(BlitCopy, source.GetSurfaceInfo(), &params, nullptr);
    };
    const Draws first = [&](IPlaneSurface& dest) {
        dest.SetFillColor(0x000000);
        dest.Clear(nullptr);
        place(dest, *sprite, 10, 10);
    };
    EXPECT_TRUE(Frame(first));
    EXPECT_FALSE(Frame(first));

    // Held back: the sprite's first draw; then the sprite is written and drawn again elsewhere.
    // The first place keeps the old picture, as drawing at once would have.
    first(draw->GetBackPlane());
    first(*reference);
    EXPECT_EQ(draw->GetBackPlane().KeptDraws(), 2u);
    Poke(*sprite, 0, 0, 0x00FF00);
    EXPECT_EQ(draw->GetBackPlane().KeptDraws(), 0u);
    place(draw->GetBackPlane(), *sprite, 100, 10);
    place(*reference, *sprite, 100, 10);
    EXPECT_TRUE(PresentAndCompare());
    EXPECT_EQ(Pixel32(fake.frames.back(), 10, 10), 0xC08020u);
    EXPECT_EQ(Pixel32(fake.frames.back(), 100, 10), 0x00FF00u);

    // A read of the back plane while draws are held back sees what they drew, not the last
    // frame's picture: here the last frame filled a corner that this frame leaves black.
    const Rect corner{600, 400, 640, 480};
    CPlane second = MakePlane(8, 8, XRGB8888, 0x0000FF);
    const Draws cornered = [&](IPlaneSurface& dest) {
        first(dest);
        dest.SetFillColor(0xFF0000);
        dest.Clear(&corner);
        place(dest, *second, 300, 300);
    };
    EXPECT_TRUE(Frame(cornered));
    EXPECT_FALSE(Frame(cornered));
    first(draw->GetBackPlane());
    first(*reference);
    ASSERT_EQ(draw->GetBackPlane().KeptDraws(), 2u);
    std::uint32_t seen = 0;
    ASSERT_EQ(draw->GetBackPlane().GetSurfaceInfo()->GetPixel(620, 450, &seen), 0);
    EXPECT_EQ(seen & 0xFFFFFF, 0x000000u);
    EXPECT_TRUE(PresentAndCompare());

    // A source let go while its draw is held back: the draw is carried out while it is there
    // (a later draw that differs would otherwise read freed memory).
    EXPECT_TRUE(Frame(cornered));
    EXPECT_FALSE(Frame(cornered));
    cornered(draw->GetBackPlane());
    cornered(*reference);
    ASSERT_EQ(draw->GetBackPlane().KeptDraws(), 4u);
    second = CPlane(static_cast<IPlaneSurface*>(nullptr));
    place(draw->GetBackPlane(), *sprite, 200, 200);
    place(*reference, *sprite, 200, 200);
    EXPECT_TRUE(PresentAndCompare());
}

// A frame holds back many draws of many sources while other surfaces are written (text
// rendered, pictures decoded): such a write looks at none of the kept draws and keeps them;
// a write of a kept source still carries them out first, whichever of them reads it.
TEST_F(StillFrameTest, WritingASurfaceNoKeptDrawReadsLooksAtNoneOfThem)
{
    constexpr int kSprites = 20, kDrawsEach = 10;
    std::vector<CPlane> sprites;
    for (int i = 0; i < kSprites; ++i)
        sprites.push_back(MakePlane(8, 8, XRGB8888, 0x101010u * static_cast<std::uint32_t>(i + 1)));
    CPlane unrelated = MakePlane(16, 16, XRGB8888, 0x808080);
    const Draws many = [&](IPlaneSurface& dest) {
        dest.SetFillColor(0x000000);
        dest.Clear(nullptr);
        for (int d = 0; d < kDrawsEach; ++d)
            for (int i = 0; i < kSprites; ++i) {
                Point at{i * 30, d * 40};
                BlitParams params;
                params.dstPoint = &at;
                dest.Blt(BlitCopy, sprites[static_cast<std::size_t>(i)]->GetSurfaceInfo(), &params, nullptr);
            }
    };
    for (int written : {0, kSprites / 2, kSprites - 1}) {
        SCOPED_TRACE(testing::Message() << "then sprite " << written << " is written");
        EXPECT_TRUE(Frame(many));
        EXPECT_FALSE(Frame(many));
        many(draw->GetBackPlane());
        many(*reference);
        const std::size_t kept = 1 + kSprites * kDrawsEach;
        ASSERT_EQ(draw->GetBackPlane().KeptDraws(), kept);
        const std::size_t visited = draw->GetBackPlane().DrawsVisitedOnWrites();
        for (int i = 0; i < 50; ++i)
            Poke(*unrelated, i % 16, 0, 0x00FF00);
        EXPECT_EQ(draw->GetBackPlane().DrawsVisitedOnWrites(), visited);
        EXPECT_EQ(draw->GetBackPlane().KeptDraws(), kept);
        // The kept draws read the sprite as it was before this write.
        Poke(*sprites[static_cast<std::size_t>(written)], 0, 0, 0xFFFFFF);
        EXPECT_EQ(draw->GetBackPlane().KeptDraws(), 0u);
        EXPECT_TRUE(PresentAndCompare());
        EXPECT_NE(Pixel32(fake.frames.back(), written * 30, 0), 0xFFFFFFu);
        Poke(*sprites[static_cast<std::size_t>(written)], 0, 0, 0x101010u * static_cast<std::uint32_t>(written + 1));
    }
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
