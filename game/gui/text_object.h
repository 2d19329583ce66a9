// Texts: a label plane that renders its own text (opaque or antialiased), drawn at the world
// position moved left by the anchor offset. CHoverText adds a hover area over the drawn text;
// CSizedText stretches with the world scales.
#pragma once

#include <string>

#include "engine/draw/planes/text_label_plane.h"
#include "game/gui/button.h"
#include "game/gui/gui_object.h"

namespace VDR {

enum TextAnchor : int {
    kAnchorLeft = 0,
    kAnchorCenter = 1,
    kAnchorRight = 2,
};

class CTextObject : public CDrawObject {
public:
    // Mincho, weight 700, 14 pixels, colour 0x36393F, no shadow.
    CTextObject();

    void Process(CSceneContext& ctx) override { ProcessDrawOnly(*this, ctx); }
    void Draw(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override { w = h = 0; }
    void GetDrawnSize(int& w, int& h) const override { w = h = 0; }

    virtual void GetTextSize(int& w, int& h);
    // Each renders the text and then places the anchor.
    virtual void RenderOpaque();
    virtual void RenderAntialias2x();
    virtual void RenderAntialias4x();

    // Face number (0 Gothic, 1 P Gothic, 2 Mincho, 3 P Mincho) and its weight (700 for the
    // Mincho faces, 300 otherwise).
    void SetFont(int face);
    // Stores the text; a render must follow for it to show.
    void SetLabelText(const std::string& text) { m_plane.GetRenderer().SetText(text); }
    const std::string& GetLabelText() { return m_plane.GetRenderer().GetText(); }
    orvascoEngine::CTextRenderer& Renderer() { return m_plane.GetRenderer(); }
    orvascoEngine::CTextLabelPlane& Plane() { return m_plane; }

    int GetAnchorSide() const { return m_anchorSide; }
    void SetAnchorSide(int side) { m_anchorSide = side; }
    int GetAnchorOffset() const { return m_anchorOffset; }

protected:
    // Anchor offset from the side and the rendered size.
    void UpdateAnchor();
    // The size of the last render's picture (0 x 0 for an empty text).
    void GetRenderedSize(int& w, int& h);
    // Runs after each render (the anchor is placed first).
    virtual void AfterRender() {}

private:
    orvascoEngine::CTextLabelPlane m_plane;
    int m_anchorSide = kAnchorLeft;
    int m_anchorOffset = 0;
};

// A text whose hover area covers what was drawn (it follows each render).
class CHoverText : public CTextObject {
public:
    CHoverText();
    void Process(CSceneContext& ctx) override;
    void SetTooltipText(const std::string& text) { m_area.SetTooltipText(text); }
    CTooltipArea& Area() { return m_area; }

protected:
    void AfterRender() override;

private:
    CTooltipArea m_area;
};

// A text stretched by the world scales; it keeps the extent of its last render.
class CSizedText : public CTextObject {
public:
    void Draw(CSceneContext& ctx) override;
    void GetTextSize(int& w, int& h) override
    {
        w = m_width;
        h = m_height;
    }

protected:
    void AfterRender() override;

private:
    int m_width = 0;
    int m_height = 0;
};

} // namespace VDR
