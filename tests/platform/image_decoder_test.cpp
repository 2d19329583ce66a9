#include "platform/image_decoder.h"

#include <gtest/gtest.h>

#include "tests/platform/bmp_builder.h"

namespace platform {
namespace {

using testfixture::BmpLayout;
using testfixture::BuildBmp;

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
}

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes, size_t from)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutBe32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBe32(png, static_cast<std::uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, Crc32(png, start));
}

// A w x h RGBA PNG whose image data is one stored (uncompressed) deflate block.
std::vector<std::uint8_t> Png(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(w));
    PutBe32(header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::vector<std::uint8_t> z = {0x78, 0x01, 0x01, static_cast<std::uint8_t>(raw.size()),
                                   static_cast<std::uint8_t>(raw.size() >> 8), static_cast<std::uint8_t>(~raw.size()),
                                   static_cast<std::uint8_t>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    PutBe32(z, b << 16 | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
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

// JPEG is not decoded: the packaged decoder overruns its Huffman table on this file.
TEST(ImageDecoder, JpegIsRefused)
{
    const std::uint8_t file[] = {0xFF, 0xFF, 0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xC4, 0x0E, 0x00, 0x00, 0xC4,
                                 0x00, 0x00, 0xC4, 0x0E, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x00, 0x0E, 0xFF, 0x00,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    DecodedImage img;
    EXPECT_FALSE(DecodeImage(file, sizeof file, &img));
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
