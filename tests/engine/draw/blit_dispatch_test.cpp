#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/exception.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using drawtest::TestSurface;

class CountingHook : public ISurfaceLockHook {
public:
    explicit CountingHook(int answer) : m_answer(answer) {}
    int OnLock() override
    {
        ++locks;
        return m_answer;
    }
    int OnUnlock() override
    {
        ++unlocks;
        return m_answer;
    }
    int locks = 0;
    int unlocks = 0;

private:
    int m_answer;
};

class BlitDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }
};

// The result each kind owes per pair: row = source layout, column = destination layout (0 to
// 13). 0 drawn (or nothing to draw), 2 refused pair; kinds that name no blit give 1 everywhere.
using ResultGrid = std::array<const char*, kSurfaceTypeCount>;
constexpr ResultGrid kCopyResults = {
    // Sources 0-2 and 9 have no copy: nothing to draw.
    "00000000000000", "00000000000000", "00000000000000", "22200000020222", "22000000022022",
    "22200000022202", "22200000022200", "22200000022202", "22200000022200", "00000000000000",
    "22200000020000", "22200000020000", "22200000020000", "22200000020000",
};
// BlitKeyCopy, the saturating kinds, BlitBlend, BlitKeyBlend: the 26 shared pairs, and equal layouts without instances.
constexpr ResultGrid kSharedResults = {
    "02222222222222", "20222222222222", "22022222222222", "22202222220222", "22220222222022",
    "22222022222200", "22222202222200", "22222220222200", "22222222022200", "22222222202222",
    "22202222220222", "22220222222022", "22222020222202", "22222202022220",
};
constexpr ResultGrid kAlphaResults = {
    "22222222222222", "22222222222222", "22222222222222", "22222222222222", "22222222222222",
    "22222222222222", "22222222222222", "22222222222222", "22222222222222", "22222222222222",
    "22202222220222", "22220222222022", "22222020222202", "22222202022220",
};
// The keyed fades: equal layouts draw (or, without an instance, draw nothing), others are
// refused.
constexpr ResultGrid kSameLayoutResults = {
    "02222222222222", "20222222222222", "22022222222222", "22202222222222", "22220222222222",
    "22222022222222", "22222202222222", "22222220222222", "22222222022222", "22222222202222",
    "22222222220222", "22222222222022", "22222222222202", "22222222222220",
};

int ExpectedResult(int kind, int st, int dt)
{
    const ResultGrid* grid = nullptr;
    switch (kind) {
    case BlitCopy: grid = &kCopyResults; break;
    case BlitKeyCopy: case BlitBlend: case BlitKeyBlend: case BlitAddSat: case BlitSubSat: case BlitKeyAddSat:
    case BlitKeySubSat: case BlitFadeAddSat: case BlitFadeSubSat: case BlitDualFactor: case BlitKeyDualFactor:
        grid = &kSharedResults;
        break;
    case BlitAlpha: grid = &kAlphaResults; break;
    case BlitKeyFadeAddSat: case BlitKeyFadeSubSat: grid = &kSameLayoutResults; break;
    default: return 1;  // -1, 11 to 13, 18
    }
    return (*grid)[st][dt] - '0';
}

TEST_F(BlitDispatch, ResultCodeForEveryKindAndPair)
{
    int extra[2] = {128, 64};
    for (int kind = -1; kind <= 18; ++kind) {
        for (int st = 0; st < kSurfaceTypeCount; ++st) {
            for (int dt = 0; dt < kSurfaceTypeCount; ++dt) {
                TestSurface src(static_cast<SurfaceType>(st), 3, 2);
                TestSurface dst(static_cast<SurfaceType>(dt), 3, 2);
                auto srcHook = make_ref<CountingHook>(0);
                auto dstHook = make_ref<CountingHook>(0);
                src.info.SetLockHook(srcHook);
                dst.info.SetLockHook(dstHook);
                BlitParams p;
                const int result = dst.info.GeneralBlitDispatch(kind, src.info, &p, extra);
                ASSERT_EQ(result, ExpectedResult(kind, st, dt)) << "kind " << kind << " " << st << "->" << dt;
                const int expectLocks = result == 1 ? 0 : 1;
                ASSERT_EQ(srcHook->locks, expectLocks);
                ASSERT_EQ(srcHook->unlocks, expectLocks);
                ASSERT_EQ(dstHook->locks, expectLocks);
                ASSERT_EQ(dstHook->unlocks, expectLocks);
                ASSERT_FALSE(src.info.locked || dst.info.locked);
                if (result != 0 || !FindBlitInstance(kind, st, dt)) {
                    ASSERT_TRUE(dst.CanariesIntact());
                }
            }
        }
    }
}

