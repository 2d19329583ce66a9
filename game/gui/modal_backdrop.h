// The dark screen-sized plane under a modal panel (continue panel, system menu, in-map save),
// drawn blended at a level that follows the panel's fade-in.
#pragma once

#include "engine/draw/planes/plane_surface.h"

namespace orvascoEngine {
class IPlaneDisplay;
}

namespace VDR {

class CGuiObject;
class CSceneContext;

class CModalBackdrop {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    CModalBackdrop() = default;
    ~CModalBackdrop();
    CModalBackdrop(const CModalBackdrop&) = delete;
    CModalBackdrop& operator=(const CModalBackdrop&) = delete;

    // Creates the plane and clears it with a new plane's fill colour; without a plane factory
    // (no display) nothing is drawn later. The plane never changes after, so a backdrop built
    // while another of the same display lives takes that one's plane: a fresh screen of memory
    // costs a loading frame several milliseconds, and a map holds three of them.
    void Build();
    // The plane drawn (null before Build or without a display).
    const orvascoEngine::IPlaneSurface* Plane() const { return m_plane.get(); }
    // Draws the plane at (0, 0) on the context's destination, blended with level 0..255.
    void Draw(CSceneContext& ctx, int level) const;
    // One pass of a modal panel for its owner: the update pass (owner active) runs the panel,
    // then the owner's own Update; the draw pass (owner visible) draws this backdrop at level
    // under the panel.
    void ProcessPanel(CGuiObject& owner, CGuiObject* panel, int level, CSceneContext& ctx) const;

private:
    orvascoEngine::CPlane m_plane{static_cast<orvascoEngine::IPlaneSurface*>(nullptr)};
    // What the plane was made for: only a backdrop of the same display and layout shares it.
    orvascoEngine::IPlaneDisplay* m_display = nullptr;
    orvascoEngine::SurfaceType m_type{};
};

} // namespace VDR
