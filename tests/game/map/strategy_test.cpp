// The computer's strategies: building and saving them, their decisions and the upkeep they
// carry for every unit.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/files/save_archive.h"

namespace VDR::test {
namespace {

// Each of the 4 x 8 table entries is read directly and then applied to a unit from three starting
// morales, so both the values and the clamp to 50..150 are checked.
TEST(StrategyMoraleTest, PersonalityTableStaysWithinBounds)
{
    // The row is the nature and the column is the event. Nature 3 with event 5 gives +4, for
    // example, and nature 0 with event 4 gives -1.
    const int expected[4][8] = {{0, 1, 0, 3, -1, 4, 1, -1}, {0, 0, 0, 0, 1, 4, 1, 0}, {0, 1, 1, 1, 1, 4, 1, 1},
                                {0, 2, -1, 0, 2, 4, 1, 2}};
    for (int nature = 0; nature < 4; ++nature) {
        for (int event = 0; event < 8; ++event) {
            EXPECT_EQ(PersonalityMorale(nature, event), expected[nature][event]);
            // The outer starts sit on the limits: +4 takes 50 to 54 and 100 to 104 but leaves 150
            // alone, while -1 takes 150 to 149 and leaves 50 alone.
            for (int start : {50, 100, 150}) {
                CMapUnit unit;
                unit.status.nature = nature;
                unit.status.morale = start;
                CPlayerAi ai;
                ai.ChangeMoraleByPersonality(&unit, event);
                const int want = std::clamp(start + expected[nature][event], 50, 150);
                EXPECT_EQ(unit.status.morale, want) << nature << " " << event << " " << start;
            }
        }
    }
    // A nature outside the table and an event outside 0..7 change nothing.
    EXPECT_EQ(PersonalityMorale(4, 1), 0);
    // Event 5 is worth 4 for each valid nature, so a 0 here can only come from rejecting the
    // nature.
    EXPECT_EQ(PersonalityMorale(-1, 5), 0);
    EXPECT_EQ(PersonalityMorale(3, 8), 0);
}

TEST(StrategyFactoryTest, TypesParametersAndFallbacks)
{
    struct Row {
        int type;
        std::vector<std::int32_t> params;
        bool made;
    };
    // Where a type needs parameters, a list one entry too short gives null and the exact length
    // gives a strategy: 1 for type 2, 3 for type 5, 4 for type 6, 6 for type 9 and 7 for type 11.
    // Types 12 and -1 lie outside the known range and give null.
    const Row rows[] = {
        {0, {}, true},           {1, {}, true},       {2, {}, false},       {2, {3}, true},
        {3, {}, true},           {4, {}, true},       {5, {1, 2}, false},   {5, {1, 2, 3}, true},
        {6, {1, 2, 3}, false},   {6, {1, 2, 3, 4}, true}, {7, {}, true},     {8, {0, 0, -1}, true},
        {9, {0, 0, -1, 1, 0}, false}, {9, {0, 0, -1, 1, 0, 1}, true}, {10, {}, true},
        {11, {0, 0, -1, 0, 0, 0}, false}, {11, {0, 0, -1, 0, 0, 0, 3}, true}, {12, {}, false}, {-1, {}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CreateAi(r.type, r.params) != nullptr, r.made) << r.type << " " << r.params.size();
    // Unlike CreateAi, this call yields a strategy even for an unknown type or a short list: side
    // 0 falls back to the player's, sides 1 and 2 to the one that does nothing.
    auto player = CreateAiForSide(99, {}, 0);
    auto enemy = CreateAiForSide(5, {1}, 1);
    auto neutral = CreateAiForSide(-3, {}, 2);
    EXPECT_EQ(player->Type(), ai_type::PLAYER);
    EXPECT_FALSE(player->IsComputer());
    EXPECT_EQ(enemy->Type(), ai_type::NO);
    EXPECT_EQ(neutral->Type(), ai_type::NO);
    EXPECT_FALSE(neutral->CanThink());
}

TEST(StrategyFactoryTest, SavedParametersRebuildAnEqualStrategy)
{
    struct Row {
        int type;
        std::vector<std::int32_t> params;
        int savedType;
        std::vector<std::int32_t> saved;
    };
    // The saved type can differ from the one asked for. The plain, waiting and battery strategies
    // all come out as type 5 and differ only in parameters: a wait of 4 fills the first, the
    // battery sets the second to 1. Types 6 and 11 gain a trailing -1, so CreateAi must also
    // accept lists longer than the minimum.
    const Row rows[] = {
        {ai_type::NORMAL, {}, 5, {0, 0, -1}},
        {ai_type::WAIT, {4}, 5, {4, 0, -1}},
        {ai_type::BATTERY, {}, 5, {0, 1, -1}},
        {ai_type::NORMAL_PARAM, {2, 3, 17}, 5, {2, 3, 17}},
        {ai_type::SORVINE, {1, 0, -1}, 8, {1, 0, -1}},
        {ai_type::NORMAL_EVAL, {0, 2, 9, 1, 0, 1}, 9, {0, 2, 9, 1, 0, 1}},
        {ai_type::FIELD_PARAM, {0, 0, -1, 3}, 6, {0, 0, -1, 3, -1}},
        {ai_type::FIELD_EVAL, {0, 0, -1, 0, 1, 0, 2}, 11, {0, 0, -1, 0, 1, 0, 2, -1}},
        {ai_type::WALL, {}, 7, {}},
        {ai_type::WALL_COUNTER, {}, 4, {}},
        {ai_type::NO, {}, 10, {}},
        {ai_type::PLAYER, {}, 0, {}},
    };
    for (const Row& r : rows) {
        auto ai = CreateAi(r.type, r.params);
        ASSERT_NE(ai, nullptr) << r.type;
        CAiParamRecord out;
        ai->ExportParams(&out);
        EXPECT_EQ(out.type, r.savedType) << r.type;
        EXPECT_EQ(out.params, r.saved) << r.type;
        // The stored record is what Serialize writes, and it builds the same strategy again.
        orvascoEngine::CSaveArchive ar;
        ar.SetStoring(true);
        ai->Serialize(&ar);
        // The same archive is switched from storing to loading, so the record below reads back
        // exactly what the strategy wrote.
        ar.SetStoringFlag(false);
        CAiParamRecord loaded;
        loaded.Serialize(&ar);
        EXPECT_EQ(loaded.type, r.savedType);
        // Rebuilding starts from the saved type, not from the row's. A second export must equal
        // the first, or a strategy would drift with each save and load.
        auto again = CreateAi(loaded.type, loaded.params);
        ASSERT_NE(again, nullptr);
        CAiParamRecord out2;
        again->ExportParams(&out2);
        EXPECT_EQ(out2.type, out.type);
        EXPECT_EQ(out2.params, out.params);
    }
}

// The field is 8 x 4 level cells, numbered 8 y + x, so cell 9 lies directly below cell 1 and cell
// 24 is the bottom left corner.
class StrategyThinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.services = &services;
        world.InitVariables();
        InstallBattleStates(services);
        BuildMap(&world, Grid(8, 4));
        // A fixed seed makes the random choices repeat from run to run.
        orvascoEngine::CMtRandom::Shared().Seed(5);
    }
    // The cast is unchecked, so the unit's strategy must derive from CAiStrategyBase.
    CAiStrategyBase* Ai(CMapUnit* unit) { return static_cast<CAiStrategyBase*>(unit->ai.get()); }
    // The decision is left in the strategy's target, weapon and destination, where -1 means none.
    // The unit itself doesn't move, so the tests relocate units by hand.
    void Think(CMapUnit* unit) { Ai(unit)->Think(unit, world); }

