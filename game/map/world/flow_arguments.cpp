/*
 * Turns each answer into one int on the value stack and back. Push adds one value and Pop takes
 * one, so the two must pair up, while Peek leaves the stack as it is. The enum casts check no
 * range.
 */
#include "game/map/world/flow_arguments.h"

namespace VDR {

void VictoryCheckAnswer::Push(CValueStack& ctx) const { ctx.PushValue(static_cast<int>(result)); }
// An empty stack reads as 0, which is kVictory, so call this only once an answer has been pushed.
VictoryCheckAnswer VictoryCheckAnswer::Peek(const CValueStack& ctx)
{
    return {static_cast<VictoryCheckResult>(ctx.TopValue())};
}
VictoryCheckAnswer VictoryCheckAnswer::Pop(CValueStack& ctx)
{
    return {static_cast<VictoryCheckResult>(ctx.TakeValue())};
}

void PhaseAnswer::Push(CValueStack& ctx) const { ctx.PushValue(result); }
std::optional<PhaseAnswer> PhaseAnswer::Peek(const CValueStack& ctx)
{
    // Without this test the 0 read from an empty stack would pass for kVictory.
    if (ctx.valueStack.empty())
        return std::nullopt;
    return PhaseAnswer{static_cast<Result>(ctx.TopValue())};
}
PhaseAnswer PhaseAnswer::Pop(CValueStack& ctx) { return {static_cast<Result>(ctx.TakeValue())}; }

void MapEndResult::Push(CValueStack& ctx) const { ctx.PushValue(result); }
std::optional<MapEndResult> MapEndResult::Peek(const CValueStack& ctx)
{
    // An empty stack must not read as 0 here, since that is kWon.
    if (ctx.valueStack.empty())
        return std::nullopt;
    return MapEndResult{ctx.TopValue()};
}
MapEndResult MapEndResult::Pop(CValueStack& ctx) { return {ctx.TakeValue()}; }

void CompactDisplayArguments::Push(CValueStack& ctx) const { ctx.PushValue(kind); }
CompactDisplayArguments CompactDisplayArguments::Pop(CValueStack& ctx) { return {ctx.TakeValue()}; }

void MapWeaponStepAnswer::Push(CValueStack& ctx) const { ctx.PushValue(answer); }
MapWeaponStepAnswer MapWeaponStepAnswer::Peek(const CValueStack& ctx) { return {ctx.TopValue()}; }
MapWeaponStepAnswer MapWeaponStepAnswer::Pop(CValueStack& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
