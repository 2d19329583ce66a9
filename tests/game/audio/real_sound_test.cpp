// A sound effect and a music fade through the real sound objects: the engine's factory opens
// SDL's audio device on its dummy driver, the caches make wave sounds from generated files and
// the music player's fade reaches the playing track.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/sound/sound_object_factory.h"
#include "game/audio/bgm_player.h"
#include "game/audio/sound_globals.h"
#include "game/audio/volume_curve.h"
#include "tests/engine/sound/sound_fixture.h"

namespace VDR {
namespace {

using namespace orvascoEngine;

// Stereo 16-bit 440 Hz at 48 kHz.
std::vector<std::uint8_t> Tone(int milliseconds)
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 48 * milliseconds; ++i) {
        auto v = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440 * i / 48000.0));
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

bool WaitUntil(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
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
    EXPECT_TRUE(WaitUntil([&] { return !effects.IsPlaying(4); })) << "the effect never ended";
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

} // namespace
} // namespace VDR
