// The computer's strategies: building and saving them, their decisions and the upkeep they
// carry for every unit.
#include <gtest/gtest.h>

#include "tests/game/map/battle_fixture.h"
#include "engine/files/save_archive.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/data/status_conditions.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/rules/map_weapon.h"

#include <cmath>
#include <string>

namespace VDR::test {
namespace {

TEST(StrategyMoraleTest, PersonalityTableStaysWithinBounds)
{
    const int expected[4][8] = {{0, 1, 0, 3, -1, 4, 1, -1}, {0, 0, 0, 0, 1, 4, 1, 0}, {0, 1, 1, 1, 1, 4, 1, 1},
                                {0, 2, -1, 0, 2, 4, 1, 2}};
    for (int nature = 0; nature < 4; ++nature) {
        for (int event = 0; event < 8; ++event) {
            EXPECT_EQ(PersonalityMorale(nature, event), expected[nature][event]);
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
    EXPECT_EQ(PersonalityMorale(-1, 5), 0);
    EXPECT_EQ(PersonalityMorale(3, 8), 0);
}

// The scores, worked by hand for a target of HP 700 (HP / 50 = 14) and a weapon whose core
// range is 2..3. Standard: 1000 in the core range + 25 a remaining move + 20 a step of distance
// - HP / 50. EVAL: the move weight (30, -30 with its switch) a remaining move, the distance
// weight (-20, 20 with its switch) a step, 1000 in the core range, and the HP sign (1, -1 with
// its switch) times HP / 50 taken off; its score in place: -(sign x HP / 50) + 1000 in the core
// range - distance x distance weight.
TEST(StrategyScoreTest, TheCoreRangeMovesDistanceAndHpWeighAsSet)
{
    CMapUnit target;
    target.status.battle[0] = 760;
    target.status.used[0] = 60;
    CWeapon weapon;
    weapon.definition.coreRangeMin = 2;
    weapon.definition.coreRangeMax = 3;
    const CStandardAi standard(ai_type::NORMAL, 0, 0, -1);
    const CEvalAi plain(ai_type::NORMAL_EVAL, 0, 0, -1, false, false, false);
    const CEvalAi switched(ai_type::NORMAL_EVAL, 0, 0, -1, true, true, true);
    struct Row {
        const CStandardAi* ai;
        int remainingMove;
        int distance;
        bool armed;
        std::int64_t score;
    };
    const Row rows[] = {
        {&standard, 4, 2, true, 1000 + 100 + 40 - 14},
        {&standard, 4, 4, true, 100 + 80 - 14},
        {&standard, 0, 1, true, 20 - 14},
        {&plain, 4, 2, true, 120 - 40 + 1000 - 14},
        {&plain, 0, 3, true, -60 + 1000 - 14},
        {&plain, 4, 4, true, 120 - 80 - 14},
        {&plain, 2, 1, true, 60 - 20 - 14},
        {&plain, 2, 2, false, 60 - 40 - 14},
        {&switched, 4, 2, true, -120 + 40 + 1000 + 14},
        {&switched, 1, 3, false, -30 + 60 + 14},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.ai->Score(&target, r.remainingMove, r.distance, r.armed ? &weapon : nullptr), r.score)
            << r.remainingMove << " " << r.distance << " " << r.armed;

    struct AltRow {
        const CEvalAi* ai;
        int distance;
        bool armed;
        std::int64_t score;
    };
    const AltRow alts[] = {
        {&plain, 2, true, -14 + 1000 + 40},
        {&plain, 3, true, -14 + 1000 + 60},
        {&plain, 4, true, -14 + 80},
        {&plain, 1, true, -14 + 20},
        {&switched, 2, true, 14 + 1000 - 40},
        {&switched, 3, false, 14 - 60},
    };
    for (const AltRow& r : alts)
        EXPECT_EQ(r.ai->ScoreAlt(&target, r.distance, r.armed ? &weapon : nullptr), r.score) << r.distance << " " << r.armed;
}

TEST(StrategyFactoryTest, TypesParametersAndFallbacks)
{
    // Every type 0..11 is built whatever the number of its parameters (the map script leaves
    // out those not given); only a type outside 0..11 makes none.
    struct Row {
        int type;
        std::vector<std::int32_t> params;
        bool made;
    };
    const Row rows[] = {
        {0, {}, true},           {1, {}, true},       {2, {}, true},        {2, {3}, true},
        {3, {}, true},           {4, {}, true},       {5, {1, 2}, true},    {5, {1, 2, 3}, true},
        {6, {1, 2, 3}, true},    {6, {1, 2, 3, 4}, true}, {7, {}, true},     {8, {0, 0, -1}, true},
        {9, {}, true},           {9, {0, 0, -1, 1, 0}, true}, {9, {0, 0, -1, 1, 0, 1}, true}, {10, {}, true},
        {11, {0, 0, -1, 0, 0, 0}, true}, {11, {0, 0, -1, 0, 0, 0, 3}, true}, {12, {}, false}, {-1, {}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CreateAi(r.type, r.params) != nullptr, r.made) << r.type << " " << r.params.size();
    auto player = CreateAiForSide(99, {}, 0);
    auto enemy = CreateAiForSide(5, {1}, 1);
    auto neutral = CreateAiForSide(-3, {}, 2);
    EXPECT_EQ(player->Type(), ai_type::PLAYER);
    EXPECT_FALSE(player->IsComputer());
    EXPECT_EQ(enemy->Type(), ai_type::NORMAL_PARAM);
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
        // Parameters left out take their defaults: wait 0, mode MOVE, no fixed target, the
        // EVAL switches off, no map-weapon threshold.
        {ai_type::WAIT, {}, 5, {0, 0, -1}},
        {ai_type::NORMAL_PARAM, {2}, 5, {2, 0, -1}},
        {ai_type::NORMAL_PARAM, {2, 2}, 5, {2, 2, -1}},
        {ai_type::SORVINE, {}, 8, {0, 0, -1}},
        {ai_type::NORMAL_EVAL, {}, 9, {0, 0, -1, 0, 0, 0}},
        {ai_type::NORMAL_EVAL, {1, 1, 4, 1}, 9, {1, 1, 4, 1, 0, 0}},
        {ai_type::FIELD_PARAM, {0, 0, -1}, 6, {0, 0, -1, kNoMapWeaponThreshold, -1}},
        {ai_type::FIELD_EVAL, {}, 11, {0, 0, -1, 0, 0, 0, kNoMapWeaponThreshold, -1}},
    };
    // One record for every row: an export replaces what the record held before.
    CAiParamRecord out;
    for (const Row& r : rows) {
        auto ai = CreateAi(r.type, r.params);
        ASSERT_NE(ai, nullptr) << r.type;
        ai->ExportParams(&out);
        EXPECT_EQ(out.type, r.savedType) << r.type;
        EXPECT_EQ(out.params, r.saved) << r.type;
        // The stored record is what Serialize writes, and it builds the same strategy again.
        orvascoEngine::CSaveArchive ar;
        ar.SetStoring(true);
        ai->Serialize(&ar);
        ar.SetStoringFlag(false);
        CAiParamRecord loaded;
        loaded.Serialize(&ar);
        EXPECT_EQ(loaded.type, r.savedType);
        auto again = CreateAi(loaded.type, loaded.params);
        ASSERT_NE(again, nullptr);
        CAiParamRecord out2;
        again->ExportParams(&out2);
        EXPECT_EQ(out2.type, out.type);
        EXPECT_EQ(out2.params, out.params);
    }
}

class StrategyThinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.services = &services;
        world.InitVariables();
        InstallBattleStates(services);
        BuildMap(&world, Grid(8, 4));
        orvascoEngine::CMtRandom::Shared().Seed(5);
    }
    CAiStrategyBase* Ai(CMapUnit* unit) { return static_cast<CAiStrategyBase*>(unit->ai.get()); }
    void Think(CMapUnit* unit) { Ai(unit)->Think(unit, world); }
    // A row of a table starts from a world without units or weapons.
    void ClearUnits()
    {
        world.units.clear();
        world.playerIds.clear();
        world.enemyIds.clear();
        world.weapons.clear();
    }
    // A map weapon of the shape reaching 1 to maxRange (at full power throughout), carried by the
    // unit under the id; the row sets what else it needs on the definition returned.
    CWeaponInfo& GiveMapWeapon(CMapUnit* unit, int id, int shape, int maxRange)
    {
        auto w = CreateWeapon(weapon_kind::MAGIC);
        CWeaponInfo& d = w->definition;
        d.kind = weapon_kind::MAGIC;
        d.f = 1;
        d.fieldShape = shape;
        d.allRangeMin = 1;
        d.allRangeMax = maxRange;
        d.coreRangeMax = maxRange;
        d.height = 3;
        world.AddWeapon(id, std::move(w));
        unit->status.weaponIds.push_back(id);
        return d;
    }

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
    foe->placement.cell = 1;
    world.GetCell(1)->unitId = 1;
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->target, 1);
    const int d = Ai(me)->destination;
    ASSERT_GE(d, 0);
    EXPECT_TRUE(d == 0 || d == 2 || d == 9) << d;
    // Out of every reach: it heads toward the foe by the cheapest route.
    world.ClearRouteMarks();
    world.GetCell(1)->unitId = -1;
    foe->placement.cell = 24;
    world.GetCell(24)->unitId = 1;
    me->placement.cell = 7;
    world.GetCell(3)->unitId = -1;
    world.GetCell(7)->unitId = 11;
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, -1);
    ASSERT_GE(Ai(me)->destination, 0);
    EXPECT_EQ(world.GetCell(Ai(me)->destination)->marks.routeCost, 0);  // as far as it can go
}

