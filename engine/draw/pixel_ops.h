// Per-pixel operations: each combines one source pixel with one destination pixel and
// writes the destination in place. Written once as templates over the format traits; the
// names the blits and the polygon-mapped blits use are aliases of these.
//
// Use: Op::Apply(dst, src) or Op::Apply(dst, src, ratio) with pixel addresses (only the low
// byte of a ratio counts). The byte-format templates take <destination, source> types and
// pair channels by colour, so every byte-format pair is served by the same template:
//   PixBlendBytes<D, S>        d = M(r, s) + I(r, d), skip when colours equal
//   PixAlphaBlendBytes<D, S>   the same with weight M(r, source alpha)
//   PixAlphaBytes<D, S>        the same with weight = source alpha
//   PixAlphaOverBytes<F>       8-bit alpha over alpha, result opaque
// and for the 16-bit layouts (F a word or alpha-cell type):
//   PixAlphaOverCell<F>, PixAlphaBlendCell<F>, PixRatioBlendCell<F>,
//   PixFadeBlendWord<F>, PixFadeAlphaWord<F>, PixFadeAlphaBlendWord<F>
// Byte 3 after a weighted write: X bytes 0, alpha bytes 255 (SetSpareWritten).
// All weights come from the tables of blend_tables.h, which must have been built.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/draw/blend_tables.h"
#include "engine/draw/pixel_format.h"

namespace orvascoEngine {

// Each field of a 16-bit word times k / 15, floored (k = 0..15; RGB555 drops bit 15): exactly
// the fade tables' entry, worked out instead of read from 2 MB that miss the cache on varied
// colours. The three fields sit 21 bits apart in one 64-bit product: field x k x 2185 stays
// below 2^21 (63 x 15 x 2185), and (n x 2185) >> 15 is n / 15 for every n up to 945.
template <bool Green6>
inline std::uint16_t FadeWord(unsigned k, unsigned w)
{
    constexpr unsigned kRedShift = Green6 ? 11 : 10, kGreenMask = Green6 ? 63 : 31;
    const std::uint64_t fields = (w & 31u) | static_cast<std::uint64_t>((w >> 5) & kGreenMask) << 21 |
                                 static_cast<std::uint64_t>((w >> kRedShift) & 31u) << 42;
    const std::uint64_t p = fields * ((k & 15u) * 2185u);
    return static_cast<std::uint16_t>(((p >> 15) & 31u) | ((p >> 36) & 63u) << 5 | ((p >> 57) & 31u) << kRedShift);
}

// ---- copy --------------------------------------------------------------------------------

// BlitCopy's rule: same layouts copy bits; RGB565/555 onto their alpha cell copy the word and
// write alpha 15; RGB555 onto Palette8 looks the colour up; everything else decodes and encodes.
template <SurfaceType D, SurfaceType S>
struct PixCopy {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        if constexpr (D == S && Src::kClass == FormatClass::AlphaCell) {
            Dst::SetWord(d, Src::Word(s));
            d[2] = s[2];
        } else if constexpr (D == S) {
            // Through a local: one whole-cell load and store instead of byte by byte.
            std::uint8_t cell[Src::kBytes];
            std::memcpy(cell, s, Src::kBytes);
            std::memcpy(d, cell, Src::kBytes);
        } else if constexpr ((S == RGB565 && D == ARGB4565) || (S == RGB555 && D == ARGB4555)) {
            Dst::SetWord(d, Src::Word(s));
            d[2] = 15;
        } else if constexpr (Dst::kClass == FormatClass::Palette) {
            static_assert(S == RGB555, "only RGB555 is drawn onto Palette8");
            // The lookup holds 15-bit colours: bit 15 is not part of the colour.
            d[0] = PaletteLookup555[Src::Word(s) & 0x7FFF];
        } else {
            Dst::Encode(d, Src::Decode(s));
        }
    }
};

// True when a source pixel equals the key pixel in the bits its layout compares.
template <SurfaceType S>
inline bool IsKeyPixel(const std::uint8_t* s, std::uint32_t key)
{
    using Src = PixelFormat<S>;
    return ((Src::Raw(s) ^ key) & Src::kKeyMask) == 0;
}

// ---- weighted byte formats ---------------------------------------------------------------

