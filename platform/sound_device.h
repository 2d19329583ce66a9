// The software sound device that stands in for a hardware mixer: buffers of 8- or 16-bit PCM
// with their own format, cursors, volume, pan and frequency, and the mixer that turns every
// playing buffer into the float stereo frames an audio output pulls.
//
// Threads: the application (and a stream sound's worker) lock, write and control buffers;
// the output's thread mixes. The mixer takes only its own voice-list lock; a buffer's
// controls are atomics, and its bytes are shared the way a ring buffer is: writers fill the
// part behind the play cursor, the mixer reads ahead of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_output.h"
#include "platform/sync.h"

namespace platform {

// The PCM layout of a buffer (the fields of a wave format record).
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};
constexpr std::uint16_t kWaveFormatPcm = 1;

// Volume limits in hundredths of a decibel, pan limits and the frequency range.
constexpr int kVolumeMin = -10000;
constexpr int kVolumeMax = 0;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;
constexpr int kFrequencyMin = 100;
constexpr int kFrequencyMax = 200000;

// 10^(volume / 2000); exactly 0 at -10000.
float VolumeToGain(int volume);

// Whether a format is one the mixer plays: PCM, 1 or 2 channels, 8 or 16 bits, a sane rate
// and a block align that matches.
bool IsPlayableFormat(const WaveFormat& format);

// One thing the mixer plays. Mix adds frames x 2 floats to out.
class MixerVoice {
public:
    virtual ~MixerVoice() = default;
    virtual void Mix(float* out, int frames, int outRate) = 0;
};

class SoundMixer;

class SoundBuffer : public MixerVoice {
public:
    ~SoundBuffer() override;

    const WaveFormat& Format() const { return m_format; }
    std::uint32_t Size() const { return m_size; }
    // A new buffer on the same device sharing this one's bytes, stopped at position 0.
    std::unique_ptr<SoundBuffer> Duplicate();

    // Two regions when the range wraps past the end; 0, or 1 for a bad offset or size, or a
    // lock still open. The regions are a staging copy that Unlock writes back at once, so
    // the mixer never reads bytes while they are written.
    int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
             std::uint32_t* n2);
    int Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2);

    void Play(bool loop);
    void Stop();
    bool IsPlaying() const { return m_playing.load(std::memory_order_acquire); }
    bool IsLooping() const { return m_looping.load(std::memory_order_acquire); }

    // Cursors in bytes. The write cursor leads the play cursor by what the mixer may read
    // next; writing is safe behind the play cursor and from the write cursor on.
    void GetCursors(std::uint32_t* play, std::uint32_t* write) const;
    // 0, or 1 when the offset is beyond the buffer.
    int SetPosition(std::uint32_t offset);
    // Ends the buffer at size bytes (whole frames, not above its size), for a buffer filled
    // before its exact length was known: 0, or 1 when it is playing, locked or shared with a
    // duplicate, or the size does not fit. The position goes back to 0.
    int Truncate(std::uint32_t size);

    // 0, or 1 out of range.
    int SetVolume(int volume);
    int GetVolume() const { return m_volume.load(std::memory_order_relaxed); }
    int SetPan(int pan);
    int GetPan() const { return m_pan.load(std::memory_order_relaxed); }
    // Hz; 0 restores the format's own rate. 0, or 1 out of range.
    int SetFrequency(int hz);
    int GetFrequency() const;

    // Marks where the valid bytes end (a streamed ring whose source has run out): the mixer
    // plays up to the frame at offset and stops there, leaving the cursor on it, however long
    // it mixes before the writer looks again. kNoEndMark clears it.
    static constexpr std::uint32_t kNoEndMark = UINT32_MAX;
    void SetEndMark(std::uint32_t offset);

    // Sets the event each time the mixer has played another `bytes` (and when a play ends),
    // so a writer refilling behind the play cursor can sleep until there is room; null
    // stops it. Waits for a mix under way, so after it the old event is not touched.
    void SetPlayedEvent(Event* event, std::uint32_t bytes);

    // Counters for tests: bytes unlocked (written) and bytes played since creation.
    std::uint64_t WrittenBytes() const { return m_written.load(std::memory_order_acquire); }
    std::uint64_t PlayedBytes() const { return m_played.load(std::memory_order_acquire); }

    void Mix(float* out, int frames, int outRate) override;

private:
    friend class SoundMixer;

    // The bytes and the lock under which they are written or mixed; shared by duplicates.
    struct Data {
        std::mutex lock;
        std::vector<std::uint8_t> bytes;
    };
    SoundBuffer(SoundMixer* mixer, const WaveFormat& format, std::shared_ptr<Data> data);

    SoundMixer* m_mixer;
    WaveFormat m_format;
    std::shared_ptr<Data> m_data;
    // The open lock: its range and the staging bytes.
    std::vector<std::uint8_t> m_staging;
    std::uint32_t m_lockOffset = 0;
    bool m_locked = false;
    std::uint32_t m_size;
    std::uint32_t m_frames;
    // Position in frames, 32.32 fixed point; changed by the mixer and by SetPosition.
    std::atomic<std::uint64_t> m_position{0};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_looping{false};
    std::atomic<int> m_volume{0};
    std::atomic<int> m_pan{0};
    std::atomic<int> m_frequency{0};
    // The end mark as a position (frames, 32.32), or UINT64_MAX.
    std::atomic<std::uint64_t> m_endMark{UINT64_MAX};
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_played{0};
    // The gains of the volume and pan last mixed; only the mixer's thread uses them.
    int m_gainVolume = 1;
    int m_gainPan = 0;
    float m_leftGain = 0.0f;
    float m_rightGain = 0.0f;
    // The played event, its step and the played count it was last set at; under the
    // mixer's voice-list lock.
    Event* m_playedEvent = nullptr;
    std::uint64_t m_playedStep = 0;
    std::uint64_t m_playedMark = 0;
};

// Sums its voices into float stereo and clips.
class SoundMixer : public AudioSource {
public:
    SoundMixer() = default;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;
    ~SoundMixer() override = default;

    // A new buffer of that format and size, silent, stopped; null for an unplayable format
    // or a size that is 0, not a whole number of blocks, or above 64 MB.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, std::uint32_t size);
    // Voices added from outside (a synthesiser); not owned, removed before they go.
    void AddVoice(MixerVoice* voice);
    void RemoveVoice(MixerVoice* voice);
    int VoiceCount();

    void Render(float* out, int frames) override;

private:
    friend class SoundBuffer;
    std::mutex m_lock;
    std::vector<MixerVoice*> m_voices;
};

// A mixer on an audio output: what the engine's sound device owns.
class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    // Opens the output of the chosen backend; 0, or 1 when it cannot play.
    int Open();
    SoundMixer& Mixer() { return m_mixer; }
    bool IsOpen() const { return m_open; }

private:
    SoundMixer m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    bool m_open = false;
};

} // namespace platform
