// The end of a map: the commit of its results, the BP penalty of fallen units and the start of
// a resumed map.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "outcome_fixture.h"
#include "game/gui/panel.h"
#include "game/gui/script_commands.h"
#include "game/map/command/map_end.h"
#include "game/map/states/core_commands.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

// A player unit of character chara at level, carrying one item.
CMapUnit* AddPlayer(CSlgWorld& world, int id, int chara, int level, int side = 0)
{
    CMapUnit* unit = PlaceUnit(&world, id, side, id);
    unit->status.id = chara;
    unit->status.level = level;
    // Experience and kills are derived from the unit's id, so a roster shows whose results it
    // received: unit 2 gives 302 and 2.
    unit->status.expNext = 300 + id;
    unit->status.killCount = id;
    return unit;
}

class CommitTest : public ::testing::Test {
protected:
    // Sets up a finished map with four units, of which two belong to the party. The battle data is
    // already in place here, because member initialisers run before this body.
    CommitTest()
    {
        BuildMap(&world, Grid(8, 6));
        world.InitVariables();
        // The lead value picks the name under which the commit looks for the main character: 0
        // stands for DOVAN, 1 for MIRETH.
        store.Summary().ints[CProgressSummary::kLead] = 0;
        store.Summary().ints[CProgressSummary::kProficiency] = 2;
        store.Summary().ints[CProgressSummary::kTurns] = 10;
        hero = AddPlayer(world, 1, 40, 7);
        battle->unitNames["DOVAN"] = 1;
        AddPlayer(world, 2, 41, 5);
        // A guest that its AI controls, and an enemy: neither has a roster of the party.
        AddPlayer(world, 3, 42, 9)->SetAi(std::make_unique<CRecordingAi>(1, std::vector<std::int32_t>{}));
        AddPlayer(world, 4, 43, 4, 1);
        // Unit 2 counts as fallen but is still in the world, so the commit can read its status.
        world.fallenPlayers = {2};
        world.SetVariable(world_var::kBpTotal, 1234);
        world.SetVariable(world_var::kFpTotal, 56);
        world.SetVariable(world_var::kProficiency, 2);
        world.SetVariable(world_var::kTurn, 4);
        // An id is listed once for each piece gained, so this is two of item 7 and one of item 8.
        world.gainedItems = {7, 7, 8};
    }
    test::CSceneWorld world;
    // Declared after the world because its initialiser hands the data over to it. The world owns
    // the data, and this pointer just gives the tests access to it.
    CSideCountBattleData* battle = [this] {
        auto data = std::make_unique<CSideCountBattleData>();
        auto* raw = data.get();
        world.SetBattleData(std::move(data));
        return raw;
    }();
    CProgressStore store;
    CMapUnit* hero = nullptr;
};

TEST_F(CommitTest, RostersHeroPointsTurnsAndItemsAreWrittenAfterAnyOutcome)
{
    for (int outcome : {0, 1, -1}) {
        // A fresh store for each outcome keeps the results from adding up. With a shared one the
        // turns would read 14 after the first commit and 18 after the second.
        CProgressStore s;
        s.Summary().ints[CProgressSummary::kTurns] = 10;
        s.Summary().ints[CProgressSummary::kProficiency] = 2;
        s.AddItem(8);
        // Eight pieces are in stock and the map gave two more, which makes 10 and is cut to 9.
        // Item 8 goes from 1 to 2 and stays clear of the cap.
        for (int i = 0; i < 8; ++i)
            s.AddItem(7);  // one below the cap
        // A value that belongs to the running script lies on the stack. The commit has to leave it
        // there, whatever it puts on the stack or takes off in between.
        world.ctx.valueStack = {5};
        CommitMapResult(world, s, outcome);
        EXPECT_EQ(world.ctx.valueStack, std::deque<int>{5});
        ASSERT_NE(s.GetRoster(40, false), nullptr);
        EXPECT_EQ(s.GetRoster(40, false)->level, 7);
        // The fallen unit is written back too.
        ASSERT_NE(s.GetRoster(41, false), nullptr);
        EXPECT_EQ(s.GetRoster(41, false)->expNext, 302);
        EXPECT_EQ(s.GetRoster(41, false)->killCount, 2);
        EXPECT_EQ(s.GetRoster(42, false), nullptr) << "guest";
        EXPECT_EQ(s.GetRoster(43, false), nullptr) << "enemy";
        // The level comes from the unit named DOVAN, which is at level 7.
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kLeadLevel], 7);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kBp], 1234);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kFp], 56);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kTurns], 14);
        EXPECT_EQ(s.GetItemCount(7), 9);
        EXPECT_EQ(s.GetItemCount(8), 2);
    }
}

