// Map state 24: the confirmation of a map weapon. The weapon's cut-in plays over the map while
// the panel offers the animation switch and the battle start; the start resolves the attack
// and, once the cut-in has played, answers 0; a cancel answers -1.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/map/clip_state.h"
#include "game/map/state_stack.h"

namespace VDR {

class CWeapon;

class CMapWeaponStartState : public CStateBase {
public:
    enum Step : int { kIntro = 0, kChoosing = 1, kCancelled = 2, kStarting = 3 };
    // Button values of the panel's handler.
    enum Choice : int { kOnButton = 0, kOffButton = 1, kBattleStart = 2 };
    // Makes the panel; by default "PANEL_MAPWEAPON" of the running scene's definitions.
    using PanelSource = std::function<CGuiObject*(CSceneContext&)>;

    explicit CMapWeaponStartState(PanelSource source = {});
    ~CMapWeaponStartState() override;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    void OnChoice(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    CClipState* CutIn() const { return m_cutIn; }
    CGuiObject* Panel() const { return m_panel; }
    CCancelWatcher* CancelWatcher() const { return m_cancel; }

private:
    void ShowSwitch(bool on);

    PanelSource m_source;
    CGuiObject* m_panel = nullptr;           // child 0
    CCancelWatcher* m_cancel = nullptr;      // child 1
    CClipState* m_cutIn = nullptr;           // child 2, "CUTIN"
    CGuiObject* m_switch = nullptr;          // "DEMO_ONOFF"
    CSymbolManager m_symbols;
    const CWeapon* m_preparedWeapon = nullptr;
    bool m_prepared = false;
};

} // namespace VDR
