// The whole-row operations of pixel_rows.h, written once over a vector type V (vector_sse2.h,
// vector_avx2.h, the mask-register type of pixel_rows_avx512.cpp) and compiled once per
// processor form: pixel_rows.cpp with SSE2, pixel_rows_avx2.cpp with AVX2,
// pixel_rows_avx512.cpp with AVX-512. Included only by those files; everything here calls V and
// the compiler's intrinsics alone, and every V lives in its file's unnamed namespace, so nothing
// inline is shared between the forms.
//
// Each row kernel draws the whole vectors of a row from pixel i on and answers where it
// stopped; the caller draws the rest (a narrower form, then the per-pixel loop). The 4-byte key
// copy draws whole rectangles and the 4-byte keyed blend whole rows, of at least one vector
// a row, with no rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvascoEngine::pixel_kernels {

// BlitKeyCopy of equal 16-bit layouts. Sprites are mostly runs: a group that is all key is
// passed over, a group with no key is stored without reading the destination, and only the
// groups at a run's ends are merged.
template <class V>
inline int KeyRow16(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint16_t key)
{
    constexpr int kStep = V::kBytes / 2;
    const auto k = V::Set16(key);
    for (; i + kStep <= count; i += kStep) {
        const auto sv = V::Load(s + 2 * i);
        const auto skip = V::CmpEq16(sv, k);
        if (V::AllOnes(skip))
            continue;
        if (V::NoneSet(skip))
            V::Store(d + 2 * i, sv);
        else
            V::Store(d + 2 * i, V::Select(skip, V::Load(d + 2 * i), sv));
    }
    return i;
}

// One group of BlitKeyCopy of equal 4-byte layouts: the source's cells where
// (cell ^ key) & mask != 0, the destination's elsewhere. Every group is merged with the
// destination and stored whole, without a test: on sprite rows the groups change between all
// key, all drawn and mixed too often for branches to be foreseen, and a merge costs less than
// a missed branch. A store through a lane mask would spare the destination's read, but on some
// AVX2 processors it costs several times the merge (measured in docs/benchmarks.md).
template <class V>
inline typename V::T KeyMerge32(const std::uint8_t* d, const std::uint8_t* s, typename V::T k, typename V::T m)
{
    const auto sv = V::Load(s);
    return V::Select(V::CmpEq32(V::And(sv, m), k), V::Load(d), sv);
}

// BlitKeyCopy of a rectangle of equal 4-byte layouts whose rows hold at least one group. Each
// row is its whole groups and one more group that ends where the row ends, overlapping the
// group before it: the merge gives the cells they share the same value twice, so no row has
// a rest to go pixel by pixel, and the key is spread once for the whole rectangle (small
// sprites and glyphs are a few groups a row, where a rest and a set-up per row cost more than
// the groups). The last group is merged before the row stores anything, so its loads never
// wait for a store they half overlap.
template <class V>
inline void KeyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                      std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    const auto k = V::Set32(static_cast<std::int32_t>(key & mask));
    const auto m = V::Set32(static_cast<std::int32_t>(mask));
    const std::ptrdiff_t last = 4 * static_cast<std::ptrdiff_t>(count) - V::kBytes;
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) {
        const auto end = KeyMerge32<V>(d + last, s + last, k, m);
        for (std::ptrdiff_t i = 0; i < last; i += V::kBytes)
            V::Store(d + i, KeyMerge32<V>(d + i, s + i, k, m));
        V::Store(d + last, end);
    }
}

// floor(x / 255) on 16-bit lanes: (x * 0x8081) >> 23, exact for every 16-bit x.
template <class V>
inline typename V::T Div255(typename V::T x)
{
    return V::template Srli16<7>(V::MulhiU16(x, V::Set16(0x8081)));
}

// One group of PixBlendBytes<XRGB8888, XRGB8888> behind the source's key: each colour byte
// s r / 255 + d (255 - r) / 255 (each product floored on its own, as the weight tables hold
// them), byte 3 = 0; key cells and cells whose colour already equals the source's keep the
// destination whole. ws and wd hold r and 255 - r in every 16-bit lane.
template <class V>
struct KeyBlendWeights {
    typename V::T k, m, colour, ws, wd;
};

