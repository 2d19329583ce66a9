// The one rectangle walker behind every rectangle-blit instance: clip, then apply the
// instance's per-pixel operation to each destination pixel, same size or stretched.
//
// Use: BlitRect(src, dst, params, op) where op is a small object with
//   static constexpr int kSrcBytes, kDstBytes;
//   void operator()(std::uint8_t* d, const std::uint8_t* s) const;
// and optionally void Row(std::uint8_t* d, const std::uint8_t* s, int count) const, a faster
// same-size row that must give the same bytes as the per-pixel loop. Returns 1 when nothing
// is visible, else 0. It neither locks nor unlocks.
#pragma once

#include <cstdint>

#include "engine/draw/blit_clip.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

template <class Op>
int BlitRect(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitParams* params, const Op& op)
{
    BlitClipResult r;
    if (BlitClip(dst, src, params, &r) != 0)
        return 1;
    constexpr int kS = Op::kSrcBytes;
    constexpr int kD = Op::kDstBytes;
    const int rows = r.dstRect.bottom - r.dstRect.top;
    const int count = r.dstRect.right - r.dstRect.left;
    std::uint8_t* dRow = dst.pixels + static_cast<std::intptr_t>(r.dstRect.top) * dst.pitch +
                         static_cast<std::intptr_t>(r.dstRect.left) * kD;

    if (r.sameSize) {
        const std::uint8_t* sRow = src.pixels + static_cast<std::intptr_t>(r.srcRect.top) * src.pitch +
                                   static_cast<std::intptr_t>(r.srcRect.left) * kS;
        for (int y = 0; y < rows; ++y) {
            if constexpr (requires { op.Row(dRow, sRow, count); }) {
                op.Row(dRow, sRow, count);
            } else {
                for (int i = 0; i < count; ++i)
                    op(dRow + static_cast<std::intptr_t>(i) * kD, sRow + static_cast<std::intptr_t>(i) * kS);
            }
            dRow += dst.pitch;
            sRow += src.pitch;
        }
        return 0;
    }

    int ey = r.yError;
    int sy = r.srcRect.top;
    for (int y = 0; y < rows; ++y) {
        ey += r.yRemainder;
        if (ey >= 0) {
            ++sy;
            ey -= r.yExtent;
        }
        const std::uint8_t* sLine = src.pixels + static_cast<std::intptr_t>(sy) * src.pitch;
        int ex = r.xError;
        int sx = r.srcRect.left;
        for (int i = 0; i < count; ++i) {
            ex += r.xRemainder;
            if (ex >= 0) {
                ++sx;
                ex -= r.xExtent;
            }
            op(dRow + static_cast<std::intptr_t>(i) * kD, sLine + static_cast<std::intptr_t>(sx) * kS);
            sx += r.xStep;
        }
        sy += r.yStep;
        dRow += dst.pitch;
    }
    return 0;
}

} // namespace orvascoEngine
