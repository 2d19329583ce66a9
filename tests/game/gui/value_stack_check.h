// Holds a typed value-stack protocol to a layout written out by hand: the stack its Push leaves
// above a caller's value (bottom first), the PUSH commands its Append compiles into a script
// (when scripts hand it), and what its Pop takes back, leaving the caller's value.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR {

struct StackProtocolRow {
    std::string name;
    std::vector<int> pushed;
    std::function<void(CSceneContext&)> push;
    // Empty for a protocol between scenes, which no script compiles.
    std::function<void(CCommandList*)> append;
    // The values taken back, in the order of Values() (bottom first).
    std::function<std::vector<int>(CSceneContext&)> popBack;
};

// The values a Pop took back; none when it found nothing to take.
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

// A protocol that scripts hand: Values, Append, Push and a static Pop (of the arguments or of
// an optional of them).
template <class Args>
StackProtocolRow ScriptProtocolRow(const std::string& name, const Args& args, std::vector<int> pushed)
{
    return {name, std::move(pushed), [args](CSceneContext& ctx) { args.Push(ctx); },
            [args](CCommandList* list) { args.Append(list); },
            [](CSceneContext& ctx) { return ValuesOf(Args::Pop(ctx)); }};
}

inline void ExpectStackProtocols(const std::vector<StackProtocolRow>& rows)
{
    for (const StackProtocolRow& r : rows) {
        CSceneContext ctx;
        ctx.PushValue(99);  // the caller's own value below
        r.push(ctx);
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin() + 1, ctx.valueStack.end()), r.pushed) << r.name;

        if (r.append) {
            CCommandList list;
            r.append(&list);
            std::vector<int> compiled;
            for (int i = 0; i < list.Size(); ++i) {
                auto* push = dynamic_cast<CPushCommand*>(list.At(i));
                ASSERT_NE(push, nullptr) << r.name << " command " << i;
                compiled.push_back(push->GetState());
            }
            EXPECT_EQ(compiled, r.pushed) << r.name;
        }

        EXPECT_EQ(r.popBack(ctx), r.pushed) << r.name;
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99}) << r.name;
    }
}

} // namespace VDR
