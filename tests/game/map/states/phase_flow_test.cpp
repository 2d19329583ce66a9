// Phases and turns, the turn display's text, the event states, the core script commands and the
// player's phase.
#include <gtest/gtest.h>

#include "tests/game/map/battle_fixture.h"
#include "engine/core/sjis_text.h"
#include "game/gui/gui_def.h"
#include "game/gui/script_commands.h"
#include "game/map/events/map_state_list.h"
#include "game/map/states/core_commands.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/event_states.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/states/status_panel_state.h"
#include "game/map/view/turn_display.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

using orvascoEngine::ref_ptr;

// A strategy that counts its upkeep calls.
class CCountingAi : public CAiStrategyBase {
public:
    explicit CCountingAi(bool computer) : CAiStrategyBase(computer ? 1 : 0), m_computer(computer) {}
    bool IsComputer() const override { return m_computer; }
    void TickStatusCounters(CMapUnit*, CSlgWorld*) override { ++ticks; }
    void PhaseStartUpkeep(CMapUnit*, CSlgWorld*, bool, bool) override { ++upkeeps; }
    int ticks = 0, upkeeps = 0;

private:
    bool m_computer;
};

class PhaseTest : public ::testing::Test {
protected:
    void SetUp() override { world.InitVariables(); }
    CCountingAi* Unit(int id, int side, bool computer = false, int state = 0)
    {
        CMapUnit* u = PlaceUnit(&world, id, side, id, state);
        auto ai = std::make_unique<CCountingAi>(computer);
        CCountingAi* raw = ai.get();
        u->SetAi(std::move(ai));
        return raw;
    }
    test::CSceneWorld world;
};

TEST_F(PhaseTest, SidesWithoutUnitsAreSkippedAndTheTurnRisesAfterNeutral)
{
    CCountingAi* p = Unit(1, 0);
    Unit(2, 2);
    // Player phase of turn 1, no enemies: the neutral phase follows, still turn 1.
    EXPECT_EQ(NextPhaseSide(world), -1);
    EXPECT_EQ(world.GetVariable(world_var::kPhaseSide), 1);
    EXPECT_EQ(NextPhaseSide(world), 2);
    EXPECT_EQ(world.GetVariable(world_var::kTurn), 1);
    EXPECT_EQ(NextPhaseSide(world), 0);
    EXPECT_EQ(world.GetVariable(world_var::kTurn), 2);
    EXPECT_EQ(p->ticks, 3);  // every step counts the status counters down
    world.SetVariable(world_var::kPhaseSide, 7);
    EXPECT_EQ(NextPhaseSide(world), -1);  // any other value goes to the enemy
    EXPECT_EQ(world.GetVariable(world_var::kPhaseSide), 1);
}

TEST_F(PhaseTest, PreparingTheSidesGathersComputerPlayersAndDropsTheDefeated)
{
    Unit(1, 0);
    Unit(2, 0, true);
    Unit(3, 0, true, unit_state::kDead);
    Unit(4, 0, false, unit_state::kDead);
    Unit(5, 1, true, unit_state::kAfter);
    Unit(6, 1, true, unit_state::kRemoved);
    world.playerIds.push_back(99);  // no such unit
    world.computerPlayerIds = {42};
    world.SetVariable(world_var::kPhaseSide, 0);
    PrepareAllSides(world);
    EXPECT_EQ(world.computerPlayerIds, std::vector<std::int32_t>{2});
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(world.enemyIds, std::vector<std::int32_t>{5});
    EXPECT_EQ(world.FindUnit(3), nullptr);  // a computer-controlled player unit goes
    EXPECT_NE(world.FindUnit(4), nullptr);  // the player's own stays in the world
    EXPECT_EQ(world.FindUnit(6), nullptr);
    EXPECT_EQ(world.FindUnit(5)->placement.actionState, 0);
}