template <class V>
inline typename V::T KeyBlendGroup(typename V::T sv, typename V::T dv, const KeyBlendWeights<V>& w)
{
    const auto lo = V::Add16(Div255<V>(V::Mullo16(V::Lo16(sv), w.ws)), Div255<V>(V::Mullo16(V::Lo16(dv), w.wd)));
    const auto hi = V::Add16(Div255<V>(V::Mullo16(V::Hi16(sv), w.ws)), Div255<V>(V::Mullo16(V::Hi16(dv), w.wd)));
    return V::And(V::PackUs16(lo, hi), w.colour);
}

// The cells a group leaves alone: the key's (keyed, from KeyBlendKeyed), and those whose
// colour is already the source's.
template <class V>
inline auto KeyBlendKeyed(typename V::T sv, const KeyBlendWeights<V>& w)
{
    return V::CmpEq32(V::And(sv, w.m), w.k);
}

template <class V, class M>
inline auto KeyBlendKept(M keyed, typename V::T sv, typename V::T dv, const KeyBlendWeights<V>& w)
{
    return V::Or(keyed, V::CmpEq32(V::And(V::Xor(sv, dv), w.colour), V::Zero()));
}

// BlitKeyBlend of equal 4-byte X layouts over a row of at least one group: cells with
// (cell ^ key) & mask == 0 are skipped, the others blended as above. A group that is all key
// (a sprite's clear runs, the black around a picture) is passed over without reading the
// destination; the last group ends where the row ends, overlapping the one before it, and is
// worked out from the row as it was before anything is stored, so the cells the two share get
// the same value twice and no cell goes pixel by pixel.
template <class V>
inline void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                          unsigned ratio)
{
    const int r = static_cast<int>(ratio & 255);
    const KeyBlendWeights<V> w{V::Set32(static_cast<std::int32_t>(key & mask)), V::Set32(static_cast<std::int32_t>(mask)),
                               V::Set32(0x00FFFFFF), V::Set16(r), V::Set16(255 - r)};
    const std::ptrdiff_t last = 4 * static_cast<std::ptrdiff_t>(count) - V::kBytes;
    const auto endS = V::Load(s + last), endD = V::Load(d + last);
    const auto end = V::Select(KeyBlendKept<V>(KeyBlendKeyed<V>(endS, w), endS, endD, w), endD,
                               KeyBlendGroup<V>(endS, endD, w));
    for (std::ptrdiff_t i = 0; i < last; i += V::kBytes) {
        const auto sv = V::Load(s + i);
        const auto keyed = KeyBlendKeyed<V>(sv, w);
        if (V::AllOnes(keyed))
            continue;
        const auto dv = V::Load(d + i);
        V::Store(d + i, V::Select(KeyBlendKept<V>(keyed, sv, dv, w), dv, KeyBlendGroup<V>(sv, dv, w)));
    }
    V::Store(d + last, end);
}

// PixAlphaBytes<XRGB8888, ARGB8888>: colour bytes s a / 255 + d (255 - a) / 255, byte 3 = 0;
// pixels whose colour already equals the source's are left whole.
template <class V>
inline int AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int i, int count)
{
    constexpr int kStep = V::kBytes / 4;
    const auto zero = V::Zero();
    const auto c255 = V::Set16(255);
    const auto colour = V::Set32(0x00FFFFFF);
    const auto alphaByte = V::AndNot(colour, V::Set32(-1));
    for (; i + kStep <= count; i += kStep) {
        const auto sv = V::Load(s + 4 * i);
        const auto dv = V::Load(d + 4 * i);
        const auto same = V::CmpEq32(V::And(V::Xor(sv, dv), colour), zero);
        if (V::AllOnes(same))
            continue;
        // Groups wholly opaque or wholly clear (most of a sprite) give the source's or the
        // destination's colour exactly, without the sums.
        const auto alpha = V::AndNot(colour, sv);
        const bool opaque = V::AllOnes(V::CmpEq32(alpha, alphaByte));
        if (opaque || V::IsZero(alpha)) {
            const auto plain = V::And(opaque ? sv : dv, colour);
            V::Store(d + 4 * i, V::Select(same, dv, plain));
            continue;
        }
        const auto slo = V::Lo16(sv), shi = V::Hi16(sv);
        const auto dlo = V::Lo16(dv), dhi = V::Hi16(dv);
        const auto alo = V::SpreadAlpha16(slo), ahi = V::SpreadAlpha16(shi);
        const auto lo = V::Add16(Div255<V>(V::Mullo16(slo, alo)), Div255<V>(V::Mullo16(dlo, V::Sub16(c255, alo))));
        const auto hi = V::Add16(Div255<V>(V::Mullo16(shi, ahi)), Div255<V>(V::Mullo16(dhi, V::Sub16(c255, ahi))));
        // Byte 3 of written pixels becomes 0 (the X byte).
        const auto blended = V::And(V::PackUs16(lo, hi), colour);
        V::Store(d + 4 * i, V::Select(same, dv, blended));
    }
    return i;
}

