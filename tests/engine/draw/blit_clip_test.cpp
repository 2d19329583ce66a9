/*
 * Checks which part of a source and of a destination a blit touches, and which source pixel a
 * stretched blit reads for each destination pixel. The first tests call the clipper alone and
 * compare its rectangles and stepping terms with worked numbers; one of them also holds the short
 * route for whole-source blits against the general one. The StretchWalk tests then draw through
 * GeneralBlitDispatch and read the source positions back from the pixels. Both halves rest on the
 * same terms: a start position, a whole step, a remainder, an extent and a running error, so a
 * change to the clipper's terms has to be matched by the walker.
 */
#include "engine/draw/blit_clip.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using drawtest::TestSurface;

// A result of 0 means something is visible and 1 means nothing is. Tests that expect 1 ignore the
// returned terms. The check is an EXPECT because gtest's ASSERT macros return without a value and
// so need a void function.
BlitClipResult Clip(Size dst, Size src, const BlitParams& p, int expectResult = 0)
{
    BlitClipResult r;
    EXPECT_EQ(BlitClipSizes(dst, src, &p, &r), expectResult);
    return r;
}

TEST(BlitClip, SameSizeCases)
{
    const Point at{-5, -3};
    BlitParams p;
    p.dstPoint = &at;
    BlitClipResult r = Clip({100, 80}, {40, 30}, p);
    // The 5 columns and 3 rows off the top left are cut from the source start, and the same
    // amounts from the destination size: 40 - 5 = 35 and 30 - 3 = 27.
    EXPECT_TRUE(r.sameSize);
    EXPECT_EQ(r.srcRect, (Rect{5, 3, 40, 30}));
    EXPECT_EQ(r.dstRect, (Rect{0, 0, 35, 27}));

    const Point centre{50, 40};
    p.dstPoint = &centre;
    p.basePoint = BaseCenter;
    r = Clip({100, 80}, {40, 30}, p);
    // The point names the middle, so half the size is taken off it: 50 - 20 = 30 and 40 - 15 = 25.
    EXPECT_EQ(r.dstRect, (Rect{30, 25, 70, 55}));

    // srcRect partly left of and above the source does not move the destination.
    const Rect src{-10, -10, 50, 50};
    BlitParams q;
    q.srcRect = &src;
    r = Clip({200, 200}, {100, 100}, q);
    EXPECT_TRUE(r.sameSize);
    EXPECT_EQ(r.srcRect, (Rect{0, 0, 50, 50}));
    EXPECT_EQ(r.dstRect, (Rect{0, 0, 50, 50}));
}

TEST(BlitClip, StretchCases)
{
    const Point centre{50, 40};
    const Size small{5, 7};
    BlitParams p;
    p.dstPoint = &centre;
    p.dstSize = &small;
    p.basePoint = BaseCenter;
    BlitClipResult r = Clip({100, 80}, {40, 30}, p);
    EXPECT_FALSE(r.sameSize);
    // Halves of odd sizes round down: 50 - 5 / 2 = 48 and 40 - 7 / 2 = 37.
    EXPECT_EQ(r.dstRect, (Rect{48, 37, 53, 44}));
    EXPECT_EQ(r.xStep, 8);
    EXPECT_EQ(r.xRemainder, 0);
    // Unclipped, the error starts at -(extent + 1), here -(5 + 1). The walker carries when the
    // error reaches 0, so the sum of remainders must exceed the extent, not merely equal it,
    // before an extra source pixel is skipped.
    EXPECT_EQ(r.xError, -6);
    EXPECT_EQ(r.yStep, 4);
    EXPECT_EQ(r.yRemainder, 2);
    EXPECT_EQ(r.yError, -8);

    const Point corner{-5, -3};
    const Size big{80, 60};
    BlitParams q;
    q.dstPoint = &corner;
    q.dstSize = &big;
    r = Clip({100, 80}, {40, 30}, q);
    EXPECT_FALSE(r.sameSize);
    // Five hidden columns stand for 5 * 40 = 200 units of source travel. Divided by the extent 80
    // that is 2 whole columns, the new left edge, with 40 left over.
    EXPECT_EQ(r.srcRect.left, 2);
    EXPECT_EQ(r.srcRect.top, 1);
    EXPECT_EQ(r.dstRect, (Rect{0, 0, 75, 57}));
    // The leftover 40 is credited to the starting error: 40 - (80 + 1) = -41. Downwards, 3 * 30 =
    // 90 gives row 1 with 30 left over, and 30 - 61 = -31.
    EXPECT_EQ(r.xError, -41);
    EXPECT_EQ(r.xRemainder, 40);
    EXPECT_EQ(r.xExtent, 80);
    EXPECT_EQ(r.xStep, 0);
    EXPECT_EQ(r.yError, -31);
    EXPECT_EQ(r.yRemainder, 30);
    EXPECT_EQ(r.yExtent, 60);
    EXPECT_EQ(r.yStep, 0);

    // The cut source is 30 wide, so 30 columns stretch onto 40.
    const Rect src{-10, 0, 30, 10};
    const Size wide{40, 10};
    BlitParams s;
    s.srcRect = &src;
    s.dstSize = &wide;
    r = Clip({200, 200}, {100, 100}, s);
    EXPECT_FALSE(r.sameSize);
    EXPECT_EQ(r.srcRect, (Rect{0, 0, 30, 10}));
    EXPECT_EQ(r.xExtent, 40);
    EXPECT_EQ(r.xRemainder, 30);
}

