/*
 * Turns a scaled, rotated rectangle draw into two matching four-corner quads plus a record that
 * points at them. Both builders take the same path: PrepareSource checks the pointers and picks
 * the source rectangle, the builder scales its size and works out the pivot, and FinishQuad
 * rotates the corners, tests them and fills the record. The record is filled last, and each
 * refusal clears it first, so it holds pointers only after a result of 0. No state is kept between
 * calls.
 */
#include "engine/draw/morph/rotate_morph.h"

#include "engine/draw/morph/morph_scan.h"

#include <cstdint>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "engine/core/trig_table.h"

namespace orvascoEngine {
namespace {

using Wide = __int128;  // corner offsets from a far pivot times a table entry pass 64 bits

// Accepts null because PrepareSource calls it before knowing whether the record itself was the
// missing pointer.
void ClearRecord(MorphParams* params)
{
    if (params == nullptr) return;
    params->srcPoints = nullptr;
    params->dstPoints = nullptr;
    params->clipRect = nullptr;
    params->flag = 0;
    params->count = 0;
}

bool InMorphRange(Wide v) { return v >= kMorphCoordMin && v <= kMorphCoordMax; }

// v / 65536 to the nearest integer, halves away from 0.
Wide RoundFix16(Wide v) { return (v - (v < 0 ? 1 : 0) + 0x8000) >> 16; }

// Borrowed pointers only. FinishQuad stores srcPoints, dstPoints and clipRect in the record as
// they are, without copying what they point to.
struct Request {
    MorphParams* params;
    const CSurfaceInfo* source;
    const Rect* srcRect;
    const Rect* clipRect;
    Rect* wholeRect;
    Point* srcPoints;
    Point* dstPoints;
};

// Steps shared by both builders up to the scaled size. 0 with w and h set, or the result to
// return (the record already cleared).
int PrepareSource(const Request& r, std::int64_t& w, std::int64_t& h, Rect& rect)
{
    // wholeRect is required only when srcRect is null, as the place to store the full-surface
    // rectangle. A null clipRect is not refused and reaches the record unchanged.
    if (r.params == nullptr || r.source == nullptr || r.srcPoints == nullptr || r.dstPoints == nullptr ||
        (r.srcRect == nullptr && r.wholeRect == nullptr)) {
        ClearRecord(r.params);
        return -1;
    }
    if (r.srcRect != nullptr) {
        rect = *r.srcRect;
    } else {
        *r.wholeRect = Rect{0, 0, r.source->width, r.source->height};
        rect = *r.wholeRect;
    }
    // Widened before subtracting, since right - left can overflow an int when the edges have
    // opposite signs.
    w = std::int64_t(rect.right) - rect.left;
    h = std::int64_t(rect.bottom) - rect.top;
    return 0;
}

// Writes both quads and the record, or refuses a quad that leaves the morph range.
int FinishQuad(const Request& r, const Rect& rect, std::int64_t x, std::int64_t y, std::int64_t W, std::int64_t H,
               std::int64_t cx, std::int64_t cy, int angle)
{
    // Right and bottom are exclusive in the Rect but inclusive here: 0..64 gives corners 0 and 63.
    const Wide srcQuad[4][2] = {{rect.left, rect.top},
                                {Wide(rect.right) - 1, rect.top},
                                {Wide(rect.right) - 1, Wide(rect.bottom) - 1},
                                {rect.left, Wide(rect.bottom) - 1}};
    const Wide corners[4][2] = {{x, y}, {Wide(x) + W, y}, {Wide(x) + W, Wide(y) + H}, {x, Wide(y) + H}};
    const Wide c = CosTable(angle);
    const Wide s = SinTable(angle);
    Wide dstQuad[4][2];
    for (int i = 0; i < 4; ++i) {
        // Both products are summed before the one rounding, so each coordinate is at most half a
        // unit off. With c = 0 and s = 65536, offset (10, 0) becomes (0, 10): right turns to down.
        const Wide dx = corners[i][0] - cx;
        const Wide dy = corners[i][1] - cy;
        dstQuad[i][0] = cx + RoundFix16(dx * c - dy * s);
        dstQuad[i][1] = cy + RoundFix16(dx * s + dy * c);
    }
    // Must precede the narrowing to int below. A refusal here leaves the caller's point arrays
    // unwritten.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            if (!InMorphRange(srcQuad[i][k]) || !InMorphRange(dstQuad[i][k])) {
                ClearRecord(r.params);
                return kMorphNothingToDraw;
            }
    for (int i = 0; i < 4; ++i) {
        r.srcPoints[i] = Point{int(srcQuad[i][0]), int(srcQuad[i][1])};
        r.dstPoints[i] = Point{int(dstQuad[i][0]), int(dstQuad[i][1])};
    }
    // This test reads finished Points, so the arrays are already overwritten when it refuses; only
    // the record is cleared.
    if (!MorphPointsFitFixedPoint(r.srcPoints, 4) || !MorphPointsFitFixedPoint(r.dstPoints, 4)) {
        ClearRecord(r.params);
        return kMorphNothingToDraw;
    }
    r.params->srcPoints = r.srcPoints;
    r.params->dstPoints = r.dstPoints;
    r.params->clipRect = r.clipRect;
    r.params->flag = 0;
    r.params->count = 4;
    return 0;
}

} // namespace

