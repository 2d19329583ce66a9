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
}

} // namespace
} // namespace platform
