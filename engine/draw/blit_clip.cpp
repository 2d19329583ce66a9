#include "engine/draw/blit_clip.h"

#include <algorithm>
#include <cstdint>

#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

using i64 = std::int64_t;

struct Rect64 {
    i64 left, top, right, bottom;
};

// Adjusts the first visible source column (or row) of a clipped stretch so that the walk
// starts where the unclipped walk would have been. n destination pixels are clipped off.
// The strict "> 0" test is deliberate: an error of exactly 0 does not advance.
void SkipClipped(i64 n, i64 sourceExtent, i64 destExtent, i64& sourceStart, i64& error)
{
    i64 e = n * sourceExtent - destExtent;
    if (e > 0) {
        const i64 q = e / destExtent;
        sourceStart += q + 1;
        e -= (q + 1) * destExtent;
    }
    error = e;
}

} // namespace

// Everything is worked out in 64 bits, so that no placement or size a caller passes can
// overflow; whatever is visible lies inside both surfaces and fits 32 bits again.
int BlitClipSizes(Size destination, Size source, const BlitParams* params, BlitClipResult* out)
{
    Rect64 s{0, 0, source.width, source.height};
    if (params->srcRect) {
        const Rect& r = *params->srcRect;
        s = Rect64{std::max<i64>(r.left, 0), std::max<i64>(r.top, 0), std::min<i64>(r.right, source.width),
                   std::min<i64>(r.bottom, source.height)};
        if (s.left >= s.right || s.top >= s.bottom)
            return 1;
    }
    const i64 sw = s.right - s.left;
    const i64 sh = s.bottom - s.top;

    i64 x = params->dstPoint ? params->dstPoint->x : 0;
    i64 y = params->dstPoint ? params->dstPoint->y : 0;
    const i64 w = params->dstSize ? params->dstSize->width : sw;
    const i64 h = params->dstSize ? params->dstSize->height : sh;

    switch (params->basePoint) {
    case BaseTopCenter: x -= w >> 1; break;
    case BaseTopRight: x -= w; break;
    case BaseMiddleLeft: y -= h >> 1; break;
    case BaseCenter: x -= w >> 1; y -= h >> 1; break;
    case BaseMiddleRight: x -= w; y -= h >> 1; break;
    case BaseBottomLeft: y -= h; break;
    case BaseBottomCenter: x -= w >> 1; y -= h; break;
    case BaseBottomRight: x -= w; y -= h; break;
    default: break;
    }

    Rect64 k = params->clipRect ? Rect64{params->clipRect->left, params->clipRect->top, params->clipRect->right,
                                         params->clipRect->bottom}
                                : Rect64{0, 0, destination.width, destination.height};
    k.left = std::max<i64>(k.left, 0);
    k.top = std::max<i64>(k.top, 0);
    k.right = std::min<i64>(k.right, destination.width);
    k.bottom = std::min<i64>(k.bottom, destination.height);

    Rect64 d;
    if (sw == w && sh == h) {
        // What the clip cuts off each side, taken from both rectangles without a branch.
        const i64 cutLeft = std::max<i64>(k.left - x, 0);
        const i64 cutTop = std::max<i64>(k.top - y, 0);
        const i64 cutRight = std::max<i64>(x + sw - k.right, 0);
        const i64 cutBottom = std::max<i64>(y + sh - k.bottom, 0);
        s = Rect64{s.left + cutLeft, s.top + cutTop, s.right - cutRight, s.bottom - cutBottom};
        d = Rect64{x + cutLeft, y + cutTop, x + sw - cutRight, y + sh - cutBottom};
        if (s.left >= s.right || s.top >= s.bottom)
            return 1;
        out->sameSize = true;
    } else {
        // No mirroring: a negative size shows nothing, as does a zero one.
        if (w <= 0 || h <= 0)
            return 1;
        d = Rect64{x, y, x + w, y + h};
        i64 ex = -w;
        i64 ey = -h;
        if (k.left - d.left > 0) {
            SkipClipped(k.left - d.left, sw, w, s.left, ex);
            d.left = k.left;
        }
        if (k.top - d.top > 0) {
            SkipClipped(k.top - d.top, sh, h, s.top, ey);
            d.top = k.top;
        }
        if (d.right - k.right > 0)
            d.right = k.right;
        if (d.bottom - k.bottom > 0)
            d.bottom = k.bottom;
        if (s.left >= s.right || s.top >= s.bottom || d.left >= d.right || d.top >= d.bottom)
            return 1;
        out->sameSize = false;
        out->xStep = static_cast<int>(sw / w);
        out->xRemainder = static_cast<int>(sw - sw / w * w);
        out->xExtent = static_cast<int>(w);
        out->xError = static_cast<int>(ex - 1);
        out->yStep = static_cast<int>(sh / h);
        out->yRemainder = static_cast<int>(sh - sh / h * h);
        out->yExtent = static_cast<int>(h);
        out->yError = static_cast<int>(ey - 1);
    }
    out->srcRect = Rect{static_cast<int>(s.left), static_cast<int>(s.top), static_cast<int>(s.right), static_cast<int>(s.bottom)};
    out->dstRect = Rect{static_cast<int>(d.left), static_cast<int>(d.top), static_cast<int>(d.right), static_cast<int>(d.bottom)};
    return 0;
}

} // namespace orvascoEngine
