// Every (kind, pair) of the morph blits over an identity-mapped quad, against a per-channel
// reference model written from the pixel rules with plain integer formulas (no tables).
#include "engine/draw/morph/morph_blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/morph/morph_fast_ops.h"
#include "engine/draw/morph/morph_scan.h"
#include "engine/draw/morph/rotate_morph.h"

namespace orvascoEngine {
namespace {

// The values index kKindOf and kFamilyName, and the main test walks them from Copy to Blend, so
// all three lists must keep the same order.
enum Family { Copy, KeyCopy, Alpha, Blend };
const int kKindOf[] = {BlitCopy, BlitKeyCopy, BlitAlpha, BlitBlend};
const char* const kFamilyName[] = {"copy", "keycopy", "alpha", "blend"};

struct Layout {
    SurfaceType type;
    const char* name;
    int bytes;
    // Word is a 16-bit colour in two bytes. Cell has that colour in bytes 0 and 1, a 4-bit alpha
    // level in the low half of byte 2, and a byte 3 the model never touches. Bytes holds one byte
    // per channel, placed by r, g and b.
    enum Kind { Word, Cell, Bytes } kind;
    bool green6;  // 16-bit layouts
    int r, g, b;  // byte layouts: byte index of each channel
    int spare;    // byte 3 of byte layouts: 0 none, 1 X, 2 alpha
};

const Layout kLayouts[] = {
    {RGB565, "RGB565", 2, Layout::Word, true, 0, 0, 0, 0},
    {RGB555, "RGB555", 2, Layout::Word, false, 0, 0, 0, 0},
    {RGB888, "RGB888", 3, Layout::Bytes, false, 2, 1, 0, 0},
    {BGR888, "BGR888", 3, Layout::Bytes, false, 0, 1, 2, 0},
    {XRGB8888, "XRGB8888", 4, Layout::Bytes, false, 2, 1, 0, 1},
    {XBGR8888, "XBGR8888", 4, Layout::Bytes, false, 0, 1, 2, 1},
    {ARGB4565, "ARGB4565", 4, Layout::Cell, true, 0, 0, 0, 0},
    {ARGB4555, "ARGB4555", 4, Layout::Cell, false, 0, 0, 0, 0},
    {ARGB8888, "ARGB8888", 4, Layout::Bytes, false, 2, 1, 0, 2},
    {ABGR8888, "ABGR8888", 4, Layout::Bytes, false, 0, 1, 2, 2},
};

// Both products round down on their own, so a mix of two equal values can lose one: value 1 at
// weight 128 gives 128 / 255 = 0 plus 127 / 255 = 0. That is why the model tests for equal colours
// before mixing.
unsigned Mul(unsigned w, unsigned v) { return v * w / 255; }
// The weight must not exceed 255, or the unsigned subtraction wraps. Weight 0 gives back v whole
// and weight 255 gives 0.
unsigned Inv(unsigned w, unsigned v) { return v * (255 - w) / 255; }

struct Fields {
    unsigned r, g, b;
};

Fields Split(const Layout& L, unsigned w)
{
    // In the 555 form bit 15 belongs to no field, so splitting a word and joining it again clears
    // that bit.
    return L.green6 ? Fields{(w >> 11) & 31, (w >> 5) & 63, w & 31} : Fields{(w >> 10) & 31, (w >> 5) & 31, w & 31};
}

// Nothing is masked here, so each field must already fit its width or it spills into its
// neighbour.
unsigned Join(const Layout& L, Fields f) { return L.green6 ? (f.r << 11 | f.g << 5 | f.b) : (f.r << 10 | f.g << 5 | f.b); }

// Scales each field by k fifteenths, rounding down. Two fades with levels k and 15 - k can be
// added as whole words, because no field's sum passes its maximum and so nothing carries. White
// 565 at level 8 gives fields 16, 33 and 16, which is 0x8430.
unsigned Fade(const Layout& L, unsigned k, unsigned w)
{
    const Fields f = Split(L, w);
    return Join(L, Fields{f.r * k / 15, f.g * k / 15, f.b * k / 15});
}

// Fields widened to 8 bits (low bits 0), weighted, narrowed again.
unsigned Weigh(const Layout& L, unsigned dw, unsigned sw, unsigned weight)
{
    const Fields d = Split(L, dw), s = Split(L, sw);
    const unsigned gs = L.green6 ? 2 : 3;
    // The weighting happens at 8 bits and the sum is cut back afterwards. White 565 over black at
    // weight 240: red 248 * 240 / 255 = 233, and 233 >> 3 = 29; green 252 gives 237, and 237 >> 2
    // = 59; the word is 0xEF7D.
    const auto mix = [&](unsigned sf, unsigned df, unsigned shift) {
        return (Mul(weight, sf << shift) + Inv(weight, df << shift)) >> shift;
    };
    return Join(L, Fields{mix(s.r, d.r, 3), mix(s.g, d.g, gs), mix(s.b, d.b, 3)});
}

// Assembles n bytes with the lowest first, whatever the host's byte order; n may be at most 4.
std::uint32_t Load(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// The colour key laid out as a source pixel.
std::uint32_t KeyFor(const Layout& S, const Layout& D, std::uint32_t colorKey)
{
    const unsigned R = (colorKey >> 16) & 255, G = (colorKey >> 8) & 255, B = colorKey & 255;
    // Low bits the 16-bit layout can't hold are cut off. For 565, key 0x00FF00FF becomes 0xF81F
    // and 0x7F123456 becomes 0x11AA.
    if (S.kind != Layout::Bytes)
        return S.green6 ? ((R & 0xF8) << 8 | (G & 0xFC) << 3 | B >> 3) : ((R & 0xF8) << 7 | (G & 0xF8) << 2 | B >> 3);
    std::uint8_t cell[4] = {};
    cell[S.r] = std::uint8_t(R);
    cell[S.g] = std::uint8_t(G);
    cell[S.b] = std::uint8_t(B);
    // IsKey ignores byte 3 for alpha layouts, so this value doesn't decide a match; it only
    // becomes the alpha of the key pixels that Fill plants. Layouts with an X byte keep 0 there,
    // and IsKey does compare it.
    if (S.spare == 2) cell[3] = S.type == D.type ? 255 : std::uint8_t(colorKey >> 24);
    return Load(cell, 4);
}

// How much is compared depends on the layout: all 16 bits of a word, bit 15 of 555 included; three
// bytes for 24-bit and alpha layouts; all four for X layouts, where a nonzero X byte means the
// pixel is no key.
bool IsKey(const Layout& S, const std::uint8_t* s, std::uint32_t key)
{
    if (S.kind != Layout::Bytes) return Load(s, 2) == (key & 0xFFFF);
    if (S.bytes == 3) return Load(s, 3) == (key & 0xFFFFFF);
    if (S.spare == 1) return Load(s, 4) == key;
    return (Load(s, 4) & 0xFFFFFF) == (key & 0xFFFFFF);
}

// What one destination pixel becomes.
void Reference(Family family, const Layout& S, const Layout& D, const std::uint8_t* s, std::uint8_t* d, unsigned r,
               std::uint32_t key)
{
    // Only the low eight bits of the ratio count, so 0x180 acts as 0x80.
    r &= 255;
    // A key pixel leaves the destination whole, byte 3 included; any other pixel follows the plain
    // copy rules from here on.
    if (family == KeyCopy) {
        if (IsKey(S, s, key)) return;
        family = Copy;
    }
    // A byte source is taken to have a byte destination, since D's channel indices are used
    // without a check. The pair filter in the test has to keep byte and 16-bit layouts apart.
    if (S.kind == Layout::Bytes) {
        const unsigned sc[3] = {s[S.r], s[S.g], s[S.b]};
        // Byte 3 of the destination is never mixed: an X byte becomes 0 and an alpha byte becomes
        // 255. Three-byte destinations have none to write.
        const auto spare = [&] {
            if (D.spare == 1) d[3] = 0;
            if (D.spare == 2) d[3] = 255;
        };
        if (family == Copy) {
            if (S.type == D.type) {
                // A copy within one layout is verbatim, so the source's X or alpha byte survives
                // instead of being set by spare().
                std::memcpy(d, s, std::size_t(S.bytes));
            } else {
                d[D.r] = std::uint8_t(sc[0]);
                d[D.g] = std::uint8_t(sc[1]);
                d[D.b] = std::uint8_t(sc[2]);
                spare();
            }
            return;
        }
        // Equal colours return before spare(), so byte 3 keeps its old value too. Unequal colours
        // at weight 0 keep their channels but still get byte 3 rewritten: {9, 9, 9, 9} becomes {9,
        // 9, 9, 0} on an X layout.
        if (d[D.r] == sc[0] && d[D.g] == sc[1] && d[D.b] == sc[2]) return;
        const bool alpha = S.spare == 2;
        // A source without alpha counts as opaque: the alpha kind replaces the colour at weight
        // 255 and the blend uses the bare ratio. With alpha, the blend scales it first, so alpha
        // 128 at ratio 128 weighs 128 * 128 / 255 = 64.
        const unsigned w = family == Alpha ? (alpha ? s[3] : 255u) : (alpha ? Mul(s[3], r) : r);
        d[D.r] = std::uint8_t(Mul(w, sc[0]) + Inv(w, d[D.r]));
        d[D.g] = std::uint8_t(Mul(w, sc[1]) + Inv(w, d[D.g]));
        d[D.b] = std::uint8_t(Mul(w, sc[2]) + Inv(w, d[D.b]));
        spare();
        return;
    }
    const unsigned sw = Load(s, 2), dw = Load(d, 2);
    // Only the low four bits are the level, so a stray 0x3F reads as 15.
    const unsigned a = S.kind == Layout::Cell ? s[2] & 15u : 0u;
    unsigned out = 0;
    if (family == Copy) {
        if (S.type == D.type) {
            out = sw;
            // The whole level byte is copied, stray high bits included, while byte 3 of the
            // destination stays as it was.
            if (S.kind == Layout::Cell) d[2] = s[2];
        } else if (S.kind == Layout::Word) {
            out = sw;
            // A word has no alpha, so the cell it lands in becomes fully opaque, level 15.
            d[2] = 15;
        } else {
            // Between a cell and a word the 555 form loses bit 15, so 0xFFFF arrives as 0x7FFF.
            out = S.green6 ? sw : (sw & 0x7FFF);
        }
    } else if (family == Alpha) {
        // Level a is used in two different ways. Onto a word it fades in fifteenths, so level 15
        // replaces the colour. Onto another cell it becomes weight 16 * a, at most 240, so even
        // level 15 lets a little of the destination through.
        if (S.kind == Layout::Cell && D.kind == Layout::Word)
            out = Fade(D, 15 - a, dw) + Fade(D, a, sw);
        else if (S.kind == Layout::Cell)
            out = Weigh(D, dw, sw, 16 * a);
        else
            out = Join(D, Split(S, sw));  // no alpha: the source's colour
    } else {
        if (S.kind == Layout::Word && D.kind == Layout::Word) {
            // Equal words are left alone because both fades round down: a field of 1 at level 8
            // would give 7 / 15 + 8 / 15 = 0.
            if (sw == dw) return;
            const unsigned k = r >> 4;
            out = Fade(D, 15 - k, dw) + Fade(D, k, sw);
        } else if (S.kind == Layout::Cell && D.kind == Layout::Word) {
            // Alpha and ratio are multiplied first and only then cut to a level. Level 8 at ratio
            // 128 gives 16384 / 255 = 64, so k is 4; level 15 at ratio 255 gives 240, so k is 15.
            const unsigned k = (16 * a * r / 255) >> 4;
            out = Fade(D, 15 - k, dw) + Fade(D, k, sw);
        } else if (S.kind == Layout::Word) {
            // A word onto a cell uses the full 8-bit ratio, not the 4-bit step of the word onto
            // word case.
            out = Weigh(D, dw, sw, r);
        } else {
            out = Weigh(D, dw, sw, Mul(16 * a, r));
        }
    }
    // Only the colour bytes are stored here. The level byte of a cell changes in the copy branches
    // alone.
    d[0] = std::uint8_t(out);
    d[1] = std::uint8_t(out >> 8);
}

// A small xorshift generator: the sweeps must be the same on every run.
struct Bits {
    // The seed must not be zero, since shifts and exclusive-ors of zero would yield zero for ever.
    std::uint32_t x = 2463534242u;
    std::uint8_t Next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return std::uint8_t(x >> 11);
    }
};

constexpr int kW = 24, kH = 12;

// The surfaces are set up over the vectors' own storage, so the vectors must not be resized once
// Fill has called Init.
struct Fixture {
    std::vector<std::uint8_t> srcBytes, dstBytes;
    CSurfaceInfo src, dst;
};

// Random bytes come first, then the chosen cases overwrite them in a fixed order: alpha levels,
// key pixels, and last the matching destinations, which must copy the final source colour.
void Fill(Fixture& f, const Layout& S, const Layout& D, std::uint32_t colorKey, Bits& bits)
{
    f.srcBytes.assign(std::size_t(kW) * kH * S.bytes, 0);
    f.dstBytes.assign(std::size_t(kW) * kH * D.bytes, 0);
    for (auto& b : f.srcBytes) b = bits.Next();
    for (auto& b : f.dstBytes) b = bits.Next();
    const std::uint32_t key = KeyFor(S, D, colorKey);
    const std::uint8_t boundary[] = {0, 1, 127, 128, 254, 255};
    for (int i = 0; i < kW * kH; ++i) {
        std::uint8_t* s = &f.srcBytes[std::size_t(i) * S.bytes];
        std::uint8_t* d = &f.dstBytes[std::size_t(i) * D.bytes];
        // Alpha at the boundaries, and 4-bit levels 0..15 with now and then stray high bits.
        if (S.kind == Layout::Bytes && S.spare == 2) s[3] = boundary[i % 6];
        if (S.kind == Layout::Cell) s[2] = std::uint8_t(i % 17 == 16 ? 0x3F : i % 16);
        if (i % 5 == 1) {  // a key pixel, sometimes with its uncompared bits changed
            for (int k = 0; k < S.bytes; ++k) s[k] = std::uint8_t(key >> (8 * k));
            // On alpha layouts and cells this byte isn't compared, so the pixel is still a key. On
            // X layouts it is compared, so the same change makes a near miss that has to be
            // copied.
            if (S.bytes == 4 && i % 10 == 1) s[3] ^= 0x5A;
            // Flipping bit 15 of a 555 word also makes a near miss, because all 16 bits are
            // compared.
            if (S.kind == Layout::Word && !S.green6 && i % 10 == 6) s[1] ^= 0x80;
        }
        // Byte 3 of the destination is left random, which shows whether an equal colour really
        // leaves the whole pixel alone.
        if (i % 7 == 3) {  // a destination of the texel's own colour
            if (S.kind == Layout::Bytes && D.kind == Layout::Bytes) {
                d[D.r] = s[S.r];
                d[D.g] = s[S.g];
                d[D.b] = s[S.b];
            } else if (S.kind != Layout::Bytes && D.kind != Layout::Bytes) {
                d[0] = s[0];
                d[1] = s[1];
            }
        }
    }
    const Size size{kW, kH};
    f.src = CSurfaceInfo();
    f.dst = CSurfaceInfo();
    f.src.Init(f.srcBytes.data(), kW * S.bytes, &size, S.type);
    f.dst.Init(f.dstBytes.data(), kW * D.bytes, &size, D.type);
    // The surface gets the key in its plain form; turning it into a source pixel is up to the
    // blit, and KeyFor does the same for the model.
    f.src.colorKey = colorKey;
}

TEST(MorphPixels, EveryKindAndPairMatchesTheReferenceModel)
{
    EnsureBlendTables();
    // One quad serves as source and destination, so pixel i samples texel i. Its corners are the
    // last pixels themselves, kW - 1 and kH - 1, and the comparison covers that edge row and
    // column.
    const Point quad[4] = {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}};
    const MorphParams params{quad, quad, nullptr, 0, 4};
    // The values sit on both sides of the 4-bit steps, such as 15 and 16 for levels 0 and 1, or
    // 239 and 240 for levels 14 and 15. The last one has a bit above the low eight.
    const int ratios[] = {0, 1, 15, 16, 17, 127, 128, 239, 240, 254, 255, 0x180};
    Bits bits;
    int pairs = 0, runs = 0;
    for (int family = Copy; family <= Blend; ++family) {
        for (const Layout& S : kLayouts) {
            for (const Layout& D : kLayouts) {
                if (!MorphPairSupported(S.type, D.type)) continue;
                ++pairs;
                const bool usesRatio = family == Blend;
                for (int ratio : ratios) {
                    // Kinds that take no ratio run once, and below, kinds that take no key run
                    // with the first key only.
                    if (!usesRatio && ratio != 0) continue;
                    for (std::uint32_t colorKey : {0x00FF00FFu, 0x7F123456u}) {
                        if (family != KeyCopy && colorKey != 0x00FF00FFu) continue;
                        Fixture f;
                        Fill(f, S, D, colorKey, bits);
                        // The model works on a copy taken before the blit, because both change
                        // their destination in place.
                        std::vector<std::uint8_t> expected = f.dstBytes;
                        const std::uint32_t key = KeyFor(S, D, colorKey);
                        for (int i = 0; i < kW * kH; ++i)
                            Reference(Family(family), S, D, &f.srcBytes[std::size_t(i) * S.bytes],
                                      &expected[std::size_t(i) * D.bytes], unsigned(ratio), key);
                        ASSERT_EQ(GeneralMorphDispatch(f.dst, kKindOf[family], f.src, &params, &ratio), 0);
                        ++runs;
                        for (int i = 0; i < kW * kH; ++i) {
                            const std::size_t at = std::size_t(i) * D.bytes;
                            ASSERT_EQ(0, std::memcmp(&f.dstBytes[at], &expected[at], std::size_t(D.bytes)))
                                << kFamilyName[family] << " " << S.name << " -> " << D.name << " ratio " << ratio
                                << " key " << colorKey << " pixel " << i << " source byte0 "
                                << int(f.srcBytes[std::size_t(i) * S.bytes]);
                        }
                    }
                }
            }
        }
    }
    // Without this count, a support check that refused too many pairs would skip them silently and
    // the test would still pass.
    EXPECT_EQ(pairs, 4 * 26);
    EXPECT_GT(runs, 0);
}

// Worked values of the pixel rules, through whole morph blits of one pixel.
struct OnePixel {
    SurfaceType srcType, dstType;
    int kind, ratio;
    std::vector<std::uint8_t> src, dst, expected;
};

TEST(MorphPixels, WorkedValues)
{
    EnsureBlendTables();
    // Blend of red at alpha 128 over green at ratio 128: the weight is 64, so red is 255 * 64 /
    // 255 = 64 and green 255 * 191 / 255 = 191.
    const OnePixel cases[] = {
        // Alpha onto a display layout, and an equal colour left whole.
        {ARGB8888, XRGB8888, BlitAlpha, 0, {0, 0, 255, 128}, {0, 0, 0, 77}, {0, 0, 128, 0}},
        {ARGB8888, RGB888, BlitAlpha, 0, {1, 1, 1, 128}, {1, 1, 1}, {1, 1, 1}},
        {ARGB8888, RGB888, BlitAlpha, 0, {1, 1, 2, 128}, {1, 1, 1}, {0, 0, 1}},
        {BGR888, ARGB8888, BlitAlpha, 0, {10, 20, 30}, {10, 20, 30, 40}, {30, 20, 10, 255}},
        {RGB888, ARGB8888, BlitAlpha, 0, {10, 20, 30}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        // Blends at a ratio.
        {ARGB8888, RGB888, BlitBlend, 128, {0, 0, 255, 128}, {0, 255, 0}, {0, 191, 64}},
        {RGB888, ARGB8888, BlitBlend, 128, {0, 0, 255}, {0, 255, 0, 0}, {0, 127, 128, 255}},
        {BGR888, ARGB8888, BlitBlend, 128, {10, 20, 30}, {10, 20, 30, 7}, {19, 19, 19, 255}},
        {BGR888, ARGB8888, BlitBlend, 128, {30, 20, 10}, {10, 20, 30, 7}, {10, 20, 30, 7}},
        {XRGB8888, XRGB8888, BlitBlend, 0, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 0}},
        // 16-bit: white over black at level 8 and ratio 128.
        {ARGB4565, RGB565, BlitAlpha, 0, {0xFF, 0xFF, 8, 0}, {0, 0}, {0x10 | 1 << 5, 0x84}},
        {RGB565, RGB565, BlitBlend, 128, {0xFF, 0xFF}, {0, 0}, {0x10 | 1 << 5, 0x84}},
        {ARGB4565, ARGB4565, BlitAlpha, 0, {0xFF, 0xFF, 15, 0}, {0, 0, 3, 9}, {0x7D, 0xEF, 3, 9}},
        // Copies: alpha written, bit 15 dropped.
        {RGB565, ARGB4565, BlitCopy, 0, {0x34, 0x12}, {0, 0, 0, 0x77}, {0x34, 0x12, 15, 0x77}},
        {ARGB4555, RGB555, BlitCopy, 0, {0xFF, 0xFF, 0, 0}, {0, 0}, {0xFF, 0x7F}},
        {BGR888, ARGB8888, BlitCopy, 0, {255, 0, 0}, {1, 2, 3, 4}, {0, 0, 255, 255}},
    };
    for (const OnePixel& c : cases) {
        std::vector<std::uint8_t> src = c.src, dst = c.dst;
        CSurfaceInfo s, d;
        const Size one{1, 1};
        // With a single row the pixel's byte count serves as the pitch.
        s.Init(src.data(), int(src.size()), &one, c.srcType);
        d.Init(dst.data(), int(dst.size()), &one, c.dstType);
        // A quad two rows high, clipped to the one pixel.
        const Point dstQuad[4] = {{0, 0}, {0, 0}, {0, 1}, {0, 1}};
        // All four source corners are the same texel, so the one drawn pixel samples texel (0, 0)
        // wherever it lies in the quad.
        const Point srcQuad[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        const Rect clip{0, 0, 1, 1};
        const MorphParams p{srcQuad, dstQuad, &clip, 0, 4};
        ASSERT_EQ(GeneralMorphDispatch(d, c.kind, s, &p, &c.ratio), 0);
        EXPECT_EQ(dst, c.expected) << "source " << c.srcType << " destination " << c.dstType << " kind " << c.kind;
    }
}

} // namespace
} // namespace orvascoEngine