TEST_F(CommitTest, OnlyAVictoryWritesTheVictoryFlagAndTheProficiency)
{
    // The flag tells whether the proficiency grew during the map: the store starts at 2, so a
    // victory with 2 writes 0 and one with 3 writes 1. After any other outcome the 3 is dropped
    // and the 2 stays.
    struct Row {
        int outcome;
        int proficiency;  // variable -19
        int flag;         // -1: not set
        int stored;
    };
    const Row rows[] = {
        {0, 2, 0, 2},   // won, no expert condition achieved
        {0, 3, 1, 3},   // won with one
        {1, 3, -1, 2},  // lost: neither changes
        {-1, 3, -1, 2},
    };
    for (const Row& r : rows) {
        CProgressStore s;
        s.Summary().ints[CProgressSummary::kProficiency] = 2;
        world.SetVariable(world_var::kProficiency, r.proficiency);
        CommitMapResult(world, s, r.outcome);
        // "VICTORY" is the only flag that the commit sets.
        const int flag = s.Flags().empty() ? -1 : s.Flags().begin()->second;
        EXPECT_EQ(flag, r.flag) << r.outcome << " " << r.proficiency;
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kProficiency], r.stored);
    }
}

// The totals are capped; below 0 they are stored as they are (a penalty may leave a debt).
TEST_F(CommitTest, TotalsAreCappedWhenStored)
{
    // The turns are added to the stored 10, so INT_MAX would overflow a plain int addition. The
    // sum has to stop at INT_MAX instead of wrapping to a negative number.
    struct Row {
        int bp, fp, turns;
        int storedBp, storedFp, storedTurns;
    };
    const Row rows[] = {
        {-300, -1, 4, -300, -1, 14},
        {10000000, 1000000, INT_MAX, 9999999, 999999, INT_MAX},
    };
    for (const Row& r : rows) {
        CProgressStore s;
        s.Summary().ints[CProgressSummary::kTurns] = 10;
        world.SetVariable(world_var::kBpTotal, r.bp);
        world.SetVariable(world_var::kFpTotal, r.fp);
        world.SetVariable(world_var::kTurn, r.turns);
        // Outcome 1 is a defeat, which shows that the caps do not depend on winning.
        CommitMapResult(world, s, 1);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kBp], r.storedBp);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kFp], r.storedFp);
        EXPECT_EQ(s.Summary().ints[CProgressSummary::kTurns], r.storedTurns);
    }
}

TEST_F(CommitTest, TheHeroineIsLookedUpWhenChosen)
{
    // Level 12 differs from the hero's 7, so a lookup of the wrong lead would show in the stored
    // level.
    CMapUnit* heroine = AddPlayer(world, 5, 44, 12);
    battle->unitNames["MIRETH"] = heroine->id;
    store.Summary().ints[CProgressSummary::kLead] = 1;
    CommitMapResult(world, store, 0);
    EXPECT_EQ(store.Summary().ints[CProgressSummary::kLeadLevel], 12);
    // Without the chosen hero's unit the stored level stays.
    battle->unitNames.erase("MIRETH");
    // The hero DOVAN is still on the map at level 7 and the last commit stored 12. Keeping 3
    // therefore proves that the commit neither falls back to the other lead nor writes an old
    // value.
    store.Summary().ints[CProgressSummary::kLeadLevel] = 3;
    CommitMapResult(world, store, 0);
    EXPECT_EQ(store.Summary().ints[CProgressSummary::kLeadLevel], 3);
}

// --- the penalty ---

