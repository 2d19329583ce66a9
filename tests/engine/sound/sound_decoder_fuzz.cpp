// Fuzzes the decoders behind the sound readers, each opened from memory as the game opens its
// files and read to the end, with seeks: compressed WAVE (libsndfile) and MP3 (libmpg123)
// through the compressed stream, Ogg Vorbis through its decoder, and MIDI through the sound
// object that plays it on the process's synthesiser (rendered slice by slice, so the player
// runs past the tempo map over the file's events). The first byte picks the kind (its low two
// bits) and where the seeks go (the rest); the rest of the input is the file.
//
// An input that stops at the kind's own checks, before the decoder sees it, is rejected (-1):
// the sound fuzz target covers those checks, and the replay fails on a seed that does that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/sound/compressed_stream.h"
#include "engine/sound/midi_output.h"
#include "engine/sound/riff_wave.h"
#include "engine/sound/smf_tempo_map.h"
#include "platform/audio_output.h"
#include "platform/vorbis_decoder.h"

namespace {

using namespace orvascoEngine;

// Every read asks for this many bytes, an odd count, so the decoders must round to whole frames.
constexpr int kReadBytes = 4095;
// No decoder makes more than this many output bytes per input byte (MPEG's smallest frames give
// about 48); more means a decoder that goes round in circles.
constexpr std::uint64_t kMostOutputPerByte = 256;

// A stream or decoder read to its end: every read gives whole frames and no more than asked.
// The frames read.
template <class Read>
std::int64_t ReadToEnd(Read read, int blockAlign, std::size_t inputSize)
{
    std::vector<std::uint8_t> buffer(kReadBytes + 16, 0xA5);
    const std::uint64_t most = kMostOutputPerByte * inputSize + (1u << 20);
    std::uint64_t total = 0;
    for (;;) {
        const int got = read(buffer.data(), kReadBytes);
        if (got <= 0)
            return static_cast<std::int64_t>(total / static_cast<std::uint64_t>(blockAlign));
        if (got > kReadBytes || got % blockAlign != 0 || buffer[kReadBytes] != 0xA5)
            __builtin_trap();
        total += static_cast<std::uint64_t>(got);
        if (total > most)
            __builtin_trap();
    }
}

// Where the seeks go: a share of the length picked by the selector, then the start.
int SeekTarget(std::uint8_t selector, int lengthMs)
{
    return static_cast<int>(static_cast<std::int64_t>(lengthMs) * (selector >> 2) / 64);
}

// Whether the compressed stream hands the image to one of its decoders (and not back as a
// plain or a foreign file).
bool ReachesCompressedDecoder(const std::uint8_t* image, std::uint32_t size, bool mp3)
{
    if (mp3) {
        Mp3Info info;
        std::string why;
        return CheckMp3(image, size, &info, &why) == 0;
    }
    RiffWaveInfo info;
    const int r = ParseRiffWave(image, size, &info);
    return r == 0 && info.format.formatTag != platform::kWaveFormatPcm;
}

void Compressed(const std::uint8_t* image, std::uint32_t size, std::uint8_t selector)
{
    const std::string name = RegisterMemoryFile(image, size);
    {
        CACMStream stream;
        if (stream.Open(name.c_str()) == 0) {
            const WaveFormat* format = stream.GetFormat();
            if (!format || (format->channels != 1 && format->channels != 2) || format->blockAlign != 2 * format->channels ||
                format->bitsPerSample != 16)
                __builtin_trap();
            const int length = stream.GetLength();
            if (length < 0)
                __builtin_trap();
            auto read = [&](void* out, int bytes) { return stream.Read(out, bytes); };
            ReadToEnd(read, format->blockAlign, size);
            const int at = SeekTarget(selector, length);
            if (stream.SetCurrentPos(at) == 0) {
                if (stream.GetCurrentPos() > at)
                    __builtin_trap();
                ReadToEnd(read, format->blockAlign, size);
            }
            if (stream.SetCurrentPos(0) == 0)
                ReadToEnd(read, format->blockAlign, size);
        }
    }
    UnregisterMemoryFile(name);
}

void Vorbis(const std::uint8_t* image, std::uint32_t size, std::uint8_t selector)
{
    platform::VorbisDecoder decoder;
    if (decoder.Open(std::vector<std::uint8_t>(image, image + size)) != 0)
        return;
    if ((decoder.Channels() != 1 && decoder.Channels() != 2) || decoder.TotalFrames() <= 0)
        __builtin_trap();
    const int blockAlign = 2 * decoder.Channels();
    auto read = [&](void* out, int bytes) { return decoder.Read(out, bytes); };
    const std::int64_t frames = decoder.TotalFrames();
    // The length is the sum of the links' lengths in the opened layout: a read that gives more
    // frames than that delivers some link in a layout of its own.
    if (ReadToEnd(read, blockAlign, size) > frames)
        __builtin_trap();
    if (decoder.Seek(frames * (selector >> 2) / 64) == 0)
        ReadToEnd(read, blockAlign, size);
    if (decoder.Seek(0) == 0)
        ReadToEnd(read, blockAlign, size);
    // Past the end is refused, not read.
    if (decoder.Seek(frames + 1) == 0)
        __builtin_trap();
}

// The process's synthesiser with its SoundFont loaded, or null without a font.
platform::MidiSynth* Synth()
{
    static const bool ready = IsDirectMusicUsable() && WaitForMidiSynth();
    return ready ? &platform::ProcessMidiSynth() : nullptr;
}

// Renders slices of the synthesiser's output until the song stops, at most `slices` of them.
void Render(platform::MidiSynth& synth, CMIDIOutputDM& song, int slices)
{
    constexpr int kFrames = 1024;
    static std::vector<float> out(kFrames * 2);
    for (int i = 0; i < slices && song.IsPlay(); ++i) {
        std::fill(out.begin(), out.end(), 0.0f);
        synth.Mix(out.data(), kFrames, platform::kAudioRate);
    }
}

void Midi(const std::uint8_t* image, std::uint32_t size, std::uint8_t selector)
{
    platform::MidiSynth* synth = Synth();
    if (!synth)
        return;
    static CDirectMusicHolder holder(nullptr);
    const std::string name = RegisterMemoryFile(image, size);
    {
        CMIDIOutputDM song(&holder);
        if (song.Open(name) == 0) {
            const int length = song.GetLength();
            if (length < 0)
                __builtin_trap();
            song.SetLoopPlay((selector & 4) != 0);
            song.Play();
            Render(*synth, song, 16);
            if (song.GetCurrentPos() < 0)
                __builtin_trap();
            // A seek into the song, then one just before its end so that the player meets the
            // last events and the end (or the loop back to the start).
            song.SetCurrentPos(SeekTarget(selector, length));
            Render(*synth, song, 8);
            song.Pause();
            song.SetCurrentPos(std::max(length - 20, 0));
            song.Replay();
            Render(*synth, song, 16);
            song.Stop();
            if (song.GetCurrentPos() < 0)
                __builtin_trap();
        }
    }
    UnregisterMemoryFile(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 24))
        return 0;
    const std::uint8_t selector = data[0];
    // The file is copied so that a read past its end is caught.
    std::vector<std::uint8_t> file(data + 1, data + size);
    const auto n = static_cast<std::uint32_t>(file.size());
    switch (selector & 3) {
    case 0:
    case 1:
        if (!ReachesCompressedDecoder(file.data(), n, (selector & 3) == 1))
            return -1;
        Compressed(file.data(), n, selector);
        break;
    case 2:
        if (n < 4 || std::memcmp(file.data(), "OggS", 4) != 0)
            return -1;
        Vorbis(file.data(), n, selector);
        break;
    default: {
        CSmfTempoMap map;
        if (map.Parse(file.data(), n) != 0)
            return -1;
        if (!Synth()) {
            std::fprintf(stderr, "no General MIDI SoundFont at %s: MIDI inputs reach no player\n",
                         platform::kDefaultSoundFont);
            return -1;
        }
        Midi(file.data(), n, selector);
        break;
    }
    }
    return 0;
}
