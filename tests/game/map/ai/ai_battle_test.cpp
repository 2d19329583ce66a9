// The computer's phase and a whole battle played headless by two computer sides.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "tests/game/map/battle_fixture.h"
#include "game/data/skill_effects.h"
#include "game/gui/gui_def.h"
#include "game/map/states/ai_phase_state.h"
#include "game/map/states/event_states.h"
#include "game/map/rules/map_weapon.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/rules/reach.h"
#include "game/map/script/slg_battle_data.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

using orvascoEngine::ref_ptr;

// The battle list of the headless battle: won when no enemy is left, lost when no player unit
// is, and an expert condition that never holds.
const char* const kBattleList =
    "<?xml version=\"1.0\"?>\r\n<slg>\r\n<map src=\"map\\field.map\"/>\r\n<victory src=\"result.xml\"/>"
    "<id><map slg=\"VANGUARD\"/></id>"
    "<vic><check><death type=\"ALL\" phase=\"ENEMY\"/></check></vic>"
    "<lose><check><death type=\"ALL\" phase=\"PLAYER\"/></check></lose>"
    "<expert><check><phase cond=\"GT\" turn=\"9999\"/></check></expert>"
    "</slg>";

// One world with its services and battle data.
class CBattleRun {
public:
    CBattleRun()
    {
        auto data = std::make_unique<CSlgBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
        world.InitVariables();
        world.SetVariable(world_var::kFreshStart, 1);
        EXPECT_TRUE(ParseSlgBattleText(*battle, kBattleList, world));
        InstallBattleStates(services);
        EXPECT_TRUE(definitions.Parse(kTurnRingDefinitions));
        world.guiDef = &definitions;
        // The game's record of the exchange, which the map scene's caller lends it.
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
    }
    void Start(CStackHost& host, int first)
    {
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host.UseTable(std::move(table));
        host.stack->JumpScene(first);
    }
    // The original field: 8 x 6 cells, a ridge of height 3 down the middle with one pass,
    // and slow ground in the corners.
    void BuildField()
    {
        std::vector<oracle::Cell> cells = Grid(8, 6);
        for (int y = 0; y < 6; ++y) {
            if (y != 2)
                cells[static_cast<size_t>(y * 8 + 4)].height = 3;
        }
        BuildMap(&world, cells);
        for (int i : {0, 7, 40, 47})
            world.GetCell(i)->terrain.moveCost = 2;
    }
    void AddSides()
    {
        AddFighter(world, 1, 0, 8, 120, 30, ai_type::NORMAL);
        AddFighter(world, 2, 0, 16, 100, 35, ai_type::NORMAL);
        AddFighter(world, 3, 0, 24, 110, 25, ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 1, 0, 0});
        AddFighter(world, 4, 0, 32, 90, 40, ai_type::WAIT, {1});
        AddFighter(world, 11, 1, 15, 100, 30, ai_type::NORMAL);
        AddFighter(world, 12, 1, 23, 100, 30, ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 1, 1});
        AddFighter(world, 13, 1, 31, 130, 20, ai_type::SORVINE, {0, ai_move::MOVE, -1});
        AddFighter(world, 14, 1, 39, 80, 45, ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1});
        world.computerPlayerIds = world.playerIds;
        PlaceUnitSprites(world);
    }
    // Plays to a result; the trace holds cells and HP at every phase start.
    std::string Play(std::uint32_t seed)
    {
        orvascoEngine::CMtRandom::Shared().Seed(seed);
        CStackHost host(world);
        Start(host, 0);
        std::ostringstream trace;
        int lastSide = -1, lastTurn = -1;
        for (frames = 0; frames < 50000 && host.SceneState() != CSlgStateStack::kMapEndState; ++frames) {
            phaseEnder.Frame(host);
            if (!CheckInvariants(host.stack->TopSceneId() == 11))
                break;
            const int side = world.GetVariable(world_var::kPhaseSide);
            const int turn = world.GetVariable(world_var::kTurn);
            if (side != lastSide || turn != lastTurn) {
                lastSide = side;
                lastTurn = turn;
                trace << "T" << turn << "S" << side << ":";
                for (const auto& [id, unit] : world.units)
                    trace << " " << id << "@" << unit->placement.cell << "/" << unit->status.GetHp();
                trace << "\n";
            }
        }
        ended = host.SceneState() == CSlgStateStack::kMapEndState;
        result = world.ctx.valueStack.empty() ? -99 : world.ctx.TopValue();
        return trace.str();
    }
    // HP and morale in range, one living unit per cell, cells naming their units (the walking
    // unit's picture, and with it its cell's name, moves ahead of its cell index).
    bool CheckInvariants(bool walking)
    {
        const int mover = world.GetVariable(world_var::kActingUnit);
        std::set<int> cells;
        for (const auto& [id, unit] : world.units) {
            const int hp = unit->status.GetHp();
            EXPECT_TRUE(hp >= 0 && hp <= unit->status.battle[CBattleValues::kHp]) << id << " hp " << hp;
            EXPECT_TRUE(unit->status.morale >= 50 && unit->status.morale <= 150) << id;
            if (!unit->IsAlive())
                continue;
            EXPECT_TRUE(cells.insert(unit->placement.cell).second) << "two units on cell " << unit->placement.cell;
            if (!walking || id != mover) {
                EXPECT_EQ(world.GetCell(unit->placement.cell)->unitId, id);
            }
        }
        return !::testing::Test::HasFailure();
    }

    CGuiDef definitions;
    test::CSceneWorld world;
    CSlgBattleData* battle = nullptr;
    CRecordingMapServices services;
    CPlayerPhaseEnder phaseEnder;
    int frames = 0;
    int result = -99;
    bool ended = false;
};

