// The map effect commands that effect scripts compile into, and the effect wait (map state 65).
// Each command pops its operands (the last pushed first) as its struct in effect_arguments.h
// lists them. An effect id without an entry pops the command's operands and changes nothing.
#pragma once

#include <array>
#include "game/gui/script_player.h"
#include "game/map/states/state_stack.h"

namespace VDR {

// The keyword tables of the effect scripts: a word's value is its position from 0.
inline constexpr std::array<const char*, 2> EffectSourceKeywords = {"NORMAL", "COMMON"};
inline constexpr std::array<const char*, 3> EffectTargetKeywords = {"EVENT", "CHARA", "MAP"};
inline constexpr std::array<const char*, 2> MapTargetKeywords = {"MAP", "CHARA"};
inline constexpr std::array<const char*, 2> EffectCtrlKeywords = {"VALID", "VISIBLE"};
inline constexpr std::array<const char*, 2> MapChipTypeKeywords = {"CHARA", "MAP"};
inline constexpr std::array<const char*, 3> MapChipCtrlKeywords = {"VISIBLE", "ADD", "SWAP"};
// The skip flags: a word's value is its position less 1 (reset -1, false 0, true 1).
inline constexpr std::array<const char*, 3> SkipFlagKeywords = {"reset", "false", "true"};
// The effect script's commands, by their element names.
inline constexpr std::array<const char*, 12> EffectTagKeywords = {
    "load", "addevent", "addmap", "del", "wait", "ctrl", "nop", "scroll", "back", "mapchip", "skip", "help"};
// The true/false words of the effect script's attributes.
inline constexpr std::array<const char*, 2> EffectBoolKeywords = {"false", "true"};


// Pops no, symbol id, kind (0 an instance of the effect symbols, 1 a clip of the common
// symbols); files the object under no, not attached.
class CEffectLoadCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops no, target kind (0 screen, 1 unit, 2 cell), the unit or cell (not for 0), x, y; attaches
// the effect to the layer above the map, placed relative to the unit's or the cell's position.
class CEffectAddEventCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops no, target kind (0 cell, 1 unit), the cell or unit, x, y; attaches the effect to the cell
// under its first free key from 3, drawn with the cell.
class CEffectAddMapCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops no; deletes the effect.
class CEffectDelCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops no, type (0 active, 1 visible), value.
class CEffectCtrlCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops a symbol id of the effect symbols; its instance replaces the map's background.
class CEffectBackCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops the type. 0: unit id, visible flag (the unit's sprite). 1: ctrl (0 visible, 1 add,
// 2 swap), symbol id, cell, priority, and for ctrl 0 the visible flag (the cell's graphics).
class CEffectMapChipCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Pops the flag: -1 the player's frame-skip option again, 0 off, 1 on (through the map services).
class CEffectSkipCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Map state 65: pops the effect id and returns once its clip has played out; at once when the
// id has no entry, its object is no clip or the clip is not attached.
class CEffectWaitState : public CSimpleState {
public:
    enum : int { kWaiting = 0, kReturned = 1 };  // sub-states

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    int m_effect = -1;
};

} // namespace VDR
