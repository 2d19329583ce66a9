// What the map's selection screens and the in-map save hand their callers on the value stack.
// Each struct lists its values once: Push leaves them as the caller's pushes did, Pop takes them
// back in the state that answers or calls.
#pragma once

#include <optional>

namespace VDR {

class CSceneContext;

// State 45, the unit list, is called with its mode on top: the map's own list (the turn menu's
// search) or the sortie's list of the units still to place. A missing mode is the map's list.
struct UnitListArguments {
    static constexpr int kMapList = 0;
    static constexpr int kSortieList = 1;

    int mode = kMapList;

    void Push(CSceneContext& ctx) const;
    // Takes the mode when there is one; any value but kSortieList is the map's list.
    static UnitListArguments Pop(CSceneContext& ctx);
};

// What the unit list (45) and the spirit search (46) leave: the chosen unit's id, or -1 when
// the player backed out.
struct UnitChoiceResult {
    static constexpr int kCancelled = -1;

    int unitId = kCancelled;

    bool Cancelled() const { return unitId < 0; }
    void Push(CSceneContext& ctx) const;
    // Takes the answer; nothing on an empty stack.
    static std::optional<UnitChoiceResult> Pop(CSceneContext& ctx);
    // The answer on top, left there; a screen that returned without answering reads as backed
    // out, and the cancel is pushed for the caller's own caller.
    static UnitChoiceResult PeekOrCancel(CSceneContext& ctx);
};

// What the in-map save (49) leaves for the turn menu: kBackToMenu when nothing was saved (backed
// out, or the file could not be written) and the menu opens again, kSaved when the menu closes.
struct SaveLoadResult {
    static constexpr int kBackToMenu = 0;
    static constexpr int kSaved = 1;

    int value = kBackToMenu;

    bool BackToMenu() const { return value == kBackToMenu; }
    void Push(CSceneContext& ctx) const;
    // Takes the answer (kBackToMenu on an empty stack, as every read past the stack reads 0).
    static SaveLoadResult Pop(CSceneContext& ctx);
};

} // namespace VDR
