/*
 * Checks the builders that turn a source rectangle, position, angle and scale into the two
 * four-point lists of a morph record. Rotate and RotateAt call them with common defaults and
 * return results and storage together, and ExpectQuad compares corners in the order top-left,
 * top-right, bottom-right, bottom-left. Angles count 512 to a full turn, and scales are 16.16
 * fixed point, so 0x10000 is 1. Source corners are the last texels inside the rectangle, while
 * destination corners lie a full scaled width and height apart. The later tests cover refusals,
 * where the record must come back cleared whatever it held before.
 */
#include "engine/draw/morph/rotate_morph.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"

namespace orvascoEngine {
namespace {

using Quad = std::array<Point, 4>;

// After a successful build, params points into this object's own src and dst, so a copy's params
// still refers to the object it was copied from. The -1 values in whole make a rectangle that was
// never filled in recognisable.
struct Built {
    int result = 0;
    MorphParams params;
    Rect whole{-1, -1, -1, -1};
    Quad src{};
    Quad dst{};
};

CSurfaceInfo Source(int w, int h)
{
    CSurfaceInfo s;
    s.width = w;
    s.height = h;
    return s;
}

const Rect kRect32x16{0, 0, 32, 16};

// A null source selects the shared 64 x 48 surface, so a missing source cannot be tested through
// this helper; those cases call the builder directly. A null rect is passed on and means the whole
// source.
Built Rotate(int x, int y, int angle, int scale, int base, const Rect* rect = &kRect32x16,
             const CSurfaceInfo* source = nullptr, const Rect* clip = nullptr)
{
    static const CSurfaceInfo plane = Source(64, 48);
    Built b;
    b.result = BuildRotateMorph(&b.params, source ? source : &plane, x, y, angle, scale, base, rect, clip, &b.whole,
                                b.src.data(), b.dst.data());
    return b;
}

// Takes separate horizontal and vertical scales and a free pivot, given in source pixels relative
// to the rectangle's top-left corner. No clip is passed.
Built RotateAt(int x, int y, int angle, int sx, int sy, int px, int py, const Rect* rect = &kRect32x16)
{
    static const CSurfaceInfo plane = Source(64, 48);
    Built b;
    b.result = BuildRotateMorphAt(&b.params, &plane, x, y, angle, sx, sy, px, py, rect, nullptr, &b.whole,
                                  b.src.data(), b.dst.data());
    return b;
}

void ExpectQuad(const Quad& q, const Quad& expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].x, expected[i].x) << "corner " << i;
        EXPECT_EQ(q[i].y, expected[i].y) << "corner " << i;
    }
}

// The flag is not part of what a cleared record promises here.
void ExpectCleared(const MorphParams& p)
{
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.srcPoints, nullptr);
    EXPECT_EQ(p.dstPoints, nullptr);
    EXPECT_EQ(p.clipRect, nullptr);
}

// A record that looks ready to draw, used to show that a refusal resets it. The arrays are static,
// so its pointers stay valid after the return.
MorphParams Garbage()
{
    static const Point pts[4] = {};
    static const Rect clip{};
    return MorphParams{pts, pts, &clip, 7, 4};
}

TEST(RotateMorph, WorkedExamples)
{
    const Rect square{0, 0, 32, 32};
    const Rect clip{1, 2, 3, 4};
    Built a = Rotate(100, 50, 0, 0x10000, 0, &square, nullptr, &clip);
    ASSERT_EQ(a.result, 0);
    ExpectQuad(a.src, {{{0, 0}, {31, 0}, {31, 31}, {0, 31}}});
    // The source's right corner is 31, the last texel, but the destination's is 100 + 32 = 132.
    ExpectQuad(a.dst, {{{100, 50}, {132, 50}, {132, 82}, {100, 82}}});
    EXPECT_EQ(a.params.srcPoints, a.src.data());
    EXPECT_EQ(a.params.dstPoints, a.dst.data());
    EXPECT_EQ(a.params.clipRect, &clip);
    EXPECT_EQ(a.params.flag, 0);
    EXPECT_EQ(a.params.count, 4);

    // (x, y) is where the unturned top-left corner would be, so the centre of the 32 x 16 quad is
    // (116, 58). Angle 128 is a quarter turn clockwise on screen and takes the offset (-16, -8) to
    // (8, -16), which puts the top-left corner at (124, 42).
    ExpectQuad(Rotate(100, 50, 128, 0x10000, 4).dst, {{{124, 42}, {124, 74}, {108, 74}, {108, 42}}});
    ExpectQuad(Rotate(100, 50, 64, 0x10000, 4).dst, {{{110, 41}, {133, 64}, {122, 75}, {99, 52}}});
    // The pivot is scaled with the picture: (8, 4) at scales 2 and 1 lies at (116, 54). The
    // top-left offset (-16, -4) turns to (4, -16), giving (120, 38).
    ExpectQuad(RotateAt(100, 50, 128, 0x20000, 0x10000, 8, 4).dst, {{{120, 38}, {120, 102}, {104, 102}, {104, 38}}});
}

