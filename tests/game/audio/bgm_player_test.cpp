/*
 * Checks the volume curve, then drives the music player against recording sounds that log their
 * calls and volumes, so every expectation is about what the player asked of a track. Load or
 * LoadByName picks a track through the cache, Play or FadeIn starts it, and fades advance one step
 * per Update, so a test has to call Update once for each frame it wants to pass. The music volume
 * lives in SoundGlobals, outside the player, and would leak from one test into the next unless it
 * is put back to 0.
 */
#include "game/audio/bgm_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/sound_globals.h"
#include "game/audio/volume_curve.h"
#include "tests/game/gui/sound_recorder.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;
using test::CRecordingBgmCache;
using test::CRecordingSound;

TEST(VolumeCurve, LevelsAndAttenuationsBothWays)
{
    // The curve has two slopes that meet at level 10: below it a level is worth 450, above it 50.
    // Level 9 gives -9000 + 9 * 450 = -4950, and level 55 gives -4500 + 45 * 50 = -2250. Level 0
    // leaves the line and drops to -10000, and a negative level is held there.
    const struct {
        int level;
        int attenuation;
    } toAttenuation[] = {{0, -10000}, {1, -8550}, {9, -4950}, {10, -4500}, {55, -2250}, {100, 0}, {-3, -10000}};
    for (const auto& row : toAttenuation)
        EXPECT_EQ(VolumeToAttenuation(row.level), row.attenuation) << row.level;

    // The way back cuts fractions off: -8999 is only 1/450 of a level above -9000 and reads as 0.
    // Everything quieter than level 1's -8550 therefore counts as silence.
    const struct {
        int attenuation;
        int level;
    } toLevel[] = {{-10000, 0}, {-9000, 0}, {-8999, 0}, {-8550, 1}, {-4950, 9}, {-4500, 10}, {-2250, 55}, {0, 100}};
    for (const auto& row : toLevel)
        EXPECT_EQ(AttenuationToLevel(row.attenuation), row.level) << row.attenuation;

    // Every level of the sliders survives the round trip.
    for (int level = 0; level <= 100; ++level)
        EXPECT_EQ(AttenuationToLevel(VolumeToAttenuation(level)), level) << level;
}

class BgmPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundGlobals().musicVolume = 0;
        track1 = cache.Add(1, "FIELD");
        track2 = cache.Add(2, "BATTLE");
    }
    void TearDown() override { SoundGlobals().musicVolume = 0; }

    // The cache is declared before the player because the player is built from its address, and
    // members are built in this order and destroyed in reverse.
    CRecordingBgmCache cache;
    CRecordingSound* track1 = nullptr;
    CRecordingSound* track2 = nullptr;
    CBgmPlayer player{ref_ptr<orvascoEngine::IBgmCache>(&cache, false)};
};

TEST_F(BgmPlayerTest, LoadSelectsALoopingTrackWithoutPlayingIt)
{
    // The volume is set before the load because the test expects Load itself to hand it to the
    // track, with no Play in between.
    SoundGlobals().musicVolume = -2250;
    player.LoadByName("BATTLE");
    EXPECT_EQ(player.GetTrack(), 2);
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_TRUE(track2->loop);
    EXPECT_EQ(track2->volume, -2250);
    EXPECT_TRUE(track2->log.empty());

    player.Play();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    EXPECT_EQ(track2->log, (std::vector<std::string>{"Play"}));

    // A name the cache does not know selects silence under -1.
    player.LoadByName("NOWHERE");
    EXPECT_EQ(player.GetTrack(), -1);
    // The failed lookup still goes to the cache, as a request for -1. Play then changes the state
    // although there is nothing to hear.
    EXPECT_EQ(cache.requested.back(), -1);
    player.Play();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
}

TEST_F(BgmPlayerTest, LoadWhilePlayingStopsTheOldTrackFirst)
{
    player.Load(1);
    player.Play();
    player.Load(2);
    EXPECT_EQ(track1->log, (std::vector<std::string>{"Play", "Stop"}));
    EXPECT_FALSE(track1->playing);
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_EQ(player.GetTrack(), 2);

    // From the stopped state nothing is stopped again.
    player.Load(1);
    EXPECT_EQ(track2->log, std::vector<std::string>{});
}

