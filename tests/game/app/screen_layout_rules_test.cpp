// The layout check's rules on small frames made here: blits of a map tile, a panel's plate,
// its words and an icon handed to the watch as a frame's draws would be, then checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/surface_info.h"
#include "game/gui/button.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/app/screen_layout.h"

namespace VDR {
namespace {

using namespace orvascoEngine;

// A plane of w x h filled with one colour (0xAARRGGBB on a plane with alpha cells).
void Fill(CFastPlane& plane, int w, int h, SurfaceType type, std::uint32_t colour)
{
    ASSERT_EQ(plane.CreateSurfaceOfType(w, h, type), 0);
    plane.SetFillColor(colour);
    plane.Clear(nullptr);
}

// The faults of a kind (a phrase of their message) among a check's.
std::vector<std::string> Matching(const std::vector<std::string>& faults, const std::string& phrase)
{
    std::vector<std::string> found;
    for (const std::string& fault : faults)
        if (fault.find(phrase) != std::string::npos)
            found.push_back(fault);
    return found;
}

class LayoutRules : public ::testing::Test {
protected:
    LayoutRules()
    {
        Fill(screen, 640, 480, XRGB8888, 0x000000);
        Fill(tile, 64, 32, XRGB8888, 0x40A040);
        Fill(backdrop, 640, 480, XRGB8888, 0x6080A0);
        // The words: a block of opaque ink with a clear margin, as a rendered line.
        Fill(words, 60, 14, ARGB8888, 0x00000000);
        CSurfaceInfo* ink = words.GetSurfaceInfo();
        EXPECT_EQ(ink->Lock(), 0);
        for (int y = 2; y < 12; ++y)
            for (int x = 2; x < 58; ++x) {
                const std::uint32_t white = 0xFFFFFFFF;
                std::memcpy(ink->CellAt(x, y), &white, 4);
            }
        ink->Unlock();
        Fill(icon, 16, 16, ARGB8888, 0xFFE0C040);
        panel.AddChild(plate, "BACK");
        panel.AddChild(text, "WORDS");
        panel.AddChild(second, "MORE");
        panel.AddChild(mark, "ICON");
    }

    // The map: one tile under the panel's place (100, 100 - 164, 132), drawn by the map view.
    void DrawMap(test::CScreenLayoutWatch& watch)
    {
        watch.OnMapView(&screen, true);
        watch.OnDraw(&mapTile, &screen, &tile, 100, 100, 255, nullptr, nullptr);
        watch.OnMapView(&screen, false);
    }

