/*
 * Carries one integer per argument or answer over the scene's value stack and settles what a
 * missing or unexpected value means.
 */
#include "game/map/command/command_arguments.h"

#include "game/gui/scene_context.h"

namespace VDR {

void UnitListArguments::Push(CSceneContext& ctx) const { ctx.PushValue(mode); }

UnitListArguments UnitListArguments::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return {};
    return {ctx.TakeValue() == kSortieList ? kSortieList : kMapList};
}

void UnitChoiceResult::Push(CSceneContext& ctx) const { ctx.PushValue(unitId); }

std::optional<UnitChoiceResult> UnitChoiceResult::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return UnitChoiceResult{ctx.TakeValue()};
}

UnitChoiceResult UnitChoiceResult::PeekOrCancel(CSceneContext& ctx)
{
    // An empty stack first gets the default -1, so TopValue has something to read and the value
    // stays for the next caller.
    if (ctx.valueStack.empty())
        UnitChoiceResult{}.Push(ctx);
    return {ctx.TopValue()};
}

void SaveLoadResult::Push(CSceneContext& ctx) const { ctx.PushValue(value); }

SaveLoadResult SaveLoadResult::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
