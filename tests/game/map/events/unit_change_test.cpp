#include "game/map/events/unit_change_states.h"

#include <gtest/gtest.h>

#include "game/data/weapon.h"
#include "game/map/clip_state.h"
#include "game/map/map_view.h"
#include "game/map/world.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using test::Keyframe;

class UnitChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.databases.weapons = &table;
        test::BuildMap(&world, test::Grid(4, 4));
    }
    void Define(int id, int kind, int power)
    {
        CWeaponInfo* info = table.Create(id);
        info->kind = kind;
        info->power = power;
    }

    CWeaponTable table;
    CSlgWorld world;
};

TEST_F(UnitChangeTest, WeaponInstancesTakeConsecutiveIdsAndRankByPowerWithinTheirKind)
{
    Define(10, weapon_kind::FIGHT, 50);
    Define(11, weapon_kind::FIGHT, 50);
    Define(12, weapon_kind::MAGIC, 30);
    Define(13, 99, 10);
    Define(15, weapon_kind::CURE, 0);
    Define(16, weapon_kind::FIGHT, 20);
    CMapUnit* unit = test::PlaceUnit(&world, 1, 0, 0);
    unit->status.weaponIds = {10, 13, 11, 14, 12, 15, 16};
    world.SetVariable(world_var::kNextWeaponId, 100);
    world.SetVariable(world_var::kTargetUnit, 1);

    CreateUnitWeapons(world);
    EXPECT_EQ(unit->status.weaponIds, (std::vector<std::int32_t>{100, 101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
    EXPECT_TRUE(unit->hasWeapons);
    // Unknown kinds and definitions the table lacks make no instance but use their id.
    EXPECT_EQ(world.FindWeapon(101), nullptr);
    EXPECT_EQ(world.FindWeapon(103), nullptr);
    ASSERT_NE(world.FindWeapon(105), nullptr);
    EXPECT_NE(dynamic_cast<CCureWeapon*>(world.FindWeapon(105)), nullptr);
    EXPECT_EQ(unit->status.cureWeaponId, 105);
    EXPECT_EQ(world.FindWeapon(100)->definitionId, 10);
    struct Row {
        int id, rank;
    };
    for (Row row : {Row{106, 0}, Row{100, 1}, Row{102, 2}, Row{104, 0}}) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(world.FindWeapon(row.id)->rank, row.rank);
    }

    // Made once; without a unit nothing happens.
    CreateUnitWeapons(world);
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
    world.SetVariable(world_var::kTargetUnit, 9);
    CreateUnitWeapons(world);
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
}

TEST_F(UnitChangeTest, ExitPlaysTheClipOverTheSpriteThenRemovesIt)
{
    CSlgSymbolManager symbols;
    ASSERT_TRUE(symbols.ParseText("<symbol>" + test::Graphics(2) + "<movieclip name=\"BOM\" type=\"DEMO\"><layer>" +
                                      Keyframe("G1") + Keyframe("G1") + Keyframe("G1") + Keyframe("G1") +
                                      Keyframe("G1") + "</layer></movieclip></symbol>",
                                  ""));
    world.symbols = &symbols;

    struct Row {
        const char* why;
        int kind;
        bool sprite;
        bool leaves;   // the unit is off the map and its sprite gone at the end
        int frames;    // updates until the state is done
        bool hidden;   // the sprite was hidden on the way
        bool apart = false;  // the picture stands in the scene's layer of unit pictures
    };
    const Row rows[] = {
        {"BOM clip: its five frames, then one to leave", 0, true, true, 7, true},
        {"EXIT clip missing: counts as played out", 1, true, true, 1, false},
        {"no exit kind", 5, true, true, 1, false},
        {"no unit graphic", 0, false, false, 1, false},
        {"picture kept by the scene", 0, true, true, 7, true, true},
    };
    auto scene = orvascoEngine::make_ref<CGuiContainer>();
    auto* pictures = new CGuiContainer();
    scene->AddChild(pictures, 0);
    world.ownScene.Reset(scene.get());
    CUnitExitState state;
    state.Reset(world);
    ASSERT_NE(state.Clip(0), nullptr);
    EXPECT_EQ(state.Clip(1), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CMapUnit* unit = test::PlaceUnit(&world, 1, 0, 5);
        auto* sprite = new CGuiObject();
        if (row.sprite && row.apart)
            pictures->AddChild(sprite, 1);
        else if (row.sprite)
            world.GetCell(5)->SetUnit(1, sprite);
        else
            delete sprite;
        world.SetVariable(world_var::kTargetUnit, 1);
        world.PushValue(row.kind);
        state.OnInit(world);
        EXPECT_TRUE(world.valueStack.empty());
        EXPECT_EQ(unit->placement.cell, row.leaves ? -1 : 5);
        int frames = 0;
        bool hidden = false;
        while (state.GetState() < 2 && frames < 40) {
            world.isUpdatePass = true;
            state.Process(world);
            world.isUpdatePass = false;
            state.Process(world);
            if (row.sprite && (world.GetCell(5)->FindChild(CMapCell::kUnitLayer) || pictures->FindChild(1)))
                hidden = hidden || !sprite->IsVisible();
            ++frames;
        }
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(hidden, row.hidden);
        if (row.sprite)
            EXPECT_EQ(world.GetCell(5)->FindChild(CMapCell::kUnitLayer) == nullptr &&
                          pictures->FindChild(1) == nullptr,
                      row.leaves);
        EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), -1);
        EXPECT_EQ(state.Clip(0)->GetParent().get(), nullptr);
        world.GetCell(5)->ClearUnit();
        world.DeleteUnit(1);
    }
    world.ownScene.Release();
}

TEST_F(UnitChangeTest, DeleteUnitStateDropsTheUnitOfTheVariable)
{
    test::PlaceUnit(&world, 4, 1, 2);
    world.SetVariable(world_var::kTargetUnit, 4);
    CDeleteUnitState state;
    state.Update(world);
    EXPECT_EQ(world.FindUnit(4), nullptr);
    state.Update(world);
}

} // namespace
} // namespace VDR
