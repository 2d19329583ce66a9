// The one rectangle walker behind every rectangle-blit instance: clip, then apply the
// instance's per-pixel operation to each destination pixel, same size or stretched.
//
// Use: BlitRect(src, dst, params, op) where op is a small object with
//   static constexpr int kSrcBytes, kDstBytes;
//   void operator()(std::uint8_t* d, const std::uint8_t* s) const;
// and optionally void Row(std::uint8_t* d, const std::uint8_t* s, int count) const, a faster
// same-size row that must give the same bytes as the per-pixel loop, and
// bool Block(d, s, count, rows, dPitch, sPitch) const, which may take the whole same-size
// rectangle at once (false: not handled, walk the rows). Returns 1 when nothing
// is visible, else 0. It neither locks nor unlocks.
#pragma once

#include <cstdint>

#include "engine/draw/blit_clip.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

template <class Op>
int BlitRectStretched(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitClipResult& r, const Op& op);

// The same-size rows of two or more columns. For an operation with a whole-rectangle Block, on its
// own (BlitRowsSameSize), so that the usual small blit, one column or a few rows handed to a
// kernel, keeps a frame without saved registers.
template <class Op>
[[gnu::always_inline]] inline int BlitRowsSameSizeInline(const CSurfaceInfo& src, CSurfaceInfo& dst,
                                                         std::uint8_t* dRow, const std::uint8_t* sRow, int count,
                                                         int rows, const Op op)
{
    constexpr int kS = Op::kSrcBytes;
    constexpr int kD = Op::kDstBytes;
    // The pitches and the operation by value: a row's call cannot change them, so they stay in
    // registers from row to row.
    const int dPitch = dst.pitch;
    const int sPitch = src.pitch;
    if constexpr (requires { op.Block(dRow, sRow, count, rows, dPitch, sPitch); }) {
        // Rows that lie back to back in both surfaces go as one block.
        if (op.Block(dRow, sRow, count, rows, dPitch, sPitch))
            return 0;
    }
    for (int y = 0; y < rows; ++y) {
        if constexpr (requires { op.Row(dRow, sRow, count); }) {
            op.Row(dRow, sRow, count);
        } else {
            for (int i = 0; i < count; ++i)
                op(dRow + static_cast<std::intptr_t>(i) * kD, sRow + static_cast<std::intptr_t>(i) * kS);
        }
        dRow += dPitch;
        sRow += sPitch;
    }
    return 0;
}

template <class Op>
[[gnu::noinline]] int BlitRowsSameSize(const CSurfaceInfo& src, CSurfaceInfo& dst, std::uint8_t* dRow,
                                       const std::uint8_t* sRow, int count, int rows, const Op op)
{
    return BlitRowsSameSizeInline(src, dst, dRow, sRow, count, rows, op);
}

// The same-size walk over the clipped rectangles.
template <class Op>
[[gnu::always_inline]] inline int BlitRectSameSize(const CSurfaceInfo& src, CSurfaceInfo& dst, const Rect& srcRect,
                                                   const Rect& dstRect, const Op& op)
{
    constexpr int kS = Op::kSrcBytes;
    constexpr int kD = Op::kDstBytes;
    const int rows = dstRect.bottom - dstRect.top;
    const int count = dstRect.right - dstRect.left;
    std::uint8_t* dRow = dst.pixels + static_cast<std::intptr_t>(dstRect.top) * dst.pitch +
                         static_cast<std::intptr_t>(dstRect.left) * kD;
    const std::uint8_t* sRow = src.pixels + static_cast<std::intptr_t>(srcRect.top) * src.pitch +
                               static_cast<std::intptr_t>(srcRect.left) * kS;
    if (count == 1) {
        // One column (a 1 x 1 blit, or the edge of a clipped one): a pixel a row, without a
        // row's set-up; every row gives the per-pixel operation's bytes. The pitches are read
        // once: a pixel's store could alias the records, so read in the loop they are read again
        // for every row.
        const std::intptr_t dPitch = dst.pitch;
        const std::intptr_t sPitch = src.pitch;
        for (int y = 0; y < rows; ++y, dRow += dPitch, sRow += sPitch)
            op(dRow, sRow);
        return 0;
    }
    // An operation that takes the whole rectangle at once hands it on from a frame of its own;
    // one that goes row by row keeps its rows here, where a frame of their own would cost more
    // than it saves.
    if constexpr (requires { op.Block(dRow, sRow, count, rows, dst.pitch, src.pitch); })
        return BlitRowsSameSize(src, dst, dRow, sRow, count, rows, op);
    else
        return BlitRowsSameSizeInline(src, dst, dRow, sRow, count, rows, op);
}

