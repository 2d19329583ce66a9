// The sprite value every graphic holds: a plane, the rectangle of the plane that is the sprite,
// and the anchor point within that rectangle that lands on the graphic's position. A graphic
// at position p draws the rectangle with its top-left at p minus the offset.
#pragma once

#include "engine/draw/geometry.h"
#include "engine/draw/planes/plane_surface.h"

namespace VDR {

struct CSpriteValue {
    // A value that nothing has filled holds a plane that draws nothing, so it is safe to draw
    // on any thread.
    orvascoEngine::CPlane plane{new orvascoEngine::CNullPlane};
    // Pixels of the plane; right and bottom exclusive.
    orvascoEngine::Rect rect;
    // The anchor, counted from the rectangle's top-left.
    orvascoEngine::Point offset;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

} // namespace VDR
