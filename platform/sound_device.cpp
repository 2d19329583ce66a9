/*
 * Mixes PCM sound buffers in software into clipped float stereo and connects the mixer to an audio
 * output. The output calls Render, which holds the voice-list lock while each registered voice
 * adds its frames, then clips the sum. A buffer registers once it is built and unregisters in its
 * destructor, so the mixer must outlive its buffers. Writers change bytes through Lock and Unlock
 * by way of a staging copy, under a data lock that duplicates share. Positions are frames in 32.32
 * fixed point, and Mix stores a new one only if no other thread moved it meanwhile.
 */
#include "platform/sound_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// At one byte a frame this is 2^26 frames, so a buffer's end in 32.32 is at most 2^58 and adding
// steps to a position stays far from 64-bit overflow.
constexpr std::uint32_t kMaxBufferBytes = 64u << 20;

} // namespace

float VolumeToGain(int volume)
{
    // The formula would still give 0.00001 at -10000, so silence needs its own case. Inside the
    // range, -2000 gives 0.1 and -600 about 0.5.
    if (volume <= kVolumeMin)
        return 0.0f;
    if (volume >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

bool IsPlayableFormat(const WaveFormat& f)
{
    if (f.formatTag != kWaveFormatPcm)
        return false;
    if (f.channels != 1 && f.channels != 2)
        return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 200000)
        return false;
    // The earlier checks leave 1, 2 or 4 as the only values that can match, so later divisions by
    // blockAlign never meet zero. avgBytesPerSec and extraSize are not looked at.
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// --- SoundBuffer ---

SoundBuffer::SoundBuffer(SoundMixer* mixer, const WaveFormat& format, std::shared_ptr<Data> data)
    : m_mixer(mixer), m_format(format), m_data(std::move(data))
{
    // Both values are kept outside the data lock, so range checks and Mix read them directly.
    // Truncate is the one place that changes them, and it refuses shared data, so a duplicate's
    // values cannot go stale.
    m_size = static_cast<std::uint32_t>(m_data->bytes.size());
    m_frames = m_size / m_format.blockAlign;
}

SoundBuffer::~SoundBuffer()
{
    // Waits for a Render in progress, and runs before any member is destroyed, so the mixing
    // thread never meets a half-destroyed voice.
    m_mixer->RemoveVoice(this);
}

// Volume, pan and frequency are carried over; the loop flag, end mark, played event and counters
// start afresh.
std::unique_ptr<SoundBuffer> SoundBuffer::Duplicate()
{
    std::unique_ptr<SoundBuffer> copy(new SoundBuffer(m_mixer, m_format, m_data));
    copy->m_volume = m_volume.load();
    copy->m_pan = m_pan.load();
    copy->m_frequency = m_frequency.load();
    // Comes last because the output's thread may call Mix on the copy from here on.
    m_mixer->AddVoice(copy.get());
    return copy;
}

int SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
                      std::uint32_t* n2)
{
    // On refusal the output pointers are left untouched. p1 and n1 must not be null; p2 and n2 may
    // be.
    if (m_locked || offset >= m_size || bytes == 0 || bytes > m_size)
        return 1;
    // With 1000 bytes, a lock of 300 at offset 900 gives a first region of 100 and a second of 200
    // from the buffer's start. Both lie one after the other in the staging copy.
    std::uint32_t first = std::min(bytes, m_size - offset);
    m_staging.resize(bytes);
    {
        std::lock_guard<std::mutex> hold(m_data->lock);
        // The staging copy starts with the current bytes, because Unlock writes back whole
        // regions, including parts the caller left alone.
        std::memcpy(m_staging.data(), m_data->bytes.data() + offset, first);
        if (bytes > first)
            std::memcpy(m_staging.data() + first, m_data->bytes.data(), bytes - first);
    }
    m_lockOffset = offset;
    m_locked = true;
    *p1 = m_staging.data();
    *n1 = first;
    if (p2)
        *p2 = bytes > first ? m_staging.data() + first : nullptr;
    if (n2)
        *n2 = bytes - first;
    return 0;
}

int SoundBuffer::Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2)
{
    if (!m_locked || p1 != m_staging.data())
        return 1;
    // The caller's counts may be smaller than what was locked, but never reach past it: for 300
    // bytes locked at 900 of 1000, an n1 of 300 is cut to 100.
    std::uint32_t first = std::min<std::uint32_t>(n1, m_size - m_lockOffset);
    first = std::min<std::uint32_t>(first, static_cast<std::uint32_t>(m_staging.size()));
    std::uint32_t second = 0;
    // p2 matches only when n1 covers the whole first region, since the second one starts right
    // behind it.
    if (p2 && p2 == m_staging.data() + first)
        second = std::min<std::uint32_t>(n2, static_cast<std::uint32_t>(m_staging.size()) - first);
    {
        std::lock_guard<std::mutex> hold(m_data->lock);
        std::memcpy(m_data->bytes.data() + m_lockOffset, m_staging.data(), first);
        if (second)
            std::memcpy(m_data->bytes.data(), m_staging.data() + first, second);
    }
    m_written.fetch_add(first + second, std::memory_order_release);
    m_locked = false;
    // Clearing keeps the vector's memory, so a writer that locks the same size again needs no new
    // allocation.
    m_staging.clear();
    return 0;
}

