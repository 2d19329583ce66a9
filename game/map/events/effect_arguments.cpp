/*
 * Turns the operands of each effect command into a flat list of integers and back. Values lays
 * them out bottom first, Append and Push both send that one list on, and Pop takes them off from
 * the top when the command runs, so its reads go in the reverse order of Values. The two have to
 * be changed together, as the stack carries bare integers that do not show a mismatch. Where a
 * list varies in length, the operand that decides it lies above those that depend on it, so Pop
 * has it in time.
 */
#include "game/map/events/effect_arguments.h"

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR {

// --- <load> ---

std::vector<int> EffectLoadArguments::Values() const { return {source, symbol, no}; }
void EffectLoadArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectLoadArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

EffectLoadArguments EffectLoadArguments::Pop(CSceneContext& ctx)
{
    // One statement for each field, because a braced list would read in field order, source first,
    // while the number is on top. From the pushes 1, 7, 3 this takes no 3, symbol 7, source 1.
    EffectLoadArguments args;
    args.no = ctx.TakeValue();
    args.symbol = ctx.TakeValue();
    args.source = ctx.TakeValue();
    return args;
}

// --- <addevent> ---

std::vector<int> EffectAddEventArguments::Values() const
{
    // Five values for a unit or cell, four for the screen: unit 12 at x 5, y -8 under number 3
    // gives -8, 5, 12, 1, 3, the screen -8, 5, 0, 3.
    std::vector<int> values = {y, x};
    if (HasPlace())
        values.push_back(place);
    values.insert(values.end(), {target, no});
    return values;
}

void EffectAddEventArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectAddEventArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

EffectAddEventArguments EffectAddEventArguments::Pop(CSceneContext& ctx)
{
    EffectAddEventArguments args;
    args.no = ctx.TakeValue();
    args.target = ctx.TakeValue();
    // HasPlace reads target, so target must be off the stack first. Taking a place that was never
    // pushed would put x into place and y into x.
    if (args.HasPlace())
        args.place = ctx.TakeValue();
    args.x = ctx.TakeValue();
    args.y = ctx.TakeValue();
    return args;
}

// --- <addmap> ---

std::vector<int> EffectAddMapArguments::Values() const { return {y, x, place, target, no}; }
void EffectAddMapArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectAddMapArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

EffectAddMapArguments EffectAddMapArguments::Pop(CSceneContext& ctx)
{
    EffectAddMapArguments args;
    args.no = ctx.TakeValue();
    args.target = ctx.TakeValue();
    // Read for every target, unlike in addevent: this list has a fixed length of five.
    args.place = ctx.TakeValue();
    args.x = ctx.TakeValue();
    args.y = ctx.TakeValue();
    return args;
}

// --- <del>, <wait> ---

std::vector<int> EffectNumberArguments::Values() const { return {no}; }
void EffectNumberArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectNumberArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
EffectNumberArguments EffectNumberArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- <ctrl> ---

std::vector<int> EffectCtrlArguments::Values() const { return {value, type, no}; }
void EffectCtrlArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectCtrlArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

EffectCtrlArguments EffectCtrlArguments::Pop(CSceneContext& ctx)
{
    EffectCtrlArguments args;
    args.no = ctx.TakeValue();
    args.type = ctx.TakeValue();
    args.value = ctx.TakeValue();
    return args;
}

// --- <back> ---

std::vector<int> EffectBackArguments::Values() const { return {symbol}; }
void EffectBackArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectBackArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
EffectBackArguments EffectBackArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- <mapchip> ---

std::vector<int> EffectMapChipArguments::Values() const
{
    if (kind == kUnitSprite)
        return {visible, place, kind};
    if (kind != kCellGraphics)
        return {kind};
    // Hiding priority 2 of cell 12 with symbol -1 gives 0, 2, 12, -1, 0, 1; kAdd and kSwap leave
    // out the leading flag.
    std::vector<int> values;
    if (control == kShow)
        values.push_back(visible);
    values.insert(values.end(), {priority, place, symbol, control, kind});
    return values;
}

void EffectMapChipArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectMapChipArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

EffectMapChipArguments EffectMapChipArguments::Pop(CSceneContext& ctx)
{
    EffectMapChipArguments args;
    args.kind = ctx.TakeValue();
    if (args.kind == kUnitSprite) {
        args.place = ctx.TakeValue();
        args.visible = ctx.TakeValue();
    } else if (args.kind == kCellGraphics) {
        args.control = ctx.TakeValue();
        args.symbol = ctx.TakeValue();
        args.place = ctx.TakeValue();
        args.priority = ctx.TakeValue();
        // Without this test an add or swap would take off a value that some earlier push left for
        // another reader.
        if (args.control == kShow)
            args.visible = ctx.TakeValue();
    }
    return args;
}

// --- <skip> ---

std::vector<int> EffectSkipArguments::Values() const { return {flag}; }
void EffectSkipArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void EffectSkipArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
EffectSkipArguments EffectSkipArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
