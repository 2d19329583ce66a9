// The 64-byte vector operations of the wide arithmetic rows (arith_rows_kernels.h), for the
// file compiled for AVX-512 alone (arith_rows_avx512.cpp). Everything is in an unnamed
// namespace, so no AVX-512 code can stand in for another file's.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace orvascoEngine {
namespace {

struct Avx512 {
    using T = __m512i;
    static constexpr int kBytes = 64;
    static T Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint8_t* p, T v) { _mm512_storeu_si512(p, v); }
    static T Zero() { return _mm512_setzero_si512(); }
    static T Set16(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
    static T Set32(std::int32_t v) { return _mm512_set1_epi32(v); }
    static T Set64(std::int64_t v) { return _mm512_set1_epi64(v); }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T AndNot(T a, T b) { return _mm512_andnot_si512(a, b); }
    static T AddsU8(T a, T b) { return _mm512_adds_epu8(a, b); }
    static T SubsU8(T a, T b) { return _mm512_subs_epu8(a, b); }
    static T Add8(T a, T b) { return _mm512_add_epi8(a, b); }
    static T Sub8(T a, T b) { return _mm512_sub_epi8(a, b); }
    static T Add16(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Mullo16(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T MulhiU16(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    static T SubsU16(T a, T b) { return _mm512_subs_epu16(a, b); }
    static T Min16(T a, T b) { return _mm512_min_epi16(a, b); }
    static T MinU8(T a, T b) { return _mm512_min_epu8(a, b); }
    template <int N>
    static T Srli16(T a) { return _mm512_srli_epi16(a, N); }
    template <int N>
    static T Slli16(T a) { return _mm512_slli_epi16(a, N); }
    // Comparisons give masks; the kernels take them as lanes of all ones or all zeros.
    static T CmpEq16(T a, T b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    static T CmpEq32(T a, T b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static bool AllOnes(T a) { return _mm512_movepi8_mask(a) == ~__mmask64{0}; }
    // Whether every lane equals b's (or, for Either, b's or c's), straight from the masks.
    static bool AllEq16(T a, T b) { return _mm512_cmpneq_epi16_mask(a, b) == 0; }
    static bool AllEq32(T a, T b) { return _mm512_cmpneq_epi32_mask(a, b) == 0; }
    static bool AllEq16Either(T a, T b, T c)
    {
        return (_mm512_cmpneq_epi16_mask(a, b) & _mm512_cmpneq_epi16_mask(a, c)) == 0;
    }
    // Widening and narrowing stay within each 128-bit quarter, so they undo each other.
    static T Lo16(T a) { return _mm512_unpacklo_epi8(a, _mm512_setzero_si512()); }
    static T Hi16(T a) { return _mm512_unpackhi_epi8(a, _mm512_setzero_si512()); }
    static T PackUs16(T a, T b) { return _mm512_packus_epi16(a, b); }
    static T SpreadAlpha16(T a)
    {
        return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // The first n bytes (below 64) alone read (the rest 0) or written: rows shorter than a
    // vector go whole in one step, where the narrower forms leave them to the per-pixel loop.
    static constexpr bool kMaskedTail = true;
    static __mmask64 FirstBytes(int n) { return (__mmask64{1} << n) - 1; }
    static T LoadFirst(const std::uint8_t* p, __mmask64 m) { return _mm512_maskz_loadu_epi8(m, p); }
    static void StoreFirst(std::uint8_t* p, __mmask64 m, T v) { _mm512_mask_storeu_epi8(p, m, v); }
    // A vector that starts n 16-bit (or 32-bit) lanes into a and goes on into b, from the
    // index JoinIndex16(n) (or 32) and the two: a row's source read from its own vector
    // boundaries, so that no load splits a cache line.
    static constexpr bool kJoinedLoads = true;
    static constexpr bool kSourceBoundaryApart = false;  // the source is read joined from its boundaries
    static T JoinIndex16(int n) { return _mm512_add_epi16(Iota16(), _mm512_set1_epi16(static_cast<short>(n))); }
    static T JoinIndex32(int n)
    {
        return _mm512_add_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi32(n));
    }
    static T Join16(T a, T b, T index) { return _mm512_permutex2var_epi16(a, index, b); }
    static T Join32(T a, T b, T index) { return _mm512_permutex2var_epi32(a, index, b); }
    // Word tables: the word of `table` (32 words) at each lane's low five index bits, or of lo
    // then hi (64 words) at its low six; the index's other bits are not looked at.
    static constexpr bool kWordTables = true;
    static T Iota16()
    {
        return _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                                9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    static T Look32(T index, T table) { return _mm512_permutexvar_epi16(index, table); }
    static T Look64(T index, T lo, T hi) { return _mm512_permutex2var_epi16(lo, index, hi); }
    // Each 4-byte cell cut to its low word, in order: the 16 of c0, then the 16 of c1.
    static T Words16(T c0, T c1)
    {
        return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(c0)), _mm512_cvtepi32_epi16(c1), 1);
    }
    static T Alpha16(T c0, T c1)
    {
        const T nibble = _mm512_set1_epi32(15);
        return Words16(_mm512_and_si512(_mm512_srli_epi32(c0, 16), nibble), _mm512_and_si512(_mm512_srli_epi32(c1, 16), nibble));
    }
};

} // namespace
} // namespace orvascoEngine
