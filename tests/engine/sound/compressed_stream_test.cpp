// Compressed WAVE and MP3 streams: the MP3 acceptance checks on crafted headers, and files
// encoded here with libsndfile decoded back through the stream factory.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/sound/compressed_stream.h"
#include "engine/sound/wave_stream.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/sound/sound_fixture.h"

namespace {

using namespace orvascoEngine;

std::vector<std::int16_t> Tone(int frames, int channels, int rate)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * (440 + 220 * c) * i / rate)));
    return out;
}

// Encodes with libsndfile to a file; false when the format is not available.
bool Encode(const std::string& path, int format, const std::vector<std::int16_t>& samples, int channels, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
    return true;
}

// A 44100 Hz, 128 kbit/s, stereo MPEG-1 layer III frame header and padding.
std::vector<std::uint8_t> FakeMp3(std::size_t size, std::uint8_t h1 = 0xFB)
{
    std::vector<std::uint8_t> out(size, 0);
    out[0] = 0xFF;
    out[1] = h1;
    out[2] = 0x90;
    out[3] = 0x64;
    return out;
}

TEST(Mp3CheckTest, AcceptsAndRefusesAsTheHeadersSay)
{
    Mp3Info info;
    std::string why;
    std::vector<std::uint8_t> file = FakeMp3(1000);
    ASSERT_EQ(CheckMp3(file.data(), 1000, &info, &why), 0);
    EXPECT_EQ(info.layer, 3);
    EXPECT_EQ(info.bitRate, 128);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.blockSize, 208u);
    EXPECT_EQ(info.avgBytesPerSec, 16000u);
    EXPECT_EQ(info.dataSize, 996u);
    EXPECT_EQ(info.lengthMs, 996 * 8 / 128);

    // Exactly 128 bytes: refused with the size.
    std::vector<std::uint8_t> tiny = FakeMp3(128);
    EXPECT_EQ(CheckMp3(tiny.data(), 128, &info, &why), 1);
    EXPECT_NE(why.find("dwFileSize=128"), std::string::npos);
    // MPEG-2 (h1 = 0xF3) fails the second check, shown in hexadecimal.
    std::vector<std::uint8_t> mpeg2 = FakeMp3(1000, 0xF3);
    EXPECT_EQ(CheckMp3(mpeg2.data(), 1000, &info, &why), 1);
    EXPECT_NE(why.find("phase2"), std::string::npos);
    EXPECT_NE(why.find("0xF3"), std::string::npos);
    std::vector<std::uint8_t> noSync(1000, 0x12);
    EXPECT_EQ(CheckMp3(noSync.data(), 1000, &info, &why), 1);
    EXPECT_NE(why.find("src[0]=0x12"), std::string::npos);

    // An ID3v2.4 tag with a footer is skipped with its 20 bytes of header and footer; a
    // trailing "TAG" block is not counted.
    std::vector<std::uint8_t> tagged = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, 0}; // 128 bytes of tag
    tagged.resize(128 + 20, 0);
    std::vector<std::uint8_t> frames = FakeMp3(1000);
    tagged.insert(tagged.end(), frames.begin(), frames.end());
    std::vector<std::uint8_t> v1(128, 0);
    v1[0] = 'T';
    v1[1] = 'A';
    v1[2] = 'G';
    tagged.insert(tagged.end(), v1.begin(), v1.end());
    ASSERT_EQ(CheckMp3(tagged.data(), static_cast<std::uint32_t>(tagged.size()), &info, &why), 0);
    EXPECT_EQ(info.frameOffset, 148u);
    EXPECT_EQ(info.availableSize, 1000u);
    // A tag that claims the whole file is refused rather than underflowing.
    std::vector<std::uint8_t> huge = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    huge.resize(300, 0);
    EXPECT_EQ(CheckMp3(huge.data(), 300, &info, &why), 1);
    EXPECT_NE(why.find("dwID3Size"), std::string::npos);
    // A trailing "TAG" block that reaches into the first frame's header, or leaves nothing after
    // it, leaves no audio: refused rather than underflowing the data size (a 130-byte file,
    // "TAG" right after the sync, once took 536,870,911 ms).
    for (std::uint32_t size : {130u, 131u, 132u}) {
        std::vector<std::uint8_t> overlap = FakeMp3(size);
        std::memcpy(overlap.data() + size - 128, "TAG", 3);
        EXPECT_EQ(CheckMp3(overlap.data(), size, &info, &why), 1) << size << " bytes: data size " << info.dataSize;
    }
    // With the header whole before the block, the frames left are what counts.
    std::vector<std::uint8_t> justFits = FakeMp3(133);
    std::memcpy(justFits.data() + 5, "TAG", 3);
    ASSERT_EQ(CheckMp3(justFits.data(), 133, &info, &why), 0);
    EXPECT_EQ(info.dataSize, 1u);
}