namespace orvascoEngine {
namespace {

// The faster forms of the hot pairs give the bytes of the scalar operations: every alpha, the
// ratio boundaries, equal and unequal colours, every kind of byte 3.
template <SurfaceType D, SurfaceType S>
void ExpectFastFormsEqualScalar()
{
    EnsureBlendTables();
    // 0x102030 and 0x102031 differ by one in a single channel, which catches an equality test that
    // is too coarse.
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x102030, 0x102031, 0x7F8081, 0x01FE02};
    const std::uint8_t spares[] = {0, 1, 0x80, 0xFF};
    const unsigned ratios[] = {0, 1, 127, 128, 254, 255, 0x1FF};
    for (unsigned a = 0; a < 256; ++a)
        for (std::uint32_t sc : colours)
            for (std::uint32_t dc : colours)
                for (std::uint8_t spare : spares) {
                    // Alpha goes in the top byte, which the copy below puts at byte 3 on a
                    // little-endian host.
                    const std::uint32_t sv = a << 24 | sc;
                    const std::uint32_t dv = std::uint32_t(spare) << 24 | dc;
                    std::uint8_t s[4], fast[4], scalar[4];
                    std::memcpy(s, &sv, 4);
                    std::memcpy(fast, &dv, 4);
                    std::memcpy(scalar, &dv, 4);
                    PixAlphaBytesFast<D, S>::Apply(fast, s);
                    PixAlphaBytes<D, S>::Apply(scalar, s);
                    ASSERT_EQ(0, std::memcmp(fast, scalar, 4)) << "alpha " << a << " " << sc << " " << dc;
                    for (unsigned r : ratios) {
                        // Both buffers are reloaded for each ratio, since the previous Apply
                        // changed them.
                        std::memcpy(fast, &dv, 4);
                        std::memcpy(scalar, &dv, 4);
                        PixAlphaBlendBytesFast<D, S>::Apply(fast, s, r);
                        PixAlphaBlendBytes<D, S>::Apply(scalar, s, r);
                        ASSERT_EQ(0, std::memcmp(fast, scalar, 4)) << "blend " << a << " " << r << " " << sc << " " << dc;
                    }
                }
}

// Whole spans along a texel row: mostly alphas 0 and 255 (the four-pixel path) with some
// in between, colours equal to the destination's, x bytes of every kind, several steps.
template <SurfaceType D, SurfaceType S>
void ExpectRowsEqualScalar()
{
    Bits bits;
    // Positions have 18 fraction bits, so 0x40000 is one texel per pixel, 0x20000 half a texel and
    // 0x80000 two; 0x3FFFF falls just short of one, so the texels slowly drift off an even step.
    const std::uint32_t steps[] = {0x40000, 0x30000, 0x20000, 0x50000, 0x80000, 0x3FFFF};
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> row(64 * 4);
        for (auto& b : row) b = bits.Next();
        for (int i = 0; i < 64; ++i) {
            const std::uint8_t pick = bits.Next();
            row[std::size_t(i) * 4 + 3] = pick < 110 ? 0 : pick < 220 ? 255 : pick;
        }
        // Counts run from 0 to 28, which covers empty spans and leftovers of a group of four. At
        // the widest step the last texel is 54, still inside the row of 64.
        const int count = int(bits.Next() % 29);
        const std::uint32_t du = steps[round % 6];
        // The spare pixel at the end is compared too, so a run that writes one pixel too far is
        // noticed.
        std::vector<std::uint8_t> fast(std::size_t(count) * 4 + 4), scalar;
        for (auto& b : fast) b = bits.Next();
        for (int i = 0; i < count; ++i)
            if (bits.Next() < 60)  // a destination of its texel's colour
                std::memcpy(&fast[std::size_t(i) * 4], &row[((std::size_t(0x20000) + i * du) >> 18) * 4], 3);
        scalar = fast;
        std::uint32_t ua = 0x20000;
        // The callback hands out a texel and then steps on, so call i must belong to pixel i. The
        // scalar loop below computes the same position directly as 0x20000 + i * du.
        PixAlphaBytesFast<D, S>::ApplyRun(fast.data(), [&] {
            const std::uint8_t* t = &row[(ua >> 18) * 4];
            ua += du;
            return t;
        }, count);
        for (int i = 0; i < count; ++i)
            PixAlphaBytes<D, S>::Apply(&scalar[std::size_t(i) * 4], &row[((std::size_t(0x20000) + i * du) >> 18) * 4]);
        ASSERT_EQ(fast, scalar) << "round " << round;
    }
}

