// The sample game's start-up data, read as the program reads it at start and in the boot scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/core/sjis_text.h"
#include "engine/core/text_util.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/app/config_store.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/item_effects.h"
#include "game/data/scenario_table.h"
#include "game/data/spirit_effects.h"
#include "game/data/story_files.h"
#include "game/data/weapon_info.h"
#include "game/gui/button.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/help_window.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/defs/definition_reader.h"
#include "game/gui/panel.h"
#include "game/audio/se_helpers.h"
#include "game/defs/sprite_db.h"
#include "game/gui/text_object.h"
#include "game/gui/symbol_manager.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/app/sample_data_test.h"
#include "game/gui/ability_look.h"

namespace {

using namespace VDR;

// Runs in demo/, as the program does.
class DemoDataTest : public test::SampleDataTest {};

TEST_F(DemoDataTest, BootLoadsTheLeadsAndTheFirstChapter)
{
    CBootReaders readers;
    readers.nameList = orvascoEngine::LoadNameList;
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
    // A face for every character of both chapters; a weapon of its own for each character that
    // speaks in the battle animation (its quotes show its face): the leads' and the scout's
    // spears, the raiders' and the chief's axes, the automatons' arms, and the mill's ally's two,
    // the burst and the leader's blade.
    EXPECT_EQ(faces.Faces().size(), 9u);
    EXPECT_EQ(weapons.Size(), 11u);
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
        if (std::string(screen.object) == "PANEL_YOUSEISENTAKU") {
            EXPECT_NE(panel->FindChild("BLACK"), nullptr);
        }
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

// A clip's alpha is written in per cent (the reader stores it times 255 / 100). A draw over 100
// asks for more than opaque: its fade reaches full strength early and stays there, so a 20-frame
// fade written as 0 to 255 is over in 8.
TEST_F(DemoDataTest, EveryClipsAlphaIsWrittenInPerCent)
{
    const std::regex draw(R"re(<draw x="-?\d+" y="-?\d+" alpha="(-?\d+)")re");
    int draws = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo / "data1")) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<int, int> over;  // alpha -> draws
        for (auto m = std::sregex_iterator(text.begin(), text.end(), draw); m != std::sregex_iterator(); ++m) {
            ++draws;
            const int alpha = std::stoi((*m)[1].str());
            if (alpha < 0 || alpha > 100)
                ++over[alpha];
        }
        for (const auto& [alpha, count] : over)
            ADD_FAILURE() << entry.path().lexically_relative(demo).string() << ": " << count << " draws with alpha "
                          << alpha;
    }
    EXPECT_GT(draws, 100) << "the sample game's clips were not found";
}

// The symbol reader takes a clip's alpha and sizes in per cent: alpha 100 becomes 255 (opaque) and a
// size of 100 becomes 256 (the picture's own size), each value times 255 / 100 or 256 / 100. A draw
// written in the engine's own units (alpha 255, size 256) asks for two and a half times what was
// meant. Alpha runs from 0 to 100; a size from 0 to 200, at most double the picture (the reader
// sets no bound of its own, and nothing in the game is drawn larger). Every draw of every clip of
// every symbol file of the sample game, the battle animations' under demo/ with the rest.
TEST_F(DemoDataTest, EveryClipsDrawIsWrittenInPerCent)
{
    const std::regex tag(R"re(<draw\b[^>]*>)re");
    const std::regex perCent(
        R"re(<draw\s+x="-?\d+"\s+y="-?\d+"\s+alpha="(-?\d+)"\s+width="(-?\d+)"\s+height="(-?\d+)"\s+angle="-?\d+"\s*/>)re");
    std::set<std::string> folders;
    int clips = 0, draws = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string path = entry.path().lexically_relative(demo).generic_string();
        const std::vector<std::string> names = test::ClipNames(path);
        if (!names.empty())
            folders.insert(path.substr(0, path.find('/')));
        for (const std::string& name : names) {
            SCOPED_TRACE(path + " clip " + name);
            ++clips;
            const std::string body = test::ClipText(path, name);
            for (std::sregex_iterator t(body.begin(), body.end(), tag), end; t != end; ++t) {
                ++draws;
                const std::string draw = t->str();
                std::smatch m;
                if (!std::regex_match(draw, m, perCent)) {
                    ADD_FAILURE() << "a draw the reader cannot read: " << draw;
                    continue;
                }
                const int alpha = std::stoi(m[1].str()), width = std::stoi(m[2].str()), height = std::stoi(m[3].str());
                EXPECT_TRUE(alpha >= 0 && alpha <= 100) << "alpha " << alpha << " in " << draw;
                EXPECT_TRUE(width >= 0 && width <= 200) << "width " << width << " in " << draw;
                EXPECT_TRUE(height >= 0 && height <= 200) << "height " << height << " in " << draw;
            }
        }
    }
    // The screens' clips under data1/ and the battle animations' under demo/.
    EXPECT_EQ(folders, (std::set<std::string>{"data1", "demo"}));
    EXPECT_GT(clips, 50);
    EXPECT_GT(draws, 100);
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
    // Seven plain WAVE effects, the MIDI jingle and the IMA-ADPCM wheel.
    EXPECT_EQ(effects.Entries().size(), 9u);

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