// An event may delete a unit in the middle of a phase; its id stays in its side's list until
// the next phase start. The computer's units neither strike nor seek a unit that is gone.
// Of the weapons that reach the foe, one that strikes it at full power (its core range holds the
// distance) goes before a stronger one that would strike at half power, whichever comes first
// in the unit's list; between two at full power the stronger goes.
TEST_F(StrategyThinkTest, AWeaponAtFullPowerGoesBeforeAStrongerOneAtHalf)
{
    struct Row {
        const char* name;
        int foeCell;
        int spearCoreMin;  // the spear (2000, power 60) reaches 1 to 2
        int weapon;
    };
    const Row rows[] = {
        {"next to it: the sword, listed second, at full power", 2, 2, 1011},
        {"next to it, both at full power: the stronger spear", 2, 1, 2000},
        {"two cells off: only the spear reaches", 1, 2, 2000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::BATTERY);
        AddSword(world, me, 2000, 60, 2);
        world.FindWeapon(2000)->definition.coreRangeMin = r.spearCoreMin;
        me->status.weaponIds = {2000, 1011};
        AddFighter(world, 1, 0, r.foeCell, 100, 30, ai_type::PLAYER);
        Think(me);
        EXPECT_EQ(Ai(me)->target, 1);
        EXPECT_EQ(Ai(me)->weapon, r.weapon);
        EXPECT_EQ(Ai(me)->destination, -1);
    }
}

TEST_F(StrategyThinkTest, AUnitAnEventDeletedIsNoLongerAnOpponent)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    AddFighter(world, 2, 0, 4, 10, 30, ai_type::PLAYER);  // the weakest, next to it
    world.DeleteUnit(2);
    ASSERT_EQ(world.playerIds, (std::vector<int>{1, 2}));
    Think(me);
    EXPECT_EQ(Ai(me)->target, 1);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->destination, -1);
    // With every foe gone it has nothing to strike and nowhere to head for.
    world.DeleteUnit(1);
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, -1);
    EXPECT_EQ(Ai(me)->destination, -1);
}

TEST_F(StrategyThinkTest, AWaitUnitDoesNothingInItsFirstTwoPhases)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::WAIT, {2});
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    for (int phase = 0; phase < 2; ++phase) {
        Think(me);
        EXPECT_EQ(Ai(me)->weapon, -1) << phase;
        EXPECT_EQ(Ai(me)->destination, -1) << phase;
    }
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, 1011);
}

// The field strategies wait as the standard one does: a wait of 2 is two phases without a
// decision, one lowering each, whether or not the unit carries a map weapon.
TEST_F(StrategyThinkTest, AFieldUnitWaitsItsPhasesOutOneAPhase)
{
    struct Row {
        const char* name;
        int type;
        std::vector<std::int32_t> params;
    };
    const Row rows[] = {{"field", ai_type::FIELD_PARAM, {2, 0, -1, 1}},
                        {"field, evaluating", ai_type::FIELD_EVAL, {2, 0, -1, 0, 0, 0, 1}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, r.type, r.params);
        AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
        auto* ai = static_cast<CStandardAi*>(Ai(me));
        for (int phase = 0; phase < 2; ++phase) {
            Think(me);
            EXPECT_EQ(ai->weapon, -1) << phase;
            EXPECT_EQ(ai->destination, -1) << phase;
            EXPECT_EQ(ai->wait, 1 - phase) << phase;
        }
        Think(me);
        EXPECT_EQ(ai->weapon, 1011);
        EXPECT_EQ(ai->target, 1);
    }
}

