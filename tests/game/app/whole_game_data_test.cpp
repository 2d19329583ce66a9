// The whole sample game's data, read as the scenes read it: every chapter's steps compile with
// every name resolved on both routes and in a handed-over game, every map, battle list and
// victory file loads, every character has its face, token and battle animation and a face
// picture no other character shows, every weapon its animation (a map weapon its cut-in), every
// track and effect its file, every effect sounds through the mixer, both dictionaries their rows,
// every symbol file's graphics their sprites; nothing is logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/core/mt_random.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/surface_info.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "engine/sound/midi_output.h"
#include "engine/sound/sound_object_factory.h"
#include "game/defs/definition_reader.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/script_builders.h"
#include "game/app/config_store.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_definition.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/item_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/story_files.h"
#include "game/data/weapon_info.h"
#include "game/gui/gui_def.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/audio/se_helpers.h"
#include "game/audio/sound_globals.h"
#include "game/gui/symbol_manager.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/view/map_view.h"
#include "game/map/script/script_builders.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/story/chara_dict.h"
#include "game/tables/global_tables.h"
#include "platform/audio_output.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/adventure/adv_fixture.h"
#include "tests/game/app/sample_data_test.h"

namespace VDR {
namespace {

// A log capture that reads as one text, so a failure shows every line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The name a table gives a number ("" when none).
std::string NameOf(const orvascoEngine::CNameTable& table, std::int32_t number)
{
    for (const auto& [name, n] : table.Entries())
        if (n == number)
            return name;
    return "";
}

class WholeGameDataTest : public test::SampleDataTest {
protected:
    WholeGameDataTest() : SampleDataTest("map/02_mill.xml") {}

    // The boot scene's load into the harness's data root, with the sound names.
    void Boot(test::CAdvHarness& h)
    {
        GlobalTables() = CGlobalTables();  // only the sample game's names
        CBootReaders readers;
        readers.nameList = orvascoEngine::LoadNameList;
        readers.lineTable = LoadLineTable;
        readers.weapons = [this](const std::string& path) {
            LoadWeaponFile(&weapons, path, GlobalWeaponFileNames());
            return 0;
        };
        readers.skills = [&h](const std::string& path) {
            h.root.skills.Load(path);
            return 0;
        };
        readers.spirits = [this](const std::string& path) {
            spirits.Load(path);
            return 0;
        };
        readers.items = [this](const std::string& path) {
            items.Load(path);
            return 0;
        };
        LoadGameData([](const std::string& k) { return ConfigStore().Get(k); },
                     {&h.root.faces, &h.root.characters, &h.root.scenarios}, readers);
        orvascoEngine::LoadNameList(&SoundGlobals().musicNames, ConfigStore().Get("BGM_ID"));
        orvascoEngine::LoadNameList(&SoundGlobals().soundEffectNames, ConfigStore().Get("SE_ID"));
    }

    bool Exists(const std::string& path) const
    {
        std::string p = path;
        for (char& c : p)
            if (c == '\\')
                c = '/';
        return std::filesystem::exists(demo / p);
    }

    CWeaponTable weapons;
    CSpiritRegistry spirits;
    CItemRegistry items;
};

// The battle-list file of every map step of the story, in the table's order.
std::vector<std::string> MapStepLists(test::CAdvHarness& h)
{
    std::vector<std::string> lists;
    for (const auto& [id, entry] : h.root.scenarios.Entries())
        for (const CScenarioStep& step : entry->steps)
            if (step.kind == kStepMap)
                lists.push_back(entry->GetStepFile(step.number));
    return lists;
}

// A battle list read as on a first play into a world of its own; the map screen's definitions
// (whose symbols the victory file uses) are read first when asked for.
struct FirstPlayBattleList {
    explicit FirstPlayBattleList(bool withMapScreen = false)
    {
        world.InitVariables();
        world.SetVariable(world_var::kFreshStart, 1);
        data.eventCommands = &events;
        if (withMapScreen)
            victory.LoadFile(ConfigStore().Get("SLG"));
        data.guiDefinitions = &victory;
    }
    bool Load(const std::string& list) { return LoadSlgBattleFile(data, list, world); }