void SoundBuffer::Play(bool loop)
{
    // Stored before the playing flag, so a mixer that sees the buffer playing also sees this loop
    // choice. The position is not touched: playing resumes where it stood.
    m_looping.store(loop, std::memory_order_release);
    m_playing.store(true, std::memory_order_release);
}

void SoundBuffer::Stop()
{
    // Mix tests the flag only on entry, so a period already being mixed is finished and still
    // moves the position.
    m_playing.store(false, std::memory_order_release);
}

void SoundBuffer::GetCursors(std::uint32_t* play, std::uint32_t* write) const
{
    std::uint32_t frame = static_cast<std::uint32_t>(m_position.load(std::memory_order_acquire) >> 32);
    // A looping mix can leave the position at or past the end when its period finishes there; Mix
    // also takes such a position as 0.
    if (frame >= m_frames)
        frame = 0;
    std::uint32_t p = frame * m_format.blockAlign;
    if (play)
        *play = p;
    if (write) {
        // The mixer reads at most one output period ahead: the frames it steps over, the one
        // it starts in and the last one's neighbour.
        std::uint32_t lead = 0;
        if (IsPlaying()) {
            std::uint64_t rate = static_cast<std::uint64_t>(GetFrequency());
            std::uint64_t frames = rate * kAudioPeriodFrames / kAudioRate + 3;
            // Capped one block short of the whole buffer, so the write cursor cannot come round to
            // equal the play cursor while playing. With 1000 bytes, a play cursor of 900 and a
            // lead of 200 give a write cursor of 100. When stopped, both cursors are equal.
            lead = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(frames * m_format.blockAlign, m_size - m_format.blockAlign));
        }
        *write = (p + lead) % m_size;
    }
}

void SoundBuffer::SetPlayedEvent(Event* event, std::uint32_t bytes)
{
    // Render holds this lock throughout Mix, which is what makes the wait for a mix under way
    // work.
    std::lock_guard<std::mutex> hold(m_mixer->m_lock);
    m_playedEvent = event;
    m_playedStep = bytes;
    // Counting starts from now, so bytes played before the call do not bring the first event
    // forward.
    m_playedMark = m_played.load(std::memory_order_acquire);
}

void SoundBuffer::SetEndMark(std::uint32_t offset)
{
    // The offset is rounded down to a whole frame: 10 with 4-byte frames marks frame 2. A mark at
    // or beyond the buffer's end has no effect in Mix.
    m_endMark.store(offset == kNoEndMark ? UINT64_MAX : std::uint64_t(offset / m_format.blockAlign) << 32,
                    std::memory_order_release);
}

int SoundBuffer::SetPosition(std::uint32_t offset)
{
    // An offset equal to the size is accepted and becomes frame 0; one inside a frame goes back to
    // that frame's start.
    if (offset > m_size)
        return 1;
    std::uint32_t frame = offset / m_format.blockAlign;
    if (frame >= m_frames)
        frame = 0;
    m_position.store(std::uint64_t(frame) << 32, std::memory_order_release);
    return 0;
}

int SoundBuffer::Truncate(std::uint32_t size)
{
    // Mix reads m_size and m_frames without a lock, hence the refusal while playing. A duplicate
    // would keep its old size and read past the shortened bytes, hence the use count.
    if (IsPlaying() || m_locked || m_data.use_count() != 1 || size == 0 || size > m_size ||
        size % m_format.blockAlign != 0)
        return 1;
    {
        std::lock_guard<std::mutex> hold(m_data->lock);
        m_data->bytes.resize(size);
    }
    m_size = size;
    m_frames = size / m_format.blockAlign;
    m_position.store(0, std::memory_order_release);
    return 0;
}