// Each upgrade page's help says what the page is paid in: fund training and skills take FP,
// battle values and weapon training take BP.
TEST_F(DemoDataTest, EachUpgradePagesHelpNamesThePointsThePageSpends)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef help;
    help.LoadFile(ConfigStore().Get("HELP"));
    for (auto [topic, paid, notPaid] : {std::tuple{"INTER_FUND", "FP", "BP"}, std::tuple{"INTER_SKILL", "FP", "BP"},
                                        std::tuple{"INTER_BATTLE", "BP", "FP"}, std::tuple{"INTER_WEAPON", "BP", "FP"}}) {
        const std::string name = std::string(topic) + "_TEXT";
        std::unique_ptr<CGuiObject> obj(help.CreateObject(name));
        auto* text = dynamic_cast<CTextObject*>(obj.get());
        ASSERT_NE(text, nullptr) << name;
        const std::string words = text->GetLabelText();
        EXPECT_NE(words.find(orvascoEngine::Utf8ToSjis((std::string(paid) + "を払って").c_str())), std::string::npos) << name;
        EXPECT_EQ(words.find(notPaid), std::string::npos) << name;
    }
}

// Each topic's words lie on their strip's plate, inside its rim, so that they read over any map;
// the text's plate also says that a click closes the help (it holds the game, and the click that
// closes it does nothing else), clear of every topic's words.
TEST_F(DemoDataTest, EveryHelpTitleAndTextLiesOnItsStripsPlate)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef help;
    help.LoadFile(ConfigStore().Get("HELP"));
    constexpr int kRim = 2;
    auto at = [](CGuiObject* object) {
        CDrawState s;
        object->GetDrawState(s, false);
        return std::pair{s.x, s.y};
    };
    // The rows the game keeps its turn ring clear of: each strip's plate with all it holds.
    const std::vector<CScreenRows> rows = MeasureHelpStrips(help);
    ASSERT_EQ(rows.size(), 2u);
    int strip = 0;
    for (auto [panel, child, suffix] : {std::tuple{"PANEL_HELP_TOP", "TITLE", "_TITLE"},
                                        std::tuple{"PANEL_HELP_BOTTOM", "TEXT", "_TEXT"}}) {
        const int shownY = strip == 0 ? kHelpTitleStripY : kHelpTextStripY;
        const CScreenRows band = rows[strip++];
        std::unique_ptr<CGuiObject> strip(help.CreateObject(panel));
        auto* p = dynamic_cast<CPanel*>(strip.get());
        ASSERT_NE(p, nullptr) << panel;
        auto* plate = dynamic_cast<CGraphicObject*>(p->FindChild("PLATE"));
        CGuiObject* placeholder = p->FindChild(child);
        ASSERT_NE(plate, nullptr) << panel << " has no plate under its words";
        ASSERT_NE(placeholder, nullptr) << panel;
        int plateW = 0, plateH = 0;
        plate->GetSize(plateW, plateH);
        const auto [plateX, plateY] = at(plate);
        const auto [wordsX, wordsY] = at(placeholder);
        EXPECT_EQ(band.top, shownY + plateY) << panel;
        EXPECT_EQ(band.bottom, shownY + plateY + plateH) << panel;
        // The sign that a click closes the help, on the text's plate.
        auto* sign = dynamic_cast<CTextObject*>(p->FindChild("CLOSE"));
        int signX = 0, signY = 0, signW = 0, signH = 0;
        if (std::string(child) == "TEXT") {
            ASSERT_NE(sign, nullptr) << panel << " does not say that a click closes the help";
            std::tie(signX, signY) = at(sign);
            sign->GetTextSize(signW, signH);
            EXPECT_GT(signW, 0) << "the closing sign has no words";
            EXPECT_TRUE(signX >= plateX + kRim && signY >= plateY + kRim && signX + signW <= plateX + plateW - kRim &&
                        signY + signH <= plateY + plateH - kRim)
                << "the closing sign [" << signX << "," << signY << " " << signW << "x" << signH << "] off its plate";
        }
        for (int topic = 0; topic < kHelpTopicCount; ++topic) {
            const std::string name = std::string(HelpTopicKey(topic)) + suffix;
            std::unique_ptr<CGuiObject> obj(help.CreateObject(name));
            auto* text = dynamic_cast<CTextObject*>(obj.get());
            ASSERT_NE(text, nullptr) << name;
            int w = 0, h = 0;
            text->GetTextSize(w, h);
            EXPECT_GT(w, 0) << name;
            EXPECT_TRUE(wordsX >= plateX + kRim && wordsY >= plateY + kRim && wordsX + w <= plateX + plateW - kRim &&
                        wordsY + h <= plateY + plateH - kRim)
                << name << " [" << wordsX << "," << wordsY << " " << w << "x" << h << "] off its plate [" << plateX
                << "," << plateY << " " << plateW << "x" << plateH << "]";
            if (sign) {
                EXPECT_TRUE(wordsX + w <= signX || signX + signW <= wordsX || wordsY + h <= signY ||
                            signY + signH <= wordsY)
                    << name << " [" << wordsX << "," << wordsY << " " << w << "x" << h << "] meets the closing sign ["
                    << signX << "," << signY << " " << signW << "x" << signH << "]";
            }
        }
    }
}