TEST(BattleTest, TwoComputerSidesPlayToAResultTheSamePerSeed)
{
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        CBattleRun a, b;
        a.BuildField();
        a.AddSides();
        b.BuildField();
        b.AddSides();
        const std::string first = a.Play(seed);
        const std::string second = b.Play(seed);
        ASSERT_FALSE(::testing::Test::HasFailure()) << first;
        EXPECT_TRUE(a.ended) << "seed " << seed << " after " << a.frames << "\n" << first;
        EXPECT_TRUE(a.result == 0 || a.result == 1) << "seed " << seed << " result " << a.result;
        EXPECT_EQ(first, second) << "seed " << seed;
        EXPECT_EQ(a.result, b.result);
        // The player's phases came and the player ended each through the turn menu.
        EXPECT_GT(a.phaseEnder.phaseEnds, 0) << seed;
        // Several phases were played and someone was hurt.
        EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 2) << first;
        // The result was committed before the end event.
        EXPECT_NE(std::find(a.services.calls.begin(), a.services.calls.end(), "commit " + std::to_string(a.result)),
                  a.services.calls.end());
    }
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

// A strategy that hands out prepared decisions (weapon, target, destination) in turn.
class CScriptedAi : public CAiStrategyBase {
public:
    struct Decision {
        int weapon, target, destination;
        int mapWeaponDirection = -1;
    };
    explicit CScriptedAi(std::vector<Decision> decisions) : CAiStrategyBase(ai_type::NORMAL), m_decisions(std::move(decisions)) {}
    bool CanThink() const override { return true; }
    void Think(CMapUnit*, CSlgWorld&) override
    {
        ++thinks;
        Decision d = m_next < m_decisions.size() ? m_decisions[m_next++] : Decision{-1, -1, -1};
        weapon = d.weapon;
        target = d.target;
        destination = d.destination;
        if (d.mapWeaponDirection >= 0)
            mapWeaponDirection = d.mapWeaponDirection;
    }
    int thinks = 0;

private:
    std::vector<Decision> m_decisions;
    size_t m_next = 0;
};