// Each field of sixteen-bit words (RGB565 with Green6, else RGB555, whose bit 15 drops) times
// its lane's weight (0-15) / 15, floored: (x * 4370) >> 16, exact up to 945 (63 x 15).
template <class V, bool Green6>
inline typename V::T FadeCellWords(typename V::T w, typename V::T k)
{
    constexpr int kRedShift = Green6 ? 11 : 10;
    const auto five = V::Set16(31), div = V::Set16(4370);
    auto fade = [&](typename V::T v) { return V::MulhiU16(V::Mullo16(v, k), div); };
    const auto r = V::And(V::template Srli16<kRedShift>(w), five);
    const auto g = V::And(V::template Srli16<5>(w), V::Set16(Green6 ? 63 : 31));
    const auto b = V::And(w, five);
    return V::Or(V::Or(V::template Slli16<kRedShift>(fade(r)), V::template Slli16<5>(fade(g))), fade(b));
}

// PixFadeAlphaWord<RGB565> (Green6) or <RGB555>: 4-bit alpha cells onto plain words.
template <class V, bool Green6>
inline int AlphaCellRow16(std::uint8_t* d, const std::uint8_t* s, int i, int count)
{
    constexpr int kStep = V::kBytes / 2;
    for (; i + kStep <= count; i += kStep) {
        const auto c0 = V::Load(s + 4 * i);
        const auto c1 = V::Load(s + 4 * i + V::kBytes);
        // Sprites are mostly alpha 0 or 15: RGB565 keeps its word at 0 (d x 15 / 15 = d), and
        // takes the source's word at 15 (RGB555 drops bit 15, so it always goes the long way).
        if constexpr (Green6) {
            const auto nibble = V::Set32(0x000F0000);
            const auto a0 = V::And(c0, nibble), a1 = V::And(c1, nibble);
            if (V::IsZero(V::Or(a0, a1)))
                continue;
            if (V::AllOnes(V::And(V::CmpEq32(a0, nibble), V::CmpEq32(a1, nibble)))) {
                V::Store(d + 2 * i, V::Words16(c0, c1));
                continue;
            }
        }
        // The cells' words and alphas in 16-bit lanes, in order; both sides faded field by
        // field and added.
        const auto sw = V::Words16(c0, c1);
        const auto a = V::Alpha16(c0, c1);
        const auto dw = V::Load(d + 2 * i);
        V::Store(d + 2 * i, V::Add16(FadeCellWords<V, Green6>(sw, a), FadeCellWords<V, Green6>(dw, V::Sub16(V::Set16(15), a))));
    }
    return i;
}

// BlendPixelPer256: each colour byte s r / 256 + d (255 - r) / 256, each product floored on
// its own; byte 3 gets weight 0 on both sides, so it comes out 0.
template <class V>
inline int BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int i, int count, unsigned ratio)
{
    constexpr int kStep = V::kBytes / 4;
    const std::int64_t r = ratio & 255, ir = 255 - r;
    const auto ws = V::Set64(r | r << 16 | r << 32);
    const auto wd = V::Set64(ir | ir << 16 | ir << 32);
    for (; i + kStep <= count; i += kStep) {
        const auto sv = V::Load(s + 4 * i);
        const auto dv = V::Load(d + 4 * i);
        const auto lo = V::Add16(V::template Srli16<8>(V::Mullo16(V::Lo16(sv), ws)),
                                 V::template Srli16<8>(V::Mullo16(V::Lo16(dv), wd)));
        const auto hi = V::Add16(V::template Srli16<8>(V::Mullo16(V::Hi16(sv), ws)),
                                 V::template Srli16<8>(V::Mullo16(V::Hi16(dv), wd)));
        V::Store(d + 4 * i, V::PackUs16(lo, hi));
    }
    return i;
}

} // namespace orvascoEngine::pixel_kernels
