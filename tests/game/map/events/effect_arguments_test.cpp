// The operands compiled effect scripts hand their commands: the order on the stack (what compiled
// scripts hold) and what the command takes back.
#include "game/map/events/effect_arguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/map/states/core_commands.h"
#include "tests/game/gui/value_stack_check.h"

namespace VDR {
namespace {

using Chip = EffectMapChipArguments;

std::vector<StackProtocolRow> Rows()
{
    return {
        // Load: source, symbol, the effect's number on top.
        ScriptProtocolRow("load", EffectLoadArguments{EffectLoadArguments::kNormal, 12, 3}, {0, 12, 3}),
        ScriptProtocolRow("load a common clip", EffectLoadArguments{EffectLoadArguments::kCommon, 2, 5}, {1, 2, 5}),
        // Add to the layer: y, x, the unit or cell only for those targets, target, number on top.
        ScriptProtocolRow("add on the screen", EffectAddEventArguments{240, 320, 9, EffectAddEventArguments::kScreen, 1},
              {240, 320, 0, 1}),
        ScriptProtocolRow("add at a unit", EffectAddEventArguments{-8, 4, 7, EffectAddEventArguments::kUnit, 2}, {-8, 4, 7, 1, 2}),
        ScriptProtocolRow("add at a cell", EffectAddEventArguments{0, 0, 12, EffectAddEventArguments::kCell, 1}, {0, 0, 12, 2, 1}),
        // Add to a cell: y, x, the unit or cell, target, number on top.
        ScriptProtocolRow("add to a unit's cell", EffectAddMapArguments{5, -2, 7, EffectAddMapArguments::kUnit, 3},
              {5, -2, 7, 1, 3}),
        // Delete and wait: the number alone.
        ScriptProtocolRow("delete or wait", EffectNumberArguments{4}, {4}),
        // Control: the value, what it sets, number on top.
        ScriptProtocolRow("hide", EffectCtrlArguments{0, EffectCtrlArguments::kVisible, 6}, {0, 1, 6}),
        ScriptProtocolRow("background", EffectBackArguments{17}, {17}),
        // A unit's sprite: visible, unit, the kind 0 on top.
        ScriptProtocolRow("sprite", Chip{1, 9, 4, 5, Chip::kSwap, Chip::kUnitSprite}, {1, 4, 0}),
        // A cell's graphics: the visible flag only to show or hide, priority, cell, symbol,
        // control, the kind 1 on top.
        ScriptProtocolRow("show a chip", Chip{1, 2, 30, 8, Chip::kShow, Chip::kCellGraphics}, {1, 2, 30, 8, 0, 1}),
        ScriptProtocolRow("swap a chip", Chip{1, 2, 30, 8, Chip::kSwap, Chip::kCellGraphics}, {2, 30, 8, 2, 1}),
        ScriptProtocolRow("unknown chip kind", Chip{1, 2, 30, 8, Chip::kAdd, 3}, {3}),
        ScriptProtocolRow("skip reset", EffectSkipArguments{EffectSkipArguments::kReset}, {-1}),
        // Centre the view: the unit or cell, the kind on top.
        ScriptProtocolRow("centre on a unit", CenterOnArguments{5, CenterOnArguments::kUnit}, {5, 1}),
        ScriptProtocolRow("centre on a cell", CenterOnArguments{40, CenterOnArguments::kCell}, {40, 0}),
        // A variable's value alone.
        ScriptProtocolRow("variable", VariableSetArguments{42}, {42}),
    };
}

TEST(EffectArgumentsTest, EachOperandListKeepsItsOrderAndIsTakenBackWhole)
{
    ExpectStackProtocols(Rows());
}

} // namespace
} // namespace VDR
