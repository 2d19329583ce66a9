// The map's state stack and state table: registration, reuse, script functions, calls of ids
// without a state, the depth guard and the end of the map.
#include <gtest/gtest.h>

#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/states/event_states.h"
#include "map_doubles.h"
#include "map_services_double.h"
#include "platform/fake_clock.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

using orvascoEngine::ref_ptr;

// A state that records its hooks and, when told, calls or returns on its next update.
class CProbeState : public CSimpleState {
public:
    void OnInit(CSceneContext&) override
    {
        ++inits;
        SetState(0);
    }
    void OnMessage(int id, CSceneContext&) override { messages.push_back(id); }
    void Reset(CSceneContext&) override
    {
        ++resets;
        if (clock)
            clock->Advance(cost);
    }
    void Update(CSceneContext& ctx) override
    {
        ++updates;
        if (callNext >= 0) {
            int id = callNext;
            callNext = -1;
            CallState(id);
        } else if (returnNext) {
            returnNext = false;
            ReturnState();
        }
    }
    int inits = 0, resets = 0, updates = 0;
    // When set, each reset takes cost milliseconds of this work clock.
    platform::FakeClock* clock = nullptr;
    std::uint32_t cost = 0;
    int callNext = -1;
    bool returnNext = false;
    std::vector<int> messages;
};

// A state that builds its panels in steps, each taking cost milliseconds of the work clock.
class CStepwiseProbe : public CProbeState, public IStepwisePanels {
public:
    CStepwiseProbe(platform::FakeClock& workClock, int stepCount, std::uint32_t stepCost) : steps(stepCount)
    {
        clock = &workClock;
        cost = stepCost;
    }
    void Reset(CSceneContext& ctx) override
    {
        ++resets;
        BeginPanels(ctx);
        while (BuildPanelsStep(ctx)) {
        }
    }
    void BeginPanels(CSceneContext&) override
    {
        ++begins;
        done = 0;
    }
    bool BuildPanelsStep(CSceneContext&) override
    {
        ++done;
        clock->Advance(cost);
        return done < steps;
    }
    int steps, done = 0, begins = 0;
};

// Battle data whose functions are command lists kept here.
class CScriptedBattleData : public CPlainBattleData {
public:
    std::string SourceFile() const override { return "map/self_call.xml"; }
    CCommandList* GetFunction(int id) override
    {
        auto it = functions.find(id);
        if (it != functions.end())
            return it->second.get();
        auto empty = functions.find(-1);
        return empty == functions.end() ? nullptr : empty->second.get();
    }
    int FindFunction(const std::string& name) const override
    {
        auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }
    CCommandList* Function(int id)
    {
        auto& f = functions[id];
        if (!f)
            f = std::make_unique<CCommandList>();
        return f.get();
    }
    std::map<int, std::unique_ptr<CCommandList>> functions;
    std::map<std::string, int> names;
};

// Notes the deepest stack it ran at.
class CRecordDepthCommand : public CScriptCommand {
public:
    CRecordDepthCommand(CSlgStateStack* stack, int* deepest) : m_stack(stack), m_deepest(deepest) {}
    void Execute(CSceneContext&) override { *m_deepest = std::max(*m_deepest, m_stack->Depth()); }

private:
    CSlgStateStack* m_stack;
    int* m_deepest;
};

class StateStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto data = std::make_unique<CScriptedBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
    }
    // A probe under id, made by the services double.
    CProbeState* Probe(int id)
    {
        auto state = orvascoEngine::make_ref<CProbeState>();
        probes[id] = state.get();
        services.makers[id] = [state](CSlgWorld&) { return ref_ptr<IGuiContainer>(state); };
        return state.get();
    }
    void Register(CStackHost& host)
    {
        auto table = CreateSlgStateTable(battle->FactoryId(), world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host.UseTable(std::move(table));
    }

    test::CSceneWorld world;
    CScriptedBattleData* battle = nullptr;
    CRecordingMapServices services;
    std::map<int, CProbeState*> probes;
};

TEST_F(StateStackTest, RegistrationFollowsTheFixedOrderAndResetsPanelStates)
{
    CProbeState* menu = Probe(5);
    CProbeState* move = Probe(7);
    CStackHost host(world);
    Register(host);
    // The services are asked for every id of the order, then for every event state.
    std::vector<int> expected = CSlgStateTable::RegistrationOrder();
    for (int id : CSlgStateTable::EventRegistrationOrder())
        expected.push_back(id);
    EXPECT_EQ(services.created, expected);
    EXPECT_EQ(menu->resets, 1);  // 5 builds panels
    EXPECT_EQ(move->resets, 0);  // 7 does not
    const std::vector<int> events = {42, 73, 74, 75, 76, 78, 79, 77, 80};
    EXPECT_EQ(CSlgStateTable::EventRegistrationOrder(), events);
    std::vector<int> order = CSlgStateTable::RegistrationOrder();
    ASSERT_GE(order.size(), 12u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 12),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 39, 51, 40, 48, 49, 50}));
    EXPECT_EQ(order.back(), 72);
}

