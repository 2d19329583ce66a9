// The clipper of every rectangle blit: which part of the source lands where, and the integer
// stepping terms of a stretched blit.
//
// Use: BlitClipResult r; if (BlitClip(dst, src, params, &r) != 0) nothing is visible.
// On the same-size path srcRect and dstRect have equal sizes; otherwise walk with the
// stepping terms as blit_walker.h does.
#pragma once

#include <algorithm>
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

namespace blit_clip_detail {

using i64 = std::int64_t;

struct Place64 {
    i64 x, y;
};

// (x, y) moved from the base point to the top left of a w x h rectangle.
inline Place64 MoveToTopLeft(int basePoint, i64 w, i64 h, Place64 at)
{
    switch (basePoint) {
    case BaseTopCenter: return {at.x - (w >> 1), at.y};
    case BaseTopRight: return {at.x - w, at.y};
    case BaseMiddleLeft: return {at.x, at.y - (h >> 1)};
    case BaseCenter: return {at.x - (w >> 1), at.y - (h >> 1)};
    case BaseMiddleRight: return {at.x - w, at.y - (h >> 1)};
    case BaseBottomLeft: return {at.x, at.y - h};
    case BaseBottomCenter: return {at.x - (w >> 1), at.y - h};
    case BaseBottomRight: return {at.x - w, at.y - h};
    default: return at;
    }
}

// The source rectangle (sl, st)-(sr, sb) drawn at its own size with its top left at `at`, cut
// to the clip (kl, kt)-(kr, kb), already inside the destination; false when nothing is left.
// In 64 bits, so that no placement overflows; whatever is left lies inside both surfaces.
[[gnu::always_inline]] inline bool ClipSameSize(Place64 at, i64 sl, i64 st, i64 sr, i64 sb, i64 kl, i64 kt, i64 kr,
                                                i64 kb, Rect& srcOut, Rect& dstOut)
{
    // What the clip cuts off each side, taken from both rectangles without a branch.
    const i64 cutLeft = std::max<i64>(kl - at.x, 0);
    const i64 cutTop = std::max<i64>(kt - at.y, 0);
    const i64 cutRight = std::max<i64>(at.x + (sr - sl) - kr, 0);
    const i64 cutBottom = std::max<i64>(at.y + (sb - st) - kb, 0);
    if (sl + cutLeft >= sr - cutRight || st + cutTop >= sb - cutBottom)
        return false;
    srcOut = Rect{static_cast<int>(sl + cutLeft), static_cast<int>(st + cutTop), static_cast<int>(sr - cutRight),
                  static_cast<int>(sb - cutBottom)};
    dstOut = Rect{static_cast<int>(at.x + cutLeft), static_cast<int>(at.y + cutTop),
                  static_cast<int>(at.x + (sr - sl) - cutRight), static_cast<int>(at.y + (sb - st) - cutBottom)};
    return true;
}

} // namespace blit_clip_detail

// Whether the general clipper's same-size answer can be had from BlitClipWholeSource: the
// whole source at its own size (no source rectangle, no destination size), the usual blit.
inline bool IsWholeSourceBlit(const BlitParams* params) { return !params->srcRect && !params->dstSize; }

// The clip of such a blit without the general clipper's set-up: true and the two rectangles
// (equal sizes) when something is visible, false when nothing is. The same answer as
// BlitClipSizes.
[[gnu::always_inline]] inline bool BlitClipWholeSource(Size destination, Size source, const BlitParams* params,
                                                       Rect& srcOut, Rect& dstOut)
{
    using blit_clip_detail::i64;
    blit_clip_detail::Place64 at{0, 0};
    if (const Point* p = params->dstPoint)
        at = {p->x, p->y};
    if (params->basePoint != BaseTopLeft) [[unlikely]]
        at = blit_clip_detail::MoveToTopLeft(params->basePoint, source.width, source.height, at);
    i64 kl = 0, kt = 0, kr = destination.width, kb = destination.height;
    if (const Rect* k = params->clipRect) {
        kl = std::max(k->left, 0);
        kt = std::max(k->top, 0);
        kr = std::min(k->right, destination.width);
        kb = std::min(k->bottom, destination.height);
    }
    return blit_clip_detail::ClipSameSize(at, 0, 0, source.width, source.height, kl, kt, kr, kb, srcOut, dstOut);
}

// The same on two surfaces: reads only their sizes.
inline int BlitClip(const CSurfaceInfo& destination, const CSurfaceInfo& source, const BlitParams* params,
                    BlitClipResult* out)
{
    const Size d{destination.width, destination.height};
    const Size s{source.width, source.height};
    if (IsWholeSourceBlit(params)) {
        if (!BlitClipWholeSource(d, s, params, out->srcRect, out->dstRect))
            return 1;
        out->sameSize = true;
        return 0;
    }
    return BlitClipSizes(d, s, params, out);
}

} // namespace orvascoEngine
