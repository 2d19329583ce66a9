#include "engine/draw/planes/image_loader.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/draw/planes/fast_plane.h"
#include "engine/files/data_file.h"
#include "engine/files/lzss_codec.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"
#include "tests/platform/png_builder.h"

namespace orvascoEngine {
namespace {

using testfixture::BmpLayout;
using testfixture::BuildBmp;
using testfixture::Put32;
using testfixture::ScopedDisplay;
using testfixture::TempFolder;

std::uint32_t PixelOf(IPlaneSurface& plane, int x, int y)
{
    std::uint32_t pixel = 0xDEADBEEF;
    plane.GetSurfaceInfo()->GetPixel(x, y, &pixel);
    return pixel;
}

// 2 x 2, 24-bit: stored rows bottom-up (blue, green, red per cell, rows padded to 8 bytes).
BmpLayout Bmp24()
{
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.bpp = 24;
    s.pixels = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // bottom: red, green
                0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0};  // top: blue, 0x302010
    return s;
}

std::vector<std::uint8_t> OxaFile(int w, int h, std::uint32_t compressed, std::uint32_t raw, std::uint32_t stored,
                                  size_t dataBytes)
{
    std::vector<std::uint8_t> v(24 + dataBytes, 0x7F);
    std::memcpy(v.data(), "oxa", 4);
    Put32(v, 4, static_cast<std::uint32_t>(w));
    Put32(v, 8, static_cast<std::uint32_t>(h));
    Put32(v, 12, compressed);
    Put32(v, 16, raw);
    Put32(v, 20, stored);
    return v;
}

class ImageFiles : public ::testing::Test {
protected:
    ScopedDisplay screen{XRGB8888};
    TempFolder folder;
};

TEST_F(ImageFiles, BmpNeedsFiftyFourBytes)
{
    std::vector<std::uint8_t> file = BuildBmp(Bmp24());
    file.resize(54);
    CDataFile data;
    ASSERT_EQ(data.Read(folder.Write("short.bmp", file)), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Load(data), 0);
    int w = 0, h = 0;
    EXPECT_EQ(loader.GetSize(&w, &h), 0);
    EXPECT_EQ(w, 2);
    // Its rows are not in the file: the direct path refuses, nothing is read past the end.
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurfaceOfType(2, 2, XRGB8888), 0);
    plane.GetSurfaceInfo()->Lock();
    EXPECT_EQ(loader.WriteToSurface(plane.GetSurfaceInfo()), 3);
    plane.GetSurfaceInfo()->Unlock();

    file.resize(53);
    CDataFile shorter;
    ASSERT_EQ(shorter.Read(folder.Write("shorter.bmp", file)), 0);
    EXPECT_EQ(loader.Load(shorter), 1);
}

TEST_F(ImageFiles, BmpRowsComeBottomUp)
{
    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("a.bmp", BuildBmp(Bmp24()))), 0);
    EXPECT_EQ(plane.GetSurfaceType(), XRGB8888);
    EXPECT_EQ(PixelOf(plane, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelOf(plane, 1, 0), 0x302010u);
    EXPECT_EQ(PixelOf(plane, 0, 1), 0xFF0000u);
    EXPECT_EQ(PixelOf(plane, 1, 1), 0x00FF00u);
    // Keyed by the top-left pixel once loaded.
    EXPECT_EQ(plane.GetColorKey(), 0x0000FFu);

    // Rows stored from the top (negative height) load the same picture.
    BmpLayout s = Bmp24();
    s.height = -2;
    std::swap_ranges(s.pixels.begin(), s.pixels.begin() + 8, s.pixels.begin() + 8);
    CFastPlane topDown;
    ASSERT_EQ(topDown.Load(folder.Write("b.bmp", BuildBmp(s))), 0);
    EXPECT_EQ(PixelOf(topDown, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelOf(topDown, 1, 1), 0x00FF00u);
}

TEST_F(ImageFiles, SixteenBitBmpRowsAreRgb555)
{
    BmpLayout s;
    s.width = 1;
    s.height = 1;
    s.bpp = 16;
    s.pixels = {0x1F, 0x7C, 0, 0};  // 0x7C1F: red 31, green 0, blue 31
    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("c.bmp", BuildBmp(s))), 0);
    EXPECT_EQ(PixelOf(plane, 0, 0), 0xF800F8u);
}

