// Every (kind, source, destination) instance against an independent per-channel model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_clip.h"
#include "engine/draw/blit_dispatch.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_rows.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using namespace drawtest;

// Tells whether a source cell is the key pixel, so that a keyed kind leaves the destination alone
// there. How much of the cell counts depends on the source layout, and the key must already be in
// that layout, as MakeKeyPixel returns it.
bool KeyMatches(int st, const std::uint8_t* s, std::uint32_t key)
{
    const Desc d = DescOf(st);
    // The 16-bit layouts compare their colour word only. A cell with an alpha byte behind the word
    // matches whatever that alpha is.
    if (IsWordish(d.cls))
        return WordOf(s) == (key & 0xFFFF);
    const std::uint32_t three = s[0] | s[1] << 8 | static_cast<std::uint32_t>(s[2]) << 16;
    // In a kX layout byte 3 takes part. With the key 0x00C08040, the bytes 40 80 C0 00 match and
    // 40 80 C0 01 do not, although both show the same colour.
    if (d.spare == kX)
        return (three | static_cast<std::uint32_t>(s[3]) << 24) == key;
    // Here the fourth byte, where there is one, is alpha and is ignored: 40 80 C0 01 matches the
    // key 0x00C08040.
    return three == (key & 0xFFFFFF);
}

// Model of the plain and the keyed copy for one cell. The special cases come first because they
// move raw bits; only pairs that need a real conversion go through Decode and Encode.
void RefCopy(int st, int dt, const std::uint8_t* s, std::uint8_t* d)
{
    const Desc sd = DescOf(st);
    if (st == dt) {
        // A cell with a 4-bit alpha owns three bytes: the word and the alpha. Whatever follows
        // them in the destination must stay, and since the tests compare whole cells, copying
        // sd.bytes here would make the model disagree.
        std::memcpy(d, s, IsCell(sd.cls) ? 3 : sd.bytes);
    } else if ((st == RGB565 && dt == ARGB4565) || (st == RGB555 && dt == ARGB4555)) {
        // The word moves over unchanged, so no colour bit is lost on a trip through 8 bits, and
        // the alpha becomes 15, the top of its 4-bit range.
        d[0] = s[0];
        d[1] = s[1];
        d[2] = 15;
    } else if (dt == Palette8) {
        // The lookup is indexed by a 15-bit colour, so bit 15 of the word is masked off to keep
        // the index within 0 to 0x7FFF.
        d[0] = PaletteLookup555[WordOf(s) & 0x7FFF];
    } else {
        Encode(dt, Decode(st, s), d);
    }
}

