// The plain loops of arith_plain_loops.h, included once by each file built for a processor form
// (arith_plain_loops_<form>.cpp), which names the table: VDR_PLAIN_LOOPS_TABLE.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "bench/arith_plain_loops.h"

namespace vdr_bench {
namespace {

// The buffers must not overlap, as __restrict promises the compiler; this holds for each loop
// here. The anonymous namespace keeps each form's copies apart at link time.
void AddBytes(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto sum = static_cast<std::uint8_t>(d[i] + s[i]);
        // 200 + 100 is 300, stored as 44; 44 < 200 shows the wrap, so 255 is written.
        d[i] = sum < d[i] ? 255 : sum;  // the byte wrapped: clamp
    }
}

void SubBytes(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = d[i] > s[i] ? static_cast<std::uint8_t>(d[i] - s[i]) : 0;
}

void Add565(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = d[i], b = s[i];
        const unsigned r = std::min((a >> 11) + (b >> 11), 31u);
        // Clamping before packing keeps a carry out of the next field: green 40 + 30 gives 63, not
        // 70.
        const unsigned g = std::min(((a >> 5) & 63) + ((b >> 5) & 63), 63u);
        const unsigned bl = std::min((a & 31) + (b & 31), 31u);
        d[i] = static_cast<std::uint16_t>(r << 11 | g << 5 | bl);
    }
}

void Sub565(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Signed, so that 3 - 5 gives -2 and clamps to 0; unsigned would wrap to a huge value.
        const int a = d[i], b = s[i];
        const int r = std::max((a >> 11) - (b >> 11), 0);
        const int g = std::max(((a >> 5) & 63) - ((b >> 5) & 63), 0);
        const int bl = std::max((a & 31) - (b & 31), 0);
        d[i] = static_cast<std::uint16_t>(r << 11 | g << 5 | bl);
    }
}

void ReadReadWriteBytes(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(d[i] | s[i]);
}

// Written as a choice of the whole pixel rather than a skip, so that the loop vectorises.
void KeyBlend32(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, std::size_t n, std::uint32_t key,
                unsigned r)
{
    // Keeps 255 - r from wrapping below zero; 256 acts as 0.
    r &= 255;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = s[i], b = d[i];
        std::uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t x = (a >> shift) & 255, y = (b >> shift) & 255;
            // The two floored quotients sum to at most 255, so no byte spills into the next.
            mixed |= (x * r / 255 + y * (255 - r) / 255) << shift;
        }
        // Equal colours need the test: 100 onto 100 at r = 128 would mix to 50 + 49 = 99. The key
        // is compared on all 32 bits, the colours on the low 24; a kept pixel retains its byte 3.
        d[i] = a == key || ((a ^ b) & 0x00FFFFFFu) == 0 ? b : mixed;
    }
}

} // namespace

// A namespace-scope const is otherwise internal to its file, and PlainLoopsOf could not link to
// it.
extern const PlainLoops VDR_PLAIN_LOOPS_TABLE;
// The order must follow the fields of PlainLoops; swapped entries of the same type would still
// compile.
const PlainLoops VDR_PLAIN_LOOPS_TABLE{&AddBytes, &SubBytes, &Add565, &Sub565, &ReadReadWriteBytes, &KeyBlend32};

} // namespace vdr_bench