// A blit that the clip may cut, of a source rectangle or to another size: the general clip, then
// either walk. On its own, so that the usual whole-source blit keeps a small frame (its state
// and registers).
template <class Op>
[[gnu::noinline]] int BlitRectClipped(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitParams* params,
                                      const Op& op)
{
    BlitClipResult r;
    if (BlitClip(dst, src, params, &r) != 0)
        return 1;
    if (!r.sameSize)
        return BlitRectStretched(src, dst, r, op);
    return BlitRectSameSize(src, dst, r.srcRect, r.dstRect, op);
}

// Inline always: for a small blit the clip and the walk's set-up are most of the work, and the
// instance is this function's only caller.
template <class Op>
[[gnu::always_inline]] inline int BlitRect(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitParams* params,
                                           const Op& op)
{
    // Placed wholly inside the destination with nothing more to clip to, the usual small
    // sprite or glyph: the clip would cut nothing, so the rectangles are the source and its
    // place. Every other blit goes through the clip, out of line.
    if (const Point* at = params->dstPoint;
        at && IsWholeSourceBlit(params) && !params->clipRect && params->basePoint == BaseTopLeft) [[likely]] {
        const int w = src.width;
        const int h = src.height;
        if (w > 0 && h > 0 && at->x >= 0 && at->y >= 0 && at->x <= dst.width - w && at->y <= dst.height - h)
            return BlitRectSameSize(src, dst, Rect{0, 0, w, h}, Rect{at->x, at->y, at->x + w, at->y + h}, op);
    }
    return BlitRectClipped(src, dst, params, op);
}

// The stretched walk, on its own: its table of columns would make every small same-size
// blit's frame large.
template <class Op>
[[gnu::noinline]] int BlitRectStretched(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitClipResult& r,
                                        const Op& op)
{
    constexpr int kS = Op::kSrcBytes;
    constexpr int kD = Op::kDstBytes;
    const int rows = r.dstRect.bottom - r.dstRect.top;
    const int count = r.dstRect.right - r.dstRect.left;
    std::uint8_t* dRow = dst.pixels + static_cast<std::intptr_t>(r.dstRect.top) * dst.pitch +
                         static_cast<std::intptr_t>(r.dstRect.left) * kD;

    // The x error restarts at every row, so each row reads the same source columns: work out
    // their offsets once per chunk of columns (a whole row of any usual plane, so that rows
    // are walked in memory order), then walk the rows over that chunk.
    constexpr int kChunk = 2048;
    int offsets[kChunk];
    int exStart = r.xError;
    int sxStart = r.srcRect.left;
    for (int c0 = 0; c0 < count; c0 += kChunk) {
        const int n = count - c0 < kChunk ? count - c0 : kChunk;
        int ex = exStart;
        int sx = sxStart;
        for (int i = 0; i < n; ++i) {
            ex += r.xRemainder;
            if (ex >= 0) {
                ++sx;
                ex -= r.xExtent;
            }
            offsets[i] = sx * kS;
            sx += r.xStep;
        }
        exStart = ex;
        sxStart = sx;

        int ey = r.yError;
        int sy = r.srcRect.top;
        std::uint8_t* d = dRow + static_cast<std::intptr_t>(c0) * kD;
        for (int y = 0; y < rows; ++y) {
            ey += r.yRemainder;
            if (ey >= 0) {
                ++sy;
                ey -= r.yExtent;
            }
            const std::uint8_t* sLine = src.pixels + static_cast<std::intptr_t>(sy) * src.pitch;
            sy += r.yStep;
            int i = 0;
            if (y + 1 < rows) {
                // A shrink skips source rows, which the processor does not fetch ahead by
                // itself: ask for the next row's columns while this one is drawn.
                const int nextSy = sy + (ey + r.yRemainder >= 0 ? 1 : 0);
                const std::uint8_t* next = src.pixels + static_cast<std::intptr_t>(nextSy) * src.pitch;
                for (; i + 8 <= n; i += 8) {
                    __builtin_prefetch(next + offsets[i]);
                    for (int k = i; k < i + 8; ++k)
                        op(d + static_cast<std::intptr_t>(k) * kD, sLine + offsets[k]);
                }
            }
            for (; i < n; ++i)
                op(d + static_cast<std::intptr_t>(i) * kD, sLine + offsets[i]);
            d += dst.pitch;
        }
    }
    return 0;
}

} // namespace orvascoEngine
