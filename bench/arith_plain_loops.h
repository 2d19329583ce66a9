// Plain loops of the saturating sums over whole buffers, and the memory limit of the same bytes:
// the peers the wide rows must match. Built in their own file with the AVX2 rows' flags so the
// compiler vectorises them as it would any such loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vdr_bench {

// d[i] = min(d[i] + s[i], 255) and max(d[i] - s[i], 0), every byte.
void PlainAddBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n);
void PlainSubBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n);
// The same per RGB565 field (maxima 31, 63, 31), n words.
void PlainAdd565(std::uint16_t* d, const std::uint16_t* s, std::size_t n);
void PlainSub565(std::uint16_t* d, const std::uint16_t* s, std::size_t n);
// The memory limit: reads both buffers and writes d (d[i] |= s[i]), n bytes.
void ReadReadWrite(std::uint8_t* d, const std::uint8_t* s, std::size_t n);

} // namespace vdr_bench
