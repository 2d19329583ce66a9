// The spirit ring (26) and the item ring (30): which items show, what they show and bind, and
// the results they leave after their exit.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/data/ability_effect.h"
#include "game/data/item_effects.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/command/item_command.h"
#include "game/map/command/selection_states.h"
#include "game/map/command/spirit_command.h"
#include "game/map/state_table.h"
#include "tests/game/map/command/selection_fixture.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Activation by id from a table; everything else refused.
class CTableHooks : public IUnitEffectHooks {
public:
    void ApplyToUnit(const CAbilityEffect&, int, CMapUnit*, int) const override {}
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override { return false; }
    bool CanActivate(const CAbilityEffect&, int id, CMapUnit*, int, CSlgWorld*) const override
    {
        return usable.count(id) != 0;
    }
    bool CanTarget(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return false; }
    void Use(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override {}
    std::set<int> usable;
};

std::string RingDefinitions(const testfixture::TempFolder& folder)
{
    std::string spiritItems, itemItems;
    for (int i = 1; i <= 6; ++i)
        spiritItems += "<widget name=\"SPIRIT" + std::to_string(i) + "\"><panel name=\"SPI\"/></widget>";
    for (int i = 1; i <= 3; ++i)
        itemItems += "<widget name=\"ITEM" + std::to_string(i) + "\"><button name=\"BTN\"/></widget>";
    return "<interface>" + test::WriteSelectionSymbols(folder) +
           "<button name=\"BTN\"><symbol name=\"S\"/></button>"
           "<graphic name=\"CROSS\"><symbol name=\"G\"/></graphic>"
           "<remain name=\"R\"><current_num_n name=\"N\"/><current_num_e name=\"N\"/></remain>"
           "<gage name=\"GA\"><current_gage name=\"G\"/><remain name=\"R\"/></gage>"
           "<panel name=\"SPI\"><widget name=\"ICON\"><button name=\"BTN\"/></widget>"
           "<widget name=\"SP_SPEND\"><num name=\"N\"/></widget>"
           "<widget name=\"PEKE\"><graphic name=\"CROSS\"/></widget></panel>"
           "<panel name=\"SP_MAP\"><widget name=\"GAGE\"><gage name=\"GA\"/></widget></panel>"
           "<circle name=\"SPIRIT_CIRCLE\"><r value=\"40\"/><frame intro=\"2\" exit=\"2\"/>" + spiritItems +
           "</circle>"
           "<circle name=\"ITEM_CIRCLE\"><r value=\"40\"/><frame intro=\"2\" exit=\"2\"/>" + itemItems + "</circle>"
           "</interface>";
}

struct RingTest : ::testing::Test {
    RingTest()
    {
        EXPECT_TRUE(definitions.Parse(RingDefinitions(folder)));
        sources.definitions = &definitions;
        spirits.Load("no_spirit_icons.xml");
        spirits.SetUnitHooks(&hooks);
        items.Load("no_item_icons.xml");
        items.SetUnitHooks(&hooks);
        sources.spirits = &spirits;
        sources.items = &items;
        test::BuildMap(&world, test::Line(4));
        world.services = &services;
        for (int id : SelectionStateIds())
            services.makers[id] = [this, id](CSlgWorld& w) { return MakeSelectionState(id, w, sources); };
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        spiritRing = dynamic_cast<CSpiritCommandState*>(table->GetState(26).get());
        itemRing = dynamic_cast<CItemCommandState*>(table->GetState(30).get());
        host->UseTable(std::move(table));
        unit = test::PlaceUnit(&world, 3, unit_side::kPlayer, 1);
        world.SetActingUnitId(3);
    }
    void Open(int id)
    {
        world.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(id);
        for (int f = 0; f < 10; ++f)
            host->Frame();
    }
    // Runs until the state has returned.
    void RunOut()
    {
        for (int f = 0; f < 30 && host->SceneState() != CSlgStateStack::kMapEndState; ++f)
            host->Frame();
        EXPECT_EQ(host->SceneState(), CSlgStateStack::kMapEndState);
    }
    IPanel* SpiritItem(int n) const
    {
        CCircleItem* item = spiritRing->Ring()->FindItem("SPIRIT" + std::to_string(n));
        return item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    CGuiDef definitions;
    CSpiritRegistry spirits;
    CItemRegistry items;
    CTableHooks hooks;
    CommandSources sources;
    test::CRecordingMapServices services;
    CSlgWorld world;
    std::unique_ptr<test::CStackHost> host;
    CSpiritCommandState* spiritRing = nullptr;
    CItemCommandState* itemRing = nullptr;
    CMapUnit* unit = nullptr;
};

TEST_F(RingTest, SpiritItemsShowTheirSlotsCostsAndCrosses)
{
    ASSERT_NE(spiritRing, nullptr);
    ASSERT_NE(spiritRing->Ring(), nullptr);
    struct Row {
        int cost;
        bool concent;
        int shown;
    } rows[] = {{10, true, 8}, {7, true, 5}, {1, true, 1}, {0, true, 1}, {0, false, 0}, {10, false, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cost * 10 + r.concent);
        unit->status.skillLevels.clear();
        if (r.concent)
            unit->status.SetSkillLevel(skill::CONCENT, 0, false);
        for (auto& slot : unit->status.spirits)
            slot = CIdValue(-1, 0);
        unit->status.spirits[0] = CIdValue(spirit::HIT, r.cost);
        unit->status.spirits[2] = CIdValue(spirit::AVOID, r.cost);
        hooks.usable = {spirit::HIT};
        Open(26);
        EXPECT_TRUE(spiritRing->Ring()->IsItemShown("SPIRIT1"));
        EXPECT_FALSE(spiritRing->Ring()->IsItemShown("SPIRIT2"));
        EXPECT_TRUE(spiritRing->Ring()->IsItemShown("SPIRIT3"));
        EXPECT_EQ(spiritRing->Ring()->ShownCount(), 2);
        auto* spend = dynamic_cast<CNumberObject*>(SpiritItem(3)->FindChild("SP_SPEND"));
        ASSERT_NE(spend, nullptr);
        EXPECT_EQ(spend->GetValue(), r.shown);
        EXPECT_FALSE(SpiritItem(1)->FindChild("PEKE")->IsVisible());
        EXPECT_TRUE(SpiritItem(3)->FindChild("PEKE")->IsVisible());
        EXPECT_TRUE(SpiritItem(1)->FindChild("ICON")->IsActive());
        EXPECT_FALSE(SpiritItem(3)->FindChild("ICON")->IsActive());
        // Cancel: -1 after the exit.
        spiritRing->SetState(1);
        RunOut();
        EXPECT_EQ(world.valueStack, (std::deque<int>{-1}));
    }
}

TEST_F(RingTest, ADecidedSpiritLeavesItsSlot)
{
    unit->status.spirits[4] = CIdValue(spirit::HIT, 5);
    Open(26);
    spiritRing->Handler().OnSelect(test::Decide(4), world);
    RunOut();
    EXPECT_EQ(world.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kPanelChoice), 4);
    EXPECT_TRUE(host->input.locked);
}

TEST_F(RingTest, WithoutAnActingUnitTheRingsCancelAtOnce)
{
    world.SetActingUnitId(-1);
    for (int id : {26, 30}) {
        SCOPED_TRACE(id);
        world.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(id);
        RunOut();
        EXPECT_EQ(world.valueStack, (std::deque<int>{-1}));
    }
}

TEST_F(RingTest, ItemRingNumbersOnlyUsableConsumables)
{
    ASSERT_NE(itemRing, nullptr);
    unit->status.itemSlots = 5;
    // Keys 0 and 3 usable, key 1 refused, key 2 not a consumable, key 4 empty.
    unit->status.items = {{0, 0}, {1, 1}, {5, 2}, {0, 3}};
    hooks.usable = {0, 1, 5};
    hooks.usable.erase(1);
    Open(30);
    EXPECT_TRUE(itemRing->Ring()->IsItemShown("ITEM1"));
    EXPECT_TRUE(itemRing->Ring()->IsItemShown("ITEM2"));
    EXPECT_FALSE(itemRing->Ring()->IsItemShown("ITEM3"));
    auto keyOf = [&](const char* name) {
        auto* button = dynamic_cast<CButton*>(itemRing->Ring()->FindItem(name)->GetHeld());
        return button && button->GetEvent() ? button->GetEvent()->value : -99;
    };
    EXPECT_EQ(keyOf("ITEM1"), 0);
    EXPECT_EQ(keyOf("ITEM2"), 3);
    itemRing->Handler().OnSelect(test::Decide(3), world);
    RunOut();
    EXPECT_EQ(world.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kPanelChoice), 3);
}

TEST_F(RingTest, UsableItemsBeyondTheRingAreSkipped)
{
    unit->status.itemSlots = 5;
    unit->status.items = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    hooks.usable = {0};
    Open(30);
    EXPECT_EQ(itemRing->Ring()->ShownCount(), 3);
}

} // namespace
} // namespace VDR
