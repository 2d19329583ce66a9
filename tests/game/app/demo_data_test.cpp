// The sample game's start-up data, read as the program reads it at start and in the boot scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>

#include "engine/cache/sound_cache.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "game/app/config_store.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/scenario_table.h"
#include "game/data/story_files.h"
#include "game/data/weapon_info.h"
#include "game/gui/button.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/help_window.h"
#include "game/gui/movie_clip.h"
#include "game/gui/panel.h"
#include "game/gui/se_helpers.h"
#include "game/gui/text_object.h"
#include "game/gui/symbol_manager.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace {

using namespace VDR;

// Runs in demo/, as the program does.
class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source tree from the environment, else from where this file lies.
        const char* source = std::getenv("VDR_SOURCE_DIR");
        std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
        if (!std::filesystem::exists(root / "demo" / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game under " << root;
        saved = std::filesystem::current_path();
        std::filesystem::current_path(root / "demo");
        // Relative names resolve against the file layer's base folder, kept from its first use.
        orvascoEngine::ResetBaseFolder();
        GlobalTables() = CGlobalTables();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
    }
    void TearDown() override
    {
        if (!saved.empty()) {
            std::filesystem::current_path(saved);
            orvascoEngine::ResetBaseFolder();
        }
        ConfigStore().Clear();
    }
    std::filesystem::path saved;
};

TEST_F(DemoDataTest, BootLoadsTheLeadsAndTheFirstChapter)
{
    CBootReaders readers;
    readers.nameList = LoadSeNames;
    readers.lineTable = LoadLineTable;
    CWeaponTable weapons;
    readers.weapons = [&weapons](const std::string& path) {
        std::vector<std::uint8_t> bytes;
        orvascoEngine::CDataFile file;
        if (int r = file.ReadToVector(path, &bytes))
            return r;
        return ParseWeaponText(&weapons, std::string(bytes.begin(), bytes.end()), GlobalWeaponFileNames()) ? 0 : 2;
    };
    // The registries keep their icon file's name; the file must be there.
    auto present = [](const std::string& path) { return orvascoEngine::CArchiveFinder::FileExists(path) ? 0 : 1; };
    readers.skills = present;
    readers.spirits = present;
    readers.items = present;
    CFaceTable faces;
    CCharaDatabase characters;
    CScenarioTable scenarios;
    auto failures = LoadGameData([](const std::string& k) { return ConfigStore().Get(k); },
                                 {&faces, &characters, &scenarios}, readers);
    std::vector<int> failed;
    for (const CBootFailure& f : failures)
        failed.push_back(f.order);
    EXPECT_EQ(failed, std::vector<int>{});
    EXPECT_GE(scenarios.FindId("01_C"), 0);
    for (const char* lead : {"PLAYER_DOVAN", "PLAYER_MIRETH"}) {
        int id = GlobalTables().charaIds.Find(lead);
        ASSERT_GE(id, 0) << lead;
        EXPECT_EQ(characters.Definitions().count(id), 1u) << lead;
    }
    EXPECT_EQ(faces.Faces().size(), 2u);
    EXPECT_EQ(weapons.Size(), 1u);
    // The faces come out of the folder archive data1/face.dat.
    EXPECT_FALSE(std::filesystem::exists("data1/face"));
    orvascoEngine::CDataFile picture;
    EXPECT_EQ(picture.Read("data1\\face\\dovan.bmp"), 0);
    EXPECT_TRUE(picture.IsFromArchive());
}

