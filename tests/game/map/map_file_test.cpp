#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/graphic_object.h"
#include "game/map/view/map_view.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR {
namespace {

std::string Chip(int index, const std::string& info = "", const std::string& extra = "")
{
    return "<chip index=\"" + std::to_string(index) + "\"><info>" + info + "</info><pos x=\"" +
           std::to_string(index * 64) + "\" y=\"16\"/><obj>" + extra + "</obj></chip>";
}

std::string Links(int left, int top, int right, int bottom)
{
    return "<on left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" right=\"" +
           std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\"/>";
}

std::string MapText(int size, const std::string& chips, const std::string& start = "",
                    const std::string& rect = "<rect left=\"-100\" top=\"-50\" bottom=\"400\" right=\"700\"/>",
                    const std::string& end = "</map>")
{
    return "<?xml version=\"1.0\"?><map size=\"" + std::to_string(size) +
           "\"><spritedef src=\"missing_sprites.def\"/><back><demo src=\"demo_bg\"/>"
           "<graphic><sprite name=\"NOPE\"/><pos x=\"1\" y=\"2\"/></graphic></back>" +
           rect + start + chips + end;
}

std::string ThreeInALine()
{
    return Chip(0, "<need move=\"1\" height=\"2\"/><corect hp=\"5\" en=\"-5\" hit=\"10\" defence=\"-10\"/>" +
                       Links(-1, -1, 1, -1) + "<back id=\"KOHJO_IN\"/><range left=\"1\" top=\"2\" bottom=\"3\" right=\"4\"/>") +
           Chip(1, Links(0, -1, 2, -1)) + Chip(2, Links(1, -1, -1, -1));
}

TEST(MapFile, ReadsCellsLinksAndCentresTheStartCell)
{
    CSlgMap map;
    ASSERT_TRUE(map.LoadText(MapText(3, ThreeInALine()), "line"));
    ASSERT_EQ(map.CellCount(), 3);
    const CMapCell* c0 = map.GetCell(0);
    EXPECT_EQ(c0->Model().terrain.height, 2);
    EXPECT_EQ(c0->Model().terrain.hpChange, 5);
    EXPECT_EQ(c0->Model().terrain.defenceCorrection, -10);
    EXPECT_EQ(c0->Model().terrain.links[3], 1);
    EXPECT_EQ(c0->Model().terrain.links[1], -1);
    EXPECT_EQ(map.GetCell(1)->Model().terrain.links[1], 0);
    ASSERT_TRUE(c0->overlay);
    EXPECT_EQ(c0->overlay->left, 1);
    EXPECT_EQ(c0->overlay->top, 2);
    EXPECT_EQ(c0->overlay->bottom, 3);
    EXPECT_EQ(c0->overlay->right, 4);
    // The cell takes the pointer in the file's rectangle.
    EXPECT_EQ(c0->overlay->GetHitRect(), (orvascoEngine::Rect{1, 2, 4, 3}));
    EXPECT_EQ(map.GetCell(1)->overlay->right, 64);  // the creation rectangle
    EXPECT_EQ(map.grid->demoBackground, "demo_bg");
    ASSERT_EQ(map.background.ChildCount(), 1);
    auto* back = dynamic_cast<CGraphicObject*>(map.background.FindChild(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSprite().Width(), 0);  // a name the table lacks draws nothing
    // Rectangle attributes in the order left, top, bottom, right.
    EXPECT_EQ(map.scrollBottom, 400);
    EXPECT_EQ(map.scrollRight, 700);
    // No "<start": cell 0 is centred.
    EXPECT_EQ(map.X(), 288 - 0);
    EXPECT_EQ(map.Y(), 224 - 16);
}

TEST(MapFile, StartCellAndUnlinkedCells)
{
    CSlgMap map;
    ASSERT_TRUE(map.LoadText(MapText(2, Chip(0) + Chip(1), "<start index=\"1\"/>"), "start"));
    EXPECT_EQ(map.X(), 288 - 64);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(map.GetCell(0)->Model().terrain.links[s], -1);
    int x = 0, y = 0;
    EXPECT_FALSE(map.GetCellPos(-1, &x, &y, false));
    EXPECT_FALSE(map.GetCellPos(2, &x, &y, false));
    ASSERT_TRUE(map.GetCellPos(1, &x, &y, true));
    EXPECT_EQ(x, 64 + map.X());
}

// A link that does not lead back is accepted (moves along it keep the unit and its picture
// together) and logged, once per file with the number of such links and the first of them.
TEST(MapFile, OneWayLinksAreLogged)
{
    // The lines about links; the sample's missing sprite file is logged too.
    auto linkLines = [](const testfixture::ScopedLogCapture& log) {
        std::vector<std::string> out;
        for (const std::string& line : log.Texts())
            if (line.find("link") != std::string::npos)
                out.push_back(line);
        return out;
    };
    CSlgMap map;
    {
        testfixture::ScopedLogCapture log;
        ASSERT_TRUE(map.LoadText(MapText(3, ThreeInALine()), "both ways"));
        EXPECT_TRUE(linkLines(log).empty());
    }
    testfixture::ScopedLogCapture log;
    // 1 leads right to 2 and 2 leads down to 0, neither back.
    const std::string chips = Chip(0, Links(-1, -1, 1, -1)) + Chip(1, Links(0, -1, 2, -1)) + Chip(2, Links(-1, -1, -1, 0));
    ASSERT_TRUE(map.LoadText(MapText(3, chips), "one way"));
    EXPECT_EQ(map.GetCell(1)->Model().terrain.links[3], 2);
    const std::vector<std::string> lines = linkLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("one way"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("2 links"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("cell 1"), std::string::npos) << lines[0];
}

TEST(MapFile, LineEndsAndComments)
{
    std::string text = MapText(3, ThreeInALine());
    std::string crlf, commented;
    for (char c : text) {
        if (c == '>') {
            crlf += ">\r\n";
            commented += "> <!-- note <chip --> \n";
        } else {
            crlf += c;
            commented += c;
        }
    }
    for (const std::string& t : {crlf, commented}) {
        CSlgMap map;
        ASSERT_TRUE(map.LoadText(t, "variants"));
        EXPECT_EQ(map.CellCount(), 3);
        EXPECT_EQ(map.GetCell(2)->Model().terrain.links[1], 1);
    }
}

// Move cost and height are signed decimals taken as written: a cell that costs nothing (or
// less) to enter is data the move walk already copes with, not a broken file.
TEST(MapFile, MoveCostsBelowOneAndNegativeHeightsLoad)
{
    for (int cost : {0, -3}) {
        CSlgMap map;
        const std::string need = "<need move=\"" + std::to_string(cost) + "\" height=\"-2\"/>";
        ASSERT_TRUE(map.LoadText(MapText(2, Chip(0, need + Links(-1, -1, 1, -1)) + Chip(1, Links(0, -1, -1, -1))),
                                 "free cell"))
            << cost;
        ASSERT_EQ(map.CellCount(), 2);
        EXPECT_EQ(map.GetCell(0)->Model().terrain.moveCost, cost);
        EXPECT_EQ(map.GetCell(0)->Model().terrain.height, -2);
        EXPECT_EQ(map.GetCell(0)->Model().terrain.links[3], 1);
        EXPECT_EQ(map.GetCell(1)->Model().terrain.moveCost, 1);  // no "<need": the default
    }
}

TEST(MapFile, RefusedFilesLeaveNoCells)
{
    const std::string rectWrongOrder = "<rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    struct Case { const char* what; std::string text; const char* told = nullptr; };
    const Case cases[] = {
        {"no end", MapText(3, ThreeInALine(), "", "<rect left=\"0\" top=\"0\" bottom=\"1\" right=\"1\"/>", "")},
        {"size 0", MapText(0, ThreeInALine())},
        {"size above chips", MapText(4, ThreeInALine())},
        {"index outside", MapText(3, Chip(0) + Chip(1) + Chip(3)), "chip index outside the map"},
        {"negative index", MapText(3, Chip(0) + Chip(1) + Chip(-1)), "chip index outside the map"},
        {"repeated index", MapText(3, Chip(0) + Chip(1) + Chip(1)), "chip index repeated"},
        {"cell without chip", MapText(3, Chip(0) + Chip(1) + "<!-- <chip -->")},
        {"rect in the other order", MapText(3, ThreeInALine(), "", rectWrongOrder)},
        {"unknown map kind", MapText(2, Chip(0, "<back id=\"CASTLE\"/>") + Chip(1))},
    };
    for (const Case& c : cases) {
        orvascoEngine::test::CScopedLogCapture log;
        CSlgMap map;
        map.cells.resize(2);  // a previous map
        EXPECT_FALSE(map.LoadText(c.text, c.what)) << c.what;
        EXPECT_EQ(map.CellCount(), 0) << c.what;
        // The refusal says what was wrong with the chip.
        if (c.told) {
            bool told = false;
            for (const std::string& line : log.Texts())
                told = told || line.find(c.told) != std::string::npos;
            EXPECT_TRUE(told) << c.what << ": " << ::testing::PrintToString(log.Texts());
        }
    }
}

// A map file whose grammar stops is refused with the word where it stopped and what it
// expected there, not the start of the element around it.
TEST(MapFile, AStopNamesTheWordAndWhatWasExpected)
{
    testfixture::TempFolder folder;
    const std::string text = "<?xml version=\"1.0\"?>\r\n<map size=\"3\"><spritedef src=\"missing_sprites.def\"/>"
                             "<back><demo src=\"demo_bg\"/></back><rect left=\"-100\" top=\"-50\" bottom=\"400\" right=\"700\"/>\r\n" +
                             Chip(0) + "\r\n" + Chip(1) + "\r\n" + Chip(2) + "\r\n  </mpa>\r\n";
    const std::string path = folder.Write("misspelt_end.map", std::vector<std::uint8_t>(text.begin(), text.end()));
    testfixture::ScopedLogCapture log;
    CSlgMap map;
    EXPECT_FALSE(map.Load(path));
    std::vector<std::string> refusals;
    for (const std::string& line : log.Texts())
        if (line.find("map refused") != std::string::npos)
            refusals.push_back(line);
    ASSERT_EQ(refusals.size(), 1u) << ::testing::PrintToString(log.Texts());
    // Line 6 holds two spaces and the misspelt end tag.
    EXPECT_EQ(refusals[0].rfind("map file \"" + path + "\", line 6, column 3: no end of map: at \"</mpa\", expected ", 0),
              0u)
        << refusals[0];
    EXPECT_NE(refusals[0].find("\"</map>\""), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find(", what follows was not read"), std::string::npos) << refusals[0];
}

// A size past the chips written names the cells without one: the first three by index, in any
// order the chips come, then how many more.
TEST(MapFile, ASizePastTheChipsNamesTheCellsWithoutOne)
{
    struct Case {
        int size;
        std::string chips;
        const char* said;
    };
    const Case cases[] = {
        {5, Chip(3) + Chip(0) + Chip(1), "cells 2 and 4 have no chip (map size 5, 3 chips)"},
        {8, Chip(1) + Chip(0), "cells 2, 3, 4 and 3 more have no chip (map size 8, 2 chips)"},
        // An index past the size names no cell of the map.
        {4, Chip(0) + Chip(9) + Chip(2), "cells 1 and 3 have no chip (map size 4, 3 chips)"},
        {2000000000, Chip(0), "cells 1, 2, 3 and 1999999996 more have no chip (map size 2000000000, 1 chip)"},
    };
    for (const Case& c : cases) {
        testfixture::ScopedLogCapture log;
        CSlgMap map;
        EXPECT_FALSE(map.LoadText(MapText(c.size, c.chips), "m.map"));
        // The map text's sprite file is missing: its own lines come first.
        ASSERT_FALSE(log.Texts().empty());
        EXPECT_EQ(log.Texts().back(), std::string("map file \"m.map\", line 1, column 22: ") + c.said + "; map refused");
    }
}

// A refused map file is named with the line (and column) of the refusal in the file as written.
TEST(MapFile, ARefusalNamesTheFileAndLine)
{
    testfixture::TempFolder folder;
    const std::string text = "<?xml version=\"1.0\"?>\r\n<map size=\"3\"><spritedef src=\"missing_sprites.def\"/>"
                             "<back><demo src=\"demo_bg\"/></back><rect left=\"-100\" top=\"-50\" bottom=\"400\" right=\"700\"/>\r\n" +
                             Chip(0) + "\r\n" + Chip(1) + "\r\n" + Chip(1) + "\r\n</map>\r\n";
    const std::string path = folder.Write("repeated.map", std::vector<std::uint8_t>(text.begin(), text.end()));
    orvascoEngine::test::CScopedLogCapture log;
    CSlgMap map;
    EXPECT_FALSE(map.Load(path));
    bool named = false;
    for (const std::string& line : log.Texts())
        named = named || line.find("map file \"" + path + "\", line 5, column ") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(log.Texts());
}

TEST(MapView, DragStopsAtTheScrollRectangle)
{
    CSlgMap map;
    ASSERT_TRUE(map.LoadText(MapText(3, ThreeInALine()), "drag"));
    mapCursorEnabled = 1;
    map.UpdateDrag(true, 100, 100);
    EXPECT_EQ(map.dragState, 2);
    EXPECT_EQ(mapCursorEnabled, 0);
    map.UpdateDrag(true, 10000, 10000);
    // left + x >= 288 stops at x = 288 - left; top likewise.
    EXPECT_EQ(map.X(), 288 + 100);
    EXPECT_EQ(map.Y(), 224 + 50);
    map.UpdateDrag(true, -20000, -20000);
    EXPECT_EQ(map.X(), 288 - 700);
    EXPECT_EQ(map.Y(), 224 - 400);
    map.UpdateDrag(false, 0, 0);
    EXPECT_EQ(map.dragState, 0);
    EXPECT_EQ(mapCursorEnabled, 1);
    mapCursorEnabled = 0;
    map.UpdateDrag(true, 0, 0);
    EXPECT_EQ(map.dragState, 0);  // dragging not allowed
    mapCursorEnabled = 1;
}

} // namespace
} // namespace VDR
