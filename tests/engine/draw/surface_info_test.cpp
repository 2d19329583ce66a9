/*
 * Checks the lock protocol, change counts, pixel reading and format tables of CSurfaceInfo. Most
 * tests work on the info record of a small TestSurface, while a default-made CSurfaceInfo serves
 * as the record that cannot be locked. Lock and Unlock have to alternate on one record, and a hook
 * set through SetLockHook brings in the refused path, where the record still counts as locked.
 * GetPixel takes and gives back the lock itself, so its tests look at the locked flag afterwards.
 */
#include "engine/draw/surface_info.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using drawtest::TestSurface;

// Drops the return code, so "no exception" also stands for a call that failed with -1 or 1; only a
// thrown CRuntimeException yields its message.
std::string LockMessage(CSurfaceInfo& s, bool lock)
{
    try {
        lock ? s.Lock() : s.Unlock();
    } catch (const OTL::CRuntimeException& e) {
        return e.getMessage();
    }
    return "no exception";
}

TEST(SurfaceInfoLock, ProtocolAndMessages)
{
    // Without memory both calls answer -1, and even the unmatched Unlock does not throw as it does
    // below.
    CSurfaceInfo empty;
    EXPECT_EQ(empty.Lock(), -1);
    EXPECT_EQ(empty.Unlock(), -1);
    EXPECT_FALSE(empty.locked);

    TestSurface t(RGB565, 4, 4);
    CSurfaceInfo& s = t.info;
    EXPECT_EQ(LockMessage(s, false), SJIS("２重UnlockCSurfaceInfo::Unlock"));
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.Lock(), 0);
    // The second Lock throws but must not disturb the first one, so the Unlock that follows still
    // returns 0.
    EXPECT_EQ(LockMessage(s, true), SJIS("２重Lock(CSurfaceInfo::Lock)"));
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.Unlock(), 0);
    EXPECT_FALSE(s.locked);
}

TEST(SurfaceInfoLock, RefusingHookKeepsTheRecordLockedUntilUnlock)
{
    TestSurface t(RGB565, 4, 4);
    t.info.SetLockHook(make_ref<CRefusingLockHook>());
    // A refused Lock returns 1 yet sets the flag, so the caller still owes an Unlock before the
    // next Lock.
    EXPECT_EQ(t.info.Lock(), 1);
    EXPECT_TRUE(t.info.locked);
    EXPECT_EQ(LockMessage(t.info, true), SJIS("２重Lock(CSurfaceInfo::Lock)"));
    EXPECT_EQ(t.info.Unlock(), 1);
    EXPECT_FALSE(t.info.locked);
    {
        ScopedSurfaceLock guard(t.info);
        EXPECT_FALSE(guard.Locked());
        // Checked while the guard is alive, so the release cannot come from its destructor.
        EXPECT_FALSE(t.info.locked);  // released at once
    }
    // A result of 1 instead of the double-lock exception shows that the guard left the record
    // unlocked.
    EXPECT_EQ(t.info.Lock(), 1);
    t.info.Unlock();
}

