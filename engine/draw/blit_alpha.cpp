// BlitAlpha, BlitBlend and BlitKeyBlend instances, and the per-256 blend of XRGB8888.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

// Blends the visible part of src onto dst, four bytes a pixel, with one ratio for the whole blit.
// Returns 1 with no pixel touched when the clip leaves nothing, otherwise 0. Equal sizes go row by
// row through the function picked for cpu; a stretch goes pixel by pixel and does not consult cpu.
int blit_detail::BlendPer256_XRGB8888(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state,
                                      const BlitParams* params, BlitCpu cpu)
{
    BlitClipResult r;
    if (BlitClip(dst, src, params, &r) != 0)
        return 1;
    const unsigned ratio = state.ratio;
    const int rows = r.dstRect.bottom - r.dstRect.top;
    const int count = r.dstRect.right - r.dstRect.left;
    std::uint8_t* dRow = dst.pixels + static_cast<std::intptr_t>(r.dstRect.top) * dst.pitch +
                         static_cast<std::intptr_t>(r.dstRect.left) * 4;
    if (r.sameSize) {
        const auto row = PixelRowsOf(cpu).blendRowPer256;
        const std::uint8_t* sRow = src.pixels + static_cast<std::intptr_t>(r.srcRect.top) * src.pitch +
                                   static_cast<std::intptr_t>(r.srcRect.left) * 4;
        for (int y = 0; y < rows; ++y, dRow += dst.pitch, sRow += src.pitch)
            row(dRow, sRow, count, ratio);
        return 0;
    }
    // This path reads the source first and steps after it, for rows and columns alike.
    int ey = r.yError;
    int sy = r.srcRect.top;
    for (int y = 0; y < rows; ++y, dRow += dst.pitch) {
        const std::uint8_t* sLine = src.pixels + static_cast<std::intptr_t>(sy) * src.pitch;
        int ex = r.xError;
        int sx = r.srcRect.left;
        for (int i = 0; i < count; ++i) {
            BlendPixelPer256(dRow + 4 * static_cast<std::intptr_t>(i), sLine + 4 * static_cast<std::intptr_t>(sx), ratio);
            // The error starts below zero and gains the remainder per destination pixel; reaching
            // zero or more moves one extra source pixel and takes the extent off again. Unclipped,
            // 2 pixels stretched to 4 have step 0, remainder 2, extent 4 and error -5, so the
            // source columns read are 0, 0, 0, 1.
            ex += r.xRemainder;
            if (ex >= 0) {
                ++sx;
                ex -= r.xExtent;
            }
            sx += r.xStep;
        }
        // Rows step by the same rule, after the whole line is drawn, so sy may pass the source's
        // end after the last row without being read.
        ey += r.yRemainder;
        if (ey >= 0) {
            ++sy;
            ey -= r.yExtent;
        }
        sy += r.yStep;
    }
    return 0;
}

constinit const BlitInstanceTables kBlitAlphaInstances = blit_detail::MakeInstanceTables<BlitAlpha>();
constinit const BlitInstanceTables kBlitBlendInstances = blit_detail::MakeInstanceTables<BlitBlend>();
constinit const BlitInstanceTables kBlitKeyBlendInstances = blit_detail::MakeInstanceTables<BlitKeyBlend>();

} // namespace orvascoEngine
