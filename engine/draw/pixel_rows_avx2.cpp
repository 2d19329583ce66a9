// The AVX2 form of the pixel rows. This file alone is compiled for AVX2 and calls nothing
// inline that other files share, so no AVX2 code can stand in for theirs: what is left after
// the whole 32-byte vectors goes to the SSE2 form.
#include "engine/draw/vector_avx2.h"

#include "engine/draw/pixel_rows_forms.h"
#include "engine/draw/pixel_rows_kernels.h"

namespace orvascoEngine::pixel_rows_avx2 {

void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key)
{
    const int i = pixel_kernels::KeyRow16<Avx2>(d, s, 0, count, key);
    if (i < count)
        pixel_rows_sse2::KeyCopyRow16(d + 2 * i, s + 2 * i, count - i, key);
}

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    KeyCopyRect32(d, s, count, 1, 0, 0, key, mask);
}

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyCopyRow16(d, s, count, key);
}

// Rows of 4 to 7 cells take the 16-byte groups (in this file's own encoding), narrower rows
// the per-pixel loop.
void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    if (count >= 8)
        pixel_kernels::KeyRect32<Avx2>(d, s, count, rows, dPitch, sPitch, key, mask);
    else if (count >= 4)
        pixel_kernels::KeyRect32<Avx2Half>(d, s, count, rows, dPitch, sPitch, key, mask);
    else
        pixel_rows_portable::KeyCopyRect32(d, s, count, rows, dPitch, sPitch, key, mask);
}

void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count)
{
    const int i = pixel_kernels::AlphaRow32<Avx2>(d, s, 0, count);
    if (i < count)
        pixel_rows_sse2::AlphaRow32(d + 4 * i, s + 4 * i, count - i);
}

void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count)
{
    const int i = pixel_kernels::AlphaCellRow16<Avx2, true>(d, s, 0, count);
    if (i < count)
        pixel_rows_sse2::AlphaCellRow565(d + 2 * i, s + 4 * i, count - i);
}

void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count)
{
    const int i = pixel_kernels::AlphaCellRow16<Avx2, false>(d, s, 0, count);
    if (i < count)
        pixel_rows_sse2::AlphaCellRow555(d + 2 * i, s + 4 * i, count - i);
}

void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio)
{
    const int i = pixel_kernels::BlendRowPer256<Avx2>(d, s, 0, count, ratio);
    if (i < count)
        pixel_rows_sse2::BlendRowPer256(d + 4 * i, s + 4 * i, count - i, ratio);
}

// Rows of fewer than 8 cells take the SSE2 form's groups.
void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio)
{
    if (count >= 8)
        pixel_kernels::KeyBlendRow32<Avx2>(d, s, count, key, mask, ratio);
    else
        pixel_rows_sse2::KeyBlendRow32(d, s, count, key, mask, ratio);
}

} // namespace orvascoEngine::pixel_rows_avx2
