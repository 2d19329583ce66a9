// Every definition file the game reads may end in blanks and comments, as it may hold them
// between any two of its tokens: each of the sample game's files, read by its own loader from
// the sample's folder, with a blank line, a tab, a second empty line or a comment after its last
// tag, and without its final line break, is read whole (no parse stop is logged). A letter after
// the last tag is a stop, which shows that the loader read the changed file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/back_table.h"
#include "game/app/config_store.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_settings.h"
#include "game/battle_demo/demo_definition.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/face_table.h"
#include "game/data/scenario_table.h"
#include "game/data/train_grammar.h"
#include "game/data/weapon_info.h"
#include "game/defs/plane_db.h"
#include "game/defs/sprite_db.h"
#include "game/gui/gui_def.h"
#include "game/gui/script_player.h"
#include "game/gui/symbol_manager.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/story/chara_dict.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/adventure/adv_fixture.h"
#include "tests/game/app/sample_data_test.h"

namespace VDR {
namespace {

// The file's bytes, without its final line break.
std::string WithoutFinalBreak(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ReadSampleFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    orvascoEngine::CDataFile file;
    if (file.ReadToVector(path, &bytes) != 0)
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}

struct Reader {
    const char* kind;
    const char* file;  // in the sample game's folder
    std::function<void(const std::string& path)> load;
    // The battle animation's files are read up to their closing tag, and what follows it is
    // not looked at: a letter there is no stop.
    bool readsAfterLastTag = true;
};

// How a file may end.
struct Ending {
    const char* what;
    const char* tail;  // after the file's last tag (its final line break taken off)
    bool whole;
};

class DefinitionEndTest : public test::SampleDataTest {};

TEST_F(DefinitionEndTest, EveryFileMayEndInBlanksAndCommentsAfterItsLastTag)
{
    // The backgrounds make their pictures as they are read.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CSceneContext scene;
    const Reader readers[] = {
        {"GUI definitions", "data1/gui/title.xml", [](const std::string& path) { CGuiDef().LoadFile(path); }},
        {"symbols", "data1/map/effect.xml", [](const std::string& path) { CSymbolManager().LoadFile(path); }},
        {"sprites", "data1/map/effect_sprite.xml", [](const std::string& path) { CSpriteDb().LoadFile(path, ""); }},
        {"planes", "data1/map/effect_plane.xml", [](const std::string& path) { CPlaneDb().LoadFile(path, "", true); }},
        {"adventure background", "data1/adv/back.xml",
         [](const std::string& path) {
             CBackTable table;
             LoadBackFile(&table, path);
         }},
        {"battle background", "back/moor_road.xml",
         [](const std::string& path) {
             CDemoBackSymbolManager symbols;
             const CDemoSettings settings;
             std::unique_ptr<CDemoBack> back(LoadDemoBackFile(symbols, path, &settings));
         },
         false},
        {"battle animation", "demo/lead.dat",
         [&scene](const std::string& path) {
             CDemoDefinition def;
             LoadDemoDefinition(def, path, scene);
         },
         false},
        {"battle quotes", "demo/lead_quotes.xml",
         [&scene](const std::string& path) {
             CDemoQuoteSet quotes;
             LoadDemoQuoteFile(quotes, path, scene);
         },
         false},
        {"key table", "data1/config.xml",
         [](const std::string& path) {
             CConfigStore table;
             LoadConfig(&table, path);
         }},
        {"character dictionary", "data1/db/dict_chara.xml",
         [](const std::string& path) {
             CCharaDictContext dict;
             Dict::ParseCharaDict(ReadJoinedLines(path), &dict, path);
         }},
        {"sound dictionary", "data1/db/dict_sound.xml",
         [](const std::string& path) {
             CSoundDictContext dict;
             Dict::ParseSoundDict(ReadJoinedLines(path), &dict, path);
         }},
        {"face map", "data1/db/facemap.xml",
         [](const std::string& path) {
             CFaceTable table;
             LoadFaceMap(&table, path);
         }},
        {"face", "data1/face/dovan.xml",
         [](const std::string& path) {
             CFaceEntry entry;
             LoadFaceFile(&entry, path);
         }},
        {"status", "data1/db/status.xml",
         [](const std::string& path) {
             CCharaDatabase database;
             LoadStatusFile(&database, path);
         }},
        {"characters", "data1/db/chara.xml",
         [](const std::string& path) {
             CCharaDatabase database;
             LoadCharaFile(&database, path);
         }},
        {"scenario", "data1/db/scenario.xml",
         [](const std::string& path) {
             CScenarioTable table;
             LoadScenarioFile(&table, path);
         }},
        {"weapons", "data1/db/weapon.xml",
         [](const std::string& path) {
             CWeaponTable table;
             LoadWeaponFile(&table, path, GlobalWeaponFileNames());
         }},
        {"battle list", "map/01_moor_road.xml",
         [](const std::string& path) {
             CSlgWorld world;
             CMapEventCommands events;
             auto data = std::make_unique<CSlgBattleData>();
             data->eventCommands = &events;
             world.SetFreshStart(true);
             LoadSlgBattleFile(*data, path, world);
         }},
        {"adventure script", "adv/01_watchhouse.txt",
         [](const std::string& path) {
             test::CAdvHarness adventure;
             LoadAdvScript(*adventure.table, path, adventure.ctx);
         }},
    };
    const Ending endings[] = {
        {"a blank line", "\r\n \r\n", true},
        {"a tab", "\t", true},
        {"a second empty line", "\r\n\r\n", true},
        {"a comment", "\r\n<!-- the end -->\r\n", true},
        {"blanks and comments on lines of their own", "\r\n\r\n<!-- one -->\r\n\t<!-- two -->  \r\n\r\n", true},
        {"no final line break", "", true},
        {"a letter", "\r\nx\r\n", false},
    };
    for (const Reader& reader : readers) {
        const std::string original = ReadSampleFile(reader.file);
        ASSERT_FALSE(original.empty()) << reader.kind << ": no " << reader.file;
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(reader.kind) + " ending in " + ending.what);
            const std::string text = WithoutFinalBreak(original) + ending.tail;
            const std::string path =
                orvascoEngine::RegisterMemoryFile(text.data(), static_cast<std::uint32_t>(text.size()));
            std::vector<std::string> stops;
            {
                orvascoEngine::test::CScopedLogCapture log;
                reader.load(path);
                for (const std::string& line : log.Texts())
                    if (line.find(path) != std::string::npos &&
                        (line.find("stopped") != std::string::npos || line.find("cannot be read") != std::string::npos))
                        stops.push_back(line);
            }
            orvascoEngine::UnregisterMemoryFile(path);
            if (ending.whole || !reader.readsAfterLastTag)
                EXPECT_EQ(stops, std::vector<std::string>{});
            else
                EXPECT_EQ(stops.size(), 1u);
        }
    }
}

