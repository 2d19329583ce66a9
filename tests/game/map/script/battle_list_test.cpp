#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/data/scenario_table.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "data_root.h"
#include "game/tables/global_tables.h"
#include "script_dump.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// A world with battle data whose compilers record what they are given: condition k tests
// world variable 100 + k for 1; function body k compiles to "PUSH k".
struct BattleListFixture : ::testing::Test {
    BattleListFixture()
    {
        auto d = std::make_unique<CSlgBattleData>();
        data = d.get();
        world.SetBattleData(std::move(d));
        root.AttachTo(world);
        world.SetVariable(-24, 1);
        data->compilers.condition = [this](const CSlgBattleData&, const std::string& text) {
            conditions.push_back(text);
            auto node = std::make_unique<CCondFlag>();
            node->id = 100 + static_cast<int>(conditions.size()) - 1;
            return std::unique_ptr<CSlgCondition>(std::move(node));
        };
        data->compilers.script = [this](CSlgWorld&, CSlgBattleData&, const std::string& text, std::size_t* stop) {
            scripts.push_back(text);
            *stop = text.size();
            auto* list = new CCommandList;
            list->Append(new CPushCommand(static_cast<int>(scripts.size()) - 1));
            return ref_ptr<CCommandList>(list, true);
        };
        data->compilers.battleEvents = [this](CSlgBattleData&, const std::string& text) {
            battles.push_back(text);
            return std::shared_ptr<BattleEventSet>();
        };
    }
    bool Parse(const std::string& text, std::size_t* stop = nullptr)
    {
        return ParseSlgBattleText(*data, text, world, stop);
    }
    std::string Fn(const std::string& name) { return test::DumpList(data->GetFunction(data->FindFunction(name))); }

    CSlgBattleData* data;
    test::CDataRoot root;
    CProgressStore& store = root.store;
    test::CSceneWorld world;
    std::vector<std::string> conditions, scripts, battles;
};

const char* const kHeader = R"(<?xml version="1.0" encoding="Shift_JIS"?><slg>)";
const char* const kMapVictory = R"(<map src="map\moor.map"/><victory src="gui\result.xml"/>)";

std::string Train(const char* name, int level)
{
    return std::string("<train name=\"") + name + "\"><lv value=\"" + std::to_string(level) +
           "\"/><exp value=\"40\"/></train>";
}

const std::string kSample = std::string(kHeader) +
    "<!-- moor road -->\r\n<factory id=\"C_11\"/>" + kMapVictory +
    Train("SCOUT", 5) +
    "<cond expert=\"HEAVY\">" + Train("SKIPPED", 9) + "</cond>" +
    "<cond expert=\"HARD\">" + Train("VETERAN", 12) + "</cond>" +
    Train("ARCHER", 7) +
    R"(<flag><id name="GATE" init="3"/><id name="SEEN"/><id name="GATE" init="8"/><id name="LAST" init="-2"/></flag>)"
    R"(<id><map slg=" HERO "/><map slg="BOSS"/><map slg="HERO"/><map slg="GRUNT"/></id>)"
    R"(<def><fun name="OPENING"/><fun name="AMBUSH"/><fun name="OPENING"/></def>)"
    R"(<vic init="1"><check>A</check><check> B </check></vic>)"
    R"(<lose><check></check></lose>)"
    R"(<expert init="0"><check>C</check></expert>)"
    R"(<battle name="DUEL">d1</battle><battle name="DUEL">d2</battle><battle name="LAST">d3</battle>)"
    R"(<fun name="AMBUSH">a</fun><fun name="OPENING">o</fun><fun name="LATE">l</fun><fun name="AMBUSH">again</fun>)"
    "</slg>";

