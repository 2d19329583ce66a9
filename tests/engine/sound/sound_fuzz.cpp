// Fuzzes the readers of untrusted sound files: the RIFF WAVE reader (then reads the data it
// found, which must lie inside the input), the MP3 acceptance checks and the SMF tempo map.
// The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sound/compressed_stream.h"
#include "engine/sound/riff_wave.h"
#include "engine/sound/smf_tempo_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 0xFFFFFFF0u)
        return 0;
    const std::uint8_t* body = data + 1;
    const std::uint32_t n = static_cast<std::uint32_t>(size - 1);
    switch (data[0] % 3) {
    case 0: {
        orvascoEngine::RiffWaveInfo info;
        if (orvascoEngine::ParseRiffWave(body, n, &info) == 0) {
            if (info.dataOffset > n || info.dataSize > n - info.dataOffset || info.fmtOffset > n ||
                info.fmtSize > n - info.fmtOffset)
                __builtin_trap();
            volatile std::uint8_t sum = 0;
            for (std::uint32_t i = 0; i < info.dataSize; ++i)
                sum = sum + body[info.dataOffset + i];
        }
        break;
    }
    case 1: {
        orvascoEngine::Mp3Info info;
        std::string why;
        if (orvascoEngine::CheckMp3(body, n, &info, &why) == 0) {
            if (info.frameOffset >= n || info.availableSize > n - info.frameOffset || info.availableSize < 4)
                __builtin_trap();
        }
        break;
    }
    default: {
        orvascoEngine::CSmfTempoMap map;
        if (map.Parse(body, n) == 0) {
            std::int64_t length = map.GetLengthMs();
            if (length < 0 || map.MsToTicks(map.TicksToMs(map.GetTotalTicks())) < 0)
                __builtin_trap();
        }
        break;
    }
    }
    return 0;
}
