// The software buffers and the mixer, through the manual backend: exact samples, wrapping,
// regions, gain, pan, resampling and clipping.
#include <cmath>
#include <cstring>

#include "engine/sound/direct_sound.h"
#include "engine/sound/sound_output.h"
#include "engine/sound/wave_buffer.h"
#include "tests/engine/sound/sound_fixture.h"

namespace {

using namespace orvascoEngine;
using platform::SoundBuffer;
using platform::SoundMixer;
using platform::WaveFormat;

WaveFormat Pcm(int rate, int channels, int bits)
{
    WaveFormat f;
    f.formatTag = 1;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = static_cast<std::uint32_t>(rate);
    f.bitsPerSample = static_cast<std::uint16_t>(bits);
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return f;
}

void Fill(SoundBuffer* buffer, const std::vector<std::uint8_t>& bytes)
{
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(0, static_cast<std::uint32_t>(bytes.size()), &p1, &n1, &p2, &n2), 0);
    std::memcpy(p1, bytes.data(), n1);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 0);
}

std::vector<float> MixFrames(SoundMixer& mixer, int frames)
{
    std::vector<float> out(std::size_t(frames) * 2);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(SoundMixerTest, OneShotRendersExactlyItsSamplesAndStops)
{
    SoundMixer mixer;
    std::vector<std::uint8_t> frames = vdr_test::RampFrames(100);
    auto buffer = mixer.CreateBuffer(Pcm(48000, 2, 16), 400);
    Fill(buffer.get(), frames);
    buffer->Play(false);
    std::vector<float> out = MixFrames(mixer, 150);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(frames, i)) << i;
    for (int i = 200; i < 300; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->PlayedBytes(), 400u);
}

TEST(SoundMixerTest, LoopingWrapsToTheStart)
{
    SoundMixer mixer;
    std::vector<std::uint8_t> frames = vdr_test::RampFrames(100);
    auto buffer = mixer.CreateBuffer(Pcm(48000, 2, 16), 400);
    Fill(buffer.get(), frames);
    buffer->Play(true);
    std::vector<float> out = MixFrames(mixer, 250);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(frames, i % 200)) << i;
    EXPECT_TRUE(buffer->IsPlaying());
    std::uint32_t play = 0, write = 0;
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 200u); // 250 frames = 2.5 loops of 100
}

TEST(SoundMixerTest, LockAcrossTheEndGivesTwoRegions)
{
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 2, 16), 400);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(300, 200, &p1, &n1, &p2, &n2), 0);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    ASSERT_NE(p2, nullptr);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 0);
    // The second region landed at the start, the first at the end.
    ASSERT_EQ(buffer->Lock(0, 400, &p1, &n1, &p2, &n2), 0);
    auto* bytes = static_cast<std::uint8_t*>(p1);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[99], 0x22);
    EXPECT_EQ(bytes[100], 0x00);
    EXPECT_EQ(bytes[299], 0x00);
    EXPECT_EQ(bytes[300], 0x11);
    EXPECT_EQ(bytes[399], 0x11);
    EXPECT_EQ(n2, 0u);
    buffer->Unlock(p1, n1, p2, n2);
    // Offsets and sizes beyond the buffer are refused.
    EXPECT_EQ(buffer->Lock(400, 4, &p1, &n1, &p2, &n2), 1);
    EXPECT_EQ(buffer->Lock(0, 401, &p1, &n1, &p2, &n2), 1);
}

TEST(SoundMixerTest, VolumeScalesByDecibels)
{
    struct Case {
        int volume;
        float gain;
    };
    for (Case c : {Case{0, 1.0f}, Case{-600, 0.50119f}, Case{-2000, 0.1f}, Case{-10000, 0.0f}}) {
        SoundMixer mixer;
        auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 16), 2);
        Fill(buffer.get(), {0x00, 0x40}); // 16384 = 0.5
        ASSERT_EQ(buffer->SetVolume(c.volume), 0);
        buffer->Play(true);
        std::vector<float> out = MixFrames(mixer, 1);
        EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-4) << c.volume;
        EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-4) << c.volume;
    }
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 16), 2);
    EXPECT_EQ(buffer->SetVolume(1), 1);
    EXPECT_EQ(buffer->SetVolume(-10001), 1);
}