TEST_F(BattleListFixture, SampleFileFreshStart)
{
    std::size_t stop = 0;
    ASSERT_TRUE(Parse(kSample, &stop)) << stop;
    EXPECT_EQ(data->mapFile, "map\\moor.map");
    EXPECT_EQ(data->FactoryId(), 1);
    // The flag "VICTORY" is absent (-1, not 0) and variable -3 is 0: HARD sections are read.
    ASSERT_EQ(data->trainRecords.size(), 3u);
    EXPECT_EQ(data->trainRecords.at(0).level, 5);
    EXPECT_EQ(data->trainRecords.at(1).level, 12);
    EXPECT_EQ(data->trainRecords.at(2).level, 7);
    // Variables: the first name keeps its index; inits are written by position.
    EXPECT_EQ(data->FindVariableId("GATE"), 0);
    EXPECT_EQ(data->FindVariableId("SEEN"), 1);
    EXPECT_EQ(data->FindVariableId("LAST"), 3);
    EXPECT_EQ(data->FindVariableId("NONE"), -1);
    EXPECT_EQ(world.GetVariable(0), 3);
    EXPECT_EQ(world.GetVariable(1), 0);
    EXPECT_EQ(world.GetVariable(2), 8);
    EXPECT_EQ(world.GetVariable(3), -2);
    // Units by position; names are trimmed; the first id of a name stays.
    EXPECT_EQ(data->FindUnitId("HERO"), 0);
    EXPECT_EQ(data->FindUnitId("BOSS"), 1);
    EXPECT_EQ(data->FindUnitId("GRUNT"), 3);
    // Functions: the five presets count, so the first declared name is 86.
    EXPECT_EQ(data->FindFunction("OPENING"), 86);
    EXPECT_EQ(data->FindFunction("AMBUSH"), 87);
    EXPECT_EQ(data->FindFunction("LATE"), 88);
    EXPECT_EQ(data->FindFunction("NONE"), -1);
    EXPECT_EQ(data->FindFunction("MENU_SELECT"), 2);
    EXPECT_EQ(Fn("AMBUSH"), "PUSH 0; END");
    EXPECT_EQ(Fn("OPENING"), "PUSH 1; END");
    EXPECT_EQ(Fn("LATE"), "PUSH 2; END");
    EXPECT_EQ(scripts, (std::vector<std::string>{"a", "o", "l", "again"}));
    EXPECT_EQ(test::DumpList(data->GetFunction(-1)), "END");
    EXPECT_EQ(test::DumpList(data->GetFunction(500)), "END");
    // Battle names are numbered from 0; the first id of a name stays.
    EXPECT_EQ(data->battleNames.Find("DUEL"), 0);
    EXPECT_EQ(data->battleNames.Find("LAST"), 1);
    EXPECT_EQ(battles, (std::vector<std::string>{"d1", "d2", "d3"}));
    // Conditions in order (white space before a text is skipped as between tokens); init chose
    // the second victory condition.
    EXPECT_EQ(conditions, (std::vector<std::string>{"A", "B ", "", "C"}));
    EXPECT_EQ(data->victoryList.size(), 2u);
    EXPECT_EQ(world.GetVariable(-15), 1);
    EXPECT_FALSE(data->CheckVictory(&world));
    world.SetVariable(101, 1);
    EXPECT_TRUE(data->CheckVictory(&world));
    world.SetVariable(-15, 2);
    EXPECT_FALSE(data->CheckVictory(&world));
    world.SetVariable(-15, -1);
    EXPECT_FALSE(data->CheckVictory(&world));
}

TEST_F(BattleListFixture, ResumeWritesNothingAndBuildsTheSameTables)
{
    ASSERT_TRUE(Parse(kSample));
    std::vector<std::string> fresh;
    for (const char* n : {"AMBUSH", "OPENING", "LATE"})
        fresh.push_back(Fn(n));

    test::CSceneWorld resumed;
    auto d = std::make_unique<CSlgBattleData>();
    CSlgBattleData* second = d.get();
    second->compilers = data->compilers;
    resumed.SetBattleData(std::move(d));
    root.AttachTo(resumed);
    resumed.SetVariable(-24, 0);
    resumed.SetVariable(-13, 5);
    scripts.clear();
    ASSERT_TRUE(ParseSlgBattleText(*second, kSample, resumed));
    for (int key : {0, 1, 2, 3, -15, -14})
        EXPECT_EQ(resumed.GetVariable(key), 0) << key;
    EXPECT_EQ(resumed.GetVariable(-13), 5);
    EXPECT_EQ(second->trainRecords.size(), 3u);
    EXPECT_EQ(second->FindFunction("LATE"), 88);
    std::vector<std::string> again;
    for (const char* n : {"AMBUSH", "OPENING", "LATE"})
        again.push_back(test::DumpList(second->GetFunction(second->FindFunction(n))));
    EXPECT_EQ(again, fresh);
}

