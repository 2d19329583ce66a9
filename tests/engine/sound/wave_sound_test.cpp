// RIFF WAVE streams, the stream factory, static and switchable wave sounds and the sound
// factory, played through the manual backend.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "engine/files/key_value_store.h"
#include "engine/runtime/object_creater.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/midi_output.h"
#include "engine/sound/sound_object_factory.h"
#include "engine/sound/wave_static_sound.h"
#include "engine/sound/wave_stream.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/sound/sound_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VDR_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VDR_SANITIZER_HEAP 1
#endif
#ifdef VDR_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

#ifdef VDR_SANITIZER_HEAP
// The most the heap grew above where it stood when PeakHeap::Start was called: every
// allocation and free in the process passes the allocator's hooks.
class PeakHeap {
public:
    static void Start()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
        s_now = 0;
        s_peak = 0;
        s_on = true;
    }
    static std::int64_t Stop()
    {
        s_on = false;
        return s_peak;
    }

private:
    static void OnMalloc(const volatile void*, std::size_t size)
    {
        if (s_on && (s_now += static_cast<std::int64_t>(size)) > s_peak)
            s_peak = s_now.load();
    }
    static void OnFree(const volatile void* p)
    {
        if (s_on)
            s_now -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
    }
    static inline std::atomic<bool> s_on{false};
    static inline std::atomic<std::int64_t> s_now{0};
    static inline std::atomic<std::int64_t> s_peak{0};
};
#endif