TEST(SoundMixerTest, EightBitMonoPanResamplingAndClipping)
{
    SoundMixer mixer;
    // 8-bit mono: 0x80 is 0, 0xC0 is 0.5; played at half speed the middle frames are
    // interpolated.
    auto eight = mixer.CreateBuffer(Pcm(24000, 1, 8), 2);
    Fill(eight.get(), {0x80, 0xC0});
    eight->Play(false);
    std::vector<float> out = MixFrames(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_FLOAT_EQ(out[6], 0.5f); // the last frame is held, not wrapped, when not looping
    EXPECT_FALSE(eight->IsPlaying());

    // Pan right attenuates the left side by its amount.
    auto panned = mixer.CreateBuffer(Pcm(48000, 1, 16), 2);
    Fill(panned.get(), {0x00, 0x40});
    ASSERT_EQ(panned->SetPan(2000), 0);
    panned->Play(true);
    out = MixFrames(mixer, 1);
    EXPECT_NEAR(out[0], 0.05f, 1e-5);
    EXPECT_NEAR(out[1], 0.5f, 1e-5);

    // Two loud voices clip at 1.
    auto loud = mixer.CreateBuffer(Pcm(48000, 1, 16), 2);
    Fill(loud.get(), {0xFF, 0x7F});
    loud->Play(true);
    panned->SetPan(0);
    out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(SoundMixerTest, DuplicateSharesTheData)
{
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 16), 4);
    auto copy = buffer->Duplicate();
    Fill(buffer.get(), {0x00, 0x20, 0x00, 0x20});
    copy->Play(false);
    std::vector<float> out = MixFrames(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FALSE(buffer->IsPlaying());
    buffer.reset();
    EXPECT_EQ(mixer.VoiceCount(), 1);
}

// A buffer filled before its length was known is cut to it: only while nothing plays it,
// holds it locked or shares its bytes, and to whole frames; it then plays only that much.
TEST(SoundMixerTest, TruncateEndsABufferEarlier)
{
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 16), 8);
    Fill(buffer.get(), {0x00, 0x20, 0x00, 0x20, 0x00, 0x20, 0x00, 0x20});
    EXPECT_EQ(buffer->Truncate(3), 1);
    EXPECT_EQ(buffer->Truncate(10), 1);
    EXPECT_EQ(buffer->Truncate(0), 1);
    auto copy = buffer->Duplicate();
    EXPECT_EQ(buffer->Truncate(4), 1);
    copy.reset();
    buffer->Play(false);
    EXPECT_EQ(buffer->Truncate(4), 1);
    buffer->Stop();
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    ASSERT_EQ(buffer->Lock(0, 2, &p1, &n1, nullptr, nullptr), 0);
    EXPECT_EQ(buffer->Truncate(4), 1);
    ASSERT_EQ(buffer->Unlock(p1, n1, nullptr, 0), 0);
    ASSERT_EQ(buffer->Truncate(4), 0);
    EXPECT_EQ(buffer->Size(), 4u);
    buffer->Play(false);
    std::vector<float> out = MixFrames(mixer, 4);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SoundMixerTest, RefusesFormatsItCannotPlay)
{
    SoundMixer mixer;
    WaveFormat f = Pcm(48000, 2, 24);
    EXPECT_EQ(mixer.CreateBuffer(f, 600), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(Pcm(48000, 2, 16), 6), nullptr); // not whole blocks
    EXPECT_EQ(mixer.CreateBuffer(Pcm(48000, 2, 16), 0), nullptr);
}

class WaveOutputTest : public vdr_test::ManualAudio {};

TEST_F(WaveOutputTest, BuffersAnswerTheirCodes)
{
    CDirectSound device;
    ASSERT_EQ(device.GetFailureState(), 0);
    CWaveOutputDirectSound output(&device);
    ref_ptr<IWaveBuffer> buffer = output.CreateBuffer();
    EXPECT_EQ(buffer->GetStatus(), kWaveBufferNone);
    ASSERT_EQ(buffer->Create(Pcm(22050, 1, 8), 100, true, output.GetSettings().get()), 0);
    // The clear flag leaves every byte 0, also for 8-bit data.
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    ASSERT_EQ(buffer->Lock(0, 100, &p1, &n1, nullptr, nullptr), 0);
    EXPECT_EQ(std::count(static_cast<std::uint8_t*>(p1), static_cast<std::uint8_t*>(p1) + n1, 0), 100);
    buffer->Unlock(p1, n1, nullptr, 0);
    EXPECT_EQ(buffer->SetVolume(-10001), 2);
    EXPECT_EQ(buffer->SetVolume(-600), 0);
    int volume = 0;
    EXPECT_EQ(buffer->GetVolume(&volume), 0);
    EXPECT_EQ(volume, -600);
    // Pan and frequency need their settings.
    EXPECT_EQ(buffer->SetPan(100), 2);
    output.GetSettings()->SetPanControl(true);
    ref_ptr<IWaveBuffer> panned = output.CreateBuffer();
    ASSERT_EQ(panned->Create(Pcm(22050, 1, 8), 100, false, output.GetSettings().get()), 0);
    EXPECT_EQ(panned->SetPan(100), 0);
    EXPECT_EQ(buffer->Play(true), 0);
    EXPECT_EQ(buffer->GetStatus(), kWaveBufferPlaying);
    EXPECT_EQ(buffer->Restore(), 0);

    CSilentWaveBuffer silent;
    EXPECT_EQ(silent.GetStatus(), -1);
    EXPECT_EQ(silent.IsValid(), 0);
}

TEST_F(WaveOutputTest, PrimaryFormat)
{
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    EXPECT_EQ(output.SetPrimaryFormat(1, 1, true), 0);
    WaveFormat f;
    ASSERT_EQ(output.GetPrimaryBuffer()->GetFormat(&f), 0);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(output.SetPrimaryFormat(1, 1, true), 0);
}

TEST_F(WaveOutputTest, ListsStaticSoundsOnly)
{
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    CSilentSound silent;
    struct Fake : IWaveSound {
        int type;
        explicit Fake(int t) : type(t) {}
        int Open(const std::string&) override { return 0; }
        int Close() override { return 0; }
        int Play() override { return 0; }
        int Pause() override { return 0; }
        int Replay() override { return 0; }
        int Stop() override { return 0; }
        bool IsPlay() override { return false; }
        int SetLoopPlay(bool) override { return 0; }
        bool IsLoopPlay() override { return false; }
        int SetCurrentPos(int) override { return 0; }
        int GetCurrentPos() override { return 0; }
        int GetLength() override { return 0; }
        int SetVolume(int) override { return 0; }
        int GetVolume() override { return 0; }
        int GetType() override { return type; }
        std::string GetFileName() override { return ""; }
        int Restore() override { return 0; }
    };
    Fake stream(kSoundWaveStream), switchable(kSoundWaveSwitchable), still(kSoundWaveStatic);
    EXPECT_EQ(output.AddSound(&stream), 1);
    EXPECT_EQ(output.AddSound(&switchable), 1);
    EXPECT_EQ(output.AddSound(&still), 0);
    EXPECT_EQ(output.RemoveSound(&stream), 1);
    EXPECT_EQ(output.RemoveSound(&still), 0);
}

} // namespace
