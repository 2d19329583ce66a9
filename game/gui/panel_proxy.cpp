#include "game/gui/panel_proxy.h"

#include <string>

#include "engine/core/error_log.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"

namespace VDR {

CPanelProxy::~CPanelProxy() { delete m_held; }

void CPanelProxy::Process(CSceneContext& ctx)
{
    if (m_held)
        m_held->Process(ctx);
}

bool CPanelProxy::IsActive() const { return m_held && m_held->IsActive(); }

void CPanelProxy::SetActive(bool active)
{
    if (m_held)
        m_held->SetActive(active);
}

bool CPanelProxy::IsVisible() const
{
    auto* panel = dynamic_cast<CPanel*>(m_held);
    if (panel)
        return panel->IsContentVisible();
    return m_held && m_held->IsVisible();
}

void CPanelProxy::SetVisible(bool visible)
{
    if (m_held)
        m_held->SetVisible(visible);
}

CDrawState* CPanelProxy::GetDrawState(CDrawState& out, bool world) const
{
    if (!world)
        return m_held ? m_held->GetDrawState(out, false) : CGuiObject::GetDrawState(out, false);
    // In the world the proxy adds no placement of its own: the held panel, whose parent it is,
    // adds its placement to the proxy's parent's (asking the held panel here would ask the
    // proxy again, for ever).
    const orvascoEngine::ref_ptr<CGuiObject>& parent = GetParent();
    if (!parent)
        return CGuiObject::GetDrawState(out, true);
    return parent.get()->GetDrawState(out, true);
}

void CPanelProxy::SetDrawState(const CDrawState& state)
{
    if (m_held)
        m_held->SetDrawState(state);
}

void CPanelProxy::SetX(int x)
{
    if (m_held)
        m_held->SetX(x);
}

void CPanelProxy::SetY(int y)
{
    if (m_held)
        m_held->SetY(y);
}

void CPanelProxy::Hold(IPanel* panel)
{
    if (panel != m_held)
        delete m_held;
    m_held = panel;
    m_detail = nullptr;
    if (!panel)
        return;
    panel->SetParentPointer(this);
    // The detail pages stay below the held panel, so that they are placed within it.
    m_detail = dynamic_cast<CCtrlPanel*>(panel->FindChild("DETAIL"));
}

void CPanelProxy::OnWeaponLineEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (!event || !m_detail)
        return;
    if (IsFocusEvent(event))
        m_detail->Select(event->value);
    else if (IsLeaveEvent(event))
        m_detail->Select(-1);
}

bool AttachWeaponList(CPanelProxy& page, CSceneContext& ctx, CGuiDef* defs)
{
    if (!defs)
        defs = SceneGuiDef(ctx);
    auto* panel = CreateObjectAs<IPanel>(defs, "WEAPON_PANEL");
    if (!panel) {
        orvascoEngine::CErrorLog::Instance().Out("AttachWeaponList: no panel \"WEAPON_PANEL\"");
        page.Hold(nullptr);
        return false;
    }
    page.Hold(panel);
    GuiHandler handler;
    handler.BindMember(&page, &CPanelProxy::OnWeaponLineEvent);
    for (int n = 1; n <= 3; ++n) {
        if (auto* cursor = dynamic_cast<CButton*>(panel->FindByPath("LINE" + std::to_string(n) + "/CURSOL")))
            BindHandler(cursor, handler, n - 1);
    }
    return true;
}

} // namespace VDR