TEST_F(StrategyThinkTest, ABatteryNeverMoves)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::BATTERY);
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

// A MOVE_BATTERY unit with a foe inside its reach (as near as its shortest range, within its
// height reach) may move without striking. Its weapon reaches 2 cells only, 3 high, and is not
// made for a move; charged, it could strike from the cell it finds. The foe stands beside it,
// 3 higher: too near to strike in place, within the height reach (3) though not within the
// shortest range's number (2).
TEST_F(StrategyThinkTest, ABatteryMovesWithoutStrikingOnlyWithAFoeInReach)
{
    for (int foeHeight : {3, 4}) {
        SCOPED_TRACE(testing::Message() << "foe's height " << foeHeight);
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        world.GetCell(2)->terrain.height = foeHeight;
        CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL_PARAM, {0, ai_move::MOVE_BATTERY, -1}, 2);
        CWeaponInfo& sword = world.FindWeapon(1011)->definition;
        sword.allRangeMin = 2;
        sword.coreRangeMin = 2;
        sword.p = 0;
        me->status.effectFlags[CMapUnitStatus::kFlagCharge] = 1;
        AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
        Think(me);
        auto* ai = static_cast<CStandardAi*>(Ai(me));
        EXPECT_EQ(ai->foeInReach, foeHeight == 3);
        EXPECT_EQ(ai->weapon, -1);
        if (foeHeight == 3) {
            EXPECT_EQ(ai->target, 1);
            EXPECT_GE(ai->destination, 0);
        } else {
            EXPECT_EQ(ai->destination, -1);
        }
    }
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
    world.FindWeapon(1011)->definition.p = 0;  // a weapon not usable after a move
    Think(me);
    EXPECT_EQ(Ai(me)->destination, -1);
    EXPECT_EQ(Ai(me)->weapon, -1);
    // CHARGE lets the unit strike with it after a move, but the strategy chooses for a move
    // only the weapons made for one: it still stays.
    me->status.effectFlags[CMapUnitStatus::kFlagCharge] = 1;
    Think(me);
    EXPECT_EQ(Ai(me)->destination, -1);
    EXPECT_EQ(Ai(me)->weapon, -1);
    // A standard unit walks up to the foe all the same, and strikes nobody.
    CMapUnit* walker = AddFighter(world, 12, 1, 5, 100, 30, ai_type::NORMAL);
    world.FindWeapon(1012)->definition.p = 0;
    walker->status.effectFlags[CMapUnitStatus::kFlagCharge] = 1;
    world.ClearRouteMarks();
    Think(walker);
    EXPECT_EQ(Ai(walker)->target, near->id);
    EXPECT_GE(Ai(walker)->destination, 0);
    EXPECT_EQ(Ai(walker)->weapon, -1);
}

// A fixed target is any unit id from 0 up: the unit strikes foe 0 though a weaker foe stands
// beside it too.
TEST_F(StrategyThinkTest, AFixedTargetOfIdZeroIsKept)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL_PARAM, {0, ai_move::MOVE, 0});
    AddFighter(world, 0, 0, 2, 100, 30, ai_type::PLAYER);
    AddFighter(world, 1, 0, 4, 10, 30, ai_type::PLAYER);
    Think(me);
    EXPECT_EQ(Ai(me)->target, 0);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->destination, -1);
}

TEST_F(StrategyThinkTest, AProvokedUnitGoesForItsProvokerAndThenForgetsIt)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    AddFighter(world, 1, 0, 2, 10, 30, ai_type::PLAYER);   // weak, next to it
    AddFighter(world, 2, 0, 4, 100, 30, ai_type::PLAYER);  // the provoker, also next to it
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
    Think(me);
    EXPECT_EQ(ai->fixedTarget, -1);
    EXPECT_EQ(ai->weapon, -1);
    // Provoked by a unit that has since left the map: the provocation is kept for this decision
    // and put back after it, and what the strategy saves is still "no fixed target".
    me->status.effectFlags[CMapUnitStatus::kFlagProvo] = 1;
    me->status.provokerId = 7;
    Think(me);
    EXPECT_EQ(ai->fixedTarget, -1);
    CAiParamRecord saved;
    ai->ExportParams(&saved);
    EXPECT_EQ(saved.params, (std::vector<std::int32_t>{0, 0, -1}));
    me->status.effectFlags[CMapUnitStatus::kFlagProvo] = 0;
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    Think(me);
    EXPECT_EQ(ai->fixedTarget, 1);
    EXPECT_EQ(ai->weapon, 1011);
}