int SoundBuffer::SetVolume(int volume)
{
    if (volume < kVolumeMin || volume > kVolumeMax)
        return 1;
    m_volume.store(volume, std::memory_order_relaxed);
    return 0;
}

int SoundBuffer::SetPan(int pan)
{
    if (pan < kPanLeft || pan > kPanRight)
        return 1;
    m_pan.store(pan, std::memory_order_relaxed);
    return 0;
}

int SoundBuffer::SetFrequency(int hz)
{
    // Zero passes as the marker for the format's own rate and is resolved in GetFrequency. The
    // lower limit also keeps Mix's step above zero, which it divides by.
    if (hz != 0 && (hz < kFrequencyMin || hz > kFrequencyMax))
        return 1;
    m_frequency.store(hz, std::memory_order_relaxed);
    return 0;
}

int SoundBuffer::GetFrequency() const
{
    int hz = m_frequency.load(std::memory_order_relaxed);
    return hz ? hz : static_cast<int>(m_format.samplesPerSec);
}

namespace {

// One channel's sample as a float in -1..1; p points at it.
template <int Bits>
inline float SampleAt(const std::uint8_t* p)
{
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    } else {
        // Built from single bytes, low byte first, so neither alignment nor the machine's byte
        // order matters. Bytes 00 80 become -32768, which gives -1.
        std::int16_t v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
        return v / 32768.0f;
    }
}

// Adds count frames read from pos on, every one of whose two neighbours (f and f + 1) lies in
// the buffer, so the loop has no bound or wrap check. The sums are those of the interpolation
// in every case: at the output's own rate from a whole frame the weight of the next frame is
// 0 and each output frame is its source frame, a straight loop the compiler vectorises.
template <int Bits, int Channels>
void MixRun(const std::uint8_t* bytes, std::uint64_t pos, std::uint64_t step, float leftGain, float rightGain,
            float* out, int count)
{
    constexpr int kBlock = Channels * Bits / 8;
    constexpr int kSample = Bits / 8;
    if (step == (std::uint64_t(1) << 32) && (pos & 0xFFFFFFFFu) == 0) {
        const std::uint8_t* p = bytes + std::size_t(pos >> 32) * kBlock;
        for (int i = 0; i < count; ++i) {
            float left = SampleAt<Bits>(p + std::size_t(i) * kBlock);
            float right = Channels == 2 ? SampleAt<Bits>(p + std::size_t(i) * kBlock + kSample) : left;
            out[2 * i] += left * leftGain;
            out[2 * i + 1] += right * rightGain;
        }
        return;
    }
    // The high half of pos picks the frame and the low half is the weight of the next one. A step
    // of 0x80000000 from 0 gives frame 0, then the midpoint of frames 0 and 1, then frame 1.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes + std::size_t(pos >> 32) * kBlock;
        float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float l0 = SampleAt<Bits>(p), l1 = SampleAt<Bits>(p + kBlock);
        float left = l0 + (l1 - l0) * t;
        float right = left;
        if constexpr (Channels == 2) {
            float r0 = SampleAt<Bits>(p + kSample), r1 = SampleAt<Bits>(p + kBlock + kSample);
            right = r0 + (r1 - r0) * t;
        }
        out[2 * i] += left * leftGain;
        out[2 * i + 1] += right * rightGain;
        pos += step;
    }
}

// Carries the position in and out of MixBlock. ended is set only when a buffer that does not loop
// runs out with output frames still to fill.
struct MixState {
    std::uint64_t pos;
    int mixed = 0;
    bool ended = false;
};

