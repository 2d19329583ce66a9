#include "engine/draw/morph/morph_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"

namespace orvascoEngine {
namespace {

using Events = std::vector<std::string>;

class RecordingHook : public ISurfaceLockHook {
public:
    RecordingHook(Events* log, std::string name, int answer) : m_log(log), m_name(std::move(name)), m_answer(answer) {}
    int OnLock() override
    {
        m_log->push_back(m_name + " lock");
        return m_answer;
    }
    int OnUnlock() override
    {
        m_log->push_back(m_name + " unlock");
        return m_answer;
    }

private:
    Events* m_log;
    std::string m_name;
    int m_answer;
};

struct Surface {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8 * 8 * 4, 0x5A);
    CSurfaceInfo info;
    Surface(int type, Events* log, const char* name, int answer = 0)
    {
        const Size size{8, 8};
        info.Init(bytes.data(), 8 * 4, &size, SurfaceType(type));
        info.SetLockHook(make_ref<RecordingHook>(log, name, answer));
    }
};

// The pairs of the morph blits, written out from the pair table.
bool Served(int s, int d)
{
    const std::set<int> layouts = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};
    if (s == d) return layouts.count(s) != 0;
    const std::set<std::pair<int, int>> crossPairs = {
        {ARGB4565, RGB565}, {ARGB4555, RGB555}, {RGB565, ARGB4565}, {RGB555, ARGB4555},
        {ARGB8888, RGB888}, {ABGR8888, BGR888}, {ARGB8888, XRGB8888}, {ABGR8888, XBGR8888},
        {RGB888, ARGB8888}, {BGR888, ARGB8888}, {XRGB8888, ARGB8888}, {XBGR8888, ARGB8888},
        {RGB888, ABGR8888}, {BGR888, ABGR8888}, {XRGB8888, ABGR8888}, {XBGR8888, ABGR8888},
    };
    return crossPairs.count({s, d}) != 0;
}

const Events kLockedAndReleased = {"dst lock", "src lock", "src unlock", "dst unlock"};

TEST(MorphBlit, ResultMatrixOverKindsAndLayouts)
{
    EnsureBlendTables();
    // A source value one below the layouts has no instance: read as a slot, it would be the
    // last layout's under the kind before (ABGR8888's copy, for the key copy).
    for (int kind : {int(BlitKeyCopy), int(BlitAlpha), int(BlitBlend)})
        for (int d = 0; d < kSurfaceTypeCount; ++d)
            EXPECT_FALSE(HasMorphInstance(kind, -1, d)) << "kind " << kind << " source -1 destination " << d;
    std::vector<int> kinds;
    for (int k = -1; k <= 20; ++k) kinds.push_back(k);
    kinds.push_back(200);
    const Point quad[4] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    const MorphParams params{quad, quad, nullptr, 0, 4};
    const int ratio = 0x80;
    for (int kind : kinds) {
        const bool kindServed = kind == BlitCopy || kind == BlitKeyCopy || kind == BlitAlpha || kind == BlitBlend;
        // One value past each end of the layouts too: no instance, whatever the kind.
        for (int s = -1; s <= kSurfaceTypeCount; ++s) {
            for (int d = -1; d <= kSurfaceTypeCount; ++d) {
                Events log;
                Surface src(s, &log, "src"), dst(d, &log, "dst");
                const int result = GeneralMorphDispatch(dst.info, kind, src.info, &params, &ratio);
                const int expected = !kindServed ? 1 : (Served(s, d) || s == d) ? 0 : 2;
                ASSERT_EQ(result, expected) << "kind " << kind << " source " << s << " destination " << d;
                EXPECT_EQ(log, kindServed ? kLockedAndReleased : Events{}) << kind << " " << s << " " << d;
                EXPECT_FALSE(src.info.locked);
                EXPECT_FALSE(dst.info.locked);
                // Only a pair with an instance touches the destination.
                const bool untouched = std::all_of(dst.bytes.begin(), dst.bytes.end(), [](auto b) { return b == 0x5A; });
                if (!kindServed || !Served(s, d)) {
                    EXPECT_TRUE(untouched) << kind << " " << s << " " << d;
                }
            }
        }
    }
    EXPECT_TRUE(MorphPairSupported(RGB555, RGB555));
    EXPECT_FALSE(MorphPairSupported(RGB565, RGB888));
    EXPECT_FALSE(MorphPairSupported(-5, 99));
}

