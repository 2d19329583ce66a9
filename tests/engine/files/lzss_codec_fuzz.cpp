// Fuzzes the LZSS decoder with untrusted streams (the first 2 bytes give the output length),
// holding it to the plain ring decoder,
// and holds the encoder to a lossless round trip of the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/files/lzss_codec.h"
#include "tests/engine/files/lzss_ring_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::uint32_t length = data[0] | (data[1] << 8);
    const std::uint8_t* stream = data + 2;
    const std::size_t streamSize = size - 2;

    orvascoEngine::CLzssCodec codec;
    std::vector<std::uint8_t> out(length), ring(length);
    // The decoder gives the plain ring decoder's result and bytes, up to any failure.
    if (codec.Decode(stream, streamSize, out.data(), length) != vdr_test::RingDecode(stream, streamSize, ring.data(), length) ||
        out != ring)
        __builtin_trap();

    if (size <= 0xFFFFFFFFu) {
        std::vector<std::uint8_t> packed(size > 8 ? size - 8 : 1);
        std::uint32_t packedSize = 0;
        if (codec.Encode(data, static_cast<std::uint32_t>(size), packed.data(), &packedSize) == 0) {
            if (packedSize >= size - 8)
                __builtin_trap();
            std::vector<std::uint8_t> back(size);
            if (codec.Decode(packed.data(), packedSize, back.data(), static_cast<std::uint32_t>(size)) != 0)
                __builtin_trap();
            if (!std::equal(back.begin(), back.end(), data))
                __builtin_trap();
        }
    }
    return 0;
}