class PhaseChangeTest : public PhaseTest {
protected:
    int Change()
    {
        CStackHost host(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host.UseTable(std::move(table));
        host.input.x = pointerX;
        host.input.y = pointerY;
        host.stack->JumpScene(40);
        for (int f = 0; f < 100 && host.SceneState() != CSlgStateStack::kMapEndState; ++f) {
            host.Frame();
            // The scene runs the effect layer (the turn display) beside the states.
            if (world.effectLayer) {
                world.ctx.isUpdatePass = true;
                world.effectLayer->Process(world);
                world.ctx.isUpdatePass = false;
                world.effectLayer->Process(world);
            }
        }
        EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
        return world.ctx.valueStack.empty() ? -99 : world.ctx.TopValue();
    }
    void SetUp() override
    {
        PhaseTest::SetUp();
        auto data = std::make_unique<CSideCountBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        // The map's own phase change, victory check and event states.
        world.services = &services;
    }
    CSideCountBattleData* battle = nullptr;
    CRecordingMapServices services;
    int pointerX = 0, pointerY = 0;
};

TEST_F(PhaseChangeTest, PlayerToEnemyToPlayerCountsDownTwiceAndRunsTheUpkeepOfTheNewSide)
{
    CCountingAi* p = Unit(1, 0);
    CCountingAi* e = Unit(2, 1);
    world.SetVariable(world_var::kPhaseSide, 1);
    Change();
    EXPECT_EQ(world.GetVariable(world_var::kPhaseSide), 0);
    EXPECT_EQ(world.GetVariable(world_var::kTurn), 2);
    EXPECT_EQ(p->ticks, 2);  // the neutral side was skipped, the counters still counted
    EXPECT_EQ(p->upkeeps, 1);
    EXPECT_EQ(e->upkeeps, 0);
}

// The turn display flashes at each phase change and then shows the new turn and side, also while
// the visible pointer rests off it (its hover once wiped the flash, and the ball kept turn 1).
TEST_F(PhaseChangeTest, TheTurnDisplayShowsTheNewTurnAndSideWithThePointerOffIt)
{
    Unit(1, 0);
    Unit(2, 1);
    CEffectLayer layer;
    auto* display = new CTurnDisplay();
    layer.SetTurnDisplay(display);
    world.effectLayer = &layer;
    // The ball's colour is a button picture: its frame is the side's.
    CGuiDef defs;
    ASSERT_TRUE(defs.Parse("<interface><panel name=\"TURNBALL\"><pos x=\"596\" y=\"44\"/>"
                           "<widget name=\"COLOR\"><obj type=\"BUTTON\"/></widget></panel></interface>"));
    display->Build(&defs, nullptr);
    ASSERT_NE(display->Panel(), nullptr);
    CGuiObject* colour = display->Panel()->FindChild("COLOR");
    ASSERT_NE(colour, nullptr);
    display->UpdateInfoText(world);
    pointerX = 400;
    pointerY = 300;
    struct Row {
        int turn;
        bool enemy;
    };
    for (const Row& row : {Row{1, true}, Row{2, false}}) {
        Change();
        world.ctx.valueStack.clear();
        EXPECT_FALSE(display->IsBusy());
        const std::string text = display->GetTooltipText();
        EXPECT_NE(text.find(SJIS("ターン数　：") + std::to_string(row.turn) + "\n"), std::string::npos) << row.turn;
        EXPECT_NE(text.find(SJIS("フェーズ　：") + (row.enemy ? SJIS("敵") : SJIS("味方"))), std::string::npos) << row.turn;
        EXPECT_EQ(colour->GetState(), row.enemy ? 1 : 0) << row.turn;
    }
    world.SetVariable(world_var::kTurn, 9);
    world.SetVariable(world_var::kPhaseSide, 2);
    Change();
    EXPECT_EQ(display->ShownTurnChild(), "TURN2");  // turn 10: two digits
    world.effectLayer = nullptr;
}

TEST_F(PhaseChangeTest, ResultsOfTheVictoryCheckAndTheExpertAnnouncement)
{
    Unit(1, 0);
    Unit(2, 1);
    EXPECT_EQ(Change(), -1);  // nobody won
    world.ctx.valueStack.clear();
    battle->expert = 1;
    EXPECT_EQ(Change(), -1);  // expert: proficiency + 1, the announcement, then the check again
    EXPECT_EQ(world.GetVariable(world_var::kProficiency), 1);
    world.ctx.valueStack.clear();
    world.FindUnit(2)->placement.actionState = unit_state::kDead;
    EXPECT_EQ(Change(), 0);
}

TEST_F(PhaseChangeTest, WithEverySideEmptyTheMapIsLost)
{
    world.SetVariable(world_var::kPhaseSide, 0);
    EXPECT_EQ(Change(), 1);
    EXPECT_EQ(world.GetVariable(world_var::kTurn), 2);  // each side tried once
}

TEST(TurnDisplayTest, InfoTextLinesAndTurnChild)
{
    test::CSceneWorld world;
    world.InitVariables();
    world.SetVariable(world_var::kTurn, 9);
    world.SetVariable(world_var::kPhaseSide, 1);
    world.SetVariable(world_var::kBpTotal, 12);
    world.SetVariable(world_var::kFpTotal, 3);
    world.SetVariable(world_var::kProficiency, 2);
    CTurnDisplay display;
    display.UpdateInfoText(world);
    const std::string text = display.GetTooltipText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_EQ(text, SJIS("ターン数　：9\nフェーズ　：敵\nBP　　　　：12\nFP　　　　：3\n熟練度　　：2\n"));
    EXPECT_EQ(display.ShownTurnChild(), "TURN1");
    world.SetVariable(world_var::kTurn, 10);
    display.UpdateInfoText(world);
    EXPECT_EQ(display.ShownTurnChild(), "TURN2");
}

// --- events and commands ---

// The effect layers of a cell are its children from key 3 on, without a gap; the first free
// one is 3 plus their count.
TEST(CellEffectLayers, CountTheChildrenFromKeyThreeUpToTheFirstGap)
{
    struct Row {
        std::vector<int> keys;
        int count;
    };
    const Row rows[] = {
        {{}, 0}, {{0, 2}, 0}, {{0, 2, 3}, 1}, {{0, 2, 3, 4, 6}, 2}, {{3, 4, 5}, 3}, {{0, 4, 5}, 0},
    };
    for (const Row& row : rows) {
        CMapCell cell;
        for (int key : row.keys)
            cell.AddChild(new CGuiObject(), key);
        EXPECT_EQ(CountCellEffectLayers(cell), row.count) << row.keys.size() << " children";
    }
}

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto data = std::make_unique<CSideCountBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
        world.InitVariables();
        BuildMap(&world, Grid(4, 4));
    }
    void Start(int first)
    {
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host.UseTable(std::move(table));
        host.stack->JumpScene(first);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            host.Frame();
    }
    test::CSceneWorld world;
    CSideCountBattleData* battle = nullptr;
    CRecordingMapServices services;
    CStackHost host{world};
};

