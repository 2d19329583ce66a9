// The copy, colour-key copy, alpha, blend and colour-key blend blits on random planes, for
// every pair of layouts, against a per-pixel model of their rules written out here on its own
// (layouts, key pixels, weights and the pairs each kind serves), in every processor form this
// machine runs. Pairs without an instance are held to their result code and an untouched
// destination.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_clip.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_types.h"
#include "engine/draw/surface_info.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using drawtest::TestSurface;

// ---- layouts -------------------------------------------------------------------------------

bool IsWord(int t) { return t == RGB565 || t == RGB555; }
bool IsCell(int t) { return t == ARGB4565 || t == ARGB4555; }
bool Has565(int t) { return t == RGB565 || t == ARGB4565; }
bool IsThree(int t) { return t == RGB888 || t == BGR888; }
bool IsX(int t) { return t == XRGB8888 || t == XBGR8888; }
bool IsA8(int t) { return t == ARGB8888 || t == ABGR8888; }
bool IsBytes(int t) { return IsThree(t) || IsX(t) || IsA8(t); }
// Red in byte 0 (R, G, B order) rather than byte 2 (B, G, R order).
bool RedFirst(int t) { return t == BGR888 || t == XBGR8888 || t == ABGR8888; }
int CellBytes(int t) { return IsWord(t) ? 2 : IsThree(t) ? 3 : (IsX(t) || IsA8(t) || IsCell(t)) ? 4 : t == Palette8 ? 1 : 0; }