    testfixture::ScopedDisplay display{XRGB8888};
    CFastPlane screen, tile, backdrop, words, icon;
    // Who drew: a map tile and a background no panel holds, and a panel's own pictures.
    CGraphicObject mapTile, background;
    CPanel panel;
    CGraphicObject* plate = new CGraphicObject();
    CTextObject* text = new CTextObject();
    CTextObject* second = new CTextObject();
    CGraphicObject* mark = new CGraphicObject();
};

// Words on a plate drawn over the map: the plate must hide the map behind the ink (at least
// 0.95 of it); a plate with 4-bit alpha cells one step below full (14 of 15) does not.
// The child play writes its faults to the report and the test reads them back: a fault that
// names a text with a line break (a help text) reaches the test whole, and the lines around it
// keep their kind.
TEST(LayoutReport, AFaultOverSeveralLinesIsReadBackWhole)
{
    const std::vector<std::string> faults = {"HELP/TEXT \"first line\nsecond line\nthird\" runs into the frame",
                                             "TITLE \"one line\" stands too near the top edge"};
    std::stringstream report;
    report << "checked a.png title (3 readings, 1 buttons)\n";
    test::WriteLayoutFaults(report, faults);
    report << "checked b.png map (2 readings, 0 buttons)\n";
    test::WriteLayoutFaults(report, {"a fault that ends with a break\n"});
    test::LayoutReport read;
    test::ReadLayoutReport(report, &read);
    EXPECT_EQ(read.checked,
              (std::vector<std::string>{"a.png title (3 readings, 1 buttons)", "b.png map (2 readings, 0 buttons)"}));
    EXPECT_EQ(read.faults, (std::vector<std::string>{faults[0], faults[1], "a fault that ends with a break\n"}));
}

TEST_F(LayoutRules, WordsOverTheMapNeedAPlateThatHidesIt)
{
    struct Row {
        const char* what;
        int plateAlpha;
        bool map;
        int wordsX, wordsY;
        bool fault;
    } rows[] = {
        {"a plate of 200 of 255 over a tile", 200, true, 100, 110, true},
        {"a plate of 238 of 255 (14/15) over a tile", 238, true, 100, 110, true},
        {"a plate of 246 of 255 over a tile", 246, true, 100, 110, false},
        {"an opaque plate over a tile", 255, true, 100, 110, false},
        {"the same plate with no map drawn", 200, false, 100, 110, false},
        {"the words on the plate beside the tile", 200, true, 200, 160, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane plateCells;
        Fill(plateCells, 240, 120, ARGB8888, static_cast<std::uint32_t>(r.plateAlpha) << 24 | 0x202030);
        test::CScreenLayoutWatch watch;
        if (r.map)
            DrawMap(watch);
        watch.OnDraw(plate, &screen, &plateCells, 80, 80, 255, nullptr, nullptr);
        watch.OnDraw(text, &screen, &words, r.wordsX, r.wordsY, 255, nullptr, nullptr);
        const std::vector<std::string> faults =
            Matching(watch.Check("test", "frame"), "lets the map show through");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        // It names the words, the plate and the place (the words' first ink over the tile).
        EXPECT_NE(faults[0].find("CTextObject WORDS"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("CGraphicObject BACK [80,80 - 320,200]"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("at 102,112"), std::string::npos) << faults[0];
    }
}

// Two rows of a panel's words straight over a background, with nothing of their panel under
// them, read as loose words; a plate under them, or a lone caption, is fine.
TEST_F(LayoutRules, APanelsRowsStandOnAPlateOfTheirPanel)
{
    struct Row {
        const char* what;
        bool plated;
        bool twoRows;
        bool fault;
    } rows[] = {
        {"two rows with no plate", false, true, true},
        {"two rows on a plate", true, true, false},
        {"one caption with no plate", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane plateCells;
        Fill(plateCells, 240, 120, ARGB8888, 0xC8202030);
        test::CScreenLayoutWatch watch;
        watch.OnDraw(&background, &screen, &backdrop, 0, 0, 255, nullptr, nullptr);
        if (r.plated)
            watch.OnDraw(plate, &screen, &plateCells, 80, 80, 255, nullptr, nullptr);
        watch.OnDraw(text, &screen, &words, 100, 100, 255, nullptr, nullptr);
        if (r.twoRows)
            watch.OnDraw(second, &screen, &words, 100, 130, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "stand loose");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("the words of CPanel [102,102 - 158,142]"), std::string::npos) << faults[0];
    }
}

// On the map a single line of a panel's words needs a plate of its panels too, when that panel
// draws pictures of its own elsewhere (a prompt left on the tiles beside its buttons); a line on
// its plate, or the words of a panel that draws nothing (a figure over a cell), are fine.
TEST_F(LayoutRules, ALoneLineOnTheMapStandsOnAPlateOfItsPanel)
{
    struct Row {
        const char* what;
        int plateX, plateY;
        bool panelDraws;
        bool fault;
    } rows[] = {
        {"the line on the tile, its panel's plate elsewhere", 300, 300, true, true},
        {"the line on its panel's plate over the tile", 90, 90, true, false},
        {"the line of a panel that draws nothing", 300, 300, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane plateCells;
        Fill(plateCells, 240, 120, ARGB8888, 0xFF202030);
        test::CScreenLayoutWatch watch;
        DrawMap(watch);
        if (r.panelDraws)
            watch.OnDraw(plate, &screen, &plateCells, r.plateX, r.plateY, 255, nullptr, nullptr);
        watch.OnDraw(text, &screen, &words, 104, 104, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "stands on the map");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("CTextObject WORDS"), std::string::npos) << faults[0];
    }
}

// An icon that starts or is centred on its panel's plate stays on it: past any edge is a fault
// (the one it crosses named), inside (to the edge) or wholly beside the plate is not.
TEST_F(LayoutRules, AnIconOrAStripStaysOnItsPlate)
{
    CFastPlane plateCells;
    Fill(plateCells, 100, 60, ARGB8888, 0xFF202030);
    struct Row {
        const char* what;
        CFastPlane* picture;
        int x, y;
        const char* edge;  // null: no fault
    };
    // A strip (a button's face, 96 x 24: as wide as no icon is) that starts on the plate keeps
    // within it too; one that only ends on it is another panel's business.
    CFastPlane strip;
    Fill(strip, 96, 24, ARGB8888, 0xFF8090A0);
    const Row rows[] = {
        {"icon 6 below the plate's foot (160)", &icon, 150, 150, "bottom"},
        {"icon 6 past its right edge (200)", &icon, 190, 120, "right"},
        {"icon centred on the plate, 6 over its left edge (100)", &icon, 94, 120, "left"},
        {"icon 6 over its top edge (100), as a mark on a plate's frame", &icon, 120, 94, "top"},
        {"icon's corner on the plate's corner", &icon, 184, 144, nullptr},
        {"icon inside", &icon, 120, 110, nullptr},
        {"icon apart from the plate", &icon, 300, 300, nullptr},
        {"strip 6 past the right edge, as the order button was", &strip, 110, 120, "right"},
        {"strip 4 inside", &strip, 104, 130, nullptr},
        {"strip's foot 4 below the plate's", &strip, 120, 140, "bottom"},
        {"strip starting left of the plate", &strip, 60, 120, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::CScreenLayoutWatch watch;
        watch.OnDraw(plate, &screen, &plateCells, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(mark, &screen, r.picture, r.x, r.y, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "runs past the");
        if (!r.edge) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string("runs past the ") + r.edge + " edge of its plate CGraphicObject BACK"),
                  std::string::npos)
            << faults[0];
        EXPECT_NE(faults[0].find("the picture CGraphicObject ICON"), std::string::npos) << faults[0];
    }
}

// Words keep 10 pixels from each of the screen's four edges: ink 8 pixels in is a fault naming
// the edge, ink 10 pixels in is not. (The words' ink starts 2 pixels into their picture and ends
// 2 before its right and foot, so the picture stands 2 pixels further out.)
TEST_F(LayoutRules, WordsKeepTheMarginFromEveryEdge)
{
    struct Row {
        int x, y;
        const char* edge;  // null: no fault
    } rows[] = {
        {6, 200, "left"},      // ink from x 8
        {8, 200, nullptr},     // ink from x 10
        {574, 200, "right"},   // ink to x 632
        {572, 200, nullptr},   // ink to x 630
        {300, 6, "top"},       // ink from y 8
        {300, 8, nullptr},     // ink from y 10
        {300, 460, "bottom"},  // ink to y 472
        {300, 458, nullptr},   // ink to y 470
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        test::CScreenLayoutWatch watch;
        watch.OnDraw(text, &screen, &words, r.x, r.y, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "pixels of the screen's");
        if (!r.edge) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string("within 10 pixels of the screen's ") + r.edge + " edge"),
                  std::string::npos)
            << faults[0];
        EXPECT_NE(faults[0].find("CTextObject WORDS"), std::string::npos) << faults[0];
    }
}

// A digit is drawn from a part of its picture (a cell of a strip): when the part cuts through the
// glyph, the ink on the part's edge going on beyond it, the digit shows clipped; a part holding
// its whole glyph, beside another cell's glyph, is fine.
TEST_F(LayoutRules, ADigitsPartHoldsItsWholeGlyph)
{
    // Two cells of 10 x 20, each glyph inked over columns 3 to 7 and rows 2 to 17 of its cell.
    CFastPlane strip;
    Fill(strip, 20, 20, ARGB8888, 0x00000000);
    CSurfaceInfo* ink = strip.GetSurfaceInfo();
    ASSERT_EQ(ink->Lock(), 0);
    for (int y = 2; y < 18; ++y)
        for (int x : {3, 4, 5, 6, 7, 13, 14, 15, 16, 17}) {
            const std::uint32_t white = 0xFFFFFFFF;
            std::memcpy(ink->CellAt(x, y), &white, 4);
        }
    ink->Unlock();
    CNumberObject count;
    struct Row {
        Rect part;
        const char* edge;  // null: no fault
    } rows[] = {
        {{0, 0, 10, 20}, nullptr},   // the first cell whole
        {{10, 0, 20, 20}, nullptr},  // the second cell whole
        {{0, 4, 10, 20}, "top"},     // two rows of the glyph left above
        {{0, 0, 10, 14}, "bottom"},  // four rows left below
        {{0, 0, 6, 20}, "right"},    // two columns left beside
        {{5, 0, 15, 20}, "left"},    // half a glyph on each side
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.part.left) + "," + std::to_string(r.part.top) + " - " +
                     std::to_string(r.part.right) + "," + std::to_string(r.part.bottom));
        test::CScreenLayoutWatch watch;
        watch.OnDraw(&count, &screen, &strip, 200, 100, 255, nullptr, &r.part);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "is cut at its");
        if (!r.edge) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string("is cut at its ") + r.edge + " edge"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("a digit of CNumberObject"), std::string::npos) << faults[0];
    }
}

