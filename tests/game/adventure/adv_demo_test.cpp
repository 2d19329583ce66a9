// The sample game's first adventure step compiles completely against the sample game's data,
// and its screen has every panel and child that the scene uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/app/config_store.h"
#include "game/adventure/adv_states.h"
#include "game/data/boot_load.h"
#include "game/data/keyword_tables.h"
#include "game/data/story_files.h"
#include "game/gui/face_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/audio/se_helpers.h"
#include "game/audio/sound_globals.h"
#include "game/gui/text_object.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/files/name_list.h"
#include "game/adventure/back_table.h"
#include "game/adventure/message_window.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/adventure/adv_fixture.h"

namespace VDR {
namespace {

class AdvDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VDR_SOURCE_DIR");
        std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
        if (!std::filesystem::exists(root / "demo" / "adv" / "01_watchhouse.txt"))
            GTEST_SKIP() << "no sample game under " << root;
        // Relative data paths resolve against the file layer's base folder, not the working
        // folder: the base folder is process-wide and is fixed on first use, so whatever ran
        // before in this program decided it unless it is set here.
        savedBase = orvascoEngine::GetBaseFolder();
        orvascoEngine::SetBaseFolder((root / "demo").string());
        GlobalTables() = CGlobalTables();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
    }
    void TearDown() override
    {
        if (!savedBase.empty())
            orvascoEngine::SetBaseFolder(savedBase);
        ConfigStore().Clear();
        GlobalTables() = CGlobalTables();
    }
    std::string savedBase;
};

TEST_F(AdvDemoTest, TheFirstStepCompilesAndItsScreenIsComplete)
{
    test::CAdvHarness h;
    GlobalTables() = CGlobalTables(); // only the sample game's names
    CBootReaders readers;
    readers.nameList = orvascoEngine::LoadNameList;
    readers.lineTable = LoadLineTable;
    LoadGameData([](const std::string& k) { return ConfigStore().Get(k); },
                 {&h.root.faces, &h.root.characters, &h.root.scenarios}, readers);
    orvascoEngine::LoadNameList(&SoundGlobals().musicNames, ConfigStore().Get("BGM_ID"));
    orvascoEngine::LoadNameList(&SoundGlobals().soundEffectNames, ConfigStore().Get("SE_ID"));

    // The screen without its pictures: the symbols need the game's drawing.
    std::string screen;
    ASSERT_EQ(ReadDefinitionText(ConfigStore().Get("ADV"), &screen), 0);
    for (std::size_t at; (at = screen.find("<symboldef")) != std::string::npos;)
        screen.erase(at, screen.find("/>", at) + 2 - at);
    CGuiDef def;
    std::size_t stopAt = 0;
    ASSERT_TRUE(def.Parse(screen, &stopAt)) << screen.substr(stopAt, 80);
    for (const char* panel : {"MSG_LEFT", "MSG_RIGHT"}) {
        std::unique_ptr<CGuiObject> obj(def.CreateObject(panel));
        auto* p = dynamic_cast<CPanel*>(obj.get());
        ASSERT_NE(p, nullptr) << panel;
        EXPECT_NE(dynamic_cast<CFaceObject*>(p->FindChild("FACE")), nullptr) << panel;
        EXPECT_NE(dynamic_cast<CFaceObject*>(p->FindChild("NAME")), nullptr) << panel;
        EXPECT_NE(dynamic_cast<CTextObject*>(p->FindChild("MSG_TEXT")), nullptr) << panel;
    }
    std::unique_ptr<CGuiObject> items(def.CreateObject("PANEL_ITEMGET"));
    auto* p = dynamic_cast<CPanel*>(items.get());
    ASSERT_NE(p, nullptr);
    for (const char* child : {"GET", "ROW1", "ROW4"})
        EXPECT_NE(p->FindChild(child), nullptr) << child;
    // Its plate "BACK" is a picture, which the screen read without its symbols leaves out: the
    // panel names it.
    const std::size_t itemsAt = screen.find("<panel name=\"PANEL_ITEMGET\"");
    ASSERT_NE(itemsAt, std::string::npos);
    const std::string itemPanel = screen.substr(itemsAt, screen.find("</panel>", itemsAt) - itemsAt);
    EXPECT_NE(itemPanel.find("<widget name=\"BACK\"><symbol name="), std::string::npos) << itemPanel;

    // The item panel and the pages name each item from the name table: every item has a name
    // there (the battle points are written as "BP" by the panel itself).
    for (int index = 0; index < kItemCount; ++index) {
        if (index == kAdvItemBp)
            continue;
        auto name = GlobalTables().itemNames.find(index);
        EXPECT_TRUE(name != GlobalTables().itemNames.end() && !name->second.empty()) << ItemKeys[index];
    }

    const CScenarioEntry* entry = h.root.scenarios.Find(h.root.scenarios.FindId("01_C"));
    ASSERT_NE(entry, nullptr);
    std::string path = entry->GetStepFile(0);
    std::string text;
    ASSERT_EQ(ReadDefinitionText(path, &text), 0) << path;
    CIncludeChain chain;
    std::size_t stop = 0;
    EXPECT_TRUE(CompileAdvScript(*h.table, text, h.ctx, path, chain, &stop)) << "stopped at " << stop;
    ASSERT_NE(h.table->FindFunction(kAdvMain), nullptr);
    // Every name resolved: no -1 pushed or called.
    for (int id : {int{kAdvMain}, kAdvMain + 1})
        for (const std::string& line : test::Describe(h.table->FindFunction(id)))
            EXPECT_EQ(line.find("-1"), std::string::npos) << line;
    for (const char* key : {"WATCH_HOUSE", "MOOR_ROAD"}) {
        const CBackEntry* back = h.ctx.backTable.Find(GlobalTables().backgroundNames.Find(key));
        ASSERT_NE(back, nullptr) << key;
        EXPECT_GE(back->spriteId, 0) << key;
    }
}

