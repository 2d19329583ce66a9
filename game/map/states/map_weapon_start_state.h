// Map state 24: the confirmation of a map weapon. The weapon's cut-in plays over the map while
// the panel offers the animation switch and the battle start; the start resolves the attack
// and, once the cut-in has played, answers 0; a cancel answers -1.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/watch_ptr.h"
#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CWeapon;
class CWeaponInfo;

class CMapWeaponStartState : public CStateBase, public IPicturesAhead {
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

    // One step per cut-in file of the map weapons the map's units hold: the file read and its
    // cut-in's pictures loaded, kept for the map.
    void CollectPictureSteps(CSlgSceneContext& ctx, std::vector<std::function<void()>>* steps) override;
    // Reads the cut-in file (once) and loads the pictures of its cut-in.
    void PrepareCutIn(const std::string& source);

    // The file a map weapon's cut-in comes from: its field's effect file; a weapon without one
    // keeps it in its demo file. (The demo file is the weapon's battle animation definition,
    // which the battle animation's map-weapon flow plays after the start.)
    static const std::string& CutInSource(const CWeaponInfo& weapon);

    CClipState* CutIn() const { return m_cutIn; }
    CGuiObject* Panel() const { return m_panel; }
    CCancelWatcher* CancelWatcher() const { return m_cancel; }

private:
    void ShowSwitch(bool on);
    // The symbols of a cut-in file, read on first ask ("" gives empty symbols).
    CSymbolManager& CutInSymbols(const std::string& source);

    PanelSource m_source;
    CGuiObject* m_panel = nullptr;           // child 0
    CCancelWatcher* m_cancel = nullptr;      // child 1
    CClipState* m_cutIn = nullptr;           // child 2, "CUTIN"
    CGuiObject* m_switch = nullptr;          // "DEMO_ONOFF"
    // By cut-in file; a clip shown belongs to one of them.
    std::map<std::string, std::unique_ptr<CSymbolManager>> m_cutInSymbols;
    // Watching: a weapon released since reads as none, never as a newer one at its address.
    orvascoEngine::watch_ptr<const CWeapon> m_preparedWeapon;
    bool m_prepared = false;
};

} // namespace VDR
