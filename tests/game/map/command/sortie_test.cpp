// The sortie's roster: the reserve, places and the counter, required and fixed units, moving,
// swapping and withdrawing, alternative forms, the finish, and argument stacks from data.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/map/command/sortie.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

constexpr int kTop = 2147483647;

struct SortieTest : ::testing::Test {
    SortieTest()
    {
        // Plain characters 1..3, then the form characters from 10 on in table order.
        for (int id = 1; id <= 3; ++id)
            Define(id, "PLAIN_" + std::to_string(id));
        int id = 10;
        for (const auto& m : sortie_form::kMembers)
            Define(id++, std::string(m.key));
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        auto data = std::make_unique<test::CPlainBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.InitVariables();
        test::BuildMap(&world, test::Line(12));
    }
    void Define(int id, const std::string& key)
    {
        auto d = std::make_unique<CCharaDefinition>();
        d->id = id;
        d->battle[CBattleValues::kHp] = 100 + id;
        characters.Insert(id, std::move(d));
        GlobalTables().charaIds.Set(key, id);
    }
    int Chara(const char* key) const { return GlobalTables().charaIds.Find(key); }
    // A unit of the map's own set-up on the player side.
    CMapUnit* MapUnit(int id, int chara, int cell, int side = unit_side::kPlayer)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, side, cell);
        u->status.id = chara;
        return u;
    }
    // Pushes the arguments in the order the map script does: required, fixed, cells, centre,
    // maximum (popped in reverse).
    void Push(const std::vector<int>& required, const std::vector<int>& fixed, const std::vector<int>& cells,
              int centre, int maximum)
    {
        for (const auto* list : {&required, &fixed, &cells}) {
            world.ctx.PushValue(-1);
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                world.ctx.PushValue(*it);
        }
        world.ctx.PushValue(centre);
        world.ctx.PushValue(maximum);
    }
    int UnitOf(int chara) const
    {
        for (const auto& [id, unit] : world.units) {
            if (unit->status.id == chara)
                return id;
        }
        return -1;
    }

    CCharaDatabase characters;
    CProgressStore progress;
    test::CPlainBattleData* battle = nullptr;
    test::CSceneWorld world;
};

TEST_F(SortieTest, CounterFollowsPlacingAndWithdrawing)
{
    MapUnit(5, 1, 0);
    progress.AddId(1);
    progress.AddId(2);
    progress.AddId(3);
    Push({5}, {}, {1, 2, 3}, -1, 3);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_EQ(roster.Counter(), 2);
    EXPECT_EQ(roster.CentreCell(), 0);  // the required unit's cell
    EXPECT_EQ(world.markedCells, (std::set<int>{0, 1, 2, 3}));
    // Two reserve units, ids counting down, the list ascending.
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{kTop - 1, kTop}));
    EXPECT_EQ(world.units.at(kTop)->status.id, 2);
    EXPECT_EQ(world.GetVariable(world_var::kNextDeployId), kTop - 2);
    EXPECT_EQ(roster.Sortied(), (std::set<int>{5}));

    EXPECT_TRUE(roster.Place(kTop, 1));
    EXPECT_TRUE(roster.Place(kTop - 1, 2));
    EXPECT_EQ(roster.Counter(), 0);
    EXPECT_TRUE(world.playerIds.empty());
    EXPECT_EQ(world.GetCell(1)->unitId, kTop);
    EXPECT_EQ(world.units.at(kTop)->placement.actionState, unit_state::kAfter);

    // Withdrawn to the end of the reserve; a required unit cannot be withdrawn.
    EXPECT_TRUE(roster.Withdraw(kTop));
    EXPECT_EQ(roster.Counter(), 1);
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{kTop}));
    EXPECT_EQ(world.GetCell(1)->unitId, -1);
    EXPECT_FALSE(roster.Withdraw(5));
    // An id that names no reserve unit places nothing.
    EXPECT_FALSE(roster.Place(kTop - 1, 3));
    EXPECT_FALSE(roster.Place(777, 3));
    EXPECT_EQ(roster.Counter(), 1);
}