// Compares the colours of two cells of different layouts and ignores alpha. The blends leave such
// a pair untouched, and that shows in the result: at weight 128 two channels of 100 would give
// M(128, 100) + I(128, 100) = 50 + 49 = 99, one less than before, and byte 3 could be rewritten as
// well.
bool SameColourPaired(int st, int dt, const std::uint8_t* s, const std::uint8_t* d)
{
    const Chan a = Decode(st, s), b = Decode(dt, d);
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// d_c = M(w, s_c) + I(w, d_c) per colour channel, byte 3 by the destination.
void RefWeighBytes(int st, int dt, const std::uint8_t* s, std::uint8_t* d, int w)
{
    // Both sides are decoded before anything is written, because d is both an operand and the
    // target.
    const Chan sc = Decode(st, s), dc = Decode(dt, d);
    Chan out{Mul(w, sc.r) + InvMul(w, dc.r), Mul(w, sc.g) + InvMul(w, dc.g), Mul(w, sc.b) + InvMul(w, dc.b), 255};
    Encode(dt, out, d);
}

// Model of the alpha blit, one branch per family of layouts: 4-bit alpha onto a plain word, 4-bit
// alpha onto itself, 8-bit alpha onto itself, and 8-bit alpha onto a layout without alpha. Only
// the two middle branches read a destination alpha and have to normalise their weights.
void RefAlpha(int st, int dt, const std::uint8_t* s, std::uint8_t* d)
{
    const Desc sd = DescOf(st), dd = DescOf(dt);
    if (IsCell(sd.cls) && !IsCell(dd.cls)) {
        // The two fade steps add up to 15. The alpha is used unmasked, so it must lie in 0 to 15
        // or the destination's step goes negative; FillSweep and MakeSpecialCells keep it there.
        const bool g6 = Is565(sd.cls);
        const int a = s[2];
        SetWord(d, FadeRef(g6, 15 - a, WordOf(d)) + FadeRef(g6, a, WordOf(s)));
    } else if (IsCell(sd.cls)) {
        const bool g6 = Is565(sd.cls);
        const int sa = s[2] & 15, da = d[2] & 15;
        // t is what remains of the destination's alpha under the source, in the same sixteenfold
        // scale as 16 * sa. With sa = 8 and da = 15, t = 240 * 112 / 255 = 105, sum = 105 + 128 =
        // 233 and the stored alpha is 233 >> 4 = 14.
        const int t = Mul(16 * da, 16 * (15 - sa));
        const int sum = t + 16 * sa;
        d[2] = static_cast<std::uint8_t>(sum >> 4);
        // The weights are shares of sum in fifteenths: for the 8 over 15 case 128 * 15 / 233 = 8
        // for the source and 105 * 15 / 233 = 6 for the destination. When both alphas are 0 the
        // sum is 0, so the division is skipped; the alpha is written as 0 and the colour word
        // stays.
        if (sum != 0)
            SetWord(d, (FadeRef(g6, 16 * sa * 15 / sum, WordOf(s)) + FadeRef(g6, t * 15 / sum, WordOf(d))) & 0xFFFF);
    } else if (st == dt) {
        // The same scheme in 8 bits. With sa = 128 over da = 128, t = 128 * 127 / 255 = 63 and sum
        // = 191. Two fully transparent cells give 0, and the return leaves the destination as it
        // was, byte 3 included.
        const int sa = s[3], t = Mul(d[3], 255 - sa), sum = sa + t;
        if (sum == 0)
            return;
        // Dividing by sum brings the weights back to a scale of 255: sa = 128 over da = 128 gives
        // 255 * 128 / 191 = 170 and 255 * 63 / 191 = 84. The result is then stored as fully
        // opaque, even where sum was below 255.
        const int ws = 255 * sa / sum, wd = 255 * t / sum;
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>(Mul(ws, s[i]) + Mul(wd, d[i]));
        d[3] = 255;
    } else {
        // Equal colours return before the weighing, so neither truncation nor the rewriting of
        // byte 3 touches the cell.
        if (SameColourPaired(st, dt, s, d))
            return;
        RefWeighBytes(st, dt, s, d, s[3]);
    }
}

// Model of BlitBlend and BlitKeyBlend for one cell; r is the ratio already cut to its low byte,
// and mmx selects the arithmetic of the non-portable forms for XRGB8888 onto itself. The branch
// order matters, since each test relies on the ones before it having taken their layouts away.
void RefBlend(int st, int dt, const std::uint8_t* s, std::uint8_t* d, int r, bool mmx)
{
    const Desc sd = DescOf(st), dd = DescOf(dt);
    if (mmx) {
        // This form divides by 256 instead of 255, treats equal colours like others and clears
        // byte 3. At r = 255 a source of 200 over anything gives 200 * 255 >> 8 = 199, where the
        // table form gives 200, so the two forms need separate models.
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>((s[i] * r >> 8) + (d[i] * (255 - r) >> 8));
        d[3] = 0;
    } else if (IsWordish(sd.cls) && !IsCell(sd.cls) && !IsCell(dd.cls)) {
        const bool g6 = Is565(sd.cls);
        if (WordOf(s) == WordOf(d))
            return;
        // Plain words blend in sixteen steps: a ratio of 200 becomes level 12 for the source and 3
        // for the destination. Equal words, top bit included, have already returned unchanged.
        const int level = r >> 4;
        SetWord(d, FadeRef(g6, 15 - level, WordOf(d)) + FadeRef(g6, level, WordOf(s)));
    } else if (IsCell(sd.cls) && !IsCell(dd.cls)) {
        const bool g6 = Is565(sd.cls);
        // Ratio and cell alpha combine into one step from 0 to 15. Ratio 255 with alpha 15 gives
        // 240 >> 4 = 15, and ratio 128 with alpha 15 gives 120 >> 4 = 7.
        const int k = Mul(r, 16 * s[2]) >> 4;
        SetWord(d, FadeRef(g6, 15 - k, WordOf(d)) + FadeRef(g6, k, WordOf(s)));
    } else if (IsCell(sd.cls)) {
        // Onto a cell layout the weight keeps its 8-bit precision instead of being cut to sixteen
        // steps, and only the word is written, so the destination's own alpha byte survives. The
        // next branch, a plain word onto a cell, does the same with the bare ratio.
        SetWord(d, WeighWordRef(Is565(sd.cls), WordOf(d), WordOf(s), Mul(16 * (s[2] & 15), r)));
    } else if (IsWordish(sd.cls)) {
        SetWord(d, WeighWordRef(Is565(sd.cls), WordOf(d), WordOf(s), r));
    } else {
        if (SameColourPaired(st, dt, s, d))
            return;
        // A source with 8-bit alpha scales the ratio by that alpha; the other byte layouts use the
        // ratio directly.
        RefWeighBytes(st, dt, s, d, sd.spare == kA ? Mul(r, s[3]) : r);
    }
}

// Works on signed ints on purpose: callers pass unsigned fields, and d - s must be able to go
// below 0 before it is clamped instead of wrapping to a huge value. Adding clamps to max, which is
// 31, 63 or 255 by field width.
int SatRef(int d, int s, int max, bool sub) { return sub ? std::max(d - s, 0) : std::min(d + s, max); }

// Kinds 2-5: channel plus (minus) channel, held at 0 and the channel maximum.
void RefSat(int st, int dt, const std::uint8_t* s, std::uint8_t* d, bool sub)
{
    const Desc sd = DescOf(st), dd = DescOf(dt);
    if (IsWordish(dd.cls)) {
        const bool g6 = Is565(dd.cls);
        const unsigned raw = WordOf(s), dw = WordOf(d);
        unsigned sw = raw;
        unsigned top = 0;
        if (IsCell(sd.cls) && !IsCell(dd.cls)) {
            // In the 565 layouts the low bit of the alpha is dropped, so an alpha of 7 fades like
            // 6; the 555 layouts use all sixteen steps. Only a cell going to a plain word is
            // faded. A cell onto a cell uses its colour unscaled.
            sw = FadeRef(g6, g6 ? (s[2] & 14) : (s[2] & 15), raw);  // the cell faded by its alpha
            top = dw & 0x8000;
        } else if (!IsCell(dd.cls)) {
            // Bit 15 of a 555 word is no colour. Between two plain words it comes out as the XOR
            // of both, which is what adding or subtracting a lone bit gives without its carry. A
            // cell source leaves the destination's bit, and a cell destination gets 0.
            top = (dw ^ raw) & 0x8000;
        }
        unsigned out;
        if (g6) {
            out = SatRef(dw >> 11, sw >> 11, 31, sub) << 11 | SatRef((dw >> 5) & 63, (sw >> 5) & 63, 63, sub) << 5 |
                  SatRef(dw & 31, sw & 31, 31, sub);
        } else {
            out = top | SatRef((dw >> 10) & 31, (sw >> 10) & 31, 31, sub) << 10 |
                  SatRef((dw >> 5) & 31, (sw >> 5) & 31, 31, sub) << 5 | SatRef(dw & 31, sw & 31, 31, sub);
        }
        SetWord(d, out);
        return;
    }
    // Onto an 8-bit alpha layout the source is taken at full strength, even when it has an alpha
    // of its own, and the result is opaque. The ri, gi and bi indices pair the channels by colour,
    // so a source with red and blue swapped still lines up.
    if (dd.spare == kA) {
        d[dd.ri] = static_cast<std::uint8_t>(SatRef(d[dd.ri], s[sd.ri], 255, sub));
        d[dd.gi] = static_cast<std::uint8_t>(SatRef(d[dd.gi], s[sd.gi], 255, sub));
        d[dd.bi] = static_cast<std::uint8_t>(SatRef(d[dd.bi], s[sd.bi], 255, sub));
        d[3] = 255;
    } else if (sd.spare == kA) {
        // An alpha source onto a layout without alpha adds or subtracts its colour scaled by its
        // alpha, and the destination's byte 3, if it has one, is not written.
        const int a = s[3];
        d[dd.ri] = static_cast<std::uint8_t>(SatRef(d[dd.ri], Mul(a, s[sd.ri]), 255, sub));
        d[dd.gi] = static_cast<std::uint8_t>(SatRef(d[dd.gi], Mul(a, s[sd.gi]), 255, sub));
        d[dd.bi] = static_cast<std::uint8_t>(SatRef(d[dd.bi], Mul(a, s[sd.bi]), 255, sub));
    } else {
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>(SatRef(d[i], s[i], 255, sub));
        // Byte 3 wraps where the colours saturate: 200 + 100 gives 44 here but 255 in a colour
        // channel. Plain byte layouts reach this branch only onto themselves, which is why the
        // loop above can pair bytes by position.
        if (dd.bytes == 4)
            d[3] = static_cast<std::uint8_t>(sub ? d[3] - s[3] : d[3] + s[3]);
    }
}

// Kinds 6-9: the source scaled by the level (16-bit: fade rows; bytes: v x w / 255), then
// added or subtracted with saturation.
void RefFadeSat(int kind, int st, int dt, const std::uint8_t* s, std::uint8_t* d, int level, bool sub)
{
    const Desc sd = DescOf(st), dd = DescOf(dt);
    if (IsWordish(dd.cls)) {
        const bool g6 = Is565(dd.cls);
        int k;
        if (IsCell(sd.cls)) {
            // Level and cell alpha give one weight first, then a fade step. Level 128 with alpha
            // 15 gives f = 120, which is step 7 in 555 but 2 * (120 >> 5) = 6 in 565, where only
            // even steps exist.
            const int f = level * 16 * (s[2] & 15) / 255;
            k = g6 ? 2 * (f >> 5) : f >> 4;
        } else {
            // RGB565 onto itself without a key is the one 565 case with all sixteen steps. Level
            // 255 is step 15 there and step 14 for the keyed fade of the same pair; level 31 is
            // step 1 against step 0.
            const bool sixteenSteps = (kind == BlitFadeAddSat || kind == BlitFadeSubSat) && st == RGB565 && dt == RGB565;
            k = (g6 && !sixteenSteps) ? 2 * (level >> 5) : level >> 4;
        }
        const unsigned sw = FadeRef(g6, k, WordOf(s)), dw = WordOf(d);
        unsigned out;
        if (g6) {
            out = SatRef(dw >> 11, sw >> 11, 31, sub) << 11 | SatRef((dw >> 5) & 63, (sw >> 5) & 63, 63, sub) << 5 |
                  SatRef(dw & 31, sw & 31, 31, sub);
        } else {
            // Unlike the unscaled kinds in RefSat, the fades keep the destination's bit 15 as it
            // is and never mix in the source's. A cell destination gets 0.
            out = (IsCell(dd.cls) ? 0 : (dw & 0x8000)) | SatRef((dw >> 10) & 31, (sw >> 10) & 31, 31, sub) << 10 |
                  SatRef((dw >> 5) & 31, (sw >> 5) & 31, 31, sub) << 5 | SatRef(dw & 31, sw & 31, 31, sub);
        }
        SetWord(d, out);
        return;
    }
    int w = level;
    if (dd.spare == kA && sd.spare == kA)
        w = 255;  // an 8-bit alpha layout onto itself ignores the level
    else if (sd.spare == kA)
        w = Mul(level, s[3]);
    // The scaling comes before the saturation, so a weight of 0 leaves the destination's colours
    // as they were. Byte 3 is written only for an alpha destination; in a kX layout it stays,
    // whereas RefSat adds or subtracts it.
    d[dd.ri] = static_cast<std::uint8_t>(SatRef(d[dd.ri], Mul(w, s[sd.ri]), 255, sub));
    d[dd.gi] = static_cast<std::uint8_t>(SatRef(d[dd.gi], Mul(w, s[sd.gi]), 255, sub));
    d[dd.bi] = static_cast<std::uint8_t>(SatRef(d[dd.bi], Mul(w, s[sd.bi]), 255, sub));
    if (dd.spare == kA)
        d[3] = 255;
}

// Kinds 16, 17: source x w1 / 255 + destination x w2 / 255 without clamping.
void RefDualFactor(int st, int dt, const std::uint8_t* s, std::uint8_t* d, int f1, int f2)
{
    const Desc sd = DescOf(st), dd = DescOf(dt);
    if (IsWordish(dd.cls) && !IsCell(dd.cls)) {
        const bool g6 = Is565(dd.cls);
        int k1 = f1 >> 4, k2 = f2 >> 4;
        if (IsCell(sd.cls)) {
            // With a cell source both factors pass through a table weighing, the destination's as
            // if its alpha were 15. That costs a step: f2 = 240 gives 240 * 240 / 255 = 225, step
            // 14, whereas a plain word source gives 240 >> 4 = 15.
            k1 = Mul(f1, 16 * (s[2] & 15)) >> 4;
            k2 = Mul(f2, 240) >> 4;
        }
        // The faded words are added whole, so an overflowing field carries into its neighbour:
        // blues of 20 and 20 make 40, which leaves 8 in blue and adds one to green. The mask cuts
        // the carry out of the top field, at bit 16 for 565 and at bit 15 for 555.
        unsigned w = (FadeRef(g6, k1, WordOf(s)) + FadeRef(g6, k2, WordOf(d))) & 0xFFFF;
        if (!g6)
            w &= 0x7FFF;
        SetWord(d, w);
        return;
    }
    const Chan sc = Decode(st, s), dc = Decode(dt, d);
    int w1 = f1, w2 = f2;
    // Each side's factor is scaled by that side's own alpha where its layout has one. Unlike the
    // word branch above, this one reads the destination's alpha.
    if (IsCell(dd.cls)) {
        if (IsCell(sd.cls))
            w1 = Mul(16 * (s[2] & 15), f1);
        w2 = Mul(16 * (d[2] & 15), f2);
    } else {
        if (sd.spare == kA)
            w1 = Mul(s[3], f1);
        if (dd.spare == kA)
            w2 = Mul(d[3], f2);
    }
    // Here the channels are separate numbers, so each wraps by itself: 200 + 100 becomes 44 with
    // no carry into another colour.
    Chan out{(Mul(w1, sc.r) + Mul(w2, dc.r)) & 255, (Mul(w1, sc.g) + Mul(w2, dc.g)) & 255,
             (Mul(w1, sc.b) + Mul(w2, dc.b)) & 255, 255};
    if (IsCell(dd.cls)) {
        // Only the word is stored, which leaves the alpha byte that has just weighed the
        // destination unchanged.
        SetWord(d, Pack(Is565(dd.cls), out.r, out.g, out.b));
        return;
    }
    Encode(dt, out, d);
}

bool IsDualKind(int kind) { return kind == BlitDualFactor || kind == BlitKeyDualFactor; }

// This range test and the one for the saturating kinds rely on each group of four being numbered
// in a row. A kind inserted inside a group would silently be given that group's model.
bool IsFadeKind(int kind) { return kind >= BlitFadeAddSat && kind <= BlitKeyFadeSubSat; }

bool IsSatKind(int kind) { return kind >= BlitAddSat && kind <= BlitKeySubSat; }
bool IsSubKind(int kind) { return kind == BlitSubSat || kind == BlitKeySubSat; }
// The kinds that compare with the key. RefPixel never looks at the key, so whoever calls it for
// one of these must first skip the cells for which KeyMatches is true.
bool IsKeyedKind(int kind)
{
    return kind == BlitKeyCopy || kind == BlitKeyBlend || kind == BlitKeyAddSat || kind == BlitKeySubSat ||
           kind == BlitKeyFadeAddSat || kind == BlitKeyFadeSubSat || kind == BlitKeyDualFactor;
}

// The model's result of any drawn kind for one pixel; arg holds the kind's ints.
void RefPixel(int kind, int st, int dt, const std::uint8_t* s, std::uint8_t* d, const int* arg, bool mmx)
{
    // The arguments are cut to their low byte here, so callers may pass them raw. arg needs two
    // ints for the dual kinds, and whatever no earlier test claims is modelled as a blend, so only
    // kinds with an instance may be passed.
    const int ratio = arg[0];
    if (kind == BlitCopy || kind == BlitKeyCopy)
        RefCopy(st, dt, s, d);
    else if (kind == BlitAlpha)
        RefAlpha(st, dt, s, d);
    else if (IsSatKind(kind))
        RefSat(st, dt, s, d, IsSubKind(kind));
    else if (IsFadeKind(kind))
        RefFadeSat(kind, st, dt, s, d, ratio & 255, kind == BlitFadeSubSat || kind == BlitKeyFadeSubSat);
    else if (IsDualKind(kind))
        RefDualFactor(st, dt, s, d, arg[0] & 255, arg[1] & 255);
    else
        RefBlend(st, dt, s, d, ratio & 255, mmx);
}

// Fills a 256 x 256 surface so that every channel value meets every other: cell i has
// channel bytes taken from the low and high byte of i in a different order per role.
void FillSweep(TestSurface& t, bool source, std::uint32_t seed)
{
    const Desc d = DescOf(t.info.type);
    std::mt19937 rng(seed);
    for (int y = 0; y < t.info.height; ++y) {
        for (int x = 0; x < t.info.width; ++x) {
            const unsigned i = static_cast<unsigned>(y * t.info.width + x);
            const unsigned lo = i & 255, hi = (i >> 8) & 255;
            std::uint8_t* p = t.At(x, y);
            // Random bytes go in first and the chosen channels over them. What stays random is
            // what the patterns below don't set, such as a destination's byte 3, so a blit that
            // wrongly writes or reads it shows up.
            for (int b = 0; b < t.cell; ++b)
                p[b] = static_cast<std::uint8_t>(rng());
            if (d.cls == Cls::Bytes) {
                // Source and destination use the two halves of i the other way round. Over 65536
                // cells, each value of source byte 0 therefore meets each value of destination
                // byte 0, and the same holds for byte 2.
                p[0] = static_cast<std::uint8_t>(source ? lo : hi);
                p[2] = static_cast<std::uint8_t>(source ? hi : lo);
                p[1] = static_cast<std::uint8_t>(source ? (lo * 7 + hi) : (hi * 5 + lo * 3));
                if (t.cell == 4 && source)
                    p[3] = static_cast<std::uint8_t>(hi * 3 + lo);  // every alpha with every channel
            } else if (IsWordish(d.cls)) {
                // The source word is i itself. The destination's multiplier is odd, so the mapping
                // is one to one modulo 65536 and a full sweep holds each 16-bit word once on both
                // sides, in different orders.
                SetWord(p, source ? i : (i * 40503u + 12345u) & 0xFFFF);
                if (IsCell(d.cls))
                    p[2] = static_cast<std::uint8_t>((source ? (lo ^ hi) : (lo + hi)) & 15);
            }
        }
    }
}

// Makes some destination cells equal to their source in colour (skip-equal cases) and
// turns some source cells into the key pixel.
void MakeSpecialCells(TestSurface& src, TestSurface& dst, std::uint32_t keyPixel)
{
    // Cells are paired by position, so the destination must be at least as wide and as high as the
    // source. The key cells are written after the equal ones, so a cell picked for both ends up as
    // a key in the source.
    for (int y = 0; y < src.info.height; ++y) {
        for (int x = 0; x < src.info.width; ++x) {
            const int i = y * src.info.width + x;
            if (i % 11 == 3) {
                Chan c = Decode(src.info.type, src.At(x, y));
                // Byte 3 is put back after Encode, so a blend that should skip an equal colour but
                // writes the cell anyway is caught by its byte 3.
                const std::uint8_t keep3 = dst.cell == 4 ? dst.At(x, y)[3] : 0;
                Encode(dst.info.type, c, dst.At(x, y));
                if (DescOf(dst.info.type).cls == Cls::Bytes && dst.cell == 4)
                    dst.At(x, y)[3] = keep3;  // equal colour, any byte 3
                // Between 16-bit layouts the raw word is copied as well, because the model's skip
                // test compares whole words, bit 15 included, and not decoded colours.
                if (IsWordish(DescOf(src.info.type).cls) && IsWordish(DescOf(dst.info.type).cls))
                    SetWord(dst.At(x, y), WordOf(src.At(x, y)));
            }
            if (i % 13 == 5) {
                std::uint8_t* p = src.At(x, y);
                const std::uint8_t keep = src.cell == 4 ? p[3] : 0;
                // The key pixel is laid out low byte first, the order in which KeyMatches reads
                // it. A cell layout then gets its alpha cut back to 0 to 15 and its old byte 3
                // returned, since the key's upper bytes would put them out of range.
                for (int b = 0; b < (src.cell == 4 ? 4 : src.cell); ++b)
                    p[b] = static_cast<std::uint8_t>(keyPixel >> (8 * b));
                if (IsCell(DescOf(src.info.type).cls)) {
                    p[2] &= 15;
                    p[3] = keep;
                }
                // Every second key cell gets an odd byte 3. With a key whose byte 3 is 0, such a
                // cell no longer matches in a kX layout and must be drawn, while an alpha layout
                // must still skip it. Layouts without a spare byte are left out, because p[3]
                // would already be the next cell.
                if (i % 26 == 18 && DescOf(src.info.type).spare != kNoSpare)
                    p[3] = static_cast<std::uint8_t>(keep | 1);  // key colour with another byte 3
            }
        }
    }
}

// Fixture that runs blits through GeneralBlitDispatch and recomputes each cell with RefPixel. The
// static s_mmx says which arithmetic the XRGB8888 blend is expected to use and has to follow each
// change of processor form, which is why tests change the form through FormLimit.
class BlitInstances : public ::testing::Test {
protected:
    // Runs the blits in one processor form's tables while it lives.
    struct FormLimit {
        // LimitBlitCpu hands back the limit it replaces, and that is kept for the destructor. The
        // object needs a name: as an unnamed temporary it would be gone, and the limit restored,
        // before the first blit.
        explicit FormLimit(BlitCpu form) : before(LimitBlitCpu(form)) { s_mmx = form != BlitCpu::Portable; }
        ~FormLimit()
        {
            // The old limit has to be back before ChosenBlitCpu is asked, so that s_mmx describes
            // the form the following blits use.
            LimitBlitCpu(before);
            s_mmx = ChosenBlitCpu() != BlitCpu::Portable;
        }
        BlitCpu before;
    };

    static void SetUpTestSuite()
    {
        // The model reads the blend tables and PaletteLookup555, so both are built before any
        // test. The multipliers 37 and 91 are odd, so each palette channel takes each of the 256
        // values once and no two entries are alike.
        EnsureBlendTables();
        std::vector<PaletteEntry> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = PaletteEntry{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91), static_cast<std::uint8_t>(i)};
        BuildPaletteLookup555(palette.data(), 256);
        s_mmx = ChosenBlitCpu() != BlitCpu::Portable;
    }

    // Runs one kind over every supported pair and compares every cell with the model, in the
    // portable form's tables and in the processor's own (the forms between are held to the model
    // on narrow blits, by WidthsAndStartColumnsWithCanaries and the seeded random blits).
    static void CheckKind(int kind, std::initializer_list<int> ratios)
    {
        for (BlitCpu form : {BlitCpu::Portable, ProbedBlitCpu()}) {
            const FormLimit limit(form);
            int pairs = 0;
            for (int st = 0; st < kSurfaceTypeCount; ++st) {
                for (int dt = 0; dt < kSurfaceTypeCount; ++dt) {
                    // The pairs come from IsBlitRow; TablesCoverEverySupportedPairAndNothingElse
                    // holds that predicate equal to what FindBlitInstance finds. The count check
                    // below keeps a kind without pairs from passing with nothing run.
                    if (!IsBlitRow(kind, st, dt, UseRect))
                        continue;
                    ++pairs;
                    for (int ratio : ratios)
                        CheckPair(kind, st, dt, ratio);
                }
            }
            EXPECT_GT(pairs, 0);
        }
    }

    // Draws one pair with one argument and checks it against the model. The model starts from a
    // copy of the destination taken before the blit, because most results depend on the old cell.
    // A failed ASSERT leaves only this function, so CheckKind goes on with the next pair.
    static void CheckPair(int kind, int st, int dt, int ratioArg)
    {
        // At a width of 256 the row number is the high half of the sweep index, so 256 rows are
        // needed for all 65536 combinations; 64 rows cover the high values 0 to 63. The argument
        // 128 selects the tall surface.
        const int w = 256, h = 64 + (ratioArg == 128 ? 192 : 0);  // the full sweep once per pair
        TestSurface src(static_cast<SurfaceType>(st), w, h);
        TestSurface dst(static_cast<SurfaceType>(dt), w, h);
        FillSweep(src, true, 7u + st);
        FillSweep(dst, false, 11u + dt);
        // The source type goes into the key's top byte, so key pixels with a byte 3 other than 0
        // are tried too.
        src.info.colorKey = 0x00C08040u | (st * 0x01000000u);
        const std::uint32_t keyPixel = MakeKeyPixel(st, dt, src.info.colorKey);
        MakeSpecialCells(src, dst, keyPixel);
        const std::vector<std::uint8_t> before = dst.memory;

        BlitParams params;
        // A dual argument carries f2 in its upper half and f1 in its lower: (0x1FF << 16) | 0x180
        // becomes {0x180, 0x1FF}. The blit gets these values whole, while the model gets 0x80 and
        // 0xFF, so the test also holds the blit to reading just the low byte.
        const int extra[2] = {IsDualKind(kind) ? (ratioArg & 0xFFFF) : ratioArg, ratioArg >> 16};
        const int result = dst.info.GeneralBlitDispatch(kind, src.info, &params, extra);
        ASSERT_EQ(result, 0) << kind << " " << st << "->" << dt;
        ASSERT_TRUE(dst.CanariesIntact()) << kind << " " << st << "->" << dt;
        ASSERT_FALSE(dst.info.locked);
        ASSERT_FALSE(src.info.locked);

        const int refArg[2] = {extra[0] & 255, extra[1] & 255};
        // Only the unkeyed blend of this one pair has the divide-by-256 arithmetic. BlitKeyBlend
        // on the same pair is held to the table form in each processor form.
        const bool mmx = kind == BlitBlend && st == XRGB8888 && dt == XRGB8888 && s_mmx;
        TestSurface expect(static_cast<SurfaceType>(dt), w, h);
        expect.memory = before;
        int mismatches = 0;
        // Stops after five differing cells, since one wrong row loop could otherwise report
        // thousands for a single pair.
        for (int y = 0; y < h && mismatches < 5; ++y) {
            for (int x = 0; x < w && mismatches < 5; ++x) {
                const std::uint8_t* s = src.At(x, y);
                std::uint8_t* e = expect.At(x, y);
                if (IsKeyedKind(kind) && KeyMatches(st, s, keyPixel))
                    continue;
                RefPixel(kind, st, dt, s, e, refArg, mmx);
                if (std::memcmp(e, dst.At(x, y), dst.cell) != 0) {
                    ++mismatches;
                    ADD_FAILURE() << "kind " << kind << " " << st << "->" << dt << " argument " << ratioArg << " at " << x << ","
                                  << y;
                }
            }
        }
    }

    static bool s_mmx;
};

