/*
 * Shows a hover area's text as a boxed tip near the pointer. CTooltipCache finds or renders the
 * tip for a text and binds it to the area; CTooltipLayer::ShowTip resets and lists it, and Update
 * takes it through waiting, fading in and shown until the pointer or the area goes away. The cache
 * owns the tips and the layer merely points at them, so CTooltip::layer keeps the two in step: a
 * deleted tip takes itself off its layer, and a layer that is emptied clears the field in its
 * tips.
 */
#include "game/gui/tooltip.h"

#include <vector>

#include "engine/core/text_util.h"
#include "engine/draw/blit_types.h"
#include "game/gui/draw_plane.h"
#include "game/gui/game_input.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

// m_sourceText keeps the text as given because GetTip compares it with the area's own text; only
// the copy for m_text is unescaped.
CTooltip::CTooltip(const std::string& text) : m_sourceText(text)
{
    // The unescaping works in place on a NUL-terminated array, so it gets a buffer of its own.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    UnescapeNewlines(buffer.data());
    m_text.SetLabelText(buffer.data());
}

CTooltip::~CTooltip()
{
    // Without this the layer would go on listing a deleted tip.
    if (layer)
        layer->RemoveObject(this);
}

void CTooltip::SetHoverArea(CTooltipArea* area)
{
    m_area = area ? area->GetWeakRef() : std::weak_ptr<CTooltipArea>();
}

void CTooltip::Render()
{
    CTextRenderer& r = m_text.Renderer();
    // Font, colour and pitch go in before the render and the size is read after it, because the
    // box is built round the rendered text.
    r.SetSize(12);
    m_text.SetFont(0);
    r.SetTextColor(0x040404);
    r.SetLinePitch(14);
    m_text.RenderOpaque();
    int w = 0, h = 0;
    m_text.GetTextSize(w, h);

    m_plane = CPlane();
    auto* plane = dynamic_cast<CFastPlane*>(m_plane.get());
    // Eight pixels are added each way: a 100 x 14 text gets a 108 x 22 box, and the inside fill
    // from 1 to 107 and 1 to 21 leaves a one-pixel frame.
    if (!plane || plane->CreateSurface(w + 8, h + 8, false) != 0)
        return;
    // A black frame around the pale inside (0x00RRGGBB).
    plane->SetFillColor(0x000000);
    plane->Clear(nullptr);
    plane->SetFillColor(0xF8F1C4);
    Rect inside{1, 1, w + 7, h + 7};
    plane->Clear(&inside);

    // With no text picture to copy, the tip stays a bare box.
    int tw = 0, th = 0;
    if (m_text.Plane().GetSize(&tw, &th) != 0 || tw <= 0 || th <= 0)
        return;
    Point at{4, 5};
    BlitParams params;
    params.dstPoint = &at;
    bool cells = HasAlphaCells(&m_text.Plane());
    plane->Blt(cells ? BlitAlpha : BlitKeyCopy, m_text.Plane().GetSurfaceInfo(), &params, nullptr);
}

void CTooltip::GetTipSize(int& w, int& h) const
{
    w = h = 0;
    if (m_plane)
        m_plane.get()->GetSize(&w, &h);
}

void CTooltip::Reset(CSceneContext& ctx)
{
    if (m_text.GetLabelText().empty()) {
        SetActive(false);
        SetVisible(false);
        return;
    }
    SetActive(true);
    SetVisible(true);
    SetState(kTipWaiting);
    // A cached tip may have been up before, so the fade and the wait start over here.
    m_alphaCounter.Set(0, 255, 5);
    m_hoverFrames = 0;
    SetAlpha(0);
}

void CTooltip::Place(int px, int py)
{
    int w = 0, h = 0;
    GetTipSize(w, h);
    int x = px + 20;
    int y = py - 20 - h;
    // For a 108 x 22 tip and the pointer at (600, 30), x goes from 620 back to 532 and y from -12
    // to 0.
    if (x + w > 640)
        x = 640 - w;
    if (y < 0)
        y = 0;
    SetX(x);
    SetY(y);
}

