// The turn display of the map screen: the turn ball with the turn number, a flash at each phase
// change, and a tooltip text with the map's figures. It slides in and out on the scripts' ask.
#pragma once

#include <string>

#include "engine/runtime/counters.h"
#include "game/gui/button.h"

namespace VDR {

class CGuiDef;
class CMovieClip;
class CSlgWorld;
class CSymbolManager;
class IPanel;

// The turn display's info text: turn, phase side, BP, FP, proficiency, and the enemy training
// stage during a handover cycle (flags are read from the store when there is one).
std::string BuildTurnInfoText(CSlgWorld& world);

class CTurnDisplay : public CTooltipArea {
public:
    enum SubState { kIdle = 0, kShowing = 1, kFlashing = 2, kSliding = 3 };

    CTurnDisplay();
    ~CTurnDisplay() override;

    // Builds the TURNBALL panel from the definitions and the PHOTON clip from the symbols; a
    // missing panel or clip leaves that part out.
    void Build(CGuiDef* definitions, CSymbolManager* symbols);
    // The flash of a phase change restarts.
    void Reset(CSceneContext& ctx) override;
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Starts sliding the panel in (15 frames) or out (10 frames).
    void Slide(bool in);
    void UpdateInfoText(CSlgWorld& world);

    bool IsBusy() const { return m_step != kIdle; }
    SubState Step() const { return m_step; }
    IPanel* Panel() const { return m_panel; }
    // The number child shown for the turn ("TURN1" below 10, else "TURN2"); empty without a panel.
    const std::string& ShownTurnChild() const { return m_shownTurnChild; }

private:
    void SetStep(SubState step) { m_step = step; }

    // Its own step, apart from the object state: the pointer's hover steps that one.
    SubState m_step = kIdle;
    IPanel* m_panel = nullptr;  // owned
    CMovieClip* m_photon = nullptr;  // owned by the panel once attached; else here
    bool m_photonAttached = false;
    int m_slideOffset = 0;
    orvascoEngine::CTweenCounter m_tween;
    std::string m_shownTurnChild;
};

} // namespace VDR
