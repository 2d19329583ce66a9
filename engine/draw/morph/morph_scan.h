// The polygon scan conversion shared by every morph blit instance.
//
// The destination polygon is cut at its top and bottom vertices into a left and a right chain
// of edges; each row between them is one span, and each pixel of a span gets the texel that
// linear interpolation between the vertices' source points assigns to it. Positions and
// texel coordinates are 14.18 fixed point, entering at pixel centres.
//
// Use: RunMorphScan<SrcBytes, DstBytes>(src, dst, params, op) calls op(dstPixel, srcTexel)
// once per covered pixel, rows top to bottom, pixels left to right. CMorphSpanWalker does the
// geometry once per row and knows nothing of pixels, so every instance shares it and only the
// pixel loop is generated per (operation, pixel sizes).
//
// Two vertices on different rows give a line one pixel wide on each row. What is drawn:
// nothing for fewer than 2 vertices, a source point outside the source plane,
// coordinates outside kMorphCoordMin..kMorphCoordMax (or differences beyond that range), all
// vertices on one row, or a chain that climbs again. Flat edges inside a chain are passed
// over. The clip rectangle is cut to the destination and clips in whole pixels, so a clipped
// picture equals the unclipped one restricted to the clip.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/draw/geometry.h"
#include "engine/draw/morph/morph_params.h"

namespace orvascoEngine {

namespace morph_detail {
inline constexpr int kFixShift = 18;
inline constexpr std::int32_t kFixOne = std::int32_t(1) << kFixShift;
inline constexpr std::int32_t kFixHalf = kFixOne / 2;

// d * 2^18 / divisor, truncated toward 0 (divisor > 0). A difference of 0, every texel row
// or column of an unturned sprite, needs no division.
inline std::int32_t FixQuotient(std::int32_t d, std::int32_t divisor) { return d == 0 ? 0 : d * kFixOne / divisor; }
} // namespace morph_detail

// The pixels a morph run reads or writes.
struct MorphPlaneView {
    std::uint8_t* pixels = nullptr;
    std::int32_t pitch = 0;  // bytes from one row to the next; may be negative
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One row of covered pixels: x .. x + count - 1 on row y. Pixel i reads the texel
// (u + ((uacc + i * du) >> 18), v + ((vacc + i * dv) >> 18)).
struct MorphSpan {
    std::int32_t y = 0;
    std::int32_t x = 0;
    std::int32_t count = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
    std::int32_t uacc = 0;
    std::int32_t vacc = 0;
    std::int32_t du = 0;
    std::int32_t dv = 0;
};

// True when every coordinate and every difference between two coordinates of one axis lies
// within kMorphCoordMin..kMorphCoordMax. False for a null array or a count of 0 or below.
bool MorphPointsFitFixedPoint(const Point* points, int count);

class CMorphSpanWalker {
public:
    // Checks the polygon and sets up its edge chains. False: nothing to draw.
    bool Start(const MorphParams& params, std::int32_t srcWidth, std::int32_t srcHeight, std::int32_t dstWidth,
               std::int32_t dstHeight);
    // The next row with at least one visible pixel; false when the polygon is done.
    bool Next(MorphSpan& span);

private:
    struct Edge {
        std::int32_t x0, y0, x1, y1;  // destination, y1 > y0
        std::int32_t u0, v0, u1, v1;  // texels of the same two vertices
    };
    // The edges of a chain: those of a quad are kept inline, so a sprite allocates nothing.
    class EdgeList {
    public:
        void clear()
        {
            m_size = 0;
            m_spill.clear();
        }
        void push_back(const Edge& e)
        {
            if (m_size < kInline) {
                m_inline[m_size] = e;
            } else {
                if (m_spill.empty()) m_spill.assign(m_inline, m_inline + kInline);
                m_spill.push_back(e);
            }
            ++m_size;
        }
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        const Edge& operator[](std::size_t i) const { return m_size <= kInline ? m_inline[i] : m_spill[i]; }

    private:
        static constexpr std::size_t kInline = 4;
        Edge m_inline[kInline];
        std::vector<Edge> m_spill;
        std::size_t m_size = 0;
    };
    struct Chain {
        EdgeList edges;
        std::size_t next = 0;
        std::int32_t x = 0, xstep = 0, u = 0, ustep = 0, v = 0, vstep = 0;
    };

    bool BuildChain(Chain& chain, int start, int end, int dir, int count, const Point* dst, const Point* src);
    void LoadEdge(Chain& c, const Edge& e) const;
    void SetUpAbove(Chain& c, std::int32_t row) const;
    void StepChain(Chain& c, std::int32_t row) const;

    // The span steps of the row before: an unturned sprite's rows all divide the same numbers.
    struct QuotientMemo {
        std::int32_t Get(std::int32_t d, std::int32_t divisor)
        {
            if (d != m_d || divisor != m_divisor) {
                m_d = d;
                m_divisor = divisor;
                m_q = morph_detail::FixQuotient(d, divisor);
            }
            return m_q;
        }
        std::int32_t m_d = 0, m_divisor = 1, m_q = 0;
    };

