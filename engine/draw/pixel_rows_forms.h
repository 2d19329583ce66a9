// The SSE2 and AVX2 forms of the pixel rows by name, for the two files that define them
// (pixel_rows.cpp, pixel_rows_avx2.cpp) and hand rows to each other. Callers go through
// kPixelRowSets (pixel_rows.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvascoEngine {

namespace pixel_rows_sse2 {
void KeyCopyRow16(std::uint8_t* d, const std::uint8_t* s, int count, std::uint16_t key);
void KeyCopyRow32(std::uint8_t* d, const std::uint8_t* s, int count, std::uint32_t key, std::uint32_t mask);
void AlphaRow32(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow565(std::uint8_t* d, const std::uint8_t* s, int count);
void AlphaCellRow555(std::uint8_t* d, const std::uint8_t* s, int count);
void BlendRowPer256(std::uint8_t* d, const std::uint8_t* s, int count, unsigned ratio);
} // namespace pixel_rows_sse2

namespace pixel_rows_avx2 {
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
} // namespace pixel_rows_avx2

} // namespace orvascoEngine
