#include "platform/image_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/bmp_builder.h"
#include "tests/platform/png_builder.h"

namespace platform {
namespace {

using testfixture::BmpLayout;
using testfixture::BuildBmp;
using testfixture::Chunk;
using testfixture::Png;
using testfixture::PutBe32;

std::uint32_t Bgr(const DecodedImage& img, int x, int y)
{
    const std::uint8_t* p = &img.bgra[(static_cast<size_t>(y) * img.width + x) * 4];
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// A 3 x 2 palette picture: rows stored bottom-up, padded to 4 bytes.
BmpLayout PaletteBmp()
{
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.bpp = 8;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = {1, 2, 3, 0, /* top row: */ 3, 3, 1, 0};
    return s;
}

TEST(ImageDecoder, PaletteBmpComesOutTopRowFirst)
{
    auto file = BuildBmp(PaletteBmp());
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(Bgr(img, 0, 0), 0x0000FFu);
    EXPECT_EQ(Bgr(img, 2, 0), 0xFF0000u);
    EXPECT_EQ(Bgr(img, 0, 1), 0xFF0000u);
    EXPECT_EQ(Bgr(img, 1, 1), 0x00FF00u);
    EXPECT_EQ(img.bgra[3], 255);
}

// Run-length encoded 8-bit: a run, an absolute block, end of line, a delta, end of picture.
TEST(ImageDecoder, RunLengthBmpIsExpanded)
{
    BmpLayout s = PaletteBmp();
    s.width = 4;
    s.compression = 1;
    s.pixels = {2, 1, /* run of two red */
                0, 3, 2, 3, 2, 0, /* absolute: green, blue, green, padded */
                0, 0,             /* end of line */
                0, 2, 1, 0,       /* delta: one right */
                3, 3,             /* three blue */
                0, 1};
    auto file = BuildBmp(s);
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.width, 4);
    // Bottom row (stored first) is the picture's last row.
    EXPECT_EQ(Bgr(img, 0, 1), 0xFF0000u);
    EXPECT_EQ(Bgr(img, 1, 1), 0xFF0000u);
    EXPECT_EQ(Bgr(img, 2, 1), 0x00FF00u);
    EXPECT_EQ(Bgr(img, 3, 1), 0x0000FFu);
    EXPECT_EQ(Bgr(img, 0, 0), 0x000000u);
    EXPECT_EQ(Bgr(img, 1, 0), 0x0000FFu);
    EXPECT_EQ(Bgr(img, 3, 0), 0x0000FFu);

    // The shortest such file, a header with neither colour table nor stream (54 bytes), is a
    // black picture, as is one whose stream only ends the picture.
    for (const std::vector<std::uint8_t>& stream : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 1}}) {
        BmpLayout bare;
        bare.width = 2;
        bare.height = 2;
        bare.bpp = 8;
        bare.compression = 1;
        bare.pixels = stream;
        auto bareFile = BuildBmp(bare);
        ASSERT_EQ(bareFile.size(), 54 + stream.size());
        DecodedImage black;
        ASSERT_TRUE(DecodeImage(bareFile.data(), bareFile.size(), &black)) << bareFile.size() << " bytes";
        ASSERT_EQ(black.width, 2);
        ASSERT_EQ(black.height, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(Bgr(black, x, y), 0x000000u) << x << "," << y;
                EXPECT_EQ(black.bgra[(static_cast<size_t>(y) * 2 + x) * 4 + 3], 255) << x << "," << y;
            }
    }
}