// Bytes the heap holds now, as the allocator counts them.
std::int64_t HeapInUse()
{
#ifdef VDR_SANITIZER_HEAP
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

using namespace orvascoEngine;
using vdr_test::BuildWave;
using vdr_test::RampFrames;
using vdr_test::WaveLayout;

class WaveStreamTest : public vdr_test::ManualAudio {};

TEST_F(WaveStreamTest, ParsesWhatTheFileHolds)
{
    std::vector<std::uint8_t> frames = RampFrames(480);
    struct Case {
        const char* name;
        WaveLayout layout;
        bool opens;
        int initResult;
        int lengthMs;
    };
    WaveLayout listAfterData;
    listAfterData.trailingList = true;
    WaveLayout fmt18;
    fmt18.fmtSize = 18;
    WaveLayout truncated;
    truncated.extraDeclared = 100000;
    WaveLayout adpcm;
    adpcm.formatTag = 2;
    WaveLayout mono8;
    mono8.channels = 1;
    mono8.bits = 8;
    WaveLayout bits24;
    bits24.bits = 24;
    // WAVE_FORMAT_EXTENSIBLE: read as the plain format its sub-format names, when the samples
    // fill their containers.
    WaveLayout extensible{.subFormat = 1};
    WaveLayout extensibleMono8{.channels = 1, .bits = 8, .subFormat = 1};
    WaveLayout extensibleShortSamples{.subFormat = 1, .validBits = 12};
    WaveLayout extensibleAdpcm{.subFormat = 2};
    WaveLayout extensibleForeign{.subFormat = 1, .foreignGuid = true};
    WaveLayout extensibleBits24{.bits = 24, .subFormat = 1};
    const Case cases[] = {
        {"UPPER.WAV", {}, true, 0, 10},
        {"list.wav", listAfterData, true, 0, 10},
        {"fmt18.wav", fmt18, true, 0, 10},
        {"cut.wav", truncated, true, 0, 10}, // the size is clamped to the file
        {"adpcm.wav", adpcm, false, 4, -1},
        {"mono8.wav", mono8, true, 0, 40},
        {"bits24.wav", bits24, false, 4, -1},
        {"ext.wav", extensible, true, 0, 10},
        {"ext_mono8.wav", extensibleMono8, true, 0, 40},
        {"ext_12in16.wav", extensibleShortSamples, false, 4, -1},
        {"ext_adpcm.wav", extensibleAdpcm, false, 4, -1},
        {"ext_foreign.wav", extensibleForeign, false, 4, -1},
        {"ext_bits24.wav", extensibleBits24, false, 4, -1},
    };
    for (const Case& c : cases) {
        WriteFixture(c.name, BuildWave(frames, c.layout));
        CWaveStream stream;
        EXPECT_EQ(stream.Open(c.name) == 0, c.opens) << c.name;
        EXPECT_EQ(stream.GetInitializeResult(), c.initResult) << c.name;
        EXPECT_EQ(stream.GetLength(), c.lengthMs) << c.name;
        if (!c.opens)
            continue;
        // Only the data bytes come out, whatever follows them.
        std::vector<std::uint8_t> got(frames.size() + 100);
        int n = stream.Read(got.data(), static_cast<int>(got.size()));
        ASSERT_EQ(n, static_cast<int>(frames.size())) << c.name;
        got.resize(n);
        EXPECT_EQ(got, frames) << c.name;
        EXPECT_EQ(stream.Read(got.data(), 4), 0) << c.name;
    }
}

TEST_F(WaveStreamTest, SeeksInMilliseconds)
{
    std::vector<std::uint8_t> frames = RampFrames(4800); // 100 ms
    WriteFixture("a.wav", BuildWave(frames));
    CWaveStream stream;
    ASSERT_EQ(stream.Open("a.wav"), 0);
    EXPECT_EQ(stream.SetCurrentPos(100), 2);
    EXPECT_EQ(stream.SetCurrentPos(50), 0);
    EXPECT_EQ(stream.GetCurrentPos(), 50);
    std::uint8_t four[4];
    ASSERT_EQ(stream.Read(four, 4), 4);
    EXPECT_EQ(std::vector<std::uint8_t>(four, four + 4), std::vector<std::uint8_t>(frames.begin() + 9600, frames.begin() + 9604));
    CWaveStream closed;
    EXPECT_EQ(closed.SetCurrentPos(0), 1);
    EXPECT_EQ(closed.GetFormat(), nullptr);
}

// A long track on disk is read piece by piece: an open stream holds a small file buffer, not
// the file. An archive member is read whole (the archive is not a file of its own) and
// delivers the same bytes.
TEST_F(WaveStreamTest, DiskFilesAreReadPieceByPiece)
{
    std::vector<std::uint8_t> frames = RampFrames(1 << 19); // 2 MiB, about 11 s
    std::vector<std::uint8_t> image = BuildWave(frames, WaveLayout{.trailingList = true});
    WriteFixture("long.wav", image);
    vdr_test::WriteFileBytes(root / "bgm.dat", vdr_test::BuildArchive(2, {{"packed.wav", image, false}}));
    // Scrambled content is undone only by a whole read.
    std::vector<std::uint8_t> scrambled = {'O', 'P', 'K', '1'};
    for (std::uint8_t b : image)
        scrambled.push_back(ScrambleByte(b));
    WriteFixture("scrambled.wav", scrambled);
    for (const char* name : {"long.wav", "bgm/packed.wav", "scrambled.wav"}) {
        const bool fromDisk = std::string(name) == "long.wav";
        const std::int64_t before = HeapInUse();
        CWaveStream stream;
        ASSERT_EQ(stream.Open(name), 0) << name;
        const std::int64_t held = HeapInUse() - before;
        if (fromDisk)
            EXPECT_LT(held, 256 * 1024) << "an open stream holds " << held << " bytes";
        else
            EXPECT_GE(held, static_cast<std::int64_t>(image.size())) << name;
        EXPECT_EQ(stream.GetLength(), 10922) << name;
        // Read in odd pieces, then from a seek: the data bytes exactly, and nothing after.
        std::vector<std::uint8_t> got(frames.size() + 64);
        std::size_t at = 0;
        for (int n; (n = stream.Read(got.data() + at, 100003)) > 0;)
            at += static_cast<std::size_t>(n);
        ASSERT_EQ(at, frames.size()) << name;
        got.resize(at);
        EXPECT_TRUE(got == frames) << name;
        ASSERT_EQ(stream.SetCurrentPos(10000), 0) << name;
        std::uint8_t four[4];
        ASSERT_EQ(stream.Read(four, 4), 4) << name;
        const std::size_t seek = 10000u * 192u;
        EXPECT_EQ(std::vector<std::uint8_t>(four, four + 4),
                  std::vector<std::uint8_t>(frames.begin() + seek, frames.begin() + seek + 4))
            << name;
        ASSERT_EQ(stream.SetCurrentPos(0), 0) << name;
        ASSERT_EQ(stream.Read(four, 4), 4) << name;
        EXPECT_EQ(std::vector<std::uint8_t>(four, four + 4), std::vector<std::uint8_t>(frames.begin(), frames.begin() + 4))
            << name;
    }
}

TEST_F(WaveStreamTest, FactoryFallsBackToSilence)
{
    WriteFixture("X.WAV", BuildWave(RampFrames(48)));
    std::vector<std::uint8_t> junk(300, 0x55);
    WriteFixture("music.ogg", junk);
    CPcmStreamFactory factory;
    EXPECT_NE(factory.CreateStream("X.WAV")->GetFormat(), nullptr);
    EXPECT_EQ(factory.CreateStream("missing.wav")->GetFormat(), nullptr);
    // A class name no plug-in registered gives nothing either.
    factory.GetClassTable().Set("ogg", "CVorbisStream");
    EXPECT_EQ(factory.CreateStream("music.ogg")->GetFormat(), nullptr);
}

class WaveSoundTest : public vdr_test::ManualAudio {
protected:
    CSoundObjectFactory factory;
};

TEST_F(WaveSoundTest, StaticSoundPlaysItsFileOnce)
{
    std::vector<std::uint8_t> frames = RampFrames(1000);
    WriteFixture("se.wav", BuildWave(frames));
    ref_ptr<ISoundObject> sound = factory.CreateSound("se.wav");
    ASSERT_EQ(sound->GetType(), kSoundWaveSwitchable);
    EXPECT_EQ(sound->GetLength(), 20);
    ASSERT_EQ(sound->Play(), 0);
    EXPECT_TRUE(sound->IsPlay());
    std::vector<float> out = Render(1200);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(frames, i)) << i;
    EXPECT_EQ(out[2000], 0.0f);
    EXPECT_FALSE(sound->IsPlay());
}

