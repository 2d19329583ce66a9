// The streamed wave sound and its worker, through the manual backend. The test renders in
// small steps and lets the worker catch up between them, so the output is exact.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "engine/core/sjis_text.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/wave_buffer.h"
#include "engine/sound/wave_stream_sound.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace {

using namespace orvascoEngine;
using vdr_test::BuildWave;
using vdr_test::RampFrames;

using vdr_test::AwaitObserved;

class WaveStreamSoundTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        device = std::make_unique<CDirectSound>();
        output = std::make_unique<CWaveOutputDirectSound>(device.get());
    }
    void TearDown() override
    {
        output.reset();
        device.reset();
        ManualAudio::TearDown();
    }

    // The ring of a started sound once its first fill is in and it plays; null when the
    // sound stopped.
    static platform::SoundBuffer* StartedRing(CWaveStreamSound& sound)
    {
        platform::SoundBuffer* ring = nullptr;
        AwaitObserved("the worker's first fill of the ring", [&] {
            ref_ptr<IWaveBuffer> buffer = sound.GetBuffer();
            auto* real = dynamic_cast<CWaveBufferDS*>(buffer.get());
            if (real && real->GetBuffer() && real->GetBuffer()->IsPlaying())
                ring = real->GetBuffer();
            return ring || !sound.IsPlay();
        });
        return ring;
    }

    // Waits until the sound's ring plays and its worker has written at least `ahead` bytes
    // of the stream past the play cursor, or the sound stopped.
    // The buffer counts every unlocked byte: the pre-fill's whole region even when the stream
    // had less (streamBytes, from where play started); only what the stream gave is progress.
    // A track that does not loop has no more than streamBytes to give: near its end the wait
    // is for all of them and a byte of the drain's silence, which the worker writes only
    // after it has marked the end of the last refill.
    void CatchUp(CWaveStreamSound& sound, std::uint64_t ahead)
    {
        if (!StartedRing(sound))
            return;
        AwaitObserved(
            "the worker's refill ahead of the play cursor",
            [&] {
                ref_ptr<IWaveBuffer> buffer = sound.GetBuffer();
                auto* real = dynamic_cast<CWaveBufferDS*>(buffer.get());
                if (!real || !real->GetBuffer() || !sound.IsPlay())
                    return true;
                platform::SoundBuffer* b = real->GetBuffer();
                const std::uint64_t preFill = CWaveStreamSound::PreFillSize(b->Size() / 3);
                const std::uint64_t written = b->WrittenBytes() - preFill + std::min(preFill, streamBytes);
                std::uint64_t wanted = b->PlayedBytes() + ahead;
                if (streamBytes != UINT64_MAX && !sound.IsLoopPlay())
                    wanted = std::min(wanted, streamBytes + 1);
                return written >= wanted;
            },
            std::chrono::milliseconds(2));
    }

    // Renders `frames` in steps of 0.1 s, waiting for the worker before each.
    std::vector<float> RenderStreamed(CWaveStreamSound& sound, int frames, std::uint64_t ahead)
    {
        std::vector<float> all;
        while (frames > 0) {
            CatchUp(sound, ahead);
            int n = std::min(frames, 4800);
            std::vector<float> part = Render(n);
            all.insert(all.end(), part.begin(), part.end());
            frames -= n;
        }
        return all;
    }

    // Renders in small steps until the sound has stopped after its end, at most a second of
    // them whenever the worker comes: what was heard meanwhile.
    static std::vector<float> RenderTillStopped(CWaveStreamSound& sound)
    {
        std::vector<float> tail;
        AwaitObserved(
            "the sound to stop after its end",
            [&] {
                if (!sound.IsPlay())
                    return true;
                if (tail.size() < std::size_t(48000) * 2) {
                    std::vector<float> part = Render(480);
                    tail.insert(tail.end(), part.begin(), part.end());
                }
                return false;
            },
            std::chrono::milliseconds(10));
        return tail;
    }

    // The bytes the stream holds from where the sound starts playing (see CatchUp).
    std::uint64_t streamBytes = UINT64_MAX;
    std::unique_ptr<CDirectSound> device;
    std::unique_ptr<CWaveOutputDirectSound> output;
};

TEST_F(WaveStreamSoundTest, LoopingClipRepeatsExactly)
{
    // Shorter than the pre-fill: 1.3 s, not a whole number of refills; 0.1 s, under one step of
    // the rendering, so every step needs the worker's refill.
    for (const int milliseconds : {1300, 100}) {
        SCOPED_TRACE(milliseconds);
        const int clipFrames = 48 * milliseconds;
        std::vector<std::uint8_t> clip = RampFrames(clipFrames);
        WriteFixture("loop.wav", BuildWave(clip));
        streamBytes = clip.size();
        CWaveStreamSound sound(output.get());
        ASSERT_EQ(sound.Open("loop.wav"), 0);
        EXPECT_EQ(sound.GetLength(), milliseconds);
        sound.SetLoopPlay(true);
        ASSERT_EQ(sound.Play(), 0);
        std::vector<float> out = RenderStreamed(sound, std::max(clipFrames * 10, 48000 * 3), 192000 * 3 / 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], vdr_test::Float16(clip, i % (2 * clipFrames))) << "sample " << i;
        EXPECT_TRUE(sound.IsPlay());
        // The position wraps at the length.
        EXPECT_LT(sound.GetCurrentPos(), milliseconds);
        sound.Stop();
        EXPECT_FALSE(sound.IsPlay());
    }
}

