// The pixel rows of each processor form by name (kPixelRowSets in pixel_rows.h lists them):
// the portable and SSE2 forms are defined in pixel_rows.cpp, the AVX2 form, in x86-64 builds
// only, in pixel_rows_avx2.cpp, which hands the SSE2 form what is left of its rows, and the
// AVX-512 form in pixel_rows_avx512.cpp, which hands the AVX2 form the rows it has no form of.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvascoEngine {

namespace pixel_rows_portable {
// d and s are byte pointers but count is in pixels, so a 16-bit row covers 2 * count bytes.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
// A cell is skipped when (cell ^ key) & mask is 0. With mask 0x00FFFFFF, cell 0xFF0000FF matches
// key 0x000000FF because byte 3 is left out; mask 0 would match every cell and draw nothing.
void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key);
// The pitches are byte steps added to d and s after each row, and being signed they can also walk
// a picture upwards.
void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask);
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count);
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio);
} // namespace pixel_rows_portable

namespace pixel_rows_sse2 {
// A vector holds 8 words here, so KeyRow16 draws 16 pixels of a 21-pixel row and leaves 5 to its
// caller.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key);
// KeyRect32 needs count >= 4 in this form, or its last group would start before the row. With
// count 6 the groups start at bytes 0 and 8 and share cells 2 and 3.
void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask);
// Each product is floored before the sum: s 200 over d 100 at alpha 128 gives 100 + 49 = 149,
// where one division of the whole sum would give 150.
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count);
// Source cells are 4 bytes and destination words 2. At alpha 7 of 15, a field of 31 over 10 gives
// 14 + 5 = 19.
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count);
// Only the low 8 bits of ratio count, so 256 acts as 0. The weights add up to 255 but are divided
// by 256: 200 over 200 at ratio 128 gives 100 + 99 = 199.
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio);
} // namespace pixel_rows_sse2

namespace pixel_rows_avx2 {
// Declared in every build but defined only for x86-64, so a call from another build fails at link
// time.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key);
void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask);
// Of 15 pixels, 8 are drawn here, 4 by the SSE2 form and 3 one by one.
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count);
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio);
} // namespace pixel_rows_avx2

namespace pixel_rows_avx512 {
// The four namespaces repeat the same nine signatures, so a changed parameter has to change in all
// of them.
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
void KeyCopyRect16(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint16_t key);
void KeyCopyRect32(std::uint8_t* d, const std::uint8_t* s, int count, int rows, std::ptrdiff_t dPitch,
                   std::ptrdiff_t sPitch, std::uint32_t key, std::uint32_t mask);
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count);
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
void KeyBlendRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask,
                   unsigned ratio);
} // namespace pixel_rows_avx512

} // namespace orvascoEngine
