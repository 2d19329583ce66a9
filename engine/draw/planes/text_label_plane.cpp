/*
 * Text reaches the plane by way of a temporary 32-bit DIB. Render first checks that the plane
 * doesn't still hold the wanted picture, then asks the shared cache for a copy, draws the glyphs
 * only on a miss, and blits the DIB onto the plane. RenderAhead shares the drawing step but needs
 * no plane, so a later Render with an equal key finds its picture in the cache.
 */
#include "engine/draw/planes/text_label_plane.h"

#include <utility>

#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/text_picture_cache.h"

namespace orvascoEngine {

namespace {
thread_local int t_picturesDrawn = 0;
} // namespace

CTextLabelPlane::~CTextLabelPlane() = default;

int CTextLabelPlane::PicturesDrawnOnThisThread() { return t_picturesDrawn; }

CTextPictureKey CTextLabelPlane::RenderKeyOf(const CTextRenderer& renderer, int mode)
{
    return CTextPictureCache::KeyOf(renderer, mode, m_offsetX, m_offsetY, m_rotate, GetFillColor());
}

int CTextLabelPlane::DrawPicture(const CTextPictureKey& key, CTextDibSurface* text)
{
    // Counted before the outcome is known, so a failed draw counts too.
    ++t_picturesDrawn;
    text->GetRenderer() = key.renderer;
    text->SetOffset(key.offsetX, key.offsetY);
    text->SetRotate(key.rotate);
    int rendered = 0;
    if (key.mode == 1) {
        text->GetSurfaceInfo()->fillColor = key.fillColor;
        rendered = text->RenderOpaque();
    } else if (key.mode == 2) {
        rendered = text->RenderAntialias2x();
    } else {
        rendered = text->RenderAntialias4x();
    }
    // A failed render is not kept, so the next request for this key tries again.
    if (rendered == 0)
        CTextPictureCache::Instance().Keep(key, *text);
    return rendered;
}

int CTextLabelPlane::RenderAhead(const CTextPictureKey& key)
{
    if (key.renderer.GetText().empty() || CTextPictureCache::Instance().Holds(key))
        return 0;
    CTextDibSurface text;
    return DrawPicture(key, &text) == 0 ? 0 : 1;
}

bool CTextLabelPlane::HoldsRenderOf(int mode)
{
    // The change count is new whenever the memory was written, released or rebuilt.
    const CSurfaceInfo* info = GetSurfaceInfo();
    // The fill colour is compared for mode 1 only, so a new fill leaves an antialiased picture
    // valid.
    return m_rendered && mode == m_renderMode && info->initialised && info->ChangeCount() == m_rendered->changeCount &&
           m_rendered->renderer == m_renderer && m_rendered->offsetX == m_offsetX && m_rendered->offsetY == m_offsetY &&
           m_rendered->rotate == m_rotate && (mode != 1 || m_rendered->fillColor == GetFillColor());
}

int CTextLabelPlane::Render(int mode)
{
    if (HoldsRenderOf(mode))
        return 0;
    // Forgotten before anything can fail: if CreateSurface refuses, the next Render must not take
    // the old picture for current.
    m_rendered.reset();
    CTextDibSurface text;
    int rendered = 0;
    // A picture of the same text and settings drawn before is copied rather than drawn again.
    const CTextPictureKey key = RenderKeyOf(m_renderer, mode);
    if (!CTextPictureCache::Instance().Restore(key, &text))
        rendered = DrawPicture(key, &text);
    // The plane takes the picture's size: an antialiased line can be wider than its measure.
    int w = 0, h = 0;
    if (rendered != 0 || text.GetSize(&w, &h) != 0) {
        m_renderer.GetExtent(&w, &h);
        if (m_rotate)
            std::swap(w, h);
    }
    if (CreateSurface(w, h, mode != 1) != 0)
        return 1;
    BlitParams params;
    Blt(BlitCopy, text.GetSurfaceInfo(), &params, nullptr);
    m_renderMode = mode;
    // The change count is read after the blit, since writing the plane renews it; an earlier
    // reading would not match on the next call.
    m_rendered = Rendered{m_renderer, m_offsetX, m_offsetY, m_rotate, GetFillColor(), GetSurfaceInfo()->ChangeCount()};
    return 0;
}

int CTextLabelPlane::RedrawContents()
{
    if (m_renderMode == 0)
        return 0;
    return Render(m_renderMode);
}

} // namespace orvascoEngine