// Depths and compressions the direct path refuses are drawn through the decoder instead.
TEST_F(ImageFiles, PaletteAndRunLengthBmpTakeTheRenderingRoad)
{
    BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.bpp = 8;
    s.palette = {0x000000, 0x112233};
    s.pixels = {1, 0, 0, 0};
    std::string path = folder.Write("p.bmp", BuildBmp(s));
    CDataFile data;
    ASSERT_EQ(data.Read(path), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Load(data), 0);
    CFastPlane target;
    ASSERT_EQ(target.CreateSurfaceOfType(2, 1, XRGB8888), 0);
    target.GetSurfaceInfo()->Lock();
    EXPECT_EQ(loader.WriteToSurface(target.GetSurfaceInfo()), 3);
    target.GetSurfaceInfo()->Unlock();
    CFastPlane plane;
    ASSERT_EQ(plane.Load(path), 0);
    EXPECT_EQ(PixelOf(plane, 0, 0), 0x112233u);
    EXPECT_EQ(PixelOf(plane, 1, 0), 0x000000u);

    s.compression = 1;
    s.pixels = {2, 1, 0, 1};
    path = folder.Write("r.bmp", BuildBmp(s));
    CDataFile rle;
    ASSERT_EQ(rle.Read(path), 0);
    ASSERT_EQ(loader.Load(rle), 0);
    target.GetSurfaceInfo()->Lock();
    EXPECT_EQ(loader.WriteToSurface(target.GetSurfaceInfo()), 2);
    target.GetSurfaceInfo()->Unlock();
    ASSERT_EQ(plane.Load(path), 0);
    EXPECT_EQ(PixelOf(plane, 1, 0), 0x112233u);
}

TEST_F(ImageFiles, OxaIsChosenByTheExtension)
{
    std::vector<std::uint8_t> file = OxaFile(1, 1, 0, 4, 4, 4);
    file[24] = 0x33;
    file[25] = 0x22;
    file[26] = 0x11;
    file[27] = 0x80;
    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("x.OXA", file)), 0);
    EXPECT_EQ(plane.GetSurfaceType(), ARGB8888);
    EXPECT_EQ(PixelOf(plane, 0, 0), 0x80112233u);
    EXPECT_TRUE(plane.IsAlpha());
    // The same bytes under another name are no picture.
    EXPECT_EQ(plane.Load(folder.Write("x.bin", file)), -2);
}

// A PNG whose pixels are not all opaque is a picture with alpha, as an oxa file is: on every
// display its plane takes the alpha layout and holds the cells the oxa file of the same pixels
// gives. An opaque PNG still makes a plain plane.
TEST(PngAlpha, APngWithAlphaLoadsAsTheOxaOfItsPixels)
{
    // RGBA: half see-through, clear, opaque.
    const std::vector<std::uint8_t> rgba = {0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0x00, 0xF0, 0xE0, 0xD0, 0xFF};
    std::vector<std::uint8_t> oxa = OxaFile(3, 1, 0, 12, 12, 12);
    for (int i = 0; i < 3; ++i) {
        oxa[24 + 4 * i] = rgba[4 * i + 2];
        oxa[25 + 4 * i] = rgba[4 * i + 1];
        oxa[26 + 4 * i] = rgba[4 * i];
        oxa[27 + 4 * i] = rgba[4 * i + 3];
    }
    std::vector<std::uint8_t> opaque = rgba;
    for (int i = 0; i < 3; ++i)
        opaque[4 * i + 3] = 0xFF;
    for (SurfaceType display : {XRGB8888, RGB565, Palette8, RGB888}) {
        SCOPED_TRACE(SurfaceTypeName(display));
        ScopedDisplay screen(display);
        TempFolder folder;
        CFastPlane fromOxa, fromPng, plain;
        ASSERT_EQ(fromOxa.Load(folder.Write("a.oxa", oxa)), 0);
        ASSERT_EQ(fromPng.Load(folder.Write("a.png", testfixture::Png(3, 1, rgba))), 0);
        EXPECT_TRUE(fromPng.IsAlpha());
        EXPECT_EQ(fromPng.GetSurfaceType(), fromOxa.GetSurfaceType());
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(fromPng, x, 0), PixelOf(fromOxa, x, 0)) << "x " << x;
        ASSERT_EQ(plain.Load(folder.Write("b.png", testfixture::Png(3, 1, opaque))), 0);
        EXPECT_FALSE(plain.IsAlpha());
        EXPECT_NE(plain.GetSurfaceType(), fromOxa.GetSurfaceType());
        // Asked for memory with alpha, an opaque picture arrives opaque.
        CFastPlane asked;
        ASSERT_EQ(asked.LoadImageFile(folder.Path("b.png"), fromOxa.GetSurfaceType()), 0);
        opaque[3] = opaque[7] = opaque[11] = 0xFF;
        ASSERT_EQ(fromOxa.Load(folder.Write("b.oxa", [&] {
                      std::vector<std::uint8_t> o = oxa;
                      o[27] = o[31] = o[35] = 0xFF;
                      return o;
                  }())),
                  0);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(asked, x, 0), PixelOf(fromOxa, x, 0)) << "opaque, x " << x;
    }
}

