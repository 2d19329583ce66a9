// States 43 (announcement) and 41 (conditions view): the arguments, the rows shown and where,
// the expert achievement, and the pages chosen for the condition indices.
#include <gtest/gtest.h>

#include "outcome_fixture.h"
#include "engine/core/sjis_text.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/command/condition_states.h"

namespace VDR::test {
namespace {

// Just enough interface for both states. CHANGE switches between the page of three rows and the
// achievement page; the three lists of PANEL_VICTORY are for victory, lose and expert. LIST has
// only C0 and C1: the INVALID and INVISIBLE pages looked up further down are not in this text.
const char* const kConditionGui =
    "<interface>"
    "<panel name=\"ROWS\"><widget name=\"V\"><obj/></widget><widget name=\"L\"><obj/></widget>"
    "<widget name=\"E\"><obj/></widget></panel>"
    "<panel name=\"CHANGE\" type=\"CTRL\"><widget name=\"VICTORY\"><panel name=\"ROWS\"/></widget>"
    "<widget name=\"EXPERT_GET\"><obj/></widget></panel>"
    "<panel name=\"PANEL_ANNOUNCE\"><widget name=\"CHANGE\"><panel name=\"CHANGE\"/></widget></panel>"
    "<panel name=\"LIST\" type=\"CTRL\"><widget name=\"C0\"><obj/></widget><widget name=\"C1\"><obj/></widget></panel>"
    "<panel name=\"PANEL_VICTORY\"><widget name=\"VICTORY\"><panel name=\"LIST\"/></widget>"
    "<widget name=\"LOSE\"><panel name=\"LIST\"/></widget><widget name=\"EXPERT\"><panel name=\"LIST\"/></widget>"
    "</panel></interface>";

class ConditionTest : public ::testing::Test {
protected:
    ConditionTest()
    {
        EXPECT_TRUE(run.definitions.Parse(kConditionGui));
        // All three indices start at 0, so a value left alone can be told from one that was set.
        run.world.SetVariable(world_var::kVictoryIndex, 0);
        run.world.SetVariable(world_var::kLoseIndex, 0);
        run.world.SetVariable(world_var::kExpertIndex, 0);
    }
    // Calls 43 with a change: pushes the show flag, expert, lose, victory and the kind 0.
    void Announce(int victory, int lose, int expert, int show)
    {
        // The back of the deque is the top of the stack: the state takes the kind first, then
        // victory, lose, expert and last the show flag.
        run.world.ctx.valueStack = {show, expert, lose, victory, 0};
        run.Start(map_state::kAnnounce);
        run.host.Frame();
    }
    CAnnounceState* Announcer()
    {
        // The table exists only after Start, so this and View must not be called earlier.
        return dynamic_cast<CAnnounceState*>(run.host.table->Find(map_state::kAnnounce));
    }
    CConditionViewState* View()
    {
        return dynamic_cast<CConditionViewState*>(run.host.table->Find(map_state::kMapResult));
    }
    IPanel* Rows() { return dynamic_cast<IPanel*>(Announcer()->ChangePanel()->FindChild("VICTORY")); }
    bool Ended() { return run.host.SceneState() == CSlgStateStack::kMapEndState; }
    // One click is two frames: one with the button set and one with it cleared, so that the next
    // click counts as a new press.
    void Click(int button)
    {
        run.host.input.buttons[button] = 3;
        run.host.Frame();
        run.host.input.buttons[button] = 0;
        run.host.Frame();
    }

