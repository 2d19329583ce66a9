// The sprite value every graphic holds: a plane, the rectangle of the plane that is the sprite,
// and the anchor point within that rectangle that lands on the graphic's position.
#pragma once

#include "engine/draw/geometry.h"
#include "engine/draw/planes/plane_surface.h"

namespace VDR {

struct CSpriteValue {
    // Empty until a sprite table fills it; an empty plane draws nothing.
    orvascoEngine::CPlane plane{static_cast<orvascoEngine::IPlaneSurface*>(nullptr)};
    // Pixels of the plane; right and bottom exclusive.
    orvascoEngine::Rect rect;
    // The anchor, counted from the rectangle's top-left.
    orvascoEngine::Point offset;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

} // namespace VDR