// Chapter 1's map: the moor road's cells, the units' tokens, the battle list and the map
// screen's definitions, each read as the map scene reads it.
class ChapterOneDataTest : public DemoDataTest {
protected:
    void SetUp() override
    {
        DemoDataTest::SetUp();
        if (IsSkipped())
            return;
        CBootReaders readers;
        readers.nameList = orvascoEngine::LoadNameList;
        readers.lineTable = LoadLineTable;
        LoadGameData([](const std::string& k) { return ConfigStore().Get(k); }, {&faces, &characters, &scenarios},
                     readers);
    }
    CFaceTable faces;
    CCharaDatabase characters;
    CScenarioTable scenarios;
};

TEST_F(ChapterOneDataTest, TheMoorRoadHasItsTerrainAndEveryCellItsNeighbours)
{
    const CScenarioEntry* entry = scenarios.Find(scenarios.FindId("01_C"));
    ASSERT_NE(entry, nullptr);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CSlgMap map;
    testfixture::ScopedLogCapture log;
    ASSERT_TRUE(map.Load("map/01_moor_road.map"));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    constexpr int kWidth = 12, kHeight = 10;
    ASSERT_EQ(map.CellCount(), kWidth * kHeight);
    for (int i = 0; i < map.CellCount(); ++i) {
        const CMapTerrain& t = map.GetCell(i)->Model().terrain;
        const int x = i % kWidth, y = i / kWidth;
        EXPECT_EQ(t.links[1], x > 0 ? i - 1 : -1) << i;
        EXPECT_EQ(t.links[3], x + 1 < kWidth ? i + 1 : -1) << i;
        EXPECT_EQ(t.links[0], y > 0 ? i - kWidth : -1) << i;
        EXPECT_EQ(t.links[2], y + 1 < kHeight ? i + kWidth : -1) << i;
    }
    // A road cell, a bog cell (move cost 2) and the raised stone.
    EXPECT_EQ(map.GetCell(4 * kWidth + 3)->Model().terrain.moveCost, 1);
    EXPECT_EQ(map.GetCell(1 * kWidth + 8)->Model().terrain.moveCost, 2);
    EXPECT_EQ(map.GetCell(7 * kWidth + 6)->Model().terrain.height, 2);
}

TEST_F(ChapterOneDataTest, EveryUnitOfTheChapterHasItsTokenPictures)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    const char* keys[] = {"PLAYER_DOVAN", "PLAYER_MIRETH", "RAIDER", "AUTOMATON", "RAIDER_CHIEF"};
    for (const char* key : keys) {
        const int id = GlobalTables().charaIds.Find(key);
        ASSERT_GE(id, 0) << key;
        ASSERT_EQ(characters.Definitions().count(id), 1u) << key;
    }
    for (const char* file : {"map/lead.xml", "map/raider.xml", "map/automaton.xml"}) {
        CSymbolManager symbols;
        symbols.LoadFile(file);
        for (const char* when : {"BEFORE_", "AFTER_"}) {
            for (const char* way : {"TOP", "LEFT", "BOTTOM", "RIGHT"}) {
                const std::string name = std::string(when) + way;
                const CSymbolDef* def = symbols.FindDef(symbols.FindSymbolId(name));
                ASSERT_NE(def, nullptr) << file << " " << name;
                EXPECT_EQ(symbols.Sprites().GetSprite(def->slots[0]).Height(), 32) << file << " " << name;
            }
        }
    }
}

