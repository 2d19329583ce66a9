// The one blit of every widget: a plane (or a rectangle of it) onto the destination, keyed or
// with alpha cells as the source's pixel type says, blended when alpha is below 255.
#pragma once

#include <cstdint>

#include "engine/draw/geometry.h"
#include "engine/draw/planes/plane_surface.h"

namespace VDR {

// Draws nothing without a destination or a source. size null: the rectangle's own size (a
// different size stretches); rect null: the whole source.
void DrawPlane(orvascoEngine::IPlaneSurface* destination, orvascoEngine::IPlaneSurface* source, int x, int y,
               int alpha, const orvascoEngine::Size* size, const orvascoEngine::Rect* rect);

// A plane that can be drawn from: present and not the null plane.
inline bool IsDrawable(orvascoEngine::IPlaneSurface* plane) { return plane && plane->GetPlaneKind() != 0; }

// Whether a surface type carries alpha cells.
bool HasAlphaCells(orvascoEngine::IPlaneSurface* plane);

// v * scale / 256 rounded to the nearest, halves away from 0 (the product in 64 bits).
inline std::int32_t ScaleRound(std::int64_t v, std::int64_t scale)
{
    std::int64_t p = v * scale;
    return static_cast<std::int32_t>(p < 0 ? (p - 1 + 128) >> 8 : (p + 128) >> 8);
}

} // namespace VDR
