// The arguments a compiled adventure script hands the states and commands it calls. The script
// pushes them just before the call, so the order here is the order the scripts are compiled in
// and must stay as it is. Each struct lists its values once: Append compiles the pushes into a
// script, Push pushes them at once (as the compiled pushes would), Pop takes them off in the
// callee. A stack that holds fewer reads 0 for each value missing, as every read past the stack
// does, unless a struct says otherwise.
#pragma once

#include <vector>

namespace VDR {

class CCommandList;
class CSceneContext;

// State 0, a message: the window's side, the speaking character, the face, the message text's
// index and on top the mask flag (1 hides the name).
struct AdvMessageArguments {
    int side = 0;
    int character = -1;
    int face = -1;
    int textIndex = 0;
    int mask = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static AdvMessageArguments Pop(CSceneContext& ctx);
};

// State 1, a background: its number.
struct BackArguments {
    int number = -1;

    std::vector<int> Values() const { return {number}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static BackArguments Pop(CSceneContext& ctx);
};

// State 8, a scenario hook: its type.
struct ScenarioHookArguments {
    int type = 0;

    std::vector<int> Values() const { return {type}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ScenarioHookArguments Pop(CSceneContext& ctx);
};

// State 9, items given or taken: each row's count and then its item index, the rows shown last
// pushed first, then the number of rows and the control on top. rows holds them in the order
// the state takes and shows them, so rows[0] is pushed last. The callee takes no row once the
// stack is empty, whatever the number said.
struct ItemGetArguments {
    struct Row {
        int index = 0;
        int count = 0;
        bool operator==(const Row&) const = default;
    };

    int ctrl = 0;
    std::vector<Row> rows;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ItemGetArguments Pop(CSceneContext& ctx);
};

// The <state> command's argument: the window's side.
struct WindowStateArguments {
    int side = 0;

    std::vector<int> Values() const { return {side}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static WindowStateArguments Pop(CSceneContext& ctx);
};

// The <valid> command's arguments (ADD and DEL only): -1, then the characters' ids. ids holds
// them in the order pushed, so the command meets the last one first; none is negative, as the
// callee takes ids down to the first negative value, and that one too.
struct ValidListArguments {
    std::vector<int> ids;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ValidListArguments Pop(CSceneContext& ctx);
};

} // namespace VDR
