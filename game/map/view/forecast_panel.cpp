/*
 * Draws a compact unit panel and fills it with the expected result of an attack. The panel is
 * built by name for its side in OnInit or handed over through SetHeld; until one is held, drawing
 * and Fill do nothing. Fill sets the colour and gauges first, then selects the information page by
 * mode and writes into the control on it. Controls that are missing or of another type are
 * skipped. FillForecastPanel reaches the panel through the layer, which may build it at that
 * moment.
 */
#include "game/map/view/forecast_panel.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/map_unit.h"

namespace VDR {

void FillCostGauge(CGauge& gauge, std::int64_t max, std::int64_t current, std::int64_t cost, bool known)
{
    gauge.SetVisibleParts(known);
    // With max 100 and current 30, a cost of 50 gives -20, shown as 0, and a cost of -90 gives
    // 120, shown as 100. The inner max keeps the clamp's upper bound from falling below its lower
    // one.
    std::int64_t shown = known ? std::clamp<std::int64_t>(current - cost, 0, std::max<std::int64_t>(max, 0)) : max;
    gauge.SetMaxAndValue(static_cast<int>(shown), static_cast<int>(max));
}

CForecastPanel::~CForecastPanel() { delete m_held; }

void CForecastPanel::Process(CSceneContext& ctx)
{
    if (!ctx.isUpdatePass && IsVisible() && m_held)
        m_held->Process(ctx);
}

void CForecastPanel::OnInit(CSceneContext& ctx)
{
    if (CGuiDef* defs = SceneGuiDef(ctx))
        OnInit(*defs);
    else
        orvascoEngine::CErrorLog::Instance().Out("forecast panel: the running scene has no definitions");
}

void CForecastPanel::OnInit(CGuiDef& defs)
{
    // Allows a repeated call; if the name is then not found, no panel is held.
    delete m_held;
    const char* name = m_side == 0 ? "EASY_STATUS2_L" : "EASY_STATUS2_R";
    m_held = CreateObjectAs<IPanel>(&defs, name);
    if (!m_held) {
        orvascoEngine::CErrorLog::Instance().Out("forecast panel: no panel \"%s\"", name);
        return;
    }
    m_held->SetParentPointer(this);
}

void CForecastPanel::SetHeld(IPanel* panel)
{
    delete m_held;
    m_held = panel;
    if (m_held)
        m_held->SetParentPointer(this);
}

void CForecastPanel::Fill(CMapUnit& unit, int mode, int value, int hpDamage, int enCost)
{
    if (!m_held)
        return;
    bool revealed = unit.placement.revealed != 0;
    CMapUnitStatus& status = unit.status;
    if (auto* colour = dynamic_cast<CCtrlPanel*>(m_held->FindChild("CRAN")))
        colour->Select(unit.side);
    if (CGuiObject* unknown = m_held->FindChild("UNKNOWN"))
        unknown->SetVisible(!revealed);
    // The battle value serves as the maximum and GetHp as the current value. For a unit not
    // revealed the damage is ignored and the bar is full.
    if (auto* hp = dynamic_cast<CGauge*>(m_held->FindChild("HP")))
        FillCostGauge(*hp, status.battle[CBattleValues::kHp], status.GetHp(), hpDamage, revealed);
    if (auto* en = dynamic_cast<CGauge*>(m_held->FindChild("EN")))
        FillCostGauge(*en, status.battle[CBattleValues::kEn], status.GetEn(), enCost, revealed);

    auto* info = dynamic_cast<CCtrlPanel*>(m_held->FindChild("INFORMATION"));
    if (!info)
        return;
    // The mode is passed on as the selection, so the ForecastMode values must match the order in
    // the panel's definition.
    info->Select(mode);
    // Undoes the hiding that an earlier unrevealed unit may have left behind.
    info->SetVisible(true);
    switch (mode) {
    case kForecastHitRate:
        if (auto* number = dynamic_cast<CNumberBase*>(info->FindByPath("HIT_PERCENT/HIT_PERCENT")))
            number->SetValue(value);
        break;
    case kForecastReaction:
        // The reaction's control panel lies on the reaction page.
        if (auto* page = dynamic_cast<IPanel*>(info->GetCurrentPage()))
            if (auto* reaction = dynamic_cast<CCtrlPanel*>(page->FindChild("COUNTER_ACTION")))
                reaction->Select(value);
        break;
    // Takes morale and any unlisted mode. The number comes from the unit's status, not from value,
    // and the whole line is hidden for a unit not revealed.
    default:
        if (!revealed) {
            info->SetVisible(false);
            break;
        }
        if (auto* number = dynamic_cast<CNumberBase*>(info->FindByPath("MENTAL/KI_PREVIEW")))
            number->SetValue(status.GetMorale());
        break;
    }
}

void FillForecastPanel(CEffectLayer& layer, int index, CMapUnit* unit, int mode, int value, int hpDamage, int enCost)
{
    if (index < 0 || index > 1 || !unit)
        return;
    if (auto* panel = dynamic_cast<CForecastPanel*>(layer.ForecastPanel(index)))
        panel->Fill(*unit, mode, value, hpDamage, enCost);
}

} // namespace VDR
