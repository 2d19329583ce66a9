#include "engine/draw/planes/text_ahead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/pixel_memory.h"
#include "platform/fake_font_rasterizer.h"
#include "platform/font_rasterizer.h"
#include "tests/platform/child_process.h"

namespace orvascoEngine {
namespace {

struct Rendered {
    int glyphsMade = 0;
    int sampleMemoryTaken = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Renders on a rasterizer of its own (no glyph made before), after making the text ready
// ahead or not.
Rendered RenderOnFreshFonts(const CTextRenderer& settings, int f, bool ahead)
{
    platform::SetFontRasterizer(platform::CreateFreeTypeRasterizer());
    Rendered out;
    if (ahead) {
        CTextAhead texts;
        texts.Ask(settings, f);
        while (!texts.Idle())
            // A character's two glyphs may carry a step one past its bound.
            EXPECT_LE(texts.Work(2), 3);
    }
    CTextDibSurface dib;
    dib.GetRenderer() = settings;
    const int glyphs = platform::GlyphsRasterizedOnThisThread();
    const int taken = CTextDibSurface::SampleMemoryTakenOnThisThread();
    EXPECT_EQ(f == 4 ? dib.RenderAntialias4x() : dib.RenderAntialias2x(), 0);
    out.glyphsMade = platform::GlyphsRasterizedOnThisThread() - glyphs;
    out.sampleMemoryTaken = CTextDibSurface::SampleMemoryTakenOnThisThread() - taken;
    EXPECT_EQ(dib.GetSize(&out.width, &out.height), 0);
    out.pixels.assign(dib.GetBits(), dib.GetBits() + static_cast<std::size_t>(out.width) * out.height * 4);
    platform::SetFontRasterizer(nullptr);
    return out;
}

// The real fonts: a text made ready ahead renders without making a glyph or taking sample
// memory, and its picture is the one rendered without the read-ahead, byte for byte.
TEST(TextAhead, AskedTextsRenderWithoutMakingAGlyphAndLookAsWithout)
{
    const struct Row {
        int face;
        int size;
        int weight;
        bool italic;
        std::uint32_t shadow;
        int f;
        const char* text;
    } rows[] = {
        {2, 16, 700, false, kNoColor, 4, "今夜も荒れ野は静かだ。\n……静かすぎる。"},
        {0, 13, 300, false, 0x202020, 4, "灯りを貸して、AB12"},
        {3, 19, 700, true, kNoColor, 2, "ミレスよ。\n\n道に迷ったの。"},
        {1, 21, 300, false, 0x404040, 2, "襲撃者 x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "face " << row.face << " size " << row.size << " x" << row.f);
        // On a thread of its own: its sample memory starts empty.
        std::thread([&] {
            CTextRenderer settings;
            settings.SetFontFace(row.face);
            settings.SetSize(row.size);
            settings.SetLinePitch(row.size + 6);
            settings.SetWeight(row.weight);
            settings.SetItalic(row.italic);
            settings.SetShadowColor(row.shadow);
            settings.SetTextColor(0xF0E0D0);
            settings.SetText(Utf8ToSjis(row.text));
            const Rendered direct = RenderOnFreshFonts(settings, row.f, false);
            // The read-ahead's render on a thread of its own too: the direct render's sample
            // memory would serve it otherwise.
            Rendered ahead;
            std::thread([&] { ahead = RenderOnFreshFonts(settings, row.f, true); }).join();
            EXPECT_GT(direct.glyphsMade, 0);
            EXPECT_GT(direct.sampleMemoryTaken, 0) << "a thread's first render takes sample memory";
            EXPECT_EQ(ahead.glyphsMade, 0) << "the render made glyphs the read-ahead should have";
            EXPECT_EQ(ahead.sampleMemoryTaken, 0) << "the render took sample memory";
            EXPECT_EQ(ahead.width, direct.width);
            EXPECT_EQ(ahead.height, direct.height);
            EXPECT_TRUE(ahead.pixels == direct.pixels) << "the picture differs with the read-ahead";
        }).join();
    }
}

// A thread's renders keep their sample memory: it is taken by the first render (or made ready
// ahead) and again only for a text larger than it, or too large to keep; the pictures are as
// rendered on memory of their own.
TEST(TextAhead, RendersOnAThreadKeepTheirSampleMemory)
{
    auto fake = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(fake);
    auto renderer = [](const std::string& text, int size) {
        CTextRenderer r;
        r.SetSize(size);
        r.SetShadowColor(0x303030);
        r.SetText(text);
        return r;
    };
    auto taken = [](const CTextRenderer& r, int f, std::vector<std::uint8_t>* pixels) {
        CTextDibSurface dib;
        dib.GetRenderer() = r;
        dib.GetSurfaceInfo()->fillColor = 0x112233;
        const int before = CTextDibSurface::SampleMemoryTakenOnThisThread();
        EXPECT_EQ(f == 4 ? dib.RenderAntialias4x() : dib.RenderAntialias2x(), 0);
        int w = 0, h = 0;
        dib.GetSize(&w, &h);
        pixels->assign(dib.GetBits(), dib.GetBits() + static_cast<std::size_t>(w) * h * 4);
        return CTextDibSurface::SampleMemoryTakenOnThisThread() - before;
    };
    // What the renders draw, each on a thread of its own.
    const CTextRenderer small = renderer("ab-|c", 16), other = renderer("x|y\nzz", 20);
    // About 3200 x 340 samples: past the memory a thread takes at first (2 MB), within its limit.
    const CTextRenderer wide = renderer(std::string(40, 'w') + "\nw", 40);
    // Its samples (about 6400 x 780 cells at 4 x 4) are past what a thread keeps.
    const CTextRenderer large = renderer(std::string(50, 'w') + "\n-\n|", 64);
    std::vector<std::uint8_t> alone[4], pixels;
    int i = 0;
    for (const CTextRenderer* r : {&small, &other, &large, &wide})
        std::thread([&] { taken(*r, 4, &alone[i++]); }).join();
    std::thread([&] {
        // Two buffers are taken: over a filled picture the shadow has samples of its own.
        EXPECT_EQ(taken(small, 4, &pixels), 2);
        EXPECT_EQ(pixels, alone[0]);
        EXPECT_EQ(taken(small, 2, &pixels), 0) << "a text no larger took sample memory again";
        EXPECT_EQ(taken(other, 4, &pixels), 0) << "the first memory taken did not hold a larger text";
        EXPECT_EQ(pixels, alone[1]);
        // A text larger than what was taken grows it once.
        EXPECT_EQ(taken(wide, 4, &pixels), 2);
        EXPECT_EQ(pixels, alone[3]);
        EXPECT_EQ(taken(wide, 4, &pixels), 0);
        EXPECT_EQ(taken(small, 4, &pixels), 0);
        EXPECT_EQ(pixels, alone[0]);
        EXPECT_EQ(taken(large, 4, &pixels), 2);
        EXPECT_EQ(pixels, alone[2]);
        EXPECT_EQ(taken(large, 4, &pixels), 2);
        EXPECT_EQ(taken(other, 4, &pixels), 0);
        EXPECT_EQ(pixels, alone[1]);
    }).join();
    std::thread([&] {
        CTextDibSurface::ReserveSamples(other, 4);
        CTextRenderer plain = other;
        plain.SetShadowColor(kNoColor);
        CTextDibSurface dib;
        dib.GetRenderer() = plain;
        const int before = CTextDibSurface::SampleMemoryTakenOnThisThread();
        EXPECT_EQ(dib.RenderAntialias4x(), 0);
        EXPECT_EQ(CTextDibSurface::SampleMemoryTakenOnThisThread(), before) << "the reserved memory was not used";
    }).join();
    platform::SetFontRasterizer(nullptr);
}

} // namespace
// Pages of memory this thread touched for the first time so far.
long PagesFaultedOnThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The sample memory a thread keeps is large (2 MB at first), but only the pages its texts'
// samples reach are touched: a small text's first render faults a few pages in, not the whole
// memory (512 pages of 4 KB); a text made ready ahead has its pages touched then, so its render
// faults none of them in (only its picture and glyphs): under half of what the same render faults
// in cold. The renders run in a forked child: there the first write to any page faults, whether
// it is fresh or copied from the parent, so the counts do not depend on what the allocator kept
// from the program's earlier tests (which served the samples from memory already touched, and a
// cold render counted no fault).
TEST(TextAhead, SampleMemoryIsTouchedOnlyWhereTextsReach)
{
    if (vdr_test::kThreadChecker)
        GTEST_SKIP() << vdr_test::kForkWithThreadsSkip;
    auto fake = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(fake);
    auto renderer = [](const std::string& text, int size) {
        CTextRenderer r;
        r.SetSize(size);
        r.SetText(text);
        return r;
    };
    // Samples of about 64 x 64 cells (16 KB, 4 pages).
    const CTextRenderer small = renderer("ab", 16);
    // Samples of about 3200 x 320 cells (4 MB, 1000 pages).
    const CTextRenderer wide = renderer(std::string(40, 'w') + "\nw", 40);
    // The pages a render faulted in, or -1 when it failed.
    auto faultsOfRender = [](const CTextRenderer& r) {
        CTextDibSurface dib;
        dib.GetRenderer() = r;
        const long before = PagesFaultedOnThisThread();
        if (dib.RenderAntialias4x() != 0)
            return -1L;
        return PagesFaultedOnThisThread() - before;
    };
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each render on a fresh thread, with memory fresh from the system, not blocks the pool
        // kept from earlier tests.
        long faults[3] = {-1, -1, -1};
        CPixelMemoryPool::Instance().Drop();
        std::thread([&] { faults[0] = faultsOfRender(small); }).join();
        CPixelMemoryPool::Instance().Drop();
        std::thread([&] { faults[1] = faultsOfRender(wide); }).join();
        CPixelMemoryPool::Instance().Drop();
        std::thread([&] {
            CTextDibSurface::ReserveSamples(wide, 4);
            faults[2] = faultsOfRender(wide);
        }).join();
        _exit(write(results[1], faults, sizeof faults) == sizeof faults ? 0 : 1);
    }
    close(results[1]);
    long faults[3] = {-1, -1, -1};
    const bool read = ::read(results[0], faults, sizeof faults) == sizeof faults;
    close(results[0]);
    int status = 0;
    waitpid(child, &status, 0);
    platform::SetFontRasterizer(nullptr);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child measured nothing";
    const long smallFirst = faults[0], cold = faults[1], ready = faults[2];
    ASSERT_GE(smallFirst, 0) << "the small text did not render";
    ASSERT_GE(cold, 0) << "the wide text did not render";
    ASSERT_GE(ready, 0) << "the wide text made ready did not render";
    // Half the 512 pages of the memory a thread keeps at first: a render that touched it all
    // would fault them in on top of its own (and of a sanitizer's shadow pages).
    EXPECT_LT(smallFirst, 256) << "the first render touched sample memory its text does not reach";
    // A sanitizer's own shadow pages come on top of both counts, so the two are compared rather
    // than held to a number.
    EXPECT_LT(ready * 2, cold) << "the render faulted in samples made ready ahead (" << ready << " pages, " << cold
                               << " cold)";
}

} // namespace orvascoEngine