TEST_F(WaveSoundTest, PauseNestsAndStopRewinds)
{
    WriteFixture("se.wav", BuildWave(RampFrames(48000)));
    ref_ptr<ISoundObject> sound = factory.CreateSound("se.wav");
    sound->SetLoopPlay(true);
    ASSERT_EQ(sound->Play(), 0);
    Render(4800);
    EXPECT_EQ(sound->GetCurrentPos(), 100);
    sound->Pause();
    sound->Pause();
    EXPECT_FALSE(sound->IsPlay());
    sound->Stop(); // paused: nothing happens
    sound->Replay();
    EXPECT_FALSE(sound->IsPlay());
    sound->Replay();
    EXPECT_TRUE(sound->IsPlay());
    EXPECT_EQ(sound->GetCurrentPos(), 100);
    EXPECT_EQ(sound->Replay(), 0); // never paused
    sound->SetVolume(-600);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlay());
    EXPECT_EQ(sound->GetCurrentPos(), 0);
    EXPECT_EQ(sound->GetVolume(), -600); // the switchable sound keeps it over Stop
}

// A plug-in stream that reads what it is handed whole, as the Ogg plug-in does, and keeps it.
class CReadingStream : public IPcmStream {
public:
    int Open(const char* fileName) override
    {
        s_content.clear();
        std::FILE* f = std::fopen(fileName, "rb");
        if (!f)
            return 1;
        for (int c; (c = std::fgetc(f)) != EOF;)
            s_content += static_cast<char>(c);
        std::fclose(f);
        ++s_opened;
        return 1; // no frames: the factory goes on to its fallbacks
    }
    int Close() override { return 0; }
    int GetLength() override { return 0; }
    int SetCurrentPos(int ms) override
    {
        s_seeks.push_back(ms);
        return 0;
    }
    int GetCurrentPos() override { return 0; }
    int Read(void*, int) override { return 0; }  // no frames
    const WaveFormat* GetFormat() override { return nullptr; }

    static inline std::string s_content;
    static inline int s_opened = 0;
    static inline std::vector<int> s_seeks;
};

