// The picture store: pictures decoded by its worker reach planes with the pixels of a direct
// load, a plane load decodes nothing itself when the worker is done, waits when it is not, and
// leaves a file the worker could not decode to its own load (and its own log lines).
#include "engine/draw/planes/picture_store.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/cache/plane_cache.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/pixel_memory.h"
#include "platform/file_system.h"
#include "platform/frame_yield.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/platform/bmp_builder.h"
#include "tests/platform/await.h"
#include "tests/platform/child_process.h"

namespace orvascoEngine {
namespace {

using testfixture::BmpLayout;
using testfixture::BuildBmp;
using testfixture::ScopedDisplay;
using testfixture::TempFolder;

// A w x h picture of varied colours at the depth: 24-bit is written straight into the plane,
// 32-bit and 8-bit (palette) go through the decoder and a DIB.
std::vector<std::uint8_t> Picture(int w, int h, int bpp)
{
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    if (bpp == 8)
        for (std::uint32_t i = 0; i < 256; ++i)
            s.palette.push_back((i * 0x9E3779B1u) & 0xFFFFFF);
    const int row = ((w * bpp + 31) / 32) * 4;
    s.pixels.resize(static_cast<std::size_t>(row) * h);
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = static_cast<std::uint8_t>(i * 37 + (i >> 5) * 11);
    return BuildBmp(s);
}

// An oxa picture (alpha): plain ARGB rows.
std::vector<std::uint8_t> OxaPicture(int w, int h)
{
    std::vector<std::uint8_t> v(kOxaHeaderSize + static_cast<std::size_t>(w) * h * 4);
    std::memcpy(v.data(), "oxa", 4);
    testfixture::Put32(v, 4, static_cast<std::uint32_t>(w));
    testfixture::Put32(v, 8, static_cast<std::uint32_t>(h));
    testfixture::Put32(v, 12, 0);
    testfixture::Put32(v, 16, static_cast<std::uint32_t>(w * h * 4));
    testfixture::Put32(v, 20, static_cast<std::uint32_t>(w * h * 4));
    for (std::size_t i = kOxaHeaderSize; i < v.size(); ++i)
        v[i] = static_cast<std::uint8_t>(i * 29 + 7);
    return v;
}

struct Loaded {
    int result = 0;
    int width = 0;
    int height = 0;
    SurfaceType type = SurfaceNone;
    std::vector<std::uint8_t> rows;  // the cells of each row, without padding
};

Loaded LoadPlane(const std::string& path)
{
    CFastPlane plane;
    Loaded out;
    out.result = plane.Load(path);
    CSurfaceInfo* s = plane.GetSurfaceInfo();
    out.type = s->type;
    if (out.result != 0 || !s->pixels)
        return out;
    out.width = s->width;
    out.height = s->height;
    const std::size_t row = static_cast<std::size_t>(s->width) * GetSurfaceCellBytes(s->type);
    for (int y = 0; y < s->height; ++y)
        out.rows.insert(out.rows.end(), s->pixels + static_cast<std::ptrdiff_t>(y) * s->pitch,
                        s->pixels + static_cast<std::ptrdiff_t>(y) * s->pitch + row);
    return out;
}

void ExpectSame(const Loaded& direct, const Loaded& taken, const std::string& what)
{
    EXPECT_EQ(taken.result, direct.result) << what;
    EXPECT_EQ(taken.type, direct.type) << what;
    EXPECT_EQ(taken.width, direct.width) << what;
    EXPECT_EQ(taken.height, direct.height) << what;
    EXPECT_TRUE(taken.rows == direct.rows) << what << ": the pixels differ";
}

bool Prepare(const std::string& path)
{
    return CPlaneFactoryRegistry::GetCurrentFactory()->PrepareLoad(path);
}

struct PictureCase {
    const char* what;
    std::vector<std::uint8_t> (*make)();
    const char* name;
};

const PictureCase kPictures[] = {
    {"24-bit BMP, written straight", [] { return Picture(37, 23, 24); }, "straight.bmp"},
    {"32-bit BMP, rendered", [] { return Picture(21, 9, 32); }, "rendered.bmp"},
    {"8-bit BMP, rendered from its palette", [] { return Picture(13, 11, 8); }, "palette.bmp"},
    {"oxa, alpha layout", [] { return OxaPicture(17, 5); }, "alpha.oxa"},
    {"24-bit BMP over the pool's smallest block", [] { return Picture(160, 120, 24); }, "large.bmp"},
};

// The worker's picture, taken by the plane load: the direct load's layout, size and pixels on
// every kind of display, and no picture decoded on the loading thread.
TEST(PictureStore, APlaneTakesTheWorkersPictureAndDecodesNothingItself)
{
    for (SurfaceType display : {XRGB8888, RGB565, Palette8, RGB888}) {
        ScopedDisplay screen(display);
        TempFolder folder;
        for (const PictureCase& c : kPictures) {
            const std::string what = std::string(c.what) + " on display " + std::to_string(display);
            const std::string path = folder.Write(c.name, c.make());
            const Loaded direct = LoadPlane(path);
            ASSERT_EQ(direct.result, 0) << what;

            const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
            ASSERT_TRUE(Prepare(path)) << what;
            EXPECT_FALSE(Prepare(path)) << what << ": asked twice";
            CPictureStore::Instance().WaitUntilIdle();
            const int written = PicturesWrittenOnThisThread();
            const Loaded taken = LoadPlane(path);
            EXPECT_EQ(PicturesWrittenOnThisThread(), written) << what << ": decoded on the loading thread";
            ExpectSame(direct, taken, what);
            const CPictureStore::Counts after = CPictureStore::Instance().GetCounts();
            EXPECT_EQ(after.decoded - before.decoded, 1) << what;
            EXPECT_EQ(after.taken - before.taken, 1) << what;
            EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << what << ": a taken picture stays";
        }
    }
}

// A taken picture's memory becomes the plane's: the loading thread takes no block of its own
// (a fresh one would fault its pages in there), the pixels are the direct load's, and the
// block goes back to the pixel memory pool when the plane lets it go.
TEST(PictureStore, APlaneKeepsTheWorkersMemoryAndGivesItBackToThePool)
{
    for (SurfaceType display : {XRGB8888, RGB565, Palette8}) {
        ScopedDisplay screen(display);
        TempFolder folder;
        for (const PictureCase& c : kPictures) {
            const std::string what = std::string(c.what) + " on display " + std::to_string(display);
            const std::string path = folder.Write(c.name, c.make());
            const Loaded direct = LoadPlane(path);
            ASSERT_TRUE(Prepare(path)) << what;
            CPictureStore::Instance().WaitUntilIdle();
            CPixelMemoryPool& pool = CPixelMemoryPool::Instance();
            pool.Drop();
            const CPixelMemoryPool::Counts before = pool.GetCounts();
            {
                CFastPlane plane;
                ASSERT_EQ(plane.Load(path), 0) << what;
                EXPECT_EQ(pool.GetCounts().taken, before.taken) << what << ": the load took a block of its own";
                CSurfaceInfo* s = plane.GetSurfaceInfo();
                Loaded taken;
                taken.type = s->type;
                taken.width = s->width;
                taken.height = s->height;
                const std::size_t row = static_cast<std::size_t>(s->width) * GetSurfaceCellBytes(s->type);
                EXPECT_EQ(static_cast<std::size_t>(s->pitch), row) << what;
                for (int y = 0; y < s->height; ++y)
                    taken.rows.insert(taken.rows.end(), s->pixels + static_cast<std::ptrdiff_t>(y) * s->pitch,
                                      s->pixels + static_cast<std::ptrdiff_t>(y) * s->pitch + row);
                ExpectSame(direct, taken, what);
            }
            const std::size_t bytes = static_cast<std::size_t>(direct.width) * direct.height *
                                      GetSurfaceCellBytes(direct.type);
            if (bytes >= CPixelMemoryPool::kMinPooledBytes) {
                EXPECT_EQ(pool.GetCounts().heldBlocks, before.heldBlocks + 1) << what << ": the block was not given back";
            }
        }
    }
}

// A plane load while the worker is still reading the file waits for it, takes its picture
// and gets the direct load's pixels.
TEST(PictureStore, APictureStillDecodingIsWaitedForAndEqualsTheDirectLoad)
{
    ScopedDisplay screen(RGB565);
    TempFolder folder;
    const std::string path = folder.Write("slow.bmp", Picture(40, 30, 24));
    const Loaded direct = LoadPlane(path);
    ASSERT_EQ(direct.result, 0);

    vdr_test::GatedFileSystem held(platform::FileSystem(), path);
    platform::ScopedFileSystem installed(held);
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    ASSERT_TRUE(Prepare(path));
    ASSERT_TRUE(held.WaitForARead()) << "the worker never read the picture";
    // Let the worker go only once the plane load waits for it (or once it has loaded the
    // picture itself, so that a load that does not wait fails rather than hangs).
    std::atomic<bool> loaded{false};
    std::thread opener([&] {
        vdr_test::AwaitObserved("the plane load to wait for the worker", [&] {
            return CPictureStore::Instance().GetCounts().waited != before.waited || loaded.load();
        });
        held.Open();
    });
    const int written = PicturesWrittenOnThisThread();
    const Loaded taken = LoadPlane(path);
    loaded = true;
    opener.join();
    EXPECT_EQ(PicturesWrittenOnThisThread(), written);
    ExpectSame(direct, taken, "waited for");
    const CPictureStore::Counts after = CPictureStore::Instance().GetCounts();
    EXPECT_EQ(after.waited - before.waited, 1);
    EXPECT_EQ(after.taken - before.taken, 1);
}

// A missing or damaged file: the worker logs nothing and decodes nothing; the plane load fails
// with the direct load's code and log lines, at the load.
TEST(PictureStore, AFileTheWorkerCannotDecodeFailsAtTheLoadAsADirectLoadDoes)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    std::vector<std::uint8_t> cutShort = Picture(8, 8, 24);
    cutShort.resize(cutShort.size() / 2);
    std::vector<std::uint8_t> compressed = Picture(8, 8, 24);
    testfixture::Put32(compressed, 30, 1);  // run-length marked on 24-bit rows
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", folder.Path("missing.bmp")},
        {"cut short", folder.Write("short.bmp", cutShort)},
        {"no picture", folder.Write("text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'})},
        {"compressed 24-bit", folder.Write("rle.bmp", compressed)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> directLog;
        Loaded direct;
        {
            testfixture::ScopedLogCapture log;
            direct = LoadPlane(c.path);
            directLog = log.Texts();
        }
        ASSERT_NE(direct.result, 0) << c.what;

        testfixture::ScopedLogCapture log;
        const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
        ASSERT_TRUE(Prepare(c.path)) << c.what;
        CPictureStore::Instance().WaitUntilIdle();
        EXPECT_TRUE(log.Texts().empty()) << c.what << ": the worker logged " << log.Texts().front();
        EXPECT_EQ(CPictureStore::Instance().GetCounts().failed - before.failed, 1) << c.what;
        const Loaded taken = LoadPlane(c.path);
        ExpectSame(direct, taken, c.what);
        EXPECT_EQ(log.Texts(), directLog) << c.what;
        EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << c.what;
    }
}

// The store keeps at most its limit, letting its oldest pictures go; a plane cache lets go of
// what it asked for and never took when it ends. A picture let go loads directly, the same.
TEST(PictureStore, ItHoldsItsLimitAndACacheLetsGoOfWhatItDidNotTake)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < CPictureStore::kMaxPictures + 2; ++i)
        paths.push_back(folder.Write("p" + std::to_string(i) + ".bmp", Picture(9 + static_cast<int>(i), 7, 24)));
    for (const std::string& path : paths) {
        ASSERT_TRUE(Prepare(path));
        CPictureStore::Instance().WaitUntilIdle();
    }
    EXPECT_EQ(CPictureStore::Instance().Held(), CPictureStore::kMaxPictures);
    const int written = PicturesWrittenOnThisThread();
    const Loaded oldest = LoadPlane(paths.front());
    EXPECT_EQ(PicturesWrittenOnThisThread(), written + 1) << "the oldest picture was kept";
    EXPECT_EQ(oldest.width, 9);
    const Loaded newest = LoadPlane(paths.back());
    EXPECT_EQ(PicturesWrittenOnThisThread(), written + 1) << "the newest picture was let go";
    EXPECT_EQ(newest.width, 9 + static_cast<int>(paths.size()) - 1);
    for (const std::string& path : paths)
        CPictureStore::Instance().Drop(path);
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u);