bool BlitInstances::s_mmx = false;

// Copy, alpha and the unscaled saturating kinds don't use the argument in the model. Their 128 is
// there to make CheckPair use the full 256 rows.
TEST_F(BlitInstances, CopyEveryPair) { CheckKind(BlitCopy, {128}); }
TEST_F(BlitInstances, KeyCopyEveryPair) { CheckKind(BlitKeyCopy, {128}); }
TEST_F(BlitInstances, AlphaEveryPair) { CheckKind(BlitAlpha, {128}); }
// 15 and 16 lie on either side of the first fade step (15 >> 4 = 0, 16 >> 4 = 1), 240 is the first
// ratio of the last one, and 0x1FF must act like 255.
TEST_F(BlitInstances, BlendEveryPair) { CheckKind(BlitBlend, {0, 1, 15, 16, 128, 200, 240, 255, 0x1FF}); }
TEST_F(BlitInstances, KeyBlendEveryPair) { CheckKind(BlitKeyBlend, {0, 77, 128, 255, 0x180}); }
TEST_F(BlitInstances, AddSatEveryPair) { CheckKind(BlitAddSat, {128}); }
TEST_F(BlitInstances, SubSatEveryPair) { CheckKind(BlitSubSat, {128}); }
TEST_F(BlitInstances, KeyAddSatEveryPair) { CheckKind(BlitKeyAddSat, {128}); }
TEST_F(BlitInstances, KeySubSatEveryPair) { CheckKind(BlitKeySubSat, {128}); }