    CSlgWorld world;
    CMapEventCommands events;
    CSlgBattleData data;
    CGuiDef victory;
};

TEST_F(WholeGameDataTest, TheStoryHasEveryChapterTheProgramNamesWithTheStepsOfItsKind)
{
    test::CAdvHarness h;
    testfixture::ScopedLogCapture log;
    Boot(h);
    EXPECT_EQ(Joined(log.Texts()), "");
    const CScenarioTable& s = h.root.scenarios;
    struct Row {
        const char* name;
        std::vector<std::int32_t> kinds;
    };
    const Row rows[] = {
        {"01_C", {kStepAdventure, kStepMap}},
        {"02_H", {kStepAdventure, kStepMap, kStepAdventure, kStepEndingReturn, kStepEnd}},
        {"02_T", {kStepAdventure, kStepMap, kStepAdventure, kStepEndingReturn, kStepEnd}},
        {"HANDOVER", {kStepAdventure}},
        {"CLEAR_NORMAL", {kStepAdventure, kStepEnding}},
        {"CLEAR_GOOD", {kStepAdventure, kStepEnding}},
        {"CLEAR_TRUE", {kStepAdventure, kStepEnding}},
        {"52_C", {kStepAdventure}},
        {"53_C", {kStepAdventure}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CScenarioEntry* entry = s.FindByName(row.name);
        ASSERT_NE(entry, nullptr);
        std::vector<std::int32_t> kinds;
        for (const CScenarioStep& step : entry->steps) {
            kinds.push_back(step.kind);
            if (step.kind != kStepEnd) {
                EXPECT_TRUE(Exists(entry->GetStepFile(step.number))) << entry->GetStepFile(step.number);
            }
        }
        EXPECT_EQ(kinds, row.kinds);
    }
    // The routes share the mill and differ in the ending only.
    const CScenarioEntry* heroine = s.FindByName("02_H");
    const CScenarioEntry* hero = s.FindByName("02_T");
    for (std::int32_t step : {0, 1, 2})
        EXPECT_EQ(heroine->GetStepFile(step), hero->GetStepFile(step)) << step;
    EXPECT_NE(heroine->GetStepFile(3), hero->GetStepFile(3));
    // The good ending is in reach: the mill's expert value is one proficiency point.
    EXPECT_EQ(heroine->normal, 1);
}

// Compiles every adventure step of every chapter the way the adventure scene does, for each
// game the script's conditions tell apart, and reads the chapters its <next> names.
class AdventureCompile {
public:
    explicit AdventureCompile(test::CAdvHarness& h) : m_h(h) {}

    // The chapter names the main function's NEXT commands leave (the last one counts), or "" when
    // it names none; every command's operands are checked for -1.
    std::string CompileStep(const CScenarioEntry& entry, std::int32_t step, std::string* problems)
    {
        const std::string path = entry.GetStepFile(step);
        std::string text;
        if (ReadDefinitionText(path, &text) != 0) {
            *problems += "unreadable " + path + "\n";
            return "";
        }
        // A table of its own for each step (the harness's belongs to its state stack).
        m_table = std::make_unique<CAdvStateTable>();
        RegisterAdvStates(*m_table, m_h.ctx);
        m_h.ctx.sharedEntry.Reset(const_cast<CScenarioEntry*>(&entry));
        CIncludeChain chain;
        std::size_t stop = 0;
        if (!CompileAdvScript(*m_table, text, m_h.ctx, path, chain, &stop))
            *problems += path + " stopped at " + std::to_string(stop) + "\n";
        // A name that compiles to -1 is logged by the compiler (the caller reads the log).
        std::string next;
        for (const std::string& line : test::Describe(m_table->FindFunction(kAdvMain)))
            if (line.rfind("NEXT ", 0) == 0)
                next = NameOf(m_h.root.scenarios.Names(), std::stoi(line.substr(5)));
        m_h.ctx.sharedEntry.Release();
        return next;
    }

    // The table of the step compiled last.
    const CAdvStateTable& Table() const { return *m_table; }

private:
    test::CAdvHarness& m_h;
    std::unique_ptr<CAdvStateTable> m_table;
};

TEST_F(WholeGameDataTest, EveryAdventureCompilesWithEveryNameResolvedAndNamesTheChapterToCome)
{
    test::CAdvHarness h;
    Boot(h);
    CProgressSummary& summary = h.root.progress.Summary();
    AdventureCompile compile(h);
    std::string problems;
    testfixture::ScopedLogCapture log;
    // Every adventure of every chapter, for each lead.
    for (const auto& [id, entry] : h.root.scenarios.Entries()) {
        for (int lead : {0, 1}) {
            summary.ints[CProgressSummary::kLead] = lead;
            for (const CScenarioStep& step : entry->steps)
                if (step.kind == kStepAdventure)
                    compile.CompileStep(*entry, step.number, &problems);
        }
    }
    EXPECT_EQ(problems, "");
    EXPECT_EQ(Joined(log.Texts()), "");

    // Chapter 1 names the route of the chosen lead before its map.
    const CScenarioEntry& first = *h.root.scenarios.FindByName("01_C");
    summary.ints[CProgressSummary::kLead] = 0;
    EXPECT_EQ(compile.CompileStep(first, 0, &problems), "02_T");
    summary.ints[CProgressSummary::kLead] = 1;
    EXPECT_EQ(compile.CompileStep(first, 0, &problems), "02_H");

    // The mill's closing names the clear chapter: the proficiency against the expert value, and
    // a handed-over game that reaches it has the true end.
    struct Closing {
        std::int32_t proficiency;
        std::int32_t handover;  // -1: never handed over
        const char* chapter;
    };
    const Closing closings[] = {{0, -1, "CLEAR_NORMAL"}, {1, -1, "CLEAR_GOOD"}, {50, -1, "CLEAR_GOOD"},
                                {0, 1, "CLEAR_NORMAL"},  {1, 1, "CLEAR_TRUE"},  {2, 2, "CLEAR_TRUE"}};
    for (const char* route : {"02_H", "02_T"}) {
        const CScenarioEntry& mill = *h.root.scenarios.FindByName(route);
        for (const Closing& c : closings) {
            SCOPED_TRACE(std::string(route) + " proficiency " + std::to_string(c.proficiency) + " handover " +
                         std::to_string(c.handover));
            h.root.progress.Reset();
            summary.ints[CProgressSummary::kProficiency] = c.proficiency;
            if (c.handover >= 0)
                h.root.progress.SetFlag("HANDOVER", c.handover);
            EXPECT_EQ(compile.CompileStep(mill, 2, &problems), c.chapter);
        }
    }
    // After the good ending with 50 the continuation walks 52_C, then 53_C.
    EXPECT_EQ(compile.CompileStep(*h.root.scenarios.FindByName("52_C"), 0, &problems), "53_C");
    EXPECT_NE(compile.CompileStep(*h.root.scenarios.FindByName("53_C"), 0, &problems), "");
    EXPECT_EQ(problems, "");
    EXPECT_EQ(Joined(log.Texts()), "");
}

// Follows a compiled adventure function as it runs (into the functions it calls) and lists each
// moment a frame is drawn with a window on the screen that holds no words: at every state that
// waits (for a click, a fade, the music, frames, a sound or the item panel) and after every command
// that ends the frame (a window's visibility, a fade).
class WindowWordsWalk {
public:
    WindowWordsWalk(const CAdvStateTable& table, const CAdvContext& ctx) : m_table(table), m_ctx(ctx) {}

    void Run(int function, const std::string& where, int depth = 0)
    {
        const CCommandList* list = m_table.FindFunction(function);
        if (!list || depth > 8)
            return;
        std::vector<int> values;
        for (int i = 0; i < list->Size(); ++i) {
            CScriptCommand* c = list->At(i);
            if (dynamic_cast<CPushCommand*>(c)) {
                values.push_back(c->GetState());
                continue;
            }
            const std::string at = where + " " + std::to_string(function) + " command " + std::to_string(i);
            if (auto* w = dynamic_cast<CWindowStateCommand*>(c)) {
                const int side = values.empty() ? -1 : values.back();
                if ((side == 0 || side == 1) && w->GetState() == kWindowVisible)
                    m_shown[side] = w->IsVisible();
                Check(at);
            } else if (dynamic_cast<CFadeCommand*>(c)) {
                Check(at);
            } else if (dynamic_cast<CCallStateCommand*>(c)) {
                const int state = c->GetState();
                if (state == kAdvMessage && values.size() >= 5) {
                    // Pushed: side, character, face, text index, mask.
                    const int side = values[values.size() - 5];
                    if (side == 0 || side == 1)
                        m_words[side] = !m_ctx.GetMessageText(values[values.size() - 2]).empty();
                } else if (state == kAdvWaitInput || state == kAdvWaitBgm || state == kAdvSe ||
                           state == kAdvWaitCallback || state == kAdvWaitFrames || state == kAdvItemGet) {
                    Check(at);
                } else if (state >= kAdvMain) {
                    Run(state, where, depth + 1);
                }
            }
            values.clear();
        }
    }

    std::vector<std::string> empty;

private:
    void Check(const std::string& at)
    {
        for (int side : {0, 1})
            if (m_shown[side] && !m_words[side])
                empty.push_back(at + (side == 0 ? ": the left window" : ": the right window"));
    }

    const CAdvStateTable& m_table;
    const CAdvContext& m_ctx;
    bool m_shown[2] = {false, false};
    bool m_words[2] = {false, false};
};

TEST_F(WholeGameDataTest, EveryAdventureShowsAWindowOnlyWithItsSpeakersWords)
{
    // A window on the screen holds words from the frame it appears: every script shows a window
    // with or after its first message, never before it (an empty plate over the picture).
    test::CAdvHarness h;
    Boot(h);
    CProgressSummary& summary = h.root.progress.Summary();
    AdventureCompile compile(h);
    std::string problems;
    std::vector<std::string> empty;
    int walked = 0;
    for (const auto& [id, entry] : h.root.scenarios.Entries()) {
        for (int lead : {0, 1}) {
            summary.ints[CProgressSummary::kLead] = lead;
            for (const CScenarioStep& step : entry->steps) {
                if (step.kind != kStepAdventure)
                    continue;
                compile.CompileStep(*entry, step.number, &problems);
                WindowWordsWalk walk(compile.Table(), h.ctx);
                walk.Run(kAdvMain, entry->GetStepFile(step.number) + " lead " + std::to_string(lead) + " function");
                empty.insert(empty.end(), walk.empty.begin(), walk.empty.end());
                ++walked;
            }
        }
    }
    EXPECT_EQ(problems, "");
    // Chapter 1's, each route's opening and closing of the mill, the hand-over, the three clear
    // chapters' and the continuation's two, each for both leads.
    EXPECT_EQ(walked, 2 * 11);
    EXPECT_EQ(empty, std::vector<std::string>{});
}

TEST_F(WholeGameDataTest, TheHandOverFlagsHaveNamesOfTheirOwn)
{
    test::CAdvHarness h;
    Boot(h);
    std::set<std::int32_t> ids;
    for (const char* flag : {"HANDOVER", "ENEMY_TRAIN", "VICTORY"}) {
        const std::int32_t id = GlobalTables().flagIds.Find(flag);
        EXPECT_GE(id, 0) << flag;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u) << "the three flags must not share one number";
}

TEST_F(WholeGameDataTest, EveryMapStepLoadsItsCellsBattleListAndConditions)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    for (const std::string& list : MapStepLists(h)) {
        SCOPED_TRACE(list);
        FirstPlayBattleList read(true);
        ASSERT_TRUE(read.Load(list));
        CSlgMap map;
        ASSERT_TRUE(map.Load(read.data.MapFile()));
        EXPECT_GT(map.CellCount(), 0);
        for (const char* panel : {"PANEL_VICTORY", "COND_VICTORY", "COND_LOSE", "COND_EXPERT"}) {
            std::unique_ptr<CGuiObject> object(read.victory.CreateObject(panel));
            EXPECT_NE(object, nullptr) << panel;
        }
    }
    EXPECT_EQ(Joined(log.Texts()), "");
}

// Every speech of a map's script, read as on a first play (its speakers come on the map only as
// the script runs), is spoken while the message windows are shown and names a speaker whose face
// and name the window can show; every wait for a click comes while the windows are shown.
TEST_F(WholeGameDataTest, EveryMapSpeechIsShownWithItsSpeaker)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    int speeches = 0;
    for (const std::string& list : MapStepLists(h)) {
        FirstPlayBattleList read;
        ASSERT_TRUE(read.Load(list)) << list;
        for (const auto& [name, id] : read.data.functionNames.Entries()) {
            const orvascoEngine::ref_ptr<CCommandList>& commands = read.data.GetFunctionRef(id);
            const std::string where = list + " " + name;
            bool shown = false;
            for (int i = 0; commands && i < commands->Size(); ++i) {
                CScriptCommand* command = commands->At(i);
                if (auto* windows = dynamic_cast<CShowMessageWindowsCommand*>(command))
                    shown = windows->IsShowing();
                auto* call = dynamic_cast<CCallStateCommand*>(command);
                if (call && call->GetState() == script_state::kWaitInput) {
                    EXPECT_TRUE(shown) << where << ": a wait for a click, command " << i;
                }
                if (!dynamic_cast<CMapMessageCommand*>(command))
                    continue;
                ++speeches;
                EXPECT_TRUE(shown) << where << ": a speech, command " << i;
                // Pushed before it: side, unit id, character, face, text index, hide flag.
                ASSERT_GE(i, 6) << where;
                const int unit = commands->At(i - 5)->GetState(), character = commands->At(i - 4)->GetState();
                EXPECT_TRUE(unit >= 0 || character >= 0) << where << ": a speech without its speaker, command " << i;
            }
        }
    }
    EXPECT_GE(speeches, 7);
}

TEST_F(WholeGameDataTest, EveryMapsExpertConditionNeedsItsVictory)
{
    // The expert check runs at every victory check: it must not hold at the first phase, with the
    // map's flags at their start and a foe standing, and must hold for a win in the first turn
    // with nobody down (every flag set, no foe left).
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    int maps = 0;
    for (const std::string& list : MapStepLists(h)) {
        SCOPED_TRACE(list);
        for (bool won : {false, true}) {
            FirstPlayBattleList read;
            ASSERT_TRUE(read.Load(list));
            if (won) {
                for (const auto& [name, variable] : read.data.variableNames.Entries())
                    read.world.SetVariable(variable, 1);
            } else {
                auto foe = std::make_unique<CMapUnit>();
                foe->id = 40;
                foe->side = unit_side::kEnemy;
                foe->status.battle[CBattleValues::kHp] = 100;
                foe->placement.cell = 0;
                read.world.AddUnit(40, std::move(foe), true);
            }
            EXPECT_EQ(read.data.CheckVictory(&read.world), won) << (won ? "won" : "first phase");
            EXPECT_EQ(read.data.CheckExpert(&read.world), won) << (won ? "won" : "first phase");
        }
        ++maps;
    }
    EXPECT_GE(maps, 2);
}

TEST_F(WholeGameDataTest, TheMillsExpertConditionIsAWinWithinSixTurnsWithNobodyDown)
{
    // As its text says (6ターン以内に、誰も倒れずに勝つ): the leader came and fell by turn 6,
    // nobody of the party down.
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    struct Row {
        int turn;
        bool leaderCame, leadDown, met;
    };
    for (const Row& row : {Row{3, true, false, true}, Row{6, true, false, true}, Row{7, true, false, false},
                           Row{2, false, false, false}, Row{5, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "turn " << row.turn << (row.leaderCame ? ", the leader came" : "")
                                        << (row.leadDown ? ", a lead down" : ""));
        FirstPlayBattleList read;
        ASSERT_TRUE(read.Load("map/02_mill.xml"));
        read.world.SetVariable(world_var::kTurn, row.turn);
        read.world.SetVariable(read.data.FindVariableId("BOSS_ARRIVED"), row.leaderCame ? 1 : 0);
        if (row.leadDown)
            read.world.fallenPlayers.insert(0);
        EXPECT_EQ(read.data.CheckExpert(&read.world), row.met);
    }
}

TEST_F(WholeGameDataTest, EveryTrainingRecordABattleListReadsDeploysAUnit)
{
    // Read as on a first play (no flag VICTORY yet), every record the list files is one that
    // a unit of its scripts is deployed from, and every record a unit names is filed.
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    for (const std::string& list : MapStepLists(h)) {
        SCOPED_TRACE(list);
        FirstPlayBattleList read;
        ASSERT_TRUE(read.Load(list));
        std::set<int> filed, deployed;
        for (const auto& [number, record] : read.data.trainRecords)
            filed.insert(number);
        std::string text;
        ASSERT_EQ(ReadDefinitionText(list, &text), 0);
        const std::string key = "train=\"";
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const int number = std::atoi(text.c_str() + at + key.size());
            if (number >= 0)
                deployed.insert(number);
        }
        EXPECT_EQ(filed, deployed);
    }
}

TEST_F(WholeGameDataTest, TheMillHasItsHeightsAndItsUnitsAndEvents)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CSlgMap map;
    ASSERT_TRUE(map.Load("map/02_mill.map"));
    constexpr int kWidth = 16, kHeight = 12;
    ASSERT_EQ(map.CellCount(), kWidth * kHeight);
    auto at = [&](int x, int y) { return map.GetCell(y * kWidth + x)->Model().terrain; };
    // The stream (column 6) is slow; its east bank is out of a lead's jump (2) above it except
    // at the ford; the mill's hill is climbed over its slope.
    EXPECT_EQ(at(6, 3).moveCost, 2);
    EXPECT_EQ(at(7, 3).height - at(6, 3).height, 3);
    EXPECT_LE(at(7, 9).height - at(6, 9).height, 1);
    EXPECT_EQ(at(12, 4).height, 4);
    EXPECT_EQ(at(10, 4).height, 2);
    EXPECT_EQ(at(9, 4).height, 0);
    // The exchanges on the mill show its own battle background.
    EXPECT_EQ(map.grid->demoBackground, "demo/mill_back.xml");
    EXPECT_TRUE(Exists(map.grid->demoBackground));