    {
        CPlaneCache cache;
        cache.Insert(3, cache.CreateEntry(paths[0]));
        cache.Insert(4, cache.CreateEntry(paths[1]));
        EXPECT_TRUE(cache.PreparePlane(3));
        EXPECT_FALSE(cache.PreparePlane(5)) << "a number without an entry";
        cache.GetPlane(4);
        EXPECT_FALSE(cache.PreparePlane(4)) << "a plane already loaded";
        EXPECT_EQ(CPictureStore::Instance().Held(), 1u);
    }
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << "the ended cache's picture stays";
}

// Pictures asked for a cache's life (a map asks for all its panels' at once) are held apart
// from the limit: more than the limit stay, newer limited asks let none of them go, and each
// is taken by its plane without a decode on the loading thread. What the cache never took
// leaves with it.
TEST(PictureStore, PicturesHeldForACachesLifeStayPastTheLimitUntilTaken)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    const std::size_t kept = CPictureStore::kMaxPictures + 2;
    std::vector<std::string> limited;
    for (std::size_t i = 0; i <= CPictureStore::kMaxPictures; ++i)
        limited.push_back(folder.Write("l" + std::to_string(i) + ".bmp", Picture(5, 3 + static_cast<int>(i), 24)));
    {
        CPlaneCache cache;
        for (std::size_t i = 0; i < kept + 1; ++i)
            cache.Insert(static_cast<int>(i),
                         cache.CreateEntry(folder.Write("k" + std::to_string(i) + ".bmp",
                                                        Picture(11 + static_cast<int>(i), 5, 24))));
        const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
        for (std::size_t i = 0; i < kept + 1; ++i)
            ASSERT_TRUE(cache.PreparePlane(static_cast<int>(i), true)) << i;
        CPictureStore::Instance().WaitUntilIdle();
        EXPECT_EQ(CPictureStore::Instance().Held(), kept + 1) << "held pictures were let go for the limit";
        for (const std::string& path : limited) {
            ASSERT_TRUE(Prepare(path));
            CPictureStore::Instance().WaitUntilIdle();
        }
        EXPECT_EQ(CPictureStore::Instance().Held(), kept + 1 + CPictureStore::kMaxPictures)
            << "newer limited asks let held pictures go";

        const int written = PicturesWrittenOnThisThread();
        for (std::size_t i = 0; i < kept; ++i) {
            CPlane plane = cache.GetPlane(static_cast<int>(i));
            int w = 0, h = 0;
            plane->GetSize(&w, &h);
            EXPECT_EQ(w, 11 + static_cast<int>(i)) << i;
        }
        EXPECT_EQ(PicturesWrittenOnThisThread(), written) << "a held picture was decoded on the loading thread";
        EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, static_cast<int>(kept));
        // The oldest limited picture went for the newest; the others stay.
        const Loaded oldest = LoadPlane(limited.front());
        EXPECT_EQ(PicturesWrittenOnThisThread(), written + 1) << "the oldest limited picture was kept";
        EXPECT_EQ(oldest.height, 3);
        for (const std::string& path : limited)
            CPictureStore::Instance().Drop(path);
        EXPECT_EQ(CPictureStore::Instance().Held(), 1u) << "the picture the cache did not take";
    }
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << "the ended cache's held picture stays";
}

