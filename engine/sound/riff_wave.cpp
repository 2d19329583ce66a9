#include "engine/sound/riff_wave.h"

#include <algorithm>
#include <cstring>

namespace orvascoEngine {

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Finds the chunk with that id among the chunks from begin to end; its data offset and size
// (clamped to end). False when none.
bool FindChunk(const RiffSource& read, std::uint32_t begin, std::uint32_t end, const char* id,
               std::uint32_t* offset, std::uint32_t* size)
{
    std::uint32_t at = begin;
    while (end >= 8 && at <= end - 8) {
        std::uint8_t head[8];
        if (!read(at, head, 8))
            return false;
        std::uint32_t chunkSize = Le32(head + 4);
        std::uint32_t data = at + 8;
        std::uint32_t avail = end - data;
        if (std::memcmp(head, id, 4) == 0) {
            *offset = data;
            *size = std::min(chunkSize, avail);
            return true;
        }
        if (chunkSize >= avail)
            return false;
        // Chunks are padded to an even size.
        std::uint32_t step = chunkSize + (chunkSize & 1u);
        if (step >= avail)
            return false;
        at = data + step;
    }
    return false;
}

} // namespace

int ParseRiffWave(const std::uint8_t* image, std::uint32_t size, RiffWaveInfo* out)
{
    if (!image) {
        *out = RiffWaveInfo();
        return 2;
    }
    return ParseRiffWave(
        [image](std::uint32_t offset, std::uint8_t* to, std::uint32_t count) {
            std::memcpy(to, image + offset, count);
            return true;
        },
        size, out);
}

int ParseRiffWave(const RiffSource& read, std::uint32_t size, RiffWaveInfo* out)
{
    *out = RiffWaveInfo();
    std::uint8_t head[12];
    if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return 2;
    // The RIFF size is not trusted beyond the image.
    std::uint32_t riffEnd = size;
    std::uint32_t declared = Le32(head + 4);
    if (declared >= 4 && declared - 4 < size - 12)
        riffEnd = 12 + (declared - 4);
    std::uint32_t fmtOffset = 0, fmtSize = 0;
    if (!FindChunk(read, 12, riffEnd, "fmt ", &fmtOffset, &fmtSize))
        return 3;
    // 18 bytes of the plain record, 22 more of an extensible one.
    std::uint8_t record[40] = {};
    if (!read(fmtOffset, record, std::min<std::uint32_t>(fmtSize, 40)))
        return 3;
    platform::WaveFormat& f = out->format;
    f.formatTag = Le16(record);
    f.channels = Le16(record + 2);
    f.samplesPerSec = Le32(record + 4);
    f.avgBytesPerSec = Le32(record + 8);
    f.blockAlign = Le16(record + 12);
    f.bitsPerSample = Le16(record + 14);
    f.extraSize = Le16(record + 16);
    // The extension: valid bits, channel mask, then the sub-format GUID, whose first two bytes
    // are the format code and whose last 14 the family's.
    static const std::uint8_t kFamily[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (f.formatTag == kWaveFormatExtensible && fmtSize >= 40 && f.extraSize >= 22 &&
        Le16(record + 18) == f.bitsPerSample && std::memcmp(record + 26, kFamily, sizeof kFamily) == 0 &&
        Le16(record + 24) != kWaveFormatExtensible)
        out->subFormat = Le16(record + 24);
    out->fmtOffset = fmtOffset;
    out->fmtSize = fmtSize;
    std::uint32_t dataOffset = 0, dataSize = 0;
    if (!FindChunk(read, 12, riffEnd, "data", &dataOffset, &dataSize))
        return 5;
    out->dataOffset = dataOffset;
    out->dataSize = dataSize;
    return 0;
}

} // namespace orvascoEngine