// What an adventure step hands over stands on its own plate over the picture: the plate hides
// the backdrop wherever it is drawn (no part of it lets the scene through), and the last row
// keeps at least as much room above the plate's foot as the heading keeps under its top.
TEST_F(AdvDemoTest, TheItemPanelStandsOnAnOpaquePlateWithRoomUnderItsLastRow)
{
    std::string screen;
    ASSERT_EQ(ReadDefinitionText(ConfigStore().Get("ADV"), &screen), 0);
    const std::size_t at = screen.find("<panel name=\"PANEL_ITEMGET\"");
    ASSERT_NE(at, std::string::npos);
    const std::string panel = screen.substr(at, screen.find("</panel>", at) - at);
    // The y of a child's position in the panel.
    auto childY = [&panel](const std::string& child) {
        const std::size_t w = panel.find("<widget name=\"" + child + "\"");
        const std::size_t pos = w == std::string::npos ? w : panel.find("<pos ", w);
        const std::size_t y = pos == std::string::npos ? pos : panel.find("y=\"", pos);
        return y == std::string::npos ? -1 : std::atoi(panel.c_str() + y + 3);
    };
    const int plateTop = childY("BACK"), headingTop = childY("GET");
    const int lastRow = childY("ROW4"), pitch = lastRow - childY("ROW3");
    ASSERT_GE(plateTop, 0);
    ASSERT_GT(pitch, 0);

    // The plate's picture: the engine's own format, a 24-byte header (tag, width, height, three
    // sizes) and then ARGB8888 pixels.
    std::ifstream file(std::filesystem::path(orvascoEngine::GetBaseFolder()) / "data1" / "adv" / "item_plate.oxa",
                       std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    auto word = [&bytes](std::size_t offset) {
        return static_cast<int>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
    };
    const int width = word(4), height = word(8);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    ASSERT_EQ(bytes.size(), 24u + 4u * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int seeThrough = 0;
    for (std::size_t i = 24 + 3; i < bytes.size(); i += 4)
        seeThrough += bytes[i] != 0 && bytes[i] != 255;
    EXPECT_EQ(seeThrough, 0) << "pixels of the plate that let the backdrop through";

    const int roomAbove = headingTop - plateTop;
    const int roomBelow = plateTop + height - (lastRow + pitch);
    EXPECT_GE(roomBelow, roomAbove) << "plate " << plateTop << " + " << height << ", last row " << lastRow
                                    << ", rows " << pitch << " apart";
}

// The place's name over each backdrop the sample game's scripts show reads at a glance: the
// letters (their full white) against what lies right round them keep a contrast ratio of at
// least 4.5 (relative luminance, as for any small text), pale dawn skies included. What the
// name is drawn on is read from the screen as drawn with the name and without it.
TEST_F(AdvDemoTest, EveryPlaceNameStandsOutFromItsBackdrop)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef def;
    def.LoadFile(ConfigStore().Get("ADV"));
    CBackTable table;
    for (const char* file : {"data1/adv/back.xml", "data1/adv/story_back.xml"})
        ASSERT_EQ(LoadBackFile(&table, file), 0) << file;
    CPlaceCaption caption;
    caption.Attach(def);
    CTextObject* text = caption.GetPlaceText();
    ASSERT_NE(text, nullptr);
    auto luminance = [](std::uint32_t c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16 & 255) + 0.7152 * channel(c >> 8 & 255) + 0.0722 * channel(c & 255);
    };
    int names = 0;
    for (const auto& [number, entry] : table.Entries()) {
        if (entry.placeName.empty())
            continue;
        ++names;
        SCOPED_TRACE(entry.placeName);
        ASSERT_TRUE(table.Show(&caption.Picture(), text, number));
        text->RenderOpaque();
        orvascoEngine::CFastPlane with, without;
        for (auto* plane : {&with, &without}) {
            ASSERT_EQ(plane->CreateSurface(640, 480, false), 0);
            plane->SetFillColor(0);
            plane->Clear(nullptr);
            text->SetVisible(plane == &with);
            test::TestContext t;
            t.ctx.destination = plane;
            caption.Process(t.Draw());
        }
        text->SetVisible(true);
        auto at = [](orvascoEngine::CFastPlane& plane, int x, int y) {
            std::uint32_t c = 0;
            plane.GetSurfaceInfo()->GetPixel(x, y, &c);
            return c & 0xFFFFFF;
        };
        const std::uint32_t ink = static_cast<std::uint32_t>(text->Renderer().GetTextColor()) & 0xFFFFFF;
        // The name's letters: pixels of its full colour that the name drew; round them, within
        // two pixels, what the name left as it was.
        double letters = 0, round = 0;
        int letterCount = 0, roundCount = 0;
        for (int y = 2; y < 160; ++y)
            for (int x = 2; x < 400; ++x) {
                if (at(with, x, y) != ink || at(without, x, y) == ink)
                    continue;
                letters += luminance(ink);
                ++letterCount;
                for (int v = y - 2; v <= y + 2; ++v)
                    for (int u = x - 2; u <= x + 2; ++u)
                        if (at(with, u, v) == at(without, u, v)) {
                            round += luminance(at(with, u, v));
                            ++roundCount;
                        }
            }
        ASSERT_GT(letterCount, 0) << "the name drew no letters";
        ASSERT_GT(roundCount, 0);
        const double a = letters / letterCount, b = round / roundCount;
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(ratio, 4.5) << "letters " << a << " against " << b << " round them";
    }
    EXPECT_GE(names, 4);
}

} // namespace
} // namespace VDR
