// The movement rule: the move points, the height limit and the move-area walk, the walk checked
// against the oracle's plain recursive walk (oracle::MoveWalk) on random maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>

#include "command_fixture.h"
#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "game/map/rules/move_area.h"

namespace VDR::test {
namespace {

class MoveAreaTest : public CommandTest {};

TEST_F(MoveAreaTest, MovePointsFollowAccHalvingAndTheFloor)
{
    // condition: the status counter running (-1 none); only the move condition halves.
    constexpr int kNone = -1;
    constexpr int kMove = status_counter::kMove;
    struct Row {
        int move, used;
        bool acc;
        int condition, counter, expected;
    };
    const Row rows[] = {
        {5, 0, false, kNone, 0, 5}, {5, 0, true, kNone, 0, 8},  {5, 0, false, kMove, 1, 2},  // odd halves truncate
        {5, 0, true, kMove, 2, 4},  {0, 4, false, kNone, 0, 1}, {0, 5, false, kMove, 3, 1},  // negative gives 1
        {0, 0, false, kNone, 0, 0},
        {5, 0, false, status_counter::kAction, 2, 5},  {5, 0, false, status_counter::kDefence, 2, 5},
        {5, 0, false, status_counter::kHit, 2, 5},     {5, 0, false, status_counter::kAvoid, 2, 5},
    };
    CMapUnit* u = Unit(1, 0, 0);
    for (const Row& r : rows) {
        u->status.battle[CBattleValues::kMove] = r.move;
        u->status.used[CBattleValues::kMove] = r.used;
        u->status.effectFlags[CMapUnitStatus::kFlagAcc] = r.acc;
        std::fill(std::begin(u->status.counters), std::end(u->status.counters), 0);
        if (r.condition != kNone)
            u->status.counters[r.condition] = r.counter;
        EXPECT_EQ(GetMovePoints(world, u), r.expected)
            << r.move << " " << r.used << " " << r.acc << " " << r.condition << " " << r.counter;
    }
}

TEST_F(MoveAreaTest, HeightLimitByFlyFloatAndJump)
{
    struct Row {
        int skill, morale;
        bool jumpFlag;
        std::int64_t expected;
    };
    const Row rows[] = {
        {-1, 100, false, 2},
        {-1, 100, true, 6},
        {skill::FLY, 130, false, kNoHeightLimit},
        {skill::FLY, 100, true, 2},  // present but not active: the plain jump, JUMP not looked at
        {skill::FLOAT, 100, true, kNoHeightLimit},
    };
    for (const Row& r : rows) {
        CSlgWorld w;
        BuildMap(&w, Line(2));
        CMapUnit* u = PlaceUnit(&w, 1, 0, 0);
        u->status.battle[CBattleValues::kJump] = 2;
        u->status.morale = r.morale;
        if (r.skill >= 0)
            u->status.skills.push_back({r.skill, 1});
        u->status.effectFlags[CMapUnitStatus::kFlagJump] = r.jumpFlag;
        EXPECT_EQ(GetHeightLimit(u, w), r.expected) << r.skill << " " << r.jumpFlag;
    }
}

TEST_F(MoveAreaTest, AlliesArePassedOthersBlockAndHeightsLimit)
{
    // Row 0 of the grid: mover on 0, ally on 1, foe on 3 of row 1 (cell 8).
    Unit(1, 0, 0);
    Unit(2, 0, 1);
    Unit(3, 1, 6);
    world.GetCell(10)->terrain.height = 3;  // too high for jump 2
    MarkMoveArea(world, 0, 3);
    auto cost = [&](int c) { return world.GetCell(c)->marks.routeCost; };
    EXPECT_EQ(cost(0), 3);
    EXPECT_EQ(cost(1), 2);  // the ally's cell is passed through and marked
    EXPECT_EQ(cost(2), 1);
    EXPECT_EQ(cost(5), 2);
    EXPECT_EQ(cost(6), -1);  // the foe blocks
    EXPECT_EQ(cost(10), -1);
    EXPECT_EQ(cost(7), 0);
    EXPECT_EQ(cost(11), -1);
    EXPECT_TRUE(world.markedCells.count(1));
    EXPECT_FALSE(world.markedCells.count(6));
    EXPECT_FALSE(world.markedCells.count(10));
}

// The walk from a cell that no step leads back into (its own move cost is more than any
// neighbour has left): the clear must still take the starting cell's route cost back, or the next
// walk from there finds its points already kept and marks nothing.
TEST_F(MoveAreaTest, AClearAfterTheWalkLeavesNoRouteCostBehind)
{
    CSlgWorld w;
    BuildMap(&w, Line(3));
    PlaceUnit(&w, 1, 0, 0);
    w.GetCell(0)->terrain.moveCost = 2;
    MarkMoveArea(w, 0, 1);
    ASSERT_EQ(w.GetCell(1)->marks.routeCost, 0);
    EXPECT_TRUE(w.markedCells.count(0));
    w.ClearRouteMarks();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w.GetCell(c)->marks.routeCost, -1) << c;
    MarkMoveArea(w, 0, 1);
    EXPECT_EQ(w.GetCell(0)->marks.routeCost, 1);
    EXPECT_EQ(w.GetCell(1)->marks.routeCost, 0);
}

TEST_F(MoveAreaTest, TheSearchMatchesTheLiteralWalkOnRandomMaps)
{
    std::mt19937 rng(2026);
    for (int round = 0; round < 60; ++round) {
        CSlgWorld w;
        const int width = 3 + static_cast<int>(rng() % 6), height = 3 + static_cast<int>(rng() % 6);
        auto cells = Grid(width, height);
        // Some one-way links.
        for (auto& c : cells)
            for (int& l : c.links)
                if (rng() % 12 == 0)
                    l = -1;
        BuildMap(&w, cells);
        for (auto& c : w.map->cells) {
            c->Model().terrain.height = static_cast<int>(rng() % 5);
            c->Model().terrain.moveCost = static_cast<int>(rng() % 3);
        }
        const int n = w.map->CellCount();
        const int start = static_cast<int>(rng() % static_cast<unsigned>(n));
        CMapUnit* mover = PlaceUnit(&w, 1, 0, start);
        mover->status.battle[CBattleValues::kJump] = static_cast<int>(rng() % 4);
        for (int id = 2; id < 8; ++id) {
            const int cell = static_cast<int>(rng() % static_cast<unsigned>(n));
            if (w.GetCell(cell)->unitId < 0)
                PlaceUnit(&w, id, static_cast<int>(rng() % 2), cell);
        }
        const int points = 2 + static_cast<int>(rng() % 12);
        MarkMoveArea(w, start, points);

        const std::vector<oracle::Cell> plain = CellsOf(w);
        oracle::MoveWalk lit{plain, GetHeightLimit(mover, w), [&](int cell) {
                                 const CMapUnit* u = w.FindUnit(plain[static_cast<size_t>(cell)].unitId);
                                 return plain[static_cast<size_t>(cell)].unitId >= 0 && !(u && u->side == 0);
                             }};
        // The starting cell gets its route cost, so the game marks it like every cell the walk
        // enters.
        lit.marked.insert(start);
        lit.Mark(start, points);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(w.GetCell(i)->marks.routeCost, lit.left[static_cast<size_t>(i)]) << "round " << round << " cell " << i;
        std::set<int> got(w.markedCells.begin(), w.markedCells.end());
        ASSERT_EQ(got, lit.marked) << "round " << round;
    }
}

} // namespace
} // namespace VDR::test