#define VDR_FADE_LEVELS 0, 1, 15, 16, 31, 32, 127, 128, 223, 224, 239, 240, 255, 0x17A
// The levels come in pairs around step edges: 15 and 16 or 239 and 240 differ only where there are
// sixteen steps, 31 and 32 or 223 and 224 also where there are eight. 0x17A must act like 0x7A,
// which is 122.
TEST_F(BlitInstances, FadeAddSatEveryPair) { CheckKind(BlitFadeAddSat, {VDR_FADE_LEVELS}); }
TEST_F(BlitInstances, FadeSubSatEveryPair) { CheckKind(BlitFadeSubSat, {VDR_FADE_LEVELS}); }
TEST_F(BlitInstances, KeyFadeAddSatEveryPair) { CheckKind(BlitKeyFadeAddSat, {VDR_FADE_LEVELS}); }
TEST_F(BlitInstances, KeyFadeSubSatEveryPair) { CheckKind(BlitKeyFadeSubSat, {VDR_FADE_LEVELS}); }
#undef VDR_FADE_LEVELS

// Factor pairs as (f2 << 16) | f1.
#define VDR_FACTORS 255, 255 << 16, 0, (127 << 16) | 128, (240 << 16) | 15, (100 << 16) | 200, (0x1FF << 16) | 0x180
// The factors include each side alone at full weight, both at 0, and 200 with 100, whose sum
// exceeds 255 so that bright channels wrap. (240 << 16) | 15 sits on step edges: f1 falls to step
// 0, and f2 is step 15, or 14 behind a cell source.
TEST_F(BlitInstances, DualFactorEveryPair) { CheckKind(BlitDualFactor, {VDR_FACTORS}); }
TEST_F(BlitInstances, KeyDualFactorEveryPair) { CheckKind(BlitKeyDualFactor, {VDR_FACTORS}); }
#undef VDR_FACTORS

