// The portable and SSE2 forms of the pixel rows.
#include "engine/draw/pixel_rows.h"

#include <cstring>

#include "engine/draw/pixel_ops.h"

#if defined(__SSE2__)
#include "engine/draw/vector_sse2.h"

#include "engine/draw/pixel_rows_kernels.h"
#endif

namespace orvascoEngine {

// Implements the pixel rows twice: a per-pixel form, and an SSE2 form that runs the shared vector
// kernels and finishes with the same per-pixel loops. The Rest helpers hold the reference loops;
// the portable rows start them at pixel 0, while most SSE2 rows start them at the index the kernel
// returns. The 4-byte key rows differ: with at least 4 cells the kernel does the whole row, and
// narrower rows stay per pixel. No state is kept between calls, and a count of zero writes
// nothing.
void CopyRowBytesLong(std::uint8_t* d, const std::uint8_t* s, int bytes)
{
    // The cast would turn a negative count into a huge size; CopyRowBytes sends only counts above
    // 32 here.
    std::memcpy(d, s, static_cast<std::size_t>(bytes));
}

namespace {

// The per-pixel references from pixel i on: the portable form, and the rest of a vector form's row.
void KeyRest16(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint16_t key)
{
    for (; i < count; ++i) {
        const std::uint16_t w = LoadU16(s + 2 * i);
        // All 16 bits are compared: with key 0x7C1F, a word 0xFC1F is copied.
        if (w != key)
            StoreU16(d + 2 * i, w);
    }
}

void KeyRest32(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint32_t key, std::uint32_t mask)
{
    for (; i < count; ++i) {
        const std::uint32_t v = LoadU32(s + 4 * i);
        // Only bits set in mask decide: key 0x00FF00FF with mask 0x00FFFFFF also skips cell
        // 0xFFFF00FF. A copied cell is stored whole, including the bits outside the mask.
        if (((v ^ key) & mask) != 0)
            StoreU32(d + 4 * i, v);
    }
}

void AlphaRest32(std::uint8_t* d, const std::uint8_t* s, int i, int count)
{
    for (; i < count; ++i)
        PixAlphaBytes<XRGB8888, ARGB8888>::Apply(d + 4 * i, s + 4 * i);
}

template <bool Green6>
void AlphaCellRest16(std::uint8_t* d, const std::uint8_t* s, int i, int count)
{
    constexpr SurfaceType kDst = Green6 ? RGB565 : RGB555;
    for (; i < count; ++i)
        PixFadeAlphaWord<kDst>::Apply(d + 2 * i, s + 4 * i);
}

// Ratio 128 with source byte 200 and destination byte 100 gives 100 + 49 = 149. Ratio 255 turns a
// source byte of 255 into 254, since each product is floored.
void BlendRest(std::uint8_t* d, const std::uint8_t* s, int i, int count, unsigned ratio)
{
    for (; i < count; ++i)
        BlendPixelPer256(d + 4 * i, s + 4 * i, ratio);
}

void KeyBlendRest32(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint32_t key, std::uint32_t mask,
                    unsigned ratio)
{
    for (; i < count; ++i)
        if (((LoadU32(s + 4 * i) ^ key) & mask) != 0)
            PixBlendBytes<XRGB8888, XRGB8888>::Apply(d + 4 * i, s + 4 * i, ratio);
}

} // namespace

namespace pixel_rows_portable {

void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key) { KeyRest16(d, s, 0, count, key); }

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    KeyRest32(d, s, 0, count, key, mask);
}

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
    // Pitches are signed byte steps between row starts, so a negative one walks up the surface.
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyRest16(d, s, 0, count, key);
}

void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyRest32(d, s, 0, count, key, mask);
}

void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaRest32(d, s, 0, count); }
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaCellRest16<true>(d, s, 0, count); }
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaCellRest16<false>(d, s, 0, count); }
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio) { BlendRest(d, s, 0, count, ratio); }

void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio)
{
    KeyBlendRest32(d, s, 0, count, key, mask, ratio);
}

} // namespace pixel_rows_portable

#if defined(__SSE2__)
namespace pixel_rows_sse2 {

// The whole vectors, then the per-pixel rest.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key)
{
    // The kernel call is an argument, so it finishes before the rest loop starts. For 19 words,
    // two 8-word vectors leave words 16 to 18 to the loop.
    KeyRest16(d, s, pixel_kernels::KeyRow16<Sse2>(d, s, 0, count, key), count, key);
}

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    // With a single row the pitches are never needed to reach another, hence the zeros.
    KeyCopyRect32(d, s, count, 1, 0, 0, key, mask);
}

void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key)
{
    // Each row runs its own vectors and its own rest, so nothing past count is written between
    // rows.
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        KeyCopyRow16(d, s, count, key);
}

void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask)
{
    // A 16-byte group holds 4 cells, and the kernel ends a row on a group overlapping the previous
    // one: 6 cells are covered as 0 to 3 and 2 to 5. Fewer than 4 cells cannot fill even one
    // group.
    if (count >= 4)
        pixel_kernels::KeyRect32<Sse2>(d, s, count, rows, dPitch, sPitch, key, mask);
    else
        pixel_rows_portable::KeyCopyRect32(d, s, count, rows, dPitch, sPitch, key, mask);
}

// The AVX2 form also calls this for its leftovers, with advanced pointers and the remaining count,
// so indices here restart at 0.
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count)
{
    AlphaRest32(d, s, pixel_kernels::AlphaRow32<Sse2>(d, s, 0, count), count);
}

void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count)
{
    AlphaCellRest16<true>(d, s, pixel_kernels::AlphaCellRow16<Sse2, true>(d, s, 0, count), count);
}

void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count)
{
    AlphaCellRest16<false>(d, s, pixel_kernels::AlphaCellRow16<Sse2, false>(d, s, 0, count), count);
}

void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio)
{
    BlendRest(d, s, pixel_kernels::BlendRowPer256<Sse2>(d, s, 0, count, ratio), count, ratio);
}

void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio)
{
    // The kernel returns no index because it finishes the row itself, so the per-pixel loop is an
    // alternative to it and not a follow-up.
    if (count >= 4)
        pixel_kernels::KeyBlendRow32<Sse2>(d, s, count, key, mask, ratio);
    else
        KeyBlendRest32(d, s, 0, count, key, mask, ratio);
}

} // namespace pixel_rows_sse2
#endif

} // namespace orvascoEngine