// Mixes up to count frames of one format from state.pos: runs between the wraps, and the
// buffer's last frame (whose next is the first when looping, else itself) on its own.
template <int Bits, int Channels>
void MixBlock(const std::uint8_t* bytes, std::uint32_t frames, bool loop, std::uint64_t step, float leftGain,
              float rightGain, float* out, int count, MixState* state)
{
    constexpr int kBlock = Channels * Bits / 8;
    constexpr int kSample = Bits / 8;
    const std::uint64_t end = std::uint64_t(frames) << 32;
    // Start of the last frame; below it, both frames needed for interpolation are in the buffer.
    // frames must be at least 1, which Mix checks.
    const std::uint64_t inner = std::uint64_t(frames - 1) << 32;
    std::uint64_t pos = state->pos;
    int i = 0;
    while (i < count) {
        if (pos >= end) {
            if (!loop) {
                state->ended = true;
                break;
            }
            // A step longer than the whole buffer can pass its end more than once.
            pos %= end;
        }
        if (pos < inner) {
            // Rounded up, to count the outputs that start before the last frame: from 0 to 9 in
            // steps of 2 there are 5, at 0, 2, 4, 6 and 8.
            std::uint64_t steps = (inner - pos + step - 1) / step;
            int run = static_cast<int>(std::min<std::uint64_t>(steps, std::uint64_t(count - i)));
            MixRun<Bits, Channels>(bytes, pos, step, leftGain, rightGain, out + 2 * i, run);
            pos += std::uint64_t(run) * step;
            i += run;
            continue;
        }
        const std::uint8_t* p = bytes + std::size_t(frames - 1) * kBlock;
        const std::uint8_t* q = loop ? bytes : p;
        float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float l0 = SampleAt<Bits>(p), l1 = SampleAt<Bits>(q);
        float left = l0 + (l1 - l0) * t;
        float right = left;
        if constexpr (Channels == 2) {
            float r0 = SampleAt<Bits>(p + kSample), r1 = SampleAt<Bits>(q + kSample);
            right = r0 + (r1 - r0) * t;
        }
        out[2 * i] += left * leftGain;
        out[2 * i + 1] += right * rightGain;
        pos += step;
        ++i;
    }
    state->pos = pos;
    state->mixed = i;
}

} // namespace

void SoundBuffer::Mix(float* out, int frames, int outRate)
{
    if (!IsPlaying() || m_frames == 0)
        return;
    const bool loop = IsLooping();
    // Source frames per output frame in 32.32: a buffer at half the output's rate moves on by
    // 0x80000000.
    const std::uint64_t step = (std::uint64_t(GetFrequency()) << 32) / std::uint64_t(outRate);
    const std::uint64_t end = std::uint64_t(m_frames) << 32;
    const std::uint64_t start = m_position.load(std::memory_order_acquire);
    const int volume = GetVolume();
    const int pan = GetPan();
    // The power function runs only when a control has changed. m_gainVolume starts at 1, a volume
    // SetVolume refuses, so the first mix always computes the gains. A pan of 600 leaves the right
    // side alone and halves the left, roughly.
    if (volume != m_gainVolume || pan != m_gainPan) {
        const float gain = VolumeToGain(volume);
        // A pan attenuates the other side by its amount.
        m_leftGain = gain * (pan > 0 ? VolumeToGain(-pan) : 1.0f);
        m_rightGain = gain * (pan < 0 ? VolumeToGain(pan) : 1.0f);
        m_gainVolume = volume;
        m_gainPan = pan;
    }

    MixState state{start < end ? start : 0};
    // A marked end cuts the period short at the last frame before it (none at all when the
    // cursor stands on it).
    int count = frames;
    bool atMark = false;
    const std::uint64_t mark = m_endMark.load(std::memory_order_acquire);
    if (mark < end) {
        const std::uint64_t from = state.pos;
        std::uint64_t distance = 0;
        // A mark behind the cursor is reached by way of the wrap: in 10 frames, from frame 8 to a
        // mark at 2 is 2 + 10 - 8 = 4.
        if ((from >> 32) != (mark >> 32))
            distance = mark > from ? mark - from : mark + end - from;
        // Rounded up to count the outputs that start before the mark: a distance of 4 in steps of
        // 1.5 allows 3, at 0, 1.5 and 3.
        const std::uint64_t allowed = (distance + step - 1) / step;
        if (allowed < std::uint64_t(frames)) {
            count = static_cast<int>(allowed);
            atMark = true;
        }
    }
    {
        // Taken while Render holds the voice-list lock, so code that holds a data lock must not
        // then ask for the voice-list lock, or the two threads could deadlock.
        std::lock_guard<std::mutex> hold(m_data->lock);
        const std::uint8_t* bytes = m_data->bytes.data();
        // Picks the sample layout once per period, so the inner loops are compiled for fixed
        // sizes: 2 stands for 16 bits and 1 for stereo.
        const int kind = (m_format.bitsPerSample == 16 ? 2 : 0) + (m_format.channels == 2 ? 1 : 0);
        switch (kind) {
        case 0:
            MixBlock<8, 1>(bytes, m_frames, loop, step, m_leftGain, m_rightGain, out, count, &state);
            break;
        case 1:
            MixBlock<8, 2>(bytes, m_frames, loop, step, m_leftGain, m_rightGain, out, count, &state);
            break;
        case 2:
            MixBlock<16, 1>(bytes, m_frames, loop, step, m_leftGain, m_rightGain, out, count, &state);
            break;
        default:
            MixBlock<16, 2>(bytes, m_frames, loop, step, m_leftGain, m_rightGain, out, count, &state);
            break;
        }
    }
    const std::uint64_t pos = state.pos;
    // The second test catches a play whose last output frame just used up the buffer, where
    // MixBlock had no reason to look again.
    const bool ended = state.ended || (!loop && pos >= end);
    const bool stopped = ended || atMark;
    const std::uint64_t advanced = std::uint64_t(state.mixed) * step;
    // Whole source frames passed, counted from the steps so that wraps are included. A start
    // fraction of 0.5 and an advance of 1.5 make 2.
    std::uint64_t crossed = ((start & 0xFFFFFFFFu) + advanced) >> 32;
    const std::uint64_t played = m_played.fetch_add(crossed * m_format.blockAlign, std::memory_order_release) +
                                 crossed * m_format.blockAlign;
    if (m_playedEvent && (stopped || played - m_playedMark >= m_playedStep)) {
        m_playedMark = played;
        m_playedEvent->Set();
    }
    // A position set meanwhile by another thread wins over the mixer's.
    std::uint64_t expected = start;
    // The playing flag is cleared only if the position was still the one read at the start, so a
    // SetPosition to another place during the last period keeps the buffer playing from there.
    if (ended) {
        if (m_position.compare_exchange_strong(expected, 0))
            m_playing.store(false, std::memory_order_release);
    } else if (atMark) {
        if (m_position.compare_exchange_strong(expected, mark))
            m_playing.store(false, std::memory_order_release);
    } else {
        m_position.compare_exchange_strong(expected, pos);
    }
}