int BuildRotateMorph(MorphParams* params, const CSurfaceInfo* source, int x, int y, int angle, int scale,
                     int pivot, const Rect* srcRect, const Rect* clipRect, Rect* wholeRect, Point* srcPoints,
                     Point* dstPoints)
{
    const Request r{params, source, srcRect, clipRect, wholeRect, srcPoints, dstPoints};
    std::int64_t w = 0, h = 0;
    Rect rect;
    if (const int result = PrepareSource(r, w, h, rect); result != 0) return result;
    // |w| < 2^32 and |scale| <= 2^31: the products stay inside 64 bits.
    const std::int64_t W = (w * scale) >> 16;
    const std::int64_t H = (h * scale) >> 16;
    // The shift floors, so a width of 1 at scale 0x8000 gives 0 and is refused, while at -0x8000
    // it gives -1 and is drawn mirrored.
    if (scale == 0 || W == 0 || H == 0) {
        ClearRecord(params);
        return kMorphNothingToDraw;
    }
    std::int64_t cx = x, cy = y;
    switch (pivot) {
    case PivotTopLeft: break;
    // Adds W, not W - 1, to match the destination corner at x + W; that corner then has offset 0
    // and stays fixed at any angle.
    case PivotTopRight: cx += W; break;
    case PivotBottomLeft: cy += H; break;
    case PivotBottomRight: cx += W; cy += H; break;
    case PivotCenter: cx += W >> 1; cy += H >> 1; break;
    default:
        // Cleared before the throw, so a caller that catches it holds an empty record.
        ClearRecord(params);
        throw OTL::CRuntimeException(SJIS("回転中心の指定が範囲外"));
    }
    return FinishQuad(r, rect, x, y, W, H, cx, cy, angle);
}

int BuildRotateMorphAt(MorphParams* params, const CSurfaceInfo* source, int x, int y, int angle, int scaleX,
                       int scaleY, int pivotX, int pivotY, const Rect* srcRect, const Rect* clipRect,
                       Rect* wholeRect, Point* srcPoints, Point* dstPoints)
{
    const Request r{params, source, srcRect, clipRect, wholeRect, srcPoints, dstPoints};
    std::int64_t w = 0, h = 0;
    Rect rect;
    if (const int result = PrepareSource(r, w, h, rect); result != 0) return result;
    const std::int64_t W = (w * scaleX) >> 16;
    const std::int64_t H = (h * scaleY) >> 16;
    if (scaleX == 0 || scaleY == 0 || W == 0 || H == 0) {
        ClearRecord(params);
        return kMorphNothingToDraw;
    }
    // The pivot scales with the rectangle: x = 100, pivotX = 32 and scaleX = 0x8000 give cx = 116.
    const std::int64_t cx = x + ((std::int64_t(pivotX) * scaleX) >> 16);
    const std::int64_t cy = y + ((std::int64_t(pivotY) * scaleY) >> 16);
    return FinishQuad(r, rect, x, y, W, H, cx, cy, angle);
}

} // namespace orvascoEngine