// Load, Stop and the end of a fade-out stop the current track, and a paused wave sound
// ignores Stop until its pauses are undone: the track is let go stopped and rewound, not
// left paused where a later Replay would go on from. Its pauses are undone in silence.
TEST_F(BgmPlayerTest, APausedTrackIsStoppedByLoadStopAndAFadeOutsEnd)
{
    const struct {
        const char* what;
        void (*end)(CBgmPlayer&);
    } ends[] = {
        {"Load of another track", [](CBgmPlayer& p) { p.Load(2); }},
        {"Load of the same track", [](CBgmPlayer& p) { p.Load(1); }},
        {"Stop", [](CBgmPlayer& p) { p.Stop(); }},
        {"the end of a fade-out", [](CBgmPlayer& p) {
             p.FadeOut(0);
             p.Update();
         }},
    };
    // Pauses nest: one or two outstanding.
    for (int outstanding : {1, 2})
    for (const auto& row : ends) {
        SCOPED_TRACE(std::string(row.what) + ", pauses " + std::to_string(outstanding));
        // An audible music volume, so that a pause undone at this level can be told from one
        // undone at -10000.
        SoundGlobals().musicVolume = -1000;
        player.Load(1);
        player.Play();
        // Two pauses less one replay leave one outstanding, and the extra Pause below makes it
        // two. The replay in the middle shows that the count still open on the track matters, not
        // how often Pause was called.
        player.Pause();
        player.Pause();
        player.Replay();
        if (outstanding == 2)
            player.Pause();
        // Drops the setup's own Replay, which would otherwise be counted among those made by the
        // ending under test.
        track1->log.clear();
        track1->replayVolumes.clear();
        row.end(player);
        EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
        EXPECT_EQ(track1->pauses, 0) << "the old track is left paused";
        EXPECT_FALSE(track1->playing);
        ASSERT_FALSE(track1->log.empty());
        EXPECT_EQ(track1->log.back(), "Stop");
        // One Replay is expected for each outstanding pause: fewer would leave the track deaf to
        // Stop.
        EXPECT_EQ(track1->replayVolumes.size(), static_cast<std::size_t>(outstanding));
        for (int volume : track1->replayVolumes)
            EXPECT_EQ(volume, -10000) << "a pause was undone aloud";
        // The rows share the player and the tracks. Stop drops the selected track, so the next row
        // starts with none.
        player.Stop();
    }
}

TEST_F(BgmPlayerTest, PauseReplayAndStop)
{
    player.Load(1);
    player.Play();
    player.Pause();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Paused);
    player.Replay();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    player.Stop();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_EQ(player.GetTrack(), -1);
    EXPECT_EQ(track1->log, (std::vector<std::string>{"Play", "Pause", "Replay", "Stop"}));
}

TEST_F(BgmPlayerTest, ThirtyFrameFadeOutPassesEveryThirdLevelAndStops)
{
    player.Load(1);
    player.Play();
    player.FadeOut(30);
    EXPECT_EQ(player.GetState(), CBgmPlayer::FadingOut);
    EXPECT_EQ(track1->volume, 0); // the music volume is applied when the fade starts
    // Forgets the volumes set by the load and the start of the fade, so the list holds only what
    // the updates set.
    track1->volumes.clear();

    std::vector<int> expected;
    // Each step is computed from the start level, not from the step before, and integer division
    // cuts toward zero: k = 1 gives 100 - 3 = 97, k = 2 gives 100 - 6 = 94, k = 3 gives 90 and k =
    // 30 gives 0. Rounding errors thus never add up, and the last frame lands exactly on silence.
    for (int k = 1; k <= 30; ++k)
        expected.push_back(VolumeToAttenuation(100 + k * -100 / 30));
    for (int k = 1; k <= 29; ++k) {
        player.Update();
        ASSERT_EQ(player.GetState(), CBgmPlayer::FadingOut) << k;
    }
    player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_EQ(player.GetTrack(), -1);
    // Comparing the whole list also proves that each update sets the volume once and that stopping
    // the track sets no further one.
    EXPECT_EQ(track1->volumes, expected);
    EXPECT_EQ(expected.front(), VolumeToAttenuation(97));
    EXPECT_EQ(expected[1], VolumeToAttenuation(94));
    EXPECT_EQ(track1->volume, -10000);
    EXPECT_EQ(track1->log.back(), "Stop");
}