// A field unit fires its line weapon when the best line holds enough foes (its threshold, every
// foe, or its fixed target) and otherwise fights as a standard unit.
TEST_F(StrategyThinkTest, AFieldUnitFiresItsMapWeaponWhenTheLinePaysOff)
{
    struct Row {
        int threshold;
        int fixedTarget;
        bool fires;
        int condition = -1;  // a status counter running
        int enCost = 0;      // of the map weapon; the unit has 50 EN
        int remembered = -1;  // a map weapon the strategy holds on to, when not its own
        int foe2Cell = 11;    // two rows up, in the line above
        int direction = 0;    // the line fired: toward the top link
    };
    const Row rows[] = {
        {2, -1, true},   // two foes in the line above reach the threshold
        {3, -1, false},  // two of three foes: too few, it strikes its neighbour instead
        {3, 2, true},    // the fixed target stands in the line
        {3, 3, false},   // the fixed target stands apart, in a line of fewer foes: it goes for it
        {2, -1, true, status_counter::kMove},  // move halved: it still fires
        {2, -1, false, status_counter::kAction},  // unable to act: it finds its weapon, and does nothing
        {2, -1, true, -1, 50},   // its EN pays the map weapon exactly: it fires
        {2, -1, false, -1, 51},  // one EN short: the weapon cannot be used, it strikes its neighbour
        // A map weapon the world holds no instance under is no weapon it knows: it strikes as a
        // standard unit, and does not look for another.
        {2, -1, false, -1, 0, 7777},
        // Foe 2 out of every line: the line above and the line to the left hold one foe each;
        // the left one holds the fixed target and wins, and fires for it.
        {3, 3, true, -1, 0, -1, 0, 1},
        {3, -1, false, -1, 0, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        SetUp();
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 27, 100, 30, ai_type::FIELD_PARAM, {0, 0, r.fixedTarget, r.threshold});
        GiveMapWeapon(me, 5000, map_weapon_shape::LINE, 3).enCost = r.enCost;
        AddFighter(world, 1, 0, 19, 100, 30, ai_type::PLAYER);  // one row up
        AddFighter(world, 2, 0, r.foe2Cell, 100, 30, ai_type::PLAYER);
        AddFighter(world, 3, 0, 24, 100, 30, ai_type::PLAYER);  // three cells left
        if (r.condition >= 0)
            me->status.counters[r.condition] = 1;
        Ai(me)->mapWeaponDirection = -1;
        auto* field = static_cast<CFieldAi*>(Ai(me));
        if (r.remembered >= 0)
            field->mapWeaponId = r.remembered;
        Think(me);
        EXPECT_EQ(field->mapWeaponId, r.remembered >= 0 ? r.remembered : 5000) << r.threshold << " " << r.fixedTarget;
        if (r.condition == status_counter::kAction) {
            EXPECT_EQ(field->weapon, -1);
            EXPECT_EQ(field->destination, -1);
        } else if (r.fires) {
            EXPECT_EQ(field->weapon, 5000) << r.threshold << " " << r.fixedTarget;
            EXPECT_EQ(field->target, -1);
            EXPECT_EQ(field->destination, -1);
            EXPECT_EQ(field->mapWeaponDirection, r.direction);
        } else {
            EXPECT_EQ(field->weapon, 1011) << r.threshold << " " << r.fixedTarget;
            EXPECT_EQ(field->target, r.fixedTarget >= 0 ? r.fixedTarget : 1);
        }
    }
}

// The field unit's wait comes before its map weapon: with a wait of 1 it lets the phase pass
// even where its line would pay off, and fires in the next; a wait below 1 is no wait at all.
// The line above cell 27 holds foes 1 and 2 (its threshold), foe 3 stands apart.
TEST_F(StrategyThinkTest, AFieldUnitsWaitHoldsItsMapWeaponBack)
{
    for (int startWait : {1, 0, -1}) {
        SCOPED_TRACE(testing::Message() << "wait " << startWait);
        SetUp();
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 27, 100, 30, ai_type::FIELD_PARAM, {startWait, 0, -1, 2});
        GiveMapWeapon(me, 5000, map_weapon_shape::LINE, 3);
        AddFighter(world, 1, 0, 19, 100, 30, ai_type::PLAYER);
        AddFighter(world, 2, 0, 11, 100, 30, ai_type::PLAYER);
        AddFighter(world, 3, 0, 24, 100, 30, ai_type::PLAYER);
        auto* field = static_cast<CFieldAi*>(Ai(me));
        if (startWait > 0) {
            Think(me);
            EXPECT_EQ(field->weapon, -1);
            EXPECT_EQ(field->destination, -1);
            EXPECT_EQ(field->wait, 0);
        }
        Think(me);
        EXPECT_EQ(field->weapon, 5000);
        EXPECT_EQ(field->target, -1);
        EXPECT_EQ(field->destination, -1);
        EXPECT_EQ(field->wait, std::min(startWait, 0));
    }
}

// An evaluating unit with two foes in reach that score the same strikes the first of its
// opponents' list, here the one of the higher id (it was placed first).
TEST_F(StrategyThinkTest, AnEvaluatingUnitTakesTheFirstOfEquallyScoredFoesInPlace)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL_EVAL, {0, ai_move::MOVE, -1, 0, 0, 0});
    AddFighter(world, 2, 0, 4, 100, 30, ai_type::PLAYER);
    AddFighter(world, 1, 0, 2, 100, 30, ai_type::PLAYER);
    ASSERT_EQ(world.playerIds, (std::vector<std::int32_t>{2, 1}));
    Think(me);
    EXPECT_EQ(Ai(me)->target, 2);
    EXPECT_EQ(Ai(me)->weapon, 1011);
    EXPECT_EQ(Ai(me)->destination, -1);
}

