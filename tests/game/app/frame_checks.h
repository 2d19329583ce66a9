// Colour checks on the frames a headless play presents (32-bit XRGB rows).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/fake_window_system.h"

namespace VDR::test {

struct FrameColour {
    int r, g, b;
};

// The share (0..1) of the pixels of a row from x0 to x1 (excluded) within tolerance of colour;
// 0 for a row off the frame.
inline double FrameRowShare(const platform::FakeWindowSystem::Frame& frame, int x0, int x1, int y, FrameColour colour,
                            int tolerance)
{
    if (y < 0 || y >= frame.height || x0 < 0 || x1 > frame.width || x1 <= x0)
        return 0;
    int near = 0;
    for (int x = x0; x < x1; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        near += std::abs(frame.bytes[at + 2] - colour.r) <= tolerance &&
                std::abs(frame.bytes[at + 1] - colour.g) <= tolerance && std::abs(frame.bytes[at] - colour.b) <= tolerance;
    }
    return static_cast<double>(near) / (x1 - x0);
}

// A 24-bit BMP file read whole: rows from the top, three bytes (B, G, R) a pixel; width 0 when
// the file is not one (or is cut short).
struct BmpPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
};

inline BmpPicture ReadBmpPicture(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&bytes](std::size_t at) {
        return at + 4 <= bytes.size() ? std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                            std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24
                                      : 0u;
    };
    BmpPicture picture;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (bytes[28] | bytes[29] << 8) != 24)
        return picture;
    const std::uint32_t offset = u32(10);
    const auto width = static_cast<std::int32_t>(u32(18)), height = static_cast<std::int32_t>(u32(22));
    if (width <= 0 || height == 0 || width > 4096 || std::abs(height) > 4096)
        return picture;
    const int rows = std::abs(height);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (offset + stride * rows > bytes.size())
        return picture;
    picture.width = width;
    picture.height = rows;
    picture.bgr.resize(static_cast<std::size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        const int fileRow = height > 0 ? rows - 1 - y : y;
        std::copy_n(bytes.begin() + offset + stride * fileRow, static_cast<std::size_t>(width) * 3,
                    picture.bgr.begin() + static_cast<std::ptrdiff_t>(y) * width * 3);
    }
    return picture;
}

} // namespace VDR::test
