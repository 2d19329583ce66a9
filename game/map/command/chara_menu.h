// Map state 5: the ring of commands around a unit. It offers only what the unit's action state,
// command flags, weapons, items and partners allow, calls the chosen command's state and tells
// its caller what became of the unit's turn: -1 cancelled, 0 a command was carried out, 2 the
// unit's action has ended.
#pragma once

#include "game/gui/menu_handler.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCircleMenu;
class CGuiObject;
class CMapUnit;
class CSlgWorld;

class CCharaMenu : public CStateBase {
public:
    // The ring's items in the order of their command numbers, and the state each one calls.
    static const std::vector<std::string>& ItemNames();
    static int StateOfCommand(int command);

    CCharaMenu();

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    // Takes the ring (owned) and binds its items; Reset makes it from "CHARA_CIRCLE".
    void AttachRing(CCircleMenu* ring);
    // Shows the items the acting unit may use and opens the ring.
    void Build(CSlgWorld& world, CSceneContext& ctx);
    // A partner of the unit stands on a neighbour cell within its jump.
    static bool HasAdjacentLinkedUnit(CMapUnit& unit, CSlgWorld& world);

    // The ring (for tests and the owner); null until Reset made it.
    CCircleMenu* Ring() const { return m_ring; }

private:
    class CHandler : public CRingMenuHandler {
    public:
        explicit CHandler(CCharaMenu& menu) : CRingMenuHandler(menu) {}

    protected:
        void OnIntroDone(CSceneContext& ctx) override;
        int StateOfItem(int item) const override { return StateOfCommand(item); }
    };

    CHandler m_handler;
    CCircleMenu* m_ring = nullptr;
    CGuiObject* m_cross = nullptr;
};

} // namespace VDR
