// State 2, the battle's main loop: the order of phases, the outcome it leaves for state 0, the
// continue panel after a defeat, and whole battles with the real phase states.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "outcome_fixture.h"
#include "engine/files/save_archive.h"
#include "game/data/story_files.h"
#include "game/gui/panel.h"
#include "game/map/command/battle_loop.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

constexpr int kNothing = CScriptedPhase::kNothing;

TEST(BattleLoopTest, PhasesAlternateUntilTheStackHoldsAnOutcome)
{
    struct Row {
        const char* what;
        int side;
        bool computerPlayers;
        std::vector<int> script;  // what the called phases push, in call order
        std::vector<int> calls;
        int result;
    };
    const Row rows[] = {
        {"a player phase ending with 2 leads to the phase change", 0, false, {2, -1, 0}, {3, 40, 3}, 0},
        {"a victory in the enemy phase needs no phase change", 1, false, {0}, {4}, 0},
        {"the enemy phase goes on to the phase change", 1, false, {-1, -1, 1}, {4, 40, 4}, 1},
        {"computer-controlled players act first, then the player's phase", 0, true, {-1, 1}, {4, 3}, 1},
        {"an empty stack lets the battle go on", 0, false, {kNothing, kNothing, 0}, {3, 40, 3}, 0},
        {"an expert achievement (2) lets the battle go on", 0, false, {2, 2, 0}, {3, 40, 3}, 0},
    };
    for (const Row& r : rows) {
        CCommandRun run;
        run.world.SetVariable(world_var::kPhaseSide, r.side);
        run.world.SetVariable(world_var::kBattleNumber, 5);
        if (r.computerPlayers)
            run.world.computerPlayerIds = {1};
        run.script.assign(r.script.begin(), r.script.end());
        run.Start(map_state::kTop);
        run.ScriptPhases();
        ASSERT_TRUE(run.RunToEnd()) << r.what;
        EXPECT_EQ(run.log, r.calls) << r.what;
        EXPECT_EQ(run.world.ctx.TopValue(), r.result) << r.what;
        EXPECT_TRUE(run.Committed(r.result)) << r.what;
        // Neither a victory nor a "MAP" retry touches the battle number.
        EXPECT_EQ(run.world.GetVariable(world_var::kBattleNumber), 5) << r.what;
        EXPECT_TRUE(run.world.computerPlayerIds.empty() || !r.computerPlayers) << r.what;
        EXPECT_EQ(run.world.idle, 0) << r.what;
    }
}

TEST(BattleLoopTest, OtherStatesReturningLeaveTheLoopWaiting)
{
    CCommandRun run;
    run.Start(map_state::kTop);
    // A player phase that waits.
    run.host.table->Insert(3, orvascoEngine::make_ref<CSimpleState>());
    run.host.Frame();
    auto* loop = dynamic_cast<CBattleLoopState*>(run.host.table->Find(map_state::kBattleLoop));
    ASSERT_NE(loop, nullptr);
    run.world.ctx.PushValue(0);
    loop->OnMessage(map_state::kStatusPanel, run.world);
    EXPECT_EQ(loop->GetState(), CBattleLoopState::kPhase);
    EXPECT_EQ(run.world.ctx.valueStack, std::deque<int>{0});
}

// The continue panel's three buttons.
const char* const kContinueGui =
    "<interface><panel name=\"PANEL_CONTINUE\"><widget name=\"SAVE\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"MAP\"><obj type=\"BUTTON\"/></widget><widget name=\"TITLE\"><obj type=\"BUTTON\"/></widget>"
    "</panel></interface>";

// What a continue file is of: the map (chapter, battle) in its mark, the lead of its play, and
// whether it has the mark at all.
struct FileOf {
    CContinueMark mark{-1, 5};
    std::int32_t lead = -1;
    bool marked = true;
};

