// Builds PNG file images for the tests: the signature, a header, extra chunks, and the image
// data as one stored (uncompressed) deflate block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace testfixture {

inline std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes, size_t from)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

inline void PutBe32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

inline void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBe32(png, static_cast<std::uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, Crc32(png, start));
}

// A w x h PNG of the given bit depth and colour type (6: RGBA) whose image data is one stored
// (uncompressed) deflate block; extra chunks go before the data.
inline std::vector<std::uint8_t> Png(int w, int h, const std::vector<std::uint8_t>& samples, int depth = 8,
                              int colourType = 6,
                              const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& extra = {})
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(w));
    PutBe32(header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, 0});
    Chunk(png, "IHDR", header);
    for (const auto& [type, data] : extra)
        Chunk(png, type, data);
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const size_t rowBytes = size_t(w) * size_t(channels) * size_t(depth) / 8;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), samples.begin() + std::ptrdiff_t(y * rowBytes), samples.begin() + std::ptrdiff_t((y + 1) * rowBytes));
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::vector<std::uint8_t> z = {0x78, 0x01, 0x01, static_cast<std::uint8_t>(raw.size()),
                                   static_cast<std::uint8_t>(raw.size() >> 8), static_cast<std::uint8_t>(~raw.size()),
                                   static_cast<std::uint8_t>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    PutBe32(z, b << 16 | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace testfixture