TEST(MorphBlit, NullParamsAndMissingRatio)
{
    Events log;
    Surface src(RGB565, &log, "src"), dst(RGB565, &log, "dst");
    EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitCopy, src.info, nullptr, nullptr), 0);
    EXPECT_EQ(log, kLockedAndReleased);
    log.clear();
    EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitBlend, src.info, nullptr, nullptr), 1);
    EXPECT_TRUE(log.empty());
}

TEST(MorphBlit, RefusedLocksAreReleasedInOrder)
{
    {
        Events log;
        Surface src(RGB565, &log, "src"), dst(RGB565, &log, "dst", 1);
        EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitCopy, src.info, nullptr, nullptr), 1);
        EXPECT_EQ(log, (Events{"dst lock", "dst unlock"}));
        EXPECT_FALSE(dst.info.locked);
    }
    {
        Events log;
        Surface src(RGB565, &log, "src", 1), dst(RGB565, &log, "dst");
        EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitAlpha, src.info, nullptr, nullptr), 1);
        EXPECT_EQ(log, kLockedAndReleased);
        // A second blit answers the same instead of raising the double-lock exception.
        log.clear();
        EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitAlpha, src.info, nullptr, nullptr), 1);
        EXPECT_EQ(log, kLockedAndReleased);
    }
    {
        Events log;
        Surface src(RGB565, &log, "src"), dst(RGB565, &log, "dst");
        CSurfaceInfo empty;
        EXPECT_EQ(GeneralMorphDispatch(empty, BlitCopy, src.info, nullptr, nullptr), 1);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(GeneralMorphDispatch(dst.info, BlitCopy, empty, nullptr, nullptr), 1);
        EXPECT_EQ(log, (Events{"dst lock", "dst unlock"}));
    }
}