// A plate's contents keep clear of its frame: words 10 pixels from its sides, 8 under its top
// and 6 over its foot; a button on it and a plate laid on it the same.
TEST_F(LayoutRules, APlatesContentsKeepClearOfItsFrame)
{
    // The plate: 100,100 - 300,200. The words' ink lies 2 pixels inside their picture.
    CFastPlane plateCells, innerCells;
    Fill(plateCells, 200, 100, ARGB8888, 0xFF202030);
    Fill(innerCells, 120, 60, ARGB8888, 0xFF303040);
    auto* box = new CSpriteButton();
    auto* inner = new CGraphicObject();
    panel.AddChild(box, "SWITCH");
    panel.AddChild(inner, "INNER");
    enum Kind { kWords, kButton, kPlate };
    struct Row {
        Kind kind;
        int x, y;
        const char* edge;  // null: no fault
    } rows[] = {
        {kWords, 106, 150, "left"},     // ink from 108, 8 in
        {kWords, 108, 150, nullptr},    // ink from 110
        {kWords, 234, 150, "right"},    // ink to 292
        {kWords, 232, 150, nullptr},    // ink to 290
        {kWords, 150, 104, "top"},      // ink from 106
        {kWords, 150, 106, nullptr},    // ink from 108
        {kWords, 150, 184, "bottom"},   // ink to 196
        {kWords, 150, 182, nullptr},    // ink to 194
        {kButton, 276, 150, "right"},   // its picture to 292
        {kButton, 270, 150, nullptr},   // to 286
        {kPlate, 176, 120, "right"},    // an inner plate to 296, along the outer's right edge
        {kPlate, 160, 120, nullptr},    // to 280
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.kind) + " at " + std::to_string(r.x) + "," + std::to_string(r.y));
        test::CScreenLayoutWatch watch;
        watch.OnDraw(plate, &screen, &plateCells, 100, 100, 255, nullptr, nullptr);
        const char* phrase = "stands too near the ";
        if (r.kind == kWords) {
            watch.OnDraw(text, &screen, &words, r.x, r.y, 255, nullptr, nullptr);
        } else if (r.kind == kButton) {
            watch.OnDraw(box, &screen, &icon, r.x, r.y, 255, nullptr, nullptr);
        } else {
            watch.OnDraw(inner, &screen, &innerCells, r.x, r.y, 255, nullptr, nullptr);
            phrase = "runs along the ";
        }
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), phrase);
        if (!r.edge) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string(phrase) + r.edge + " edge of"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("CGraphicObject BACK [100,100 - 300,200]"), std::string::npos) << faults[0];
    }
}