TEST_F(WaveStreamSoundTest, ShortClipPlaysOnceAndStops)
{
    const int clipFrames = 48000; // 1 s, under the 2.625 s pre-fill
    std::vector<std::uint8_t> clip = RampFrames(clipFrames);
    WriteFixture("once.wav", BuildWave(clip));
    streamBytes = clip.size();
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("once.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    std::vector<float> out = RenderStreamed(sound, clipFrames, 0);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(clip, i)) << i;
    // Past the end only silence comes, and the buffer stops: the mixer holds at the end the
    // worker marked (AMarkedEndStaysSilentWhileTheWorkerIsHeld mixes past the ring with the
    // worker held). At most a second is mixed past the end, well inside the ring's silent
    // part: a worker that comes later than that finds the end played and stops the ring itself.
    for (float v : RenderTillStopped(sound))
        ASSERT_EQ(v, 0.0f);
}

// A ring whose calls of one kind made by the worker (the thread that made the ring) are held,
// once the worker has unlocked the ring a number of times, until the gate opens: a worker kept
// from running by a busy machine, or a device call that stalls. The test waits for the hold on
// the ring itself, never through the sound (whose lock an older worker kept across its device
// calls), and the hold gives up after ten seconds, so no test can hang on it.
class HeldRing : public CSecondaryWaveBuffer {
public:
    enum class Call { Cursor, Lock };
    HeldRing(CDirectSound* device, Call kind, int afterUnlocks, const std::atomic<bool>* open)
        : CSecondaryWaveBuffer(device), m_call(kind), m_afterUnlocks(afterUnlocks), m_open(open)
    {
    }
    int Create(const WaveFormat& format, std::uint32_t size, bool clear, const CSoundSettings* settings) override
    {
        int r = CSecondaryWaveBuffer::Create(format, size, clear, settings);
        made = true;
        return r;
    }
    int GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override
    {
        Hold(Call::Cursor);
        return CSecondaryWaveBuffer::GetCurrentPosition(play, write);
    }
    int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
             std::uint32_t* n2) override
    {
        Hold(Call::Lock);
        return CSecondaryWaveBuffer::Lock(offset, bytes, p1, n1, p2, n2);
    }
    int Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2) override
    {
        int r = CSecondaryWaveBuffer::Unlock(p1, n1, p2, n2);
        if (std::this_thread::get_id() == m_worker)
            ++m_unlocks;
        return r;
    }
    // Set once the device buffer is made (GetBuffer may be read from then on), and once a
    // call is held.
    std::atomic<bool> made{false};
    std::atomic<bool> held{false};

private:
    void Hold(Call call)
    {
        if (call != m_call || std::this_thread::get_id() != m_worker || m_unlocks < m_afterUnlocks)
            return;
        held = true;
        // The gate opens however the test ends (GateOpener).
        AwaitObserved("the test to let the worker's held call go", [&] { return m_open->load(); });
    }

    Call m_call;
    int m_afterUnlocks;
    const std::atomic<bool>* m_open;
    std::thread::id m_worker = std::this_thread::get_id();
    std::atomic<int> m_unlocks{0};
};

// Its rings hold the worker's calls of one kind; the gate is the output's, so it outlives them.
class HeldRingOutput : public CWaveOutputDirectSound {
public:
    HeldRingOutput(CDirectSound* device, HeldRing::Call kind, int afterUnlocks)
        : CWaveOutputDirectSound(device), m_device(device), m_call(kind), m_afterUnlocks(afterUnlocks)
    {
    }
    ref_ptr<IWaveBuffer> CreateSecondaryBuffer() override
    {
        auto* ring = new HeldRing(m_device, m_call, m_afterUnlocks, &open);
        m_last = ring;
        return ref_ptr<IWaveBuffer>(ring, true);
    }
    // The last ring made once its device buffer is made and a test is met.
    HeldRing* WaitFor(const std::string& what, const std::function<bool(HeldRing&)>& met)
    {
        HeldRing* ring = nullptr;
        AwaitObserved(what, [&] {
            ring = m_last;
            return ring && ring->made && met(*ring);
        });
        return ring;
    }
    HeldRing* WaitHeld()
    {
        return WaitFor("the worker's call held at the gate", [](HeldRing& ring) { return ring.held.load(); });
    }
    HeldRing* WaitPlaying()
    {
        return WaitFor("the ring playing",
                       [](HeldRing& ring) { return ring.GetBuffer() && ring.GetBuffer()->IsPlaying(); });
    }
    std::atomic<bool> open{false};

private:
    CDirectSound* m_device;
    HeldRing::Call m_call;
    int m_afterUnlocks;
    std::atomic<HeldRing*> m_last{nullptr};
};

// Opens a gate when the scope ends, however the test leaves it: declared after the sound, so
// the sound's close never waits for a held worker.
struct GateOpener {
    std::atomic<bool>& open;
    ~GateOpener() { open = true; }
};