// Records every call it answers and returns at once (pushing what it is told to).
class CRecordingReturnState : public CSimpleState {
public:
    // act: what it does with the world and the map scene's context (where it answers).
    CRecordingReturnState(std::vector<std::string>* log, std::string name,
                          std::function<void(CSlgWorld&, CSceneContext&)> act = {})
        : m_log(log), m_name(std::move(name)), m_act(std::move(act)) {}
    void Update(CSceneContext& ctx) override
    {
        CSlgWorld& world = *AsWorld(ctx);
        m_log->push_back(m_name + " " + std::to_string(world.GetVariable(world_var::kActingUnit)));
        if (m_act)
            m_act(world, ctx);
        ReturnState();
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    std::function<void(CSlgWorld&, CSceneContext&)> m_act;
};

class AiPhaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.BuildField();
        run.world.SetVariable(world_var::kPhaseSide, 1);
    }
    // Table with recording stand-ins for 7, 13, 37, 42, 76, 77; the phase state on top.
    void Start()
    {
        run.Start(host, 0);
        CSlgStateTable& t = *host.table;
        auto rec = [&](int id, const char* name, std::function<void(CSlgWorld&, CSceneContext&)> act = {}) {
            t.Insert(id, orvascoEngine::make_ref<CRecordingReturnState>(&log, name, act));
        };
        rec(7, "move", [](CSlgWorld& w, CSceneContext&) {
            CMapUnit* u = w.FindUnit(w.GetVariable(world_var::kActingUnit));
            if (u)
                u->placement.actionState = unit_state::kMoved1;
        });
        rec(13, "attack", [this](CSlgWorld& w, CSceneContext&) {
            if (attackAct)
                attackAct(w);
        });
        rec(37, "end", [this](CSlgWorld& w, CSceneContext& ctx) {
            if (CMapUnit* u = w.FindUnit(w.GetVariable(world_var::kActingUnit)))
                u->placement.actionState = unit_state::kAfter;
            ctx.PushValue(2);
            if (endAct)
                endAct(w);
        });
        rec(42, "check", [this](CSlgWorld&, CSceneContext& ctx) { ctx.PushValue(checkResult); });
        rec(76, "phase-end");
        rec(77, "unit-end", [this](CSlgWorld& w, CSceneContext&) {
            if (unitEndAct)
                unitEndAct(w);
        });
        host.stack->JumpScene(4);
    }
    // Runs until state 4 returns; the value it left.
    int RunPhase()
    {
        for (int f = 0; f < 2000 && host.SceneState() != CSlgStateStack::kMapEndState; ++f)
            host.Frame();
        EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
        return run.world.ctx.TopValue();
    }
    CScriptedAi* Scripted(CMapUnit* unit, std::vector<CScriptedAi::Decision> d)
    {
        auto ai = std::make_unique<CScriptedAi>(std::move(d));
        CScriptedAi* raw = ai.get();
        unit->SetAi(std::move(ai));
        return raw;
    }
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.rfind(prefix, 0) == 0)
                out.push_back(s);
        return out;
    }

    CBattleRun run;
    CStackHost host{run.world};
    std::vector<std::string> log;
    std::function<void(CSlgWorld&)> attackAct;
    std::function<void(CSlgWorld&)> endAct;
    std::function<void(CSlgWorld&)> unitEndAct;
    int checkResult = -1;
};

TEST_F(AiPhaseTest, AnEmptyListEndsThePhaseAtOnce)
{
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(log, std::vector<std::string>{"phase-end -1"});
}

// In the player's phase the computer-controlled player units act first and the player's own
// part follows; the phase ends from the turn menu, which runs the phase-end event. Their list's
// end returns -1 without running it, so a phase runs the event once.
TEST_F(AiPhaseTest, ThePlayersComputerPartLeavesThePhaseEndToTheTurnMenu)
{
    run.world.SetVariable(world_var::kPhaseSide, 0);
    AddFighter(run.world, 1, 0, 15, 100, 30, ai_type::NORMAL);
    run.world.computerPlayerIds = {1};
    Scripted(run.world.FindUnit(1), {{-1, -1, -1}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"end 1", "unit-end 1", "check 1"}));
}

TEST_F(AiPhaseTest, EachUnitThinksMovesAttacksAndEndsInListOrder)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    CMapUnit* b = AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    Scripted(a, {{1011, 1, 14}});
    Scripted(b, {{-1, -1, -1}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"move 11", "attack 11", "end 11", "unit-end 11", "check 11", "end 12",
                                             "unit-end 12", "check 12", "phase-end 12"}));
}

// A map's weapon instances are numbered from 0: the first unit placed holds weapon 0, and after
// its move it attacks with it as with any other.
TEST_F(AiPhaseTest, WeaponZeroIsAWeaponAfterAMove)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    Scripted(a, {{0, 1, 14}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"move 11", "attack 11", "end 11", "unit-end 11", "check 11",
                                             "phase-end 11"}));
}

