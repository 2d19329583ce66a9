#include "engine/draw/planes/text_picture_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/draw/planes/text_label_plane.h"
#include "platform/fake_font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace orvascoEngine {
namespace {

// The fake rasterizer installed (each install starts the kept pictures afresh), on a 16-bit
// display.
class TextPictures : public ::testing::Test {
protected:
    // The pictures kept by the program's earlier tests go first: the cases count what they keep.
    TextPictures()
    {
        platform::SetFontRasterizer(fake);
        CTextPictureCache::Instance().Clear();
    }
    ~TextPictures() override
    {
        platform::SetFontRasterizer(nullptr);
        CTextPictureCache::Instance().Clear();
    }
    std::size_t FontsMade() const { return fake->record->created.size(); }
    std::size_t TextsRendered() const { return fake->record->rendered.size(); }

    std::shared_ptr<platform::FakeFontRasterizer> fake = std::make_shared<platform::FakeFontRasterizer>();
    testfixture::ScopedDisplay screen{RGB565};
};

// Every pixel of the plane, row by row, with its size in front.
std::vector<std::uint32_t> Pixels(CTextLabelPlane& label)
{
    int w = 0, h = 0;
    std::vector<std::uint32_t> out;
    if (label.GetSize(&w, &h) != 0)
        return out;
    out = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(label.GetSurfaceType())};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t pixel = 0;
            label.GetSurfaceInfo()->GetPixel(x, y, &pixel);
            out.push_back(pixel);
        }
    return out;
}

int Render(CTextLabelPlane& label, int mode)
{
    return mode == 1 ? label.RenderOpaque() : mode == 2 ? label.RenderAntialias2x() : label.RenderAntialias4x();
}

void SetLabel(CTextLabelPlane& label, const std::string& text)
{
    label.GetRenderer().SetText(text);
    label.GetRenderer().SetHeight(16);
    label.GetRenderer().SetShadowColor(0x404040);
    label.GetRenderer().SetShadowOffset(1, 1);
    label.SetFillColor(0x102030);
}

// A second label of the same text and settings (a panel built again) takes the first one's
// picture: no font is made, and the picture is the same to the pixel, in every mode, turned or
// not; a picture drawn after the kept ones are let go is the same again.
TEST_F(TextPictures, ALabelOfATextDrawnBeforeCopiesItsPicture)
{
    for (int mode : {1, 2, 3})
        for (bool rotate : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (rotate ? ", turned" : ""));
            CTextLabelPlane first;
            SetLabel(first, "ab|-c");
            first.SetRotate(rotate);
            ASSERT_EQ(Render(first, mode), 0);
            const std::size_t fonts = FontsMade();
            const std::size_t texts = TextsRendered();
            CTextLabelPlane second;
            SetLabel(second, "ab|-c");
            second.SetRotate(rotate);
            ASSERT_EQ(Render(second, mode), 0);
            EXPECT_EQ(FontsMade(), fonts);
            EXPECT_EQ(TextsRendered(), texts) << "the copied label rendered its text again";
            EXPECT_EQ(second.GetRenderMode(), mode);
            const std::vector<std::uint32_t> copied = Pixels(second);
            ASSERT_GT(copied.size(), 3u);
            EXPECT_EQ(copied, Pixels(first));

            CTextPictureCache::Instance().Clear();
            CTextLabelPlane drawn;
            SetLabel(drawn, "ab|-c");
            drawn.SetRotate(rotate);
            ASSERT_EQ(Render(drawn, mode), 0);
            EXPECT_GT(FontsMade(), fonts);
            EXPECT_GT(TextsRendered(), texts);
            EXPECT_EQ(Pixels(drawn), copied);
        }
}