// With panel building deferred, registration resets nothing; the waiting states are reset a
// given number at a time in registration order, a state handed out before its turn is reset
// then (once), and a state filed over a waiting one is not reset by the table.
TEST_F(StateStackTest, DeferredPanelsAreBuiltInOrderOrWhenTheirStateIsAskedFor)
{
    CProbeState* loop = Probe(2);   // builds panels, first in the order
    CProbeState* menu = Probe(5);   // builds panels
    CProbeState* move = Probe(7);   // does not
    CProbeState* turn = Probe(39);  // builds panels
    auto table = CreateSlgStateTable(battle->FactoryId(), world);
    table->DeferPanelBuilding(true);
    table->RegisterStates(world);
    int waiting = 0;
    for (int id : CSlgStateTable::RegistrationOrder())
        waiting += table->Find(id) && CSlgStateTable::BuildsPanels(id) ? 1 : 0;
    ASSERT_GT(waiting, 4);
    EXPECT_EQ(table->PendingPanelCount(), waiting);
    for (CProbeState* probe : {loop, menu, move, turn})
        EXPECT_EQ(probe->resets, 0);

    // Asked for before its turn: reset before it is handed out, and only once.
    EXPECT_EQ(table->GetState(39).get(), turn);
    EXPECT_EQ(turn->resets, 1);
    EXPECT_EQ(table->PendingPanelCount(), waiting - 1);
    table->GetState(39);
    EXPECT_EQ(turn->resets, 1);
    table->GetState(7);
    EXPECT_EQ(move->resets, 0);
    EXPECT_EQ(table->PendingPanelCount(), waiting - 1);

    EXPECT_EQ(table->BuildPendingPanels(1), waiting - 2);
    EXPECT_EQ(loop->resets, 1);
    EXPECT_EQ(menu->resets, 0);
    EXPECT_EQ(table->BuildPendingPanels(1000), 0);
    EXPECT_EQ(menu->resets, 1);
    EXPECT_EQ(turn->resets, 1);
    EXPECT_EQ(move->resets, 0);
    EXPECT_EQ(table->BuildPendingPanels(1), 0);
    EXPECT_EQ(loop->resets, 1);

    // A state filed over a waiting one leaves the queue; the first is never reset.
    auto second = CreateSlgStateTable(battle->FactoryId(), world);
    second->DeferPanelBuilding(true);
    second->RegisterStates(world);
    auto replacement = orvascoEngine::make_ref<CProbeState>();
    second->Insert(5, replacement);
    EXPECT_EQ(second->PendingPanelCount(), waiting - 1);
    EXPECT_EQ(second->BuildPendingPanels(1000), 0);
    EXPECT_EQ(menu->resets, 1);
    EXPECT_EQ(replacement->resets, 0);
    EXPECT_EQ(second->GetState(5).get(), replacement.get());
    EXPECT_EQ(replacement->resets, 0);

    // Without deferring, registration resets every panel state at once, as before.
    auto plain = CreateSlgStateTable(battle->FactoryId(), world);
    plain->RegisterStates(world);
    EXPECT_EQ(plain->PendingPanelCount(), 0);
    EXPECT_EQ(loop->resets, 3);  // one reset by each of the three tables
}

