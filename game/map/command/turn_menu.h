// Map state 39: the ring the player opens when no unit is being commanded. It ends the phase
// (asking first while units have not acted), or calls the conditions view, the unit list, the
// options, the in-map save or the system menu and then reopens or returns. It leaves nothing on
// the value stack; a phase end leaves variable -17 at 1.
#pragma once

#include <string>
#include <vector>

#include "game/gui/menu_handler.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCircleMenu;
class CSlgWorld;

class CTurnMenu : public CStateBase {
public:
    // How far an item's button reaches out past its place (the sample game's ring buttons are
    // 72 x 24, centred on their places; a place is twice the ring's radius from its middle).
    static constexpr int kItemReach = 40;
    // Half a ring button's height: how far an item's button reaches above and below its place.
    static constexpr int kItemHalfHeight = 12;
    static constexpr int kScreenWidth = 640, kScreenHeight = 480;

    // Menu states beyond the ring protocol's.
    enum : int {
        kOpen = 0,
        kCancelRequested = 1,
        kClosing = 2,
        kClosingToAsk = 3,
        kAnsweredNo = 4,
        kAnsweredYes = 5,
    };
    static constexpr int kHelpTopic = 19;

    // The items in the order of their values, and the state each one calls (-1: the phase end,
    // which decides for itself).
    static const std::vector<std::string>& ItemNames();
    static int StateOfItem(int value);

    CTurnMenu();

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    // Takes the ring (owned) and binds it; Reset makes it from "TURN_CIRCLE".
    void AttachRing(CCircleMenu* ring);
    void CloseAndCall(int next, CSceneContext& ctx);
    void OnDialogAnswer(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDialogCancel(CSceneContext& ctx);

    CCircleMenu* Ring() const { return m_ring; }

private:
    class CHandler : public IMenuHandler {
    public:
        explicit CHandler(CTurnMenu& owner) : m_owner(owner) {}
        void OnRingDone(int phase, CSceneContext& ctx) override;
        void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;

    private:
        CTurnMenu& m_owner;
    };

    // Shows the ring and plays its opening; again: opened once more for the same call, at the
    // place it first opened.
    void Open(CSceneContext& ctx, bool again);
    void EndPhase(CSlgWorld& world, CSceneContext& ctx);
    // An item shows only when the state it calls can be made: one that answered at once would
    // leave the menu waiting on a ring that never closes its own way.
    static bool CanCall(CSlgWorld& world, int id);

    CHandler m_handler;
    CCircleMenu* m_ring = nullptr;
};

} // namespace VDR