TEST_F(DemoDataTest, FrontEndScreensHaveWhatTheScenesLookFor)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    struct Screen {
        const char* key;
        const char* object;
        std::vector<std::string> buttons; // paths of the buttons inside the object
    };
    const Screen screens[] = {
        {"LOGO", "LOGO", {}},
        {"TITLE_GUI", "TITLE", {"MENU/NEWGAME", "MENU/LOAD", "MENU/CONTINUE", "MENU/EXIT", "MENU/CHARA_DIC", "MENU/SOUND_DIC"}},
        {"TITLE_GUI", "TITLE2", {"MENU/NEWGAME", "MENU/CONTINUE"}},
        {"HERO", "HEROSELECT", {"SUPER", "REAL", "OK"}},
        {"HANDOVER", "YESNO", {"YES", "NO"}},
        {"HANDOVER", "PANEL_HIKITSUGISENTAKU", {}},
        {"HANDOVER", "PANEL_YOUSEISENTAKU",
         {"PANEL_YOUSEIDANKAI/PANEL_YOUSEINUM/YOUSEI_BUTTON_0", "PANEL_YOUSEIDANKAI/PANEL_YOUSEINUM/YOUSEI_BUTTON_10"}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.object);
        CGuiDef def;
        def.LoadFile(ConfigStore().Get(screen.key));
        std::unique_ptr<CGuiObject> object(def.CreateObject(screen.object));
        auto* panel = dynamic_cast<IPanel*>(object.get());
        ASSERT_NE(panel, nullptr);
        for (const std::string& path : screen.buttons)
            EXPECT_NE(dynamic_cast<CButton*>(panel->FindByPath(path)), nullptr) << path;
        if (std::string(screen.object) == "PANEL_YOUSEISENTAKU")
            EXPECT_NE(panel->FindChild("BLACK"), nullptr);
        if (std::string(screen.object) == "HEROSELECT") {
            for (const char* name : {"STAND", "PROFILE"}) {
                auto* pages = dynamic_cast<CCtrlPanel*>(panel->FindChild(name));
                ASSERT_NE(pages, nullptr) << name;
                for (const char* page : {"DOVAN", "MIRETH"})
                    EXPECT_GE(pages->FindChildKey(page), 0) << name << " " << page;
            }
        }
    }
    CGuiDef title;
    title.LoadFile(ConfigStore().Get("TITLE_GUI"));
    std::unique_ptr<CGuiObject> menu(title.CreateObject("MENU"));
    auto* continueButton = dynamic_cast<CButton*>(dynamic_cast<IPanel*>(menu.get())->FindChild("CONTINUE"));
    ASSERT_NE(continueButton, nullptr);
    EXPECT_FALSE(continueButton->GetTooltipText().empty());

    CSymbolManager clip;
    clip.LoadFile(ConfigStore().Get("MAIN_PANEL"));
    std::unique_ptr<CGuiObject> main(clip.CreateInstanceByName("MAIN"));
    EXPECT_NE(dynamic_cast<CMovieClip*>(main.get()), nullptr);
}

TEST_F(DemoDataTest, ListsAndOverlaySymbols)
{
    orvascoEngine::CBgmCache music;
    EXPECT_EQ(music.LoadList(ConfigStore().Get("BGM"), false), 0);
    EXPECT_TRUE(music.LoadNames(ConfigStore().Get("BGM_ID")));
    EXPECT_EQ(music.FindTrack("TITLE"), 0);
    EXPECT_EQ(music.FindTrack("STATUS"), 1);
    ASSERT_EQ(music.Entries().count(0), 1u);
    EXPECT_TRUE(orvascoEngine::CArchiveFinder::FileExists(music.Entries().at(0)->path)) << music.Entries().at(0)->path;
    orvascoEngine::CSoundCache effects;
    EXPECT_EQ(effects.LoadList(ConfigStore().Get("SE")), 0);
    EXPECT_EQ(effects.Entries().size(), 2u);

    CSymbolManager symbols;
    symbols.LoadFile(ConfigStore().Get("FOWARD"));
    for (const char* name : {"BACK_LOAD_G", "JITEN_CAUTION_G", "CURSOL_G"})
        EXPECT_GE(symbols.FindSymbolId(name), 0) << name;
}

TEST_F(DemoDataTest, TheHelpFileHasBothStripsAndATitleAndTextForEveryTopic)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef help;
    help.LoadFile(ConfigStore().Get("HELP"));
    for (auto [panel, child] : {std::pair{"PANEL_HELP_TOP", "TITLE"}, std::pair{"PANEL_HELP_BOTTOM", "TEXT"}}) {
        std::unique_ptr<CGuiObject> strip(help.CreateObject(panel));
        auto* p = dynamic_cast<CPanel*>(strip.get());
        ASSERT_NE(p, nullptr) << panel;
        EXPECT_NE(p->FindChild(child), nullptr) << panel;
    }
    for (int topic = 0; topic < kHelpTopicCount; ++topic) {
        for (const char* part : {"_TITLE", "_TEXT"}) {
            std::string name = std::string(HelpTopicKey(topic)) + part;
            std::unique_ptr<CGuiObject> obj(help.CreateObject(name));
            auto* text = dynamic_cast<CTextObject*>(obj.get());
            ASSERT_NE(text, nullptr) << name;
            EXPECT_FALSE(text->GetLabelText().empty()) << name;
        }
    }
}

} // namespace