TEST_F(ChapterOneDataTest, TheBattleListCompilesWithEveryNameResolved)
{
    CSlgWorld world;
    world.InitVariables();
    world.SetVariable(world_var::kFreshStart, 1);
    CMapEventCommands events;
    CSlgBattleData data;
    data.eventCommands = &events;
    const CScenarioEntry* entry = scenarios.Find(scenarios.FindId("01_C"));
    ASSERT_NE(entry, nullptr);
    testfixture::ScopedLogCapture log;
    ASSERT_TRUE(LoadSlgBattleFile(data, "map/01_moor_road.xml", world));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    EXPECT_EQ(data.MapFile(), "map/01_moor_road.map");
    for (const char* unit : {"DOVAN", "MIRETH", "RAIDER_A", "RAIDER_B", "AUTOMATON", "CHIEF"})
        EXPECT_GE(data.FindUnitId(unit), 0) << unit;
    for (const char* function : {"SLG_START_EVENT", "PHASE_START_EVENT", "CHIEF_ARRIVES"}) {
        const int id = data.FindFunction(function);
        ASSERT_GE(id, 0) << function;
        EXPECT_NE(data.GetFunction(id), nullptr) << function;
    }
}

TEST_F(ChapterOneDataTest, TheMapScreenHasItsMessageWindows)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    testfixture::ScopedLogCapture log;
    slg.LoadFile(ConfigStore().Get("SLG"));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    for (const char* name : {"MSG_LEFT", "MSG_RIGHT"}) {
        std::unique_ptr<CGuiObject> window(slg.CreateObject(name));
        EXPECT_NE(dynamic_cast<CPanel*>(window.get()), nullptr) << name;
    }
}

// The spirits' and items' buttons (the map's rings) and graphics (the status windows' rows and
// marks) carry the name as their tip: a bare icon still tells a player what it is.
TEST_F(DemoDataTest, SpiritAndItemIconsNameTheirSpiritOrItem)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CSpiritRegistry spirits;
    InstallAbilityLook(spirits);
    spirits.Load(ConfigStore().Get("SPIRIT"));
    CItemRegistry items;
    InstallAbilityLook(items);
    items.Load(ConfigStore().Get("ITEM"));
    struct Registry {
        const char* name;
        const CAbilityRegistry& registry;
        std::vector<int> ids;
    };
    std::vector<int> itemIds;
    for (int id = 0; id < 30; ++id)
        if (items.Find(id))
            itemIds.push_back(id);
    std::vector<int> spiritIds;
    for (int id = 0; id < spirit::COUNT; ++id)
        spiritIds.push_back(id);
    ASSERT_FALSE(itemIds.empty());
    const Registry registries[] = {{"spirit", spirits, spiritIds}, {"item", items, itemIds}};
    for (const Registry& r : registries)
        for (int id : r.ids) {
            CStateButton button;
            ApplyAbilityButton(r.registry, &button, id);
            CHoverGraphic graphic;
            ApplyAbilityGraphic(r.registry, &graphic, id);
            EXPECT_FALSE(button.GetTooltipText().empty()) << r.name << " " << id << ": its button has no tip";
            EXPECT_EQ(graphic.Area().GetTooltipText(), button.GetTooltipText()) << r.name << " " << id;
        }
    // The spirit ring shows a spirit as an icon and its cost; the tip of its button is where
    // the player reads what choosing it does: the name, then the effect on a line of its own
    // (a tip turns "\n" into a line break).
    for (int id : spiritIds) {
        CStateButton button;
        ApplyAbilityButton(spirits, &button, id);
        const std::string tip = button.GetTooltipText();
        const std::size_t cut = tip.find("\\n");
        EXPECT_TRUE(cut != std::string::npos && cut > 0 && tip.size() > cut + 2)
            << "spirit " << id << ": its tip gives no effect under its name";
    }
    // Concentration: hit +30 when attacking and -30 against the unit, until its side's next phase.
    CStateButton concent;
    ApplyAbilityButton(spirits, &concent, spirit::CONCENT);
    EXPECT_EQ(concent.GetTooltipText(),
              orvascoEngine::Utf8ToSjis("集中\\n命中+30、敵の命中-30\\n（次の自分のフェイズまで）"));
}

// Whether one ink reads as the other turned over left to right: boxes of one size, and at most a
// tenth of their inked pixels differ.
bool ReadsMirrored(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.empty() || a.size() != b.size() || a[0].size() != b[0].size())
        return false;
    int differ = 0, inked = 0;
    for (std::size_t y = 0; y < a.size(); ++y)
        for (std::size_t x = 0, w = a[y].size(); x < w; ++x) {
            const bool p = a[y][x] == '1', q = b[y][w - 1 - x] == '1';
            differ += p != q;
            inked += p || q;
        }
    return differ * 10 <= inked;
}

