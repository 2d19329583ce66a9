// What a unit's command and the status pages leave for the ring or flow that called them.
#include "game/map/world/command_result.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace VDR {
namespace {

constexpr int kCallersValue = 99;

TEST(CommandResultTest, EachAnswerIsOneValueOnTop)
{
    // Cancelled -1, carried out 0, the unit's action over 2.
    struct Row {
        CommandResult result;
        int pushed;
        bool cancelled;
        bool actionEnded;
    };
    for (const Row& r : {Row{CommandResult{}, -1, true, false}, Row{CommandResult{CommandResult::kDone}, 0, false, false},
                         Row{CommandResult{CommandResult::kActionEnded}, 2, false, true}}) {
        CSceneContext ctx;
        ctx.PushValue(kCallersValue);
        r.result.Push(ctx);
        EXPECT_EQ(ctx.valueStack, (std::deque<int>{kCallersValue, r.pushed}));
        // Looked at, it stays; taken, the caller's value is left.
        ASSERT_TRUE(CommandResult::Peek(ctx).has_value());
        EXPECT_EQ(CommandResult::Peek(ctx)->Cancelled(), r.cancelled) << r.pushed;
        EXPECT_EQ(CommandResult::Peek(ctx)->ActionEnded(), r.actionEnded) << r.pushed;
        EXPECT_EQ(ctx.valueStack.size(), 2u);
        const std::optional<CommandResult> taken = CommandResult::Pop(ctx);
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->value, r.pushed);
        EXPECT_EQ(ctx.valueStack, std::deque<int>{kCallersValue});
    }
}

TEST(CommandResultTest, ACommandThatDidNotAnswerReadsAsCancelled)
{
    CSceneContext ctx;
    EXPECT_FALSE(CommandResult::Peek(ctx).has_value());
    EXPECT_FALSE(CommandResult::Pop(ctx).has_value());
    EXPECT_TRUE(ctx.valueStack.empty());
    // Looked at for the flow's own caller: the cancel is pushed and stays.
    EXPECT_TRUE(CommandResult::PeekOrCancel(ctx).Cancelled());
    EXPECT_EQ(ctx.valueStack, std::deque<int>{-1});
    // Any other answer of 0 or more counts as carried out.
    ctx.valueStack = {1};
    EXPECT_FALSE(CommandResult::PeekOrCancel(ctx).Cancelled());
    EXPECT_EQ(ctx.valueStack, std::deque<int>{1});
}

TEST(CommandResultTest, TheStatusPagesLeaveOneTakenOnlyAboveTheCallersDepth)
{
    CSceneContext ctx;
    ctx.PushValue(kCallersValue);
    const std::size_t depth = ctx.valueStack.size();
    UnitStatusResult{}.Push(ctx);
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{kCallersValue, 1}));
    // A ring reads the pages' answer as carried out.
    EXPECT_FALSE(CommandResult::Peek(ctx)->Cancelled());
    UnitStatusResult::PopAbove(ctx, depth);
    EXPECT_EQ(ctx.valueStack, std::deque<int>{kCallersValue});
    // Nothing above the depth: the caller's own value stays.
    UnitStatusResult::PopAbove(ctx, depth);
    EXPECT_EQ(ctx.valueStack, std::deque<int>{kCallersValue});
}

} // namespace
} // namespace VDR