// The figures each frame header gives: the layer's own bit-rate column, the sample rate, one
// channel only for the single-channel mode; the reserved layer is refused.
TEST(Mp3CheckTest, HeadersGiveTheirLayersRateAndChannels)
{
    struct Case {
        const char* what;
        std::uint8_t h1, h2, h3;
        int layer, bitRate, sampleRate, channels;
        std::uint32_t blockSize; // 72000 x bit rate / sample rate, rounded down
    };
    const Case cases[] = {
        {"layer II, the lowest rate", 0xFD, 0x10, 0x00, 2, 32, 44100, 2, 52},      // 2304000 / 44100
        {"layer II, index 11", 0xFD, 0xB4, 0x80, 2, 224, 48000, 2, 336},           // 16128000 / 48000
        {"layer I, index 14", 0xFF, 0xE8, 0x40, 1, 448, 32000, 2, 1008},           // 32256000 / 32000
        {"layer III, single channel", 0xFB, 0x90, 0xC0, 3, 128, 44100, 1, 208},    // 9216000 / 44100
        {"layer III, single channel, more mode bits", 0xFB, 0x50, 0xC4, 3, 64, 44100, 1, 104},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file(1000, 0);
        file[0] = 0xFF;
        file[1] = c.h1;
        file[2] = c.h2;
        file[3] = c.h3;
        Mp3Info info;
        std::string why;
        ASSERT_EQ(CheckMp3(file.data(), 1000, &info, &why), 0) << c.what << ": " << why;
        EXPECT_EQ(info.layer, c.layer) << c.what;
        EXPECT_EQ(info.bitRate, c.bitRate) << c.what;
        EXPECT_EQ(info.sampleRate, c.sampleRate) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        EXPECT_EQ(info.blockSize, c.blockSize) << c.what;
        EXPECT_EQ(info.avgBytesPerSec, static_cast<std::uint32_t>(c.bitRate * 1000 / 8)) << c.what;
    }
    // Layer bits 00 name no layer.
    std::vector<std::uint8_t> reserved = FakeMp3(1000, 0xF9);
    Mp3Info info;
    std::string why;
    EXPECT_EQ(CheckMp3(reserved.data(), 1000, &info, &why), 1);
    EXPECT_EQ(why, SJIS("CACMStream::InitializeMP3 MP3が無効なレイヤ"));
}

class CompressedStreamTest : public vdr_test::ManualAudio {};