TEST(BlitClip, NothingVisibleAndBasePoints)
{
    const Size sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -1}};
    for (const Size& sz : sizes) {
        BlitParams p;
        p.dstSize = &sz;
        Clip({100, 100}, {10, 10}, p, 1);
    }
    // A stretch of a source without columns or without rows shows nothing either.
    const Size stretched{5, 5};
    for (const Size& source : {Size{0, 10}, Size{10, 0}}) {
        BlitParams p;
        p.dstSize = &stretched;
        Clip({100, 100}, source, p, 1);
    }
    // Left lies beyond right, so the clip encloses no columns and must be reported as empty rather
    // than swapped into order.
    const Rect inverted{20, 0, 10, 50};
    BlitParams p;
    p.clipRect = &inverted;
    Clip({100, 100}, {10, 10}, p, 1);

    // A clip larger than the surface must not widen the result: the 10 pixels placed at 95 still
    // end at the surface edge, 100.
    const Rect wide{-10, -10, 1000, 1000};
    BlitParams w;
    w.clipRect = &wide;
    const Point at{95, 95};
    w.dstPoint = &at;
    BlitClipResult r = Clip({100, 100}, {10, 10}, w);
    EXPECT_EQ(r.dstRect, (Rect{95, 95, 100, 100}));

    const Rect outside{20, 20, 30, 30};
    BlitParams o;
    o.srcRect = &outside;
    Clip({100, 100}, {10, 10}, o, 1);

    // Values outside the base points, like 0 itself, leave the point as the top left corner, so a
    // bad value does not move the blit.
    for (int base : {9, -1, 0}) {
        BlitParams b;
        const Point pt{5, 6};
        b.dstPoint = &pt;
        b.basePoint = base;
        EXPECT_EQ(Clip({100, 100}, {10, 10}, b).dstRect, (Rect{5, 6, 15, 16}));
    }
    BlitParams br;
    const Point five{5, 5};
    const Size s5{5, 5};
    br.dstPoint = &five;
    br.dstSize = &s5;
    br.basePoint = BaseBottomRight;
    // The point is the bottom right corner, so the size is taken off whole: 5 - 5 = 0.
    EXPECT_EQ(Clip({100, 100}, {10, 10}, br).dstRect, (Rect{0, 0, 5, 5}));
    // Half of a negative width rounds down.
    BlitParams tc;
    const Size neg{-5, 4};
    const Point origin{0, 0};
    tc.dstPoint = &origin;
    tc.dstSize = &neg;
    tc.basePoint = BaseTopCenter;
    Clip({100, 100}, {10, 10}, tc, 1);
}

TEST(BlitClip, LargeClippedStretchDoesNotOverflow)
{
    // n * sw passes 2^31 with 32-bit products.
    const Point at{-60000, 0};
    const Size size{100000, 1};
    BlitParams p;
    p.dstPoint = &at;
    p.dstSize = &size;
    const BlitClipResult r = Clip({640, 1}, {40000, 1}, p);
    EXPECT_EQ(r.srcRect.left, 24000);  // 60000 * 40000 / 100000
    EXPECT_LE(r.xError, 0);
}