TEST(RotateMorph, EdgeCasesOfTheTurn)
{
    const Rect r10{0, 0, 10, 10};
    // A quarter turn counter-clockwise puts the top-right corner above the pivot.
    EXPECT_EQ(Rotate(0, 0, -128, 0x10000, 0, &r10).dst[1].y, -10);
    EXPECT_EQ(Rotate(0, 0, -128, 0x10000, 0, &r10).dst[1].x, 0);

    const Rect r31{0, 0, 31, 31};
    // An odd size about its centre: half of 31 is not whole, yet without a turn it has to cancel
    // out and leave the corner exactly on (10, 20).
    ExpectQuad(Rotate(10, 20, 0, 0x10000, 4, &r31).dst, {{{10, 20}, {41, 20}, {41, 51}, {10, 51}}});

    const Rect r4{0, 0, 4, 4};
    // A half turn about the centre (12, 22) puts the top-left corner at (14, 24), where the
    // bottom-right one was.
    ExpectQuad(Rotate(10, 20, 256, 0x10000, 4, &r4).dst, {{{14, 24}, {10, 24}, {10, 20}, {14, 20}}});

    const Rect r33{0, 0, 33, 16};
    // The scaled width 33 x 1.5 = 49.5 is cut to 49 rather than rounded to 50.
    EXPECT_EQ(Rotate(0, 0, 0, 0x18000, 0, &r33).dst[2].x, 49);
    EXPECT_EQ(Rotate(0, 0, 0, 0x18000, 0, &r33).dst[2].y, 24);

    // A negative scale mirrors the quad through (x, y).
    ExpectQuad(Rotate(100, 50, 0, -0x10000, 0).dst, {{{100, 50}, {68, 50}, {68, 34}, {100, 34}}});

    // A source rectangle off the origin is used as it comes: its own width and height.
    const Rect off{2, 5, 6, 8};
    const Built offset = Rotate(10, 20, 0, 0x10000, 0, &off);
    ExpectQuad(offset.src, {{{2, 5}, {5, 5}, {5, 7}, {2, 7}}});
    ExpectQuad(offset.dst, {{{10, 20}, {14, 20}, {14, 23}, {10, 23}}});

    // The smallest scale floors a negative size to -1, not 0: an inverted rectangle (w = h = -2)
    // still builds, mirrored through (x, y).
    const Rect inverted{5, 5, 3, 3};
    const Built tiny = Rotate(10, 20, 0, 1, 0, &inverted);
    EXPECT_EQ(tiny.result, 0);
    EXPECT_EQ(tiny.params.count, 4);
    ExpectQuad(tiny.src, {{{5, 5}, {2, 5}, {2, 2}, {5, 2}}});
    ExpectQuad(tiny.dst, {{{10, 20}, {9, 20}, {9, 19}, {10, 19}}});

    // Whole source when no rectangle is given.
    Built whole = Rotate(0, 0, 0, 0x10000, 0, nullptr);
    EXPECT_EQ(whole.whole, (Rect{0, 0, 64, 48}));
    ExpectQuad(whole.src, {{{0, 0}, {63, 0}, {63, 47}, {0, 47}}});
}

