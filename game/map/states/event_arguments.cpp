/*
 * Turns the argument structs of map states and commands into flat integer lists and back. Values
 * fixes the order for each struct; Append and Push both go through it, so a compiled script and a
 * direct call leave the same stack. Pop runs in the callee and takes the values from the top, in
 * the reverse of that order. A change to one side therefore has to be mirrored in the other, and
 * scripts already compiled keep the old order. Lists of varying length carry either a count on top
 * or a -1 below them.
 */
#include "game/map/states/event_arguments.h"

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR {

namespace {

// Tells a missing value from a real 0, which a plain take from an empty stack could not do.
int TakeOrMissing(CSceneContext& ctx)
{
    return ctx.valueStack.empty() ? -1 : ctx.TakeValue();
}

// A group down to its opening negative value, which is taken too, or to the end of the stack;
// in the order it was pushed.
std::vector<int> TakeGroup(CSceneContext& ctx)
{
    std::vector<int> group;
    while (!ctx.valueStack.empty()) {
        const int v = ctx.TakeValue();
        // The opening marker ends this group and is consumed, so the next call starts at the top
        // of the group below. An empty group has only its marker and gives an empty vector.
        if (v < 0)
            break;
        group.push_back(v);
    }
    // Values came off last-pushed first, so they are turned round: a stack of -1, 4, 7 collects 7,
    // 4 and returns 4, 7.
    return {group.rbegin(), group.rend()};
}

} // namespace

// --- state 55 ---

std::vector<int> CreateUnitArguments::Values() const
{
    std::vector<int> values = {unitId, train, chara, side, aiType};
    values.insert(values.end(), params.begin(), params.end());
    // The count must stay last, since Pop needs it before it can tell how deep the fixed values
    // lie. Params 10 and 20 end the list as 10, 20, 2.
    values.push_back(static_cast<int>(params.size()));
    return values;
}

void CreateUnitArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void CreateUnitArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

std::optional<CreateUnitArguments> CreateUnitArguments::Pop(CSceneContext& ctx)
{
    const int count = ctx.TakeValue();
    // The count is already off the stack here, so a count of 2 needs 7 values left. The negative
    // test comes first because the unsigned sum would wrap: -3 plus 5 would give 2 and pass.
    if (count < 0 || static_cast<size_t>(count) + 5 > ctx.valueStack.size()) {
        // Drops everything on the stack, including values pushed before this call's arguments.
        ctx.valueStack.clear();
        return std::nullopt;
    }
    CreateUnitArguments args;
    args.params.resize(static_cast<size_t>(count));
    // The last parameter is on top, so the vector is filled from its end to restore the pushed
    // order.
    for (int i = count - 1; i >= 0; --i)
        args.params[static_cast<size_t>(i)] = ctx.TakeValue();
    args.aiType = ctx.TakeValue();
    args.side = ctx.TakeValue();
    args.chara = ctx.TakeValue();
    args.train = ctx.TakeValue();
    args.unitId = ctx.TakeValue();
    return args;
}

// --- state 58 ---

std::vector<int> PlaceUnitArguments::Values() const
{
    std::vector<int> values;
    // Flag 1 gives five values, flag 0 only three. The pair goes in first so that the flag lies
    // above it and Pop reads the flag before deciding.
    if (referenceFlag == 1)
        values = {referenceId, direction};
    values.insert(values.end(), {referenceFlag, facing, cutIn});
    return values;
}

void PlaceUnitArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void PlaceUnitArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

PlaceUnitArguments PlaceUnitArguments::Pop(CSceneContext& ctx)
{
    PlaceUnitArguments args;
    args.cutIn = ctx.TakeValue();
    args.facing = ctx.TakeValue();
    args.referenceFlag = ctx.TakeValue();
    // With flag 0 the pair keeps its -1 defaults, and whatever lies below on the stack stays there
    // for its owner.
    if (args.referenceFlag != 0) {
        args.direction = ctx.TakeValue();
        args.referenceId = ctx.TakeValue();
    }
    return args;
}

// --- state 59 ---

std::vector<int> ExitUnitArguments::Values() const { return {exitKind}; }
void ExitUnitArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ExitUnitArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
ExitUnitArguments ExitUnitArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

// --- state 57 ---

std::vector<int> ChangeCharaArguments::Values() const { return {levelOffset, levelMode, train, chara, unitId}; }
void ChangeCharaArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ChangeCharaArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

// Each take is its own statement because their order matters. Every field is assigned, so an empty
// stack gives 0 for the ids, not the -1 defaults.
ChangeCharaArguments ChangeCharaArguments::Pop(CSceneContext& ctx)
{
    ChangeCharaArguments args;
    args.unitId = ctx.TakeValue();
    args.chara = ctx.TakeValue();
    args.train = ctx.TakeValue();
    args.levelMode = ctx.TakeValue();
    args.levelOffset = ctx.TakeValue();
    return args;
}

// --- state 66 ---

std::vector<int> ScriptedBattleArguments::Values() const { return {battleId, presentation, side}; }
void ScriptedBattleArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ScriptedBattleArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

ScriptedBattleArguments ScriptedBattleArguments::Pop(CSceneContext& ctx)
{
    ScriptedBattleArguments args;
    args.side = ctx.TakeValue();
    args.presentation = ctx.TakeValue();
    args.battleId = ctx.TakeValue();
    return args;
}

// --- the message command ---

std::vector<int> MapMessageArguments::Values() const { return {side, unitId, character, face, textIndex, hideName}; }
void MapMessageArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void MapMessageArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

MapMessageArguments MapMessageArguments::Pop(CSceneContext& ctx)
{
    MapMessageArguments args;
    args.hideName = ctx.TakeValue();
    args.textIndex = ctx.TakeValue();
    args.face = ctx.TakeValue();
    args.character = ctx.TakeValue();
    args.unitId = ctx.TakeValue();
    args.side = ctx.TakeValue();
    return args;
}

// --- state 43 ---

std::vector<int> AnnounceArguments::Values() const
{
    // The kind alone is enough here, as Pop stops after reading it.
    if (kind == kExpertAchieved)
        return {kind};
    return {show, expert, lose, victory, kind};
}

void AnnounceArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void AnnounceArguments::Push(CValueStack& stack) const
{
    for (int v : Values())
        stack.PushValue(v);
}

AnnounceArguments AnnounceArguments::Pop(CSceneContext& ctx)
{
    AnnounceArguments args;
    args.kind = ctx.TakeValue();
    // Returns with the other four fields at 0 and takes nothing more from the stack.
    if (args.kind == kExpertAchieved)
        return args;
    args.victory = ctx.TakeValue();
    args.lose = ctx.TakeValue();
    args.expert = ctx.TakeValue();
    args.show = ctx.TakeValue();
    return args;
}

// --- state 54 ---

std::vector<int> SortieArguments::Values() const
{
    std::vector<int> values;
    for (const std::vector<int>* group : {&required, &fixed, &cells}) {
        // The marker is pushed even for an empty group, so Pop finds three. Required 3, no fixed,
        // cells 12 and 13, centre 12 and maximum 2 give -1, 3, -1, -1, 12, 13, 12, 2.
        values.push_back(-1);
        values.insert(values.end(), group->begin(), group->end());
    }
    values.insert(values.end(), {centre, maximum});
    return values;
}

void SortieArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void SortieArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

SortieArguments SortieArguments::Pop(CSceneContext& ctx)
{
    SortieArguments args;
    // These two must come off before the groups, or they would be read as cells. Taken singly, a
    // centre of -1 is not mistaken for a group's marker.
    args.maximum = TakeOrMissing(ctx);
    args.centre = TakeOrMissing(ctx);
    args.cells = TakeGroup(ctx);
    args.fixed = TakeGroup(ctx);
    args.required = TakeGroup(ctx);
    return args;
}

// --- the turn display's slide ---

std::vector<int> TurnDisplaySlideArguments::Values() const { return {slideIn}; }
void TurnDisplaySlideArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void TurnDisplaySlideArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
TurnDisplaySlideArguments TurnDisplaySlideArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

} // namespace VDR
