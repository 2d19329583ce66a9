// A stand-in in a screen's tree for a panel built elsewhere, so that pages built once (two
// weapon pages of three weapons each) can be swapped under one parent without being deleted.
#pragma once

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CCtrlPanel;
class CSceneContext;
class IPanel;

class CPanelProxy : public CGuiObject {
public:
    CPanelProxy() = default;
    // Deletes the held panel.
    ~CPanelProxy() override;

    void Process(CSceneContext& ctx) override;
    bool IsActive() const override;
    void SetActive(bool active) override;
    // Whether the held panel's contents are shown.
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    // Placement goes to the held panel (a page put in the place of another takes its position).
    // The proxy's own placement is the held panel's; in the world it is its parent's, which
    // the held panel (its child) adds its placement to.
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override;
    void SetX(int x) override;
    void SetY(int y) override;

    // Takes the panel (owned; null deletes the one held; it gets the proxy as parent) and its
    // "DETAIL" child as the detail panel.
    void Hold(IPanel* panel);
    IPanel* Held() const { return m_held; }
    CCtrlPanel* Detail() const { return m_detail; }

    // Focus on line n (event value n) shows detail page n; leave shows none.
    void OnWeaponLineEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

private:
    IPanel* m_held = nullptr;
    CCtrlPanel* m_detail = nullptr;
};

// Builds a weapon page into page from the running scene's definition "WEAPON_PANEL" (or from
// defs when given) and binds "LINE1/CURSOL".."LINE3/CURSOL" to its line handler with 0, 1, 2.
// False (page left empty) when the definition does not make a panel.
bool AttachWeaponList(CPanelProxy& page, CSceneContext& ctx, class CGuiDef* defs = nullptr);

} // namespace VDR