TEST(BlitClip, ExtremePlacementsNeitherOverflowNorShow)
{
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant either.
    const int big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    const Point points[] = {{big, big}, {small, small}, {big, 0}, {small, 0}};
    const Size sizes[] = {{big, big}, {big, 1}, {1, big}, {10, 10}};
    for (const Point& pt : points) {
        for (const Size& sz : sizes) {
            for (int base : {0, 4, 8}) {
                BlitParams p;
                p.dstPoint = &pt;
                p.dstSize = &sz;
                p.basePoint = base;
                BlitClipResult r;
                // Either answer is accepted, since some of these placements do reach the surface.
                // What must hold is that a visible result stays inside the surface and starts
                // inside the source, which an edge wrapped past 2^31 would break.
                if (BlitClipSizes({640, 480}, {10, 10}, &p, &r) == 0) {
                    EXPECT_GE(r.dstRect.left, 0);
                    EXPECT_LE(r.dstRect.right, 640);
                    EXPECT_LE(r.dstRect.bottom, 480);
                    EXPECT_GE(r.srcRect.left, 0);
                    EXPECT_LT(r.srcRect.left, 10);
                }
            }
        }
    }
    // A huge stretch anchored so that its middle covers the surface is visible.
    const Point centre{320, 240};
    const Size huge{big, big};
    BlitParams p;
    p.dstPoint = &centre;
    p.dstSize = &huge;
    p.basePoint = BaseCenter;
    BlitClipResult r;
    ASSERT_EQ(BlitClipSizes({640, 480}, {10, 10}, &p, &r), 0);
    EXPECT_EQ(r.dstRect, (Rect{0, 0, 640, 480}));
    // The left edge lies 1073741503 columns off the surface. Times 10 and divided by 2147483647
    // that is just under 5, so it rounds down to 4; the product needs more than 32 bits.
    EXPECT_EQ(r.srcRect.left, 4);  // the middle column of the source
}

// A blit of the whole source at its own size takes a clip of its own (BlitClip and the walker):
// it must answer as the general clipper does for the same blit written with the whole source
// as its source rectangle, for every placement, base point and clip, the extremes included.
TEST(BlitClip, WholeSourceAnswersAsTheGeneralClipper)
{
    const int big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    const Size destinations[] = {{640, 480}, {1, 1}, {0, 0}};
    const Size sources[] = {{1, 1}, {3, 5}, {8, 8}, {700, 2}, {0, 4}};
    // Several points sit on an edge: at 638,479 two columns and one row remain, at 640 none do,
    // and -700 puts the right edge of the 700 wide source exactly on 0. With big - 2, a width of 3
    // carries the right edge one past the int range.
    const Point points[] = {{0, 0},       {5, 6},      {-1, -1},  {-2, 3},     {638, 479}, {639, 480},
                            {640, 0},     {-700, 100}, {big, big}, {small, small}, {big, 0}, {small, 5},
                            {big - 2, 1}, {1, small + 1}};
    const Rect clips[] = {{0, 0, 640, 480}, {10, 20, 30, 40}, {-50, -50, 5, 5}, {600, 400, 2000, 2000},
                          {20, 0, 10, 50},  {small, small, big, big}, {3, 3, 3, 9}};
    int compared = 0, visible = 0;
    for (const Size& dst : destinations) {
        const TestSurface d(XRGB8888, dst.width, dst.height);
        for (const Size& src : sources) {
            const TestSurface s(XRGB8888, src.width, src.height);
            const Rect whole{0, 0, src.width, src.height};
            for (const Point& pt : points) {
                for (int base = -1; base <= 9; ++base) {
                    for (int c = -1; c < static_cast<int>(std::size(clips)); ++c) {
                        BlitParams fast;
                        fast.dstPoint = &pt;
                        fast.basePoint = base;
                        fast.clipRect = c < 0 ? nullptr : &clips[c];
                        BlitParams general = fast;
                        general.srcRect = &whole;
                        // Without these two checks both calls might take the same route, and the
                        // comparison would prove nothing.
                        ASSERT_TRUE(IsWholeSourceBlit(&fast));
                        ASSERT_FALSE(IsWholeSourceBlit(&general));

                        BlitClipResult got, want;
                        const int gotResult = BlitClip(d.info, s.info, &fast, &got);
                        const int wantResult = BlitClipSizes(dst, src, &general, &want);
                        const auto where = ::testing::Message()
                                           << "dst " << dst.width << "x" << dst.height << " src " << src.width << "x"
                                           << src.height << " at " << pt.x << "," << pt.y << " base " << base
                                           << " clip " << c;
                        ASSERT_EQ(gotResult, wantResult) << where;
                        ++compared;
                        // The rectangles are compared only for visible blits; otherwise the
                        // matching result code is the whole answer.
                        if (wantResult != 0)
                            continue;
                        ++visible;
                        EXPECT_TRUE(got.sameSize) << where;
                        EXPECT_EQ(got.srcRect, want.srcRect) << where;
                        EXPECT_EQ(got.dstRect, want.dstRect) << where;
                    }
                }
            }
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(visible, 300);
    EXPECT_GT(compared - visible, 300);
}

// Source columns (or rows) that a stretched walk reads, through the real blit.
class StretchWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }

    // Source 1 x n (or n x 1) with pixel i = i + 1, drawn into `out` pixels.
    static std::vector<int> Columns(int kind, int sourceCount, int destCount, int x = 0, int destSurface = -1,
                                    bool vertical = false)
    {
        // A clipped walk passes a surface as wide as its visible part, so the returned vector
        // holds just the pixels the blit writes.
        const int dw = destSurface < 0 ? destCount : destSurface;
        TestSurface src(XRGB8888, vertical ? 1 : sourceCount, vertical ? sourceCount : 1);
        TestSurface dst(XRGB8888, vertical ? 1 : dw, vertical ? dw : 2);
        for (int i = 0; i < sourceCount; ++i) {
            std::uint8_t* p = vertical ? src.At(0, i) : src.At(i, 0);
            // Numbering from 1 lets a copied pixel be told from a cleared one, which is 0. The
            // number lives in one byte, so sourceCount must stay at 255 or below.
            p[0] = static_cast<std::uint8_t>(i + 1);
            p[1] = p[2] = p[3] = 0;
        }
        for (int y = 0; y < dst.info.height; ++y)
            for (int i = 0; i < dst.info.width; ++i)
                std::memset(dst.At(i, y), 0, 4);
        const Point at = vertical ? Point{0, x} : Point{x, 0};
        const Size size = vertical ? Size{1, destCount} : Size{destCount, 1};
        BlitParams p;
        p.dstPoint = &at;
        p.dstSize = &size;
        // The ratio is there for BlitBlend, which shares this helper; the copies in the other
        // tests pass none.
        int ratio = 255;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, &ratio), 0);
        std::vector<int> seen;
        for (int i = 0; i < dw; ++i) {
            const std::uint8_t* q = vertical ? dst.At(0, i) : dst.At(i, 0);
            seen.push_back(q[0]);
        }
        EXPECT_TRUE(dst.CanariesIntact());
        return seen;
    }
};