    CCommandRun run;
};

// An index of -3 means no change: its row is hidden and its variable kept. -2 and -1 are real
// changes and are shown. The visible rows lie 22 apart, centred on 0: one at 0, two at -11 and 11,
// three at -22, 0 and 22. A hidden row takes no space, so in the second case rows 0 and 2 close
// up.
TEST(AnnounceRowsTest, ChangedRowsAreShownAndPlacedByTheirCount)
{
    struct Row {
        int victory, lose, expert;
        std::vector<int> ys;  // y of rows 0..2; 99 hidden
    };
    const Row rows[] = {
        {3, -3, -3, {0, 99, 99}},
        {1, -3, 2, {-11, 99, 11}},
        {-1, -2, 1, {-22, 0, 22}},
        {-3, 4, -3, {99, 0, 99}},
    };
    for (const Row& r : rows) {
        // A new run for each row, as the state writes to the variables and to its panels.
        CCommandRun fresh;
        ASSERT_TRUE(fresh.definitions.Parse(kConditionGui));
        fresh.world.SetVariable(world_var::kVictoryIndex, 0);
        fresh.world.SetVariable(world_var::kLoseIndex, 0);
        fresh.world.SetVariable(world_var::kExpertIndex, 0);
        fresh.world.ctx.valueStack = {1, r.expert, r.lose, r.victory, 0};
        fresh.Start(map_state::kAnnounce);
        fresh.host.Frame();
        auto* state = dynamic_cast<CAnnounceState*>(fresh.host.table->Find(map_state::kAnnounce));
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(fresh.world.ctx.valueStack.empty());
        // The 0 expected for an unchanged index is the start value set above.
        EXPECT_EQ(fresh.world.GetVariable(world_var::kVictoryIndex), r.victory >= -2 ? r.victory : 0);
        EXPECT_EQ(fresh.world.GetVariable(world_var::kLoseIndex), r.lose >= -2 ? r.lose : 0);
        EXPECT_EQ(fresh.world.GetVariable(world_var::kExpertIndex), r.expert >= -2 ? r.expert : 0);
        auto* page = dynamic_cast<IPanel*>(state->ChangePanel()->FindChild("VICTORY"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(state->ChangePanel()->GetCurrentPage(), page);
        for (int j = 0; j < 3; ++j) {
            CGuiObject* row = page->FindChildByKey(j);
            ASSERT_NE(row, nullptr);
            CDrawState own;
            row->GetDrawState(own, false);
            // 99 stands for hidden in the table, so one comparison checks both whether the row is
            // visible and where it is.
            EXPECT_EQ(row->IsVisible() ? own.y : 99, r.ys[static_cast<size_t>(j)]) << r.victory << " row " << j;
        }
        // With the show flag at 1 the announcement stays up until a button is pressed.
        EXPECT_NE(fresh.host.SceneState(), CSlgStateStack::kMapEndState);
    }
}

TEST_F(ConditionTest, AShownChangeOpensTheConditionsViewThenReturns)
{
    Announce(1, -1, -2, 1);
    // The input has to be open while the announcement waits for its click; it is locked again once
    // all is over.
    EXPECT_FALSE(run.host.input.locked);
    Click(0);
    ASSERT_EQ(run.host.stack->TopSceneId(), map_state::kMapResult);
    // The view shows the pages of the new indices.
    EXPECT_EQ(View()->ConditionPanel(0)->GetSelected(), 1);
    // Negative indices choose pages by name: -1 the INVALID page, here for lose, and -2 the
    // INVISIBLE page, here for expert. An index from 0 up is the page number itself, so victory 1
    // selects C1.
    EXPECT_EQ(View()->ConditionPanel(1)->GetSelected(), View()->ConditionPanel(1)->FindChildKey("INVALID"));
    EXPECT_EQ(View()->ConditionPanel(2)->GetSelected(), View()->ConditionPanel(2)->FindChildKey("INVISIBLE"));
    auto* none = dynamic_cast<CTextObject*>(View()->ConditionPanel(1)->GetCurrentPage());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetLabelText(), SJIS("・なし"));
    Click(1);
    Click(1);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(run.host.input.locked);
}

// No click is given: with the flag at 0 the state sets the variables and ends by itself within two
// frames.
TEST_F(ConditionTest, WithTheShowFlagOffTheVariablesChangeAndNothingIsShown)
{
    Announce(2, 3, 4, 0);
    run.host.Frame();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(run.world.GetVariable(world_var::kVictoryIndex), 2);
    EXPECT_EQ(run.world.GetVariable(world_var::kLoseIndex), 3);
    EXPECT_EQ(run.world.GetVariable(world_var::kExpertIndex), 4);
    EXPECT_TRUE(run.world.ctx.valueStack.empty());
    EXPECT_NE(run.host.stack->TopSceneId(), map_state::kMapResult);
}

TEST_F(ConditionTest, AnAchievedExpertConditionIsNotSetAgain)
{
    // Kind 3 comes alone on the stack, without indices or a show flag. It sets the expert index to
    // -1, which from then on marks the condition as achieved.
    run.world.ctx.valueStack = {3};
    run.Start(map_state::kAnnounce);
    run.host.Frame();
    EXPECT_EQ(run.world.GetVariable(world_var::kExpertIndex), -1);
    EXPECT_EQ(Announcer()->ChangePanel()->GetSelected(), Announcer()->ChangePanel()->FindChildKey("EXPERT_GET"));
    Click(0);
    EXPECT_TRUE(Ended()) << "no conditions view after the achievement";

    // A later change leaves the expert index at -1 and its row hidden.
    CCommandRun later;
    ASSERT_TRUE(later.definitions.Parse(kConditionGui));
    later.world.SetVariable(world_var::kExpertIndex, -1);
    // Asks for expert 5, lose unchanged and victory 2, with the expert condition already achieved.
    later.world.ctx.valueStack = {1, 5, -3, 2, 0};
    later.Start(map_state::kAnnounce);
    later.host.Frame();
    EXPECT_EQ(later.world.GetVariable(world_var::kExpertIndex), -1);
    auto* state = dynamic_cast<CAnnounceState*>(later.host.table->Find(map_state::kAnnounce));
    auto* page = dynamic_cast<IPanel*>(state->ChangePanel()->FindChild("VICTORY"));
    EXPECT_FALSE(page->FindChildByKey(2)->IsVisible());
    // The refused expert value is still taken off the stack; left there, it would be read by the
    // caller as its own.
    EXPECT_TRUE(later.world.ctx.valueStack.empty());
}

// No interface is parsed, so neither state finds its panel. Each must end by itself within two
// frames, as there is nothing to click, even though the show flag is 1.
TEST(ConditionMissingPanelsTest, WithoutTheirPanelsBothStatesAnswerAtOnce)
{
    CCommandRun run;
    run.world.ctx.valueStack = {1, 2, 3, 4, 0};
    run.Start(map_state::kAnnounce);
    run.host.Frame();
    run.host.Frame();
    EXPECT_EQ(run.host.SceneState(), CSlgStateStack::kMapEndState);
    // The variables are still set.
    EXPECT_EQ(run.world.GetVariable(world_var::kVictoryIndex), 4);
    // The stack was read in the usual order, from the top: kind 0, victory 4, lose 3, expert 2,
    // show 1.
    EXPECT_EQ(run.world.GetVariable(world_var::kExpertIndex), 2);

    CCommandRun view;
    view.Start(map_state::kMapResult);
    view.host.Frame();
    view.host.Frame();
    EXPECT_EQ(view.host.SceneState(), CSlgStateStack::kMapEndState);
}

} // namespace
} // namespace VDR::test