// A number and the words of the next column on its row keep 8 pixels apart ("3200HP" reads as
// one word); words with no number after them (a unit's sign) are no column.
TEST_F(LayoutRules, ColumnsOnARowKeepApart)
{
    auto* value = new CNumberObject();
    auto* next = new CNumberObject();
    panel.AddChild(value, "VALUE");
    panel.AddChild(next, "NEXT");
    struct Row {
        int gap;
        bool nextValue;
        bool fault;
    } rows[] = {{6, true, true}, {8, true, false}, {6, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.gap) + (r.nextValue ? " before a value" : " alone"));
        test::CScreenLayoutWatch watch;
        // Ink of the value 102 - 158; of the words from 158 + gap.
        watch.OnDraw(value, &screen, &words, 100, 200, 255, nullptr, nullptr);
        watch.OnDraw(text, &screen, &words, 156 + r.gap, 200, 255, nullptr, nullptr);
        if (r.nextValue)
            watch.OnDraw(next, &screen, &words, 156 + r.gap + 70, 200, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "runs into the next column's");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("CNumberObject VALUE"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("CTextObject WORDS"), std::string::npos) << faults[0];
    }
}

// Words just right of a switch's box stand level with it: their middle at most 2 pixels off the
// box's middle, up or down.
TEST_F(LayoutRules, ASwitchsWordsStandLevelWithItsBox)
{
    auto* box = new CSpriteButton();
    panel.AddChild(box, "SWITCH");
    struct Row {
        int y;  // the words' picture; their ink 10 high from y + 2
        const char* fault;
    } rows[] = {{101, nullptr}, {99, nullptr}, {98, "above"}, {104, "below"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y);
        test::CScreenLayoutWatch watch;
        // The box: 100,100 - 116,116, its middle at 108.
        watch.OnDraw(box, &screen, &icon, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(text, &screen, &words, 118, r.y, 255, nullptr, nullptr);
        const std::vector<std::string> faults =
            Matching(watch.Check("test", "frame"), "the middle of the button beside it");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string("stands ") + r.fault + " the middle"), std::string::npos) << faults[0];
    }
}