TEST_F(DemoDataTest, NumberFontsDrawEachDigitAndSignAsItself)
{
    // Every number symbol draws all its sprites; no digit reads as another turned over (a
    // seven-segment 2 is a 5 mirrored); the minus is a flat bar, the plus has an upright, but
    // in the map's loss digits, whose sign cell is the minus: what they show (damage, a cost) is
    // always taken away, and the compact display shows its amounts with a sign.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    int fonts = 0;
    // The map's commands, panels and spirits, the battle animation, the intermission's pages and
    // the dictionaries.
    for (const char* path : {"data1/gui/slg_cmd_symbol.xml", "data1/gui/slg_panel_symbol.xml",
                             "data1/gui/slg_spirits_symbol.xml", "data1/demo/symbol.xml", "data1/gui/inter_symbol.xml",
                             "data1/gui/inter_up_symbol.xml", "data1/gui/dict_symbol.xml"}) {
        CSymbolManager symbols;
        symbols.LoadFile(path);
        for (const auto& [id, def] : symbols.Definitions()) {
            if (def->kind != SymbolNumber)
                continue;
            std::unique_ptr<CGuiObject> made(symbols.CreateInstance(id));
            auto* number = dynamic_cast<CNumberObject*>(made.get());
            ASSERT_NE(number, nullptr) << path << " " << id;
            ++fonts;
            std::vector<std::string> ink[kNumberSpriteCount];
            bool drawn = true;
            for (int i = 0; i < kNumberSpriteCount; ++i) {
                ink[i] = test::SpriteInk(number->GetSprite(i));
                drawn = drawn && !ink[i].empty();
                EXPECT_FALSE(ink[i].empty()) << path << " symbol " << id << " sprite " << i << " draws nothing";
            }
            if (!drawn)
                continue;
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    EXPECT_TRUE(a == b || !ReadsMirrored(ink[a], ink[b]))
                        << path << " symbol " << id << ": the " << a << " is the " << b << " mirrored";
            const std::vector<std::string>& minus = ink[kNumberMinus];
            EXPECT_LT(2 * minus.size(), minus[0].size()) << path << " symbol " << id << ": the minus is no flat bar";
            if (std::string(path) == "data1/gui/slg_panel_symbol.xml" && id == symbols.FindSymbolId("SLG_LOSS_N"))
                EXPECT_EQ(ink[kNumberPlus], minus) << path << " symbol " << id << ": a loss's sign is no minus";
            else
                EXPECT_GT(ink[kNumberPlus].size(), minus.size()) << path << " symbol " << id << ": the plus has no upright";
        }
    }
    EXPECT_GE(fonts, 7);
}

// Every word a definition file writes on a screen is in the game's language: Latin letters
// only in the figures' short names a player reads as words of their own (HP, EN, SP, BP, FP,
// Lv). The sort key's first caption is written over by the order screen.
TEST_F(DemoDataTest, TheWordsOnTheScreensAreInTheGamesLanguage)
{
    const std::set<std::string> figures = {"HP", "EN", "SP", "BP", "FP", "Lv", "LV", "ID"};
    const std::regex textElement("<text[^>]*>([^<]*)</text>");
    std::vector<std::string> foreign;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo / "data1" / "gui")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(body.begin(), body.end(), textElement), end; it != end; ++it) {
            const std::string words = (*it)[1];
            // The Latin words among the double-byte characters (a "\\n" is a line break).
            std::string word;
            auto close = [&] {
                if (!word.empty() && !figures.count(word))
                    foreign.push_back(entry.path().filename().string() + ": \"" + word + "\"");
                word.clear();
            };
            for (std::size_t i = 0; i < words.size(); ++i) {
                const auto c = static_cast<unsigned char>(words[i]);
                if (orvascoEngine::IsSjisLeadByte(c)) {
                    close();
                    ++i;
                } else if (c == '\\' && i + 1 < words.size() && words[i + 1] == 'n') {
                    close();
                    ++i;
                } else if (std::isalpha(c)) {
                    word += static_cast<char>(c);
                } else {
                    close();
                }
            }
            close();
        }
    }
    EXPECT_GT(files, 5u);
    std::string list;
    for (const std::string& f : foreign)
        list += f + "\n";
    EXPECT_TRUE(foreign.empty()) << "Latin words on the screens:\n" << list;
}

