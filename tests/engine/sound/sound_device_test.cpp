// The software buffers and the mixer, through the manual backend: exact samples, wrapping,
// regions, gain, pan, resampling and clipping.
#include <algorithm>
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

// The mixer as it mixed one sample at a time (each read through a format branch, then the
// interpolation, gain and pan), kept here as the measure for the block path: every mixed
// float and every cursor must come out the same.
struct ReferenceVoice {
    int bits = 16;
    int channels = 2;
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;
    std::uint64_t position = 0;
    bool playing = false;
    bool loop = false;
    int volume = 0;
    int pan = 0;
    int rate = 48000;
    std::uint64_t played = 0;

    float Sample(std::uint32_t frame, int channel) const
    {
        const std::uint8_t* p = bytes.data() + std::size_t(frame) * channels * bits / 8;
        if (bits == 8)
            return (static_cast<int>(p[channel]) - 128) / 128.0f;
        std::int16_t v = static_cast<std::int16_t>(p[channel * 2] | (p[channel * 2 + 1] << 8));
        return v / 32768.0f;
    }

    void Mix(float* out, int count)
    {
        if (!playing || frames == 0)
            return;
        const std::uint64_t step = (std::uint64_t(rate) << 32) / 48000u;
        const std::uint64_t end = std::uint64_t(frames) << 32;
        const std::uint64_t start = position;
        const float gain = platform::VolumeToGain(volume);
        const float leftGain = gain * (pan > 0 ? platform::VolumeToGain(-pan) : 1.0f);
        const float rightGain = gain * (pan < 0 ? platform::VolumeToGain(pan) : 1.0f);
        std::uint64_t pos = start < end ? start : 0;
        std::uint64_t advanced = 0;
        bool ended = false;
        for (int i = 0; i < count; ++i) {
            if (pos >= end) {
                if (!loop) {
                    ended = true;
                    break;
                }
                pos -= end;
            }
            std::uint32_t f = static_cast<std::uint32_t>(pos >> 32);
            float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            std::uint32_t next = f + 1;
            if (next >= frames)
                next = loop ? 0 : f;
            float l0 = Sample(f, 0), l1 = Sample(next, 0);
            float left = l0 + (l1 - l0) * t;
            float right = left;
            if (channels == 2) {
                float r0 = Sample(f, 1), r1 = Sample(next, 1);
                right = r0 + (r1 - r0) * t;
            }
            out[2 * i] += left * leftGain;
            out[2 * i + 1] += right * rightGain;
            pos += step;
            advanced += step;
        }
        if (!loop && pos >= end)
            ended = true;
        played += (((start & 0xFFFFFFFFu) + advanced) >> 32) * std::uint64_t(channels * bits / 8);
        if (ended) {
            position = 0;
            playing = false;
        } else {
            position = pos;
        }
    }
};

// Sample bytes with many full-scale values, so that summed voices clip at both ends.
std::vector<std::uint8_t> LoudNoise(std::size_t bytes, std::uint32_t seed)
{
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::uint8_t r = static_cast<std::uint8_t>(seed >> 24);
        // The high byte of a 16-bit sample (or an 8-bit sample) is often at an extreme.
        out[i] = (seed >> 8) % 4 == 0 ? 0xFF : (seed >> 8) % 4 == 1 ? (i % 2 ? 0x80 : 0x00) : r;
        if ((seed >> 12) % 8 == 0)
            out[i] = 0x7F;
    }
    return out;
}