// The attack a unit chooses is the one its own flood allows: from the cell it attacks from, the
// flood of its weapons (range 2, height reach 3) must reach the foe. On a line of five cells the
// foe (id 1) stands on cell 0 and the cell between it and the attack cell 2 is a wall, a pit or
// an ally of the foe's; the unit walks 3 and climbs 2, so it never enters cell 1.
TEST_F(StrategyThinkTest, AUnitAttacksOnlyWhereItsFloodReachesTheFoe)
{
    struct Row {
        const char* name;
        int between;     // height of cell 1
        bool foeAlly;    // a second foe (id 2) stands on cell 1
        int start;       // the unit's cell
        int destination;
        int weapon;
        int target;
    };
    const Row rows[] = {
        // Height 3 is within reach: the flood goes over it and reaches cell 0 at 2.
        {"low wall", 3, false, 4, 2, 1011, 1},
        // Height 5 above reach stops the flood: nothing reaches the foe, and no route leads to it.
        {"high wall", 5, false, 4, -1, -1, -1},
        {"high wall, standing at it", 5, false, 2, -1, -1, -1},
        // A cell far below is passed over: the foe is still at 2.
        {"deep pit", -5, false, 4, 2, 1011, 1},
        // Leaving a held cell costs a second step: the foe behind its ally is at 3, out of range,
        // so the ally next to the unit is the one it can hit, though the foe is weaker.
        {"held cell", 0, true, 2, -1, 1011, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClearUnits();
        std::vector<oracle::Cell> cells = Line(5);
        cells[1].height = r.between;
        BuildMap(&world, cells);
        AddFighter(world, 1, 0, 0, 50, 30, ai_type::PLAYER);
        if (r.foeAlly)
            AddFighter(world, 2, 0, 1, 100, 30, ai_type::PLAYER);
        CMapUnit* me = AddFighter(world, 11, 1, r.start, 100, 30, ai_type::NORMAL, {}, 2);
        Think(me);
        EXPECT_EQ(Ai(me)->destination, r.destination);
        EXPECT_EQ(Ai(me)->weapon, r.weapon);
        if (r.target >= 0) {
            EXPECT_EQ(Ai(me)->target, r.target);
        }
    }
}

// A map's links may run one way. The unit's attack floods from where it stands, so a foe its
// flood reaches is in range even when no link leads back from the foe to the unit: on a line of
// three cells whose cell 0 has no link to cell 1, the unit on cell 1 strikes the foe on cell 0
// from where it stands, and a unit on cell 2 walks to cell 1 to strike it.
TEST_F(StrategyThinkTest, AOneWayLinkToTheFoeIsAWayToStrikeIt)
{
    struct Row {
        const char* name;
        int start;
        int destination;
    };
    for (const Row& r : {Row{"next to it", 1, -1}, Row{"two cells away", 2, 1}}) {
        SCOPED_TRACE(r.name);
        ClearUnits();
        std::vector<oracle::Cell> cells = Line(3);
        cells[0].links[3] = -1;
        BuildMap(&world, cells);
        AddFighter(world, 1, 0, 0, 100, 30, ai_type::PLAYER);
        CMapUnit* me = AddFighter(world, 11, 1, r.start, 100, 30, ai_type::NORMAL);
        Think(me);
        EXPECT_EQ(Ai(me)->target, 1);
        EXPECT_EQ(Ai(me)->weapon, 1011);
        EXPECT_EQ(Ai(me)->destination, r.destination);
    }
}

// A field unit carrying two map weapons aims the first; its diamond may reach further than the
// last one, which the range buckets were first sized for. Every cell its aim marks must be
// cleared again with the range marks: on a line of 8 the unit on cell 0 aims a diamond of 6 (the
// foe on cell 7 is out of it, so it declines) and carries a diamond of 1 after it.
TEST_F(StrategyThinkTest, AFieldUnitsAimLeavesNoShapeMarkBehind)
{
    BuildMap(&world, Line(8));
    CMapUnit* me = AddFighter(world, 11, 1, 0, 100, 30, ai_type::FIELD_PARAM, {0, ai_move::MOVE_NO, -1, 1});
    for (int range : {6, 1}) {
        auto w = CreateWeapon(weapon_kind::MAGIC);
        w->definition.kind = weapon_kind::MAGIC;
        w->definition.f = 1;
        w->definition.fieldShape = map_weapon_shape::CENTER;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = range;
        w->definition.coreRangeMin = 1;
        w->definition.coreRangeMax = range;
        w->definition.height = 3;
        const int id = 5000 + range;
        world.AddWeapon(id, std::move(w));
        me->status.weaponIds.push_back(id);
    }
    AddFighter(world, 1, 0, 7, 100, 30, ai_type::PLAYER);
    Think(me);
    EXPECT_EQ(Ai(me)->weapon, -1);
    world.ResetRangeMarks();
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(world.GetCell(c)->marks.shapeDistance, -1) << "cell " << c;
}

// A throw is aimed only at cells within its range, though its marks reach a blast further. On a
// line of 8 the unit on cell 0 (not moving, threshold 2) carries a throw of range 2 and blast 1:
// with the foes on cells 2 and 3 the blast on cell 2, at the range exactly, holds both and it
// fires; with them on cells 3 and 4 only a blast on cell 3 would hold both, one cell beyond the
// range, and the best it may aim at (cell 2) holds one: it declines, and its sword reaches nobody.
TEST_F(StrategyThinkTest, AThrowIsAimedOnlyWithinItsRange)
{
    struct Row {
        int foeA, foeB;
        bool fires;
    };
    for (const Row& r : {Row{2, 3, true}, Row{3, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "foes on " << r.foeA << " and " << r.foeB);
        ClearUnits();
        BuildMap(&world, Line(8));
        CMapUnit* me = AddFighter(world, 11, 1, 0, 100, 30, ai_type::FIELD_PARAM, {0, ai_move::MOVE_NO, -1, 2});
        GiveMapWeapon(me, 5000, map_weapon_shape::THROW, 2).fieldSize = 1;
        AddFighter(world, 1, 0, r.foeA, 100, 30, ai_type::PLAYER);
        AddFighter(world, 2, 0, r.foeB, 100, 30, ai_type::PLAYER);
        Think(me);
        EXPECT_EQ(Ai(me)->weapon, r.fires ? 5000 : -1);
        EXPECT_EQ(Ai(me)->destination, -1);
        if (r.fires) {
            EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{1, 2, 3}));
            EXPECT_EQ(world.GetCell(2)->marks.routeCost, 0);
        }
    }
}

