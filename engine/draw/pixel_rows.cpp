#include "engine/draw/pixel_rows.h"

#include <cstring>

#include "engine/draw/blit_cpu.h"
#include "engine/draw/pixel_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace orvascoEngine {

void CopyRowBytesLong(std::uint8_t* d, const std::uint8_t* s, int bytes)
{
    std::memcpy(d, s, static_cast<std::size_t>(bytes));
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The key rows on 32 bytes at a time. Sprites are mostly runs: a group that is all key is
// passed over, a group with no key is stored without reading the destination, and only the
// groups at a run's ends are merged.
__attribute__((target("avx2"))) int KeyCopyRow16Avx2(std::uint8_t* d, const std::uint8_t* s, int count,
                                                       std::uint16_t key)
{
    int i = 0;
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    for (; i + 16 <= count; i += 16) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * i));
        const __m256i skip = _mm256_cmpeq_epi16(sv, k);
        const int bits = _mm256_movemask_epi8(skip);
        if (bits == -1)
            continue;
        __m256i* to = reinterpret_cast<__m256i*>(d + 2 * i);
        if (bits == 0)
            _mm256_storeu_si256(to, sv);
        else
            _mm256_storeu_si256(to, _mm256_blendv_epi8(sv, _mm256_loadu_si256(to), skip));
    }
    return i;
}

__attribute__((target("avx2"))) int KeyCopyRow32Avx2(std::uint8_t* d, const std::uint8_t* s, int count,
                                                       std::uint32_t key, std::uint32_t mask)
{
    int i = 0;
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key & mask));
    const __m256i m = _mm256_set1_epi32(static_cast<int>(mask));
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i skip = _mm256_cmpeq_epi32(_mm256_and_si256(sv, m), k);
        const int bits = _mm256_movemask_epi8(skip);
        if (bits == -1)
            continue;
        __m256i* to = reinterpret_cast<__m256i*>(d + 4 * i);
        if (bits == 0)
            _mm256_storeu_si256(to, sv);
        else
            _mm256_storeu_si256(to, _mm256_blendv_epi8(sv, _mm256_loadu_si256(to), skip));
    }
    return i;
}

} // namespace
#endif

void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key)
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows())
        i = KeyCopyRow16Avx2(d, s, count, key);
#endif
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    for (; i + 8 <= count; i += 8) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
        const __m128i skip = _mm_cmpeq_epi16(sv, k);
        const int bits = _mm_movemask_epi8(skip);
        if (bits == 0xFFFF)
            continue;
        __m128i* to = reinterpret_cast<__m128i*>(d + 2 * i);
        if (bits == 0) {
            _mm_storeu_si128(to, sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(skip, dv), _mm_andnot_si128(skip, sv)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint16_t w = LoadU16(s + 2 * i);
        if (w != key)
            StoreU16(d + 2 * i, w);
    }
}

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows())
        i = KeyCopyRow32Avx2(d, s, count, key, mask);
#endif
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi32(static_cast<int>(key & mask));
    const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(sv, m), k);
        const int bits = _mm_movemask_epi8(skip);
        // Groups that are all key (outside a sprite) or all drawn (inside) need no merge.
        if (bits == 0xFFFF)
            continue;
        __m128i* to = reinterpret_cast<__m128i*>(d + 4 * i);
        if (bits == 0) {
            _mm_storeu_si128(to, sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(skip, dv), _mm_andnot_si128(skip, sv)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t v = LoadU32(s + 4 * i);
        if (((v ^ key) & mask) != 0)
            StoreU32(d + 4 * i, v);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// A rectangle of 32-bit key rows. Drawn pixels are written with a masked store, so the
// destination is never read; the end of a row is loaded and stored through the same kind of
// mask, so nothing past the row is touched. Every group takes the masked store, without a
// test: on sprite rows the groups change between all key, all drawn and mixed too often for
// the branches to be foreseen, and a missed branch costs more than the store.
__attribute__((target("avx2"))) void KeyCopyRect32Avx2(std::uint8_t* d, const std::uint8_t* s, int count, int rows,
                                                        std::ptrdiff_t dPitch, std::ptrdiff_t sPitch, std::uint32_t key,
                                                        std::uint32_t mask)
{
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key & mask));
    const __m256i m = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int whole = count & ~7;
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - whole), lanes);
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) {
        for (int i = 0; i < whole; i += 8) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
            const __m256i skip = _mm256_cmpeq_epi32(_mm256_and_si256(sv, m), k);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + 4 * i), _mm256_xor_si256(skip, _mm256_set1_epi32(-1)), sv);
        }
        if (whole < count) {
            const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + 4 * whole), tail);
            const __m256i skip = _mm256_cmpeq_epi32(_mm256_and_si256(sv, m), k);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + 4 * whole), _mm256_andnot_si256(skip, tail), sv);
        }
    }
}