// The saturating kinds serve exactly these pairs (the shared list, written out here).
TEST(BlitSatPairs, ExplicitPairTable)
{
    // Direction matters in this list: RGB888 goes onto ABGR8888, but ABGR8888 does not go onto
    // RGB888. The loops below ask for each combination of types, so an extra instance fails as
    // surely as an absent one.
    const int pairs[][2] = {
        {RGB565, RGB565},     {RGB555, RGB555},     {RGB888, RGB888},     {BGR888, BGR888},
        {XRGB8888, XRGB8888}, {XBGR8888, XBGR8888}, {ARGB4565, ARGB4565}, {ARGB4555, ARGB4555},
        {ARGB8888, ARGB8888}, {ABGR8888, ABGR8888}, {RGB565, ARGB4565},   {RGB555, ARGB4555},
        {ARGB4565, RGB565},   {ARGB4555, RGB555},   {ARGB8888, RGB888},   {ARGB8888, XRGB8888},
        {ABGR8888, BGR888},   {ABGR8888, XBGR8888}, {RGB888, ARGB8888},   {BGR888, ARGB8888},
        {XRGB8888, ARGB8888}, {XBGR8888, ARGB8888}, {RGB888, ABGR8888},   {BGR888, ABGR8888},
        {XRGB8888, ABGR8888}, {XBGR8888, ABGR8888},
    };
    for (int kind : {BlitAddSat, BlitSubSat, BlitKeyAddSat, BlitKeySubSat, BlitFadeAddSat, BlitFadeSubSat,
                     BlitDualFactor, BlitKeyDualFactor})
        for (int s = 0; s < kSurfaceTypeCount; ++s)
            for (int d = 0; d < kSurfaceTypeCount; ++d) {
                bool listed = false;
                for (const auto& p : pairs)
                    listed = listed || (p[0] == s && p[1] == d);
                EXPECT_EQ(FindBlitInstance(kind, s, d) != nullptr, listed) << kind << " " << s << "->" << d;
            }
}

// The keyed fades serve each pixel layout onto itself, RGB888 among them.
TEST(BlitSatPairs, KeyedFadesServeTheLayoutsOntoThemselves)
{
    // A type left out of this list, such as Palette8, must have no keyed fade at all, not even
    // onto itself.
    const int layouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};
    for (int kind : {BlitKeyFadeAddSat, BlitKeyFadeSubSat})
        for (int s = 0; s < kSurfaceTypeCount; ++s)
            for (int d = 0; d < kSurfaceTypeCount; ++d) {
                bool listed = false;
                for (int l : layouts)
                    listed = listed || (s == l && d == l);
                EXPECT_EQ(FindBlitInstance(kind, s, d) != nullptr, listed) << kind << " " << s << "->" << d;
            }
}

