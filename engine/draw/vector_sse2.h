// The 16-byte vector operations of the wide rows (arith_rows_kernels.h, pixel_rows_kernels.h),
// for the files compiled with SSE2 only. Everything is in an unnamed namespace: each file that
// includes this gets its own copy, so no copy built for another processor form can stand in.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace orvascoEngine {
namespace {

struct Sse2 {
    using T = __m128i;
    static constexpr int kBytes = 16;
    static constexpr bool kMaskedTail = false;  // rows shorter than a vector go per pixel
    static constexpr bool kWordTables = false;  // no look-up of words by word
    static constexpr bool kJoinedLoads = false;  // the source is read where it falls
    static constexpr bool kSourceBoundaryApart = false;  // the destination's boundaries, whatever the source
    static T Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static T Set32(std::int32_t v) { return _mm_set1_epi32(v); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T AddsU8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T SubsU8(T a, T b) { return _mm_subs_epu8(a, b); }
    static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
    static T Sub8(T a, T b) { return _mm_sub_epi8(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T MulhiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T SubsU16(T a, T b) { return _mm_subs_epu16(a, b); }
    static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
    static T MinU8(T a, T b) { return _mm_min_epu8(a, b); }
    template <int N>
    static T Srli16(T a) { return _mm_srli_epi16(a, N); }
    template <int N>
    static T Slli16(T a) { return _mm_slli_epi16(a, N); }
    static T CmpEq16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllOnes(T a) { return _mm_movemask_epi8(a) == 0xFFFF; }
    // Whether every lane equals b's (or, for Either, b's or c's).
    static bool AllEq16(T a, T b) { return AllOnes(CmpEq16(a, b)); }
    static bool AllEq32(T a, T b) { return AllOnes(CmpEq32(a, b)); }
    static bool AllEq16Either(T a, T b, T c) { return AllOnes(Or(CmpEq16(a, b), CmpEq16(a, c))); }
    static T Lo16(T a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static T Hi16(T a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    static T PackUs16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T SpreadAlpha16(T a)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // Sign-extended words pack back to themselves.
    static T Words16(T c0, T c1)
    {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(c0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(c1, 16), 16));
    }
    static T Alpha16(T c0, T c1)
    {
        const T nibble = _mm_set1_epi32(15);
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(c0, 16), nibble), _mm_and_si128(_mm_srli_epi32(c1, 16), nibble));
    }

    // For the pixel rows (pixel_rows_kernels.h).
    static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Set64(std::int64_t v) { return _mm_set1_epi64x(v); }
    static bool NoneSet(T a) { return _mm_movemask_epi8(a) == 0; }
    static bool IsZero(T a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF; }
    // mask ? a : b, byte by byte (mask bytes all ones or all zeros).
    static T Select(T mask, T a, T b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
};

} // namespace
} // namespace orvascoEngine