namespace pixel_detail {

template <class Dst, class Src>
inline bool SameColour(const std::uint8_t* d, const std::uint8_t* s)
{
    return d[Dst::kR] == s[Src::kR] && d[Dst::kG] == s[Src::kG] && d[Dst::kB] == s[Src::kB];
}

// d = M(w, s) + I(w, d) per colour channel.
template <class Dst, class Src>
inline void WeighBytes(std::uint8_t* d, const std::uint8_t* s, unsigned w)
{
    const std::uint8_t* mul = BlendMulTable[w];
    const std::uint8_t* inv = BlendInvMulTable[w];
    d[Dst::kR] = static_cast<std::uint8_t>(mul[s[Src::kR]] + inv[d[Dst::kR]]);
    d[Dst::kG] = static_cast<std::uint8_t>(mul[s[Src::kG]] + inv[d[Dst::kG]]);
    d[Dst::kB] = static_cast<std::uint8_t>(mul[s[Src::kB]] + inv[d[Dst::kB]]);
    Dst::SetSpareWritten(d);
}

} // namespace pixel_detail

template <SurfaceType D, SurfaceType S>
struct PixBlendBytes {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        if (pixel_detail::SameColour<Dst, Src>(d, s))
            return;
        pixel_detail::WeighBytes<Dst, Src>(d, s, ratio & 255);
    }
};

template <SurfaceType D, SurfaceType S>
struct PixAlphaBlendBytes {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static_assert(Src::kAlphaBits == 8);
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        if (pixel_detail::SameColour<Dst, Src>(d, s))
            return;
        pixel_detail::WeighBytes<Dst, Src>(d, s, BlendMul(ratio, s[3]));
    }
};

template <SurfaceType D, SurfaceType S>
struct PixAlphaBytes {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static_assert(Src::kAlphaBits == 8);
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        if (pixel_detail::SameColour<Dst, Src>(d, s))
            return;
        pixel_detail::WeighBytes<Dst, Src>(d, s, s[3]);
    }
};

// 8-bit alpha over 8-bit alpha, same layout: the result is opaque.
template <SurfaceType F>
struct PixAlphaOverBytes {
    using Fmt = PixelFormat<F>;
    static_assert(Fmt::kAlphaBits == 8);
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        const unsigned sa = s[3];
        const unsigned t = BlendMul(d[3], 255 - sa);
        const unsigned sum = sa + t;
        if (sum == 0)
            return;
        const std::uint8_t* ms = BlendMulTable[255 * sa / sum];
        const std::uint8_t* md = BlendMulTable[255 * t / sum];
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>(ms[s[i]] + md[d[i]]);
        d[3] = 255;
    }
};

// ---- 16-bit layouts ----------------------------------------------------------------------

namespace pixel_detail {

// Fields widened to bytes, x = M(w, s8) + I(w, d8), narrowed; bit 15 of RGB555 becomes 0.
template <class Fields>
inline std::uint16_t WeighWord(unsigned dw, unsigned sw, unsigned w)
{
    const std::uint8_t* mul = BlendMulTable[w & 255];
    const std::uint8_t* inv = BlendInvMulTable[w & 255];
    return Fields::Pack8(mul[Fields::Red8(sw)] + inv[Fields::Red8(dw)], mul[Fields::Green8(sw)] + inv[Fields::Green8(dw)],
                         mul[Fields::Blue8(sw)] + inv[Fields::Blue8(dw)]);
}

} // namespace pixel_detail

// 4-bit alpha cell over a cell of the same layout; keeps the combined alpha.
template <SurfaceType F>
struct PixAlphaOverCell {
    using Fmt = PixelFormat<F>;
    static_assert(Fmt::kClass == FormatClass::AlphaCell);
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        const unsigned sa = Fmt::Alpha4(s);
        const unsigned da = Fmt::Alpha4(d);
        const unsigned t = BlendMul(16 * da, 16 * (15 - sa));
        const unsigned sum = t + 16 * sa;
        d[2] = static_cast<std::uint8_t>(sum >> 4);
        if (sum == 0)
            return;
        const unsigned ks = 16 * sa * 15 / sum;
        const unsigned kd = t * 15 / sum;
        Fmt::SetWord(d, static_cast<std::uint16_t>(FadeWord<Fmt::kGreen6>(ks, Fmt::Word(s)) +
                                                   FadeWord<Fmt::kGreen6>(kd, Fmt::Word(d))));
    }
};

// Cell onto cell weighted by M(16 * source alpha, ratio); the alpha byte is kept.
template <SurfaceType F>
struct PixAlphaBlendCell {
    using Fmt = PixelFormat<F>;
    static_assert(Fmt::kClass == FormatClass::AlphaCell);
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        const unsigned w = BlendMul(16 * Fmt::Alpha4(s), ratio);
        Fmt::SetWord(d, pixel_detail::WeighWord<typename Fmt::Fields>(Fmt::Word(d), Fmt::Word(s), w));
    }
};