// With a key no pixel matches, the keyed kinds give the bytes of their plain twins.
TEST_F(BlitInstances, KeyedTwinsWithAnUnmatchedKey)
{
    for (int st = 0; st < kSurfaceTypeCount; ++st)
        for (int dt = 0; dt < kSurfaceTypeCount; ++dt) {
            if (!IsBlitRow(BlitAddSat, st, dt, UseRect))
                continue;
            for (const auto& twins : {std::pair{BlitKeyAddSat, BlitAddSat}, std::pair{BlitKeySubSat, BlitSubSat},
                                      std::pair{BlitKeyFadeAddSat, BlitFadeAddSat},
                                      std::pair{BlitKeyFadeSubSat, BlitFadeSubSat},
                                      std::pair{BlitKeyDualFactor, BlitDualFactor}}) {
                // The keyed fades serve equal layouts only; RGB565 fades in eight steps there.
                if (IsFadeKind(twins.first) && (st != dt || st == RGB565))
                    continue;
                TestSurface src(static_cast<SurfaceType>(st), 64, 16);
                TestSurface a(static_cast<SurfaceType>(dt), 64, 16), b(static_cast<SurfaceType>(dt), 64, 16);
                FillSweep(src, true, 3);
                FillSweep(a, false, 4);
                // Both destinations start with the same bytes, so the closing comparison of the
                // whole memory also covers padding and byte 3.
                b.memory = a.memory;
                // A key colour that the sweep's sources never hold: make every source cell differ.
                src.info.colorKey = 0x00123457u;
                const std::uint32_t keyPixel = MakeKeyPixel(st, dt, src.info.colorKey);
                // Flipping the lowest bit of byte 0 is enough in each layout, because KeyMatches
                // compares that byte in all its branches. It changes only cells that matched, so
                // it cannot create a new match.
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 64; ++x)
                        if (KeyMatches(st, src.At(x, y), keyPixel))
                            src.At(x, y)[0] ^= 1;
                BlitParams p;
                int arg[2] = {200, 40};
                ASSERT_EQ(a.info.GeneralBlitDispatch(twins.first, src.info, &p, arg), 0);
                ASSERT_EQ(b.info.GeneralBlitDispatch(twins.second, src.info, &p, arg), 0);
                EXPECT_EQ(a.memory, b.memory) << twins.first << " " << st << "->" << dt;
            }
        }
}

TEST_F(BlitInstances, PlainXrgbBlendMatchesTheTables)
{
    // The non-MMX instance is still the reference for processors without MMX.
    TestSurface src(XRGB8888, 256, 256), dst(XRGB8888, 256, 256);
    FillSweep(src, true, 1);
    FillSweep(dst, false, 2);
    MakeSpecialCells(src, dst, 0);
    TestSurface expect(XRGB8888, 256, 256);
    expect.memory = dst.memory;
    // The instance is called directly, without the dispatch, so the test has to do the dispatch's
    // part: fill the kind state with the ratio and lock both surfaces around the call.
    BlitKindState state;
    state.ratio = 99;
    BlitParams params;
    // The portable setting is needed only while the instance is looked up. It is put back before
    // the first ASSERT, so a failure cannot leave it on for later tests.
    const bool before = ForcePortableBlitRows(true);
    const BlitInstanceFn portable = FindBlitInstance(BlitBlend, XRGB8888, XRGB8888);
    ForcePortableBlitRows(before);
    ASSERT_NE(portable, nullptr);
    ASSERT_EQ(dst.info.Lock(), 0);
    ASSERT_EQ(src.info.Lock(), 0);
    EXPECT_EQ(portable(src.info, dst.info, state, &params), 0);
    src.info.Unlock();
    dst.info.Unlock();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The false selects the table arithmetic, with its division by 255 and its untouched
            // equal colours.
            RefBlend(XRGB8888, XRGB8888, src.At(x, y), expect.At(x, y), 99, false);
            ASSERT_EQ(std::memcmp(expect.At(x, y), dst.At(x, y), 4), 0) << x << "," << y;
        }
}

// Widths 0 to 20 at every start column 0 to 3: the wide rows and their tails write exactly
// the rectangle, and the cells they write follow the model.
TEST_F(BlitInstances, WidthsAndStartColumnsWithCanaries)
{
    struct Case {
        int kind;
        SurfaceType s, d;
    } cases[] = {
        {BlitCopy, RGB565, RGB565}, {BlitCopy, RGB555, RGB555}, {BlitCopy, XRGB8888, XRGB8888},
        {BlitCopy, RGB888, RGB888}, {BlitCopy, ARGB4565, ARGB4565}, {BlitCopy, RGB565, XRGB8888},
        {BlitKeyCopy, RGB565, RGB565}, {BlitKeyCopy, XRGB8888, XRGB8888}, {BlitKeyCopy, ARGB8888, ARGB8888},
        {BlitAlpha, ARGB8888, XRGB8888}, {BlitAlpha, ABGR8888, XBGR8888}, {BlitBlend, XRGB8888, XRGB8888},
        {BlitBlend, RGB565, RGB565}, {BlitKeyBlend, XRGB8888, XRGB8888},
        {BlitAddSat, RGB565, RGB565}, {BlitSubSat, RGB555, RGB555}, {BlitKeyAddSat, ARGB4555, RGB555},
        {BlitKeySubSat, XBGR8888, XBGR8888}, {BlitAddSat, ARGB8888, XRGB8888}, {BlitSubSat, BGR888, ABGR8888},
        {BlitKeyAddSat, RGB888, RGB888}, {BlitKeySubSat, RGB565, ARGB4565},
        {BlitFadeAddSat, RGB565, RGB565}, {BlitFadeSubSat, RGB555, RGB555}, {BlitKeyFadeAddSat, RGB565, RGB565},
        {BlitKeyFadeSubSat, ARGB4555, ARGB4555}, {BlitFadeAddSat, XRGB8888, ABGR8888},
        {BlitDualFactor, RGB565, RGB565}, {BlitKeyDualFactor, RGB555, RGB555}, {BlitDualFactor, RGB888, RGB888},
        {BlitKeyDualFactor, ARGB4565, ARGB4565},
        // Pairs with wide rows: whole groups and the tails after them.
        {BlitFadeAddSat, ARGB8888, XRGB8888}, {BlitKeyDualFactor, XRGB8888, ARGB8888},
        {BlitFadeSubSat, ARGB4565, RGB565}, {BlitKeyFadeAddSat, XRGB8888, XRGB8888}, {BlitKeySubSat, ARGB4565, RGB565},
    };
    // In the tables of every form this processor runs: the forms between the portable one and
    // the processor's own are run nowhere else on whole blits.
    for (BlitCpu form : RunnableBlitCpus()) {
        const FormLimit limit(form);
        for (const Case& c : cases) {
            for (int width = 0; width <= 20; ++width) {
                for (int x0 = 0; x0 < 4; ++x0) {
                    // The sizes leave room on each side, so nothing is clipped: the source columns
                    // end at 1 + 20 = 21 of 24 and the destination's at 3 + 20 = 23 of 30. The
                    // cells around the rectangle show a tail that writes too far.
                    TestSurface src(c.s, 24, 3);
                    TestSurface dst(c.d, 30, 4);
                    FillSweep(src, true, 100u + width);
                    FillSweep(dst, false, 200u + x0);
                    src.info.colorKey = 0x00C08040u;
                    const std::uint32_t keyPixel = MakeKeyPixel(c.s, c.d, src.info.colorKey);
                    MakeSpecialCells(src, dst, keyPixel);
                    const std::vector<std::uint8_t> before = dst.memory;
                    // The source starts at column 1 while the destination starts at 0 to 3, so the
                    // two sides meet at different offsets. Width 0 is an empty rectangle: the blit
                    // must still answer 0 and change nothing.
                    const Rect srcRect{1, 0, 1 + width, 2};
                    const Point at{x0, 1};
                    BlitParams p;
                    p.srcRect = &srcRect;
                    p.dstPoint = &at;
                    int ratio[2] = {100, 90};
                    ASSERT_EQ(dst.info.GeneralBlitDispatch(c.kind, src.info, &p, ratio), 0);
                    ASSERT_TRUE(dst.CanariesIntact());
                    TestSurface expect(c.d, 30, 4);
                    expect.memory = before;
                    // The destination type need not be asked here, because the only XRGB8888
                    // source under BlitBlend in the case list goes onto XRGB8888.
                    const bool mmx = c.kind == BlitBlend && c.s == XRGB8888 && s_mmx;
                    for (int y = 0; y < 2; ++y)
                        for (int i = 0; i < width; ++i) {
                            const std::uint8_t* sp = src.At(1 + i, y);
                            std::uint8_t* e = expect.At(x0 + i, 1 + y);
                            if (IsKeyedKind(c.kind) && KeyMatches(c.s, sp, keyPixel))
                                continue;
                            RefPixel(c.kind, c.s, c.d, sp, e, ratio, mmx);
                        }
                    // Compares the whole buffer, so key cells, neighbouring cells and padding must
                    // all have kept their bytes.
                    ASSERT_EQ(dst.memory, expect.memory) << "kind " << c.kind << " " << c.s << "->" << c.d << " width "
                                                         << width << " at " << x0 << " form " << BlitCpuName(form);
                }
            }
        }
    }
}

