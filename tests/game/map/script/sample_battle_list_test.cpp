// The sample game's battle lists compile to their golden dumps.
#include <gtest/gtest.h>

#include "engine/files/data_file.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "data_root.h"
#include "game/data/items.h"
#include "game/map/states/core_commands.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "script_dump.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

std::string SamplePath(const char* name)
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    const std::filesystem::path root =
        source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / "..";
    return (root / "demo" / name).string();
}

struct SampleRun {
    explicit SampleRun(bool fresh)
    {
        CGlobalTables& t = GlobalTables();
        t = CGlobalTables();
        t.musicNames.Add("TITLE", 0);
        t.musicNames.Add("MOOR_ROAD", 2);
        t.soundEffectNames.Add("SE_CLICK", 0);
        t.faceNames.Add("FACE_DOVAN", 0);
        t.faceNames.Add("FACE_MIRETH", 1);
        t.charaIds.Add("PLAYER_DOVAN", 0);
        t.charaIds.Add("PLAYER_MIRETH", 1);
        t.charaIds.Add("RAIDER", 2);
        t.charaIds.Add("AUTOMATON", 3);
        t.charaIds.Add("RAIDER_CHIEF", 4);
        t.flagIds.Add("HANDOVER", 0);
        auto d = std::make_unique<CSlgBattleData>();
        data = d.get();
        data->eventCommands = &events;
        world.SetBattleData(std::move(d));
        root.AttachTo(world);
        if (!fresh)
            world.variables.clear();
        world.variables[world_var::kFreshStart] = fresh ? 1 : 0;
        // The sample game's folder is the game's folder while the list loads.
        vdr_test::ScopedBaseFolder base(SamplePath(""));
        LoadSlgBattleFile(*data, "map/01_moor_road.xml", world);
    }
    std::string Dump()
    {
        std::string out;
        for (const auto& [name, id] : data->functionNames.Entries())
            out += name + ": " + test::DumpList(data->GetFunction(id)) + "\n";
        return out;
    }

    test::CDataRoot root;
    test::CRecordingEvents events;
    CSlgBattleData* data;
    test::CSceneWorld world;
};

TEST(SampleBattleListTest, MoorRoadCompilesToItsGoldenDump)
{
    SampleRun fresh(true);
    EXPECT_EQ(fresh.data->mapFile, "map/01_moor_road.map");
    EXPECT_EQ(fresh.data->unitNames.Size(), 6u);
    EXPECT_EQ(fresh.data->victoryList.size(), 1u);
    EXPECT_EQ(fresh.data->loseList.size(), 1u);
    EXPECT_EQ(fresh.data->expertList.size(), 1u);
    // The raiders, the automaton, the chief and DOVAN's start: no course sections.
    EXPECT_EQ(fresh.data->trainRecords.size(), 4u);
    // Record 3, DOVAN's start, carries a MEDI in his first slot; the foes' records carry nothing.
    ASSERT_NE(fresh.data->FindRoster(3), nullptr);
    EXPECT_EQ(fresh.data->FindRoster(3)->level, 1);
    ASSERT_EQ(fresh.data->FindRoster(3)->items.size(), 1u);
    EXPECT_EQ(fresh.data->FindRoster(3)->items[0].id, kItemMedi);
    EXPECT_TRUE(fresh.data->FindRoster(2)->items.empty());
    // Units 0..5: DOVAN, MIRETH, RAIDER_A, RAIDER_B, AUTOMATON, CHIEF; characters 0..4 as the
    // tables above; functions 86 and 87 are the opening and the chief's arrival, 88 and 89 bring
    // DOVAN from his start record or from his roster (the opening calls one of them). The opening
    // places the automaton waiting two phases, marks it with the beacon and ends in the leads'
    // sortie (CALL 54); the map's theme is track 2, as in the game's music list. The words are
    // spoken in the map's message windows, shown for them (WINDOWS 1) and hidden after.
    const std::string golden =
        "ATTACK_DEL: END\n"
        "CHIEF_ARRIVES: PUSH 5; PUSH 2; PUSH 4; PUSH 1; PUSH 1; PUSH 0; CALL 55; "
        "PUSH 5; POP->-7; PUSH 59; POP->-10; PUSH 0; PUSH 1; PUSH 0; CALL 58; PUSH 5; POP->-7; CALL 60; "
        "WINDOWS 1; PUSH 1; PUSH 5; PUSH -1; PUSH -1; PUSH 2; PUSH 0; MSG; CALL 61; WINDOWS 0; "
        "PUSH 1; PUSH -3; PUSH -3; PUSH -3; PUSH 0; CALL 43; END\n"
        "DOVAN_CARRIED: PUSH 0; PUSH -1; PUSH 0; PUSH 0; PUSH 0; PUSH 0; CALL 55; END\n"
        "DOVAN_RECRUIT: PUSH 0; PUSH 3; PUSH 0; PUSH 0; PUSH 0; PUSH 0; CALL 55; END\n"
        "MENU_SELECT: END\n"
        "NONE: END\n"
        "OPENING: PUSH 0; PUSH 1; PUSH 0; FADE; CONDCALL 88; CONDCALL 89; "
        "PUSH 0; POP->-7; PUSH 49; POP->-10; PUSH 0; PUSH 3; PUSH -1; CALL 58; PUSH 0; POP->-7; CALL 60; "
        "PUSH 1; PUSH -1; PUSH 1; PUSH 0; PUSH 0; PUSH 0; CALL 55; "
        "PUSH 1; POP->-7; PUSH 61; POP->-10; PUSH 0; PUSH 3; PUSH -1; CALL 58; PUSH 1; POP->-7; CALL 60; "
        "PUSH 2; PUSH 0; PUSH 2; PUSH 1; PUSH 1; PUSH 0; CALL 55; "
        "PUSH 2; POP->-7; PUSH 57; POP->-10; PUSH 0; PUSH 1; PUSH -1; CALL 58; PUSH 2; POP->-7; CALL 60; "
        "PUSH 3; PUSH 0; PUSH 2; PUSH 1; PUSH 1; PUSH 0; CALL 55; "
        "PUSH 3; POP->-7; PUSH 69; POP->-10; PUSH 0; PUSH 1; PUSH -1; CALL 58; PUSH 3; POP->-7; CALL 60; "
        "PUSH 4; PUSH 1; PUSH 3; PUSH 1; PUSH 2; PUSH 2; PUSH 1; CALL 55; "
        "PUSH 4; POP->-7; PUSH 94; POP->-10; PUSH 0; PUSH 1; PUSH -1; CALL 58; PUSH 4; POP->-7; CALL 60; "
        "PUSH 1; PUSH 20; PUSH 0; FADE; CALL 62; "
        "EFFECT <load no=\"1\" symbol=\"BEACON\" effect=\"COMMON\"/><addevent no=\"1\" target=\"MAP\" index=\"94\"/>"
        "<wait no=\"1\"/><del no=\"1\"/>; "
        "WINDOWS 1; PUSH 0; PUSH 0; PUSH -1; PUSH -1; PUSH 0; PUSH 0; MSG; CALL 61; "
        "PUSH 1; PUSH 1; PUSH -1; PUSH -1; PUSH 1; PUSH 0; MSG; CALL 61; WINDOWS 0; "
        "PUSH -1; PUSH 0; PUSH 1; PUSH -1; PUSH -1; PUSH 48; PUSH 49; PUSH 50; PUSH 60; PUSH 61; PUSH 62; "
        "PUSH 49; PUSH 2; CALL 54; END\n"
        "PENALTY: END\n"
        "PHASE_START_EVENT: CONDCALL 87; END\n"
        "SLG_START_EVENT: PUSH 2; BGM 1; CONDCALL 86; END\n"
        "VICTORY_VIEW: END\n";
    EXPECT_EQ(fresh.Dump(), golden);
    // The texts keep their double-byte characters whole (a 0x5C trail byte is no backslash).
    ASSERT_EQ(fresh.world.texts.size(), 3u);
    EXPECT_NE(fresh.world.texts[0].find("\x95\x5c"), std::string::npos);
    EXPECT_NE(fresh.world.texts[0].find('\n'), std::string::npos);
    EXPECT_NE(fresh.world.texts[1].find("\x83\x5c"), std::string::npos);
    EXPECT_EQ(fresh.world.variables.count(0), 1u);

    SampleRun resumed(false);
    EXPECT_EQ(resumed.Dump(), golden);
    EXPECT_EQ(resumed.world.variables.count(0), 0u);
    EXPECT_EQ(resumed.world.variables.count(world_var::kVictoryIndex), 0u);
}

