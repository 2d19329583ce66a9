// What the map's flow states hand each other: the values each answer leaves on the stack, written
// out by hand from what its caller takes, and what the caller reads back.
#include "game/map/world/flow_arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gui/scene_context.h"
#include "game/map/world/command_result.h"

namespace VDR {
namespace {

struct AnswerRow {
    std::string name;
    std::function<void(CSceneContext&)> push;
    int pushed;  // the one value left on the stack
    std::function<int(CSceneContext&)> popBack;
};

// The stack, bottom first.
std::vector<int> StackOf(const CSceneContext& ctx) { return {ctx.valueStack.begin(), ctx.valueStack.end()}; }

template <class Answer, class Read>
AnswerRow AnswerRowOf(const std::string& name, const Answer& answer, int pushed, Read read)
{
    return {name, [answer](CSceneContext& ctx) { answer.Push(ctx); }, pushed,
            [read](CSceneContext& ctx) { return read(Answer::Pop(ctx)); }};
}

std::vector<AnswerRow> AnswerRows()
{
    const auto check = [](VictoryCheckAnswer a) { return static_cast<int>(a.result); };
    const auto phase = [](PhaseAnswer a) { return static_cast<int>(a.result); };
    const auto end = [](MapEndResult a) { return a.result; };
    const auto display = [](CompactDisplayArguments a) { return a.kind; };
    const auto step = [](MapWeaponStepAnswer a) { return a.answer; };
    return {
        // The victory check: 1 lose, 2 expert achieved, 0 victory, -1 nothing decided.
        AnswerRowOf("check: lose", VictoryCheckAnswer{VictoryCheckResult::kLose}, 1, check),
        AnswerRowOf("check: expert", VictoryCheckAnswer{VictoryCheckResult::kExpert}, 2, check),
        AnswerRowOf("check: victory", VictoryCheckAnswer{VictoryCheckResult::kVictory}, 0, check),
        AnswerRowOf("check: none", VictoryCheckAnswer{}, -1, check),
        // A phase: -1 the battle goes on, 0 victory, 1 defeat.
        AnswerRowOf("phase goes on", PhaseAnswer{}, -1, phase),
        AnswerRowOf("phase won", PhaseAnswer{PhaseAnswer::kVictory}, 0, phase),
        AnswerRowOf("phase lost", PhaseAnswer{PhaseAnswer::kLose}, 1, phase),
        // The map's end: 0 won, 1 lost (or the abort key), -1 for the title.
        AnswerRowOf("map won", MapEndResult{}, 0, end),
        AnswerRowOf("map lost", MapEndResult{MapEndResult::kLost}, 1, end),
        AnswerRowOf("map left", MapEndResult{MapEndResult::kLeftForTitle}, -1, end),
        // The compact display: 0 exchange, 1 cure, 2 refill, 3 spirit, 4 item.
        AnswerRowOf("display exchange", CompactDisplayArguments{}, 0, display),
        AnswerRowOf("display cure", CompactDisplayArguments{CompactDisplayArguments::kCure}, 1, display),
        AnswerRowOf("display refill", CompactDisplayArguments{CompactDisplayArguments::kRefill}, 2, display),
        AnswerRowOf("display spirit", CompactDisplayArguments{CompactDisplayArguments::kSpirit}, 3, display),
        AnswerRowOf("display item", CompactDisplayArguments{CompactDisplayArguments::kItem}, 4, display),
        // The map weapon's aim and start: 0 go on, -1 cancelled.
        AnswerRowOf("weapon step goes on", MapWeaponStepAnswer{}, 0, step),
        AnswerRowOf("weapon step cancelled", MapWeaponStepAnswer{MapWeaponStepAnswer::kCancelled}, -1, step),
    };
}

TEST(FlowArgumentsTest, EachAnswerLeavesItsValueAboveWhatWasThereAndTheCallerTakesItBack)
{
    for (const AnswerRow& row : AnswerRows()) {
        SCOPED_TRACE(row.name);
        CSceneContext ctx;
        ctx.PushValue(77);  // the caller's own value beneath stays
        row.push(ctx);
        EXPECT_EQ(StackOf(ctx), (std::vector<int>{77, row.pushed}));
        EXPECT_EQ(row.popBack(ctx), row.pushed);
        EXPECT_EQ(StackOf(ctx), (std::vector<int>{77}));
    }
}

TEST(FlowArgumentsTest, WhatTheCallersReadOfEachAnswer)
{
    struct Case {
        VictoryCheckResult result;
        bool decided;
    };
    // Victory and defeat end the phase; an expert condition or nothing lets it go on.
    for (const Case& c : {Case{VictoryCheckResult::kVictory, true}, Case{VictoryCheckResult::kLose, true},
                          Case{VictoryCheckResult::kExpert, false}, Case{VictoryCheckResult::kNone, false}}) {
        SCOPED_TRACE(static_cast<int>(c.result));
        CSceneContext ctx;
        VictoryCheckAnswer{c.result}.Push(ctx);
        const VictoryCheckAnswer seen = VictoryCheckAnswer::Peek(ctx);
        EXPECT_EQ(seen.result, c.result);
        EXPECT_EQ(seen.Decided(), c.decided);
        // A look leaves the answer for the battle loop.
        EXPECT_EQ(ctx.valueStack.size(), 1u);
    }
    // A look at a phase's answer or the map's result leaves it for the next reader.
    {
        CSceneContext ctx;
        PhaseAnswer{PhaseAnswer::kLose}.Push(ctx);
        EXPECT_EQ(PhaseAnswer::Peek(ctx)->result, PhaseAnswer::kLose);
        MapEndResult{MapEndResult::kLeftForTitle}.Push(ctx);
        EXPECT_EQ(MapEndResult::Peek(ctx)->result, MapEndResult::kLeftForTitle);
        EXPECT_EQ(ctx.valueStack.size(), 2u);
    }
    // Only a map neither won nor left for the title is played again.
    EXPECT_FALSE(MapEndResult{MapEndResult::kWon}.PlayedAgain());
    EXPECT_FALSE(MapEndResult{MapEndResult::kLeftForTitle}.PlayedAgain());
    EXPECT_TRUE(MapEndResult{MapEndResult::kLost}.PlayedAgain());
    // Any negative answer cancels the map weapon.
    EXPECT_TRUE(MapWeaponStepAnswer{-3}.Cancelled());
    EXPECT_FALSE(MapWeaponStepAnswer{MapWeaponStepAnswer::kGoOn}.Cancelled());
    // The ring's other answers (a cancel's -1, an action's 0) leave the unit's turn going.
    EXPECT_TRUE(CommandResult{CommandResult::kActionEnded}.ActionEnded());
    EXPECT_FALSE(CommandResult{-1}.ActionEnded());
    EXPECT_FALSE(CommandResult{0}.ActionEnded());
}

TEST(FlowArgumentsTest, AnEmptyStackReadsZeroAndStaysEmpty)
{
    // A caller that finds nothing reads 0, as every read past the stack does: a victory check
    // that reads as a victory (the callers that care look at the depth); a command's answer
    // reads as none, so no end of action.
    CSceneContext ctx;
    EXPECT_FALSE(CommandResult::Pop(ctx).has_value());
    // A look at a phase's answer or the map's result finds none.
    EXPECT_FALSE(PhaseAnswer::Peek(ctx).has_value());
    EXPECT_FALSE(MapEndResult::Peek(ctx).has_value());
    EXPECT_EQ(VictoryCheckAnswer::Peek(ctx).result, VictoryCheckResult::kVictory);
    EXPECT_EQ(MapEndResult::Pop(ctx).result, MapEndResult::kWon);
    EXPECT_FALSE(MapWeaponStepAnswer::Peek(ctx).Cancelled());
    EXPECT_TRUE(ctx.valueStack.empty());
}

} // namespace
} // namespace VDR