// The end the worker marks is kept by the mixer itself: held back after marking it, the
// worker cannot stop the ring in time, and the ring mixed on past its whole length must not
// come round to the clip's bytes again.
TEST_F(WaveStreamSoundTest, AMarkedEndStaysSilentWhileTheWorkerIsHeld)
{
    const int clipFrames = 48000; // 1 s: the pre-fill holds it whole
    std::vector<std::uint8_t> clip = RampFrames(clipFrames);
    WriteFixture("once.wav", BuildWave(clip));
    // Held at its first look at the cursor after the pre-fill and the silence behind the end.
    HeldRingOutput gated(device.get(), HeldRing::Call::Cursor, 2);
    CWaveStreamSound sound(&gated);
    GateOpener opener{gated.open};
    ASSERT_EQ(sound.Open("once.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    HeldRing* ring = gated.WaitHeld();
    ASSERT_NE(ring, nullptr) << "the worker never reached the clip's end";
    platform::SoundBuffer* mixed = ring->GetBuffer();
    ASSERT_TRUE(mixed->IsPlaying());
    // Four seconds: past the three-second ring and a second into its start.
    std::vector<float> out = Render(48000 * 4);
    for (std::size_t i = 0; i < std::size_t(clipFrames) * 2; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(clip, i)) << i;
    std::size_t heard = 0, first = 0;
    for (std::size_t i = std::size_t(clipFrames) * 2; i < out.size(); ++i)
        if (out[i] != 0.0f && heard++ == 0)
            first = i;
    EXPECT_EQ(heard, 0u) << "heard after the end from sample " << first << " (frame " << first / 2 << ")";
    EXPECT_FALSE(mixed->IsPlaying()) << "the ring still plays past its marked end";
    gated.open = true;
    AwaitObserved("the sound to stop once the worker goes on", [&] { return !sound.IsPlay(); });
    EXPECT_EQ(sound.GetCurrentPos(), 0);
}

// A worker held back until the ring has played past the end of a short clip finds the end
// behind the cursor: the ring stops there, never coming round to the clip's bytes again.
TEST_F(WaveStreamSoundTest, AWorkerLateForTheEndStopsWithoutReplayingTheClip)
{
    const int clipFrames = 48000; // 1 s: the pre-fill holds it whole
    std::vector<std::uint8_t> clip = RampFrames(clipFrames);
    WriteFixture("late.wav", BuildWave(clip));
    // Held at its first look at the cursors after the pre-fill.
    HeldRingOutput gated(device.get(), HeldRing::Call::Cursor, 1);
    CWaveStreamSound sound(&gated);
    GateOpener opener{gated.open};
    ASSERT_EQ(sound.Open("late.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    ASSERT_NE(gated.WaitHeld(), nullptr) << "the worker never looked at the cursors";
    // The clip and half a second after it while the worker is held.
    std::vector<float> out = Render(48000 * 3 / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < std::size_t(clipFrames) * 2 ? vdr_test::Float16(clip, i) : 0.0f) << i;
    gated.open = true;
    AwaitObserved("the track to stop at its end (it plays on otherwise)", [&] { return !sound.IsPlay(); });
    // Two seconds more: a ring still going would come round to the clip after one and a half.
    std::vector<float> tail = Render(48000 * 2);
    std::size_t heard = 0;
    for (float v : tail)
        heard += v != 0.0f;
    EXPECT_EQ(heard, 0u) << "samples heard after the end";
}

// The game thread's queries of a playing track answer while a device call of the worker
// stalls: the worker makes its device calls outside the sound's lock, at each place where it
// makes one while it plays.
TEST_F(WaveStreamSoundTest, QueriesAnswerWhileTheWorkersDeviceCallStalls)
{
    struct Case {
        const char* where;
        HeldRing::Call call;
        int clipMs;
        // Frames mixed before the hold, so that the refill has room.
        int mixed;
    };
    for (const Case c : {Case{"its look at the cursors", HeldRing::Call::Cursor, 6000, 0},
                         Case{"a refill's write", HeldRing::Call::Lock, 6000, 28800},
                         Case{"the silence after the end", HeldRing::Call::Lock, 1000, 0}}) {
        SCOPED_TRACE(c.where);
        WriteFixture("bgm.wav", BuildWave(RampFrames(48 * c.clipMs)));
        // Held after the pre-fill is in.
        HeldRingOutput gated(device.get(), c.call, 1);
        CWaveStreamSound sound(&gated);
        GateOpener opener{gated.open};
        ASSERT_EQ(sound.Open("bgm.wav"), 0);
        ASSERT_EQ(sound.Play(), 0);
        if (c.mixed > 0) {
            ASSERT_NE(gated.WaitPlaying(), nullptr);
            Render(c.mixed);
        }
        ASSERT_NE(gated.WaitHeld(), nullptr) << "the worker never made the call";
        // Asked on a thread of their own, so that a test of code that waits cannot hang.
        std::atomic<bool> answered{false};
        bool playing = false;
        int volumeSet = -1, position = -1;
        std::thread asker([&] {
            playing = sound.IsPlay();
            volumeSet = sound.SetVolume(-500);
            position = sound.GetCurrentPos();
            answered = true;
        });
        // Bounded: a query that waits for the held call would wait for good.
        const bool inTime = vdr_test::AwaitPatiently("the queries' answers", [&] { return answered.load(); });
        gated.open = true;
        asker.join();
        EXPECT_TRUE(inTime) << "IsPlay, SetVolume and GetCurrentPos waited for the worker's device call";
        if (!inTime)
            continue;
        EXPECT_TRUE(playing);
        EXPECT_EQ(volumeSet, 0);
        EXPECT_GE(position, 0);
        EXPECT_EQ(sound.GetVolume(), -500);
    }
}

TEST_F(WaveStreamSoundTest, SetCurrentPosWhilePlaying)
{
    const int clipFrames = 48000 * 5;
    std::vector<std::uint8_t> clip = RampFrames(clipFrames);
    WriteFixture("long.wav", BuildWave(clip));
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("long.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    RenderStreamed(sound, 4800, 0);
    // Playing again from 3 s: the pre-fill finds 2 s of the stream.
    streamBytes = clip.size() - 3 * 192000;
    ASSERT_EQ(sound.SetCurrentPos(3000), 0);
    EXPECT_TRUE(sound.IsPlay());
    EXPECT_EQ(sound.GetCurrentPos(), 3000);
    std::vector<float> out = RenderStreamed(sound, 9600, 0);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(clip, 2 * 144000 + i)) << i;
    CatchUp(sound, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sound.GetCurrentPos(), 3200);
}

// A seek at or past the end cannot move the stream: the track plays on from its start, and
// the position reported is that one, not the seek wrapped at the length.
TEST_F(WaveStreamSoundTest, SeekPastTheEndReportsWhatPlays)
{
    const int clipFrames = 48000 * 2;
    std::vector<std::uint8_t> clip = RampFrames(clipFrames);
    WriteFixture("two.wav", BuildWave(clip));
    struct Case {
        int seek;
        int reported;
    };
    for (Case c : {Case{5000, 0}, Case{2000, 0}, Case{4500, 0}, Case{1500, 1500}}) {
        CWaveStreamSound sound(output.get());
        ASSERT_EQ(sound.Open("two.wav"), 0);
        ASSERT_EQ(sound.Play(), 0);
        RenderStreamed(sound, 4800, 0);
        EXPECT_EQ(sound.SetCurrentPos(c.seek), 0) << c.seek;
        EXPECT_EQ(sound.GetCurrentPos(), c.reported) << c.seek;
        std::vector<float> out = RenderStreamed(sound, 480, 0);
        const std::size_t from = std::size_t(c.reported) * 48 * 2;
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], vdr_test::Float16(clip, from + i)) << c.seek << " sample " << i;
        // Stopped, the next Play starts where the seek left the stream.
        sound.Stop();
        EXPECT_EQ(sound.SetCurrentPos(c.seek), 0) << c.seek;
        EXPECT_EQ(sound.GetCurrentPos(), c.reported) << c.seek;
    }
}

TEST_F(WaveStreamSoundTest, PauseNestsAndCloseJoinsTheWorker)
{
    WriteFixture("bgm.wav", BuildWave(RampFrames(48000 * 4)));
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    // Not playing yet: a pause does nothing and answers 0, and holds back no later play.
    EXPECT_EQ(sound.Pause(), 0);
    EXPECT_EQ(sound.Replay(), 0);
    sound.SetLoopPlay(true);
    ASSERT_EQ(sound.Play(), 0);
    RenderStreamed(sound, 4800, 0);
    sound.Pause();
    sound.Pause();
    sound.Stop(); // paused: nothing
    EXPECT_FALSE(sound.IsPlay());
    sound.Replay();
    EXPECT_FALSE(sound.IsPlay());
    sound.Replay();
    EXPECT_TRUE(sound.IsPlay());
    sound.Pause();
    EXPECT_TRUE(sound.IsInPlay()) << "a paused track keeps its play";
    sound.Close();
    EXPECT_FALSE(sound.IsInPlay()) << "the close left the worker in the play";
    EXPECT_EQ(sound.GetFileName(), "");
    EXPECT_FALSE(sound.IsPlay());
}

// 16-bit stereo frames that carry their own index: the left sample holds its low 16 bits, the
// right its high bits.
std::vector<std::uint8_t> IndexFrames(int frames)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        vdr_test::PutLe16(&out, static_cast<std::uint16_t>(i & 0xFFFF));
        vdr_test::PutLe16(&out, static_cast<std::uint16_t>(i >> 16));
    }
    return out;
}