TEST_F(BattleListFixture, ExpertSectionsFollowTheVictoryFlagAndVariableMinus3)
{
    struct Case {
        const char* name;
        int victoryFlag;  // -1: absent
        int expertOff;
        std::vector<int> levels;
    };
    GlobalTables().flagIds.Add("VICTORY", 40);
    const std::string text = std::string(kHeader) + kMapVictory + Train("A", 1) + "<cond expert=\"NORMAL\">" +
                             Train("N", 2) + Train("N2", 3) + "</cond><cond expert=\"HARD\">" + Train("H", 4) +
                             "</cond><cond expert=\"HELL\">" + Train("X", 5) + "</cond>" + Train("B", 6) +
                             "<id></id></slg>";
    for (const Case& c : std::vector<Case>{{"absent flag", -1, 0, {1, 4, 6}},
                                           {"flag 0", 0, 0, {1, 2, 3, 6}},
                                           {"flag 1", 1, 0, {1, 4, 6}},
                                           {"flag 1, expert off", 1, 1, {1, 2, 3, 6}}}) {
        test::CDataRoot sroot;
        CProgressStore& s = sroot.store;
        if (c.victoryFlag >= 0)
            s.SetFlag("VICTORY", c.victoryFlag);
        test::CSceneWorld w;
        CSlgBattleData d;
        sroot.AttachTo(w);
        w.SetVariable(-3, c.expertOff);
        ASSERT_TRUE(ParseSlgBattleText(d, text, w)) << c.name;
        std::vector<int> levels;
        for (const auto& [index, record] : d.trainRecords)
            levels.push_back(record.level);
        EXPECT_EQ(levels, c.levels) << c.name;
        EXPECT_EQ(static_cast<int>(d.trainRecords.rbegin()->first), static_cast<int>(c.levels.size()) - 1);
    }
}

// A fresh start is any value of world variable -24 but 0 (0 is the resume): the battle list's
// starting values and the world's SetInitialVariable write on the same ones.
TEST_F(BattleListFixture, TheListAndTheWorldAgreeOnAFreshStart)
{
    for (int mark : {0, 1, 2, -1}) {
        SCOPED_TRACE(mark);
        test::CSceneWorld w;
        CSlgBattleData d;
        d.compilers = data->compilers;
        root.AttachTo(w);
        w.SetVariable(-24, mark);
        ASSERT_TRUE(ParseSlgBattleText(d, kSample, w));
        w.SetInitialVariable(20, 9);
        const bool fresh = mark != 0;
        EXPECT_EQ(w.GetVariable(0), fresh ? 3 : 0) << "the list's flag block";
        EXPECT_EQ(w.GetVariable(-15), fresh ? 1 : 0) << "the list's victory index";
        EXPECT_EQ(w.GetVariable(20), fresh ? 9 : 0) << "SetInitialVariable";
    }
    root.AttachTo(world);
}

TEST_F(BattleListFixture, InitAndHardOfTheConditionLists)
{
    const std::string body = std::string(kHeader) + kMapVictory +
                             R"(<id></id><vic init="1" hard="2"><check/></vic><lose hard="3"><check></check></lose>)"
                             R"(<expert init="2" hard="4"><check></check></expert></slg>)";
    // <check/> is no block: the list needs one real block.
    std::string text = body;
    text.replace(text.find("<check/>"), 8, "<check></check>");
    struct Case {
        const char* name;
        int proficiency;
        int startExpert;
        int vic, lose, expert;
    };
    for (const Case& c : std::vector<Case>{{"hard fails", 9, 0, 1, 0, 2},
                                           {"hard passes", 10, 0, 2, 3, 4},
                                           {"no expert condition", 10, -1, 2, 3, -1}}) {
        test::CDataRoot sroot;
        CProgressStore& s = sroot.store;
        s.Summary().ints[CProgressSummary::kProficiency] = c.proficiency;
        auto entry = orvascoEngine::make_ref<CScenarioEntry>();
        entry->normal = 10;
        test::CSceneWorld w;
        CSlgBattleData d;
        sroot.AttachTo(w);
        w.scenario = entry;
        w.SetVariable(-24, 1);
        w.SetVariable(-13, c.startExpert);
        ASSERT_TRUE(ParseSlgBattleText(d, text, w)) << c.name;
        EXPECT_EQ(w.GetVariable(-15), c.vic) << c.name;
        EXPECT_EQ(w.GetVariable(-14), c.lose) << c.name;
        EXPECT_EQ(w.GetVariable(-13), c.expert) << c.name;
    }
    // An entry without expert values never passes the hard test.
    test::CDataRoot sroot;
        CProgressStore& s = sroot.store;
    s.Summary().ints[CProgressSummary::kProficiency] = 2147483647 - 1;
    test::CSceneWorld w;
    CSlgBattleData d;
    sroot.AttachTo(w);
    w.scenario = orvascoEngine::make_ref<CScenarioEntry>();
    w.SetVariable(-24, 1);
    ASSERT_TRUE(ParseSlgBattleText(d, text, w));
    EXPECT_EQ(w.GetVariable(-15), 1);
}