TEST_F(FlowTest, EventStatesRunTheirFunctionWithTheCursorHidden)
{
    // Afterwards the cursor is shown in the player's phase and hidden in the others, also when
    // the function showed it.
    struct Row {
        int phaseSide;
        bool functionShows, cursorAfter;
    };
    for (Row r : {Row{1, false, false}, Row{0, false, true}, Row{1, true, false}, Row{2, true, false}}) {
        SCOPED_TRACE(r.phaseSide * 10 + r.functionShows);
        CStackHost local(world);
        battle->names["PHASE_END_EVENT"] = 300;
        battle->Function(300)->Clear();
        if (r.functionShows)
            battle->Function(300)->Append(new CCursorVisibleCommand(true));
        battle->Function(300)->Append(new CPushCommand(5));
        battle->Function(300)->Append(new CReturnCommand());
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterEventStates(world);
        local.UseTable(std::move(table));
        world.SetVariable(world_var::kPhaseSide, r.phaseSide);
        world.LogMessage(MessageLogEntry{});
        world.ctx.valueStack.clear();
        local.stack->JumpScene(76);
        for (int f = 0; f < 10; ++f)
            local.Frame();
        EXPECT_EQ(local.SceneState(), CSlgStateStack::kMapEndState);
        EXPECT_EQ(local.input.cursorVisible, r.cursorAfter);
        EXPECT_EQ(world.ctx.TopValue(), 5);  // the function ran
        EXPECT_TRUE(world.messageLog.empty());
    }
}

