// The 32-byte vector operations of the wide rows (arith_rows_kernels.h, pixel_rows_kernels.h),
// for the files compiled for AVX2 alone (arith_rows_avx2.cpp, pixel_rows_avx2.cpp). Everything
// is in an unnamed namespace, so no AVX2 code can stand in for another file's.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace orvascoEngine {
namespace {

struct Avx2 {
    using T = __m256i;
    static constexpr int kBytes = 32;
    static constexpr bool kMaskedTail = false;  // rows shorter than a vector go per pixel
    static constexpr bool kWordTables = false;  // no look-up of words by word
    static constexpr bool kJoinedLoads = false;  // the source is read where it falls
    static constexpr bool kSourceBoundaryApart = true;  // a source apart is read from its boundaries
    static T Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static T Set32(std::int32_t v) { return _mm256_set1_epi32(v); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T AddsU8(T a, T b) { return _mm256_adds_epu8(a, b); }
    static T SubsU8(T a, T b) { return _mm256_subs_epu8(a, b); }
    static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
    static T Sub8(T a, T b) { return _mm256_sub_epi8(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T MulhiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T SubsU16(T a, T b) { return _mm256_subs_epu16(a, b); }
    static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
    static T MinU8(T a, T b) { return _mm256_min_epu8(a, b); }
    template <int N>
    static T Srli16(T a) { return _mm256_srli_epi16(a, N); }
    template <int N>
    static T Slli16(T a) { return _mm256_slli_epi16(a, N); }
    static T CmpEq16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllOnes(T a) { return _mm256_movemask_epi8(a) == -1; }
    // Whether every lane equals b's (or, for Either, b's or c's).
    static bool AllEq16(T a, T b) { return AllOnes(CmpEq16(a, b)); }
    static bool AllEq32(T a, T b) { return AllOnes(CmpEq32(a, b)); }
    static bool AllEq16Either(T a, T b, T c) { return AllOnes(Or(CmpEq16(a, b), CmpEq16(a, c))); }
    // Widening and narrowing stay within each 128-bit half, so they undo each other.
    static T Lo16(T a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static T Hi16(T a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static T PackUs16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T SpreadAlpha16(T a)
    {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // The pack works per half (cells 0-3, 8-11 | 4-7, 12-15): the quarters are put in order.
    static T Words16(T c0, T c1)
    {
        const T packed = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(c0, 16), 16),
                                            _mm256_srai_epi32(_mm256_slli_epi32(c1, 16), 16));
        return _mm256_permute4x64_epi64(packed, 0xD8);
    }
    static T Alpha16(T c0, T c1)
    {
        const T nibble = _mm256_set1_epi32(15);
        const T packed = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(c0, 16), nibble),
                                            _mm256_and_si256(_mm256_srli_epi32(c1, 16), nibble));
        return _mm256_permute4x64_epi64(packed, 0xD8);
    }

    // For the pixel rows (pixel_rows_kernels.h).
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Set64(std::int64_t v) { return _mm256_set1_epi64x(v); }
    static bool NoneSet(T a) { return _mm256_movemask_epi8(a) == 0; }
    static bool IsZero(T a) { return _mm256_testz_si256(a, a) != 0; }
    static T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
};

// The 16-byte operations the 4-byte key rows need, in the AVX2 file's encoding: its rows
// shorter than a 32-byte vector take them (pixel_rows_avx2.cpp).
struct Avx2Half {
    using T = __m128i;
    static constexpr int kBytes = 16;
    static T Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static T Set32(std::int32_t v) { return _mm_set1_epi32(v); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T Select(T mask, T a, T b) { return _mm_blendv_epi8(b, a, mask); }
};

} // namespace
} // namespace orvascoEngine
