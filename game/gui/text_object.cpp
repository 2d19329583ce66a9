/*
 * Draws text from a plane rendered beforehand, shifted left by an offset that depends on the
 * anchor side. Each Render method makes the picture, then UpdateAnchor measures it, then
 * AfterRender lets a subclass take the size: CHoverText for its hit area, CSizedText for scaled
 * drawing. Draw uses these stored values, so a change of font shows only after another Render
 * call.
 */
#include "game/gui/text_object.h"

#include "game/gui/draw_plane.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

CTextObject::CTextObject()
{
    CTextRenderer& r = m_plane.GetRenderer();
    r.SetShadowOffset(0, 0);
    r.SetShadowColor(kNoColor);
    r.SetFontFace(2);
    r.SetWeight(700);
    r.SetSize(14);
    r.SetTextColor(0x36393F);
}

void CTextObject::SetFont(int face)
{
    CTextRenderer& r = m_plane.GetRenderer();
    r.SetFontFace(face);
    // Faces 2 and 3 get weight 700, others 300; the constructor's defaults agree with this.
    r.SetWeight(face == 2 || face == 3 ? 700 : 300);
}

void CTextObject::Draw(CSceneContext& ctx)
{
    int w = 0, h = 0;
    if (m_plane.GetSize(&w, &h) != 0 || w <= 0 || h <= 0)
        return;
    CDrawState p;
    GetDrawState(p, true);
    DrawPlane(ctx.destination, &m_plane, p.x - m_anchorOffset, p.y, p.alpha, nullptr, nullptr, this);
}

void CTextObject::GetTextSize(int& w, int& h) { m_plane.GetRenderer().GetExtent(&w, &h); }

void CTextObject::RenderOpaque()
{
    m_plane.RenderOpaque();
    UpdateAnchor();
    AfterRender();
}

void CTextObject::RenderAntialias2x()
{
    m_plane.RenderAntialias2x();
    UpdateAnchor();
    AfterRender();
}

void CTextObject::RenderAntialias4x()
{
    m_plane.RenderAntialias4x();
    UpdateAnchor();
    AfterRender();
}

void CTextObject::GetRenderedSize(int& w, int& h)
{
    // The label's picture, which an antialiased line can make wider than the text's measure;
    // an empty text has no picture (the plane may still hold an earlier one).
    m_plane.GetRenderer().GetExtent(&w, &h);
    int pw = 0, ph = 0;
    if (w > 0 && h > 0 && m_plane.GetSize(&pw, &ph) == 0 && pw > 0 && ph > 0) {
        w = pw;
        h = ph;
    }
}

void CTextObject::UpdateAnchor()
{
    int w = 0, h = 0;
    GetRenderedSize(w, h);
    // For a picture 101 wide the offset is 50 when centred and 101 when anchored right.
    if (m_anchorSide == kAnchorCenter)
        m_anchorOffset = w / 2;
    else if (m_anchorSide == kAnchorRight)
        m_anchorOffset = w;
    else
        m_anchorOffset = 0;
}

CHoverText::CHoverText() { m_area.SetParentPointer(this); }

void CHoverText::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive())
            m_area.Update(ctx);
    } else if (IsVisible()) {
        Draw(ctx);
    }
}

void CHoverText::AfterRender()
{
    int w = 0, h = 0;
    GetRenderedSize(w, h);
    int a = GetAnchorOffset();
    // The rectangle moves with the anchor as the picture does: width 101 centred spans -50 to 51.
    m_area.SetHitRect({-a, 0, w - a, h});
}

void CSizedText::AfterRender() { GetRenderedSize(m_width, m_height); }

void CSizedText::Draw(CSceneContext& ctx)
{
    CDrawState p;
    GetDrawState(p, true);
    Size size{ScaleRound(m_width, p.width), ScaleRound(m_height, p.height)};
    if (size.width <= 0 || size.height <= 0)
        return;
    // The offset is scaled like the width, so the anchor point stays in place at any scale.
    DrawPlane(ctx.destination, &Plane(), p.x - ScaleRound(GetAnchorOffset(), p.width), p.y, p.alpha, &size, nullptr, this);
}

} // namespace VDR