// --- SoundMixer ---

std::unique_ptr<SoundBuffer> SoundMixer::CreateBuffer(const WaveFormat& format, std::uint32_t size)
{
    // The format test must come first, because the last test divides by blockAlign.
    if (!IsPlayableFormat(format) || size == 0 || size > kMaxBufferBytes || size % format.blockAlign != 0)
        return nullptr;
    auto data = std::make_shared<SoundBuffer::Data>();
    // The midpoint of unsigned 8-bit samples is 0x80; zero bytes would be full negative swing.
    std::uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
    data->bytes.assign(size, silence);
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(this, format, std::move(data)));
    AddVoice(buffer.get());
    return buffer;
}

void SoundMixer::AddVoice(MixerVoice* voice)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // There is no check for duplicates: a voice added twice is mixed twice, and RemoveVoice takes
    // out both entries.
    m_voices.push_back(voice);
}

void SoundMixer::RemoveVoice(MixerVoice* voice)
{
    // Must not be reached from a voice's Mix, since Render already holds this lock and it is not
    // recursive.
    std::lock_guard<std::mutex> hold(m_lock);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

int SoundMixer::VoiceCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_voices.size());
}

void SoundMixer::Render(float* out, int frames)
{
    // Voices add to what is there, so the output has to start from zero, which is also what is
    // heard with no voice playing.
    std::fill(out, out + std::size_t(frames) * kAudioChannels, 0.0f);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (MixerVoice* voice : m_voices)
            voice->Mix(out, frames, kAudioRate);
    }
    // Clipping waits until all voices are summed: two at 0.7 make 1.4, which becomes 1. Clipping
    // in between would change the result when a later voice has the opposite sign.
    for (std::size_t i = 0; i < std::size_t(frames) * kAudioChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// --- SoundDevice ---

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice()
{
    // Closed before the members go, because the output was opened on m_mixer.
    if (m_output)
        m_output->Close();
}

int SoundDevice::Open()
{
    if (m_open)
        return 0;
    m_output = CreateAudioOutput();
    if (!m_output || m_output->Open(&m_mixer) != 0) {
        // Dropping the failed output leaves the device as it was before the call, so Open can be
        // tried again.
        m_output.reset();
        return 1;
    }
    m_open = true;
    return 0;
}

} // namespace platform