// A fixed unit goes where it stands: one that is dead or stands on no cell is not fixed, and
// only the fixed ones are stood by and take their cells out of the placement cells. The unit
// off the map is then a player unit like any other: its character makes it a candidate.
TEST_F(SortieTest, OnlyLivingFixedUnitsOnACellAreFixed)
{
    MapUnit(5, 1, 0);
    MapUnit(6, 2, -1);
    MapUnit(7, 3, 1, unit_side::kPlayer)->placement.actionState = unit_state::kDead;
    progress.AddId(1);
    progress.AddId(2);
    Push({}, {5, 6, 7, 9}, {0, 1, 2, 3}, 2, 3);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_EQ(roster.Fixed(), (std::set<int>{5}));
    EXPECT_EQ(world.units.at(5)->placement.actionState, unit_state::kAfter);
    EXPECT_EQ(world.units.at(6)->placement.actionState, unit_state::kBefore);
    EXPECT_EQ(world.markedCells, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(roster.Candidates().count(6), 1u);
    EXPECT_EQ(roster.Candidates().count(5), 0u);
}

TEST_F(SortieTest, MovingOntoAPlacedUnitSwapsThem)
{
    progress.AddId(1);
    progress.AddId(2);
    Push({}, {}, {4, 5, 6}, 4, 2);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    ASSERT_TRUE(roster.Place(kTop, 4));
    ASSERT_TRUE(roster.Place(kTop - 1, 5));
    EXPECT_TRUE(roster.Move(kTop, 5));
    EXPECT_EQ(world.units.at(kTop)->placement.cell, 5);
    EXPECT_EQ(world.units.at(kTop - 1)->placement.cell, 4);
    EXPECT_EQ(world.GetCell(4)->unitId, kTop - 1);
    EXPECT_EQ(world.GetCell(5)->unitId, kTop);
    EXPECT_TRUE(roster.Move(kTop, 6));
    EXPECT_EQ(world.GetCell(5)->unitId, -1);
    EXPECT_FALSE(roster.Move(kTop, 6));  // the same cell
    EXPECT_FALSE(roster.Move(kTop, 9));  // no placement cell
}

TEST_F(SortieTest, OnlyTheLowerCharacterOfAPairGetsAReserveUnit)
{
    progress.AddId(Chara("PLAYER_KESTREL"));
    progress.AddId(Chara("PLAYER_LOSSIA"));
    progress.AddId(Chara("PLAYER_KESTREL_EX"));  // another pair: not excluded by the first
    Push({}, {}, {1, 2}, -1, 2);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_GE(UnitOf(Chara("PLAYER_KESTREL")), 0);
    EXPECT_EQ(UnitOf(Chara("PLAYER_LOSSIA")), -1);
    EXPECT_GE(UnitOf(Chara("PLAYER_KESTREL_EX")), 0);
    EXPECT_EQ(roster.FormItems(UnitOf(Chara("PLAYER_KESTREL"))), (std::vector<int>{11}));
    EXPECT_TRUE(roster.FormItems(UnitOf(Chara("PLAYER_KESTREL_EX"))).empty());
}

TEST_F(SortieTest, APartnerOnTheMapExcludesTheCharacter)
{
    MapUnit(5, Chara("PLAYER_LOSSIA"), 0);
    progress.AddId(Chara("PLAYER_KESTREL"));
    progress.AddId(Chara("PLAYER_LOSSIA"));
    Push({}, {}, {1, 2}, -1, 2);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_EQ(UnitOf(Chara("PLAYER_KESTREL")), -1);
    EXPECT_TRUE(roster.Candidates().count(5));
    EXPECT_EQ(roster.FormItems(5), (std::vector<int>{10}));
}

TEST_F(SortieTest, SwitchingAFormAndBackReusesTheFirstUnit)
{
    progress.AddId(Chara("PLAYER_LUMENTA"));
    progress.AddId(Chara("PLAYER_TEVA_LUMENTA"));
    Push({}, {}, {1, 2}, -1, 2);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    const int id = UnitOf(Chara("PLAYER_LUMENTA"));
    ASSERT_TRUE(roster.Place(id, 2));
    CMapUnit* first = world.FindUnit(id);
    first->status.used[CBattleValues::kHp] = 12;
    EXPECT_EQ(roster.FormItems(id), (std::vector<int>{6}));
    EXPECT_FALSE(roster.SwitchForm(id, 7));  // not this character's item
    ASSERT_TRUE(roster.SwitchForm(id, 6));
    CMapUnit* second = world.FindUnit(id);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->status.id, Chara("PLAYER_TEVA_LUMENTA"));
    EXPECT_EQ(second->status.used[CBattleValues::kHp], 12);  // the damage carries over
    EXPECT_EQ(second->placement.cell, 2);
    EXPECT_EQ(roster.ChosenForms()[1], Chara("PLAYER_TEVA_LUMENTA"));
    second->status.used[CBattleValues::kHp] = 7;
    ASSERT_TRUE(roster.SwitchForm(id, 7));
    EXPECT_EQ(world.FindUnit(id), first);
    EXPECT_EQ(first->status.used[CBattleValues::kHp], 12);
    ASSERT_TRUE(roster.SwitchForm(id, 6));
    EXPECT_EQ(world.FindUnit(id), second);
    EXPECT_EQ(second->status.used[CBattleValues::kHp], 7);
    roster.Finish();
    EXPECT_EQ(world.FindUnit(id), second);
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{id}));
}