TEST_F(BlitDispatch, SpotResults)
{
    struct Case {
        int kind;
        SurfaceType src, dst;
        int result;
    } cases[] = {
        {BlitKeyCopy, Palette8, Palette8, 0}, {BlitKeyCopy, Palette8, RGB565, 2},
        {BlitCopy, Palette8, XRGB8888, 0},    {BlitCopy, RGB565, ARGB4555, 2},
        {BlitAlpha, RGB565, RGB565, 2},       {BlitAlpha, ARGB8888, ABGR8888, 2},
        {BlitKeyFadeAddSat, ARGB8888, RGB888, 2}, {BlitCopy, RGB888, ABGR8888, 2},
        {BlitKeyFadeAddSat, RGB888, RGB888, 0}, {BlitAddSat, RGB565, RGB565, 0},
        {BlitDualFactor, RGB565, ARGB4565, 0}, {BlitDualFactor, RGB565, RGB555, 2}, {12, RGB565, RGB565, 1},
    };
    int extra[2] = {0, 0};
    for (const Case& c : cases) {
        TestSurface src(c.src, 2, 2), dst(c.dst, 2, 2);
        BlitParams p;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(c.kind, src.info, &p, extra), c.result) << c.kind << " " << c.src << "->" << c.dst;
    }
}

// The kinds that read a level, ratio or factors answer 1 without one, locking nothing; the
// others do not read the argument.
TEST_F(BlitDispatch, MissingKindArgument)
{
    for (int kind = 0; kind < kBlitKindCount; ++kind) {
        if (!IsBlitKind(kind))
            continue;
        TestSurface src(RGB565, 2, 2), dst(RGB565, 2, 2);
        auto srcHook = make_ref<CountingHook>(0);
        auto dstHook = make_ref<CountingHook>(0);
        src.info.SetLockHook(srcHook);
        dst.info.SetLockHook(dstHook);
        const std::vector<std::uint8_t> before = dst.memory;
        BlitParams p;
        const bool needsArgument = kind >= BlitFadeAddSat && kind != BlitAlpha && kind != BlitKeyCopy;
        const int result = dst.info.GeneralBlitDispatch(kind, src.info, &p, nullptr);
        if (needsArgument) {
            EXPECT_EQ(result, 1) << kind;
        }
        EXPECT_EQ(srcHook->locks, needsArgument ? 0 : 1) << kind;
        EXPECT_EQ(dstHook->locks, needsArgument ? 0 : 1) << kind;
        if (needsArgument) {
            EXPECT_EQ(dst.memory, before) << kind;
        }
    }
}

TEST_F(BlitDispatch, KeyPixelTable)
{
    const std::uint32_t key = 0x00123456;
    EXPECT_EQ(MakeKeyPixel(RGB565, RGB565, 0x00FF00FF), 0xF81Fu);
    EXPECT_EQ(MakeKeyPixel(RGB555, RGB555, 0x00FF00FF), 0x7C1Fu);
    EXPECT_EQ(MakeKeyPixel(XRGB8888, XRGB8888, key), 0x00123456u);
    EXPECT_EQ(MakeKeyPixel(XBGR8888, XBGR8888, key), 0x00563412u);
    EXPECT_EQ(MakeKeyPixel(RGB888, RGB888, key), 0x00123456u);  // bytes 56 34 12 in memory
    EXPECT_EQ(MakeKeyPixel(BGR888, BGR888, key), 0x00563412u);
    EXPECT_EQ(MakeKeyPixel(ARGB8888, RGB888, key), 0x00123456u);
    EXPECT_EQ(MakeKeyPixel(ARGB8888, XRGB8888, 0x80123456u), 0x80123456u);
    EXPECT_EQ(MakeKeyPixel(ARGB8888, ARGB8888, key), 0xFF123456u);
    EXPECT_EQ(MakeKeyPixel(ABGR8888, ABGR8888, key), 0xFF563412u);
    EXPECT_EQ(MakeKeyPixel(ABGR8888, XBGR8888, 0x40123456u), 0x40563412u);
    EXPECT_EQ(MakeKeyPixel(ARGB4565, ARGB4565, 0xF0FFFFFFu), 0x0FFFFFu);  // alpha is never forced
    EXPECT_EQ(MakeKeyPixel(ARGB4555, RGB555, 0x00FFFFFFu), 0x7FFFu);
    EXPECT_EQ(MakeKeyPixel(Palette8, Palette8, key), 0u);
}

