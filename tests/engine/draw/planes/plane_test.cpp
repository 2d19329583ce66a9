#include "engine/draw/planes/fast_plane.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/planes/device_context.h"
#include "engine/draw/planes/picture_store.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace orvascoEngine {
namespace {

using testfixture::ScopedDisplay;

int CountInList(CFixedPlaneDisplay& display, CFastPlane* plane)
{
    const auto& list = display.GetLivePlanes();
    return static_cast<int>(std::count(list.begin(), list.end(), plane));
}

struct AlphaCase {
    SurfaceType display;
    SurfaceType alpha;
};

class AlphaPlanes : public ::testing::TestWithParam<AlphaCase> {};

// A plane with alpha takes the display's alpha layout with 4-byte cells, cleared to the fill
// colour, and stands once in the live list.
TEST_P(AlphaPlanes, TakeTheDisplaysAlphaLayout)
{
    ScopedDisplay screen(GetParam().display);
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurface(10, 3, true), 0);
    EXPECT_EQ(plane.GetSurfaceType(), GetParam().alpha);
    EXPECT_EQ(plane.GetSurfaceInfo()->pitch, 40);
    EXPECT_TRUE(plane.IsAlpha());
    EXPECT_EQ(CountInList(screen.display, &plane), 1);
    plane.Release();
    EXPECT_EQ(CountInList(screen.display, &plane), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, AlphaPlanes,
                         ::testing::Values(AlphaCase{XRGB8888, ARGB8888}, AlphaCase{RGB565, ARGB4565},
                                           AlphaCase{BGR888, ABGR8888}, AlphaCase{Palette8, ARGB4555},
                                           AlphaCase{RGB555, ARGB4555}, AlphaCase{RGB888, ARGB8888}));

TEST(FastPlane, Palette8DisplayGivesRgb555Planes)
{
    ScopedDisplay screen(Palette8);
    CFastPlane plane;
    plane.SetFillColor(0xFFFFFF);
    ASSERT_EQ(plane.CreateSurface(4, 2, false), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB555);
    std::uint32_t pixel = 0;
    ASSERT_EQ(plane.GetSurfaceInfo()->GetPixel(3, 1, &pixel), 0);
    EXPECT_EQ(pixel, 0xF8F8F8u);
    EXPECT_EQ(plane.GetBpp(), 16);
}

// On a Palette8 display pictures load as RGB555 marked converted; a later RGB555 display
// reloads them from their file, and a 32-bit display gets the picture's full colour.
TEST(FastPlane, Palette8PicturesAreConvertedAndReloaded)
{
    ScopedDisplay screen(Palette8);
    testfixture::TempFolder folder;
    testfixture::BmpLayout s;
    s.pixels = {0x0F, 0x87, 0xFF, 0};  // blue 0x0F, green 0x87, red 0xFF
    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("c.bmp", testfixture::BuildBmp(s))), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB555);
    EXPECT_TRUE(plane.IsConverted());
    std::uint32_t pixel = 0;
    plane.GetSurfaceInfo()->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel, 0xF88008u);

    EXPECT_EQ(screen.display.ChangeDisplay(RGB555, 640, 480), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB555);
    EXPECT_FALSE(plane.IsConverted());
    EXPECT_EQ(CountInList(screen.display, &plane), 1);

    EXPECT_EQ(screen.display.ChangeDisplay(XRGB8888, 640, 480), 0);
    EXPECT_EQ(plane.GetSurfaceType(), XRGB8888);
    plane.GetSurfaceInfo()->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel, 0xFF870Fu);
    EXPECT_EQ(CountInList(screen.display, &plane), 1);
}

TEST(FastPlane, PlacementFollowsTheDisplay)
{
    ScopedDisplay screen(RGB888, 640, 480);
    CFastPlane plane;
    // Odd 24-bit widths get a spare cell per row; the plane still reports its own width.
    ASSERT_EQ(plane.CreateSurface(101, 2, false), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB888);
    EXPECT_EQ(plane.GetSurfaceInfo()->pitch, 102 * 3);
    int w = 0, h = 0;
    EXPECT_EQ(plane.GetSize(&w, &h), 0);
    EXPECT_EQ(w, 101);
    // Larger than the display: plain memory of the display's layout, no spare cell.
    ASSERT_EQ(plane.CreateSurface(641, 3, false), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB888);
    EXPECT_EQ(plane.GetSurfaceInfo()->pitch, 641 * 3);
    EXPECT_EQ(CountInList(screen.display, &plane), 1);
    // An empty size makes nothing.
    EXPECT_EQ(plane.CreateSurface(0, 5, false), 1);
    EXPECT_EQ(plane.GetSize(&w, &h), 1);
    EXPECT_EQ(CountInList(screen.display, &plane), 0);
}

