// Map state 23, the aim of a map weapon, on a line of eight cells with the user in the middle
// (cell 3): cells 4..7 lie on direction 3 at distances 1..4, cells 2..0 on direction 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/map/states/battle_states.h"
#include "game/map/rules/map_weapon.h"
#include "game/map/states/map_weapon_area_state.h"
#include "game/map/view/range_overlay_cell.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

class MapWeaponAreaTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        world.services = &services;
        world.effectLayer = &layer;
        host = std::make_unique<test::CStackHost>(world);
        a = Unit(1, unit_side::kPlayer, 3);
        w = Weapon(10, a, weapon_kind::FIGHT, 100);
        w->definition.f = true;
        w->definition.coreRangeMax = 3;
        w->definition.allRangeMax = 3;
        w->definition.fieldSize = 1;
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kWeaponInUse, 10);
        world.mapWeaponDirection = 0;
    }
    // The shape marks a range walk leaves for the given shape, after the units are placed.
    void MarkShape(int shape)
    {
        w->definition.fieldShape = shape;
        world.SizeRangeBuckets(8);
        for (int c = 0; c < 8; ++c) {
            if (c == 3)
                continue;
            CGridCell* cell = world.GetCell(c);
            cell->marks.shapeDistance = c > 3 ? c - 3 : 3 - c;
            // As the range walk leaves it: the rise or drop from the user's cell.
            cell->marks.heightDiff = std::abs(cell->terrain.height - world.GetCell(3)->terrain.height);
            cell->marks.shapeDirA = shape == map_weapon_shape::LINE ? (c > 3 ? 3 : 1) : 4;
            world.AddShapeEntry(cell->marks.shapeDistance - 1, cell->unitId, c);
        }
    }
    void Open()
    {
        // The pointer starts off the map.
        world.SetVariable(world_var::kCursorCell, -1);
        world.ctx.valueStack.clear();
        host->scene->SetState(0);
        auto table = std::make_unique<CSlgStateTable>();
        table->Insert(23, MakeMapState(23, world));
        host->UseTable(std::move(table));
        state = dynamic_cast<CMapWeaponAreaState*>(host->table->Find(23));
        host->stack->JumpScene(23);
        host->Frame();
    }
    void Point(int cell)
    {
        world.SetVariable(world_var::kCursorCell, cell);
        host->Frame();
    }
    void Press(int step)
    {
        state->SetState(step);
        host->Frame();
    }
    bool Ended() const { return host->SceneState() == CSlgStateStack::kMapEndState; }
    COverlaySettings& Settings() { return world.map->overlaySettings; }

    test::CRecordingMapServices services;
    CEffectLayer layer;
    std::unique_ptr<test::CStackHost> host;
    CMapWeaponAreaState* state = nullptr;
    CMapUnit* a = nullptr;
    CWeapon* w = nullptr;
};

TEST_F(MapWeaponAreaTest, ALineFollowsThePointedDirectionAndNeedsATargetOnIt)
{
    Unit(2, unit_side::kEnemy, 1);
    MarkShape(map_weapon_shape::LINE);
    Open();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(Settings().weaponRange);
    EXPECT_TRUE(Settings().highlight);
    EXPECT_FALSE(host->input.locked);
    EXPECT_EQ(Settings().filterKind, 0);
    Point(5);
    EXPECT_EQ(world.mapWeaponDirection, 3);
    EXPECT_EQ(Settings().filterKind, 3);
    // The user's own cell lies on no line: the aim stays.
    Point(3);
    EXPECT_EQ(world.mapWeaponDirection, 3);
    // Nobody to the right: the decide is ignored.
    Press(CMapWeaponAreaState::kDecided);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(state->GetState(), CMapWeaponAreaState::kAiming);
    Point(2);
    EXPECT_EQ(world.mapWeaponDirection, 1);
    Press(CMapWeaponAreaState::kDecided);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_FALSE(Settings().weaponRange);
    EXPECT_FALSE(Settings().highlight);
    EXPECT_TRUE(host->input.locked);
}

TEST_F(MapWeaponAreaTest, ACentredAreaIsTheWholeDiamondAndSparesFriendsWithTheFlag)
{
    world.mapWeaponDirection = 2;  // left over from an earlier line attack
    Unit(2, unit_side::kPlayer, 5);
    MarkShape(map_weapon_shape::CENTER);
    w->definition.fieldFriend = true;
    Open();
    EXPECT_EQ(world.mapWeaponDirection, 4);
    Press(CMapWeaponAreaState::kDecided);
    EXPECT_FALSE(Ended());
    w->definition.fieldFriend = false;
    Press(CMapWeaponAreaState::kDecided);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
}

TEST_F(MapWeaponAreaTest, AThrowMarksTheBlastOnlyWithinRangeAndACancelClearsIt)
{
    Unit(2, unit_side::kEnemy, 7);
    MarkShape(map_weapon_shape::THROW);
    Open();
    EXPECT_TRUE(Settings().moveRange);
    Point(5);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(DrawnCell(world, 4)->Model().marks.routeCost, 1);
    // The blast misses the enemy at 7: no target.
    Press(CMapWeaponAreaState::kDecided);
    EXPECT_FALSE(Ended());
    // Distance 4 is beyond the throw: nothing marked.
    Point(7);
    EXPECT_TRUE(world.markedCells.empty());
    Point(6);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{5, 6, 7}));
    Press(CMapWeaponAreaState::kCancelled);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    EXPECT_TRUE(world.markedCells.empty());
    EXPECT_EQ(DrawnCell(world, 6)->Model().marks.routeCost, -1);
    EXPECT_FALSE(Settings().moveRange);
}

