/*
 * Builds movie clips from a small in-memory symbol text and steps them frame by frame, checking
 * when they finish, hide, detach or merely play out. The fixture's manager swaps real graphics for
 * probes that record into a shared list, and Step turns that list into the sprites drawn in one
 * frame. Each clip is reset with the shared context before it is stepped.
 */
#include "game/map/states/clip_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/gui/gui_container.h"
#include "tests/game/gui/symbol_test_util.h"

namespace VDR {
namespace {

using test::Keyframe;

// The three clips differ in how they end: ONCE runs 1+1+1 frames and stops, LOOP has layers of 2+3
// and 1 frames, and HOLD ends on a keyframe of duration -1. Length takes LOOP's longer layer,
// giving 5, and counts the -1 keyframe as one frame, giving 2 for HOLD.
const std::string kSymbols = "<symbol>" + test::Graphics(4) +
                             "<movieclip name=\"ONCE\" type=\"DEMO\"><layer>" + Keyframe("G1") + Keyframe("G2") +
                             Keyframe("G3") + "</layer></movieclip>" +
                             "<movieclip name=\"LOOP\"><layer>" + Keyframe("G1", 2) + Keyframe("G2", 3) +
                             "</layer><layer>" + Keyframe("G3") + "</layer></movieclip>" +
                             "<movieclip name=\"HOLD\" type=\"DEMO\"><layer>" + Keyframe("G1") + Keyframe("G2", -1) +
                             "</layer></movieclip>" + "</symbol>";

class ClipStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-filled
        // symbol table.
        ASSERT_TRUE(symbols.ParseText(kSymbols, ""));
        test::NumberGraphics(symbols, 4);
    }
    // One update and draw of the host; the sprites drawn.
    std::vector<int> Step(CGuiObject& host) { return test::Frame(host, ctx, symbols.drawn); }

    struct Manager : CSlgSymbolManager {
        // Probes keep a pointer to drawn, so the manager has to outlive the clips; clips are
        // locals of the test bodies and die before the fixture.
        CGuiObject* CreateGraphic(const CSymbolDef& def) override { return new test::DrawProbe(&drawn, def.slots[0]); }
        std::vector<test::DrawRecord> drawn;
    } symbols;
    CSceneContext ctx;
};

TEST_F(ClipStateTest, OnlyMovieClipSymbolsMakeClips)
{
    std::unique_ptr<CClipState> once(symbols.CreateClipByName("ONCE"));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->GetKind(), ClipDemo);
    EXPECT_EQ(once->LayerCount(), 1);
    EXPECT_EQ(once->Length(), 3);
    EXPECT_FALSE(once->IsAutoDetach());

    std::unique_ptr<CClipState> loop(symbols.CreateClipByName("LOOP"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Length(), 5);
    std::unique_ptr<CClipState> hold(symbols.CreateClipByName("HOLD"));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->Length(), 2);

    // G1 exists but is a graphic, so it is refused just like an unknown name or a bad index.
    EXPECT_EQ(symbols.CreateClipByName("G1"), nullptr);
    EXPECT_EQ(symbols.CreateClipByName("MISSING"), nullptr);
    EXPECT_EQ(symbols.CreateClip(-1), nullptr);
    EXPECT_EQ(symbols.CreateClip(kNoSymbol), nullptr);
    EXPECT_EQ(CreateClipStateByName(nullptr, "ONCE"), nullptr);
}

TEST_F(ClipStateTest, FinishedClipHidesAndLeavesItsHostOnlyWhenAutoDetaching)
{
    for (bool autoDetach : {false, true}) {
        SCOPED_TRACE(autoDetach);
        CGuiContainer host;
        CClipState* clip = symbols.CreateClipByName("ONCE");
        ASSERT_NE(clip, nullptr);
        clip->SetAutoDetach(autoDetach);
        host.AddChild(clip, 3);
        clip->Reset(ctx);
        int frames = 0;
        // The cap of 10 turns a clip that never finishes into a failed count below instead of an
        // endless loop.
        while (!clip->IsFinished() && frames < 10) {
            Step(host);
            ++frames;
        }
        EXPECT_EQ(frames, 3);
        EXPECT_FALSE(clip->IsVisible());
        EXPECT_TRUE(clip->HasPlayedOut());
        EXPECT_EQ(host.FindChild(3) != nullptr, !autoDetach);
        // Nothing is drawn in either pass: the clip is still a child but hidden, or it has left
        // the host.
        EXPECT_TRUE(Step(host).empty());

        // A reset plays it from the start again, visible.
        clip->Reset(ctx);
        EXPECT_TRUE(clip->IsVisible());
        EXPECT_FALSE(clip->IsFinished());
        EXPECT_EQ(clip->FramesPlayed(), 0);
        if (autoDetach)
            delete clip;  // detached, so the host no longer owns it
    }
}

TEST_F(ClipStateTest, LoopingAndHeldClipsPlayOutAfterTheirLength)
{
    for (const char* name : {"LOOP", "HOLD"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CClipState> clip(symbols.CreateClipByName(name));
        ASSERT_NE(clip, nullptr);
        clip->Reset(ctx);
        for (int frame = 0; frame < clip->Length(); ++frame) {
            EXPECT_FALSE(clip->HasPlayedOut()) << frame;
            Step(*clip);
        }
        EXPECT_TRUE(clip->HasPlayedOut());
        // Playing out and finishing are separate states: LOOP after 5 frames and HOLD after 2 have
        // played out, yet both stay visible and unfinished.
        EXPECT_FALSE(clip->IsFinished());
        EXPECT_TRUE(clip->IsVisible());
    }
}

TEST_F(ClipStateTest, AStillClipHoldsAGraphicSymbolAndIsMadeOfNothingElse)
{
    std::unique_ptr<CClipState> still(CreateStillClipStateByName(&symbols, "G2"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetKind(), ClipDemo);
    EXPECT_EQ(still->Length(), 1);
    still->Reset(ctx);
    const std::vector<int> first = Step(*still);
    // Without this check, a clip that draws nothing would pass the comparisons below, since empty
    // frames are equal.
    EXPECT_FALSE(first.empty());
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Step(*still), first) << frame;
    EXPECT_FALSE(still->IsFinished());
    EXPECT_TRUE(still->HasPlayedOut());

    EXPECT_EQ(CreateStillClipStateByName(&symbols, "ONCE"), nullptr);
    EXPECT_EQ(CreateStillClipStateByName(&symbols, "MISSING"), nullptr);
    EXPECT_EQ(CreateStillClipStateByName(nullptr, "G2"), nullptr);
}

} // namespace
} // namespace VDR
