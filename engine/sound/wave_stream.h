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

    // Load: 0; 1 the file cannot be read; 2 not a PCM WAVE file (Initialize's code logged);
    // CDataFile::kTooLarge content that must be read whole (scrambled, or in an archive) and is
    // larger than any track (logged by the file layer).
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

    // Reads count bytes at offset of the file; false when they are not all there.
    bool ReadAt(std::uint32_t offset, std::uint8_t* out, std::uint32_t count);

    std::unique_ptr<CDataFile> m_file;
    // Disk files are read piece by piece through the data file's stream; only what has no
    // file of its own (archive members) is loaded whole.
    bool m_inMemory = false;
    // The file's size on disk (up to what a RIFF size can address).
    std::uint32_t m_fileSize = 0;
    WaveFormat m_format;
    std::uint32_t m_offset = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_position = 0;
    int m_initResult = 0;
};

} // namespace orvascoEngine
