// The game's map services: every state the map's subsystems make is reachable through one
// dispatch, unknown ids make nothing, and without a game root the screen calls fall back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>

#include "game/adventure/wait_states.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/map/states/demo_off_state.h"
#include "game/map/events/map_state_list.h"
#include "game/map/events/event_map_tables.h"
#include "game/map/events/map_message_text_ahead.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/effect_layer.h"
#include "engine/runtime/frame_work_queue.h"
#include "game/gui/gui_def.h"
#include "game/audio/se_helpers.h"
#include "game/gui/sound_states.h"
#include "game/map/script/script_builders.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/states/status_panel_state.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// Every test starts with new services and a new scene world, so nothing registered or set in one
// reaches the next.
class MapServicesTest : public ::testing::Test {
protected:
    // The null is the game root: making states and tables has to work without one.
    CGameMapServices services{nullptr};
    test::CSceneWorld world;
};

TEST_F(MapServicesTest, EveryRowOfTheMapsStateListIsReachable)
{
    for (const MapStateRow& row : MapStateList()) {
        orvascoEngine::ref_ptr<IGuiContainer> state = services.CreateState(row.id, world);
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_TRUE(state) << "state " << row.id;
        const IGuiContainer& made = *state;
        // typeid on a reference to a polymorphic object gives its dynamic type, so the class must
        // match the row exactly; a class derived from it would fail here, though a dynamic_cast
        // would accept it.
        EXPECT_TRUE(typeid(made) == *row.made) << "state " << row.id;
    }
}

TEST_F(MapServicesTest, AStateIsMadeExactlyForTheListedIdsAndEachCallMakesANewOne)
{
    // The range starts below zero so that negative ids are tried as well as listed and unlisted
    // ones.
    for (int id = -2; id <= 120; ++id) {
        const bool listed = MapStateRowOf(id) != nullptr;
        orvascoEngine::ref_ptr<IGuiContainer> first = services.CreateState(id, world);
        // Comparing the two booleans catches both errors: a listed id that makes nothing and an
        // unlisted id that makes something.
        EXPECT_EQ(static_cast<bool>(first), listed) << "state " << id;
        if (first) {
            // The first state is still held while the second is made, so its address cannot be
            // reused and different addresses prove different objects.
            orvascoEngine::ref_ptr<IGuiContainer> second = services.CreateState(id, world);
            EXPECT_NE(first.get(), second.get()) << "state " << id;
        }
    }
}

TEST_F(MapServicesTest, TheWaitStatesAreTheAdventuresAndTheInputWaitCancelsIntoTheMessageLog)
{
    orvascoEngine::ref_ptr<IGuiContainer> input = services.CreateState(map_state::kWaitInput, world);
    ASSERT_TRUE(dynamic_cast<CWaitInputState*>(input.get()));
    EXPECT_EQ(input->GetState(), map_state::kMessageHistory);
    // The temporary ref_ptr lives until the end of the full expression, so the raw pointer is
    // still valid during the cast.
    EXPECT_TRUE(dynamic_cast<CWaitCallbackState*>(services.CreateState(map_state::kWaitCallback, world).get()));
    EXPECT_TRUE(dynamic_cast<CWaitFramesState*>(services.CreateState(map_state::kWaitFrames, world).get()));
    EXPECT_TRUE(dynamic_cast<CSeState*>(services.CreateState(script_state::kSeWait, world).get()));
}

// Registered, a map's table holds a state for every id of the list and none for the others.
TEST_F(MapServicesTest, ARegisteredTableHoldsEveryStateTheServicesMake)
{
    // Set before registering, since the table is handed only the world and reaches the services
    // through it.
    world.services = &services;
    CSlgStateTable table;
    table.RegisterStates(world);
    table.RegisterEventStates(world);
    for (int id = 0; id <= map_state::kLastBuiltIn; ++id) {
        const MapStateRow* row = MapStateRowOf(id);
        IGuiContainer* filed = table.Find(id);
        EXPECT_EQ(filed != nullptr, row != nullptr) << "state " << id;
        // The check above does not stop the test when it fails, so both pointers are tested before
        // they are dereferenced.
        if (row && filed) {
            EXPECT_TRUE(typeid(*filed) == *row->made) << "state " << id;
        }
    }
}