// The change count: new for every write (a lock for writing, a marked change, new memory, even
// a refused lock), kept by a lock for reading, and never the same for two records or two changes,
// whichever threads make them (threads take counts from blocks of their own).
TEST(SurfaceInfoChangeCount, NewForWritesKeptForReadsAndUniqueAcrossThreads)
{
    TestSurface t(RGB565, 4, 4);
    CSurfaceInfo& s = t.info;
    std::set<std::uint64_t> seen{s.ChangeCount()};
    // The insert fails for any count already in the set, so a step is compared with all the
    // recorded counts, not just the last one.
    auto expectNew = [&](const char* step) { EXPECT_TRUE(seen.insert(s.ChangeCount()).second) << step; };
    ASSERT_EQ(s.Lock(), 0);
    expectNew("lock");
    s.Unlock();
    const std::uint64_t written = s.ChangeCount();
    ASSERT_EQ(s.LockForRead(), 0);
    s.Unlock();
    EXPECT_EQ(s.ChangeCount(), written) << "lock for reading";
    s.MarkChanged();
    expectNew("marked change");
    // The address and pitch stay the same here, yet Init must still give a new count.
    s.Init(s.pixels, s.pitch, nullptr, RGB565);
    expectNew("new memory");
    s.SetLockHook(make_ref<CRefusingLockHook>());
    EXPECT_EQ(s.Lock(), 1);
    s.Unlock();
    expectNew("refused lock");

    // More counts per thread than one block holds, from threads running side by side.
    constexpr int kThreads = 4;
    constexpr int kChanges = 10000;
    // Sized before the threads start, and thread k touches only counts[k], so no mutex is needed;
    // the lists are read after the joins.
    std::vector<std::vector<std::uint64_t>> counts(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&counts, k] {
            for (int i = 0; i < kChanges; ++i) {
                // A fresh record per round gives two counts, one from its construction and one
                // from MarkChanged.
                CSurfaceInfo record;
                counts[k].push_back(record.ChangeCount());
                record.MarkChanged();
                counts[k].push_back(record.ChangeCount());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& list : counts)
        for (std::uint64_t count : list) {
            EXPECT_NE(count, 0u);
            seen.insert(count);
        }
    // Five counts from the steps above (initial, lock, marked change, new memory, refused lock)
    // plus 4 * 10000 * 2 make 80005; a single duplicate would leave the set smaller.
    EXPECT_EQ(seen.size(), 5u + kThreads * kChanges * 2);
}

// The cell holds the bytes in memory order, and expected is the value GetPixel must make of them.
struct PixelCase {
    SurfaceType type;
    std::vector<std::uint8_t> cell;
    std::uint32_t expected;
};

TEST(SurfaceInfoGetPixel, EveryLayout)
{
    // Narrow channels are shifted up without filling the low bits: bytes 20 00 are the word
    // 0x0020, green 1, which becomes 1 << 2 = 4, hence 0x000400. ARGB4565 takes alpha from the low
    // half of the third byte (0x0F gives 0xF0) and ignores the fourth.
    const PixelCase cases[] = {
        {Palette8, {0x37}, 0},
        {RGB565, {0xFF, 0xFF}, 0xF8FCF8},
        {RGB565, {0x20, 0x00}, 0x000400},
        {RGB555, {0xFF, 0x7F}, 0xF8F8F8},
        {RGB555, {0xFF, 0xFF}, 0xF8F8F8},
        {RGB888, {0x11, 0x22, 0x33}, 0x332211},
        {BGR888, {0x11, 0x22, 0x33}, 0x112233},
        {XRGB8888, {0x11, 0x22, 0x33, 0x44}, 0x332211},
        {XBGR8888, {0x11, 0x22, 0x33, 0x44}, 0x112233},
        {ARGB4565, {0xFF, 0xFF, 0x0F, 0x99}, 0xF0F8FCF8},
        {ARGB4555, {0xFF, 0x7F, 0x08, 0x00}, 0x80F8F8F8},
        {ARGB8888, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
        {ABGR8888, {0x11, 0x22, 0x33, 0x44}, 0x44112233},
    };
    for (const auto& c : cases) {
        TestSurface t(c.type, 3, 2);
        // The last pixel of the 3 x 2 surface is used, so a wrong pitch or cell size would read
        // other bytes.
        std::memcpy(t.At(2, 1), c.cell.data(), c.cell.size());
        std::uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(t.info.GetPixel(2, 1, &out), 0) << c.type;
        EXPECT_EQ(out, c.expected) << c.type;
        EXPECT_FALSE(t.info.locked);
    }
}

TEST(SurfaceInfoGetPixel, FailuresLeaveOutAndLockState)
{
    TestSurface t(XRGB8888, 3, 2);
    std::uint32_t out = 0x12345678;
    EXPECT_EQ(t.info.GetPixel(3, 0, &out), -1);
    EXPECT_EQ(t.info.GetPixel(0, 2, &out), -1);
    EXPECT_EQ(t.info.GetPixel(-1, 0, &out), -1);
    EXPECT_EQ(out, 0x12345678u);
    EXPECT_FALSE(t.info.locked);

    CSurfaceInfo empty;
    EXPECT_NE(empty.GetPixel(0, 0, &out), 0);  // cannot be locked: a failure, not a colour
    EXPECT_EQ(out, 0x12345678u);

    t.info.SetLockHook(make_ref<CRefusingLockHook>());
    EXPECT_NE(t.info.GetPixel(0, 0, &out), 0);
    // Since a refused Lock leaves the flag set, GetPixel has to unlock on this failure path too.
    EXPECT_FALSE(t.info.locked);
    EXPECT_EQ(out, 0x12345678u);

    TestSurface odd(XRGB8888, 2, 2);
    // The type is changed after the surface is built, so memory and bounds are valid and only the
    // layout is unsupported; unlike the failures above, this one sets out to 0.
    odd.info.type = SurfaceUnused9;
    EXPECT_EQ(odd.info.GetPixel(0, 0, &out), -2);
    EXPECT_EQ(out, 0u);
}

TEST(SurfaceInfo, ClipRectPackingAndTypeTables)
{
    TestSurface t(RGB565, 8, 4);
    const Rect r{-5, -5, 10, 10};
    EXPECT_EQ(t.info.ClipRect(&r), (Rect{0, 0, 8, 4}));
    EXPECT_EQ(t.info.ClipRect(nullptr), (Rect{0, 0, 8, 4}));
    // An inverted rectangle inside the bounds passes through unchanged, so callers can get a right
    // edge left of the left one.
    const Rect inverted{6, 1, 2, 3};
    EXPECT_EQ(t.info.ClipRect(&inverted), (Rect{6, 1, 2, 3}));

    // Packing drops low bits: 255 >> 3 = 31, 128 >> 2 = 32 and 8 >> 3 = 1; with five green bits
    // below, 128 >> 3 = 16.
    const std::uint16_t p565 = PackRGB565(255, 128, 8);
    EXPECT_EQ(p565 >> 11, 31);
    EXPECT_EQ((p565 >> 5) & 63, 32);
    EXPECT_EQ(p565 & 31, 1);
    const std::uint16_t p555 = PackRGB555(255, 128, 8);
    EXPECT_EQ(p555 >> 10, 31);
    EXPECT_EQ((p555 >> 5) & 31, 16);
    EXPECT_EQ(p555 & 31, 1);

    EXPECT_EQ(GetAlphaSurfaceType(SurfaceUnknown), SurfaceUnknown);
    EXPECT_EQ(GetAlphaSurfaceType(ARGB8888), ARGB8888);
    EXPECT_EQ(GetAlphaSurfaceType(Palette8), ARGB4555);
    EXPECT_EQ(GetAlphaSurfaceType(RGB565), ARGB4565);
    EXPECT_EQ(GetAlphaSurfaceType(XRGB8888), ARGB8888);
    EXPECT_EQ(GetAlphaSurfaceType(BGR888), ABGR8888);
    // Both tables are indexed by the type's number. At 10 and 11 the depth is 16 but the cell
    // takes 4 bytes, so a cell size cannot be worked out from the depth.
    const int bpp[] = {0, 0, 8, 16, 16, 24, 24, 32, 32, 0, 16, 16, 32, 32};
    const int cells[] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 0, 4, 4, 4, 4};
    for (int i = 0; i < kSurfaceTypeCount; ++i) {
        EXPECT_EQ(GetSurfaceBpp(i), bpp[i]);
        EXPECT_EQ(GetSurfaceCellBytes(i), cells[i]);
    }
}

} // namespace