// A field unit's map weapon in each shape on a flat 7 x 7 field, the unit in the middle (3, 3),
// the foes at (3, 1) id 1, (3, 0) id 2, (5, 3) id 3 and (2, 0) id 4:
// - the line (range 3) upward holds ids 1 and 2, to the right id 3, the others nobody: 2;
// - the diamond of radius 2 holds ids 1 and 3: 2;
// - a throw (range 3, blast 1) at (3, 0) holds ids 2, 4 and 1: 3; no other centre in range
//   holds more ((3, 1) holds 1 and 2, (2, 1) holds 1 and 4, the centre (2, 0) is out of range).
// The weapon fires when the count reaches the threshold, every foe, or holds the fixed target.
TEST_F(StrategyThinkTest, AFieldUnitCountsEachShapeAndFiresWhenItPaysOff)
{
    constexpr int kSide = 7;
    auto at = [](int x, int y) { return y * kSide + x; };
    struct Row {
        const char* name;
        int type;
        int shape;
        int threshold;
        int fixedTarget;
        bool fires;
        int direction;
    };
    const Row rows[] = {
        {"line at its count", ai_type::FIELD_PARAM, map_weapon_shape::LINE, 2, -1, true, 0},
        {"line below the threshold", ai_type::FIELD_PARAM, map_weapon_shape::LINE, 3, -1, false, 0},
        {"diamond at its count", ai_type::FIELD_PARAM, map_weapon_shape::CENTER, 2, -1, true, 4},
        {"diamond below the threshold", ai_type::FIELD_EVAL, map_weapon_shape::CENTER, 3, -1, false, 0},
        {"throw at its count", ai_type::FIELD_PARAM, map_weapon_shape::THROW, 3, -1, true, 0},
        {"throw in evaluating hands", ai_type::FIELD_EVAL, map_weapon_shape::THROW, 3, -1, true, 0},
        {"throw below the threshold", ai_type::FIELD_PARAM, map_weapon_shape::THROW, 4, -1, false, 0},
        {"throw holding the fixed target", ai_type::FIELD_PARAM, map_weapon_shape::THROW, 4, 1, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClearUnits();
        world.markedCells.clear();
        BuildMap(&world, Grid(kSide, kSide));
        const std::vector<std::int32_t> params = r.type == ai_type::FIELD_PARAM
                                                     ? std::vector<std::int32_t>{0, 0, r.fixedTarget, r.threshold}
                                                     : std::vector<std::int32_t>{0, 0, r.fixedTarget, 0, 0, 0, r.threshold};
        CMapUnit* me = AddFighter(world, 11, 1, at(3, 3), 100, 30, r.type, params);
        GiveMapWeapon(me, 5000, r.shape, r.shape == map_weapon_shape::CENTER ? 2 : 3).fieldSize = r.shape == map_weapon_shape::THROW ? 1 : 0;
        AddFighter(world, 1, 0, at(3, 1), 100, 30, ai_type::PLAYER);
        AddFighter(world, 2, 0, at(3, 0), 100, 30, ai_type::PLAYER);
        AddFighter(world, 3, 0, at(5, 3), 100, 30, ai_type::PLAYER);
        AddFighter(world, 4, 0, at(2, 0), 100, 30, ai_type::PLAYER);
        Ai(me)->mapWeaponDirection = -1;
        Think(me);
        if (!r.fires) {
            EXPECT_NE(Ai(me)->weapon, 5000);
            // A declined aim leaves no blast behind: its cells carry no steps from a centre.
            for (int c : {at(2, 0), at(3, 0), at(4, 0), at(3, 1)})
                EXPECT_EQ(world.GetCell(c)->marks.routeCost, -1) << c << " destination " << Ai(me)->destination;
            continue;
        }
        EXPECT_EQ(Ai(me)->weapon, 5000);
        EXPECT_EQ(Ai(me)->target, -1);
        EXPECT_EQ(Ai(me)->destination, -1);
        EXPECT_EQ(Ai(me)->mapWeaponDirection, r.direction);
        if (r.shape != map_weapon_shape::THROW) {
            EXPECT_TRUE(world.markedCells.empty());
            continue;
        }
        // The blast around (3, 0) stays marked for the attack, each cell with its steps from it.
        EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{at(2, 0), at(3, 0), at(4, 0), at(3, 1)}));
        EXPECT_EQ(world.GetCell(at(3, 0))->marks.routeCost, 0);
        for (int c : {at(2, 0), at(4, 0), at(3, 1)})
            EXPECT_EQ(world.GetCell(c)->marks.routeCost, 1) << c;
        std::set<std::int32_t> targets;
        world.CollectTargets(map_weapon_shape::THROW, -1, 0, 0, 0, &targets);
        EXPECT_EQ(targets, (std::set<std::int32_t>{1, 2, 4}));
    }
}

TEST_F(StrategyThinkTest, CounterWeaponChoice)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    AddSword(world, me, 2000, 55, 2);
    IAiStrategy* ai = me->ai.get();
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 50, 0), 2000);  // closest power
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), 1011);
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 2, 2, 0, &world, 31, 0), 2000);  // only one reaches
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 3, 3, 0, &world, 31, 0), -3);
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, -1, -1, 0, &world, 31, 0), -3);
    me->placement.commands[unit_command::kAttack] = 0;
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -3);
    me->placement.commands[unit_command::kAttack] = 1;
    // Unable to act (the first counter): no reaction at all. Move halved (the second) does not
    // stop it.
    me->status.counters[status_counter::kMove] = 2;
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), 1011);
    me->status.counters[status_counter::kMove] = 0;
    me->status.counters[status_counter::kAction] = 2;
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -3);
    CWallAi wall;
    CWallCounterAi wallCounter;
    CNoActionAi none;
    EXPECT_EQ(wall.ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -3);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -3);
    me->status.counters[status_counter::kAction] = 0;
    EXPECT_EQ(wall.ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -2);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), 1011);
    EXPECT_EQ(wallCounter.ChooseExchangeWeapon(me, 5, 5, 0, &world, 31, 0), -2);
    EXPECT_EQ(none.ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), -3);
    // The exclusion goes by the weapon's kind: a sword whose power is the shared kind's number
    // is no shared weapon.
    AddSword(world, me, 2003, weapon_kind::FIGHT_COLLAB);
    EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, weapon_kind::FIGHT_COLLAB, 1), 2003);
}

// A weapon for allies (condition, cure, refill) never answers an attack, though it could be
// used where the attacker stands: the attacker's reach, marked as its attack marks it, holds
// the defender's wounded and drained ally beside the attacker. Each sits nearest the
// reference power.
TEST_F(StrategyThinkTest, ACounterNeverAnswersWithAWeaponForAllies)
{
    for (int kind : {weapon_kind::STATUS, weapon_kind::CURE, weapon_kind::REFILL}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
        CMapUnit* ally = AddFighter(world, 12, 1, 10, 100, 30, ai_type::NORMAL);
        ally->status.used[CBattleValues::kHp] = 20;
        ally->status.used[CBattleValues::kEn] = 10;
        CMapUnit* foe = AddFighter(world, 1, 0, 2, 100, 30, ai_type::NORMAL);
        auto w = CreateWeapon(kind);
        w->definition = world.FindWeapon(1011)->definition;
        w->definition.kind = kind;
        w->definition.power = 31;
        CWeapon& forAllies = *w;
        world.AddWeapon(2003, std::move(w));
        me->status.weaponIds.push_back(2003);
        static_cast<CStandardAi*>(Ai(foe))->ComputeReach(foe, world);
        ASSERT_TRUE(WeaponCanUse(forAllies, me, false, &world, 1, 1, 0));
        EXPECT_EQ(me->ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), 1011);
    }
}