// A keyed blit compares with the key built from the source's key and layout as they are at
// that blit: a key or a layout that changes between two blits of one record is never compared
// with the key of the blit before.
TEST_F(BlitDispatch, KeyFollowsTheSourcesKeyAndLayoutAtEachBlit)
{
    static constexpr std::uint32_t kUnder = 0x00ABCDEFu;
    auto keyCopy = [](TestSurface& dst, TestSurface& src) {
        std::memcpy(dst.At(0, 0), &kUnder, 4);
        BlitParams p;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitKeyCopy, src.info, &p, nullptr), 0);
        std::uint32_t v;
        std::memcpy(&v, dst.At(0, 0), 4);
        return v & 0x00FFFFFFu;
    };
    TestSurface src(XRGB8888, 1, 1);
    const std::uint32_t cell = 0x00123456u;  // bytes 56 34 12 00
    std::memcpy(src.At(0, 0), &cell, 4);

    // The key changes between two blits of the same pair.
    TestSurface xrgb(XRGB8888, 1, 1);
    for (int round = 0; round < 2; ++round) {
        src.info.colorKey = 0x00123456u;
        EXPECT_EQ(keyCopy(xrgb, src), kUnder) << round;
        src.info.colorKey = 0x00654321u;
        EXPECT_EQ(keyCopy(xrgb, src), 0x123456u) << round;
    }

    // The source's layout changes, key and destination the same: read as XRGB8888 the cell is
    // the key (blue 56, green 34, red 12); read as ABGR8888 it is red 56, green 34, blue 12,
    // which is not.
    TestSurface abgr(ABGR8888, 1, 1);
    src.info.colorKey = 0x00123456u;
    const Size one{1, 1};
    for (int round = 0; round < 2; ++round) {
        src.info.Init(src.info.pixels, src.info.pitch, &one, XRGB8888);
        EXPECT_EQ(keyCopy(abgr, src), kUnder) << round;
        src.info.Init(src.info.pixels, src.info.pitch, &one, ABGR8888);
        EXPECT_EQ(keyCopy(abgr, src), 0x123456u) << round;
    }
}

// A source placed with its edges on the destination's edges, one cell over them, or larger
// than the destination: each cell lands where the placement puts it and nothing is written
// outside. Row 0 of the destination is 4 cells; the source's cells are 1, 2, ... left to right.
TEST_F(BlitDispatch, PlacementsOnAndOverTheEdges)
{
    struct Case {
        int srcW, srcH, x, y;
        std::array<std::uint32_t, 8> want;  // the 4 x 2 destination, row by row; 0 untouched
    };
    const Case cases[] = {
        {2, 1, 2, 1, {0, 0, 0, 0, 0, 0, 1, 2}},  // right and bottom edges exactly on the destination's
        {2, 1, 3, 1, {0, 0, 0, 0, 0, 0, 0, 1}},  // one cell over the right edge
        {2, 2, 0, 1, {0, 0, 0, 0, 1, 2, 0, 0}},  // one row over the bottom edge
        {2, 1, -1, 0, {2, 0, 0, 0, 0, 0, 0, 0}}, // one cell over the left edge
        {2, 2, 1, -1, {0, 3, 4, 0, 0, 0, 0, 0}}, // one row over the top edge
        {5, 1, 0, 0, {1, 2, 3, 4, 0, 0, 0, 0}},  // wider than the destination
        {1, 3, 3, 0, {0, 0, 0, 1, 0, 0, 0, 2}},  // taller than the destination
        {1, 1, 4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // just past the right edge
        {1, 1, 0, 2, {0, 0, 0, 0, 0, 0, 0, 0}},  // just past the bottom edge
        {0, 1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // an empty source
    };
    for (const int kind : {BlitCopy, BlitKeyCopy}) {
        for (const Case& c : cases) {
            TestSurface src(XRGB8888, c.srcW, c.srcH), dst(XRGB8888, 4, 2);
            src.info.colorKey = 0x00FFFFFFu;
            for (int y = 0; y < c.srcH; ++y)
                for (int x = 0; x < c.srcW; ++x) {
                    const std::uint32_t v = static_cast<std::uint32_t>(y * c.srcW + x + 1);
                    std::memcpy(src.At(x, y), &v, 4);
                }
            for (int i = 0; i < 8; ++i)
                std::memset(dst.At(i % 4, i / 4), 0, 4);
            const Point at{c.x, c.y};
            BlitParams p;
            p.dstPoint = &at;
            dst.info.GeneralBlitDispatch(kind, src.info, &p, nullptr);
            for (int i = 0; i < 8; ++i) {
                std::uint32_t got;
                std::memcpy(&got, dst.At(i % 4, i / 4), 4);
                EXPECT_EQ(got, c.want[static_cast<std::size_t>(i)])
                    << "kind " << kind << " source " << c.srcW << "x" << c.srcH << " at " << c.x << "," << c.y
                    << " cell " << i;
            }
            EXPECT_TRUE(dst.CanariesIntact()) << c.x << "," << c.y;
        }
    }
}

TEST_F(BlitDispatch, OnlyTheLowByteOfTheRatioCounts)
{
    for (int ratio : {0x180, 0x80, -128}) {
        TestSurface src(RGB888, 1, 1), dst(RGB888, 1, 1);
        std::memset(src.At(0, 0), 200, 3);
        std::memset(dst.At(0, 0), 100, 3);
        BlitParams p;
        EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitBlend, src.info, &p, &ratio), 0);
        // M(128, 200) + I(128, 100) = 100 + 49
        EXPECT_EQ(dst.At(0, 0)[0], 149) << ratio;
    }
    for (int ratio : {0x1FF, 256}) {
        TestSurface src(RGB888, 1, 1), dst(RGB888, 1, 1);
        std::memset(src.At(0, 0), 200, 3);
        std::memset(dst.At(0, 0), 100, 3);
        BlitParams p;
        src.info.colorKey = 0;
        dst.info.GeneralBlitDispatch(BlitKeyBlend, src.info, &p, &ratio);
        EXPECT_EQ(dst.At(0, 0)[0], ratio == 256 ? 100 : 200);
    }
}

