// A sound effect and a music fade through the real sound objects: the engine's factory opens
// SDL's audio device on its dummy driver, the caches make wave sounds from generated files and
// the music player's fade reaches the playing track.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/sound_object_factory.h"
#include "game/audio/bgm_player.h"
#include "game/audio/sound_globals.h"
#include "game/audio/volume_curve.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace VDR {
namespace {

using namespace orvascoEngine;

// Stereo 16-bit at 48 kHz, 440 Hz unless told.
std::vector<std::uint8_t> Tone(int milliseconds, int hz = 440)
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 48 * milliseconds; ++i) {
        auto v = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * hz * i / 48000.0));
        vdr_test::PutLe16(&samples, static_cast<std::uint16_t>(v));
        vdr_test::PutLe16(&samples, static_cast<std::uint16_t>(v));
    }
    return vdr_test::BuildWave(samples);
}

template <class Cache>
void AddEntry(Cache& cache, int number, const std::string& path)
{
    ref_ptr<CLoadCacheEntry> entry = cache.CreateEntry(path);
    cache.Insert(number, entry);
    cache.OnEntryAdded(entry.get(), number);
}

// The threads of this process now.
int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The process's resident memory in kB, -1 when unknown.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class RealSoundTest : public vdr_test::TempBase {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        vdr_test::TempBase::SetUp();
        std::filesystem::create_directories(root / "se");
        std::filesystem::create_directories(root / "bgm");
        vdr_test::WriteFileBytes(root / "se" / "chime.wav", Tone(80));
        vdr_test::WriteFileBytes(root / "bgm" / "theme.wav", Tone(2000));
        SoundGlobals().musicVolume = 0;
    }
    void TearDown() override
    {
        SoundGlobals().musicVolume = 0;
        vdr_test::TempBase::TearDown();
    }

    CSoundObjectFactory factory;
};

TEST_F(RealSoundTest, SoundEffectStartsOnTheFrameUpdateAndEndsByItself)
{
    ASSERT_EQ(platform::GetAudioBackend(), platform::AudioBackend::Sdl);
    CSoundCache effects;
    effects.SetFactory(&factory);
    AddEntry(effects, 4, "se\\chime.wav");

    effects.Play(4);
    EXPECT_FALSE(effects.IsPlaying(4)) << "a request starts nothing before the frame's update";
    effects.Update();
    ASSERT_TRUE(effects.IsPlaying(4));
    ref_ptr<ISoundObject> sound = effects.FindSound(4);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetLength(), 80);
    // The device plays it out in real time.
    vdr_test::AwaitObserved("the effect to end by itself", [&] { return !effects.IsPlaying(4); });
}

TEST_F(RealSoundTest, MusicFadeOutLowersThePlayingTrackAndStopsIt)
{
    CBgmCache music;
    music.SetFactory(&factory);
    AddEntry(music, 0, "bgm/theme.wav");
    CBgmPlayer player{ref_ptr<IBgmCache>(&music, false)};

    player.Load(0);
    player.Play();
    ref_ptr<ISoundObject> track = player.GetSound();
    ASSERT_TRUE(track);
    ASSERT_TRUE(track->IsPlay());
    EXPECT_TRUE(track->IsLoopPlay()) << "music loops";

    player.FadeOut(30);
    std::vector<int> volumes;
    for (int frame = 0; frame < 30; ++frame) {
        player.Update();
        volumes.push_back(track->GetVolume());
    }
    EXPECT_EQ(volumes.front(), VolumeToAttenuation(97));
    EXPECT_EQ(volumes[1], VolumeToAttenuation(94));
    for (std::size_t i = 1; i < volumes.size(); ++i)
        EXPECT_LE(volumes[i], volumes[i - 1]) << i;
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_FALSE(track->IsPlay()) << "the faded track keeps playing";
}

