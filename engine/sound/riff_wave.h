// Our reader of RIFF WAVE images: finds the "fmt " and "data" chunks without trusting any
// size in the file.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sound_device.h"

namespace orvascoEngine {

constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct RiffWaveInfo {
    // The first 18 bytes of the fmt chunk; a shorter chunk leaves the rest 0.
    platform::WaveFormat format;
    // The format code a WAVE_FORMAT_EXTENSIBLE record names by its sub-format when its
    // extension is whole, the GUID is of the standard family and its samples fill their
    // containers (valid bits = bits per sample); 0 when it is not such a record.
    std::uint16_t subFormat = 0;
    std::uint32_t fmtOffset = 0;
    std::uint32_t fmtSize = 0;
    std::uint32_t dataOffset = 0;
    // Clamped to the bytes that are in the image.
    std::uint32_t dataSize = 0;
};

// The format the samples are in: the sub-format of a usable extensible record, else the tag
// (so an extensible record that is not usable stays kWaveFormatExtensible).
inline std::uint16_t PlainFormatTag(const RiffWaveInfo& info)
{
    return info.subFormat ? info.subFormat : info.format.formatTag;
}

// 0 found both chunks; 2 not a RIFF WAVE image; 3 no "fmt " chunk; 5 no "data" chunk.
int ParseRiffWave(const std::uint8_t* image, std::uint32_t size, RiffWaveInfo* out);

// Reads count bytes at offset of the source (never past the size given with it); false when
// they could not all be read.
using RiffSource = std::function<bool(std::uint32_t offset, std::uint8_t* out, std::uint32_t count)>;
// The same over a source read piece by piece, such as an open file of that size.
int ParseRiffWave(const RiffSource& read, std::uint32_t size, RiffWaveInfo* out);

} // namespace orvascoEngine
