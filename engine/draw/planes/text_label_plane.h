// A plane that renders its text into itself: opaque on the plane's fill colour, or antialiased
// with alpha by 2 x 2 or 4 x 4 supersampling. It remembers the mode, so a display change
// redraws the text by itself. A render with the text, settings and mode of the picture the plane
// still holds keeps that picture: labels refilled every frame with the same text cost nothing.
//
// Use: change GetRenderer()'s text and settings, call one Render operation, then blit the plane.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "engine/draw/planes/text_renderer.h"

namespace orvascoEngine {

class CTextLabelPlane : public CFastPlane {
public:
    explicit CTextLabelPlane(IPlaneDisplay* display = nullptr) : CFastPlane(display) {}
    ~CTextLabelPlane() override;

    CTextRenderer& GetRenderer() { return m_renderer; }
    void SetOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    // Text turned a quarter clockwise: width and height of the plane swap.
    void SetRotate(bool rotate) { m_rotate = rotate; }
    int GetRenderMode() const { return m_renderMode; }

    // 0 rendered; 1 the plane's memory could not be made (an empty text measures 0 x 0).
    int RenderOpaque() { return Render(1); }
    int RenderAntialias2x() { return Render(2); }
    int RenderAntialias4x() { return Render(3); }
    // Renders again in the stored mode; 0 without one.
    int RedrawContents() override;

    // What a render of renderer's text and settings in mode (1 opaque, 2 and 3 antialiased 2 x 2
    // and 4 x 4) would draw on this plane: its offsets, turn and fill, under the rasterizer
    // installed now.
    CTextPictureKey RenderKeyOf(const CTextRenderer& renderer, int mode);
    // Draws the picture key describes into the kept text pictures (CTextPictureCache) unless it
    // is kept already, so that a later render of it on a plane only copies it: a screen that
    // knows its next texts draws them in a frame with time to spare. 0 drawn or kept already;
    // 1 it could not be drawn.
    static int RenderAhead(const CTextPictureKey& key);
    // How many pictures this thread's text renders drew (rather than copied from the kept ones).
    static int PicturesDrawnOnThisThread();

private:
    int Render(int mode);
    // Draws key's picture into text and keeps it; 0, or the render's failure.
    static int DrawPicture(const CTextPictureKey& key, CTextDibSurface* text);
    // The picture held is the last render's: same settings, and the memory untouched since.
    bool HoldsRenderOf(int mode);

    CTextRenderer m_renderer;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_rotate = false;
    int m_renderMode = 0;
    // What the last render drew, and the memory's change count right after it.
    struct Rendered {
        CTextRenderer renderer;
        int offsetX = 0;
        int offsetY = 0;
        bool rotate = false;
        std::uint32_t fillColor = 0;
        std::uint64_t changeCount = 0;
    };
    std::optional<Rendered> m_rendered;
};

} // namespace orvascoEngine