    CSlgWorld world;
    world.InitVariables();
    world.SetVariable(world_var::kFreshStart, 1);
    CMapEventCommands events;
    CSlgBattleData data;
    data.eventCommands = &events;
    ASSERT_TRUE(LoadSlgBattleFile(data, "map/02_mill.xml", world));
    for (const char* unit : {"DOVAN", "MIRETH", "HESK", "RAIDER_A", "RAIDER_B", "STEAM", "VARGA"})
        EXPECT_GE(data.FindUnitId(unit), 0) << unit;
    for (const char* function : {"SLG_START_EVENT", "PHASE_START_EVENT", "OPENING", "BOSS_ARRIVES"}) {
        const int id = data.FindFunction(function);
        ASSERT_GE(id, 0) << function;
        EXPECT_NE(data.GetFunction(id), nullptr) << function;
    }
    // Map weapons on the ally and on the enemy automaton.
    for (const char* key : {"PLAYER_HESK", "MILL_AUTOMATON"}) {
        auto found = h.root.characters.Definitions().find(GlobalTables().charaIds.Find(key));
        ASSERT_NE(found, h.root.characters.Definitions().end()) << key;
        bool mapWeapon = false;
        for (std::int32_t weapon : found->second->weapons)
            if (const CWeaponInfo* w = weapons.Find(weapon))
                mapWeapon = mapWeapon || w->f;
        EXPECT_TRUE(mapWeapon) << key;
    }
}