TEST(SoundMixerTest, EveryFormatMixesAsThePerSamplePath)
{
    struct VoiceCase {
        int bits, channels, rate, frames;
        bool loop;
        int volume, pan, frequency;
        std::uint32_t startFrame;
    };
    struct Case {
        const char* name;
        std::vector<VoiceCase> voices;
    };
    const std::vector<Case> cases = {
        // Two full-volume stereo voices at the output's rate: sums past both ends clip.
        {"loud stereo pair", {{16, 2, 48000, 700, true, 0, 0, 0, 0}, {16, 2, 48000, 333, true, 0, 0, 0, 5}}},
        // The sample title's music: mono at 22050 Hz, resampled, with a volume and a pan.
        {"mono music", {{16, 1, 22050, 5000, true, -600, -3000, 0, 0}, {16, 1, 22050, 900, false, -1200, 2500, 0, 17}}},
        {"eight bit", {{8, 1, 11025, 300, false, -1500, 10000, 0, 250}, {8, 2, 44100, 257, true, 0, -10000, 0, 0},
                       {8, 2, 48000, 129, true, -300, 400, 0, 128}}},
        {"silent and fast", {{16, 2, 96000, 1000, false, -10000, 0, 0, 0}, {16, 2, 96000, 999, false, 0, 0, 0, 3},
                             {16, 1, 44100, 1, true, 0, 0, 0, 0}, {8, 1, 48000, 2, false, 0, 0, 0, 0}}},
        // A set frequency: slower, faster, and an odd rate that leaves a fraction.
        {"frequencies", {{16, 2, 44100, 800, true, -200, 0, 24000, 0}, {16, 1, 22050, 800, true, 0, 0, 47999, 0},
                         {8, 2, 22050, 600, true, 0, 0, 200000, 9}, {16, 2, 48000, 700, false, 0, 0, 100, 699}}},
    };
    const int chunks[] = {1, 7, 512, 1024, 333, 2048, 4};
    int clippedHigh = 0, clippedLow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMixer mixer;
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        std::vector<ReferenceVoice> reference;
        std::uint32_t seed = 1;
        for (const VoiceCase& v : c.voices) {
            ReferenceVoice r;
            r.bits = v.bits;
            r.channels = v.channels;
            r.frames = static_cast<std::uint32_t>(v.frames);
            r.bytes = LoudNoise(std::size_t(v.frames) * v.channels * v.bits / 8, seed++);
            r.loop = v.loop;
            r.volume = v.volume;
            r.pan = v.pan;
            r.rate = v.frequency ? v.frequency : v.rate;
            r.position = std::uint64_t(v.startFrame) << 32;
            r.playing = true;
            auto buffer = mixer.CreateBuffer(Pcm(v.rate, v.channels, v.bits), static_cast<std::uint32_t>(r.bytes.size()));
            ASSERT_NE(buffer, nullptr);
            Fill(buffer.get(), r.bytes);
            ASSERT_EQ(buffer->SetVolume(v.volume), 0);
            ASSERT_EQ(buffer->SetPan(v.pan), 0);
            ASSERT_EQ(buffer->SetFrequency(v.frequency), 0);
            ASSERT_EQ(buffer->SetPosition(v.startFrame * v.channels * v.bits / 8), 0);
            buffer->Play(v.loop);
            buffers.push_back(std::move(buffer));
            reference.push_back(std::move(r));
        }
        for (int round = 0; round < 3; ++round) {
            for (int count : chunks) {
                // Between rounds the frequency changes while the position keeps its fraction
                // (not for the tiny buffers: the old path read past one shorter than a step).
                if (round == 1 && count == 512)
                    for (std::size_t v = 0; v < buffers.size(); ++v) {
                        if (reference[v].frames < 8)
                            continue;
                        reference[v].rate = reference[v].rate > 100000 ? reference[v].rate / 2 : reference[v].rate * 3 / 2;
                        ASSERT_EQ(buffers[v]->SetFrequency(reference[v].rate), 0);
                    }
                std::vector<float> expected(std::size_t(count) * 2, 0.0f);
                for (ReferenceVoice& r : reference)
                    r.Mix(expected.data(), count);
                for (float& x : expected) {
                    clippedHigh += x > 1.0f;
                    clippedLow += x < -1.0f;
                    x = std::clamp(x, -1.0f, 1.0f);
                }
                std::vector<float> out = MixFrames(mixer, count);
                for (std::size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ(std::memcmp(&out[i], &expected[i], sizeof(float)), 0)
                        << "round " << round << " chunk " << count << " float " << i << ": " << out[i]
                        << " expected " << expected[i];
                for (std::size_t v = 0; v < buffers.size(); ++v) {
                    SCOPED_TRACE(v);
                    const ReferenceVoice& r = reference[v];
                    std::uint32_t play = 0;
                    buffers[v]->GetCursors(&play, nullptr);
                    std::uint32_t frame = static_cast<std::uint32_t>(r.position >> 32);
                    EXPECT_EQ(play, (frame >= r.frames ? 0 : frame) * r.channels * r.bits / 8);
                    EXPECT_EQ(buffers[v]->IsPlaying(), r.playing);
                    EXPECT_EQ(buffers[v]->PlayedBytes(), r.played);
                }
            }
            // Stopped voices start again for the next round, from the middle.
            for (std::size_t v = 0; v < buffers.size(); ++v)
                if (!reference[v].playing) {
                    reference[v].playing = true;
                    reference[v].position = std::uint64_t(reference[v].frames / 2) << 32;
                    ASSERT_EQ(buffers[v]->SetPosition(reference[v].frames / 2 * reference[v].channels *
                                                      reference[v].bits / 8), 0);
                    buffers[v]->Play(reference[v].loop);
                }
        }
    }
    EXPECT_GT(clippedHigh, 0);
    EXPECT_GT(clippedLow, 0);
}

