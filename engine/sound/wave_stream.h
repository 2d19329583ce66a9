// The stream of an uncompressed RIFF WAVE file.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sound/pcm_stream.h"

namespace orvascoEngine {

class CDataFile;

class CWaveStream : public IPcmStream {
public:
    CWaveStream();
    ~CWaveStream() override;

    // Load: 0; 1 the file cannot be read; 2 not a PCM WAVE file (Initialize's code logged).
    int Open(const char* fileName) override;
    int Close() override;
    int GetLength() override;
    int SetCurrentPos(int milliseconds) override;
    int GetCurrentPos() override;
    int Read(void* destination, int bytes) override;
    const WaveFormat* GetFormat() override;

    // The code of the last parse: 0, or 2 to 5 as Initialize answers.
    int GetInitializeResult() const { return m_initResult; }

private:
    int Initialize();
    bool HasRate() const { return m_format.avgBytesPerSec != 0; }

    std::unique_ptr<CDataFile> m_file;
    WaveFormat m_format;
    std::uint32_t m_offset = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_position = 0;
    int m_initResult = 0;
};

} // namespace orvascoEngine