// A unit's figure goes by one name on every screen that shows it: the map's status pages, the
// intermission's pages and its training pages caption it alike.
TEST_F(DemoDataTest, EachFigureOfAUnitHasOneNameOnEveryScreen)
{
    const std::regex caption("<widget name=\"(STR|QUICK|TOUGH|PENALTY|GEKITSUI)_T\"><text[^>]*>([^<]*)</text>");
    std::map<std::string, std::map<std::string, std::set<std::string>>> names;  // figure -> name -> files
    for (const auto& entry : std::filesystem::directory_iterator(demo / "data1" / "gui")) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(body.begin(), body.end(), caption), end; it != end; ++it)
            names[(*it)[1]][(*it)[2]].insert(entry.path().filename().string());
    }
    for (const char* figure : {"STR", "QUICK", "TOUGH", "PENALTY", "GEKITSUI"}) {
        SCOPED_TRACE(figure);
        std::string seen;
        std::set<std::string> files;
        for (const auto& [name, where] : names[figure]) {
            seen += " \"" + platform::Cp932ToUtf8(name) + "\" in";
            for (const std::string& file : where) {
                seen += " " + file;
                files.insert(file);
            }
        }
        EXPECT_EQ(names[figure].size(), 1u) << "named" << seen;
        EXPECT_GE(files.size(), 2u) << "shown only in" << seen;
    }
}

// The training pages show their rows' numbers in columns: each number a row holds has its
// heading ("<number>_T") on the page, so a player can tell the value now from the value after
// training and from its price.
TEST_F(DemoDataTest, EveryNumberColumnOfTheTrainingAndItemPagesHasAHeading)
{
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(demo / "data1" / "gui")) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A panel's own widgets: the panels it holds are references that close themselves.
    auto body = [&](const std::string& name) {
        const std::string open = "<panel name=\"" + name + "\">";
        const std::size_t at = all.find(open);
        if (at == std::string::npos)
            return std::string();
        const std::size_t end = all.find("</panel>", at);
        return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const std::regex number("<widget name=\"([A-Z_0-9]+)\"><num ");
    struct Page {
        const char* page;
        const char* row;
    };
    for (const Page& p : {Page{"PANEL_YOUSEI_BATTLE", "UP_BATTLE_ROW"}, Page{"PANEL_YOUSEI_FND", "UP_FUND_ROW"},
                          Page{"PANEL_YOUSEI_WEAPON", "UP_WEAPON_LINE"}}) {
        SCOPED_TRACE(p.page);
        const std::string page = body(p.page), row = body(p.row);
        ASSERT_FALSE(page.empty());
        ASSERT_FALSE(row.empty());
        int numbers = 0;
        for (std::sregex_iterator it(row.begin(), row.end(), number), end; it != end; ++it) {
            ++numbers;
            const std::string heading = std::string("<widget name=\"") + (*it)[1].str() + "_T\"><text ";
            EXPECT_NE(page.find(heading), std::string::npos) << "no heading over " << (*it)[1];
        }
        EXPECT_GE(numbers, 2);
    }
    // The item pages' two columns of values: now, and with the change under the pointer.
    for (const char* name : {"PANEL_ITEM1", "PANEL_ITEM2"}) {
        const std::string page = body(name);
        ASSERT_FALSE(page.empty()) << name;
        for (const char* column : {"CURRENT_STATUS", "CHANGE_STATUS"})
            EXPECT_NE(page.find(std::string("<widget name=\"") + column + "_T\"><text "), std::string::npos)
                << "no heading over " << column << " of " << name;
    }
}

// The sortie's intro banner holds the map until a click: it says what it is (words written on
// the band, light ink over many rows), not a bare band with a line.
// The pixels of a picture as 0xRRGGBB (with the alpha byte of an oxa picture on top): a
// 24-bit BMP read through the file layer (it may lie in an archive), or an oxa file.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPicture(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    orvascoEngine::CDataFile file;
    if (file.ReadToVector(path, &bytes) != 0 || bytes.size() < 54)
        return {};
    auto field = [&](std::size_t at) {
        return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    Picture picture;
    if (bytes[0] == 'o') {
        picture.width = field(4);
        picture.height = field(8);
        for (std::size_t i = 0; i < static_cast<std::size_t>(picture.width) * picture.height; ++i) {
            const std::uint8_t* p = bytes.data() + 24 + 4 * i;
            picture.pixels.push_back(static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
        }
        return picture;
    }
    picture.width = field(18);
    picture.height = field(22);
    const std::size_t pitch = (3 * static_cast<std::size_t>(picture.width) + 3) & ~std::size_t{3};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows bottom up, B, G, R.
            const std::uint8_t* p = bytes.data() + field(10) + (picture.height - 1 - y) * pitch + 3 * x;
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = p[2] << 16 | p[1] << 8 | p[0];
        }
    return picture;
}

