/*
 * Runs the map-battle script commands against the world found through the scene context. Operands
 * sit in each command's own state, while run-time arguments come off the scene's value stack in
 * the reverse of the order they were pushed. A command takes its arguments before it looks for the
 * world, so the stack stays balanced even when there is nothing to act on.
 */
#include "game/map/states/core_commands.h"

#include <optional>
#include <vector>

#include "game/data/progress_store.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/gui/script_commands.h"
#include "game/map/world/map_services.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

// A scroll type counts as the view moves for it.
VDR_KEYWORD_FAMILY(g_scrollTypeWords, KeywordGroup::BattleEvents, "effect scroll", ScrollTypeKeywords);

// The condition is evaluated only with a world at hand. The yield stands outside that test, so the
// script pauses here whether or not the scene was called.
void CCondCallCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    CSlgWorld* world = AsWorld(ctx);
    if (world && m_condition && m_condition->Evaluate(*world) && player && player->GetSceneRequests())
        player->GetSceneRequests()->CallScene(GetState(), true);
    if (player)
        player->Yield();
}

void CMapEndCommand::Execute(CSceneContext& ctx)
{
    // The state is both the operand and the mark of having run: a script that loops back here must
    // not push a second result.
    if (GetState() == kDone)
        return;
    CSlgWorld* world = AsWorld(ctx);
    // The map ends as won: the commit sees the result it ends with.
    if (GetState() == kCommitFirst && world && world->services)
        world->services->CommitMapResult(*world, MapEndResult::kWon);
    // Pushed after the commit, which was therefore handed kWon directly instead of reading it from
    // the stack.
    MapEndResult{MapEndResult::kWon}.Push(ctx);
    if (ctx.ownScene)
        ctx.ownScene->SetState(CSlgStateStack::kMapEndState);
    SetState(kDone);
    if (ctx.input)
        ctx.input->SetLocked(true);
}

void CRecordSortieIdsCommand::Execute(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CProgressStore* store = world && world->services ? world->services->ProgressStore() : nullptr;
    if (!store)
        return;
    // Copied first, because RemoveId changes the set that would otherwise be iterated.
    const std::vector<std::int32_t> old(store->Ids().begin(), store->Ids().end());
    for (std::int32_t id : old)
        store->RemoveId(id);
    for (const auto& [id, unit] : world->units) {
        if (unit && unit->side == unit_side::kPlayer)
            store->AddId(unit->status.id);
    }
}

// The kind goes last so that it ends on top: for {7, 1}, Pop reads 1 as the kind, then 7 as the
// place.
std::vector<int> CenterOnArguments::Values() const { return {place, kind}; }
void CenterOnArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void CenterOnArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

CenterOnArguments CenterOnArguments::Pop(CSceneContext& ctx)
{
    CenterOnArguments args;
    args.kind = ctx.TakeValue();
    args.place = ctx.TakeValue();
    return args;
}

void CCenterOnCommand::Execute(CSceneContext& ctx)
{
    const CenterOnArguments args = CenterOnArguments::Pop(ctx);
    CSlgWorld* world = AsWorld(ctx);
    const bool onUnit = args.kind != CenterOnArguments::kCell;
    VDR_KEYWORD_HIT(g_scrollTypeWords, onUnit ? CenterOnArguments::kUnit : CenterOnArguments::kCell);
    int cell = args.place;
    // Tells a missing unit, which leaves the view alone, from a cell that was given directly.
    bool known = true;
    if (onUnit) {
        CMapUnit* unit = world ? world->FindUnit(args.place) : nullptr;
        known = unit != nullptr;
        cell = unit ? unit->placement.cell : -1;
    }
    if (known && world && world->map)
        world->map->CenterOnCell(cell);
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

std::vector<int> VariableSetArguments::Values() const { return {value}; }
void VariableSetArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void VariableSetArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
VariableSetArguments VariableSetArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void CPopToVariableCommand::Execute(CSceneContext& ctx)
{
    const int value = VariableSetArguments::Pop(ctx).value;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    if (GetState() != kToTargetUnit)
        world->SetCursorCell(value);
    else
        world->SetTargetUnitId(value);
}

void CSetParentStateCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    if (!player)
        return;
    // The operand goes to the parent, not to the player that runs this script.
    if (player->GetParent())
        player->GetParent()->SetState(GetState());
    player->Yield();
}

void CCommitResultCommand::Execute(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (world && world->services) {
        // Only peeked at, so the result stays on the stack for whoever reads it next. Without one
        // the map counts as left for the title.
        const std::optional<MapEndResult> end = MapEndResult::Peek(ctx);
        world->services->CommitMapResult(*world, end ? end->result : MapEndResult::kLeftForTitle);
    }
}

} // namespace VDR