// A budgeted build resets waiting states in order while the work clock is under the budget from
// the frame's start: the state that ends over it is the last; a frame already over it resets
// none; the clock may wrap between the start and now.
TEST_F(StateStackTest, ABudgetedBuildStartsNoStateOnceTheFrameIsOverItsBudget)
{
    platform::FakeClock clock(0xFFFFFFF8u);
    platform::ScopedWorkClock work(clock);
    std::vector<CProbeState*> costly;
    for (int id : CSlgStateTable::RegistrationOrder()) {
        if (!CSlgStateTable::BuildsPanels(id) || services.fromList.count(id))
            continue;
        CProbeState* probe = Probe(id);
        probe->clock = &clock;
        probe->cost = 5;
        costly.push_back(probe);
    }
    ASSERT_GE(costly.size(), 8u);
    auto table = CreateSlgStateTable(battle->FactoryId(), world);
    table->DeferPanelBuilding(true);
    table->RegisterStates(world);
    const int waiting = table->PendingPanelCount();
    auto resets = [&] {
        int n = 0;
        for (CProbeState* probe : costly)
            n += probe->resets;
        return n;
    };

    // Started 3 ms into the frame: states start at 3 and 8 and end at 13, over the budget;
    // across the clock's wrap.
    const std::uint32_t start = clock.NowMs() - 3;
    table->BuildPendingPanelsWithin(start, 12);
    EXPECT_EQ(resets(), 2);
    EXPECT_EQ(costly[1]->resets, 1);
    EXPECT_EQ(costly[2]->resets, 0);
    EXPECT_EQ(clock.NowMs() - start, 13u);
    // The same frame again: over its budget, nothing more.
    const int left = table->PendingPanelCount();
    EXPECT_EQ(table->BuildPendingPanelsWithin(start, 12), left);
    EXPECT_EQ(resets(), 2);
    // One millisecond left: one more state; none with the budget just spent.
    table->BuildPendingPanelsWithin(clock.NowMs() - 11, 12);
    EXPECT_EQ(resets(), 3);
    table->BuildPendingPanelsWithin(clock.NowMs() - 12, 12);
    EXPECT_EQ(resets(), 3);
    EXPECT_LT(table->PendingPanelCount(), waiting);
    // A whole budget for each frame until none waits; each state once.
    for (int frame = 0; table->PendingPanelCount() > 0; ++frame) {
        ASSERT_LT(frame, waiting);
        table->BuildPendingPanelsWithin(clock.NowMs(), 12);
    }
    for (CProbeState* probe : costly)
        EXPECT_EQ(probe->resets, 1);
}

// A state that builds in steps waits while its steps are taken one at a time (each counts as
// one build of BuildPendingPanels, and the budget is checked between them); handed out half
// built, it is finished first, without beginning again; filed over, it leaves the queue.
TEST_F(StateStackTest, AStateBuiltInStepsTakesOneStepAtATimeAndIsFinishedWhenAskedFor)
{
    platform::FakeClock clock(100);
    platform::ScopedWorkClock work(clock);
    auto loop = orvascoEngine::make_ref<CStepwiseProbe>(clock, 4, 5);  // 2: first in the order
    auto menu = orvascoEngine::make_ref<CStepwiseProbe>(clock, 3, 5);  // 5: builds panels, next
    services.makers[2] = [loop](CSlgWorld&) { return ref_ptr<IGuiContainer>(loop); };
    services.makers[5] = [menu](CSlgWorld&) { return ref_ptr<IGuiContainer>(menu); };
    auto table = CreateSlgStateTable(battle->FactoryId(), world);
    table->DeferPanelBuilding(true);
    table->RegisterStates(world);
    const int waiting = table->PendingPanelCount();
    ASSERT_GT(waiting, 2);

    EXPECT_EQ(table->BuildPendingPanels(1), waiting);
    EXPECT_EQ(loop->begins, 1);
    EXPECT_EQ(loop->done, 1);
    EXPECT_EQ(table->BuildPendingPanels(1), waiting);
    EXPECT_EQ(loop->done, 2);
    // 7 ms of a 12 ms budget: one more step (to 12), then none.
    EXPECT_EQ(table->BuildPendingPanelsWithin(clock.NowMs() - 7, 12), waiting);
    EXPECT_EQ(loop->done, 3);
    // Asked for: its last step, no new beginning, and it no longer waits.
    EXPECT_EQ(table->GetState(2).get(), loop.get());
    EXPECT_EQ(loop->begins, 1);
    EXPECT_EQ(loop->done, 4);
    EXPECT_EQ(loop->resets, 0);
    EXPECT_EQ(table->PendingPanelCount(), waiting - 1);

    // The next in the order begins; filed over after its first step, it leaves the queue.
    for (int i = 0; i < 3 && menu->begins == 0; ++i)
        table->BuildPendingPanels(1);
    EXPECT_EQ(menu->begins, 1);
    EXPECT_EQ(menu->done, 1);
    const int before = table->PendingPanelCount();
    auto replacement = orvascoEngine::make_ref<CStepwiseProbe>(clock, 2, 0);
    table->Insert(5, replacement);
    EXPECT_EQ(table->PendingPanelCount(), before - 1);
    EXPECT_EQ(table->BuildPendingPanels(1000), 0);
    EXPECT_EQ(menu->done, 1);
    EXPECT_EQ(replacement->begins, 0);
    EXPECT_EQ(loop->done, 4);
}

