// Ogg Vorbis decoding (libvorbisfile) of a whole file image into 16-bit PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Takes the image. 0 open; 1 not Ogg Vorbis, or not one or two channels, or no length.
    int Open(std::vector<std::uint8_t> image);
    void Close();
    bool IsOpen() const;
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    std::int64_t TotalFrames() const { return m_frames; }
    // Interleaved 16-bit little-endian samples, whole frames: bytes delivered, 0 at the
    // end, -1 on a decoding error.
    int Read(void* destination, int bytes);
    // 0, or 1 when the decoder cannot seek there.
    int Seek(std::int64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_channels = 0;
    int m_rate = 0;
    std::int64_t m_frames = 0;
};

// The whole file at a path in the program's text (CP932), or false.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out);

} // namespace platform
