/*
 * Draws integers from digit sprites and builds a counter, a gauge and a fade overlay on them. A
 * value given to a gauge goes to its counter, which writes it to its digit sets and picks normal
 * or warning digits by the ratio to the maximum. The bar takes up a new ratio only when UpdateBar
 * runs. The fade overlay stands apart: its update pass steps a tween counter into its alpha, and
 * its draw pass blends one filled plane at that level.
 */
#include "game/gui/number_object.h"

#include <algorithm>
#include <cstdint>

#include "engine/draw/blit_types.h"
#include "engine/draw/planes/fast_plane.h"
#include "game/gui/draw_plane.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

// |value| in 64 bits, so the most negative int has digits too.
std::uint64_t Magnitude(int value)
{
    std::int64_t v = value;
    return static_cast<std::uint64_t>(v < 0 ? -v : v);
}

} // namespace

void CNumberObject::SetSprite(int index, const CSpriteValue& sprite)
{
    if (index >= 0 && index < kNumberSpriteCount)
        m_sprites[index] = sprite;
}

void CNumberObject::Draw(CSceneContext& ctx)
{
    CDrawState p;
    GetDrawState(p, true);
    int v = GetValue();
    std::uint64_t m = Magnitude(v);
    int pen = p.x;
    // The loop runs at least once, so 0 still shows one digit; 305 comes out as 5, 0, 3.
    do {
        const CSpriteValue& s = m_sprites[m % 10];
        m /= 10;
        DrawPlane(ctx.destination, s.plane.get(), pen - s.Width(), p.y - s.Height(), p.alpha, nullptr, &s.rect, this);
        // offset.x is the overlap of neighbouring digits. With sprites 16 wide, offset.x 2 and the
        // pen at 100, the digit goes to 84 and the pen to 86, so the next starts at 70.
        pen = pen - s.Width() + s.offset.x;
    } while (m != 0);
    // Minus wins over the plus option, and with that option on 0 gets a plus too.
    const CSpriteValue* sign = v < 0 ? &m_sprites[kNumberMinus] : (m_showPlus ? &m_sprites[kNumberPlus] : nullptr);
    if (sign)
        DrawPlane(ctx.destination, sign->plane.get(), pen - sign->Width(), p.y - sign->Height(), p.alpha, nullptr,
                  &sign->rect, this);
}

void CNumberObject::GetSize(int& w, int& h) const
{
    int v = GetValue();
    std::uint64_t m = Magnitude(v);
    w = h = 0;
    do {
        const CSpriteValue& s = m_sprites[m % 10];
        m /= 10;
        w += s.Width() - s.offset.x;
        h = std::max(h, s.Height());
    } while (m != 0);
    const CSpriteValue* sign = v < 0 ? &m_sprites[kNumberMinus] : (m_showPlus ? &m_sprites[kNumberPlus] : nullptr);
    if (sign) {
        w += sign->Width();
        h = std::max(h, sign->Height());
    }
}

CNumberSwitch::CNumberSwitch() : m_normal(new CNumberObject()), m_warning(new CNumberObject())
{
    m_switch.SetParentPointer(this);
    // The switch is empty, so nothing comes back.
    (void)m_switch.AddChild(new CEmptyNumber(), -1);
    (void)m_switch.AddChild(m_normal, 0);
    (void)m_switch.AddChild(m_warning, 1);
}

CNumberObject* CNumberSwitch::AddDigits()
{
    // The key is the count before the new set goes in: three children less the empty one give 2 on
    // the first call.
    auto* digits = new CNumberObject();
    (void)m_switch.AddChild(digits, DigitSetCount());
    return digits;
}

// Goes by this object's own state, not the switch's, which SelectDigits sets. The unchecked cast
// needs the switch to hold nothing but numbers.
CNumberBase* CNumberSwitch::Current() const { return static_cast<CNumberBase*>(m_switch.GetChild(GetState())); }

int CNumberSwitch::GetValue() const
{
    CNumberBase* n = Current();
    return n ? n->GetValue() : 0;
}

bool CNumberSwitch::IsShowPlus() const
{
    CNumberBase* n = Current();
    return n && n->IsShowPlus();
}

void CNumberSwitch::SetValue(int value)
{
    // Hidden sets are written too, so a later SelectDigits shows the present value.
    for (auto& [key, child] : m_switch.Children())
        if (child)
            static_cast<CNumberBase*>(child)->SetValue(value);
}

void CNumberSwitch::SetShowPlus(bool show)
{
    for (auto& [key, child] : m_switch.Children())
        if (child)
            static_cast<CNumberBase*>(child)->SetShowPlus(show);
}

CRemainObject::CRemainObject()
{
    m_current.SetParentPointer(this);
    m_max.SetParentPointer(this);
    m_slash.SetParentPointer(this);
}

void CRemainObject::Draw(CSceneContext& ctx)
{
    m_slash.Process(ctx);
    m_max.Process(ctx);
    m_current.Process(ctx);
}

double CRemainObject::Ratio() const
{
    int max = m_max.GetValue();
    return max == 0 ? 0.0 : static_cast<double>(m_current.GetValue()) / max;
}

