// The plays' step script on its own, frame by frame, without running the game: one step's wait
// per frame, each act once, the next step only from the following frame, and a step that waits
// past its limit failing with its name.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/step_script.h"

namespace VDR {
namespace {

class StepScriptTest : public ::testing::Test {
protected:
    // Runs the script for frames first..last, with the frames it asked to stop on.
    std::vector<int> Run(test::CStepScript& script, int first, int last)
    {
        std::vector<int> stops;
        for (int frame = first; frame <= last; ++frame)
            if (script(player, root, frame))
                stops.push_back(frame);
        return stops;
    }

    CHeadlessPlayer player;
    CGameMain root;
};

TEST_F(StepScriptTest, EachStepActsOnceWhenReadyAndTheNextIsCheckedFromTheFollowingFrame)
{
    std::vector<std::string> log;
    int open = 3;  // the frame from which the first step is ready
    test::CStepScript script;
    auto note = [&](std::string what) {
        return [&log, what](CHeadlessPlayer&, CGameMain&, int frame) { log.push_back(what + "@" + std::to_string(frame)); };
    };
    script.Then(
        "first", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame >= open; }, note("first"));
    // Ready at once: it still waits for the frame after the first step's.
    script.Then(
        "second", [](CHeadlessPlayer&, CGameMain&, int) { return true; }, note("second"));
    script.Then("third", [](CHeadlessPlayer&, CGameMain&, int frame) { return frame == 7; }, note("third"))
        .Meanwhile(note("waiting"));

    EXPECT_EQ(script.Waiting(), "first");
    const std::vector<int> stops = Run(script, 0, 9);
    EXPECT_EQ(log, (std::vector<std::string>{"first@3", "second@4", "waiting@5", "waiting@6", "waiting@7", "third@7"}));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Waiting(), "done");
    EXPECT_TRUE(script.Passed("second"));
    // The run ends in the frame of the last step, and stays ended.
    EXPECT_EQ(stops, (std::vector<int>{7, 8, 9}));
}

TEST_F(StepScriptTest, FramesInStepCountFromTheStepsFirstFrame)
{
    test::CStepScript script;
    std::vector<int> seen;
    script.Then("first", [](CHeadlessPlayer&, CGameMain&, int frame) { return frame == 10; });
    script.Then("second", [&](CHeadlessPlayer&, CGameMain&, int frame) {
        seen.push_back(script.FramesInStep(frame));
        return script.FramesInStep(frame) == 2;
    });
    Run(script, 10, 14);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST_F(StepScriptTest, WithoutEndingWhenDoneTheRunGoesOn)
{
    test::CStepScript script;
    script.Then("only", [](CHeadlessPlayer&, CGameMain&, int frame) { return frame == 1; });
    script.EndWhenDone(false);
    EXPECT_EQ(Run(script, 0, 4), std::vector<int>{});
    EXPECT_TRUE(script.Done());
}

TEST_F(StepScriptTest, AStepPastItsFrameLimitFailsWithItsNameAndEndsTheRun)
{
    test::CStepScript script;
    script.Then("first", [](CHeadlessPlayer&, CGameMain&, int) { return true; });
    script.Then("the title waits", [](CHeadlessPlayer&, CGameMain&, int) { return false; }, {}, 5);
    std::vector<int> stops;
    // The step waits frames 1 to 5; in its sixth frame it has waited its five.
    EXPECT_NONFATAL_FAILURE(stops = Run(script, 0, 8), "step \"the title waits\" did not come within 5 frames (frame 6)");
    EXPECT_EQ(stops, (std::vector<int>{6, 7, 8}));
    EXPECT_TRUE(script.TimedOut());
    EXPECT_FALSE(script.Done());
    EXPECT_EQ(script.Waiting(), "the title waits");
}

TEST_F(StepScriptTest, StopEndsTheRunInThatFrameWithTheStepNotDone)
{
    test::CStepScript script;
    script.Then("lost", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame == 5; })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain&, int frame) {
            if (frame == 2)
                script.Stop();
        });
    EXPECT_EQ(Run(script, 0, 3), (std::vector<int>{2, 3}));
    EXPECT_FALSE(script.Done());

    // From the step's own check, as a play gives up on a screen that is not there.
    test::CStepScript lost;
    lost.Then("gone", [&](CHeadlessPlayer&, CGameMain&, int frame) {
        if (frame == 1)
            lost.Stop();
        return false;
    });
    EXPECT_EQ(Run(lost, 0, 2), (std::vector<int>{1, 2}));
    EXPECT_FALSE(lost.TimedOut());
}

} // namespace
} // namespace VDR
