// Units that arrive: creation (state 55), the free-cell search and the arrival cut-in (state 58).
#include "game/map/events/arrival_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <memory>
#include <string>
#include <vector>

#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/map/states/clip_state.h"
#include "game/map/events/map_state_list.h"
#include "game/map/view/map_view.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using test::Keyframe;

class CEventServices : public test::CRecordingMapServices {
public:
    void SetFrameSkip(int flag) override { skips.push_back(flag); }
    void NoteArrival(int characterId) override { arrived.push_back(characterId); }
    std::vector<int> skips;
    std::vector<int> arrived;
};

constexpr int kChara = 4;
constexpr int kOtherChara = 5;

// A clip whose first layer steps through five keyframes, one frame each.
std::string FiveFrameClip(const std::string& name)
{
    std::string layer;
    for (int i = 0; i < 5; ++i)
        layer += Keyframe("G1");
    return "<movieclip name=\"" + name + "\" type=\"DEMO\"><layer>" + layer + "</layer></movieclip>";
}

class ArrivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id : {kChara, kOtherChara}) {
            auto d = std::make_unique<CCharaDefinition>();
            d->id = id;
            d->battle[CBattleValues::kHp] = 100;
            characters.Insert(id, std::move(d));
        }
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        world.aiFactory = &aiFactory;
        world.services = &services;
        world.SetBattleData(std::make_unique<test::CPlainBattleData>());
        test::BuildMap(&world, test::Grid(3, 3));
        ASSERT_TRUE(symbols.ParseText("<symbol>" + test::Graphics(2) + FiveFrameClip("ARIVE") +
                                          FiveFrameClip("ARIVE_BOSS") + "</symbol>",
                                      ""));
        world.symbols = &symbols;
    }
    void Push(std::initializer_list<int> values)
    {
        for (int v : values)
            world.ctx.PushValue(v);
    }
    // Makes unit id of kChara through state 55.
    CMapUnit* Create(int id, int side, std::initializer_list<int> params = {})
    {
        Push({id, -1, kChara, side, 1});
        for (int p : params)
            world.ctx.PushValue(p);
        world.ctx.PushValue(static_cast<int>(params.size()));
        CCreateUnitState state;
        state.OnInit(world);
        return world.FindUnit(id);
    }
    void Occupy(int cell) { world.GetCell(cell)->unitId = 99; }

    CCharaDatabase characters;
    CProgressStore progress;
    test::CRecordingAiFactory aiFactory;
    CEventServices services;
    CSlgSymbolManager symbols;
    test::CSceneWorld world;
};

