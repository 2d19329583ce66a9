#include "engine/draw/planes/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/text_label_plane.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "platform/fake_font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace orvascoEngine {
namespace {

struct TextOutCall {
    int x, y;
    std::string text;
    std::uint32_t color;
    int bkMode;
};

class RecordingContext : public CDeviceContext {
public:
    using CDeviceContext::CDeviceContext;
    int TextOut(int x, int y, std::string_view text) override
    {
        calls.push_back({x, y, std::string(text), GetTextColor(), GetBkMode()});
        return CDeviceContext::TextOut(x, y, text);
    }
    std::vector<TextOutCall> calls;
};

// Installs the fake rasterizer: every byte advances half the height; see its header.
class FakeFonts : public ::testing::Test {
protected:
    FakeFonts() { platform::SetFontRasterizer(fake); }
    ~FakeFonts() override { platform::SetFontRasterizer(nullptr); }

    std::shared_ptr<platform::FakeFontRasterizer> fake = std::make_shared<platform::FakeFontRasterizer>();
    CSurfaceInfo canvas;
    RecordingContext dc{&canvas};
};

TEST_F(FakeFonts, OneLineWithoutShadowOrBackground)
{
    CTextRenderer r;
    r.SetText("abc");
    r.SetShadowColor(kNoColor);
    r.Draw(&dc, 5, 7);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].x, 5);
    EXPECT_EQ(dc.calls[0].y, 7);
    EXPECT_EQ(dc.calls[0].text, "abc");
    EXPECT_EQ(dc.calls[0].color, 0xFFFFFFu);
    EXPECT_EQ(dc.calls[0].bkMode, BkTransparent);
    ASSERT_EQ(fake->record->created.size(), 1u);
    EXPECT_EQ(fake->record->created[0].faceName, SJIS("ＭＳ ゴシック"));
    EXPECT_EQ(fake->record->created[0].height, 16);
    EXPECT_EQ(fake->record->created[0].weight, 300);
    EXPECT_EQ(fake->record->created[0].quality, platform::kQualityProof);
}

struct ExtentCase {
    const char* name;
    std::string text;
    bool italic;
    std::uint32_t shadow;
    int width, height;
};

// Height 10, pitch 12: each byte is 5 wide, each line 10 tall.
TEST_F(FakeFonts, ExtentsFollowLinesPitchItalicAndShadow)
{
    const ExtentCase cases[] = {
        {"one line", "abcd", false, kNoColor, 20, 10},
        {"two lines", "ab\nabcdef", false, kNoColor, 30, 22},
        {"trailing newline", "abc\n", false, kNoColor, 15, 22},
        {"italic", "ab\nabcdef", true, kNoColor, 32, 22},
        {"shadow", "abcd", false, 0x808080, 22, 12},
    };
    for (const ExtentCase& c : cases) {
        CTextRenderer r;
        r.SetText(c.text);
        r.SetHeight(10);
        r.SetLinePitch(12);
        r.SetItalic(c.italic);
        r.SetShadowColor(c.shadow);
        int w = -1, h = -1;
        EXPECT_EQ(r.GetExtent(&w, &h), 0) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
    CTextRenderer empty;
    int w = -1, h = -1;
    EXPECT_EQ(empty.GetExtent(&w, &h), 1);
    EXPECT_EQ(w, 0);
    fake->refuseFonts = true;
    CTextRenderer noFont;
    noFont.SetText("a");
    EXPECT_EQ(noFont.GetExtent(&w, &h), 1);
    EXPECT_EQ(h, 0);
}

TEST_F(FakeFonts, LinesAreDrawnOneLinePitchApartIncludingAnEmptyLast)
{
    CTextRenderer r;
    r.SetText("ab\ncd\n");
    r.SetShadowColor(kNoColor);
    r.SetLinePitch(30);
    r.Draw(&dc, 1, 2);
    ASSERT_EQ(dc.calls.size(), 3u);
    EXPECT_EQ(dc.calls[1].y, 32);
    EXPECT_EQ(dc.calls[1].text, "cd");
    EXPECT_EQ(dc.calls[2].y, 62);
    EXPECT_EQ(dc.calls[2].text, "");
}

TEST_F(FakeFonts, ShadowFirstAndTheBackgroundOnlyUnderIt)
{
    CTextRenderer r;
    r.SetText("ab");
    r.SetBackColor(0x00FF00);
    r.SetShadowOffset(2, 3);
    r.Draw(&dc, 10, 10);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].x, 12);
    EXPECT_EQ(dc.calls[0].y, 13);
    EXPECT_EQ(dc.calls[0].color, 0x808080u);
    EXPECT_EQ(dc.calls[0].bkMode, BkOpaque);
    EXPECT_EQ(dc.calls[1].x, 10);
    EXPECT_EQ(dc.calls[1].color, 0xFFFFFFu);
    EXPECT_EQ(dc.calls[1].bkMode, BkTransparent);
    EXPECT_EQ(dc.GetBkColor(), 0x00FF00u);
}

