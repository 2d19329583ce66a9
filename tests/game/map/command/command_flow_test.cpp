// The spirit and item commands' flows over scripted stand-ins for the ring, target, display and
// application states, and the item use itself.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/ability_effect.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/item_command.h"
#include "game/map/command/spirit_command.h"
#include "game/map/states/state_table.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Records its id when entered, pushes the next scripted result (none when the script says
// kNothing) and returns.
class CScriptedState : public CSimpleState {
public:
    // A queue entry with this value is used up without pushing anything, so {N, 0} means no answer
    // on the first visit and 0 on the second. It lies apart from 0 and -1, the answers the rows
    // use.
    static constexpr int kNothing = -1000;
    CScriptedState(int id, std::vector<int>* log, std::deque<int>* results) : m_id(id), m_log(log), m_results(results) {}
    // All the work is done on entry. The mode is taken off before the result goes on, as both use
    // the top of the stack, and the result is in place before the caller gets control back.
    void OnInit(CSceneContext& ctx) override
    {
        m_log->push_back(m_id);
        if (m_id == 38) {
            // The display removes its mode itself.
            m_modes.push_back(ctx.TopValue());
            ctx.PopValue();
        }
        if (!m_results->empty()) {
            const int r = m_results->front();
            m_results->pop_front();
            if (r != kNothing)
                ctx.PushValue(r);
        }
        ReturnState();
    }
    std::vector<int> m_modes;

private:
    int m_id;
    std::vector<int>* m_log;
    std::deque<int>* m_results;
};

struct FlowTest : ::testing::Test {
    FlowTest()
    {
        test::BuildMap(&world, test::Line(4));
        world.services = &services;
        for (int id : test::state_group::kSelections)
            services.makers[id] = [this, id](CSlgWorld& w) { return MakeMapState(id, w, sources); };
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        // The ring, target, display and application states stand in as scripted ones.
        for (int id : {26, 27, 28, 30, 38}) {
            // results[id] creates the queue when it is first named. Nodes of a std::map do not
            // move when more ids are added, so the address stays good; for the same reason the
            // tests empty the queues and leave the map's entries in place.
            auto s = orvascoEngine::make_ref<CScriptedState>(id, &log, &results[id]);
            if (id == 38)
                display = s.get();
            table->Insert(id, s);
        }
        host->UseTable(std::move(table));
    }
    // Runs a state until the stack empties; the value stack afterwards.
    std::deque<int> Run(int id)
    {
        world.ctx.valueStack.clear();
        // Without this reset a second run would find the scene still at kMapEndState from the one
        // before, and the loop below would stop before its first frame.
        host->scene->SetState(0);
        host->stack->JumpScene(id);
        for (int f = 0; f < 100 && host->SceneState() != CSlgStateStack::kMapEndState; ++f)
            host->Frame();
        // A flow that hangs runs into the limit of 100 frames and fails here instead of blocking
        // the test.
        EXPECT_EQ(host->SceneState(), CSlgStateStack::kMapEndState);
        return world.ctx.valueStack;
    }

    // Members are destroyed in reverse order: the host goes before the world it was built on, and
    // the world before the services it points to.
    CommandSources sources;
    test::CRecordingMapServices services;
    test::CSceneWorld world;
    std::unique_ptr<test::CStackHost> host;
    std::vector<int> log;
    std::map<int, std::deque<int>> results;
    CScriptedState* display = nullptr;
};

// Only 26 and 27 are given answers; 38 and 28 have empty queues and push nothing. A missing answer
// must act like -1: from the ring it ends the command, from the target choice it leads back to the
// ring, which is why the last row visits 26 and 27 twice.
TEST_F(FlowTest, SpiritFlowRoutesEachResult)
{
    constexpr int N = CScriptedState::kNothing;
    struct Row {
        const char* what;
        std::vector<int> ring, target;
        std::vector<int> calls;
        std::deque<int> result;
        bool unlocked;
    } rows[] = {
        {"used", {0}, {0}, {26, 27, 38, 28}, {0}, true},
        {"ring cancelled", {-1}, {}, {26}, {-1}, true},
        {"ring answered nothing", {N}, {}, {26}, {-1}, true},
        {"target cancelled back to the ring", {0, -1}, {-1}, {26, 27, 26}, {-1}, true},
        {"target answered nothing", {0, 0}, {N, 0}, {26, 27, 26, 27, 38, 28}, {0}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        log.clear();
        for (auto& [id, queue] : results)
            queue.clear();
        results[26].assign(r.ring.begin(), r.ring.end());
        results[27].assign(r.target.begin(), r.target.end());
        // Starts locked, so an unlocked input afterwards can only be the flow's own doing.
        host->input.locked = true;
        EXPECT_EQ(Run(25), r.result);
        EXPECT_EQ(log, r.calls);
        EXPECT_EQ(!host->input.locked, r.unlocked);
    }
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->m_modes.back(), 3);
}

