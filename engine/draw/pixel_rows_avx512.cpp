// The AVX-512 form of the pixel rows, on 64-byte vectors whose lanes are chosen by mask
// registers: a skipped pixel is simply left out of the store, and the end of a row is read
// and written through the same kind of mask, so a row needs no narrower form after it. This
// file alone is compiled for AVX-512 and calls nothing inline that other files share; the
// rows it has no form of its own for go to the AVX2 form.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/draw/pixel_rows_forms.h"

namespace orvascoEngine::pixel_rows_avx512 {

namespace {

constexpr int kLanes = 16;  // 32-bit cells per vector

__mmask16 LanesBelow(int n) { return static_cast<__mmask16>((1u << n) - 1); }

// One vector of a key row: the cells that are not the key are stored, the others left alone.
inline void KeyGroup32(std::uint8_t* d, const std::uint8_t* s, __mmask16 lanes, __m512i k, __m512i m)
{
    const __m512i sv = _mm512_maskz_loadu_epi32(lanes, s);
    const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_and_si512(sv, m), k);
    _mm512_mask_storeu_epi32(d, drawn, sv);
}

inline void KeyRow32(std::uint8_t* d, const std::uint8_t* s, int count, __m512i k, __m512i m)
{
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        KeyGroup32(d + 4 * i, s + 4 * i, 0xFFFF, k, m);
    if (i < count)
        KeyGroup32(d + 4 * i, s + 4 * i, LanesBelow(count - i), k, m);
}

// floor(x / 255) on 16-bit lanes: (x * 0x8081) >> 23, exact for every 16-bit x.
inline __m512i Div255(__m512i x) { return _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(-32639)), 7); }

inline __m512i SpreadAlpha16(__m512i a)
{
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// One vector of PixAlphaBytes<XRGB8888, ARGB8888>: colour bytes s a / 255 + d (255 - a) / 255,
// byte 3 = 0; cells whose colour already equals the source's are not written. Alpha 255 gives
// the source's colour and alpha 0 the destination's exactly, so a vector holding only those
// (most of a sprite) is stored without the sums.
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
    const __m512i alo = SpreadAlpha16(slo), ahi = SpreadAlpha16(shi);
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
    KeyRow32(d, s, count, _mm512_set1_epi32(static_cast<int>(key & mask)), _mm512_set1_epi32(static_cast<int>(mask)));
}

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
    pixel_rows_avx2::KeyCopyRect16(d, s, count, rows, dPitch, sPitch, key);
}

void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    const __m512i k = _mm512_set1_epi32(static_cast<int>(key & mask));
    const __m512i m = _mm512_set1_epi32(static_cast<int>(mask));
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyRow32(d, s, count, k, m);
}

void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count)
{
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        AlphaGroup32(d + 4 * i, s + 4 * i, 0xFFFF);
    if (i < count)
        AlphaGroup32(d + 4 * i, s + 4 * i, LanesBelow(count - i));
}

void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count) { pixel_rows_avx2::AlphaCellRow565(d, s, count); }
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count) { pixel_rows_avx2::AlphaCellRow555(d, s, count); }
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio)
{
    pixel_rows_avx2::BlendRowPer256(d, s, count, ratio);
}

} // namespace orvascoEngine::pixel_rows_avx512
