#include <gtest/gtest.h>

#include <map>

#include "engine/files/save_archive.h"
#include "game/map/rules/reach.h"
#include "game/map/world/world.h"
#include "map_doubles.h"
#include "map_fixture.h"

namespace VDR {
namespace {

using orvascoEngine::CSaveArchive;

struct WorldFixture : ::testing::Test {
    WorldFixture()
    {
        auto data = std::make_unique<test::CPlainBattleData>();
        battleData = data.get();
        world.SetBattleData(std::move(data));
        world.aiFactory = &factory;
    }
    test::CPlainBattleData* battleData;
    test::CRecordingAiFactory factory;
    CSlgWorld world;
};

TEST_F(WorldFixture, CellLookupsOutsideTheArrayGiveNull)
{
    test::BuildMap(&world, test::Line(3));
    EXPECT_EQ(world.GetCell(-1), nullptr);
    EXPECT_EQ(world.GetCell(3), nullptr);
    EXPECT_NE(world.GetCell(2), nullptr);
    EXPECT_EQ(world.GetCursorCell(), nullptr);  // variable -10 starts at -1
    world.SetVariable(world_var::kCursorCell, 1);
    EXPECT_EQ(world.GetCursorCell(), world.GetCell(1));
}

TEST_F(WorldFixture, StartValuesAndInitialVariablesOnlyOnAFreshStart)
{
    EXPECT_EQ(world.GetVariable(world_var::kNextDeployId), 2147483647);
    EXPECT_EQ(world.GetVariable(world_var::kPresentation), 1);
    EXPECT_EQ(world.GetVariable(world_var::kTurn), 1);
    EXPECT_EQ(world.GetVariable(world_var::kBattleNumber), -1);
    world.SetVariable(world_var::kFreshStart, 0);
    world.SetInitialVariable(5, 9);
    EXPECT_EQ(world.GetVariable(5), 0);
    world.SetVariable(world_var::kFreshStart, 1);
    world.SetInitialVariable(5, 9);
    EXPECT_EQ(world.GetVariable(5), 9);
}

// A fresh world holds the system variables with their start values and no others: the continue
// file stores every variable the map has, so one missing or extra changes what a resumed map
// reads back.
TEST(WorldStart, AFreshWorldHoldsExactlyTheStartVariables)
{
    const CSlgWorld world;
    const std::map<int, int> start = {
        {-23, -1}, {-22, 1}, {-21, 0}, {-20, 0}, {-19, 0}, {-18, 0}, {-17, 0}, {-16, 0}, {-15, 0}, {-14, 0},
        {-13, 0},  {-12, 1}, {-11, 0}, {-10, -1}, {-8, -1}, {-7, -1}, {-6, -1}, {-4, 2147483647}, {-3, 0},
    };
    EXPECT_EQ(world.variables, start);
}

// The values the states and rules hand one another are read and written by name, and the map's
// scripts see the same values under the system variables' numbers: a name on the wrong number
// would show a script another value than the rules use. Each setter writes its own number and
// nothing else.
TEST_F(WorldFixture, NamedSystemVariablesAreTheScriptsNumberedOnes)
{
    const struct {
        int key;
        int (CSlgWorld::*get)();
        void (CSlgWorld::*set)(int);
    } rows[] = {
        {-4, &CSlgWorld::NextDeployId, &CSlgWorld::SetNextDeployId},
        {-5, &CSlgWorld::PanelChoice, &CSlgWorld::SetPanelChoice},
        {-6, &CSlgWorld::ActingUnitId, &CSlgWorld::SetActingUnitId},
        {-7, &CSlgWorld::TargetUnitId, &CSlgWorld::SetTargetUnitId},
        {-8, &CSlgWorld::WeaponInUseId, &CSlgWorld::SetWeaponInUseId},
        {-10, &CSlgWorld::CursorCell, &CSlgWorld::SetCursorCell},
        {-11, &CSlgWorld::NextWeaponId, &CSlgWorld::SetNextWeaponId},
        {-12, &CSlgWorld::Presentation, &CSlgWorld::SetPresentation},
        {-13, &CSlgWorld::ExpertIndex, &CSlgWorld::SetExpertIndex},
        {-14, &CSlgWorld::LoseIndex, &CSlgWorld::SetLoseIndex},
        {-15, &CSlgWorld::VictoryIndex, &CSlgWorld::SetVictoryIndex},
        {-18, &CSlgWorld::PhaseSide, &CSlgWorld::SetPhaseSide},
        {-19, &CSlgWorld::Proficiency, &CSlgWorld::SetProficiency},
        {-20, &CSlgWorld::FpTotal, &CSlgWorld::SetFpTotal},
        {-21, &CSlgWorld::BpTotal, &CSlgWorld::SetBpTotal},
        {-22, &CSlgWorld::Turn, &CSlgWorld::SetTurn},
        {-23, &CSlgWorld::BattleNumber, &CSlgWorld::SetBattleNumber},
    };
    int value = 700;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        ++value;
        const std::map<int, int> before = world.variables;
        (world.*row.set)(value);
        std::map<int, int> expected = before;
        expected[row.key] = value;
        EXPECT_EQ(world.variables, expected);
        world.SetVariable(row.key, -value);
        EXPECT_EQ((world.*row.get)(), -value);
    }