TEST_F(FlowTest, AnEventThatEndsTheMapStaysPut)
{
    battle->names["SLG_START_EVENT"] = 301;
    auto* end = new CMapEndCommand(true);
    battle->Function(301)->Append(end);
    battle->Function(301)->Append(new CReturnCommand());
    Start(0);
    Frames(10);
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(world.ctx.valueStack, std::deque<int>{0});
    EXPECT_EQ(std::count_if(services.calls.begin(), services.calls.end(),
                            [](const std::string& s) { return s.rfind("commit", 0) == 0; }),
              1);
    EXPECT_TRUE(host.input.locked);
    EXPECT_FALSE(host.input.cursorVisible);
    EXPECT_EQ(host.stack->TopSceneId(), 73);  // the start event waits in its last sub-state
    // The same command again does nothing.
    end->Execute(world);
    EXPECT_EQ(world.ctx.valueStack, std::deque<int>{0});
}

TEST_F(FlowTest, VictoryCheckReportsLoseFirst)
{
    struct Row {
        int lose, expert, players, enemies, result;
    };
    for (Row r : {Row{1, 0, 1, 0, 1}, Row{0, 1, 1, 0, 2}, Row{0, 0, 1, 0, 0}, Row{0, 0, 1, 1, -1}}) {
        CStackHost local(world);
        battle->loseOverride = r.lose;
        battle->expert = r.expert;
        world.units.clear();
        world.playerIds.clear();
        world.enemyIds.clear();
        if (r.players)
            PlaceUnit(&world, 1, 0, 0);
        if (r.enemies)
            PlaceUnit(&world, 2, 1, 1);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterEventStates(world);
        local.UseTable(std::move(table));
        world.ctx.valueStack.clear();
        local.stack->JumpScene(42);
        local.Frame();
        EXPECT_EQ(world.ctx.valueStack, std::deque<int>{r.result});
    }
}

TEST_F(FlowTest, CoreCommands)
{
    world.ctx.ownScene.Reset(host.scene.get());
    PlaceUnit(&world, 3, 0, 5)->status.id = 30;
    PlaceUnit(&world, 4, 1, 6)->status.id = 40;
    services.store.AddId(999);
    auto list = orvascoEngine::make_ref<CCommandList>();
    list->Append(new CRecordSortieIdsCommand());
    list->Append(new CPushCommand(3));
    list->Append(new CPushCommand(1));
    list->Append(new CCenterOnCommand());  // the unit 3's cell
    list->Append(new CPushCommand(9));
    list->Append(new CPushCommand(0));
    list->Append(new CCenterOnCommand());  // cell 9
    list->Append(new CPushCommand(77));
    list->Append(new CPushCommand(1));
    list->Append(new CCenterOnCommand());  // no unit 77: the view stays
    list->Append(new CPushCommand(12));
    list->Append(new CPopToVariableCommand(1));
    list->Append(new CPushCommand(4));
    list->Append(new CPopToVariableCommand(0));
    list->Append(new CSetParentStateCommand(7));
    auto player = orvascoEngine::make_ref<CScriptPlayer>();
    player->SetCommandList(list);
    player->SetParentPointer(host.scene.get());
    world.ctx.isUpdatePass = true;
    world.map->GetCell(5)->SetX(100);
    world.map->GetCell(9)->SetX(200);
    player->Process(world);
    EXPECT_EQ(services.store.Ids(), std::set<std::int32_t>{30});
    EXPECT_EQ(world.map->X(), CSlgMap::kCentreX - 100);
    player->Process(world);
    EXPECT_EQ(world.map->X(), CSlgMap::kCentreX - 200);
    player->Process(world);
    EXPECT_EQ(world.map->X(), CSlgMap::kCentreX - 200);
    player->Process(world);
    EXPECT_EQ(world.GetVariable(world_var::kCursorCell), 12);
    EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), 4);
    EXPECT_EQ(host.SceneState(), 7);
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

