// Fuzz target: random and degenerate polygons, clip rectangles and pixel pairs through the
// morph scan conversion and dispatch. Aborts when a pixel outside the clipped destination
// changes or a texel outside the source polygon's bounding box is read; the sanitizers catch
// every other stray access.
//
// Input: [kind][source layout][destination layout][mode][count][ratio] [clip: 4 x int16 when
// mode bit 0] then per vertex x, y, u, v as int16 (mode bit 1: int32), shifted left by
// (mode >> 4) & 15 bits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/morph/morph_blit.h"
#include "engine/draw/morph/morph_scan.h"

namespace {

using namespace orvascoEngine;

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool Byte(std::uint8_t& v)
    {
        if (left < 1) return false;
        v = *p++;
        --left;
        return true;
    }
    // All n bytes must be present before any is taken, so a failed read leaves the cursor and v
    // unchanged. Bytes are little-endian whatever the host. A narrow value is sign-extended
    // through int16: FF FF reads as -1, not 65535.
    bool Int(std::int32_t& v, bool wide)
    {
        const std::size_t n = wide ? 4 : 2;
        if (left < n) return false;
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < n; ++i) u |= std::uint32_t(p[i]) << (8 * i);
        p += n;
        left -= n;
        v = wide ? std::int32_t(u) : std::int32_t(std::int16_t(std::uint16_t(u)));
        return true;
    }
};

const SurfaceType kLayouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888,
                                ARGB4565, ARGB4555, ARGB8888, ABGR8888, Palette8};
constexpr int kSrcW = 13, kSrcH = 11, kDstW = 23, kDstH = 17;