// A plain 16-bit word onto the alpha cell F of the same fields, weighted by the ratio.
template <SurfaceType F>
struct PixRatioBlendCell {
    using Fmt = PixelFormat<F>;
    static_assert(Fmt::kClass == FormatClass::AlphaCell);
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        Fmt::SetWord(d, pixel_detail::WeighWord<typename Fmt::Fields>(Fmt::Word(d), LoadU16(s), ratio & 255));
    }
};

// Word onto word of layout F in 16 levels (ratio >> 4); equal words are skipped.
template <SurfaceType F>
struct PixFadeBlendWord {
    using Fmt = PixelFormat<F>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        const unsigned sw = LoadU16(s), dw = LoadU16(d);
        if (sw == dw)
            return;
        const unsigned level = (ratio & 255) >> 4;
        StoreU16(d, static_cast<std::uint16_t>(FadeWord<Fmt::kGreen6>(15 - level, dw) + FadeWord<Fmt::kGreen6>(level, sw)));
    }
};

// Alpha cell onto the plain word layout F, weighted by the cell's alpha; every pixel written.
template <SurfaceType F>
struct PixFadeAlphaWord {
    using Fmt = PixelFormat<F>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        // The alpha nibble is masked: a cell with stray high bits cannot index past the table.
        const unsigned a = s[2] & 15u;
        StoreU16(d, static_cast<std::uint16_t>(FadeWord<Fmt::kGreen6>(15 - a, LoadU16(d)) + FadeWord<Fmt::kGreen6>(a, LoadU16(s))));
    }
};

// Alpha cell onto the plain word layout F at level M(ratio, 16 * alpha) >> 4; every pixel written.
template <SurfaceType F>
struct PixFadeAlphaBlendWord {
    using Fmt = PixelFormat<F>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        const unsigned k = BlendMul(ratio, 16 * (s[2] & 15u)) >> 4;
        StoreU16(d, static_cast<std::uint16_t>(FadeWord<Fmt::kGreen6>(15 - k, LoadU16(d)) + FadeWord<Fmt::kGreen6>(k, LoadU16(s))));
    }
};

// ---- saturating sums on colour words ----------------------------------------------------

// Per-field reference forms. KeepTop: bit 15 of the destination passes through (RGB555 only);
// otherwise it is 0.
template <bool Green6, bool KeepTop = false>
inline std::uint16_t AddSatWord(unsigned d, unsigned s)
{
    using Fields = WordFields<Green6>;
    unsigned r = Fields::Red5(d) + Fields::Red5(s), g = Fields::Green(d) + Fields::Green(s), b = Fields::Blue5(d) + Fields::Blue5(s);
    r = r > 31 ? 31 : r;
    g = g > Fields::kGreenMax ? Fields::kGreenMax : g;
    b = b > 31 ? 31 : b;
    const unsigned top = (!Green6 && KeepTop) ? (d & 0x8000u) : 0u;
    return static_cast<std::uint16_t>(top | r << Fields::kRedShift | g << 5 | b);
}

template <bool Green6, bool KeepTop = false>
inline std::uint16_t SubSatWord(unsigned d, unsigned s)
{
    using Fields = WordFields<Green6>;
    const auto sub = [](unsigned x, unsigned y) { return x > y ? x - y : 0u; };
    const unsigned r = sub(Fields::Red5(d), Fields::Red5(s)), g = sub(Fields::Green(d), Fields::Green(s)),
                   b = sub(Fields::Blue5(d), Fields::Blue5(s));
    const unsigned top = (!Green6 && KeepTop) ? (d & 0x8000u) : 0u;
    return static_cast<std::uint16_t>(top | r << Fields::kRedShift | g << 5 | b);
}

// Carry-mask forms on whole words; equal to the per-field forms (held by tests).
// RGB565, two pixels per 32-bit unit (one pixel: upper half 0).
inline std::uint32_t AddSat565x2Masked(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t half = (((d ^ s) >> 1) & 0x7bef7befu) + (d & s);
    std::uint32_t carry = half & 0x84108410u;
    // Spread each field's carry bit over the field: per 16-bit half, as the one-pixel form.
    std::uint32_t mask = 0;
    for (int shift = 0; shift < 32; shift += 16) {
        const std::uint32_t c = (carry >> shift) & 0xFFFF;
        const auto spread = static_cast<std::uint32_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(c + 0x3df0)) >> 5);
        mask |= ((((spread & 0xfbffu) + 0x200u) ^ 0x3efu) & 0xFFFFu) << shift;
    }
    return mask | (d + s - mask);
}