const char* const kPenaltyPanel =
    "<interface><panel name=\"ROW\"><widget name=\"CHARA\"><obj type=\"GRAPHIC\"/></widget>"
    "<widget name=\"NUM\"><obj/></widget></panel>"
    "<panel name=\"ROWS\">"
    "<widget name=\"CHARA1\"><panel name=\"ROW\"/></widget><widget name=\"CHARA2\"><panel name=\"ROW\"/></widget>"
    "<widget name=\"CHARA3\"><panel name=\"ROW\"/></widget><widget name=\"CHARA4\"><panel name=\"ROW\"/></widget>"
    "<widget name=\"CHARA5\"><panel name=\"ROW\"/></widget><widget name=\"CHARA6\"><panel name=\"ROW\"/></widget>"
    "<widget name=\"CHARA7\"><panel name=\"ROW\"/></widget><widget name=\"CHARA8\"><panel name=\"ROW\"/></widget>"
    "<widget name=\"CHARA9\"><panel name=\"ROW\"/></widget></panel>"
    "<panel name=\"PANEL_PENALTY\"><widget name=\"DEATH_CHARAS\"><panel name=\"ROWS\"/></widget>"
    "<widget name=\"BP_SUM\"><obj/></widget></panel></interface>";

// Rows are panels: their contents are what shows or hides.
bool Shown(CGuiObject* row)
{
    // The cast gives null for a widget that is not a panel, and then the object's own visibility
    // counts.
    auto* panel = dynamic_cast<CPanel*>(row);
    return panel ? panel->IsContentVisible() : row->IsVisible();
}

// Fallen player units 1..n with the penalties 10, 20, ...; the outcome on the stack; runs one
// frame of state 69.
void StartPenalty(CCommandRun& run, int fallen, int outcome, bool panel)
{
    // A failed ASSERT leaves just this helper and not the calling test, and it needs a function
    // that returns void. Without the panel text, the state finds no screen to show.
    if (panel) {
        ASSERT_TRUE(run.definitions.Parse(kPenaltyPanel));
    }
    // The penalties add up to 10 * n * (n + 1) / 2, for example 60 for three units and 660 for
    // eleven. As the sums differ for each count, the total tells how many units were charged.
    for (int i = 1; i <= fallen; ++i) {
        CMapUnit* unit = PlaceUnit(&run.world, i, 0, i);
        unit->status.penalty = 10 * i;
        unit->placement.actionState = unit_state::kDead;
        run.world.fallenPlayers.insert(i);
    }
    run.world.SetVariable(world_var::kBpTotal, 100);
    run.world.ctx.valueStack = {outcome};
    run.Start(map_state::kPenalty);
    run.host.Frame();
}

class PenaltyTest : public ::testing::Test {
protected:
    // The state gives control back by putting the scene into its map end state, so that state is
    // the sign that the penalty is over.
    bool Returned() { return run.host.SceneState() == CSlgStateStack::kMapEndState; }
    // Fetches the state from the running table, so the tests look at the object that the frames
    // work on and not at a second one.
    CPenaltyState* State() { return dynamic_cast<CPenaltyState*>(run.host.table->Find(map_state::kPenalty)); }
    void StartWith(int fallen, int outcome, bool panel) { StartPenalty(run, fallen, outcome, panel); }

    CCommandRun run;
};