TEST_F(WholeGameDataTest, EveryCharacterHasItsFaceTokenAndBattleAnimationAndEveryWeaponItsOwn)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CSceneContext ctx;
    std::set<std::int32_t> used;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        SCOPED_TRACE(NameOf(GlobalTables().charaIds, id));
        EXPECT_TRUE(Exists(def->mapFile)) << def->mapFile;
        CSymbolManager tokens;
        tokens.LoadFile(def->mapFile);
        EXPECT_GE(tokens.FindSymbolId("BEFORE_LEFT"), 0);
        EXPECT_TRUE(Exists(def->demoFile)) << def->demoFile;
        CDemoDefinition demoDef;
        LoadDemoDefinition(demoDef, def->demoFile, ctx);
        for (std::int32_t weapon : def->weapons) {
            EXPECT_GE(weapon, 0);
            used.insert(weapon);
        }
    }
    for (std::int32_t weapon : used) {
        const CWeaponInfo* w = weapons.Find(weapon);
        ASSERT_NE(w, nullptr) << weapon;
        SCOPED_TRACE(w->demoSource);
        ASSERT_TRUE(Exists(w->demoSource));
        if (w->f) {
            // The map weapon's start plays the cut-in of its field's effect file.
            ASSERT_TRUE(Exists(w->fieldSource)) << w->fieldSource;
            CSymbolManager cut;
            cut.LoadFile(w->fieldSource);
            EXPECT_GE(cut.FindSymbolId("CUTIN"), 0);
        }
        // Every weapon's demo file is its battle animation definition (the map weapon's too: its
        // battle animation plays its attack), and each section's variants name clips it has.
        CDemoDefinition demoDef;
        LoadDemoDefinition(demoDef, w->demoSource, ctx);
        for (int section = 0; section < 4; ++section) {
            const auto& variants = demoDef.Section(section);
            EXPECT_FALSE(variants.empty()) << "section " << section;
            for (const CDemoSymbolEntry& entry : variants)
                EXPECT_GE(entry.symbolId, 0) << "section " << section;
        }
    }
    // The battle backgrounds of the maps and of the dictionary's list.
    std::map<int, std::string> backs;
    ASSERT_EQ(LoadLineTable(&backs, ConfigStore().Get("BATTLE_BACK")), 0);
    EXPECT_EQ(backs.size(), 3u); // the moor by night and at dawn, the mill
    for (const auto& [line, back] : backs) {
        CDemoBackSymbolManager symbols;
        std::unique_ptr<CDemoBack> loaded(LoadDemoBackFile(symbols, back, nullptr));
        EXPECT_NE(loaded, nullptr) << back;
    }
    EXPECT_EQ(Joined(log.Texts()), "");
}

TEST_F(WholeGameDataTest, TheLeadsSayTheirHurtLineOnAttackOnlyWhenTheirHpIsLow)
{
    // A lead's attack line: the calm or the bold one at full HP, the hurt one at a fifth of its
    // HP, whatever the two rolls of the choice come out as.
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CSceneContext ctx;
    orvascoEngine::CMtRandom::Shared().Seed(7);
    for (const char* file : {"demo/spear.xml", "demo/mireth_spear.xml"}) {
        SCOPED_TRACE(file);
        CDemoDefinition def;
        LoadDemoDefinition(def, file, ctx);
        const CDemoQuoteCondList* attack = def.FindGroup("ATTACK");
        ASSERT_NE(attack, nullptr);
        const std::int32_t calm = def.Quotes().FindNumber("ATTACK_CALM");
        const std::int32_t bold = def.Quotes().FindNumber("ATTACK_BOLD");
        const std::int32_t hurt = def.Quotes().FindNumber("ATTACK_HURT");
        ASSERT_GE(calm, 0);
        ASSERT_GE(bold, 0);
        ASSERT_GE(hurt, 0);
        // The lists chosen over many choices at each HP.
        std::set<std::int32_t> atFull, atLow;
        for (int choice = 0; choice < 200; ++choice) {
            atFull.insert(attack->Choose(100, -1, ctx));
            atLow.insert(attack->Choose(20, -1, ctx));
        }
        EXPECT_EQ(atFull, (std::set<std::int32_t>{calm, bold})) << "calm " << calm << ", bold " << bold;
        EXPECT_EQ(atLow, std::set<std::int32_t>{hurt}) << "hurt " << hurt;
    }
    EXPECT_EQ(Joined(log.Texts()), "");
}

TEST_F(WholeGameDataTest, EveryoneStruckSaysTheLineOfTakingTheBlowAboveHalfItsHpAndAHurtLineBelow)
{
    // Everyone struck says the line of taking the blow (GUARD) while half its HP or more is left
    // after the blow, and its hurt line (HURT) below: never the same words for both, leads and
    // foes alike. A blow that a skill stops says the line of taking it too.
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CSceneContext ctx;
    std::set<std::string> withHurtLine;
    for (const auto& [id, chara] : h.root.characters.Definitions()) {
        SCOPED_TRACE(chara->demoFile);
        CDemoDefinition def;
        LoadDemoDefinition(def, chara->demoFile, ctx);
        const CDemoQuoteCondList* struck = def.FindGroup("DEFENCE");
        if (!struck)
            continue;
        const std::int32_t guard = def.Quotes().FindNumber("GUARD");
        const std::int32_t hurt = def.Quotes().FindNumber("HURT");
        ASSERT_GE(guard, 0);
        ASSERT_GE(hurt, 0) << "no hurt line: badly hurt, it would say its guard line";
        withHurtLine.insert(chara->demoFile);
        EXPECT_EQ(struck->Choose(100, -1, ctx), guard);
        EXPECT_EQ(struck->Choose(50, -1, ctx), guard);
        EXPECT_EQ(struck->Choose(49, -1, ctx), hurt);
        EXPECT_EQ(struck->Choose(5, -1, ctx), hurt);
        if (const CDemoQuoteCondList* stopped = def.FindGroup("BARRIAR")) {
            EXPECT_EQ(stopped->Choose(100, -1, ctx), guard);
            EXPECT_EQ(stopped->Choose(5, -1, ctx), guard);
        }
        const CDemoQuote* guardLine = def.Quotes().Find(guard) ? def.Quotes().Find(guard)->Get(0) : nullptr;
        const CDemoQuote* hurtLine = def.Quotes().Find(hurt) ? def.Quotes().Find(hurt)->Get(0) : nullptr;
        ASSERT_NE(guardLine, nullptr);
        ASSERT_NE(hurtLine, nullptr);
        EXPECT_NE(guardLine->text, hurtLine->text);
    }
    EXPECT_EQ(withHurtLine, (std::set<std::string>{"demo/lead.dat", "demo/mireth.dat", "demo/raider.dat",
                                                   "demo/automaton.dat", "demo/chief.dat", "demo/fen_scout.dat",
                                                   "demo/hesk.dat", "demo/mill_automaton.dat", "demo/varga.dat"}));
    EXPECT_EQ(Joined(log.Texts()), "");
}