TEST_F(BattleListFixture, RequiredElementsAndWhereTheReadStops)
{
    struct Case {
        const char* name;
        std::string text;
        const char* mapFile;
        int units;
    };
    const std::string ids = R"(<id><map slg="U"/></id>)";
    for (const Case& c : std::vector<Case>{
             {"no header", std::string("<slg>") + kMapVictory + ids + "</slg>", "", 0},
             {"no map", std::string(kHeader) + R"(<victory src="v"/>)" + ids + "</slg>", "", 0},
             {"no victory", std::string(kHeader) + R"(<map src="m"/>)" + ids + "</slg>", "m", 0},
             {"no id block", std::string(kHeader) + kMapVictory + R"(<def><fun name="F"/></def></slg>)",
              "map\\moor.map", 0},
             {"vic without lose", std::string(kHeader) + kMapVictory + ids +
                                      R"(<vic init="1"><check>A</check></vic><fun name="F">x</fun></slg>)",
              "map\\moor.map", 1},
             {"elements out of order", std::string(kHeader) + R"(<victory src="v"/><map src="m"/>)" + ids + "</slg>",
              "", 0},
             {"lower-case literal", std::string(kHeader) + R"(<MAP src="m"/>)", "", 0},
         }) {
        test::CSceneWorld w;
        CSlgBattleData d;
        d.compilers.script = data->compilers.script;
        w.SetVariable(-24, 1);
        std::size_t stop = 0;
        EXPECT_FALSE(ParseSlgBattleText(d, c.text, w, &stop)) << c.name;
        EXPECT_EQ(d.mapFile, c.mapFile) << c.name;
        EXPECT_EQ(static_cast<int>(d.unitNames.Size()), c.units) << c.name;
        EXPECT_EQ(d.FindFunction("F"), -1) << c.name;
    }
    // The victory list of a block that is not followed by the other two stays.
    test::CSceneWorld w;
    CSlgBattleData d;
    w.SetVariable(-24, 1);
    ParseSlgBattleText(d, std::string(kHeader) + kMapVictory + ids + R"(<vic init="1"><check></check><check></check></vic></slg>)", w);
    EXPECT_EQ(d.victoryList.size(), 2u);
    EXPECT_EQ(w.GetVariable(-15), 1);
    EXPECT_TRUE(d.CheckVictory(&w));  // the real compiler: an empty text holds
}

TEST_F(BattleListFixture, AFileCutAtEveryOffsetKeepsAPrefixOfTheWhole)
{
    for (size_t n = 0; n < kSample.size(); ++n) {
        test::CSceneWorld w;
        CSlgBattleData d;
        d.compilers = data->compilers;
        root.AttachTo(w);
        w.SetVariable(-24, 1);
        std::size_t stop = 0;
        EXPECT_FALSE(ParseSlgBattleText(d, kSample.substr(0, n), w, &stop)) << n;
        EXPECT_LE(stop, n);
        // A function exists only once its body has ended.
        const int late = d.FindFunction("LATE");
        if (late >= 0) {
            EXPECT_EQ(test::DumpList(d.GetFunction(late)).substr(0, 4), "PUSH") << n;
        }
        EXPECT_LE(d.trainRecords.size(), 3u);
    }
}

TEST_F(BattleListFixture, FilesReadFromDiskAndUnreadableFiles)
{
    testfixture::TempFolder folder;
    // CR LF lines are joined without separators.
    std::string crlf = kSample;
    for (size_t at = 0; (at = crlf.find("><", at)) != std::string::npos; at += 4)
        crlf.replace(at, 2, ">\r\n<");
    const std::string path = folder.Write("moor.xml", {crlf.begin(), crlf.end()});
    LoadSlgBattleFile(*data, path, world);
    EXPECT_EQ(data->FindFunction("LATE"), 88);
    EXPECT_EQ(data->mapFile, "map\\moor.map");

    test::CSceneWorld w;
    CSlgBattleData d;
    testfixture::ScopedLogCapture log;
    LoadSlgBattleFile(d, folder.Path("missing.xml"), w);
    // The author is told which file the map went without.
    const std::vector<std::string> said = {"battle list \"" + folder.Path("missing.xml") + "\" cannot be read"};
    EXPECT_EQ(log.Texts(), said);
    EXPECT_EQ(d.mapFile, "");
    EXPECT_EQ(d.FactoryId(), -1);
    EXPECT_EQ(d.functionNames.Size(), 5u);
    EXPECT_FALSE(d.CheckVictory(&w));
    EXPECT_FALSE(d.CheckLose(&w));
    EXPECT_FALSE(d.CheckExpert(&w));
}

