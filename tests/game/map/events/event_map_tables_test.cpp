// The trap, boss and sniper maps: their tables, and the special states run on a state stack.
#include "game/map/events/event_map_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/mt_random.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/gui/script_player.h"
#include "game/map/states/clip_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/arrival_states.h"
#include "game/map/events/map_state_list.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::CMtRandom;
using test::Keyframe;

// The layer gets one keyframe for each frame asked for, so the count sets how long the clip plays;
// Clip("BOWMARK_SNIPE", 3) is what the sniper test's frame count of 3 rests on.
std::string Clip(const std::string& name, int frames)
{
    std::string layer;
    for (int i = 0; i < frames; ++i)
        layer += Keyframe("G1");
    return "<movieclip name=\"" + name + "\" type=\"DEMO\"><layer>" + layer + "</layer></movieclip>";
}

class SpecialEventTest : public ::testing::Test {
protected:
    // The world takes ownership of the battle data, while data stays a plain pointer to it, valid
    // only as long as the world keeps that object.
    void SetUp() override
    {
        // The generator is shared by the whole process, so values scripted by another test and not
        // used up would otherwise be drawn here; TearDown clears it again for the same reason.
        CMtRandom::Shared().ClearScript();
        data = new CSlgBattleData();
        world.SetBattleData(std::unique_ptr<IBattleData>(data));
        world.services = &services;
        world.databases.progress = &progress;
        test::BuildMap(&world, test::Grid(8, 8));
        ASSERT_TRUE(data->effectSymbols.ParseText(
            "<symbol>" + test::Graphics(2) + Clip("TRAP", 4) + Clip("BOWMARK_SNIPE", 3) + "</symbol>", ""));
    }
    void TearDown() override { CMtRandom::Shared().ClearScript(); }
    // Registers an empty command list, which is enough for FindFunction to give the name an id.
    // The tables look their function up by name, so call this before RegisterEventStates.
    void Function(const std::string& name)
    {
        auto list = orvascoEngine::make_ref<CCommandList>();
        data->RegisterFunction(name, list);
    }
    // A fallen unit is marked by its action state alone and keeps the hp given, so code under test
    // that judged life by hp would take it for a living one.
    CMapUnit* Player(int id, int cell, int hp = 100, bool alive = true)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, unit_side::kPlayer, cell);
        u->status.battle[CBattleValues::kHp] = hp;
        if (!alive)
            u->placement.actionState = unit_state::kDead;
        return u;
    }
    // A frame of the map view (the cells run their clips) and of the host's stack.
    void MapFrame(test::CStackHost& host)
    {
        // The stack runs first, so clips it has just put on cells take part in the same frame. The
        // map is then processed twice, once as the update pass and once with the flag off, which
        // is also how the flag is left.
        host.Frame();
        world.ctx.isUpdatePass = true;
        world.map->Process(world);
        world.ctx.isUpdatePass = false;
        world.map->Process(world);
    }

    CSlgBattleData* data = nullptr;
    test::CSkipRecordingServices services;
    CProgressStore progress;
    // Declared last and so destroyed first, before the services and the progress store it points
    // to.
    test::CSceneWorld world;
};

