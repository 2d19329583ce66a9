// Sprite graphics: one sprite value drawn at the world draw state, plain, stretched, rotated
// about the centre or the anchor, blended while rotated, or mapped through every ancestor's
// transform. CHoverGraphic adds a hover area (tooltip); CNameGraphic a facing flag.
#pragma once

#include "game/gui/button.h"
#include "game/gui/gui_object.h"
#include "game/defs/sprite_value.h"

namespace VDR {

// The graphic kinds of symbol files.
enum GraphicKind : int {
    kGraphicNormal = 0,
    kGraphicSize = 1,
    kGraphicRotate = 2,
    kGraphicRotate2 = 3,
    kGraphicRotate3 = 4,
    kGraphicMorph = 5,
    kGraphicAffine = 6,
};

// NORMAL: the rectangle at the position minus the anchor, with the world alpha.
class CGraphicObject : public CDrawObject {
public:
    void Process(CSceneContext& ctx) override { ProcessDrawOnly(*this, ctx); }
    void Draw(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }

    void SetSprite(const CSpriteValue& sprite) { m_sprite = sprite; }
    const CSpriteValue& GetSprite() const { return m_sprite; }
    CSpriteValue& Sprite() { return m_sprite; }

private:
    CSpriteValue m_sprite;
};

// SIZE: stretched by the world scales (nothing when a side comes out at 0 or below).
class CSizeGraphic : public CGraphicObject {
public:
    void Draw(CSceneContext& ctx) override;
    void GetDrawnSize(int& w, int& h) const override;
};

// ROTATE: turned about the rectangle's centre with the width scale for both sides; opaque.
class CRotateGraphic : public CGraphicObject {
public:
    void Draw(CSceneContext& ctx) override;
};

// ROTATE2 and ROTATE3: turned about the anchor with separate scales; opaque.
class CRotateAtGraphic : public CGraphicObject {
public:
    void Draw(CSceneContext& ctx) override;

protected:
    // The blit kind and its level.
    virtual void DrawMorph(CSceneContext& ctx, const CDrawState& p);
};

// MORPH: as ROTATE2, blended with the world alpha.
class CMorphGraphic : public CRotateAtGraphic {
protected:
    void DrawMorph(CSceneContext& ctx, const CDrawState& p) override;
};

// AFFINE: the corners go through the own transform and then each ancestor's.
class CAffineGraphic : public CGraphicObject {
public:
    void Draw(CSceneContext& ctx) override;
};

// Makes the graphic class of a kind (NORMAL for an unknown kind).
CGraphicObject* CreateGraphic(int kind);

// The "<graphic" element: a NORMAL graphic with a hover area that raises its tooltip.
class CHoverGraphic : public CGraphicObject {
public:
    CHoverGraphic();
    void Process(CSceneContext& ctx) override;
    void SetHitRect(const orvascoEngine::Rect& rect) { m_area.SetHitRect(rect); }
    void SetTooltipText(const std::string& text) { m_area.SetTooltipText(text); }
    CTooltipArea& Area() { return m_area; }

private:
    CTooltipArea m_area;
};

// The "<name" element: a NORMAL graphic with a facing flag.
class CNameGraphic : public CGraphicObject {
public:
    bool IsToward() const { return m_toward; }
    void SetToward(bool toward) { m_toward = toward; }

private:
    bool m_toward = false;
};

} // namespace VDR