inline std::uint16_t AddSat565Masked(std::uint16_t d, std::uint16_t s)
{
    return static_cast<std::uint16_t>(AddSat565x2Masked(d, s));
}

// RGB555: bit 15 of the destination passes through.
inline std::uint16_t AddSat555Masked(std::uint16_t d, std::uint16_t s)
{
    const unsigned top = d & 0x8000u;
    const unsigned dd = d & 0x7FFFu, ss = s & 0x7FFFu;
    const unsigned c = ((((dd ^ ss) & 0x7bdeu) + 2 * (dd & ss)) >> 5) & 0x421u;
    const unsigned m = (c + 0x3defu) ^ 0x3defu;
    return static_cast<std::uint16_t>(top | ((m | (dd + ss - m)) & 0x7FFFu));
}

// Three bytes per pixel in the low 24 bits.
inline std::uint32_t AddSat24Masked(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t c = ((((d ^ s) & 0xfefefeu) + 2 * (d & s)) >> 8) & 0x010101u;
    const std::uint32_t m = (c + 0x7f7f7fu) ^ 0x7f7f7fu;
    return (m | (d + s - m)) & 0xFFFFFFu;
}

inline std::uint32_t SubSat24Masked(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t nd = ~d & 0xFFFFFFu;
    const std::uint32_t c = ((((nd ^ s) & 0xfefefeu) + 2 * (nd & s)) >> 8) & 0x010101u;
    const std::uint32_t m = (c + 0x7f7f7fu) ^ 0x7f7f7fu;
    return ((m | d) - (m | s)) & 0xFFFFFFu;
}

// ---- saturating operations of the 16-bit layouts -------------------------------------------

// Colour words at the pixel addresses (alpha cells: their colour word, alpha byte untouched).
struct PixAddSat565 {
    static void Apply(std::uint8_t* d, const std::uint8_t* s) { StoreU16(d, AddSatWord<true>(LoadU16(d), LoadU16(s))); }
};
struct PixAddSat555 {
    static void Apply(std::uint8_t* d, const std::uint8_t* s) { StoreU16(d, AddSatWord<false>(LoadU16(d), LoadU16(s))); }
};
struct PixSubSat565 {
    static void Apply(std::uint8_t* d, const std::uint8_t* s) { StoreU16(d, SubSatWord<true>(LoadU16(d), LoadU16(s))); }
};
struct PixSubSat555 {
    static void Apply(std::uint8_t* d, const std::uint8_t* s) { StoreU16(d, SubSatWord<false>(LoadU16(d), LoadU16(s))); }
};

// ---- saturating add and subtract of any supported pair --------------------------------------

// One channel, held at 0 or at its maximum.
template <bool Sub>
inline unsigned SatChannel(unsigned d, unsigned s, unsigned max)
{
    if constexpr (Sub)
        return d > s ? d - s : 0u;
    else
        return d + s > max ? max : d + s;
}

