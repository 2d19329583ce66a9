// The operands the effect script hands its commands and the effect wait (map state 65). The
// compiled script pushes them just before the command, so the order here is the order effect
// scripts compile to and must stay as it is. As in event_arguments.h, each struct lists its
// values once, bottom of the stack first: Append compiles the pushes, Push pushes them at once,
// Pop takes them off in the command. Every read past the stack reads 0.
#pragma once

#include <vector>

namespace VDR {

class CCommandList;
class CSceneContext;

// <load>: the source, the symbol id, and the effect's number on top.
struct EffectLoadArguments {
    // Where the symbol comes from: an instance of the map's effect symbols, or a clip of the
    // common symbols.
    static constexpr int kNormal = 0;
    static constexpr int kCommon = 1;

    int source = kNormal;
    int symbol = -1;
    int no = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectLoadArguments Pop(CSceneContext& ctx);
};

// <addevent>: y, x, the unit or cell for a target that has one, the target, and the number on
// top. The command takes the place whenever the target is a unit or a cell.
struct EffectAddEventArguments {
    static constexpr int kScreen = 0;
    static constexpr int kUnit = 1;
    static constexpr int kCell = 2;

    int y = 0;
    int x = 0;
    int place = -1;
    int target = kScreen;
    int no = 0;

    bool HasPlace() const { return target == kUnit || target == kCell; }
    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectAddEventArguments Pop(CSceneContext& ctx);
};

// <addmap>: y, x, the cell or unit, the target, and the number on top.
struct EffectAddMapArguments {
    static constexpr int kCell = 0;
    static constexpr int kUnit = 1;

    int y = 0;
    int x = 0;
    int place = -1;
    int target = kCell;
    int no = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectAddMapArguments Pop(CSceneContext& ctx);
};

// <del> and <wait> (state 65): the effect's number alone.
struct EffectNumberArguments {
    int no = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectNumberArguments Pop(CSceneContext& ctx);
};

// <ctrl>: the value (0 false), what it sets, and the number on top.
struct EffectCtrlArguments {
    static constexpr int kActive = 0;
    static constexpr int kVisible = 1;

    int value = 0;
    int type = kActive;
    int no = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectCtrlArguments Pop(CSceneContext& ctx);
};

// <back>: the effect symbol's id alone.
struct EffectBackArguments {
    int symbol = -1;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectBackArguments Pop(CSceneContext& ctx);
};

// <mapchip>, the kind on top. A unit's sprite: its visible flag, the unit, the kind. A cell's
// graphics: the visible flag for kShow only, the priority, the cell, the effect symbol, the
// control, the kind. Any other kind is the kind alone.
struct EffectMapChipArguments {
    static constexpr int kUnitSprite = 0;
    static constexpr int kCellGraphics = 1;
    // What is done to a cell's graphics under the priority.
    static constexpr int kShow = 0;
    static constexpr int kAdd = 1;
    static constexpr int kSwap = 2;

    int visible = 0;
    int priority = 0;
    int place = -1;  // the unit for a sprite, the cell for graphics
    int symbol = -1;
    int control = kShow;
    int kind = kUnitSprite;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectMapChipArguments Pop(CSceneContext& ctx);
};

// <skip>: the flag alone; kReset goes back to the player's own frame-skip option.
struct EffectSkipArguments {
    static constexpr int kReset = -1;
    static constexpr int kOff = 0;
    static constexpr int kOn = 1;

    int flag = kReset;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static EffectSkipArguments Pop(CSceneContext& ctx);
};

} // namespace VDR
