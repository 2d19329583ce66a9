// Whole-row forms of the hottest per-pixel operations, one set per processor form. The blit
// tables name the form of each of their rows at compile time (blit_instances.h); other callers
// take the chosen form's set once per blit (blit_cpu.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/draw/blit_types.h"
#include "engine/draw/pixel_rows_forms.h"

namespace orvascoEngine {

// Plain byte copy of a row (the same-layout BlitCopy). Rows of up to 32 bytes (a small
// sprite's or a glyph's) are copied here as two overlapping loads and stores, without the
// call; the rows of the two surfaces never overlap.
void CopyRowBytesLong(std::uint8_t* d, const std::uint8_t* s, int bytes);

namespace pixel_rows_detail {
template <int N>
inline void CopyEnds(std::uint8_t* d, const std::uint8_t* s, int bytes)
{
    std::uint8_t head[N], tail[N];
    std::memcpy(head, s, N);
    std::memcpy(tail, s + bytes - N, N);
    std::memcpy(d, head, N);
    std::memcpy(d + bytes - N, tail, N);
}
} // namespace pixel_rows_detail

inline void CopyRowBytes(std::uint8_t* d, const std::uint8_t* s, int bytes)
{
    using pixel_rows_detail::CopyEnds;
    if (bytes > 32)
        CopyRowBytesLong(d, s, bytes);
    else if (bytes >= 16)
        CopyEnds<16>(d, s, bytes);
    else if (bytes >= 8)
        CopyEnds<8>(d, s, bytes);
    else if (bytes >= 4)
        CopyEnds<4>(d, s, bytes);
    else if (bytes >= 2)
        CopyEnds<2>(d, s, bytes);
    else if (bytes == 1)
        d[0] = s[0];
}

// The rows of one processor form (BlitCpu). Each gives exactly the bytes of its per-pixel
// reference (named beside it), which the tests hold every form to.
struct PixelRowSet {
    // BlitKeyCopy of equal 16-bit layouts: words equal to key are skipped. Reference: PixCopy +
    // IsKeyPixel.
    void (*keyCopyRow16)(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
    // BlitKeyCopy of equal 4-byte layouts: cells with (cell ^ key) & mask == 0 are skipped.
    void (*keyCopyRow32)(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
    // The two key rows over a whole rectangle of rows (pitches in bytes), in one call: it counts
    // for small sprites and glyphs.
    void (*keyCopyRect16)(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                          std::ptrdiff_t sPitch, std::uint16_t key);
    void (*keyCopyRect32)(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                          std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask);
    // PixAlphaBytes<XRGB8888, ARGB8888> over a row (also serves ABGR8888 onto XBGR8888).
    void (*alphaRow32)(std::uint8_t* d, const std::uint8_t* s, int count);
    // PixFadeAlphaWord<RGB565> and <RGB555> over a row: 4-bit alpha cells onto plain words.
    void (*alphaCellRow565)(std::uint8_t* d, const std::uint8_t* s, int count);
    void (*alphaCellRow555)(std::uint8_t* d, const std::uint8_t* s, int count);
    // BlendPixelPer256 (below) over a row.
    void (*blendRowPer256)(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
    // BlitKeyBlend of equal 4-byte X layouts (XRGB8888, XBGR8888): cells with
    // (cell ^ key) & mask == 0 are skipped, the others take PixBlendBytes at the ratio.
    // Reference: IsKeyPixel + PixBlendBytes.
    void (*keyBlendRow32)(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                          unsigned ratio);
};

namespace pixel_rows_forms {
inline constexpr PixelRowSet kPortable = {
    pixel_rows_portable::KeyCopyRow16,  pixel_rows_portable::KeyCopyRow32,    pixel_rows_portable::KeyCopyRect16,
    pixel_rows_portable::KeyCopyRect32, pixel_rows_portable::AlphaRow32,      pixel_rows_portable::AlphaCellRow565,
    pixel_rows_portable::AlphaCellRow555, pixel_rows_portable::BlendRowPer256,
    pixel_rows_portable::KeyBlendRow32};
#if defined(__SSE2__)
inline constexpr PixelRowSet kSse2 = {
    pixel_rows_sse2::KeyCopyRow16,  pixel_rows_sse2::KeyCopyRow32,    pixel_rows_sse2::KeyCopyRect16,
    pixel_rows_sse2::KeyCopyRect32, pixel_rows_sse2::AlphaRow32,      pixel_rows_sse2::AlphaCellRow565,
    pixel_rows_sse2::AlphaCellRow555, pixel_rows_sse2::BlendRowPer256,
    pixel_rows_sse2::KeyBlendRow32};
#else
inline constexpr PixelRowSet kSse2 = kPortable;
#endif
#if defined(__x86_64__) && defined(__GNUC__)
inline constexpr PixelRowSet kAvx2 = {
    pixel_rows_avx2::KeyCopyRow16,  pixel_rows_avx2::KeyCopyRow32,    pixel_rows_avx2::KeyCopyRect16,
    pixel_rows_avx2::KeyCopyRect32, pixel_rows_avx2::AlphaRow32,      pixel_rows_avx2::AlphaCellRow565,
    pixel_rows_avx2::AlphaCellRow555, pixel_rows_avx2::BlendRowPer256,
    pixel_rows_avx2::KeyBlendRow32};
inline constexpr PixelRowSet kAvx512 = {
    pixel_rows_avx512::KeyCopyRow16,  pixel_rows_avx512::KeyCopyRow32,    pixel_rows_avx512::KeyCopyRect16,
    pixel_rows_avx512::KeyCopyRect32, pixel_rows_avx512::AlphaRow32,      pixel_rows_avx512::AlphaCellRow565,
    pixel_rows_avx512::AlphaCellRow555, pixel_rows_avx512::BlendRowPer256,
    pixel_rows_avx512::KeyBlendRow32};
#else
inline constexpr PixelRowSet kAvx2 = kSse2;
inline constexpr PixelRowSet kAvx512 = kSse2;
#endif
} // namespace pixel_rows_forms

// The rows of each form, indexed by BlitCpu: Portable per pixel, Sse2 and Avx2 from one kernel
// each (pixel_rows_kernels.h); Avx512 has 4-byte key, keyed blend and alpha rows of its own on
// mask registers (pixel_rows_avx512.cpp) and runs the Avx2 form's other rows. A form the build lacks has its
// narrower neighbour's rows; a form the processor lacks must not be run (blit_cpu.h says which
// it has). Known at compile time, so a caller that names the form calls its rows directly.
inline constexpr PixelRowSet kPixelRowSets[kBlitCpuCount] = {pixel_rows_forms::kPortable, pixel_rows_forms::kSse2,
                                                             pixel_rows_forms::kAvx2, pixel_rows_forms::kAvx512};

constexpr const PixelRowSet& PixelRowsOf(BlitCpu cpu) { return kPixelRowSets[static_cast<int>(cpu)]; }

// The per-256 blend rule for one XRGB8888 pixel (the processor row of the blend, blit_rows.h):
// each colour byte s * r / 256 + d * (255 - r) / 256 (each product floored on its own),
// byte 3 = 0; no skip of equal pixels.
inline void BlendPixelPer256(std::uint8_t* d, const std::uint8_t* s, unsigned ratio)
{
    const unsigned r = ratio & 255;
    for (int i = 0; i < 3; ++i)
        d[i] = static_cast<std::uint8_t>((s[i] * r >> 8) + (d[i] * (255 - r) >> 8));
    d[3] = 0;
}

} // namespace orvascoEngine
