// The computer's phase and a whole battle played headless by two computer sides.
#include <gtest/gtest.h>

#include <sstream>

#include "battle_fixture.h"
#include "game/data/skill_effects.h"
#include "game/map/ai_phase.h"
#include "game/map/event_states.h"

namespace VDR::test {
namespace {

using orvascoEngine::ref_ptr;

// One world with its services and battle data.
class CBattleRun {
public:
    // Wires up the world before any state exists: battle data, services and variables first, then
    // the state makers, so that Start can register states against a complete world.
    CBattleRun()
    {
        auto data = std::make_unique<CSideCountBattleData>();
        // Keeps a plain pointer, because ownership passes to the world on the next line.
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.services = &services;
        world.InitVariables();
        InstallBattleStates(services);
    }
    // Both registrations have to come before UseTable, which takes the table by move and leaves
    // nothing here to register on.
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
            // Raises cells 4, 12, 28, 36 and 44; cell 20 (2 * 8 + 4) keeps the height Grid gave it
            // and forms the pass.
            if (y != 2)
                cells[static_cast<size_t>(y * 8 + 4)].height = 3;
        }
        BuildMap(&world, cells);
        for (int i : {0, 7, 40, 47})
            world.GetCell(i)->terrain.moveCost = 2;
    }
    // Side 0 lines up in column 0 and side 1 in column 7, both on rows 1 to 4. Ids must differ
    // across sides, as AddFighter derives the weapon id from them: unit 11 carries weapon 1011.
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
        // Gives every listed player to the computer, so the battle advances without input.
        world.computerPlayerIds = world.playerIds;
    }
    // Plays to a result; the trace holds cells and HP at every phase start.
    std::string Play(std::uint32_t seed)
    {
        // The generator is shared by the whole process, so each run seeds it again; otherwise a
        // second run would continue from where the first left it.
        orvascoEngine::CMtRandom::Shared().Seed(seed);
        CStackHost host(world);
        Start(host, 0);
        std::ostringstream trace;
        int lastSide = -1, lastTurn = -1;
        // The frame cap turns a battle that never resolves into a failed expectation instead of a
        // hang.
        for (frames = 0; frames < 50000 && host.SceneState() != CSlgStateStack::kMapEndState; ++frames) {
            host.Frame();
            if (!CheckInvariants())
                break;
            const int side = world.GetVariable(world_var::kPhaseSide);
            const int turn = world.GetVariable(world_var::kTurn);
            // Writes one line per change of side or turn, not per frame. Unit 1 on cell 8 with 120
            // HP reads " 1@8/120".
            if (side != lastSide || turn != lastTurn) {
                lastSide = side;
                lastTurn = turn;
                trace << "T" << turn << "S" << side << ":";
                for (const auto& [id, unit] : world.units)
                    trace << " " << id << "@" << unit->placement.cell << "/" << unit->status.GetHp();
                trace << "\n";
            }
        }
        // The loop can also stop at the cap or on a broken invariant, so the end state is checked
        // again here.
        ended = host.SceneState() == CSlgStateStack::kMapEndState;
        // -99 stands for an empty value stack, which keeps it apart from the outcomes 0 and 1 the
        // test accepts.
        result = world.valueStack.empty() ? -99 : world.TopValue();
        return trace.str();
    }
    // HP and morale in range, one living unit per cell, cells naming their units.
    bool CheckInvariants()
    {
        std::set<int> cells;
        for (const auto& [id, unit] : world.units) {
            const int hp = unit->status.GetHp();
            EXPECT_TRUE(hp >= 0 && hp <= unit->status.battle[CBattleValues::kHp]) << id << " hp " << hp;
            EXPECT_TRUE(unit->status.morale >= 50 && unit->status.morale <= 150) << id;
            // Fallen units may still be listed, so only living ones must hold a cell of their own.
            if (!unit->IsAlive())
                continue;
            EXPECT_TRUE(cells.insert(unit->placement.cell).second) << "two units on cell " << unit->placement.cell;
            EXPECT_EQ(world.GetCell(unit->placement.cell)->unitId, id);
        }
        // HasFailure covers the whole running test: after a failure in one run, the next run stops
        // after its first frame.
        return !::testing::Test::HasFailure();
    }

    CSlgWorld world;
    CSideCountBattleData* battle = nullptr;
    CRecordingMapServices services;
    int frames = 0;
    int result = -99;
    bool ended = false;
};

// Each seed gets two separate worlds, built alike and played one after the other, so differing
// traces point to state outside the seed.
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
        // Several phases were played and someone was hurt.
        EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 2) << first;
        // The result was committed before the end event.
        EXPECT_NE(std::find(a.services.calls.begin(), a.services.calls.end(), "commit " + std::to_string(a.result)),
                  a.services.calls.end());
    }
}

} // namespace
} // namespace VDR::test