// A cache lets go only of what it asked for and did not take: a picture of a file it took and
// someone asked for again since (the next map, asked for while this one closes) stays when the
// cache ends.
TEST(PictureStore, AnEndingCacheLeavesAPictureAskedAgainAfterItTookItsOwn)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    const std::string taken = folder.Write("taken.bmp", Picture(6, 4, 24));
    const std::string untaken = folder.Write("untaken.bmp", Picture(7, 4, 24));
    {
        CPlaneCache cache;
        cache.Insert(1, cache.CreateEntry(taken));
        cache.Insert(2, cache.CreateEntry(untaken));
        ASSERT_TRUE(cache.PreparePlane(1, true));
        ASSERT_TRUE(cache.PreparePlane(2, true));
        CPictureStore::Instance().WaitUntilIdle();
        cache.GetPlane(1);
        EXPECT_EQ(CPictureStore::Instance().Held(), 1u);
        ASSERT_TRUE(Prepare(taken)) << "the taken file could not be asked for again";
        CPictureStore::Instance().WaitUntilIdle();
        EXPECT_EQ(CPictureStore::Instance().Held(), 2u);
    }
    EXPECT_TRUE(CPictureStore::Instance().Holds(taken)) << "the ended cache let go of the later ask";
    EXPECT_FALSE(CPictureStore::Instance().Holds(untaken));
    CPictureStore::Instance().Drop(taken);
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
}