TEST(FastPlane, NewSurfaceIsKeyedByItsTopLeftPixel)
{
    ScopedDisplay screen(XRGB8888);
    CFastPlane plane;
    plane.SetFillColor(0x123456);
    ASSERT_EQ(plane.CreateSurface(2, 2, false), 0);
    EXPECT_EQ(plane.GetColorKey(), 0x123456u);
    EXPECT_EQ(plane.GetSurfaceInfo()->colorKey, 0x123456u);
    plane.SetColorKeyRGB(1, 2, 3);
    EXPECT_EQ(plane.GetSurfaceInfo()->colorKey, 0x010203u);
    // Keying by a position of an empty plane reads nothing and keeps the key colour.
    CFastPlane empty;
    empty.SetColorKey(0x445566);
    empty.SetColorKeyPos(0, 0);
    EXPECT_EQ(empty.GetColorKey(), 0x445566u);
}

TEST(FastPlane, CreateSurfaceOfTypeReleasesHeldMemoryFirst)
{
    ScopedDisplay screen(XRGB8888);
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurfaceOfType(4, 4, ARGB8888), 0);
    ASSERT_EQ(plane.CreateSurfaceOfType(8, 2, RGB565), 0);
    EXPECT_EQ(plane.GetSurfaceType(), RGB565);
    EXPECT_EQ(plane.GetSurfaceInfo()->pitch, 16);
    EXPECT_EQ(CountInList(screen.display, &plane), 1);
    for (SurfaceType bad : {SurfaceNone, SurfaceUnknown, Palette8, SurfaceUnused9})
        EXPECT_EQ(plane.CreateSurfaceOfType(4, 4, bad), 1) << bad;
}

TEST(FastPlane, ResizeAndNotDefined)
{
    ScopedDisplay screen(XRGB8888);
    CFastPlane plane;
    EXPECT_EQ(plane.Resize(0, 0), 0);
    ASSERT_EQ(plane.Resize(3, 3), 0);
    std::uint8_t* pixels = plane.GetSurfaceInfo()->pixels;
    EXPECT_EQ(plane.Resize(3, 3), 0);
    EXPECT_EQ(plane.GetSurfaceInfo()->pixels, pixels);

    EXPECT_EQ(plane.Load("#notdefined#"), 0);
    EXPECT_EQ(plane.GetFileName(), "#notdefined#");
    int w = -1, h = -1;
    EXPECT_EQ(plane.GetSize(&w, &h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(CountInList(screen.display, &plane), 0);
}

// A display change rebuilds planes whose layout no longer suits: the back plane keeps its
// picture, every plane stays in the live list exactly once.
TEST(FastPlane, RestoreCarriesTheBackPlanePictureOver)
{
    ScopedDisplay screen(XRGB8888, 8, 8);
    CFastPlane back;
    back.SetKeepContents(true);
    ASSERT_EQ(back.CreateSurface(8, 8, false), 0);
    CFastPlane alpha;
    ASSERT_EQ(alpha.CreateSurface(4, 4, true), 0);
    CFastPlane plain;
    ASSERT_EQ(plain.CreateSurface(2, 2, false), 0);
    std::uint8_t* cell = back.GetSurfaceInfo()->CellAt(5, 6);
    cell[0] = 0xFF;  // blue
    cell[1] = 0x00;
    cell[2] = 0x80;  // red

    EXPECT_EQ(screen.display.ChangeDisplay(RGB565, 8, 8), 0);
    EXPECT_EQ(back.GetSurfaceType(), RGB565);
    EXPECT_EQ(alpha.GetSurfaceType(), ARGB4565);
    EXPECT_EQ(plain.GetSurfaceType(), RGB565);
    std::uint32_t pixel = 0;
    ASSERT_EQ(back.GetSurfaceInfo()->GetPixel(5, 6, &pixel), 0);
    EXPECT_EQ(pixel, 0x8000F8u);
    for (CFastPlane* p : {&back, &alpha, &plain})
        EXPECT_EQ(CountInList(screen.display, p), 1);
    EXPECT_EQ(screen.display.GetLivePlanes().size(), 3u);

    // An unchanged layout keeps the memory as it is.
    std::uint8_t* memory = back.GetSurfaceInfo()->pixels;
    EXPECT_EQ(screen.display.ChangeDisplay(RGB565, 8, 8), 0);
    EXPECT_EQ(back.GetSurfaceInfo()->pixels, memory);
}

TEST(FastPlane, PaintContextIsHandedOutOnce)
{
    ScopedDisplay screen(XRGB8888);
    testfixture::ScopedLogCapture log;
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurface(4, 4, false), 0);
    CDeviceContext* dc = plane.BeginPaint();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->SetPixel(1, 1, 0x0000FF), 0);
    EXPECT_EQ(plane.BeginPaint(), nullptr);
    plane.EndPaint();
    plane.EndPaint();
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_EQ(log.Texts()[0], SJIS("CFastPlane::EndPaintが呼び出されていないのにBeginPaintが呼び出された"));
    EXPECT_EQ(log.Texts()[1], SJIS("CFastPlane::BeginPaintが呼び出されていないのにEndPaintが呼び出された"));
    std::uint32_t pixel = 0;
    plane.GetSurfaceInfo()->GetPixel(1, 1, &pixel);
    EXPECT_EQ(pixel, 0xFF0000u);
}