TEST_F(MapServicesTest, WithoutAGameRootTheScreenCallsFallBack)
{
    EXPECT_EQ(services.ProgressStore(), nullptr);
    EXPECT_EQ(services.MapSettings(), nullptr);
    EXPECT_FALSE(services.IsScreenFadedOut());
    EXPECT_FALSE(services.CanShowBattleAnimation());
    EXPECT_FALSE(services.IsBattleMusicChangeOn());
    int done = 0;
    // The callback must run inside the call: a count of 0 would mean it was dropped or put off, 2
    // that it ran twice.
    services.StartFade(true, 15, [&] { ++done; });
    EXPECT_EQ(done, 1) << "without a screen the fade ends at once";
    services.CommitMapResult(world, 0);  // no store: nothing to write, nothing breaks
    // These calls give nothing to compare; the test only needs them to return without a root.
    services.SetEndFlag();
    services.HideTip();
    services.SetFrameSkip(-1);
}

// A map set up from a fresh start has its first messages made ahead in the scene's frame work;
// a resumed map, whose next message is not known, asks for none.
TEST_F(MapServicesTest, AFreshMapsFirstMessagesAreAskedAheadAsItsScreenIsSetUp)
{
    // The map, layer, queue and definitions are new in each round; only the services are shared.
    for (int fresh : {1, 0}) {
        SCOPED_TRACE(fresh ? "fresh start" : "resumed");
        CGuiDef def;
        ASSERT_TRUE(def.Parse("<interface><panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
                              "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text/></widget></panel></interface>"));
        test::CSceneWorld map;
        CEffectLayer layer;
        orvascoEngine::CFrameWorkQueue work;
        // The world is given plain addresses of these locals, so they have to outlive the screen's
        // set-up.
        map.guiDef = &def;
        map.frameWork = &work;
        map.effectLayer = &layer;
        auto data = std::make_unique<CSlgBattleData>();
        data->messageSides = {{0, 1}, {1, 0}};
        map.SetBattleData(std::move(data));
        map.texts = {{0, "first"}, {1, "second"}};
        // Set before SetUpMapScreen, as this variable is the only difference between the two
        // rounds: 1 must queue the text step and 0 must not.
        map.SetVariable(world_var::kFreshStart, fresh);
        services.SetUpMapScreen(layer, map);
        EXPECT_EQ(work.Holds(CMapMessageTextAhead::kTextStep), fresh == 1);
        work.Clear();
        // The layer is declared after the map and so is destroyed before it; the map's pointer is
        // cleared while the layer still exists.
        map.effectLayer = nullptr;
    }
}

TEST_F(MapServicesTest, TheTrapBossAndSnipeMapsHaveTheirOwnTablesAndOthersTheBase)
{
    for (int id : {map_kind::kTrap, map_kind::kBoss, map_kind::kSnipe})
        EXPECT_TRUE(services.CreateStateTable(id)) << id;
    // An empty result is the answer for a map kind without a table of its own, whether the number
    // is negative or merely not listed.
    for (int id : {-1, 3, 99})
        EXPECT_FALSE(services.CreateStateTable(id)) << id;
}

TEST_F(MapServicesTest, ABattleNumberWithoutAScenarioEntryReadsNothing)
{
    // Zero and a negative number must both be refused with a false result.
    EXPECT_FALSE(services.LoadBattleData(0, world));
    EXPECT_FALSE(services.LoadBattleData(-5, world));
}

// Uses no fixture, because the scene from the factory brings its own world and services.
TEST(GameSceneFactoryMapTest, TheMapSceneIsMadeWithTheGamesServices)
{
    CGameSceneFactory factory;
    ASSERT_TRUE(factory.CanCreate(kSceneMapBattle));
    orvascoEngine::ref_ptr<IGuiContainer> scene = factory.CreateScene(kSceneMapBattle);
    // The cast pointer owns nothing; it stays valid because scene holds the object to the end of
    // the test.
    auto* map = dynamic_cast<CGameSlgScene*>(scene.get());
    ASSERT_TRUE(map);
    // Compares addresses: the world must point at the services of this very scene, not at another
    // instance of the same class.
    EXPECT_EQ(map->World().services, &map->Services());
}

} // namespace
} // namespace VDR