using V = std::vector<int>;

TEST_F(StretchWalk, PlainSequences)
{
    EXPECT_EQ(Columns(BlitCopy, 2, 3), (V{1, 2, 2}));
    EXPECT_EQ(Columns(BlitCopy, 3, 2), (V{1, 2}));
    EXPECT_EQ(Columns(BlitCopy, 5, 12), (V{1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5}));
    // Step 2, remainder 2, extent 5, error from -6: the error runs -4, -2, 0, and the carry on the
    // third pixel moves it from index 4 to 5, the pixel numbered 6.
    EXPECT_EQ(Columns(BlitCopy, 12, 5), (V{1, 3, 6, 8, 10}));
    EXPECT_EQ(Columns(BlitCopy, 3, 7, 0, -1, true), (V{1, 1, 2, 2, 3, 3, 3}));
    const V forty = Columns(BlitCopy, 40, 80);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(forty[i], i / 2 + 1);
}

// Planes wider than the walker's column chunk: every pixel is the source pixel the clipper's
// stepping terms name, walked in one piece here.
TEST_F(StretchWalk, WideStretchesFollowTheSteppingTermsAcrossChunks)
{
    struct Case {
        int sw, sh, dw, dh, x;
    };
    // The cases widen, narrow, clip on the left, and drop a single column. From 3000 to 2999 the
    // step is 1 and the remainder 1, but the error starts at -3000 and ends at -1, so it never
    // carries and the last source column is not shown.
    const Case cases[] = {{2500, 3, 4100, 5, 0}, {4400, 6, 2150, 3, 0}, {2500, 3, 4100, 5, -700}, {3000, 2, 2999, 2, 0}};
    for (const Case& c : cases) {
        TestSurface src(XRGB8888, c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int i = 0; i < c.sw; ++i) {
                std::uint8_t* q = src.At(i, y);
                // Column numbers pass 255, so they are split over two bytes; the row takes the
                // third.
                q[0] = static_cast<std::uint8_t>(i);
                q[1] = static_cast<std::uint8_t>(i >> 8);
                q[2] = static_cast<std::uint8_t>(y);
                q[3] = 0;
            }
        TestSurface dst(XRGB8888, c.dw + c.x, c.dh);
        const Point at{c.x, 0};
        const Size size{c.dw, c.dh};
        BlitParams p;
        p.dstPoint = &at;
        p.dstSize = &size;
        BlitClipResult r;
        ASSERT_EQ(BlitClip(dst.info, src.info, &p, &r), 0);
        ASSERT_FALSE(r.sameSize);
        ASSERT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 0);
        EXPECT_TRUE(dst.CanariesIntact());
        int ey = r.yError, sy = r.srcRect.top, wrong = 0;
        for (int y = r.dstRect.top; y < r.dstRect.bottom; ++y) {
            // The remainder is added before the pixel is read and the whole step after it. For 3
            // rows onto 5 the error starts at -6 and the rows read are 0, 1, 1, 2, 2.
            ey += r.yRemainder;
            if (ey >= 0) {
                ++sy;
                ey -= r.yExtent;
            }
            // The columns restart from the clipper's terms on each row, while the row terms carry
            // on.
            int ex = r.xError, sx = r.srcRect.left;
            for (int x = r.dstRect.left; x < r.dstRect.right; ++x) {
                ex += r.xRemainder;
                if (ex >= 0) {
                    ++sx;
                    ex -= r.xExtent;
                }
                const std::uint8_t* q = dst.At(x, y);
                if (q[0] + 256 * q[1] != sx || q[2] != sy)
                    ++wrong;
                // Mismatches are counted so that a broken walk gives one message a case instead of
                // thousands.
                sx += r.xStep;
            }
            sy += r.yStep;
        }
        EXPECT_EQ(wrong, 0) << c.sw << " -> " << c.dw << " at " << c.x;
    }
}