// A picture drawn ahead from a plane's render key is the one that plane's render then copies:
// the render draws none, and its pixels are those a render of its own draws, in every mode,
// turned or not and at an offset. A picture kept already is not drawn again, nor an empty text.
TEST_F(TextPictures, APictureDrawnAheadIsTheOneTheRenderCopies)
{
    for (int mode : {1, 2, 3})
        for (bool rotate : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (rotate ? ", turned" : ""));
            CTextPictureCache::Instance().Clear();
            CTextLabelPlane label;
            SetLabel(label, "ab\n|-c");
            label.SetRotate(rotate);
            label.SetOffset(1, 2);
            CTextRenderer renderer = label.GetRenderer();
            const int before = CTextLabelPlane::PicturesDrawnOnThisThread();
            ASSERT_EQ(CTextLabelPlane::RenderAhead(label.RenderKeyOf(renderer, mode)), 0);
            ASSERT_EQ(CTextLabelPlane::RenderAhead(label.RenderKeyOf(renderer, mode)), 0);
            EXPECT_EQ(CTextLabelPlane::PicturesDrawnOnThisThread(), before + 1) << "a kept picture drawn again";
            const std::size_t fonts = FontsMade();
            ASSERT_EQ(Render(label, mode), 0);
            EXPECT_EQ(CTextLabelPlane::PicturesDrawnOnThisThread(), before + 1) << "the render drew its own";
            EXPECT_EQ(FontsMade(), fonts);
            const std::vector<std::uint32_t> copied = Pixels(label);
            ASSERT_GT(copied.size(), 3u);

            CTextPictureCache::Instance().Clear();
            CTextLabelPlane drawn;
            SetLabel(drawn, "ab\n|-c");
            drawn.SetRotate(rotate);
            drawn.SetOffset(1, 2);
            ASSERT_EQ(Render(drawn, mode), 0);
            EXPECT_EQ(Pixels(drawn), copied);
        }
    CTextRenderer empty;
    const std::size_t kept = CTextPictureCache::Instance().Count();
    EXPECT_EQ(CTextLabelPlane::RenderAhead(CTextPictureCache::KeyOf(empty, 3, 0, 0, false, 0)), 0);
    EXPECT_EQ(CTextPictureCache::Instance().Count(), kept);
}

// Whatever the render reads tells two pictures apart: a label that differs from the kept
// picture in any of them draws its own.
TEST_F(TextPictures, ALabelThatDiffersInAnythingTheRenderReadsDrawsItsOwn)
{
    struct Case {
        const char* change;
        int keptMode;  // the mode of the picture kept first
        int mode;      // the mode the differing label renders in
        std::function<void(CTextLabelPlane&)> apply;
    };
    const std::vector<Case> cases = {
        {"the text", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetText("ab\n|-d"); }},
        {"the text colour", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetTextColor(0x00FF00); }},
        {"the shadow colour", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetShadowColor(0x808080); }},
        {"the shadow offset", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetShadowOffset(2, 1); }},
        {"the height", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetHeight(18); }},
        {"the weight", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetWeight(700); }},
        {"the face", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetFontFace(2); }},
        {"the line pitch", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetLinePitch(30); }},
        {"vertical writing", 3, 3, [](CTextLabelPlane& l) { l.GetRenderer().SetVertical(true); }},
        {"the offset", 3, 3, [](CTextLabelPlane& l) { l.SetOffset(1, 0); }},
        {"the turn", 3, 3, [](CTextLabelPlane& l) { l.SetRotate(true); }},
        {"the factor", 3, 2, [](CTextLabelPlane&) {}},
        {"the opaque mode", 3, 1, [](CTextLabelPlane&) {}},
        {"the opaque fill", 1, 1, [](CTextLabelPlane& l) { l.SetFillColor(0x0000FF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CTextPictureCache::Instance().Clear();
        CTextLabelPlane kept;
        SetLabel(kept, "ab\n|-c");
        ASSERT_EQ(Render(kept, c.keptMode), 0);
        ASSERT_EQ(CTextPictureCache::Instance().Count(), 1u);
        CTextLabelPlane label;
        SetLabel(label, "ab\n|-c");
        c.apply(label);
        const std::size_t fonts = FontsMade();
        ASSERT_EQ(Render(label, c.mode), 0);
        EXPECT_GT(FontsMade(), fonts);
        EXPECT_EQ(CTextPictureCache::Instance().Count(), 2u);
    }
}

// A picture drawn with one rasterizer's glyphs is not used once another is installed.
TEST_F(TextPictures, ANewRasterizerDrawsAnew)
{
    CTextLabelPlane first;
    SetLabel(first, "abc");
    ASSERT_EQ(first.RenderAntialias4x(), 0);
    auto other = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(other);
    CTextLabelPlane second;
    SetLabel(second, "abc");
    ASSERT_EQ(second.RenderAntialias4x(), 0);
    EXPECT_FALSE(other->record->created.empty());
}

// The kept pictures stay within their bytes: the least recently used go first, a picture used
// again stays, and a picture too large to keep is drawn each time.
TEST_F(TextPictures, KeptPicturesStayWithinTheirBytes)
{
    CTextPictureCache& cache = CTextPictureCache::Instance();
    auto label = [](const std::string& text, int height) {
        auto l = std::make_unique<CTextLabelPlane>();
        l->GetRenderer().SetText(text);
        l->GetRenderer().SetHeight(height);
        l->GetRenderer().SetShadowColor(kNoColor);
        return l;
    };
    // 64 bytes of text at height 64: 2048 x 64 pixels of 4 bytes, 512 KB, more than one
    // picture may keep.
    auto large = label(std::string(64, 'x'), 64);
    ASSERT_EQ(large->RenderAntialias4x(), 0);
    EXPECT_EQ(cache.Count(), 0u);
    const std::size_t fonts = FontsMade();
    auto again = label(std::string(64, 'x'), 64);
    ASSERT_EQ(again->RenderAntialias4x(), 0);
    EXPECT_GT(FontsMade(), fonts);

    // Pictures of 16 bytes of text at height 64 (about 512 x 64 pixels, 128 KB each), so some
    // 64 fill the kept bytes; the first is used again after each further one is drawn.
    auto first = label("first-----------", 64);
    ASSERT_EQ(first->RenderAntialias4x(), 0);
    int w = 0, h = 0;
    ASSERT_EQ(first->GetSize(&w, &h), 0);
    const std::size_t picture = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    ASSERT_LE(picture, CTextPictureCache::kMaxPictureBytes);
    const std::size_t fits = CTextPictureCache::kMaxBytes / picture;
    for (std::size_t i = 0; i < fits + 8; ++i) {
        auto l = label("n" + std::to_string(1000 + i) + std::string(11, '-'), 64);
        ASSERT_EQ(l->RenderAntialias4x(), 0);
        auto reused = label("first-----------", 64);
        ASSERT_EQ(reused->RenderAntialias4x(), 0);
    }
    EXPECT_LE(cache.Bytes(), CTextPictureCache::kMaxBytes);
    EXPECT_EQ(cache.Count(), fits);
    const std::size_t before = FontsMade();
    auto reused = label("first-----------", 64);
    ASSERT_EQ(reused->RenderAntialias4x(), 0);
    EXPECT_EQ(FontsMade(), before);
    auto oldest = label("n1000-----------", 64);
    ASSERT_EQ(oldest->RenderAntialias4x(), 0);
    EXPECT_GT(FontsMade(), before);
}

// The rows of a 32-bit DIB, with its size in front.
std::vector<std::uint32_t> DibPixels(CDibSurface& dib)
{
    CSurfaceInfo& info = *dib.GetSurfaceInfo();
    std::vector<std::uint32_t> out = {static_cast<std::uint32_t>(info.width), static_cast<std::uint32_t>(info.height),
                                      static_cast<std::uint32_t>(info.type)};
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, info.CellAt(x, y), 4);
            out.push_back(pixel);
        }
    return out;
}