TEST_F(DemoDataTest, EachStandingFigureWearsTheFaceOfItsPortrait)
{
    // The hero selection's standing figure: its head (the picture's top 100 rows) is drawn
    // from the character's face picture, so its colours are the portrait's (hair, eyes, skin)
    // and it is no flat disc.
    const std::pair<const char*, const char*> leads[] = {{"data1/gui/stand_dovan.oxa", "data1\\face\\dovan.bmp"},
                                                         {"data1/gui/stand_mireth.oxa", "data1\\face\\mireth.bmp"}};
    for (const auto& [stand, face] : leads) {
        SCOPED_TRACE(stand);
        const Picture figure = ReadPicture(stand), portrait = ReadPicture(face);
        ASSERT_EQ(figure.width, 200);
        ASSERT_GE(portrait.height, 80);
        // The portrait's head and hair: its top 80 rows, less the clear key colour.
        std::set<std::uint32_t> palette;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < portrait.width; ++x)
                if (portrait.At(x, y) != 0x00FF00u)
                    palette.insert(portrait.At(x, y));
        std::set<std::uint32_t> colours;
        int opaque = 0, fromFace = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < figure.width; ++x) {
                const std::uint32_t p = figure.At(x, y);
                if (p >> 24 == 0)
                    continue;
                ++opaque;
                colours.insert(p & 0xFFFFFFu);
                fromFace += palette.count(p & 0xFFFFFFu) != 0;
            }
        ASSERT_GT(opaque, 2000) << "no head";
        EXPECT_GE(colours.size(), 12u) << "the head is a flat disc";
        EXPECT_GE(fromFace * 10, opaque * 9) << fromFace << " of " << opaque << " head pixels in the portrait's colours";
    }
}

TEST_F(DemoDataTest, TheCharacterPagesWeaponIconsAreDrawnFigures)
{
    // The character dictionary's weapon icons, one a weapon kind and rank: each shows a figure
    // on its plate (a fifth of its inside at least in colours other than the plate's), and no
    // two alike.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CSpriteDb sprites;
    sprites.LoadByName("data1/gui/dict_sprite.xml");
    const Picture sheet = ReadPicture("data1/gui/dict_parts.oxa");
    ASSERT_GT(sheet.width, 0);
    std::map<std::vector<std::uint32_t>, std::string> seen;
    int icons = 0;
    for (const char* page : {"KAKUTOU1", "KAKUTOU2", "KAKUTOU3", "MAJUTSU1", "MAJUTSU2", "MAJUTSU3", "GATTAI", "GATTAI2",
                             "JOUTAI", "JOUTAI2", "UP", "UP2", "CURE", "REFILL"}) {
        SCOPED_TRACE(page);
        SpriteRecord icon;
        icon.planeId = -2;
        sprites.FindByName(std::string("ICON_") + page, &icon);
        ASSERT_NE(icon.planeId, -2) << "no sprite";
        const orvascoEngine::Rect& r = icon.rect;
        ASSERT_EQ(r.right - r.left, 24);
        // Inside the rim: the commonest colour is the plate.
        std::vector<std::uint32_t> inside;
        std::map<std::uint32_t, int> counts;
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x) {
                inside.push_back(sheet.At(x, y));
                ++counts[sheet.At(x, y)];
            }
        int plate = 0;
        for (const auto& [colour, count] : counts)
            plate = std::max(plate, count);
        const int figure = static_cast<int>(inside.size()) - plate;
        EXPECT_GE(figure * 5, static_cast<int>(inside.size())) << figure << " of " << inside.size() << " pixels drawn";
        auto [other, fresh] = seen.emplace(inside, page);
        EXPECT_TRUE(fresh) << "drawn as " << other->second;
        ++icons;
    }
    EXPECT_EQ(icons, 14);
}

TEST_F(DemoDataTest, TheSortieBannerCarriesItsWords)
{
    std::ifstream in(demo / "data1" / "gui" / "slg_spirits_banner.oxa", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), 24u);
    ASSERT_EQ(file.compare(0, 4, std::string("oxa\0", 4)), 0);
    auto field = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8 |
                                static_cast<unsigned char>(file[at + 2]) << 16 |
                                static_cast<unsigned char>(file[at + 3]) << 24);
    };
    const int width = field(4), height = field(8);
    ASSERT_EQ(file.size(), 24u + 4u * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int inkedRows = 0;
    for (int y = 0; y < height; ++y) {
        int light = 0;
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + 24 + 4 * (y * width + x);
            if (p[0] > 150 && p[1] > 180 && p[2] > 200 && p[3] > 128)  // B, G, R, A
                ++light;
        }
        // A row of words: some light pixels, not a line across the band.
        if (light > 4 && light < width / 2)
            ++inkedRows;
    }
    EXPECT_GE(inkedRows, 12) << "rows of the banner's words";
}

