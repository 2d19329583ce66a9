#include "game/gui/draw_plane.h"

#include "engine/draw/blit_types.h"
#include "engine/draw/surface_type.h"

namespace VDR {

using namespace orvascoEngine;

bool HasAlphaCells(IPlaneSurface* plane)
{
    int type = static_cast<int>(plane->GetSurfaceType());
    return type >= 10 && type <= 13;
}

void DrawPlane(IPlaneSurface* destination, IPlaneSurface* source, int x, int y, int alpha, const Size* size,
               const Rect* rect)
{
    if (!destination || !IsDrawable(source))
        return;
    Point at{x, y};
    BlitParams params;
    params.dstPoint = &at;
    params.dstSize = size;
    params.srcRect = rect;
    bool cells = HasAlphaCells(source);
    if (alpha >= 255) {
        destination->Blt(cells ? BlitAlpha : BlitKeyCopy, source->GetSurfaceInfo(), &params, nullptr);
    } else {
        int level = alpha < 0 ? 0 : alpha;
        destination->Blt(cells ? BlitBlend : BlitKeyBlend, source->GetSurfaceInfo(), &params, &level);
    }
}

} // namespace VDR
