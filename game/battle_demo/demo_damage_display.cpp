/*
 * Runs the damage number through three states: hidden, counting from 0 up to the damage, then
 * holding before it hides again. SetUp must come first to create the two objects; Show starts a
 * run, and the update pass of Process advances it through Update. One counter serves as both the
 * displayed value and the hold timer.
 */
#include "game/battle_demo/demo_damage_display.h"

#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"

namespace VDR {

CDemoDamageDisplay::CDemoDamageDisplay() = default;

CDemoDamageDisplay::~CDemoDamageDisplay()
{
    // The graphic rides on the number: it goes first.
    m_critical.reset();
    m_number.reset();
}

void CDemoDamageDisplay::SetUp(CGuiDef& defs)
{
    // The old graphic may have the old number as its parent, so it is released before the next
    // line replaces that number.
    m_critical.reset();
    m_number.reset(defs.GetSymbols().CreateInstanceByName("LR_N"));
    if (m_number) {
        m_number->SetParentPointer(this);
        m_number->SetY(kNumberY);
        m_number->SetVisible(false);
    } else {
        orvascoEngine::CErrorLog::Instance().Out("battle animation: no damage number \"LR_N\"");
    }
    m_critical.reset(defs.GetSymbols().CreateInstanceByName("CRITICAL_G"));
    if (m_critical) {
        // Without a number the graphic hangs on the display itself, so it can still be shown.
        m_critical->SetParentPointer(m_number ? m_number.get() : static_cast<CGuiObject*>(this));
        m_critical->SetVisible(false);
    } else {
        orvascoEngine::CErrorLog::Instance().Out("battle animation: no critical graphic \"CRITICAL_G\"");
    }
    SetState(kHidden);
}

void CDemoDamageDisplay::SetShown(std::int32_t value)
{
    // The cast gives null for a missing object or one that is not a number, and the value is then
    // dropped.
    if (auto* number = dynamic_cast<CNumberBase*>(m_number.get()))
        number->SetValue(value);
}

void CDemoDamageDisplay::Show(int side, std::int32_t damage)
{
    m_counter.Set(0, damage, kCountFrames);
    if (m_number) {
        // The final value is set just long enough to measure it, so the position suits the full
        // width and stays fixed while digits are added. A width of 80 on the left gives x = 260 +
        // 40 = 300.
        SetShown(damage);
        int w = 0;
        int h = 0;
        m_number->GetDrawnSize(w, h);
        // The number stands on its right edge: half its width right of the centre.
        m_number->SetX((side == 0 ? kLeftCentre : kRightCentre) + w / 2);
        SetShown(0);
        m_number->SetVisible(true);
    }
    SetState(kCounting);
}

void CDemoDamageDisplay::ShowCritical(CSceneContext& ctx)
{
    // The state is left alone here: the graphic is hidden again when a number's hold ends.
    if (!m_critical)
        return;
    m_critical->Reset(ctx);
    m_critical->SetVisible(true);
}

void CDemoDamageDisplay::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
    if (m_number)
        m_number->Process(ctx);
    if (m_critical)
        m_critical->Process(ctx);
}

void CDemoDamageDisplay::Update(CSceneContext&)
{
    switch (GetState()) {
    case kCounting:
        m_counter.Step();
        SetShown(m_counter.Get());
        if (m_counter.IsAtEnd()) {
            SetState(kHolding);
            // The counter now runs from 0 to 15 purely as a timer; the shown value stays at the
            // final damage because SetShown is not called while holding.
            m_counter.Set(0, kHoldFrames, kHoldFrames);
        }
        break;
    case kHolding:
        m_counter.Step();
        if (m_counter.IsAtEnd()) {
            if (m_number)
                m_number->SetVisible(false);
            if (m_critical)
                m_critical->SetVisible(false);
            SetState(kHidden);
        }
        break;
    default:
        break;
    }
}

} // namespace VDR