// The index that rendered frame carries (the mixer gives each 16-bit sample as v / 32768).
int HeardIndex(const std::vector<float>& out, std::size_t frame)
{
    auto word = [](float f) { return static_cast<int>(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f * 32768.0f)))); };
    return word(out[2 * frame]) | word(out[2 * frame + 1]) << 16;
}

// A paused track that is played starts again from its first frame, as any sound's Play does;
// replayed, it goes on from the frame where it paused. Its position says the same.
TEST_F(WaveStreamSoundTest, PlayAfterAPauseStartsOverAndReplayResumes)
{
    WriteFixture("bgm.wav", BuildWave(IndexFrames(48000 * 5)));
    struct Case {
        const char* name;
        bool replay;
        int firstFrame;
    };
    for (const Case c : {Case{"Play", false, 0}, Case{"Replay", true, 96000}}) {
        SCOPED_TRACE(c.name);
        CWaveStreamSound sound(output.get());
        ASSERT_EQ(sound.Open("bgm.wav"), 0);
        sound.SetLoopPlay(true);
        ASSERT_EQ(sound.Play(), 0);
        // 2.000 s heard, then the pause.
        std::vector<float> before = RenderStreamed(sound, 96000, 0);
        ASSERT_EQ(HeardIndex(before, 95999), 95999);
        ASSERT_EQ(sound.Pause(), 0);
        EXPECT_EQ(sound.GetCurrentPos(), 2000);
        ASSERT_EQ(c.replay ? sound.Replay() : sound.Play(), 0);
        EXPECT_TRUE(sound.IsPlay());
        std::vector<float> out = RenderStreamed(sound, 4800, 0);
        EXPECT_EQ(HeardIndex(out, 0), c.firstFrame);
        for (std::size_t i = 0; i < 4800; ++i)
            ASSERT_EQ(HeardIndex(out, i), c.firstFrame + static_cast<int>(i)) << "frame " << i;
        EXPECT_EQ(sound.GetCurrentPos(), c.firstFrame / 48 + 100);
        sound.Stop();
    }
}

// A track longer than two laps of the ring is heard to its last frame. Without the loop its end
// is found after the play cursor has gone round the ring twice, and the silence and the stop
// follow; with it the first frame follows the last, and the track goes on.
TEST_F(WaveStreamSoundTest, ATrackLongerThanTheRingPlaysToItsLastFrame)
{
    const int clipFrames = 48000 * 7;
    WriteFixture("long.wav", BuildWave(IndexFrames(clipFrames)));
    streamBytes = std::uint64_t(clipFrames) * 4;
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        CWaveStreamSound sound(output.get());
        ASSERT_EQ(sound.Open("long.wav"), 0);
        sound.SetLoopPlay(loop);
        ASSERT_EQ(sound.Play(), 0);
        // A second of the next lap too when it loops.
        const int frames = clipFrames + (loop ? 48000 : 0);
        std::vector<float> out = RenderStreamed(sound, frames, 192000);
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(HeardIndex(out, std::size_t(i)), i % clipFrames) << "frame " << i;
        if (loop) {
            EXPECT_TRUE(sound.IsPlay());
            EXPECT_EQ(sound.GetCurrentPos(), 1000);
            continue;
        }
        // Only silence past the end, however late the worker comes to stop the ring (a second of
        // it mixed at most).
        const std::vector<float> tail = RenderTillStopped(sound);
        for (std::size_t i = 0; i < tail.size(); ++i)
            ASSERT_EQ(tail[i], 0.0f) << "sample " << i << " after the end";
    }
}

// The ring a started sound plays, once its device buffer is in place; null after ten seconds.
platform::SoundBuffer* DeviceRing(CWaveStreamSound& sound)
{
    platform::SoundBuffer* ring = nullptr;
    AwaitObserved("the ring's device buffer", [&] {
        ref_ptr<IWaveBuffer> buffer = sound.GetBuffer();
        auto* real = dynamic_cast<CWaveBufferDS*>(buffer.get());
        ring = real ? real->GetBuffer() : nullptr;
        return ring != nullptr;
    });
    return ring;
}