// Shifts through unsigned, so a negative value is well defined and high bits simply drop off: -1
// shifted by 4 gives -16. A 16-bit input shifted by 15 still fits in 32 bits; only wide inputs can
// lose bits.
std::int32_t Shifted(std::int32_t v, int shift)
{
    return std::int32_t(std::uint32_t(v) << shift);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureBlendTables();
    Reader in{data, size};
    std::uint8_t kind = 0, s = 0, d = 0, mode = 0, count = 0, ratio = 0;
    if (!in.Byte(kind) || !in.Byte(s) || !in.Byte(d) || !in.Byte(mode) || !in.Byte(count) || !in.Byte(ratio))
        return 0;
    const int shift = (mode >> 4) & 15;
    const bool wide = (mode & 2) != 0;
    Rect clip;
    const bool hasClip = (mode & 1) != 0;
    if (hasClip) {
        std::int32_t v[4];
        for (auto& x : v)
            if (!in.Int(x, false)) return 0;
        // The four values are used as read, so the clip may be inverted, empty or far off the
        // surface. They are 16-bit and unshifted even when the vertices are wide.
        clip = Rect{v[0], v[1], v[2], v[3]};
    }
    const int n = count % 12;
    // One spare element keeps data() on a real element when n is 0. The polygon's count stays n,
    // so the spare is not part of it.
    std::vector<Point> dstPts(std::size_t(n) + 1), srcPts(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        std::int32_t x, y, u, v;
        if (!in.Int(x, wide) || !in.Int(y, wide) || !in.Int(u, wide) || !in.Int(v, wide)) return 0;
        // Only the destination point is shifted; u and v are stored exactly as read.
        dstPts[std::size_t(i)] = Point{Shifted(x, shift), Shifted(y, shift)};
        srcPts[std::size_t(i)] = Point{u, v};
    }
    MorphParams params{srcPts.data(), dstPts.data(), hasClip ? &clip : nullptr, std::uint8_t(mode & 4), n};

    // Geometry alone: every covered pixel lies in the clipped destination, every texel in
    // the bounding box of the source points.
    {
        // The box starts inverted, so with no vertices minU is 13 and maxU is -1, and a single
        // callback is enough to abort.
        int minU = kSrcW, maxU = -1, minV = kSrcH, maxV = -1;
        for (int i = 0; i < n; ++i) {
            minU = std::min(minU, srcPts[std::size_t(i)].x);
            maxU = std::max(maxU, srcPts[std::size_t(i)].x);
            minV = std::min(minV, srcPts[std::size_t(i)].y);
            maxV = std::max(maxV, srcPts[std::size_t(i)].y);
        }
        // Half-open bounds. An inverted or off-surface clip leaves left >= right or top >= bottom,
        // and then every pixel counts as outside.
        Rect visible{0, 0, kDstW, kDstH};
        if (hasClip)
            visible = Rect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, kDstW),
                           std::min(clip.bottom, kDstH)};
        std::vector<std::uint32_t> srcCells(std::size_t(kSrcW) * kSrcH), dstCells(std::size_t(kDstW) * kDstH);
        for (int v = 0; v < kSrcH; ++v)
            for (int u = 0; u < kSrcW; ++u) srcCells[std::size_t(v) * kSrcW + u] = std::uint32_t(u | v << 16);
        const MorphPlaneView sv{reinterpret_cast<std::uint8_t*>(srcCells.data()), kSrcW * 4, kSrcW, kSrcH};
        const MorphPlaneView dv{reinterpret_cast<std::uint8_t*>(dstCells.data()), kDstW * 4, kDstW, kDstH};
        // Stands in for a pixel operation but writes nothing. The texel's value gives u and v, and
        // the byte offset from the plane's start gives x and y: offset 204 is cell 51, which is x
        // = 51 % 23 = 5, y = 51 / 23 = 2.
        const auto check = [&](std::uint8_t* dp, const std::uint8_t* sp) {
            std::uint32_t texel;
            std::memcpy(&texel, sp, 4);
            const int u = int(texel & 0xFFFF), v = int(texel >> 16);
            const std::ptrdiff_t at = (dp - dv.pixels) / 4;
            const int x = int(at % kDstW), y = int(at / kDstW);
            if (u < minU || u > maxU || v < minV || v > maxV) std::abort();
            if (x < visible.left || x >= visible.right || y < visible.top || y >= visible.bottom) std::abort();
        };
        RunMorphScan<4, 4>(sv, dv, &params, check);
    }

    // A whole blit between two layouts, in buffers of exactly the surfaces' size.
    const SurfaceType st = kLayouts[s % std::size(kLayouts)];
    const SurfaceType dt = kLayouts[d % std::size(kLayouts)];
    // Pitches below are width times cell bytes with no padding, so the rows fill each buffer
    // completely and a step past the last row leaves the allocation.
    const int sb = GetSurfaceCellBytes(st), db = GetSurfaceCellBytes(dt);
    std::vector<std::uint8_t> srcBytes(std::size_t(kSrcW) * kSrcH * sb), dstBytes(std::size_t(kDstW) * kDstH * db);
    // Both fills depend only on the input bytes, so a failing input replays identically.
    // Neighbouring bytes differ, which makes a misplaced write show up in the comparison with the
    // saved copy.
    for (std::size_t i = 0; i < srcBytes.size(); ++i) srcBytes[i] = std::uint8_t(i * 37 + ratio);
    for (std::size_t i = 0; i < dstBytes.size(); ++i) dstBytes[i] = std::uint8_t(i * 11 + kind);
    const std::vector<std::uint8_t> before = dstBytes;
    CSurfaceInfo src, dst;
    const Size srcSize{kSrcW, kSrcH}, dstSize{kDstW, kDstH};
    src.Init(srcBytes.data(), kSrcW * sb, &srcSize, st);
    dst.Init(dstBytes.data(), kDstW * db, &dstSize, dt);
    src.colorKey = std::uint32_t(ratio) * 0x010203u;
    const int kinds[] = {BlitCopy, BlitKeyCopy, BlitAlpha, BlitBlend};
    const int ratioInt = ratio;
    // The result is ignored. What must hold for every mode and layout pair is that both surfaces
    // end unlocked and that pixels outside the visible rectangle keep their bytes.
    GeneralMorphDispatch(dst, kinds[kind % 4], src, &params, &ratioInt);
    if (src.locked || dst.locked) std::abort();
    Rect visible{0, 0, kDstW, kDstH};
    if (hasClip)
        visible = Rect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, kDstW),
                       std::min(clip.bottom, kDstH)};
    for (int y = 0; y < kDstH; ++y)
        for (int x = 0; x < kDstW; ++x) {
            // Pixels inside the visible rectangle may hold anything; their values are not judged
            // here.
            if (x >= visible.left && x < visible.right && y >= visible.top && y < visible.bottom) continue;
            const std::size_t at = (std::size_t(y) * kDstW + std::size_t(x)) * std::size_t(db);
            if (std::memcmp(&dstBytes[at], &before[at], std::size_t(db)) != 0) std::abort();
        }
    return 0;
}