TEST_F(CompressedStreamTest, DecodesAdpcmAndMuLawWave)
{
    struct Case {
        const char* name;
        int format;
        int tolerance;
    };
    const int rate = 22050;
    std::vector<std::int16_t> tone = Tone(rate, 1, rate);
    for (Case c : {Case{"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1500},
                   Case{"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1500},
                   Case{"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 400}}) {
        ASSERT_TRUE(Encode((root / c.name).string(), c.format, tone, 1, rate)) << c.name;
        CPcmStreamFactory factory;
        ref_ptr<IPcmStream> stream = factory.CreateStream(c.name);
        auto* compressed = dynamic_cast<CACMStream*>(stream.get());
        ASSERT_NE(compressed, nullptr) << c.name;
        EXPECT_EQ(compressed->GetKind(), 1);
        const WaveFormat* f = stream->GetFormat();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->bitsPerSample, 16);
        EXPECT_EQ(f->samplesPerSec, 22050u);
        EXPECT_NEAR(stream->GetLength(), 1000, 30) << c.name;
        std::vector<std::int16_t> pcm(rate);
        int got = stream->Read(pcm.data(), rate * 2);
        ASSERT_GT(got, rate * 2 * 9 / 10) << c.name;
        int worst = 0;
        for (int i = 100; i < got / 2; ++i)
            worst = std::max(worst, std::abs(pcm[i] - tone[i]));
        EXPECT_LT(worst, c.tolerance) << c.name;
        ASSERT_EQ(stream->SetCurrentPos(500), 0);
        EXPECT_EQ(stream->GetCurrentPos(), 500);
    }
}

TEST_F(CompressedStreamTest, DecodesMp3AndIgnoresTags)
{
    const int rate = 44100;
    std::string path = (root / "plain.mp3").string();
    if (!Encode(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Tone(rate, 2, rate), 2, rate))
        GTEST_SKIP() << "no MPEG encoder in libsndfile";
    std::vector<std::uint8_t> plain = vdr_test::ReadFileBytes(path);
    // The same frames between an ID3v2.4 tag with footer and an ID3v1 block.
    std::vector<std::uint8_t> tagged = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 50};
    tagged.resize(50 + 20, 0);
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    std::vector<std::uint8_t> v1(128, 'x');
    v1[0] = 'T';
    v1[1] = 'A';
    v1[2] = 'G';
    tagged.insert(tagged.end(), v1.begin(), v1.end());
    WriteFixture("tagged.mp3", tagged);

    CPcmStreamFactory factory;
    ref_ptr<IPcmStream> a = factory.CreateStream("plain.mp3");
    ref_ptr<IPcmStream> b = factory.CreateStream("tagged.mp3");
    ASSERT_NE(a->GetFormat(), nullptr);
    ASSERT_NE(b->GetFormat(), nullptr);
    EXPECT_EQ(dynamic_cast<CACMStream*>(b.get())->GetKind(), 2);
    EXPECT_EQ(a->GetFormat()->avgBytesPerSec, 176400u);
    EXPECT_NEAR(a->GetLength(), 1000, 60);
    EXPECT_EQ(a->GetLength(), b->GetLength());
    std::vector<std::uint8_t> pa(400000), pb(400000);
    int na = a->Read(pa.data(), static_cast<int>(pa.size()));
    int nb = b->Read(pb.data(), static_cast<int>(pb.size()));
    ASSERT_GT(na, 100000);
    ASSERT_EQ(na, nb);
    EXPECT_TRUE(std::equal(pa.begin(), pa.begin() + na, pb.begin()));
    EXPECT_EQ(a->Read(pa.data(), 4), 0);
    EXPECT_EQ(a->SetCurrentPos(a->GetLength()), 2);
    ASSERT_EQ(a->SetCurrentPos(0), 0);
    EXPECT_EQ(a->Read(pa.data(), 400), 400);
    EXPECT_TRUE(std::equal(pa.begin(), pa.begin() + 400, pb.begin()));
}

// WAVE_FORMAT_EXTENSIBLE plays as the plain format its sub-format names: PCM through the wave
// stream, IEEE float decoded like a plain float file; any other sub-format, samples that do
// not fill their containers or a foreign GUID are refused with a line in the log that says so.
TEST_F(CompressedStreamTest, ExtensibleWaveReadsAsItsSubFormat)
{
    const int rate = 22050;
    const std::vector<std::int16_t> tone = Tone(rate / 10, 2, rate);
    std::vector<std::uint8_t> floats;
    for (std::int16_t v : tone) {
        const float f = static_cast<float>(v) / 32768.0f;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        vdr_test::PutLe32(&floats, bits);
    }
    WriteFixture("float.wav", vdr_test::BuildWave(floats, {.rate = rate, .bits = 32, .formatTag = 3, .fmtSize = 18}));
    WriteFixture("ext_float.wav", vdr_test::BuildWave(floats, {.rate = rate, .bits = 32, .subFormat = 3}));
    CPcmStreamFactory factory;
    for (const char* name : {"float.wav", "ext_float.wav"}) {
        ref_ptr<IPcmStream> stream = factory.CreateStream(name);
        auto* compressed = dynamic_cast<CACMStream*>(stream.get());
        ASSERT_NE(compressed, nullptr) << name;
        const WaveFormat* f = stream->GetFormat();
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->channels, 2) << name;
        EXPECT_EQ(f->bitsPerSample, 16) << name;
        EXPECT_EQ(f->samplesPerSec, static_cast<std::uint32_t>(rate)) << name;
        std::vector<std::int16_t> pcm(tone.size() + 16);
        ASSERT_EQ(stream->Read(pcm.data(), static_cast<int>(pcm.size() * 2)), static_cast<int>(tone.size() * 2)) << name;
        int worst = 0;
        for (std::size_t i = 0; i < tone.size(); ++i)
            worst = std::max(worst, std::abs(pcm[i] - tone[i]));
        EXPECT_LE(worst, 1) << name;
    }
    const std::vector<std::uint8_t> frames = vdr_test::RampFrames(480);
    WriteFixture("ext_pcm.wav", vdr_test::BuildWave(frames, {.subFormat = 1}));
    ref_ptr<IPcmStream> pcm = factory.CreateStream("ext_pcm.wav");
    ASSERT_NE(dynamic_cast<CWaveStream*>(pcm.get()), nullptr);
    std::vector<std::uint8_t> got(frames.size());
    EXPECT_EQ(pcm->Read(got.data(), static_cast<int>(got.size())), static_cast<int>(frames.size()));
    EXPECT_EQ(got, frames);

    struct Refused {
        const char* name;
        vdr_test::WaveLayout layout;
        const std::vector<std::uint8_t>* samples;
    };
    const Refused refused[] = {
        {"ext_alaw.wav", {.channels = 1, .bits = 8, .subFormat = 6}, &frames},
        {"ext_adpcm.wav", {.channels = 1, .bits = 4, .subFormat = 0x11}, &frames},
        {"ext_float_short.wav", {.rate = rate, .bits = 32, .subFormat = 3, .validBits = 24}, &floats},
        {"ext_foreign.wav", {.rate = rate, .bits = 32, .subFormat = 3, .foreignGuid = true}, &floats},
    };
    for (const Refused& r : refused) {
        WriteFixture(r.name, vdr_test::BuildWave(*r.samples, r.layout));
        orvascoEngine::test::CScopedLogCapture log;
        EXPECT_EQ(factory.CreateStream(r.name)->GetFormat(), nullptr) << r.name;
        const std::vector<std::string> texts = log.Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.find("WAVE_FORMAT_EXTENSIBLE") != std::string::npos; }))
            << r.name << " refused without saying why";
    }
}

TEST_F(CompressedStreamTest, RefusesPlainPcmAndGarbage)
{
    WriteFixture("pcm.wav", vdr_test::BuildWave(vdr_test::RampFrames(100)));
    WriteFixture("junk.mp3", std::vector<std::uint8_t>(500, 0x21));
    CACMStream stream;
    EXPECT_EQ(stream.Open("pcm.wav"), 2);
    EXPECT_EQ(stream.Open("junk.mp3"), 2);
    EXPECT_EQ(stream.Open("none.mp3"), 1);
    EXPECT_EQ(stream.GetFormat(), nullptr);
    // Without a format nothing can be told or sought.
    EXPECT_EQ(stream.GetLength(), -1);
    EXPECT_EQ(stream.GetCurrentPos(), -1);
    EXPECT_EQ(stream.SetCurrentPos(0), 1);
    // A header that passes the checks over bytes no decoder takes.
    WriteFixture("fake.mp3", FakeMp3(2000));
    EXPECT_NE(stream.Open("fake.mp3"), 0);
    CPcmStreamFactory factory;
    EXPECT_EQ(factory.CreateStream("fake.mp3")->GetFormat(), nullptr);
}

} // namespace
