// A small image plug-in for the tests. Its pictures: "TSTP", width, height and a colour
// 0x00RRGGBB (32-bit little-endian each); it draws the colour with the top row inverted.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/image_plugin.h"

namespace {

// GetPictureInfo and GetPicture check the data through Accept, then decode the header fields with
// Le32; IsSupported compares the tag alone. GetPicture hands back two separate blocks, a 40-byte
// info header and 24-bit rows, and no state is kept between calls.
std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

// Sixteen bytes cover the tag and three fields, so reads up to p + 15 stay inside the data.
bool Accept(const void* data, long length)
{
    return data && length >= 16 && std::memcmp(data, "TSTP", 4) == 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char*, const void* data)
{
    // No length arrives here, so non-null data must hold at least four readable bytes. 1 means
    // yes, whereas the other entry points return 0 for success.
    return data && std::memcmp(data, "TSTP", 4) == 0 ? 1 : 0;
}

__attribute__((visibility("default"))) int GetPictureInfo(const void* data, long length, unsigned flags,
                                                          platform::PluginPictureInfo* info)
{
    if (!Accept(data, length) || flags != 1)
        return 1;
    const auto* p = static_cast<const unsigned char*>(data);
    std::memset(info, 0, sizeof *info);
    info->width = static_cast<std::int32_t>(Le32(p + 4));
    info->height = static_cast<std::int32_t>(Le32(p + 8));
    info->colorDepth = 24;
    return 0;
}

__attribute__((visibility("default"))) int GetPicture(const void* data, long length, unsigned flags, void** infoOut,
                                                      void** bitsOut, platform::PluginProgress, long)
{
    if (!Accept(data, length) || flags != 1)
        return 1;
    const auto* p = static_cast<const unsigned char*>(data);
    int w = static_cast<int>(Le32(p + 4));
    int h = static_cast<int>(Le32(p + 8));
    std::uint32_t colour = Le32(p + 12);
    // The upper bound also keeps w * 3 and the stride well within int.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return 2;
    // Both blocks come from calloc and pass to the caller, who releases them with free.
    auto* info = static_cast<unsigned char*>(std::calloc(1, 40));
    // Rows are padded to a multiple of four bytes: w = 5 needs 15 and gets 16.
    int stride = (w * 3 + 3) & ~3;
    auto* bits = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride) * h, 1));
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(info + at, &v, 4); };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(w));
    put32(8, static_cast<std::uint32_t>(h));
    info[12] = 1;
    info[14] = 24;
    for (int y = 0; y < h; ++y) {
        // Stored bottom-up: the last stored row is the picture's top row.
        std::uint32_t c = y == h - 1 ? (colour ^ 0xFFFFFF) : colour;
        for (int x = 0; x < w; ++x) {
            unsigned char* cell = bits + static_cast<size_t>(y) * stride + x * 3;
            // Bytes go blue, green, red: 0x00112233 is stored as 33 22 11.
            cell[0] = static_cast<unsigned char>(c);
            cell[1] = static_cast<unsigned char>(c >> 8);
            cell[2] = static_cast<unsigned char>(c >> 16);
        }
    }
    *infoOut = info;
    *bitsOut = bits;
    return 0;
}

} // extern "C"