// Kinds 2-5: the destination's colour channels plus (or minus) the source's, paired by colour.
//   16-bit destination: a 4-bit cell onto a plain word is first faded by its own alpha
//     (RGB565 at alpha & 14, RGB555 at alpha & 15); RGB555 onto RGB555 gives bit 15 the
//     exclusive or of both, a faded cell keeps the destination's, a written cell gets 0;
//     a cell's alpha and byte 3 are left alone.
//   8-bit alpha destination: the source colour unscaled, alpha 255.
//   8-bit alpha source onto an opaque layout: the colour scaled by its alpha first; the spare
//     byte is left alone.
//   Equal opaque byte layouts: a 4-byte spare byte is the sum (difference) mod 256, since
//     the whole word is added at once.
template <SurfaceType D, SurfaceType S, bool Sub>
struct PixSatSum {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        if constexpr (Dst::kClass == FormatClass::Word || Dst::kClass == FormatClass::AlphaCell) {
            using Fields = typename Dst::Fields;
            static_assert(Src::kClass == FormatClass::Word || Src::kClass == FormatClass::AlphaCell);
            static_assert(Src::kGreen6 == Dst::kGreen6, "16-bit pairs share their fields");
            const unsigned raw = LoadU16(s);
            unsigned sw = raw;
            const unsigned dw = LoadU16(d);
            unsigned top = 0;
            if constexpr (Src::kClass == FormatClass::AlphaCell && Dst::kClass == FormatClass::Word) {
                sw = FadeWord<Fields::kGreen6>(Fields::kGreen6 ? (s[2] & 14u) : (s[2] & 15u), raw);
                top = dw & 0x8000u;
            } else if constexpr (Dst::kClass == FormatClass::Word) {
                top = (dw ^ raw) & 0x8000u;
            }
            if constexpr (Fields::kGreen6)
                top = 0;
            const unsigned r = SatChannel<Sub>(Fields::Red5(dw), Fields::Red5(sw), 31);
            const unsigned g = SatChannel<Sub>(Fields::Green(dw), Fields::Green(sw), Fields::kGreenMax);
            const unsigned b = SatChannel<Sub>(Fields::Blue5(dw), Fields::Blue5(sw), 31);
            StoreU16(d, static_cast<std::uint16_t>(top | r << Fields::kRedShift | g << 5 | b));
        } else if constexpr (Dst::kAlphaBits == 8) {
            static_assert(Src::kClass == FormatClass::Bytes);
            d[Dst::kR] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kR], s[Src::kR], 255));
            d[Dst::kG] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kG], s[Src::kG], 255));
            d[Dst::kB] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kB], s[Src::kB], 255));
            d[3] = 255;
        } else if constexpr (Src::kAlphaBits == 8) {
            const std::uint8_t* mul = BlendMulTable[s[3]];
            d[Dst::kR] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kR], mul[s[Src::kR]], 255));
            d[Dst::kG] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kG], mul[s[Src::kG]], 255));
            d[Dst::kB] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kB], mul[s[Src::kB]], 255));
        } else {
            static_assert(S == D, "opaque byte layouts pair only with their own");
            for (int i = 0; i < 3; ++i)
                d[i] = static_cast<std::uint8_t>(SatChannel<Sub>(d[i], s[i], 255));
            if constexpr (Dst::kBytes == 4)
                d[3] = static_cast<std::uint8_t>(Sub ? d[3] - s[3] : d[3] + s[3]);
        }
    }
};

// Kinds 6-9: the saturating sum of a source first scaled by a level 0-255.
//   16-bit source: a fade-table row, level >> 4, or 2 x (level >> 5) for RGB565 when EvenRows;
//     a 4-bit cell source first folds its alpha into the level, f = M(level, 16 x alpha), and
//     RGB565 cells always take the even rows of f. Onto RGB555 the destination's bit 15 stays;
//     a written cell gets bit 15 = 0 and keeps its alpha and byte 3.
//   Byte sources: each colour byte times level / 255 (an 8-bit alpha source onto an opaque
//     layout times M(level, alpha) / 255); an opaque destination keeps its spare byte. Onto an
//     8-bit alpha layout the alpha becomes 255, and a source of the same alpha layout is
//     taken whole at any level.
template <SurfaceType D, SurfaceType S, bool Sub, bool EvenRows>
struct PixFadeSatSum {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned levelArg)
    {
        const unsigned level = levelArg & 255;
        if constexpr (Dst::kClass == FormatClass::Word || Dst::kClass == FormatClass::AlphaCell) {
            using Fields = typename Dst::Fields;
            static_assert(Src::kClass == FormatClass::Word || Src::kClass == FormatClass::AlphaCell);
            static_assert(Src::kGreen6 == Dst::kGreen6, "16-bit pairs share their fields");
            unsigned k;
            if constexpr (Src::kClass == FormatClass::AlphaCell) {
                const unsigned f = BlendMul(level, 16 * (s[2] & 15u));
                k = Fields::kGreen6 ? 2 * (f >> 5) : f >> 4;
            } else {
                k = (Fields::kGreen6 && EvenRows) ? 2 * (level >> 5) : level >> 4;
            }
            const unsigned sw = FadeWord<Fields::kGreen6>(k, LoadU16(s));
            const unsigned dw = LoadU16(d);
            const unsigned top = (!Fields::kGreen6 && Dst::kClass == FormatClass::Word) ? (dw & 0x8000u) : 0u;
            const unsigned r = SatChannel<Sub>(Fields::Red5(dw), Fields::Red5(sw), 31);
            const unsigned g = SatChannel<Sub>(Fields::Green(dw), Fields::Green(sw), Fields::kGreenMax);
            const unsigned b = SatChannel<Sub>(Fields::Blue5(dw), Fields::Blue5(sw), 31);
            StoreU16(d, static_cast<std::uint16_t>(top | r << Fields::kRedShift | g << 5 | b));
        } else {
            static_assert(Src::kClass == FormatClass::Bytes);
            unsigned w = level;
            if constexpr (Dst::kAlphaBits == 8 && Src::kAlphaBits == 8)
                w = 255;
            else if constexpr (Src::kAlphaBits == 8)
                w = BlendMul(level, s[3]);
            const std::uint8_t* mul = BlendMulTable[w];
            d[Dst::kR] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kR], mul[s[Src::kR]], 255));
            d[Dst::kG] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kG], mul[s[Src::kG]], 255));
            d[Dst::kB] = static_cast<std::uint8_t>(SatChannel<Sub>(d[Dst::kB], mul[s[Src::kB]], 255));
            if constexpr (Dst::kAlphaBits == 8)
                d[3] = 255;
        }
    }
};