// A worker held back while the ring plays on (a busy machine) lets the ring be played empty.
// What follows the last written byte is silence, however long the worker stays away, never
// the bytes of the ring's last lap again; once the worker is back the track goes on from the
// frame where the written bytes ended, nothing of it skipped.
TEST_F(WaveStreamSoundTest, ARingPlayedEmptyIsSilentAndGoesOnWhereItsBytesEnded)
{
    WriteFixture("bgm.wav", BuildWave(IndexFrames(48000 * 8)));
    // Held at its first look at the cursors after the pre-fill.
    HeldRingOutput gated(device.get(), HeldRing::Call::Cursor, 1);
    CWaveStreamSound sound(&gated);
    GateOpener opener{gated.open};
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    ASSERT_NE(gated.WaitHeld(), nullptr) << "the worker never looked at the cursors";
    // The pre-fill: 2.625 s of the 48 kHz stereo 16-bit stream.
    const int preFillFrames = 126000;
    ASSERT_EQ(CWaveStreamSound::PreFillSize(192000), 4u * preFillFrames);
    // Four seconds with the worker held: the pre-fill, and on past the three-second ring.
    std::vector<float> out = Render(48000 * 4);
    for (int i = 0; i < preFillFrames; ++i)
        ASSERT_EQ(HeardIndex(out, std::size_t(i)), i) << "frame " << i;
    std::size_t heard = 0, first = 0;
    for (std::size_t i = std::size_t(preFillFrames) * 2; i < out.size(); ++i)
        if (out[i] != 0.0f && heard++ == 0)
            first = i / 2;
    EXPECT_EQ(heard, 0u) << "heard after the written bytes from frame " << first << ": index "
                         << (heard ? HeardIndex(out, first) : -1);
    EXPECT_TRUE(sound.IsPlay()) << "a track whose worker is late still plays";
    gated.open = true;
    // A second, in steps that each wait for the worker to have written a second ahead.
    for (int step = 0; step < 10; ++step) {
        std::vector<float> after = RenderStreamed(sound, 4800, 192000);
        for (std::size_t i = 0; i < 4800; ++i)
            ASSERT_EQ(HeardIndex(after, i), preFillFrames + 4800 * step + static_cast<int>(i)) << "frame " << i;
    }
}

// A ring the worker has filled up to its play cursor is full, not played empty: refilled
// while paused (the stopped ring's write cursor falls back to the play cursor, which reads as
// a whole lap of progress), it plays all that it holds, in order, when replayed.
TEST_F(WaveStreamSoundTest, ARingFilledUpToItsCursorPlaysWhole)
{
    WriteFixture("bgm.wav", BuildWave(IndexFrames(48000 * 8)));
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    std::vector<float> before = RenderStreamed(sound, 24000, 0);
    ASSERT_EQ(HeardIndex(before, 23999), 23999);
    platform::SoundBuffer* ring = DeviceRing(sound);
    ASSERT_NE(ring, nullptr);
    const std::uint64_t preFill = CWaveStreamSound::PreFillSize(192000);
    // The refill of the half second played, made while the ring plays, then the pause.
    AwaitObserved("the worker's refill", [&] { return ring->WrittenBytes() > preFill; });
    ASSERT_EQ(sound.Pause(), 0);
    // The worker wakes at least every half second and fills the ring to its cursor, but for
    // the frame it keeps free at most.
    AwaitObserved("the paused ring filled to its cursor",
                  [&] { return ring->WrittenBytes() + 4 >= ring->PlayedBytes() + ring->Size(); });
    ASSERT_EQ(sound.Replay(), 0);
    // Every frame the ring holds, at once: no refill is waited for.
    const int held = static_cast<int>(ring->Size() / 4) - 1;
    std::vector<float> out = Render(held);
    for (int i = 0; i < held; ++i)
        ASSERT_EQ(HeardIndex(out, std::size_t(i)), 24000 + i) << "frame " << i;
    sound.Stop();
}

// The kernel's ids of this process's threads.
std::set<std::string> ThreadIds()
{
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// The kernel's ids of the threads that carry the streamed sounds.
std::set<std::string> StreamWorkerIds()
{
    std::set<std::string> ids;
    for (const std::string& id : ThreadIds()) {
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "sound stream")
            ids.insert(id);
    }
    return ids;
}

