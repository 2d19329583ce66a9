// The stream of compressed audio: a RIFF WAVE file with a compressed format (ADPCM, mu-law
// and the like) or a bare MPEG audio file, decoded to 16-bit PCM by the platform's decoders.
// The whole file stays in memory while the stream is open. Plain PCM WAVE files are
// refused: the wave stream serves them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/files/data_file.h"
#include "engine/sound/pcm_stream.h"
#include "platform/compressed_decoder.h"

namespace orvascoEngine {

// What the acceptance checks of an MP3 file find.
struct Mp3Info {
    // Where the first frame starts (after an ID3v2 tag) and the bytes of frames from there
    // (without a trailing ID3v1 "TAG" block).
    std::uint32_t frameOffset = 0;
    std::uint32_t availableSize = 0;
    int layer = 0;
    int bitRate = 0; // kbit/s
    int sampleRate = 0;
    int channels = 0;
    // The source format record's figures.
    std::uint32_t blockSize = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint32_t dataSize = 0;
    std::int64_t lengthMs = 0;
};

// 0 accepted; 1 refused, with the reason's log text in *why.
int CheckMp3(const std::uint8_t* image, std::uint32_t size, Mp3Info* out, std::string* why);

class CACMStream : public IPcmStream {
public:
    CACMStream();
    ~CACMStream() override;

    // 0; 1 the file cannot be read; 2 not a compressed WAVE or acceptable MP3 file; 3 no
    // decoder takes it.
    int Open(const char* fileName) override;
    int Close() override;
    int GetLength() override;
    int SetCurrentPos(int milliseconds) override;
    int GetCurrentPos() override;
    int Read(void* destination, int bytes) override;
    const WaveFormat* GetFormat() override;

    // Which kind opened: 0 none, 1 compressed WAVE, 2 MP3.
    int GetKind() const { return m_kind; }

private:
    int InitializeNormal();
    int InitializeMp3();

    CDataFile m_file;
    std::unique_ptr<platform::PcmDecoder> m_decoder;
    WaveFormat m_pcm;
    Mp3Info m_mp3;
    std::int64_t m_outputFrames = 0;
    int m_kind = 0;
};

} // namespace orvascoEngine
