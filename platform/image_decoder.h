// Picture decoding for the formats the engine does not read itself: PNG (libpng), JPEG
// (libjpeg-turbo), GIF (giflib, the first frame) and the BMP kinds outside the direct path
// (palette, 16- and 32-bit, bit fields and run-length encoded), which are read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A decoded picture: width x height pixels of 4 bytes blue, green, red, alpha, rows from the top.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

// Largest width or height, and largest number of pixels, accepted; larger pictures are refused
// before anything is allocated (a small compressed file may claim a huge picture).
constexpr int kMaxDecodedSide = 16384;
constexpr long long kMaxDecodedPixels = 1LL << 24;

// Decodes a whole file image; false when the data is no picture this decoder reads.
bool DecodeImage(const void* data, size_t size, DecodedImage* out);

} // namespace platform