// A child forked while the parent's worker is decoding has no worker: its loads neither wait
// for the parent's picture nor miss their own.
TEST(PictureStore, AForkedChildLoadsWithoutItsParentsWorker)
{
    if (vdr_test::kThreadChecker)
        GTEST_SKIP() << vdr_test::kForkWithThreadsSkip;
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    const std::string held = folder.Write("held.bmp", Picture(31, 17, 24));
    const std::string own = folder.Write("own.bmp", Picture(19, 13, 32));
    const Loaded heldDirect = LoadPlane(held);
    const Loaded ownDirect = LoadPlane(own);

    vdr_test::GatedFileSystem gate(platform::FileSystem(), held);
    platform::ScopedFileSystem installed(gate);
    ASSERT_TRUE(Prepare(held));
    ASSERT_TRUE(gate.WaitForARead()) << "the worker never read the picture";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gate.Open();  // the child's own reads of the file pass
        const Loaded heldInChild = LoadPlane(held);
        bool ok = heldInChild.rows == heldDirect.rows && heldInChild.result == 0;
        ok = ok && Prepare(own);
        CPictureStore::Instance().WaitUntilIdle();
        const int written = PicturesWrittenOnThisThread();
        const Loaded ownInChild = LoadPlane(own);
        ok = ok && ownInChild.rows == ownDirect.rows && PicturesWrittenOnThisThread() == written;
        _exit(ok ? 0 : 1);
    }
    const std::optional<int> status = vdr_test::WaitForChild(child);
    gate.Open();
    CPictureStore::Instance().Drop(held);
    ASSERT_TRUE(status.has_value()) << "the child still waited for its parent's worker";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the child's loads went wrong";
}

