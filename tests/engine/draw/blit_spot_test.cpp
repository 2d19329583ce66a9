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

// One case: raw bytes of a source and a destination pixel, the blit to run and the destination
// bytes it must leave. Rows fill the members by position, so reordering or inserting one shifts
// the values in the tables below. Trailing numbers left out of a row are 0. Sixteen-bit words are
// stored low byte first, so {0x34, 0x12} is the word 0x1234.
struct Spot {
    const char* what;
    int kind;
    SurfaceType src, dst;
    // Each vector must be exactly as long as a pixel of its layout: 2 bytes for the 16-bit words,
    // 3 for the 888 layouts, 4 for the rest used here. Nothing checks this. The length of d also
    // sets how many bytes are read back, so expected must match it in length or the comparison
    // fails.
    Bytes s, d, expected;
    // Written as 0xRRGGBB whatever the source layout is: 0xFF00FF matches the 565 word 0xF81F,
    // bytes {0x1F, 0xF8}. The default 0 is black and not a "no key" mark; the kinds without a key
    // test simply draw black source pixels.
    std::uint32_t colorKey = 0;
    // The blend weight, the fade level, or for the dual-factor kinds the weight of the source.
    int ratio = 0;
    // It weighs the destination: factors 255, 0 leave a plain copy of the source colour.
    int factor2 = 0;  // the second int of the dual-factor kinds
};

class BlitSpots : public ::testing::Test {
protected:
    // Runs once before the first case. Only the blend tables are prepared; a row with a Palette8
    // destination would also need the palette lookup built, as the model test does.
    static void SetUpTestSuite() { EnsureBlendTables(); }

    // Draws one case and hands back the destination pixel, leaving the comparison to the caller. A
    // bad result code is only recorded, so the bytes are still returned and the remaining rows
    // still run.
    static Bytes Run(const Spot& c)
    {
        TestSurface src(c.src, 1, 1), dst(c.dst, 1, 1);
        // The copy lengths come from the vectors, not from the surfaces, so an overlong row would
        // write past the pixel.
        std::memcpy(src.At(0, 0), c.s.data(), c.s.size());
        std::memcpy(dst.At(0, 0), c.d.data(), c.d.size());
        src.info.colorKey = c.colorKey;
        // No rectangle, size, point or clip is set: the cases rely on the defaults drawing the
        // single source pixel onto the single destination pixel.
        BlitParams p;
        // Two ints are passed for every kind, because the dual-factor kinds read a second one
        // behind the same pointer.
        int arg[2] = {c.ratio, c.factor2};
        // A 0 alone does not prove that a pixel was drawn: by the model test's rules, some pairs
        // without an instance also answer 0 and leave the destination untouched. The byte
        // comparison settles it.
        EXPECT_EQ(dst.info.GeneralBlitDispatch(c.kind, src.info, &p, arg), 0) << c.what;
        // Reads back the whole pixel, so bytes a blit must leave alone, such as byte 3 of a cell,
        // are compared too.
        return Bytes(dst.At(0, 0), dst.At(0, 0) + c.d.size());
    }
};