// The sortie record has nowhere to write without the map's progress store (a map without
// services, a context off the map): it does nothing, and the store it cannot reach keeps its ids.
TEST_F(FlowTest, TheSortieRecordWithoutAProgressStoreDoesNothing)
{
    PlaceUnit(&world, 3, 0, 5)->status.id = 30;
    services.store.AddId(999);
    world.services = nullptr;
    CRecordSortieIdsCommand record;
    record.Execute(world);
    CSceneContext offMap;
    record.Execute(offMap);
    EXPECT_EQ(services.store.Ids(), std::set<std::int32_t>{999});
}

TEST_F(FlowTest, ConditionalCallCallsOnlyWhenTheConditionHolds)
{
    class CFixed : public CSlgCondition {
    public:
        explicit CFixed(bool v) : m_v(v) {}
        bool Evaluate(CSlgWorld&) override { return m_v; }

    private:
        bool m_v;
    };
    battle->Function(400)->Append(new CCondCallCommand(401, std::make_unique<CFixed>(false)));
    battle->Function(400)->Append(new CCondCallCommand(402, std::make_unique<CFixed>(true)));
    battle->Function(400)->Append(new CReturnCommand());
    battle->Function(401)->Append(new CPushCommand(41));
    battle->Function(401)->Append(new CReturnCommand());
    battle->Function(402)->Append(new CPushCommand(42));
    battle->Function(402)->Append(new CReturnCommand());
    Start(400);
    Frames(10);
    EXPECT_EQ(world.ctx.valueStack, std::deque<int>{42});
}

// --- the player's phase ---

class PlayerPhaseTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        for (int id : {5, 39, 51, 42, 43, 77}) {
            services.makers[id] = [this, id](CSlgWorld&) {
                return ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CReturningProbe>(&called, id, &pushOnReturn));
            };
        }
        world.effectLayer = &layer;
        PlaceUnit(&world, 1, 0, 0);
        PlaceUnit(&world, 2, 0, 1, unit_state::kAfter);
        PlaceUnit(&world, 3, 1, 2);
        Start(3);
        // The end event and the victory check are probes too.
        for (int id : {42, 77})
            host.table->Insert(id, services.makers[id](world));
        Frames(1);
    }
    // Records its id and returns, pushing what the test asks for (once).
    class CReturningProbe : public CSimpleState {
    public:
        CReturningProbe(std::vector<int>* log, int id, std::map<int, int>* push) : m_log(log), m_id(id), m_push(push) {}
        void Update(CSceneContext& ctx) override
        {
            m_log->push_back(m_id);
            // Each value is pushed once.
            if (auto it = m_push->find(m_id); it != m_push->end()) {
                ctx.PushValue(it->second);
                m_push->erase(it);
            }
            ReturnState();
        }

    private:
        std::vector<int>* m_log;
        int m_id;
        std::map<int, int>* m_push;
    };
    void Click(int button, int cell, int unit)
    {
        world.SetVariable(world_var::kCursorCell, cell);
        world.SetVariable(world_var::kTargetUnit, unit);
        host.input.locked = false;
        host.input.buttons[button] = 3;
        host.Frame();
        host.input.buttons[button] = 0;
        Frames(3);
    }
    CEffectLayer layer;
    std::vector<int> called;
    std::map<int, int> pushOnReturn;
};