// How often a thread of this process went to sleep by itself.
long VoluntarySwitches(const std::string& id)
{
    std::ifstream status("/proc/self/task/" + id + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// While the ring holds more than the next refill needs, the worker sleeps: it wakes when the
// mixer has played a part of the ring, not on a clock (a 20 ms poll woke it 50 times a second
// for the whole track).
TEST_F(WaveStreamSoundTest, TheWorkerSleepsWhileNothingNeedsRefilling)
{
    const std::vector<std::uint8_t> clip = RampFrames(48000 * 6);
    WriteFixture("bgm.wav", BuildWave(clip));
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    sound.SetLoopPlay(true);
    const std::set<std::string> before = ThreadIds();
    ASSERT_EQ(sound.Play(), 0);
    for (const std::string& id : ThreadIds())
        EXPECT_TRUE(before.count(id)) << "the start made a thread";
    // The worker, made with the output, names itself once it first runs: on a busy core that
    // may come after the start. Its first fill shows that it ran.
    ASSERT_NE(StartedRing(sound), nullptr);
    const std::set<std::string> workers = StreamWorkerIds();
    ASSERT_EQ(workers.size(), 1u) << "the output's worker";
    const std::string worker = *workers.begin();
    RenderStreamed(sound, 4800, 0);
    // The position counts what has played though the worker has not woken since.
    EXPECT_EQ(sound.GetCurrentPos(), 100);
    const long from = VoluntarySwitches(worker);
    ASSERT_GE(from, 0);
    // Its one clock is the latest wake, every half second; the sleep may last longer than
    // asked on a busy machine, so the wakes allowed follow the time it really took.
    const auto sleepStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sleepStart);
    const long woke = VoluntarySwitches(worker) - from;
    EXPECT_LE(woke, 3 + slept.count() / 500) << "the worker woke " << woke << " times in " << slept.count()
                                              << " ms with nothing to refill";
    // Played on, it refills as before: four seconds, more than the ring holds, so each step
    // waits until the worker has written the step it renders.
    std::vector<float> out = RenderStreamed(sound, 48000 * 4, 4800 * 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(clip, (4800 * 2 + i) % (48000 * 6 * 2))) << i;
}

// Two tracks at once (a track still playing while the next starts) share the one worker: both
// rings are refilled in time and each plays its own file exactly; stopping one leaves the
// other playing. Each step renders once the worker has written a second past the play cursor,
// as a ring played in real time keeps it: rendered at once up to the last written byte, a
// worker given no time meanwhile (one core) would find its ring played to the end.
TEST_F(WaveStreamSoundTest, TwoTracksPlayAtOnceOnTheOneWorker)
{
    const std::vector<std::uint8_t> first = RampFrames(48000 * 5);
    const std::vector<std::uint8_t> second = RampFrames(48000 * 5, 12345);
    WriteFixture("first.wav", BuildWave(first));
    WriteFixture("second.wav", BuildWave(second));
    CWaveStreamSound a(output.get());
    CWaveStreamSound b(output.get());
    ASSERT_EQ(a.Open("first.wav"), 0);
    ASSERT_EQ(b.Open("second.wav"), 0);
    a.SetLoopPlay(true);
    b.SetLoopPlay(true);
    const std::set<std::string> before = ThreadIds();
    ASSERT_EQ(a.Play(), 0);
    ASSERT_EQ(b.Play(), 0);
    ASSERT_NE(StartedRing(a), nullptr);
    ASSERT_NE(StartedRing(b), nullptr);
    EXPECT_EQ(ThreadIds(), before) << "a start made a thread";
    EXPECT_EQ(StreamWorkerIds().size(), 1u);
    // Six seconds: past both rings' first fill and round the five-second files.
    std::size_t at = 0;
    constexpr std::uint64_t kSecondAhead = 48000 * 4;
    for (int step = 0; step < 60; ++step) {
        CatchUp(a, kSecondAhead);
        CatchUp(b, kSecondAhead);
        const std::vector<float> out = Render(4800);
        for (std::size_t i = 0; i < out.size(); ++i, ++at) {
            const std::size_t k = at % (48000 * 5 * 2);
            ASSERT_FLOAT_EQ(out[i], vdr_test::Float16(first, k) + vdr_test::Float16(second, k)) << at;
        }
    }
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_FALSE(a.IsPlay());
    EXPECT_TRUE(b.IsPlay());
    for (int step = 0; step < 10; ++step) {
        CatchUp(b, kSecondAhead);
        const std::vector<float> out = Render(4800);
        for (std::size_t i = 0; i < out.size(); ++i, ++at)
            ASSERT_EQ(out[i], vdr_test::Float16(second, at % (48000 * 5 * 2))) << at;
    }
}

// A stream that counts the reads and seeks (each restarts the decoder) made on the thread that
// made it, and can hold reads made on any other thread until opened (ten seconds at most). It
// also counts the calls of that thread made while another thread's read is under way: the
// decoder is not to be used by two threads at once.
class WatchedStream : public IPcmStream {
public:
    struct Counts {
        std::atomic<int> callerReads{0};
        std::atomic<int> otherReads{0};
        std::atomic<int> callsBesideARead{0};
        std::atomic<int> readsUnderWay{0};
        std::atomic<bool> open{true};
    };
    WatchedStream(ref_ptr<IPcmStream> inner, std::thread::id caller, Counts* counts)
        : m_inner(std::move(inner)), m_caller(caller), m_counts(counts)
    {
    }
    int Open(const char* fileName) override { return m_inner->Open(fileName); }
    int Close() override { return m_inner->Close(); }
    int GetLength() override { return m_inner->GetLength(); }
    int SetCurrentPos(int milliseconds) override
    {
        if (OnCaller())
            ++m_counts->callerReads;
        return m_inner->SetCurrentPos(milliseconds);
    }
    int GetCurrentPos() override
    {
        OnCaller();
        return m_inner->GetCurrentPos();
    }
    int Read(void* destination, int bytes) override
    {
        if (OnCaller()) {
            ++m_counts->callerReads;
            return m_inner->Read(destination, bytes);
        }
        ++m_counts->otherReads;
        ++m_counts->readsUnderWay;
        // The gate opens however the test ends (GateOpener).
        AwaitObserved("the test to let the worker's read go", [&] { return m_counts->open.load(); });
        int r = m_inner->Read(destination, bytes);
        --m_counts->readsUnderWay;
        return r;
    }
    const WaveFormat* GetFormat() override { return m_inner->GetFormat(); }

private:
    bool OnCaller()
    {
        if (std::this_thread::get_id() != m_caller)
            return false;
        if (m_counts->readsUnderWay > 0)
            ++m_counts->callsBesideARead;
        return true;
    }

    ref_ptr<IPcmStream> m_inner;
    std::thread::id m_caller;
    Counts* m_counts;
};

class WatchedStreamFactory : public CPcmStreamFactory, public WatchedStream::Counts {
public:
    ref_ptr<IPcmStream> CreateStream(const std::string& fileName) override
    {
        return ref_ptr<IPcmStream>(new WatchedStream(CPcmStreamFactory::CreateStream(fileName), m_caller, this), true);
    }

private:
    std::thread::id m_caller = std::this_thread::get_id();
};

// The calling thread only asks: opening, starting, stopping and playing a track again decode
// and seek nothing on it and make no thread (the output's worker serves every start); what
// plays is still the file from its start each time.
TEST_F(WaveStreamSoundTest, StartsAndStopsDoNoDecoderWorkOnTheCallerAndReuseOneWorker)
{
    auto factory = make_ref<WatchedStreamFactory>();
    output->GetSettings()->SetStreamFactory(factory);
    const std::vector<std::uint8_t> clip = RampFrames(48000 * 4);
    WriteFixture("bgm.wav", BuildWave(clip));
    CWaveStreamSound sound(output.get());
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    sound.SetLoopPlay(true);
    const std::set<std::string> before = ThreadIds();
    std::set<std::string> made;
    for (int start = 0; start < 3; ++start) {
        ASSERT_EQ(sound.Play(), 0) << start;
        EXPECT_TRUE(sound.IsPlay()) << start;
        for (const std::string& id : ThreadIds())
            if (!before.count(id))
                made.insert(id);
        std::vector<float> out = RenderStreamed(sound, 9600, 0);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], vdr_test::Float16(clip, i)) << "start " << start << " sample " << i;
        EXPECT_EQ(sound.GetCurrentPos(), 200) << start;
        EXPECT_EQ(sound.Stop(), 0) << start;
        EXPECT_FALSE(sound.IsPlay()) << start;
    }
    EXPECT_EQ(factory->callerReads.load(), 0) << "the calling thread read or seeked the stream";
    EXPECT_GT(factory->otherReads.load(), 0);
    EXPECT_EQ(made.size(), 0u) << "threads made for 3 starts";
}