// A thread without a display: the display's planes are not made, and a factory bound to no
// display asks the picture store for nothing (it cannot know the layout to decode in).
TEST(FastPlane, WithoutADisplayNothingIsMadeOrAskedFor)
{
    testfixture::TempFolder folder;
    testfixture::BmpLayout s;
    s.pixels = {0x0F, 0x87, 0xFF, 0};
    const std::string path = folder.Write("n.bmp", testfixture::BuildBmp(s));
    CFastPlane primary, back;
    bool flip = true;
    EXPECT_EQ(primary.CreatePrimary(&flip, 4, 4), 1);
    EXPECT_EQ(back.CreateSecondary(primary, &flip), 1);
    EXPECT_FALSE(back.GetSurfaceInfo()->initialised);

    CFastPlaneFactory factory(nullptr);
    const int asked = CPictureStore::Instance().GetCounts().requested;
    EXPECT_FALSE(factory.PrepareLoad(path, false));
    EXPECT_FALSE(factory.PrepareLoad(path, true));
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested, asked);
    EXPECT_FALSE(CPictureStore::Instance().Holds(path));
}

// A drawing context writes the surface's own cells: a 16-bit cell takes both bytes of the
// packed colour, low byte first. A record without memory draws nothing and reads no colour.
TEST(DeviceContext, SixteenBitCellsAndARecordWithoutMemory)
{
    const struct {
        SurfaceType type;
        std::uint32_t colour;  // 0x00BBGGRR
        std::uint8_t low, high;
        std::uint32_t read;    // what the cell reads back, 0x00BBGGRR
    } rows[] = {
        // Red 0xFF in 5-6-5: 11111 000000 00000 = 0xF800.
        {RGB565, 0x0000FF, 0x00, 0xF8, 0x0000F8},
        // Green 0xFF in 5-6-5: 00000 111111 00000 = 0x07E0.
        {RGB565, 0x00FF00, 0xE0, 0x07, 0x00FC00},
        // Red 0xFF in 5-5-5: 0 11111 00000 00000 = 0x7C00; blue 0x08 is 00001.
        {RGB555, 0x0800FF, 0x01, 0x7C, 0x0800F8},
    };
    for (const auto& row : rows) {
        std::uint8_t cells[2 * 2 * 2] = {};
        CSurfaceInfo surface;
        const Size size{2, 2};
        surface.Init(cells, 4, &size, row.type);
        CDeviceContext dc(&surface);
        ASSERT_EQ(dc.SetPixel(1, 1, row.colour), 0) << row.colour;
        EXPECT_EQ(cells[6], row.low) << row.colour;
        EXPECT_EQ(cells[7], row.high) << row.colour;
        EXPECT_EQ(dc.GetPixel(1, 1), row.read) << row.colour;
    }

    platform::DecodedImage picture;
    picture.width = picture.height = 1;
    picture.bgra = {1, 2, 3, 255};
    // Memory let go of: the record is no longer initialised, and its cells stay as they were.
    std::uint8_t cells[2 * 2 * 4] = {};
    const Size size{2, 2};
    CSurfaceInfo released;
    released.Init(cells, 8, &size, XRGB8888);
    released.initialised = false;
    CDeviceContext late(&released);
    EXPECT_EQ(late.SetPixel(0, 0, 0xFFFFFF), 1);
    EXPECT_EQ(late.DrawPicture(picture), 1);
    EXPECT_EQ(cells[0] | cells[1] | cells[2], 0);

    // No memory at all.
    CSurfaceInfo empty;
    empty.Init(nullptr, 8, &size, XRGB8888);
    CDeviceContext dc(&empty);
    EXPECT_EQ(dc.SetPixel(0, 0, 0xFFFFFF), 1);
    EXPECT_EQ(dc.GetPixel(1, 1), kInvalidColor);
    EXPECT_EQ(dc.DrawPicture(picture), 1);
}

