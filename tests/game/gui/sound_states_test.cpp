// The two waiting states of the music player and the sound effects, run by a real scene stack.
#include <gtest/gtest.h>

#include "game/audio/bgm_player.h"
#include "game/audio/se_helpers.h"
#include "game/gui/sound_states.h"
#include "game/audio/sound_globals.h"
#include "tests/game/gui/state_harness.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

TEST(WaitBgmState, WaitsWhilePausedOrFadingAndReturnsOncePlayingOrStopped)
{
    test::CStateHarness h;
    // Declared before the player, which refers to it without owning it.
    test::CRecordingBgmCache cache;
    cache.Add(1, "FIELD");
    CBgmPlayer player{ref_ptr<orvascoEngine::IBgmCache>(&cache, false)};
    h.ctx.musicPlayer = &player;
    h.factory->makers[50] = [] { return new CWaitBgmState(); };

    player.Load(1);
    player.FadeIn(3);
    h.stack.CallScene(50, true);
    // The three-frame fade is stepped after each scene frame, so the state still sees it running
    // in frames 0, 1 and 2. The third step completes it, and the next frame is the first that can
    // return.
    for (int frame = 0; frame < 3; ++frame) {
        h.Frame();
        EXPECT_EQ(h.stack.TopSceneId(), 50) << frame;
        player.Update(); // the frame loop steps the music after drawing
    }
    h.Frame(); // the fade ended after the third frame
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_EQ(h.factory->messages, std::vector<int>{50});

    player.Pause();
    // The maker builds a new state for this call; a pause has no end of its own, so the state
    // waits until Stop.
    h.stack.CallScene(50, true);
    h.Frame();
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 50);
    player.Stop();
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
}

class SeStateTest : public ::testing::Test {
protected:
    SeStateTest()
    {
        h.factory->makers[60] = [] { return new CSeState(); };
        h.root.sounds.Add(3)->playing = true;
    }
    // Leaves the sound number on top of 77 and runs one frame, so on return the state has already
    // taken its argument.
    void Enter(int sound)
    {
        h.ctx.PushValue(77);
        h.ctx.PushValue(sound);
        h.stack.CallScene(60, true);
        h.Frame();
    }

    test::CStateHarness h;
};

TEST_F(SeStateTest, ReturnsWhenTheEffectEndsAndRestoresTheLock)
{
    // A locked input reads every button as 0, so the state has to unlock it to notice a cancel
    // while it waits.
    h.input.locked = true;
    Enter(3);
    EXPECT_EQ(h.ctx.TopValue(), 77); // only the number was popped
    EXPECT_FALSE(h.input.locked);    // unlocked while waiting
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 60);

    // Set on the sound itself rather than through the cache, so a "Stop" in the cache's log could
    // only come from the state.
    h.root.sounds.Sound(3)->playing = false;
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_TRUE(h.input.locked);
    EXPECT_TRUE(h.root.sounds.log.empty()); // nothing was stopped
}

TEST_F(SeStateTest, CancelHeldOrCtrlStopsTheEffectAndReturnsNextFrame)
{
    // Cancel has to be held, while Ctrl works both pushed and held; Decide does not stop the
    // effect.
    const struct {
        int button;
        int state;
        bool stops;
    } rows[] = {
        {kButtonCancel, kButtonHeld, true},    {kButtonCancel, kButtonPushed, false},
        {kButtonCancel, kButtonReleased, false}, {kButtonCtrl, kButtonHeld, true},
        {kButtonCtrl, kButtonPushed, true},      {kButtonDecide, kButtonHeld, false},
    };
    for (const auto& row : rows) {
        test::CStateHarness fresh;
        fresh.factory->makers[60] = [] { return new CSeState(); };
        fresh.root.sounds.Add(3)->playing = true;
        fresh.ctx.PushValue(3);
        fresh.stack.CallScene(60, true);
        fresh.Frame();
        // Set only after the entry frame, so the press meets a state that is already waiting.
        fresh.input.buttons[row.button] = row.state;
        fresh.Frame();
        EXPECT_EQ(!fresh.root.sounds.Sound(3)->playing, row.stops) << row.button << " " << row.state;
        // In a stopping row the input is locked for the one frame between the stop and the return.
        EXPECT_EQ(fresh.input.locked, row.stops);
        fresh.Frame();
        EXPECT_EQ(fresh.stack.TopSceneId(), row.stops ? 1 : 60);
        EXPECT_FALSE(fresh.input.locked); // the lock found on entry comes back
    }
}

TEST_F(SeStateTest, AnEffectTheCacheDoesNotHoldCountsAsStopped)
{
    h.input.locked = true;
    // No sound 42 was added, so the single frame inside Enter already returns to the caller with
    // the lock in place.
    Enter(42);
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_TRUE(h.input.locked);
}

} // namespace
} // namespace VDR
