#include "engine/draw/morph/morph_scan.h"

#include <algorithm>
#include <cstdint>

namespace orvascoEngine {
namespace {

using morph_detail::kFixHalf;
using morph_detail::kFixOne;
using morph_detail::FixQuotient;
using morph_detail::kFixShift;

// A coordinate in 14.18 at the centre of its pixel.
inline std::int32_t ToFix(std::int32_t c) { return c * kFixOne + kFixHalf; }

// The neighbour of vertex i in walking direction dir (+1 or -1), wrapping at the array ends.
inline int Neighbour(int i, int dir, int count)
{
    if (dir > 0) return i + 1 == count ? 0 : i + 1;
    return i == 0 ? count - 1 : i - 1;
}

// Per-axis range of a point array, in 64 bits so that no input can overflow the test.
struct AxisRange {
    std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    void Add(const Point& p)
    {
        minX = std::min<std::int64_t>(minX, p.x);
        maxX = std::max<std::int64_t>(maxX, p.x);
        minY = std::min<std::int64_t>(minY, p.y);
        maxY = std::max<std::int64_t>(maxY, p.y);
    }
    // Values and their differences must stay within -8192..8191, or the 14.18 steps overflow.
    bool FitsFixedPoint() const
    {
        return minX >= kMorphCoordMin && maxX <= kMorphCoordMax && maxX - minX <= kMorphCoordMax &&
               minY >= kMorphCoordMin && maxY <= kMorphCoordMax && maxY - minY <= kMorphCoordMax;
    }
};

} // namespace

bool MorphPointsFitFixedPoint(const Point* points, int count)
{
    if (points == nullptr || count <= 0) return false;
    AxisRange r;
    for (int i = 0; i < count; ++i) r.Add(points[i]);
    return r.FitsFixedPoint();
}

void CMorphSpanWalker::LoadEdge(Chain& c, const Edge& e) const
{
    const std::int32_t dy = e.y1 - e.y0;  // > 0: flat edges never become records
    c.x = ToFix(e.x0);
    c.xstep = FixQuotient(e.x1 - e.x0, dy);
    c.u = ToFix(e.u0);
    c.ustep = FixQuotient(e.u1 - e.u0, dy + m_flag);
    c.v = ToFix(e.v0);
    c.vstep = FixQuotient(e.v1 - e.v0, dy + m_flag);
}

bool CMorphSpanWalker::BuildChain(Chain& chain, int start, int end, int dir, int count, const Point* dst,
                                  const Point* src)
{
    chain.edges.clear();
    int i = start;
    // A walk from the top to the bottom vertex takes at most count - 1 steps.
    for (int steps = 0; i != end; ++steps) {
        if (steps >= count) return false;
        const int j = Neighbour(i, dir, count);
        if (dst[j].y < dst[i].y) return false;  // the chain climbs again: not a shape we draw
        if (dst[j].y > dst[i].y)                // flat edges are passed over
            chain.edges.push_back(Edge{dst[i].x, dst[i].y, dst[j].x, dst[j].y, src[i].x, src[i].y, src[j].x, src[j].y});
        i = j;
    }
    chain.next = 0;
    return !chain.edges.empty();
}

void CMorphSpanWalker::SetUpAbove(Chain& c, std::int32_t r) const
{
    // The edge that covers row r, as if the rows from its start to r had been stepped.
    std::size_t k = c.edges.size() - 1;
    for (std::size_t i = 0; i + 1 < c.edges.size(); ++i) {
        if (c.edges[i].y0 <= r && r < c.edges[i].y1) {
            k = i;
            break;
        }
    }
    const Edge& e = c.edges[k];
    LoadEdge(c, e);
    const std::int32_t n = r - e.y0;
    c.x += n * c.xstep;
    c.u += n * c.ustep;
    c.v += n * c.vstep;
    c.next = k + 1;
}

bool CMorphSpanWalker::Start(const MorphParams& params, std::int32_t srcWidth, std::int32_t srcHeight,
                             std::int32_t dstWidth, std::int32_t dstHeight)
{
    m_row = 1;
    m_lastRow = 0;
    const int count = params.count;
    const Point* dst = params.dstPoints;
    const Point* src = params.srcPoints;
    if (count < 2 || dst == nullptr || src == nullptr) return false;

    // Untrusted points: every texel must lie in the source, every value must fit 14.18.
    for (int i = 0; i < count; ++i)
        if (src[i].x < 0 || src[i].y < 0 || src[i].x >= srcWidth || src[i].y >= srcHeight) return false;
    if (!MorphPointsFitFixedPoint(dst, count) || !MorphPointsFitFixedPoint(src, count)) return false;

    // The clip rectangle never reaches outside the destination.
    Rect clip{0, 0, dstWidth, dstHeight};
    if (params.clipRect != nullptr) {
        clip.left = std::max(params.clipRect->left, 0);
        clip.top = std::max(params.clipRect->top, 0);
        clip.right = std::min(params.clipRect->right, dstWidth);
        clip.bottom = std::min(params.clipRect->bottom, dstHeight);
    }
    if (clip.right <= clip.left || clip.bottom <= clip.top) return false;
    m_clipLeft = clip.left;
    m_clipRight = clip.right - 1;
    m_flag = params.flag != 0 ? 1 : 0;

    // Top: leftmost vertex of the top row; bottom: rightmost vertex of the bottom row.
    int top = 0, bottom = 0;
    for (int i = 1; i < count; ++i) {
        if (dst[i].y < dst[top].y || (dst[i].y == dst[top].y && dst[i].x < dst[top].x))
            top = i;
        else if (dst[i].y > dst[bottom].y || (dst[i].y == dst[bottom].y && dst[i].x > dst[bottom].x))
            bottom = i;
    }
    if (dst[top].y == dst[bottom].y) return false;  // all vertices on one row

    // Orientation from the corner at the top vertex. Where that corner is degenerate (a
    // repeated or collinear neighbour) the polygon's signed area decides instead.
    const Point& t = dst[top];
    const Point& p = dst[Neighbour(top, -1, count)];
    const Point& n = dst[Neighbour(top, 1, count)];
    std::int64_t turn = std::int64_t(n.y - t.y) * (p.x - t.x) - std::int64_t(p.y - t.y) * (n.x - t.x);
    if (turn == 0) {
        std::int64_t area = 0;
        for (int i = 0; i < count; ++i) {
            const Point& a = dst[i];
            const Point& b = dst[Neighbour(i, 1, count)];
            area += std::int64_t(a.x) * b.y - std::int64_t(b.x) * a.y;
        }
        turn = -area;
    }
    const int rightDir = turn <= 0 ? 1 : -1;
    if (!BuildChain(m_left, top, bottom, -rightDir, count, dst, src)) return false;
    if (!BuildChain(m_right, top, bottom, rightDir, count, dst, src)) return false;

    const std::int32_t topY = dst[top].y;
    const std::int32_t bottomY = dst[bottom].y;
    if (clip.bottom - 1 < topY || bottomY < clip.top) return false;
    m_lastRow = std::min(bottomY, clip.bottom - 1);
    if (clip.top <= topY) {
        m_row = topY;
    } else {
        m_row = clip.top;
        SetUpAbove(m_left, clip.top - 1);
        SetUpAbove(m_right, clip.top - 1);
    }
    return true;
}

void CMorphSpanWalker::StepChain(Chain& c, std::int32_t y) const
{
    if (c.next < c.edges.size() && c.edges[c.next].y0 == y) {
        LoadEdge(c, c.edges[c.next]);
        ++c.next;
    } else {
        c.x += c.xstep;
        c.u += c.ustep;
        c.v += c.vstep;
    }
}

bool CMorphSpanWalker::Next(MorphSpan& span)
{
    while (m_row <= m_lastRow) {
        const std::int32_t y = m_row++;
        StepChain(m_left, y);
        StepChain(m_right, y);

        const std::int32_t xl = m_left.x >> kFixShift;
        const std::int32_t xr = m_right.x >> kFixShift;
        if (xr < xl) continue;
        const std::int32_t ul = m_left.u >> kFixShift, vl = m_left.v >> kFixShift;
        std::int32_t du = 0, dv = 0;
        if (xr != xl) {
            const std::int32_t len = (xr - xl) + m_flag;
            du = m_duMemo.Get((m_right.u >> kFixShift) - ul, len);
            dv = m_dvMemo.Get((m_right.v >> kFixShift) - vl, len);
        }
        // Whole-pixel clip: the visible pixels read the texels of the unclipped span.
        const std::int32_t first = std::max(xl, m_clipLeft);
        const std::int32_t last = std::min(xr, m_clipRight);
        if (first > last) continue;
        const std::int32_t skipped = first - xl;
        span.y = y;
        span.x = first;
        span.count = last - first + 1;
        span.u = ul;
        span.v = vl;
        span.uacc = kFixHalf + skipped * du;
        span.vacc = kFixHalf + skipped * dv;
        span.du = du;
        span.dv = dv;
        return true;
    }
    return false;
}

} // namespace orvascoEngine
