// The arguments compiled adventure scripts hand the states and commands they call: the order on
// the stack (what compiled scripts hold), what the callee takes back, and a short stack.
#include "game/adventure/adv_arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/adventure/script_builders.h"
#include "game/adventure/wait_states.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR {
namespace {

// One protocol: the stack its pushes leave (bottom first), written out by hand from the order the
// callee takes its values in, and what it reads back.
struct Row {
    std::string name;
    std::vector<int> pushed;
    std::function<void(CSceneContext&)> push;
    std::function<void(CCommandList*)> append;
    std::function<std::vector<int>(CSceneContext&)> popBack;
};

template <class Args>
Row RowOf(const std::string& name, const Args& args, std::vector<int> pushed)
{
    return {name, std::move(pushed), [args](CSceneContext& ctx) { args.Push(ctx); },
            [args](CCommandList* list) { args.Append(list); },
            [](CSceneContext& ctx) { return Args::Pop(ctx).Values(); }};
}

std::vector<Row> Rows()
{
    return {
        // Message: side, character, face, text index, mask on top.
        RowOf("message", AdvMessageArguments{1, 12, 3, 6, 1}, {1, 12, 3, 6, 1}),
        RowOf("background", BackArguments{14}, {14}),
        RowOf("scenario hook", ScenarioHookArguments{1}, {1}),
        // Items: the rows shown last pushed first, each its count and then its index; the number
        // of rows, the control on top. The panel's first row (item 7, 2 of it) is pushed last.
        RowOf("items", ItemGetArguments{1, {{7, 2}, {-1, 500}, {3, 9}}}, {9, 3, 500, -1, 2, 7, 3, 1}),
        RowOf("no items", ItemGetArguments{0, {}}, {0, 0}),
        RowOf("window state", WindowStateArguments{1}, {1}),
        // Valid list: -1 and then the ids as the element names them.
        RowOf("valid list", ValidListArguments{{21, 4, 0}}, {-1, 21, 4, 0}),
        RowOf("empty valid list", ValidListArguments{{}}, {-1}),
        // Fade (the map's scripts as well): direction, frames, colour on top.
        RowOf("fade", FadeArguments{1, 30, 2}, {1, 30, 2}),
        RowOf("wait frames", WaitFramesArguments{45}, {45}),
    };
}

TEST(AdvArgumentsTest, EachProtocolKeepsItsOrderAndIsTakenBackWhole)
{
    for (const Row& r : Rows()) {
        CSceneContext ctx;
        ctx.PushValue(99);  // the caller's own value below
        r.push(ctx);
        const std::vector<int> stack(ctx.valueStack.begin() + 1, ctx.valueStack.end());
        EXPECT_EQ(stack, r.pushed) << r.name;

        CCommandList list;
        r.append(&list);
        std::vector<int> compiled;
        for (int i = 0; i < list.Size(); ++i) {
            auto* push = dynamic_cast<CPushCommand*>(list.At(i));
            ASSERT_NE(push, nullptr) << r.name << " command " << i;
            compiled.push_back(push->GetState());
        }
        EXPECT_EQ(compiled, r.pushed) << r.name;

        // Read back, the values push again in the same order; the caller's value stays.
        const std::vector<int> read = r.popBack(ctx);
        EXPECT_EQ(read, r.pushed) << r.name;
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99}) << r.name;
    }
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