TEST_F(WholeGameDataTest, TheLeadsStruckTakeTheBlowAboveHalfTheirHpAndShrugOffTheWoundBelow)
{
    // The words each lead says when struck: at full HP and at half, the line of taking the blow;
    // at a fifth, the hurt line that makes light of the wound.
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CSceneContext ctx;
    struct Row {
        const char* file;
        const char* guard;
        const char* hurt;
    } rows[] = {{"demo/lead.dat", "受け止めた。", "くっ……\\n浅い傷だ。"},
                {"demo/mireth.dat", "止めた！", "痛っ……\\nでも平気。"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        CDemoDefinition def;
        LoadDemoDefinition(def, r.file, ctx);
        const CDemoQuoteCondList* struck = def.FindGroup("DEFENCE");
        ASSERT_NE(struck, nullptr);
        auto said = [&](std::int32_t percent) -> std::string {
            const CDemoQuoteList* list = def.Quotes().Find(struck->Choose(percent, -1, ctx));
            const CDemoQuote* quote = list ? list->Get(0) : nullptr;
            return quote ? quote->text : "(nothing)";
        };
        EXPECT_EQ(said(100), orvascoEngine::Utf8ToSjis(r.guard));
        EXPECT_EQ(said(50), orvascoEngine::Utf8ToSjis(r.guard));
        EXPECT_EQ(said(20), orvascoEngine::Utf8ToSjis(r.hurt));
    }
    EXPECT_EQ(Joined(log.Texts()), "");
}

// The first match of a pattern in a sample-game file ("" when none).
std::string FirstMatch(const std::string& path, const std::string& pattern)
{
    std::string text;
    if (ReadDefinitionText(path, &text) != 0)
        return "";
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

TEST_F(WholeGameDataTest, TheBattleAnimationDrawsThePartyAndItsFoesAsDifferentFigures)
{
    // Every character's battle animation stands as a figure (a head, a body and more than a
    // colour or two), each member of the party is a figure of its own, and the party's figures
    // are told from their foes' at a glance: other pictures, in other colours.
    test::CAdvHarness h;
    Boot(h);
    const std::set<std::string> party = {"PLAYER_DOVAN", "PLAYER_MIRETH", "PLAYER_HESK"};
    struct Figure {
        std::string character;
        std::vector<std::uint32_t> pixels;
        double r = 0, g = 0, b = 0;  // the average colour of its opaque pixels
    };
    std::vector<Figure> ours, theirs;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string key = NameOf(GlobalTables().charaIds, id);
        SCOPED_TRACE(key + " " + def->demoFile);
        // The actor's standing symbol, its sprite, and the picture of the sprite's plane.
        const std::string symbols = FirstMatch(def->demoFile, "<symboldef src=\"([^\"]+)\"");
        const std::string sprite = FirstMatch(symbols, "<graphic name=\"DEFAULT\"><sprite name=\"([^\"]+)\"");
        const std::string sprites = FirstMatch(symbols, "<spritedef src=\"([^\"]+)\"");
        const std::string plane =
            FirstMatch(sprites, "<sprite name=\"" + sprite + "\"><plane name=\"([^\"]+)\"/><rect left=\"0\" top=\"0\"");
        const std::string planes = FirstMatch(sprites, "<planedef src=\"([^\"]+)\"");
        const std::string file = FirstMatch(planes, "<plane name=\"" + plane + "\" src=\"([^\"]+)\"");
        ASSERT_FALSE(file.empty()) << symbols << " " << sprite << " " << plane;
        std::vector<std::uint8_t> bytes;
        orvascoEngine::CDataFile data;
        ASSERT_EQ(data.ReadToVector(file, &bytes), 0) << file;
        // The engine's own format: a 24-byte header, then B, G, R, A from the top row.
        ASSERT_GT(bytes.size(), 24u);
        ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "oxa") << file;
        Figure figure{key, {}};
        std::set<std::uint32_t> colours;
        int opaque = 0;
        for (std::size_t at = 24; at + 4 <= bytes.size(); at += 4) {
            const std::uint32_t p = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                    static_cast<std::uint32_t>(bytes[at + 3]) << 24;
            figure.pixels.push_back(p);
            if (bytes[at + 3] < 128)
                continue;
            ++opaque;
            colours.insert(p & 0xFFFFFFu);
            figure.b += bytes[at];
            figure.g += bytes[at + 1];
            figure.r += bytes[at + 2];
        }
        ASSERT_GT(opaque, 500) << file << ": no figure";
        figure.r /= opaque;
        figure.g /= opaque;
        figure.b /= opaque;
        EXPECT_GE(colours.size(), 6u) << file << ": a block of one colour, not a figure";
        (party.count(key) ? ours : theirs).push_back(figure);
    }
    ASSERT_EQ(ours.size(), party.size());
    ASSERT_FALSE(theirs.empty());
    // Each member of the party stands as its own figure: none is drawn with another's body.
    for (std::size_t i = 0; i < ours.size(); ++i)
        for (std::size_t j = i + 1; j < ours.size(); ++j)
            EXPECT_TRUE(ours[i].pixels != ours[j].pixels)
                << ours[i].character << " and " << ours[j].character << " are drawn as the same picture";
    for (const Figure& a : ours)
        for (const Figure& e : theirs) {
            SCOPED_TRACE(a.character + " against " + e.character);
            EXPECT_NE(a.pixels, e.pixels) << "the same picture";
            const double apart = std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b);
            EXPECT_GE(apart, 60.0) << "colours too close: " << a.r << "," << a.g << "," << a.b << " and " << e.r << ","
                                   << e.g << "," << e.b;
        }
}

using test::ClipNames;
using test::ClipText;

// The x of every draw of a movie clip of a symbol file, in order (none when it has no such clip).
std::vector<int> ClipDraws(const std::string& symbols, const std::string& clip)
{
    const std::string body = ClipText(symbols, clip);
    std::vector<int> xs;
    const std::regex draw("<draw x=\"(-?\\d+)\"");
    for (std::sregex_iterator m(body.begin(), body.end(), draw), end; m != end; ++m)
        xs.push_back(std::stoi((*m)[1].str()));
    return xs;
}

TEST_F(WholeGameDataTest, TheBattleAnimationShowsThePartyOnTheRightAndItsFoesOnTheLeft)
{
    // An exchange of the map puts the player's units on the screen's right and the others on
    // its left (the gauges, the damage and the cut-ins follow the sides): each actor waits on
    // its own side, and its weapon strikes at the opponent on the other side (a map weapon's
    // shot flies towards it). Figures are 64 wide; the middle of the screen is x 320.
    test::CAdvHarness h;
    Boot(h);
    // A character stands with the party when its key says so: the character dictionary's demo
    // puts a character whose key holds "PLAYER_" on the right, any other on the left.
    auto inParty = [](const std::string& key) { return key.find("PLAYER_") != std::string::npos; };
    auto middle = [](int x) { return x + 32; };
    int weaponsSeen = 0;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string key = NameOf(GlobalTables().charaIds, id);
        const bool right = inParty(key);
        SCOPED_TRACE(key + (right ? " (the party's right)" : " (the foes' left)"));
        const std::string symbols = FirstMatch(def->demoFile, "<symboldef src=\"([^\"]+)\"");
        const std::vector<int> wait = ClipDraws(symbols, "WAIT_ATTACK_SKILL");
        ASSERT_FALSE(wait.empty()) << symbols;
        EXPECT_EQ(middle(wait.front()) > 320, right) << symbols << " waits at x " << wait.front();
        for (std::int32_t weapon : def->weapons) {
            const CWeaponInfo* w = weapons.Find(weapon);
            ASSERT_NE(w, nullptr);
            const std::string clips = FirstMatch(w->demoSource, "<symboldef src=\"([^\"]+)\"");
            const std::string opponentAt =
                FirstMatch(clips, "<symbol name=\"DEF_DEFAULT\"/><change value=\"\\d+\"/><draw x=\"(-?\\d+)\"");
            if (!opponentAt.empty()) {
                EXPECT_EQ(middle(std::stoi(opponentAt)) < 320, right) << clips << " strikes at x " << opponentAt;
            } else {
                const std::vector<int> shot = ClipDraws(clips, "SHOT_1");
                ASSERT_GE(shot.size(), 2u) << clips;
                EXPECT_EQ(shot.back() < shot.front(), right) << clips << " flies from x " << shot.front() << " to "
                                                             << shot.back();
            }
            ++weaponsSeen;
        }
    }
    EXPECT_GT(weaponsSeen, 0);
}

