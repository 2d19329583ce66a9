// What a unit's command leaves on the map scene's value stack for the ring or flow that called
// it. The commands live above the map's states, but some answers come from states (the map
// weapon) and some are read by them (the computer's phase too), so the answers are kept here,
// below both.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/core/value_stack.h"
#include "game/map/world/map_state_ids.h"

namespace VDR {

using orvascoEngine::CValueStack;

// One value on top: -1 the command was cancelled (the ring opens again), 0 it was carried out,
// kActionEnded the unit's action is over. Any other value at or above 0 counts as carried out.
struct CommandResult {
    static constexpr int kCancelled = -1;
    static constexpr int kDone = 0;
    static constexpr int kActionEnded = VDR::kActionEnded;

    int value = kCancelled;

    bool Cancelled() const { return value < 0; }
    bool ActionEnded() const { return value == kActionEnded; }

    void Push(CValueStack& ctx) const { ctx.PushValue(value); }
    // The answer on top, left there; nothing on an empty stack.
    static std::optional<CommandResult> Peek(const CValueStack& ctx)
    {
        if (ctx.valueStack.empty())
            return std::nullopt;
        return CommandResult{ctx.TopValue()};
    }
    // Takes the answer; nothing on an empty stack.
    static std::optional<CommandResult> Pop(CValueStack& ctx)
    {
        std::optional<CommandResult> result = Peek(ctx);
        ctx.PopValue();
        return result;
    }
    // The answer on top, left there; a command that returned without answering reads as
    // cancelled, and the cancel is pushed for the caller's own caller.
    static CommandResult PeekOrCancel(CValueStack& ctx)
    {
        if (ctx.valueStack.empty())
            CommandResult{}.Push(ctx);
        return CommandResult{ctx.TopValue()};
    }
};

// State 35, the status pages: they always leave kClosed, which a command ring reads as carried out.
struct UnitStatusResult {
    static constexpr int kClosed = 1;

    void Push(CValueStack& ctx) const { ctx.PushValue(kClosed); }
    // Takes the answer when the stack grew past the depth it had when the pages were called.
    static void PopAbove(CValueStack& ctx, std::size_t depthAtCall)
    {
        if (ctx.valueStack.size() > depthAtCall)
            ctx.PopValue();
    }
};

} // namespace VDR