// Stretched blits wider than the walker's column chunk, clipped on the left and top: every
// destination pixel gets the model's result for the source pixel the stepping selects.
TEST_F(BlitInstances, StretchedAndClippedAgainstTheStepping)
{
    struct Case {
        int kind;
        SurfaceType s, d;
    } cases[] = {
        {BlitCopy, XRGB8888, XRGB8888}, {BlitCopy, RGB565, RGB888}, {BlitKeyCopy, ARGB4565, RGB565},
        {BlitAlpha, ARGB8888, XRGB8888}, {BlitBlend, BGR888, ARGB8888}, {BlitKeyBlend, RGB555, RGB555},
        {BlitAddSat, ARGB4565, RGB565}, {BlitKeySubSat, ABGR8888, XBGR8888}, {BlitKeyAddSat, XRGB8888, ABGR8888},
        {BlitFadeAddSat, RGB565, RGB565}, {BlitKeyFadeSubSat, RGB888, RGB888}, {BlitFadeSubSat, ARGB8888, XRGB8888},
        {BlitDualFactor, ARGB4555, RGB555}, {BlitKeyDualFactor, XBGR8888, ABGR8888},
    };
    // One shape enlarges, one shrinks and one enlarges tenfold across. All start left of the
    // destination, and the two enlarged ones also run past its right edge at 600: -33 + 700 = 667
    // and -1 + 640 = 639. MakeSpecialCells is not used, as a source can be wider than the
    // destination.
    const struct {
        Size src, size;
        Point at;
    } shapes[] = {{{300, 7}, {700, 11}, {-33, -3}}, {{700, 9}, {301, 4}, {-5, 0}}, {{64, 3}, {640, 5}, {-1, -1}}};
    for (const Case& c : cases) {
        for (const auto& shape : shapes) {
            TestSurface src(c.s, shape.src.width, shape.src.height);
            TestSurface dst(c.d, 600, 12);
            FillSweep(src, true, 5);
            FillSweep(dst, false, 6);
            src.info.colorKey = 0x00C08040u;
            const std::uint32_t keyPixel = MakeKeyPixel(c.s, c.d, src.info.colorKey);
            const std::vector<std::uint8_t> before = dst.memory;
            BlitParams p;
            p.dstPoint = &shape.at;
            p.dstSize = &shape.size;
            int ratio[2] = {150, 60};
            BlitClipResult r;
            // BlitClip is called separately to get the visible rectangle and the starting errors.
            // The blit below receives the same parameters, so both must walk the same cells.
            ASSERT_EQ(BlitClip(dst.info, src.info, &p, &r), 0);
            ASSERT_EQ(dst.info.GeneralBlitDispatch(c.kind, src.info, &p, ratio), 0);
            ASSERT_TRUE(dst.CanariesIntact());
            TestSurface expect(c.d, 600, 12);
            expect.memory = before;
            const bool mmx = c.kind == BlitBlend && c.s == XRGB8888 && c.d == XRGB8888 && s_mmx;
            // The model call below always passes false for mmx, so the case list must not contain
            // the XRGB8888 blend onto itself. This stops the test if someone adds it.
            ASSERT_FALSE(mmx);
            int ey = r.yError, sy = r.srcRect.top;
            for (int y = r.dstRect.top; y < r.dstRect.bottom; ++y) {
                // The error gains the remainder before the row is read, and reaching 0 moves the
                // source on by one extra row; the whole step follows after the row. For example,
                // yStep 0, yRemainder 3, yExtent 5 and yError -8 pick the source rows 0, 0, 1, 1,
                // 2 for five destination rows.
                ey += r.yRemainder;
                if (ey >= 0) {
                    ++sy;
                    ey -= r.yExtent;
                }
                // The column error starts afresh in each row, so all rows pick the same source
                // columns.
                int ex = r.xError, sx = r.srcRect.left;
                for (int x = r.dstRect.left; x < r.dstRect.right; ++x) {
                    ex += r.xRemainder;
                    if (ex >= 0) {
                        ++sx;
                        ex -= r.xExtent;
                    }
                    ASSERT_LT(sx, src.info.width);
                    ASSERT_LT(sy, src.info.height);
                    const std::uint8_t* sp = src.At(sx, sy);
                    std::uint8_t* e = expect.At(x, y);
                    if (!(IsKeyedKind(c.kind) && KeyMatches(c.s, sp, keyPixel)))
                        RefPixel(c.kind, c.s, c.d, sp, e, ratio, false);
                    sx += r.xStep;
                }
                sy += r.yStep;
            }
            ASSERT_EQ(dst.memory, expect.memory) << "kind " << c.kind << " " << c.s << "->" << c.d << " from "
                                                 << shape.src.width << " to " << shape.size.width;
        }
    }
}