TEST_F(SortieTest, BothPairsOfAGroupSwitchBackAndForth)
{
    for (const char* key : {"PLAYER_TEMBRA", "PLAYER_QUELLA", "PLAYER_TEMBRA_2", "PLAYER_QUELLA_2"})
        progress.AddId(Chara(key));
    Push({}, {}, {1, 2, 3}, -1, 3);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    const int a = UnitOf(Chara("PLAYER_TEMBRA"));
    const int b = UnitOf(Chara("PLAYER_TEMBRA_2"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(UnitOf(Chara("PLAYER_QUELLA")), -1);
    ASSERT_TRUE(roster.Place(a, 1));
    ASSERT_TRUE(roster.Place(b, 2));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(roster.SwitchForm(a, 9));
        ASSERT_TRUE(roster.SwitchForm(b, 9));
        ASSERT_TRUE(roster.SwitchForm(a, 8));
        ASSERT_TRUE(roster.SwitchForm(b, 8));
    }
    ASSERT_TRUE(roster.SwitchForm(b, 9));
    roster.Finish();
    EXPECT_EQ(world.FindUnit(a)->status.id, Chara("PLAYER_TEMBRA"));
    EXPECT_EQ(world.FindUnit(b)->status.id, Chara("PLAYER_QUELLA_2"));
    EXPECT_EQ(world.units.size(), 2u);
}

TEST_F(SortieTest, FinishNamesSortiedUnitsAndDeletesTheReserve)
{
    MapUnit(5, 1, 0);   // required
    MapUnit(6, 9, 8);   // kept: no candidate
    MapUnit(7, 2, 9);   // fixed: kept too, standing where it is
    MapUnit(8, 3, 10, unit_side::kEnemy);  // an owned character on the enemy side
    for (int c : {1, 2, 3, Chara("PLAYER_NOCTIS")})
        progress.AddId(c);
    world.playerIds = {5, 6, 7};
    Push({5}, {7}, {1, 2, 3}, -1, 5);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_EQ(roster.Fixed(), (std::set<int>{7}));
    EXPECT_EQ(roster.Kept(), (std::vector<int>{6, 7}));
    EXPECT_EQ(roster.Sortied(), (std::set<int>{5}));
    EXPECT_FALSE(roster.Candidates().count(8));
    EXPECT_EQ(world.units.at(7)->placement.actionState, unit_state::kAfter);
    // Only NOCTIS is not on the map.
    ASSERT_EQ(world.playerIds, (std::vector<std::int32_t>{kTop}));
    EXPECT_EQ(roster.Counter(), 4);
    MapUnit(kTop - 5, 3, 11);  // no candidate at all: stays untouched
    world.RemoveFromSideList(world.FindUnit(kTop - 5), 0, false);
    ASSERT_TRUE(roster.Place(kTop, 1));
    // A range mark left on a cell: the finish clears the cell marks.
    world.SizeRangeBuckets(2);
    world.AddReachEntry(0, 6, 8);
    ASSERT_NE(world.GetCell(8), nullptr);
    world.GetCell(8)->marks.cost = 1;
    roster.Finish();
    EXPECT_EQ(world.RangeBucketCount(), 0);
    EXPECT_EQ(world.GetCell(8)->marks.cost, -1);
    // Each unit once: the kept ones, then the sortied ones ascending.
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{6, 7, 5, kTop}));
    EXPECT_EQ(battle->FindUnitName("_CHARA1"), kTop);
    EXPECT_EQ(battle->FindUnitName("_CHARA2"), -1);  // the required unit takes no name
    ASSERT_NE(world.FindUnit(8), nullptr);
    EXPECT_EQ(world.GetVariable(world_var::kActingUnit), -1);
    EXPECT_TRUE(world.markedCells.empty());
}