// A paused streamed track keeps its ring through a Stop of its own; the player's Load lets it
// go all the same, as it does a playing track's, rather than leaving it paused and holding
// its ring until the track is played again.
TEST_F(RealSoundTest, LoadAfterAPauseLetsTheOldStreamedTracksRingGo)
{
    CBgmCache music;
    music.SetFactory(&factory);
    music.SetWaveMode(true, true);
    for (int n = 0; n < 2; ++n) {
        const std::string name = "bgm/paused" + std::to_string(n) + ".wav";
        vdr_test::WriteFileBytes(root / name, Tone(400, 300 + 100 * n));
        AddEntry(music, n, name);
    }
    CBgmPlayer player{ref_ptr<IBgmCache>(&music, false)};
    player.Load(0);
    player.Play();
    ASSERT_NE(factory.GetDirectSound(), nullptr);
    platform::SoundMixer& mixer = factory.GetDirectSound()->GetDevice().Mixer();
    vdr_test::AwaitObserved("the track's ring", [&] { return mixer.VoiceCount() == 1; });
    player.Pause();
    player.Load(1);
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    vdr_test::AwaitObserved("the paused track's ring to go (kept otherwise)", [&] { return mixer.VoiceCount() == 0; });
}

// A long play through the player as the scenes drive it: six tracks, each started many times
// over by plays, fade-ins after a fade-out, and pauses with replays. A track change leaves
// nothing behind that piles up: the process has as many threads after the last change as
// after the first play, a stopped track keeps no device buffer, and the sounds alive are the
// six tracks the cache holds.
TEST_F(RealSoundTest, TrackChangesLeaveThreadsAndBuffersFlat)
{
    constexpr int kTracks = 6;
    CBgmCache music;
    music.SetFactory(&factory);
    // As the game makes its music: every track a streamed wave sound.
    music.SetWaveMode(true, true);
    for (int n = 0; n < kTracks; ++n) {
        const std::string name = "bgm/track" + std::to_string(n) + ".wav";
        vdr_test::WriteFileBytes(root / name, Tone(200 + 50 * n, 300 + 40 * n));
        AddEntry(music, n, name);
    }
    CBgmPlayer player{ref_ptr<IBgmCache>(&music, false)};
    // Frames of the game loop: the player's update, a little time for the worker and the mixer.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            player.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };

    // The first play opens the device.
    player.Load(0);
    player.Play();
    frames(5);
    ASSERT_TRUE(player.GetSound()->IsPlay());
    const int threadsAtFirst = ThreadCount();
    const long residentAtFirst = ResidentKb();

    int mostThreads = threadsAtFirst;
    for (int round = 0; round < 8; ++round) {
        for (int n = 0; n < kTracks; ++n) {
            switch ((round + n) % 3) {
            case 0:
                player.Load(n);
                player.Play();
                frames(3);
                break;
            case 1:
                // A scene change: the music fades out, the next scene's fades in.
                player.FadeOut(4);
                frames(5);
                EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
                player.Load(n);
                player.FadeIn(4);
                frames(5);
                EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
                break;
            case 2:
                player.Load(n);
                player.Play();
                frames(2);
                player.Pause();
                frames(2);
                player.Replay();
                frames(2);
                break;
            }
            EXPECT_TRUE(player.GetSound()->IsPlay()) << "round " << round << " track " << n;
            mostThreads = std::max(mostThreads, ThreadCount());
        }
    }
    player.Stop();
    frames(2);
    const int threadsAtEnd = ThreadCount();
    const long residentAtEnd = ResidentKb();
    RecordProperty("threads_at_first_play", threadsAtFirst);
    RecordProperty("threads_at_end", threadsAtEnd);
    RecordProperty("resident_kb_at_first_play", static_cast<int>(residentAtFirst));
    RecordProperty("resident_kb_at_end", static_cast<int>(residentAtEnd));

    EXPECT_EQ(mostThreads, threadsAtFirst) << "track changes made threads";
    EXPECT_EQ(threadsAtEnd, threadsAtFirst);
    ASSERT_NE(factory.GetDirectSound(), nullptr);
    platform::SoundMixer& mixer = factory.GetDirectSound()->GetDevice().Mixer();
    vdr_test::AwaitObserved("the stopped tracks' rings to go (kept otherwise)", [&] { return mixer.VoiceCount() == 0; });
    EXPECT_EQ(factory.GetSoundList().size(), std::size_t(kTracks));
}

} // namespace
} // namespace VDR
