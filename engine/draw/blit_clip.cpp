#include "engine/draw/blit_clip.h"

#include <algorithm>
#include <cstdint>

#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

// Adjusts the first visible source column (or row) of a clipped stretch so that the walk
// starts where the unclipped walk would have been. n destination pixels are clipped off.
// The strict "> 0" test is deliberate: an error of exactly 0 does not advance.
void SkipClipped(int n, int sourceExtent, int destExtent, int& sourceStart, int& error)
{
    if (n <= 0)
        return;
    // Products in 64 bits: clipped counts times source sizes can pass 2^31.
    std::int64_t e = static_cast<std::int64_t>(n) * sourceExtent - destExtent;
    if (e > 0) {
        const std::int64_t q = e / destExtent;
        sourceStart = static_cast<int>(std::min<std::int64_t>(sourceStart + q + 1, INT32_MAX));
        e -= (q + 1) * destExtent;
    }
    error = static_cast<int>(e);
}

} // namespace

int BlitClipSizes(Size destination, Size source, const BlitParams* params, BlitClipResult* out)
{
    Rect s{0, 0, source.width, source.height};
    if (params->srcRect) {
        const Rect& r = *params->srcRect;
        s = Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, source.width), std::min(r.bottom, source.height)};
        if (s.left >= s.right || s.top >= s.bottom)
            return 1;
    }
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;

    int x = params->dstPoint ? params->dstPoint->x : 0;
    int y = params->dstPoint ? params->dstPoint->y : 0;
    const int w = params->dstSize ? params->dstSize->width : sw;
    const int h = params->dstSize ? params->dstSize->height : sh;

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

    Rect k = params->clipRect ? *params->clipRect : Rect{0, 0, destination.width, destination.height};
    k.left = std::max(k.left, 0);
    k.top = std::max(k.top, 0);
    k.right = std::min(k.right, destination.width);
    k.bottom = std::min(k.bottom, destination.height);

    if (sw == w && sh == h) {
        Rect d{x, y, x + sw, y + sh};
        if (k.left - x > 0) {
            s.left += k.left - x;
            d.left = k.left;
        }
        if (k.top - y > 0) {
            s.top += k.top - y;
            d.top = k.top;
        }
        if (x + sw - k.right > 0) {
            s.right -= x + sw - k.right;
            d.right = k.right;
        }
        if (y + sh - k.bottom > 0) {
            s.bottom -= y + sh - k.bottom;
            d.bottom = k.bottom;
        }
        if (s.left >= s.right || s.top >= s.bottom)
            return 1;
        out->sameSize = true;
        out->srcRect = s;
        out->dstRect = d;
        return 0;
    }

    Rect d{x, y, x + w, y + h};
    // No mirroring: a negative size shows nothing, as does a zero one.
    if (w <= 0 || h <= 0)
        return 1;
    int ex = -w;
    int ey = -h;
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
    out->srcRect = s;
    out->dstRect = d;
    out->xStep = sw / w;
    out->xRemainder = sw - out->xStep * w;
    out->xExtent = w;
    out->xError = ex - 1;
    out->yStep = sh / h;
    out->yRemainder = sh - out->yStep * h;
    out->yExtent = h;
    out->yError = ey - 1;
    return 0;
}

int BlitClip(const CSurfaceInfo& destination, const CSurfaceInfo& source, const BlitParams* params, BlitClipResult* out)
{
    return BlitClipSizes(Size{destination.width, destination.height}, Size{source.width, source.height}, params, out);
}

} // namespace orvascoEngine
