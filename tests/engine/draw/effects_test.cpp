// Each effect on each layout against the per-channel model; clipping; layouts without effects.
#include <gtest/gtest.h>

#include <random>

#include "engine/draw/blend_tables.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using namespace drawtest;

const SurfaceType kLayouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};

// Writes through At, so padding and frame keep their canary bytes. The cell size comes from the
// constructor, which lets a test change info.type first and still fill the right number of bytes.
void FillRandom(TestSurface& t, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < t.info.height; ++y)
        for (int x = 0; x < t.info.width; ++x) {
            std::uint8_t* p = t.At(x, y);
            for (int b = 0; b < t.cell; ++b)
                p[b] = static_cast<std::uint8_t>(rng());
            // Alpha of a 16-bit cell is four bits wide, so the random byte is cut to 0..15.
            if (IsCell(DescOf(t.info.type).cls))
                p[2] &= 15;
        }
}

int SatAdd(int a, int b, int max) { return std::min(a + b, max); }
int SatSub(int a, int b) { return std::max(a - b, 0); }

// The expected cell after one effect, from the layout description alone.
void RefEffect(int t, int kind, std::uint8_t* p, std::uint32_t fill, std::uint32_t param)
{
    const Desc d = DescOf(t);
    const bool g6 = Is565(d.cls);
    if (IsWordish(d.cls)) {
        const unsigned w = WordOf(p);
        const int rs = g6 ? 11 : 10, gmax = g6 ? 63 : 31;
        const int r = (w >> rs) & 31, g = (w >> 5) & gmax, b = w & 31;
        // Bit 15 is unused by the RGB555 fields but is the top red bit in RGB565.
        const unsigned top = w & 0x8000;
        const bool cell = IsCell(d.cls);
        std::uint8_t c[4] = {};
        // The colour is narrowed to the layout's own fields before any arithmetic, so sums
        // saturate at 31 or 63, not 255. For example 0x080808 becomes 1, 1, 1 in RGB555 and 1, 2,
        // 1 in RGB565.
        Encode(g6 ? 3 : 4, Chan{int(param >> 16 & 255), int(param >> 8 & 255), int(param & 255), 255}, c);
        const unsigned cw = WordOf(c);
        const int cr = (cw >> rs) & 31, cg = (cw >> 5) & gmax, cb = cw & 31;
        switch (kind) {
        case EffectFill:
            Encode(t, Chan{int(fill >> 16 & 255), int(fill >> 8 & 255), int(fill & 255), int(fill >> 24)}, p);
            break;
        case EffectFade:
            // A cell fades through its alpha alone: level 128 on alpha 15 gives 240 * 128 / 255 =
            // 120, and 120 >> 4 = 7. A plain word has its colour scaled by level >> 4 out of 15,
            // so levels 0 to 15 all give black.
            if (cell)
                p[2] = static_cast<std::uint8_t>(Mul(param, (p[2] & 15) << 4) >> 4);
            else
                SetWord(p, FadeRef(g6, param >> 4, w));
            break;
        case EffectAddColor:
        case EffectSubColor: {
            const bool add = kind == EffectAddColor;
            const int nr = add ? SatAdd(r, cr, 31) : SatSub(r, cr);
            const int ng = add ? SatAdd(g, cg, gmax) : SatSub(g, cg);
            const int nb = add ? SatAdd(b, cb, 31) : SatSub(b, cb);
            // Only a plain RGB555 word carries bit 15 through; an ARGB4555 cell loses it. The
            // cell's alpha byte is left as it was.
            SetWord(p, ((g6 || cell) ? 0u : top) | nr << rs | ng << 5 | nb);
            break;
        }
        case EffectInvert:
            // A cell flips all 16 bits, bit 15 of ARGB4555 included, and becomes opaque. A plain
            // RGB555 word keeps bit 15.
            if (cell) {
                SetWord(p, ~w & 0xFFFF);
                p[2] = 15;
            } else {
                SetWord(p, w ^ (g6 ? 0xFFFF : 0x7FFF));
            }
            break;
        }
        return;
    }
    // These pointers let the loops below change the channels of c in place, in the same red,
    // green, blue order as pc.
    int* ch[3];
    Chan c = drawtest::Decode(t, p);
    ch[0] = &c.r;
    ch[1] = &c.g;
    ch[2] = &c.b;
    const int pc[3] = {int(param >> 16 & 255), int(param >> 8 & 255), int(param & 255)};
    // Saved because Encode zeroes the X byte, while adding, subtracting and inverting must leave
    // it alone.
    const std::uint8_t spare = d.bytes == 4 ? p[3] : 0;
    switch (kind) {
    case EffectFill:
        Encode(t, Chan{int(fill >> 16 & 255), int(fill >> 8 & 255), int(fill & 255), int(fill >> 24)}, p);
        return;
    case EffectFade:
        // With real alpha only that byte is scaled and the colour stays. The other byte layouts
        // use the full 8-bit level, so 15 turns 255 into 15 here instead of black.
        if (d.spare == kA) {
            p[3] = static_cast<std::uint8_t>(Mul(param, p[3]));
            return;
        }
        for (int i = 0; i < 3; ++i)
            *ch[i] = Mul(param, *ch[i]);
        Encode(t, c, p);  // X byte becomes 0
        return;
    case EffectAddColor:
    case EffectSubColor:
    case EffectInvert:
        for (int i = 0; i < 3; ++i) {
            if (kind == EffectInvert)
                *ch[i] = 255 - *ch[i];
            else
                *ch[i] = kind == EffectAddColor ? SatAdd(*ch[i], pc[i], 255) : SatSub(*ch[i], pc[i]);
        }
        Encode(t, c, p);
        if (d.spare == kX)
            p[3] = spare;
        if (d.spare == kA)
            p[3] = 255;
        return;
    }
}

