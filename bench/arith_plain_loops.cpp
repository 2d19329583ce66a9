// Built with -mavx2 as the engine's AVX2 rows are, at -O3 so the loops are vectorised.
#include "bench/arith_plain_loops.h"

#include <algorithm>

namespace vdr_bench {

void PlainAddBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(std::min(d[i] + s[i], 255));
}

void PlainSubBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(std::max(d[i] - s[i], 0));
}

void PlainAdd565(std::uint16_t* d, const std::uint16_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = d[i], b = s[i];
        const unsigned r = std::min((a >> 11) + (b >> 11), 31u);
        const unsigned g = std::min(((a >> 5) & 63) + ((b >> 5) & 63), 63u);
        const unsigned bl = std::min((a & 31) + (b & 31), 31u);
        d[i] = static_cast<std::uint16_t>(r << 11 | g << 5 | bl);
    }
}

void PlainSub565(std::uint16_t* d, const std::uint16_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int a = d[i], b = s[i];
        const int r = std::max((a >> 11) - (b >> 11), 0);
        const int g = std::max(((a >> 5) & 63) - ((b >> 5) & 63), 0);
        const int bl = std::max((a & 31) - (b & 31), 0);
        d[i] = static_cast<std::uint16_t>(r << 11 | g << 5 | bl);
    }
}

void ReadReadWrite(std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(d[i] | s[i]);
}

} // namespace vdr_bench