class ContinuePanelTest : public ::testing::Test {
protected:
    // Plays to a defeat; the continue panel is open and faded in.
    void Lose(CCommandRun& run)
    {
        ASSERT_TRUE(run.definitions.Parse(kContinueGui));
        run.world.SetVariable(world_var::kBattleNumber, 5);
        run.script = {1};
        run.Start(map_state::kTop);
        run.ScriptPhases();
        Loop(run)->continuePath = path;
        run.host.input.cursorVisible = false;
        // The defeat, the missing clip and the opening of the panel all fall in the first frame,
        // which also runs the first of the ten frames of fade-in.
        run.host.Frame();
        ASSERT_EQ(Loop(run)->GetState(), CBattleLoopState::kContinue);
        EXPECT_TRUE(run.host.input.cursorVisible);
        for (int i = 1; i < CContinuePanel::kFadeFrames; ++i) {
            EXPECT_TRUE(run.host.input.locked) << i;
            run.host.Frame();
        }
        EXPECT_FALSE(run.host.input.locked);
        EXPECT_EQ(Loop(run)->ContinuePanel()->BackdropLevel(), 25);
        CDrawState faded;
        ASSERT_TRUE(Loop(run)->ContinuePanel()->Panel()->GetDrawState(faded, false));
        EXPECT_EQ(faded.alpha, 255) << "the panel ends its fade-in opaque";
    }
    static CBattleLoopState* Loop(CCommandRun& run)
    {
        return dynamic_cast<CBattleLoopState*>(run.host.table->Find(map_state::kBattleLoop));
    }
    static CButton* Button(CCommandRun& run, const char* name)
    {
        return dynamic_cast<CButton*>(Loop(run)->ContinuePanel()->Panel()->FindChild(name));
    }
    // A continue file of an empty world saved on battle 5 of no chapter (the run's map) by the
    // hero's play; cut keeps only its first n bytes (n < 0: whole). A world battle of its own
    // and a mark of another map, lead or none at all make the files the panel must refuse.
    void WriteContinueFile(long n, FileOf of = {})
    {
        test::CSceneWorld saved;
        saved.InitVariables();
        saved.SetVariable(world_var::kBattleNumber, of.mark.battle);
        CProgressStore store;
        store.Summary().ints[CProgressSummary::kLead] = of.lead;
        orvascoEngine::CSaveArchive ar;
        ar.SetStoring(true);
        store.Serialize(&ar);
        saved.SaveWorld(&ar);
        if (of.marked)
            StoreContinueMark(&ar, of.mark);
        std::vector<std::uint8_t> bytes = *ar.GetBuffer();
        if (n >= 0)
            bytes.resize(static_cast<size_t>(n));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    vdr_test::ScopedBaseFolder base{CommandTempPath("")};
    std::string path = CommandTempPath("data4.con");
};

TEST_F(ContinuePanelTest, SaveIsOfferedOnlyForAWholeContinueFileOfThisMapAndPlay)
{
    struct Row {
        const char* what;
        long bytes;  // -2: no file, -1: whole
        FileOf of;
        bool offered;
    };
    const Row rows[] = {
        {"no file", -2, {}, false},
        {"a cut file", 9, {}, false},
        {"a whole file of this map", -1, {}, true},
        {"a file of another battle", -1, {{-1, 6}}, false},
        {"a file of another chapter's battle 5", -1, {{3, 5}}, false},
        {"a file of the heroine's play", -1, {{-1, 5}, 1}, false},
        {"a file without the mark of its map", -1, {{-1, 5}, -1, false}, false},
    };
    for (const Row& r : rows) {
        std::filesystem::remove(path);
        if (r.bytes != -2)
            WriteContinueFile(r.bytes, r.of);
        CCommandRun run;
        Lose(run);
        CButton* save = Button(run, "SAVE");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->IsActive(), r.offered) << r.what;
        EXPECT_EQ(save->IsVisible(), r.offered) << r.what;
    }
}

TEST_F(ContinuePanelTest, EachChoiceLeavesTheMapItsOwnWay)
{
    struct Row {
        const char* button;
        int result;
        int battleNumber;
        bool committed;
    };
    WriteContinueFile(-1);
    for (Row r : {Row{"SAVE", 1, -1, true}, Row{"MAP", 1, 5, true}, Row{"TITLE", -1, 5, false}}) {
        CCommandRun run;
        Lose(run);
        CButton* button = Button(run, r.button);
        ASSERT_NE(button, nullptr);
        button->OnDecide(run.world);
        EXPECT_TRUE(run.host.input.locked) << r.button;
        EXPECT_FALSE(run.host.input.cursorVisible) << r.button;
        ASSERT_TRUE(run.RunToEnd()) << r.button;
        EXPECT_EQ(run.world.ctx.TopValue(), r.result) << r.button;
        EXPECT_EQ(run.world.GetVariable(world_var::kBattleNumber), r.battleNumber) << r.button;
        EXPECT_EQ(run.Committed(1), r.committed) << r.button;
        EXPECT_FALSE(Loop(run)->ContinuePanel()->IsVisible()) << r.button;
    }
}

TEST_F(ContinuePanelTest, AVictoryShowsNoPanel)
{
    CCommandRun run;
    ASSERT_TRUE(run.definitions.Parse(kContinueGui));
    run.script = {0};
    run.Start(map_state::kTop);
    run.ScriptPhases();
    ASSERT_TRUE(run.RunToEnd());
    EXPECT_EQ(run.world.ctx.TopValue(), 0);
    EXPECT_FALSE(Loop(run)->ContinuePanel()->IsVisible());
}

// Whole battles of two computer sides with the game's own states: the phases, the phase change,
// the victory check, the computer's attacks and the player's phase ends.
TEST(BattleLoopTest, ComputerSidesPlayToAResultThatIsCommitted)
{
    for (std::uint32_t seed : {3u, 91u}) {
        orvascoEngine::CMtRandom::Shared().Seed(seed);
        CCommandRun run;
        InstallBattleStates(run.services);
        run.world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        AddFighter(run.world, 1, 0, 8, 120, 30, ai_type::NORMAL);
        AddFighter(run.world, 2, 0, 16, 100, 35, ai_type::NORMAL);
        AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
        AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
        run.world.computerPlayerIds = run.world.playerIds;
        PlaceUnitSprites(run.world);
        ASSERT_TRUE(run.definitions.Parse(kTurnRingDefinitions));
        run.Start(map_state::kTop);
        // The player ends each of the player's own phases through the turn menu.
        CPlayerPhaseEnder player;
        for (int f = 0; f < 50000 && run.host.SceneState() != CSlgStateStack::kMapEndState; ++f)
            player.Frame(run.host);
        ASSERT_EQ(run.host.SceneState(), CSlgStateStack::kMapEndState) << seed;
        EXPECT_GT(player.phaseEnds, 0) << seed;
        const int result = run.world.ctx.TopValue();
        EXPECT_TRUE(result == 0 || result == 1) << seed;
        EXPECT_TRUE(run.Committed(result)) << seed;
    }
}

} // namespace
} // namespace VDR::test
