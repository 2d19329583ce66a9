// What a unit's command leaves on the value stack for the ring or flow that called it. The
// commands live above the map's states, but some answers come from states (the map weapon) and
// some are read by them, so the answers are kept here, below both.
#pragma once

#include <cstddef>
#include <optional>

#include "game/gui/scene_context.h"
#include "game/map/map_state_ids.h"

namespace VDR {

// One value on top: -1 the command was cancelled (the ring opens again), 0 it was carried out,
// kActionEnded the unit's action is over. Any other value at or above 0 counts as carried out.
struct CommandResult {
    static constexpr int kCancelled = -1;
    static constexpr int kDone = 0;
    static constexpr int kActionEnded = VDR::kActionEnded;

    int value = kCancelled;

    bool Cancelled() const { return value < 0; }
    bool ActionEnded() const { return value == kActionEnded; }

    void Push(CSceneContext& ctx) const { ctx.PushValue(value); }
    // The answer on top, left there; nothing on an empty stack.
    static std::optional<CommandResult> Peek(const CSceneContext& ctx)
    {
        if (ctx.valueStack.empty())
            return std::nullopt;
        return CommandResult{ctx.TopValue()};
    }
    // Takes the answer; nothing on an empty stack.
    static std::optional<CommandResult> Pop(CSceneContext& ctx)
    {
        std::optional<CommandResult> result = Peek(ctx);
        ctx.PopValue();
        return result;
    }
    // The answer on top, left there; a command that returned without answering reads as
    // cancelled, and the cancel is pushed for the caller's own caller.
    static CommandResult PeekOrCancel(CSceneContext& ctx)
    {
        if (ctx.valueStack.empty())
            CommandResult{}.Push(ctx);
        return CommandResult{ctx.TopValue()};
    }
};

// State 35, the status pages: they always leave kClosed, which a command ring reads as carried out.
struct UnitStatusResult {
    static constexpr int kClosed = 1;

    void Push(CSceneContext& ctx) const { ctx.PushValue(kClosed); }
    // Takes the answer when the stack grew past the depth it had when the pages were called.
    static void PopAbove(CSceneContext& ctx, std::size_t depthAtCall)
    {
        if (ctx.valueStack.size() > depthAtCall)
            ctx.PopValue();
    }
};

} // namespace VDR