namespace {
// The area is on the screen: it and every container round it are shown. A ring or a panel that
// hides under the resting pointer takes its areas' tips with it.
bool Shown(const CGuiObject& area)
{
    for (const CGuiObject* up = &area; up; up = up->GetParent().get()) {
        // A panel hides through its children's list.
        auto* panel = dynamic_cast<const CPanel*>(up);
        if (!up->IsVisible() || (panel && !panel->IsContentVisible()))
            return false;
    }
    return true;
}
} // namespace

void CTooltip::Update(CSceneContext& ctx)
{
    // The lock keeps the area alive for the rest of this update.
    std::shared_ptr<CTooltipArea> area = m_area.lock();
    int px = -1, py = -1;
    if (ctx.input)
        ctx.input->GetPointerPos(&px, &py);
    if (!area || !Shown(*area) || !area->HitTest(px, py)) {
        if (ctx.currentContainer) {
            ctx.currentContainer->RequestDetach();
            // The destructor must not call a layer that has been asked to detach.
            if (ctx.currentContainer == layer)
                layer = nullptr;
        }
        return;
    }
    switch (GetState()) {
    case kTipWaiting:
        // The eleventh update over the area places the tip. This happens once per showing, so the
        // tip does not follow the pointer afterwards.
        if (++m_hoverFrames > 10) {
            Place(px, py);
            SetState(kTipFadingIn);
        }
        break;
    case kTipFadingIn:
        m_alphaCounter.Step();
        SetAlpha(m_alphaCounter.Get());
        if (m_alphaCounter.IsAtEnd())
            SetState(kTipShown);
        break;
    default:
        break;
    }
}

void CTooltip::Draw(CSceneContext& ctx)
{
    if (!ctx.destination || !m_plane)
        return;
    CDrawState own;
    GetDrawState(own, false);
    Point at{own.x, own.y};
    BlitParams params;
    params.dstPoint = &at;
    int level = own.alpha < 0 ? 0 : (own.alpha > 255 ? 255 : own.alpha);
    if (IDrawWatch* watch = GetDrawWatch())
        watch->OnDraw(this, ctx.destination, m_plane.get(), at.x, at.y, level, nullptr, nullptr);
    ctx.destination->Blt(BlitBlend, m_plane.get()->GetSurfaceInfo(), &params, &level);
}

CTooltip* CTooltipCache::GetTip(CTooltipArea* area)
{
    if (!area || area->GetTooltipText().empty())
        return nullptr;
    const std::string& text = area->GetTooltipText();
    // Areas with equal texts share one tip: a hit moves it to the front and binds it to the new
    // area without rendering it again.
    for (auto it = m_tips.begin(); it != m_tips.end(); ++it) {
        if ((*it)->GetSourceText() == text) {
            CTooltip* tip = *it;
            m_tips.erase(it);
            m_tips.push_front(tip);
            tip->SetHoverArea(area);
            return tip;
        }
    }
    auto* tip = new CTooltip(text);
    // Room is made before the insertion, so the list never grows past kMaxTips.
    if (static_cast<int>(m_tips.size()) >= kMaxTips) {
        // The least recently used tip leaves its layer as it is deleted.
        delete m_tips.back();
        m_tips.pop_back();
    }
    m_tips.push_front(tip);
    tip->Render();
    tip->SetHoverArea(area);
    return tip;
}

void CTooltipCache::Clear()
{
    std::list<CTooltip*> tips;
    // The member list is emptied first, so it holds no deleted tip while the destructors run.
    tips.swap(m_tips);
    for (CTooltip* tip : tips)
        delete tip;
}

void CTooltipLayer::ShowTip(CTooltip* tip, CSceneContext& ctx)
{
    if (!tip)
        return;
    tip->Reset(ctx);
    // A tip has one layer pointer, so it has to leave its old layer before the new one lists it.
    if (tip->layer && tip->layer != this)
        tip->layer->RemoveObject(tip);
    tip->layer = this;
    if (!Contains(tip))
        AddChild(tip);
}

void CTooltipLayer::HideTip()
{
    // The tips outlive this listing. With the pointer still set, deleting one later would call
    // RemoveObject on a layer that may be gone.
    for (CGuiObject* child : Children())
        if (auto* tip = dynamic_cast<CTooltip*>(child))
            tip->layer = nullptr;
    ForgetAllChildren();
}

} // namespace VDR
