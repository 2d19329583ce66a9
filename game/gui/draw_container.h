// A container with a draw state of its own, so its children are placed, faded, scaled and
// turned with it. Movie clips build on it, and so do the containers of the map battle and the
// battle animation.
#pragma once

#include "game/gui/gui_container.h"

namespace VDR {

class CDrawContainer : public CGuiContainer {
public:
    // The own state, or with world set and a parent, the parent's world state composed with it.
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override { m_drawState = state; }
    void SetX(int x) override { m_drawState.x = x; }
    void SetY(int y) override { m_drawState.y = y; }
    void SetAlpha(int alpha) override { m_drawState.alpha = alpha; }
    void SetWidth(int width) override { m_drawState.width = width; }
    void SetHeight(int height) override { m_drawState.height = height; }
    void SetAngle(int angle) override { m_drawState.angle = angle; }

protected:
    // How the parent's world state and the own state combine.
    virtual CDrawState Compose(const CDrawState& parent, const CDrawState& own) const
    {
        return ComposeDrawState(parent, own);
    }
    const CDrawState& OwnDrawState() const { return m_drawState; }

private:
    CDrawState m_drawState;
};

inline CDrawState* CDrawContainer::GetDrawState(CDrawState& out, bool world) const
{
    const CGuiObject* parent = GetParent().get();
    if (!world || !parent) {
        out = m_drawState;
        return &out;
    }
    CDrawState p;
    parent->GetDrawState(p, true);
    out = Compose(p, m_drawState);
    return &out;
}

} // namespace VDR