__attribute__((target("avx2"))) void KeyCopyRect16Avx2(std::uint8_t* d, const std::uint8_t* s, int count, int rows,
                                                        std::ptrdiff_t dPitch, std::ptrdiff_t sPitch, std::uint16_t key)
{
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) {
        int i = KeyCopyRow16Avx2(d, s, count, key);
        for (; i < count; ++i) {
            const std::uint16_t w = LoadU16(s + 2 * i);
            if (w != key)
                StoreU16(d + 2 * i, w);
        }
    }
}

} // namespace
#endif

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows()) {
        KeyCopyRect16Avx2(d, s, count, rows, dPitch, sPitch, key);
        return;
    }
#endif
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyCopyRow16(d, s, count, key);
}

void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows()) {
        KeyCopyRect32Avx2(d, s, count, rows, dPitch, sPitch, key, mask);
        return;
    }
#endif
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyCopyRow32(d, s, count, key, mask);
}

#if defined(__SSE2__)
namespace {

// floor(x / 255) for 16-bit lanes: (x * 0x8081) >> 23 is exact for every 16-bit x.
inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Each 16-bit lane of two pixels' alphas broadcast over their channel lanes.
inline __m128i SpreadAlpha(__m128i px16)
{
    const __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

} // namespace
#endif

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

__attribute__((target("avx2"))) inline __m256i Div255Avx2(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The SSE2 steps below on eight pixels at a time; chosen at run time where AVX2 exists.
__attribute__((target("avx2"))) int AlphaRow32Avx2(std::uint8_t* d, const std::uint8_t* s, int count)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i c255All = _mm256_set1_epi8(static_cast<char>(0xFF));
    // Broadcasts byte 3 (the alpha) of each pixel over its four 16-bit lanes.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
        const __m256i same = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_xor_si256(sv, dv), colour), zero);
        if (_mm256_movemask_epi8(same) == -1)
            continue;
        // Groups wholly opaque or wholly clear (most of a sprite) give the source's or the
        // destination's colour exactly, without the sums.
        const __m256i alpha = _mm256_andnot_si256(colour, sv);
        const int opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_andnot_si256(colour, c255All)));
        if (opaque == -1 || _mm256_testz_si256(alpha, alpha)) {
            const __m256i plain = _mm256_and_si256(opaque == -1 ? sv : dv, colour);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_blendv_epi8(plain, dv, same));
            continue;
        }
        const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i alo = _mm256_shuffle_epi8(slo, spread), ahi = _mm256_shuffle_epi8(shi, spread);
        const __m256i lo = _mm256_add_epi16(Div255Avx2(_mm256_mullo_epi16(slo, alo)),
                                            Div255Avx2(_mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo))));
        const __m256i hi = _mm256_add_epi16(Div255Avx2(_mm256_mullo_epi16(shi, ahi)),
                                            Div255Avx2(_mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi))));
        const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_blendv_epi8(blended, dv, same));
    }
    return i;
}

} // namespace
#endif