TEST_F(BgmPlayerTest, FadeOutOverNoFramesStopsInTheNextUpdate)
{
    player.Load(1);
    player.Play();
    player.FadeOut(0);
    // The call alone does not stop the track, even for a length of 0. Whoever needs it stopped
    // must let one Update run.
    EXPECT_EQ(player.GetState(), CBgmPlayer::FadingOut);
    player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    EXPECT_FALSE(track1->playing);
}

TEST_F(BgmPlayerTest, FadeInStartsSilentAndRisesToTheMusicVolume)
{
    SoundGlobals().musicVolume = -4500; // level 10
    player.Load(2);
    player.FadeIn(4);
    EXPECT_EQ(player.GetState(), CBgmPlayer::FadingIn);
    EXPECT_EQ(track2->log, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(track2->volume, -10000);
    track2->volumes.clear();
    for (int k = 0; k < 4; ++k)
        player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    // The target is level 10 over 4 frames, so the levels are k * 10 / 4 cut to whole numbers: 2,
    // 5, 7 and 10.
    EXPECT_EQ(track2->volumes, (std::vector<int>{VolumeToAttenuation(2), VolumeToAttenuation(5),
                                                 VolumeToAttenuation(7), VolumeToAttenuation(10)}));
    player.Update(); // nothing more once playing
    EXPECT_EQ(track2->volumes.size(), 4u);
}

TEST_F(BgmPlayerTest, FadeInAtSilenceEndsInItsFirstUpdateStillSilent)
{
    SoundGlobals().musicVolume = -10000;
    player.Load(1);
    // With a target level of 0 there is nothing to climb, so the fade is over after one update
    // instead of 60.
    player.FadeIn(60);
    player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    EXPECT_EQ(track1->volume, -10000);
}

TEST_F(BgmPlayerTest, SetVolumeReachesAPausedTrackButOnlyStoresWhileStopped)
{
    player.Load(1);
    // Load sets a volume of its own, which must not be mistaken for one passed on by SetVolume.
    track1->volumes.clear();
    player.SetVolume(-1000);
    EXPECT_TRUE(track1->volumes.empty());
    EXPECT_EQ(SoundGlobals().musicVolume, -1000);

    player.Play();
    player.Pause();
    player.SetVolume(-3000);
    EXPECT_EQ(track1->volume, -3000);
    player.Replay();
    // Replay must not bring back the volume from before the pause.
    EXPECT_EQ(track1->volume, -3000);
}

TEST(BgmPlayer, BeforeAnyLoadStatesChangeAndNothingPlays)
{
    CBgmPlayer player{ref_ptr<orvascoEngine::IBgmCache>()};
    player.Play();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    player.Pause();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Paused);
    // A fade-out runs from the paused state too, and takes its two updates even with no track to
    // lower.
    player.FadeOut(2);
    player.Update();
    player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
    player.FadeIn(1);
    player.Update();
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    player.SetVolume(-500);
    player.Stop();
    player.Load(3); // no cache: silence
    player.Play();
    EXPECT_FALSE(player.GetSound());
    // Without a cache no name is known: the track is the absent -1, not track 0.
    player.LoadByName("TITLE");
    EXPECT_EQ(player.GetTrack(), -1);
    // SetVolume above wrote to the shared globals, and this test has no fixture whose TearDown
    // would reset them.
    SoundGlobals().musicVolume = 0;
}

} // namespace
} // namespace VDR