// A loop played so fast that one output frame steps past its whole length more than once
// reads only its own frames, wrapped as often as it takes.
TEST(SoundMixerTest, ALoopShorterThanOneStepWrapsWithinItself)
{
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(1000, 1, 16), 4);
    Fill(buffer.get(), {0x00, 0x20, 0x00, 0x40}); // 0.25, 0.5
    ASSERT_EQ(buffer->SetFrequency(200000), 0);
    buffer->Play(true);
    std::vector<float> out = MixFrames(mixer, 64);
    const std::uint64_t step = (std::uint64_t(200000) << 32) / 48000u;
    const std::uint64_t end = std::uint64_t(2) << 32;
    const float samples[2] = {0.25f, 0.5f};
    std::uint64_t pos = 0;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f = static_cast<std::uint32_t>(pos >> 32);
        float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float expected = samples[f] + (samples[1 - f] - samples[f]) * t;
        ASSERT_EQ(out[2 * i], expected) << i;
        ASSERT_EQ(out[2 * i + 1], expected) << i;
        pos = (pos + step) % end;
    }
    std::uint32_t play = 0;
    buffer->GetCursors(&play, nullptr);
    EXPECT_EQ(play, static_cast<std::uint32_t>(pos >> 32) * 2);
    EXPECT_TRUE(buffer->IsPlaying());
}

// Bytes written from the write cursor on never reach the next period the device pulls:
// the cursor leads by all the frames one period reads, the interpolation's neighbour included.
TEST(SoundMixerTest, OnePeriodNeverReadsFromTheWriteCursorOn)
{
    for (int rate : {1000, 11025, 22050, 44100, 48000, 96000, 200000}) {
        SCOPED_TRACE(rate);
        SoundMixer mixer;
        auto buffer = mixer.CreateBuffer(Pcm(rate, 1, 16), static_cast<std::uint32_t>(rate) * 2);
        buffer->Play(true);
        // Start a little past a frame, so the last frame read lies as far ahead as it can.
        MixFrames(mixer, 1);
        std::uint32_t play = 0, write = 0;
        buffer->GetCursors(&play, &write);
        ASSERT_GT(write, play);
        void *p1 = nullptr, *p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        ASSERT_EQ(buffer->Lock(write, buffer->Size() - write, &p1, &n1, &p2, &n2), 0);
        std::memset(p1, 0x40, n1);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), 0);
        std::vector<float> out = MixFrames(mixer, platform::kAudioPeriodFrames);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0.0f) << "frame " << i / 2 << " of the period heard the bytes at the write cursor "
                                    << write << " (play cursor " << play << ")";
    }
}

// A writer refilling behind the play cursor sleeps on the played event: it comes once each
// time its bytes have played, when a one-shot play ends, and not after it is taken away.
TEST(SoundMixerTest, ThePlayedEventComesEachTimeItsBytesHavePlayed)
{
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 16), 2000);
    platform::Event played;
    buffer->SetPlayedEvent(&played, 400);
    buffer->Play(true);
    struct Step {
        int frames;
        bool set;
    };
    // 200 frames are 400 bytes; the count goes on from where the event was last set.
    for (Step step : {Step{150, false}, Step{60, true}, Step{150, false}, Step{50, true}, Step{1000, true}}) {
        MixFrames(mixer, step.frames);
        EXPECT_EQ(played.Wait(0) == 0, step.set) << step.frames;
    }
    buffer->SetPlayedEvent(nullptr, 0);
    MixFrames(mixer, 1000);
    EXPECT_FALSE(played.IsSet());

    buffer->SetPlayedEvent(&played, 1u << 30);
    buffer->Stop();
    ASSERT_EQ(buffer->SetPosition(1900), 0);
    buffer->Play(false);
    MixFrames(mixer, 10);
    EXPECT_FALSE(played.IsSet());
    MixFrames(mixer, 100);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_TRUE(played.IsSet()) << "the end of a one-shot play";
}