TEST_F(PlayerPhaseTest, ClicksOpenTheRightStates)
{
    struct Row {
        int button, cell, unit;
        int first;
    };
    const Row rows[] = {
        {0, 5, -1, 39},  // an empty cell: the turn menu
        {0, 2, 3, 51},   // an enemy: the status panel
        {0, 1, 2, 51},   // a player unit that has acted: the status panel
        {0, 0, 1, 5},    // a ready player unit: its command ring
        {1, 5, -1, 51},  // cancel anywhere: the status panel
    };
    for (const Row& r : rows) {
        called.clear();
        Click(r.button, r.cell, r.unit);
        ASSERT_FALSE(called.empty()) << r.cell;
        EXPECT_EQ(called.front(), r.first) << r.cell;
        EXPECT_EQ(host.stack->TopSceneId(), 3);
        EXPECT_EQ(mapCursorEnabled, 1);
        EXPECT_TRUE(world.map->overlaySettings.highlight) << "the free cursor picks cells again";
    }
    EXPECT_EQ(world.GetVariable(world_var::kActingUnit), 1);
}

TEST_F(PlayerPhaseTest, TheCellsFollowThePointerOnlyWhileTheFreeCursorIsUp)
{
    // Up from the phase's start; off while a called state has the input.
    EXPECT_TRUE(world.map->overlaySettings.highlight);
    bool highlightInside = true;
    class CHighlightProbe : public CSimpleState {
    public:
        explicit CHighlightProbe(bool* seen) : m_seen(seen) {}
        void Update(CSceneContext& ctx) override
        {
            *m_seen = AsWorld(ctx)->map->overlaySettings.highlight;
            ReturnState();
        }

    private:
        bool* m_seen;
    };
    host.table->Insert(39, ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CHighlightProbe>(&highlightInside)));
    Click(0, 5, -1);
    EXPECT_FALSE(highlightInside);
    EXPECT_TRUE(world.map->overlaySettings.highlight);
}

TEST_F(PlayerPhaseTest, AnActedUnitRunsTheEndEventAndTheVictoryCheck)
{
    pushOnReturn[5] = 2;
    pushOnReturn[42] = 2;  // expert first: proficiency, announcement, then check again
    Click(0, 0, 1);
    EXPECT_EQ(called, (std::vector<int>{5, 77, 42, 43, 42}));
    EXPECT_EQ(world.GetVariable(world_var::kProficiency), 1);
}

TEST_F(PlayerPhaseTest, TheTurnMenusPhaseEndReturnsMinusOne)
{
    services.makers.clear();
    world.SetVariable(world_var::kEndPhase, 1);
    Click(0, 5, -1);  // 39 has no state here: answered at once
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(world.ctx.valueStack, std::deque<int>{-1});
    EXPECT_EQ(world.GetVariable(world_var::kEndPhase), 0);
}

