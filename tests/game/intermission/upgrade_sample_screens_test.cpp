// The sample game's upgrade screens hold every element the pages look for, and reading them
// logs nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR {
namespace {

// The environment variable wins when it is set. Otherwise the root is three folders above this
// source file's own folder, and a relative __FILE__ then resolves against the working directory.
std::filesystem::path UpgradeSampleFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    const std::filesystem::path root =
        source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    return root / "demo";
}

// Paths are child names joined by slashes, starting below the screen. The numbers are looked up in
// the built panel, while the buttons are only searched for in the definition text.
struct ScreenRow {
    const char* screen;
    std::vector<const char*> numbers;
    std::vector<const char*> buttons;
};

TEST(UpgradeSampleScreensTest, EveryPageFindsItsNumbersAndButtons)
{
    const std::filesystem::path folder = UpgradeSampleFolder();
    if (!std::filesystem::exists(folder / "data1" / "gui" / "intermission.xml"))
        GTEST_SKIP() << "no sample game at " << folder;
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, so the searches on its text fail instead of the read itself.
    auto readText = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The intermission's definitions take the upgrade screens in.
    EXPECT_NE(readText(folder / "data1" / "gui" / "intermission.xml").find("<include src=\"data1/gui/inter_upgrades.xml\"/>"),
              std::string::npos);
    // The screens without their pictures: the symbols need the game's drawing.
    std::string screens = readText(folder / "data1" / "gui" / "inter_upgrades.xml");
    ASSERT_NE(screens.find("<symboldef"), std::string::npos);
    // Each pass cuts from the tag's first character through the next "/>", the 2 covering those
    // two characters: a tag at 10 closed at 40 loses 32 characters. This relies on every symboldef
    // closing itself, with no nested element inside.
    for (std::size_t at; (at = screens.find("<symboldef")) != std::string::npos;)
        screens.erase(at, screens.find("/>", at) + 2 - at);
    // Capturing starts before the parse and outlives the block below, so messages from parsing,
    // building and destroying the panels are all in it when it is read.
    orvascoEngine::test::CScopedLogCapture log;
    {
        // Declared ahead of every panel built from it, so it is destroyed after them.
        CGuiDef defs;
        std::size_t stop = 0;
        // The text is cut right behind the last closing tag, so nothing after it reaches the
        // parser. The tag has 12 characters: found at 500, it gives an end of 512.
        const std::size_t end = screens.rfind("</interface>") + std::string("</interface>").size();
        EXPECT_TRUE(defs.Parse(screens.substr(0, end), &stop)) << screens.substr(stop, 80);
        // An empty list leaves that check out; SET_CHARAS has two, so its row only proves that the
        // screen can be built.
        const ScreenRow rows[] = {
            {"PANEL_YOUSEI_BATTLE",
             {"HP/NOW", "HP/UP", "HP/BP", "EN/UP", "QUICK/BP", "TOUGH/NOW", "SUM", "REMAIN"},
             {"HP/LEFT_DOWN", "HP/RIGHT_UP", "TOUGH/RIGHT_UP", "RESET", "OK"}},
            {"PANEL_YOUSEI_FND",
             {"STR/NOW", "MGC/TRAIN", "HIT/PLUS", "SKL/SPEND_FP", "FP_SUM", "FP_REMAIN"},
             {"AVO/DOWN", "DEF/UP", "RESET", "OK"}},
            {"PANEL_YOUSEI_SKILL",
             {"GET1/ROW1/SKILLPOINT", "GET3/ROW7/SKILLPOINT", "REMAIN"},
             {"HAVE/ROW6/SHORTBAR", "GET2/ROW7/SHORTBAR", "OK"}},
            {"PANEL_YOUSEI_WEAPON", {"YOUSEI_PERCENT", "BP_SPEND", "BP_REMAINS", "CHANGE/PAGE"},
             {"DOWN", "UP", "OK", "CHANGE/BUTTON"}},
            {"WEAPON_PANEL_T", {"LINE1/ATK", "LINE3/ATK_UP"}, {}},
            {"PANEL_ITEM1",
             {"ITEM_NUMBER", "CURRENT_STATUS/HP", "CURRENT_STATUS/JUMP", "CHANGE_STATUS/MOVE", "CHANGE_STATUS/QUICK"},
             {"ITEM_VIEW/ROW4/ITEM7", "SET_ITEMS/SET4/ITEM4"}},
            {"PANEL_ITEM2", {"CURRENT_STATUS/TOUGH", "CHANGE_STATUS/EN"}, {}},
            {"SET_CHARAS", {}, {}},
        };
        for (const ScreenRow& row : rows) {
            SCOPED_TRACE(row.screen);
            std::unique_ptr<CPanel> screen(CreateObjectAs<CPanel>(&defs, row.screen));
            ASSERT_NE(screen, nullptr);
            for (const char* path : row.numbers) {
                // Three digit sets: normal, raised and lowered.
                auto* number = dynamic_cast<CNumberSwitch*>(screen->FindByPath(path));
                // The cast gives null for a missing path as well as for a widget of another type.
                // The check is fatal because the next line dereferences the result.
                ASSERT_NE(number, nullptr) << path;
                EXPECT_EQ(number->DigitSetCount(), 3) << path;
            }
            // Buttons are drawn from the shared symbols, which are not read here: each is a button
            // widget of its name.
            for (const char* path : row.buttons) {
                // "GET2/ROW7/SHORTBAR" gives "SHORTBAR". For "OK" rfind returns npos, which wraps
                // to 0 when 1 is added, so the whole name stays.
                const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
                // The search runs over the whole file's text, so neither the screen nor the
                // leading parts of the path matter to it. The button tag must follow the widget
                // tag directly.
                EXPECT_NE(screens.find("<widget name=\"" + name + "\"><button "), std::string::npos) << path;
            }
        }
        // The item page's slot pages, and the exchange's places and item pictures.
        std::unique_ptr<CPanel> items(CreateObjectAs<CPanel>(&defs, "PANEL_ITEM1"));
        auto* sets = dynamic_cast<CCtrlPanel*>(items->FindChild("SET_ITEMS"));
        ASSERT_NE(sets, nullptr);
        for (int n = 1; n <= 4; ++n)
            EXPECT_GE(sets->FindChildKey("SET" + std::to_string(n)), 0) << n;
        std::unique_ptr<CPanel> charas(CreateObjectAs<CPanel>(&defs, "SET_CHARAS"));
        for (int n = 1; n <= 9; ++n)
            EXPECT_GE(charas->FindChildKey("CHIP" + std::to_string(n)), 0) << n;
        for (const char* name : {"EMPTY_ITEM", "PERGE_G"})
            EXPECT_NE(defs.Find(name), nullptr) << name;
        EXPECT_NE(screens.find("<widget name=\"SETITEM\"><graphic "), std::string::npos);
        EXPECT_NE(screens.find("<widget name=\"CHANGEITEM\"><graphic "), std::string::npos);
        // The held skills' rows carry no price: only the rows to buy from show one.
        std::unique_ptr<CPanel> skills(CreateObjectAs<CPanel>(&defs, "PANEL_YOUSEI_SKILL"));
        // Finding SKILLNAME proves that the row exists; without that, a missing SKILLPOINT could
        // just mean a missing row.
        for (int row = 1; row <= 6; ++row) {
            const std::string held = "HAVE/ROW" + std::to_string(row);
            EXPECT_NE(skills->FindByPath(held + "/SKILLNAME"), nullptr) << held;
            EXPECT_EQ(skills->FindByPath(held + "/SKILLPOINT"), nullptr) << held;
        }
        std::unique_ptr<CPanel> battle(CreateObjectAs<CPanel>(&defs, "PANEL_YOUSEI_BATTLE"));
        auto* marks = dynamic_cast<IPanel*>(battle->FindByPath("EN/YOUSEI_LEVEL"));
        ASSERT_NE(marks, nullptr);
        // The marks are fetched by key, not by name: each key from 0 to 9 must hold a CCtrlPanel.
        for (int key = 0; key < 10; ++key)
            EXPECT_NE(dynamic_cast<CCtrlPanel*>(marks->FindChildByKey(key)), nullptr) << key;
    }
    // Children drawn from symbols are not built without them; anything else is a fault.
    std::vector<std::string> faults;
    for (const std::string& text : log.Texts())
        if (text.find("\" not built") == std::string::npos)
            faults.push_back(text);
    // Comparing with an empty list makes a failure print the messages themselves.
    EXPECT_EQ(faults, std::vector<std::string>{});
}

} // namespace
} // namespace VDR