// A portrait over its panel's plate stays inside the plate's frame at the sides and the foot,
// and may rise over the top edge by its head (0.4 of its height), not by its shoulders.
TEST_F(LayoutRules, APortraitStandsInsideItsPlatesFrame)
{
    // A bust of 60 x 80: a head 20 wide over 40 rows, shoulders the whole width below.
    CFastPlane bust;
    Fill(bust, 60, 80, ARGB8888, 0x00000000);
    CSurfaceInfo* ink = bust.GetSurfaceInfo();
    ASSERT_EQ(ink->Lock(), 0);
    for (int y = 0; y < 80; ++y)
        for (int x = y < 40 ? 20 : 0; x < (y < 40 ? 40 : 60); ++x) {
            const std::uint32_t skin = 0xFFC09070;
            std::memcpy(ink->CellAt(x, y), &skin, 4);
        }
    ink->Unlock();
    CFastPlane plateCells;
    Fill(plateCells, 200, 100, ARGB8888, 0xFF202030);
    auto* face = new CFaceObject();
    panel.AddChild(face, "FACE");
    struct Row {
        int x, y;
        const char* edge;  // null: no fault
    } rows[] = {
        {120, 70, nullptr},  // the plate's top (100) behind its head, 30 of 80 above it
        {120, 110, nullptr}, // wholly on the plate
        {120, 40, "top"},    // the top edge through its shoulders, 60 of 80 above it
        {100, 110, "left"},  // on the left rim
        {120, 130, "bottom"},// past the foot (200)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        test::CScreenLayoutWatch watch;
        watch.OnDraw(plate, &screen, &plateCells, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(face, &screen, &bust, r.x, r.y, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "the portrait");
        if (!r.edge) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(std::string("lies over the ") + r.edge + " edge of its plate"), std::string::npos)
            << faults[0];
    }
}