TEST_F(SpecialEventTest, EachFactoryIdHasItsTable)
{
    EXPECT_NE(dynamic_cast<CTrapStateTable*>(CreateSpecialStateTable(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<CBossStateTable*>(CreateSpecialStateTable(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSnipeStateTable*>(CreateSpecialStateTable(2).get()), nullptr);
    // Ids just below, just above and far beyond the range 0 to 2 give a null table, not a default
    // one.
    for (int id : {-1, 3, 100})
        EXPECT_EQ(CreateSpecialStateTable(id), nullptr);
}

TEST_F(SpecialEventTest, TheSpecialIdRunsTheSpecialStateAndNoOtherIdDoes)
{
    Function("RUNEHAND_TRAP");
    Function("GRIMALD_CREATE");
    Function("BOWMARK_SNIPE");
    Function("OTHER");
    // A function that does exist but belongs to none of the three tables, to show that the choice
    // goes by id and not by whether the id is known.
    const int other = data->FindFunction("OTHER");
    struct Row {
        int factory;
        const char* name;
    };
    for (Row row : {Row{0, "RUNEHAND_TRAP"}, Row{1, "GRIMALD_CREATE"}, Row{2, "BOWMARK_SNIPE"}}) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CSlgStateTable> table = CreateSpecialStateTable(row.factory);
        table->SetBattleData(data);
        table->RegisterEventStates(world);
        // GetState and RegisterEventStates are reached through the base type; SpecialId needs this
        // downcast, which holds because the three factory ids used here all make special tables.
        auto* special = static_cast<CSpecialStateTable*>(table.get());
        const int id = data->FindFunction(row.name);
        EXPECT_EQ(special->SpecialId(), id);
        auto state = table->GetState(id);
        ASSERT_TRUE(state);
        EXPECT_EQ(dynamic_cast<CScriptPlayer*>(state.get()), nullptr);
        // Asking twice must give the same object: the tests below fetch a state's pointer first
        // and then expect the stack to run that very state.
        EXPECT_EQ(table->GetState(id).get(), state.get()) << "made once";
        // Both -1, which is no function's id, and an ordinary function's id must lead to the
        // script player.
        for (int script : {-1, other}) {
            EXPECT_NE(dynamic_cast<CScriptPlayer*>(table->GetState(script).get()), nullptr) << script;
        }
        EXPECT_NE(table->Find(map_state::kSlgStartEvent), nullptr);
    }
}

TEST_F(SpecialEventTest, WithoutItsFunctionATableRegistersNothing)
{
    for (int factory : {0, 1, 2}) {
        SCOPED_TRACE(factory);
        std::unique_ptr<CSlgStateTable> table = CreateSpecialStateTable(factory);
        table->SetBattleData(data);
        table->RegisterEventStates(world);
        EXPECT_EQ(static_cast<CSpecialStateTable*>(table.get())->SpecialId(), -1);
        // Here the special id and the id asked for are both -1. A bare comparison of the two would
        // pick the special state, so the table has to treat -1 as no match.
        EXPECT_NE(dynamic_cast<CScriptPlayer*>(table->GetState(-1).get()), nullptr);
    }
}

class TrapTest : public SpecialEventTest {
protected:
    // Ids run on from 1 through the living cells and then the fallen ones: Run({1, 2, 3, 4, 5},
    // {6, 7}) places units 1 to 5 alive and 6 and 7 fallen. The units stand on the map before the
    // stack enters the trap.
    void Run(std::vector<int> living, std::vector<int> fallen)
    {
        Function("RUNEHAND_TRAP");
        int id = 1;
        for (int cell : living)
            Player(id++, cell);
        for (int cell : fallen)
            Player(id++, cell, 100, false);
        auto table = CreateSpecialStateTable(map_kind::kTrap);
        table->SetBattleData(data);
        table->RegisterEventStates(world);
        // Fetched before the table is moved into the host. Moving the owner leaves the state where
        // it is, so the pointer stays good until the host goes.
        trap = static_cast<CTrapEventState*>(table->GetState(data->FindFunction("RUNEHAND_TRAP")).get());
        host = std::make_unique<test::CStackHost>(world);
        host->UseTable(std::move(table));
        host->stack->JumpScene(data->FindFunction("RUNEHAND_TRAP"));
        // The stack enters the state in its next frame.
        host->Frame();
    }
    // Clips standing on cells (keys 3 and up).
    int ClipsOnCells() const
    {
        int n = 0;
        // An empty key gives null and another kind of object fails the cast, so neither is
        // counted. Keys from 8 up are not searched.
        for (int c = 0; c < world.map->CellCount(); ++c)
            for (int key = CMapCell::kEffectLayer; key < 8; ++key)
                n += dynamic_cast<CClipState*>(DrawnCell(world, c)->FindChild(key)) != nullptr;
        return n;
    }

    CTrapEventState* trap = nullptr;
    // Owns the table and through it the trap state; trap dangles once this is reset. As a member
    // of the derived fixture it is destroyed before the base's world.
    std::unique_ptr<test::CStackHost> host;
};

TEST_F(TrapTest, FiveOfSevenUnitsAliveGetFiveClipsUntilTheyHavePlayed)
{
    Run({1, 2, 3, 4, 5}, {6, 7});
    ASSERT_NE(trap, nullptr);
    // The number of clips held does not depend on the units: it is kClips with five in use, and
    // InUse tells how many of them stand on cells.
    EXPECT_EQ(trap->ClipCount(), CTrapEventState::kClips);
    EXPECT_EQ(trap->InUse(), 5);
    EXPECT_EQ(ClipsOnCells(), 5);
    for (int cell : {1, 2, 3, 4, 5})
        EXPECT_NE(dynamic_cast<CClipState*>(DrawnCell(world, cell)->FindChild(CMapCell::kEffectLayer)), nullptr);
    EXPECT_EQ(DrawnCell(world, 6)->FindChild(CMapCell::kEffectLayer), nullptr);
    // One skip value of -1 is recorded on entering the trap and a second when it ends, which the
    // last check of this test sees.
    EXPECT_EQ(services.skips, std::vector<int>{-1});
    int frames = 0;
    // The limit of 30 keeps a trap that never ends from hanging the test; the check after the loop
    // then fails.
    while (host->SceneState() != CSlgStateStack::kMapEndState && frames < 30) {
        MapFrame(*host);
        ++frames;
    }
    EXPECT_LT(frames, 30);
    EXPECT_EQ(ClipsOnCells(), 0);
    EXPECT_EQ(services.skips, (std::vector<int>{-1, -1}));
}

TEST_F(TrapTest, NineUnitsGetNineClipsAndATakenKeyIsPassedOver)
{
    // A plain object holds the first effect key of cell 9, so the clip there must take the next
    // key. Being no clip, it leaves the count at nine.
    DrawnCell(world, 9)->AddChild(new CGuiObject(), CMapCell::kEffectLayer);
    Run({1, 2, 3, 4, 5, 6, 7, 8, 9}, {});
    EXPECT_EQ(trap->InUse(), 9);
    EXPECT_EQ(trap->ClipCount(), 9);
    EXPECT_NE(dynamic_cast<CClipState*>(DrawnCell(world, 9)->FindChild(CMapCell::kEffectLayer + 1)), nullptr);
    EXPECT_EQ(ClipsOnCells(), 9);
}

TEST_F(TrapTest, AMapEndedMidTrapTakesItsClipsBack)
{
    Run({1, 2, 3}, {});
    // One frame is less than the four of the clip, so all three clips are still on their cells
    // when the host goes.
    MapFrame(*host);
    EXPECT_EQ(ClipsOnCells(), 3);
    // The scene's order: the stack (and its table with the trap) goes before the view.
    host.reset();
    EXPECT_EQ(ClipsOnCells(), 0);
    world.map.Release();
}

TEST_F(TrapTest, TheViewCentresOnTheHeroOfTheChosenLead)
{
    // Run({10, 12, 13}, {}) gives the units ids 1, 2 and 3, so these two heroes stand on cells 12
    // and 13. Lead 0 picks the first, leads 1 and 2 the second.
    GlobalTables().charaIds.Add("PLAYER_DOVAN", 2);
    GlobalTables().charaIds.Add("PLAYER_MIRETH", 3);
    // Each cell gets a position of its own, so the view's offset tells which cell was centred:
    // cell 12 lies at 120, 60 and the view must move to kCentreX - 120, kCentreY - 60.
    for (int c = 0; c < world.map->CellCount(); ++c) {
        DrawnCell(world, c)->SetX(c * 10);
        DrawnCell(world, c)->SetY(c * 5);
    }
    struct Row {
        int lead;
        int centredCell;  // -1: the view stays
    };
    for (Row row : {Row{0, 12}, Row{1, 13}, Row{2, 13}}) {
        SCOPED_TRACE(row.lead);
        // The old trap goes before the units it was run with are cleared. On the first row there
        // is no host yet and the reset does nothing.
        host.reset();
        world.ClearUnits();
        world.playerIds.clear();
        world.map->SetX(-1);
        world.map->SetY(-1);
        progress.Summary().ints[CProgressSummary::kLead] = row.lead;
        Run({10, 12, 13}, {});
        EXPECT_EQ(world.map->X(), CSlgMap::kCentreX - row.centredCell * 10);
        EXPECT_EQ(world.map->Y(), CSlgMap::kCentreY - row.centredCell * 5);
    }
    // Without the hero on the map the view stays where it was.
    host.reset();
    world.ClearUnits();
    world.playerIds.clear();
    world.map->SetX(-1);
    // The lead is still 2 from the last row, whose hero is unit 3; only unit 1 is placed, so the
    // -1 set above must survive.
    Run({10}, {});
    EXPECT_EQ(world.map->X(), -1);
}

TEST_F(TrapTest, NoLivingUnitEndsAtTheNextUpdates)
{
    Run({}, {4});
    EXPECT_EQ(trap->InUse(), 0);
    int frames = 0;
    while (host->SceneState() != CSlgStateStack::kMapEndState && frames < 10) {
        MapFrame(*host);
        ++frames;
    }
    // With no clip to wait for, the end must come at once and not after a clip's length.
    EXPECT_LE(frames, 2);
}

TEST_F(SpecialEventTest, SnipedUnitsKeepAtLeastTenHp)
{
    struct Row {
        int hp, left;
    };
    // The loss is a twentieth of the hp, rounded down: 60 loses 3, 21 loses 1, 19 loses nothing.
    // Values already below ten, such as 8 and 0, come back unchanged and are not raised to ten.
    for (Row row : {Row{60, 57}, Row{19, 19}, Row{8, 8}, Row{200, 190}, Row{10, 10}, Row{21, 20}, Row{0, 0}})
        EXPECT_EQ(HpAfterSnipe(row.hp), row.left) << row.hp;
}

TEST_F(SpecialEventTest, TheSniperHitsALivingPlayerUnitWhileItsClipPlays)
{
    Function("BOWMARK_SNIPE");
    CEffectLayer layer;
    layer.turnDisplay = new CTurnDisplay();
    layer.AddChild(layer.turnDisplay, 104);
    world.effectLayer = &layer;
    Player(1, 1, 100, false);
    CMapUnit* target = Player(2, 2);
    // Leaves 60 of 100 hp, so the shot takes 60 / 20 = 3 and 57 remain; the loss is reckoned from
    // the current hp, not the full hp.
    target->AddHpDamage(40);
    auto table = CreateSpecialStateTable(map_kind::kSnipe);
    table->SetBattleData(data);
    table->RegisterEventStates(world);
    EXPECT_TRUE(layer.turnDisplay->IsBusy()) << "registration slides the turn display out";
    const int id = data->FindFunction("BOWMARK_SNIPE");
    auto* snipe = static_cast<CSnipeEventState*>(table->GetState(id).get());
    test::CStackHost host(world);
    host.UseTable(std::move(table));
    // The first draw falls on the fallen unit, the second on the living one.
    CMtRandom::Shared().ScriptNext(0);
    CMtRandom::Shared().ScriptNext(1);
    host.stack->JumpScene(id);
    host.Frame();
    EXPECT_EQ(snipe->LastTarget(), 2);
    EXPECT_EQ(target->status.GetHp(), 57);
    EXPECT_TRUE(snipe->Clip()->IsVisible());
    // Starts at 1 because the frame that entered the state and fired the shot has already run.
    int frames = 1;
    while (host.SceneState() != CSlgStateStack::kMapEndState && frames < 20) {
        host.Frame();
        ++frames;
    }
    // The clip's three frames.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(services.skips, (std::vector<int>{-1, -1}));

    // The next shot plays the clip from its start again.
    CMtRandom::Shared().ScriptNext(1);
    // The scene still stands in the end state from the first shot; without leaving it the loop
    // below would stop before running a frame.
    host.scene->SetState(0);
    host.stack->JumpScene(id);
    host.Frame();
    EXPECT_EQ(target->status.GetHp(), 55);  // 57 less a twentieth of it, 2
    frames = 1;
    while (host.SceneState() != CSlgStateStack::kMapEndState && frames < 20) {
        host.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    // The layer is local to this test and dies before the fixture's world, which must not keep
    // pointing to it.
    world.effectLayer = nullptr;
}

TEST_F(SpecialEventTest, WithoutALivingPlayerUnitNobodyIsSniped)
{
    Function("BOWMARK_SNIPE");
    Player(1, 1, 100, false);
    auto table = CreateSpecialStateTable(map_kind::kSnipe);
    table->SetBattleData(data);
    table->RegisterEventStates(world);
    const int id = data->FindFunction("BOWMARK_SNIPE");
    auto* snipe = static_cast<CSnipeEventState*>(table->GetState(id).get());
    test::CStackHost host(world);
    host.UseTable(std::move(table));
    host.stack->JumpScene(id);
    host.Frame();
    EXPECT_EQ(snipe->LastTarget(), -1);
    // The state ends in the very frame it is entered, with no clip to play out, and so a single
    // skip value is recorded.
    EXPECT_EQ(host.SceneState(), CSlgStateStack::kMapEndState);
    EXPECT_EQ(services.skips, std::vector<int>{-1});
}

class BossTest : public SpecialEventTest {
protected:
    static constexpr int kBossChara = 40;

    void SetUp() override
    {
        // The base set-up comes first because it makes the battle data that the lines below add
        // to.
        SpecialEventTest::SetUp();
        GlobalTables().charaIds.Add("ENEMY_GRIMALD_SHIKA_2", kBossChara);
        // Three definitions in a row, ids 40 to 42: the roll is added to the id found under the
        // boss's name, so rolls 0 to 2 each need one.
        for (int id = kBossChara; id < kBossChara + 3; ++id) {
            auto d = std::make_unique<CCharaDefinition>();
            d->id = id;
            d->battle[CBattleValues::kHp] = 100;
            characters.Insert(id, std::move(d));
        }
        world.databases.characters = &characters;
        world.aiFactory = &aiFactory;
        data->variableNames.Add("GRIMALD_BATTLE", 5);
        Function("GRIMALD_CREATE");
        id = data->FindFunction("GRIMALD_CREATE");
    }
    // One call of the boss function on a fresh stack; returns the frames it ran.
    int Call()
    {
        auto table = CreateSpecialStateTable(map_kind::kBoss);
        table->SetBattleData(data);
        table->RegisterEventStates(world);
        for (int state : {55, 58, 60})
            table->Insert(state, MakeMapState(state, world));
        test::CStackHost host(world);
        host.UseTable(std::move(table));
        host.stack->JumpScene(id);
        int frames = 0;
        while (host.SceneState() != CSlgStateStack::kMapEndState && frames < 20) {
            host.Frame();
            ++frames;
        }
        return frames;
    }

    CCharaDatabase characters;
    test::CRecordingAiFactory aiFactory;
    int id = -1;
};

TEST_F(BossTest, TwoRunsCreateUnits1000And1001AndAThirdRollOfThreeNothing)
{
    // Roll r, then the start cell's roll.
    for (std::uint32_t v : {0u, 1u, 6u, 2u})
        CMtRandom::Shared().ScriptNext(v);
    EXPECT_LT(Call(), 20);
    EXPECT_LT(Call(), 20);
    const CMapUnit* first = world.FindUnit(1000);
    const CMapUnit* second = world.FindUnit(1001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->status.id, kBossChara);
    EXPECT_EQ(second->status.id, kBossChara + 2);
    EXPECT_EQ(first->side, unit_side::kEnemy);
    EXPECT_EQ(first->placement.cell, 45);
    EXPECT_EQ(second->placement.cell, 53);
    EXPECT_EQ(first->placement.facing, 1);
    EXPECT_TRUE(first->hasWeapons);
    // Variable 5, named GRIMALD_BATTLE in the set-up, counts the bosses made, in step with the
    // unit ids 1000 and 1001.
    EXPECT_EQ(world.GetVariable(5), 2);
    EXPECT_EQ(world.enemyIds, (std::vector<std::int32_t>{1000, 1001}));

    // One value is enough here: a roll of 3 makes no boss, so no start cell is rolled, and both
    // the units and the count stay at two.
    CMtRandom::Shared().ScriptNext(3);
    EXPECT_LE(Call(), 2);
    EXPECT_EQ(world.units.size(), 2u);
    EXPECT_EQ(world.GetVariable(5), 2);
}

TEST_F(BossTest, WithoutTheBossCharacterNoBossIsCreated)
{
    // The table is global, so it is copied and put back before the checks. The definitions stay in
    // the database; the missing name alone must stop the creation, though a roll of 0 would
    // otherwise make a boss.
    const orvascoEngine::CNameTable saved = GlobalTables().charaIds;
    GlobalTables().charaIds.Clear();
    CMtRandom::Shared().ScriptNext(0);
    CMtRandom::Shared().ScriptNext(0);
    Call();
    GlobalTables().charaIds = saved;
    EXPECT_TRUE(world.units.empty());
    EXPECT_EQ(world.GetVariable(5), 0);
}

} // namespace
} // namespace VDR