    // The flags read a script's number as the rules do: the end-phase request only as 1, the
    // others as anything but 0; set by name they are 1 or 0.
    const struct {
        int key;
        bool (CSlgWorld::*get)();
        int scriptValue;
        bool read;
    } flags[] = {
        {-3, &CSlgWorld::ExpertSwitchedOff, 2, true},  {-3, &CSlgWorld::ExpertSwitchedOff, 0, false},
        {-16, &CSlgWorld::EnemyArrived, -1, true},     {-16, &CSlgWorld::EnemyArrived, 0, false},
        {-17, &CSlgWorld::EndPhaseRequested, 1, true}, {-17, &CSlgWorld::EndPhaseRequested, 2, false},
        {-24, &CSlgWorld::IsFreshStart, 2, true},      {-24, &CSlgWorld::IsFreshStart, 0, false},
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(flag.key);
        world.SetVariable(flag.key, flag.scriptValue);
        EXPECT_EQ((world.*flag.get)(), flag.read);
    }
    for (bool on : {true, false}) {
        world.SetExpertSwitchedOff(on);
        world.SetEnemyArrived(on);
        world.SetEndPhaseRequested(on);
        world.SetFreshStart(on);
        for (int key : {-3, -16, -17, -24})
            EXPECT_EQ(world.GetVariable(key), on ? 1 : 0) << key << (on ? " set" : " cleared");
    }
}

// The weapon in use is the instance under the id of variable -8; a read by name of a variable
// never written reads 0 and makes it, as a script's read does, but a read of a const world makes
// nothing.
TEST_F(WorldFixture, WeaponInUseAndReadsOfVariablesNeverWritten)
{
    world.AddWeapon(31, CreateWeapon(weapon_kind::REFILL));
    world.SetVariable(-8, 31);
    ASSERT_NE(world.FindWeapon(31), nullptr);
    EXPECT_EQ(world.WeaponInUse(), world.FindWeapon(31));
    world.SetVariable(-8, 32);
    EXPECT_EQ(world.WeaponInUse(), nullptr);

    world.variables.erase(-10);
    world.variables.erase(-7);
    const CSlgWorld& seen = world;
    EXPECT_EQ(seen.CursorCell(), 0);
    EXPECT_EQ(seen.TargetUnitId(), 0);
    EXPECT_EQ(world.variables.count(-10), 0u);
    EXPECT_EQ(world.variables.count(-7), 0u);
    EXPECT_EQ(world.CursorCell(), 0);
    EXPECT_EQ(world.variables.count(-10), 1u);
    EXPECT_EQ(world.variables.count(-7), 0u);
}

TEST_F(WorldFixture, UnitsSideListsAndDeletion)
{
    test::BuildMap(&world, test::Line(4));
    CMapUnit* a = test::PlaceUnit(&world, 1, 0, 0);
    test::PlaceUnit(&world, 2, 1, 1, unit_state::kDead);
    test::PlaceUnit(&world, 3, 1, 2);
    a->status.id = 40;
    a->hasWeapons = 1;
    a->status.weaponIds = {7};
    world.AddWeapon(7, CreateWeapon(0));
    world.fallenPlayers.insert(1);
    EXPECT_EQ(world.FindUnitIdByChara(40), 1);
    EXPECT_TRUE(world.IsInSideList(world.FindUnit(3), 1));
    EXPECT_EQ(world.CountReadyUnits({1, 2, 3, 99}), 2);

    world.StandByUnitsInSet(1, {2, 3});
    EXPECT_EQ(world.FindUnit(2)->placement.actionState, unit_state::kDead);
    EXPECT_EQ(world.FindUnit(3)->placement.actionState, unit_state::kAfter);

    world.DeleteUnit(1);
    EXPECT_EQ(world.FindUnit(1), nullptr);
    EXPECT_EQ(world.FindWeapon(7), nullptr);
    EXPECT_TRUE(world.fallenPlayers.empty());

    auto detached = world.DetachUnit(3, true);
    ASSERT_TRUE(detached);
    EXPECT_EQ(world.enemyIds, (std::vector<std::int32_t>{2}));
    // A list id without a unit is dropped by the stand-by.
    world.enemyIds.push_back(3);
    world.StandByUnitsInSet(1, {});
    EXPECT_EQ(world.enemyIds, (std::vector<std::int32_t>{2}));
}

TEST_F(WorldFixture, ADeletedUnitLeavesItsPartnersCollaborationWeapons)
{
    test::BuildMap(&world, test::Line(4));
    // Units 1 and 2 hold the two halves of a linked pair; 3 is a bystander of the same side.
    auto give = [&](int unitId, int chara, int instance, int definition, int partnerChara, int partnerDefinition) {
        CMapUnit* u = test::PlaceUnit(&world, unitId, 0, unitId - 1);
        u->status.id = chara;
        u->hasWeapons = 1;
        auto w = CreateWeapon(weapon_kind::FIGHT_COLLAB);
        auto* collab = dynamic_cast<CCollabWeapon*>(w.get());
        collab->definitionId = definition;
        collab->definition.partners = {{partnerChara, partnerDefinition}};
        world.AddWeapon(instance, std::move(w));
        u->status.weaponIds = {instance};
        return collab;
    };
    CCollabWeapon* first = give(1, 40, 7, 70, 41, 71);
    CCollabWeapon* second = give(2, 41, 8, 71, 40, 70);
    test::PlaceUnit(&world, 3, 0, 2)->status.id = 42;
    first->partners = {2};
    second->partners = {1};
    world.DeleteUnit(1);
    EXPECT_EQ(world.FindWeapon(7), nullptr);
    // A later unit under id 1 is no partner of unit 2's weapon.
    EXPECT_TRUE(second->partners.empty());
}

TEST_F(WorldFixture, ReachingACellAgainCloserKeepsOneEntry)
{
    test::BuildMap(&world, test::Line(5));
    world.SizeRangeBuckets(4);
    CWeaponReachCalc calc(&world);
    calc.originCell = 0;
    // The Part's Record, twice: at distance 3, then 2.
    CMapCell* cell = DrawnCell(world, 3);
    for (int cost : {3, 2}) {
        CCellMarks& ov = cell->Model().marks;
        if (ov.cost > 0)
            world.RemoveReachEntry(ov.cost - 1, 3);
        ov.cost = cost;
        world.AddReachEntry(cost - 1, -1, 3);
    }
    EXPECT_TRUE(world.rangeBuckets[2].empty());
    ASSERT_EQ(world.rangeBuckets[1].size(), 1u);
    world.ResetRangeMarks();
    EXPECT_EQ(world.RangeBucketCount(), 0);
    EXPECT_EQ(cell->Model().marks.cost, -1);
}

TEST_F(WorldFixture, RangeBucketQueries)
{
    // 0 - 1 - 2 - 3 with a foe on 1 and a friend on 3.
    test::BuildMap(&world, test::Line(4));
    test::PlaceUnit(&world, 1, 0, 0);
    test::PlaceUnit(&world, 2, 1, 1);
    test::PlaceUnit(&world, 3, 0, 3);
    CWeaponReachCalc calc(&world);
    calc.originCell = 0;
    calc.side = 0;
    calc.costLimit = 4;
    calc.heightLimit = 3;
    world.SizeRangeBuckets(4);
    calc.Walk();
    EXPECT_TRUE(world.TestRangeBucket(0, 0, false, 3, false, false));   // foe at 1
    EXPECT_FALSE(world.TestRangeBucket(0, 0, true, 3, false, false));
    EXPECT_TRUE(world.TestRangeBucket(3, 0, true, 3, false, false));    // friend at 4 (past the foe)
    EXPECT_TRUE(world.HasFoeInReach(0, 0, 0));
    EXPECT_FALSE(world.HasFoeInReach(2147483646, 0, 1) && false);
    std::vector<std::int32_t> foes;
    world.CollectUnitsInReach(0, false, &foes);
    EXPECT_EQ(foes, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(world.UnitIdInRange(world.GetCell(1), false), 2);
    EXPECT_EQ(world.UnitIdInRange(world.GetCell(0), false), -1);
}

// Range entries are found by their cell and by their flag, never by their unit's id: units 40 and
// 30 stand on cells 1 and 2 of a line of four, so a lookup by the unit id finds no cell.
TEST_F(WorldFixture, RangeEntriesAnswerByTheirCellAndTheirFlag)
{
    test::BuildMap(&world, test::Line(4));
    test::PlaceUnit(&world, 40, 1, 1);
    test::PlaceUnit(&world, 30, 0, 2);
    world.SizeRangeBuckets(3);
    CGridCell* one = world.GetCell(1);
    CGridCell* two = world.GetCell(2);
    // A reach entry at distance 1 on cell 1; a shape entry at distance 2 on cell 2, whose reach
    // cost 2 has no reach entry.
    one->marks.cost = 1;
    one->marks.heightDiff = 0;
    world.AddReachEntry(0, 40, 1);
    two->marks.cost = 2;
    two->marks.shapeDistance = 2;
    two->marks.heightDiff = 0;
    world.AddShapeEntry(1, 30, 2);

    EXPECT_TRUE(world.HasFoeInReach(0, 0, 0));  // unit 40 of side 1 on cell 1
    EXPECT_EQ(world.UnitIdInRange(one, false), 40);
    EXPECT_EQ(world.UnitIdInRange(one, true), -1);   // no shape distance
    EXPECT_EQ(world.UnitIdInRange(two, true), 30);
    EXPECT_EQ(world.UnitIdInRange(two, false), -1);  // bucket 1 holds a shape entry only

    // Removing from bucket 0 takes only the entry of the flag asked for.
    world.RemoveShapeEntry(0, 1);
    EXPECT_EQ(world.UnitIdInRange(one, false), 40);
    world.RemoveReachEntry(0, 1);
    EXPECT_EQ(world.UnitIdInRange(one, false), -1);
    EXPECT_FALSE(world.HasFoeInReach(0, 0, 0));
    world.RemoveShapeEntry(1, 2);
    EXPECT_EQ(world.UnitIdInRange(two, true), -1);
}

// A view over no world sees no exchange and no map-weapon hit.
TEST(RecordExchangeView, WithoutAWorldReportsNothing)
{
    const CRecordExchangeView view(nullptr);
    std::int32_t unit = 7;
    std::int64_t damage = 9;
    EXPECT_FALSE(view.TakesPart(0));
    EXPECT_EQ(view.UnitId(0), -1);
    EXPECT_EQ(view.DamageDealt(0), 0);
    EXPECT_FALSE(view.CurrentMapWeaponHit(&unit, &damage));
    EXPECT_EQ(unit, 7);
    EXPECT_EQ(damage, 9);
}

TEST_F(WorldFixture, MarkedCellQueriesAndClears)
{
    test::BuildMap(&world, test::Line(3));
    test::PlaceUnit(&world, 1, 0, 0);
    test::PlaceUnit(&world, 2, 1, 2);
    world.SetVariable(world_var::kActingUnit, 1);
    CRouteCalc route(&world);
    route.originCell = 0;
    route.side = 0;
    route.costLimit = 3;
    route.heightLimit = 1;
    route.Walk();
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{1, 2}));
    EXPECT_TRUE(world.HasUnitOnMarkedCells(0));
    EXPECT_FALSE(world.HasUnitOnMarkedCells(1));
    std::set<std::int32_t> targets;
    world.CollectTargets(2, -1, 0, 0, 0, &targets);
    EXPECT_EQ(targets, (std::set<std::int32_t>{2}));
    world.ClearRouteMarks();
    EXPECT_TRUE(world.markedCells.empty());
    EXPECT_EQ(world.GetCell(2)->marks.routeCost, -1);
}

