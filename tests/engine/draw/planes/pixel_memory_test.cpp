// The pixel memory pool: memory a plane or DIB lets go of serves the next one of a like size,
// and what comes back is what fresh memory would have been (zeroed, or cleared to the fill
// colour where the maker clears it), byte for byte.
#include "engine/draw/planes/pixel_memory.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/fast_plane.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/child_process.h"

namespace orvascoEngine {
namespace {

using testfixture::ScopedDisplay;

std::vector<std::uint8_t> Bytes(CSurfaceInfo& memory)
{
    const std::uint8_t* p = memory.pixels;
    return p ? std::vector<std::uint8_t>(p, p + static_cast<size_t>(memory.pitch) * memory.height)
             : std::vector<std::uint8_t>();
}

void Scribble(CSurfaceInfo& memory)
{
    std::memset(memory.pixels, 0xA5, static_cast<size_t>(memory.pitch) * memory.height);
}

struct PlaneCase {
    const char* name;
    SurfaceType display;
    // Makes the plane's memory (a fill colour may be set first).
    std::function<int(CFastPlane&)> make;
};

// 83 x 103 cells: an odd width, so 24-bit display memory has its spare cell, and over the
// smallest block the pool holds in every layout.
const PlaneCase kPlaneCases[] = {
    {"explicit XRGB8888", XRGB8888, [](CFastPlane& p) { return p.CreateSurfaceOfType(83, 103, XRGB8888); }},
    {"explicit ARGB4565", RGB565, [](CFastPlane& p) { return p.CreateSurfaceOfType(83, 103, ARGB4565); }},
    {"explicit RGB565", RGB565, [](CFastPlane& p) { return p.CreateSurfaceOfType(83, 103, RGB565); }},
    {"display XRGB8888", XRGB8888, [](CFastPlane& p) { return p.CreateSurface(83, 103, false); }},
    {"display RGB888", RGB888, [](CFastPlane& p) { return p.CreateSurface(83, 103, false); }},
    {"display RGB565", RGB565, [](CFastPlane& p) { return p.CreateSurface(83, 103, false); }},
    {"display Palette8", Palette8, [](CFastPlane& p) { return p.CreateSurface(83, 103, false); }},
    {"alpha on XRGB8888", XRGB8888, [](CFastPlane& p) { return p.CreateSurface(83, 103, true); }},
    {"alpha on RGB565", RGB565, [](CFastPlane& p) { return p.CreateSurface(83, 103, true); }},
    {"alpha on RGB555", RGB555, [](CFastPlane& p) { return p.CreateSurface(83, 103, true); }},
    {"wider than the display", XRGB8888, [](CFastPlane& p) { return p.CreateSurface(700, 30, false); }},
};

// A plane made on memory another plane scribbled over and let go of holds the same bytes as
// one made on fresh memory: zeroed where the maker does not clear, the fill colour where it
// does (and zero in what a fill leaves alone: alpha cells' top byte, the spare cell).
TEST(PixelMemoryPool, ReusedPlaneMemoryHoldsWhatFreshMemoryWould)
{
    for (const PlaneCase& c : kPlaneCases) {
        SCOPED_TRACE(c.name);
        ScopedDisplay screen(c.display);
        CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
        pool.Drop();
        std::vector<std::uint8_t> fresh;
        {
            CFastPlane plane;
            plane.SetFillColor(0x123456);
            ASSERT_EQ(c.make(plane), 0);
            fresh = Bytes(*plane.GetSurfaceInfo());
        }
        {
            CFastPlane plane;
            ASSERT_EQ(c.make(plane), 0);
            Scribble(*plane.GetSurfaceInfo());
        }
        const CPixelMemoryPool::Counts before = pool.GetCounts();
        CFastPlane plane;
        plane.SetFillColor(0x123456);
        ASSERT_EQ(c.make(plane), 0);
        EXPECT_EQ(pool.GetCounts().reused, before.reused + 1);
        EXPECT_EQ(Bytes(*plane.GetSurfaceInfo()), fresh);
    }
}

// A plane's memory goes back on Release and on destruction and serves the next plane of that
// size, while the pool counts what it holds.
TEST(PixelMemoryPool, PlanesReuseTheMemoryOfPlanesLetGo)
{
    ScopedDisplay screen(XRGB8888);
    CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
    pool.Drop();
    CFastPlane first;
    ASSERT_EQ(first.CreateSurface(320, 240, false), 0);
    std::uint8_t* const memory = first.GetSurfaceInfo()->pixels;
    first.Release();
    EXPECT_EQ(pool.GetCounts().heldBlocks, 1u);
    EXPECT_EQ(pool.GetCounts().heldBytes, 320u * 240 * 4);
    {
        CFastPlane second;
        ASSERT_EQ(second.CreateSurface(320, 240, true), 0);
        EXPECT_EQ(second.GetSurfaceInfo()->pixels, memory);
        EXPECT_EQ(pool.GetCounts().heldBlocks, 0u);
    }
    // Destroyed: held again; a smaller plane within a quarter of it takes it too.
    EXPECT_EQ(pool.GetCounts().heldBlocks, 1u);
    CFastPlane third;
    ASSERT_EQ(third.CreateSurfaceOfType(300, 240, XRGB8888), 0);
    EXPECT_EQ(third.GetSurfaceInfo()->pixels, memory);
    third.Release();
    // A plane much smaller gets memory of its own, and the large block stays.
    CFastPlane small;
    ASSERT_EQ(small.CreateSurfaceOfType(100, 100, XRGB8888), 0);
    EXPECT_NE(small.GetSurfaceInfo()->pixels, memory);
    EXPECT_EQ(pool.GetCounts().heldBlocks, 1u);
}

// Memory allocated again gives its block back first: the pool then serves the new size from it,
// and nothing is lost.
TEST(PixelMemoryPool, AllocatingAgainGivesTheOldBlockBack)
{
    CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
    pool.Drop();
    const std::size_t bytes = CPixelMemoryPool::kMinPooledBytes * 4;
    CPixelMemory memory;
    ASSERT_TRUE(memory.Allocate(bytes, false));
    std::uint8_t* const first = memory.get();
    const CPixelMemoryPool::Counts before = pool.GetCounts();
    // Within a quarter of the first: the block given back fits it.
    ASSERT_TRUE(memory.Allocate(bytes - bytes / 8, true));
    EXPECT_EQ(memory.get(), first);
    EXPECT_EQ(pool.GetCounts().reused, before.reused + 1);
    EXPECT_EQ(pool.GetCounts().heldBlocks, 0u);
    memory.reset();
    EXPECT_EQ(pool.GetCounts().heldBlocks, 1u);
    EXPECT_EQ(pool.GetCounts().heldBytes, bytes);
    pool.Drop();
}

// The pool holds at most its bound, dropping the oldest blocks; small blocks are not held.
TEST(PixelMemoryPool, HoldsAtMostItsBound)
{
    CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
    pool.Drop();
    {
        CPixelMemory tiny;
        ASSERT_TRUE(tiny.Allocate(CPixelMemoryPool::kMinPooledBytes - 1, true));
    }
    EXPECT_EQ(pool.GetCounts().heldBlocks, 0u);
    const std::size_t block = CPixelMemoryPool::kMaxHeldBytes / 3 + 1;
    std::uint8_t* firstBlock = nullptr;
    {
        std::vector<CPixelMemory> memories(4);
        for (CPixelMemory& memory : memories)
            ASSERT_TRUE(memory.Allocate(block, false));
        firstBlock = memories[0].get();
        for (CPixelMemory& memory : memories)
            memory.reset();
    }
    EXPECT_EQ(pool.GetCounts().heldBlocks, 2u);
    EXPECT_LE(pool.GetCounts().heldBytes, CPixelMemoryPool::kMaxHeldBytes);
    // The newest two stayed.
    CPixelMemory again;
    ASSERT_TRUE(again.Allocate(block, true));
    EXPECT_NE(again.get(), firstBlock);
    EXPECT_EQ(pool.GetCounts().heldBlocks, 1u);
    pool.Drop();
    EXPECT_EQ(pool.GetCounts().heldBytes, 0u);
}

// Every block starts on a 64-byte line, fresh or reused, zeroed or not, below and above the
// pooled size, and so does a plane's first row; a zeroed block reads zero to its end.
TEST(PixelMemoryPool, EveryBlockStartsOnALine)
{
    CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
    pool.Drop();
    const std::size_t sizes[] = {1, 100, CPixelMemoryPool::kMinPooledBytes - 1, CPixelMemoryPool::kMinPooledBytes,
                                 640 * 480 * 2 + 8, 640 * 480 * 4};
    for (int round = 0; round < 2; ++round)  // fresh, then what the first round gave back
        for (const std::size_t bytes : sizes)
            for (const bool zero : {false, true}) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", " << bytes << " bytes, zero " << zero);
                CPixelMemory memory;
                ASSERT_TRUE(memory.Allocate(bytes, zero));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.get()) % 64, 0u);
                if (zero) {
                    const std::vector<std::uint8_t> bytesRead(memory.get(), memory.get() + bytes);
                    EXPECT_EQ(bytesRead, std::vector<std::uint8_t>(bytes, 0));
                }
                std::memset(memory.get(), 0x5A, bytes);
            }
    EXPECT_GT(pool.GetCounts().reused, 0u);
    ScopedDisplay screen(XRGB8888);
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurface(640, 480, false), 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane.GetSurfaceInfo()->pixels) % 64, 0u);
    pool.Drop();
}