// Calls that come while the worker decodes the first fill: each waits for the worker or goes
// through it, never using the stream beside it. A pause holds the ring stopped and the track
// plays from its start once replayed; a seek, paused or not, makes the track play from the new
// place; a stop or a close leaves it silent.
TEST_F(WaveStreamSoundTest, CallsDuringTheFirstFillLeaveTheStreamToTheWorker)
{
    const std::vector<std::uint8_t> clip = RampFrames(48000 * 8);
    WriteFixture("bgm.wav", BuildWave(clip));
    enum class Then { Pause, PauseAndSeek, Seek, Stop, Close };
    struct Case {
        const char* name;
        Then then;
        // Where the track plays from once (re)played; -1 when it stays silent.
        int playsFromMs;
    };
    for (const Case c : {Case{"pause", Then::Pause, 0}, Case{"pause and seek", Then::PauseAndSeek, 2000},
                         Case{"seek", Then::Seek, 3000}, Case{"stop", Then::Stop, -1},
                         Case{"close", Then::Close, -1}}) {
        SCOPED_TRACE(c.name);
        auto factory = make_ref<WatchedStreamFactory>();
        factory->open = false;
        output->GetSettings()->SetStreamFactory(factory);
        CWaveStreamSound sound(output.get());
        GateOpener atExit{factory->open};
        ASSERT_EQ(sound.Open("bgm.wav"), 0);
        ASSERT_EQ(sound.Play(), 0);
        AwaitObserved("the worker's first read", [&] { return factory->otherReads > 0; });
        // The worker's read is held until a thread of its own lets it go: a call that waits
        // for the worker returns then.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            factory->open = true;
        });
        switch (c.then) {
        case Then::Pause:
            EXPECT_EQ(sound.Pause(), 0);
            break;
        case Then::PauseAndSeek:
            EXPECT_EQ(sound.Pause(), 0);
            EXPECT_EQ(sound.SetCurrentPos(c.playsFromMs), 0);
            EXPECT_EQ(sound.GetCurrentPos(), c.playsFromMs);
            break;
        case Then::Seek:
            EXPECT_EQ(sound.SetCurrentPos(c.playsFromMs), 0);
            EXPECT_TRUE(sound.IsPlay());
            break;
        case Then::Stop:
            EXPECT_EQ(sound.Stop(), 0);
            break;
        case Then::Close:
            EXPECT_EQ(sound.Close(), 0);
            EXPECT_EQ(sound.GetFileName(), "");
            break;
        }
        opener.join();
        EXPECT_EQ(factory->callsBesideARead.load(), 0) << "the stream was used beside the worker's read";
        const bool paused = c.then == Then::Pause || c.then == Then::PauseAndSeek;
        if (paused) {
            EXPECT_FALSE(sound.IsPlay());
            // The fill goes in and the ring stays stopped.
            AwaitObserved("the first fill in the paused ring", [&] {
                auto* real = dynamic_cast<CWaveBufferDS*>(sound.GetBuffer().get());
                return real && real->GetBuffer();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(sound.IsPlay());
            for (float v : Render(4800))
                ASSERT_EQ(v, 0.0f);
            EXPECT_EQ(sound.Replay(), 0);
        }
        if (c.playsFromMs < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(sound.IsPlay());
            for (float v : Render(4800))
                ASSERT_EQ(v, 0.0f);
            continue;
        }
        EXPECT_TRUE(sound.IsPlay());
        std::vector<float> out = RenderStreamed(sound, 4800, 0);
        const std::size_t from = std::size_t(c.playsFromMs) * 48 * 2;
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], vdr_test::Float16(clip, from + i)) << i;
        EXPECT_EQ(sound.GetCurrentPos(), c.playsFromMs + 100);
    }
}

// Outputs whose rings cannot be made.
class RinglessOutput : public CWaveOutputDirectSound {
public:
    using CWaveOutputDirectSound::CWaveOutputDirectSound;
    ref_ptr<IWaveBuffer> CreateSecondaryBuffer() override { return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true); }
};

// A ring the worker cannot make: the start is answered (the worker finds the failure), the
// log gets the line a start always gave, and the sound stops.
TEST_F(WaveStreamSoundTest, ARingThatCannotBeMadeIsLoggedAndTheSoundStops)
{
    WriteFixture("bgm.wav", BuildWave(RampFrames(48000)));
    RinglessOutput ringless(device.get());
    CWaveStreamSound sound(&ringless);
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    orvascoEngine::test::CScopedLogCapture log;
    EXPECT_EQ(sound.Play(), 0);
    AwaitObserved("the failed start to stop the sound", [&] { return !sound.IsPlay(); });
    const std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), SJIS("CWaveStreamSound::InitBuffer サウンドバッファの作成に失敗！")),
              texts.end());
    EXPECT_EQ(sound.GetCurrentPos(), 0);
}