TEST_F(FakeFonts, LongLinesAreDrawnWhole)
{
    CTextRenderer r;
    r.SetText(std::string(300, 'x') + "\ny");
    r.Draw(&dc, 0, 0);
    ASSERT_EQ(dc.calls.size(), 4u);
    EXPECT_EQ(dc.calls[0].text.size(), 300u);
}

TEST(TextSettings, FacesQualityAndVertical)
{
    CTextRenderer r;
    r.SetFontFace(2);
    r.SetVertical(true);
    EXPECT_EQ(r.GetFaceName(), "@" + SJIS("ＭＳ 明朝"));
    r.SetFaceName("@" + SJIS("ＭＳ 明朝"));
    EXPECT_EQ(r.GetFaceName(), "@" + SJIS("ＭＳ 明朝"));
    r.SetFontFace(9);
    r.SetVertical(false);
    EXPECT_EQ(r.GetFaceName(), "");
    r.SetQuality(3);
    EXPECT_EQ(r.GetQuality(), platform::kQualityAntialiased);
    r.SetQuality(7);
    EXPECT_EQ(r.GetQuality(), platform::kQualityAntialiased);
    r.SetQuality(4);
    EXPECT_EQ(r.GetQuality(), platform::kQualityNonAntialiased);
    r.SetSize(24);
    EXPECT_EQ(r.GetLinePitch(), 24);
}

std::uint8_t AlphaAt(CDibSurface& dib, int x, int y) { return dib.GetSurfaceInfo()->CellAt(x, y)[3]; }