unsigned Word(const std::uint8_t* p) { return p[0] | p[1] << 8; }
void PutWord(std::uint8_t* p, unsigned w)
{
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// Widening by a plain shift: the low bits become 0.
Rgba Decode(int t, const std::uint8_t* p)
{
    Rgba c;
    if (IsWord(t) || IsCell(t)) {
        const unsigned w = Word(p);
        if (Has565(t)) {
            c.r = static_cast<int>(w >> 11) << 3;
            c.g = static_cast<int>((w >> 5) & 0x3F) << 2;
        } else {
            c.r = static_cast<int>((w >> 10) & 0x1F) << 3;
            c.g = static_cast<int>((w >> 5) & 0x1F) << 3;
        }
        c.b = static_cast<int>(w & 0x1F) << 3;
        if (IsCell(t))
            c.a = (p[2] & 0x0F) << 4;
        return c;
    }
    const int ri = RedFirst(t) ? 0 : 2, bi = RedFirst(t) ? 2 : 0;
    c.r = p[ri];
    c.g = p[1];
    c.b = p[bi];
    if (IsA8(t))
        c.a = p[3];
    return c;
}

unsigned PackWord(bool g6, int r, int g, int b)
{
    return g6 ? static_cast<unsigned>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
              : static_cast<unsigned>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// The colour channels only (a cell's alpha byte and byte 3 of a 4-byte pixel stay).
void PutColour(int t, const Rgba& c, std::uint8_t* p)
{
    if (IsWord(t) || IsCell(t)) {
        PutWord(p, PackWord(Has565(t), c.r, c.g, c.b));
        return;
    }
    p[RedFirst(t) ? 0 : 2] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[RedFirst(t) ? 2 : 0] = static_cast<std::uint8_t>(c.b);
}

// Narrowing truncates; X bytes are written 0, alpha as the layout holds it, a cell's byte 3 stays.
void Encode(int t, const Rgba& c, std::uint8_t* p)
{
    PutColour(t, c, p);
    if (IsCell(t))
        p[2] = static_cast<std::uint8_t>(c.a >> 4);
    else if (IsX(t))
        p[3] = 0;
    else if (IsA8(t))
        p[3] = static_cast<std::uint8_t>(c.a);
}

bool SameColour(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// ---- weights -------------------------------------------------------------------------------

int M(int a, int v) { return v * a / 255; }
int I(int a, int v) { return v * (255 - a) / 255; }

// Each field of a 16-bit colour word times k / 15, floored (bit 15 of an RGB555 word dropped).
unsigned Fade(bool g6, int k, unsigned w)
{
    if (g6)
        return ((w >> 11) * k / 15) << 11 | (((w >> 5) & 63) * k / 15) << 5 | ((w & 31) * k / 15);
    return (((w >> 10) & 31) * k / 15) << 10 | (((w >> 5) & 31) * k / 15) << 5 | ((w & 31) * k / 15);
}

// Two-sided fade of 16-bit words: the sum of the two faded words, kept to 16 bits.
unsigned FadeMix(bool g6, int k, unsigned dw, unsigned sw) { return (Fade(g6, 15 - k, dw) + Fade(g6, k, sw)) & 0xFFFF; }

// The fields of two words widened, mixed as M(w, s) + I(w, d) and narrowed.
unsigned WeighWord(bool g6, unsigned dw, unsigned sw, int w)
{
    const int t = g6 ? RGB565 : RGB555;
    std::uint8_t dp[2], sp[2];
    PutWord(dp, dw);
    PutWord(sp, sw);
    const Rgba d = Decode(t, dp), s = Decode(t, sp);
    return PackWord(g6, M(w, s.r) + I(w, d.r), M(w, s.g) + I(w, d.g), M(w, s.b) + I(w, d.b));
}

// Byte channels mixed with weight w, unless the colours are already equal; X bytes become 0
// and an 8-bit alpha destination becomes opaque on written pixels.
void WeighBytes(int st, int dt, const std::uint8_t* s, std::uint8_t* d, int w)
{
    const Rgba sc = Decode(st, s), dc = Decode(dt, d);
    if (SameColour(sc, dc))
        return;
    Encode(dt, Rgba{M(w, sc.r) + I(w, dc.r), M(w, sc.g) + I(w, dc.g), M(w, sc.b) + I(w, dc.b), 255}, d);
}

// ---- the pairs each kind serves --------------------------------------------------------------

bool CopyServes(int st, int dt)
{
    static const char* const kRows[] = {
        // destination: Pal 565 555 888 BGR XRGB XBGR 4565 4555 ARGB ABGR
        "           ",   // Palette8
        " xxxxxxx   ",   // RGB565
        "xxxxxxx x  ",   // RGB555
        " xxxxxx  x ",   // RGB888
        " xxxxxx  xx",   // BGR888
        " xxxxxx  x ",   // XRGB8888
        " xxxxxx  xx",   // XBGR8888
        " xxxxxxxxxx",   // ARGB4565
        " xxxxxxxxxx",   // ARGB4555
        " xxxxxxxxxx",   // ARGB8888
        " xxxxxxxxxx",   // ABGR8888
    };
    auto row = [](int t) { return t >= Palette8 && t <= XBGR8888 ? t - Palette8 : t >= ARGB4565 && t <= ABGR8888 ? t - 3 : -1; };
    const int r = row(st), c = row(dt);
    return r >= 0 && c >= 0 && kRows[r][c] == 'x';
}

bool SharedPairServes(int st, int dt)
{
    const bool opaque16 = IsWord(st), opaque24 = IsThree(st) || IsX(st);
    if (st == dt)
        return IsWord(st) || IsCell(st) || IsBytes(st);
    if (opaque16)
        return (st == RGB565 && dt == ARGB4565) || (st == RGB555 && dt == ARGB4555);
    if (opaque24)
        return IsA8(dt);
    if (st == ARGB4565)
        return dt == RGB565;
    if (st == ARGB4555)
        return dt == RGB555;
    if (st == ARGB8888)
        return dt == RGB888 || dt == XRGB8888;
    if (st == ABGR8888)
        return dt == BGR888 || dt == XBGR8888;
    return false;
}

bool AlphaServes(int st, int dt)
{
    switch (st) {
    case ARGB4565: return dt == ARGB4565 || dt == RGB565;
    case ARGB4555: return dt == ARGB4555 || dt == RGB555;
    case ARGB8888: return dt == ARGB8888 || dt == RGB888 || dt == XRGB8888;
    case ABGR8888: return dt == ABGR8888 || dt == BGR888 || dt == XBGR8888;
    default: return false;
    }
}

bool Serves(int kind, int st, int dt)
{
    switch (kind) {
    case BlitCopy: return CopyServes(st, dt);
    case BlitAlpha: return AlphaServes(st, dt);
    default: return SharedPairServes(st, dt);
    }
}

// The answer for a pair without an instance: a copy from a layout that copies nowhere and a
// same-layout pair of the other kinds draw nothing and answer 0; the alpha kind answers 2.
int ResultWithoutInstance(int kind, int st, int dt)
{
    if (kind == BlitCopy) {
        for (int d = 0; d < kSurfaceTypeCount; ++d)
            if (CopyServes(st, d))
                return 2;
        return 0;
    }
    if (kind == BlitAlpha)
        return 2;
    return st == dt ? 0 : 2;
}

// ---- key pixels ----------------------------------------------------------------------------

// The colour key 0xAARRGGBB as one source pixel, as the source compares it: the 16-bit word, or
// the colour bytes in the layout's order, and for the X layouts a fourth byte 0 that takes part.
bool IsKeyPixel(int st, const std::uint8_t* s, std::uint32_t key)
{
    const int rr = (key >> 16) & 255, gg = (key >> 8) & 255, bb = key & 255;
    if (IsWord(st) || IsCell(st))
        return Word(s) == PackWord(Has565(st), rr, gg, bb);
    std::uint8_t k[4] = {};
    PutColour(st, Rgba{rr, gg, bb}, k);
    if (IsX(st))
        return std::memcmp(s, k, 4) == 0;
    return std::memcmp(s, k, 3) == 0;
}

// ---- per-pixel rules -----------------------------------------------------------------------

void CopyPixel(int st, int dt, const std::uint8_t* s, std::uint8_t* d)
{
    if (st == dt) {
        std::memcpy(d, s, IsCell(st) ? 3 : CellBytes(st));  // a cell's byte 3 stays
    } else if (st == RGB555 && dt == ARGB4555) {
        d[0] = s[0];  // bit 15 travels with the word
        d[1] = s[1];
        d[2] = 15;
    } else if (dt == Palette8) {
        d[0] = PaletteLookup555[Word(s) & 0x7FFF];  // the table holds the 15 colour bits
    } else {
        Encode(dt, Decode(st, s), d);
    }
}

void AlphaPixel(int st, int dt, const std::uint8_t* s, std::uint8_t* d)
{
    if (IsCell(st) && IsWord(dt)) {
        PutWord(d, FadeMix(Has565(st), s[2], Word(d), Word(s)));
    } else if (IsCell(st)) {
        const int sa = s[2] & 15, da = d[2] & 15;
        const int t = M(16 * da, 16 * (15 - sa));
        const int sum = t + 16 * sa;
        d[2] = static_cast<std::uint8_t>(sum >> 4);
        if (sum != 0) {
            const bool g6 = Has565(st);
            PutWord(d, (Fade(g6, 16 * sa * 15 / sum, Word(s)) + Fade(g6, t * 15 / sum, Word(d))) & 0xFFFF);
        }
    } else if (st == dt) {
        const int sa = s[3], t = M(d[3], 255 - sa), sum = sa + t;
        if (sum == 0)
            return;
        const int ws = 255 * sa / sum, wd = 255 * t / sum;
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>(M(ws, s[i]) + M(wd, d[i]));
        d[3] = 255;
    } else {
        WeighBytes(st, dt, s, d, s[3]);
    }
}

void BlendPixel(int st, int dt, const std::uint8_t* s, std::uint8_t* d, int r, bool perTwoFiftySix)
{
    if (perTwoFiftySix) {
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>(s[i] * r / 256 + d[i] * (255 - r) / 256);
        d[3] = 0;
    } else if (IsWord(st) && st == dt) {
        if (Word(s) != Word(d))
            PutWord(d, FadeMix(Has565(st), r >> 4, Word(d), Word(s)));
    } else if (IsCell(st) && IsWord(dt)) {
        PutWord(d, FadeMix(Has565(st), M(r, 16 * s[2]) >> 4, Word(d), Word(s)));
    } else if (IsCell(st)) {
        PutWord(d, WeighWord(Has565(st), Word(d), Word(s), M(16 * (s[2] & 15), r)));
    } else if (IsWord(st)) {
        PutWord(d, WeighWord(Has565(st), Word(d), Word(s), r));
    } else {
        WeighBytes(st, dt, s, d, IsA8(st) ? M(r, s[3]) : r);
    }
}

// One pixel of any of the kinds: the key test of the keyed kinds, then the pair's rule.
void ModelPixel(int kind, int st, int dt, const std::uint8_t* s, std::uint8_t* d, std::uint32_t key, int r,
                bool perTwoFiftySix)
{
    if ((kind == BlitKeyCopy || kind == BlitKeyBlend) && IsKeyPixel(st, s, key))
        return;
    if (kind == BlitCopy || kind == BlitKeyCopy)
        CopyPixel(st, dt, s, d);
    else if (kind == BlitAlpha)
        AlphaPixel(st, dt, s, d);
    else
        BlendPixel(st, dt, s, d, r, perTwoFiftySix);
}

// ---- random planes -------------------------------------------------------------------------

// Random bytes in every cell (a cell's alpha in the low four bits of byte 2, as the layout
// keeps it); some source pixels take the key colour and some destination pixels the source's
// colour, so that the key and skip-equal rules meet both outcomes.
void FillRandomPlanes(TestSurface& src, TestSurface& dst, const std::uint32_t key, std::mt19937& rng, int sx0, int sy0,
                      int dx0, int dy0, int w, int h)
{
    auto fill = [&rng](TestSurface& t) {
        for (int y = 0; y < t.info.height; ++y)
            for (int x = 0; x < t.info.width; ++x) {
                std::uint8_t* p = t.At(x, y);
                for (int b = 0; b < t.cell; ++b)
                    p[b] = static_cast<std::uint8_t>(rng());
                if (IsCell(t.info.type))
                    p[2] &= 15;
            }
    };
    fill(src);
    fill(dst);
    const int st = src.info.type, dt = dst.info.type;
    if (CellBytes(st) < 2 || CellBytes(dt) < 1)
        return;
    const Rgba keyColour{static_cast<int>((key >> 16) & 255), static_cast<int>((key >> 8) & 255), static_cast<int>(key & 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* s = src.At(sx0 + x, sy0 + y);
            std::uint8_t* d = dst.At(dx0 + x, dy0 + y);
            switch (rng() % 8) {
            case 0:
                PutColour(st, keyColour, s);
                if (IsX(st) && rng() % 2)
                    s[3] = 0;  // the whole key pixel
                break;
            case 1:
                if (CellBytes(dt) >= 2) {
                    PutColour(dt, Decode(st, s), d);
                    if (IsWord(st) && IsWord(dt) && rng() % 2)
                        PutWord(d, Word(s));  // the same word, bit 15 included
                }
                break;
            default: break;
            }
        }
}

class BlitModel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureBlendTables();
        std::vector<PaletteEntry> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] =
                PaletteEntry{static_cast<std::uint8_t>(i * 53), static_cast<std::uint8_t>(i * 29), static_cast<std::uint8_t>(255 - i)};
        BuildPaletteLookup555(palette.data(), 256);
    }
};

// Every kind over every pair of the fourteen layout values, a few seeded rounds each, in every
// processor form: a 22-pixel-wide rectangle (two groups of eight and a tail) placed inside
// larger planes, so only its cells may change.
TEST_F(BlitModel, CopyAlphaAndBlendKindsOverEveryPairOnRandomPlanes)
{
    const int kinds[] = {BlitCopy, BlitKeyCopy, BlitAlpha, BlitBlend, BlitKeyBlend};
    std::mt19937 rng(20261217);
    int modelled = 0;
    for (BlitCpu form : drawtest::RunnableBlitCpus()) {
        struct Restore {
            BlitCpu setting;
            ~Restore() { LimitBlitCpu(setting); }
        } restore{LimitBlitCpu(form)};
        for (int kind : kinds)
            for (int st = 0; st < kSurfaceTypeCount; ++st)
                for (int dt = 0; dt < kSurfaceTypeCount; ++dt)
                    for (int round = 0; round < 3; ++round) {
                        const int w = 22, h = 5, sx0 = 3, sy0 = 1, dx0 = 5, dy0 = 2;
                        TestSurface src(static_cast<SurfaceType>(st), 29, 7);
                        TestSurface dst(static_cast<SurfaceType>(dt), 31, 9);
                        const std::uint32_t key = static_cast<std::uint32_t>(rng());  // any alpha byte
                        src.info.colorKey = key;
                        FillRandomPlanes(src, dst, key, rng, sx0, sy0, dx0, dy0, w, h);
                        const int ratioArg = static_cast<int>(rng() % 0x300);
                        const int r = ratioArg & 255;
                        const std::vector<std::uint8_t> before = dst.memory;

                        const Rect srcRect{sx0, sy0, sx0 + w, sy0 + h};
                        const Point at{dx0, dy0};
                        BlitParams params;
                        params.srcRect = &srcRect;
                        params.dstPoint = &at;
                        const int result = dst.info.GeneralBlitDispatch(kind, src.info, &params, &ratioArg);
                        const std::string what = std::string("kind ") + std::to_string(kind) + " " + std::to_string(st) + "->" +
                                                 std::to_string(dt) + " ratio " + std::to_string(ratioArg) + " form " +
                                                 BlitCpuName(form);
                        ASSERT_FALSE(src.info.locked || dst.info.locked) << what;
                        ASSERT_TRUE(dst.CanariesIntact()) << what;
                        if (!Serves(kind, st, dt)) {
                            EXPECT_EQ(result, ResultWithoutInstance(kind, st, dt)) << what;
                            EXPECT_EQ(dst.memory, before) << what;
                            continue;
                        }
                        ASSERT_EQ(result, 0) << what;
                        ++modelled;
                        // The processor path of the XRGB8888 blend divides by 256 and skips nothing.
                        const bool perTwoFiftySix = kind == BlitBlend && st == XRGB8888 && dt == XRGB8888 && ChosenBlitCpu() != BlitCpu::Portable;
                        std::vector<std::uint8_t> expect = before;
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x) {
                                const std::uint8_t* s = src.At(sx0 + x, sy0 + y);
                                std::uint8_t* d = expect.data() + (dst.At(dx0 + x, dy0 + y) - dst.memory.data());
                                ModelPixel(kind, st, dt, s, d, key, r, perTwoFiftySix);
                            }
                        if (expect != dst.memory) {
                            for (int y = 0; y < h; ++y)
                                for (int x = 0; x < w; ++x) {
                                    const std::uint8_t* got = dst.At(dx0 + x, dy0 + y);
                                    const std::uint8_t* want = expect.data() + (got - dst.memory.data());
                                    const std::uint8_t* s = src.At(sx0 + x, sy0 + y);
                                    ASSERT_EQ(std::memcmp(got, want, static_cast<std::size_t>(dst.cell)), 0)
                                        << what << " at " << x << "," << y << ": source " << +s[0] << " " << +s[1] << " "
                                        << +s[2] << " " << +s[3] << ", got " << +got[0] << " " << +got[1] << " " << +got[2] << " "
                                        << +got[3] << ", want " << +want[0] << " " << +want[1] << " " << +want[2] << " " << +want[3]
                                        << ", key " << std::hex << key;
                                }
                            FAIL() << what;
                        }
                    }
    }
    // 85 + 26 + 10 + 26 + 26 pairs, three rounds each, in every form.
    EXPECT_EQ(modelled, 173 * 3 * static_cast<int>(drawtest::RunnableBlitCpus().size()));
}

