#include "engine/draw/planes/dib_surface.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "platform/fake_font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace orvascoEngine {
namespace {

struct DibCase {
    int width, bpp;
    bool forceAlpha;
    SurfaceType type;
    int pitch;
};

// Rows padded to 4 bytes; the depth picks the layout.
TEST(DibSurface, LayoutAndPitchFollowTheDepth)
{
    const DibCase cases[] = {
        {5, 24, false, RGB888, 16}, {3, 16, false, RGB555, 8},  {3, 15, false, RGB555, 8},
        {2, 32, false, XRGB8888, 8}, {2, 24, true, ARGB8888, 8}, {5, 8, false, SurfaceUnknown, 8},
    };
    for (const DibCase& c : cases) {
        CDibSurface dib;
        ASSERT_EQ(dib.CreateDib(c.width, 2, c.bpp, c.forceAlpha), 0) << c.bpp;
        EXPECT_EQ(dib.GetSurfaceInfo()->type, c.type) << c.bpp;
        EXPECT_EQ(dib.GetSurfaceInfo()->pitch, c.pitch) << c.bpp;
        EXPECT_NE(dib.GetDC(), nullptr);
    }
    CDibSurface empty;
    EXPECT_EQ(empty.CreateDib(0, 10, 24, false), 1);
    int w = 0, h = 0;
    EXPECT_EQ(empty.GetSize(&w, &h), 1);
    EXPECT_FALSE(empty.GetSurfaceInfo()->initialised);
}

TEST(DibSurface, CopyFromAnotherContextAndClear)
{
    CDibSurface source;
    ASSERT_EQ(source.CreateDib(4, 4, 32, false), 0);
    source.GetDC()->SetPixel(2, 3, 0x0000FF);
    CDibSurface copy;
    Rect rect{1, 2, 4, 4};
    ASSERT_EQ(copy.CopyFromDC(source.GetDC(), &rect, 24), 0);
    int w = 0, h = 0;
    copy.GetSize(&w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(copy.GetDC()->GetPixel(1, 1), 0x0000FFu);
    EXPECT_EQ(copy.GetDC()->GetPixel(0, 0), 0u);
    EXPECT_EQ(copy.CopyFromDC(source.GetDC(), nullptr, 24), 1);

    copy.GetSurfaceInfo()->fillColor = 0x102030;
    EXPECT_EQ(copy.Clear(nullptr), 0);
    EXPECT_EQ(copy.GetDC()->GetPixel(1, 1), 0x302010u);  // the context answers 0x00BBGGRR
    EXPECT_EQ(copy.GetDC()->GetPixel(3, 0), kInvalidColor);
}

TEST(DibSurface, LoadsAPictureThroughRendering)
{
    testfixture::TempFolder folder;
    testfixture::BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.bpp = 8;
    s.palette = {0x000000, 0xA0B0C0};
    s.pixels = {0, 1, 0, 0};
    CDibSurface dib;
    ASSERT_EQ(dib.LoadImageFile(folder.Write("p.bmp", testfixture::BuildBmp(s)), 24), 0);
    EXPECT_EQ(dib.GetDC()->GetPixel(1, 0), 0xC0B0A0u);
    EXPECT_EQ(dib.LoadImageFile(folder.Path("missing.bmp"), 24), 1);
}

// A text switched off draws no text layer: the enlarged measurement is then empty, the sample
// surface is 1 x 1, and the result is fully transparent.
TEST(TextDib, SwitchedOffTextIsTransparent)
{
    auto fake = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(fake);
    CTextDibSurface dib;
    dib.GetRenderer().SetText("ab");
    dib.GetRenderer().SetTextColor(kNoColor);
    dib.GetRenderer().SetShadowColor(kNoColor);
    ASSERT_EQ(dib.RenderAntialias4x(), 0);
    int w = 0, h = 0;
    ASSERT_EQ(dib.GetSize(&w, &h), 0);
    EXPECT_EQ(w, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(dib.GetSurfaceInfo()->CellAt(x, y)[3], 0);
    platform::SetFontRasterizer(nullptr);
}

// A plane whose memory refuses its lock answers -3 and is left unlocked.
class RefusingPlane : public CFastPlane {
public:
    int CreateSurfaceOfType(int width, int height, SurfaceType type) override
    {
        int r = CFastPlane::CreateSurfaceOfType(width, height, type);
        GetSurfaceInfo()->SetLockHook(ref_ptr<ISurfaceLockHook>(new CRefusingLockHook(), true));
        return r;
    }
};

TEST(PlaneLoading, RefusedLockAndNullPlane)
{
    testfixture::ScopedDisplay screen(XRGB8888);
    testfixture::TempFolder folder;
    testfixture::BmpLayout s;
    s.pixels = {1, 2, 3, 0};
    std::string path = folder.Write("one.bmp", testfixture::BuildBmp(s));
    RefusingPlane plane;
    EXPECT_EQ(plane.Load(path), -3);
    EXPECT_FALSE(plane.GetSurfaceInfo()->locked);
    // A null plane makes no memory, so nothing is written.
    CNullPlane null;
    EXPECT_EQ(null.LoadImageFile(path, XRGB8888), -3);
    EXPECT_FALSE(null.GetSurfaceInfo()->initialised);
}

// A file far larger than any picture (here a sparse one, one byte past the limit, so the test
// reads nothing) is refused before it is read, with one log line that names it; the worker
// that decodes ahead leaves it, and the line, to the plane's own load.
TEST(PlaneLoading, AFileFarLargerThanAnyPictureIsRefusedUnread)
{
    testfixture::ScopedDisplay screen(XRGB8888);
    testfixture::TempFolder folder;
    testfixture::BmpLayout s;
    s.pixels = {1, 2, 3, 0};
    const std::string path = folder.Write("title.bmp", testfixture::BuildBmp(s));
    std::filesystem::resize_file(path, kMaxPictureFileBytes + 1);
    // 128 MiB and one byte: twice the 4-byte pixels of the largest picture loaded, plus one.
    const std::string said = "title.bmp\" is 134217729 bytes";
    auto named = [&said](const std::vector<std::string>& texts) {
        return texts.size() == 1 && texts[0].find(said) != std::string::npos;
    };
    {
        orvascoEngine::test::CScopedLogCapture log;
        CDibSurface dib;
        EXPECT_EQ(dib.LoadImageFile(path, 24), 1);
        EXPECT_TRUE(named(log.Texts())) << ::testing::PrintToString(log.Texts());
    }
    {
        orvascoEngine::test::CScopedLogCapture log;
        ASSERT_TRUE(CPictureStore::Instance().Request(path, XRGB8888));
        CPictureStore::Instance().WaitUntilIdle();
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        CFastPlane plane;
        EXPECT_EQ(plane.LoadImageFile(path, XRGB8888), -1);
        EXPECT_TRUE(named(log.Texts())) << ::testing::PrintToString(log.Texts());
    }
    // The same picture at its own size loads.
    std::filesystem::resize_file(path, testfixture::BuildBmp(s).size());
    CFastPlane plane;
    EXPECT_EQ(plane.LoadImageFile(path, XRGB8888), 0);
}

} // namespace
} // namespace orvascoEngine
