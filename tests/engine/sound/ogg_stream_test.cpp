// The Ogg Vorbis plug-in: loaded from the program's folder, registered for "ogg", decoding
// generated files exactly as the decoder alone does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/files/key_value_store.h"
#include "engine/runtime/object_creater.h"
#include "engine/sound/compressed_stream.h"
#include "engine/sound/sound_object_factory.h"
#include "platform/vorbis_decoder.h"
#include "tests/engine/sound/ogg_fixture.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace {

using namespace orvascoEngine;

std::vector<std::int16_t> Tone(int frames, int rate)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate)));
        out.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 660 * i / rate)));
    }
    return out;
}

class OggStreamTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        ASSERT_EQ(CObjectCreater::GetInstance()->LoadPlugIn("ogg.so"), 0);
    }
    void TearDown() override
    {
        CObjectCreater::GetInstance()->ReleasePlugIn("ogg.so");
        ManualAudio::TearDown();
    }
};

TEST_F(OggStreamTest, DecodesLengthSeekAndSamplesLikeTheDecoder)
{
    std::vector<std::uint8_t> ogg = vdr_test::EncodeOggVorbis(Tone(44100 * 3 / 2, 44100), 2, 44100);
    ASSERT_FALSE(ogg.empty());
    std::string path = WriteFixture("Music.OGG", ogg);
    CPcmStreamFactory factory;
    factory.GetClassTable().Set("ogg", "CVorbisStream");
    ref_ptr<IPcmStream> stream = factory.CreateStream("Music.OGG");
    const WaveFormat* format = stream->GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->samplesPerSec, 44100u);
    EXPECT_EQ(format->avgBytesPerSec, 176400u);
    EXPECT_EQ(stream->GetLength(), 1500);

    platform::VorbisDecoder direct;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(platform::ReadWholeFile(path, &image));
    ASSERT_EQ(direct.Open(image), 0);
    std::vector<std::uint8_t> a(300000), b(300000);
    int na = stream->Read(a.data(), static_cast<int>(a.size()));
    int nb = direct.Read(b.data(), static_cast<int>(b.size()));
    ASSERT_EQ(na, 264600);
    ASSERT_EQ(na, nb);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin()));
    EXPECT_EQ(stream->Read(a.data(), 4), 0);

    ASSERT_EQ(stream->SetCurrentPos(1000), 0);
    EXPECT_EQ(stream->GetCurrentPos(), 1000);
    ASSERT_EQ(direct.Seek(44100), 0);
    na = stream->Read(a.data(), 4000);
    nb = direct.Read(b.data(), 4000);
    ASSERT_EQ(na, 4000);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin()));
    EXPECT_EQ(stream->SetCurrentPos(1500), 2);
}

TEST_F(OggStreamTest, PlaysFromAFolderArchive)
{
    std::vector<std::uint8_t> ogg = vdr_test::EncodeOggVorbis(Tone(22050, 22050), 2, 22050);
    vdr_test::WriteFileBytes(root / "bgm.dat", vdr_test::BuildArchive(2, {{"packed.ogg", ogg, false}}));
    CPcmStreamFactory factory;
    factory.GetClassTable().Set("ogg", "CVorbisStream");
    ref_ptr<IPcmStream> stream = factory.CreateStream("bgm/packed.ogg");
    ASSERT_NE(stream->GetFormat(), nullptr);
    EXPECT_EQ(stream->GetLength(), 1000);
}

// Empty and cut files are refused: the decoder's reader never copies from an empty image.
TEST_F(OggStreamTest, EmptyAndCutImagesAreRefused)
{
    std::vector<std::uint8_t> ogg = vdr_test::EncodeOggVorbis(Tone(4800, 48000), 1, 48000);
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(27), ogg.size() / 3}) {
        platform::VorbisDecoder decoder;
        EXPECT_NE(decoder.Open(std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + std::ptrdiff_t(size))), 0)
            << size;
    }
}

// A chained file (streams one after another) is read from its first link to the end of its
// last under the format given at the open (reading once began at the second link); a file
// whose links change channels or rate is refused, since its later links would play in the
// first one's layout (a mono link then a stereo one read out more frames than the file has).
TEST_F(OggStreamTest, ChainedFilesPlayWholeOnlyWhenTheirLinksShareOneLayout)
{
    auto chain = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::uint8_t> mono = vdr_test::EncodeOggVorbis(Tone(4000, 16000), 1, 16000, 1);
    const std::vector<std::uint8_t> monoAgain = vdr_test::EncodeOggVorbis(Tone(3000, 16000), 1, 16000, 2);
    const std::vector<std::uint8_t> stereo = vdr_test::EncodeOggVorbis(Tone(3000, 16000), 2, 16000, 3);
    const std::vector<std::uint8_t> faster = vdr_test::EncodeOggVorbis(Tone(3000, 22050), 1, 22050, 4);
    ASSERT_FALSE(mono.empty() || monoAgain.empty() || stereo.empty() || faster.empty());

    platform::VorbisDecoder same;
    ASSERT_EQ(same.Open(chain(mono, monoAgain)), 0);
    EXPECT_EQ(same.Channels(), 1);
    EXPECT_EQ(same.TotalFrames(), 8000 + 6000);
    std::vector<std::uint8_t> out(4096);
    std::int64_t bytes = 0;
    for (int got; (got = same.Read(out.data(), static_cast<int>(out.size()))) > 0;)
        bytes += got;
    EXPECT_EQ(bytes, 2 * same.TotalFrames());

    for (const auto& [what, file] : {std::pair{"mono, then stereo", chain(mono, stereo)},
                                     std::pair{"stereo, then mono", chain(stereo, mono)},
                                     std::pair{"16000 Hz, then 22050 Hz", chain(mono, faster)}}) {
        platform::VorbisDecoder changing;
        EXPECT_NE(changing.Open(file), 0) << what;
        EXPECT_FALSE(changing.IsOpen()) << what;
    }
}

