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
PhaseAnswer PhaseAnswer::Pop(CSceneContext& ctx) { return {static_cast<Result>(ctx.TakeValue())}; }

void MapEndResult::Push(CSceneContext& ctx) const { ctx.PushValue(result); }
MapEndResult MapEndResult::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void CompactDisplayArguments::Push(CSceneContext& ctx) const { ctx.PushValue(kind); }
CompactDisplayArguments CompactDisplayArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void MapWeaponStepAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
MapWeaponStepAnswer MapWeaponStepAnswer::Peek(const CSceneContext& ctx) { return {ctx.TopValue()}; }
MapWeaponStepAnswer MapWeaponStepAnswer::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void ActionAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
ActionAnswer ActionAnswer::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void UnitStatusAnswer::Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
UnitStatusAnswer UnitStatusAnswer::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
