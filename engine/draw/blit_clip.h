// The clipper of every rectangle blit: which part of the source lands where, and the integer
// stepping terms of a stretched blit.
//
// Use: BlitClipResult r; if (BlitClip(dst, src, params, &r) != 0) nothing is visible.
// On the same-size path srcRect and dstRect have equal sizes; otherwise walk with the
// stepping terms as blit_walker.h does.
#pragma once

#include <cstdint>

#include "engine/draw/blit_types.h"
#include "engine/draw/geometry.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

struct BlitClipResult {
    bool sameSize = false;
    Rect srcRect;
    Rect dstRect;
    int xError = 0;
    int xRemainder = 0;
    int xExtent = 0;
    int xStep = 0;
    int yError = 0;
    int yRemainder = 0;
    int yExtent = 0;
    int yStep = 0;
};

// The clip on bare sizes (the polygon-mapped blits and tests use it): 0 when something is
// visible and *out is filled; 1 when nothing is (out must not be used).
int BlitClipSizes(Size destination, Size source, const BlitParams* params, BlitClipResult* out);

// The same on two surfaces: reads only their sizes.
inline int BlitClip(const CSurfaceInfo& destination, const CSurfaceInfo& source, const BlitParams* params,
                    BlitClipResult* out)
{
    return BlitClipSizes(Size{destination.width, destination.height}, Size{source.width, source.height}, params, out);
}

} // namespace orvascoEngine
