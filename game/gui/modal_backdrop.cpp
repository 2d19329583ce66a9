#include "game/gui/modal_backdrop.h"

#include <algorithm>

#include "engine/draw/blit_types.h"
#include "engine/draw/planes/fast_plane.h"
#include "game/gui/gui_object.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

void CModalBackdrop::Build()
{
    if (!CPlaneFactoryRegistry::GetCurrentFactory())
        return;
    CPlane plane;
    auto* fast = dynamic_cast<CFastPlane*>(plane.get());
    if (!fast || fast->CreateSurface(kWidth, kHeight, false) != 0)
        return;
    fast->Clear(nullptr);
    m_plane = plane;
}

void CModalBackdrop::Draw(CSceneContext& ctx, int level) const
{
    if (!ctx.destination || !m_plane)
        return;
    Point at{0, 0};
    BlitParams params;
    params.dstPoint = &at;
    int clamped = std::clamp(level, 0, 255);
    ctx.destination->Blt(BlitBlend, m_plane.get()->GetSurfaceInfo(), &params, &clamped);
}

void CModalBackdrop::ProcessPanel(CGuiObject& owner, CGuiObject* panel, int level, CSceneContext& ctx) const
{
    if (ctx.isUpdatePass) {
        if (!owner.IsActive())
            return;
        if (panel)
            panel->Process(ctx);
        owner.Update(ctx);
    } else if (owner.IsVisible()) {
        Draw(ctx, level);
        if (panel)
            panel->Process(ctx);
    }
}

} // namespace VDR