// Rounding just below a half. Angle 43: c = CosTable[43] = 56621, s = CosTable[427] = 32999.
// A 24 x 19 rectangle turned about its top-left corner (100, 50):
//   top-right    (24, 0):  X = 24c = 1358904 (20.74) -> 21, Y = 24s = 791976 (12.08) -> 12
//   bottom-right (24, 19): X = 24c - 19s = 731923 (11.17) -> 11,
//                          Y = 24s + 19c = 1867775 = 28 * 65536 + 0x7FFF (28.49998) -> 28
//   bottom-left  (0, 19):  X = -19s = -626981 (-9.57) -> -10, Y = 19c = 1075799 (16.42) -> 16
TEST(RotateMorph, RoundsAFractionJustBelowAHalfDown)
{
    const Rect r{0, 0, 24, 19};
    ExpectQuad(Rotate(100, 50, 43, 0x10000, 0, &r).dst, {{{100, 50}, {121, 62}, {111, 78}, {90, 66}}});
}

TEST(RotateMorph, EveryAngleKeepsThePivotAndWrapsAtAFullTurn)
{
    for (int angle = -600; angle < 600; angle += 7) {
        for (int base = 0; base <= 3; ++base) {
            const Built b = Rotate(200, 150, angle, 0x14000, base);
            ASSERT_EQ(b.result, 0);
            // Corner order is TL, TR, BR, BL; base points 0-3 are TL, TR, BL, BR.
            const int corner[4] = {0, 1, 3, 2};
            // The corner used as pivot must stay where it is in the unturned quad. Base 2 is the
            // bottom-left point, which is index 3 in corner order.
            const Built straight = Rotate(200, 150, 0, 0x14000, base);
            EXPECT_EQ(b.dst[corner[base]], straight.dst[corner[base]]) << angle << " " << base;
            ExpectQuad(Rotate(200, 150, angle + 512, 0x14000, base).dst, b.dst);
        }
        // A half turn about the centre of an even-sized quad swaps opposite corners.
        const Rect r8{0, 0, 8, 6};
        const Built b = Rotate(40, 30, angle, 0x10000, 4, &r8);
        const Built h = Rotate(40, 30, angle + 256, 0x10000, 4, &r8);
        // Corners are rounded to whole pixels one by one, so opposite corners of the two quads may
        // differ by a pixel and exact equality would be too strict.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(h.dst[i].x, b.dst[(i + 2) % 4].x, 1) << angle;
            EXPECT_NEAR(h.dst[i].y, b.dst[(i + 2) % 4].y, 1) << angle;
        }
    }
}

TEST(RotateMorph, AtWithACornerPivotMatchesPivotTopLeft)
{
    for (int angle = 0; angle < 512; angle += 37) {
        const Built a = Rotate(30, 40, angle, 0x18000, 0);
        const Built b = RotateAt(30, 40, angle, 0x18000, 0x18000, 0, 0);
        ExpectQuad(b.dst, a.dst);
        ExpectQuad(b.src, a.src);
    }
}

