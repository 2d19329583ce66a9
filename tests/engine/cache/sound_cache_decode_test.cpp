// The sound-effect cache with the real sound factory: how often an effect's file is decoded
// (counted at the stream factory every wave sound decodes through), and the samples an effect
// loaded ahead plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/sound/sound_object_factory.h"
#include "platform/fake_file_system.h"
#include "tests/engine/sound/sound_fixture.h"

namespace {

using namespace orvascoEngine;

// Counts the streams made for each file.
class CountingStreams : public CPcmStreamFactory {
public:
    ref_ptr<IPcmStream> CreateStream(const std::string& fileName) override
    {
        ++made[fileName];
        return CPcmStreamFactory::CreateStream(fileName);
    }
    int Total() const
    {
        int total = 0;
        for (const auto& item : made)
            total += item.second;
        return total;
    }
    std::map<std::string, int> made;
};

class SoundCacheDecodeTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        factory.GetSettings()->SetStreamFactory(streams);
        cache.SetFactory(&factory);
        cache.SetTrigger(1);
    }
    void TearDown() override
    {
        cache.Clear();
        ManualAudio::TearDown();
    }
    // Files an entry the way a list line does.
    void AddEffect(int number, const std::string& path)
    {
        ref_ptr<CLoadCacheEntry> entry = cache.CreateEntry(path);
        cache.Insert(number, entry);
        cache.OnEntryAdded(entry.get(), number);
    }

    ref_ptr<CountingStreams> streams = make_ref<CountingStreams>();
    CSoundObjectFactory factory;
    CSoundCache cache;
};

TEST_F(SoundCacheDecodeTest, AnEffectIsDecodedOnceWhenFirstUsed)
{
    const std::string path = WriteFixture("hit.wav", vdr_test::BuildWave(vdr_test::RampFrames(480)));
    AddEffect(3, path);
    cache.Play(3);
    cache.Update();
    EXPECT_TRUE(cache.IsPlaying(3));
    cache.Play(3);
    cache.Update();
    EXPECT_EQ(streams->made[path], 1) << "the file was decoded again after the factory had opened it";
}

// Load-ahead decodes one effect a frame, each once, and an effect's first play then decodes
// nothing; what plays is the file's samples. A file that cannot be opened is tried once.
TEST_F(SoundCacheDecodeTest, EffectsLoadedAheadPlayTheirSamplesWithoutDecoding)
{
    const std::vector<std::uint8_t> hit = vdr_test::RampFrames(600, 11), miss = vdr_test::RampFrames(900, 4000);
    const std::string hitPath = WriteFixture("hit.wav", vdr_test::BuildWave(hit));
    const std::string missPath = WriteFixture("miss.wav", vdr_test::BuildWave(miss));
    const std::string gonePath = (root / "gone.wav").string();
    AddEffect(4, missPath);
    AddEffect(1, hitPath);
    AddEffect(7, gonePath);
    cache.SetLoadAhead(true);
    cache.Update();
    EXPECT_EQ(streams->Total(), 1) << "one effect a frame";
    EXPECT_TRUE(cache.IsLoaded(1));
    EXPECT_FALSE(cache.IsLoaded(4));
    for (int frame = 0; frame < 4; ++frame)
        cache.Update();
    for (int number : {1, 4, 7})
        EXPECT_TRUE(cache.IsLoaded(number)) << number;
    EXPECT_EQ(streams->made[hitPath], 1);
    EXPECT_EQ(streams->made[missPath], 1);
    EXPECT_LE(streams->made[gonePath], 1);
    const int decoded = streams->Total();

    struct Case {
        int number;
        const std::vector<std::uint8_t>* samples;
    };
    for (const Case& c : {Case{1, &hit}, Case{4, &miss}}) {
        SCOPED_TRACE(c.number);
        cache.Play(c.number);
        cache.Update();
        EXPECT_EQ(streams->Total(), decoded) << "the first play decoded its file";
        ASSERT_TRUE(cache.IsPlaying(c.number));
        const int frames = static_cast<int>(c.samples->size() / 4);
        std::vector<float> out = Render(frames + 10);
        for (int i = 0; i < frames * 2; ++i)
            ASSERT_EQ(out[i], vdr_test::Float16(*c.samples, i)) << i;
        EXPECT_EQ(out[frames * 2], 0.0f);
        EXPECT_FALSE(cache.IsPlaying(c.number));
    }
    cache.Play(7);
    cache.Update();
    EXPECT_EQ(streams->Total(), decoded) << "a file that could not be opened was tried again";
}

