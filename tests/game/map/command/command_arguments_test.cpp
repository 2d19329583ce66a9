// What the unit list, the spirit search and the in-map save hand their callers: the order on the
// stack, what the reader takes back, and an empty or odd stack.
#include "game/map/command/command_arguments.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "game/gui/scene_context.h"

namespace VDR {
namespace {

constexpr int kCallersValue = 99;

// Each value lands on top of the caller's own, and is taken back leaving the caller's.
TEST(CommandArgumentsTest, EachAnswerIsOneValueOnTopAndIsTakenBack)
{
    struct Row {
        std::string what;
        std::function<void(CSceneContext&)> push;
        int pushed;
        std::function<int(CSceneContext&)> popBack;
    };
    const auto mode = [](CSceneContext& ctx) { return UnitListArguments::Pop(ctx).mode; };
    const auto unit = [](CSceneContext& ctx) { return UnitChoiceResult::Pop(ctx).value_or(UnitChoiceResult{-99}).unitId; };
    const auto saved = [](CSceneContext& ctx) { return SaveLoadResult::Pop(ctx).value; };
    const Row rows[] = {
        // The turn menu's search asks for the map's list with 0, the sortie for its list with 1.
        {"map list", [](CSceneContext& c) { UnitListArguments{UnitListArguments::kMapList}.Push(c); }, 0, mode},
        {"sortie list", [](CSceneContext& c) { UnitListArguments{UnitListArguments::kSortieList}.Push(c); }, 1, mode},
        // A chosen unit is its id; backing out is -1.
        {"unit 7 chosen", [](CSceneContext& c) { UnitChoiceResult{7}.Push(c); }, 7, unit},
        {"unit 0 chosen", [](CSceneContext& c) { UnitChoiceResult{0}.Push(c); }, 0, unit},
        {"backed out", [](CSceneContext& c) { UnitChoiceResult{}.Push(c); }, -1, unit},
        // The save leaves 1 when it saved, 0 when the turn menu is to open again.
        {"saved", [](CSceneContext& c) { SaveLoadResult{SaveLoadResult::kSaved}.Push(c); }, 1, saved},
        {"back to the menu", [](CSceneContext& c) { SaveLoadResult{}.Push(c); }, 0, saved},
    };
    for (const Row& r : rows) {
        CSceneContext ctx;
        ctx.valueStack = {kCallersValue};
        r.push(ctx);
        EXPECT_EQ(ctx.valueStack, (std::deque<int>{kCallersValue, r.pushed})) << r.what;
        EXPECT_EQ(r.popBack(ctx), r.pushed) << r.what;
        EXPECT_EQ(ctx.valueStack, std::deque<int>{kCallersValue}) << r.what;
    }
}

TEST(CommandArgumentsTest, TheListsModeIsTheMapsListUnlessItIsTheSortiesOne)
{
    // Missing: the map's list, and nothing is taken.
    CSceneContext empty;
    EXPECT_EQ(UnitListArguments::Pop(empty).mode, UnitListArguments::kMapList);
    EXPECT_TRUE(empty.valueStack.empty());
    // Any value but 1 is the map's list, and is taken.
    for (const int value : {2, -1, 5}) {
        CSceneContext ctx;
        ctx.valueStack = {kCallersValue, value};
        EXPECT_EQ(UnitListArguments::Pop(ctx).mode, UnitListArguments::kMapList) << value;
        EXPECT_EQ(ctx.valueStack, std::deque<int>{kCallersValue}) << value;
    }
}

TEST(CommandArgumentsTest, AChoiceMissingReadsAsBackedOut)
{
    // Taken from an empty stack: nothing, which each caller reads its own way.
    CSceneContext empty;
    EXPECT_FALSE(UnitChoiceResult::Pop(empty).has_value());
    // Looked at: a cancel is pushed for the caller's caller and read.
    const UnitChoiceResult peeked = UnitChoiceResult::PeekOrCancel(empty);
    EXPECT_TRUE(peeked.Cancelled());
    EXPECT_EQ(empty.valueStack, std::deque<int>{-1});
    // A choice there is looked at and left.
    CSceneContext chosen;
    chosen.valueStack = {3};
    EXPECT_EQ(UnitChoiceResult::PeekOrCancel(chosen).unitId, 3);
    EXPECT_EQ(chosen.valueStack, std::deque<int>{3});
    // The save's answer missing reads as back to the menu, as any read past the stack reads 0.
    CSceneContext none;
    EXPECT_TRUE(SaveLoadResult::Pop(none).BackToMenu());
}

} // namespace
} // namespace VDR
