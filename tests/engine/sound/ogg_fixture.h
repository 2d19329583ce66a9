// Encodes generated PCM as Ogg Vorbis with libvorbisenc, for the Ogg plug-in's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace vdr_test {

// Interleaved 16-bit frames of `channels` channels at `rate`, encoded at quality 0.4.
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<std::int16_t>& samples, int channels, int rate);

} // namespace vdr_test