// A bust whose picture ends in a straight cut across its shoulders must end where something
// covers the cut: on the screen's foot, behind a plate drawn over its foot, or inside a plate or
// window it stands on. Over the map or a screen-wide backdrop the cut line floats over nothing,
// and a window drawn over it lets it show. A bust that ends in a round foot, and a name plate
// framed all round, are whole.
TEST_F(LayoutRules, APortraitsCutFootIsCoveredOrFramed)
{
    // A bust of 60 x 80: a head 20 wide over 40 rows, shoulders below; a flat foot runs the
    // whole width to the last row, a round one narrows to 8 pixels over the last 20 rows.
    auto bustOf = [](CFastPlane& bust, bool flat) {
        Fill(bust, 60, 80, ARGB8888, 0x00000000);
        CSurfaceInfo* ink = bust.GetSurfaceInfo();
        ASSERT_EQ(ink->Lock(), 0);
        for (int y = 0; y < 80; ++y) {
            int from = y < 40 ? 20 : 0, to = y < 40 ? 40 : 60;
            if (!flat && y >= 60) {
                from = 26 * (y - 59) / 20;
                to = 60 - from;
            }
            for (int x = from; x < to; ++x) {
                const std::uint32_t skin = 0xFFC09070;
                std::memcpy(ink->CellAt(x, y), &skin, 4);
            }
        }
        ink->Unlock();
    };
    CFastPlane flatBust, roundBust, namePlate, plateCells, windowCells;
    bustOf(flatBust, true);
    bustOf(roundBust, false);
    // A name plate: a picture framed all round, its top row as wide as its foot.
    Fill(namePlate, 60, 80, ARGB8888, 0xFF283048);
    Fill(plateCells, 200, 100, ARGB8888, 0xFF202030);
    // A window that lets the scene behind show through.
    Fill(windowCells, 200, 100, ARGB8888, 0x80202030);
    auto* face = new CFaceObject();
    panel.AddChild(face, "FACE");
    enum Under { kNothing, kMap, kBackdrop, kPlateBefore, kPlateAfter, kWindowBefore, kWindowAfter };
    enum Shape { kRound, kFlat, kName };
    struct Row {
        const char* what;
        Shape shape;
        int y;  // the bust's top; its foot is its last row, y + 79
        Under under;
        bool fault;
    } rows[] = {
        {"a cut foot over nothing", kFlat, 20, kNothing, true},
        {"a cut foot over the map", kFlat, 40, kMap, true},
        {"a cut foot over a screen-wide backdrop", kFlat, 20, kBackdrop, true},
        {"a cut foot on the screen's foot", kFlat, 400, kBackdrop, false},
        {"a cut foot a row above the screen's foot", kFlat, 399, kBackdrop, true},
        {"a cut foot behind a plate drawn over it", kFlat, 40, kPlateAfter, false},
        {"a cut foot showing through a window drawn over it", kFlat, 40, kWindowAfter, true},
        {"a cut foot inside a plate it stands on", kFlat, 110, kPlateBefore, false},
        {"a cut foot inside a window it stands in", kFlat, 110, kWindowBefore, false},
        {"a cut foot on the last row of a plate it stands on", kFlat, 120, kPlateBefore, false},
        {"a cut foot a row under a plate it stands on", kFlat, 121, kPlateBefore, true},
        {"a round foot over nothing", kRound, 20, kNothing, false},
        {"a name plate over nothing", kName, 20, kNothing, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::CScreenLayoutWatch watch;
        if (r.under == kMap)
            DrawMap(watch);
        if (r.under == kBackdrop)
            watch.OnDraw(&background, &screen, &backdrop, 0, 0, 255, nullptr, nullptr);
        // The plate or window: 100,100 - 300,200.
        CFastPlane* under = r.under == kWindowBefore || r.under == kWindowAfter ? &windowCells : &plateCells;
        if (r.under == kPlateBefore || r.under == kWindowBefore)
            watch.OnDraw(plate, &screen, under, 100, 100, 255, nullptr, nullptr);
        CFastPlane* picture = r.shape == kFlat ? &flatBust : r.shape == kRound ? &roundBust : &namePlate;
        watch.OnDraw(face, &screen, picture, 120, r.y, 255, nullptr, nullptr);
        if (r.under == kPlateAfter || r.under == kWindowAfter)
            watch.OnDraw(plate, &screen, under, 100, 100, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "cut straight across");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("CFaceObject FACE"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("row " + std::to_string(r.y + 79)), std::string::npos) << faults[0];
    }
}

// A list's chip says what it is: a bare disc does not; a mark on its face (letters, a face) or
// words of the chip's own panel do. A number beside it is no name.
TEST_F(LayoutRules, AChipShowsAWordANameOrAMark)
{
    struct Row {
        const char* what;
        bool mark;
        bool words;
        bool fault;
    } rows[] = {
        {"a bare disc", false, false, true},
        {"a disc with a mark on its face", true, false, false},
        {"a bare disc with words of its panel", false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The chip's face: 40 x 40 of one colour, with a light block in its middle for the mark.
        CFastPlane face;
        Fill(face, 40, 40, ARGB8888, 0xFF806040);
        if (r.mark) {
            CSurfaceInfo* cells = face.GetSurfaceInfo();
            ASSERT_EQ(cells->Lock(), 0);
            const std::uint32_t light = 0xFFF0F0F0;
            for (int y = 14; y < 26; ++y)
                for (int x = 14; x < 22; ++x)
                    std::memcpy(cells->CellAt(x, y), &light, 4);
            cells->Unlock();
        }
        CPanel chipPanel;
        auto* chip = new CStateButton();
        auto* number = new CNumberObject();
        auto* name = new CTextObject();
        chipPanel.AddChild(chip, "CHIP");
        chipPanel.AddChild(number, "NUM");
        chipPanel.AddChild(name, "NAME");
        test::CScreenLayoutWatch watch;
        watch.OnDraw(chip, &screen, &face, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(number, &screen, &icon, 150, 112, 255, nullptr, nullptr);
        if (r.words)
            watch.OnDraw(name, &screen, &words, 150, 130, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "shows no word, name or mark");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("the chip CStateButton CHIP [100,100 - 140,140]"), std::string::npos) << faults[0];
    }
}

// A number's ink over a name plate's ink is a fault; a number beside the plate is not.
TEST_F(LayoutRules, ANumberNeverPrintsOverANamePlate)
{
    for (int x : {110, 170}) {
        SCOPED_TRACE(x);
        CFastPlane namePlate;
        Fill(namePlate, 60, 20, ARGB8888, 0xFF303050);
        auto* nameGraphic = new CNameGraphic();
        auto* figure = new CNumberObject();
        panel.AddChild(nameGraphic, "NAME");
        panel.AddChild(figure, "HP");
        test::CScreenLayoutWatch watch;
        watch.OnDraw(nameGraphic, &screen, &namePlate, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(figure, &screen, &icon, x, 102, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "prints over the name plate");
        if (x > 160) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("CNameGraphic NAME [100,100 - 160,120]"), std::string::npos) << faults[0];
    }
}

// A picture partly off the screen is cut there unless it slides: drawn at the same place the
// frame before, it is a fault naming the edge; moved since, or wholly on the screen, it is not.
TEST_F(LayoutRules, NothingStandsCutByTheScreensEdgeButWhatSlides)
{
    struct Row {
        const char* what;
        int before, now;
        bool fault;
    } rows[] = {
        {"held partly off the left edge", -10, -10, true},
        {"sliding in from the left", -30, -10, false},
        {"held wholly on the screen", 20, 20, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane bust;
        Fill(bust, 60, 80, ARGB8888, 0xFFA08060);
        test::CScreenLayoutWatch watch;
        watch.OnDraw(mark, &screen, &bust, r.before, 200, 255, nullptr, nullptr);
        watch.FrameEnded();
        watch.OnDraw(mark, &screen, &bust, r.now, 200, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "is cut by the screen's");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("CGraphicObject ICON [-10,200 - 50,280] is cut by the screen's left edge"),
                  std::string::npos)
            << faults[0];
    }
}

// A picture of another panel over a chip's face or name hides whose chip it is: a banner laid
// over the face is a fault naming both; the banner beside the chip, or the chip's own panel
// drawing over it, is not.
TEST_F(LayoutRules, NoOtherPanelCoversAChipsFaceOrName)
{
    struct Row {
        const char* what;
        int bannerX;
        bool own;
        bool fault;
    } rows[] = {
        {"another panel's banner over the face", 80, false, true},
        {"the banner beside the chip", 200, false, false},
        {"the chip's own panel drawing over its face", 80, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane chipCells, faceCells, bannerCells;
        Fill(chipCells, 120, 60, ARGB8888, 0xFF303040);
        Fill(faceCells, 40, 40, ARGB8888, 0xFFC09070);
        Fill(bannerCells, 100, 30, ARGB8888, 0xFF182030);
        CPanel chipPanel, helpPanel;
        auto* chip = new CStateButton();
        auto* face = new CFaceObject();
        auto* banner = new CGraphicObject();
        chipPanel.AddChild(chip, "CHIP");
        chipPanel.AddChild(face, "FACE");
        (r.own ? chipPanel : helpPanel).AddChild(banner, "PLATE");
        test::CScreenLayoutWatch watch;
        watch.OnDraw(chip, &screen, &chipCells, 60, 100, 255, nullptr, nullptr);
        watch.OnDraw(face, &screen, &faceCells, 130, 110, 255, nullptr, nullptr);
        watch.OnDraw(banner, &screen, &bannerCells, r.bannerX, 115, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "the face or name of the chip");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        // The banner covers the chip's plate and 40 x 30 of the face; the face is named once.
        ASSERT_EQ(faults.size(), 2u);
        EXPECT_NE(faults[1].find("CGraphicObject PLATE [80,115 - 180,145] covers 1200 pixels of CFaceObject FACE"),
                  std::string::npos)
            << faults[1];
    }
}

// A plate that words stand on over the map hides the map as a whole, not only behind the words:
// a plate a little short of opaque (246 of 255, as much as words may stand on) lets the tile
// through all over, an opaque one does not, and without a map under it nothing is measured.
TEST_F(LayoutRules, APlateOverTheMapHidesItAsAWhole)
{
    struct Row {
        const char* what;
        std::uint32_t plate;
        bool map;
        bool fault;
    } rows[] = {
        {"a plate of 246 of 255 over a tile", 0xF6202030, true, true},
        {"an opaque plate over a tile", 0xFF202030, true, false},
        {"the same thin plate with no map drawn", 0xF6202030, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane plateCells;
        Fill(plateCells, 240, 120, ARGB8888, r.plate);
        test::CScreenLayoutWatch watch;
        if (r.map)
            DrawMap(watch);
        watch.OnDraw(plate, &screen, &plateCells, 80, 80, 255, nullptr, nullptr);
        // The words stand on the plate beside the tile: their own pixels hide no map.
        watch.OnDraw(text, &screen, &words, 200, 160, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "lets the map through");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        // Every one of the tile's 64 x 32 pixels shows through.
        EXPECT_NE(faults[0].find("the plate CGraphicObject BACK [80,80 - 320,200] lets the map through: 100 % of the "
                                 "2048 map pixels under it show through (5 % at most)"),
                  std::string::npos)
            << faults[0];
    }
}

// A figure on a bar keeps clear of the bar's frame: digits pressed against its right end, or as
// high as the bar, are faults; digits well inside it are not.
TEST_F(LayoutRules, AFigureOnABarKeepsClearOfItsFrame)
{
    struct Row {
        const char* what;
        int barH, digitW, digitH, x, y;
        const char* fault;
        const char* bar;
    } rows[] = {
        {"small digits in the bar's middle", 20, 16, 10, 150, 105, nullptr, ""},
        {"digits against the bar's right end", 20, 16, 10, 182, 105, "touches the frame",
         "CGraphicObject BAR [100,100 - 200,120]"},
        {"digits near the bar's top", 20, 16, 10, 150, 103, "touches the frame", "CGraphicObject BAR [100,100 - 200,120]"},
        // 28 of 40 pixels, 7 clear above and below.
        {"digits higher than two thirds of the bar", 40, 16, 28, 150, 106, "fills the frame",
         "CGraphicObject BAR [100,100 - 200,140]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFastPlane barCells, digitCells;
        Fill(barCells, 100, r.barH, ARGB8888, 0xFF504060);
        Fill(digitCells, r.digitW, r.digitH, ARGB8888, 0xFFF0E0C0);
        CPanel row;
        auto* bar = new CGraphicObject();
        auto* figure = new CNumberObject();
        row.AddChild(bar, "BAR");
        row.AddChild(figure, "COST");
        test::CScreenLayoutWatch watch;
        watch.OnDraw(bar, &screen, &barCells, 100, 100, 255, nullptr, nullptr);
        watch.OnDraw(figure, &screen, &digitCells, r.x, r.y, 255, nullptr, nullptr);
        const std::vector<std::string> faults = Matching(watch.Check("test", "frame"), "the frame of");
        if (!r.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(r.fault), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find(r.bar), std::string::npos) << faults[0];
    }
}

} // namespace
} // namespace VDR
