// What every graphic holds: a rectangle of a plane and the anchor point within it. A graphic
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
    orvascoEngine::Point offset;
};

} // namespace VDR