TEST_F(BlitDispatch, RefusedLocksAreReleasedExactlyOnce)
{
    TestSurface src(RGB565, 2, 2), dst(RGB565, 2, 2);
    auto refusing = make_ref<CountingHook>(1);
    auto fine = make_ref<CountingHook>(0);
    dst.info.SetLockHook(refusing);
    src.info.SetLockHook(fine);
    BlitParams p;
    EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 1);
    EXPECT_EQ(refusing->locks, 1);
    EXPECT_EQ(refusing->unlocks, 1);
    EXPECT_EQ(fine->locks, 0);  // the source is never asked
    EXPECT_FALSE(dst.info.locked);

    auto refusingSource = make_ref<CountingHook>(1);
    auto fineDest = make_ref<CountingHook>(0);
    dst.info.SetLockHook(fineDest);
    src.info.SetLockHook(refusingSource);
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 1);
        EXPECT_EQ(refusingSource->unlocks, round);
        EXPECT_EQ(fineDest->unlocks, round);
        EXPECT_FALSE(src.info.locked || dst.info.locked);
    }

    CSurfaceInfo uninitialised;
    EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, uninitialised, &p, nullptr), 1);
    EXPECT_EQ(uninitialised.GeneralBlitDispatch(BlitCopy, dst.info, &p, nullptr), 1);
    EXPECT_FALSE(dst.info.locked);
}

TEST_F(BlitDispatch, SelfBlitThrowsAndLeavesTheSurfaceUnlocked)
{
    TestSurface s(XRGB8888, 2, 2);
    BlitParams p;
    EXPECT_THROW(s.info.GeneralBlitDispatch(BlitCopy, s.info, &p, nullptr), OTL::CRuntimeException);
    EXPECT_FALSE(s.info.locked);
    EXPECT_EQ(s.info.GeneralBlitDispatch(12, s.info, &p, nullptr), 1);  // no kind: nothing locked, no throw
}