void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count)
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows())
        i = AlphaRow32Avx2(d, s, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        // Pixels whose colour already equals the source's are left whole.
        const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(sv, dv), colour), zero);
        if (_mm_movemask_epi8(same) == 0xFFFF)
            continue;
        const __m128i alpha = _mm_andnot_si128(colour, sv);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_andnot_si128(colour, _mm_set1_epi8(static_cast<char>(0xFF)))));
        if (opaque == 0xFFFF || _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
            const __m128i plain = _mm_and_si128(opaque == 0xFFFF ? sv : dv, colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i),
                             _mm_or_si128(_mm_and_si128(same, dv), _mm_andnot_si128(same, plain)));
            continue;
        }
        __m128i result[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i s16 = half ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero);
            const __m128i d16 = half ? _mm_unpackhi_epi8(dv, zero) : _mm_unpacklo_epi8(dv, zero);
            const __m128i a = SpreadAlpha(s16);
            const __m128i ms = Div255(_mm_mullo_epi16(s16, a));
            const __m128i md = Div255(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)));
            result[half] = _mm_add_epi16(ms, md);
        }
        // Byte 3 of written pixels becomes 0 (the X byte).
        const __m128i blended = _mm_and_si128(_mm_packus_epi16(result[0], result[1]), colour);
        const __m128i out = _mm_or_si128(_mm_and_si128(same, dv), _mm_andnot_si128(same, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
    }
#endif
    for (; i < count; ++i)
        PixAlphaBytes<XRGB8888, ARGB8888>::Apply(d + 4 * i, s + 4 * i);
}

// The fade of two words by a 4-bit alpha in 16-bit lanes: each field times its weight (at most
// 63 x 15) and divided by 15 as (n x 4370) >> 16, exact up to 945; RGB555 drops bit 15.
#if defined(__SSE2__)
namespace {

template <bool Green6>
inline __m128i FadeWords8(__m128i w, __m128i k)
{
    constexpr int kRedShift = Green6 ? 11 : 10;
    const __m128i five = _mm_set1_epi16(31), div = _mm_set1_epi16(4370);
    auto fade = [&](__m128i v) { return _mm_mulhi_epu16(_mm_mullo_epi16(v, k), div); };
    const __m128i r = _mm_and_si128(_mm_srli_epi16(w, kRedShift), five);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(w, 5), _mm_set1_epi16(Green6 ? 63 : 31));
    const __m128i b = _mm_and_si128(w, five);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(fade(r), kRedShift), _mm_slli_epi16(fade(g), 5)), fade(b));
}

// Eight 32-bit lanes holding 16-bit values packed into eight words.
inline __m128i PackWords(__m128i lo, __m128i hi)
{
    const __m128i bias = _mm_set1_epi32(0x8000);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
}

} // namespace
#endif

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

__attribute__((target("avx2"))) inline __m256i Fade8(__m256i v, __m256i k)
{
    return _mm256_mulhi_epu16(_mm256_mullo_epi16(v, k), _mm256_set1_epi16(4370));
}

// Each field of sixteen words times its lane's weight (0-15) / 15, floored: (x * 4370) >> 16,
// exact up to 945 (63 x 15); RGB555 drops bit 15.
template <bool Green6>
__attribute__((target("avx2"))) inline __m256i FadeWords16(__m256i w, __m256i k)
{
    constexpr int kRedShift = Green6 ? 11 : 10;
    const __m256i five = _mm256_set1_epi16(31);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi16(w, kRedShift), five);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi16(w, 5), _mm256_set1_epi16(Green6 ? 63 : 31));
    const __m256i b = _mm256_and_si256(w, five);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(Fade8(r, k), kRedShift), _mm256_slli_epi16(Fade8(g, k), 5)),
                           Fade8(b, k));
}

