#include "game/gui/graphic_object.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/int_clamp.h"
#include "engine/core/trig_table.h"
#include "engine/draw/blit_types.h"
#include "engine/draw/morph/rotate_morph.h"
#include "game/gui/draw_plane.h"
#include "game/gui/panel_proxy.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

// A 1/256 scale as 16.16, kept inside the int range.
int Scale16(int scale)
{
    std::int64_t v = std::int64_t{scale} * 256;
    return orvascoEngine::ClampToInt(v);
}

// The quad of a rectangle drawn unscaled with its top-left at (x, y) and turned by a whole number
// of quarter turns about the pixel corner (cx, cy), one pixel for one: each corner pixel of the
// rectangle goes to the pixel its centre turns onto, so the morph copies the picture turned and
// nothing else. (The builders put the far corners at x + W and y + H, one pixel past the picture,
// which stretches it by a pixel each way.) False for any other angle and for an empty rectangle.
bool QuarterTurnQuad(const Rect& r, int x, int y, int cx, int cy, int angle, Point* src, Point* dst)
{
    if ((angle & 127) != 0 || r.right <= r.left || r.bottom <= r.top)
        return false;
    // Cosine and sine of 0, 1, 2 and 3 quarter turns; a positive angle turns clockwise on the
    // screen, where y grows downward.
    static constexpr int kCos[4] = {1, 0, -1, 0};
    static constexpr int kSin[4] = {0, 1, 0, -1};
    const int turn = (angle & 511) >> 7;
    const std::int64_t c = kCos[turn], sn = kSin[turn];
    src[0] = {r.left, r.top};
    src[1] = {r.right - 1, r.top};
    src[2] = {r.right - 1, r.bottom - 1};
    src[3] = {r.left, r.bottom - 1};
    for (int i = 0; i < 4; ++i) {
        // Twice the pixel centre's distance from the pivot: odd, so the turned centre's pixel is
        // exact in whole numbers.
        const std::int64_t dx = 2 * (std::int64_t{x} + src[i].x - r.left - cx) + 1;
        const std::int64_t dy = 2 * (std::int64_t{y} + src[i].y - r.top - cy) + 1;
        const std::int64_t px = cx + (dx * c - dy * sn - 1) / 2;
        const std::int64_t py = cy + (dx * sn + dy * c - 1) / 2;
        // Beyond the morph range the blit refuses the quad; clamping keeps the int conversion safe.
        dst[i] = {static_cast<int>(std::clamp<std::int64_t>(px, -1000000, 1000000)),
                  static_cast<int>(std::clamp<std::int64_t>(py, -1000000, 1000000))};
    }
    return true;
}

} // namespace

void CGraphicObject::Draw(CSceneContext& ctx)
{
    CDrawState p;
    GetDrawState(p, true);
    const CSpriteValue& s = m_sprite;
    DrawPlane(ctx.destination, s.plane.get(), p.x - s.offset.x, p.y - s.offset.y, p.alpha, nullptr, &s.rect, this);
}

void CGraphicObject::GetSize(int& w, int& h) const
{
    w = m_sprite.Width();
    h = m_sprite.Height();
}

void CSizeGraphic::Draw(CSceneContext& ctx)
{
    CDrawState p;
    GetDrawState(p, true);
    const CSpriteValue& s = GetSprite();
    Size size{ScaleRound(s.Width(), p.width), ScaleRound(s.Height(), p.height)};
    if (size.width <= 0 || size.height <= 0)
        return;
    DrawPlane(ctx.destination, s.plane.get(), p.x - ScaleRound(s.offset.x, p.width),
              p.y - ScaleRound(s.offset.y, p.height), p.alpha, &size, &s.rect, this);
}

void CSizeGraphic::GetDrawnSize(int& w, int& h) const
{
    CDrawState p;
    GetDrawState(p, true);
    const CSpriteValue& s = GetSprite();
    w = ScaleRound(s.Width(), p.width);
    h = ScaleRound(s.Height(), p.height);
}

void CRotateGraphic::Draw(CSceneContext& ctx)
{
    const CSpriteValue& s = GetSprite();
    if (!ctx.destination || !IsDrawable(s.plane.get()))
        return;
    CDrawState p;
    GetDrawState(p, true);
    MorphParams params;
    Rect whole;
    Point src[4], dst[4];
    int x = p.x - ScaleRound(s.offset.x, p.width);
    int y = p.y - ScaleRound(s.offset.y, p.width);
    CSurfaceInfo* info = s.plane.get()->GetSurfaceInfo();
    const Rect& r = s.rect;
    // Turned by quarter turns and not scaled: pixel for pixel about the builder's centre.
    if (p.width == 256 && QuarterTurnQuad(r, x, y, x + ((r.right - r.left) >> 1), y + ((r.bottom - r.top) >> 1),
                                          p.angle, src, dst)) {
        params.srcPoints = src;
        params.dstPoints = dst;
        params.count = 4;
    } else if (BuildRotateMorph(&params, info, x, y, p.angle, Scale16(p.width), 4, &s.rect, nullptr, &whole, src,
                                dst) != 0) {
        return;
    }
    ctx.destination->MorphBlt(BlitAlpha, info, &params, nullptr);
}

