#include "platform/image_decoder.h"

#include <climits>
#include <cstring>

// Kept private to this file so another user of the header cannot clash with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Only BMP, PNG and GIF. The packaged JPEG decoder writes past its Huffman table on crafted
// input (found by fuzzing), and the remaining formats are attack surface no data file needs.
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {
namespace {

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Expands a run-length encoded 4- or 8-bit BMP into the plain form of the same depth, which the
// decoder reads. Every read and write is bounded; a bad stream ends the expansion where it is.
bool ExpandRleBmp(const std::uint8_t* file, size_t size, std::vector<std::uint8_t>* out)
{
    if (size < 54)
        return false;
    std::uint32_t headerSize = Le32(file + 14);
    std::uint32_t offset = Le32(file + 10);
    if (headerSize < 40 || headerSize > size - 14 || offset > size || offset < 14 + headerSize)
        return false;
    std::int32_t width = static_cast<std::int32_t>(Le32(file + 18));
    std::int32_t height = static_cast<std::int32_t>(Le32(file + 22));
    int bpp = file[28] | file[29] << 8;
    std::uint32_t compression = Le32(file + 30);
    bool rle8 = compression == 1 && bpp == 8;
    bool rle4 = compression == 2 && bpp == 4;
    // Run-length encoded rows are always stored bottom-up.
    if ((!rle8 && !rle4) || width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide)
        return false;
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t pixelBytes = stride * static_cast<size_t>(height);
    out->assign(file, file + offset);
    out->resize(offset + pixelBytes, 0);
    Put32(out->data() + 2, static_cast<std::uint32_t>(out->size()));
    Put32(out->data() + 30, 0);
    Put32(out->data() + 34, static_cast<std::uint32_t>(pixelBytes));
    std::uint8_t* pixels = out->data() + offset;
    auto put = [&](int x, int y, int index) {
        if (x < 0 || x >= width || y < 0 || y >= height)
            return;
        std::uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        if (rle8) {
            row[x] = static_cast<std::uint8_t>(index);
        } else {
            std::uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (index & 0x0F))
                        : static_cast<std::uint8_t>((b & 0x0F) | (index & 0x0F) << 4);
        }
    };
    size_t i = offset;
    int x = 0, y = 0;
    while (i + 1 < size && y < height) {
        int count = file[i], value = file[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k, ++x)
                put(x, y, rle8 ? value : (k & 1 ? value & 0x0F : value >> 4));
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= size)
                break;
            x += file[i];
            y += file[i + 1];
            i += 2;
        } else {
            size_t bytes = rle8 ? static_cast<size_t>(value) : (static_cast<size_t>(value) + 1) / 2;
            if (i + bytes > size)
                break;
            for (int k = 0; k < value; ++k, ++x) {
                int index = rle8 ? file[i + k] : ((k & 1) ? file[i + k / 2] & 0x0F : file[i + k / 2] >> 4);
                put(x, y, index);
            }
            i += (bytes + 1) & ~static_cast<size_t>(1);
        }
    }
    return true;
}

// Whether the header and the rows of an uncompressed BMP lie inside the file; the decoder would
// read zeros past the end and call it a picture.
bool BmpRowsInside(const std::uint8_t* file, size_t size)
{
    if (size < 26)
        return false;
    std::uint32_t offset = Le32(file + 10);
    std::uint32_t infoSize = Le32(file + 14);
    std::int64_t width, height;
    int bpp;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        // The oldest header: 16-bit sizes.
        width = file[18] | file[19] << 8;
        height = file[20] | file[21] << 8;
        bpp = file[24] | file[25] << 8;
    } else {
        if (size < 54 || infoSize < 40 || infoSize > size - 14)
            return false;
        width = static_cast<std::int32_t>(Le32(file + 18));
        height = static_cast<std::int32_t>(Le32(file + 22));
        bpp = file[28] | file[29] << 8;
        compression = Le32(file + 30);
    }
    if (compression != 0 && compression != 3)
        return true;
    if (height < 0)
        height = -height;
    if (width <= 0 || width > kMaxDecodedSide || height == 0 || height > kMaxDecodedSide)
        return false;
    std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    return static_cast<std::uint64_t>(offset) + stride * static_cast<std::uint64_t>(height) <= size;
}

} // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage* out)
{
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> expanded;
    if (size >= 54 && bytes[0] == 'B' && bytes[1] == 'M' && ExpandRleBmp(bytes, size, &expanded)) {
        bytes = expanded.data();
        size = expanded.size();
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M' && !BmpRowsInside(bytes, size))
        return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxDecodedSide || h > kMaxDecodedSide ||
        static_cast<long long>(w) * h > kMaxDecodedPixels)
        return false;
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!rgba)
        return false;
    out->width = w;
    out->height = h;
    out->bgra.resize(static_cast<size_t>(w) * h * 4);
    for (size_t p = 0; p < out->bgra.size(); p += 4) {
        out->bgra[p + 0] = rgba[p + 2];
        out->bgra[p + 1] = rgba[p + 1];
        out->bgra[p + 2] = rgba[p + 0];
        out->bgra[p + 3] = rgba[p + 3];
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace platform