// Kinds 16, 17: each channel = source x w1 / 255 + destination x w2 / 255, no clamping (bytes
// keep their low 8 bits, 16-bit layouts add the two scaled words).
//   Plain 16-bit destination: fade rows f1 >> 4 and f2 >> 4 of the whole words; a 4-bit cell
//     source uses rows M(f1, 16 x alpha) >> 4 and M(f2, 240) >> 4. RGB555 results get bit 15 = 0.
//   4-bit cell destination: channels widened to bytes, w1 = f1 (a cell source: M(16 x alpha,
//     f1)), w2 = M(16 x destination alpha, f2); only the colour word is written.
//   Byte layouts: an 8-bit alpha weighs its own side's factor; X bytes become 0, alpha 255.
template <SurfaceType D, SurfaceType S>
struct PixDualFactor {
    using Dst = PixelFormat<D>;
    using Src = PixelFormat<S>;
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned f1, unsigned f2)
    {
        f1 &= 255;
        f2 &= 255;
        if constexpr (Dst::kClass == FormatClass::Word) {
            constexpr bool kGreen6 = Dst::kGreen6;
            unsigned k1 = f1 >> 4, k2 = f2 >> 4;
            if constexpr (Src::kClass == FormatClass::AlphaCell) {
                k1 = BlendMul(f1, 16 * (s[2] & 15u)) >> 4;
                k2 = BlendMul(f2, 240) >> 4;
            }
            unsigned w = (FadeWord<kGreen6>(k1, LoadU16(s)) + FadeWord<kGreen6>(k2, LoadU16(d))) & 0xFFFFu;
            if constexpr (!kGreen6)
                w &= 0x7FFFu;
            StoreU16(d, static_cast<std::uint16_t>(w));
        } else if constexpr (Dst::kClass == FormatClass::AlphaCell) {
            using Fields = typename Dst::Fields;
            const unsigned sw = LoadU16(s), dw = LoadU16(d);
            const unsigned w1 = Src::kClass == FormatClass::AlphaCell ? BlendMul(16 * (s[2] & 15u), f1) : f1;
            const unsigned w2 = BlendMul(16 * (d[2] & 15u), f2);
            const std::uint8_t* m1 = BlendMulTable[w1];
            const std::uint8_t* m2 = BlendMulTable[w2];
            Fields::SetWord(d, Fields::Pack8((m1[Fields::Red8(sw)] + m2[Fields::Red8(dw)]) & 255u,
                                             (m1[Fields::Green8(sw)] + m2[Fields::Green8(dw)]) & 255u,
                                             (m1[Fields::Blue8(sw)] + m2[Fields::Blue8(dw)]) & 255u));
        } else {
            static_assert(Src::kClass == FormatClass::Bytes);
            unsigned w1 = f1, w2 = f2;
            if constexpr (Src::kAlphaBits == 8)
                w1 = BlendMul(s[3], f1);
            if constexpr (Dst::kAlphaBits == 8)
                w2 = BlendMul(d[3], f2);
            const std::uint8_t* m1 = BlendMulTable[w1];
            const std::uint8_t* m2 = BlendMulTable[w2];
            d[Dst::kR] = static_cast<std::uint8_t>(m1[s[Src::kR]] + m2[d[Dst::kR]]);
            d[Dst::kG] = static_cast<std::uint8_t>(m1[s[Src::kG]] + m2[d[Dst::kG]]);
            d[Dst::kB] = static_cast<std::uint8_t>(m1[s[Src::kB]] + m2[d[Dst::kB]]);
            Dst::SetSpareWritten(d);
        }
    }
};

} // namespace orvascoEngine