// A ring that counts the worker's looks at its cursors and refuses every lock after the
// first `locksAllowed` (the pre-fill's is the first).
class WatchedRing : public CSecondaryWaveBuffer {
public:
    WatchedRing(CDirectSound* device, int locksAllowed) : CSecondaryWaveBuffer(device), m_locksAllowed(locksAllowed) {}
    int GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override
    {
        const int r = CSecondaryWaveBuffer::GetCurrentPosition(play, write);
        if (std::this_thread::get_id() == m_worker)
            ++cursorLooks;
        return r;
    }
    int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
             std::uint32_t* n2) override
    {
        // Only the worker locks the ring: the first lock names its thread.
        if (locks++ == 0)
            m_worker = std::this_thread::get_id();
        if (locks > m_locksAllowed)
            return 1;
        return CSecondaryWaveBuffer::Lock(offset, bytes, p1, n1, p2, n2);
    }
    std::atomic<int> cursorLooks{0};
    std::atomic<int> locks{0};

private:
    const int m_locksAllowed;
    std::atomic<std::thread::id> m_worker{};
};

class WatchedRingOutput : public CWaveOutputDirectSound {
public:
    WatchedRingOutput(CDirectSound* device, int locksAllowed)
        : CWaveOutputDirectSound(device), m_device(device), m_locksAllowed(locksAllowed)
    {
    }
    // Made on the worker; the output keeps the ring too, so the test may look at it after the
    // sound has let it go.
    ref_ptr<IWaveBuffer> CreateSecondaryBuffer() override
    {
        auto* ring = new WatchedRing(m_device, m_locksAllowed);
        m_kept = ref_ptr<IWaveBuffer>(ring, true);
        last = ring;
        return m_kept;
    }
    std::atomic<WatchedRing*> last{nullptr};

private:
    CDirectSound* m_device;
    const int m_locksAllowed;
    ref_ptr<IWaveBuffer> m_kept;
};

// A refill waits until half a second has played since the last one: a worker that looks after
// 0.4 s leaves the ring as it is, and the first refill, taken later, is at least half a second.
TEST_F(WaveStreamSoundTest, ARefillWaitsForHalfASecondToHavePlayed)
{
    WriteFixture("bgm.wav", BuildWave(IndexFrames(48000 * 8)));
    WatchedRingOutput watched(device.get(), 1000);
    CWaveStreamSound sound(&watched);
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    ASSERT_EQ(sound.Play(), 0);
    platform::SoundBuffer* ring = DeviceRing(sound);
    ASSERT_NE(ring, nullptr);
    StartedRing(sound);
    const std::uint64_t preFill = CWaveStreamSound::PreFillSize(192000);
    // 0.4 s: with the mixer's lead (1027 frames) the write cursor has gone 0.421 s.
    Render(19200);
    // Two looks of the worker after it: one of them is the refill's, which decides.
    const int looks = watched.last.load()->cursorLooks;
    AwaitObserved("the worker's look at the cursors", [&] { return watched.last.load()->cursorLooks >= looks + 2; });
    Render(9600);
    AwaitObserved("the first refill", [&] { return ring->WrittenBytes() > preFill; });
    EXPECT_GE(ring->WrittenBytes() - preFill, 96000u) << "a refill before half a second had played";
    sound.Stop();
}

// A ring whose lock is refused once its pre-fill is in: the refill's lock, or the lock that
// silences what follows the end of a track. The worker logs the step and the sound stops.
TEST_F(WaveStreamSoundTest, ALockRefusedAfterThePreFillIsLoggedAndTheSoundStops)
{
    struct Case {
        const char* name;
        int seconds;
        std::string line;
    };
    const Case cases[] = {
        // Longer than the pre-fill: the first lock after it is a refill's.
        {"refill", 8, SJIS("CWaveStreamSound::GetNextSoundData GetBuffer()->Lock()に失敗！")},
        // Shorter: the pre-fill holds it all, and the next lock silences the rest of the ring.
        {"drain", 1, SJIS("CWaveStreamSound::ThreadProc GetBuffer()->Lock()に失敗！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFixture("bgm.wav", BuildWave(IndexFrames(48000 * c.seconds)));
        WatchedRingOutput watched(device.get(), 1);
        CWaveStreamSound sound(&watched);
        ASSERT_EQ(sound.Open("bgm.wav"), 0);
        orvascoEngine::test::CScopedLogCapture log;
        ASSERT_EQ(sound.Play(), 0);
        // The short track's drain comes without any play; the long track's refill after half a
        // second (a worker held till the ring has played out still refills it).
        int rendered = 0;
        AwaitObserved("the refused lock", [&] {
            WatchedRing* ring = watched.last;
            if (ring && ring->locks >= 2)
                return true;
            if (c.seconds > 1 && rendered < 48000 * 3) {
                Render(4800);
                rendered += 4800;
            }
            return false;
        });
        // Never more than a second mixed while the worker takes it in.
        AwaitObserved("the sound to stop", [&] {
            if (!sound.IsPlay())
                return true;
            if (rendered < 48000 * 4) {
                Render(480);
                rendered += 480;
            }
            return false;
        });
        const std::vector<std::string> texts = log.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), c.line), 1) << "the log line of the refused lock";
        EXPECT_EQ(sound.GetCurrentPos(), 0);
    }
}

TEST_F(WaveStreamSoundTest, UndecodableFileOpensSilent)
{
    WriteFixture("bad.wav", std::vector<std::uint8_t>(64, 7));
    CWaveStreamSound sound(output.get());
    EXPECT_EQ(sound.Open("bad.wav"), 0);
    EXPECT_EQ(sound.Play(), 1);
    EXPECT_EQ(sound.GetCurrentPos(), -1);
    EXPECT_EQ(sound.GetLength(), -1);
}

TEST_F(WaveStreamSoundTest, DestroyingAPausedSoundEndsItsWorker)
{
    WriteFixture("bgm.wav", BuildWave(RampFrames(48000 * 4)));
    auto sound = std::make_unique<CWaveStreamSound>(output.get());
    ASSERT_EQ(sound->Open("bgm.wav"), 0);
    ASSERT_EQ(sound->Play(), 0);
    sound->Pause();
    sound.reset();
    EXPECT_EQ(device->GetDevice().Mixer().VoiceCount(), 0);
}

} // namespace