    CSlgWorld world;
    CRecordingMapServices services;
};

TEST_F(StrategyThinkTest, AStandardUnitAttacksInPlaceOrMovesToAttackOrMovesToward)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    CMapUnit* foe = AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    Think(me);
    EXPECT_EQ(Ai(me)->target, 1);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->destination, -1);
    // Two cells away: it moves next to the foe and attacks from there.
    world.GetCell(2)->unitId = -1;
    // A unit's position is held twice, in its placement and in the cell's unitId. Both must change
    // together, and the old cell must be cleared.
    foe->placement.cell = 1;
    world.GetCell(1)->unitId = 1;
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->target, 1);
    const int d = Ai(me)->destination;
    ASSERT_GE(d, 0);
    // These are the neighbours of cell 1 on the field: left, right and below.
    EXPECT_TRUE(d == 0 || d == 2 || d == 9) << d;
    // Out of every reach: it heads toward the foe by the cheapest route.
    world.ClearRouteMarks();
    world.GetCell(1)->unitId = -1;
    foe->placement.cell = 24;
    world.GetCell(24)->unitId = 1;
    // From cell 7 to cell 24 is 7 columns and 3 rows, 10 steps, too far to move and strike with a
    // range of 1.
    me->placement.cell = 7;
    world.GetCell(3)->unitId = -1;
    world.GetCell(7)->unitId = 11;
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, -1);
    ASSERT_GE(Ai(me)->destination, 0);
    EXPECT_EQ(world.GetCell(Ai(me)->destination)->overlay->routeCost, 0);  // as far as it can go
}