// Texts are drawn on workers too (an adventure's read-ahead): threads that take and keep
// pictures at once each get the picture of their own key, while pictures come and go.
TEST_F(TextPictures, ThreadsShareTheKeptPictures)
{
    CTextPictureCache& cache = CTextPictureCache::Instance();
    // Four pictures drawn here; the threads copy them and keep pictures of their own beside.
    std::vector<CTextPictureKey> keys;
    std::vector<std::vector<std::uint32_t>> drawn;
    for (int t = 0; t < 4; ++t) {
        CTextDibSurface text;
        text.GetRenderer().SetText("t" + std::string(static_cast<std::size_t>(t + 1), '|'));
        text.GetRenderer().SetHeight(16);
        ASSERT_EQ(text.RenderAntialias4x(), 0);
        keys.push_back(CTextPictureCache::KeyOf(text.GetRenderer(), 3, 0, 0, false, 0));
        cache.Keep(keys.back(), text);
        drawn.push_back(DibPixels(text));
    }
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &cache, &keys, &drawn, &mismatches, &started] {
            // All four start together.
            ++started;
            while (started.load() < 4)
                std::this_thread::yield();
            for (int round = 0; round < 1000; ++round) {
                const std::size_t which = static_cast<std::size_t>((t + round) % 4);
                CDibSurface copy;
                if (!cache.Restore(keys[which], &copy) || DibPixels(copy) != drawn[which])
                    ++mismatches[static_cast<std::size_t>(t)];
                // A picture of this thread's own, kept and let go again as others come.
                CTextPictureKey own = keys[which];
                own.offsetX = 1 + t * 1000 + round;
                cache.Keep(own, copy);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_LE(cache.Bytes(), CTextPictureCache::kMaxBytes);
}

} // namespace
} // namespace orvascoEngine