// What may answer an attack (or join one as a supporter, which asks with the shared weapons
// excluded): never a map weapon; with the exclusion, no weapon shared with a partner either.
// The unit's sword (power 30) is one off the reference 31; a map weapon and a shared weapon (of
// either kind, fighting or magic) both hit it exactly and are listed after it, the map weapon first.
TEST_F(StrategyThinkTest, ACounterSkipsMapWeaponsAndASupporterItsSharedWeapons)
{
    for (int kind : {weapon_kind::FIGHT_COLLAB, weapon_kind::MAGIC_COLLAB}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        ClearUnits();
        BuildMap(&world, Grid(8, 4));
        CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
        CMapUnit* partner = AddFighter(world, 12, 1, 4, 100, 30, ai_type::NORMAL);
        AddSword(world, me, 2001, 31);
        world.FindWeapon(2001)->definition.f = 1;
        world.FindWeapon(2001)->definition.fieldShape = map_weapon_shape::LINE;
        auto made = CreateWeapon(kind);
        made->definition = world.FindWeapon(1011)->definition;
        made->definition.kind = kind;
        made->definition.power = 31;
        made->definition.partners = {{partner->status.id, 2002}};
        made->definitionId = 2002;
        auto* collab = dynamic_cast<CCollabWeapon*>(made.get());
        ASSERT_NE(collab, nullptr);
        collab->partners = {partner->id};
        collab->ready = true;
        world.AddWeapon(2002, std::move(made));
        me->status.weaponIds.push_back(2002);
        // Its own side's phase, its partner beside it: the shared weapon can be used.
        world.SetVariable(world_var::kPhaseSide, 1);
        IAiStrategy* ai = me->ai.get();
        EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 0), 2002);
        EXPECT_EQ(ai->ChooseExchangeWeapon(me, 1, 1, 0, &world, 31, 1), 1011);
    }
}

TEST_F(StrategyThinkTest, UpkeepCountersRecoveryAndCells)
{
    CMapUnit* me = AddFighter(world, 11, 1, 3, 100, 30, ai_type::NORMAL);
    IAiStrategy* ai = me->ai.get();
    me->status.counters[0] = 2;
    me->status.counters[3] = 0;
    ai->TickStatusCounters(me, &world);
    EXPECT_EQ(me->status.counters[0], 1);
    EXPECT_EQ(me->status.counters[3], 0);

    // A healing cell: 20 % of the maximum; EN regains 5 naturally, then the cell's 10 %.
    world.GetCell(3)->terrain.hpChange = 20;
    world.GetCell(3)->terrain.enChange = 10;
    me->status.used[CBattleValues::kHp] = 50;
    me->status.used[CBattleValues::kEn] = 20;
    me->status.effectFlags[CMapUnitStatus::kFlagHit] = 1;
    ai->PhaseStartUpkeep(me, &world, false, false);
    EXPECT_EQ(me->status.GetHp(), 70);
    EXPECT_EQ(me->status.used[CBattleValues::kEn], 10);
    EXPECT_EQ(me->status.effectFlags[CMapUnitStatus::kFlagHit], 0);

    // A harmful cell never takes the last HP: the unit keeps 10.
    world.GetCell(3)->terrain.hpChange = -100;
    ai->PhaseStartUpkeep(me, &world, false, false);
    EXPECT_EQ(me->status.GetHp(), 10);

    // Off the map: no cell upkeep; a reset puts morale back to 100.
    me->placement.cell = -1;
    me->status.morale = 140;
    ai->PhaseStartUpkeep(me, &world, false, true);
    EXPECT_EQ(me->status.GetHp(), 10);
    EXPECT_EQ(me->status.morale, 100);

    // SPRECOVER gives 10 SP back at a level of 1 or more; held at level 0 it gives nothing.
    me->status.fund[CFundValues::kSp] = 40;
    me->status.skillLevels.push_back({skill::SPRECOVER, 0});
    for (auto [level, spUsed] : {std::pair{0, 30}, std::pair{1, 20}}) {
        me->status.skillLevels.back().value = level;
        me->status.SetSpUsed(30);
        ai->PhaseStartUpkeep(me, &world, false, false);
        EXPECT_EQ(me->status.GetSpUsed(), spUsed) << level;
    }
}

TEST_F(StrategyThinkTest, UpkeepItemsCountEachCarriedPieceAtEveryPhaseStart)
{
    CItemRegistry items;
    items.Load("items.xml");
    items.SetUnitHooks(&ItemUnitHooks());
    CMapUnit* me = AddFighter(world, 1, 0, 3, 100, 30, ai_type::PLAYER);
    Ai(me)->SetRegistries({nullptr, &items});
    me->status.items = {{kItemEarring, 0}, {kItemEarring, 1}, {kItemRibbon, 2}, {kItemKestrel, 3},
                        {kItemKestrel, 4}};
    me->status.used[CBattleValues::kHp] = 60;
    IAiStrategy* ai = me->ai.get();
    // Deployment is no phase start: the morale items wait for the side's first phase.
    ai->PhaseStartUpkeep(me, &world, true, false);
    EXPECT_EQ(me->status.morale, 100);
    EXPECT_EQ(me->status.used[CBattleValues::kHp], 50);  // KESTREL once, as at every upkeep
    // Every phase start: two EARRINGs and a RIBBON, each counted; KESTREL once however many.
    for (int morale : {125, 150, 150}) {
        ai->PhaseStartUpkeep(me, &world, false, false);
        EXPECT_EQ(me->status.morale, morale);
    }
    EXPECT_EQ(me->status.used[CBattleValues::kHp], 20);
}

// A fixed field and seed on which every strategy kind thinks for several phases, each decision
// carried out (moves, a blow of 20, defeated units leave): the decisions must stay exactly
// these however the thinking is made faster.
class StrategyDecisionTraceTest : public ::testing::Test {
protected:
    static constexpr int kSide = 24;