// A looping buffer with a marked end plays up to it and stops there by itself, whichever side
// of the cursor the mark lies and at whatever rate, over as many periods as it takes.
TEST(SoundMixerTest, ALoopingBufferStopsAtItsEndMark)
{
    struct Case {
        int rate;
        std::uint32_t from;
        std::uint32_t mark;
        int heard; // output frames before the mark
    };
    // 1000 frames of 8-bit mono, every one at 0.5.
    for (Case c : {Case{48000, 100, 400, 300}, Case{48000, 700, 200, 500}, Case{24000, 100, 400, 600},
                   Case{96000, 700, 200, 250}, Case{96000, 100, 401, 151}, Case{48000, 300, 300, 0}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz from " << c.from << " to " << c.mark);
        SoundMixer mixer;
        auto buffer = mixer.CreateBuffer(Pcm(c.rate, 1, 8), 1000);
        Fill(buffer.get(), std::vector<std::uint8_t>(1000, 0xC0));
        platform::Event played;
        buffer->SetPlayedEvent(&played, 1u << 30);
        ASSERT_EQ(buffer->SetPosition(c.from), 0);
        buffer->SetEndMark(c.mark);
        buffer->Play(true);
        int heard = 0;
        for (int period = 0; period < 12; ++period)
            for (float v : MixFrames(mixer, 256))
                heard += v != 0.0f;
        EXPECT_EQ(heard / 2, c.heard);
        EXPECT_FALSE(buffer->IsPlaying());
        EXPECT_TRUE(played.IsSet());
        std::uint32_t play = 0, write = 0;
        buffer->GetCursors(&play, &write);
        EXPECT_EQ(play, c.mark);
    }
    // Cleared, the loop goes round.
    SoundMixer mixer;
    auto buffer = mixer.CreateBuffer(Pcm(48000, 1, 8), 1000);
    Fill(buffer.get(), std::vector<std::uint8_t>(1000, 0xC0));
    buffer->SetEndMark(500);
    buffer->SetEndMark(SoundBuffer::kNoEndMark);
    buffer->Play(true);
    MixFrames(mixer, 3000);
    EXPECT_TRUE(buffer->IsPlaying());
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
    // A made buffer keeps its format, and a playing one cannot be cut: the call fails (2).
    EXPECT_EQ(buffer->SetFormat(Pcm(44100, 2, 16)), 2);
    EXPECT_EQ(buffer->Truncate(50), 2);

    // Before Create there is no buffer behind the object: every call answers 1.
    ref_ptr<IWaveBuffer> unmade = output.CreateBuffer();
    EXPECT_EQ(unmade->SetFormat(Pcm(22050, 1, 8)), 1);
    EXPECT_EQ(unmade->Truncate(50), 1);
    WaveFormat none;
    EXPECT_EQ(unmade->GetFormat(&none), 1);
    // The primary buffer too, until a first primary format makes it.
    EXPECT_EQ(output.GetPrimaryBuffer()->SetFormat(Pcm(22050, 2, 16)), 1);
    EXPECT_EQ(output.GetPrimaryBuffer()->GetFormat(&none), 1);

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
    // Only its type is read here; whatever else it is asked is counted.
    struct Fake : IWaveSound {
        int type;
        int asked = 0;
        explicit Fake(int t) : type(t) {}
        int Open(const std::string&) override { return ++asked, 0; }
        int Close() override { return ++asked, 0; }
        int Play() override { return ++asked, 0; }
        int Pause() override { return ++asked, 0; }
        int Replay() override { return ++asked, 0; }
        int Stop() override { return ++asked, 0; }
        bool IsPlay() override { return false; }
        int SetLoopPlay(bool) override { return ++asked, 0; }
        bool IsLoopPlay() override { return false; }
        int SetCurrentPos(int) override { return ++asked, 0; }
        int GetCurrentPos() override { return 0; }
        int GetLength() override { return 0; }
        int SetVolume(int) override { return ++asked, 0; }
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