// The aim of the map weapon a unit chose is the world's when its attack runs, and stays the
// world's until another unit chooses one.
TEST_F(AiPhaseTest, TheChosenMapWeaponsAimIsTheWorldsUntilAnotherIsChosen)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    CMapUnit* b = AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    CMapUnit* c = AddFighter(run.world, 13, 1, 31, 100, 30, ai_type::NORMAL);
    Scripted(a, {{1011, -1, -1, 2}});
    Scripted(b, {{1012, 1, -1}});  // an ordinary attack aims nothing
    Scripted(c, {{1013, -1, -1, 3}});
    run.world.mapWeaponDirection = 0;
    std::vector<int> aims;
    attackAct = [&](CSlgWorld& w) { aims.push_back(w.mapWeaponDirection); };
    Start();
    RunPhase();
    EXPECT_EQ(aims, (std::vector<int>{2, 2, 3}));
}

TEST_F(AiPhaseTest, TwiceActionRunsTheWholeTurnTwice)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    a->status.skills.emplace_back(skill::TWICE_ACTION, 1);
    CScriptedAi* ai = Scripted(a, {{1011, 1, -1}, {1011, 1, -1}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(ai->thinks, 2);
    EXPECT_EQ(Only("unit-end").size(), 2u);
    EXPECT_EQ(Only("check").size(), 2u);
    EXPECT_EQ(a->placement.actionState, unit_state::kAfter);
}

// An arrival restarts the walk over the side; a unit with TWICE_ACTION still acts exactly
// twice, whether the arrival comes with its first or its second action, at the end of the
// action or in the end-of-unit event, and wherever it stands in the list.
struct ArrivalRow {
    const char* name;
    bool twiceFirst;   // the unit with the skill is first in the list
    bool inUnitEnd;    // the arrival comes in the end-of-unit event, else at the end of the action
    int action;        // the action of that unit during which someone arrives (1 or 2)
};

void PrintTo(const ArrivalRow& row, std::ostream* os) { *os << row.name; }

class AiPhaseTwiceAction : public AiPhaseTest, public ::testing::WithParamInterface<ArrivalRow> {};

TEST_P(AiPhaseTwiceAction, ExactlyTwoActionsWhateverArrivesAndWhen)
{
    const ArrivalRow& row = GetParam();
    const int twice = row.twiceFirst ? 11 : 12;
    const int other = row.twiceFirst ? 12 : 11;
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    CMapUnit* b = AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    CMapUnit* u = row.twiceFirst ? a : b;
    u->status.skills.emplace_back(skill::TWICE_ACTION, 1);
    CScriptedAi* ai = Scripted(u, {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}});
    Scripted(row.twiceFirst ? b : a, {{-1, -1, -1}, {-1, -1, -1}});
    int seen = 0;
    auto arrive = [&](CSlgWorld& w) {
        if (w.GetVariable(world_var::kActingUnit) == twice && ++seen == row.action)
            w.SetVariable(world_var::kEnemyArrived, 1);
    };
    (row.inUnitEnd ? unitEndAct : endAct) = arrive;
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(ai->thinks, 2);
    EXPECT_EQ(Only("end " + std::to_string(twice)).size(), 2u);
    EXPECT_EQ(Only("end " + std::to_string(other)).size(), 1u);
    EXPECT_EQ(u->placement.actionState, unit_state::kAfter);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, AiPhaseTwiceAction,
                         ::testing::Values(ArrivalRow{"SecondFirstActionEnd", false, false, 1},
                                           ArrivalRow{"SecondFirstActionEndEvent", false, true, 1},
                                           ArrivalRow{"SecondSecondActionEnd", false, false, 2},
                                           ArrivalRow{"SecondSecondActionEndEvent", false, true, 2},
                                           ArrivalRow{"FirstFirstActionEnd", true, false, 1},
                                           ArrivalRow{"FirstFirstActionEndEvent", true, true, 1}),
                         [](const ::testing::TestParamInfo<ArrivalRow>& info) { return std::string(info.param.name); });

