// The shared wait states and fade builders, run by a real scene stack.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "game/adventure/script_builders.h"
#include "game/adventure/wait_states.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "tests/game/adventure/fake_fade.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Runs the waits on the harness's scene stack with a fake fade behind the game root. Ids 2, 5 and
// 6 are the input, callback and frame waits, and 10 is a frame wait that serves as the input
// wait's cancel state. State 1 lies beneath them, so seeing it on top means the wait has returned.
class WaitStateTest : public ::testing::Test {
protected:
    WaitStateTest()
    {
        h.ctx.gameRoot.Reset(&root);
        h.factory->makers[2] = [] {
            auto* s = new CWaitInputState();
            // Names the state to call on cancel.
            s->SetState(10);
            return s;
        };
        h.factory->makers[5] = [this] { return callbackState = new CWaitCallbackState(); };
        h.factory->makers[6] = [] { return new CWaitFramesState(); };
        h.factory->makers[10] = [] { return new CWaitFramesState(); };
    }

    test::CStateHarness h;
    test::CFadeRoot root;
    CWaitCallbackState* callbackState = nullptr;
};

TEST_F(WaitStateTest, FrameWaitReturnsOnTheNthUpdateAndAtOnceForOneOrLess)
{
    struct Case {
        int n;
        int updates;
    };
    // INT_MIN is among the cases because counting down from it before comparing would overflow.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{INT_MIN, 1}, Case{-5, 1}}) {
        // The 99 lies under the argument and shows below that the wait pops one value and no more.
        h.ctx.PushValue(99);
        h.ctx.PushValue(c.n);
        h.stack.CallScene(6, true);
        int frames = 0;
        // The frames == 0 test forces a first frame, whatever the stack reports before it has run.
        // With N = 3 state 6 is still on top after frames 1 and 2 and gone after frame 3.
        while (h.stack.TopSceneId() == 6 || frames == 0) {
            h.Frame();
            ++frames;
            // Ends the loop if the wait never returns.
            ASSERT_LE(frames, 10) << c.n;
        }
        EXPECT_EQ(frames, c.updates) << c.n;
        EXPECT_EQ(h.ctx.TopValue(), 99) << c.n; // only N was popped
        h.ctx.PopValue();
    }
}

// The wait's argument is the frame count alone, compiled as one push and taken back whole.
TEST(WaitFramesArgumentsTest, TheFrameCountIsOnePushTakenBack)
{
    for (const int frames : {0, 30, -4}) {
        CCommandList list;
        WaitFramesArguments{frames}.Append(&list);
        ASSERT_EQ(list.Size(), 1) << frames;
        // Append and Push must leave the same single value, since Pop reads it back without
        // knowing which of them put it there.
        auto* push = dynamic_cast<CPushCommand*>(list.At(0));
        ASSERT_NE(push, nullptr) << frames;
        EXPECT_EQ(push->GetState(), frames);

        CSceneContext ctx;
        ctx.PushValue(99);
        WaitFramesArguments{frames}.Push(ctx);
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), (std::vector<int>{99, frames}));
        EXPECT_EQ(WaitFramesArguments::Pop(ctx).frames, frames);
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99});
    }
}

TEST_F(WaitStateTest, InputWaitPassesOnDecideOrCtrlAndLocks)
{
    for (int button : {kButtonDecide, kButtonCtrl}) {
        // Starts locked, so the check after the first frame proves that entering the wait unlocks
        // the input.
        h.input.locked = true;
        h.input.buttons.clear();
        h.stack.CallScene(2, true);
        h.Frame();
        EXPECT_FALSE(h.input.locked);
        EXPECT_EQ(h.stack.TopSceneId(), 2);
        // Ctrl counts while it is held, the decide button when it is let go, so each needs its own
        // value.
        h.input.buttons[button] = button == kButtonCtrl ? 1 : kButtonReleased;
        h.Frame();
        EXPECT_EQ(h.stack.TopSceneId(), 1) << button;
        EXPECT_TRUE(h.input.locked);
    }
}

TEST_F(WaitStateTest, CtrlHeldOnEntryPassesTheWaitFromItsNextFrame)
{
    h.input.buttons[kButtonCtrl] = 1;
    h.stack.CallScene(2, true);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 2);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    // A click is taken in the frame of entry.
    h.input.buttons.clear();
    h.input.buttons[kButtonDecide] = kButtonReleased;
    h.stack.CallScene(2, true);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
}

