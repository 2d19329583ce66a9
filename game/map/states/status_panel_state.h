// Map state 51: the quick look at the cell under the cursor. It shows the cell's terrain values
// and, when a unit stands there, the unit's header and, for a revealed unit, its condition,
// support counts and spirit effects (a placeholder for a unit not revealed). A left click on a
// revealed unit opens its status pages (state 35); a right click closes the panel.
#pragma once

#include "game/map/states/state_stack.h"
#include "game/map/states/state_table.h"

namespace VDR {

class CGuiDef;
class CPanel;
class IPanel;

class CStatusPanel : public CStateBase {
public:
    enum SubState : int { kIdle = 0, kOpenPages = 1, kClose = 2 };
    enum ChildKey : int { kDecideKey = 0, kCancelKey = 1, kDetailKey = 2, kPlaceholderKey = 3 };

    // Built from the running scene's definitions.
    void Reset(CSceneContext& ctx) override;
    // Built from defs; false (logged) when a definition is missing: the state then returns at
    // once as cancelled.
    bool Build(CGuiDef& defs);
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Closing the status pages closes the panel as well.
    void OnMessage(int message, CSceneContext& ctx) override;

    IPanel* Detail() const { return m_detail; }

private:
    void FillTerrain(CSlgWorld& world);

    bool m_built = false;
    IPanel* m_detail = nullptr;
    CGuiObject* m_placeholder = nullptr;
    CGuiObject* m_decide = nullptr;
    IPanel* m_status = nullptr;
    CPanel* m_condition = nullptr;
    CPanel* m_support = nullptr;
    CPanel* m_spirits = nullptr;
    IPanel* m_terrain = nullptr;
    // The value stack's depth when the status pages were called: their result lies above it.
    size_t m_depthAtCall = 0;
};

} // namespace VDR