TEST(FastPlane, PrimaryAndBackPlanesOfAPalette8Display)
{
    ScopedDisplay screen(Palette8, 16, 8);
    CFastPlane primary, back;
    bool flip = true;
    ASSERT_EQ(primary.CreatePrimary(&flip, 0, 0), 0);
    EXPECT_FALSE(flip);
    EXPECT_EQ(primary.GetSurfaceType(), Palette8);
    EXPECT_TRUE(primary.IsDisplayFormat());
    EXPECT_EQ(CountInList(screen.display, &primary), 0);
    back.SetAsDib(true);
    ASSERT_EQ(back.CreateSecondary(primary, &flip), 0);
    EXPECT_EQ(back.GetSurfaceType(), RGB555);
    EXPECT_TRUE(back.IsDib());
    EXPECT_EQ(back.GetSurfaceInfo()->pitch, 32);
    EXPECT_NE(back.BeginPaint(), nullptr);
}

// A plane may outlive the display it was made for (members of objects that a scene drops after
// the device, planes held by caches): releasing or destroying it afterwards touches no freed
// display, in either way a plane names its display.
TEST(FastPlane, OutlivesItsDisplay)
{
    for (bool explicitOwner : {true, false}) {
        SCOPED_TRACE(explicitOwner ? "owner given" : "the thread's display");
        auto display = std::make_unique<CFixedPlaneDisplay>(XRGB8888, 640, 480);
        CFastDrawRegistry::SetCurrent(display.get());
        auto held = std::make_unique<CFastPlane>(explicitOwner ? display.get() : nullptr);
        auto kept = std::make_unique<CFastPlane>(explicitOwner ? display.get() : nullptr);
        ASSERT_EQ(held->CreateSurface(8, 8, false), 0);
        ASSERT_EQ(kept->CreateSurface(4, 4, true), 0);
        ASSERT_EQ(display->GetLivePlanes().size(), 2u);
        CFastDrawRegistry::SetCurrent(nullptr);
        display.reset();
        EXPECT_EQ(held->Release(), 0);
        held.reset();
        kept.reset();
    }
}

// A plane leaves the live list of the display it joined, even when the thread's display has
// changed since; an entry left behind would be a freed plane that the next display change
// restores.
TEST(FastPlane, LeavesTheListItJoined)
{
    CFixedPlaneDisplay first(XRGB8888, 640, 480);
    CFixedPlaneDisplay second(RGB565, 640, 480);
    CFastDrawRegistry::SetCurrent(&first);
    auto plane = std::make_unique<CFastPlane>();
    ASSERT_EQ(plane->CreateSurface(8, 8, false), 0);
    CFastDrawRegistry::SetCurrent(&second);
    plane.reset();
    EXPECT_TRUE(first.GetLivePlanes().empty());
    EXPECT_TRUE(second.GetLivePlanes().empty());
    EXPECT_EQ(first.ChangeDisplay(RGB565, 640, 480), 0);
    CFastDrawRegistry::SetCurrent(nullptr);
}

TEST(PlaneHandles, FactoryAndNullPlane)
{
    {
        ScopedDisplay screen(XRGB8888);
        CPlane plane;
        EXPECT_EQ(plane->GetPlaneKind(), 1);
        CPlane shared = plane;
        EXPECT_EQ(shared.get(), plane.get());
        ref_ptr<IPlaneSurface> same = plane->CreateSameKind();
        EXPECT_EQ(same->GetPlaneKind(), 1);
    }
    try {
        CPlane orphan;
        FAIL() << "a plane was made without a factory";
    } catch (const OTL::CRuntimeException& e) {
        EXPECT_EQ(e.getMessage(), SJIS("CPlane::CreateInstanceでfactoryがNULL"));
    }
    CPlane null(new CNullPlane());
    int w = 7, h = 7;
    EXPECT_EQ(null->GetSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(null->Clear(nullptr), 0);
    EXPECT_EQ(null->Fade(10, nullptr), 1);  // the base Effect finds no memory
    EXPECT_EQ(null->GetPlaneKind(), 0);
    CPlane empty(nullptr);
    EXPECT_THROW(empty->GetPlaneKind(), OTL::CNullPointerException);
}

} // namespace
} // namespace orvascoEngine