// Game pictures are drawn for the screen as they are: 16-bit samples are reduced to their
// 8-bit values and a gamma chunk changes nothing (the decoder once treated both as linear
// light and brightened them, 0x4000 grey coming out 0x88).
TEST(ImageDecoder, PngSamplesComeOutAsStoredWhateverTheirDepthAndGamma)
{
    const std::vector<std::uint8_t> gammaOne = {0, 1, 0x86, 0xA0};      // 100000: 1.0
    const std::vector<std::uint8_t> gammaScreen = {0, 0, 0xB1, 0x8F};   // 45455
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> bgra;  // two pixels
    };
    const Case cases[] = {
        {"16-bit grey", Png(2, 1, {0x40, 0x00, 0x80, 0x00}, 16, 0), {0x40, 0x40, 0x40, 0xFF, 0x80, 0x80, 0x80, 0xFF}},
        {"8-bit grey, gamma 1.0", Png(2, 1, {0x40, 0x80}, 8, 0, {{"gAMA", gammaOne}}),
         {0x40, 0x40, 0x40, 0xFF, 0x80, 0x80, 0x80, 0xFF}},
        {"16-bit colour", Png(2, 1, {0x40, 0x00, 0x80, 0x00, 0xC0, 0x00, 0x10, 0x00, 0x20, 0x00, 0xFF, 0xFF}, 16, 2),
         {0xC0, 0x80, 0x40, 0xFF, 0xFF, 0x20, 0x10, 0xFF}},
        {"8-bit colour, gamma 1.0", Png(2, 1, {0x40, 0x80, 0xC0, 0x10, 0x20, 0x30}, 8, 2, {{"gAMA", gammaOne}}),
         {0xC0, 0x80, 0x40, 0xFF, 0x30, 0x20, 0x10, 0xFF}},
        {"16-bit colour with alpha, gamma of a screen",
         Png(2, 1, {0x40, 0, 0x80, 0, 0xC0, 0, 0x80, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x20, 0}, 16, 6, {{"gAMA", gammaScreen}}),
         {0xC0, 0x80, 0x40, 0x80, 0x00, 0x00, 0xFF, 0x20}},
        {"16-bit grey with alpha, gamma 1.0", Png(2, 1, {0x40, 0, 0xFF, 0xFF, 0x80, 0, 0x40, 0}, 16, 4, {{"gAMA", gammaOne}}),
         {0x40, 0x40, 0x40, 0xFF, 0x80, 0x80, 0x80, 0x40}},
    };
    for (const Case& c : cases) {
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), &img)) << c.what;
        ASSERT_EQ(img.width, 2) << c.what;
        EXPECT_EQ(img.bgra, c.bgra) << c.what;
    }
}

TEST(ImageDecoder, PngKeepsItsAlpha)
{
    auto file = Png(2, 1, {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x00, 0xFF});
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.width, 2);
    EXPECT_EQ(Bgr(img, 0, 0), 0x102030u);
    EXPECT_EQ(img.bgra[3], 0x40);
    EXPECT_EQ(Bgr(img, 1, 0), 0xFF0000u);
}

std::vector<std::uint8_t> Seed(const char* name)
{
    // The seed corpus of the image fuzz target, beside this file's folder; a seed's first byte
    // picks the target's file name and surface, the file follows.
    std::string here = __FILE__;
    std::string folder = here.substr(0, here.find_last_of('/') + 1);
    std::ifstream in(folder + "../fuzz/image_file/" + name, std::ios::binary);
    std::vector<std::uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!seed.empty())
        seed.erase(seed.begin());
    return seed;
}

// A PNG whose only image data chunk is empty: refused, and no decoder reads through a null
// pointer (one did, under the undefined-behaviour checker).
TEST(ImageDecoder, PngWithAnEmptyDataChunkIsRefused)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutBe32(header, 1);
    PutBe32(header, 1);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", {});
    DecodedImage img;
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), &img));
    Chunk(png, "IEND", {});
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), &img));
}

// JPEG pictures decode (baseline, progressive, grey); the file that once made a decoder write
// past its Huffman table is refused.
TEST(ImageDecoder, JpegDecodes)
{
    for (const char* name : {"jpeg_baseline", "jpeg_progressive", "jpeg_gray"}) {
        auto file = Seed(name);
        ASSERT_FALSE(file.empty()) << name;
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img)) << name;
        EXPECT_EQ(img.width, 16) << name;
        EXPECT_EQ(img.height, 8) << name;
        EXPECT_EQ(img.bgra[3], 255) << name;
        if (std::string(name) != "jpeg_gray") {
            // The middle of the red square (lossy: near red).
            const std::uint8_t* p = &img.bgra[(4 * 16 + 4) * 4];
            EXPECT_GT(p[2], 200) << name;
            EXPECT_LT(p[1], 60) << name;
            EXPECT_LT(p[0], 60) << name;
        }
    }
    auto crafted = Seed("jpeg_huffman_overflow");
    ASSERT_FALSE(crafted.empty());
    DecodedImage img;
    EXPECT_FALSE(DecodeImage(crafted.data(), crafted.size(), &img));
    const std::uint8_t file[] = {0xFF, 0xD8, 0xFF, 0xC4, 0x0E, 0x00, 0x00, 0xC4, 0x00, 0x00, 0xC4, 0x0E,
                                 0x00, 0x00, 0x00, 0x02, 0xC4, 0x00, 0x0E, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(DecodeImage(file, sizeof file, &img));
}

