// Encodes generated PCM as Ogg Vorbis with libvorbisenc, for the Ogg plug-in's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace vdr_test {

// Interleaved 16-bit frames of `channels` channels at `rate`, encoded at quality 0.4 as one
// logical stream of that serial number (files chained one after another need different ones).
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<std::int16_t>& samples, int channels, int rate,
                                          int serial = 12345);

} // namespace vdr_test