TEST(PenaltyScreenTest, NoScreenAfterADefeatOrWithoutFallenUnits)
{
    struct Row {
        int fallen, outcome;
    };
    // The first row is a victory without losses, the second a defeat with three fallen units. The
    // panel is defined in both, so its absence cannot be the reason that no screen appears.
    for (Row r : {Row{0, 0}, Row{3, 1}}) {
        CCommandRun run;
        StartPenalty(run, r.fallen, r.outcome, true);
        EXPECT_EQ(run.host.SceneState(), CSlgStateStack::kMapEndState) << r.fallen << " " << r.outcome;
        EXPECT_EQ(run.world.GetVariable(world_var::kBpTotal), 100);
        // The outcome has to stay on the stack when the state returns, since it is passed in there
        // and not consumed.
        EXPECT_EQ(run.world.ctx.valueStack, std::deque<int>{r.outcome});
    }
}
TEST_F(PenaltyTest, ElevenFallenShowNineRowsAndDeductAllElevenWhichMayGoBelowZero)
{
    // One id the world no longer knows: skipped, no row.
    run.world.fallenPlayers.insert(50);
    StartWith(11, 0, true);
    ASSERT_NE(State()->Panel(), nullptr);
    EXPECT_FALSE(Returned());
    // 10 + 20 + ... + 110 = 660, so the total ends at -560. The panel has nine rows, but the
    // deduction counts the units without a row as well.
    EXPECT_EQ(run.world.GetVariable(world_var::kBpTotal), 100 - 660);
    for (int row = 1; row <= 9; ++row) {
        CGuiObject* r = State()->Panel()->FindByPath("DEATH_CHARAS/CHARA" + std::to_string(row));
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(Shown(r)) << row;
    }
    // Input has to be open while the screen is up, because the player closes it with a button.
    EXPECT_FALSE(run.host.input.locked);
    // The screen stays until the left button is released.
    run.host.Frame();
    EXPECT_FALSE(Returned());
    run.host.input.buttons[0] = 3;
    run.host.Frame();
    run.host.Frame();
    EXPECT_TRUE(Returned());
}

TEST_F(PenaltyTest, RowsLeftOverFromAnEarlierCallAreHidden)
{
    StartWith(2, 0, true);
    IPanel* panel = State()->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Shown(panel->FindByPath("DEATH_CHARAS/CHARA2")));
    EXPECT_FALSE(Shown(panel->FindByPath("DEATH_CHARAS/CHARA3")));
    run.world.fallenPlayers.erase(2);
    // Each call of OnInit deducts again. The first took 10 + 20 = 30, this one takes 10 for the
    // remaining unit, so 60 of the 100 are left. In a running game it must therefore be entered
    // once for each map end.
    State()->OnInit(run.world);
    EXPECT_FALSE(Shown(panel->FindByPath("DEATH_CHARAS/CHARA2")));
    EXPECT_EQ(run.world.GetVariable(world_var::kBpTotal), 100 - 30 - 10);
}

TEST_F(PenaltyTest, WithoutItsPanelThePenaltyIsStillDeducted)
{
    StartWith(3, 0, false);
    // With no screen there is nothing to wait for, so the state is done within its first frame and
    // takes off 10 + 20 + 30 = 60.
    EXPECT_TRUE(Returned());
    EXPECT_EQ(run.world.GetVariable(world_var::kBpTotal), 100 - 60);
}

// --- the continue start ---

class CFadeServices : public CRecordingMapServices {
public:
    // The end of the fade is held back instead of being called, so a test decides when the fade is
    // over. A new fade replaces the callback of the one before.
    void StartFade(bool out, int frames, std::function<void()> done) override
    {
        calls.push_back(std::string(out ? "fade-out " : "fade-in ") + std::to_string(frames));
        pending = std::move(done);
    }
    std::function<void()> pending;
};

// Records "event" into calls when it runs.
class CRecordCommand : public CScriptCommand {
public:
    // The list belongs to the services, and this command just points to it. Event and fade thus
    // write to the same list, which makes their order visible.
    explicit CRecordCommand(std::vector<std::string>* calls) : m_calls(calls) {}
    void Execute(CSceneContext&) override { m_calls->push_back("event"); }

private:
    std::vector<std::string>* m_calls;
};