// Entries filed after load-ahead has passed them (a list read again) are loaded ahead too.
TEST_F(SoundCacheDecodeTest, LoadAheadTakesEntriesFiledLater)
{
    const std::string first = WriteFixture("a.wav", vdr_test::BuildWave(vdr_test::RampFrames(100)));
    const std::string second = WriteFixture("b.wav", vdr_test::BuildWave(vdr_test::RampFrames(100, 5)));
    cache.SetLoadAhead(true);
    AddEffect(5, first);
    cache.Update();
    cache.Update();
    ASSERT_TRUE(cache.IsLoaded(5));
    cache.Clear();
    AddEffect(2, second);
    AddEffect(9, first);
    cache.Update();
    cache.Update();
    EXPECT_TRUE(cache.IsLoaded(2));
    EXPECT_TRUE(cache.IsLoaded(9));
    EXPECT_EQ(streams->made[second], 1);
    EXPECT_EQ(streams->made[first], 2) << "loaded again under its new number after the list was cleared";
}

// Reading the list again (the game does at every step of a chapter) keeps what was decoded for
// an unchanged entry, stopped as a cleared sound would be; a changed file is decoded anew.
TEST_F(SoundCacheDecodeTest, AReloadedListKeepsTheDecodedEffects)
{
    const std::vector<std::uint8_t> a = vdr_test::RampFrames(300, 7);
    WriteFixture("a.wav", vdr_test::BuildWave(a));
    WriteFixture("b.wav", vdr_test::BuildWave(vdr_test::RampFrames(200, 9)));
    WriteFixture("c.wav", vdr_test::BuildWave(vdr_test::RampFrames(100, 3)));
    const std::string first = "a.wav, 1\nb.wav, 2\n", second = "a.wav, 1\nc.wav, 2\n";
    WriteFixture("first.txt", std::vector<std::uint8_t>(first.begin(), first.end()));
    WriteFixture("second.txt", std::vector<std::uint8_t>(second.begin(), second.end()));
    ASSERT_EQ(cache.LoadList("first.txt"), 0);
    // Read again before anything was loaded: nothing to keep, nothing opened.
    ASSERT_EQ(cache.ReloadList("first.txt"), 0);
    ASSERT_TRUE(streams->made.empty());
    cache.SetLoadAhead(true);
    for (int frame = 0; frame < 3; ++frame)
        cache.Update();
    ASSERT_EQ(streams->made["a.wav"], 1);
    ASSERT_EQ(streams->made["b.wav"], 1);
    cache.Play(1);
    cache.Update();
    ASSERT_TRUE(cache.IsPlaying(1));

    ASSERT_EQ(cache.ReloadList("second.txt"), 0);
    EXPECT_TRUE(cache.IsLoaded(1));
    EXPECT_FALSE(cache.IsPlaying(1)) << "a sound kept over the reload still played";
    for (int frame = 0; frame < 3; ++frame)
        cache.Update();
    EXPECT_EQ(streams->made["a.wav"], 1) << "an unchanged entry was decoded again";
    EXPECT_EQ(streams->made["b.wav"], 1);
    EXPECT_EQ(streams->made["c.wav"], 1);
    Render(400);
    cache.Play(1);
    cache.Update();
    std::vector<float> out = Render(310);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(out[i], vdr_test::Float16(a, i)) << i;
    EXPECT_EQ(streams->made["a.wav"], 1);
}

// A music track is opened once however it is made: by the factory's wave sound (wave mode, streamed
// or not), or by its extension, where the factory hands it out opened already.
TEST_F(SoundCacheDecodeTest, AMusicTrackIsOpenedOnce)
{
    const std::string path = WriteFixture("tune.wav", vdr_test::BuildWave(vdr_test::RampFrames(4800)));
    struct Case {
        const char* what;
        bool wave;
        bool streamed;
    };
    for (const Case& c : {Case{"by extension", false, false}, Case{"wave mode", true, false},
                          Case{"wave mode, streamed", true, true}}) {
        SCOPED_TRACE(c.what);
        platform::FakeFileSystem counting(platform::FileSystem());
        platform::IFileSystem* previous = platform::SetFileSystem(&counting);
        {
            CBgmCache music;
            music.SetFactory(&factory);
            music.SetWaveMode(c.wave, c.streamed);
            ref_ptr<CLoadCacheEntry> entry = music.CreateEntry(path);
            music.Insert(0, entry);
            ref_ptr<ISoundObject> sound = music.GetSound(0);
            EXPECT_TRUE(music.IsLoaded(0));
            EXPECT_NE(sound->GetType(), kSoundSilent);
            EXPECT_EQ(sound->GetFileName(), path);
            const auto opens = std::count_if(counting.opened.begin(), counting.opened.end(), [](const std::string& p) {
                return p.size() >= 8 && p.compare(p.size() - 8, 8, "tune.wav") == 0;
            });
            EXPECT_EQ(opens, 1) << "the track's file was opened " << opens << " times";
            music.Clear();
        }
        platform::SetFileSystem(previous);
    }
}

} // namespace