    void SetUp() override
    {
        world.services = &services;
        world.InitVariables();
        InstallBattleStates(services);
        std::vector<oracle::Cell> cells = Grid(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                cells[static_cast<size_t>(y * kSide + x)].height =
                    static_cast<int>(std::lround(1.5 * std::sin(x * 0.4) + 1.5 * std::cos(y * 0.3)));
        BuildMap(&world, cells);
        // Costlier ground in a band through the middle.
        for (int y = 4; y < 20; ++y)
            world.GetCell(y * kSide + 11)->terrain.moveCost = 2;
        for (int i = 0; i < 6; ++i)
            AddFighter(world, i + 1, 0, 2 + (i % 2) * 2 + (3 + i * 3) * kSide, 60 + i * 10, 30, ai_type::PLAYER);
        struct Enemy {
            int type;
            std::vector<std::int32_t> params;
            int rangeMax;
            bool mapWeapon;
        };
        const Enemy enemies[] = {
            {ai_type::NORMAL, {}, 1, false},
            {ai_type::NORMAL_EVAL, {0, 0, -1, 1, 0, 1}, 2, false},
            {ai_type::FIELD_PARAM, {0, 0, -1, 3}, 3, true},
            {ai_type::NORMAL_EVAL, {0, 0, -1, 0, 1, 0}, 1, false},
            {ai_type::NORMAL_PARAM, {1, ai_move::MOVE, 4}, 1, false},
            {ai_type::NORMAL_PARAM, {0, ai_move::MOVE_ATK, -1}, 1, false},
            {ai_type::SORVINE, {0, 0, -1}, 1, false},
            {ai_type::FIELD_EVAL, {0, 0, -1, 0, 1, 1, 1}, 2, true},
            {ai_type::NORMAL, {}, 2, false},
        };
        int i = 0;
        for (const Enemy& e : enemies) {
            const int cell = kSide - 3 - (i % 3) * 2 + (2 + i * 2) * kSide;
            CMapUnit* unit = AddFighter(world, 100 + i, 1, cell, 80, 25, e.type, e.params, e.rangeMax);
            if (e.mapWeapon) {
                auto w = CreateWeapon(weapon_kind::MAGIC);
                w->definition.kind = weapon_kind::MAGIC;
                w->definition.f = 1;
                w->definition.fieldShape = map_weapon_shape::LINE;
                w->definition.allRangeMin = 1;
                w->definition.allRangeMax = 5;
                w->definition.coreRangeMax = 5;
                w->definition.height = 3;
                world.AddWeapon(5000 + i, std::move(w));
                unit->status.weaponIds.push_back(5000 + i);
            }
            ++i;
        }
        world.SetVariable(world_var::kPhaseSide, 1);
        orvascoEngine::CMtRandom::Shared().Seed(20261214);
    }

    void MoveUnit(CMapUnit* unit, int cell)
    {
        if (CGridCell* from = world.GetCell(unit->placement.cell); from && from->unitId == unit->id)
            from->unitId = -1;
        unit->placement.cell = cell;
        world.GetCell(cell)->unitId = unit->id;
    }

    // One computer phase: every living enemy thinks and its decision is carried out. Returns
    // "id:target,weapon,destination,direction" per decision.
    std::string EnemyPhase()
    {
        std::string trace;
        for (int id : world.enemyIds) {
            CMapUnit* unit = world.FindUnit(id);
            if (!unit || !unit->IsAlive())
                continue;
            auto* ai = static_cast<CAiStrategyBase*>(unit->ai.get());
            ai->mapWeaponDirection = -1;
            ai->Think(unit, world);
            trace += std::to_string(id) + ":" + std::to_string(ai->target) + "," + std::to_string(ai->weapon) + "," +
                     std::to_string(ai->destination) + "," + std::to_string(ai->mapWeaponDirection) + " ";
            if (ai->destination >= 0)
                MoveUnit(unit, ai->destination);
            world.ClearRouteMarks();
            CMapUnit* target = world.FindUnit(ai->target);
            const CWeapon* w = world.FindWeapon(ai->weapon);
            if (target && w && !w->definition.f && target->IsAlive()) {
                target->AddHpDamage(20);
                if (target->status.GetHp() <= 0) {
                    target->placement.actionState = unit_state::kDead;
                    world.GetCell(target->placement.cell)->unitId = -1;
                }
            }
        }
        return trace;
    }

    // The player's units step one cell right where that cell is free.
    void PlayerStep()
    {
        for (int id : world.playerIds) {
            CMapUnit* unit = world.FindUnit(id);
            if (!unit || !unit->IsAlive())
                continue;
            const int right = world.GetCell(unit->placement.cell)->terrain.links[3];
            if (const CGridCell* cell = world.GetCell(right); cell && cell->unitId < 0)
                MoveUnit(unit, right);
        }
    }

    CSlgWorld world;
    CRecordingMapServices services;
};

TEST_F(StrategyDecisionTraceTest, DecisionsOnAFixedFieldAndSeedStayTheSame)
{
    const char* const expected[] = {
        "100:-1,-1,66,-1 101:-1,-1,89,-1 102:-1,-1,158,-1 103:-1,-1,164,-1 104:-1,-1,-1,-1 105:-1,-1,-1,-1 106:-1,-1,354,-1 107:-1,-1,400,-1 108:-1,-1,446,-1 ",
        "100:-1,-1,63,-1 101:-1,-1,86,-1 102:-1,-1,132,-1 103:-1,-1,161,-1 104:-1,-1,256,-1 105:-1,-1,-1,-1 106:-1,-1,282,-1 107:-1,-1,397,-1 108:-1,-1,420,-1 ",
        "100:-1,-1,60,-1 101:-1,-1,83,-1 102:-1,-1,130,-1 103:-1,-1,158,-1 104:-1,-1,253,-1 105:-1,-1,-1,-1 106:-1,-1,210,-1 107:-1,-1,395,-1 108:-1,-1,418,-1 ",
        "100:-1,-1,57,-1 101:-1,-1,80,-1 102:2,1102,129,-1 103:-1,-1,132,-1 104:-1,-1,251,-1 105:-1,-1,-1,-1 106:-1,-1,138,-1 107:-1,-1,392,-1 108:6,1108,441,-1 ",
        "100:1,1100,54,-1 101:1,1101,-1,-1 102:2,1102,-1,-1 103:-1,-1,130,-1 104:-1,-1,248,-1 105:-1,-1,-1,-1 106:-1,-1,135,-1 107:-1,5007,-1,2 108:6,1108,-1,-1 ",
        "100:1,1100,78,-1 101:2,1101,152,-1 102:2,1102,-1,-1 103:-1,-1,127,-1 104:4,1104,273,-1 105:-1,-1,-1,-1 106:-1,-1,132,-1 107:-1,5007,-1,2 108:6,1108,-1,-1 ",
        "100:1,-1,104,-1 101:3,1101,199,-1 102:3,1102,152,-1 103:-1,-1,176,-1 104:4,1104,274,-1 105:-1,-1,-1,-1 106:-1,-1,130,-1 107:-1,5007,-1,2 108:6,1108,-1,-1 ",
        "100:1,-1,153,-1 101:3,1101,248,-1 102:3,1102,200,-1 103:-1,-1,202,-1 104:4,1104,275,-1 105:-1,-1,-1,-1 106:-1,-1,177,-1 107:-1,5007,-1,2 108:6,1108,-1,-1 ",
    };
    std::vector<std::string> got;
    for (int phase = 0; phase < 8; ++phase) {
        got.push_back(EnemyPhase());
        PlayerStep();
    }
    const std::vector<std::string> want(std::begin(expected), std::end(expected));
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace VDR::test