// At 4 x 4 a fully covered pixel gets 255 and a half covered one (8 of 16 samples) 127: "-" of
// height 3 covers the top 6 of 12 enlarged rows, so output row 1 sees 2 covered rows of 4.
// Enlarged, it also steps 6 samples where it measures 1 pixel: the picture widens to 2 pixels
// to show the samples whole, the second column half covered.
TEST_F(FakeFonts, Antialias4xCountsSamples)
{
    CTextDibSurface dib;
    CTextRenderer& r = dib.GetRenderer();
    r.SetText("-");
    r.SetHeight(3);
    r.SetLinePitch(3);
    r.SetShadowColor(kNoColor);
    r.SetTextColor(0x0000FF);  // red, as 0x00BBGGRR
    ASSERT_EQ(dib.RenderAntialias4x(), 0);
    EXPECT_EQ(dib.GetSurfaceInfo()->type, ARGB8888);
    int w = 0, h = 0;
    ASSERT_EQ(dib.GetSize(&w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(AlphaAt(dib, 0, 0), 255);
    EXPECT_EQ(AlphaAt(dib, 0, 1), 127);
    EXPECT_EQ(AlphaAt(dib, 0, 2), 0);
    EXPECT_EQ(AlphaAt(dib, 1, 0), 127);
    EXPECT_EQ(AlphaAt(dib, 1, 1), 63);
    EXPECT_EQ(AlphaAt(dib, 1, 2), 0);
    const std::uint8_t* cell = dib.GetSurfaceInfo()->CellAt(0, 0);
    EXPECT_EQ(cell[0], 0);
    EXPECT_EQ(cell[2], 255);
    // The renderer's settings are back as they were.
    EXPECT_EQ(r.GetHeight(), 3);
    EXPECT_EQ(r.GetTextColor(), 0x0000FFu);
    EXPECT_EQ(r.GetQuality(), platform::kQualityProof);

    // 2 x 2: "|" covers the left half of each enlarged cell.
    r.SetText("||");
    r.SetHeight(4);
    ASSERT_EQ(dib.RenderAntialias2x(), 0);
    EXPECT_EQ(AlphaAt(dib, 0, 0), 255);
    EXPECT_EQ(AlphaAt(dib, 1, 0), 0);
}

// Where only the shadow is, the shadow colour shows at the shadow's alpha; the text wins where
// it is opaque.
TEST_F(FakeFonts, ShadowIsComposedUnderTheText)
{
    CTextDibSurface dib;
    CTextRenderer& r = dib.GetRenderer();
    r.SetText("a ");
    r.SetHeight(4);
    r.SetLinePitch(4);
    r.SetTextColor(0xFFFFFF);
    r.SetShadowColor(0x000080);
    r.SetShadowOffset(2, 0);
    ASSERT_EQ(dib.RenderAntialias2x(), 0);
    int w = 0, h = 0;
    dib.GetSize(&w, &h);
    EXPECT_EQ(w, 6);
    const std::uint8_t* text = dib.GetSurfaceInfo()->CellAt(0, 0);
    EXPECT_EQ(text[3], 255);
    EXPECT_EQ(text[2], 255);
    EXPECT_EQ(text[0], 255);
    const std::uint8_t* shadow = dib.GetSurfaceInfo()->CellAt(2, 0);
    EXPECT_EQ(shadow[3], 255);
    EXPECT_EQ(shadow[2], 0x80);
    EXPECT_EQ(shadow[0], 0);
    EXPECT_EQ(dib.GetSurfaceInfo()->CellAt(5, 0)[3], 0);
}

// The shadow is the text's coverage moved by the shadow offset, whichever way it points: a
// shadow alone matches the text alone drawn at the moved offset. (A fill without blue leaves the
// samples' coverage as it is, but makes the shadow's samples apart from the text's.)
TEST_F(FakeFonts, AntialiasedShadowIsTheTextMovedByItsOffset)
{
    struct ShadowCase {
        int dx, dy;
        std::uint32_t fill;
    };
    const ShadowCase cases[] = {{2, 3, 0}, {-2, -1, 0}, {3, -2, 0}, {0, 0, 0}, {-1, 2, 0x00FFFF00}};
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " fill " << c.fill);
        auto render = [&](std::uint32_t text, std::uint32_t shadow, int offsetX, int offsetY, CTextDibSurface* dib) {
            CTextRenderer& r = dib->GetRenderer();
            r.SetText("|xa x\r\nx|");
            r.SetHeight(5);
            r.SetLinePitch(6);
            r.SetTextColor(text);
            r.SetShadowColor(shadow);
            r.SetShadowOffset(c.dx, c.dy);
            dib->SetOffset(offsetX, offsetY);
            dib->GetSurfaceInfo()->fillColor = c.fill;
            ASSERT_EQ(dib->RenderAntialias4x(), 0);
        };
        CTextDibSurface shadowOnly, textOnly, both;
        render(kNoColor, 0x000080, 1, 1, &shadowOnly);
        render(0x000080, kNoColor, 1 + c.dx, 1 + c.dy, &textOnly);
        render(0xFFFFFF, 0x000080, 1, 1, &both);
        int sw = 0, sh = 0, tw = 0, th = 0;
        shadowOnly.GetSize(&sw, &sh);
        textOnly.GetSize(&tw, &th);
        int shadowCells = 0;
        for (int y = 0; y < std::min(sh, th); ++y)
            for (int x = 0; x < std::min(sw, tw); ++x) {
                const std::uint8_t* s = shadowOnly.GetSurfaceInfo()->CellAt(x, y);
                ASSERT_EQ(s[3], textOnly.GetSurfaceInfo()->CellAt(x, y)[3]) << x << "," << y;
                if (s[3] == 0)
                    continue;
                ++shadowCells;
                EXPECT_EQ(s[2], 0x80);
                // Under the text the shadow never shows more than the text and shadow together.
                EXPECT_GE(both.GetSurfaceInfo()->CellAt(x, y)[3], s[3]);
            }
        EXPECT_GT(shadowCells, 0);
    }
}