// Seeded random kinds, pairs, arguments and placements (negative, huge and empty rectangles,
// every base point) against the model: only the clipped rectangle changes, both surfaces end
// unlocked.
TEST_F(BlitInstances, SeededRandomPlacementsOfTheSaturatingFadeAndDualKinds)
{
    // Copies, blends and alpha are not in this list, which is why the model can be called with mmx
    // false in each processor form.
    const int kinds[] = {BlitAddSat,        BlitSubSat,        BlitKeyAddSat,  BlitKeySubSat,    BlitFadeAddSat,
                         BlitFadeSubSat,    BlitKeyFadeAddSat, BlitKeyFadeSubSat, BlitDualFactor, BlitKeyDualFactor};
    // The seed fixes the generator's numbers, but how uniform_int_distribution maps them is left
    // to the standard library. A failing round number therefore repeats with the same library, not
    // necessarily with another.
    std::mt19937 rng(20261214);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // One draw in twelve each gives a negative start, a start at or past the far edge, and a huge
    // one; the rest fall in the first half, where something is visible. The huge values are small
    // enough that their sums and differences still fit an int.
    auto coord = [&](int span) {
        switch (pick(0, 11)) {
        case 0: return -pick(1, 40);
        case 1: return span + pick(0, 10);
        case 2: return pick(0, 1) ? 0x3FFFFFF : -0x3FFFFFF;
        default: return pick(0, span / 2);
        }
    };
    int visibleRounds = 0;
    const std::vector<BlitCpu> forms = RunnableBlitCpus();
    for (int round = 0; round < 800; ++round) {
        // The rounds take the forms this processor runs in turn.
        struct Restore {
            // Holds the limit that was in force before the round. The destructor puts it back even
            // when an ASSERT returns from the middle of a round.
            BlitCpu setting;
            ~Restore() { LimitBlitCpu(setting); }
        } restore{LimitBlitCpu(forms[static_cast<std::size_t>(round) % forms.size()])};
        const int kind = kinds[pick(0, 9)];
        int st, dt;
        // Draws again until the pair has an instance for the kind. Each kind in the list has at
        // least ten such pairs, so the loop finds one.
        do {
            st = pick(0, kSurfaceTypeCount - 1);
            dt = pick(0, kSurfaceTypeCount - 1);
        } while (!IsBlitRow(kind, st, dt, UseRect));
        TestSurface src(static_cast<SurfaceType>(st), pick(1, 40), pick(1, 20));
        // At least the source's size: the special cells pair cells by position.
        TestSurface dst(static_cast<SurfaceType>(dt), pick(src.info.width, 50), pick(src.info.height, 30));
        FillSweep(src, true, static_cast<std::uint32_t>(round));
        FillSweep(dst, false, static_cast<std::uint32_t>(round + 1));
        src.info.colorKey = 0x00C08040u;
        const std::uint32_t keyPixel = MakeKeyPixel(st, dt, src.info.colorKey);
        MakeSpecialCells(src, dst, keyPixel);
        Rect srcRect{coord(src.info.width), coord(src.info.height), 0, 0};
        // The -1 can put the right edge left of the left one, so inverted rectangles occur as well
        // as empty ones.
        srcRect.right = pick(0, 9) ? srcRect.left + pick(-1, src.info.width) : coord(src.info.width);
        srcRect.bottom = pick(0, 9) ? srcRect.top + pick(-1, src.info.height) : coord(src.info.height);
        const Point at{coord(dst.info.width), coord(dst.info.height)};
        // One draw in four takes over the extent of the source rectangle, so unstretched blits
        // also occur with an explicit size, and that extent may be negative or huge.
        const Size size{pick(0, 3) ? pick(0, 60) : srcRect.right - srcRect.left, pick(0, 3) ? pick(0, 40) : srcRect.bottom - srcRect.top};
        Rect clip{coord(dst.info.width), coord(dst.info.height), 0, 0};
        clip.right = pick(0, 9) ? clip.left + pick(-1, dst.info.width) : coord(dst.info.width);
        clip.bottom = pick(0, 9) ? clip.top + pick(-1, dst.info.height) : coord(dst.info.height);
        BlitParams p;
        p.srcRect = pick(0, 3) ? &srcRect : nullptr;
        p.dstPoint = &at;
        p.dstSize = pick(0, 1) ? &size : nullptr;
        p.clipRect = pick(0, 2) ? &clip : nullptr;
        p.basePoint = pick(0, 9);
        const int arg[2] = {pick(0, 0x1FF), pick(0, 255)};
        const std::vector<std::uint8_t> before = dst.memory;
        BlitClipResult r;
        // When nothing is visible the dispatch must still answer 0. The model loop is then skipped
        // and the expected memory stays the copy taken before the blit.
        const bool visible = BlitClip(dst.info, src.info, &p, &r) == 0;
        ASSERT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, arg), 0) << round;
        ASSERT_TRUE(dst.CanariesIntact()) << round;
        ASSERT_FALSE(src.info.locked || dst.info.locked) << round;
        TestSurface expect(static_cast<SurfaceType>(dt), dst.info.width, dst.info.height);
        expect.memory = before;
        if (visible) {
            ++visibleRounds;
            const int refArg[2] = {arg[0] & 255, arg[1] & 255};
            int ey = r.yError, sy = r.srcRect.top;
            for (int y = r.dstRect.top; y < r.dstRect.bottom; ++y) {
                // For equal sizes the error terms are not applied and both coordinates simply
                // advance by one. Otherwise the stepping is the same as in the stretched test.
                if (!r.sameSize) {
                    ey += r.yRemainder;
                    if (ey >= 0) {
                        ++sy;
                        ey -= r.yExtent;
                    }
                }
                int ex = r.xError, sx = r.srcRect.left;
                for (int x = r.dstRect.left; x < r.dstRect.right; ++x) {
                    if (!r.sameSize) {
                        ex += r.xRemainder;
                        if (ex >= 0) {
                            ++sx;
                            ex -= r.xExtent;
                        }
                    }
                    // Checked before the cell is read, so a wrong step ends the test instead of
                    // letting the model read outside the source.
                    ASSERT_TRUE(sx >= 0 && sx < src.info.width && sy >= 0 && sy < src.info.height) << round;
                    const std::uint8_t* sp = src.At(sx, sy);
                    if (!(IsKeyedKind(kind) && KeyMatches(st, sp, keyPixel)))
                        RefPixel(kind, st, dt, sp, expect.At(x, y), refArg, false);
                    sx += r.sameSize ? 1 : r.xStep;
                }
                sy += r.sameSize ? 1 : r.yStep;
            }
        }
        ASSERT_EQ(dst.memory, expect.memory) << "round " << round << " kind " << kind << " " << st << "->" << dt;
    }
    EXPECT_GT(visibleRounds, 80);  // the placements reach the pixels often enough to mean something
}

// Surfaces whose rows lie back to back copy as one block: rows below and above the block
// and the canaries stay as they were.
TEST_F(BlitInstances, BackToBackRowsCopyAsOneBlock)
{
    // The layouts with a 4-bit alpha are not in this list: their copy writes three bytes of a cell
    // and keeps the rest, so a whole-row memcpy would not describe it.
    for (SurfaceType t : {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB8888, ABGR8888}) {
        TestSurface src(t, 37, 9, 0), dst(t, 37, 9, 0);
        FillSweep(src, true, 1);
        FillSweep(dst, false, 2);
        TestSurface expect(t, 37, 9, 0);
        expect.memory = dst.memory;
        // Five of nine rows move, source rows 2 to 6 onto destination rows 3 to 7. Rows 0 to 2 and
        // row 8 of the destination must keep their bytes, which shows a block taken too long or
        // placed a row off.
        const Rect rows{0, 2, 37, 7};
        const Point at{0, 3};
        BlitParams p;
        p.srcRect = &rows;
        p.dstPoint = &at;
        ASSERT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 0);
        for (int y = 0; y < 5; ++y)
            std::memcpy(expect.At(0, 3 + y), src.At(0, 2 + y), 37 * src.cell);
        EXPECT_EQ(dst.memory, expect.memory) << t;
    }
}

TEST(BlitInstanceCounts, TablesCoverEverySupportedPairAndNothingElse)
{
    // The numbers are written out so that a pair added to or dropped from the instances and
    // IsBlitRow together still fails. The 26 are the shared pairs, the 10 of the keyed fades are
    // equal layouts, and the plain copy converts far more widely.
    const struct {
        int kind;
        int pairs;
    } expected[] = {{BlitCopy, 85},     {BlitKeyCopy, 26},   {BlitAlpha, 10},     {BlitBlend, 26},
                    {BlitKeyBlend, 26}, {BlitAddSat, 26},    {BlitSubSat, 26},    {BlitKeyAddSat, 26},
                    {BlitKeySubSat, 26}, {BlitFadeAddSat, 26}, {BlitFadeSubSat, 26}, {BlitKeyFadeAddSat, 10},
                    {BlitKeyFadeSubSat, 10}, {BlitDualFactor, 26}, {BlitKeyDualFactor, 26}};
    for (const auto& e : expected) {
        int pairs = 0;
        for (int s = 0; s < kSurfaceTypeCount; ++s)
            for (int d = 0; d < kSurfaceTypeCount; ++d) {
                const bool has = FindBlitInstance(e.kind, s, d) != nullptr;
                // CheckKind picks its pairs with IsBlitRow. Were an instance to exist where the
                // predicate says no, the sweeps would never draw it, so the two must agree for
                // each combination.
                EXPECT_EQ(has, IsBlitRow(e.kind, s, d, UseRect)) << e.kind << " " << s << "->" << d;
                pairs += has;
            }
        EXPECT_EQ(pairs, e.pairs) << e.kind;
    }
}

} // namespace