TEST(MorphPixels, FastFormsEqualTheScalarOperations)
{
    ExpectFastFormsEqualScalar<XRGB8888, ARGB8888>();
    ExpectFastFormsEqualScalar<XBGR8888, ABGR8888>();
    ExpectFastFormsEqualScalar<ARGB8888, ARGB8888>();
    ExpectFastFormsEqualScalar<ABGR8888, ABGR8888>();
    // The row checks don't build the blend tables themselves; they rely on the calls above having
    // done so.
    ExpectRowsEqualScalar<XRGB8888, ARGB8888>();
    ExpectRowsEqualScalar<XBGR8888, ABGR8888>();
    ExpectRowsEqualScalar<ARGB8888, ARGB8888>();
    ExpectRowsEqualScalar<ABGR8888, ABGR8888>();
}

} // namespace
} // namespace orvascoEngine

namespace orvascoEngine {
namespace {

struct ScalarAlpha {
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { PixAlphaBytes<XRGB8888, ARGB8888>::Apply(d, s); }
};

// Turned and scaled sprites through the dispatch (the faster forms) draw what the scalar
// operation draws through the same scan conversion.
TEST(MorphPixels, TurnedSpritesOfTheHotPairMatchTheScalarOperation)
{
    EnsureBlendTables();
    constexpr int kSprite = 21, kBack = 48;
    Bits bits;
    std::vector<std::uint8_t> sprite(std::size_t(kSprite) * kSprite * 4);
    for (auto& b : sprite) b = bits.Next();
    // Turns most alphas into 0 or 255 and leaves values from 220 up as they are, so both the plain
    // and the mixed cases occur within a span.
    for (std::size_t i = 3; i < sprite.size(); i += 4) sprite[i] = sprite[i] < 100 ? 0 : sprite[i] < 220 ? 255 : sprite[i];
    std::vector<std::uint8_t> start(std::size_t(kBack) * kBack * 4);
    for (auto& b : start) b = bits.Next();
    CSurfaceInfo src;
    const Size spriteSize{kSprite, kSprite}, backSize{kBack, kBack};
    src.Init(sprite.data(), kSprite * 4, &spriteSize, ARGB8888);
    for (int angle = 0; angle < 512; angle += 29) {
        for (int scale : {0xC000, 0x10000, 0x1A000}) {
            MorphParams params;
            Rect whole;
            // The corner arrays are filled along with params and share its scope, so they last
            // through both draws.
            Point s[4], d[4];
            ASSERT_EQ(BuildRotateMorph(&params, &src, 8, 6, angle, scale, 4, nullptr, nullptr, &whole, s, d), 0);
            std::vector<std::uint8_t> fast = start, scalar = start;
            CSurfaceInfo dst;
            dst.Init(fast.data(), kBack * 4, &backSize, XRGB8888);
            ASSERT_EQ(GeneralMorphDispatch(dst, BlitAlpha, src, &params, nullptr), 0);
            const MorphPlaneView sv{sprite.data(), kSprite * 4, kSprite, kSprite};
            const MorphPlaneView dv{scalar.data(), kBack * 4, kBack, kBack};
            // The same params drive both draws, so a difference can only come from the dispatch's
            // path and not from the geometry.
            RunMorphScan<4, 4>(sv, dv, &params, ScalarAlpha{});
            ASSERT_EQ(fast, scalar) << "angle " << angle << " scale " << scale;
            // Two untouched pictures would also be equal, so this makes sure the sprite really
            // landed on the background.
            ASSERT_NE(fast, start);
        }
    }
}

template <SurfaceType D, SurfaceType S>
struct ScalarOf {
    void operator()(std::uint8_t* d, const std::uint8_t* s) const
    {
        // The choice is made at compile time, so only the operation that fits the source's class
        // is instantiated: a fade onto a word for cells, the byte mix for the others.
        if constexpr (PixelFormat<S>::kClass == FormatClass::AlphaCell)
            PixFadeAlphaWord<D>::Apply(d, s);
        else
            PixAlphaBytes<D, S>::Apply(d, s);
    }
};

// Unturned sprites of the alpha pairs whose spans take the rectangle alpha's rows (read in place
// in runs, or gathered) draw what the scalar operation draws through the same scan: stretched a
// little and much, shrunk, mirrored by a half turn, slanted in the source or on the screen (rows
// of one texel row starting on different texels or clipped by different counts), spans longer
// than one gathering, clipped so that spans start inside a run; with the processor's rows and
// the portable ones.
template <SurfaceType S, SurfaceType D>
void CheckUnturnedRows(int seed)
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    // The longest span starts at 2, is 1100 wide and may be slanted by 11, so it ends at 1113,
    // inside the 1200 columns.
    constexpr int kSrcW = 40, kSrcH = 9, kDstW = 1200, kDstH = 40;
    Bits bits;
    // Skipping a few values starts each pair at another point of the same repeatable sequence.
    for (int i = 0; i < seed; ++i) bits.Next();
    std::vector<std::uint8_t> sprite(std::size_t(kSrcW) * kSrcH * Src::kBytes);
    for (auto& b : sprite) b = bits.Next();
    // Alphas mostly clear or opaque, in runs, as sprites are.
    for (int i = 0; i < kSrcW * kSrcH; ++i) {
        std::uint8_t* cell = sprite.data() + std::size_t(i) * Src::kBytes;
        // Seven texels clear, seven opaque, then fourteen with random alpha. The cycle of 28
        // doesn't divide the width of 40, so the runs shift from row to row.
        const int run = (i / 7) % 4;
        if constexpr (Src::kClass == FormatClass::AlphaCell)
            cell[2] = std::uint8_t(run == 0 ? 0 : run == 1 ? 15 : cell[2]);
        else
            cell[3] = std::uint8_t(run == 0 ? 0 : run == 1 ? 255 : cell[3]);
    }
    std::vector<std::uint8_t> start(std::size_t(kDstW) * kDstH * Dst::kBytes);
    for (auto& b : start) b = bits.Next();
    CSurfaceInfo src;
    const Size spriteSize{kSrcW, kSrcH}, backSize{kDstW, kDstH};
    src.Init(sprite.data(), kSrcW * Src::kBytes, &spriteSize, S);
    // The sprite's rectangle, and a slanted quad of it whose rows start on different texels.
    const Point rectangle[4] = {{1, 0}, {38, 0}, {38, 8}, {1, 8}};
    const Point slanted[4] = {{1, 0}, {30, 0}, {38, 8}, {9, 8}};
    // The quads start at column 2, so a left edge of 13 cuts into their spans, and the right edges
    // of 600 and 60 shorten the wider ones.
    const Rect clips[] = {{0, 0, kDstW, kDstH}, {13, 3, 600, 30}, {13, 0, 60, kDstH}};
    int drawn = 0;
    // Widths over 37 texels: the same, a little and much stretched, shrunk, and very long.
    for (int width : {37, 38, 40, 45, 49, 60, 80, 20, 1100}) {
        // Turn 0 is the plain rectangle, 1 the half turn, 2 the slanted source and 3 the slant on
        // the screen.
        for (int turn = 0; turn < 4; ++turn) {
            const bool halfTurn = turn == 1;
            const Point* sp = turn == 2 ? slanted : rectangle;
            for (const Rect& clip : clips) {
                Point dp[4] = {{2, 1}, {2 + width, 1}, {2 + width, 35}, {2, 35}};
                if (halfTurn) {
                    // Swapping opposite corners puts the sprite's first corner at the bottom
                    // right, so texels are read backwards along both axes.
                    std::swap(dp[0], dp[2]);
                    std::swap(dp[1], dp[3]);
                }
                if (turn == 3) {  // slanted on the screen: clipped rows skip different counts
                    dp[2].x += 11;
                    dp[3].x += 11;
                }
                const MorphParams params{sp, dp, &clip, 0, 4};
                std::vector<std::uint8_t> scalar = start;
                const MorphPlaneView sv{sprite.data(), kSrcW * Src::kBytes, kSrcW, kSrcH};
                const MorphPlaneView dv{scalar.data(), kDstW * Dst::kBytes, kDstW, kDstH};
                // The reference is drawn once and serves both row forms, which must give the same
                // bytes.
                RunMorphScan<Src::kBytes, Dst::kBytes>(sv, dv, &params, ScalarOf<D, S>{});
                for (bool portable : {false, true}) {
                    std::vector<std::uint8_t> fast = start;
                    CSurfaceInfo dst;
                    dst.Init(fast.data(), kDstW * Dst::kBytes, &backSize, D);
                    const bool before = ForcePortableBlitRows(portable);
                    ASSERT_EQ(GeneralMorphDispatch(dst, BlitAlpha, src, &params, nullptr), 0);
                    // The earlier setting goes back before the comparison, because a mismatch
                    // leaves this function at once.
                    ForcePortableBlitRows(before);
                    ASSERT_EQ(fast, scalar) << S << " -> " << D << " width " << width << " quad " << turn
                                            << " clip " << clip.left << (portable ? " portable" : "");
                }
                drawn += scalar != start;
            }
        }
    }
    // Nine widths, four quads and three clips make 108 cases, and each must change the background;
    // otherwise a clip that hid the sprite would pass unnoticed.
    EXPECT_EQ(drawn, 9 * 4 * 3);
}

TEST(MorphPixels, UnturnedSpritesThroughTheRectangleRowsMatchTheScalarOperation)
{
    EnsureBlendTables();
    CheckUnturnedRows<ARGB8888, XRGB8888>(1);
    CheckUnturnedRows<ABGR8888, XBGR8888>(2);
    CheckUnturnedRows<ARGB4565, RGB565>(3);
    CheckUnturnedRows<ARGB4555, RGB555>(4);
}

} // namespace
} // namespace orvascoEngine