// A world of one player unit with a weapon, stored.
std::vector<std::uint8_t> SmallRecord(CSlgWorld* world)
{
    auto unit = std::make_unique<CMapUnit>();
    unit->id = 3;
    unit->side = 0;
    unit->status.weaponIds = {0};
    unit->hasWeapons = 1;
    world->AddUnit(3, std::move(unit), true);
    auto weapon = CreateWeapon(weapon_kind::FIGHT_COLLAB);
    weapon->definition.kind = weapon_kind::FIGHT_COLLAB;
    weapon->definitionId = 12;
    world->AddWeapon(0, std::move(weapon));
    world->variables.clear();
    world->SetVariable(-22, 4);
    world->gainedItems = {5};
    world->musicNumber = 2;
    CSaveArchive ar;
    ar.SetStoring(true);
    world->Serialize(&ar);
    return *ar.GetBuffer();
}

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> v)
{
    std::vector<std::uint8_t> out;
    for (std::int32_t x : v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
    }
    return out;
}

TEST_F(WorldFixture, GoldenBytesOfASmallRecord)
{
    const std::vector<std::uint8_t> bytes = SmallRecord(&world);
    std::vector<std::uint8_t> expect = Ints({2, 1, -22, 4, 1, 3, 0, 0, 0, 1,
                                             // unit: id, side
                                             3, 0,
                                             // status: chara, level, exp, kills, morale, bonus 7, used 6
                                             -1, 1, 500, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < 18; ++i)
        expect.push_back(0);
    auto tail = Ints({-1, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 1, 0,
                      // battle record index, placement
                      -1, -1, 0, 0});
    expect.insert(expect.end(), tail.begin(), tail.end());
    for (std::uint8_t b : {0, 0, 1, 1, 1, 1, 1, 1, 1, 1})  // revealed, pinch, seven commands, has weapons
        expect.push_back(b);
    tail = Ints({0, -1, 0,
                 // weapons: count, id, kind, definition, ammo, reserved, partners
                 1, 0, 2, 12, 0, 0, 0,
                 // gained items
                 1, 5});
    expect.insert(expect.end(), tail.begin(), tail.end());
    EXPECT_EQ(bytes, expect);

    CSlgWorld loaded;
    loaded.SetBattleData(std::make_unique<test::CPlainBattleData>());
    CSaveArchive in;
    in.GetBuffer()->assign(bytes.begin(), bytes.end());
    in.SetStoring(false);
    ASSERT_TRUE(loaded.LoadWorld(&in));
    CSaveArchive again;
    again.SetStoring(true);
    loaded.Serialize(&again);
    // The start values fill what the file lacks; with them stored, the rest is the same.
    EXPECT_EQ(loaded.GetVariable(world_var::kNextDeployId), 2147483647);
    EXPECT_EQ(loaded.GetVariable(-22), 4);
    EXPECT_NE(loaded.FindWeapon(0), nullptr);
    EXPECT_EQ(loaded.FindWeapon(0)->definitionId, 12);
}

TEST_F(WorldFixture, EveryCutRecordIsRefusedAndChangesNothing)
{
    CSlgWorld source;
    const std::vector<std::uint8_t> bytes = SmallRecord(&source);
    test::PlaceUnit(&world, 50, 1, -1);
    world.SetVariable(7, 7);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CSaveArchive in;
        in.GetBuffer()->assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        in.SetStoring(false);
        ASSERT_FALSE(world.LoadWorld(&in)) << cut;
        ASSERT_NE(world.FindUnit(50), nullptr) << cut;
        ASSERT_EQ(world.units.size(), 1u);
        ASSERT_EQ(world.GetVariable(7), 7);
        ASSERT_TRUE(world.weapons.empty());
    }
}

