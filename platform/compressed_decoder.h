// Decoders of compressed audio images into 16-bit PCM: WAVE files with a compressed format
// (ADPCM, mu-law, a-law and the like) through libsndfile, and MPEG audio through libmpg123.
// The image is not copied and must outlive the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class PcmDecoder {
public:
    virtual ~PcmDecoder() = default;
    // 0 open; 1 the decoder refuses the image, or it has no length or an unplayable layout.
    virtual int Open(const std::uint8_t* image, std::size_t size) = 0;
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    std::int64_t Frames() const { return m_frames; }
    // Interleaved 16-bit little-endian whole frames: bytes delivered, 0 at the end, -1 on
    // an error.
    virtual int Read(void* destination, int bytes) = 0;
    // 0, or 1 when it cannot seek there.
    virtual int Seek(std::int64_t frame) = 0;

protected:
    bool SetLayout(int channels, long rate, std::int64_t frames);

    int m_channels = 0;
    int m_rate = 0;
    std::int64_t m_frames = 0;
};

std::unique_ptr<PcmDecoder> CreateWaveDecoder();
std::unique_ptr<PcmDecoder> CreateMpegDecoder();

} // namespace platform
