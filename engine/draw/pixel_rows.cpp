// The portable and SSE2 forms of the pixel rows, and the table of every form.
#include "engine/draw/pixel_rows.h"

#include <cstring>

#include "engine/draw/pixel_ops.h"
#include "engine/draw/pixel_rows_forms.h"

#if defined(__SSE2__)
#include "engine/draw/vector_sse2.h"

#include "engine/draw/pixel_rows_kernels.h"
#endif

namespace orvascoEngine {

void CopyRowBytesLong(std::uint8_t* d, const std::uint8_t* s, int bytes)
{
    std::memcpy(d, s, static_cast<std::size_t>(bytes));
}

namespace {

// The per-pixel references from pixel i on: the portable form, and the rest of a vector form's row.
void KeyRest16(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint16_t key)
{
    for (; i < count; ++i) {
        const std::uint16_t w = LoadU16(s + 2 * i);
        if (w != key)
            StoreU16(d + 2 * i, w);
    }
}

void KeyRest32(std::uint8_t* d, const std::uint8_t* s, int i, int count, std::uint32_t key, std::uint32_t mask)
{
    for (; i < count; ++i) {
        const std::uint32_t v = LoadU32(s + 4 * i);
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

void BlendRest(std::uint8_t* d, const std::uint8_t* s, int i, int count, unsigned ratio)
{
    for (; i < count; ++i)
        BlendPixelPer256(d + 4 * i, s + 4 * i, ratio);
}

namespace portable {

void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key) { KeyRest16(d, s, 0, count, key); }

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    KeyRest32(d, s, 0, count, key, mask);
}

void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaRest32(d, s, 0, count); }
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaCellRest16<true>(d, s, 0, count); }
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count) { AlphaCellRest16<false>(d, s, 0, count); }
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio) { BlendRest(d, s, 0, count, ratio); }

} // namespace portable

// A rectangle of rows, each by Row.
template <auto Row, class... Key>
void EachRow(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch, std::ptrdiff_t sPitch,
             Key... key)
{
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch)
        Row(d, s, count, key...);
}

} // namespace

#if defined(__SSE2__)
namespace pixel_rows_sse2 {

// The whole vectors, then the per-pixel rest.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key)
{
    KeyRest16(d, s, pixel_kernels::KeyRow16<Sse2>(d, s, 0, count, key), count, key);
}

void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask)
{
    KeyRest32(d, s, pixel_kernels::KeyRow32<Sse2>(d, s, 0, count, key, mask), count, key, mask);
}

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

} // namespace pixel_rows_sse2
#endif

namespace {

constexpr PixelRowSet kPortableSet = {
    portable::KeyCopyRow16, portable::KeyCopyRow32, EachRow<portable::KeyCopyRow16, std::uint16_t>,
    EachRow<portable::KeyCopyRow32, std::uint32_t, std::uint32_t>, portable::AlphaRow32, portable::AlphaCellRow565,
    portable::AlphaCellRow555, portable::BlendRowPer256};

#if defined(__SSE2__)
constexpr PixelRowSet kSse2Set = {
    pixel_rows_sse2::KeyCopyRow16, pixel_rows_sse2::KeyCopyRow32, EachRow<pixel_rows_sse2::KeyCopyRow16, std::uint16_t>,
    EachRow<pixel_rows_sse2::KeyCopyRow32, std::uint32_t, std::uint32_t>, pixel_rows_sse2::AlphaRow32,
    pixel_rows_sse2::AlphaCellRow565, pixel_rows_sse2::AlphaCellRow555, pixel_rows_sse2::BlendRowPer256};
#else
constexpr PixelRowSet kSse2Set = kPortableSet;
#endif

#if defined(__x86_64__) && defined(__GNUC__)
constexpr PixelRowSet kAvx2Set = {
    pixel_rows_avx2::KeyCopyRow16, pixel_rows_avx2::KeyCopyRow32, pixel_rows_avx2::KeyCopyRect16,
    pixel_rows_avx2::KeyCopyRect32, pixel_rows_avx2::AlphaRow32, pixel_rows_avx2::AlphaCellRow565,
    pixel_rows_avx2::AlphaCellRow555, pixel_rows_avx2::BlendRowPer256};
#else
constexpr PixelRowSet kAvx2Set = kSse2Set;
#endif

} // namespace

const PixelRowSet kPixelRowSets[kBlitCpuCount] = {kPortableSet, kSse2Set, kAvx2Set};

} // namespace orvascoEngine