TEST_F(AiPhaseTest, TwiceAttackEnemyMayMoveAfterAnAttackInPlaceButNotAttackAgain)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    a->status.skills.emplace_back(skill::TWICE_ATTACK_ENEMY, 1);
    CScriptedAi* ai = Scripted(a, {{1011, 1, -1}, {-1, -1, 14}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(ai->thinks, 2);
    EXPECT_EQ(Only("attack").size(), 1u);
    EXPECT_EQ(Only("move").size(), 1u);
    EXPECT_EQ(Only("end").size(), 1u);
}

// Thinking again after its attack in place, a strategy may well choose its weapon again (the
// target is still in reach): the unit only moves, if the decision moves it, and never attacks
// a second time. The parameter: the second decision's destination (-1 stays).
class AiPhaseTwiceAttackEnemy : public AiPhaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(AiPhaseTwiceAttackEnemy, TheSecondThoughtsWeaponIsDropped)
{
    const int destination = GetParam();
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    a->status.skills.emplace_back(skill::TWICE_ATTACK_ENEMY, 1);
    CScriptedAi* ai = Scripted(a, {{1011, 1, -1}, {1011, 1, destination}});
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(ai->thinks, 2);
    EXPECT_EQ(Only("attack").size(), 1u);
    EXPECT_EQ(Only("move").size(), destination >= 0 ? 1u : 0u);
    EXPECT_EQ(Only("end").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SecondDecision, AiPhaseTwiceAttackEnemy, ::testing::Values(-1, 14),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param < 0 ? "InPlace" : "WithAMove");
                         });

TEST_F(AiPhaseTest, AVictoryMidPhaseEndsItWithTheResult)
{
    AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    Scripted(run.world.FindUnit(11), {{1011, 1, -1}});
    Scripted(run.world.FindUnit(12), {{1012, 1, -1}});
    checkResult = 0;
    Start();
    EXPECT_EQ(RunPhase(), 0);
    EXPECT_TRUE(Only("attack 12").empty());
    EXPECT_TRUE(Only("phase-end").empty());
}

// A met expert condition (2 from the victory check) counts one proficiency, is announced with
// kind 3 and is checked again; the phase then goes on to its end.
TEST_F(AiPhaseTest, AnExpertResultIsCountedAnnouncedAndCheckedAgain)
{
    Scripted(AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL), {{-1, -1, -1}});
    run.world.SetVariable(world_var::kProficiency, 4);
    int checks = 0;
    int announced = -99;
    Start();
    host.table->Insert(42, orvascoEngine::make_ref<CRecordingReturnState>(&log, "check", [&](CSlgWorld&, CSceneContext& ctx) {
        ctx.PushValue(checks++ == 0 ? 2 : -1);
    }));
    host.table->Insert(43, orvascoEngine::make_ref<CRecordingReturnState>(&log, "announce", [&](CSlgWorld&, CSceneContext& ctx) {
        announced = ctx.TopValue();
    }));
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"end 11", "unit-end 11", "check 11", "announce 11", "check 11",
                                             "phase-end 11"}));
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(run.world.GetVariable(world_var::kProficiency), 5);
}

// A unit that does not attack waits 12 frames before its action ends: one that decides
// nothing, and one that only moves (the wait follows the move).
class AiPhaseWaitTest : public AiPhaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(AiPhaseWaitTest, AUnitThatDoesNotAttackWaitsTwelveFrames)
{
    Scripted(AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL), {{-1, -1, GetParam()}});
    Start();
    auto* phase = dynamic_cast<CAiPhaseState*>(host.table->Find(4));
    ASSERT_NE(phase, nullptr);
    int waiting = 0;
    for (int f = 0; f < 100 && Only("end").empty(); ++f) {
        host.Frame();
        if (phase->GetState() == CAiPhaseState::kWait)
            ++waiting;
    }
    // Counted after each frame: the frame that enters the wait and the first eleven waits
    // leave it waiting; the twelfth wait moves on.
    EXPECT_EQ(waiting, 12);
    EXPECT_EQ(Only("move").size(), GetParam() >= 0 ? 1u : 0u);
    EXPECT_TRUE(Only("attack").empty());
}

// The destination: none, or the cell beside it.
INSTANTIATE_TEST_SUITE_P(Decisions, AiPhaseWaitTest, ::testing::Values(-1, 16),
                         [](const auto& info) { return info.param < 0 ? "Nothing" : "MoveOnly"; });

TEST_F(AiPhaseTest, AnArrivalRestartsTheWalkAtTheFirstUnit)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    Scripted(a, {{-1, -1, -1}, {-1, -1, -1}});
    Scripted(run.world.FindUnit(12), {{-1, -1, -1}});
    bool once = false;
    endAct = [&](CSlgWorld& w) {
        // The first unit's end: someone arrives, and the first unit may act again.
        if (!once && w.GetVariable(world_var::kActingUnit) == 11) {
            once = true;
            w.SetVariable(world_var::kEnemyArrived, 1);
            w.FindUnit(11)->placement.actionState = unit_state::kBefore;
        }
    };
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(Only("end"), (std::vector<std::string>{"end 11", "end 11", "end 12"}));
}