void CRotateAtGraphic::Draw(CSceneContext& ctx)
{
    if (!ctx.destination || !IsDrawable(GetSprite().plane.get()))
        return;
    CDrawState p;
    GetDrawState(p, true);
    DrawMorph(ctx, p);
}

namespace {

// The quad of a sprite turned about its anchor; false when the builder draws nothing.
bool BuildAnchored(const CSpriteValue& s, const CDrawState& p, MorphParams& params, Rect& whole, Point* src,
                   Point* dst)
{
    int x = p.x - ScaleRound(s.offset.x, p.width);
    int y = p.y - ScaleRound(s.offset.y, p.height);
    // Turned by quarter turns and not scaled: pixel for pixel about the anchor.
    if (p.width == 256 && p.height == 256 &&
        QuarterTurnQuad(s.rect, x, y, x + s.offset.x, y + s.offset.y, p.angle, src, dst)) {
        params.srcPoints = src;
        params.dstPoints = dst;
        params.count = 4;
        return true;
    }
    return BuildRotateMorphAt(&params, s.plane.get()->GetSurfaceInfo(), x, y, p.angle, Scale16(p.width),
                              Scale16(p.height), s.offset.x, s.offset.y, &s.rect, nullptr, &whole, src, dst) == 0;
}

} // namespace

void CRotateAtGraphic::DrawMorph(CSceneContext& ctx, const CDrawState& p)
{
    const CSpriteValue& s = GetSprite();
    MorphParams params;
    Rect whole;
    Point src[4], dst[4];
    if (BuildAnchored(s, p, params, whole, src, dst))
        ctx.destination->MorphBlt(BlitAlpha, s.plane.get()->GetSurfaceInfo(), &params, nullptr);
}

void CMorphGraphic::DrawMorph(CSceneContext& ctx, const CDrawState& p)
{
    const CSpriteValue& s = GetSprite();
    MorphParams params;
    Rect whole;
    Point src[4], dst[4];
    int level = p.alpha < 0 ? 0 : (p.alpha > 255 ? 255 : p.alpha);
    if (BuildAnchored(s, p, params, whole, src, dst))
        ctx.destination->MorphBlt(BlitBlend, s.plane.get()->GetSurfaceInfo(), &params, &level);
}

namespace {

// A 16.16 product rounded to the nearest, halves away from 0.
std::int64_t Round16(std::int64_t v) { return v < 0 ? -((-v + 32768) >> 16) : (v + 32768) >> 16; }

} // namespace

void CAffineGraphic::Draw(CSceneContext& ctx)
{
    const CSpriteValue& s = GetSprite();
    if (!ctx.destination || !IsDrawable(s.plane.get()))
        return;
    const Rect& r = s.rect;
    Point src[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    std::int64_t cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        cx[i] = src[i].x - r.left - s.offset.x;
        cy[i] = src[i].y - r.top - s.offset.y;
    }
    std::int64_t alpha = 255;
    // The own transform first, then each ancestor's, up to an object without a parent.
    for (const CGuiObject* obj = this; obj; obj = obj->GetParent().get()) {
        // A proxy's own placement is the page it holds, already applied one step below.
        if (dynamic_cast<const CPanelProxy*>(obj))
            continue;
        CDrawState st;
        obj->GetDrawState(st, false);
        alpha = alpha * st.alpha / 255;
        std::int64_t c = CosTable(st.angle), sn = SinTable(st.angle);
        for (int i = 0; i < 4; ++i) {
            std::int64_t x = cx[i] * st.width / 256;
            std::int64_t y = cy[i] * st.height / 256;
            cx[i] = Round16(x * c - y * sn) + st.x;
            cy[i] = Round16(x * sn + y * c) + st.y;
        }
    }
    Point dst[4];
    for (int i = 0; i < 4; ++i) {
        // Beyond the morph range the blit refuses the quad; clamping keeps the int conversion safe.
        auto clamp = [](std::int64_t v) { return static_cast<int>(v < -1000000 ? -1000000 : (v > 1000000 ? 1000000 : v)); };
        dst[i] = {clamp(cx[i]), clamp(cy[i])};
    }
    MorphParams params;
    params.srcPoints = src;
    params.dstPoints = dst;
    params.count = 4;
    CSurfaceInfo* info = s.plane.get()->GetSurfaceInfo();
    if (alpha >= 255) {
        ctx.destination->MorphBlt(BlitAlpha, info, &params, nullptr);
    } else {
        int level = alpha < 0 ? 0 : static_cast<int>(alpha);
        ctx.destination->MorphBlt(BlitBlend, info, &params, &level);
    }
}

CGraphicObject* CreateGraphic(int kind)
{
    switch (kind) {
    case kGraphicSize:
        return new CSizeGraphic();
    case kGraphicRotate:
        return new CRotateGraphic();
    case kGraphicRotate2:
    case kGraphicRotate3:
        return new CRotateAtGraphic();
    case kGraphicMorph:
        return new CMorphGraphic();
    case kGraphicAffine:
        return new CAffineGraphic();
    default:
        return new CGraphicObject();
    }
}

CHoverGraphic::CHoverGraphic() { m_area.SetParentPointer(this); }

void CHoverGraphic::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive())
            m_area.Update(ctx);
    } else if (IsVisible()) {
        Draw(ctx);
    }
}

} // namespace VDR
