// The arguments a compiled map script hands the states and commands it calls. The script pushes
// them with PUSH commands just before the call, so the order here is the order the scripts are
// compiled in and must stay as it is. Each struct lists its values once: Append compiles the
// pushes into a script, Push pushes them at once (as the compiled pushes would), Pop takes them
// off in the callee. A stack that holds fewer reads 0 for each value missing, as every read past
// the stack does, unless a struct says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/value_stack.h"
#include "game/map/world/map_state_ids.h"

namespace VDR {

class CCommandList;
class CSceneContext;
using orvascoEngine::CValueStack;

// State 55, a new unit: its id, train, character, side and the computer's type, then its
// parameters, then their count on top.
struct CreateUnitArguments {
    int unitId = -1;
    int train = -1;
    int chara = -1;
    int side = 0;
    int aiType = 0;
    std::vector<std::int32_t> params;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    // Nothing when the count is negative or the stack holds fewer than the count and the five
    // values below it: the stack is then emptied.
    static std::optional<CreateUnitArguments> Pop(CSceneContext& ctx);
};

// State 58, a unit put on the map (its id and cell go to variables before): with the reference
// flag 1, the reference unit and the direction from it; then the flag, the facing and the cut-in
// kind on top. The callee takes the two reference values whenever the flag is not 0.
struct PlaceUnitArguments {
    int referenceId = -1;
    int direction = -1;
    int referenceFlag = 0;
    int facing = 0;
    int cutIn = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static PlaceUnitArguments Pop(CSceneContext& ctx);
};

// State 59, a unit leaves the map (its id goes to a variable before): the exit kind.
struct ExitUnitArguments {
    int exitKind = -1;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ExitUnitArguments Pop(CSceneContext& ctx);
};

// State 57, a unit takes another character: the level offset, the level mode, the train, the
// character, and the unit's id on top.
struct ChangeCharaArguments {
    int levelOffset = 0;
    int levelMode = 0;
    int train = -1;
    int chara = -1;
    int unitId = -1;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ChangeCharaArguments Pop(CSceneContext& ctx);
};

// State 66, a battle played from the battle list: the battle set's id, the presentation (1 the
// animation, 0 the compact display) and on top the side, which the battle record keeps as its
// attacker-is-player value.
struct ScriptedBattleArguments {
    int battleId = -1;
    int presentation = 0;
    int side = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ScriptedBattleArguments Pop(CSceneContext& ctx);
};

// The map's message command: the window's side, the speaking unit's id, the character, the
// face, the message text's index and on top the hide-name flag (1 hides it).
struct MapMessageArguments {
    int side = 0;
    int unitId = -1;
    int character = -1;
    int face = -1;
    int textIndex = 0;
    int hideName = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static MapMessageArguments Pop(CSceneContext& ctx);
};

// State 43, the announcement: a change of the conditions pushes the show flag, the expert, lose
// and victory indices and the kind kChange on top; an achieved expert condition pushes only its
// kind. The callee takes the four values below whenever the kind is not kExpertAchieved.
struct AnnounceArguments {
    static constexpr int kChange = 0;
    static constexpr int kExpertAchieved = kAnnounceExpertAchieved;

    int show = 0;
    int expert = 0;
    int lose = 0;
    int victory = 0;
    int kind = kChange;

    static AnnounceArguments ExpertAchieved() { return {0, 0, 0, 0, kExpertAchieved}; }

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    // Also on a bare value stack: the computer's phase asks for the announcement.
    void Push(CValueStack& stack) const;
    static AnnounceArguments Pop(CSceneContext& ctx);
};

// State 54, the sortie: three groups each opened by -1, the required units, the fixed units and
// the placement cells, then the centre cell and the most units to sortie on top. Each group is
// kept in the order it is pushed; the callee takes a group down to its -1 (or to the end of the
// stack), so a group holds no negative value. The centre and the maximum read -1 when missing.
struct SortieArguments {
    std::vector<int> required;
    std::vector<int> fixed;
    std::vector<int> cells;
    int centre = -1;
    int maximum = -1;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static SortieArguments Pop(CSceneContext& ctx);
};

// The turn display's slide command: the slide flag, 1 slides it in, 0 out.
struct TurnDisplaySlideArguments {
    int slideIn = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static TurnDisplaySlideArguments Pop(CSceneContext& ctx);
};

} // namespace VDR