// Without an arrival the walk only goes on: a unit that the end-of-unit event of a later unit
// makes ready again does not act again in this phase.
TEST_F(AiPhaseTest, WithoutAnArrivalTheWalkNeverGoesBack)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NORMAL);
    Scripted(a, {{-1, -1, -1}, {-1, -1, -1}});
    Scripted(run.world.FindUnit(12), {{-1, -1, -1}});
    bool once = false;
    unitEndAct = [&](CSlgWorld& w) {
        if (!once && w.GetVariable(world_var::kActingUnit) == 12) {
            once = true;
            w.FindUnit(11)->placement.actionState = unit_state::kBefore;
        }
    };
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_TRUE(once);
    EXPECT_EQ(Only("end"), (std::vector<std::string>{"end 11", "end 12"}));
    EXPECT_EQ(log.back(), "phase-end 12");
}

TEST_F(AiPhaseTest, AnActingUnitRemovedDuringItsAttackDoesNotMakeTheWalkSkipTheNext)
{
    for (int id : {11, 12, 13})
        Scripted(AddFighter(run.world, id, 1, 7 + 8 * (id - 10), 100, 30, ai_type::NORMAL), {{1000 + id, 1, -1}});
    attackAct = [](CSlgWorld& w) {
        // The first attacker falls to the counter and is taken off the map and the list.
        const int id = w.GetVariable(world_var::kActingUnit);
        if (id == 11) {
            CMapUnit* u = w.FindUnit(id);
            w.GetCell(u->placement.cell)->unitId = -1;
            w.RemoveFromSideList(u, -1, false);
            w.DeleteUnit(id);
        }
    };
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(Only("attack"), (std::vector<std::string>{"attack 11", "attack 12", "attack 13"}));
}

TEST_F(AiPhaseTest, AUnitWhoseStrategyCannotThinkWaitsAndEndsItsAction)
{
    AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NO);
    AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::PLAYER);
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_TRUE(Only("attack").empty());
    EXPECT_TRUE(Only("move").empty());
    EXPECT_EQ(Only("end"), (std::vector<std::string>{"end 11", "end 12"}));
}

TEST_F(AiPhaseTest, DeadUnitsLeaveTheWorldAndTheList)
{
    CMapUnit* a = AddFighter(run.world, 11, 1, 15, 100, 30, ai_type::NORMAL);
    a->placement.actionState = unit_state::kDead;
    AddFighter(run.world, 12, 1, 23, 100, 30, ai_type::NO);
    Start();
    EXPECT_EQ(RunPhase(), -1);
    EXPECT_EQ(run.world.FindUnit(11), nullptr);
    EXPECT_EQ(run.world.enemyIds, std::vector<std::int32_t>{12});
    EXPECT_EQ(run.world.GetCell(15)->unitId, -1);
}

// The enemy's phase played through the game's own states (move, attack, confirmation, exchange,
// map weapons) on a field of the test's own, made before the phase runs.
struct CPlayedEnemyPhase {
    // Runs the phase to its end; a map weapon's start panel is decided as the player does it.
    int Run()
    {
        run.world.SetVariable(world_var::kPhaseSide, 1);
        PlaceUnitSprites(run.world);
        run.Start(host, 4);
        for (int f = 0; f < 3000 && host.SceneState() != CSlgStateStack::kMapEndState; ++f) {
            host.Frame();
            if (probe)
                probe();
            auto* start = host.stack->TopSceneId() == 24 ? dynamic_cast<CMapWeaponStartState*>(host.table->Find(24))
                                                         : nullptr;
            if (start && start->GetState() == CMapWeaponStartState::kChoosing) {
                auto event = orvascoEngine::make_ref<CGuiEvent>();
                event->kind = kEventDecide;
                event->value = CMapWeaponStartState::kBattleStart;
                start->OnChoice(event, run.world);
                ++mapWeaponStarts;
            }
        }
        EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
        return run.world.ctx.valueStack.empty() ? -99 : run.world.ctx.TopValue();
    }

    CBattleRun run;
    CStackHost host{run.world};
    int mapWeaponStarts = 0;
    std::function<void()> probe;  // after every frame
};

