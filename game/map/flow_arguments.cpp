/*
 * Moves the answers and arguments of the map's flow states on and off the context's value stack,
 * one integer per struct. Pushes and pops must pair up in order, because the stack holds bare
 * integers with no mark of the struct they came from. A peek leaves the value in place, so a later
 * pop is still due.
 */
#include "game/map/flow_arguments.h"

#include "game/gui/scene_context.h"

namespace VDR {

void VictoryCheckAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(static_cast<int>(result)); }
VictoryCheckAnswer VictoryCheckAnswer::Peek(const CSceneContext& ctx)
{
    return {static_cast<VictoryCheckResult>(ctx.TopValue())};
}
VictoryCheckAnswer VictoryCheckAnswer::Pop(CSceneContext& ctx)
{
    return {static_cast<VictoryCheckResult>(ctx.TakeValue())};
}

void PhaseAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(result); }
// An empty stack gives nullopt, since a plain read would give 0, the same as kVictory.
std::optional<PhaseAnswer> PhaseAnswer::Peek(const CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return PhaseAnswer{static_cast<Result>(ctx.TopValue())};
}
PhaseAnswer PhaseAnswer::Pop(CSceneContext& ctx) { return {static_cast<Result>(ctx.TakeValue())}; }

void MapEndResult::Push(CSceneContext& ctx) const { ctx.PushValue(result); }
// Here too the emptiness test matters: 0 would read as kWon.
std::optional<MapEndResult> MapEndResult::Peek(const CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return MapEndResult{ctx.TopValue()};
}
MapEndResult MapEndResult::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void CompactDisplayArguments::Push(CSceneContext& ctx) const { ctx.PushValue(kind); }
CompactDisplayArguments CompactDisplayArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void MapWeaponStepAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
MapWeaponStepAnswer MapWeaponStepAnswer::Peek(const CSceneContext& ctx) { return {ctx.TopValue()}; }
MapWeaponStepAnswer MapWeaponStepAnswer::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