TEST_F(ArrivalTest, CreateUnitDeploysOnceAndConsumesOnlyWhatTheStackHolds)
{
    CMapUnit* unit = Create(7, unit_side::kEnemy, {3, 8});
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_EQ(unit->side, unit_side::kEnemy);
    EXPECT_EQ(unit->placement.cell, -1);
    EXPECT_EQ(world.enemyIds, std::vector<std::int32_t>{7});
    ASSERT_FALSE(aiFactory.built.empty());
    // The strategy gets its parameters in the order the script pushed them.
    EXPECT_EQ(aiFactory.built.back(), (std::pair<int, std::vector<std::int32_t>>{1, {3, 8}}));

    struct Row {
        const char* why;
        std::vector<int> stack;
    };
    const Row rows[] = {
        {"the id is taken", {7, -1, kOtherChara, 0, 1, 0}},
        {"a character without definition", {8, -1, 77, 0, 1, 0}},
        {"fewer values than the count says", {9, 1, 2, 1000}},
        {"a negative count", {9, -1, kChara, 0, 1, -4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        world.ctx.valueStack.assign(row.stack.begin(), row.stack.end());
        CCreateUnitState state;
        state.OnInit(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        EXPECT_EQ(world.units.size(), 1u);
        EXPECT_EQ(world.FindUnit(7)->status.id, kChara);
    }
}

TEST_F(ArrivalTest, FreeCellSearchSpreadsThroughOccupiedCells)
{
    // 0 1 2
    // 3 4 5      neighbour order: top, left, bottom, right
    // 6 7 8
    struct Row {
        const char* why;
        int start;
        std::vector<int> occupied;
        int raised;   // a cell two steps high (-1 none)
        int expected;
    };
    const Row rows[] = {
        {"an empty start cell", 4, {}, -1, 4},
        {"the first free neighbour in order", 4, {4, 1}, -1, 3},
        {"a free neighbour higher than the start gives way to the next", 4, {4}, 1, 3},
        {"a higher choice stays when nothing else is free", 4, {4, 3, 7, 5}, 1, 1},
        {"the walk goes on from an occupied neighbour", 4, {4, 1, 3, 5, 7}, -1, 0},
        {"no free cell", 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1, -1},
        {"no start cell", 12, {}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        test::BuildMap(&world, test::Grid(3, 3));
        for (int c : row.occupied)
            Occupy(c);
        if (row.raised >= 0)
            world.GetCell(row.raised)->terrain.height = 2;
        EXPECT_EQ(FindArrivalCell(world, row.start), row.expected);
    }
    // A picture on the unit layer counts as well as a unit id.
    test::BuildMap(&world, test::Grid(3, 3));
    DrawnCell(world, 4)->AddChild(new CGuiObject(), CMapCell::kUnitLayer);
    EXPECT_EQ(FindArrivalCell(world, 4), 1);
}

class ArrivalStateTest : public ArrivalTest {
protected:
    // Runs OnInit with the values, then frames until the state ends; returns the frames and
    // the frame at which the sprite first showed (-1 never hidden, 0 shown from the start).
    struct Run {
        int frames = 0;
        int shownAt = -1;
    };
    Run Arrive(int unitId, int cell, std::initializer_list<int> values)
    {
        world.SetVariable(world_var::kTargetUnit, unitId);
        world.SetVariable(world_var::kCursorCell, cell);
        Push(values);
        state.OnInit(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        Run run;
        const CMapUnit* unit = world.FindUnit(unitId);
        auto visible = [&] {
            const CMapCell* c = unit ? DrawnCell(world, unit->placement.cell) : nullptr;
            const CGuiObject* s = c ? c->FindChild(CMapCell::kUnitLayer) : nullptr;
            return s && s->IsVisible();
        };
        bool wasHidden = !visible();
        while (state.GetState() < 2 && run.frames < 40) {
            world.ctx.isUpdatePass = true;
            state.Process(world);
            world.ctx.isUpdatePass = false;
            state.Process(world);
            ++run.frames;
            if (wasHidden && run.shownAt < 0 && visible())
                run.shownAt = run.frames;
        }
        if (!wasHidden)
            run.shownAt = 0;
        return run;
    }

    CArrivalState state;
};

TEST_F(ArrivalStateTest, TheUnitShowsAtItsKindsRevealStateAndTheStateCleansUp)
{
    state.Reset(world);
    CMapUnit* unit = Create(7, unit_side::kEnemy);
    // Values pushed: reference flag, facing, kind (kind on top).
    Run normal = Arrive(7, 4, {0, 3, 0});
    EXPECT_EQ(unit->placement.cell, 4);
    EXPECT_EQ(unit->placement.facing, 3);
    EXPECT_EQ(unit->placement.actionState, 0);
    EXPECT_EQ(unit->placement.revealed, 0);
    EXPECT_EQ(world.GetVariable(world_var::kEnemyArrived), 1);
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer)), 7);
    EXPECT_EQ(world.GetCell(4)->unitId, 7);
    // The first layer reaches state 2 in the third frame; the clip's five frames, one to see
    // it has played out, one to leave.
    EXPECT_EQ(normal.shownAt, 3);
    EXPECT_EQ(normal.frames, 7);
    EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), -1);
    EXPECT_EQ(world.GetVariable(world_var::kCursorCell), -1);
    EXPECT_EQ(services.skips, (std::vector<int>{-1, -1}));
    EXPECT_EQ(services.arrived, std::vector<int>{kChara});
    EXPECT_EQ(state.Clip(0)->GetParent().get(), nullptr);

    // A boss cut-in shows the unit a frame earlier; the start is taken, so it stands beside it.
    Create(8, unit_side::kPlayer);
    Run boss = Arrive(8, 4, {0, 1, 1});
    EXPECT_EQ(world.FindUnit(8)->placement.cell, 1);
    EXPECT_EQ(world.FindUnit(8)->placement.revealed, 1);
    EXPECT_EQ(boss.shownAt, 2);

    // The clip of a kind is made once and kept.
    CClipState* first = state.Clip(0);
    Create(9, unit_side::kNeutral);
    Arrive(9, 8, {0, 0, 0});
    EXPECT_EQ(state.Clip(0), first);
}