    Chain m_left;
    Chain m_right;
    QuotientMemo m_duMemo;
    QuotientMemo m_dvMemo;
    std::int32_t m_row = 1;
    std::int32_t m_lastRow = 0;
    std::int32_t m_clipLeft = 0;
    std::int32_t m_clipRight = -1;  // inclusive
    std::int32_t m_flag = 0;
};

namespace morph_detail {

// One span: pixel i of the count from d reads the texel next() gives.
template <int DstBytes, class Op, class NextTexel>
inline void RunSpan(Op& op, std::uint8_t* d, NextTexel next, std::int32_t count)
{
    if constexpr (requires { op.Run(d, next, count); }) {
        op.Run(d, next, count);
    } else {
        for (std::int32_t i = count; i > 0; --i, d += DstBytes) op(d, next());
    }
}

} // namespace morph_detail

// Runs one morph blit: op(std::uint8_t* dst, const std::uint8_t* src) per covered pixel.
// An op with Run(dst, next, count) gets each span at once, next() giving the texel of each
// pixel in turn, and must write what count single calls would. An op with Rows(dst, texels,
// count), the rectangle blit's row over texels laid side by side, gets the spans along one
// texel row that way: read in place in runs where the step is one texel a pixel or a little
// less, else gathered first.
// -1 when the params are null; 0 otherwise, drawn or not.
template <int SrcBytes, int DstBytes, class Op>
int RunMorphScan(const MorphPlaneView& src, const MorphPlaneView& dst, const MorphParams* params, Op op)
{
    using morph_detail::kFixShift;
    if (params == nullptr) return -1;
    if (src.pixels == nullptr || dst.pixels == nullptr) return 0;
    CMorphSpanWalker walker;
    if (!walker.Start(*params, src.width, src.height, dst.width, dst.height)) return 0;
    MorphSpan s;
    constexpr std::int32_t kGatherCells = 1024;
    alignas(16) std::uint8_t texels[kGatherCells * SrcBytes];
    struct {
        const std::uint8_t* row = nullptr;
        std::uint32_t ua = 0, du = 0;
        std::int32_t count = 0;
    } gathered;
    while (walker.Next(s)) {
        std::uint8_t* d = dst.pixels + std::ptrdiff_t(s.y) * dst.pitch + std::ptrdiff_t(s.x) * DstBytes;
        const std::uint8_t* base = src.pixels + std::ptrdiff_t(s.v) * src.pitch + std::ptrdiff_t(s.u) * SrcBytes;
        // Unsigned accumulators: the step after the last pixel may leave the 32-bit range.
        std::uint32_t ua = static_cast<std::uint32_t>(s.uacc);
        const std::uint32_t du = static_cast<std::uint32_t>(s.du);
        if (s.dv == 0) {
            // A span along one texel row (no turn, or a half turn): no row product per pixel.
            const std::uint8_t* row = base + std::ptrdiff_t(s.vacc >> kFixShift) * src.pitch;
            if constexpr (requires { op.Rows(d, row, s.count); }) {
                constexpr std::uint32_t kOne = static_cast<std::uint32_t>(morph_detail::kFixOne);
                if (du <= kOne && du >= kOne / 4 * 3) {
                    // At most one texel a pixel, and not much less: the span is runs of texels
                    // side by side, each read in place. A run from fraction f steps on while f
                    // minus the shortfall per pixel stays whole: f / shortfall + 1 pixels.
                    const std::uint32_t shortfall = kOne - du;
                    for (std::int32_t done = 0; done < s.count;) {
                        const std::uint32_t f = ua & (kOne - 1);
                        const std::int32_t left = s.count - done;
                        const std::uint32_t run = shortfall == 0 ? static_cast<std::uint32_t>(left) : f / shortfall + 1;
                        const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(left, run));
                        op.Rows(d + std::ptrdiff_t(done) * DstBytes,
                                row + std::ptrdiff_t(static_cast<std::int32_t>(ua) >> kFixShift) * SrcBytes, n);
                        done += n;
                        ua += static_cast<std::uint32_t>(n) * du;
                    }
                    continue;
                }
                // A scaled sprite reads each texel row on several rows in turn: a span that
                // gathers what the one before gathered reuses it.
                const bool again = gathered.row == row && gathered.ua == ua && gathered.du == du &&
                                   gathered.count == s.count && s.count <= kGatherCells;
                for (std::int32_t done = 0; done < s.count;) {
                    const std::int32_t n = std::min(kGatherCells, s.count - done);
                    if (!again)
                        for (std::int32_t i = 0; i < n; ++i, ua += du)
                            std::memcpy(texels + i * SrcBytes,
                                        row + std::ptrdiff_t(static_cast<std::int32_t>(ua) >> kFixShift) * SrcBytes,
                                        SrcBytes);
                    op.Rows(d + std::ptrdiff_t(done) * DstBytes, texels, n);
                    done += n;
                }
                gathered = {row, static_cast<std::uint32_t>(s.uacc), du, s.count};
                continue;
            }
            morph_detail::RunSpan<DstBytes>(op, d, [row, ua, du]() mutable {
                const std::uint8_t* t = row + std::ptrdiff_t(static_cast<std::int32_t>(ua) >> kFixShift) * SrcBytes;
                ua += du;
                return t;
            }, s.count);
        } else {
            const std::ptrdiff_t pitch = src.pitch;
            std::uint32_t va = static_cast<std::uint32_t>(s.vacc);
            const std::uint32_t dv = static_cast<std::uint32_t>(s.dv);
            morph_detail::RunSpan<DstBytes>(op, d, [base, pitch, ua, va, du, dv]() mutable {
                const std::uint8_t* t = base + std::ptrdiff_t(static_cast<std::int32_t>(va) >> kFixShift) * pitch +
                                        std::ptrdiff_t(static_cast<std::int32_t>(ua) >> kFixShift) * SrcBytes;
                ua += du;
                va += dv;
                return t;
            }, s.count);
        }
    }
    return 0;
}

} // namespace orvascoEngine
