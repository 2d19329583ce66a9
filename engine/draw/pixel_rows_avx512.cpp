// The AVX-512 form of the pixel rows, on 64-byte vectors whose lanes are chosen by mask
// registers. The 4-byte key copy and keyed blend merge each group with the destination and
// store it whole, each row ending on a group that overlaps the one before it (the kernels of
// pixel_rows_kernels.h on the mask types below): a store through a lane mask costs several
// times a whole store on some processors (docs/benchmarks.md). The alpha row reads and writes
// the end of a row through a lane mask. This file alone is compiled for AVX-512 and calls
// nothing inline that other files share; the rows it has no form of its own for, and the
// blend and alpha rows shorter than one 64-byte group, go to the AVX2 form.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/draw/pixel_rows_forms.h"
#include "engine/draw/pixel_rows_kernels.h"
#include "engine/draw/vector_avx2.h"
#include "engine/draw/vector_avx512.h"

namespace orvascoEngine::pixel_rows_avx512 {

namespace {

constexpr int kLanes = 16;  // 32-bit cells per vector

// The operations of the key and keyed blend kernels on this file's own copies of the vector
// types: comparisons give mask registers, and a merge is a blend under one. 64-byte groups,
// and the 32- and 16-byte groups of the key rows of 8 to 15 and of 4 to 7 cells.
struct Avx512Rows : Avx512 {
    using Mask = __mmask16;
    static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
    static Mask CmpEq32(T a, T b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static Mask Or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static bool AllOnes(Mask a) { return a == 0xFFFF; }
    // mask ? a : b, cell by cell.
    static T Select(Mask mask, T a, T b) { return _mm512_mask_blend_epi32(mask, b, a); }
};

struct Avx512Rows256 : Avx2 {
    static __mmask8 CmpEq32(T a, T b) { return _mm256_cmpeq_epi32_mask(a, b); }
    static T Select(__mmask8 mask, T a, T b) { return _mm256_mask_blend_epi32(mask, b, a); }
};

struct Avx512Rows128 : Avx2Half {
    static __mmask8 CmpEq32(T a, T b) { return _mm_cmpeq_epi32_mask(a, b); }
    static T Select(__mmask8 mask, T a, T b) { return _mm_mask_blend_epi32(mask, b, a); }
};

inline __m512i Div255(__m512i x) { return pixel_kernels::Div255<Avx512Rows>(x); }

// One vector of PixAlphaBytes<XRGB8888, ARGB8888>: colour bytes s a / 255 + d (255 - a) / 255,
// byte 3 = 0; cells whose colour already equals the source's are not written. Alpha 255 gives
// the source's colour and alpha 0 the destination's exactly, so a vector holding only those
// (most of a sprite) is stored without the sums. Here the store through the lane mask costs
// no more than a merged whole store (docs/benchmarks.md), and the row's end needs no group of
// its own.
inline void AlphaGroup32(std::uint8_t* d, const std::uint8_t* s, __mmask16 lanes)
{
    const __m512i colour = _mm512_set1_epi32(0x00FFFFFF);
    const __m512i alphaByte = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i sv = _mm512_maskz_loadu_epi32(lanes, s);
    const __m512i dv = _mm512_maskz_loadu_epi32(lanes, d);
    const __mmask16 write = _mm512_mask_test_epi32_mask(lanes, _mm512_xor_si512(sv, dv), colour);
    if (write == 0)
        return;
    const __mmask16 opaque = _mm512_cmpeq_epi32_mask(_mm512_and_si512(sv, alphaByte), alphaByte);
    const __mmask16 clear = _mm512_testn_epi32_mask(sv, alphaByte);
    if ((write & ~(opaque | clear)) == 0) {
        const __m512i plain = _mm512_and_si512(_mm512_mask_mov_epi32(dv, opaque, sv), colour);
        _mm512_mask_storeu_epi32(d, write, plain);
        return;
    }
    const __m512i zero = _mm512_setzero_si512();
    const __m512i c255 = _mm512_set1_epi16(255);
    const __m512i slo = _mm512_unpacklo_epi8(sv, zero), shi = _mm512_unpackhi_epi8(sv, zero);
    const __m512i dlo = _mm512_unpacklo_epi8(dv, zero), dhi = _mm512_unpackhi_epi8(dv, zero);
    const __m512i alo = Avx512::SpreadAlpha16(slo), ahi = Avx512::SpreadAlpha16(shi);
    const __m512i lo = _mm512_add_epi16(Div255(_mm512_mullo_epi16(slo, alo)),
                                        Div255(_mm512_mullo_epi16(dlo, _mm512_sub_epi16(c255, alo))));
    const __m512i hi = _mm512_add_epi16(Div255(_mm512_mullo_epi16(shi, ahi)),
                                        Div255(_mm512_mullo_epi16(dhi, _mm512_sub_epi16(c255, ahi))));
    _mm512_mask_storeu_epi32(d, write, _mm512_and_si512(_mm512_packus_epi16(lo, hi), colour));
}

} // namespace

void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key)
{
    pixel_rows_avx2::KeyCopyRow16(d, s, count, key);
}

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    KeyCopyRect32(d, s, count, 1, 0, 0, key, mask);
}

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
    pixel_rows_avx2::KeyCopyRect16(d, s, count, rows, dPitch, sPitch, key);
}

void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    if (count >= kLanes)
        pixel_kernels::KeyRect32<Avx512Rows>(d, s, count, rows, dPitch, sPitch, key, mask);
    else if (count >= 8)
        pixel_kernels::KeyRect32<Avx512Rows256>(d, s, count, rows, dPitch, sPitch, key, mask);
    else if (count >= 4)
        pixel_kernels::KeyRect32<Avx512Rows128>(d, s, count, rows, dPitch, sPitch, key, mask);
    else
        pixel_rows_portable::KeyCopyRect32(d, s, count, rows, dPitch, sPitch, key, mask);
}

// Rows shorter than a vector take the AVX2 form: for them the masks cost more than the
// narrower form's one or two groups.
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count)
{
    if (count < kLanes) {
        pixel_rows_avx2::AlphaRow32(d, s, count);
        return;
    }
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        AlphaGroup32(d + 4 * i, s + 4 * i, 0xFFFF);
    if (i < count)
        AlphaGroup32(d + 4 * i, s + 4 * i, static_cast<__mmask16>((1u << (count - i)) - 1));
}

void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count) { pixel_rows_avx2::AlphaCellRow565(d, s, count); }
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count) { pixel_rows_avx2::AlphaCellRow555(d, s, count); }
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio)
{
    pixel_rows_avx2::BlendRowPer256(d, s, count, ratio);
}

void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio)
{
    if (count >= kLanes)
        pixel_kernels::KeyBlendRow32<Avx512Rows>(d, s, count, key, mask, ratio);
    else
        pixel_rows_avx2::KeyBlendRow32(d, s, count, key, mask, ratio);
}

} // namespace orvascoEngine::pixel_rows_avx512
