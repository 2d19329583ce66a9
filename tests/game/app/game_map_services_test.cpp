// The game's map services: every state the map's subsystems make is reachable through one
// dispatch, unknown ids make nothing, and without a game root the screen calls fall back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/adventure/wait_states.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/map/states/demo_off_state.h"
#include "game/map/command/command_states.h"
#include "game/map/command/map_end_states.h"
#include "game/map/command/selection_states.h"
#include "game/map/events/map_event_states.h"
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
#include "game/map/world.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

class MapServicesTest : public ::testing::Test {
protected:
    CGameMapServices services{nullptr};
    test::CSceneWorld world;
};

TEST_F(MapServicesTest, EveryIdOfEveryMakerIsReachable)
{
    const std::vector<const std::vector<int>*> lists = {&CommandStateIds(), &OutcomeStateIds(), &SelectionStateIds(),
                                                        &MapEventStateIds(), &PanelStateIds(), &DemoOffStateIds()};
    for (const std::vector<int>* list : lists) {
        for (int id : *list) {
            EXPECT_TRUE(services.CreateState(id, world)) << "state " << id;
            EXPECT_TRUE(std::binary_search(MapServiceStateIds().begin(), MapServiceStateIds().end(), id)) << id;
        }
    }
}

TEST_F(MapServicesTest, AStateIsMadeExactlyForTheListedIdsAndEachCallMakesANewOne)
{
    const std::vector<int>& ids = MapServiceStateIds();
    ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (int id = -2; id <= 120; ++id) {
        const bool listed = std::binary_search(ids.begin(), ids.end(), id);
        orvascoEngine::ref_ptr<IGuiContainer> first = services.CreateState(id, world);
        EXPECT_EQ(static_cast<bool>(first), listed) << "state " << id;
        if (first) {
            orvascoEngine::ref_ptr<IGuiContainer> second = services.CreateState(id, world);
            EXPECT_NE(first.get(), second.get()) << "state " << id;
        }
    }
    // The core's own states stay the core's.
    for (int id : {0, 3, 4, 18, 19, 20, 40, 71, 72})
        EXPECT_FALSE(services.CreateState(id, world)) << id;
}

TEST_F(MapServicesTest, TheWaitStatesAreTheAdventuresAndTheInputWaitCancelsIntoTheMessageLog)
{
    orvascoEngine::ref_ptr<IGuiContainer> input = services.CreateState(map_state::kWaitInput, world);
    ASSERT_TRUE(dynamic_cast<CWaitInputState*>(input.get()));
    EXPECT_EQ(input->GetState(), map_state::kMessageHistory);
    EXPECT_TRUE(dynamic_cast<CWaitCallbackState*>(services.CreateState(map_state::kWaitCallback, world).get()));
    EXPECT_TRUE(dynamic_cast<CWaitFramesState*>(services.CreateState(map_state::kWaitFrames, world).get()));
    EXPECT_TRUE(dynamic_cast<CSeState*>(services.CreateState(script_state::kSeWait, world).get()));
}

TEST_F(MapServicesTest, ARegisteredTableHoldsEveryStateTheServicesMake)
{
    world.services = &services;
    CSlgStateTable table;
    table.RegisterStates(world);
    std::vector<int> missing;
    for (int id : CSlgStateTable::RegistrationOrder()) {
        const bool made = std::binary_search(MapServiceStateIds().begin(), MapServiceStateIds().end(), id);
        if (made)
            EXPECT_TRUE(table.Find(id)) << "state " << id;
        else if (!table.Find(id))
            missing.push_back(id);
    }
    std::string list;
    for (int id : missing)
        list += " " + std::to_string(id);
    // Not a failure: ids no subsystem makes yet answer a call at once.
    std::printf("map states without a maker:%s\n", list.c_str());
}

TEST_F(MapServicesTest, WithoutAGameRootTheScreenCallsFallBack)
{
    EXPECT_EQ(services.ProgressStore(), nullptr);
    EXPECT_EQ(services.MapSettings(), nullptr);
    EXPECT_FALSE(services.IsScreenFadedOut());
    EXPECT_FALSE(services.CanShowBattleAnimation());
    EXPECT_FALSE(services.IsBattleMusicChangeOn());
    int done = 0;
    services.StartFade(true, 15, [&] { ++done; });
    EXPECT_EQ(done, 1) << "without a screen the fade ends at once";
    services.CommitMapResult(world, 0);  // no store: nothing to write, nothing breaks
    services.SetEndFlag();
    services.HideTip();
    services.SetFrameSkip(-1);
}

// A map set up from a fresh start has its first messages made ahead in the scene's frame work;
// a resumed map, whose next message is not known, asks for none.
TEST_F(MapServicesTest, AFreshMapsFirstMessagesAreAskedAheadAsItsScreenIsSetUp)
{
    for (int fresh : {1, 0}) {
        SCOPED_TRACE(fresh ? "fresh start" : "resumed");
        CGuiDef def;
        ASSERT_TRUE(def.Parse("<interface><panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
                              "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text/></widget></panel></interface>"));
        test::CSceneWorld map;
        CEffectLayer layer;
        orvascoEngine::CFrameWorkQueue work;
        map.guiDef = &def;
        map.frameWork = &work;
        map.effectLayer = &layer;
        auto data = std::make_unique<CSlgBattleData>();
        data->messageSides = {{0, 1}, {1, 0}};
        map.SetBattleData(std::move(data));
        map.texts = {{0, "first"}, {1, "second"}};
        map.SetVariable(world_var::kFreshStart, fresh);
        services.SetUpMapScreen(layer, map);
        EXPECT_EQ(work.Holds(CMapMessageTextAhead::kTextStep), fresh == 1);
        work.Clear();
        map.effectLayer = nullptr;
    }
}

TEST_F(MapServicesTest, TheTrapBossAndSnipeMapsHaveTheirOwnTablesAndOthersTheBase)
{
    for (int id : {map_kind::kTrap, map_kind::kBoss, map_kind::kSnipe})
        EXPECT_TRUE(services.CreateStateTable(id)) << id;
    for (int id : {-1, 3, 99})
        EXPECT_FALSE(services.CreateStateTable(id)) << id;
}

TEST_F(MapServicesTest, ABattleNumberWithoutAScenarioEntryReadsNothing)
{
    EXPECT_FALSE(services.LoadBattleData(0, world));
    EXPECT_FALSE(services.LoadBattleData(-5, world));
}

TEST(GameSceneFactoryMapTest, TheMapSceneIsMadeWithTheGamesServices)
{
    CGameSceneFactory factory;
    ASSERT_TRUE(factory.CanCreate(kSceneMapBattle));
    orvascoEngine::ref_ptr<IGuiContainer> scene = factory.CreateScene(kSceneMapBattle);
    auto* map = dynamic_cast<CGameSlgScene*>(scene.get());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->World().services, &map->Services());
}

} // namespace
} // namespace VDR