// A track far larger than any (a sparse file one byte past the limit, so the test reads
// nothing) is refused before it is read, with one log line that names it: no other decoder is
// handed it after the refusal, and the music is silent.
TEST_F(OggStreamTest, AFileFarLargerThanAnyTrackIsRefusedUnread)
{
    // 128 MiB and one byte.
    const char* const said = "\" is 134217729 bytes";
    for (const char* name : {"title.ogg", "title.mp3", "title.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteFixture(name, vdr_test::EncodeOggVorbis(Tone(4800, 48000), 1, 48000));
        std::filesystem::resize_file(path, kMaxTrackFileBytes + 1);
        orvascoEngine::test::CScopedLogCapture log;
        CPcmStreamFactory factory;
        factory.GetClassTable().Set("ogg", "CVorbisStream");
        ref_ptr<IPcmStream> stream = factory.CreateStream(name);
        EXPECT_EQ(stream->GetFormat(), nullptr);
        const std::vector<std::string> texts = log.Texts();
        const std::string named = std::string(name) + said;
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [&](const std::string& t) { return t.find(named) != std::string::npos; }),
                  1)
            << ::testing::PrintToString(texts);
        // A ".wav" is first looked at as plain PCM, read as it plays: that reader says it is none.
        EXPECT_EQ(texts.size(), std::string(name) == "title.wav" ? 2u : 1u) << ::testing::PrintToString(texts);
    }
    // The compressed-WAVE and MP3 reader refuses it on its own too.
    orvascoEngine::test::CScopedLogCapture log;
    CACMStream acm;
    EXPECT_EQ(acm.Open("title.mp3"), 1);
    EXPECT_FALSE(log.Texts().empty());
    EXPECT_NE(log.Texts()[0].find(std::string("title.mp3") + said), std::string::npos) << log.Texts()[0];
}

// A scrambled WAVE track (its content behind "OPK1") can only be undone by a whole read. One far
// larger than any track is refused as every other track is: unread, with the one log line that
// names it, and no other decoder is handed it.
TEST_F(OggStreamTest, AScrambledWaveFarLargerThanAnyTrackIsRefusedUnread)
{
    std::vector<std::uint8_t> scrambled = {'O', 'P', 'K', '1'};
    const std::vector<std::uint8_t> wave = vdr_test::BuildWave(std::vector<std::uint8_t>(4800, 0));
    scrambled.insert(scrambled.end(), wave.begin(), wave.end());
    vdr_test::ExpectRefusedUnread(WriteFixture("title.wav", scrambled), "title.wav", [] {
        CPcmStreamFactory factory;
        EXPECT_EQ(factory.CreateStream("title.wav")->GetFormat(), nullptr);
    });
}

TEST_F(OggStreamTest, BrokenOggIsSilentAndStreamedMusicPlays)
{
    WriteFixture("broken.ogg", std::vector<std::uint8_t>(500, 0x4F));
    std::vector<std::uint8_t> ogg = vdr_test::EncodeOggVorbis(Tone(48000, 48000), 2, 48000);
    WriteFixture("bgm.ogg", ogg);
    CSoundObjectFactory factory;
    factory.GetSettings()->GetStreamFactory()->GetClassTable().Set("ogg", "CVorbisStream");
    ref_ptr<ISoundObject> broken = factory.CreateWaveSound(true);
    EXPECT_EQ(broken->Open("broken.ogg"), 0);
    EXPECT_EQ(broken->Play(), 1);
    ref_ptr<ISoundObject> music = factory.CreateWaveSound(true);
    ASSERT_EQ(music->Open("bgm.ogg"), 0);
    EXPECT_EQ(music->GetLength(), 1000);
    ASSERT_EQ(music->Play(), 0);
    // The ring plays once its worker has decoded the first fill: silence until then.
    float peak = 0;
    vdr_test::AwaitObserved(
        "the streamed music to sound",
        [&] {
            for (float v : Render(4800))
                peak = std::max(peak, std::fabs(v));
            return peak > 0.1f;
        },
        std::chrono::milliseconds(2));
    music->Stop();
}

} // namespace
