// Sound-effect requests started by the per-frame update, and music tracks by number and name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/sound/sound_object_factory.h"
#include "platform/audio_output.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace {

using namespace orvascoEngine;

// A sound that counts its starts and remembers its loop flag; "bad" files do not open.
class CountingSound : public CSilentSound {
public:
    // Counts each attempt, failed ones included. The 3 returned for a name such as "se/bad.wav"
    // stands for any failure here: FakeFactory::CreateSound only compares the result with 0.
    int Open(const std::string& name) override
    {
        ++opens;
        return name.find("bad") != std::string::npos ? 3 : 0;
    }
    // Starting a sound that is already playing still adds to the count, so the tests can tell one
    // start from two even when nothing stopped the sound in between.
    int Play() override
    {
        ++plays;
        playing = true;
        return 0;
    }
    int Stop() override
    {
        ++stops;
        playing = false;
        return 0;
    }
    bool IsPlay() override { return playing; }
    int SetLoopPlay(bool on) override
    {
        loop = on;
        return 0;
    }
    int GetType() override { return type; }

    int opens = 0, plays = 0, stops = 0, type = 5;
    bool playing = false, loop = false;
};

// Hands out counting sounds and records what it was asked for. As the real factory, a sound
// made for a file comes opened, or silent when the file does not open.
class FakeFactory : public CSoundObjectFactory {
public:
    // The request is recorded before the file is tried, so a failed open also leaves its line in
    // created; FailedOpenLeavesASilentSoundTriedOnce counts on that.
    ref_ptr<ISoundObject> CreateSound(const std::string& name) override
    {
        created.push_back("file:" + name);
        ref_ptr<ISoundObject> sound = Make(name);
        if (sound->Open(name) == 0)
            return sound;
        // The reference in this method is the only owner of the failed sound and ends with the
        // return, so its entry must leave the map or the map would keep a dangling pointer.
        sounds.erase(name);
        return ref_ptr<ISoundObject>(new CSilentSound, true);
    }
    ref_ptr<ISoundObject> CreateWaveSound(bool streaming) override
    {
        created.push_back(streaming ? "wave:streamed" : "wave:static");
        return Make("");
    }
    // Returns the owning reference and keeps only a raw pointer in the map, which stays good as
    // long as the receiver holds the sound.
    ref_ptr<ISoundObject> Make(const std::string& name)
    {
        auto* sound = new CountingSound;
        sound->type = nextType;
        // A wave sound has no file name, so its key comes from the number of requests so far: as
        // the second request it is stored as "#2". The callers push to created first, so the
        // numbering starts at 1 and no two requests share a key.
        sounds[name.empty() ? "#" + std::to_string(created.size()) : name] = sound;
        return ref_ptr<ISoundObject>(sound, true);
    }
    int nextType = 5;
    std::vector<std::string> created;
    std::map<std::string, CountingSound*> sounds;
};

// Registers a path under a number in either kind of cache without making a sound. The local
// reference keeps the entry alive through all three calls, so the raw pointer given to
// OnEntryAdded is valid.
template <class Cache>
void AddEntry(Cache& cache, int number, const std::string& path)
{
    ref_ptr<CLoadCacheEntry> entry = cache.CreateEntry(path);
    cache.Insert(number, entry);
    cache.OnEntryAdded(entry.get(), number);
}

class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.SetFactory(&factory);
        AddEntry(cache, 3, "se/click.wav");
        AddEntry(cache, 8, "se/bad.wav");
    }
    // Throws std::out_of_range until the factory has made the sound, so a test may call it only
    // after the request has been carried out by an update.
    CountingSound* Sound(const std::string& name) { return factory.sounds.at(name); }

    // Declared before the cache, so it is destroyed after it: the cache is given a pointer to this
    // factory and must not outlive it.
    FakeFactory factory;
    CSoundCache cache;
};