// A plug-in opens what it is handed by itself: it is handed the file the game opened (or a
// copy of an archive member), never a name the game could not read, such as a link out of the
// game's folder, which the plug-in would follow.
TEST_F(WaveSoundTest, APlugInIsHandedOnlyWhatTheGameRead)
{
    CObjectCreater::GetInstance()->Register("CReadingStream", new CObjectFactory<CReadingStream>());
    factory.GetSettings()->GetStreamFactory()->GetClassTable().Set("rec", "CReadingStream");
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "_outside.rec");
    vdr_test::WriteFileBytes(outside, {'s', 'e', 'c', 'r', 'e', 't'});
    std::filesystem::create_symlink(outside, root / "away.rec");
    WriteFixture("here.rec", {'o', 'u', 'r', 's'});
    vdr_test::WriteFileBytes(root / "bgm.dat", vdr_test::BuildArchive(1, {{"packed.rec", {'p', 'a', 'c', 'k'}, false}}));
    struct Case {
        const char* name;
        int opened;
        const char* content;
    } cases[] = {{"away.rec", 0, ""}, {"missing.rec", 0, ""}, {"here.rec", 1, "ours"}, {"bgm/packed.rec", 1, "pack"}};
    for (const Case& c : cases) {
        CReadingStream::s_opened = 0;
        CReadingStream::s_content.clear();
        factory.GetSettings()->GetStreamFactory()->CreateStream(c.name);
        EXPECT_EQ(CReadingStream::s_opened, c.opened) << c.name;
        EXPECT_EQ(CReadingStream::s_content, c.content) << c.name;
    }
    std::filesystem::remove(outside);
}

// A stream that claims 100 ms of 16-bit mono full scale and delivers half of it.
class CShortStream : public IPcmStream {
public:
    int Open(const char*) override
    {
        m_format.formatTag = 1;
        m_format.channels = 1;
        m_format.samplesPerSec = 48000;
        m_format.bitsPerSample = 16;
        m_format.blockAlign = 2;
        m_format.avgBytesPerSec = 96000;
        return 0;
    }
    int Close() override { return 0; }
    int GetLength() override { return 100; }
    int SetCurrentPos(int ms) override
    {
        seeks.push_back(ms);
        return 0;
    }
    int GetCurrentPos() override { return 0; }
    int Read(void* destination, int bytes) override
    {
        int n = std::min(bytes, 4800 - m_given);
        for (int i = 0; i + 1 < n; i += 2) {
            static_cast<std::uint8_t*>(destination)[i] = 0xFF;
            static_cast<std::uint8_t*>(destination)[i + 1] = 0x7F;
        }
        m_given += n;
        return n;
    }
    const WaveFormat* GetFormat() override { return &m_format; }

    std::vector<int> seeks;

private:
    WaveFormat m_format;
    int m_given = 0;
};