// The first frame of a GIF on its logical screen: interlaced rows in place, the transparent
// index clear, pixels outside the frame clear, later frames ignored.
TEST(ImageDecoder, GifFirstFrameOnItsScreen)
{
    auto file = Seed("gif_interlaced_two_frames");
    ASSERT_FALSE(file.empty());
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 8);
    auto alpha = [&](int x, int y) { return img.bgra[(static_cast<size_t>(y) * 16 + x) * 4 + 3]; };
    // The frame is 12 x 6 at (2, 1); its pixel (x, y) has index (x + y) % 4; index 0 is clear.
    const std::uint32_t colours[] = {0, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            int index = (x + y) % 4;
            EXPECT_EQ(alpha(2 + x, 1 + y), index == 0 ? 0 : 255) << x << "," << y;
            if (index != 0) {
                EXPECT_EQ(Bgr(img, 2 + x, 1 + y), colours[index]) << x << "," << y;
            }
        }
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(15, 7), 0);

    file = Seed("gif_local_colours");
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    EXPECT_EQ(Bgr(img, 0, 0), 0x0A141Eu);
    EXPECT_EQ(Bgr(img, 1, 1), 0xC89664u);
}

// Every decoder refuses a picture beyond the limits before it sets memory aside for it.
TEST(ImageDecoder, EveryFormatKeepsThePixelLimits)
{
    DecodedImage img;
    // PNG: 4097 x 4097 is within the side limit but over the pixel limit.
    auto png = Png(1, 1, {1, 2, 3, 4});
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), &img));
    auto big = Png(1, 1, {1, 2, 3, 4});
    big.resize(8);
    std::vector<std::uint8_t> header;
    PutBe32(header, 4097);
    PutBe32(header, 4097);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(big, "IHDR", header);
    png.erase(png.begin(), png.begin() + 33);
    big.insert(big.end(), png.begin(), png.end());
    EXPECT_FALSE(DecodeImage(big.data(), big.size(), &img));

    // JPEG: the frame header made 5000 x 5000.
    auto jpeg = Seed("jpeg_baseline");
    ASSERT_FALSE(jpeg.empty());
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 5000 >> 8, jpeg[i + 6] = 5000 & 0xFF, jpeg[i + 7] = 5000 >> 8, jpeg[i + 8] = 5000 & 0xFF;
            break;
        }
    }
    EXPECT_FALSE(DecodeImage(jpeg.data(), jpeg.size(), &img));

    // GIF: a logical screen of 5000 x 5000, then one of 16385 x 1.
    auto gif = Seed("gif_local_colours");
    ASSERT_EQ(gif.size(), 36u);
    gif[6] = 5000 & 0xFF, gif[7] = 5000 >> 8, gif[8] = 5000 & 0xFF, gif[9] = 5000 >> 8;
    EXPECT_FALSE(DecodeImage(gif.data(), gif.size(), &img));
    gif[6] = 16385 & 0xFF, gif[7] = 16385 >> 8, gif[8] = 1, gif[9] = 0;
    EXPECT_FALSE(DecodeImage(gif.data(), gif.size(), &img));
}

