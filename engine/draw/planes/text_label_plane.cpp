#include "engine/draw/planes/text_label_plane.h"

#include <utility>

#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/text_picture_cache.h"

namespace orvascoEngine {

CTextLabelPlane::~CTextLabelPlane() = default;

bool CTextLabelPlane::HoldsRenderOf(int mode)
{
    // The change count is new whenever the memory was written, released or rebuilt.
    const CSurfaceInfo* info = GetSurfaceInfo();
    return m_rendered && mode == m_renderMode && info->initialised && info->ChangeCount() == m_rendered->changeCount &&
           m_rendered->renderer == m_renderer && m_rendered->offsetX == m_offsetX && m_rendered->offsetY == m_offsetY &&
           m_rendered->rotate == m_rotate && (mode != 1 || m_rendered->fillColor == GetFillColor());
}

int CTextLabelPlane::Render(int mode)
{
    if (HoldsRenderOf(mode))
        return 0;
    m_rendered.reset();
    CTextDibSurface text;
    int rendered = 0;
    // A picture of the same text and settings drawn before is copied rather than drawn again.
    const CTextPictureKey key = CTextPictureCache::KeyOf(m_renderer, mode, m_offsetX, m_offsetY, m_rotate, GetFillColor());
    if (!CTextPictureCache::Instance().Restore(key, &text)) {
        text.GetRenderer() = m_renderer;
        text.SetOffset(m_offsetX, m_offsetY);
        text.SetRotate(m_rotate);
        if (mode == 1) {
            text.GetSurfaceInfo()->fillColor = GetFillColor();
            rendered = text.RenderOpaque();
        } else if (mode == 2) {
            rendered = text.RenderAntialias2x();
        } else {
            rendered = text.RenderAntialias4x();
        }
        if (rendered == 0)
            CTextPictureCache::Instance().Keep(key, text);
    }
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