void CRemainObject::SetValue(int value)
{
    // Stored first, because Ratio reads it back. With a threshold of 25, 5 of 20 selects the
    // warning digits and 6 of 20 the normal ones.
    m_current.SetValue(value);
    m_current.SelectDigits(Ratio() <= m_threshold * 0.01 ? 1 : 0);
}

CGauge::CGauge() { m_bar.SetParentPointer(this); }

void CGauge::SetCounter(CNumberBase* counter)
{
    // Without this test the counter already held would be deleted and then kept.
    if (counter == m_counter)
        return;
    delete m_counter;
    m_counter = counter;
    if (m_counter)
        m_counter->SetParentPointer(this);
}

void CGauge::Draw(CSceneContext& ctx)
{
    m_bar.Process(ctx);
    if (m_counter)
        m_counter->Process(ctx);
}

void CGauge::SetMaxAndValue(int value, int max)
{
    // The maximum goes first, as SetValue tests the threshold against it: going from 50 of 100 to
    // 50 of 400 at threshold 20 would otherwise miss the warning.
    if (CRemainObject* remain = Remain())
        remain->Max().SetValue(max);
    SetValue(value);
    UpdateBar();
}

void CGauge::UpdateBar()
{
    CRemainObject* remain = Remain();
    double ratio = remain ? remain->Ratio() : 0.0;
    // The ratio is a double: a value beyond the max must not overflow the int scale.
    auto toInt = [](double v) {
        return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    m_bar.SetWidth(toInt(ratio * 256));
    if (!m_leftAnchored) {
        // Moves the bar right by its missing part, so its right edge stays put: a width of 200 at
        // ratio 0.75 gives x 50.
        int w = m_bar.GetSprite().Width();
        m_bar.SetX(toInt(w - w * ratio));
    }
}

CNumberSwitch* CGauge::GetCounterPart1()
{
    CRemainObject* remain = Remain();
    return remain ? &remain->Current() : nullptr;
}

CNumberObject* CGauge::GetCounterPart2()
{
    CRemainObject* remain = Remain();
    return remain ? &remain->Max() : nullptr;
}

CGraphicObject* CGauge::GetCounterPart3()
{
    CRemainObject* remain = Remain();
    return remain ? &remain->Slash() : nullptr;
}

void CGauge::SetVisibleParts(bool visible)
{
    if (CRemainObject* remain = Remain()) {
        remain->Current().SetVisible(visible);
        remain->Max().SetVisible(visible);
    }
}

CFadeOverlay::CFadeOverlay()
{
    SetVisible(false);
    SetState(kIdle);
    if (CPlaneFactoryRegistry::GetFactory()) {
        m_plane = CPlane();
        if (auto* plane = dynamic_cast<CFastPlane*>(m_plane.get()))
            plane->CreateSurface(640, 480, false);
    }
}

void CFadeOverlay::SetColor(std::uint32_t color)
{
    if (!m_plane)
        return;
    m_plane.get()->SetFillColor(color);
    m_plane.get()->Clear(nullptr);
}

void CFadeOverlay::FadeOut(int frames)
{
    CDrawState own;
    // Starting from the present own alpha lets a fade begun during another go on from its level.
    GetDrawState(own, false);
    m_counter.Set(own.alpha, 255, frames);
    SetState(kFading);
    SetVisible(true);
    SetAlpha(m_counter.Get());
    m_direction = 0;
}

void CFadeOverlay::FadeIn(int frames)
{
    CDrawState own;
    GetDrawState(own, false);
    m_counter.Set(own.alpha, 0, frames);
    SetState(kFading);
    SetVisible(true);
    SetAlpha(m_counter.Get());
    m_direction = 1;
}

void CFadeOverlay::Update(CSceneContext& ctx)
{
    if (GetState() != kFading)
        return;
    m_counter.Step();
    SetAlpha(m_counter.Get());
    if (!m_counter.IsAtEnd())
        return;
    // Idle is set before the handler runs, so that kFading afterwards can only mean the handler
    // began a new fade.
    SetState(kIdle);
    // Read before the handler runs, because a new fade sets the counter again.
    const bool leaving = m_counter.Get() == 0;
    if (leaving) {
        SetVisible(false);
        if (ctx.currentContainer)
            ctx.currentContainer->RequestDetach();
    }
    // A copy: the handler may set a new one.
    Handler handler = m_handler;
    handler.Invoke(ctx);
    // A handler that started the next fade found the overlay still on its layer and left it
    // there: it stays for that fade to run.
    if (leaving && GetState() == kFading && ctx.currentContainer)
        ctx.currentContainer->SetDetachRequest(false);
}

void CFadeOverlay::Draw(CSceneContext& ctx)
{
    if (!ctx.destination || !m_plane)
        return;
    CDrawState own;
    GetDrawState(own, false);
    Point at{0, 0};
    BlitParams params;
    params.dstPoint = &at;
    int level = std::clamp(own.alpha, 0, 255);
    ctx.destination->Blt(BlitBlend, m_plane.get()->GetSurfaceInfo(), &params, &level);
}

} // namespace VDR