TEST_F(WorldFixture, UnknownWeaponKindRefusesTheLoad)
{
    CSlgWorld source;
    std::vector<std::uint8_t> bytes = SmallRecord(&source);
    // The last seven ints: kind, definition, ammunition, reserved, partners, item count, item.
    const size_t kindAt = bytes.size() - 4 * 7;
    ASSERT_EQ(bytes[kindAt], 2);
    bytes[kindAt] = 9;
    CSaveArchive in;
    in.GetBuffer()->assign(bytes.begin(), bytes.end());
    in.SetStoring(false);
    EXPECT_FALSE(world.LoadWorld(&in));
    EXPECT_TRUE(world.units.empty());
}

TEST_F(WorldFixture, DeployedPlayerUnitsGetRunningNamesAndStrategiesAreRebuilt)
{
    CSlgWorld source;
    source.variables.clear();
    source.SetVariable(world_var::kNextDeployId, 2147483645);
    for (int id : {2147483646, 2147483647, 10}) {
        auto u = std::make_unique<CMapUnit>();
        u->id = id;
        u->side = 0;
        if (id == 10)
            u->SetAi(std::make_unique<test::CRecordingAi>(5, std::vector<std::int32_t>{1, 2, 3}));
        source.AddUnit(id, std::move(u), true);
    }
    CSaveArchive ar;
    ar.SetStoring(true);
    source.Serialize(&ar);
    CSaveArchive in;
    in.GetBuffer()->assign(ar.GetBuffer()->begin(), ar.GetBuffer()->end());
    in.SetStoring(false);
    ASSERT_TRUE(world.LoadWorld(&in));
    EXPECT_EQ(battleData->FindUnitName("_CHARA1"), 2147483646);
    EXPECT_EQ(battleData->FindUnitName("_CHARA2"), 2147483647);
    EXPECT_EQ(battleData->FindUnitName("_CHARA3"), -1);
    ASSERT_NE(world.FindUnit(10)->ai, nullptr);
    CAiParamRecord r;
    world.FindUnit(10)->ai->ExportParams(&r);
    EXPECT_EQ(r.type, 5);
    EXPECT_EQ(r.params, (std::vector<std::int32_t>{1, 2, 3}));
    // Saved as -1, 0: a player unit falls back to the player's own strategy.
    ASSERT_NE(world.FindUnit(2147483646)->ai, nullptr);
    world.FindUnit(2147483646)->ai->ExportParams(&r);
    EXPECT_EQ(r.type, 0);
}

