// The system menu hosted by state 50: its fade-in, cancel, going to the title, asking for the
// program's end; and the released-button tests.
#include <gtest/gtest.h>

#include "outcome_fixture.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/map/command/system_menu_state.h"
#include "tests/game/gui/recording_root.h"

namespace VDR::test {
namespace {

// The widget names are the ones the tests pass to Button().
const char* const kExitGui =
    "<interface><panel name=\"EXIT\"><widget name=\"GOTITLE\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"ENDGAME\"><obj type=\"BUTTON\"/></widget></panel></interface>";

using CQuitRoot = test::CRecordingRoot;

// Drives the menu through a full host run. The recording root stands in the scene context and
// counts the requests to quit.
class SystemMenuTest : public ::testing::Test {
protected:
    void Open(bool withPanel = true)
    {
        // Without the parse the state finds no panel, which is how the tests reach the early
        // return.
        if (withPanel) {
            ASSERT_TRUE(run.definitions.Parse(kExitGui));
        }
        run.world.ctx.gameRoot = root;
        run.host.input.x = 200;
        run.host.input.y = 150;
        run.Start(map_state::kSystemMenu);
        // This first frame already takes one step of the fade, so a test starts at a tenth, not at
        // 0.
        run.host.Frame();
    }
    CSystemMenu* Menu()
    {
        auto* state = dynamic_cast<CSystemMenuState*>(run.host.table->Find(map_state::kSystemMenu));
        // Null when state 50 is missing or of another type. Button() does not check for this, so
        // the menu must be open before it is called.
        return state ? state->Menu() : nullptr;
    }
    CButton* Button(const char* name) { return dynamic_cast<CButton*>(Menu()->Panel()->FindChild(name)); }
    bool Ended() { return run.host.SceneState() == CSlgStateStack::kMapEndState; }
    void FadeIn()
    {
        // Counting starts at 1 because Open() ran the first frame; nine more complete the ten.
        // Input must stay locked until the last.
        for (int i = 1; i < CSystemMenu::kFadeFrames; ++i) {
            EXPECT_TRUE(run.host.input.locked) << i;
            run.host.Frame();
        }
        EXPECT_FALSE(run.host.input.locked);
    }

    CCommandRun run;
    orvascoEngine::ref_ptr<CQuitRoot> root = orvascoEngine::make_ref<CQuitRoot>();
};

// The menu fades in over 10 frames, a tenth of the way each frame (the counter's value rounded
// down), the backdrop at half of it; the pointer glides onto the menu in 7 frames.
TEST_F(SystemMenuTest, ThePanelFadesInByTenthsAndThePointerGlidesOntoIt)
{
    Open();
    ASSERT_NE(Menu(), nullptr);
    auto alpha = [this] {
        CDrawState s;
        Menu()->Panel()->GetDrawState(s, false);
        return s.alpha;
    };
    EXPECT_EQ(run.host.input.glides, (std::vector<test::CRecordingInput::Glide>{{200, 150, 7}}));
    // Both lists begin with the value left by Open(), so nine further frames make ten entries.
    std::vector<int> alphas{alpha()}, backdrop{Menu()->BackdropLevel()};
    // The limit of 20 ends the loop if the input is never unlocked.
    while (run.host.input.locked && alphas.size() < 20) {
        run.host.Frame();
        alphas.push_back(alpha());
        backdrop.push_back(Menu()->BackdropLevel());
    }
    // The third step is 255 * 3 / 10 = 76.5, cut to 76, and half of that gives a backdrop of 38.
    // The last step is 255 and 127.
    EXPECT_EQ(alphas, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    EXPECT_EQ(backdrop, (std::vector<int>{12, 25, 38, 51, 63, 76, 89, 102, 114, 127}));
}

TEST_F(SystemMenuTest, TheBackdropFollowsTheFadeAndCancelWaitsForIt)
{
    Open();
    ASSERT_NE(Menu(), nullptr);
    CDrawState at;
    Menu()->GetDrawState(at, false);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 150);
    EXPECT_LT(Menu()->BackdropLevel(), 127);
    // The button stays pressed while FadeIn() runs its frames, and the menu must still be open
    // afterwards.
    run.host.input.buttons[1] = 3;  // locked: not heard
    FadeIn();
    EXPECT_EQ(Menu()->BackdropLevel(), 127);
    EXPECT_FALSE(Ended());
    run.host.input.buttons[1] = 3;
    run.host.Frame();
    run.host.Frame();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(run.host.input.locked);
    // Cancel leaves no value behind, unlike going to the title, which pushes -1.
    EXPECT_TRUE(run.world.ctx.valueStack.empty());
}

TEST_F(SystemMenuTest, GoTitleEndsTheMapWithMinusOne)
{
    Open();
    FadeIn();
    // The end comes within the decide itself; no frame runs before the checks.
    Button("GOTITLE")->OnDecide(run.world);
    EXPECT_EQ(run.host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(run.world.ctx.valueStack, std::deque<int>{-1});
    EXPECT_FALSE(run.host.input.cursorVisible);
    EXPECT_TRUE(run.host.input.locked);
}

TEST_F(SystemMenuTest, EndGameAsksForTheQuitAndTheMenuStaysOpen)
{
    Open();
    FadeIn();
    Button("ENDGAME")->OnDecide(run.world);
    // A second decide is counted again, since the request neither closes the menu nor blocks the
    // button.
    Button("ENDGAME")->OnDecide(run.world);
    run.host.Frame();
    EXPECT_EQ(root->quits, 2);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(run.host.stack->TopSceneId(), map_state::kSystemMenu);
}

TEST_F(SystemMenuTest, WithoutItsPanelTheStateReturnsAtOnce)
{
    Open(false);
    run.host.Frame();
    EXPECT_TRUE(Ended());
    // Leaving for want of a panel must not be taken as a wish to quit.
    EXPECT_EQ(root->quits, 0);
}

TEST(ClickTest, OnlyAReleaseCounts)
{
    CMapInput input;
    CSceneContext ctx;
    ctx.input = &input;
    // Each state is tried on one button while the other is at 0, so a test that read the wrong
    // button would show up.
    for (int state : {kButtonUp, kButtonHeld, kButtonPushed, kButtonReleased, kButtonDragging}) {
        input.buttons[0] = state;
        input.buttons[1] = 0;
        EXPECT_EQ(IsDecideClicked(ctx), state == kButtonReleased) << state;
        EXPECT_FALSE(IsCancelClicked(ctx));
        input.buttons[0] = 0;
        input.buttons[1] = state;
        EXPECT_EQ(IsCancelClicked(ctx), state == kButtonReleased) << state;
        EXPECT_FALSE(IsDecideClicked(ctx));
    }
    // A context given no input answers false.
    CSceneContext none;
    EXPECT_FALSE(IsDecideClicked(none));
}

} // namespace
} // namespace VDR::test