TEST_F(ImageFiles, SaveThenLoadRoundTrips)
{
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurfaceOfType(5, 3, XRGB8888), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* c = plane.GetSurfaceInfo()->CellAt(x, y);
            c[0] = static_cast<std::uint8_t>(x * 40);
            c[1] = static_cast<std::uint8_t>(y * 80);
            c[2] = static_cast<std::uint8_t>(x + y);
        }
    // 5 pixels of 3 bytes: rows of 16 bytes.
    ASSERT_EQ(plane.SaveBmp(folder.Path("s.bmp"), nullptr), 0);
    std::vector<std::uint8_t> bytes = folder.Read("s.bmp");
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes[2], 54 + 48);
    // The first stored row is the bottom row.
    EXPECT_EQ(bytes[54 + 3], 40);
    EXPECT_EQ(bytes[54 + 1], 160);

    for (bool compress : {false, true}) {
        ASSERT_EQ(plane.SaveOxa(folder.Path("s.oxa"), nullptr, compress), 0);
        CFastPlane oxa;
        ASSERT_EQ(oxa.Load(folder.Path("s.oxa")), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelOf(oxa, x, y), 0xFF000000u | PixelOf(plane, x, y)) << x << "," << y;
    }
    CFastPlane bmp;
    ASSERT_EQ(bmp.Load(folder.Path("s.bmp")), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelOf(bmp, x, y), PixelOf(plane, x, y));

    // A rectangle cut to the surface; an empty one writes nothing.
    Rect part{3, 1, 9, 9};
    ASSERT_EQ(plane.SaveBmp(folder.Path("part.bmp"), &part), 0);
    EXPECT_EQ(folder.Read("part.bmp").size(), 54u + 8 * 2);
    Rect outside{6, 0, 9, 2};
    EXPECT_EQ(plane.SaveBmp(folder.Path("none.bmp"), &outside), -1);
    EXPECT_TRUE(folder.Read("none.bmp").empty());
}

// A surface whose layout has no rows in the file's layout (a palette surface does not hold
// its colours) writes no file rather than a picture of whatever the rows held.
TEST_F(ImageFiles, LayoutsWithoutFileRowsWriteNothing)
{
    std::vector<std::uint8_t> cells(4 * 2, 7);
    CSurfaceInfo surface;
    const Size size{4, 2};
    surface.Init(cells.data(), 4, &size, Palette8);
    EXPECT_EQ(SaveSurfaceBmp(surface, folder.Path("p.bmp"), nullptr), 4);
    EXPECT_EQ(SaveSurfaceOxa(surface, folder.Path("p.oxa"), nullptr, false), 4);
    EXPECT_TRUE(folder.Read("p.bmp").empty());
    EXPECT_TRUE(folder.Read("p.oxa").empty());
    EXPECT_FALSE(surface.locked);
}

// A compressed oxa file decodes to its whole raw size, far past its stored size, also when the
// rows go straight into a plane of its own layout.
TEST_F(ImageFiles, ACompressedOxaDecodesEveryRowIntoItsPlane)
{
    const int w = 8, h = 4;
    std::vector<std::uint32_t> cells(static_cast<std::size_t>(w) * h, 0x80123456u);
    cells.front() = 0x40ABCDEFu;
    cells.back() = 0xFF00FF00u;
    std::vector<std::uint8_t> raw(cells.size() * 4);
    std::memcpy(raw.data(), cells.data(), raw.size());
    std::vector<std::uint8_t> stored(raw.size() * 2);
    std::uint32_t storedSize = 0;
    CLzssCodec codec;
    ASSERT_EQ(codec.Encode(raw.data(), static_cast<std::uint32_t>(raw.size()), stored.data(), &storedSize), 0);
    ASSERT_LT(storedSize, raw.size() / 2);
    std::vector<std::uint8_t> file =
        OxaFile(w, h, 1, static_cast<std::uint32_t>(raw.size()), storedSize, storedSize);
    std::memcpy(file.data() + 24, stored.data(), storedSize);

    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("z.oxa", file)), 0);
    ASSERT_EQ(plane.GetSurfaceType(), ARGB8888);
    ASSERT_EQ(plane.GetSurfaceInfo()->pitch, w * 4);  // rows decoded straight into the plane
    EXPECT_EQ(PixelOf(plane, 0, 0), 0x40ABCDEFu);
    EXPECT_EQ(PixelOf(plane, 1, 0), 0x80123456u);
    EXPECT_EQ(PixelOf(plane, 6, 3), 0x80123456u);
    EXPECT_EQ(PixelOf(plane, 7, 3), 0xFF00FF00u);
}