TEST_F(ArrivalStateTest, ArrivalsWithoutClipUnitOrPlaceEndAtOnce)
{
    state.Reset(world);
    struct Row {
        const char* why;
        int unitId;
        std::vector<int> values;  // bottom first
        int cell;                 // where the unit stands after (-1 off the map)
        int frames;
        int shownAt;
    };
    const Row rows[] = {
        {"no cut-in", 7, {0, 2, -1}, 4, 1, 0},
        {"a kind outside 0..2", 7, {0, 2, 3}, 4, 1, 0},
        {"a cut-in the symbols lack", 7, {0, 2, 2}, 4, 1, 0},
        {"no unit", 55, {0, 2, 0}, -1, 1, -1},
        {"next to a reference unit that is missing", 7, {50, 1, 1, 2, 0}, -1, 1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        world.DeleteUnit(7);
        world.enemyIds.clear();
        test::BuildMap(&world, test::Grid(3, 3));
        Create(7, unit_side::kEnemy);
        world.SetVariable(world_var::kTargetUnit, row.unitId);
        world.SetVariable(world_var::kCursorCell, 4);
        world.ctx.valueStack.assign(row.values.begin(), row.values.end());
        state.OnInit(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        int frames = 0;
        while (state.GetState() < 2 && frames < 40) {
            state.Update(world);
            ++frames;
        }
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(world.FindUnit(7)->placement.cell, row.cell);
        const CGuiObject* sprite = DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer);
        EXPECT_EQ(sprite != nullptr, row.cell == 4);
        if (sprite) {
            EXPECT_TRUE(sprite->IsVisible());
        }
    }
}

TEST_F(ArrivalStateTest, AReferenceUnitAndItsNeighbourGiveTheStart)
{
    state.Reset(world);
    test::PlaceUnit(&world, 20, 0, 4);
    DrawnCell(world, 4)->SetUnit(20, new CGuiObject());
    CMapUnit* unit = Create(7, unit_side::kPlayer);
    // Values pushed: reference id, direction, flag, facing, kind.
    Arrive(7, 0, {20, 2, 1, 0, -1});
    EXPECT_EQ(unit->placement.cell, 7);
    // Direction -1: the reference unit's own cell, taken, so its first free neighbour.
    Arrive(7, 0, {20, -1, 1, 0, -1});
    EXPECT_EQ(unit->placement.cell, 1);
    // The earlier picture does not stay behind.
    EXPECT_EQ(DrawnCell(world, 7)->FindChild(CMapCell::kUnitLayer), nullptr);
    EXPECT_EQ(world.GetCell(7)->unitId, -1);
    // A direction past the four (0 top .. 3 right) is no neighbour either: the reference unit's
    // own cell, taken, with its top neighbour taken too, so the left one.
    world.DeleteUnit(7);
    Create(7, unit_side::kPlayer);
    Occupy(1);
    Arrive(7, 0, {20, 4, 1, 0, -1});
    EXPECT_EQ(world.FindUnit(7)->placement.cell, 3);
}

TEST_F(ArrivalStateTest, AClipTooShortForItsRevealStillShowsTheUnitAtItsEnd)
{
    CSlgSymbolManager shortClips;
    ASSERT_TRUE(shortClips.ParseText("<symbol>" + test::Graphics(2) + "<movieclip name=\"ARIVE\" type=\"DEMO\"><layer>" +
                                         Keyframe("G1") + Keyframe("G1") + "</layer></movieclip></symbol>",
                                     ""));
    world.symbols = &shortClips;
    state.Reset(world);
    Create(7, unit_side::kEnemy);
    Run run = Arrive(7, 4, {0, 0, 0});
    EXPECT_EQ(run.shownAt, run.frames - 1) << "shown in the frame that sees the clip has played out";
    EXPECT_TRUE(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer)->IsVisible());
}

TEST_F(ArrivalStateTest, AComputerControlledPlayerUnitIsListedOnce)
{
    state.Reset(world);
    Create(7, unit_side::kPlayer);
    Arrive(7, 0, {0, 0, -1});
    Arrive(7, 5, {0, 0, -1});
    EXPECT_EQ(world.computerPlayerIds, std::vector<std::int32_t>{7});
}

// The cut-in's clip lookup, open to the arrival states built on it.
class CCutInKinds : public CArrivalState {
public:
    using CArrivalCutIn::ClipOfKind;
};

// Kinds 0..2 each have a clip; the value one past them, like -1, is no kind: nothing is made for
// it and the clips made stay as they are.
TEST_F(ArrivalStateTest, OnlyTheThreeKindsHaveACutInClip)
{
    CCutInKinds cutIn;
    cutIn.Reset(world);
    CClipState* first = cutIn.ClipOfKind(0, world);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CArrivalCutIn::ClipName(CArrivalCutIn::kKinds), nullptr);
    EXPECT_EQ(cutIn.ClipOfKind(CArrivalCutIn::kKinds, world), nullptr);
    EXPECT_EQ(cutIn.ClipOfKind(-1, world), nullptr);
    EXPECT_EQ(cutIn.ClipOfKind(0, world), first);
    EXPECT_EQ(cutIn.Clip(0), first);
    // The map's set-up makes the clips ahead: one step for each of the three kinds, no more.
    CCutInKinds ahead;
    std::vector<std::function<void()>> steps;
    ahead.CollectPictureSteps(world, &steps);
    EXPECT_EQ(steps.size(), static_cast<std::size_t>(CArrivalCutIn::kKinds));
    for (const auto& step : steps)
        step();
    EXPECT_NE(ahead.Clip(0), nullptr);
}

TEST_F(ArrivalStateTest, TheStateTableMakesTheArrivalStates)
{
    for (int id : {55, 57, 58})
        EXPECT_NE(MapStateRowOf(id), nullptr) << id;
    EXPECT_NE(dynamic_cast<CCreateUnitState*>(MakeMapState(55, world).get()), nullptr);
    EXPECT_NE(dynamic_cast<CArrivalState*>(MakeMapState(58, world).get()), nullptr);
}

} // namespace
} // namespace VDR