TEST_F(WaitStateTest, InputWaitCallsItsCancelStateAndWaitsOnAfterwards)
{
    h.stack.CallScene(2, true);
    h.Frame();
    h.input.buttons[kButtonCancel] = kButtonReleased;
    // Pushed before the frame that sees the cancel button, because state 10 takes its frame count
    // from the stack.
    h.ctx.PushValue(2); // the cancel state here waits two frames
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 10);
    EXPECT_TRUE(h.input.locked);
    // Otherwise the cancel button would still read as released when state 2 comes back, and could
    // call state 10 again.
    h.input.buttons.clear();
    h.Frame();
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 2);
    EXPECT_FALSE(h.input.locked); // unlocked again on its return

    // Without a cancel state the cancel button does nothing.
    CWaitInputState plain;
    EXPECT_EQ(plain.GetState(), -1);
}

TEST_F(WaitStateTest, CallbackWaitReturnsAtOnceWhenNoFadeRuns)
{
    h.stack.CallScene(5, true);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    // A handler left bound here would be called by the end of some later, unrelated fade.
    EXPECT_FALSE(root.fade.handler.IsBound());
}

TEST_F(WaitStateTest, CallbackWaitReturnsWhenTheFadeEndsAndIgnoresALaterEnd)
{
    // The fade has to run before the wait is entered, or the wait would return at once. The fake
    // only logs the 15 and counts nothing down, so the fade lasts until End is called.
    root.fade.FadeOut(15);
    h.stack.CallScene(5, true);
    h.Frame();
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 5);
    root.fade.End(h.ctx);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);

    // A stale end while another state is on top returns nothing.
    h.ctx.PushValue(5);
    h.stack.CallScene(6, true);
    h.Frame();
    // End invokes whatever handler the fade still holds. State 6 has had two of its five updates
    // by the check, so it can only be missing if that handler returned the wrong state.
    root.fade.End(h.ctx);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 6);
}

TEST_F(WaitStateTest, CallbackOutlivingItsStateIsHarmless)
{
    // Declared outside the block so that this copy of the handler outlives the state it was bound
    // to.
    IScreenFade::Handler kept;
    {
        CWaitCallbackState state;
        root.fade.FadeOut(3);
        state.OnInit(h.ctx);
        EXPECT_TRUE(state.IsWaiting());
        kept = root.fade.handler;
    }
    kept.Invoke(h.ctx); // the state is gone: nothing happens
    SUCCEED();
}

TEST_F(WaitStateTest, FadeCommandMapsDirectionAndColour)
{
    struct Case {
        int direction, frames, color;
        const char* call;
        std::uint32_t rgb;
    };
    // The last case covers values outside the known ones: direction 7 fades out like 0, and colour
    // -1 gives black like 0.
    for (Case c : {Case{0, 15, 0, "OUT 15", 0x000000}, Case{1, 30, 1, "IN 30", 0xFFFFFF},
                   Case{0, 5, 2, "OUT 5", 0xFF0000}, Case{7, 4, -1, "OUT 4", 0x000000}}) {
        root.fade.log.clear();
        ref_ptr<CCommandList> list(new CCommandList, true);
        AppendFadeCommands(c.direction, c.frames, c.color, list.get());
        ASSERT_EQ(list->Size(), 4);
        list->Append(new CPushCommand(7)); // not reached: the fade yields
        CScriptPlayer player;
        player.SetCommandList(list);
        h.ctx.PushValue(42);
        // The player runs here without a scene stack, so the test sets the container and the
        // update pass itself.
        h.ctx.currentContainer = &player;
        h.ctx.isUpdatePass = true;
        player.Update(h.ctx);
        // Index 4 is the extra push, the next command to run. Had the fade not yielded, 7 would
        // lie on top of the 42 checked below.
        EXPECT_EQ(player.GetState(), 4);
        EXPECT_EQ(root.fade.log, std::vector<std::string>{c.call});
        EXPECT_EQ(root.fade.color, c.rgb);
        EXPECT_EQ(h.ctx.TopValue(), 42);
        h.ctx.PopValue();
    }
}

TEST(ScriptBuilders, SeStateAndNumber)
{
    ref_ptr<CCommandList> list(new CCommandList, true);
    AppendSeStateCommands(7, list.get());
    AppendSeStateCommands(8, list.get(), 63);
    // Each call appends a push of the number and a call of a state: 7 then state 4, the default,
    // and 8 then state 63, named by the third argument.
    ASSERT_EQ(list->Size(), 4);
    EXPECT_NE(dynamic_cast<CPushCommand*>(list->At(0)), nullptr);
    EXPECT_EQ(list->At(0)->GetState(), 7);
    EXPECT_NE(dynamic_cast<CCallStateCommand*>(list->At(1)), nullptr);
    EXPECT_EQ(list->At(1)->GetState(), 4);
    EXPECT_EQ(list->At(3)->GetState(), 63);
    EXPECT_EQ(AppendNumber("ROW", 3), "ROW3");
    EXPECT_EQ(AppendNumber("BP ", -500), "BP -500");
}

} // namespace
} // namespace VDR
