/*
 * Shares one filled plane among the live backdrops of the same display and surface type, and
 * blends it over the destination. Build searches the list of live backdrops for a match and
 * creates a plane only when there is none; Draw does nothing until Build has succeeded.
 * ProcessPanel orders the panel, the owner and Draw.
 */
#include "game/gui/modal_backdrop.h"

#include <algorithm>
#include <vector>

#include "engine/draw/blit_types.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "game/gui/draw_plane.h"
#include "game/gui/gui_object.h"
#include "game/gui/scene_context.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

// The backdrops of the game thread that hold a plane, to share it.
std::vector<const CModalBackdrop*>& LiveBackdrops()
{
    static std::vector<const CModalBackdrop*> live;
    return live;
}

void Forget(const CModalBackdrop* backdrop)
{
    auto& live = LiveBackdrops();
    live.erase(std::remove(live.begin(), live.end(), backdrop), live.end());
}

} // namespace

CModalBackdrop::~CModalBackdrop()
{
    // The list holds plain pointers, so a destroyed backdrop left in it would be read by the next
    // Build.
    Forget(this);
}

void CModalBackdrop::Build()
{
    // Leaving the list first keeps a rebuilt backdrop from being listed twice, or listed without a
    // plane when a step below fails.
    Forget(this);
    m_plane = CPlane(static_cast<IPlaneSurface*>(nullptr));
    m_display = nullptr;
    if (!CPlaneFactoryRegistry::GetCurrentFactory())
        return;
    CPlane plane;
    auto* fast = dynamic_cast<CFastPlane*>(plane.get());
    if (!fast)
        return;
    IPlaneDisplay* display = fast->GetDraw();
    const SurfaceType type = display ? display->GetDisplayType() : SurfaceNone;
    for (const CModalBackdrop* other : LiveBackdrops()) {
        if (display && other->m_display == display && other->m_type == type) {
            m_plane = other->m_plane;
            m_display = display;
            m_type = type;
            // The push can reallocate the list being walked, so the loop must be left at once.
            LiveBackdrops().push_back(this);
            return;
        }
    }
    if (fast->CreateSurface(kWidth, kHeight, false) != 0)
        return;
    fast->Clear(nullptr);
    m_plane = plane;
    m_display = display;
    m_type = type;
    LiveBackdrops().push_back(this);
}

void CModalBackdrop::Draw(CSceneContext& ctx, int level) const
{
    if (!ctx.destination || !m_plane)
        return;
    Point at{0, 0};
    BlitParams params;
    params.dstPoint = &at;
    // A level of 300 draws as 255 and -20 as 0.
    int clamped = std::clamp(level, 0, 255);
    ctx.destination->Blt(BlitBlend, m_plane.get()->GetSurfaceInfo(), &params, &clamped);
    if (IDrawWatch* watch = GetDrawWatch())
        watch->OnBackdrop(ctx.destination, clamped);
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
