// The arguments compiled adventure scripts hand the states and commands they call: the order on
// the stack (what compiled scripts hold), what the callee takes back, and a short stack.
#include "game/adventure/adv_arguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/adventure/script_builders.h"
#include "game/adventure/wait_states.h"
#include "game/gui/scene_context.h"
#include "tests/game/gui/value_stack_check.h"

namespace VDR {
namespace {

std::vector<StackProtocolRow> AdventureRows()
{
    return {
        // Message: side, character, face, text index, mask on top.
        ScriptProtocolRow("message", AdvMessageArguments{1, 12, 3, 6, 1}, {1, 12, 3, 6, 1}),
        ScriptProtocolRow("background", BackArguments{14}, {14}),
        ScriptProtocolRow("scenario hook", ScenarioHookArguments{1}, {1}),
        // Items: the rows shown last pushed first, each its count and then its index; the number
        // of rows, the control on top. The panel's first row (item 7, 2 of it) is pushed last.
        ScriptProtocolRow("items", ItemGetArguments{1, {{7, 2}, {-1, 500}, {3, 9}}}, {9, 3, 500, -1, 2, 7, 3, 1}),
        ScriptProtocolRow("no items", ItemGetArguments{0, {}}, {0, 0}),
        ScriptProtocolRow("window state", WindowStateArguments{1}, {1}),
        // Valid list: -1 and then the ids as the element names them.
        ScriptProtocolRow("valid list", ValidListArguments{{21, 4, 0}}, {-1, 21, 4, 0}),
        ScriptProtocolRow("empty valid list", ValidListArguments{{}}, {-1}),
        // Fade (the map's scripts as well): direction, frames, colour on top.
        ScriptProtocolRow("fade", FadeArguments{1, 30, 2}, {1, 30, 2}),
        ScriptProtocolRow("wait frames", WaitFramesArguments{45}, {45}),
    };
}

TEST(AdvArgumentsTest, EachProtocolKeepsItsOrderAndIsTakenBackWhole)
{
    ExpectStackProtocols(AdventureRows());
}

// A number of item rows the stack does not hold: the rows stop at the end of the stack.
TEST(AdvArgumentsTest, ItemRowsStopWhereTheStackEnds)
{
    struct Case {
        std::vector<int> stack;
        std::vector<ItemGetArguments::Row> rows;
    };
    for (const Case& c : {Case{{4, 1}, {}}, Case{{2, 8, 5, 1}, {{8, 2}}}, Case{{8, 5, 1}, {{8, 0}}}}) {
        CSceneContext ctx;
        for (int v : c.stack)
            ctx.PushValue(v);
        const ItemGetArguments args = ItemGetArguments::Pop(ctx);
        EXPECT_EQ(args.ctrl, 1) << c.stack.size();
        EXPECT_EQ(args.rows, c.rows) << c.stack.size();
        EXPECT_TRUE(ctx.valueStack.empty()) << c.stack.size();
    }
}

// The valid list's ids run down to the first negative value, which goes too, or to the end of
// the stack.
TEST(AdvArgumentsTest, AValidListIsTakenDownToItsOpeningValue)
{
    struct Case {
        std::vector<int> stack;
        std::vector<int> ids;
        std::vector<int> left;
    };
    for (const Case& c : {Case{{}, {}, {}}, Case{{6, 2}, {6, 2}, {}}, Case{{5, -1, -1, 3}, {3}, {5, -1}},
                          Case{{-2, 0}, {0}, {}}}) {
        CSceneContext ctx;
        for (int v : c.stack)
            ctx.PushValue(v);
        EXPECT_EQ(ValidListArguments::Pop(ctx).ids, c.ids) << c.stack.size();
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), c.left) << c.stack.size();
    }
}

} // namespace
} // namespace VDR
