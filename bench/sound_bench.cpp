// Sound: mixing 32 voices of mixed layouts and rates into 48 kHz float stereo per 10 ms
// period, and one music voice per 1024-frame period (the "audio_s_per_s" counter is seconds
// of audio mixed per second of one core; its inverse is the share of real time), and the
// refill work of streamed Ogg music (decode half a second, copy it into a ring buffer) beside
// the decoder alone, and what starting and stopping a streamed Ogg track costs the thread that
// asks (its CPU column; the worker's decoding is not in it).
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_spread.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/wave_buffer.h"
#include "engine/sound/wave_stream_sound.h"
#include "platform/audio_output.h"
#include "platform/sound_device.h"
#include "platform/vorbis_decoder.h"
#include "tests/engine/sound/ogg_fixture.h"
#include "tests/platform/await.h"

namespace {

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

// A buffer of size bytes in format f filled with a fixed pattern, looping at volume.
std::unique_ptr<platform::SoundBuffer> PlayingVoice(platform::SoundMixer& mixer, const WaveFormat& f,
                                                    std::uint32_t size, int volume)
{
    auto buffer = mixer.CreateBuffer(f, size);
    void *p1, *p2;
    std::uint32_t n1, n2;
    buffer->Lock(0, size, &p1, &n1, &p2, &n2);
    for (std::uint32_t b = 0; b < n1; ++b)
        static_cast<std::uint8_t*>(p1)[b] = static_cast<std::uint8_t>(b * 37);
    buffer->Unlock(p1, n1, p2, n2);
    buffer->SetVolume(volume);
    buffer->Play(true);
    return buffer;
}

void BM_Mix32Voices(benchmark::State& state)
{
    platform::SoundMixer mixer;
    std::vector<std::unique_ptr<platform::SoundBuffer>> voices;
    const int rates[] = {11025, 22050, 44100, 48000};
    for (int i = 0; i < 32; ++i) {
        WaveFormat f = Pcm(rates[i % 4], 1 + (i / 4) % 2, (i / 8) % 2 ? 16 : 8);
        voices.push_back(PlayingVoice(mixer, f, f.avgBytesPerSec, -300)); // one second each
    }
    std::vector<float> out(480 * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), 480);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.010,
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Voices);

// One looping music voice per 1024-frame period, what a title with music mixes: 16-bit mono at
// 22050 Hz (resampled) and 16-bit stereo at the output's 48 kHz (frame for frame).
void BM_MixOneMusicVoice(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    platform::SoundMixer mixer;
    const WaveFormat f = Pcm(rate, channels, 16);
    auto buffer = PlayingVoice(mixer, f, f.avgBytesPerSec * 3, -600);
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024 / 48000.0,
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixOneMusicVoice)->Args({22050, 1})->Args({48000, 2});

std::vector<std::uint8_t> Music()
{
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < 44100 * 10; ++i) {
        pcm.push_back(static_cast<std::int16_t>(7000 * std::sin(i * 0.0627) + 3000 * std::sin(i * 0.171)));
        pcm.push_back(static_cast<std::int16_t>(7000 * std::sin(i * 0.0411) + 3000 * std::sin(i * 0.233)));
    }
    return vdr_test::EncodeOggVorbis(pcm, 2, 44100);
}

