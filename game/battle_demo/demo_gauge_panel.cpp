/*
 * Animates the battle gauge panel as a small state machine. Animate loads tween counters and sets
 * a mode; each update pass then steps the counters, writes their value to a gauge or to the
 * panel's y, and falls back to kIdle when they reach the end. SetUp has to run first, since it
 * finds the gauges and records the resting y that both slides are reckoned from. HP alone and EN
 * alone share one counter, and the joint mode adds a second so that both bars can move together.
 */
#include "game/battle_demo/demo_gauge_panel.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"

namespace VDR {

namespace {

// A bar's end: value less amount, never below 0 nor above the gauge's maximum (a cure's
// negative amount must not push it past the maximum); taken in 64 bits.
std::int32_t Lowered(const CGauge* gauge, std::int32_t amount)
{
    std::int64_t value = gauge->GetValue();
    std::int64_t max = std::max<std::int64_t>(value, 0);
    // A counter that is no CRemainObject has no maximum to ask for, so the present value serves as
    // the ceiling and a cure leaves such a bar where it is.
    if (auto* remain = dynamic_cast<CRemainObject*>(gauge->GetCounter()))
        max = std::max<std::int64_t>(remain->Max().GetValue(), 0);
    // With value 30 and maximum 100, an amount of 50 gives -20 and ends at 0, while a cure of -90
    // gives 120 and ends at 100.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value - amount, 0, max));
}

} // namespace

void CDemoGaugePanel::SetUp(CGuiDef& defs)
{
    OnInit(defs);
    m_hp = m_en = nullptr;
    if (IPanel* panel = Held()) {
        m_hp = dynamic_cast<CGauge*>(panel->FindChild("HP"));
        m_en = dynamic_cast<CGauge*>(panel->FindChild("EN"));
        if (!m_hp || !m_en)
            orvascoEngine::CErrorLog::Instance().Out("battle animation: gauge panel %d lacks \"HP\" or \"EN\"", Side());
    }
    // Read here, before a slide has moved the panel; taken in the middle of a slide it would make
    // a passing position the resting place.
    m_restY = PanelY();
    SetState(kIdle);
}

int CDemoGaugePanel::PanelY() const
{
    CDrawState state;
    if (IPanel* panel = Held())
        return panel->GetDrawState(state, false)->y;
    return 0;
}

void CDemoGaugePanel::SetPanelY(int y)
{
    if (IPanel* panel = Held())
        panel->SetY(y);
}

void CDemoGaugePanel::SetGauge(CGauge* gauge, std::int32_t value)
{
    if (!gauge)
        return;
    gauge->SetValue(value);
    gauge->UpdateBar();
}

void CDemoGaugePanel::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive())
            Update(ctx);
        return;
    }
    CForecastPanel::Process(ctx);
}

// Start and end both come from what the gauge shows now, not from the target of an animation still
// running. If a drain from 80 to 50 has reached 70 and a new one takes 20, the bar runs from 70 to
// 50. The amount is unused by the slides, and second matters only to kHpEn.
void CDemoGaugePanel::Animate(std::int32_t amount, int mode, std::int32_t second)
{
    SetState(mode);
    switch (mode) {
    case kHp:
        if (m_hp)
            m_first.Set(m_hp->GetValue(), Lowered(m_hp, amount), kBarFrames);
        break;
    case kEn:
        if (m_en)
            m_first.Set(m_en->GetValue(), Lowered(m_en, amount), kBarFrames);
        break;
    case kHpEn:
        if (m_hp)
            m_first.Set(m_hp->GetValue(), Lowered(m_hp, amount), kBarFrames);
        if (m_en)
            m_second.Set(m_en->GetValue(), Lowered(m_en, second), kBarFrames);
        break;
    case kSlideIn:
        // Starts from wherever the panel stands, so a panel already at rest does not visibly move.
        m_slide.Set(PanelY(), m_restY, kSlideFrames);
        break;
    case kSlideOut:
        // The end mirrors the resting y above zero and goes 40 further: a resting y of 20 gives
        // -60.
        m_slide.Set(PanelY(), -m_restY - 40, kSlideFrames);
        break;
    default:
        SetState(kIdle);
        break;
    }
    // A bar without its gauge has nothing to run.
    if ((mode == kHp && !m_hp) || (mode == kEn && !m_en) || (mode == kHpEn && !m_hp && !m_en))
        SetState(kIdle);
}

void CDemoGaugePanel::Update(CSceneContext&)
{
    switch (GetState()) {
    case kHp:
    case kEn:
        m_first.Step();
        SetGauge(GetState() == kHp ? m_hp : m_en, m_first.Get());
        if (m_first.IsAtEnd())
            SetState(kIdle);
        break;
    case kHpEn: {
        // Both flags start true so that a missing gauge counts as finished and cannot keep the
        // panel out of kIdle.
        bool hpDone = true;
        bool enDone = true;
        if (m_hp) {
            m_first.Step();
            SetGauge(m_hp, m_first.Get());
            hpDone = m_first.IsAtEnd();
        }
        if (m_en) {
            m_second.Step();
            SetGauge(m_en, m_second.Get());
            enDone = m_second.IsAtEnd();
        }
        if (hpDone && enDone)
            SetState(kIdle);
        break;
    }
    case kSlideIn:
    case kSlideOut:
        m_slide.Step();
        SetPanelY(m_slide.Get());
        if (m_slide.IsAtEnd())
            SetState(kIdle);
        break;
    default:
        break;
    }
}

} // namespace VDR
