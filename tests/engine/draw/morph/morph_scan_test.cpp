/*
 * Runs the scan conversion over small in-memory planes and checks which texel lands on which
 * pixel. Draw packs two point lists into a parameter record and runs the scan with a plain
 * four-byte copy; the tests then read the destination back cell by cell, as a row or column of u
 * values, or as a count of changed cells. Some expectations are worked out by hand, while others
 * compare two pictures that must agree, such as a polygon and its reversed copy, or a clipped
 * drawing and the same area of the full one. Each drawing starts from a fresh canary-filled plane,
 * because the counts and comparisons cover the whole plane.
 */
#include "engine/draw/morph/morph_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/draw/morph/rotate_morph.h"

namespace orvascoEngine {
namespace {

// Test pixels are 4 bytes: a source texel holds its own coordinates (u | v << 16), so a
// destination pixel tells which texel reached it; untouched destination pixels keep kCanary.
constexpr std::uint32_t kCanary = 0xDEADBEEF;

std::uint32_t Texel(int u, int v) { return std::uint32_t(u) | std::uint32_t(v) << 16; }

struct Plane {
    int width, height;
    std::vector<std::uint32_t> cells;
    Plane(int w, int h, std::uint32_t fill) : width(w), height(h), cells(std::size_t(w) * h, fill) {}
    // The view points into cells and owns nothing, so the plane must outlive it. The pitch is in
    // bytes, hence width * 4.
    MorphPlaneView View()
    {
        return MorphPlaneView{reinterpret_cast<std::uint8_t*>(cells.data()), width * 4, width, height};
    }
    std::uint32_t At(int x, int y) const { return cells[std::size_t(y) * width + x]; }
    int Written() const
    {
        int n = 0;
        for (auto c : cells) n += c != kCanary;
        return n;
    }
};

Plane CoordinateSource(int w, int h)
{
    Plane p(w, h, 0);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) p.cells[std::size_t(v) * w + u] = Texel(u, v);
    return p;
}

struct CopyOp {
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { std::memcpy(d, s, 4); }
};

// The vertex count comes from dstPts alone, so srcPts must hold at least as many points. The
// record borrows both vectors and the clip for the duration of the call. A null clip leaves the
// destination's own bounds as the limit.
int Draw(Plane& src, Plane& dst, const std::vector<Point>& dstPts, const std::vector<Point>& srcPts,
         const Rect* clip = nullptr, std::uint8_t flag = 0)
{
    MorphParams p;
    p.dstPoints = dstPts.data();
    p.srcPoints = srcPts.data();
    p.clipRect = clip;
    p.flag = flag;
    p.count = static_cast<std::int32_t>(dstPts.size());
    return RunMorphScan<4, 4>(src.View(), dst.View(), &p, CopyOp{});
}

// Both ends are included. An untouched pixel comes back as 0xBEEF, 48879, which no texel of these
// small sources can produce, so a gap fails the comparison.
std::vector<int> ColumnU(const Plane& dst, int x, int y0, int y1)
{
    std::vector<int> us;
    for (int y = y0; y <= y1; ++y) us.push_back(int(dst.At(x, y) & 0xFFFF));
    return us;
}

std::vector<int> RowU(const Plane& dst, int y, int x0, int x1)
{
    std::vector<int> us;
    for (int x = x0; x <= x1; ++x) us.push_back(int(dst.At(x, y) & 0xFFFF));
    return us;
}

TEST(MorphScan, EdgeStepsTruncateAndTheFlagWidensTheDivisor)
{
    // A one-pixel column over rows 0..4 whose texel u runs from 0 to 3 (0.75 texel per row).
    Plane src = CoordinateSource(8, 8);
    // The repeated last vertex turns the triangle into a vertical line. Without the flag u
    // advances by 3 / 4 per row: 0, 0.75, 1.5, 2.25, 3, read to the nearest texel as 0, 1, 2, 2,
    // 3. With it the divisor is 5: 0, 0.6, 1.2, 1.8, 2.4, read as 0, 1, 1, 2, 2.
    const std::vector<Point> dst = {{0, 0}, {0, 4}, {0, 4}};
    const std::vector<Point> tex = {{0, 0}, {3, 0}, {3, 0}};
    Plane plain(4, 6, kCanary);
    Draw(src, plain, dst, tex);
    EXPECT_EQ(ColumnU(plain, 0, 0, 4), (std::vector<int>{0, 1, 2, 2, 3}));
    Plane flagged(4, 6, kCanary);
    Draw(src, flagged, dst, tex, nullptr, 1);
    EXPECT_EQ(ColumnU(flagged, 0, 0, 4), (std::vector<int>{0, 1, 1, 2, 2}));
    EXPECT_EQ(plain.Written(), 5);
}

TEST(MorphScan, SpanStepsInterpolateBetweenIntegerTexels)
{
    Plane src = CoordinateSource(8, 8);
    // The same rule along a row. Four texels over four pixels step by 1; with the flag the step is
    // 4 / 5, giving 2, 2.8, 3.6, 4.4, 5.2, read as 2, 3, 4, 4, 5. The last texel, 6, is then not
    // reached.
    const std::vector<Point> dst = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    const std::vector<Point> tex = {{2, 0}, {6, 0}, {6, 1}, {2, 1}};
    Plane plain(8, 4, kCanary);
    Draw(src, plain, dst, tex);
    EXPECT_EQ(RowU(plain, 0, 0, 4), (std::vector<int>{2, 3, 4, 5, 6}));
    Plane flagged(8, 4, kCanary);
    Draw(src, flagged, dst, tex, nullptr, 1);
    EXPECT_EQ(RowU(flagged, 0, 0, 4), (std::vector<int>{2, 3, 4, 4, 5}));
}

TEST(MorphScan, LeftClipKeepsTheUnclippedTexels)
{
    // Texels 0..3 over pixels 0..4 read 0, 1, 2, 2, 3; a clip starting at column 2 must show
    // the same texels there (whole-pixel clipping, no half-texel restart).
    Plane src = CoordinateSource(8, 8);
    const std::vector<Point> dst = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    const std::vector<Point> tex = {{0, 0}, {3, 0}, {3, 1}, {0, 1}};
    Plane full(8, 4, kCanary);
    Draw(src, full, dst, tex);
    EXPECT_EQ(RowU(full, 0, 0, 4), (std::vector<int>{0, 1, 2, 2, 3}));
    // Column 2 has to begin at 2 x 0.75 = 1.5, read as 2. Starting the span afresh at the clip
    // edge would show 0, 1, 2 instead.
    const Rect clip{2, 0, 8, 4};
    Plane clipped(8, 4, kCanary);
    Draw(src, clipped, dst, tex, &clip);
    EXPECT_EQ(RowU(clipped, 0, 2, 4), (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(clipped.At(1, 0), kCanary);
}

TEST(MorphScan, AxisAlignedQuadFillsEveryPixelInEitherVertexOrder)
{
    Plane src = CoordinateSource(16, 16);
    const std::vector<Point> quad = {{3, 2}, {12, 2}, {12, 11}, {3, 11}};
    const std::vector<Point> tex = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
    Plane a(16, 16, kCanary);
    EXPECT_EQ(Draw(src, a, quad, tex), 0);
    // Right and bottom vertices are drawn too: columns 3 to 12 and rows 2 to 11 make 10 x 10
    // pixels.
    EXPECT_EQ(a.Written(), 100);
    for (int y = 2; y <= 11; ++y)
        for (int x = 3; x <= 12; ++x) ASSERT_EQ(a.At(x, y), Texel(x - 3, y - 2)) << x << "," << y;

    // Both lists are reversed together, so each corner keeps its texel and only the winding
    // changes. The picture must not depend on the winding.
    const std::vector<Point> quadRev(quad.rbegin(), quad.rend());
    const std::vector<Point> texRev(tex.rbegin(), tex.rend());
    Plane b(16, 16, kCanary);
    Draw(src, b, quadRev, texRev);
    EXPECT_EQ(a.cells, b.cells);
}

// Quads from the rotation builder at many angles and scales, for the picture-wide checks.
struct TurnedQuad {
    std::vector<Point> dst, src;
};

// Tries 23 angles, 0 to 506 in units of 1/512 turn, at three horizontal scales of 0.5, 1 and 1.75,
// with the vertical scale 0.125 larger. The rectangle's texels stay within the 16 x 16 source that
// the caller draws from.
std::vector<TurnedQuad> TurnedQuads()
{
    std::vector<TurnedQuad> quads;
    const Rect srcRect{1, 2, 14, 12};
    const CSurfaceInfo source;
    for (int angle = 0; angle < 512; angle += 23) {
        for (int scale : {0x8000, 0x10000, 0x1C000}) {
            MorphParams p;
            Point s[4], d[4];
            Rect whole;
            if (BuildRotateMorphAt(&p, &source, 10, 9, angle, scale, scale + 0x2000, 6, 5, &srcRect, nullptr,
                                   &whole, s, d) != 0)
                continue;
            // The points are copied out because p refers to s and d, which end with this pass of
            // the loop.
            quads.push_back(TurnedQuad{{d, d + 4}, {s, s + 4}});
        }
    }
    return quads;
}

TEST(MorphScan, ReversedOrderAndClippingKeepThePicture)
{
    Plane src = CoordinateSource(16, 16);
    // The set includes a single pixel at (11, 10), a single column at x = 14 and a rectangle
    // larger than the plane on all sides, which must change nothing.
    const Rect clips[] = {{5, 4, 20, 17}, {0, 0, 13, 9}, {11, 10, 12, 11}, {-7, -3, 40, 40}, {14, 0, 15, 32}};
    for (const TurnedQuad& q : TurnedQuads()) {
        Plane full(32, 32, kCanary);
        Draw(src, full, q.dst, q.src);
        ASSERT_GT(full.Written(), 0);

        Plane rev(32, 32, kCanary);
        Draw(src, rev, {q.dst.rbegin(), q.dst.rend()}, {q.src.rbegin(), q.src.rend()});
        ASSERT_EQ(full.cells, rev.cells);

        for (const Rect& clip : clips) {
            Plane clipped(32, 32, kCanary);
            Draw(src, clipped, q.dst, q.src, &clip);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    // Exact equality with the unclipped picture: clipping may remove pixels but
                    // must not shift an edge or a texel by even one step.
                    ASSERT_EQ(clipped.At(x, y), inside ? full.At(x, y) : kCanary)
                        << "pixel " << x << "," << y << " clip " << clip.left << "," << clip.top;
                }
        }
    }
}

TEST(MorphScan, ClipIsCutToTheDestination)
{
    // The destination is the top-left 8 x 8 of a 16 x 16 buffer; nothing outside it changes.
    Plane src = CoordinateSource(16, 16);
    Plane buffer(16, 16, kCanary);
    MorphPlaneView dst = buffer.View();
    // Only the view shrinks; its pitch stays at 64 bytes, so rows are still 16 cells apart. A
    // pixel drawn past column 7 would land in the same buffer row, where the final loop sees it.
    dst.width = 8;
    dst.height = 8;
    const std::vector<Point> quad = {{-4, -4}, {12, -4}, {12, 12}, {-4, 12}};
    const std::vector<Point> tex = {{0, 0}, {15, 0}, {15, 15}, {0, 15}};
    const Rect clip{-100, -100, 100, 100};
    MorphParams p{tex.data(), quad.data(), &clip, 0, 4};
    EXPECT_EQ((RunMorphScan<4, 4>(src.View(), dst, &p, CopyOp{})), 0);
    // Works in both directions: cells outside the view keep the canary, and each of the 64 inside
    // must have been written.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(buffer.At(x, y) == kCanary, x >= 8 || y >= 8) << x << "," << y;
}

TEST(MorphScan, DegenerateQuadsFromTinySpritesDrawWhatTheyCover)
{
    // A 1 x 1 sprite turned by 45 degrees about its centre: three corners on the bottom row.
    Plane src = CoordinateSource(4, 4);
    Plane dst(16, 16, kCanary);
    // Row 8 holds just the top corner, and row 9 runs from x = 7 to 9 through the other three, so
    // four pixels are covered.
    Draw(src, dst, {{8, 8}, {9, 9}, {8, 9}, {7, 9}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(dst.Written(), 4);
    EXPECT_NE(dst.At(8, 8), kCanary);
    for (int x = 7; x <= 9; ++x) EXPECT_NE(dst.At(x, 9), kCanary);

    // Repeated vertices are flat edges and are passed over.
    Plane dup(16, 16, kCanary);
    Draw(src, dup, {{2, 2}, {2, 2}, {5, 2}, {5, 5}, {2, 5}}, {{0, 0}, {0, 0}, {3, 0}, {3, 3}, {0, 3}});
    EXPECT_EQ(dup.Written(), 16);
}

TEST(MorphScan, TwoVerticesOnDifferentRowsDrawALine)
{
    Plane src = CoordinateSource(8, 8);
    Plane dst(16, 16, kCanary);
    EXPECT_EQ(Draw(src, dst, {{0, 0}, {7, 7}}, {{0, 0}, {7, 7}}), 0);
    EXPECT_EQ(dst.Written(), 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(dst.At(k, k), Texel(k, k)) << k;

    // Steep and turned the other way, with the flag: still one pixel per row.
    Plane steep(16, 16, kCanary);
    // The flag widens the texel divisor but not the one for x. With x stepping by 3 / 10, row 8
    // would fall at 2.5 + 2.4 = 4.9, column 4, where the table expects column 5.
    EXPECT_EQ(Draw(src, steep, {{5, 9}, {2, 0}}, {{0, 7}, {0, 0}}, nullptr, 1), 0);
    EXPECT_EQ(steep.Written(), 10);
    const int xs[10] = {2, 2, 3, 3, 3, 4, 4, 4, 5, 5};  // 2.5 + y / 3, truncated
    for (int y = 0; y <= 9; ++y) EXPECT_NE(steep.At(xs[y], y), kCanary) << y;
}

TEST(MorphScan, RefusedPolygonsDrawNothing)
{
    Plane src = CoordinateSource(8, 8);
    const std::vector<Point> tex4 = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    struct Case {
        const char* what;
        std::vector<Point> dst, src;
    };
    // A polygon is dropped as a whole, not trimmed: a single texel at u = -1, or at v = 8 in a
    // source with rows 0 to 7, is enough. A signed 14.18 value spans -8192 to just under 8192, so
    // 8192 is one too far, and -5000 and 5000 fit singly while their difference of 10000 does not.
    const Case cases[] = {
        {"one vertex", {{3, 3}}, {{0, 0}}},
        {"one row", {{0, 3}, {5, 3}, {9, 3}}, {{0, 0}, {3, 0}, {3, 3}}},
        {"chain climbs again", {{0, 0}, {5, 8}, {6, 3}, {9, 9}, {2, 9}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 3}}},
        {"texel left of the source", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{-1, 0}, {3, 0}, {3, 3}, {0, 3}}},
        {"texel below the source", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{0, 0}, {3, 0}, {3, 8}, {0, 3}}},
        {"coordinate past 14.18", {{0, 0}, {8192, 0}, {3, 3}, {0, 3}}, tex4},
        {"difference past 14.18", {{-5000, 0}, {5000, 0}, {3, 3}, {0, 3}}, tex4},
        {"below the destination", {{0, 40}, {3, 40}, {3, 43}, {0, 43}}, tex4},
        {"above the destination", {{0, -9}, {3, -9}, {3, -6}, {0, -6}}, tex4},
    };
    for (const Case& c : cases) {
        Plane dst(16, 16, kCanary);
        EXPECT_EQ(Draw(src, dst, c.dst, c.src), 0) << c.what;
        EXPECT_EQ(dst.Written(), 0) << c.what;
    }
    Plane dst(16, 16, kCanary);
    // Only a missing record gives -1. A record with a count but no point arrays gives 0, like the
    // refused polygons above.
    EXPECT_EQ((RunMorphScan<4, 4>(src.View(), dst.View(), nullptr, CopyOp{})), -1);
    MorphParams nullPoints;
    nullPoints.count = 4;
    EXPECT_EQ((RunMorphScan<4, 4>(src.View(), dst.View(), &nullPoints, CopyOp{})), 0);
    // Left equals right, so the half-open rectangle holds no column although it has four rows.
    const Rect empty{5, 5, 5, 9};
    Plane clipped(16, 16, kCanary);
    Draw(src, clipped, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}, tex4, &empty);
    EXPECT_EQ(clipped.Written(), 0);
}

TEST(MorphScan, MorphPointsFitFixedPointChecksValuesAndDifferences)
{
    // The largest spread that passes: -1 - (-8192) = 8191. Moving the second x to 0, as in the
    // next array, makes it 8192 and fails, though both values fit by themselves.
    const Point edge[] = {{-8192, 0}, {-1, 8191}};
    EXPECT_TRUE(MorphPointsFitFixedPoint(edge, 2));
    const Point wide[] = {{-8192, 0}, {0, 0}};
    EXPECT_FALSE(MorphPointsFitFixedPoint(wide, 2));
    const Point low[] = {{-8193, 0}};
    EXPECT_FALSE(MorphPointsFitFixedPoint(low, 1));
    EXPECT_FALSE(MorphPointsFitFixedPoint(nullptr, 3));
    EXPECT_FALSE(MorphPointsFitFixedPoint(edge, 0));
}

} // namespace
} // namespace orvascoEngine