// What the watch saw of a blit's two locks, in order: which record, and whether each of the
// two records was locked at that moment.
class RecordingWatch final : public ISurfaceWatch {
public:
    RecordingWatch(const CSurfaceInfo& dst, const CSurfaceInfo& src) : m_dst(dst), m_src(src) { AddSurfaceWatch(this); }
    ~RecordingWatch() { RemoveSurfaceWatch(this); }
    void OnSurfaceWrite(CSurfaceInfo& surface) override { Note('W', surface); }
    void OnSurfaceRead(CSurfaceInfo& surface) override { Note('R', surface); }
    std::string seen;

private:
    void Note(char what, const CSurfaceInfo& surface)
    {
        seen += what;
        seen += &surface == &m_dst ? 'd' : &surface == &m_src ? 's' : '?';
        seen += m_dst.locked ? 'L' : '-';
        seen += m_src.locked ? 'L' : '-';
        seen += ' ';
    }
    const CSurfaceInfo& m_dst;
    const CSurfaceInfo& m_src;
};

// Both records on the default hook, as nearly every blit runs: the destination locked for
// writing (a new change count, the watch told first), then the source for reading (its count
// kept, the watch told while the destination is already locked), both released after; a record
// locked on entry throws, and what was taken before it is released.
TEST_F(BlitDispatch, LocksOnTheDefaultHook)
{
    // The copy and the key copy build no kind state or only the key; the sum onto black draws
    // the source cell as it is.
    for (int kind : {int{BlitCopy}, int{BlitKeyCopy}, int{BlitAddSat}}) {
        SCOPED_TRACE(kind);
        TestSurface src(XRGB8888, 1, 1), dst(XRGB8888, 3, 2);
        const std::uint32_t cell = 0x00123456;  // not the key (0)
        std::memcpy(src.At(0, 0), &cell, 4);
        for (int y = 0; y < 2; ++y)
            std::memset(dst.At(0, y), 0, 3 * 4);
        const void* extra = nullptr;
        const Point at{2, 1};
        BlitParams p;
        p.dstPoint = &at;

        // Without a watch.
        std::uint64_t dstCount = dst.info.ChangeCount();
        std::uint64_t srcCount = src.info.ChangeCount();
        ASSERT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), 0);
        EXPECT_EQ(dst.At(2, 1)[0], 0x56);
        EXPECT_EQ(dst.At(2, 1)[2], 0x12);
        EXPECT_EQ(dst.At(1, 1)[0], 0);
        EXPECT_NE(dst.info.ChangeCount(), dstCount);
        EXPECT_EQ(src.info.ChangeCount(), srcCount);
        EXPECT_FALSE(dst.info.locked || src.info.locked);

        // With a watch: told of the write before any lock, of the read with the destination locked.
        {
            RecordingWatch watch(dst.info, src.info);
            dstCount = dst.info.ChangeCount();
            ASSERT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), 0);
            EXPECT_EQ(watch.seen, "Wd-- RsL- ");
            EXPECT_NE(dst.info.ChangeCount(), dstCount);
            EXPECT_EQ(src.info.ChangeCount(), srcCount);
            EXPECT_FALSE(dst.info.locked || src.info.locked);
        }

        // The destination locked on entry: throws before anything changes; the source untouched.
        ASSERT_EQ(dst.info.Lock(), 0);
        dstCount = dst.info.ChangeCount();
        EXPECT_THROW(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), OTL::CRuntimeException);
        EXPECT_TRUE(dst.info.locked);
        EXPECT_FALSE(src.info.locked);
        EXPECT_EQ(dst.info.ChangeCount(), dstCount);
        dst.info.Unlock();

        // The source locked on entry: throws after the destination was taken, which is released.
        ASSERT_EQ(src.info.LockForRead(), 0);
        dstCount = dst.info.ChangeCount();
        EXPECT_THROW(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), OTL::CRuntimeException);
        EXPECT_FALSE(dst.info.locked);
        EXPECT_TRUE(src.info.locked);
        EXPECT_NE(dst.info.ChangeCount(), dstCount);
        src.info.Unlock();

        // A record without memory refuses; the other is left as it was or released.
        CSurfaceInfo bare;
        dstCount = dst.info.ChangeCount();
        EXPECT_EQ(dst.info.GeneralBlitDispatch(kind, bare, &p, extra), 1);
        EXPECT_FALSE(dst.info.locked);
        EXPECT_NE(dst.info.ChangeCount(), dstCount);
        srcCount = src.info.ChangeCount();
        EXPECT_EQ(bare.GeneralBlitDispatch(kind, src.info, &p, extra), 1);
        EXPECT_FALSE(src.info.locked);
        EXPECT_EQ(src.info.ChangeCount(), srcCount);

        // Still whole after all of it: the next blit draws.
        std::memset(dst.At(2, 1), 0, 4);
        ASSERT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), 0);
        EXPECT_EQ(dst.At(2, 1)[1], 0x34);
        EXPECT_TRUE(dst.CanariesIntact() && src.CanariesIntact());
    }
}