TEST_F(FlowTest, ItemFlowRoutesEachResultAndLocksTheInput)
{
    constexpr int N = CScriptedState::kNothing;
    struct Row {
        const char* what;
        std::vector<int> ring;
        std::vector<int> calls;
        std::deque<int> result;
    } rows[] = {
        {"used", {0}, {30, 38}, {0}},
        {"cancelled", {-1}, {30}, {-1}},
        {"ring answered nothing", {N}, {30}, {-1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        log.clear();
        for (auto& [id, queue] : results)
            queue.clear();
        results[30].assign(r.ring.begin(), r.ring.end());
        // The reverse of the spirit flow: the input starts open and must end locked in each row,
        // cancelled or not.
        host->input.locked = false;
        EXPECT_EQ(Run(29), r.result);
        EXPECT_EQ(log, r.calls);
        EXPECT_TRUE(host->input.locked);
    }
    EXPECT_EQ(display->m_modes.back(), 4);
}

// Counts the uses (and the slots applied to a unit) that reach the registry's hooks.
class CUseHooks : public IUnitEffectHooks {
public:
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit* unit, int value) const override
    {
        applied.push_back({id, value, unit ? unit->id : -1});
    }
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override { return false; }
    // This and CanTarget agree to everything, so when an item is not used, the refusal did not
    // come from the hooks.
    bool CanActivate(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return true; }
    bool CanTarget(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return true; }
    void Use(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld*) const override
    {
        uses.push_back({id, value, unit ? unit->id : -1});
    }
    // Mutable because the hook methods are const. A row is item id, value and unit id, with -1 for
    // no unit.
    mutable std::vector<std::vector<int>> uses;
    mutable std::vector<std::vector<int>> applied;
};

TEST_F(FlowTest, ItemUseTakesOnlyTheChosenKeysItem)
{
    CItemRegistry items;
    items.Load("no_item_icons.xml");
    CUseHooks hooks;
    items.SetUnitHooks(&hooks);
    world.databases.items = &items;
    CProgressStore& stock = services.store;
    stock.AddItem(0);
    stock.AddItem(0);
    stock.AddItem(0);
    CMapUnit* unit = test::PlaceUnit(&world, 5, unit_side::kPlayer, 1);
    // The panel's choice is matched with the second number of an entry, not with its position.
    // Choice 3 therefore finds {0, 3}, the third entry: item 0 is used with value 3 on unit 5, {0,
    // 0} and {2, 1} remain, and the stock of item 0 falls from 3 to 2.
    unit->status.items = {{0, 0}, {2, 1}, {0, 3}};
    world.SetActingUnitId(5);

    world.SetVariable(world_var::kPanelChoice, 3);
    Run(31);
    EXPECT_EQ(hooks.uses, (std::vector<std::vector<int>>{{0, 3, 5}}));
    ASSERT_EQ(unit->status.items.size(), 2u);
    EXPECT_EQ(unit->status.items[0].value, 0);  // the other unit of the same item stays
    EXPECT_EQ(stock.GetItemCount(0), 2);

    // A key without an item, or no acting unit: nothing is used and no stock lowered.
    for (int key : {3, 6, -1}) {
        // Key 3 went with the use above, and no entry ever had 6 or -1.
        world.SetVariable(world_var::kPanelChoice, key);
        Run(31);
    }
    world.SetActingUnitId(-1);
    // Unit 5 still holds an item under key 0, so only the missing acting unit can stop this use.
    world.SetVariable(world_var::kPanelChoice, 0);
    Run(31);
    EXPECT_EQ(hooks.uses.size(), 1u);
    EXPECT_EQ(stock.GetItemCount(0), 2);
    EXPECT_EQ(unit->status.items.size(), 2u);
}

} // namespace
} // namespace VDR