TEST_F(BlitSpots, CopyAndKeyCopy)
{
    // Fields widen by a plain shift and narrow by truncation, so low bits get lost: 565 green 1
    // widens to 4, and 4 >> 3 is 0 in 555. From 555 white, green 31 becomes 248 and then 62,
    // giving 0xFFDF rather than 0xFFFF. Cell alpha keeps only its low four bits, so 0x0F widens to
    // 0xF0 and 0xF0 to 0. In the key rows the spare byte of an X888 pixel takes part in the test
    // and must be 0 to match, while the alpha of 8888 and cell pixels is ignored.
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
    // Expectations rather than assertions, so one run reports every failing row by its label.
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

TEST_F(BlitSpots, AlphaAndBlend)
{
    const std::uint16_t white = 0xFFFF;
    const Bytes w{0xFF, 0xFF};
    // The 565 blend onto itself uses the ratio's upper four bits: 10 >> 4 is 0 and keeps the
    // destination, 250 >> 4 is 15 and writes the source. Byte blends floor each side on its own:
    // 200 * 128 / 255 is 100 and 100 * 127 / 255 is 49, so 149, not 150. Equal colours are skipped
    // before writing, which is why byte 3 stays 7 in that row instead of becoming 255. The alpha
    // 4555 row loses bit 15 even at alpha 0, since the destination word is rebuilt from its three
    // fields.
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

TEST_F(BlitSpots, SaturatingAddAndSubtract)
{
    // Fields clamp one by one: green 40 + 40 stops at 63 while red 1 + 1 and blue 2 + 2 give 2 and
    // 4, the word 0x17E4. A 4565 source at alpha 15 adds fourteen fifteenths, so white gives 28,
    // 58, 28; a 4555 source adds its full 31. Bit 15 differs by pair: 555 onto itself sets it when
    // just one side has it, a 4555 source keeps the destination's, and a 4555 destination has it
    // cleared. An 8888 source is scaled by its alpha, 200 * 128 / 255 = 100, except onto its own
    // layout.
    const Spot spots[] = {
        {"565 white added stays white", BlitAddSat, RGB565, RGB565, {0xFF, 0xFF}, {0x34, 0x12}, {0xFF, 0xFF}},
        {"565 black added keeps", BlitAddSat, RGB565, RGB565, {0, 0}, {0x34, 0x12}, {0x34, 0x12}},
        {"565 green 40 + 40 holds at 63", BlitAddSat, RGB565, RGB565, {0x02, 0x0D}, {0x02, 0x0D}, {0xE4, 0x17}},
        {"4565 white a15 onto black", BlitAddSat, ARGB4565, RGB565, {0xFF, 0xFF, 15, 0}, {0, 0}, {0x5C, 0xE7}},
        {"4565 white a1 adds nothing", BlitAddSat, ARGB4565, RGB565, {0xFF, 0xFF, 1, 0}, {0x34, 0x12}, {0x34, 0x12}},
        {"4555 white a15 onto black", BlitAddSat, ARGB4555, RGB555, {0xFF, 0x7F, 15, 0}, {0, 0}, {0xFF, 0x7F}},
        {"4555 onto 555 keeps bit 15", BlitAddSat, ARGB4555, RGB555, {0, 0x80, 15, 0}, {0, 0x80}, {0, 0x80}},
        {"555 bit 15 both set gives 0", BlitAddSat, RGB555, RGB555, {0x01, 0x80}, {0x01, 0x80}, {0x02, 0x00}},
        {"555 bit 15 one set gives 1", BlitSubSat, RGB555, RGB555, {0x00, 0x80}, {0x05, 0x00}, {0x05, 0x80}},
        {"555 onto 4555 clears bit 15", BlitAddSat, RGB555, ARGB4555, {0x01, 0x80}, {0x01, 0x80, 9, 0x33}, {0x02, 0x00, 9, 0x33}},
        {"8888 200 at alpha 128 adds 100", BlitAddSat, ARGB8888, RGB888, {200, 200, 200, 128}, {0, 0, 0}, {100, 100, 100}},
        {"8888 alpha 0 adds nothing", BlitAddSat, ARGB8888, XRGB8888, {200, 200, 200, 0}, {1, 2, 3, 0x77}, {1, 2, 3, 0x77}},
        {"888 onto 8888 alpha 255", BlitAddSat, RGB888, ARGB8888, {1, 2, 3}, {0, 0, 0, 7}, {1, 2, 3, 255}},
        {"BGR888 onto 8888 pairs by colour", BlitAddSat, BGR888, ARGB8888, {10, 20, 30}, {0, 0, 0, 0}, {30, 20, 10, 255}},
        {"X888 spare bytes add mod 256", BlitAddSat, XRGB8888, XRGB8888, {1, 1, 1, 0xC0}, {1, 1, 1, 0x80}, {2, 2, 2, 0x40}},
        {"X888 spare bytes subtract mod 256", BlitSubSat, XRGB8888, XRGB8888, {1, 1, 1, 0x20}, {1, 1, 1, 0x10}, {0, 0, 0, 0xF0}},
        {"565 16,32,16 minus 4,8,4", BlitSubSat, RGB565, RGB565, {0x04, 0x21}, {0x10, 0x84}, {0x0C, 0x63}},
        {"4565 white a15 from white", BlitSubSat, ARGB4565, RGB565, {0xFF, 0xFF, 15, 0}, {0xFF, 0xFF}, {0xA3, 0x18}},
        {"4565 white a14 from white", BlitSubSat, ARGB4565, RGB565, {0xFF, 0xFF, 14, 0}, {0xFF, 0xFF}, {0xA3, 0x18}},
        {"4555 white a15 from white", BlitSubSat, ARGB4555, RGB555, {0xFF, 0x7F, 15, 0}, {0xFF, 0x7F}, {0, 0}},
        {"8888 200 at alpha 128 from 888 white", BlitSubSat, ARGB8888, RGB888, {200, 200, 200, 128}, {255, 255, 255}, {155, 155, 155}},
        {"ABGR red 64 from XBGR keeps spare", BlitSubSat, ABGR8888, XBGR8888, {64, 0, 0, 255}, {128, 128, 128, 0x77}, {64, 128, 128, 0x77}},
        {"X888 from ABGR gives 70, 80, 90", BlitSubSat, XRGB8888, ABGR8888, {10, 20, 30, 0}, {100, 100, 100, 5}, {70, 80, 90, 255}},
        {"8888 alpha 0 from itself subtracts all", BlitSubSat, ARGB8888, ARGB8888, {50, 50, 50, 0}, {60, 60, 60, 9}, {10, 10, 10, 255}},
        {"565 from a cell keeps alpha and byte 3", BlitSubSat, RGB565, ARGB4565, {0x21, 0x08}, {0xFF, 0xFF, 9, 0x5A}, {0xDE, 0xF7, 9, 0x5A}},
        {"key 0xFF00FF on 565 skipped", BlitKeyAddSat, RGB565, RGB565, {0x1F, 0xF8}, {0x21, 0x08}, {0x21, 0x08}, 0x00FF00FF},
        {"key 555 with bit 15 drawn", BlitKeySubSat, RGB555, RGB555, {0x1F, 0xFC}, {0x1F, 0x7C}, {0x00, 0x80}, 0x00FF00FF},
        {"key cell any alpha skipped", BlitKeySubSat, ARGB4565, ARGB4565, {0x1F, 0xF8, 3, 0}, {0xFF, 0xFF, 9, 1}, {0xFF, 0xFF, 9, 1}, 0x00FF00FF},
        {"key X888 spare 1 drawn", BlitKeySubSat, XRGB8888, XRGB8888, {0x56, 0x34, 0x12, 1}, {0x60, 0x40, 0x20, 5}, {0x0A, 0x0C, 0x0E, 4}, 0x123456},
        {"key 8888 any alpha skipped", BlitKeyAddSat, ARGB8888, ARGB8888, {0x56, 0x34, 0x12, 9}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0x123456},
    };
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

TEST_F(BlitSpots, FadedAddAndSubtract)
{
    // "Row n" means each field times n / 15, floored: row 6 turns white into 12, 25, 12. Unkeyed
    // 565 onto itself takes level >> 4, so 240 and 255 both reach row 15 and 15 gives row 0, but
    // the keyed form and a cell destination reach only row 14 at 255. Byte sources scale by alpha
    // and then by level: 200 becomes 100, then 50. 8888 onto itself uses neither. Only the low
    // byte of the level counts, so 0x100 acts as 0.
    const Spot spots[] = {
        {"4565 a15 at level 128 uses row 6", BlitFadeAddSat, ARGB4565, RGB565, {0xFF, 0xFF, 15, 0}, {0, 0}, {0x2C, 0x63}, 0, 128},
        {"4555 a15 at level 128 uses row 7", BlitFadeAddSat, ARGB4555, RGB555, {0xFF, 0x7F, 15, 0}, {0, 0}, {0xCE, 0x39}, 0, 128},
        {"565 onto itself at 255 uses row 15", BlitFadeAddSat, RGB565, RGB565, {0xFF, 0xFF}, {0, 0}, {0xFF, 0xFF}, 0, 255},
        {"565 onto itself at 240 uses row 15", BlitFadeSubSat, RGB565, RGB565, {0xFF, 0xFF}, {0xFF, 0xFF}, {0, 0}, 0, 240},
        {"keyed 565 at 255 uses row 14", BlitKeyFadeAddSat, RGB565, RGB565, {0xFF, 0xFF}, {0, 0}, {0x5C, 0xE7}, 0x00FF00FF, 255},
        {"565 onto a cell at 255 uses row 14", BlitFadeAddSat, RGB565, ARGB4565, {0xFF, 0xFF}, {0, 0, 9, 0x33}, {0x5C, 0xE7, 9, 0x33}, 0, 255},
        {"555 level 15 adds nothing", BlitFadeAddSat, RGB555, RGB555, {0xFF, 0x7F}, {0x21, 0x04}, {0x21, 0x04}, 0, 15},
        {"555 level 16 adds a fifteenth", BlitFadeAddSat, RGB555, RGB555, {0xFF, 0x7F}, {0, 0}, {0x42, 0x08}, 0, 16},
        {"555 keeps the destination's bit 15", BlitFadeSubSat, RGB555, RGB555, {0xFF, 0xFF}, {0xFF, 0xFF}, {0x00, 0x80}, 0, 255},
        {"555 onto a cell clears bit 15", BlitFadeAddSat, RGB555, ARGB4555, {0, 0}, {0x01, 0x80, 3, 4}, {0x01, 0x00, 3, 4}, 0, 255},
        {"8888 a128 at level 128 adds 50", BlitFadeAddSat, ARGB8888, XRGB8888, {200, 200, 200, 128}, {0, 0, 0, 0x77}, {50, 50, 50, 0x77}, 0, 128},
        {"888 at level 128", BlitFadeSubSat, RGB888, RGB888, {200, 100, 0}, {200, 200, 200}, {100, 150, 200}, 0, 128},
        {"8888 onto itself ignores level 0", BlitFadeAddSat, ARGB8888, ARGB8888, {10, 20, 30, 0}, {1, 2, 3, 4}, {11, 22, 33, 255}, 0, 0},
        {"888 onto 8888 level 0 still opaque", BlitFadeAddSat, RGB888, ARGB8888, {10, 20, 30}, {1, 2, 3, 4}, {1, 2, 3, 255}, 0, 0},
        {"BGR888 onto ABGR at 255", BlitFadeAddSat, BGR888, ABGR8888, {10, 20, 30}, {1, 2, 3, 4}, {11, 22, 33, 255}, 0, 255},
        {"only the low byte of the level", BlitFadeAddSat, RGB888, RGB888, {200, 200, 200}, {0, 0, 0}, {0, 0, 0}, 0, 0x100},
        {"keyed 888 key skipped", BlitKeyFadeAddSat, RGB888, RGB888, {0x56, 0x34, 0x12}, {1, 2, 3}, {1, 2, 3}, 0x123456, 255},
        {"keyed 888 drawn", BlitKeyFadeAddSat, RGB888, RGB888, {0x57, 0x34, 0x12}, {1, 2, 3}, {0x58, 0x36, 0x15}, 0x123456, 255},
    };
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

TEST_F(BlitSpots, DualFactor)
{
    // Each side is scaled and floored separately, then summed. White 565 at 128, 127 uses rows 8
    // and 7, so red is 16 + 14 = 30, not 31. Byte channels do not clamp: 200 + 200 = 400 is stored
    // as 144. A destination with alpha is also weighted by it: alpha 15 counts as 240, so red 31
    // widens to 248, becomes 233 and narrows to 29, and alpha 0 drops the old colour altogether.
    // Source alpha 0 removes only the source's share; the destination is still scaled by its own
    // factor.
    const Spot spots[] = {
        {"565 white over white at 128, 127", BlitDualFactor, RGB565, RGB565, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xDE, 0xF7}, 0, 128, 127},
        {"888 white over white at 128, 127", BlitDualFactor, RGB888, RGB888, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, 0, 128, 127},
        {"565 at 15, 240 keeps the destination", BlitDualFactor, RGB565, RGB565, {0xFF, 0xFF}, {0x34, 0x12}, {0x34, 0x12}, 0, 15, 240},
        {"alpha-15 cell at 0, 255", BlitDualFactor, RGB565, ARGB4565, {0xFF, 0xFF}, {0xFF, 0xFF, 15, 0x66}, {0x7D, 0xEF, 15, 0x66}, 0, 0, 255},
        {"cell source alpha 0 still scales the destination", BlitDualFactor, ARGB4565, RGB565, {0xFF, 0xFF, 0, 0}, {0xFF, 0xFF}, {0xAE, 0x73}, 0, 255, 128},
        {"555 result clears bit 15", BlitDualFactor, RGB555, RGB555, {0x00, 0x80}, {0x00, 0x80}, {0, 0}, 0, 255, 0},
        {"X888 copy at 255, 0 clears the spare", BlitDualFactor, XRGB8888, XRGB8888, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 0}, 0, 255, 0},
        {"888 sums above 255 wrap", BlitDualFactor, RGB888, RGB888, {200, 200, 200}, {200, 200, 200}, {144, 144, 144}, 0, 255, 255},
        {"transparent 8888 destination takes the source", BlitDualFactor, RGB888, ARGB8888, {10, 20, 30}, {99, 99, 99, 0}, {10, 20, 30, 255}, 0, 255, 255},
        {"ABGR from XRGB pairs by colour", BlitDualFactor, XRGB8888, ABGR8888, {10, 20, 30, 7}, {0, 0, 0, 0}, {30, 20, 10, 255}, 0, 255, 0},
        {"key 0xFF00FF on 565 skipped", BlitKeyDualFactor, RGB565, RGB565, {0x1F, 0xF8}, {0x34, 0x12}, {0x34, 0x12}, 0x00FF00FF, 0, 0},
        {"565 other colour drawn black at 0, 0", BlitKeyDualFactor, RGB565, RGB565, {0x1E, 0xF8}, {0x34, 0x12}, {0, 0}, 0x00FF00FF, 0, 0},
    };
    for (const Spot& c : spots)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

} // namespace