TEST_F(WaveSoundTest, ShortReadLeavesSilence)
{
    CObjectCreater::GetInstance()->Register("CShortStream", new CObjectFactory<CShortStream>());
    factory.GetSettings()->GetStreamFactory()->GetClassTable().Set("short", "CShortStream");
    // A plug-in is handed only a file the game can read; this one makes up its own frames.
    WriteFixture("any.SHORT", {0});
    ref_ptr<ISoundObject> sound = factory.CreateSound("any.SHORT");
    ASSERT_EQ(sound->GetLength(), 100);
    ASSERT_EQ(sound->Play(), 0);
    std::vector<float> out = Render(4800);
    EXPECT_NEAR(out[0], 32767 / 32768.0f, 1e-6);
    EXPECT_NEAR(out[2 * 2399], 32767 / 32768.0f, 1e-6);
    for (int i = 2 * 2400; i < 2 * 4800; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

// A static sound reads its file into its buffer once: loading it takes about the buffer's
// size, not a second copy besides it.
TEST_F(WaveSoundTest, StaticSoundReadsIntoItsBufferOnce)
{
#ifndef VDR_SANITIZER_HEAP
    GTEST_SKIP() << "counts the heap through the sanitizer's allocator hooks";
#else
    std::vector<std::uint8_t> frames = RampFrames(1 << 19); // 2 MiB
    WriteFixture("long.wav", BuildWave(frames));
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    CWaveStaticSound sound(&output);
    PeakHeap::Start();
    ASSERT_EQ(sound.Open("long.wav"), 0);
    const std::int64_t peak = PeakHeap::Stop();
    EXPECT_LT(peak, static_cast<std::int64_t>(frames.size()) + 512 * 1024) << "loading took " << peak << " bytes";
    EXPECT_EQ(sound.GetLength(), 10922);
    ASSERT_EQ(sound.Play(), 0);
    ASSERT_EQ(sound.SetCurrentPos(10922), 0);
    // The last fraction of a millisecond is kept: 32 frames from the end at 10922 ms.
    std::vector<float> out = Render(100);
    for (int i = 0; i < 2 * 32; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(frames, 2 * (10922 * 48) + i)) << i;
    EXPECT_EQ(out[2 * 32], 0.0f);
    EXPECT_FALSE(sound.IsPlay());
#endif
}

// A stream of 16-bit stereo at 48 kHz that claims a length and delivers as many bytes as
// asked, up to a count (all of it by default).
class CLongStream : public IPcmStream {
public:
    static inline int s_lengthMs = 0;
    static inline std::vector<int> s_seeks;
    static inline std::int64_t s_delivers = 0;
    static inline std::int64_t s_given = 0;
    int Open(const char*) override
    {
        m_format.formatTag = 1;
        m_format.channels = 2;
        m_format.samplesPerSec = 48000;
        m_format.bitsPerSample = 16;
        m_format.blockAlign = 4;
        m_format.avgBytesPerSec = 192000;
        return 0;
    }
    int Close() override { return 0; }
    int GetLength() override { return s_lengthMs; }
    int SetCurrentPos(int ms) override
    {
        s_seeks.push_back(ms);
        return 0;
    }
    int GetCurrentPos() override { return 0; }
    int Read(void* destination, int bytes) override
    {
        int n = static_cast<int>(std::min<std::int64_t>(bytes, s_delivers - s_given));
        std::memset(destination, 0x11, static_cast<std::size_t>(n));
        s_given += n;
        return n;
    }
    const WaveFormat* GetFormat() override { return &m_format; }

private:
    WaveFormat m_format;
};

// What a buffer cannot hold (64 MiB) is refused with a line in the log, never cut to fit.
TEST_F(WaveSoundTest, StaticSoundRefusesWhatItCannotHold)
{
    CObjectCreater::GetInstance()->Register("CLongStream", new CObjectFactory<CLongStream>());
    factory.GetSettings()->GetStreamFactory()->GetClassTable().Set("long", "CLongStream");
    WriteFixture("track.LONG", {0});
    const std::int64_t limit = 64 << 20;
    struct Case {
        const char* what;
        int lengthMs;
        std::int64_t delivers;
        bool loads;
    };
    const Case cases[] = {
        {"claims 400 s", 400000, 400000LL * 192, false},
        {"claims just under the limit and delivers more", 349525, limit + 4, false},
        {"claims and delivers just under the limit", 349525, 349525LL * 192, true},
    };
    for (const Case& c : cases) {
        CLongStream::s_lengthMs = c.lengthMs;
        CLongStream::s_delivers = c.delivers;
        CLongStream::s_given = 0;
        test::CScopedLogCapture log;
        ref_ptr<ISoundObject> sound = factory.CreateWaveSound(false);
        const int opened = sound->Open("track.LONG");
        EXPECT_EQ(opened == 0, c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(sound->GetLength(), c.lengthMs) << c.what;
            EXPECT_TRUE(log.Texts().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(sound->GetLength(), 0) << c.what;
        EXPECT_EQ(sound->GetFileName(), "") << c.what;
        EXPECT_EQ(log.Texts().size(), 1u) << c.what;
        EXPECT_NE(sound->Play(), 0) << c.what;
    }
}

TEST_F(WaveSoundTest, MissingOrEmptyFilesAreSilent)
{
    ref_ptr<ISoundObject> missing = factory.CreateSound("none.wav");
    // A wave file that cannot be read still opens: the sound plays nothing.
    EXPECT_EQ(missing->GetType(), kSoundWaveSwitchable);
    EXPECT_EQ(missing->Play(), 1);
    EXPECT_FALSE(missing->IsPlay());

    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    CWaveStaticSound empty(&output);
    EXPECT_EQ(empty.Open(""), 0);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCurrentPos(), -1);
    EXPECT_EQ(empty.GetVolume(), 0);
}

// An output whose buffers fail their Lock, or their Unlock, as a device's may; it counts what
// its buffers were asked.
class FailingLockOutput : public CWaveOutputDirectSound {
public:
    FailingLockOutput(CDirectSound* device, bool lockFails)
        : CWaveOutputDirectSound(device), m_device(device), m_lockFails(lockFails)
    {
    }
    ref_ptr<IWaveBuffer> CreateSecondaryBuffer() override
    {
        return ref_ptr<IWaveBuffer>(new Buffer(this), true);
    }
    int locks = 0;
    int unlocks = 0;

private:
    class Buffer : public CSecondaryWaveBuffer {
    public:
        explicit Buffer(FailingLockOutput* owner) : CSecondaryWaveBuffer(owner->m_device), m_owner(owner) {}
        int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
                 std::uint32_t* n2) override
        {
            ++m_owner->locks;
            return m_owner->m_lockFails ? 2 : CSecondaryWaveBuffer::Lock(offset, bytes, p1, n1, p2, n2);
        }
        int Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2) override
        {
            ++m_owner->unlocks;
            const int r = CSecondaryWaveBuffer::Unlock(p1, n1, p2, n2);
            return m_owner->m_lockFails ? r : 2;
        }

    private:
        FailingLockOutput* m_owner;
    };
    CDirectSound* m_device;
    bool m_lockFails;
};

// A load whose buffer cannot be locked or unlocked stops there, with the step's code and line.
TEST_F(WaveSoundTest, ALoadWhoseBufferFailsAnswersTheStepThatFailed)
{
    WriteFixture("se.wav", BuildWave(RampFrames(1000)));
    CDirectSound device;
    struct Case {
        bool lockFails;
        int code;
        std::string text;
        int unlocks;
    };
    for (const Case& c : {Case{true, 2, SJIS("CWaveStaticSound::Load GetBuffer()->Lock()に失敗！"), 0},
                          Case{false, 4, SJIS("CWaveStaticSound::Load GetBuffer()->Unlock()に失敗！"), 1}}) {
        FailingLockOutput output(&device, c.lockFails);
        CWaveStaticSound sound(&output);
        orvascoEngine::test::CScopedLogCapture log;
        EXPECT_EQ(sound.Open("se.wav"), c.code) << c.text;
        const std::vector<std::string> texts = log.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.text;
        EXPECT_EQ(output.locks, 1) << c.text;
        EXPECT_EQ(output.unlocks, c.unlocks) << c.text;
    }
}

TEST_F(WaveSoundTest, SwitchingToStreamKeepsFileLoopAndVolume)
{
    WriteFixture("bgm.wav", BuildWave(RampFrames(48000 * 4)));
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    CSwitchableWaveSound sound(&output);
    ASSERT_EQ(sound.Open("bgm.wav"), 0);
    sound.SetLoopPlay(true);
    sound.SetVolume(-300);
    ASSERT_EQ(sound.Play(), 0);
    sound.SetStreamMode(true);
    EXPECT_EQ(sound.GetInner()->GetType(), kSoundWaveStream);
    EXPECT_TRUE(sound.IsPlay());
    EXPECT_TRUE(sound.IsLoopPlay());
    EXPECT_EQ(sound.GetVolume(), -300);
    EXPECT_EQ(sound.GetFileName(), "bgm.wav");
    EXPECT_EQ(output.GetSoundList().size(), 0u);
    sound.SetStreamMode(true);
    sound.SetStreamMode(false);
    EXPECT_EQ(output.GetSoundList().size(), 1u);
    EXPECT_TRUE(sound.IsPlay());
}

// A new music sound is an empty switchable sound put into stream mode: nothing failed, so
// nothing is logged, and the streamed sound starts at full volume. Stopping an empty sound
// logs nothing either; a direct volume query of an empty static sound still reports.
TEST_F(WaveSoundTest, SwitchingOrStoppingAnEmptySoundLogsNothing)
{
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    {
        test::CScopedLogCapture log;
        CSwitchableWaveSound fresh(&output);
        fresh.SetStreamMode(true);
        EXPECT_EQ(fresh.GetInner()->GetType(), kSoundWaveStream);
        EXPECT_EQ(fresh.GetVolume(), 0);
        CSwitchableWaveSound unopened(&output);
        EXPECT_EQ(unopened.Stop(), 0);
        unopened.SetStreamMode(true);
        unopened.SetStreamMode(false);
        EXPECT_EQ(unopened.Stop(), 0);
        EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
    }
    test::CScopedLogCapture log;
    CWaveStaticSound empty(&output);
    EXPECT_EQ(empty.GetVolume(), 0);
    EXPECT_EQ(log.Texts().size(), 1u);
}

TEST_F(WaveSoundTest, FactoryChoosesByExtensionAndCountsDevices)
{
    WriteFixture("noext", BuildWave(RampFrames(48)));
    {
        ref_ptr<ISoundObject> wave = factory.CreateSound("noext");
        EXPECT_EQ(wave->GetType(), kSoundWaveSwitchable);
        EXPECT_EQ(factory.GetSoundList().size(), 1u);
        EXPECT_NE(factory.GetWaveOutput(), nullptr);
        EXPECT_NE(factory.GetDirectSound(), nullptr);
        // A MIDI file that cannot be read gives an unlisted silent sound.
        ref_ptr<ISoundObject> midi = factory.CreateSound("NONE.MID");
        EXPECT_EQ(midi->GetType(), kSoundSilent);
        EXPECT_EQ(factory.GetSoundList().size(), 1u);
        EXPECT_EQ(factory.CreateByKind(6)->GetType(), kSoundSilent);
        EXPECT_EQ(factory.CreateByKind(1)->GetType(), kSoundSilent);
    }
    // The last wave sound released the output and the device.
    EXPECT_EQ(factory.GetSoundList().size(), 0u);
    EXPECT_EQ(factory.GetWaveOutput(), nullptr);
    EXPECT_EQ(factory.GetDirectSound(), nullptr);

    if (!IsDirectMusicUsable())
        GTEST_SKIP() << "no General MIDI SoundFont";
    ref_ptr<ISoundObject> midi = factory.CreateMidiSound();
    EXPECT_EQ(midi->GetType(), kSoundMidi);
    {
        ref_ptr<ISoundObject> wave = factory.CreateWaveSound(true);
        EXPECT_EQ(wave->GetType(), kSoundWaveSwitchable);
    }
    // A MIDI sound still holds the device.
    EXPECT_EQ(factory.GetWaveOutput(), nullptr);
    EXPECT_NE(factory.GetDirectSound(), nullptr);
}

TEST(SoundObjectTest, TimeSplittingAndJoining)
{
    CSilentSound s;
    struct Case {
        int h, m, sec, ms, total;
    };
    for (Case c : {Case{0, 0, 0, 0, 0}, Case{1, 2, 3, 4, 3723004}, Case{0, 59, 59, 999, 3599999},
                   Case{500, 0, 0, 1, 1800000001}}) {
        int total = -5;
        ASSERT_EQ(s.TimeToMs(&total, c.h, c.m, c.sec, c.ms), 0);
        EXPECT_EQ(total, c.total);
        int h = 0, m = 0, sec = 0, ms = 0;
        ASSERT_EQ(s.MsToTime(total, &h, &m, &sec, &ms), 0);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(sec, c.sec);
        EXPECT_EQ(ms, c.ms);
    }
    int h = 7, m = 7, sec = 7, ms = 7, total = 7;
    EXPECT_EQ(s.MsToTime(-1, &h, &m, &sec, &ms), -1);
    EXPECT_EQ(h + m + sec + ms, 28);
    EXPECT_EQ(s.TimeToMs(&total, 0, -1, 0, 0), -1);
    EXPECT_EQ(total, 7);
    // A time past what an int of milliseconds holds (about 596 hours) is refused, not wrapped
    // into a negative time.
    for (Case c : {Case{600, 0, 0, 0, 0}, Case{596, 31, 23, 648, 0}, Case{0, 0, 2147484, 0, 0},
                   Case{2147483647, 2147483647, 2147483647, 2147483647, 0}}) {
        EXPECT_EQ(s.TimeToMs(&total, c.h, c.m, c.sec, c.ms), -1) << c.h << ":" << c.m << ":" << c.sec << "." << c.ms;
        EXPECT_EQ(total, 7);
    }
    ASSERT_EQ(s.TimeToMs(&total, 596, 31, 23, 647), 0);
    EXPECT_EQ(total, 2147483647);
    EXPECT_EQ(s.GetVolume(), -10000);
    EXPECT_EQ(s.GetLength(), -1);
    EXPECT_EQ(s.SetVolume(0), -1);
}

} // namespace