// A line of five cells: the player's unit on cell 0, a wall on cell 1, the enemy on cell 4; both
// fight at range 2 with a height reach of 3, and the enemy walks 3 and climbs 2. Over a wall of
// 3 the enemy attacks from cell 2 and the player answers from where it stands; over a wall of 5
// neither can reach the other, so the enemy stays and nobody is hurt.
TEST(PlayedEnemyPhaseTest, TheEnemyAttacksOnlyFromWhereThePlayerCanAnswer)
{
    struct Row {
        int wall;
        int enemyCell;
        bool exchanged;
    };
    for (const Row& r : {Row{3, 2, true}, Row{5, 4, false}}) {
        SCOPED_TRACE(r.wall);
        CPlayedEnemyPhase phase;
        std::vector<oracle::Cell> cells = Line(5);
        cells[1].height = r.wall;
        BuildMap(&phase.run.world, cells);
        CMapUnit* player = AddFighter(phase.run.world, 1, 0, 0, 100, 30, ai_type::PLAYER, {}, 2);
        CMapUnit* enemy = AddFighter(phase.run.world, 11, 1, 4, 100, 30, ai_type::NORMAL, {}, 2);
        EXPECT_EQ(phase.Run(), -1);
        EXPECT_EQ(enemy->placement.cell, r.enemyCell);
        EXPECT_EQ(player->status.GetHp() < 100, r.exchanged);
        EXPECT_EQ(enemy->status.GetHp() < 100, r.exchanged);  // the player's counter
    }
}

// A field of 3 x 2 cells: the enemy on cell 2 (top right), the player's unit on cell 3 (bottom
// left) and an enemy that never acts on cell 4 beside it. The one free cell next to the player is
// cell 0, the first cell of the map: the enemy walks there over cell 1, each step to the left,
// and strikes from there.
TEST(PlayedEnemyPhaseTest, TheEnemyWalksItsRouteToTheFirstCellAndStrikes)
{
    CPlayedEnemyPhase phase;
    test::CSceneWorld& world = phase.run.world;
    BuildMap(&world, Grid(3, 2));
    CMapUnit* player = AddFighter(world, 1, 0, 3, 100, 30, ai_type::PLAYER);
    CMapUnit* enemy = AddFighter(world, 11, 1, 2, 100, 30, ai_type::NORMAL);
    AddFighter(world, 12, 1, 4, 100, 30, ai_type::NO);
    enemy->placement.facing = 3;  // facing right, away from where it goes
    bool pictureOnCell1 = false;
    phase.probe = [&] {
        CMapCell* cell = DrawnCell(world, 1);
        pictureOnCell1 = pictureOnCell1 || (cell && cell->FindChild(CMapCell::kUnitLayer));
    };
    EXPECT_EQ(phase.Run(), -1);
    EXPECT_EQ(enemy->placement.cell, 0);
    EXPECT_EQ(world.GetCell(0)->unitId, 11);
    EXPECT_TRUE(pictureOnCell1) << "the walk passes cell 1";
    EXPECT_EQ(enemy->placement.facing, 1) << "its last step went left";
    EXPECT_LT(player->status.GetHp(), 100);
}

// A thrower (range 3, blast 1, threshold 3) in the middle of a flat 7 x 7 field, the player's
// units at (3, 1) id 1, (3, 0) id 2, (5, 3) id 3 and (2, 0) id 4: the blast at (3, 0) holds ids
// 1, 2 and 4, the most any centre in range holds, so the thrower fires there in its phase and
// hits those three; id 3 stands apart and is not touched.
TEST(PlayedEnemyPhaseTest, AFieldUnitThrowsItsMapWeaponAtTheBlastHoldingMostFoes)
{
    CPlayedEnemyPhase phase;
    CBattleRun& run = phase.run;
    constexpr int kSide = 7;
    auto at = [](int x, int y) { return y * kSide + x; };
    BuildMap(&run.world, Grid(kSide, kSide));
    CMapUnit* thrower = AddFighter(run.world, 11, 1, at(3, 3), 100, 30, ai_type::FIELD_PARAM, {0, 0, -1, 3});
    auto w = CreateWeapon(weapon_kind::MAGIC);
    w->definition.kind = weapon_kind::MAGIC;
    w->definition.power = 40;
    w->definition.f = 1;
    w->definition.fieldShape = map_weapon_shape::THROW;
    w->definition.allRangeMin = 1;
    w->definition.allRangeMax = 3;
    w->definition.coreRangeMin = 1;
    w->definition.coreRangeMax = 3;
    w->definition.fieldSize = 1;
    w->definition.height = 3;
    run.world.AddWeapon(5000, std::move(w));
    thrower->status.weaponIds.push_back(5000);
    const int cells[] = {at(3, 1), at(3, 0), at(5, 3), at(2, 0)};
    for (int id = 1; id <= 4; ++id)
        AddFighter(run.world, id, 0, cells[id - 1], 100, 30, ai_type::PLAYER);
    EXPECT_EQ(phase.Run(), -1);
    EXPECT_EQ(phase.mapWeaponStarts, 1);
    std::vector<int> targets;
    for (const CMapWeaponHit& hit : run.world.mapWeaponRecord.targets)
        targets.push_back(hit.unit ? hit.unit->id : -1);
    EXPECT_EQ(targets, (std::vector<int>{1, 2, 4}));
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(run.world.FindUnit(id)->status.GetHp() < 100, id != 3) << id;
    EXPECT_EQ(thrower->placement.cell, at(3, 3));
    EXPECT_TRUE(run.world.markedCells.empty());
}