// The stretching path, growing and shrinking and cut by a clip rectangle: every destination
// pixel gets its pair's rule applied to the source pixel the stepping terms choose. The
// processor path of the XRGB8888 blend reads its source pixel before it steps, rows and
// columns alike, so it samples one step of the error term later.
TEST_F(BlitModel, StretchedCopyAlphaAndBlendKindsOverEveryPair)
{
    const int kinds[] = {BlitCopy, BlitKeyCopy, BlitAlpha, BlitBlend, BlitKeyBlend};
    const struct {
        Rect src;
        Size size;
        Point at;
        bool clip;
    } shapes[] = {{{1, 1, 10, 5}, {20, 7}, {-2, 1}, true}, {{0, 0, 13, 6}, {6, 3}, {3, 2}, false}};
    const Rect clip{0, 0, 17, 9};
    std::mt19937 rng(20261218);
    for (BlitCpu form : drawtest::RunnableBlitCpus()) {
        struct Restore {
            BlitCpu setting;
            ~Restore() { LimitBlitCpu(setting); }
        } restore{LimitBlitCpu(form)};
        for (int kind : kinds)
            for (int st = 0; st < kSurfaceTypeCount; ++st)
                for (int dt = 0; dt < kSurfaceTypeCount; ++dt) {
                    if (!Serves(kind, st, dt))
                        continue;
                    for (const auto& shape : shapes) {
                        TestSurface src(static_cast<SurfaceType>(st), 14, 6);
                        TestSurface dst(static_cast<SurfaceType>(dt), 19, 10);
                        const std::uint32_t key = static_cast<std::uint32_t>(rng());
                        src.info.colorKey = key;
                        FillRandomPlanes(src, dst, key, rng, 0, 0, 0, 0, 14, 6);
                        const int ratioArg = static_cast<int>(rng() % 256);
                        const std::vector<std::uint8_t> before = dst.memory;
                        BlitParams params;
                        params.srcRect = &shape.src;
                        params.dstSize = &shape.size;
                        params.dstPoint = &shape.at;
                        params.clipRect = shape.clip ? &clip : nullptr;
                        BlitClipResult walk;
                        ASSERT_EQ(BlitClip(dst.info, src.info, &params, &walk), 0);
                        ASSERT_FALSE(walk.sameSize);
                        ASSERT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &params, &ratioArg), 0);
                        ASSERT_TRUE(dst.CanariesIntact());
                        const bool perTwoFiftySix = kind == BlitBlend && st == XRGB8888 && dt == XRGB8888 && ChosenBlitCpu() != BlitCpu::Portable;
                        std::vector<std::uint8_t> expect = before;
                        // Plain order: step, then read; the processor path reads, then steps.
                        auto step = [](int& error, int& at, int remainder, int extent) {
                            error += remainder;
                            if (error >= 0) {
                                ++at;
                                error -= extent;
                            }
                        };
                        int ey = walk.yError, sy = walk.srcRect.top;
                        for (int y = walk.dstRect.top; y < walk.dstRect.bottom; ++y) {
                            if (!perTwoFiftySix)
                                step(ey, sy, walk.yRemainder, walk.yExtent);
                            int ex = walk.xError, sx = walk.srcRect.left;
                            for (int x = walk.dstRect.left; x < walk.dstRect.right; ++x) {
                                if (!perTwoFiftySix)
                                    step(ex, sx, walk.xRemainder, walk.xExtent);
                                ASSERT_TRUE(sx >= 0 && sx < src.info.width && sy >= 0 && sy < src.info.height);
                                std::uint8_t* d = expect.data() + (dst.At(x, y) - dst.memory.data());
                                ModelPixel(kind, st, dt, src.At(sx, sy), d, key, ratioArg, perTwoFiftySix);
                                if (perTwoFiftySix)
                                    step(ex, sx, walk.xRemainder, walk.xExtent);
                                sx += walk.xStep;
                            }
                            if (perTwoFiftySix)
                                step(ey, sy, walk.yRemainder, walk.yExtent);
                            sy += walk.yStep;
                        }
                        ASSERT_EQ(dst.memory, expect) << "kind " << kind << " " << st << "->" << dt << " to "
                                                      << shape.size.width << "x" << shape.size.height << " form "
                                                      << BlitCpuName(form);
                    }
                }
    }
}

} // namespace