TEST(SampleBattleListTest, TheMoorRoadsOpeningBringsDovanFromHisStartRecordOnlyOnAFirstPlay)
{
    // A handed-over cycle (HANDOVER 1 or 2) has trained and equipped him in its first
    // intermission: he comes from his roster. Exactly one of the two calls holds.
    struct Row {
        std::int32_t handover;  // -1: the flag is absent
        bool fromRoster;
    };
    for (const Row& row : {Row{-1, false}, Row{0, false}, Row{1, true}, Row{2, true}}) {
        SampleRun run(true);
        if (row.handover >= 0)
            run.root.store.SetFlag("HANDOVER", row.handover);
        const CCommandList* opening = run.data->GetFunction(run.data->FindFunction("OPENING"));
        ASSERT_NE(opening, nullptr);
        std::map<int, bool> calls;
        for (int i = 0; i < opening->Size(); ++i)
            if (auto* call = dynamic_cast<CCondCallCommand*>(opening->At(i)); call && call->Condition())
                calls[call->GetState()] = call->Condition()->Evaluate(run.world);
        const int recruit = run.data->FindFunction("DOVAN_RECRUIT"), carried = run.data->FindFunction("DOVAN_CARRIED");
        EXPECT_EQ(calls, (std::map<int, bool>{{recruit, !row.fromRoster}, {carried, row.fromRoster}})) << row.handover;
    }
}

TEST(SampleBattleListTest, TheMoorRoadsExpertConditionIsAWinWithinFourTurnsWithNobodyDown)
{
    // As its text says: won (the chief came, no foe left) within turn 4, no lead down.
    struct Row {
        int turn;
        bool chiefCame, leadDown;
        bool met;
    };
    for (const Row& row : {Row{1, true, false, true}, Row{4, true, false, true}, Row{5, true, false, false},
                           Row{2, false, false, false}, Row{3, true, true, false}}) {
        SampleRun run(true);
        run.world.SetVariable(world_var::kTurn, row.turn);
        run.world.SetVariable(run.data->FindVariableId("CHIEF_ARRIVED"), row.chiefCame ? 1 : 0);
        if (row.leadDown)
            run.world.fallenPlayers.insert(0);
        EXPECT_EQ(run.data->CheckExpert(&run.world), row.met) << row.turn << row.chiefCame << row.leadDown;
    }
}

} // namespace
} // namespace VDR