// Ten seconds of music per iteration.
void BM_OggRefill(benchmark::State& state)
{
    static const std::vector<std::uint8_t> music = Music();
    platform::SoundMixer mixer;
    auto ring = mixer.CreateBuffer(Pcm(44100, 2, 16), 176400 * 3);
    std::vector<std::uint8_t> chunk(88200);
    for (auto _ : state) {
        platform::VorbisDecoder decoder;
        decoder.Open(music);
        std::uint32_t fill = 0;
        int got;
        while ((got = decoder.Read(chunk.data(), static_cast<int>(chunk.size()))) > 0) {
            void *p1, *p2;
            std::uint32_t n1, n2;
            ring->Lock(fill, static_cast<std::uint32_t>(got), &p1, &n1, &p2, &n2);
            std::memcpy(p1, chunk.data(), n1);
            if (p2)
                std::memcpy(p2, chunk.data() + n1, n2);
            ring->Unlock(p1, n1, p2, n2);
            fill = (fill + static_cast<std::uint32_t>(got)) % ring->Size();
        }
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggRefill)->Unit(benchmark::kMillisecond);

void BM_OggDecodeAlone(benchmark::State& state)
{
    static const std::vector<std::uint8_t> music = Music();
    std::vector<std::uint8_t> chunk(88200);
    for (auto _ : state) {
        platform::VorbisDecoder decoder;
        decoder.Open(music);
        while (decoder.Read(chunk.data(), static_cast<int>(chunk.size())) > 0)
            benchmark::DoNotOptimize(chunk.data());
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeAlone)->Unit(benchmark::kMillisecond);

// The Ogg stream the game's plug-in makes, over the generated music whatever the name.
class MusicStream : public orvascoEngine::IPcmStream {
public:
    int Open(const char*) override
    {
        static const std::vector<std::uint8_t> music = Music();
        if (m_decoder.Open(music) != 0)
            return 2;
        m_format = Pcm(m_decoder.Rate(), m_decoder.Channels(), 16);
        return 0;
    }
    int Close() override
    {
        m_decoder.Close();
        return 0;
    }
    int GetLength() override { return static_cast<int>(m_decoder.TotalFrames() * 1000 / m_decoder.Rate()); }
    int SetCurrentPos(int milliseconds) override
    {
        m_frame = std::int64_t(milliseconds) * m_decoder.Rate() / 1000;
        return m_decoder.Seek(m_frame) == 0 ? 0 : 3;
    }
    int GetCurrentPos() override { return static_cast<int>(m_frame * 1000 / m_decoder.Rate()); }
    int Read(void* destination, int bytes) override
    {
        int got = m_decoder.Read(destination, bytes);
        if (got > 0)
            m_frame += got / m_format.blockAlign;
        return got;
    }
    const WaveFormat* GetFormat() override { return m_decoder.IsOpen() ? &m_format : nullptr; }

private:
    platform::VorbisDecoder m_decoder;
    WaveFormat m_format;
    std::int64_t m_frame = 0;
};

class MusicStreamFactory : public orvascoEngine::CPcmStreamFactory {
public:
    orvascoEngine::ref_ptr<orvascoEngine::IPcmStream> CreateStream(const std::string& fileName) override
    {
        orvascoEngine::ref_ptr<orvascoEngine::IPcmStream> stream(new MusicStream(), true);
        stream->Open(fileName.c_str());
        return stream;
    }
};

// The calling thread's processor time in microseconds.
double ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Waits until the track's ring plays (its worker has decoded the first fill), however long
// that takes on a busy machine: a delay cut short would be counted wrong.
void WaitUntilTheRingPlays(orvascoEngine::CWaveStreamSound& sound)
{
    using namespace orvascoEngine;
    vdr_test::AwaitObserved(
        "the track's ring to play",
        [&] {
            ref_ptr<IWaveBuffer> ring = sound.GetBuffer();
            auto* real = dynamic_cast<CWaveBufferDS*>(ring.get());
            return real && real->GetBuffer() && real->GetBuffer()->IsPlaying();
        },
        std::chrono::microseconds(100));
}

// One start and one stop of a looping track a repetition; the wait for the ring to play (on a
// worker, where it decodes its first fill) is left out of both columns and counted apart as
// "start_delay_ms", the mean time from the start to the ring playing.
void BM_MusicStartStop(benchmark::State& state)
{
    using namespace orvascoEngine;
    platform::SetAudioBackend(platform::AudioBackend::Manual);
    {
        CDirectSound device;
        CWaveOutputDirectSound output(&device);
        output.GetSettings()->SetStreamFactory(make_ref<MusicStreamFactory>());
        CWaveStreamSound sound(&output);
        sound.Open("music.ogg");
        sound.SetLoopPlay(true);
        double delayMs = 0;
        for (auto _ : state) {
            sound.Play();
            const auto asked = std::chrono::steady_clock::now();
            state.PauseTiming();
            WaitUntilTheRingPlays(sound);
            delayMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
            state.ResumeTiming();
            sound.Stop();
        }
        state.counters["start_delay_ms"] = delayMs / static_cast<double>(state.iterations());
    }
    platform::SetAudioBackend(platform::AudioBackend::Sdl);
}
BENCHMARK(BM_MusicStartStop)->Iterations(vdr_bench::Counts(200))->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);

// A track's first play: its sound made and opened (the decoder's headers and tables), started
// (asking the output's worker) and, after the ring plays, closed; the CPU column is the asking
// thread's. "play_us" is the mean wall time of the start call alone (a worker woken on the same
// core may run first), "play_cpu_us" the asking thread's processor time in it.
void BM_MusicFirstPlay(benchmark::State& state)
{
    using namespace orvascoEngine;
    platform::SetAudioBackend(platform::AudioBackend::Manual);
    {
        CDirectSound device;
        CWaveOutputDirectSound output(&device);
        output.GetSettings()->SetStreamFactory(make_ref<MusicStreamFactory>());
        double playUs = 0;
        double playCpuUs = 0;
        for (auto _ : state) {
            auto sound = std::make_unique<CWaveStreamSound>(&output);
            sound->Open("music.ogg");
            sound->SetLoopPlay(true);
            const auto asked = std::chrono::steady_clock::now();
            const double cpuFrom = ThreadCpuUs();
            sound->Play();
            playCpuUs += ThreadCpuUs() - cpuFrom;
            playUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - asked).count();
            state.PauseTiming();
            WaitUntilTheRingPlays(*sound);
            sound.reset();
            state.ResumeTiming();
        }
        state.counters["play_us"] = playUs / static_cast<double>(state.iterations());
        state.counters["play_cpu_us"] = playCpuUs / static_cast<double>(state.iterations());
    }
    platform::SetAudioBackend(platform::AudioBackend::Sdl);
}
BENCHMARK(BM_MusicFirstPlay)->Iterations(vdr_bench::Counts(100))->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