TEST_F(StrategyThinkTest, AWaitUnitDoesNothingInItsFirstTwoPhases)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::WAIT, {2});
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    // Each Think counts as one phase. The foe stands adjacent throughout, so only the wait of 2
    // holds the unit back.
    for (int phase = 0; phase < 2; ++phase) {
        Think(me);
        EXPECT_EQ(Ai(me)->weapon, -1) << phase;
        EXPECT_EQ(Ai(me)->destination, -1) << phase;
    }
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, 1011);
}

TEST_F(StrategyThinkTest, ABatteryNeverMoves)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::BATTERY);
    // Two cells away is out of the sword's range. A standard unit would step closer here, but the
    // battery neither moves nor picks a weapon.
    CMapUnit* foe = AddFighter(world, 1, 0, 1, 100, 30, ai_type::PLAYER);
    Think(me);
    EXPECT_EQ(Ai(me)->destination, -1);
    EXPECT_EQ(Ai(me)->weapon, -1);
    world.GetCell(1)->unitId = -1;
    foe->placement.cell = 2;
    world.GetCell(2)->unitId = 1;
    Think(me);
    EXPECT_EQ(Ai(me)->destination, -1);
    EXPECT_EQ(Ai(me)->weapon, 1011);
}

TEST_F(StrategyThinkTest, AMoveAttackUnitMovesOnlyWhenItCanAttackAfterwards)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1});
    AddFighter(world, 1, 0, 24, 100, 30, ai_type::PLAYER);
    Think(me);  // far away: it would only move toward
    EXPECT_EQ(Ai(me)->destination, -1);
    CMapUnit* near = AddFighter(world, 2, 0, 1, 100, 30, ai_type::PLAYER);
    Think(me);  // two cells: it moves and attacks
    EXPECT_GE(Ai(me)->destination, 0);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->target, near->id);
    // With no weapon left for after the move, the move is dropped too, although the foe is still
    // within walking reach.
    world.FindWeapon(1011)->definition.p = 0;  // a weapon not usable after a move
    Think(me);
    EXPECT_EQ(Ai(me)->destination, -1);
    EXPECT_EQ(Ai(me)->weapon, -1);
}

TEST_F(StrategyThinkTest, AProvokedUnitGoesForItsProvokerAndThenForgetsIt)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    AddFighter(world, 1, 0, 2, 10, 30, ai_type::PLAYER);   // weak, next to it
    AddFighter(world, 2, 0, 4, 100, 30, ai_type::PLAYER);  // the provoker, also next to it
    // The flag and the provoker's id are set together, and one Think uses up both. The foe with 10
    // HP would otherwise be preferred, so choosing unit 2 shows the provocation at work.
    me->status.effectFlags[CMapUnitStatus::kFlagProvo] = 1;
    me->status.provokerId = 2;
    Think(me);
    EXPECT_EQ(Ai(me)->target, 2);
    EXPECT_EQ(me->status.effectFlags[CMapUnitStatus::kFlagProvo], 0);
    EXPECT_EQ(me->status.provokerId, -1);
    auto* standard = static_cast<CStandardAi*>(Ai(me));
    EXPECT_EQ(standard->fixedTarget, -1);
    Think(me);  // free again: the weakest in reach
    EXPECT_EQ(Ai(me)->target, 1);
}