class Effects : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so no test has to prepare the blend tables
    // itself.
    static void SetUpTestSuite() { EnsureBlendTables(); }
};

TEST_F(Effects, EveryEffectOnEveryLayoutWithClipping)
{
    const std::uint32_t colours[] = {0x00FFFFFF, 0x00080808, 0x00123456, 0x80FF00C0};
    // 15 and 16 sit on either side of the first step of the 16-bit fade, which uses level >> 4.
    const int levels[] = {0, 15, 16, 128, 255};
    // One rectangle hangs over the top left corner, one lies inside the 19 x 11 surface and one
    // exceeds it.
    const Rect rects[] = {{-5, -5, 3, 3}, {2, 1, 17, 9}, {0, 0, 100, 100}};
    for (SurfaceType t : kLayouts) {
        for (int kind = EffectFill; kind <= EffectInvert; ++kind) {
            for (const Rect& rect : rects) {
                for (int v = 0; v < 5; ++v) {
                    TestSurface s(t, 19, 11);
                    FillRandom(s, t * 100 + kind * 10 + v);
                    s.info.fillColor = colours[v % 4];
                    TestSurface expect(t, 19, 11);
                    // Copies canaries as well as pixels, so the comparison below also catches
                    // writes to padding, frame or pixels outside the rectangle. Both surfaces need
                    // equal sizes: a reallocation here would leave expect.info pointing at freed
                    // memory.
                    expect.memory = s.memory;
                    std::uint32_t param = kind == EffectFade ? static_cast<std::uint32_t>(levels[v]) : colours[v % 4];
                    const std::uint8_t level = static_cast<std::uint8_t>(param);
                    // Fade reads its parameter as a single byte, the colour effects as a 32-bit
                    // value, so the pointer must match the kind.
                    const void* arg = kind == EffectFade ? static_cast<const void*>(&level) : &param;
                    ASSERT_EQ(s.info.GeneralEffectDispatch(kind, &rect, arg), 0);
                    const Rect r = s.info.ClipRect(&rect);
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            RefEffect(t, kind, expect.At(x, y), s.info.fillColor, param);
                    ASSERT_EQ(s.memory, expect.memory) << "layout " << t << " effect " << kind << " v " << v;
                    ASSERT_FALSE(s.info.locked);
                }
            }
        }
    }
}

TEST_F(Effects, MosaicBlocksAndEdges)
{
    for (SurfaceType t : kLayouts) {
        TestSurface s(t, 12, 8);
        FillRandom(s, t);
        TestSurface before(t, 12, 8);
        before.memory = s.memory;
        const Rect rect{1, 1, 11, 7};  // 10 x 6: blocks of 4, 4, 2 columns and 4, 2 rows
        const int n = 4;
        ASSERT_EQ(s.info.GeneralEffectDispatch(EffectMosaic, &rect, &n), 0);
        // A mosaic copies three bytes of a 16-bit cell; the fourth stays with its own pixel, as
        // checked below.
        const int copy = IsCell(DescOf(t).cls) ? 3 : s.cell;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 1 && x < 11 && y >= 1 && y < 7;
                // Blocks are counted from the rectangle's corner, not the surface's. For x = 10
                // the source column is 1 + 9 / 4 * 4 = 9. Pixels outside are compared with their
                // own old value.
                const int bx = inside ? 1 + (x - 1) / 4 * 4 : x, by = inside ? 1 + (y - 1) / 4 * 4 : y;
                ASSERT_EQ(std::memcmp(s.At(x, y), before.At(bx, by), copy), 0) << t << " " << x << "," << y;
                if (s.cell == 4) {
                    ASSERT_EQ(s.At(x, y)[3], copy == 3 ? before.At(x, y)[3] : before.At(bx, by)[3]);
                }
            }
        // 1 changes nothing; 0 and below are no-ops, not endless loops.
        const std::vector<std::uint8_t> after = s.memory;
        for (int size : {1, 0, -3}) {
            EXPECT_EQ(s.info.GeneralEffectDispatch(EffectMosaic, nullptr, &size), 0);
            EXPECT_EQ(s.memory, after);
        }
        const int huge = 0x7FFFFFFF;
        EXPECT_EQ(s.info.GeneralEffectDispatch(EffectMosaic, nullptr, &huge), 0);
        // One block now covers the surface, so each pixel shows the cell at (0, 0), which begins
        // kFrame bytes into the memory.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(std::memcmp(s.At(x, y), after.data() + TestSurface::kFrame, copy), 0);
    }
}