template <bool Green6>
__attribute__((target("avx2"))) int AlphaCellRow16Avx2(std::uint8_t* d, const std::uint8_t* s, int count)
{
    int i = 0;
    const __m256i bias = _mm256_set1_epi32(0x8000);
    for (; i + 16 <= count; i += 16) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i + 32));
        // Sprites are mostly alpha 0 or 15: RGB565 keeps its word at 0 (d x 15 / 15 = d), and
        // takes the source's word at 15 (RGB555 drops bit 15, so it always goes the long way).
        if constexpr (Green6) {
            const __m256i nibble = _mm256_set1_epi32(0x000F0000);
            const __m256i a0 = _mm256_and_si256(c0, nibble), a1 = _mm256_and_si256(c1, nibble);
            const __m256i any = _mm256_or_si256(a0, a1);
            if (_mm256_testz_si256(any, any))
                continue;
            const __m256i all = _mm256_and_si256(_mm256_cmpeq_epi32(a0, nibble), _mm256_cmpeq_epi32(a1, nibble));
            if (_mm256_movemask_epi8(all) == -1) {
                const __m256i w0 = _mm256_and_si256(c0, _mm256_set1_epi32(0xFFFF));
                const __m256i w1 = _mm256_and_si256(c1, _mm256_set1_epi32(0xFFFF));
                const __m256i packed = _mm256_packs_epi32(_mm256_sub_epi32(w0, bias), _mm256_sub_epi32(w1, bias));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i),
                                    _mm256_xor_si256(_mm256_permute4x64_epi64(packed, 0xD8), _mm256_set1_epi16(static_cast<short>(0x8000))));
                continue;
            }
        }
        // The cells' words and alphas in 16-bit lanes, in order (sign-extended words pack back to
        // themselves); both sides faded field by field and added.
        const __m256i sw = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(c0, 16), 16), _mm256_srai_epi32(_mm256_slli_epi32(c1, 16), 16)),
            0xD8);
        const __m256i nibble = _mm256_set1_epi32(15);
        const __m256i a = _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(c0, 16), nibble),
                                                                      _mm256_and_si256(_mm256_srli_epi32(c1, 16), nibble)),
                                                   0xD8);
        const __m256i dw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 2 * i));
        const __m256i out = _mm256_add_epi16(FadeWords16<Green6>(sw, a), FadeWords16<Green6>(dw, _mm256_sub_epi16(_mm256_set1_epi16(15), a)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i), out);
    }
    return i;
}

} // namespace
#endif

template <bool Green6>
void AlphaCellRow16(std::uint8_t* d, const std::uint8_t* s, int count)
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Rows())
        i = AlphaCellRow16Avx2<Green6>(d, s, count);
#endif
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * i));
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
        if constexpr (Green6) {
            const __m128i nibble = _mm_set1_epi32(0x000F0000);
            const __m128i a0 = _mm_and_si128(c0, nibble), a1 = _mm_and_si128(c1, nibble);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), _mm_setzero_si128())) == 0xFFFF)
                continue;
            const __m128i all = _mm_and_si128(_mm_cmpeq_epi32(a0, nibble), _mm_cmpeq_epi32(a1, nibble));
            if (_mm_movemask_epi8(all) == 0xFFFF) {
                const __m128i low = _mm_set1_epi32(0xFFFF);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), PackWords(_mm_and_si128(c0, low), _mm_and_si128(c1, low)));
                continue;
            }
        }
        // The cells' words (sign-extended, so they pack back to themselves) and alphas in
        // 16-bit lanes; both sides faded field by field and added.
        const __m128i sw = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(c0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(c1, 16), 16));
        const __m128i nibble15 = _mm_set1_epi32(15);
        const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(c0, 16), nibble15), _mm_and_si128(_mm_srli_epi32(c1, 16), nibble15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                         _mm_add_epi16(FadeWords8<Green6>(sw, a), FadeWords8<Green6>(words, _mm_sub_epi16(_mm_set1_epi16(15), a))));
    }
#endif
    constexpr SurfaceType kDst = Green6 ? RGB565 : RGB555;
    for (; i < count; ++i)
        PixFadeAlphaWord<kDst>::Apply(d + 2 * i, s + 4 * i);
}

template void AlphaCellRow16<true>(std::uint8_t* d, const std::uint8_t* s, int count);
template void AlphaCellRow16<false>(std::uint8_t* d, const std::uint8_t* s, int count);

void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio)
{
    int i = 0;
#if defined(__SSE2__)
    const unsigned r = ratio & 255;
    const __m128i zero = _mm_setzero_si128();
    // Byte 3 gets weight 0 on both sides, so it comes out 0.
    const __m128i ws = _mm_set_epi16(0, static_cast<short>(r), static_cast<short>(r), static_cast<short>(r), 0,
                                     static_cast<short>(r), static_cast<short>(r), static_cast<short>(r));
    const short ir = static_cast<short>(255 - r);
    const __m128i wd = _mm_set_epi16(0, ir, ir, ir, 0, ir, ir, ir);
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), ws), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), wd), 8));
        const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), ws), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), wd), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        BlendPixelPer256(d + 4 * i, s + 4 * i, ratio);
}

} // namespace orvascoEngine
