// Decoded PCM sources behind the wave sounds, and the factory that picks one by extension.
// A plug-in class (the Ogg Vorbis stream) implements IPcmStream too, so the interface has
// only virtual operations and no engine code of its own.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/plugin_interface.h"
#include "platform/sound_device.h"

namespace orvascoEngine {

class CKeyValueStore;

// Largest sound file read whole, of every kind (Ogg Vorbis, MP3, compressed WAVE, a scrambled
// or archived WAVE, MIDI): 128 MiB holds over two hours at 128 kbit/s and nearly an hour at
// 320 kbit/s, far more than a game's track, while a file far beyond any track is refused, with
// a log line, before it is read: reading it whole would hold the game thread for seconds and
// gigabytes.
inline constexpr std::uint64_t kMaxTrackFileBytes = std::uint64_t{128} << 20;

// The wave format record: tag, channels, rate, average bytes per second, block align, bits.
using WaveFormat = platform::WaveFormat;

class IPcmStream : public IPlugInObject {
public:
    ~IPcmStream() override = default;
    // 0 when the stream decodes the file.
    virtual int Open(const char* fileName) = 0;
    virtual int Close() = 0;
    // Milliseconds; -1 without a format.
    virtual int GetLength() = 0;
    // 0 success, 1 no format, 2 at or beyond the length, 3 the decoder could not restart.
    virtual int SetCurrentPos(int milliseconds) = 0;
    // Milliseconds; -1 without a format.
    virtual int GetCurrentPos() = 0;
    // Bytes delivered: 0 at the end, -1 on an error.
    virtual int Read(void* destination, int bytes) = 0;
    // The PCM delivered (tag 1, 8 or 16 bits), or null when nothing is open.
    virtual const WaveFormat* GetFormat() = 0;
};

// Opens nothing and delivers nothing.
class CSilentStream : public IPcmStream {
public:
    int Open(const char*) override { return -1; }
    int Close() override { return -1; }
    int GetLength() override { return -1; }
    int SetCurrentPos(int) override { return -1; }
    int GetCurrentPos() override { return -1; }
    int Read(void*, int) override { return 0; }
    const WaveFormat* GetFormat() override { return nullptr; }
};

class CPcmStreamFactory {
public:
    CPcmStreamFactory();
    virtual ~CPcmStreamFactory();
    // The first stream that opens the file: "wav" a wave stream, then the classes registered
    // for the extension, then the compressed stream; else a silent stream. Never empty.
    virtual ref_ptr<IPcmStream> CreateStream(const std::string& fileName);
    // Lower-case extension -> class name made through the plug-in object creator.
    CKeyValueStore& GetClassTable();

private:
    ref_ptr<CKeyValueStore> m_classTable;
};

// ms <-> bytes at an average rate, with 64-bit products.
inline std::int64_t MsToBytes(std::int64_t ms, std::uint32_t bytesPerSecond)
{
    return ms * bytesPerSecond / 1000;
}
inline std::int64_t BytesToMs(std::int64_t bytes, std::uint32_t bytesPerSecond)
{
    return bytesPerSecond ? bytes * 1000 / bytesPerSecond : -1;
}

} // namespace orvascoEngine
