// Builds BMP file images for the tests: a 14-byte file header, a 40-byte information header,
// an optional colour table and the given pixel bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace testfixture {

inline void Put16(std::vector<std::uint8_t>& v, size_t at, std::uint32_t x)
{
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

inline void Put32(std::vector<std::uint8_t>& v, size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

struct BmpLayout {
    int width = 1;
    int height = 1;
    int bpp = 24;
    int compression = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries
    std::vector<std::uint8_t> pixels;    // rows as stored
};

inline std::vector<std::uint8_t> BuildBmp(const BmpLayout& s)
{
    size_t offset = 54 + s.palette.size() * 4;
    std::vector<std::uint8_t> v(offset + s.pixels.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, static_cast<std::uint32_t>(v.size()));
    Put32(v, 10, static_cast<std::uint32_t>(offset));
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<std::uint32_t>(s.width));
    Put32(v, 22, static_cast<std::uint32_t>(s.height));
    Put16(v, 26, 1);
    Put16(v, 28, static_cast<std::uint32_t>(s.bpp));
    Put32(v, 30, static_cast<std::uint32_t>(s.compression));
    Put32(v, 34, static_cast<std::uint32_t>(s.pixels.size()));
    Put32(v, 46, static_cast<std::uint32_t>(s.palette.size()));
    for (size_t i = 0; i < s.palette.size(); ++i)
        Put32(v, 54 + i * 4, s.palette[i]);
    for (size_t i = 0; i < s.pixels.size(); ++i)
        v[offset + i] = s.pixels[i];
    return v;
}

} // namespace testfixture