// A DIB on reused memory starts zeroed; one made to be filled shows the fill once cleared.
TEST(PixelMemoryPool, ReusedDibMemory)
{
    CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
    pool.Drop();
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        {
            CDibSurface dib;
            ASSERT_EQ(dib.CreateDib(123, 77, bpp, false), 0);
            Scribble(*dib.GetSurfaceInfo());
        }
        const std::size_t reused = pool.GetCounts().reused;
        CDibSurface dib;
        ASSERT_EQ(dib.CreateDib(123, 77, bpp, false), 0);
        EXPECT_EQ(pool.GetCounts().reused, reused + 1);
        const std::vector<std::uint8_t> bytes = Bytes(*dib.GetSurfaceInfo());
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(bytes.size(), 0));
    }
    {
        CDibSurface dib;
        ASSERT_EQ(dib.CreateDib(123, 77, 32, true), 0);
        Scribble(*dib.GetSurfaceInfo());
    }
    CDibSurface dib;
    ASSERT_EQ(dib.CreateDibToFill(123, 77, 32, true), 0);
    dib.GetSurfaceInfo()->fillColor = 0x80112233;
    ASSERT_EQ(dib.Clear(nullptr), 0);
    std::uint32_t pixel = 0;
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 123; ++x) {
            std::memcpy(&pixel, dib.GetSurfaceInfo()->CellAt(x, y), 4);
            ASSERT_EQ(pixel, 0x80112233u) << x << "," << y;
        }
}