// How many frames a clip plays: its longest layer's keyframes and tweens added up.
int ClipFrames(const std::string& body)
{
    int longest = 0;
    for (std::size_t at = body.find("<layer>"); at != std::string::npos; at = body.find("<layer>", at + 1)) {
        const std::string layer = body.substr(at, body.find("</layer>", at) - at);
        int frames = 0;
        const std::regex change("<change value=\"(\\d+)\"");
        for (std::sregex_iterator m(layer.begin(), layer.end(), change), end; m != end; ++m)
            frames += std::stoi((*m)[1].str());
        longest = std::max(longest, frames);
    }
    return longest;
}

// Every match of a pattern's first group in a text, in order.
std::vector<std::string> AllMatches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator m(text.begin(), text.end(), re), end; m != end; ++m)
        found.push_back((*m)[1].str());
    return found;
}

TEST_F(WholeGameDataTest, TheExchangesLastQuoteStaysOnScreenLongEnoughToRead)
{
    // The scene fades out as soon as its last step ends, so the step that ends an exchange
    // holds its quote for two seconds at the game's 30 frames a second: the step after a blow
    // shows what the one struck says, and a map weapon's shot (its only step) holds its own.
    test::CAdvHarness h;
    Boot(h);
    constexpr int kReadable = 60;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string key = NameOf(GlobalTables().charaIds, id);
        const std::string symbols = FirstMatch(def->demoFile, "<symboldef src=\"([^\"]+)\"");
        for (const char* step : {"WAIT_ATTACK_HP", "WAIT_COUNTER_HP", "WAIT_ATTACK_BACK_HP"}) {
            SCOPED_TRACE(key + " " + symbols + " " + step);
            const std::string body = ClipText(symbols, step);
            ASSERT_FALSE(body.empty());
            EXPECT_NE(body.find("<msg no=\"0\"/>"), std::string::npos) << "the reaction's quote is not shown";
            EXPECT_GE(ClipFrames(body), kReadable);
        }
        for (std::int32_t weapon : def->weapons) {
            const CWeaponInfo* w = weapons.Find(weapon);
            ASSERT_NE(w, nullptr);
            if (!w->f)
                continue;
            const std::string clips = FirstMatch(w->demoSource, "<symboldef src=\"([^\"]+)\"");
            const std::vector<std::string> names = ClipNames(clips);
            ASSERT_FALSE(names.empty()) << clips;
            for (const std::string& clip : names) {
                SCOPED_TRACE(key + " " + clips + " " + clip);
                EXPECT_GE(ClipFrames(ClipText(clips, clip)), kReadable);
            }
        }
    }
}

TEST_F(WholeGameDataTest, AMapWeaponsShotIsFiredByItsOwnerAndBurstsWhereItLands)
{
    // A map weapon's animation has no opponent: its own clips draw the one who fires it (the
    // owner's standing figure), the shot, and the blast where the shot comes down.
    test::CAdvHarness h;
    Boot(h);
    int mapWeapons = 0;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string key = NameOf(GlobalTables().charaIds, id);
        const std::string own = FirstMatch(def->demoFile, "<symboldef src=\"([^\"]+)\"");
        const std::string body = FirstMatch(own, "<graphic name=\"DEFAULT\"><sprite name=\"([^\"]+)\"");
        ASSERT_FALSE(body.empty()) << own;
        for (std::int32_t weapon : def->weapons) {
            const CWeaponInfo* w = weapons.Find(weapon);
            ASSERT_NE(w, nullptr);
            if (!w->f)
                continue;
            ++mapWeapons;
            const std::string clips = FirstMatch(w->demoSource, "<symboldef src=\"([^\"]+)\"");
            SCOPED_TRACE(key + " " + clips);
            const std::string figure = FirstMatch(clips, "<graphic name=\"([^\"]+)\"><sprite name=\"" + body + "\"/>");
            EXPECT_FALSE(figure.empty()) << "no graphic of the owner's figure " << body;
            const std::string blast = FirstMatch(clips, "<graphic name=\"([^\"]+)\"><sprite name=\"BLAST\"/>");
            EXPECT_FALSE(blast.empty()) << "no blast";
            for (const std::string& clip : ClipNames(clips)) {
                SCOPED_TRACE(clip);
                const std::string played = ClipText(clips, clip);
                EXPECT_FALSE(figure.empty() || played.find("<symbol name=\"" + figure + "\"/>") == std::string::npos);
                EXPECT_FALSE(blast.empty() || played.find("<symbol name=\"" + blast + "\"/>") == std::string::npos);
            }
        }
    }
    EXPECT_GT(mapWeapons, 0);
}

// The alpha, width and height of every draw of a movie clip of a symbol file, as written, in
// order (none when it has no such clip).
std::vector<int> ClipDrawsOf(const std::string& symbols, const std::string& clip)
{
    const std::string body = ClipText(symbols, clip);
    std::vector<int> values;
    const std::regex draw("<draw [^>]*alpha=\"(-?\\d+)\" width=\"(-?\\d+)\" height=\"(-?\\d+)\"");
    for (std::sregex_iterator m(body.begin(), body.end(), draw), end; m != end; ++m)
        for (int g = 1; g <= 3; ++g)
            values.push_back(std::stoi((*m)[g].str()));
    return values;
}

TEST_F(WholeGameDataTest, EachWeaponSpeaksItsOwnLineAndABladeIsNotAnimatedAsASpear)
{
    // A character's weapons each have their attack line (the miller's hammer is not his
    // mortar), and a blade swings its own picture rather than thrusting the spear.
    test::CAdvHarness h;
    Boot(h);
    const std::regex line("msg=\"([^\"]+)\"");
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string key = NameOf(GlobalTables().charaIds, id);
        std::map<std::string, std::string> spokenBy;  // quote file and list -> the weapon's file
        for (std::int32_t weapon : def->weapons) {
            const CWeaponInfo* w = weapons.Find(weapon);
            ASSERT_NE(w, nullptr);
            SCOPED_TRACE(key + " " + w->demoSource);
            std::string text;
            ASSERT_EQ(ReadDefinitionText(w->demoSource, &text), 0);
            const std::string quotes = FirstMatch(w->demoSource, "<msgdef src=\"([^\"]+)\"");
            const std::size_t from = text.find("<msg_cond name=\"ATTACK\">");
            ASSERT_NE(from, std::string::npos);
            const std::string attack = text.substr(from, text.find("</msg_cond>", from) - from);
            for (std::sregex_iterator m(attack.begin(), attack.end(), line), end; m != end; ++m) {
                const auto [at, fresh] = spokenBy.emplace(quotes + " " + (*m)[1].str(), w->demoSource);
                EXPECT_TRUE(fresh || at->second == w->demoSource)
                    << "speaks the line " << (*m)[1].str() << " of " << at->second;
            }
        }
    }
    // The weapons that are not spears, by their animation files, and the picture each strikes with.
    const struct {
        const char* file;
        const char* picture;
    } struck[] = {{"demo/w_varga_blade.xml", "BLADE"},  {"demo/w_raider_axe.xml", "AXE"},
                  {"demo/w_chief_axe.xml", "AXE"},      {"demo/w_automaton_arm.xml", "ARM"},
                  {"demo/w_mill_arm.xml", "ARM"},       {"demo/w_mill_hammer.xml", "HAMMER"}};
    for (const auto& [file, picture] : struck) {
        SCOPED_TRACE(file);
        const std::string clips = FirstMatch(file, "<symboldef src=\"([^\"]+)\"");
        std::string text;
        ASSERT_EQ(ReadDefinitionText(clips, &text), 0) << clips;
        EXPECT_EQ(text.find("<sprite name=\"SPEAR"), std::string::npos) << clips << " draws the spear";
        EXPECT_NE(text.find(std::string("<sprite name=\"") + picture + "\""), std::string::npos)
            << clips << " draws no " << picture;
    }
}

