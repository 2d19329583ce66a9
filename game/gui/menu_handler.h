// The handler every ring menu embeds, and the common protocol of a ring-menu state: the intro
// plays with the input locked; its end unlocks the input and offers the menu's help; a decided
// item (or a right click) plays the exit; the exit's end returns from the menu state or calls
// the state the item chose while the menu state stays on the stack.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"

namespace VDR {

class CCircleMenu;
class IGuiContainer;

// The menu state's own states that the protocol uses.
enum RingMenuState : int {
    kRingMenuWaiting = 0,
    kRingMenuCancelled = 1, // set by the menu state's cancel watcher
    kRingMenuClosing = 2,
};

class IMenuHandler {
public:
    IMenuHandler() = default;
    IMenuHandler(const IMenuHandler&) = delete;
    IMenuHandler& operator=(const IMenuHandler&) = delete;
    virtual ~IMenuHandler() = default;

    // phase 0: the ring's intro has ended; 2: its exit has ended.
    virtual void OnRingDone(int phase, CSceneContext& ctx) = 0;
    // A decided item; the event value is the item's index.
    virtual void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) = 0;
    // Locks the input and starts the ring's intro (0) or exit (2).
    virtual void PlayRing(int phase, CSceneContext& ctx);

    // Drives ring (not owned): its completion call goes to OnRingDone and the button of
    // items[i] to OnSelect with i as the event value (an item without a button is skipped).
    void BindRing(CCircleMenu* ring, const std::vector<std::string>& items);

    CCircleMenu* ring = nullptr;
    // The state to call when the ring has closed; -1 returns from the menu state.
    int nextState = -1;
};

// The protocol for one menu state (not owned; it outlives the handler it embeds).
class CRingMenuHandler : public IMenuHandler {
public:
    explicit CRingMenuHandler(IGuiContainer& menu) : m_menu(menu) {}

    // 0: unlocks the input, then OnIntroDone. 2: in the closing state, returns (next state -1)
    // or calls the next state keeping the menu; in other states nothing (the menu's own).
    void OnRingDone(int phase, CSceneContext& ctx) override;
    // On a decide event: the item's state becomes the next state, the exit plays, closing.
    void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    // For the menu state's Update: in the cancelled state plays the exit with no next state
    // and goes to closing; true when it did.
    bool UpdateCancel(CSceneContext& ctx);

protected:
    // After the intro, with the input unlocked: as a rule the menu's help topic, once.
    virtual void OnIntroDone(CSceneContext& ctx) {}
    // The state an item calls; by default the item's index itself.
    virtual int StateOfItem(int item) const { return item; }

    IGuiContainer& m_menu;
};

} // namespace VDR
