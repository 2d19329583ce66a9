/*
 * Runs map state 66, the scripted battle, on a scene stack and checks what it leaves behind. A
 * driver state pushes the operands and calls 66, which picks a set of battle events from the
 * battle data, fills the world's battle record and goes on to state 18. Here 18 is a small
 * recorder that notes the presentation variable and returns at once, after which 66 puts the
 * variable back and returns to the driver.
 */
#include "game/map/events/scripted_battle_state.h"

#include <gtest/gtest.h>

#include "game/map/world/battle_record.h"
#include "game/map/events/map_state_list.h"
#include "game/map/view/map_view.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

// Pushes the battle command's operands, calls 66 and notes when it is back.
class CDriver : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override
    {
        // The state is set to 1 before the call, so updates after the return do not push the
        // operands or call 66 again.
        if (GetState() != 0)
            return;
        SetState(1);
        for (int v : operands)
            ctx.PushValue(v);
        CallState(66);
    }
    // The message is the id of the state that returned, so a finished battle arrives as 66.
    void OnMessage(int message, CSceneContext&) override { returned.push_back(message); }
    std::vector<int> operands;
    std::vector<int> returned;
};

// Stands in for the presentation: notes variable -12 and the record, returns.
class CShow : public CSimpleState {
public:
    explicit CShow(std::vector<int>* seen) : seen(seen) {}
    void Update(CSceneContext& ctx) override
    {
        // Read while 66 is still waiting, so it is the value in force during the show, not the one
        // restored later.
        seen->push_back(ctx.variables[world_var::kPresentation]);
        ReturnState();
    }
    std::vector<int>* seen;
};

class ScriptedBattleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world owns the data; this plain pointer is for adding names and events and is valid
        // as long as the world keeps that data.
        data = new CSlgBattleData();
        world.SetBattleData(std::unique_ptr<IBattleData>(data));
        data->AddUnitName("HERO", 1);
        data->AddUnitName("RAIDER", 2);
        // The only set added, so operand 0 selects it and 5 selects none.
        data->AddBattleEvents("DUEL", BattleEventParse(*data, "<attack><chara id=\"HERO\"/><atk><weapon id=\"X\"/>"
                                                               "<damage value=\"30\"/></atk></attack>"
                                                               "<counter><chara id=\"RAIDER\"/></counter>"
                                                               "<attack_back><chara id=\"-\"/></attack_back>"
                                                               "<counter_back><chara id=\"-\"/></counter_back>"));
        test::PlaceUnit(&world, 1, 0, -1);
        test::PlaceUnit(&world, 2, 1, -1);
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        world.SetMap(orvascoEngine::make_ref<CSlgMap>());
        world.grid->demoBackground = "MOOR";
    }
    void TearDown() override { world.battleRecord->ReleaseRefs(); }

    // Runs the driver until 66 returned; the frames it took.
    int Run(std::vector<int> operands)
    {
        test::CStackHost host(world);
        auto table = std::make_unique<CSlgStateTable>();
        auto driver = orvascoEngine::make_ref<CDriver>();
        driver->operands = std::move(operands);
        table->Insert(1, driver);
        table->Insert(66, MakeMapState(66, world));
        table->Insert(18, orvascoEngine::make_ref<CShow>(&shown));
        host.UseTable(std::move(table));
        host.stack->JumpScene(1);
        int frames = 0;
        // A state that never returns stops the loop at 20 frames, and the check below then fails
        // on an empty list instead of the test hanging.
        while (driver->returned.empty() && frames < 20) {
            host.Frame();
            ++frames;
        }
        EXPECT_EQ(driver->returned, std::vector<int>{66});
        return frames;
    }

    test::CSceneWorld world;
    CSlgBattleData* data = nullptr;
    std::vector<int> shown;
};

TEST_F(ScriptedBattleTest, OverrideShowsWithItsValueAndRestoresTheSetting)
{
    struct Row {
        int override;
        int shownWith;
    };
    // Override -1 leaves the setting of 1 in force, while 0 and 1 replace it during the show. Only
    // the row with 0 differs from the setting, so it is the one that proves both the override and
    // the restoring.
    for (Row row : {Row{-1, 1}, Row{0, 0}, Row{1, 1}}) {
        SCOPED_TRACE(row.override);
        shown.clear();
        world.variables[world_var::kPresentation] = 1;
        // Cleared so that the 1 checked below must come from this run and not from the row before.
        world.battleRecord->oneSided = 0;
        Run({0, row.override, 1});
        EXPECT_EQ(shown, std::vector<int>{row.shownWith});
        EXPECT_EQ(world.variables[world_var::kPresentation], 1);
        const CBattleRecord& r = *world.battleRecord;
        EXPECT_EQ(r.attackerIsPlayer, 1);
        EXPECT_EQ(r.oneSided, 1);
        EXPECT_EQ(r.backgroundName, "MOOR");
        EXPECT_EQ(r.sides[0].unit, world.FindUnit(1));
        EXPECT_EQ(r.sides[1].unit, world.FindUnit(2));
        EXPECT_EQ(r.sides[0].action.damage, 30);
        EXPECT_TRUE(world.ctx.valueStack.empty());
    }
}

TEST_F(ScriptedBattleTest, UnknownSetReturnsWithoutShowingAnything)
{
    world.variables[world_var::kPresentation] = 1;
    Run({5, 0, 1});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(world.variables[world_var::kPresentation], 1);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    for (int id : {55, 56, 57, 58, 59, 60, 65, 66, 68})
        EXPECT_NE(MapStateRowOf(id), nullptr) << id;
    EXPECT_NE(dynamic_cast<CScriptedBattleState*>(MakeMapState(66, world).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CScriptedBattleState*>(MakeMapState(61, world).get()), nullptr);
}

} // namespace
} // namespace VDR