// An earlier throw's blast is still on the map (a decided throw keeps it for its attack): the
// next aim starts with none of it drawn, before the pointer has come onto the map.
TEST_F(MapWeaponAreaTest, AThrowStartsWithoutTheBlastOfTheThrowBefore)
{
    MarkShape(map_weapon_shape::THROW);
    MarkThrowBlast(&world, 1, 1, 3, w->GetHeightReach(true));
    ASSERT_EQ(world.markedCells, (std::set<std::int32_t>{0, 1, 2}));
    Open();
    EXPECT_TRUE(world.markedCells.empty());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(DrawnCell(world, c)->Model().marks.routeCost, -1) << "cell " << c;
}

TEST_F(MapWeaponAreaTest, ADecidedThrowKeepsItsBlastForTheAttack)
{
    Unit(2, unit_side::kEnemy, 6);
    MarkShape(map_weapon_shape::THROW);
    Open();
    Point(5);
    Press(CMapWeaponAreaState::kDecided);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{4, 5, 6}));
}

TEST_F(MapWeaponAreaTest, TheForecastFollowsThePointedUnit)
{
    CMapUnit* foe = Unit(2, unit_side::kEnemy, 5);
    foe->status.battle[CBattleValues::kQuick] = 40;
    Unit(3, unit_side::kPlayer, 6);
    MarkShape(map_weapon_shape::CENTER);
    w->definition.fieldFriend = true;
    Open();
    services.calls.clear();
    Point(5);
    Point(5);
    Point(6);
    Point(4);
    Point(5);
    Press(CMapWeaponAreaState::kCancelled);
    // The enemy's forecast; the same cell again changes nothing; a spared ally and an empty
    // cell hide it; the cancel hides what is shown.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"fill 0 2", "show 0", "hide 0", "fill 0 2", "show 0",
                                                        "hide 0"}));
}

TEST_F(MapWeaponAreaTest, TheForecastShowsTheRateWithinItsBounds)
{
    CMapUnit* foe = Unit(2, unit_side::kEnemy, 5);
    MarkShape(map_weapon_shape::CENTER);
    world.SetVariable(world_var::kCursorCell, 5);
    const int rate = CMapWeaponAreaState::ForecastHit(world, a, *w, foe);
    EXPECT_GE(rate, 0);
    EXPECT_LE(rate, 200);
    // The height span's two values are taken off the stack again.
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

// The forecast is the rate the attack rolls, cells higher or lower than the user's included.
// The foe has quickness 60 and every other value 0: 140 - 60 + 3 x (height - distance + 3).
// A roll of the forecast hits; one above it misses.
TEST_F(MapWeaponAreaTest, TheForecastIsTheRateTheAttackRolls)
{
    struct Row {
        int shape, foeCell, foeHeight, userHeight, forecast;
    };
    const Row rows[] = {
        {map_weapon_shape::CENTER, 4, 0, 0, 86},   // beside the user, level
        {map_weapon_shape::CENTER, 4, 2, 0, 92},   // beside, two up
        {map_weapon_shape::CENTER, 4, 3, 0, 95},   // beside, three up
        {map_weapon_shape::CENTER, 4, 0, 2, 92},   // beside, two down
        {map_weapon_shape::LINE, 5, 2, 0, 89},     // two away on the line, two up
        {map_weapon_shape::LINE, 1, 1, 0, 86},     // two away the other way, one up
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "shape " << r.shape << " cell " << r.foeCell << " height " << r.foeHeight
                                        << " user " << r.userHeight);
        for (int c = 0; c < 8; ++c)
            world.GetCell(c)->terrain.height = 0;
        world.GetCell(r.foeCell)->terrain.height = r.foeHeight;
        world.GetCell(3)->terrain.height = r.userHeight;
        CMapUnit* foe = Unit(2, unit_side::kEnemy, r.foeCell);
        foe->status.battle[CBattleValues::kQuick] = 60;
        MarkShape(r.shape);
        world.SetVariable(world_var::kCursorCell, r.foeCell);
        EXPECT_EQ(CMapWeaponAreaState::ForecastHit(world, a, *w, foe), r.forecast);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        for (int roll : {r.forecast, r.forecast + 1}) {
            CMapWeaponRecord attack;
            attack.attacker = a;
            attack.weapon = w;
            Roll(roll);
            Roll(100);  // no critical
            ResolveMapWeaponTarget(&attack, 2, &world);
            ASSERT_EQ(attack.targets.size(), 1u);
            EXPECT_EQ(attack.targets[0].hit, roll == r.forecast ? 1 : 0) << "roll " << roll;
            orvascoEngine::CMtRandom::Shared().ClearScript();
        }
        world.GetCell(r.foeCell)->unitId = -1;
        world.DeleteUnit(2);
    }
}

TEST_F(MapWeaponAreaTest, WithoutAWeaponTheAimAnswersCancel)
{
    world.SetVariable(world_var::kWeaponInUse, 99);
    Open();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
}

} // namespace
} // namespace VDR