TEST_F(ImageFiles, SixteenBytesOfPixelsAreStoredPlain)
{
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurfaceOfType(4, 1, ARGB8888), 0);
    ASSERT_EQ(plane.SaveOxa(folder.Path("t.oxa"), nullptr, true), 0);
    std::vector<std::uint8_t> bytes = folder.Read("t.oxa");
    ASSERT_EQ(bytes.size(), 24u + 16);
    EXPECT_EQ(bytes[12], 0);
    // A larger plain picture compresses.
    ASSERT_EQ(plane.CreateSurfaceOfType(64, 64, ARGB8888), 0);
    ASSERT_EQ(plane.SaveOxa(folder.Path("u.oxa"), nullptr, true), 0);
    bytes = folder.Read("u.oxa");
    EXPECT_EQ(bytes[12], 1);
    EXPECT_LT(bytes.size(), 24u + 64 * 64 * 4);
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> v, size_t size)
{
    v.resize(size);
    return v;
}

struct BadOxa {
    const char* name;
    std::vector<std::uint8_t> file;
    int header;  // ReadOxaHeader's answer
};

// Damaged oxa headers are refused before anything is made or written.
TEST_F(ImageFiles, DamagedOxaHeadersAreRefused)
{
    const BadOxa cases[] = {
        {"truncated header", Truncated(OxaFile(1, 1, 0, 4, 4, 0), 20), 1},
        {"zero width", OxaFile(0, 1, 0, 0, 0, 0), 3},
        {"negative height", OxaFile(1, -1, 0, 4, 4, 4), 3},
        {"huge sides", OxaFile(100000, 100000, 0, 0x9C400000u, 4, 4), 3},
        {"more pixels than allowed", OxaFile(8192, 2049, 1, 8192u * 2049 * 4, 4, 4), 3},
        {"overflowing raw size", OxaFile(65536, 16384, 1, 0, 4, 4), 3},
        {"raw size not w*h*4", OxaFile(2, 2, 0, 8, 8, 8), 3},
        {"stored past the end", OxaFile(2, 2, 1, 16, 100, 10), 3},
        {"plain data cut short", OxaFile(2, 2, 0, 16, 16, 12), 3},
        {"unknown compression", OxaFile(1, 1, 2, 4, 4, 4), 3},
        {"plain stored size differs", OxaFile(1, 1, 0, 4, 2, 4), 3},
    };
    for (const BadOxa& c : cases) {
        OxaHeader header;
        EXPECT_EQ(ReadOxaHeader(c.file.data(), static_cast<std::uint32_t>(c.file.size()), &header), c.header)
            << c.name;
        CFastPlane plane;
        EXPECT_EQ(plane.Load(folder.Write("bad.oxa", c.file)), -2) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(plane.GetSize(&w, &h), 1) << c.name;
    }
    // Compressed data that does not decode to the raw size fails the write.
    std::vector<std::uint8_t> garbage = OxaFile(4, 4, 1, 64, 6, 6);
    CFastPlane plane;
    EXPECT_NE(plane.Load(folder.Write("garbage.oxa", garbage)), 0);
}

TEST_F(ImageFiles, DamagedBmpHeadersAreRefused)
{
    struct Case {
        const char* name;
        std::uint32_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"pixel offset past the end", 10, 0x7FFFFFF0},
        {"zero width", 18, 0},
        {"negative width", 18, 0xFFFFFFFF},
        {"huge width", 18, 0x40000000},
        {"huge negative height", 22, 0x80000000},
        {"rows beyond the file", 22, 50},
        {"zero height", 22, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = BuildBmp(Bmp24());
        Put32(file, c.at, c.value);
        CFastPlane plane;
        EXPECT_NE(plane.Load(folder.Write("bad.bmp", file)), 0) << c.name;
    }
}