TEST_F(FakeFonts, RotatedTextTurnsClockwise)
{
    CTextDibSurface dib;
    CTextRenderer& r = dib.GetRenderer();
    r.SetText("|xxx xx");  // 7 bytes of height 10 (5 wide): 35 x 10
    r.SetHeight(10);
    r.SetShadowColor(kNoColor);
    r.SetTextColor(0xFFFFFF);
    dib.SetRotate(true);
    dib.GetSurfaceInfo()->fillColor = 0;
    ASSERT_EQ(dib.RenderOpaque(), 0);
    int w = 0, h = 0;
    dib.GetSize(&w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 35);
    // The text's top-left pixel lands at the top-right; its first column ("|" covers 2 of 5)
    // runs down the right edge.
    EXPECT_EQ(dib.GetDC()->GetPixel(9, 0), 0xFFFFFFu);
    EXPECT_EQ(dib.GetDC()->GetPixel(0, 1), 0xFFFFFFu);
    EXPECT_EQ(dib.GetDC()->GetPixel(9, 2), 0u);
    EXPECT_EQ(dib.GetDC()->GetPixel(9, 20), 0u);
    // The face was asked for with "@" while turning, and the flag is back afterwards.
    EXPECT_EQ(fake->record->created.back().faceName[0], '@');
    EXPECT_FALSE(r.IsVertical());
}