// The BMP kinds read here: each depth, bit fields, the alpha of 32-bit pixels, row order.
TEST(ImageDecoder, BmpDepthsAndBitFields)
{
    struct Case {
        const char* what;
        BmpLayout layout;
        std::uint32_t first;  // colour of pixel (0, 0)
        std::uint32_t second; // colour of pixel (1, 0)
        std::uint8_t alpha;   // alpha of pixel (0, 0)
    };
    auto make = [](int bpp, int compression, std::vector<std::uint32_t> palette, std::vector<std::uint8_t> pixels,
                   int height = 1) {
        BmpLayout s;
        s.width = 2;
        s.height = height;
        s.bpp = bpp;
        s.compression = compression;
        s.palette = std::move(palette);
        s.pixels = std::move(pixels);
        return s;
    };
    const Case cases[] = {
        {"1-bit", make(1, 0, {0x102030, 0xFFFFFF}, {0x40, 0, 0, 0}), 0x102030, 0xFFFFFF, 255},
        {"4-bit", make(4, 0, {0, 0x00FF00, 0x0000FF}, {0x21, 0, 0, 0}), 0x0000FF, 0x00FF00, 255},
        {"16-bit 5-5-5", make(16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}), 0xFF0000, 0x0000FF, 255},
        {"16-bit 5-6-5 fields", make(16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0x10, 0x00}), 0x00FF00, 0x000084, 255},
        {"24-bit", make(24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0}), 0x030201, 0x060504, 255},
        {"32-bit, alpha unused", make(32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 0x030201, 0x060504, 255},
        {"32-bit with alpha", make(32, 0, {}, {1, 2, 3, 0x80, 4, 5, 6, 0}), 0x030201, 0x060504, 0x80},
        {"32-bit fields", make(32, 3, {0xFF, 0xFF00, 0xFF0000}, {1, 2, 3, 9, 4, 5, 6, 9}), 0x010203, 0x040506, 255},
    };
    for (const Case& c : cases) {
        auto file = BuildBmp(c.layout);
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img)) << c.what;
        EXPECT_EQ(Bgr(img, 0, 0), c.first) << c.what;
        EXPECT_EQ(Bgr(img, 1, 0), c.second) << c.what;
        EXPECT_EQ(img.bgra[3], c.alpha) << c.what;
    }
    // A negative height stores the rows top-down.
    BmpLayout topDown = make(24, 0, {}, {1, 1, 1, 2, 2, 2, 0, 0, 9, 9, 9, 8, 8, 8, 0, 0}, -2);
    auto file = BuildBmp(topDown);
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(Bgr(img, 0, 0), 0x010101u);
    EXPECT_EQ(Bgr(img, 0, 1), 0x090909u);
    // The short 12-byte header with 3-byte colour entries.
    std::vector<std::uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0,
                                      2, 0, 1, 0, 1, 0, 1, 0, 0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0};
    ASSERT_TRUE(DecodeImage(core.data(), core.size(), &img));
    EXPECT_EQ(Bgr(img, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Bgr(img, 1, 0), 0x102030u);
}

// A run-length picture of 17 MB whose runs never end a line: the position passes any int
// and the expansion must neither overflow nor walk off the row.
TEST(ImageDecoder, LongRunLengthStreamWithoutLineEnds)
{
    BmpLayout s = PaletteBmp();
    s.width = 16;
    s.height = 1;
    s.compression = 1;
    s.pixels.assign(17u << 20, 0);
    for (size_t i = 0; i < s.pixels.size(); i += 2) {
        s.pixels[i] = 255;
        s.pixels[i + 1] = 2;
    }
    auto file = BuildBmp(s);
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &img));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(Bgr(img, x, 0), 0x00FF00u) << x;
}

TEST(ImageDecoder, RefusesWhatIsNoPicture)
{
    auto file = BuildBmp(PaletteBmp());
    DecodedImage img;
    EXPECT_FALSE(DecodeImage(file.data(), 20, &img));
    EXPECT_FALSE(DecodeImage(file.data(), 0, &img));
    std::vector<std::uint8_t> junk(300, 0x5A);
    EXPECT_FALSE(DecodeImage(junk.data(), junk.size(), &img));
    // A run-length stream that runs off the end decodes what it has and stops.
    BmpLayout s = PaletteBmp();
    s.compression = 1;
    s.pixels = {0, 200, 1};
    file = BuildBmp(s);
    EXPECT_TRUE(DecodeImage(file.data(), file.size(), &img));
    // Sides beyond the limit are refused before anything is allocated.
    s = PaletteBmp();
    s.width = kMaxDecodedSide + 1;
    file = BuildBmp(s);
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), &img));
    // So is a header cut short that claims a large picture.
    s = PaletteBmp();
    s.width = 14657;
    s.height = 10496;
    file = BuildBmp(s);
    file.resize(36);
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), &img));
}

} // namespace
} // namespace platform