TEST(RotateMorph, NothingToDrawClearsTheRecord)
{
    const Rect r1{0, 0, 1, 5};
    Built zeroScale, zeroWidth, zeroAtX, zeroAtY, far;
    // Each starts from a filled record, which must not survive.
    for (Built* b : {&zeroScale, &zeroWidth, &zeroAtX, &zeroAtY, &far}) b->params = Garbage();
    static const CSurfaceInfo plane = Source(64, 48);
    // Base point 9 is out of range, yet the result is nothing to draw and no exception, because
    // the size is tested before the pivot.
    zeroScale.result = BuildRotateMorph(&zeroScale.params, &plane, 0, 0, 0, 0, 9, &kRect32x16, nullptr,
                                        &zeroScale.whole, zeroScale.src.data(), zeroScale.dst.data());
    // A width of 1 at scale 0.5 is cut to 0, which is enough to refuse the quad although its
    // height is 2.
    zeroWidth.result = BuildRotateMorph(&zeroWidth.params, &plane, 0, 0, 0, 0x8000, 0, &r1, nullptr,
                                        &zeroWidth.whole, zeroWidth.src.data(), zeroWidth.dst.data());
    zeroAtX.result = BuildRotateMorphAt(&zeroAtX.params, &plane, 0, 0, 0, 0, 0x10000, 0, 0, &kRect32x16, nullptr,
                                        &zeroAtX.whole, zeroAtX.src.data(), zeroAtX.dst.data());
    // Here only the vertical size vanishes: 16 x 1/256 is below 1.
    zeroAtY.result = BuildRotateMorphAt(&zeroAtY.params, &plane, 0, 0, 0, 0x10000, 0x100, 0, 0, &kRect32x16,
                                        nullptr, &zeroAtY.whole, zeroAtY.src.data(), zeroAtY.dst.data());
    // The left edge at 8170 still fits the fixed-point range, but the right one, 8170 + 32 = 8202,
    // is past 8191.
    far.result = BuildRotateMorph(&far.params, &plane, 8170, 0, 0, 0x10000, 0, &kRect32x16, nullptr, &far.whole,
                                  far.src.data(), far.dst.data());
    for (const Built* b : {&zeroScale, &zeroWidth, &zeroAtX, &zeroAtY, &far}) {
        EXPECT_EQ(b->result, kMorphNothingToDraw);
        ExpectCleared(b->params);
    }

    MorphParams p = Garbage();
    Point s[4], d[4];
    Rect whole;
    EXPECT_EQ(BuildRotateMorph(&p, nullptr, 0, 0, 0, 0x10000, 0, &kRect32x16, nullptr, &whole, s, d), -1);
    ExpectCleared(p);
    p = Garbage();
    EXPECT_EQ(BuildRotateMorphAt(&p, nullptr, 0, 0, 0, 0x10000, 0x10000, 0, 0, &kRect32x16, nullptr, &whole, s, d),
              -1);
    ExpectCleared(p);
    p = Garbage();
    // With no rectangle the builder needs the storage for the whole-source rectangle, so leaving
    // out both is an error, -1, and not merely nothing to draw.
    EXPECT_EQ(BuildRotateMorph(&p, &plane, 0, 0, 0, 0x10000, 0, nullptr, nullptr, nullptr, s, d), -1);
    ExpectCleared(p);
    // Either point storage missing on its own.
    p = Garbage();
    EXPECT_EQ(BuildRotateMorph(&p, &plane, 0, 0, 0, 0x10000, 0, &kRect32x16, nullptr, &whole, nullptr, d), -1);
    ExpectCleared(p);
    p = Garbage();
    EXPECT_EQ(BuildRotateMorphAt(&p, &plane, 0, 0, 0, 0x10000, 0x10000, 0, 0, &kRect32x16, nullptr, &whole, s, nullptr),
              -1);
    ExpectCleared(p);

    // Huge scales and far pivots must not overflow on the way to the refusal.
    p = Garbage();
    EXPECT_EQ(BuildRotateMorphAt(&p, &plane, INT32_MAX, INT32_MIN, 77, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN,
                                 &kRect32x16, nullptr, &whole, s, d),
              kMorphNothingToDraw);
    ExpectCleared(p);
    // The width of this rectangle, 2^32 - 1, does not itself fit in 32 bits, so even the
    // subtraction has to be done in a wider type.
    const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(BuildRotateMorph(&p, &plane, 0, 0, 100, INT32_MAX, 4, &huge, nullptr, &whole, s, d),
              kMorphNothingToDraw);

    // A far pivot with no turn leaves the quad in range.
    const Built straight = RotateAt(10, 10, 0, 0x10000, 0x10000, 1 << 30, -(1 << 30));
    // Without a turn the pivot is added and taken away again, so its size of 2^30 has no effect on
    // the result: the left edge is still 10 and the right one 10 + 32 = 42.
    EXPECT_EQ(straight.result, 0);
    ExpectQuad(straight.dst, {{{10, 10}, {42, 10}, {42, 26}, {10, 26}}});
}

TEST(RotateMorph, BadPivotThrowsAfterTheZeroTests)
{
    // Valid base points are 0 to 4; these lie just above, just below and far outside that range.
    for (int base : {5, -1, 1000}) {
        MorphParams p = Garbage();
        Point s[4], d[4];
        Rect whole;
        static const CSurfaceInfo plane = Source(64, 48);
        try {
            BuildRotateMorph(&p, &plane, 0, 0, 0, 0x10000, base, &kRect32x16, nullptr, &whole, s, d);
            FAIL() << "no exception for base point " << base;
        } catch (const OTL::CRuntimeException& e) {
            EXPECT_EQ(e.getMessage(), SJIS("回転中心の指定が範囲外"));
        }
        // The record is cleared even when the call ends in an exception, so a caller that catches
        // it does not hold stale pointers.
        ExpectCleared(p);
        // A zero size is tested first.
        EXPECT_EQ(BuildRotateMorph(&p, &plane, 0, 0, 0, 0, base, &kRect32x16, nullptr, &whole, s, d),
                  kMorphNothingToDraw);
    }
}

} // namespace
} // namespace orvascoEngine