TEST_F(StretchWalk, ClippedLeftEdgeKeepsTheStrictTest)
{
    // 10 columns onto 10 (only the height stretches, as in the 10 x 2 case): at x = -1 the row
    // shows columns 0 to 8; at x = -2 columns 2 to 9.
    const auto run = [](int x) {
        TestSurface src(XRGB8888, 10, 1);
        TestSurface dst(XRGB8888, 10, 2);
        for (int i = 0; i < 10; ++i) {
            std::memset(src.At(i, 0), 0, 4);
            src.At(i, 0)[0] = static_cast<std::uint8_t>(i);
        }
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 10; ++i)
                std::memset(dst.At(i, y), 0xEE, 4);
        const Point at{x, 0};
        const Size size{10, 2};
        BlitParams p;
        p.dstPoint = &at;
        p.dstSize = &size;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 0);
        V row;
        for (int i = 0; i < 10 + x; ++i)
            row.push_back(dst.At(i, 0)[0]);
        return row;
    };
    // One hidden column is 1 * 10 units, equal to the extent but not above it, so the start stays
    // at 0. Two are 20, above it, and the start moves to 20 / 10 = 2. Making the test inclusive
    // would change the first row.
    EXPECT_EQ(run(-1), (V{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(run(-2), (V{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(StretchWalk, ClippedStretchStartsWhereTheFullWalkWas)
{
    // With a remainder, clipping k columns on the left shows the unclipped walk's columns.
    const V full = Columns(BlitCopy, 5, 12);
    // k * 5 is no multiple of 12 for k below 12, so the exact case of the test above does not
    // arise. For k = 5, 25 / 12 gives column 2 with 1 left over, and the first pixel is 3, as in
    // full[5].
    for (int k = 1; k < 12; ++k) {
        const V clipped = Columns(BlitCopy, 5, 12, -k, 12 - k);
        for (int i = 0; i < 12 - k; ++i)
            EXPECT_EQ(clipped[i], full[i + k]) << "clipped " << k << " at " << i;
    }
}

TEST_F(StretchWalk, MmxPathSamplesOneStepLater)
{
    if (ChosenBlitCpu() == BlitCpu::Portable)
        GTEST_SKIP() << "no MMX: the plain blend path runs";
    // Ratio 255 on the MMX rule writes s - 1: subtract it back.
    auto minusOne = [](V v) {
        for (int& x : v)
            x += 1;
        return v;
    };
    // Here the pixel is read before the remainder is added, so when widening the plain sequence
    // appears one pixel late. In the 12 to 5 case the carry reaches the fourth pixel instead of
    // the third, which then shows 5 and not 6.
    EXPECT_EQ(minusOne(Columns(BlitBlend, 5, 12)), (V{1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(minusOne(Columns(BlitBlend, 12, 5)), (V{1, 3, 5, 8, 10}));
    EXPECT_EQ(minusOne(Columns(BlitBlend, 3, 7, 0, -1, true)), (V{1, 1, 1, 2, 2, 3, 3}));
}

} // namespace