TEST(MorphBlit, SelfBlitThrowsAndLeavesTheSurfaceUnlocked)
{
    Events log;
    Surface plane(XRGB8888, &log, "plane");
    const Point quad[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const MorphParams params{quad, quad, nullptr, 0, 4};
    try {
        GeneralMorphDispatch(plane.info, BlitCopy, plane.info, &params, nullptr);
        FAIL() << "a self blit must throw";
    } catch (const OTL::CRuntimeException& e) {
        EXPECT_EQ(e.getMessage(), SJIS("２重Lock(CSurfaceInfo::Lock)"));
    }
    EXPECT_FALSE(plane.info.locked);
    EXPECT_EQ(log, (Events{"plane lock", "plane unlock"}));
}

TEST(MorphBlit, KeyPixelsAreLaidOutLikeTheSource)
{
    struct Case {
        int src, dst;
        std::uint32_t colorKey, key, compared;
    };
    const Case cases[] = {
        {XRGB8888, XRGB8888, 0x00FF00FF, 0x00FF00FF, 0xFFFFFFFF},
        {XBGR8888, XBGR8888, 0x00FF00FF, 0x00FF00FF, 0xFFFFFFFF},
        {XBGR8888, XBGR8888, 0x00123456, 0x00563412, 0xFFFFFFFF},
        {RGB565, RGB565, 0x00FF00FF, 0xF81F, 0xFFFF},
        {RGB565, ARGB4565, 0x00FC03F9, 0xF81F, 0xFFFF},
        {ARGB4565, RGB565, 0x00FF00FF, 0xF81F, 0xFFFF},
        {RGB555, RGB555, 0x00FF00FF, 0x7C1F, 0xFFFF},
        {ARGB4555, ARGB4555, 0x00FF00FF, 0x7C1F, 0xFFFF},
        {RGB888, RGB888, 0x00123456, 0x123456, 0xFFFFFF},
        {BGR888, BGR888, 0x00FF0000, 0x0000FF, 0xFFFFFF},
        {ARGB8888, ARGB8888, 0x00112233, 0xFF112233, 0xFFFFFFFF},
        {ABGR8888, ABGR8888, 0x00112233, 0xFF332211, 0xFFFFFFFF},
        {ARGB8888, RGB888, 0xAB112233, 0xAB112233, 0xFFFFFFFF},
        {RGB888, ABGR8888, 0x00FF0000, 0x00FF0000, 0xFFFFFFFF},
        {XBGR8888, ARGB8888, 0x00123456, 0x00563412, 0xFFFFFFFF},
        {Palette8, Palette8, 0x00123456, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeKeyPixel(c.src, c.dst, c.colorKey) & c.compared, c.key) << c.src << " -> " << c.dst;
}

TEST(MorphBlit, KeyCopyShowsTheDestinationThroughKeyPixels)
{
    Events log;
    Surface src(RGB555, &log, "src"), dst(RGB555, &log, "dst");
    // Texels: the key, the key with bit 15 set, another colour.
    const std::uint16_t texels[3] = {0x7C1F, 0xFC1F, 0x1234};
    for (int i = 0; i < 3; ++i) {
        src.bytes[std::size_t(i) * 2] = std::uint8_t(texels[i]);
        src.bytes[std::size_t(i) * 2 + 1] = std::uint8_t(texels[i] >> 8);
    }
    src.info.pitch = 3 * 2;
    src.info.width = 3;
    src.info.height = 1;
    src.info.colorKey = 0x00FF00FF;
    const Point dstQuad[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const Point srcQuad[4] = {{0, 0}, {2, 0}, {2, 0}, {0, 0}};
    const Rect firstRow{0, 0, 8, 1};
    const MorphParams params{srcQuad, dstQuad, &firstRow, 0, 4};
    ASSERT_EQ(GeneralMorphDispatch(dst.info, BlitKeyCopy, src.info, &params, nullptr), 0);
    EXPECT_EQ(dst.bytes[0], 0x5A);
    EXPECT_EQ(dst.bytes[1], 0x5A);
    EXPECT_EQ(dst.bytes[2], 0x1F);
    EXPECT_EQ(dst.bytes[3], 0xFC);
    EXPECT_EQ(dst.bytes[4], 0x34);
    EXPECT_EQ(dst.bytes[5], 0x12);
    EXPECT_EQ(dst.bytes[6], 0x5A);
}

// Copies an 8 x 8 XRGB8888 plane whose bytes all differ onto one of 0x5A bytes, source points
// equal to destination points: the pixels `inside` names show their own texel, the others keep
// 0x5A.
void ExpectIdentityCopyWhere(const MorphParams& params, bool (*inside)(int x, int y))
{
    Events log;
    Surface src(XRGB8888, &log, "src"), dst(XRGB8888, &log, "dst");
    for (std::size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = std::uint8_t(i * 7 + 3);
    ASSERT_EQ(GeneralMorphDispatch(dst.info, BlitCopy, src.info, &params, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 4; ++k) {
                const std::size_t at = std::size_t(y * 8 + x) * 4 + std::size_t(k);
                ASSERT_EQ(dst.bytes[at], inside(x, y) ? src.bytes[at] : 0x5A) << x << "," << y;
            }
}

TEST(MorphBlit, IdentityQuadEqualsARectangleCopy)
{
    const Point quad[4] = {{2, 1}, {6, 1}, {6, 5}, {2, 5}};
    ExpectIdentityCopyWhere(MorphParams{quad, quad, nullptr, 0, 4},
                            [](int x, int y) { return x >= 2 && x <= 6 && y >= 1 && y <= 5; });
}

// Only the first `count` points belong to the polygon: a triangle drawn from arrays whose
// fourth point would close the square draws the triangle. Identity texels; its top vertex
// (0, 0), its right chain from (3, 0) down to (3, 3), its left chain down the diagonal, so row
// y covers columns y to 3 (ten pixels of the 4 x 4 square).
TEST(MorphBlit, OnlyTheCountedPointsAreDrawn)
{
    const Point quad[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    ExpectIdentityCopyWhere(MorphParams{quad, quad, nullptr, 0, 3}, [](int x, int y) { return x <= 3 && y <= x; });
}

// Points far outside the fixed-point range are refused before any arithmetic on them: the
// rectangle shortcut once subtracted such points first (a signed overflow the fuzzer found).
TEST(MorphBlit, PointsPastTheFixedPointRangeDrawNothing)
{
    Events log;
    Surface src(XRGB8888, &log, "src"), dst(XRGB8888, &log, "dst");
    const Point far[4] = {{1162167296, 0}, {1162167296, 0}, {1162167296, 0}, {1162167296, 0}};
    const Point away[4] = {{-1566399838, 0}, {-1566399838, 0}, {-1566399838, 0}, {-1566399838, 0}};
    const MorphParams params{away, far, nullptr, 0, 4};
    ASSERT_EQ(GeneralMorphDispatch(dst.info, BlitCopy, src.info, &params, nullptr), 0);
    EXPECT_TRUE(std::all_of(dst.bytes.begin(), dst.bytes.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

} // namespace
} // namespace orvascoEngine

namespace orvascoEngine {
namespace {

// Both tables come from one list of rows: the morph kinds serve the same 26 pairs; the
// rectangle key copy and blend serve exactly those, its alpha only the sources with alpha, and
// its copy more, save two pairs the rectangle copy refuses (a 24/32-bit display layout of the
// other channel order onto ABGR8888).
TEST(MorphBlit, RectangleAndMorphTablesAgreeOnTheSupportedPairs)
{
    int shared = 0;
    for (int s = 0; s < kSurfaceTypeCount; ++s)
        for (int d = 0; d < kSurfaceTypeCount; ++d) {
            const bool morph = HasMorphInstance(BlitCopy, s, d);
            shared += morph;
            for (int kind : {int(BlitKeyCopy), int(BlitAlpha), int(BlitBlend)})
                EXPECT_EQ(HasMorphInstance(kind, s, d), morph) << kind << " " << s << " -> " << d;
            EXPECT_EQ(FindBlitInstance(BlitKeyCopy, s, d) != nullptr, morph) << s << " -> " << d;
            EXPECT_EQ(FindBlitInstance(BlitBlend, s, d) != nullptr, morph) << s << " -> " << d;
            const bool rectCopyRefuses = (s == RGB888 || s == XRGB8888) && d == ABGR8888;
            if (morph) {
                EXPECT_EQ(FindBlitInstance(BlitCopy, s, d) != nullptr, !rectCopyRefuses) << s << " -> " << d;
            }
            if (FindBlitInstance(BlitAlpha, s, d) != nullptr) {
                EXPECT_TRUE(morph) << s << " -> " << d;
            }
            EXPECT_FALSE(HasMorphInstance(BlitKeyBlend, s, d));
        }
    EXPECT_EQ(shared, 26);
}

// An identity-mapped quad draws what the rectangle blit draws, for every kind and pair both
// serve (the rectangle's portable rows: the per-256 blend row is the rectangle's alone). An
// alpha layout onto itself is where the two alpha kinds are defined apart: the rectangle
// composes the source over the destination's alpha, the morph weights by the source's alone.
TEST(MorphBlit, IdentityQuadEqualsTheRectangleBlits)
{
    EnsureBlendTables();
    const bool before = ForcePortableBlitRows(true);
    const int layouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};
    int compared = 0;
    for (int kind : {int(BlitCopy), int(BlitKeyCopy), int(BlitAlpha), int(BlitBlend)}) {
        for (int s : layouts) {
            for (int d : layouts) {
                if (!HasMorphInstance(kind, s, d) || FindBlitInstance(kind, s, d) == nullptr) continue;
                Events log;
                Surface src(s, &log, "src"), morphed(d, &log, "morph"), rect(d, &log, "rect");
                for (std::size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = std::uint8_t(i * 29 + 5);
                for (std::size_t i = 0; i < morphed.bytes.size(); ++i)
                    morphed.bytes[i] = rect.bytes[i] = std::uint8_t(i * 13 + 1);
                // Some texels of the key colour (0x00FF00FF) in every layout.
                src.info.colorKey = 0x00FF00FF;
                const std::uint32_t key = MakeKeyPixel(s, d, src.info.colorKey);
                const int cell = GetSurfaceCellBytes(SurfaceType(s));
                for (int i = 0; i < 64; i += 3)
                    for (int k = 0; k < cell; ++k) src.bytes[std::size_t(i * cell + k)] = std::uint8_t(key >> (8 * k));
                src.info.pitch = 8 * cell;
                morphed.info.pitch = rect.info.pitch = 8 * GetSurfaceCellBytes(SurfaceType(d));

                const std::int32_t ratio = 100;
                const Point quad[4] = {{1, 2}, {6, 2}, {6, 6}, {1, 6}};
                const MorphParams params{quad, quad, nullptr, 0, 4};
                ASSERT_EQ(GeneralMorphDispatch(morphed.info, kind, src.info, &params, &ratio), 0);
                const Point at{1, 2};
                const Rect part{1, 2, 7, 7};
                BlitParams bp;
                bp.dstPoint = &at;
                bp.srcRect = &part;
                ASSERT_EQ(rect.info.GeneralBlitDispatch(kind, src.info, &bp, &ratio), 0);
                const bool apart = kind == BlitAlpha && s == d;
                if (apart) {
                    EXPECT_NE(morphed.bytes, rect.bytes) << "alpha " << s << " onto itself";
                } else {
                    EXPECT_EQ(morphed.bytes, rect.bytes) << "kind " << kind << " " << s << " -> " << d;
                }
                ++compared;
            }
        }
    }
    ForcePortableBlitRows(before);
    EXPECT_EQ(compared, 24 + 26 + 10 + 26);
}

} // namespace
} // namespace orvascoEngine

namespace orvascoEngine {
namespace {

// Unturned, unscaled sprites take the rectangle blit of their kind: every kind and pair, at
// seeded placements partly outside the destination, under clip rectangles of every shape
// (empty, inverted, negative, huge) and with the vertices in any order, draw the bytes the
// polygon scan draws; so do the near misses that must stay with the scan (a mirrored or
// stretched quad, a source point outside the source, a translated rectangle reaching one
// texel past the source, the widening flag).
TEST(MorphBlit, UnturnedSpritesDrawWhatTheScanDraws)
{
    EnsureBlendTables();
    std::mt19937 rng(27);
    const int layouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};
    constexpr int kSrcW = 13, kSrcH = 11, kDstW = 24, kDstH = 20;
    int compared = 0, shortcut = 0;
    for (int kind : {int(BlitCopy), int(BlitKeyCopy), int(BlitAlpha), int(BlitBlend)}) {
        for (int s : layouts) {
            for (int d : layouts) {
                if (!HasMorphInstance(kind, s, d)) continue;
                const int sc = GetSurfaceCellBytes(SurfaceType(s)), dc = GetSurfaceCellBytes(SurfaceType(d));
                std::vector<std::uint8_t> srcBytes(std::size_t(kSrcW * kSrcH * sc));
                for (auto& b : srcBytes) b = std::uint8_t(rng() % 3 == 0 ? 0 : rng());
                CSurfaceInfo src;
                const Size srcSize{kSrcW, kSrcH};
                src.Init(srcBytes.data(), kSrcW * sc, &srcSize, SurfaceType(s));
                // Key texels in runs, as a sprite's background.
                src.colorKey = 0x00FF00FF;
                const std::uint32_t key = MakeKeyPixel(s, d, src.colorKey);
                for (int i = 0; i < kSrcW * kSrcH; ++i)
                    if ((i / 5) % 3 == 0)
                        for (int k = 0; k < sc; ++k) srcBytes[std::size_t(i * sc + k)] = std::uint8_t(key >> (8 * k));
                std::vector<std::uint8_t> background(std::size_t(kDstW * kDstH * dc));
                for (auto& b : background) b = std::uint8_t(rng());

                for (int trial = 0; trial < 13; ++trial) {
                    const int l = int(rng() % (kSrcW - 1)), t = int(rng() % (kSrcH - 1));
                    const int r = l + 1 + int(rng() % (kSrcW - 1 - l)), b = t + 1 + int(rng() % (kSrcH - 1 - t));
                    const int dx = int(rng() % 34) - 10, dy = int(rng() % 30) - 9;
                    Point sp[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
                    const int turn = int(rng() % 4);
                    std::rotate(sp, sp + turn, sp + 4);
                    if (rng() % 2) std::reverse(sp, sp + 4);
                    Point dp[4];
                    for (int i = 0; i < 4; ++i) dp[i] = Point{sp[i].x + dx, sp[i].y + dy};
                    std::uint8_t flag = 0;
                    switch (trial) {
                    case 8: dp[1].x += 1; break;                   // stretched
                    case 9: std::swap(dp[0], dp[1]); break;        // mirrored
                    case 10: flag = 1; break;                      // widened steps
                    case 11: sp[1].x = sp[2].x = kSrcW; break;     // a texel outside the source
                    case 12:                                        // a translated rectangle past it
                        for (int i = 0; i < 4; ++i) {
                            if (sp[i].x != r) continue;
                            sp[i].x = kSrcW;
                            dp[i].x = kSrcW + dx;
                        }
                        break;
                    default: break;
                    }
                    const Rect clips[] = {{0, 0, kDstW, kDstH}, {3, 2, 17, 15}, {-5, -5, 100, 100}, {5, 5, 5, 9},
                                          {9, 9, 4, 4},       {20, 1, 22, 30}};
                    const Rect& clip = clips[rng() % std::size(clips)];
                    const MorphParams params{sp, dp, rng() % 3 ? &clip : nullptr, flag, 4};
                    const std::int32_t ratio = int(rng() % 256) + 256 * int(rng() % 4);

                    std::vector<std::uint8_t> viaScan = background, viaRect = background;
                    const Size dstSize{kDstW, kDstH};
                    CSurfaceInfo a, c;
                    a.Init(viaScan.data(), kDstW * dc, &dstSize, SurfaceType(d));
                    c.Init(viaRect.data(), kDstW * dc, &dstSize, SurfaceType(d));
                    const bool before = UseMorphRectangleShortcut(false);
                    const int scanResult = GeneralMorphDispatch(a, kind, src, &params, &ratio);
                    UseMorphRectangleShortcut(true);
                    const int rectResult = GeneralMorphDispatch(c, kind, src, &params, &ratio);
                    UseMorphRectangleShortcut(before);
                    ASSERT_EQ(scanResult, rectResult);
                    ASSERT_EQ(viaScan, viaRect) << "kind " << kind << " " << s << " -> " << d << " trial " << trial;
                    ++compared;
                    shortcut += trial < 8 && viaScan != background;
                }
            }
        }
    }
    EXPECT_EQ(compared, 4 * 26 * 13);
    EXPECT_GT(shortcut, 4 * 26 * 8 / 3);  // many placements drew something
}

} // namespace
} // namespace orvascoEngine