// Reads passed on to another file system, each path noted in the order asked (by any thread).
class ReadOrder final : public vdr_test::CForwardingFileSystem {
public:
    explicit ReadOrder(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_paths;
    }
    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_paths.push_back(path);
        }
        return m_inner.OpenRead(path);
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_paths;
};

// A map's panels are asked for a whole adventure ahead, all at once, and held for the map's
// life; the adventure's own next pictures, asked after them, are decoded before them, so the
// adventure's first background is ready when it is shown.
TEST(PictureStore, TheNextScreensPicturesAreDecodedBeforeThoseHeldForACachesLife)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    std::vector<std::string> panels;
    for (int i = 0; i < 4; ++i)
        panels.push_back(folder.Write("panel" + std::to_string(i) + ".bmp", Picture(6 + i, 4, 24)));
    const std::string back = folder.Write("back.bmp", Picture(40, 30, 24));
    const std::string face = folder.Write("face.bmp", Picture(8, 8, 24));
    // The worker is held at the first panel while the rest is asked for.
    vdr_test::GatedFileSystem held(platform::FileSystem(), panels[0]);
    ReadOrder order(held);
    platform::ScopedFileSystem installed(order);
    CPlaneCache map;
    for (int i = 0; i < 4; ++i)
        map.Insert(i, map.CreateEntry(panels[static_cast<std::size_t>(i)]));
    ASSERT_TRUE(map.PreparePlane(0, true));
    ASSERT_TRUE(held.WaitForARead()) << "the worker never read the first panel";
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(map.PreparePlane(i, true)) << i;
    ASSERT_TRUE(Prepare(back));
    ASSERT_TRUE(Prepare(face));
    held.Open();
    CPictureStore::Instance().WaitUntilIdle();
    EXPECT_EQ(order.Paths(), (std::vector<std::string>{panels[0], back, face, panels[1], panels[2], panels[3]}));
    for (const std::string& path : {back, face})
        CPictureStore::Instance().Drop(path);
}

// The game's frame, begun by the test and ended when it leaves, also early.
struct FrameDrawn {
    FrameDrawn() { platform::BeginFrameWork(); }
    ~FrameDrawn() { End(); }
    void End()
    {
        if (drawn)
            platform::EndFrameWork();
        drawn = false;
    }
    bool drawn = true;
};

// The worker's giving way as a test sets it, back to the default when the test leaves.
struct YieldSet {
    YieldSet(std::optional<bool> yes, std::chrono::milliseconds longestWait)
    {
        CPictureStore::Instance().YieldToFrames(yes, longestWait);
    }
    ~YieldSet() { CPictureStore::Instance().YieldToFrames(std::nullopt); }
};

int Decoded() { return CPictureStore::Instance().GetCounts().decoded; }