TEST(RouteProbeTest, CostLimitAndSides)
{
    test::CSceneWorld world;
    BuildMap(&world, Line(8));
    CRouteProbe probe(&world);
    probe.targetCell = 6;
    probe.heightLimit = 1;
    probe.side = 1;
    probe.costLimit = 5;
    EXPECT_EQ(probe.Measure(0), -1);  // six steps of cost 1
    probe.costLimit = 6;
    EXPECT_EQ(probe.Measure(0), 6);
    probe.costLimit = -1;
    world.GetCell(3)->terrain.moveCost = 4;
    EXPECT_EQ(probe.Measure(0), 9);
    PlaceUnit(&world, 5, 0, 2);  // another side blocks the only way
    EXPECT_EQ(probe.Measure(0), -1);
    world.FindUnit(5)->side = 1;  // an ally may be passed
    EXPECT_EQ(probe.Measure(0), 9);
    world.GetCell(4)->terrain.height = 3;  // too high a step
    EXPECT_EQ(probe.Measure(0), -1);
}


// The backward search gives, from every cell, what the forward probe measures from it: on
// random fields with heights, entry costs (some below zero), one-way links and units of both
// sides in the way, with and without a cost limit.
TEST(RouteProbeTest, BackwardSearchMatchesTheProbeFromEveryCell)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 12; ++round) {
        test::CSceneWorld world;
        const int w = 9, h = 7;
        std::vector<oracle::Cell> cells = Grid(w, h);
        for (oracle::Cell& c : cells) {
            c.height = static_cast<int>(rng() % 4);
            if (rng() % 10 == 0)
                c.links[rng() % 4] = -1;  // a one-way step
        }
        BuildMap(&world, cells);
        for (int i = 0; i < w * h; ++i)
            world.GetCell(i)->terrain.moveCost = static_cast<int>(rng() % 5) - 1;
        for (int id = 1; id <= 10; ++id) {
            const int cell = static_cast<int>(rng() % (w * h));
            if (world.GetCell(cell)->unitId < 0)
                PlaceUnit(&world, id, static_cast<int>(rng() % 2), cell);
        }
        CRouteProbe probe(&world);
        probe.heightLimit = 1 + round % 2;
        probe.side = 1;
        probe.costLimit = round % 3 == 0 ? -1 : 4 + round;
        std::vector<int> every(static_cast<size_t>(w * h));
        for (int c = 0; c < w * h; ++c)
            every[static_cast<size_t>(c)] = c;
        for (int t = 0; t < 3; ++t) {
            probe.targetCell = static_cast<int>(rng() % (w * h));
            std::vector<int> all;
            probe.MeasureFrom(every, &all);
            ASSERT_EQ(all.size(), static_cast<size_t>(w * h));
            for (int c = 0; c < w * h; ++c)
                EXPECT_EQ(all[static_cast<size_t>(c)], probe.Measure(c)) << round << " " << probe.targetCell << " " << c;
        }
    }
    // No target on the map: nothing reaches it.
    test::CSceneWorld world;
    BuildMap(&world, Line(4));
    CRouteProbe probe(&world);
    probe.targetCell = 9;
    std::vector<int> all;
    probe.MeasureFrom({0, 1, 2, 3}, &all);
    EXPECT_EQ(all, std::vector<int>(4, -1));
}

} // namespace
} // namespace VDR::test
