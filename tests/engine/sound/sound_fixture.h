// Test support for sound: generated WAVE images, the manual audio backend and a renderer
// that pulls exact frames from it.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sound/pcm_stream.h"
#include "platform/audio_output.h"
#include "platform/file_system.h"
#include "platform/sound_device.h"
#include "tests/engine/files/counting_file_system.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace vdr_test {

inline void PutLe16(std::vector<std::uint8_t>* out, std::uint16_t v)
{
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutTag(std::vector<std::uint8_t>* out, const char* tag)
{
    out->insert(out->end(), tag, tag + 4);
}

struct WaveLayout {
    int rate = 48000;
    int channels = 2;
    int bits = 16;
    int formatTag = 1;
    int fmtSize = 16;
    // Chunks written after "data" (a "LIST" with text).
    bool trailingList = false;
    // Declares more data than is written.
    std::uint32_t extraDeclared = 0;
    // 0 or more: a WAVE_FORMAT_EXTENSIBLE record (tag 0xFFFE, a 40-byte fmt chunk) whose
    // sub-format is the standard GUID of this format code; formatTag and fmtSize are not used.
    int subFormat = -1;
    // The extension's valid bits per sample; -1 for bits.
    int validBits = -1;
    // A sub-format GUID outside the standard family.
    bool foreignGuid = false;
};

// A RIFF WAVE image around the given sample bytes.
inline std::vector<std::uint8_t> BuildWave(const std::vector<std::uint8_t>& samples, const WaveLayout& layout = {})
{
    std::vector<std::uint8_t> out;
    PutTag(&out, "RIFF");
    PutLe32(&out, 0); // patched below
    PutTag(&out, "WAVE");
    PutTag(&out, "fmt ");
    const bool extensible = layout.subFormat >= 0;
    PutLe32(&out, static_cast<std::uint32_t>(extensible ? 40 : layout.fmtSize));
    int blockAlign = layout.channels * layout.bits / 8;
    PutLe16(&out, static_cast<std::uint16_t>(extensible ? 0xFFFE : layout.formatTag));
    PutLe16(&out, static_cast<std::uint16_t>(layout.channels));
    PutLe32(&out, static_cast<std::uint32_t>(layout.rate));
    PutLe32(&out, static_cast<std::uint32_t>(layout.rate * blockAlign));
    PutLe16(&out, static_cast<std::uint16_t>(blockAlign));
    PutLe16(&out, static_cast<std::uint16_t>(layout.bits));
    if (extensible) {
        PutLe16(&out, 22);
        PutLe16(&out, static_cast<std::uint16_t>(layout.validBits >= 0 ? layout.validBits : layout.bits));
        PutLe32(&out, layout.channels == 1 ? 0x4 : 0x3);  // front centre; front left and right
        // The format code in the GUID's first field, then the family's fixed bytes.
        PutLe32(&out, static_cast<std::uint32_t>(layout.subFormat));
        const std::uint8_t family[] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), std::begin(family), std::end(family));
        if (layout.foreignGuid)
            out.back() ^= 0xFF;
    } else {
        for (int i = 16; i < layout.fmtSize; ++i)
            out.push_back(0);
    }
    PutTag(&out, "data");
    PutLe32(&out, static_cast<std::uint32_t>(samples.size()) + layout.extraDeclared);
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() & 1)
        out.push_back(0);
    if (layout.trailingList) {
        PutTag(&out, "LIST");
        PutLe32(&out, 12);
        PutTag(&out, "INFO");
        PutTag(&out, "ICMT");
        PutLe32(&out, 0);
    }
    std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return out;
}

// 16-bit stereo frames whose every sample is distinct enough to spot a slip: left counts
// up, right counts down, both wrapping.
inline std::vector<std::uint8_t> RampFrames(int frames, int seed = 0)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        std::int16_t left = static_cast<std::int16_t>(((i + seed) * 7) % 30000 - 15000);
        std::int16_t right = static_cast<std::int16_t>(15000 - ((i + seed) * 3) % 30000);
        PutLe16(&out, static_cast<std::uint16_t>(left));
        PutLe16(&out, static_cast<std::uint16_t>(right));
    }
    return out;
}

// The float the mixer makes of a 16-bit sample at full volume.
inline float Float16(const std::vector<std::uint8_t>& bytes, std::size_t sampleIndex)
{
    std::int16_t v = static_cast<std::int16_t>(bytes[2 * sampleIndex] | (bytes[2 * sampleIndex + 1] << 8));
    return v / 32768.0f;
}

// Every test here plays through the manual backend.
class ManualAudio : public TempBase {
protected:
    void SetUp() override
    {
        TempBase::SetUp();
        platform::SetAudioBackend(platform::AudioBackend::Manual);
    }
    void TearDown() override
    {
        platform::SetAudioBackend(platform::AudioBackend::Sdl);
        TempBase::TearDown();
    }

    // Renders frames from the open manual output (silence when none is open).
    static std::vector<float> Render(int frames)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        if (platform::ManualAudioOutput* output = platform::ManualAudioOutput::Active())
            output->Render(out.data(), frames);
        return out;
    }

    std::string WriteFixture(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        WriteFileBytes(root / name, bytes);
        return (root / name).string();
    }
};

// Makes the sound file at path one byte larger than any track (sparse: nothing is written), then
// has open open it, with the bytes read counted and the log kept: next to nothing may be read,
// and the one log line names the file (name) and its size.
template <class Open>
void ExpectRefusedUnread(const std::string& path, const std::string& name, Open open)
{
    std::filesystem::resize_file(path, orvascoEngine::kMaxTrackFileBytes + 1);
    CReadCountingFileSystem counting(platform::FileSystem());
    platform::ScopedFileSystem installed(counting);
    orvascoEngine::test::CScopedLogCapture log;
    open();
    EXPECT_LT(counting.BytesRead(), 4096u);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(name + "\" is 134217729 bytes"), std::string::npos) << texts[0];
}

} // namespace vdr_test