TEST_F(StateStackTest, GetStateAnswersBuiltInsScriptFunctionsAndReusesObjects)
{
    battle->names["LOVE_START_EVENT"] = 120;
    CProbeState* loop = Probe(2);
    CStackHost host(world);
    Register(host);
    CSlgStateTable& table = *host.table;

    auto love = table.GetState(80);
    auto* dispatch = dynamic_cast<CEventDispatchState*>(love.get());
    ASSERT_NE(dispatch, nullptr);
    EXPECT_EQ(dispatch->GetTarget(), 120);
    EXPECT_NE(dynamic_cast<CVictoryCheckState*>(table.GetState(42).get()), nullptr);

    auto f81a = table.GetState(81);
    auto f81b = table.GetState(81);
    EXPECT_NE(dynamic_cast<CScriptPlayer*>(f81a.get()), nullptr);
    EXPECT_NE(f81a.get(), f81b.get());  // a new runner per call
    EXPECT_NE(dynamic_cast<CScriptPlayer*>(table.GetState(-1).get()), nullptr);

    EXPECT_EQ(table.GetState(2).get(), loop);  // registered once, reused
    EXPECT_FALSE(table.GetState(44));          // no state
    EXPECT_FALSE(table.CanCreate(44));
    EXPECT_TRUE(table.CanCreate(81));
}

TEST_F(StateStackTest, CallingAStateTwiceReusesItWithAFreshInit)
{
    CProbeState* top = Probe(1);
    CProbeState* loop = Probe(2);
    CStackHost host(world);
    Register(host);
    host.stack->JumpScene(1);
    host.Frame();
    for (int round = 0; round < 2; ++round) {
        top->callNext = 2;
        host.Frame();
        EXPECT_EQ(host.stack->TopSceneId(), 2);
        loop->returnNext = true;
        host.Frame();
        EXPECT_EQ(host.stack->TopSceneId(), 1);
    }
    EXPECT_EQ(loop->inits, 2);
    EXPECT_EQ(top->messages, (std::vector<int>{2, 2}));
}

TEST_F(StateStackTest, CallsOfIdsWithoutAStateAreAnsweredInTheSameFrame)
{
    CProbeState* top = Probe(1);
    CStackHost host(world);
    Register(host);
    host.stack->JumpScene(1);
    host.Frame();
    for (int id : {44, 47, 52, 53, 64, 70, 12}) {  // 12: not built by anyone yet
        top->messages.clear();
        top->callNext = id;
        host.Frame();
        EXPECT_EQ(top->messages, std::vector<int>{id}) << id;
        EXPECT_EQ(host.stack->TopSceneId(), 1) << id;
        EXPECT_EQ(host.stack->Depth(), 1) << id;
    }
}

TEST_F(StateStackTest, ASelfCallingScriptStopsAtTheDepthLimitAndUnwinds)
{
    CCommandList* f = battle->Function(100);
    CStackHost host(world);
    int deepest = 0;
    f->Append(new CRecordDepthCommand(host.stack, &deepest));
    f->Append(new CCallStateCommand(100));
    f->Append(new CReturnCommand());
    Register(host);
    host.stack->JumpScene(100);
    orvascoEngine::test::CScopedLogCapture log;
    for (int frame = 0; frame < 400 && host.SceneState() != CSlgStateStack::kMapEndState; ++frame)
        host.Frame();
    EXPECT_EQ(deepest, CSlgStateStack::kMaxDepth);
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_TRUE(host.stack->IsEmpty());
    // The refusal names the battle list whose script made the call.
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "map states: call of 100 refused at depth 64 (battle list \"map/self_call.xml\")");
}

TEST_F(StateStackTest, TheLastReturnEndsTheMapInTheSameFrame)
{
    CProbeState* top = Probe(1);
    CStackHost host(world);
    Register(host);
    host.stack->JumpScene(1);
    host.Frame();
    top->returnNext = true;
    host.Frame();
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
}

TEST_F(StateStackTest, UnknownScriptFunctionRunsTheEmptyFunctionAndReturns)
{
    CProbeState* top = Probe(1);
    CStackHost host(world);
    Register(host);
    host.stack->JumpScene(1);
    host.Frame();
    top->callNext = 999;
    host.Frame();
    host.Frame();
    EXPECT_EQ(top->messages, std::vector<int>{999});
    EXPECT_EQ(host.stack->TopSceneId(), 1);
}

} // namespace
} // namespace VDR::test