// On one core the worker waits for the frame being drawn before it starts a picture, goes on
// at the frame's end, and under a frame that never ends waits each time only for its bound:
// every picture asked is decoded all the same, with the direct load's pixels. Not on one core
// it never waits.
TEST(PictureStore, OnOneCoreTheWorkerGivesWayToTheFrameAndStillDecodesEveryPicture)
{
    ScopedDisplay screen(XRGB8888);
    TempFolder folder;
    std::vector<std::string> paths;
    std::vector<Loaded> direct;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(folder.Write("yield" + std::to_string(i) + ".bmp", Picture(30 + 3 * i, 20 - i, 24)));
        direct.push_back(LoadPlane(paths.back()));
        ASSERT_EQ(direct.back().result, 0) << i;
    }
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    {
        // A wait the frame's end alone ends.
        YieldSet yielding(true, std::chrono::hours(1));
        FrameDrawn frame;
        ASSERT_TRUE(Prepare(paths[0]));
        vdr_test::AwaitObserved("the worker to give way to the frame",
                                [] { return platform::WorkWaitingForFrame() > 0; });
        EXPECT_EQ(Decoded(), before.decoded) << "a picture was decoded while the frame was drawn";
        frame.End();
        vdr_test::AwaitObserved("the frame's end to let the worker go on",
                                [&] { return Decoded() == before.decoded + 1; });
    }
    {
        // A frame drawn all the time: each wait lasts its bound, then the work goes on.
        YieldSet yielding(true, std::chrono::milliseconds(5));
        FrameDrawn frame;
        for (int i = 1; i < 4; ++i)
            ASSERT_TRUE(Prepare(paths[static_cast<std::size_t>(i)])) << i;
        vdr_test::AwaitObserved("every picture decoded under a frame that never ends (the worker held for good otherwise)",
                                [&] { return Decoded() == before.decoded + 4; });
    }
    const CPictureStore::Counts yielded = CPictureStore::Instance().GetCounts();
    EXPECT_GE(yielded.gaveWay - before.gaveWay, 2);
    for (std::size_t i = 0; i < paths.size(); ++i)
        ExpectSame(direct[i], LoadPlane(paths[i]), "given way before " + paths[i]);
    EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, 4);

    {
        YieldSet notOnOneCore(false, std::chrono::hours(1));
        FrameDrawn frame;
        ASSERT_TRUE(Prepare(paths[0]));
        // Its wait would be the frame's, which never ends: the test would not end either.
        vdr_test::AwaitObserved("the picture decoded though the frame is drawn (not on one core)",
                                [&] { return Decoded() == yielded.decoded + 1; });
    }
    EXPECT_EQ(CPictureStore::Instance().GetCounts().gaveWay, yielded.gaveWay);
    ExpectSame(direct[0], LoadPlane(paths[0]), "not on one core");
}

// Nobody waits for a worker that gives way: under a frame that never ends and a bound of an
// hour, a plane load of the picture the worker waits before loads the file itself at once, and
// a wait until the worker is idle ends with the rest decoded.
TEST(PictureStore, AWaiterIsNeverHeldByTheWorkersGivingWay)
{
    ScopedDisplay screen(RGB565);
    TempFolder folder;
    const std::string first = folder.Write("first.bmp", Picture(24, 16, 24));
    const std::string second = folder.Write("second.oxa", OxaPicture(9, 7));
    const Loaded firstDirect = LoadPlane(first), secondDirect = LoadPlane(second);
    ASSERT_EQ(firstDirect.result, 0);
    ASSERT_EQ(secondDirect.result, 0);
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    YieldSet yielding(true, std::chrono::hours(1));
    FrameDrawn frame;
    ASSERT_TRUE(Prepare(first));
    ASSERT_TRUE(Prepare(second));
    vdr_test::AwaitObserved("the worker to give way to the frame", [] { return platform::WorkWaitingForFrame() > 0; });

    const int written = PicturesWrittenOnThisThread();
    ExpectSame(firstDirect, LoadPlane(first), "loaded while the worker gives way");
    EXPECT_EQ(PicturesWrittenOnThisThread(), written + 1) << "the plane did not load its picture itself";
    EXPECT_EQ(CPictureStore::Instance().GetCounts().waited, before.waited);

    std::atomic<bool> idle{false};
    std::thread waiter([&] {
        CPictureStore::Instance().WaitUntilIdle();
        idle = true;
    });
    // Bounded: a wait until idle held by the worker's wait for the frame would end only with
    // the frame, which the test ends after it.
    EXPECT_TRUE(vdr_test::AwaitPatiently("the wait until idle to end", [&] { return idle.load(); }))
        << "the wait until idle was held by the worker's wait for the frame";
    // Let a held worker go, so that a failure ends the test rather than hanging it for an hour.
    frame.End();
    waiter.join();
    EXPECT_EQ(Decoded(), before.decoded + 1);
    ExpectSame(secondDirect, LoadPlane(second), "decoded for the waiter");
    EXPECT_EQ(CPictureStore::Instance().GetCounts().taken, before.taken + 1);
}

} // namespace
} // namespace orvascoEngine