TEST_F(StrategyThinkTest, ARandomTargetFromAnEmptyListStaysNone)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::SORVINE, {0, 0, 5});
    auto* ai = static_cast<CStandardAi*>(Ai(me));
    // There is no foe on the field yet, so the draw has no candidates and must leave fixedTarget
    // at -1.
    Think(me);
    EXPECT_EQ(ai->fixedTarget, -1);
    EXPECT_EQ(ai->weapon, -1);
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    // The draw is tried again on the next Think. With a single candidate the result doesn't depend
    // on the seed.
    Think(me);
    EXPECT_EQ(ai->fixedTarget, 1);
    EXPECT_EQ(ai->weapon, 1011);
}

TEST_F(StrategyThinkTest, CounterWeaponChoice)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    AddSword(world, me, 2000, 55, 2);
    IAiStrategy* ai = me->ai.get();
    // The second argument is the distance and the fifth the power to match. For 50, the sword of
    // 55 is 5 away and the one of 30 is 20 away; for 31, the gaps are 24 and 1.
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 0, &world, 50, 0), 2000);  // closest power
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), 1011);
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 2, 0, &world, 31, 0), 2000);  // only one reaches
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 3, 0, &world, 31, 0), -3);
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, -1, 0, &world, 31, 0), -3);
    me->placement.commands[unit_command::kAttack] = 0;
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -3);
    me->placement.commands[unit_command::kAttack] = 1;
    // A running counter 1 blocks the exchange even though the attack command is allowed again.
    me->status.counters[1] = 2;
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -3);
    // These strategies aren't attached to the unit; they judge it only through the arguments.
    CWallAi wall;
    CWallCounterAi wallCounter;
    CNoActionAi none;
    EXPECT_EQ(wall.ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -3);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -3);
    me->status.counters[1] = 0;
    // Once the unit can act, the wall gives -2 instead of -3, so callers must tell the two apart.
    // The countering wall picks a weapon in reach and falls back to -2 at distance 5, beyond both
    // swords.
    EXPECT_EQ(wall.ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -2);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), 1011);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 5, 0, &world, 31, 0), -2);
    EXPECT_EQ(none.ChooseExchangeWeapon(me, 1, 0, &world, 31, 0), -3);
}

TEST_F(StrategyThinkTest, UpkeepCountersRecoveryAndCells)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    IAiStrategy* ai = me->ai.get();
    me->status.counters[0] = 2;
    // A counter already at 0 must stay there and not go negative.
    me->status.counters[3] = 0;
    ai->TickStatusCounters(me, &world);
    EXPECT_EQ(me->status.counters[0], 1);
    EXPECT_EQ(me->status.counters[3], 0);

    // A healing cell: 20 % of the maximum; EN regains 5 naturally, then the cell's 10 %.
    world.GetCell(3)->terrain.hpChange = 20;
    world.GetCell(3)->terrain.enChange = 10;
    // The used array holds what has been spent, so 50 used of 100 HP leaves 50, and the cell's 20
    // brings it to 70. For EN, 20 used drops by 5 and then by 10 % of 50, leaving 10.
    me->status.used[CBattleValues::kHp] = 50;
    me->status.used[CBattleValues::kEn] = 20;
    me->status.effectFlags[CMapUnitStatus::kFlagHit] = 1;
    ai->PhaseStartUpkeep(me, &world, false, false);
    EXPECT_EQ(me->status.GetHp(), 70);
    EXPECT_EQ(me->status.used[CBattleValues::kEn], 10);
    EXPECT_EQ(me->status.effectFlags[CMapUnitStatus::kFlagHit], 0);

    // A harmful cell never takes the last HP: the unit keeps 10.
    world.GetCell(3)->terrain.hpChange = -100;
    // The full 100 % loss would take the 70 HP below zero, but it stops at 10.
    ai->PhaseStartUpkeep(me, &world, false, false);
    EXPECT_EQ(me->status.GetHp(), 10);

    // Off the map: no cell upkeep; a reset puts morale back to 100.
    me->placement.cell = -1;
    me->status.morale = 140;
    ai->PhaseStartUpkeep(me, &world, false, true);
    EXPECT_EQ(me->status.GetHp(), 10);
    EXPECT_EQ(me->status.morale, 100);
}

} // namespace
} // namespace VDR::test