// Blits give their destination change counts from the thread's block like any other write, also
// past the end of a block: more blits on one thread than a block holds, then as many on a second
// thread (one after the other, so that the second takes the block after the first's), and no
// count comes twice.
TEST_F(BlitDispatch, ChangeCountsOfManyBlitsStayUniqueAcrossThreads)
{
    constexpr int kBlits = 10000;
    auto blits = [](std::vector<std::uint64_t>& counts) {
        TestSurface src(XRGB8888, 1, 1), dst(XRGB8888, 2, 2);
        const std::uint32_t cell = 0x00ABCDEF;
        std::memcpy(src.At(0, 0), &cell, 4);
        const Point at{1, 1};
        BlitParams p;
        p.dstPoint = &at;
        for (int i = 0; i < kBlits; ++i) {
            if (dst.info.GeneralBlitDispatch(i % 2 ? BlitKeyCopy : BlitCopy, src.info, &p, nullptr) != 0)
                return;
            counts.push_back(dst.info.ChangeCount());
        }
    };
    std::vector<std::uint64_t> first, second;
    std::thread(blits, std::ref(first)).join();
    std::thread(blits, std::ref(second)).join();
    ASSERT_EQ(first.size(), std::size_t{kBlits});
    ASSERT_EQ(second.size(), std::size_t{kBlits});
    std::set<std::uint64_t> seen(first.begin(), first.end());
    seen.insert(second.begin(), second.end());
    EXPECT_EQ(seen.size(), std::size_t{2 * kBlits});
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(BlitDispatch, EmptyClipStillAnswersZero)
{
    TestSurface src(XRGB8888, 4, 4), dst(XRGB8888, 4, 4);
    const Rect outside{10, 10, 20, 20};
    BlitParams p;
    p.srcRect = &outside;
    EXPECT_EQ(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr), 0);
    EXPECT_TRUE(dst.CanariesIntact());
}

// A type value that names no layout (the first past the last, one far past, -1) on plain
// surfaces: no instance in any form, so a copy from it draws nothing and answers 0, other kinds
// between differing types answer 2 and between equal ones 0, an alpha blit 2, and neither
// surface is touched.
TEST_F(BlitDispatch, TypesThatNameNoLayoutHaveNoInstanceInAnyForm)
{
    int extra[2] = {128, 64};
    const BlitCpu limit = LimitBlitCpu(BlitCpu::Avx512);
    for (BlitCpu form : kBlitCpus) {
        if (form > ProbedBlitCpu())
            continue;
        LimitBlitCpu(form);
        for (const int odd : {kSurfaceTypeCount, 40, -1}) {
            const auto oddType = static_cast<SurfaceType>(odd);
            for (int kind = 0; kind < kBlitKindCount; ++kind) {
                if (!IsBlitKind(kind))
                    continue;
                const auto where = ::testing::Message() << "form " << BlitCpuName(form) << " type " << odd << " kind " << kind;
                EXPECT_EQ(FindBlitInstance(kind, odd, RGB565), nullptr) << where;
                EXPECT_EQ(FindBlitInstance(kind, RGB565, odd), nullptr) << where;
                EXPECT_EQ(FindBlitInstance(kind, odd, odd), nullptr) << where;
                struct Pair {
                    SurfaceType src, dst;
                    int result;
                } pairs[] = {
                    {oddType, RGB565, kind == BlitCopy ? 0 : 2},
                    {RGB565, oddType, 2},
                    {oddType, oddType, kind == BlitAlpha ? 2 : 0},
                };
                for (const Pair& pair : pairs) {
                    TestSurface src(pair.src, 3, 2), dst(pair.dst, 3, 2);
                    std::fill(src.memory.begin(), src.memory.end(), std::uint8_t{0x5A});
                    const std::vector<std::uint8_t> before = dst.memory;
                    BlitParams p;
                    EXPECT_EQ(dst.info.GeneralBlitDispatch(kind, src.info, &p, extra), pair.result)
                        << where << " " << pair.src << "->" << pair.dst;
                    EXPECT_EQ(dst.memory, before) << where << " " << pair.src << "->" << pair.dst;
                    EXPECT_FALSE(src.info.locked || dst.info.locked);
                }
            }
        }
    }
    LimitBlitCpu(limit);
}

} // namespace