// The player phase's status panel (51) and the unit status pages (35) it opens, both the real
// states: the pages leave 1 for their caller, and the panel takes it off, so nothing stays on
// the value stack for the rest of the map.
TEST_F(PlayerPhaseTest, TheStatusPanelAndItsPagesLeaveTheValueStackAsTheyFoundIt)
{
    CGuiDef defs;
    ASSERT_TRUE(defs.Parse("<interface>"
                           "<panel name=\"EASYSTATUS_DETAIL\"><widget name=\"STATUS\"><panel name=\"E\"/></widget>"
                           "<widget name=\"JOUTAI\"><panel name=\"E\"/></widget><widget name=\"ENGO\"><panel name=\"E\"/></widget>"
                           "<widget name=\"SPIRITS\"><panel name=\"E\"/></widget></panel>"
                           "<panel name=\"E\"></panel><panel name=\"UNKNOWN_STATUS1\"></panel>"
                           "<panel name=\"CHARA_STATUS\"></panel></interface>"));
    world.guiDef = &defs;
    auto panel = MakeMapState(map_state::kStatusPanel, world);
    ASSERT_TRUE(static_cast<CStatusPanel*>(panel.get())->Build(defs));
    host.table->Insert(map_state::kStatusPanel, panel);
    auto pages = MakeMapState(map_state::kUnitStatus, world);
    pages->Reset(world);
    host.table->Insert(map_state::kUnitStatus, pages);
    host.input.glidesEndAtOnce = true;
    world.FindUnit(3)->placement.revealed = 1;
    // Twice: a result left over would pile up.
    for (int look = 0; look < 2; ++look) {
        Click(0, 2, 3);  // the enemy: its status panel
        ASSERT_EQ(host.stack->TopSceneId(), map_state::kStatusPanel);
        Click(0, 2, 3);  // a left click: its status pages
        ASSERT_EQ(host.stack->TopSceneId(), map_state::kUnitStatus);
        Click(1, 2, 3);  // a right click closes the pages, and the panel with them
        EXPECT_EQ(host.stack->TopSceneId(), 3);
        EXPECT_TRUE(world.ctx.valueStack.empty()) << "look " << look << ": " << world.ctx.valueStack.size() << " left";
    }
    world.guiDef = nullptr;
}

TEST_F(PlayerPhaseTest, TheForecastPanelFollowsTheUnitUnderTheCursor)
{
    world.SetVariable(world_var::kTargetUnit, 1);
    host.Frame();
    world.SetVariable(world_var::kTargetUnit, 3);
    host.Frame();
    world.SetVariable(world_var::kTargetUnit, -1);
    host.Frame();
    std::vector<std::string> shown;
    for (const std::string& c : services.calls)
        if (c.rfind("fill", 0) == 0 || c.rfind("show", 0) == 0 || c.rfind("hide", 0) == 0)
            shown.push_back(c);
    EXPECT_EQ(shown, (std::vector<std::string>{"fill 1 1", "show 1", "hide 1", "fill 0 3", "show 0", "hide 0"}));
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

TEST_F(FlowTest, PointerGlideAndViewScroll)
{
    host.input.x = 10;
    host.input.y = 20;
    world.ctx.PushValue(110);  // x
    world.ctx.PushValue(60);   // y
    world.ctx.PushValue(4);    // frames
    Start(71);
    host.Frame();
    EXPECT_TRUE(host.input.locked);
    for (int f = 0; f < 5 && host.SceneState() != CSlgStateStack::kMapEndState; ++f)
        host.Frame();
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(host.input.x, 110);
    EXPECT_EQ(host.input.y, 60);
    EXPECT_FALSE(host.input.locked);
    EXPECT_TRUE(world.ctx.valueStack.empty());

    // Scrolling with x kept moves the view vertically only.
    CStackHost second(world);
    world.map->SetX(33);
    world.map->SetY(0);
    world.ctx.PushValue(0);           // easing
    world.ctx.PushValue(3);           // frames
    world.ctx.PushValue(-90);         // y
    world.ctx.PushValue(2147483647);  // x
    auto table = CreateSlgStateTable(-1, world);
    table->RegisterStates(world);
    second.UseTable(std::move(table));
    second.stack->JumpScene(72);
    std::vector<int> xs;
    for (int f = 0; f < 6 && second.SceneState() != CSlgStateStack::kMapEndState; ++f) {
        second.Frame();
        xs.push_back(world.map->X());
    }
    EXPECT_EQ(second.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(world.map->Y(), -90);
    for (int x : xs)
        EXPECT_EQ(x, 33);
}

} // namespace
} // namespace VDR::test
