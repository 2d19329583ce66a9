// The game's sound set-up with its threads: the music table making streamed tracks, the effects
// cache loading its effects ahead one a frame (a start per number and frame at most), and a track
// starting on the stream worker while the effects are made. Run under ThreadSanitizer by the
// test command: what the game thread and the worker share must be guarded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/sound/sound_object_factory.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace {

using namespace orvascoEngine;

class SoundSetUpThreadTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        // As the game root sets its caches up.
        music.SetFactory(&factory);
        music.SetWaveMode(true, true);
        effects.SetFactory(&factory);
        effects.SetTrigger(1);
        effects.SetLoadAhead(true);
    }
    void TearDown() override
    {
        effects.Clear();
        music.Clear();
        ManualAudio::TearDown();
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        WriteFixture(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    CSoundObjectFactory factory;
    CBgmCache music;
    CSoundCache effects;
};

// A track starts while the effects are made one a frame (each new effect hands the settings to
// the wave output the worker reads them from): every effect loads once and plays its own
// samples, and the track is heard from its first frame.
TEST_F(SoundSetUpThreadTest, ATrackStartsWhileTheEffectsLoadAhead)
{
    constexpr int kEffects = 8;
    std::string list;
    std::vector<std::vector<std::uint8_t>> samples;
    for (int i = 0; i < kEffects; ++i) {
        samples.push_back(vdr_test::RampFrames(240, 11 * i + 1));
        WriteFixture("se" + std::to_string(i) + ".wav", vdr_test::BuildWave(samples.back()));
        list += "se" + std::to_string(i) + ".wav, " + std::to_string(i) + "\n";
    }
    WriteText("se.txt", list);
    const std::vector<std::uint8_t> track = vdr_test::RampFrames(48000 * 4, 5);
    WriteFixture("bgm.wav", vdr_test::BuildWave(track));
    WriteText("bgm.txt", "bgm.wav\n");
    WriteText("bgm_id.txt", "FIELD\n");
    ASSERT_EQ(music.LoadList("bgm.txt", false), 0);
    ASSERT_TRUE(music.LoadNames("bgm_id.txt"));
    ASSERT_EQ(effects.LoadList("se.txt"), 0);

    ref_ptr<ISoundObject> bgm = music.GetSound(music.FindTrack("FIELD"));
    ASSERT_EQ(bgm->GetType(), kSoundWaveSwitchable);
    bgm->SetLoopPlay(true);
    ASSERT_EQ(bgm->Play(), 0);
    // The effects are made while the worker builds the track's ring: no frame waits for it.
    for (int frame = 0; frame < kEffects; ++frame)
        effects.Update();
    for (int i = 0; i < kEffects; ++i)
        EXPECT_TRUE(effects.IsLoaded(i)) << i;

    // The track's first frames come once the worker has its ring playing: rendered in steps of
    // 10 ms until they do.
    std::vector<float> heard;
    vdr_test::AwaitObserved("the track's first frames", [&] {
        std::vector<float> out = Render(480);
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] != 0.0f) {
                heard.assign(out.begin() + static_cast<std::ptrdiff_t>(i), out.end());
                return true;
            }
        return false;
    });
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], vdr_test::Float16(track, i)) << "sample " << i;
    ASSERT_EQ(bgm->Stop(), 0);

    // Each effect loaded ahead plays its own samples.
    for (int i = 0; i < kEffects; ++i) {
        SCOPED_TRACE(i);
        effects.Play(i);
        effects.Update();
        std::vector<float> out = Render(240);
        for (std::size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], vdr_test::Float16(samples[static_cast<std::size_t>(i)], k)) << "sample " << k;
    }
}

} // namespace