// Two requests before one update merge into a single start, and the next frame's request starts
// the sound again although it is still playing.
TEST_F(SoundCacheTest, TriggerOneStartsOncePerFrame)
{
    cache.SetTrigger(1);
    cache.Play(3);
    cache.Play(3);
    cache.Update();
    EXPECT_EQ(Sound("se/click.wav")->plays, 1);
    cache.Play(3);
    cache.Update();
    EXPECT_EQ(Sound("se/click.wav")->plays, 2);
    cache.Update();
    EXPECT_EQ(Sound("se/click.wav")->plays, 2) << "an update without a request starts nothing";
}

// No trigger is set here, so this checks the interval the cache begins with. The sound is
// requested in every one of the 12 frames, yet starts only in frames 0, 5 and 10.
TEST_F(SoundCacheTest, TriggerFiveStartsEveryFifthFrame)
{
    std::vector<int> startFrames;
    for (int frame = 0; frame < 12; ++frame) {
        // In frame 0 the sound has not been made yet and Sound() would throw, so the count before
        // the first update is given as 0.
        int before = frame == 0 ? 0 : Sound("se/click.wav")->plays;
        cache.Play(3);
        cache.Update();
        if (Sound("se/click.wav")->plays > before)
            startFrames.push_back(frame);
    }
    EXPECT_EQ(startFrames, (std::vector<int>{0, 5, 10}));
}

TEST_F(SoundCacheTest, LastRequestSetsTheLoopFlag)
{
    cache.SetTrigger(1);
    cache.PlayLoop(3);
    cache.Play(3);
    cache.Update();
    EXPECT_EQ(Sound("se/click.wav")->plays, 1);
    EXPECT_FALSE(Sound("se/click.wav")->loop);
}

// The counting sound never ends by itself, so after the first update it is still playing when
// PlayIfStopped asks.
TEST_F(SoundCacheTest, IfStoppedVariantsSkipAPlayingSound)
{
    cache.SetTrigger(1);
    cache.PlayLoopIfStopped(3);
    cache.Update();
    EXPECT_TRUE(Sound("se/click.wav")->loop);
    cache.PlayIfStopped(3);
    cache.Update();
    EXPECT_EQ(Sound("se/click.wav")->plays, 1) << "still playing: not requested again";
}

TEST_F(SoundCacheTest, StopAndIsPlayingLoadNothing)
{
    cache.Stop(3);
    EXPECT_FALSE(cache.IsPlaying(3));
    EXPECT_TRUE(factory.created.empty());
    EXPECT_EQ(cache.GetLoadedCount(), 0);
    cache.SetTrigger(1);
    cache.Play(3);
    cache.Update();
    EXPECT_TRUE(cache.IsPlaying(3));
    cache.Stop(3);
    EXPECT_FALSE(cache.IsPlaying(3));
}

TEST_F(SoundCacheTest, DisabledCacheIgnoresRequests)
{
    cache.SetDisabled(true);
    cache.Play(3);
    cache.Update();
    EXPECT_TRUE(factory.created.empty());
    cache.SetDisabled(false);
    cache.Update();
    EXPECT_TRUE(factory.created.empty()) << "a request made while disabled does not wait";
}

TEST_F(SoundCacheTest, FailedOpenLeavesASilentSoundTriedOnce)
{
    ref_ptr<ISoundObject> first = cache.GetSound(8);
    ASSERT_TRUE(first);
    EXPECT_EQ(dynamic_cast<CountingSound*>(first.get()), nullptr) << "replaced by a silent sound";
    // A second call for the same number must not go back to the factory: created stays at the one
    // line from the first attempt.
    cache.GetSound(8);
    EXPECT_EQ(factory.created.size(), 1u);
}

TEST_F(SoundCacheTest, NumberWithoutEntry)
{
    EXPECT_TRUE(cache.GetSound(40)) << "a new silent sound";
    EXPECT_FALSE(cache.FindSound(40));
    cache.Play(40);
    cache.Update();
    EXPECT_TRUE(factory.created.empty());
}

