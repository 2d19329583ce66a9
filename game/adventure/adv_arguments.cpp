/*
 * Turns each argument struct into a flat list of ints and back. Values fixes the push order for a
 * struct, and both Append (compiled pushes) and Push (immediate pushes) go through it, so a script
 * and a direct caller leave the same stack. Pop is written by hand as the mirror image: it takes
 * the last value of Values first. A change to Values therefore needs the matching change in Pop.
 */
#include "game/adventure/adv_arguments.h"

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"

namespace VDR {

// --- state 0 ---

std::vector<int> AdvMessageArguments::Values() const { return {side, character, face, textIndex, mask}; }
void AdvMessageArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void AdvMessageArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

AdvMessageArguments AdvMessageArguments::Pop(CSceneContext& ctx)
{
    AdvMessageArguments args;
    // Runs from the last entry of Values to the first. The calls are separate statements because
    // each one takes the next value off the stack.
    args.mask = ctx.TakeValue();
    args.textIndex = ctx.TakeValue();
    args.face = ctx.TakeValue();
    args.character = ctx.TakeValue();
    args.side = ctx.TakeValue();
    return args;
}

// --- state 1 ---

void BackArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void BackArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
BackArguments BackArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- state 8 ---

void ScenarioHookArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ScenarioHookArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
ScenarioHookArguments ScenarioHookArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- state 9 ---

std::vector<int> ItemGetArguments::Values() const
{
    std::vector<int> values;
    // Rows {index 7, count 2} and {index 4, count 1} give 1, 4, 2, 7, then 2 and ctrl, so Pop
    // meets index 7 first and rebuilds the same order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        values.insert(values.end(), {row->count, row->index});
    values.insert(values.end(), {static_cast<int>(rows.size()), ctrl});
    return values;
}

void ItemGetArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ItemGetArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

ItemGetArguments ItemGetArguments::Pop(CSceneContext& ctx)
{
    ItemGetArguments args;
    args.ctrl = ctx.TakeValue();
    const int count = ctx.TakeValue();
    // A count of zero or below yields no rows.
    for (int r = 0; r < count && !ctx.valueStack.empty(); ++r) {
        Row row;
        row.index = ctx.TakeValue();
        row.count = ctx.TakeValue();
        args.rows.push_back(row);
    }
    return args;
}

// --- <state> ---

void WindowStateArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void WindowStateArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
WindowStateArguments WindowStateArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- <valid> ---

std::vector<int> ValidListArguments::Values() const
{
    std::vector<int> values = {-1};
    values.insert(values.end(), ids.begin(), ids.end());
    return values;
}

void ValidListArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ValidListArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

ValidListArguments ValidListArguments::Pop(CSceneContext& ctx)
{
    ValidListArguments args;
    // The last id comes off first, so inserting at the front restores the order: ids 3, 5 pop as
    // 5, 3 and end as 3, 5.
    while (!ctx.valueStack.empty() && ctx.TopValue() >= 0)
        args.ids.insert(args.ids.begin(), ctx.TakeValue());
    ctx.PopValue(); // the -1 that opened them
    return args;
}

} // namespace VDR
