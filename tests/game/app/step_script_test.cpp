// The plays' step script on its own, frame by frame, without running the game: one step's wait
// per frame, each act once, the next step only from the following frame, and a step that waits
// past its limit failing with its name; a repeated run of steps going back while it should, a step
// going on with an earlier or a later one, and either failing with the steps' names past its bound.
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

TEST_F(StepScriptTest, ARepeatedRoundGoesBackWhileItShouldAndThenOnToTheNextStep)
{
    std::vector<std::string> log;
    int rounds = 0;
    test::CStepScript script;
    auto note = [&](std::string what) {
        return [&log, what](CHeadlessPlayer&, CGameMain&, int frame) { log.push_back(what + "@" + std::to_string(frame)); };
    };
    auto always = [](CHeadlessPlayer&, CGameMain&, int) { return true; };
    script.Then("before", always, note("before"));
    script.Then("phase", always, [&](CHeadlessPlayer& p, CGameMain& r, int frame) {
        ++rounds;
        note("phase")(p, r, frame);
    });
    script.Then("answer", [](CHeadlessPlayer&, CGameMain&, int frame) { return frame % 2 == 0; }, note("answer"))
        .RepeatFrom("phase", [&](CHeadlessPlayer&, CGameMain&, int) { return rounds < 3; }, 3);
    script.Then("after", always, note("after"));

    const std::vector<int> stops = Run(script, 0, 12);
    // Three rounds, each back on the frame after its answer; the third goes on.
    EXPECT_EQ(log, (std::vector<std::string>{"before@0", "phase@1", "answer@2", "phase@3", "answer@4", "phase@5",
                                             "answer@6", "after@7"}));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(stops.front(), 7);
}

TEST_F(StepScriptTest, AStepMayGoOnWithAnEarlierOrALaterOne)
{
    std::vector<std::string> log;
    test::CStepScript script;
    auto note = [&](std::string what) {
        return [&log, what](CHeadlessPlayer&, CGameMain&, int frame) { log.push_back(what + "@" + std::to_string(frame)); };
    };
    auto always = [](CHeadlessPlayer&, CGameMain&, int) { return true; };
    const std::vector<std::string> choices{"demo", "page", "list"};
    size_t chosen = 0;
    script.Then("page", always, note("page"));
    script.Then("demo", always, note("demo"));
    // Another demo of the page, the next page, then the list past the step between.
    script.Then("back", always, note("back")).GoTo([&](CHeadlessPlayer&, CGameMain&, int) { return choices[chosen++]; }, 3);
    script.Then("skipped", always, note("skipped"));
    script.Then("list", always, note("list"));

    Run(script, 0, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"page@0", "demo@1", "back@2", "demo@3", "back@4", "page@5", "demo@6",
                                             "back@7", "list@8"}));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Passed("skipped"));

    // A name that is no step, or more than one, fails and ends the run.
    test::CStepScript lost;
    lost.Then("only", always).GoTo([](CHeadlessPlayer&, CGameMain&, int) { return std::string("gone"); }, 1);
    std::vector<int> stops;
    EXPECT_NONFATAL_FAILURE(stops = Run(lost, 0, 1), "step \"only\" goes on with \"gone\", which names no step");
    EXPECT_EQ(stops, (std::vector<int>{0, 1}));
    test::CStepScript twice;
    twice.Then("the list", always);
    twice.Then("the page", always).GoTo([](CHeadlessPlayer&, CGameMain&, int) { return std::string("the list"); }, 1);
    twice.Then("the list", always);
    EXPECT_NONFATAL_FAILURE(Run(twice, 0, 2), "step \"the page\" goes on with \"the list\", which names more than one step");
}

TEST_F(StepScriptTest, ARoundThatWouldGoPastItsLimitFailsWithItsStepsAndEndsTheRun)
{
    test::CStepScript script;
    int phases = 0;
    script.Then("end the phase", [&](CHeadlessPlayer&, CGameMain&, int) { return ++phases > 0; });
    script.Then("the enemy phase", [](CHeadlessPlayer&, CGameMain&, int) { return true; })
        .RepeatFrom("end the phase", [](CHeadlessPlayer&, CGameMain&, int) { return true; }, 2);
    script.Then("never", [](CHeadlessPlayer&, CGameMain&, int) { return true; });
    std::vector<int> stops;
    // Rounds at frames 0-1 and 2-3: the second's end would start a third.
    EXPECT_NONFATAL_FAILURE(stops = Run(script, 0, 6),
                            "steps \"end the phase\" to \"the enemy phase\" did not end within 2 rounds (frame 3)");
    EXPECT_EQ(stops, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(phases, 2);
    EXPECT_TRUE(script.TimedOut());
    EXPECT_FALSE(script.Passed("never"));

    // A round from a step that is not there is a mistake in the play.
    test::CStepScript lost;
    lost.Then("only", [](CHeadlessPlayer&, CGameMain&, int) { return true; });
    EXPECT_NONFATAL_FAILURE(lost.RepeatFrom("gone", {}, 2), "no step \"gone\" to repeat from");
}

} // namespace
} // namespace VDR