// Forks a child that takes and gives a block, 20 times over, while another thread takes and
// gives blocks; how many children were seen waiting for ever, and how many failed.
std::pair<int, int> ForkWhileAThreadUsesThePool()
{
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        while (!stop.load(std::memory_order_relaxed)) {
            std::size_t capacity = 0;
            std::uint8_t* block = CPixelMemoryPool::Instance().Take(CPixelMemoryPool::kMinPooledBytes, false, &capacity);
            CPixelMemoryPool::Instance().Give(block, capacity);
        }
    });
    int hung = 0, failed = 0;
    for (int i = 0; i < 20 && hung == 0; ++i) {
        const pid_t child = fork();
        if (child < 0) {
            ++failed;
            break;
        }
        if (child == 0) {
            CPixelMemory memory;
            const bool ok = memory.Allocate(CPixelMemoryPool::kMinPooledBytes, true) && memory.get()[0] == 0;
            memory.reset();
            _exit(ok ? 0 : 1);
        }
        const std::optional<int> status = vdr_test::WaitForComputingChild(child);
        if (!status)
            ++hung;
        else if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            ++failed;
    }
    stop = true;
    busy.join();
    return {hung, failed};
}

// Workers take and give blocks (the picture store's decodes into pool memory): a child forked
// while another thread is inside the pool still takes and gives blocks of its own.
TEST(PixelMemoryPool, AForkedChildUsesThePoolWhileAnotherThreadWasInIt)
{
    const auto [hung, failed] = ForkWhileAThreadUsesThePool();
    EXPECT_EQ(hung, 0) << "a forked child waited for ever for the pool's lock";
    EXPECT_EQ(failed, 0);
}

// The forks of the case above in a fresh process, where the other thread's first take makes
// the pool: a fork while that thread is inside the making leaves the child a pool, rather than
// a making that never ends (its thread is not in the child).
TEST(PixelMemoryPool, AForkWhileAnotherThreadFirstUsesThePoolLeavesTheChildAPool)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto children = ForkWhileAThreadUsesThePool();  // hung, failed
            if (children.first != 0)
                std::fprintf(stderr, "a forked child waited for ever for the pool\n");
            std::exit(children.first == 0 && children.second == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orvascoEngine