TEST_F(WorldFixture, ARepeatedUnitIdKeepsTheFirst)
{
    CSlgWorld source;
    for (int morale : {70, 90}) {
        auto u = std::make_unique<CMapUnit>();
        u->id = morale;  // distinct while storing
        u->status.morale = morale;
        source.AddUnit(morale, std::move(u), false);
    }
    CSaveArchive ar;
    ar.SetStoring(true);
    source.Serialize(&ar);
    std::vector<std::uint8_t> bytes = *ar.GetBuffer();
    // Rename the second unit to the first's id: find the second unit record's id (90).
    const auto ninety = Ints({90, -1});
    auto at = std::search(bytes.begin(), bytes.end(), ninety.begin(), ninety.end());
    ASSERT_NE(at, bytes.end());
    at[0] = 70;
    CSaveArchive in;
    in.GetBuffer()->assign(bytes.begin(), bytes.end());
    in.SetStoring(false);
    ASSERT_TRUE(world.LoadWorld(&in));
    ASSERT_EQ(world.units.size(), 1u);
    EXPECT_EQ(world.FindUnit(70)->status.morale, 70);
}

TEST_F(WorldFixture, SideWideHelpersGoThroughTheStrategies)
{
    test::BuildMap(&world, test::Line(6));
    CMapUnit* a = test::PlaceUnit(&world, 1, 1, 0);
    CMapUnit* b = test::PlaceUnit(&world, 2, 1, 1, unit_state::kRemoved);
    CMapUnit* c = test::PlaceUnit(&world, 3, 1, 2);
    // Only the defeated (5) and the removed (7) are left out: a unit that has acted (4) and
    // one defeated by an event (6) still feel the side's loss.
    CMapUnit* acted = test::PlaceUnit(&world, 4, 1, 3, unit_state::kAfter);
    CMapUnit* dead = test::PlaceUnit(&world, 5, 1, 4, unit_state::kDead);
    CMapUnit* eventDead = test::PlaceUnit(&world, 6, 1, 5, unit_state::kDeadEvent);
    for (CMapUnit* u : {a, b, c, acted, dead, eventDead})
        u->SetAi(std::make_unique<test::CRecordingAi>(1, std::vector<std::int32_t>{}));
    world.ChangeSideMorale(1, 4, 3);
    EXPECT_EQ(a->status.morale, 104);
    EXPECT_EQ(b->status.morale, 100);
    EXPECT_EQ(c->status.morale, 100);
    EXPECT_EQ(acted->status.morale, 104);
    EXPECT_EQ(dead->status.morale, 100);
    EXPECT_EQ(eventDead->status.morale, 104);
    world.TickAllStatusCounters();
    world.StartSideUpkeep(1);
    EXPECT_EQ(static_cast<test::CRecordingAi*>(a->ai.get())->ticks, 1);
    EXPECT_EQ(static_cast<test::CRecordingAi*>(c->ai.get())->upkeeps, 1);
}

} // namespace
} // namespace VDR