// A header may not make the loader set aside more than kMaxImagePixels pixels.
TEST_F(ImageFiles, PixelCountIsBounded)
{
    std::vector<std::uint8_t> file = BuildBmp(Bmp24());
    Put32(file, 18, 4096);
    Put32(file, 22, 4096);
    CDataFile data;
    ASSERT_EQ(data.Read(folder.Write("big.bmp", file)), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Load(data), 0);
    int w = 0, h = 0;
    EXPECT_EQ(loader.GetSize(&w, &h), 0);
    Put32(file, 22, 4097);
    ASSERT_EQ(data.Read(folder.Write("bigger.bmp", file)), 0);
    ASSERT_EQ(loader.Load(data), 0);
    EXPECT_EQ(loader.GetSize(&w, &h), 1);
    CFastPlane plane;
    EXPECT_EQ(plane.Load(folder.Path("bigger.bmp")), -3);
}

TEST_F(ImageFiles, MissingFileAndPaletteBuilding)
{
    CFastPlane plane;
    EXPECT_EQ(plane.Load(folder.Path("absent.bmp")), -1);

    BmpLayout s;
    s.bpp = 8;
    s.palette = {0x102030, 0x405060};
    s.pixels = {0, 0, 0, 0};
    CDataFile data;
    ASSERT_EQ(data.Read(folder.Write("pal.bmp", BuildBmp(s))), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Load(data), 0);
    LogPaletteEntry entries[256];
    ASSERT_EQ(loader.BuildLogPalette(entries), 0);
    EXPECT_EQ(entries[3].red, 3);
    EXPECT_EQ(entries[3].flags, kPaletteExplicit);
    EXPECT_EQ(entries[250].red, 250);
    EXPECT_EQ(entries[10].red, 0x10);
    EXPECT_EQ(entries[11].blue, 0x60);
    EXPECT_EQ(entries[11].flags, kPaletteReserved | kPaletteNoCollapse);
    // Colours past the file's end stay 0.
    EXPECT_EQ(entries[40].red, 0);
    ASSERT_EQ(data.Read(folder.Write("a.bmp", BuildBmp(Bmp24()))), 0);
    ASSERT_EQ(loader.Load(data), 0);
    EXPECT_EQ(loader.BuildLogPalette(entries), 2);
}

// The test plug-in reads "TSTP" pictures: width, height, colour; its top row is inverted.
std::vector<std::uint8_t> PluginPicture(int w, int h, std::uint32_t colour, size_t size)
{
    std::vector<std::uint8_t> v(size, 0);
    std::memcpy(v.data(), "TSTP", 4);
    Put32(v, 4, static_cast<std::uint32_t>(w));
    Put32(v, 8, static_cast<std::uint32_t>(h));
    Put32(v, 12, colour);
    return v;
}

TEST_F(ImageFiles, PluginPicturesAreRendered)
{
    testfixture::ScopedLogCapture log;
    CFastPlane plane;
    ASSERT_EQ(plane.Load(folder.Write("pic.tst", PluginPicture(3, 2, 0x204060, 2048))), 0);
    int w = 0, h = 0;
    plane.GetSize(&w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(PixelOf(plane, 0, 0), 0x204060u ^ 0xFFFFFFu);
    EXPECT_EQ(PixelOf(plane, 2, 1), 0x204060u);
    ASSERT_FALSE(log.Texts().empty());
    EXPECT_EQ(log.Texts().back(), "SPI_INFO tst 3 2 24");

    // Shorter than 2 KiB: refused before the plug-in is asked.
    EXPECT_EQ(plane.Load(folder.Write("small.tst", PluginPicture(3, 2, 0, 2047))), -2);

    // The "png" plug-in case reports 600 x 200 with alpha, whatever the plug-in said.
    CDataFile data;
    ASSERT_EQ(data.Read(folder.Write("pic.PNG", PluginPicture(3, 2, 0x204060, 4096))), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Load(data), 0);
    EXPECT_TRUE(loader.HasAlpha());
    ASSERT_EQ(loader.GetSize(&w, &h), 0);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(log.Texts().back(), "SPI_INFO png 3 2 24");
}

} // namespace
} // namespace orvascoEngine