// Where words set in the game's Gothic face at a pixel size read best in a band of a picture's
// rows: the largest share (0..1) of the words' ink and the picture's light pixels under it that
// agree, over every place in the band.
double BestWordsMatch(const Picture& picture, const std::string& cp932, int pixels, int top, int bottom)
{
    platform::FontDesc desc;
    desc.height = -pixels;
    desc.quality = platform::kQualityAntialiased;
    std::unique_ptr<platform::IFont> font = platform::GetFontRasterizer().CreateFont(desc);
    if (!font)
        return -1;
    platform::TextMask mask;
    font->RenderText(cp932, &mask);
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) >= 128)
                ink.emplace_back(x, y);
    auto light = [&](int x, int y) {
        const std::uint32_t p = picture.At(x, y);
        return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > 3 * 128;
    };
    double best = 0;
    for (int oy = top; oy + mask.height <= bottom; ++oy)
        for (int ox = 0; ox + mask.width <= picture.width; ++ox) {
            int both = 0, lit = 0;
            for (const auto& [x, y] : ink)
                both += light(ox + x, oy + y);
            if (both * 2 < static_cast<int>(ink.size()))
                continue;
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    lit += light(ox + x, oy + y);
            best = std::max(best, static_cast<double>(both) / (static_cast<double>(ink.size()) + lit - both));
        }
    return best;
}

TEST_F(DemoDataTest, TheClearNoticeNamesTheTitlesOwnButton)
{
    // The first clear's notice tells the player to start again from the title with the record
    // carried over: it names the title's new-game button in the button's own words.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef title;
    title.LoadFile(ConfigStore().Get("TITLE_GUI"));
    std::unique_ptr<CGuiObject> menu(title.CreateObject("MENU"));
    auto* caption = dynamic_cast<CTextObject*>(dynamic_cast<IPanel*>(menu.get())->FindChild("NEWGAME_T"));
    ASSERT_NE(caption, nullptr);
    const std::string button = caption->GetLabelText();
    ASSERT_EQ(button, orvascoEngine::Utf8ToSjis("はじめから"));
    const Picture notice = ReadPicture("data1/gui/kokuchi1.bmp");
    ASSERT_EQ(notice.width, 640);
    // The notice's third line (20 pixels, from row 272) holds the button's words.
    const double match = BestWordsMatch(notice, button, 20, 262, 300);
    // Words that are there agree on about two thirds of their pixels (the game's and the
    // generator's smoothing differ); words that are not find no place with half their ink.
    EXPECT_GE(match, 0.5) << "the notice's lines do not name the title's button";
}

TEST_F(DemoDataTest, TheDictionaryCautionNamesTheDictionary)
{
    // While the character dictionary opens, the overlay's caution picture stands alone for its
    // fixed while: it names the dictionary in the title button's own words, not a bare sky.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef title;
    title.LoadFile(ConfigStore().Get("TITLE_GUI"));
    std::unique_ptr<CGuiObject> menu(title.CreateObject("MENU"));
    auto* caption = dynamic_cast<CTextObject*>(dynamic_cast<IPanel*>(menu.get())->FindChild("CHARA_DIC_T"));
    ASSERT_NE(caption, nullptr);
    const std::string button = caption->GetLabelText();
    ASSERT_EQ(button, orvascoEngine::Utf8ToSjis("人物辞典"));
    // The caution graphic's sprite, the sprite's plane, the plane's picture.
    auto first = [](const std::string& path, const std::string& pattern) {
        std::string text;
        std::smatch m;
        return ReadDefinitionText(path, &text) == 0 && std::regex_search(text, m, std::regex(pattern)) ? m[1].str()
                                                                                                      : std::string();
    };
    const std::string symbols = ConfigStore().Get("FOWARD");
    const std::string sprite = first(symbols, "<graphic name=\"JITEN_CAUTION_G\"><sprite name=\"([^\"]+)\"");
    const std::string sprites = first(symbols, "<spritedef src=\"([^\"]+)\"");
    const std::string plane = first(sprites, "<sprite name=\"" + sprite + "\"><plane name=\"([^\"]+)\"");
    const std::string file = first(first(sprites, "<planedef src=\"([^\"]+)\""), "<plane name=\"" + plane + "\" src=\"([^\"]+)\"");
    const Picture caution = ReadPicture(file);
    ASSERT_EQ(caution.width, 640) << symbols << " " << sprite << " " << plane << " " << file;
    // The name in 32 pixels, in the picture's upper half.
    EXPECT_GE(BestWordsMatch(caution, button, 32, 120, 260), 0.5) << file << " does not name the dictionary";
}

} // namespace
