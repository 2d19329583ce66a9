/*
 * Sends one plane to a destination, choosing among four blit types by the source's alpha cells and
 * by whether alpha is below 255.
 */
#include "game/gui/draw_plane.h"

#include <atomic>

#include "engine/draw/blit_types.h"
#include "engine/draw/surface_type.h"

namespace VDR {

using namespace orvascoEngine;

bool HasAlphaCells(IPlaneSurface* plane)
{
    int type = static_cast<int>(plane->GetSurfaceType());
    return type >= 10 && type <= 13;
}

namespace {
std::atomic<IDrawWatch*> g_drawWatch{nullptr};
}

IDrawWatch* SetDrawWatch(IDrawWatch* watch) { return g_drawWatch.exchange(watch); }

IDrawWatch* GetDrawWatch() { return g_drawWatch.load(std::memory_order_relaxed); }

void DrawPlane(IPlaneSurface* destination, IPlaneSurface* source, int x, int y, int alpha, const Size* size,
               const Rect* rect, const CGuiObject* who)
{
    if (!destination || !IsDrawable(source))
        return;
    // The watch gets alpha as passed, before it is limited, and hears nothing of draws refused
    // above.
    if (IDrawWatch* watch = GetDrawWatch())
        watch->OnDraw(who, destination, source, x, y, alpha, size, rect);
    Point at{x, y};
    BlitParams params;
    params.dstPoint = &at;
    params.dstSize = size;
    params.srcRect = rect;
    bool cells = HasAlphaCells(source);
    if (alpha >= 255) {
        destination->Blt(cells ? BlitAlpha : BlitKeyCopy, source->GetSurfaceInfo(), &params, nullptr);
    } else {
        // Alpha 128 blends at level 128 and -20 at level 0; 255 or more took the branch above,
        // which passes no level.
        int level = alpha < 0 ? 0 : alpha;
        destination->Blt(cells ? BlitBlend : BlitKeyBlend, source->GetSurfaceInfo(), &params, &level);
    }
}

} // namespace VDR
