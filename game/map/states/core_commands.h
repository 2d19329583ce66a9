// Script commands whose behaviour lies in the map-battle core; the map-script and effect-script
// readers append them to command lists.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/gui/script_player.h"
#include "game/map/states/slg_condition.h"
#include "game/tables/keyword_count.h"

namespace VDR {

// The effect script's scroll types (a word's value is its position from 0): MAP and CHARA
// centre the view through CCenterOnCommand (the flag is the type), TWEEN glides it in map
// state 72.
inline constexpr std::array<const char*, 3> ScrollTypeKeywords = {"MAP", "CHARA", "TWEEN"};
VDR_KEYWORD_FAMILY_EXTERN(g_scrollTypeWords);

// Calls the state of its operand (keeping the running script) when its condition holds; yields
// either way. Owns its condition.
class CCondCallCommand : public CScriptCommand {
public:
    CCondCallCommand(int stateId, std::unique_ptr<CSlgCondition> condition)
        : m_condition(std::move(condition))
    {
        SetState(stateId);
    }
    void Execute(CSceneContext& ctx) override;
    CSlgCondition* Condition() const { return m_condition.get(); }
    // The map-script compiler appends the command before it has read the condition.
    void SetCondition(std::unique_ptr<CSlgCondition> condition) { m_condition = std::move(condition); }

private:
    std::unique_ptr<CSlgCondition> m_condition;
};

// Ends the map with 0 (victory) as its result; operand kCommitFirst commits the map's results
// first. It runs once (its state is kDone afterwards); the script goes on.
class CMapEndCommand : public CScriptCommand {
public:
    enum : int { kEndOnly = 0, kCommitFirst = 1, kDone = 2 };
    explicit CMapEndCommand(bool commit) { SetState(commit ? kCommitFirst : kEndOnly); }
    void Execute(CSceneContext& ctx) override;
};

// Records the character ids of the world's player units in the progress store's id set (emptied
// first); the script goes on.
class CRecordSortieIdsCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// What CCenterOnCommand takes: the cell or the unit, then on top the kind, kCell for the cell
// itself and any other (kUnit) for the unit's cell.
struct CenterOnArguments {
    static constexpr int kCell = 0;
    static constexpr int kUnit = 1;

    int place = -1;
    int kind = kCell;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static CenterOnArguments Pop(CSceneContext& ctx);
};

// Centres the map view on its CenterOnArguments' unit's cell or cell; yields. A unit id
// without a unit leaves the view where it is.
class CCenterOnCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// The value a CPopToVariableCommand takes into its variable, pushed just before it.
struct VariableSetArguments {
    int value = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static VariableSetArguments Pop(CSceneContext& ctx);
};

// Pops its VariableSetArguments into the target unit (operand kToTargetUnit) or the cursor cell
// (any other operand).
class CPopToVariableCommand : public CScriptCommand {
public:
    enum : int { kToTargetUnit = 0, kToCursorCell = 1 };
    explicit CPopToVariableCommand(int operand) { SetState(operand); }
    void Execute(CSceneContext& ctx) override;
};

// Sets the state of the running script's parent (the map scene for a script run as a map
// state) to the operand; yields.
class CSetParentStateCommand : public CScriptCommand {
public:
    explicit CSetParentStateCommand(int state) { SetState(state); }
    void Execute(CSceneContext& ctx) override;
};

// The result commit of state 0's command list: the map services' CommitMapResult, no yield.
class CCommitResultCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

} // namespace VDR