// The picture of an antialiased DIB as rows of '#' (the text colour, opaque), 's' (the shadow
// colour, opaque), '.' (clear) and '?' (anything else).
std::vector<std::string> AlphaPicture(CDibSurface& dib, std::uint32_t text, std::uint32_t shadow)
{
    auto bgr = [](std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    std::vector<std::string> rows;
    int w = 0, h = 0;
    dib.GetSize(&w, &h);
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = dib.GetSurfaceInfo()->CellAt(x, y);
            std::uint32_t colour = p[0] | (p[1] << 8) | (p[2] << 16);
            if (p[3] == 0)
                row += '.';
            else if (p[3] == 255 && colour == bgr(text))
                row += '#';
            else if (p[3] == 255 && colour == bgr(shadow))
                row += 's';
            else
                row += '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// "AB" at height 8 is one 8 x 8 box; the default shadow lies 2 right and 2 down.
CTextRenderer& SetTextAB(CTextDibSurface& dib)
{
    CTextRenderer& r = dib.GetRenderer();
    r.SetText("AB");
    r.SetHeight(8);
    r.SetLinePitch(8);
    EXPECT_EQ(r.GetShadowDx(), 2);
    EXPECT_EQ(r.GetShadowDy(), 2);
    return r;
}

TEST_F(FakeFonts, AntialiasedShadowsShowWholeEvenWithoutText)
{
    CTextDibSurface dib;
    CTextRenderer& r = SetTextAB(dib);
    const std::uint32_t shadow = r.GetShadowColor();

    ASSERT_EQ(dib.RenderAntialias2x(), 0);
    EXPECT_EQ(AlphaPicture(dib, 0xFFFFFF, shadow), (std::vector<std::string>{
        "########..",
        "########..",
        "########ss",
        "########ss",
        "########ss",
        "########ss",
        "########ss",
        "########ss",
        "..ssssssss",
        "..ssssssss",
    }));

    // Text switched off: only the shadow.
    r.SetTextColor(kNoColor);
    ASSERT_EQ(dib.RenderAntialias4x(), 0);
    EXPECT_EQ(AlphaPicture(dib, 0xFFFFFF, shadow), (std::vector<std::string>{
        "..........",
        "..........",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
        "..ssssssss",
    }));
}

// A text drawn four times as large can measure more than four times its own measure (here 9
// pixels high: 4 per byte, 18 at 36 pixels); the picture takes the larger size, so the last
// covered column is kept rather than cut off.
TEST_F(FakeFonts, AntialiasedPictureHoldsTheEnlargedText)
{
    CTextDibSurface dib;
    CTextRenderer& r = dib.GetRenderer();
    r.SetText("AB");
    r.SetHeight(9);
    r.SetLinePitch(9);
    r.SetShadowColor(kNoColor);
    int w = 0, h = 0;
    ASSERT_EQ(r.GetExtent(&w, &h), 0);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(dib.RenderAntialias4x(), 0);
    dib.GetSize(&w, &h);
    EXPECT_EQ(w, 9);  // 36 sample columns
    EXPECT_EQ(h, 9);
    EXPECT_EQ(dib.GetSurfaceInfo()->CellAt(8, 0)[3], 255);
}

TEST_F(FakeFonts, TurnedAntialiasedTextIsMeasuredBeforeTheTurn)
{
    CTextDibSurface dib;
    const std::uint32_t shadow = SetTextAB(dib).GetShadowColor();
    // Measured first (10 x 10), drawn with the shadow offset turned to (2, -2), so the shadow
    // above the text is cut off and what shows of it lands below the text after the turn.
    dib.SetRotate(true);
    ASSERT_EQ(dib.RenderAntialias2x(), 0);
    EXPECT_EQ(AlphaPicture(dib, 0xFFFFFF, shadow), (std::vector<std::string>{
        "..########",
        "..########",
        "..########",
        "..########",
        "..########",
        "..########",
        "..########",
        "..########",
        "....ssssss",
        "....ssssss",
    }));
}

// Without a shadow the turned picture is the plain one turned a quarter clockwise.
TEST_F(FakeFonts, TurnedAntialiasedTextIsThePlainPictureTurned)
{
    CTextDibSurface plain, turned;
    for (CTextDibSurface* dib : {&plain, &turned}) {
        dib->GetRenderer().SetText("-|x");
        dib->GetRenderer().SetHeight(6);
        dib->GetRenderer().SetShadowColor(kNoColor);
    }
    turned.SetRotate(true);
    ASSERT_EQ(plain.RenderAntialias4x(), 0);
    ASSERT_EQ(turned.RenderAntialias4x(), 0);
    int w = 0, h = 0, tw = 0, th = 0;
    plain.GetSize(&w, &h);
    turned.GetSize(&tw, &th);
    ASSERT_EQ(tw, h);
    ASSERT_EQ(th, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(AlphaAt(turned, h - 1 - y, x), AlphaAt(plain, x, y)) << x << "," << y;
}

TEST_F(FakeFonts, LabelPlanesRenderAndRememberTheirMode)
{
    testfixture::ScopedDisplay screen(RGB565);
    CTextLabelPlane label;
    EXPECT_EQ(label.RedrawContents(), 0);
    EXPECT_EQ(label.RenderOpaque(), 1);  // no text: nothing to measure
    label.GetRenderer().SetText(std::string(10, 'x'));
    label.GetRenderer().SetHeight(20);
    label.GetRenderer().SetShadowColor(kNoColor);
    label.SetRotate(true);
    ASSERT_EQ(label.RenderAntialias4x(), 0);
    int w = 0, h = 0;
    label.GetSize(&w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(label.GetSurfaceType(), ARGB4565);
    EXPECT_EQ(label.GetRenderMode(), 3);
    std::uint32_t pixel = 0;
    label.GetSurfaceInfo()->GetPixel(10, 50, &pixel);
    EXPECT_EQ(pixel, 0xF0F8FCF8u);

    // A display change rebuilds the plane and renders the text again in the same mode.
    EXPECT_EQ(screen.display.ChangeDisplay(XRGB8888, 640, 480), 0);
    EXPECT_EQ(label.GetSurfaceType(), ARGB8888);
    label.GetSurfaceInfo()->GetPixel(10, 50, &pixel);
    EXPECT_EQ(pixel, 0xFFFFFFFFu);

    label.SetRotate(false);
    label.SetFillColor(0x0000FF);
    label.GetRenderer().SetTextColor(0x00FF00);
    ASSERT_EQ(label.RenderOpaque(), 0);
    EXPECT_EQ(label.GetSurfaceType(), XRGB8888);
    label.GetSurfaceInfo()->GetPixel(1, 1, &pixel);
    EXPECT_EQ(pixel, 0x00FF00u);
}

// Labels are refilled with the same text frame after frame: a render that would draw the
// picture the plane still holds keeps it (no font made, the memory untouched), while any change
// of text, setting, mode, offset, turn or opaque fill, and any write to or release of the memory
// since, renders again (a picture of the same text and settings kept from before is copied
// rather than drawn: no font is made for it).
TEST_F(FakeFonts, LabelsRenderAgainOnlyWhenSomethingChanged)
{
    testfixture::ScopedDisplay screen(RGB565);
    struct Case {
        const char* change;
        int mode;  // 1 opaque, 3 4 x 4 antialiased
        std::function<void(CTextLabelPlane&)> apply;
        bool rendersAgain;
        bool drawsGlyphs;  // a new picture, not the one kept from the first render
    };
    const std::vector<Case> cases = {
        {"nothing, antialiased", 3, [](CTextLabelPlane&) {}, false, false},
        {"nothing, opaque", 1, [](CTextLabelPlane&) {}, false, false},
        {"the same text set again", 3, [](CTextLabelPlane& l) { l.GetRenderer().SetText("ab"); }, false, false},
        {"the text", 3, [](CTextLabelPlane& l) { l.GetRenderer().SetText("ac"); }, true, true},
        {"the colour", 3, [](CTextLabelPlane& l) { l.GetRenderer().SetTextColor(0x00FF00); }, true, true},
        {"the shadow", 3, [](CTextLabelPlane& l) { l.GetRenderer().SetShadowColor(0x808080); }, true, true},
        {"the height", 3, [](CTextLabelPlane& l) { l.GetRenderer().SetHeight(18); }, true, true},
        {"the weight", 1, [](CTextLabelPlane& l) { l.GetRenderer().SetWeight(700); }, true, true},
        {"the offset", 3, [](CTextLabelPlane& l) { l.SetOffset(1, 0); }, true, true},
        {"the turn", 3, [](CTextLabelPlane& l) { l.SetRotate(true); }, true, true},
        {"the opaque fill", 1, [](CTextLabelPlane& l) { l.SetFillColor(0x0000FF); }, true, true},
        {"the memory written", 3, [](CTextLabelPlane& l) { l.GetSurfaceInfo()->MarkChanged(); }, true, false},
        {"the memory released", 3, [](CTextLabelPlane& l) { l.Release(); }, true, false},
    };
    auto render = [](CTextLabelPlane& label, int mode) {
        return mode == 1 ? label.RenderOpaque() : label.RenderAntialias4x();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CTextLabelPlane label;
        label.GetRenderer().SetText("ab");
        label.GetRenderer().SetHeight(16);
        label.GetRenderer().SetShadowColor(kNoColor);
        ASSERT_EQ(render(label, c.mode), 0);
        const std::size_t fonts = fake->record->created.size();
        const std::uint64_t drawn = label.GetSurfaceInfo()->ChangeCount();
        c.apply(label);
        const std::uint64_t before = label.GetSurfaceInfo()->ChangeCount();
        ASSERT_EQ(render(label, c.mode), 0);
        EXPECT_EQ(fake->record->created.size() > fonts, c.drawsGlyphs);
        EXPECT_EQ(label.GetSurfaceInfo()->ChangeCount() != before, c.rendersAgain);
        if (!c.rendersAgain) {
            EXPECT_EQ(label.GetSurfaceInfo()->ChangeCount(), drawn);
        }
        int w = 0, h = 0;
        EXPECT_EQ(label.GetSize(&w, &h), 0);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }

    // With no picture kept, a render in another mode draws anew, and a display change still
    // redraws the held text (from its kept picture).
    CTextPictureCache::Instance().Clear();
    CTextLabelPlane label;
    label.GetRenderer().SetText("ab");
    label.GetRenderer().SetShadowColor(kNoColor);
    ASSERT_EQ(label.RenderOpaque(), 0);
    const std::size_t fonts = fake->record->created.size();
    ASSERT_EQ(label.RenderAntialias4x(), 0);
    EXPECT_GT(fake->record->created.size(), fonts);
    EXPECT_EQ(label.GetSurfaceType(), ARGB4565);
    const std::size_t beforeChange = fake->record->created.size();
    EXPECT_EQ(screen.display.ChangeDisplay(XRGB8888, 640, 480), 0);
    EXPECT_EQ(label.GetSurfaceType(), ARGB8888);
    EXPECT_EQ(fake->record->created.size(), beforeChange);
    std::uint32_t pixel = 0;
    label.GetSurfaceInfo()->GetPixel(1, 1, &pixel);
    EXPECT_EQ(pixel, 0xFFFFFFFFu);
}

// A font whose every text is one fixed mask: coverage from 0 to 255 in a pattern, placed at an
// offset from the drawing point. The texts it is asked to measure and to render are kept.
class PatternFont : public platform::IFont {
public:
    PatternFont(int left, int top, int width, int height) : m_left(left), m_top(top), m_width(width), m_height(height) {}
    void MeasureText(std::string_view text, int* width, int* height) override
    {
        measured.emplace_back(text);
        *width = m_width;
        *height = m_height;
    }
    void RenderText(std::string_view text, platform::TextMask* out) override
    {
        rendered.emplace_back(text);
        out->left = m_left;
        out->top = m_top;
        out->width = m_width;
        out->height = m_height;
        out->coverage.resize(static_cast<size_t>(m_width) * m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const int v = (x * 37 + y * 91) % 300;
                // Plenty of empty and of full coverage, and every level between.
                out->coverage[static_cast<size_t>(y) * m_width + x] =
                    static_cast<std::uint8_t>(v < 40 ? 0 : v > 255 ? 255 : v);
            }
    }

    std::vector<std::string> measured;
    std::vector<std::string> rendered;

private:
    int m_left, m_top, m_width, m_height;
};

// Text drawn into each layout at places inside, across every edge and wholly outside, with
// and without its background box, gives the bytes of the box painted and the mask blended
// cell by cell through the context's pixel reads and writes.
TEST(TextOut, BlendsTheMaskCellByCellAsThePixelCallsWould)
{
    const SurfaceType kTypes[] = {RGB565, RGB555, RGB888, XRGB8888, ARGB8888};
    const struct {
        int x, y;
    } kPlaces[] = {{3, 2}, {-7, 5}, {20, -4}, {30, 11}, {-9, -6}, {40, 2}, {3, 30}, {-40, 0}};
    for (SurfaceType type : kTypes)
        for (int bkMode : {BkTransparent, BkOpaque})
            for (const auto [x, y] : kPlaces) {
                SCOPED_TRACE(testing::Message() << "type " << type << " background " << bkMode << " at " << x << "," << y);
                const int w = 33, h = 17, cell = GetSurfaceCellBytes(type), pitch = w * cell + 4;
                std::vector<std::uint8_t> drawn(static_cast<size_t>(pitch) * h), expected;
                for (size_t i = 0; i < drawn.size(); ++i)
                    drawn[i] = static_cast<std::uint8_t>(i * 7 + 3);
                expected = drawn;
                CSurfaceInfo into, model;
                const Size size{w, h};
                into.Init(drawn.data(), pitch, &size, type);
                model.Init(expected.data(), pitch, &size, type);
                PatternFont font(2, -1, 13, 9);
                CDeviceContext dc(&into), reference(&model);
                dc.SelectFont(&font);
                dc.SetTextColor(0x3366CC);
                dc.SetBkMode(bkMode);
                dc.SetBkColor(0x8040C0);
                ASSERT_EQ(dc.TextOut(x, y, "a"), 0);
                if (bkMode == BkOpaque) {
                    int boxW = 0, boxH = 0;
                    font.MeasureText("a", &boxW, &boxH);
                    for (int py = y; py < y + boxH; ++py)
                        for (int px = x; px < x + boxW; ++px)
                            reference.SetPixel(px, py, 0x8040C0);
                }
                platform::TextMask mask;
                font.RenderText("a", &mask);
                for (int my = 0; my < mask.height; ++my)
                    for (int mx = 0; mx < mask.width; ++mx) {
                        const int px = x + mask.left + mx, py = y + mask.top + my, k = mask.At(mx, my);
                        const std::uint32_t under = reference.GetPixel(px, py);
                        if (k == 0 || under == kInvalidColor)
                            continue;
                        std::uint32_t mixed = 0;
                        for (int shift : {0, 8, 16}) {
                            const int c = (0x3366CC >> shift) & 0xFF, d = static_cast<int>((under >> shift) & 0xFF);
                            mixed |= static_cast<std::uint32_t>((c * k + d * (255 - k) + 127) / 255) << shift;
                        }
                        reference.SetPixel(px, py, mixed);
                    }
                EXPECT_EQ(drawn, expected);
            }
}

// The real rasterizer: the quit question rendered in each face into a label plane.
TEST(RealText, QuitQuestionInEachFace)
{
    testfixture::ScopedDisplay screen(XRGB8888);
    for (int face = 0; face < 4; ++face) {
        CTextLabelPlane label;
        CTextRenderer& r = label.GetRenderer();
        r.SetFontFace(face);
        r.SetSize(16);
        r.SetText(SJIS("本当に終了してよろしいですか？"));
        ASSERT_EQ(label.RenderAntialias2x(), 0);
        int w = 0, h = 0;
        label.GetSize(&w, &h);
        EXPECT_GE(w, 150) << face;
        EXPECT_LE(w, 15 * 17 + 2) << face;
        EXPECT_EQ(h, 18) << face;
        int opaque = 0, partial = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int a = label.GetSurfaceInfo()->CellAt(x, y)[3];
                opaque += a == 255;
                partial += a > 0 && a < 255;
            }
        EXPECT_GT(opaque, 100) << face;
        EXPECT_GT(partial, 100) << face;
    }
}

// Full-width punctuation and kana at the end of a long line, with the real fonts: the label
// holds the last character's ink whole, drawn as the same line shows it with a full-width space
// after it. The font's advances are rounded at each size (22-pixel Gothic steps 20 pixels a
// character, at four times the size 82), so antialiasing samples can run past the plain measure.
TEST(RealText, LastCharacterOfALineIsDrawnWhole)
{
    testfixture::ScopedDisplay screen(XRGB8888);
    const std::string line = SJIS("これまでの記録を引き継いで、新しい旅を始めます");
    const char* const kLast[] = {"？", "。", "、", "！", "「", "」", "か"};
    const int kFaces[] = {0, 2};  // the Gothic and, as labels use it, the bold Mincho
    const int kSizes[] = {12, 18, 22, 24};
    // Opaque, 2 x 2, 4 x 4, and 4 x 4 with a shorter second line (as in a message window).
    const struct {
        int mode;
        bool twoLines;
    } kModes[] = {{1, false}, {2, false}, {3, false}, {3, true}};
    auto render = [](CTextLabelPlane& label, int mode) {
        return mode == 1 ? label.RenderOpaque() : mode == 2 ? label.RenderAntialias2x() : label.RenderAntialias4x();
    };
    for (int face : kFaces)
        for (int size : kSizes)
            for (const auto [mode, twoLines] : kModes)
                for (const char* last : kLast) {
                    SCOPED_TRACE(testing::Message() << "face " << face << " size " << size << " mode " << mode
                                                    << (twoLines ? " two lines" : "") << " last " << last);
                    const std::string second = twoLines ? SJIS("\n短い行") : std::string();
                    CTextLabelPlane atEnd, inside;
                    for (CTextLabelPlane* label : {&atEnd, &inside}) {
                        CTextRenderer& r = label->GetRenderer();
                        r.SetFontFace(face);
                        r.SetWeight(face == 2 ? 700 : 300);
                        r.SetSize(size);
                        r.SetShadowColor(kNoColor);
                        r.SetTextColor(0xFFFFFF);
                        label->SetFillColor(0);
                    }
                    atEnd.GetRenderer().SetText(line + Utf8ToSjis(last) + second);
                    inside.GetRenderer().SetText(line + Utf8ToSjis(last) + SJIS("　") + second);
                    ASSERT_EQ(render(atEnd, mode), 0);
                    ASSERT_EQ(render(inside, mode), 0);
                    int w = 0, h = 0, iw = 0, ih = 0;
                    atEnd.GetSize(&w, &h);
                    inside.GetSize(&iw, &ih);
                    ASSERT_EQ(h, ih);
                    const CSurfaceInfo& a = *atEnd.GetSurfaceInfo();
                    const CSurfaceInfo& b = *inside.GetSurfaceInfo();
                    int outside = 0, differing = 0;
                    for (int y = 0; y < ih; ++y)
                        for (int x = 0; x < iw; ++x) {
                            const std::uint8_t* q = b.CellAt(x, y);
                            const bool ink = mode == 1 ? (q[0] | q[1] | q[2]) != 0 : q[3] != 0;
                            if (x >= w)
                                outside += ink;
                            else if (!std::equal(q, q + 4, a.CellAt(x, y)))
                                ++differing;
                        }
                    EXPECT_EQ(outside, 0) << "ink past the label's " << w << " columns";
                    EXPECT_EQ(differing, 0);
                }
}

} // namespace
} // namespace orvascoEngine
