// The description of one polygon-mapped blit ("morph"): a source polygon, the destination
// polygon it is drawn onto, an optional clip rectangle and the vertex count.
//
// Use: point srcPoints and dstPoints at two arrays of `count` points (point i of the source is
// the texel shown at point i of the destination, both inclusive pixel positions), leave
// clipRect null for the whole destination, and hand the record to GeneralMorphDispatch
// (morph_blit.h). The record and its arrays belong to the caller and only need to live for
// the call. BuildRotateMorph and BuildRotateMorphAt (rotate_morph.h) fill one for a turned
// and scaled rectangle.
#pragma once

#include <cstdint>

#include "engine/draw/geometry.h"

namespace orvascoEngine {

struct MorphParams {
    const Point* srcPoints = nullptr;
    const Point* dstPoints = nullptr;
    const Rect* clipRect = nullptr;  // null: the whole destination; always cut to the destination
    std::uint8_t flag = 0;           // not 0: texel steps divide by the extent plus one
    std::int32_t count = 0;          // below 2 draws nothing
};

// Vertex and texel coordinates, and their differences, must stay within this range: the
// scan conversion steps them in 14.18 fixed point. Polygons outside it are not drawn.
inline constexpr std::int32_t kMorphCoordMin = -8192;
inline constexpr std::int32_t kMorphCoordMax = 8191;

} // namespace orvascoEngine
