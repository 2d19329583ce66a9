// Map state 35: the full status screen of the unit in variable -7 over the hidden map: header,
// battle values, the map's totals, a basic page and two weapon pages of three weapons. The
// pointer glides onto the screen; a right click glides it back to the unit and the state returns
// with 1 on the value stack.
#pragma once

#include "game/gui/button.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCtrlPanel;
class CMapUnit;
class CPanel;
class CPanelProxy;
class IPanel;

// Its panels are built in steps (the status panel a part at a time, then each weapon page): cold,
// their pictures and words cost more than a frame's budget at once.
class CUnitStatusState : public CStateBase, public IStepwisePanels {
public:
    // Sub-states: 3 gliding in, 0 unlock, 1 waiting for the cancel button, 2 gliding back.
    enum : int { kUnlock = 0, kWaiting = 1, kLeaving = 2, kArriving = 3 };
    static constexpr int kLinesPerPage = 3;
    static constexpr int kGlideFrames = 5;
    static constexpr int kScreenX = 593;
    static constexpr int kScreenY = 288;

    CUnitStatusState();
    ~CUnitStatusState() override;

    void Reset(CSceneContext& ctx) override;
    // IStepwisePanels
    void BeginPanels(CSceneContext& ctx) override;
    bool BuildPanelsStep(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    void OnPointerArrived();
    void OnMenuSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChangePage(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    // The weapon pages of unit: three lines a page, incomplete combined weapons left out.
    void FillWeaponPages(CMapUnit& unit, CSlgWorld& world);

    IPanel* StatusPanel() const { return m_status; }
    CPanelProxy* WeaponPage(int i) const { return m_pages[i]; }
    int PageIndex() const { return m_pageIndex; }

private:
    enum BuildStep { kBuildStatus, kBuildFirstPage, kBuildSecondPage, kBuilt };

    void ForgetPanels();
    // The status panel is whole: it joins the state and its handlers are bound.
    void AttachStatus();
    // Both pages are built: the first stands in the weapon page.
    void AttachPages();

    IPanel* m_status = nullptr;
    CCtrlPanel* m_charaPanel = nullptr;
    CPanel* m_weapon = nullptr;
    CPanelProxy* m_pages[2] = {nullptr, nullptr};
    int m_pageIndex = 0;
    BuildStep m_buildStep = kBuilt;
    IPanel* m_building = nullptr;  // the status panel while it is built, owned here
    std::size_t m_buildNext = 0;
};

} // namespace VDR