TEST_F(WholeGameDataTest, TheEndingsFadeTheirPictureInWholeAtItsOwnSize)
{
    // A clip's alpha and sizes are written in per cent (the reader turns 100 into opaque and
    // into the picture's own size): an ending that wrote 255 and 256 would be opaque before a
    // third of its fade-in and drawn at more than twice its size wherever the picture is scaled.
    int endings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo / "data1/gui")) {
        const std::string path = std::filesystem::relative(entry.path(), demo).generic_string();
        const std::vector<int> draws = ClipDrawsOf(path, "ED");
        if (draws.empty())
            continue;
        SCOPED_TRACE(path);
        ++endings;
        ASSERT_EQ(draws.size() % 3, 0u);
        int most = 0;
        for (std::size_t i = 0; i < draws.size(); i += 3) {
            const int alpha = draws[i], width = draws[i + 1], height = draws[i + 2];
            EXPECT_TRUE(alpha >= 0 && alpha <= 100) << "alpha " << alpha;
            EXPECT_EQ(width, 100);
            EXPECT_EQ(height, 100);
            most = std::max(most, alpha);
        }
        EXPECT_EQ(most, 100) << "the picture is never wholly drawn";
    }
    EXPECT_GE(endings, 2);
}

TEST_F(WholeGameDataTest, AStrokesOutcomeSpeaksALineOfItsOwn)
{
    // The attack's quote list is chosen once, before the attack; the stroke that shows the
    // outcome (a blow landing, blocked or missed) is a clip of the same weapon, so it speaks
    // from that list too. Each outcome's clip shows a line of the list, and not the attack's
    // line again. A map weapon's animation shows only its attack.
    test::CAdvHarness h;
    Boot(h);
    int outcomes = 0;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        for (std::int32_t weapon : def->weapons) {
            const CWeaponInfo* w = weapons.Find(weapon);
            ASSERT_NE(w, nullptr);
            if (w->f)
                continue;
            SCOPED_TRACE(NameOf(GlobalTables().charaIds, id) + " " + w->demoSource);
            std::string definition, quotes;
            ASSERT_EQ(ReadDefinitionText(w->demoSource, &definition), 0);
            ASSERT_EQ(ReadDefinitionText(FirstMatch(w->demoSource, "<msgdef src=\"([^\"]+)\""), &quotes), 0);
            std::string clips;
            ASSERT_EQ(ReadDefinitionText(FirstMatch(w->demoSource, "<symboldef src=\"([^\"]+)\""), &clips), 0);
            // The line each clip of a section shows, by the section.
            auto lines = [&](const std::string& section) {
                std::vector<int> shown;
                const std::size_t from = definition.find("<" + section + ">");
                const std::string body = definition.substr(from, definition.find("</" + section + ">") - from);
                for (const std::string& clip : AllMatches(body, "<symbol name=\"([^\"]+)\"")) {
                    const std::size_t at = clips.find("<movieclip name=\"" + clip + "\"");
                    const std::string body =
                        at == std::string::npos ? "" : clips.substr(at, clips.find("</movieclip>", at) - at);
                    const std::vector<std::string> no = AllMatches(body, "<msg no=\"(\\d+)\"");
                    EXPECT_EQ(no.size(), 1u) << clip << " shows " << no.size() << " lines";
                    shown.push_back(no.empty() ? -1 : std::stoi(no.front()));
                }
                return shown;
            };
            const std::vector<int> attack = lines("attack");
            ASSERT_FALSE(attack.empty());
            const std::size_t from = definition.find("<msg_cond name=\"ATTACK\">");
            ASSERT_NE(from, std::string::npos);
            for (const std::string& list : AllMatches(definition.substr(from, definition.find("</msg_cond>", from) - from),
                                                      "msg=\"([^\"]+)\"")) {
                std::smatch held;
                ASSERT_TRUE(std::regex_search(quotes, held, std::regex("<msglist name=\"" + list + "\"[^>]*>(.*?)</msglist>")))
                    << list;
                const std::vector<std::string> said = AllMatches(held[1].str(), "<msg [^>]*>([^<]*)</msg>");
                for (const char* section : {"hit", "defence", "avoid"}) {
                    const std::vector<int> outcome = lines(section);
                    ASSERT_EQ(outcome.size(), attack.size()) << section;
                    for (std::size_t v = 0; v < attack.size(); ++v) {
                        SCOPED_TRACE(std::string(section) + " of the list " + list + ", variant " + std::to_string(v + 1));
                        ASSERT_GE(attack[v], 0);
                        ASSERT_LT(static_cast<std::size_t>(attack[v]), said.size()) << "the attack's line is missing";
                        EXPECT_GE(outcome[v], 0);
                        ASSERT_LT(static_cast<std::size_t>(outcome[v]), said.size()) << "the outcome's line is missing";
                        EXPECT_NE(said[outcome[v]], said[attack[v]]) << "the outcome shows the attack's line again";
                        ++outcomes;
                    }
                }
            }
        }
    }
    EXPECT_GT(outcomes, 0);
}

TEST_F(WholeGameDataTest, EverySymbolFileNamesOnlySpritesItsFilesHold)
{
    // A graphic whose sprite no file holds draws nothing: every symbol file of the game, read
    // on its own as its screen reads it, logs no such name (nor anything else).
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::string text;
        const std::string path = std::filesystem::relative(entry.path(), demo).generic_string();
        ASSERT_EQ(ReadDefinitionText(path, &text), 0) << path;
        const std::size_t root = text.find('<', text.find("?>") == std::string::npos ? 0 : text.find("?>"));
        if (text.compare(root, 8, "<symbol>") != 0)
            continue;
        CSymbolManager symbols;
        symbols.LoadFile(path);
        ++files;
    }
    EXPECT_GT(files, 20);
    EXPECT_EQ(Joined(log.Texts()), "");
}

// The picture a face shows for a variant: its pixels, read from its plane.
std::vector<std::uint32_t> FacePixels(CFaceTable& faces, std::int32_t face, const char* variant, int index)
{
    CSpriteValue sprite;
    if (!faces.FaceSpriteByName(face, variant, index, false, &sprite))
        return {};
    orvascoEngine::CSurfaceInfo* surface = sprite.plane->GetSurfaceInfo();
    std::vector<std::uint32_t> pixels;
    for (int y = sprite.rect.top; y < sprite.rect.bottom; ++y) {
        for (int x = sprite.rect.left; x < sprite.rect.right; ++x) {
            std::uint32_t p = 0;
            surface->GetPixel(x, y, &p);
            pixels.push_back(p);
        }
    }
    return pixels;
}