// Writes a battle list of these lines, each ended by CR LF as an author's editor ends them.
std::string WriteLines(const testfixture::TempFolder& folder, const std::string& name,
                       const std::vector<std::string>& lines)
{
    std::string file;
    for (const std::string& line : lines)
        file += line + "\r\n";
    return folder.Write(name, {file.begin(), file.end()});
}

// A battle list read into a world of its own, with what its reading logged.
struct ListRead {
    explicit ListRead(const std::string& path) { LoadSlgBattleFile(data, path, world); }
    test::CSceneWorld world;
    CSlgBattleData data;
    testfixture::ScopedLogCapture log;
};

// Writes the lines, each ended by CR LF, as list.xml in folder and reads it into data on a fresh
// start; *path: the file's name.
void LoadListLines(testfixture::TempFolder& folder, const std::vector<std::string>& lines, CSlgBattleData& data,
                   std::string* path)
{
    *path = WriteLines(folder, "list.xml", lines);
    test::CSceneWorld world;
    world.SetVariable(-24, 1);
    LoadSlgBattleFile(data, *path, world);
}

TEST(BattleListLogTest, AMapScriptThatStopsIsLoggedWithItsFileLineAndColumn)
{
    testfixture::TempFolder folder;
    std::string path;
    CSlgBattleData data;
    testfixture::ScopedLogCapture log;
    LoadListLines(folder,
                  {R"(<?xml version="1.0"?>)", R"(<slg><map src="m"/><victory src="v"/>)", R"(<id><map slg="A"/></id>)",
                   R"(<def><fun name="F"/></def>)", R"(<fun name="F">)", R"(  <bgm ctrl="STOP"/>)", R"(  <bogus/>)",
                   R"(  <bgm ctrl="STOP"/>)", "</fun>", R"(<fun name="G"> <bgm ctrl="STOP"/> </fun>)", "</slg>"},
                  data, &path);
    // Line and column from 1 in the file, as every grammar's stop names them.
    ASSERT_EQ(log.Texts().size(), 1u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    // The place of the element that failed, the word there, the first commands a script takes
    // there and that the rest of the script is not compiled.
    EXPECT_EQ(log.Texts()[0].rfind("battle list file \"" + path +
                                       "\": map script F stopped at line 7, column 3 at \"<bogus\": expected \"<msg\" or ",
                                   0),
              0u)
        << log.Texts()[0];
    EXPECT_NE(log.Texts()[0].find(" or another; what follows was not read"), std::string::npos) << log.Texts()[0];
    // What came before the stop is kept; a script that compiles whole says nothing.
    EXPECT_EQ(test::DumpList(data.GetFunction(data.FindFunction("F"))), "BGM 0; END");
    EXPECT_EQ(test::DumpList(data.GetFunction(data.FindFunction("G"))), "BGM 0; END");
}

// An author's unit lines whose names resolve to nothing: each is logged once, at load, with the
// script, the file, the line and column of its element and the name at fault; a cell past the
// map's last is logged once the map's size is known.
TEST(BattleListLogTest, UnitLinesNamingNothingAreLoggedWithTheirPlace)
{
    testfixture::TempFolder folder;
    GlobalTables().charaIds.Clear();
    GlobalTables().charaIds.Add("KESTREL", 0);
    GlobalTables().charaIds.Add("WOLF", 1);
    const std::vector<std::string> lines = {
        R"(<?xml version="1.0"?>)",
        R"(<slg><map src="m"/><victory src="v"/>)",
        R"(<id><map slg="PACK"/><map slg="SCOUT"/></id>)",
        R"(<def><fun name="ARRIVE"/></def>)",
        R"(<fun name="ARRIVE">)",
        R"(  <addchara slg="PACK" train="0" chara="WLOF" phase="ENEMY" action="NORMAL"/>)",
        R"(  <addchara slg="SCOUT" train="0" chara="WOLF" phase="ENEMY" action="NORMAL"/>)",
        R"(   <addmap slg="PAKC" index="12" way="LEFT" effect="NO"/>)",
        R"(<addmap slg="SCOUT" index="500" way="LEFT" effect="NO"/>)",
        R"(<addmap slg="PACK" index="139" way="LEFT" effect="NO"/>)",
        R"(<addmap slg="PACK" index="140" way="LEFT" effect="NO"/>)",
        "</fun>",
        "</slg>"};
    const std::string path = WriteLines(folder, "list.xml", lines);
    ListRead read(path);
    CSlgBattleData& data = read.data;
    const testfixture::ScopedLogCapture& log = read.log;
    const std::string where = "map script ARRIVE, file \"" + path + "\", ";
    ASSERT_EQ(log.Texts().size(), 2u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    EXPECT_EQ(log.Texts()[0], where + "line 6, column 3: <addchara> names character \"WLOF\", which the character "
                                      "list does not hold; no unit is added");
    EXPECT_EQ(log.Texts()[1], where + "line 8, column 4: <addmap> names unit \"PAKC\", which the battle list's <id> "
                                      "does not hold; no unit is placed");
    // A map of 140 cells: 139 is its last, 140 and 500 are past it.
    data.CheckPlaces(140);
    ASSERT_EQ(log.Texts().size(), 4u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    EXPECT_EQ(log.Texts()[2], where + "line 9, column 1: <addmap> places its unit on cell 500, outside the map's "
                                      "140 cells (0 to 139); the unit stays off the map");
    EXPECT_EQ(log.Texts()[3], where + "line 11, column 1: <addmap> places its unit on cell 140, outside the map's "
                                      "140 cells (0 to 139); the unit stays off the map");
    GlobalTables().charaIds.Clear();
}

// Calls of functions a script cannot reach when it is compiled are said once the file is read,
// each where its name stands: one defined later and not declared, one declared and never
// defined, one no <fun> defines, and a function's call of itself (its id comes when its body
// ends). A declared and defined function, the empty function and the map states the table
// names in advance are no mistake.
TEST(BattleListLogTest, CallsThatReachNoFunctionAreLoggedWhereTheirNamesStand)
{
    testfixture::TempFolder folder;
    const std::vector<std::string> lines = {
        R"(<?xml version="1.0"?>)",
        R"(<slg><map src="m"/><victory src="v"/>)",
        R"(<id><map slg="A"/></id>)",
        R"(<def><fun name="KNOWN"/><fun name="PROMISED"/></def>)",
        R"(<fun name="FIRST">)",
        R"(  <call name="KNOWN"/><call name="NONE"/><call name="VICTORY_VIEW"/>)",
        R"(  <call name="LATER"/>)",
        R"(  <cond_call name="PROMISED"></cond_call>)",
        R"(  <call name="NOWHERE"/>)",
        "</fun>",
        R"(<fun name="KNOWN"><cond_call name="SELF"><phase turn="9"/></cond_call></fun>)",
        R"(<fun name="LATER"></fun>)",
        R"(<fun name="SELF"><call name="SELF"/></fun>)",
        "</slg>"};
    const std::string path = WriteLines(folder, "calls.xml", lines);
    const ListRead read(path);
    const std::string in = "file \"" + path + "\", ";
    // `  <call name="` is 14 bytes, `  <cond_call name="` 19, `<fun name="KNOWN"><cond_call name="` 35 and
    // `<fun name="SELF"><call name="` 29.
    const std::vector<std::string> expected = {
        "map script FIRST, " + in + "line 7, column 15: <call> names function \"LATER\", which <def> does not declare "
                                    "and whose <fun> (line 12) is read only after it; the call does nothing",
        "map script FIRST, " + in + "line 8, column 20: <cond_call> names function \"PROMISED\", which <def> declares "
                                    "but no <fun> defines; the call does nothing",
        "map script FIRST, " + in + "line 9, column 15: <call> names function \"NOWHERE\", which no <fun> defines; the "
                                    "call does nothing",
        "map script KNOWN, " + in + "line 11, column 36: <cond_call> names function \"SELF\", which <def> does not "
                                    "declare and whose <fun> (line 13) is read only after it; the call does nothing",
        "map script SELF, " + in + "line 13, column 30: <call> names function \"SELF\", which <def> does not declare "
                                   "and whose <fun> (line 13) is read only after it; the call does nothing",
    };
    EXPECT_EQ(read.log.Texts(), expected);
}

TEST_F(BattleListFixture, ReloadReadsTheStepFileOfTheBattleAgain)
{
    testfixture::TempFolder folder;
    auto entry = orvascoEngine::make_ref<CScenarioEntry>();
    entry->stepFiles[3] = folder.Write("b.xml", {kSample.begin(), kSample.end()});
    world.scenario = entry;
    world.SetVariable(-24, 0);
    data->unitNames.Add("STALE", 9);
    EXPECT_TRUE(data->Reload(3, &world));
    EXPECT_EQ(data->FindUnitId("STALE"), -1);
    EXPECT_EQ(data->FindFunction("OPENING"), 86);
    EXPECT_EQ(world.GetVariable(0), 0);
    EXPECT_FALSE(data->Reload(4, &world));
}

// Battle data read again for another battle holds only what the new list says: no effect file
// where the new list has none, a condition of its lists said to stand in the battle list, not in
// the map script the former list compiled last, and a function's place the new list's own.
TEST(BattleListLogTest, DataReadAgainForAnotherBattleForgetsTheFormerList)
{
    testfixture::TempFolder folder;
    auto entry = orvascoEngine::make_ref<CScenarioEntry>();
    entry->stepFiles[1] = WriteLines(folder, "ford.xml",
                                     {R"(<?xml version="1.0"?>)", R"(<slg><map src="map\ford.map"/><victory src="v"/>)",
                                      R"(<effect src="fx\ford.sym"/>)", R"(<id><map slg="A"/></id>)",
                                      R"(<fun name="CLOSING"><bgm ctrl="STOP"/></fun>)", "</slg>"});
    const std::string second = WriteLines(
        folder, "pass.xml",
        {R"(<?xml version="1.0"?>)", R"(<slg><map src="map\pass.map"/><victory src="v"/>)",
         R"(<flag><id name="COUNT"/></flag><id><map slg="A"/></id>)",
         R"(<vic><check><flag name="CONUT" value="0"/></check></vic>)",
         R"(<lose><check><phase turn="9"/></check></lose><expert><check><phase turn="9"/></check></expert>)",
         R"(<fun name="OPEN"><call name="CLOSING"/></fun>)", R"(<fun name="CLOSING"></fun>)", "</slg>"});
    entry->stepFiles[2] = second;
    test::CSceneWorld world;
    world.scenario = entry;
    CSlgBattleData data;
    ASSERT_TRUE(data.Reload(1, &world));
    EXPECT_EQ(data.effectFile, "fx\\ford.sym");
    testfixture::ScopedLogCapture log;
    ASSERT_TRUE(data.Reload(2, &world));
    EXPECT_EQ(data.mapFile, "map\\pass.map");
    EXPECT_EQ(data.effectFile, "");
    // `<vic><check><flag name="` is 24 bytes, `<fun name="OPEN"><call name="` 29; the call is said
    // with the line of the new list's own <fun>.
    const std::vector<std::string> said = {
        "battle list file \"" + second +
            "\", line 4, column 25: <flag> names variable \"CONUT\", which the <flag> block does not declare; the "
            "condition uses variable -1 in its place",
        "map script OPEN, file \"" + second +
            "\", line 6, column 30: <call> names function \"CLOSING\", which <def> does not declare and whose <fun> "
            "(line 7) is read only after it; the call does nothing"};
    EXPECT_EQ(log.Texts(), said);
}

TEST_F(BattleListFixture, BattleDataOfABattleNumber)
{
    testfixture::TempFolder folder;
    auto entry = orvascoEngine::make_ref<CScenarioEntry>();
    entry->stepFiles[2] = folder.Write("b.xml", {kSample.begin(), kSample.end()});
    entry->stepFiles[5] = folder.Path("gone.xml");
    world.scenario = entry;
    auto loaded = LoadBattleDataOf(2, world, nullptr, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->MapFile(), "map\\moor.map");
    EXPECT_EQ(loaded->FindFunction("LATE"), 88);
    EXPECT_EQ(LoadBattleDataOf(5, world, nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadBattleDataOf(9, world, nullptr, nullptr), nullptr);
}

TEST(SlgBattleDataTest, RegistrationKeepsTheFirst)
{
    CSlgBattleData d;
    auto list = [](int v) {
        auto* l = new CCommandList;
        l->Append(new CPushCommand(v));
        return ref_ptr<CCommandList>(l, true);
    };
    d.RegisterFunction("F", list(1));
    d.RegisterFunction("F", list(2));
    EXPECT_EQ(d.FindFunction("F"), 86);
    EXPECT_EQ(test::DumpList(d.GetFunction(86)), "PUSH 1");
    // A preset state name takes a list under the state id.
    d.RegisterFunction("PENALTY", list(3));
    EXPECT_EQ(test::DumpList(d.GetFunction(69)), "PUSH 3");
    d.AddTrainRecord(0, CRosterRecord(4));
    d.AddTrainRecord(0, CRosterRecord(5));
    ASSERT_NE(d.FindRoster(0), nullptr);
    EXPECT_EQ(d.FindRoster(0)->characterId, 4);
    EXPECT_EQ(d.FindRoster(1), nullptr);
    EXPECT_EQ(d.GetBattleEvents(0), nullptr);
}

// A stop inside a map script names the word that was wrong and what the grammar took there: a
// misspelt sound control names the word and the controls; a failing <cond> section left
// unclosed names the end of the script, where its "</cond>" was looked for.
TEST(BattleListLogTest, AStopNamesTheMisspeltControlAndTheMissingEndOfASection)
{
    const char* const controls =
        "expected one of STOP, PLAY, PAUSE, REPLAY, FADE_OUT, FADE_IN, PLAY_L, PLAY_N, PLAY_LN, WAIT; ";
    // A stop inside the script names what it leaves unread (the <bgm> of line 8); a section
    // that runs to the script's end leaves nothing.
    const struct {
        const char* line;
        std::string stop;
    } rows[] = {
        {R"(  <bgm ctrl="PLAI"/>)", std::string("line 7, column 14 at \"PLAI\": ") + controls},
        {R"(  <se ctrl="STAP" id="KNOCK"/>)", std::string("line 7, column 13 at \"STAP\": ") + controls},
        // The body is what stands before "</fun>" (line 9): a section that fails (no progress
        // says who leads, no expert test holds HEAVY) skips to its end.
        {R"(  <cond hero="MIRETH"><bgm ctrl="STOP"/>)",
         "line 9, column 1 at the end of the text: expected \"</cond>\"; "},
        {R"(  <cond expert="HEAVY"> <bgm ctrl="STOP"/>)",
         "line 9, column 1 at the end of the text: expected \"</cond>\"; "},
    };
    const std::string unread[] = {": <bgm>", ": <bgm>", "", ""};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.line);
        testfixture::TempFolder folder;
        std::string path;
        CSlgBattleData data;
        testfixture::ScopedLogCapture log;
        LoadListLines(folder,
                      {R"(<?xml version="1.0"?>)", R"(<slg><map src="m"/><victory src="v"/>)",
                       R"(<id><map slg="A"/></id>)", R"(<def><fun name="F"/></def>)", R"(<fun name="F">)",
                       R"(  <bgm ctrl="STOP"/>)", row.line, R"(  <bgm ctrl="STOP"/>)", "</fun>", "</slg>"},
                      data, &path);
        ASSERT_EQ(log.Texts().size(), 1u) << ::testing::PrintToString(log.Texts());
        EXPECT_EQ(log.Texts()[0],
                  "battle list file \"" + path + "\": map script F stopped at " + row.stop + "what follows was not read" +
                      unread[i]);
        // What came before the stop is kept.
        EXPECT_EQ(test::DumpList(data.GetFunction(data.FindFunction("F"))).rfind("BGM 0; ", 0), 0u);
    }
    // The battle list's own expert section, skipped (HEAVY is never read) and never closed.
    testfixture::TempFolder folder;
    const std::string file = "<?xml version=\"1.0\"?>\r\n<slg><map src=\"m\"/><victory src=\"v\"/>\r\n"
                             "<cond expert=\"HEAVY\"><train name=\"X\"><lv value=\"1\"/><exp value=\"0\"/></train>\r\n"
                             "<id><map slg=\"A\"/></id>\r\n</slg>\r\n";
    const std::string path = folder.Write("list.xml", {file.begin(), file.end()});
    test::CSceneWorld world;
    CSlgBattleData data;
    testfixture::ScopedLogCapture log;
    LoadSlgBattleFile(data, path, world);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"battle list file \"" + path +
                                                    "\": parse stopped at line 5, column 7 at the end of the text: "
                                                    "expected \"</cond>\"; what follows was not read"});
}
} // namespace
} // namespace VDR