// A resumed map (scene state 7) whose stack starts with state 1, the continue event (when given)
// the command it makes; state 0 stands still so the hand-over can be seen.
struct ContinueStartRun {
    // The order matters: the makers are in place before the table is built, the plain state 0 goes
    // in once the host has the table, and the jump to state 1 comes last, when all of it can be
    // found.
    explicit ContinueStartRun(const std::function<CScriptCommand*(CFadeServices&)>& event)
    {
        auto data = std::make_unique<CSideCountBattleData>();
        CSideCountBattleData* battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
        world.InitVariables();
        // Without an event the name is not defined at all, which is how a map that has no continue
        // event looks.
        if (event) {
            battle->names["CONTINUE_START_EVENT"] = 1000;
            battle->Function(1000)->Append(event(services));
            // The function ends with a return command, so the script comes back after the event
            // instead of running past its end.
            battle->Function(1000)->Append(new CReturnCommand());
        }
        services.makers[1] = [](CSlgWorld& w) { return MakeMapState(1, w); };
        // An empty result means that no real state 0 is made. The simple state inserted below
        // stands in its place.
        services.makers[0] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(); };
        host = std::make_unique<CStackHost>(world);
        host->scene->SetState(7);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        host->UseTable(std::move(table));
        host->table->Insert(0, orvascoEngine::make_ref<CSimpleState>());
        host->stack->JumpScene(1);
    }

    test::CSceneWorld world;
    CFadeServices services;
    // Declared last so that it is destroyed first, while the world it was built on still exists.
    std::unique_ptr<CStackHost> host;
};

TEST(ContinueStartTest, TheEventRunsBeforeTheFadeInThenStateZeroTakesOver)
{
    for (bool hasEvent : {true, false}) {
        // Both branches need a common type, so the empty case is written as a std::function. An
        // empty one means that the map has no event.
        ContinueStartRun run(hasEvent ? [](CFadeServices& s) -> CScriptCommand* { return new CRecordCommand(&s.calls); }
                                      : std::function<CScriptCommand*(CFadeServices&)>());
        CFadeServices& services = run.services;
        CStackHost& host = *run.host;
        for (int i = 0; i < 4; ++i)
            host.Frame();
        const std::vector<std::string> expected =
            hasEvent ? std::vector<std::string>{"event", "fade-in 15"} : std::vector<std::string>{"fade-in 15"};
        // The comparison covers just the end of the list, so calls recorded during the start do
        // not matter. What counts is that the event comes directly before the fade-in and nothing
        // follows.
        EXPECT_EQ(std::vector<std::string>(services.calls.end() - static_cast<long>(expected.size()), services.calls.end()),
                  expected);
        // While the fade is pending, state 1 has to stay on top and the scene in state 7. Handing
        // over earlier would start state 0 behind a picture that is still fading.
        EXPECT_EQ(host.stack->TopSceneId(), 1);
        EXPECT_EQ(host.scene->GetState(), 7);
        ASSERT_TRUE(services.pending);
        // Plays the end of the fade. After it, the two frames let state 0 take over and the scene
        // go from 7 to 0.
        services.pending();
        host.Frame();
        host.Frame();
        EXPECT_EQ(host.stack->TopSceneId(), 0);
        EXPECT_EQ(host.scene->GetState(), 0);
    }
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

// A continue event that ends the map (<slg_end>) leaves the scene ending: the hand-over after
// the fade-in neither sets it running again nor starts state 0, even when the fade ends as it
// is started (the event showed the picture itself).
TEST(ContinueStartTest, AnEventThatEndsTheMapIsNotUndoneByTheHandOver)
{
    for (bool fadeEndsAtOnce : {false, true}) {
        SCOPED_TRACE(fadeEndsAtOnce ? "the fade ends as it starts" : "the fade runs");
        ContinueStartRun run([](CFadeServices&) -> CScriptCommand* { return new CMapEndCommand(false); });
        CFadeServices& services = run.services;
        CStackHost& host = *run.host;
        // The loop stops as soon as the fade-in has started. In the second case its end can then
        // follow with no frame in between.
        for (int i = 0; i < 4 && !services.pending; ++i)
            host.Frame();
        ASSERT_TRUE(services.pending) << "no fade-in after the event";
        // The event has already moved the scene from 7 to 5 when the fade-in starts, so the
        // hand-over meets a scene that is ending.
        EXPECT_EQ(host.scene->GetState(), 5) << "the event's end of the map";
        if (!fadeEndsAtOnce)
            host.Frame();
        services.pending();
        // The test above needs the same two frames for state 0 to take over, so a wrong hand-over
        // would have time to show here.
        host.Frame();
        host.Frame();
        EXPECT_EQ(host.scene->GetState(), 5) << "the map's end was undone";
        EXPECT_NE(host.stack->TopSceneId(), 0) << "state 0 began the ended map again";
    }
}

} // namespace
} // namespace VDR::test