TEST_F(WholeGameDataTest, EveryCharacterHasAFacePictureOfItsOwn)
{
    // The faces' sprite files take the plane factory of the display when the boot reads them.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedLogCapture log;
    std::map<std::vector<std::uint32_t>, std::string> seen;
    std::set<std::int32_t> faceNumbers;
    for (const auto& [id, def] : h.root.characters.Definitions()) {
        const std::string name = NameOf(GlobalTables().charaIds, id);
        SCOPED_TRACE(name);
        ASSERT_NE(h.root.faces.Find(def->faceNumber), nullptr);
        EXPECT_TRUE(faceNumbers.insert(def->faceNumber).second) << "a face shared with another character";
        // The adventure's and the battle animation's variant, both pictures, and the one the map's
        // panels, the battle's status and the dictionary ask for, all the character's own picture.
        const std::vector<std::uint32_t> face = FacePixels(h.root.faces, def->faceNumber, "NORMAL", 0);
        ASSERT_EQ(face.size(), 128u * 160u);
        EXPECT_EQ(FacePixels(h.root.faces, def->faceNumber, "NORMAL", 1), face);
        EXPECT_EQ(FacePixels(h.root.faces, def->faceNumber, "DEFAULT", 0), face);
        // Drawn, not empty: a good share of the picture is not the key colour.
        const auto key = static_cast<std::size_t>(std::count(face.begin(), face.end(), face.front()));
        EXPECT_LT(key, face.size() * 3 / 4);
        const auto [other, added] = seen.emplace(face, name);
        EXPECT_TRUE(added) << "the same picture as " << other->second;
    }
    EXPECT_EQ(seen.size(), h.root.characters.Definitions().size());
    EXPECT_EQ(Joined(log.Texts()), "");
}

TEST_F(WholeGameDataTest, EveryTrackAndEffectHasItsFileAndBothDictionariesTheirRows)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedLogCapture log;
    // The list files as the game reads them: a line per track, "file, number" per effect.
    std::map<int, std::string> music, effects;
    ASSERT_EQ(LoadLineTable(&music, ConfigStore().Get("BGM")), 0);
    ASSERT_EQ(LoadLineTable(&effects, ConfigStore().Get("SE")), 0);
    const orvascoEngine::CNameTable& musicIds = SoundGlobals().musicNames;
    for (const auto& [track, id] : musicIds.Entries()) {
        ASSERT_EQ(music.count(id + 1), 1u) << track;  // line 0 is the list's comment
        EXPECT_TRUE(Exists(music[id + 1])) << track << " " << music[id + 1];
    }
    for (const auto& [line, row] : effects) {
        if (row.rfind("//", 0) == 0 || row.empty())
            continue;
        const std::string file = row.substr(0, row.find(','));
        EXPECT_TRUE(Exists(file)) << file;
    }
    for (const char* track : {"MILL", "BOSS", "ENDING"})
        EXPECT_GE(SoundGlobals().musicNames.Find(track), 0) << track;

    CCharaDictContext charaDict;
    ASSERT_TRUE(Dict::ParseCharaDict(ReadJoinedLines(ConfigStore().Get("DICT_CHARA_QUELLA")), &charaDict, "chara"));
    std::set<std::string> described;
    bool trailByte = false;
    for (const auto& [no, entry] : charaDict.Entries()) {
        described.insert(entry->id);
        // Walk the text a character at a time: a 0x5C after a lead byte is that character's.
        const std::string& t = entry->profile;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const auto c = static_cast<unsigned char>(t[i]);
            if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                trailByte = trailByte || (i + 1 < t.size() && t[i + 1] == '\\');
                ++i;
            }
        }
    }
    for (const auto& [id, def] : h.root.characters.Definitions())
        EXPECT_EQ(described.count(NameOf(GlobalTables().charaIds, id)), 1u) << NameOf(GlobalTables().charaIds, id);
    EXPECT_TRUE(trailByte) << "a profile with a 0x5C trail byte";

    CSoundDictContext soundDict;
    ASSERT_TRUE(Dict::ParseSoundDict(ReadJoinedLines(ConfigStore().Get("DICT_SOUND")), &soundDict, "sound"));
    std::set<std::string> listed;
    for (const auto& [no, entry] : soundDict.Entries())
        listed.insert(entry->id);
    for (const auto& [track, id] : musicIds.Entries())
        EXPECT_EQ(listed.count(track), 1u) << track;
    EXPECT_EQ(Joined(log.Texts()), "");
}

// Every effect of the list as the game's cache makes it, played alone through the mixer: the MIDI
// jingle by the synthesiser, the IMA-ADPCM wheel by the compressed reader, the rest plain PCM.
TEST_F(WholeGameDataTest, EveryEffectSoundsThroughTheMixerWithItsOwnKindOfSound)
{
    if (!orvascoEngine::IsDirectMusicUsable())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // The jingle is heard from its first rendered sample only with the font in.
    ASSERT_TRUE(orvascoEngine::WaitForMidiSynth());
    test::CAdvHarness h;
    Boot(h);
    // The manual backend renders only when asked; the device's backend comes back however the
    // test ends.
    struct ManualBackend {
        platform::AudioBackend before = platform::GetAudioBackend();
        ManualBackend() { platform::SetAudioBackend(platform::AudioBackend::Manual); }
        ~ManualBackend() { platform::SetAudioBackend(before); }
    } manual;
    testfixture::ScopedLogCapture log;
    std::map<std::string, int> kinds;
    {
        orvascoEngine::CSoundObjectFactory factory;
        orvascoEngine::CSoundCache cache;
        cache.SetFactory(&factory);
        cache.SetTrigger(1);
        ASSERT_EQ(cache.LoadList(ConfigStore().Get("SE")), 0);
        std::vector<float> mixed(2 * 4800);
        for (const auto& [name, n] : SoundGlobals().soundEffectNames.Entries()) {
            SCOPED_TRACE(name);
            orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> sound = cache.GetSound(n);
            kinds[name] = sound->GetType();
            cache.Play(n);
            cache.Update();
            EXPECT_TRUE(sound->IsPlay());
            float peak = 0;
            platform::ManualAudioOutput* output = platform::ManualAudioOutput::Active();
            ASSERT_NE(output, nullptr);
            // Up to two seconds, a tenth at a time, until the effect ends.
            for (int i = 0; i < 20 && sound->IsPlay(); ++i) {
                output->Render(mixed.data(), 4800);
                for (float v : mixed)
                    peak = std::max(peak, std::fabs(v));
            }
            EXPECT_GT(peak, 0.02f);
            sound->Stop();
        }
    }
    EXPECT_EQ(kinds["JOIN"], orvascoEngine::kSoundMidi);
    EXPECT_EQ(kinds["WHEEL"], orvascoEngine::kSoundWaveSwitchable);
    EXPECT_EQ(kinds["SE_CLICK"], orvascoEngine::kSoundWaveSwitchable);
    EXPECT_EQ(Joined(log.Texts()), "");
}

TEST_F(WholeGameDataTest, EveryEndingStepHasItsClip)
{
    test::CAdvHarness h;
    Boot(h);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    int endings = 0;
    for (const auto& [id, entry] : h.root.scenarios.Entries()) {
        for (const CScenarioStep& step : entry->steps) {
            if (step.kind != kStepEnding && step.kind != kStepEndingReturn)
                continue;
            ++endings;
            CGuiDef ed;
            ed.LoadFile(ConfigStore().Get("ED"));
            ed.GetSymbols().LoadFile(entry->GetStepFile(step.number));
            EXPECT_GE(ed.GetSymbols().FindSymbolId("ED"), 0) << entry->GetStepFile(step.number);
            std::unique_ptr<CGuiObject> back(ed.CreateObject("BACK_ED"));
            EXPECT_NE(back, nullptr);
        }
    }
    // The routes' endings and the three clear chapters'.
    EXPECT_EQ(endings, 5);
    CGuiDef end;
    end.LoadFile(ConfigStore().Get("END"));
    for (const char* notice : {"KOKUCHI1_G", "KOKUCHI2_G", "KOKUCHI3_G"})
        EXPECT_GE(end.GetSymbols().FindSymbolId(notice), 0) << notice;
    EXPECT_EQ(Joined(log.Texts()), "");
}

} // namespace
} // namespace VDR
