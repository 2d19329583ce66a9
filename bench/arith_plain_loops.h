// Plain loops of the saturating sums over whole buffers and of the keyed ratio blend, and the
// memory limit of the same bytes: the peers the wide rows must match. The loops are written once (arith_plain_loops_body.h) and
// built once per processor form with that form's flags (the same -m flags as the engine's rows
// of the form), each in a file of its own, so the compiler vectorises them at the engine's
// width as it would any such loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/draw/blit_types.h"

namespace vdr_bench {

struct PlainLoops {
    // d[i] = d[i] + s[i] clamped at 255, and d[i] - s[i] clamped at 0, every byte. Written in the
    // saturating idiom compilers recognise (clang turns it into the saturating byte add and
    // subtract; GCC into a compare and a masked add or subtract).
    void (*addBytes)(std::uint8_t* d, const std::uint8_t* s, std::size_t n);
    void (*subBytes)(std::uint8_t* d, const std::uint8_t* s, std::size_t n);
    // The same per RGB565 field (maxima 31, 63, 31), n words.
    void (*add565)(std::uint16_t* d, const std::uint16_t* s, std::size_t n);
    void (*sub565)(std::uint16_t* d, const std::uint16_t* s, std::size_t n);
    // The memory limit: reads both buffers and writes d (d[i] |= s[i]), n bytes.
    void (*readReadWrite)(std::uint8_t* d, const std::uint8_t* s, std::size_t n);
    // The keyed ratio blend of XRGB8888 onto itself, n pixels: a source pixel equal to key, or
    // whose colour the destination already has, leaves it; else each colour byte
    // s r / 255 + d (255 - r) / 255 (each quotient floored), byte 3 = 0 (blit_bench).
    void (*keyBlend32)(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t key, unsigned r);
};

// The loops built for a form (the default flags' for Portable and Sse2, and on a processor
// family without the wider forms). Call only a form the processor runs (ProbedBlitCpu).
const PlainLoops* PlainLoopsOf(orvascoEngine::BlitCpu cpu);

} // namespace vdr_bench