// The pieces of a battle list, each compiled by its own grammar (a training block, a condition,
// a set of battle events, a map script and the effect block inside it), end where their closing
// tag begins: a blank and a comment before it are read as between any two tokens.
TEST_F(DefinitionEndTest, EveryPieceOfABattleListMayEndInBlanksAndCommentsBeforeItsClosingTag)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<slg>\r\n"
        "<map src=\"map/01_moor_road.map\"/>\r\n<victory src=\"data1/gui/slg_result.xml\"/>\r\n"
        "<train name=\"RAIDER\">\r\n  <lv value=\"2\"/>\r\n  <exp value=\"120\"/>\r\n  <!-- the first -->\r\n</train>\r\n"
        "<cond expert=\"HARD\">\r\n  <train name=\"RAIDER\"><lv value=\"3\"/><exp value=\"150\"/></train>\r\n  <!-- the second -->\r\n</cond>\r\n"
        "<flag>\r\n  <id name=\"SEEN\" init=\"1\"/>\r\n  <!-- -->\r\n</flag>\r\n"
        "<id>\r\n  <map slg=\"DOVAN\"/>\t<!-- the lead -->\r\n</id>\r\n"
        "<def>\r\n  <fun name=\"LATER\"/>\r\n  <!-- -->\r\n</def>\r\n"
        "<vic init=\"0\">\r\n  <check><flag name=\"SEEN\" value=\"1\"/> <!-- seen --> </check>\r\n</vic>\r\n"
        "<lose>\r\n  <check>\r\n    <phase cond=\"GT\" turn=\"9\"/>\r\n\t<!-- too late -->\r\n  </check>\r\n</lose>\r\n"
        "<expert init=\"0\">\r\n  <check><phase cond=\"LT\" turn=\"4\"/>\t</check>\r\n</expert>\r\n"
        "<battle name=\"DUEL\">\r\n  <attack><chara id=\"DOVAN\"/></attack><counter><chara id=\"DOVAN\"/></counter>"
        "<attack_back><chara id=\"DOVAN\"/></attack_back><counter_back><chara id=\"DOVAN\"/></counter_back>\r\n"
        "  <!-- no more -->\r\n</battle>\r\n"
        "<fun name=\"SLG_START_EVENT\">\r\n  <effect>\r\n    <load no=\"1\" symbol=\"BEACON\" effect=\"COMMON\"/>\r\n"
        "    <!-- nothing else -->\r\n  </effect>\r\n  <call name=\"LATER\"/>\r\n  <!-- the end of the start -->\r\n"
        "</fun>\r\n</slg>\r\n";
    const std::string path = orvascoEngine::RegisterMemoryFile(text.data(), static_cast<std::uint32_t>(text.size()));
    CSlgWorld world;
    CMapEventCommands events;
    auto owned = std::make_unique<CSlgBattleData>();
    CSlgBattleData& data = *owned;
    data.eventCommands = &events;
    world.SetFreshStart(true);
    std::vector<std::string> logged;
    {
        orvascoEngine::test::CScopedLogCapture log;
        LoadSlgBattleFile(data, path, world);
        logged = log.Texts();
    }
    orvascoEngine::UnregisterMemoryFile(path);
    for (const std::string& line : logged)
        EXPECT_EQ(line.find("stopped"), std::string::npos) << line;
    // Both training blocks; the variable set on the fresh start; the lead's name.
    EXPECT_EQ(data.trainRecords.size(), 2u);
    EXPECT_EQ(data.FindVariableId("SEEN"), 0);
    EXPECT_EQ(world.GetVariable(0), 1);
    EXPECT_EQ(data.FindUnitId("DOVAN"), 0);
    // Each condition was compiled whole: the victory holds (SEEN is 1), the defeat does not
    // (turn 0 is not past 9).
    ASSERT_EQ(data.victoryList.size(), 1u);
    ASSERT_EQ(data.loseList.size(), 1u);
    ASSERT_EQ(data.expertList.size(), 1u);
    world.SetBattleData(std::move(owned));
    EXPECT_TRUE(data.CheckVictory(&world));
    EXPECT_FALSE(data.CheckLose(&world));
    // The battle's events, read to their last record.
    const int duel = data.battleNames.Find("DUEL");
    ASSERT_GE(duel, 0);
    ASSERT_NE(data.GetBattleEvents(duel), nullptr);
    EXPECT_EQ(data.GetBattleEvents(duel)->records[3].unitId, 0);
    // The start: the effect's three pushes and its load, the call of LATER, the end.
    EXPECT_EQ(data.GetFunction(data.FindFunction("SLG_START_EVENT"))->Size(), 6);

    // A training block read on its own ends the same way.
    CRosterRecord record;
    EXPECT_TRUE(ParseTrainBlock("<train name=\"RAIDER\"><lv value=\"2\"/><exp value=\"120\"/></train>\r\n <!-- the end -->", &record));
}

} // namespace
} // namespace VDR
