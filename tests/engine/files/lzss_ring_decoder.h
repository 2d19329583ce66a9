// The plain ring-buffer LZSS decoder, kept as the reference the direct decoder is held to: a
// 4096-byte ring of zeros, written from position 4078, every output byte also stored in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vdr_test {

// The result codes of CLzssCodec::Decode: 0 decoded, 1 empty output, 2 truncated. Bytes before
// the failure are written as they were decoded.
inline int RingDecode(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* destination,
                      std::uint32_t length)
{
    if (length == 0)
        return 1;
    std::vector<std::uint8_t> ring(4096, 0);
    unsigned r = 4096 - 18;
    unsigned flags = 0;
    std::size_t in = 0;
    std::uint32_t out = 0;
    while (out < length) {
        if (flags & 0x200) {
            flags >>= 1;
        } else {
            if (in >= sourceSize)
                return 2;
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= sourceSize)
                return 2;
            const std::uint8_t c = source[in++];
            destination[out++] = c;
            ring[r] = c;
            r = (r + 1) & 4095;
        } else {
            if (sourceSize - in < 2)
                return 2;
            const unsigned b0 = source[in++], b1 = source[in++];
            const unsigned p = b0 | ((b1 & 0xF0u) << 4);
            const unsigned count = (b1 & 0x0Fu) + 3;
            for (unsigned k = 0; k < count && out < length; ++k) {
                const std::uint8_t c = ring[(p + k) & 4095];
                destination[out++] = c;
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return 0;
}

} // namespace vdr_test
