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

    blit_clip_detail::Place64 at{params->dstPoint ? params->dstPoint->x : 0, params->dstPoint ? params->dstPoint->y : 0};
    const i64 w = params->dstSize ? params->dstSize->width : sw;
    const i64 h = params->dstSize ? params->dstSize->height : sh;

    at = blit_clip_detail::MoveToTopLeft(params->basePoint, w, h, at);
    const i64 x = at.x;
    const i64 y = at.y;

    Rect64 k = params->clipRect ? Rect64{params->clipRect->left, params->clipRect->top, params->clipRect->right,
                                         params->clipRect->bottom}
                                : Rect64{0, 0, destination.width, destination.height};
    k.left = std::max<i64>(k.left, 0);
    k.top = std::max<i64>(k.top, 0);
    k.right = std::min<i64>(k.right, destination.width);
    k.bottom = std::min<i64>(k.bottom, destination.height);

    if (sw == w && sh == h) {
        if (!blit_clip_detail::ClipSameSize(at, s.left, s.top, s.right, s.bottom, k.left, k.top, k.right, k.bottom,
                                            out->srcRect, out->dstRect))
            return 1;
        out->sameSize = true;
        return 0;
    }
    // No mirroring: a negative size shows nothing, as does a zero one.
    if (w <= 0 || h <= 0)
        return 1;
    Rect64 d{x, y, x + w, y + h};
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
    out->srcRect = Rect{static_cast<int>(s.left), static_cast<int>(s.top), static_cast<int>(s.right), static_cast<int>(s.bottom)};
    out->dstRect = Rect{static_cast<int>(d.left), static_cast<int>(d.top), static_cast<int>(d.right), static_cast<int>(d.bottom)};
    return 0;
}

} // namespace orvascoEngine
