// Faster forms of the weighted per-pixel operations for the hot morph pairs: an 8-bit alpha
// source onto a 4-byte destination of the same channel order (ARGB8888 onto XRGB8888 or
// ARGB8888, ABGR8888 onto XBGR8888 or ABGR8888). A weight of 0 or 255 needs no table:
// M(255, v) = v and I(255, d) = 0, M(0, v) = 0 and I(0, d) = d. Every other weight goes to
// the scalar operation of pixel_ops.h, which stays the reference; tests hold these forms to
// it byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/draw/pixel_format.h"
#include "engine/draw/pixel_ops.h"

namespace orvascoEngine {

namespace morph_detail {

template <SurfaceType D, SurfaceType S>
constexpr bool SameOrder32()
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    if constexpr (Src::kClass == FormatClass::Bytes && Dst::kClass == FormatClass::Bytes)
        return Src::kAlphaBits == 8 && Dst::kBytes == 4 && Dst::kR == Src::kR;
    else
        return false;
}

template <SurfaceType D, SurfaceType S>
constexpr bool kSameOrder32 = SameOrder32<D, S>();

// The result for a weight of 0 or 255 (any other weight: the scalar operation). A colour
// equal to the source's keeps the whole pixel; otherwise the colour is the source's (255) or
// stays (0), and byte 3 becomes 0 (X) or 255 (alpha).
template <SurfaceType D>
inline std::uint32_t WeighTrivial32(std::uint32_t sv, std::uint32_t dv, bool full)
{
    constexpr std::uint32_t kSpare = PixelFormat<D>::kSpare == SpareByte::Alpha ? 0xFF000000u : 0u;
    const std::uint32_t written = ((full ? sv : dv) & 0xFFFFFFu) | kSpare;
    return ((sv ^ dv) & 0xFFFFFFu) != 0 ? written : dv;
}

} // namespace morph_detail

// PixAlphaBytes<D, S> for the pairs of kSameOrder32.
template <SurfaceType D, SurfaceType S>
struct PixAlphaBytesFast {
    static_assert(morph_detail::kSameOrder32<D, S>);
    static void Apply(std::uint8_t* d, const std::uint8_t* s)
    {
        const std::uint32_t sv = LoadU32(s);
        const unsigned a = sv >> 24;
        if (((a + 1) & 255) <= 1)  // a is 0 or 255
            StoreU32(d, morph_detail::WeighTrivial32<D>(sv, LoadU32(d), a != 0));
        else
            PixAlphaBytes<D, S>::Apply(d, s);
    }

    // Apply over the n pixels from d, pixel i reading the texel next() gives for it. Four
    // pixels at a time where all four alphas are 0 or 255, which is most of a sprite.
    template <class NextTexel>
    static void ApplyRun(std::uint8_t* d, NextTexel next, std::int32_t n)
    {
        std::int32_t i = 0;
#if defined(__SSE2__)
        constexpr std::uint32_t kSpare = PixelFormat<D>::kSpare == SpareByte::Alpha ? 0xFF000000u : 0u;
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i spare = _mm_set1_epi32(static_cast<int>(kSpare));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4, d += 16) {
            const std::uint8_t* t[4];
            for (int k = 0; k < 4; ++k) t[k] = next();
            const __m128i sv = _mm_set_epi32(static_cast<int>(LoadU32(t[3])), static_cast<int>(LoadU32(t[2])),
                                             static_cast<int>(LoadU32(t[1])), static_cast<int>(LoadU32(t[0])));
            const __m128i a = _mm_and_si128(sv, alpha);
            const __m128i opaque = _mm_cmpeq_epi32(a, alpha);
            if (_mm_movemask_epi8(_mm_or_si128(opaque, _mm_cmpeq_epi32(a, zero))) != 0xFFFF) {
                for (int k = 0; k < 4; ++k) Apply(d + 4 * k, t[k]);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(sv, dv), colour), zero);
            const __m128i picked = _mm_or_si128(_mm_and_si128(opaque, sv), _mm_andnot_si128(opaque, dv));
            const __m128i written = _mm_or_si128(_mm_and_si128(picked, colour), spare);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             _mm_or_si128(_mm_and_si128(same, dv), _mm_andnot_si128(same, written)));
        }
#endif
        for (; i < n; ++i, d += 4) Apply(d, next());
    }
};

// PixAlphaBlendBytes<D, S> for the pairs of kSameOrder32.
template <SurfaceType D, SurfaceType S>
struct PixAlphaBlendBytesFast {
    static_assert(morph_detail::kSameOrder32<D, S>);
    static void Apply(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
    {
        const std::uint32_t sv = LoadU32(s);
        const unsigned w = BlendMul(ratio, sv >> 24);
        if (w == 0 || w == 255)
            StoreU32(d, morph_detail::WeighTrivial32<D>(sv, LoadU32(d), w == 255));
        else
            PixAlphaBlendBytes<D, S>::Apply(d, s, ratio);
    }
};

} // namespace orvascoEngine