// The entry for number 0 exists, so the -1 and the empty reference come from the absent factory
// and not from an unknown number.
TEST(SoundCacheNoFactory, LoadsAnswerMinusOne)
{
    CSoundCache cache;
    AddEntry(cache, 0, "a.wav");
    EXPECT_EQ(cache.Load(0), -1);
    EXPECT_FALSE(cache.GetSound(0));
}

// Without an audio device every sound and track is a silent one that counts as loaded: the
// game says once that there is no device, never once per file.
TEST(SoundCacheWithoutDevice, EverySoundIsSilentAndLoadsWithoutAComplaint)
{
    const platform::AudioBackend before = platform::GetAudioBackend();
    platform::SetAudioBackend(platform::AudioBackend::None);
    testfixture::ScopedLogCapture log;
    FakeFactory factory;
    CSoundCache sounds;
    sounds.SetFactory(&factory);
    AddEntry(sounds, 3, "se/click.wav");
    CBgmCache music;
    music.SetFactory(&factory);
    AddEntry(music, 0, "bgm/title.ogg");
    const int soundLoaded = sounds.Load(3), musicLoaded = music.Load(0);
    // The backend is shared by the whole process, so it is put back before the first check: a
    // failed ASSERT returns at once and would otherwise leave later tests without a device. The
    // sounds loaded above stay silent after the change.
    platform::SetAudioBackend(before);
    EXPECT_EQ(soundLoaded, 0);
    EXPECT_EQ(musicLoaded, 0);
    ASSERT_TRUE(sounds.GetSound(3));
    EXPECT_EQ(sounds.GetSound(3)->GetType(), kSoundSilent);
    EXPECT_TRUE(factory.created.empty()) << "no file is opened";
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

class BgmCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.SetFactory(&factory);
        AddEntry(cache, 0, "bgm/title.ogg");
        AddEntry(cache, 1, "bgm/field.mid");
        cache.Names().Add("TITLE", 0);
        cache.Names().Add("FIELD", 1);
    }
    FakeFactory factory;
    CBgmCache cache;
};

// With wave mode off the track is requested by its file name; once it is on, the next track is
// requested as a streamed wave without a name.
TEST_F(BgmCacheTest, ByExtensionOrAsStreamedWave)
{
    cache.GetSound(1);
    EXPECT_EQ(factory.created, (std::vector<std::string>{"file:bgm/field.mid"}));
    cache.SetWaveMode(true, true);
    cache.GetSound(0);
    EXPECT_EQ(factory.created.back(), "wave:streamed");
}

TEST_F(BgmCacheTest, TrackNamesAndAbsentNumbers)
{
    EXPECT_EQ(cache.FindTrack("FIELD"), 1);
    EXPECT_EQ(cache.FindTrack("NONE"), -1);
    EXPECT_EQ(cache.LoadSound(-1), 1) << "an unknown name's -1 is an absent track, not a throw";
    EXPECT_EQ(cache.LoadSound(9), 1);
    // The -1 of an unknown name can go straight into GetSound: the caller gets a sound it can play
    // without checking, and the factory is not asked.
    ref_ptr<ISoundObject> silent = cache.GetSound(cache.FindTrack("NONE"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->Play(), 0);
    EXPECT_TRUE(factory.created.empty());
}

TEST_F(BgmCacheTest, LoadSoundResults)
{
    CBgmCache bare;
    AddEntry(bare, 0, "x.ogg");
    EXPECT_EQ(bare.LoadSound(0), -1) << "no factory";
    EXPECT_EQ(cache.LoadSound(0), 0);
    factory.nextType = 0;
    // A sound takes its type when it is made, so the changed result also shows that LoadSound
    // makes a new sound for a track that is already loaded.
    EXPECT_EQ(cache.LoadSound(0), 1) << "a silent (type 0) sound";
}

} // namespace
