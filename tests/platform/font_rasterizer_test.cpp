#include "platform/font_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_encoding.h"

namespace platform {
namespace {

const char* const kFaces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};
const char* const kSentence = "本当に終了してよろしいですか？";

TEST(FaceMapping, ClassicFacesMapToIpaFonts)
{
    EXPECT_EQ(MapFaceFamily("ＭＳ ゴシック"), "IPAGothic");
    EXPECT_EQ(MapFaceFamily("ＭＳ Ｐゴシック"), "IPAPGothic");
    EXPECT_EQ(MapFaceFamily("ＭＳ 明朝"), "IPAMincho");
    EXPECT_EQ(MapFaceFamily("ＭＳ Ｐ明朝"), "IPAPMincho");
    EXPECT_EQ(MapFaceFamily(""), "IPAGothic");
    EXPECT_EQ(MapFaceFamily("DejaVu Sans"), "DejaVu Sans");
}

struct Coverage {
    int covered = 0;
    int partial = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Coverage Examine(const TextMask& mask)
{
    Coverage c;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            int v = mask.At(x, y);
            if (v == 0)
                continue;
            ++c.covered;
            if (v != 255)
                ++c.partial;
            c.minX = std::min(c.minX, x + mask.left);
            c.maxX = std::max(c.maxX, x + mask.left);
            c.minY = std::min(c.minY, y + mask.top);
            c.maxY = std::max(c.maxY, y + mask.top);
        }
    return c;
}

class RealFaces : public ::testing::TestWithParam<const char*> {};

// Each classic face draws the quit question at a plausible size: fifteen characters of a
// 16-pixel cell, the ink inside the cell box, antialiased by default and monochrome on request.
TEST_P(RealFaces, DrawsTheQuitQuestion)
{
    auto rasterizer = CreateFreeTypeRasterizer();
    FontDesc desc;
    desc.faceName = Utf8ToCp932(GetParam());
    desc.height = 16;
    auto font = rasterizer->CreateFont(desc);
    ASSERT_NE(font, nullptr);
    std::string text = Utf8ToCp932(kSentence);
    int w = 0, h = 0;
    font->MeasureText(text, &w, &h);
    EXPECT_EQ(h, 16);
    EXPECT_GE(w, 15 * 10);
    EXPECT_LE(w, 15 * 17);

    TextMask mask;
    font->RenderText(text, &mask);
    Coverage c = Examine(mask);
    EXPECT_GT(c.covered, 15 * 20);
    EXPECT_GT(c.partial, 0);
    EXPECT_GE(c.minX, 0);
    EXPECT_LT(c.maxX, w);
    // Ink keeps to the cell; a serif may reach one pixel past it, as with the classic rasterizer.
    EXPECT_GE(c.minY, -1);
    EXPECT_LE(c.maxY, 16);
    EXPECT_GT(c.maxX - c.minX, w * 3 / 4);

    desc.quality = kQualityNonAntialiased;
    auto mono = rasterizer->CreateFont(desc);
    ASSERT_NE(mono, nullptr);
    mono->RenderText(text, &mask);
    c = Examine(mask);
    EXPECT_GT(c.covered, 15 * 15);
    EXPECT_EQ(c.partial, 0);
}

// Characters of a single pixel's width (a bar, a dot, a quote at 16 pixels, monochrome) draw
// their stroke like any other.
TEST_P(RealFaces, ThinCharactersDrawTheirStroke)
{
    FontDesc desc;
    desc.faceName = Utf8ToCp932(GetParam());
    desc.height = 16;
    desc.quality = kQualityNonAntialiased;
    auto font = CreateFreeTypeRasterizer()->CreateFont(desc);
    ASSERT_NE(font, nullptr);
    int thinnest = 1 << 30;
    for (const char* text : {"|", ".", "'", "!", "i", "l", ":"}) {
        TextMask mask;
        font->RenderText(text, &mask);
        const Coverage c = Examine(mask);
        EXPECT_GT(c.covered, 0) << text;
        if (c.covered > 0)
            thinnest = std::min(thinnest, c.maxX - c.minX + 1);
    }
    EXPECT_EQ(thinnest, 1) << "no character of the row is one pixel wide: the row tests nothing";
}

// The font configuration read ahead on its own thread (asked for twice: the second does
// nothing) serves the first font made after it, which waits for the thread: in a process of
// its own, so that no earlier lookup has read the configuration already.
TEST(RealFonts, AConfigurationReadAheadServesTheFirstFont)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool drawn = false;
            {
                LoadFontConfigAhead();
                LoadFontConfigAhead();
                FontDesc desc;
                desc.faceName = Utf8ToCp932(kFaces[0]);
                desc.height = 16;
                auto font = CreateFreeTypeRasterizer()->CreateFont(desc);
                TextMask mask;
                if (font)
                    font->RenderText(Utf8ToCp932(kSentence), &mask);
                drawn = font && Examine(mask).covered > 15 * 20;
            }
            std::exit(drawn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The '@' face turns every wide character a quarter turn and keeps its advance: a character's
// ink is taller than wide where it was wider than tall ("ー" stands up).
TEST_P(RealFaces, VerticalFaceTurnsWideCharacters)
{
    auto rasterizer = CreateFreeTypeRasterizer();
    FontDesc desc;
    desc.faceName = Utf8ToCp932(std::string("@") + GetParam());
    desc.height = 24;
    auto font = rasterizer->CreateFont(desc);
    ASSERT_NE(font, nullptr);
    std::string text = Utf8ToCp932("ーー");
    desc.faceName = Utf8ToCp932(GetParam());
    auto flat = rasterizer->CreateFont(desc);
    int w = 0, h = 0, flatW = 0, flatH = 0;
    font->MeasureText(text, &w, &h);
    flat->MeasureText(text, &flatW, &flatH);
    EXPECT_EQ(w, flatW);
    EXPECT_EQ(h, 24);
    TextMask mask;
    font->RenderText(text, &mask);
    Coverage c = Examine(mask);
    ASSERT_GT(c.covered, 0);
    EXPECT_GT(c.maxY - c.minY, 10);
    EXPECT_LT(c.maxX - c.minX, w);
    EXPECT_GE(c.minY, 0);
    EXPECT_LT(c.maxY, 24);

    flat->RenderText(text, &mask);
    Coverage f = Examine(mask);
    EXPECT_LT(f.maxY - f.minY, 8);
}

INSTANTIATE_TEST_SUITE_P(Faces, RealFaces, ::testing::ValuesIn(kFaces));

TEST(RealFonts, ItalicLeansPastTheCellAndUnderlineMarksTheWholeLine)
{
    auto rasterizer = CreateFreeTypeRasterizer();
    FontDesc desc;
    desc.faceName = Utf8ToCp932("ＭＳ ゴシック");
    desc.height = 32;
    auto plain = rasterizer->CreateFont(desc);
    desc.italic = true;
    auto italic = rasterizer->CreateFont(desc);
    TextMask a, b;
    plain->RenderText("IIII", &a);
    italic->RenderText("IIII", &b);
    EXPECT_GT(Examine(b).maxX, Examine(a).maxX);

    desc.italic = false;
    desc.underline = true;
    auto underlined = rasterizer->CreateFont(desc);
    int w = 0, h = 0;
    underlined->MeasureText("a b", &w, &h);
    underlined->RenderText("a b", &b);
    Coverage c = Examine(b);
    EXPECT_EQ(c.minX, 0);
    EXPECT_EQ(c.maxX, w - 1);
}

// The mask spans the cell box and the ink a glyph puts outside it, here above it: the full-width
// overline at 16 pixels and the bar at 20 reach a row over the cell in this face.
TEST(RealFonts, TheMaskSpansTheCellAndInkAboveIt)
{
    auto rasterizer = CreateFreeTypeRasterizer();
    struct Row {
        const char* text;
        int height;
        FontQuality quality;
    } rows[] = {{"￣", 16, kQualityNonAntialiased}, {"|", 20, FontQuality{}}, {"a￣|", 20, FontQuality{}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(r.height));
        FontDesc desc;
        desc.faceName = Utf8ToCp932("ＭＳ ゴシック");
        desc.height = r.height;
        desc.quality = r.quality;
        auto font = rasterizer->CreateFont(desc);
        ASSERT_NE(font, nullptr);
        TextMask mask;
        font->RenderText(Utf8ToCp932(r.text), &mask);
        const Coverage c = Examine(mask);
        ASSERT_GT(c.covered, 0);
        ASSERT_LT(c.minY, 0) << "no ink above the cell: the row tests nothing";
        EXPECT_EQ(mask.top, c.minY);
        EXPECT_EQ(mask.top + mask.height, std::max(r.height, c.maxY + 1));
    }
}

TEST(RealFonts, CellHeightAndCharacterHeightFollowTheSign)
{
    auto rasterizer = CreateFreeTypeRasterizer();
    FontDesc desc;
    desc.faceName = Utf8ToCp932("ＭＳ 明朝");
    desc.height = 20;
    int w = 0, h = 0;
    rasterizer->CreateFont(desc)->MeasureText("A", &w, &h);
    EXPECT_EQ(h, 20);
    desc.height = -20;
    rasterizer->CreateFont(desc)->MeasureText("A", &w, &h);
    EXPECT_GE(h, 20);
}

// Fonts of several sizes and styles share a face and its rendered glyphs: drawing with them in
// turn (each twice, so the second draw comes from the shared glyphs) gives what each draws on
// a rasterizer of its own.
TEST(RealFonts, FontsSharingAFaceDrawAsEachDrawsAlone)
{
    struct Row {
        const char* face;
        int height;
        int weight;
        bool italic;
        int quality;
    } rows[] = {
        {"ＭＳ ゴシック", 16, 400, false, kQualityProof},
        {"ＭＳ ゴシック", 56, 400, false, kQualityProof},
        {"ＭＳ ゴシック", 16, 700, false, kQualityProof},
        {"ＭＳ ゴシック", 16, 400, true, kQualityProof},
        {"ＭＳ ゴシック", 16, 400, false, kQualityNonAntialiased},
        {"@ＭＳ ゴシック", 16, 400, false, kQualityProof},
        {"ＭＳ ゴシック", -20, 400, false, kQualityProof},
    };
    const std::string text = Utf8ToCp932("見張り番 AB1");
    auto describe = [](const Row& r) {
        FontDesc desc;
        desc.faceName = Utf8ToCp932(r.face);
        desc.height = r.height;
        desc.weight = r.weight;
        desc.italic = r.italic;
        desc.quality = r.quality;
        return desc;
    };
    std::vector<TextMask> alone;
    std::vector<std::pair<int, int>> aloneSizes;
    for (const Row& r : rows) {
        auto font = CreateFreeTypeRasterizer()->CreateFont(describe(r));
        ASSERT_NE(font, nullptr);
        TextMask mask;
        font->RenderText(text, &mask);
        int w = 0, h = 0;
        font->MeasureText(text, &w, &h);
        alone.push_back(mask);
        aloneSizes.emplace_back(w, h);
    }
    auto shared = CreateFreeTypeRasterizer();
    std::vector<std::unique_ptr<IFont>> fonts;
    for (const Row& r : rows)
        fonts.push_back(shared->CreateFont(describe(r)));
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i << " round " << round);
            TextMask mask;
            fonts[i]->RenderText(text, &mask);
            EXPECT_EQ(mask.left, alone[i].left);
            EXPECT_EQ(mask.top, alone[i].top);
            EXPECT_EQ(mask.width, alone[i].width);
            EXPECT_EQ(mask.height, alone[i].height);
            EXPECT_TRUE(mask.coverage == alone[i].coverage);
            int w = 0, h = 0;
            fonts[i]->MeasureText(text, &w, &h);
            EXPECT_EQ(std::make_pair(w, h), aloneSizes[i]);
        }
    }
}

} // namespace
} // namespace platform