// A block as large as an int at the right edge of the widest row an int pitch allows: the block
// is cut to the surface, so its stepping never overflows. Only the two cells at the row's end
// exist; the description places them where the row's cells W - 2 and W - 1 would be.
TEST_F(Effects, MosaicOfAHugeBlockAtTheEndOfTheWidestRow)
{
    constexpr int kWidth = 0x3FFFFFFF;  // RGB565: a pitch of 2 x width still fits an int
    std::uint8_t cells[4] = {0x34, 0x12, 0xCD, 0xAB};
    CSurfaceInfo info;
    const Size size{kWidth, 1};
    // Puts cell W - 2 exactly at cells[0]. The sum is done on unsigned integers, where wrapping is
    // defined, and the rectangle keeps the effect on the two real cells.
    const auto at = reinterpret_cast<std::uintptr_t>(cells) - 2 * static_cast<std::uintptr_t>(kWidth - 2);
    info.Init(reinterpret_cast<void*>(at), 2 * kWidth, &size, RGB565);
    const Rect rect{kWidth - 2, 0, kWidth, 1};
    const int n = 0x7FFFFFFF;
    ASSERT_EQ(info.GeneralEffectDispatch(EffectMosaic, &rect, &n), 0);
    EXPECT_EQ(WordOf(cells), 0x1234u);
    EXPECT_EQ(WordOf(cells + 2), 0x1234u);  // the block's top-left cell
}

TEST_F(Effects, SpotValuesAndRefusals)
{
    // Invert twice restores; on alpha cells alpha ends 15, on ARGB8888 255.
    TestSurface a(ARGB4565, 2, 1);
    FillRandom(a, 3);
    const unsigned w = WordOf(a.At(0, 0));
    a.info.GeneralEffectDispatch(EffectInvert, nullptr, nullptr);
    a.info.GeneralEffectDispatch(EffectInvert, nullptr, nullptr);
    EXPECT_EQ(WordOf(a.At(0, 0)), w);
    EXPECT_EQ(a.At(0, 0)[2], 15);

    TestSurface p(RGB555, 1, 1);
    // Bit 15 plus the value 1 in each field; subtracting 0x080808 takes 1 from each and leaves
    // 0x8000.
    SetWord(p.At(0, 0), 0x8421);
    const std::uint32_t grey = 0x080808;
    p.info.GeneralEffectDispatch(EffectSubColor, nullptr, &grey);
    EXPECT_EQ(WordOf(p.At(0, 0)), 0x8000u);

    TestSurface x(ARGB8888, 1, 1);
    std::uint8_t cell[4] = {0, 0, 255, 255};
    std::memcpy(x.At(0, 0), cell, 4);
    const std::uint8_t half = 128;
    x.info.GeneralEffectDispatch(EffectFade, nullptr, &half);
    EXPECT_EQ(x.At(0, 0)[3], 128);
    EXPECT_EQ(x.At(0, 0)[2], 255);

    // Palette8 and unrecognised layouts: 0 and untouched.
    for (SurfaceType t : {Palette8, SurfaceUnknown}) {
        // The memory is always allocated as Palette8, then relabelled, so the unknown layout also
        // has real bytes that could be damaged.
        TestSurface pal(Palette8, 4, 4);
        pal.info.type = t;
        FillRandom(pal, 1);
        const auto before = pal.memory;
        for (int kind = 0; kind <= 5; ++kind) {
            // One int serves as level, colour or block size, whichever the kind reads.
            const int four = 4;
            EXPECT_EQ(pal.info.GeneralEffectDispatch(kind, nullptr, &four), 0);
        }
        EXPECT_EQ(pal.memory, before);
    }

    TestSurface r(RGB565, 2, 2);
    // In contrast to a layout without effects, which answers 0, an unknown kind or a missing level
    // answers 1.
    EXPECT_EQ(r.info.GeneralEffectDispatch(6, nullptr, nullptr), 1);
    EXPECT_EQ(r.info.GeneralEffectDispatch(-1, nullptr, nullptr), 1);
    EXPECT_EQ(r.info.GeneralEffectDispatch(EffectFade, nullptr, nullptr), 1);  // no level given
    r.info.SetLockHook(make_ref<CRefusingLockHook>());
    EXPECT_EQ(r.info.GeneralEffectDispatch(EffectFill, nullptr, nullptr), 1);
    EXPECT_FALSE(r.info.locked);
    // Never given memory through Init, so even a fill, which needs no parameter, answers 1.
    CSurfaceInfo none;
    EXPECT_EQ(none.GeneralEffectDispatch(EffectFill, nullptr, nullptr), 1);
}

} // namespace
