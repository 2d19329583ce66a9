// The table the value-stack protocols are checked by: per protocol the stack its pushes leave
// (bottom first), written out by hand from the order the callee takes its values in, and what it
// reads back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR::test {

struct ArgumentRow {
    std::string name;
    std::vector<int> pushed;
    std::function<void(CSceneContext&)> push;
    std::function<void(CCommandList*)> append;
    std::function<std::vector<int>(CSceneContext&)> popBack;
};

template <class Args>
std::vector<int> ValuesOf(const Args& args)
{
    return args.Values();
}

template <class Args>
std::vector<int> ValuesOf(const std::optional<Args>& args)
{
    return args ? args->Values() : std::vector<int>{};
}

template <class Args>
ArgumentRow RowOf(const std::string& name, const Args& args, std::vector<int> pushed)
{
    return {name, std::move(pushed), [args](CSceneContext& ctx) { args.Push(ctx); },
            [args](CCommandList* list) { args.Append(list); },
            [](CSceneContext& ctx) { return ValuesOf(Args::Pop(ctx)); }};
}

// The pushes and the compiled pushes leave the row's stack above the caller's own value; read
// back, the values push again in the same order and the caller's value stays.
inline void CheckArgumentRow(const ArgumentRow& r)
{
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

    const std::vector<int> read = r.popBack(ctx);
    EXPECT_EQ(read, r.pushed) << r.name;
    EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99}) << r.name;
}

} // namespace VDR::test
