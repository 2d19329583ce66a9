// The documented single-pixel cases of the copy, key, alpha and blend blits, through the
// dispatch on 1 x 1 surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/blend_tables.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using drawtest::TestSurface;
using Bytes = std::vector<std::uint8_t>;

struct Spot {
    const char* what;
    int kind;
    SurfaceType src, dst;
    Bytes s, d, expected;
    std::uint32_t colorKey = 0;
    int ratio = 0;
};

class BlitSpots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }

    static Bytes Run(const Spot& c)
    {
        TestSurface src(c.src, 1, 1), dst(c.dst, 1, 1);
        std::memcpy(src.At(0, 0), c.s.data(), c.s.size());
        std::memcpy(dst.At(0, 0), c.d.data(), c.d.size());
        src.info.colorKey = c.colorKey;
        BlitParams p;
        int ratio = c.ratio;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(c.kind, src.info, &p, &ratio), 0) << c.what;
        return Bytes(dst.At(0, 0), dst.At(0, 0) + c.d.size());
    }
};

TEST_F(BlitSpots, CopyAndKeyCopy)
{
    const Spot spots[] = {
        {"565 white onto 888", BlitCopy, RGB565, RGB888, {0xFF, 0xFF}, {1, 2, 3}, {0xF8, 0xFC, 0xF8}},
        {"555 white onto X888", BlitCopy, RGB555, XRGB8888, {0xFF, 0x7F}, {9, 9, 9, 9}, {0xF8, 0xF8, 0xF8, 0}},
        {"4565 alpha 15 onto 8888", BlitCopy, ARGB4565, ARGB8888, {0, 0, 0x0F, 0}, {1, 1, 1, 1}, {0, 0, 0, 0xF0}},
        {"4565 stray alpha bits", BlitCopy, ARGB4565, ARGB8888, {0, 0, 0xF0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"8888 onto 4565 keeps byte 3", BlitCopy, ARGB8888, ARGB4565, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0x12}, {0xFF, 0xFF, 0x0F, 0x12}},
        {"8888 alpha 0x0F onto 4565", BlitCopy, ARGB8888, ARGB4565, {0, 0, 0, 0x0F}, {0, 0, 9, 0x12}, {0, 0, 0, 0x12}},
        {"X888 onto 565", BlitCopy, XRGB8888, RGB565, {0xFF, 0x80, 0xFF, 0}, {0, 0}, {0x1F, 0xFC}},
        {"565 onto 555 white", BlitCopy, RGB565, RGB555, {0xFF, 0xFF}, {0, 0}, {0xFF, 0x7F}},
        {"565 onto 555 low green", BlitCopy, RGB565, RGB555, {0x20, 0x00}, {1, 1}, {0, 0}},
        {"555 onto 565 top bit", BlitCopy, RGB555, RGB565, {0xFF, 0xFF}, {0, 0}, {0xDF, 0xFF}},
        {"555 black top bit onto 565", BlitCopy, RGB555, RGB565, {0x00, 0x80}, {1, 1}, {0, 0}},
        {"555 onto 4555 keeps bit 15", BlitCopy, RGB555, ARGB4555, {0x01, 0x80}, {0, 0, 0, 0x7F}, {0x01, 0x80, 0x0F, 0x7F}},
        {"X888 onto itself", BlitCopy, XRGB8888, XRGB8888, {0x40, 0x80, 0xC0, 0x55}, {0, 0, 0, 0}, {0x40, 0x80, 0xC0, 0x55}},
        {"X888 onto XBGR", BlitCopy, XRGB8888, XBGR8888, {0x40, 0x80, 0xC0, 0x55}, {0, 0, 0, 9}, {0xC0, 0x80, 0x40, 0}},
        {"BGR888 onto 8888", BlitCopy, BGR888, ARGB8888, {0x10, 0x20, 0x30}, {0, 0, 0, 0}, {0x30, 0x20, 0x10, 0xFF}},
        {"key X888 skipped", BlitKeyCopy, XRGB8888, XRGB8888, {0x40, 0x80, 0xC0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0xC08040},
        {"key X888 with X=1 drawn", BlitKeyCopy, XRGB8888, XRGB8888, {0x40, 0x80, 0xC0, 1}, {1, 2, 3, 4}, {0x40, 0x80, 0xC0, 1}, 0xC08040},
        {"key 8888 alpha 0 skipped", BlitKeyCopy, ARGB8888, ARGB8888, {0x40, 0x80, 0xC0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0xC08040},
        {"key 8888 alpha 0x80 skipped", BlitKeyCopy, ARGB8888, ARGB8888, {0x40, 0x80, 0xC0, 0x80}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0xC08040},
        {"key 4565 alpha 15 skipped", BlitKeyCopy, ARGB4565, ARGB4565, {0xFF, 0xFF, 15, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0xFFFFFF},
        {"key 4565 other colour alpha 0 drawn", BlitKeyCopy, ARGB4565, ARGB4565, {0xFE, 0xFF, 0, 0}, {1, 2, 3, 4}, {0xFE, 0xFF, 0, 4}, 0xFFFFFF},
    };
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

TEST_F(BlitSpots, AlphaAndBlend)
{
    const std::uint16_t white = 0xFFFF;
    const Bytes w{0xFF, 0xFF};
    const Spot spots[] = {
        {"alpha 4565 a0 keeps", BlitAlpha, ARGB4565, RGB565, {0xFF, 0xFF, 0, 0}, {0x34, 0x12}, {0x34, 0x12}},
        {"alpha 4565 a15 writes", BlitAlpha, ARGB4565, RGB565, {0xCD, 0xAB, 15, 0}, {0x34, 0x12}, {0xCD, 0xAB}},
        {"alpha 4555 clears bit 15", BlitAlpha, ARGB4555, RGB555, {0x21, 0x04, 0, 0}, {0x21, 0x84}, {0x21, 0x04}},
        {"blend 565 ratio 10 keeps", BlitBlend, RGB565, RGB565, w, {0x34, 0x12}, {0x34, 0x12}, 0, 10},
        {"blend 565 ratio 250 writes", BlitBlend, RGB565, RGB565, w, {0x34, 0x12}, w, 0, 250},
        {"blend 555 equal keeps bit 15", BlitBlend, RGB555, RGB555, {0x21, 0x84}, {0x21, 0x84}, {0x21, 0x84}, 0, 128},
        {"blend 4565 onto 565 r255 a15", BlitBlend, ARGB4565, RGB565, {0xFF, 0xFF, 15, 0}, {0, 0}, w, 0, 255},
        {"blend 565 onto 4565 keeps alpha", BlitBlend, RGB565, ARGB4565, {0, 0}, {0xFF, 0xFF, 9, 0x33}, {0xEF, 0x7B, 9, 0x33}, 0, 128},
        {"blend 888 onto 8888 sets alpha", BlitBlend, RGB888, ARGB8888, {200, 200, 200}, {100, 100, 100, 7}, {149, 149, 149, 255}, 0, 128},
        {"blend 888 onto 8888 equal keeps byte 3", BlitBlend, RGB888, ARGB8888, {100, 100, 100}, {100, 100, 100, 7}, {100, 100, 100, 7}, 0, 128},
        {"keyblend X888 key skipped", BlitKeyBlend, XRGB8888, XRGB8888, {0x56, 0x34, 0x12, 0}, {0, 0, 0, 9}, {0, 0, 0, 9}, 0x123456, 255},
        {"keyblend X888 key colour byte3 255 blended", BlitKeyBlend, XRGB8888, XRGB8888, {0x56, 0x34, 0x12, 255}, {0, 0, 0, 9}, {0x56, 0x34, 0x12, 0}, 0x123456, 255},
        {"keyblend 8888 key colour any alpha skipped", BlitKeyBlend, ARGB8888, ARGB8888, {0x56, 0x34, 0x12, 77}, {0, 0, 0, 9}, {0, 0, 0, 9}, 0x123456, 255},
    };
    (void)white;
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

} // namespace