TEST_F(SortieTest, NewestReserveUnitIsNamedFirst)
{
    progress.AddId(1);
    progress.AddId(2);
    progress.AddId(3);
    Push({}, {}, {1, 2, 3}, -1, -1);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_EQ(roster.Maximum(), 0);  // the size of the player list before the sortie
    ASSERT_TRUE(roster.Place(kTop, 1));
    ASSERT_TRUE(roster.Place(kTop - 2, 2));
    roster.Finish();
    EXPECT_EQ(battle->FindUnitName("_CHARA1"), kTop - 2);
    EXPECT_EQ(battle->FindUnitName("_CHARA2"), kTop);
    EXPECT_EQ(world.FindUnit(kTop - 1), nullptr);
}

TEST_F(SortieTest, ArgumentsFromDataNeitherHangNorCrash)
{
    // Short stacks end every list; cells off the grid are skipped.
    world.ctx.PushValue(99);
    world.ctx.PushValue(-1);
    world.ctx.PushValue(4);
    CSortieRoster roster(world);
    roster.Begin(&progress, world);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_EQ(roster.Maximum(), 4);
    EXPECT_EQ(roster.ReferenceFacing(), 0);
    EXPECT_TRUE(world.markedCells.empty());

    std::mt19937 random(29);
    std::uniform_int_distribution<int> value(-3, 14);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 200; ++round) {
        test::CSceneWorld w;
        w.databases.characters = &characters;
        w.InitVariables();
        test::BuildMap(&w, test::Line(12));
        test::PlaceUnit(&w, 3, unit_side::kPlayer, 2)->status.id = 1;
        test::PlaceUnit(&w, 4, unit_side::kPlayer, -1)->status.id = 2;
        CProgressStore owned;
        for (int c = 0; c < 26; ++c)
            if (random() % 2)
                owned.AddId(c);
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            w.ctx.PushValue(value(random));
        CSortieRoster r(w);
        r.Begin(&owned, w);
        for (int step = 0; step < 20; ++step) {
            const int id = static_cast<int>(random() % 2) ? kTop - static_cast<int>(random() % 4) : value(random);
            switch (random() % 4) {
            case 0: r.Place(id, value(random)); break;
            case 1: r.Withdraw(id); break;
            case 2: r.Move(id, value(random)); break;
            default: r.SwitchForm(id, 3 + static_cast<int>(random() % 9)); break;
            }
        }
        r.Finish();
    }
}

} // namespace
} // namespace VDR
