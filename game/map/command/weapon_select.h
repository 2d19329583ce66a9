// Map state 14: the acting unit's weapons on a ring around it, with a detail panel for the
// weapon under the pointer. Attacker mode (the registered state) lists every weapon but CURE
// and REFILL and shows the weapon's range on the map; counter mode (the attack confirmation's
// own instance, for a counter or a supporter) also leaves out map weapons, collaborations and
// STATUS, and places its detail panel above the hovered item.
//
// Its arguments and its result pass on the value stack as WeaponSelectArguments and
// WeaponSelectResult, so that callers and the ring share one order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/menu_handler.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCircleMenu;
class CCtrlPanel;
class CMapUnit;
class CWeapon;
class IPanel;

// What the ring is called with: the mode, then the values of the usability test of each
// weapon (-1 for none: any distance, any height).
struct WeaponSelectArguments {
    bool counterMode = false;
    int distance = -1;
    int secondCount = -1;
    int height = -1;

    // Height first, the mode last (on top).
    void Push(CSceneContext& ctx) const;
    // Takes the four values whatever follows, so that the caller's stack stays its own; a mode
    // other than 1 is attacker mode.
    static WeaponSelectArguments Pop(CSceneContext& ctx);
};

// What the ring leaves: the chosen weapon-instance id, or -1 when cancelled.
struct WeaponSelectResult {
    int weaponId = -1;

    bool Cancelled() const { return weaponId < 0; }
    void Push(CSceneContext& ctx) const;
    // The answer on top, left there; nothing on an empty stack.
    static std::optional<WeaponSelectResult> Peek(const CSceneContext& ctx);
    // Takes the top value (0 on an empty stack, as every read past the stack).
    static WeaponSelectResult Pop(CSceneContext& ctx);
};

// Binds callback with value (only when value >= 0) to the button on each of the icon's 14
// pages; the icon is left on its last page.
void BindIconSwitchButtons(CCtrlPanel& icon, const GuiHandler& callback, int value);

class CWeaponSelectState : public CStateBase {
public:
    static constexpr int kItems = 6;
    static constexpr int kIconPages = 14;
    static constexpr std::uint32_t kAttackerColour = 0xFFFFFF;
    static constexpr std::uint32_t kCounterColour = 0x36393F;
    static constexpr std::uint32_t kShortColour = 0x5306E2;
    // Sub-states.
    enum : int { kOpen = 0, kChosen = 1, kCancelled = 2 };
    // Told to the owner of a counter-mode instance when its ring has closed: 1 cancelled, else 0.
    using DoneCallback = orvascoEngine::function_callback<void(int, CSceneContext&)>;

    struct Entry {
        int weaponId = -1;
        bool usable = false;
    };

    // counterMode chooses the detail panel that Reset makes.
    explicit CWeaponSelectState(bool counterMode = false);

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // Take the ring and the detail panel (owned) and bind them; Reset makes them from the
    // definitions "WEAPON_CIRCLE" and "PANEL_WEAPONSELECT2" ("PANEL_WEAPONSELECT" in counter mode).
    void AttachRing(CCircleMenu* ring);
    void AttachDetail(CGuiObject* detail);

    static CCtrlPanel* FindItemIcon(const CCircleMenu& ring, const std::string& name);
    // The weapon's summary, corrections, EN, ammunition, morale and condition or raised values.
    static void FillDetail(IPanel& panel, CWeapon& weapon, CMapUnit& unit, bool counterMode);
    // Counter mode only: the detail panel 68 pixels above item index.
    void PlaceDetail(int index);

    void SetDoneCallback(const DoneCallback& done) { m_done = done; }
    CCircleMenu* Ring() const { return m_ring; }
    CGuiObject* Detail() const { return m_detail; }
    const std::map<int, Entry>& Items() const { return m_items; }
    bool IsCounterMode() const { return m_counterMode != 0; }

private:
    class CHandler : public IMenuHandler {
    public:
        explicit CHandler(CWeaponSelectState& owner) : m_owner(owner) {}
        void OnRingDone(int phase, CSceneContext& ctx) override;
        void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
        void PlayRing(int phase, CSceneContext& ctx) override;

    private:
        CWeaponSelectState& m_owner;
    };

    void ListWeapons(CSlgWorld& world, int first, int second, int third, CSceneContext& ctx);

    CHandler m_handler;
    CCircleMenu* m_ring = nullptr;
    CGuiObject* m_detail = nullptr;
    std::map<int, Entry> m_items;
    std::uint8_t m_counterMode = 0;
    // The mode Reset built the detail panel for.
    bool m_builtCounter = false;
    DoneCallback m_done;
};

} // namespace VDR
