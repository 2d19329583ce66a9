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
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/command/item_command.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/spirit_command.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/state_table.h"
#include "tests/game/map/command/selection_fixture.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"
#include "tests/platform/bmp_builder.h"
#include "game/gui/ability_look.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Activation by id from a table; everything else refused. What reaches a unit is kept.
class CTableHooks : public IUnitEffectHooks {
public:
    // The hooks are const, so this can write only to the mutable lists. A null unit is kept as -1,
    // as it is in Use.
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit* unit, int value) const override
    {
        applied.push_back({id, value, unit ? unit->id : -1});
    }
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override { return false; }
    // Only the ability's id decides. The unit and the value are ignored, so a test sets the
    // outcome through the usable set alone.
    bool CanActivate(const CAbilityEffect&, int id, CMapUnit*, int, CSlgWorld*) const override
    {
        return usable.count(id) != 0;
    }
    // Side and life are not looked at here, and neither is the spirit's id. When a listed unit
    // stays unmarked in a test, the refusal came from the state itself and not from this hook.
    bool CanTarget(const CAbilityEffect&, int, CMapUnit* unit, int, CSlgWorld*) const override
    {
        return unit && targets.count(unit->id) != 0;
    }
    void Use(const CAbilityEffect&, int id, CMapUnit* unit, int value, CSlgWorld*) const override
    {
        uses.push_back({id, value, unit ? unit->id : -1});
    }
    std::set<int> usable;
    // Unit ids a spirit may act on.
    std::set<int> targets;
    // Each entry is {ability id, value, unit id}, with -1 for no unit. Both lists are mutable
    // because the hook methods that fill them are const.
    mutable std::vector<std::vector<int>> applied;
    mutable std::vector<std::vector<int>> uses;
};

// Builds the whole GUI document the ring states take their panels from. The names SPIRIT1 to
// SPIRIT6 and ITEM1 to ITEM3 are the ones the tests look up, so a rename here has to be made there
// too.
std::string RingDefinitions(const testfixture::TempFolder& folder)
{
    std::string spiritItems, itemItems;
    for (int i = 1; i <= 6; ++i)
        spiritItems += "<widget name=\"SPIRIT" + std::to_string(i) + "\"><panel name=\"SPI\"/></widget>";
    // Three places, fewer than the five item slots some tests give the unit, so a ring that runs
    // out of room can be tested.
    for (int i = 1; i <= 3; ++i)
        itemItems += "<widget name=\"ITEM" + std::to_string(i) + "\"><button name=\"BTN\"/></widget>";
    // Within this text a button, number or gauge stands before the panel or circle that names it.
    // Both circles have an intro and an exit of 2 frames, which the frame counts in Open and
    // RunOut must exceed.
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

// Holds both rings in one state table with a single acting unit, number 3 on cell 1. Tests fill
// the unit's slots and the hooks' sets first and then call Open, since the ring is filled from
// them when it opens.
struct RingTest : ::testing::Test {
    RingTest()
    {
        // The definitions and both registries have to be in place before RegisterStates below,
        // because that call makes the states from sources.
        EXPECT_TRUE(definitions.Parse(RingDefinitions(folder)));
        sources.definitions = &definitions;
        InstallAbilityLook(spirits);
        // Nothing in the fixture writes this icon file, so these tests run without ability
        // pictures. ItemPicturesTest loads real ones for the items.
        spirits.Load("no_spirit_icons.xml");
        spirits.SetUnitHooks(&hooks);
        InstallAbilityLook(items);
        items.Load("no_item_icons.xml");
        items.SetUnitHooks(&hooks);
        sources.spirits = &spirits;
        sources.items = &items;
        test::BuildMap(&world, test::Line(4));
        world.services = &services;
        // The maker reads sources through this when a state is made, not when the lambda is
        // stored. The id is captured by value because the loop variable is gone by then.
        for (int id : test::state_group::kSelections)
            services.makers[id] = [this, id](CSlgWorld& w) { return MakeMapState(id, w, sources); };
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        // The plain pointers are taken before the table moves into the host. They do not own the
        // states. A state of another type would give null, which the tests assert against.
        spiritRing = dynamic_cast<CSpiritCommandState*>(table->GetState(26).get());
        itemRing = dynamic_cast<CItemCommandState*>(table->GetState(30).get());
        host->UseTable(std::move(table));
        unit = test::PlaceUnit(&world, 3, unit_side::kPlayer, 1);
        world.SetActingUnitId(3);
    }
    // Clears what an earlier round left, both its result and the scene's end state, so that one
    // test can open a ring several times. Ten frames are enough to get past the 2-frame intro.
    void Open(int id)
    {
        world.ctx.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(id);
        for (int f = 0; f < 10; ++f)
            host->Frame();
    }
    // Runs until the state has returned.
    void RunOut()
    {
        // The limit turns a state that never returns into a failed expectation instead of an
        // endless loop.
        for (int f = 0; f < 30 && host->SceneState() != CSlgStateStack::kMapEndState; ++f)
            host->Frame();
        EXPECT_EQ(host->SceneState(), CSlgStateStack::kMapEndState);
    }
    // n counts from 1, like the names in the definitions. The result is null when the item is
    // missing or holds something that is not a panel.
    IPanel* SpiritItem(int n) const
    {
        CCircleItem* item = spiritRing->Ring()->FindItem("SPIRIT" + std::to_string(n));
        return item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
    }

    // Members are destroyed in reverse order: the host goes first, then the world, the services
    // and the sources its states were made with. Keep the host below everything its states refer
    // to.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    CGuiDef definitions;
    CSpiritRegistry spirits;
    CItemRegistry items;
    CTableHooks hooks;
    CommandSources sources;
    test::CRecordingMapServices services;
    test::CSceneWorld world;
    std::unique_ptr<test::CStackHost> host;
    CSpiritCommandState* spiritRing = nullptr;
    CItemCommandState* itemRing = nullptr;
    CMapUnit* unit = nullptr;
};

TEST_F(RingTest, SpiritItemsShowTheirSlotsCostsAndCrosses)
{
    ASSERT_NE(spiritRing, nullptr);
    ASSERT_NE(spiritRing->Ring(), nullptr);
    // The cost shown is the SP the use takes: 4/5 of it, rounded down, with CONCENT, and no
    // floor but SPY's 1.
    struct Row {
        int spirit, cost;
        bool concent;
        // With CONCENT a cost of 7 gives 28 / 5 = 5 and a cost of 1 gives 4 / 5 = 0. SPY at 1
        // would also fall to 0 and is raised to 1, and SPY at 0 is raised even without the skill.
        int shown;
    } rows[] = {{spirit::AVOID, 10, true, 8}, {spirit::AVOID, 7, true, 5}, {spirit::AVOID, 1, true, 0},
                {spirit::AVOID, 0, true, 0},  {spirit::AVOID, 0, false, 0}, {spirit::AVOID, 10, false, 10},
                {spirit::SPY, 1, true, 1},    {spirit::SPY, 0, false, 1}};
    for (const Row& r : rows) {
        // Packs the row into one number for the failure message: the last digit is the skill, the
        // digits before it the cost. A cost of 7 with CONCENT ends in 071.
        SCOPED_TRACE(r.spirit * 1000 + r.cost * 10 + r.concent);
        // All rows share one unit, so skills and slots are reset before each of them. Otherwise
        // CONCENT from the first rows would still lower the later costs.
        unit->status.skillLevels.clear();
        if (r.concent)
            unit->status.SetSkillLevel(skill::CONCENT, 0, false);
        for (auto& slot : unit->status.spirits)
            slot = CIdValue(-1, 0);
        // Slot n belongs to item n + 1, and gaps stay open: slot 1 is empty, so SPIRIT2 is hidden
        // while slot 2 still shows as SPIRIT3.
        unit->status.spirits[0] = CIdValue(spirit::HIT, r.cost);
        unit->status.spirits[2] = CIdValue(r.spirit, r.cost);
        hooks.usable = {spirit::HIT};
        Open(26);
        EXPECT_TRUE(spiritRing->Ring()->IsItemShown("SPIRIT1"));
        EXPECT_FALSE(spiritRing->Ring()->IsItemShown("SPIRIT2"));
        EXPECT_TRUE(spiritRing->Ring()->IsItemShown("SPIRIT3"));
        EXPECT_EQ(spiritRing->Ring()->ShownCount(), 2);
        auto* spend = dynamic_cast<CNumberObject*>(SpiritItem(3)->FindChild("SP_SPEND"));
        ASSERT_NE(spend, nullptr);
        EXPECT_EQ(spend->GetValue(), r.shown);
        // A spirit the hook refuses keeps its place on the ring. It gets the cross and its button
        // goes inactive, while a usable one has neither.
        EXPECT_FALSE(SpiritItem(1)->FindChild("PEKE")->IsVisible());
        EXPECT_TRUE(SpiritItem(3)->FindChild("PEKE")->IsVisible());
        EXPECT_TRUE(SpiritItem(1)->FindChild("ICON")->IsActive());
        EXPECT_FALSE(SpiritItem(3)->FindChild("ICON")->IsActive());
        // Cancel: -1 after the exit.
        spiritRing->SetState(1);
        RunOut();
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    }
}

// The decision goes straight to the handler, past the button, and the usable set is empty here.
// The result 0 means decided, and the slot itself travels in kPanelChoice, not on the value stack.
TEST_F(RingTest, ADecidedSpiritLeavesItsSlot)
{
    unit->status.spirits[4] = CIdValue(spirit::HIT, 5);
    Open(26);
    spiritRing->Handler().OnSelect(test::Decide(4), world);
    RunOut();
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kPanelChoice), 4);
    EXPECT_TRUE(host->input.locked);
}

// Jumps by hand instead of through Open, then sends no input at all, so the -1 can only come from
// the state finding no acting unit.
TEST_F(RingTest, WithoutAnActingUnitTheRingsCancelAtOnce)
{
    world.SetActingUnitId(-1);
    for (int id : {26, 30}) {
        SCOPED_TRACE(id);
        world.ctx.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(id);
        RunOut();
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    }
}

// Unlike the spirit ring, this one closes gaps: an item that cannot be used is left out and the
// next usable one takes its place.
TEST_F(RingTest, ItemRingNumbersOnlyUsableConsumables)
{
    ASSERT_NE(itemRing, nullptr);
    unit->status.itemSlots = 5;
    // Keys 0 and 3 usable, key 1 refused, key 2 not a consumable, key 4 empty.
    unit->status.items = {{0, 0}, {1, 1}, {5, 2}, {0, 3}};
    // Item 5 stays usable for the hook on purpose. Its absence from the ring then shows the
    // consumable check at work, not the hook's refusal.
    hooks.usable = {0, 1, 5};
    hooks.usable.erase(1);
    Open(30);
    EXPECT_TRUE(itemRing->Ring()->IsItemShown("ITEM1"));
    EXPECT_TRUE(itemRing->Ring()->IsItemShown("ITEM2"));
    EXPECT_FALSE(itemRing->Ring()->IsItemShown("ITEM3"));
    // Reads the value the button would send when decided. The -99 stands for no button or no event
    // and cannot be mistaken for an item key.
    auto keyOf = [&](const char* name) {
        auto* button = dynamic_cast<CButton*>(itemRing->Ring()->FindItem(name)->GetHeld());
        return button && button->GetEvent() ? button->GetEvent()->value : -99;
    };
    EXPECT_EQ(keyOf("ITEM1"), 0);
    // The second place holds key 3, so the button carries the item's key and not its position on
    // the ring. That key is what ends up in kPanelChoice below.
    EXPECT_EQ(keyOf("ITEM2"), 3);
    itemRing->Handler().OnSelect(test::Decide(3), world);
    RunOut();
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kPanelChoice), 3);
}

// All five items share id 0, so the one usable id covers them. The first three fill the ring and
// the other two are dropped without an error.
TEST_F(RingTest, UsableItemsBeyondTheRingAreSkipped)
{
    unit->status.itemSlots = 5;
    unit->status.items = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    hooks.usable = {0};
    Open(30);
    EXPECT_EQ(itemRing->Ring()->ShownCount(), 3);
}

// Item buttons whose pictures are files: MEDI (0) on one, MAGAZINE (3) on another, OTSU (5, not
// a consumable, never on the ring) on a third. The item ring's panels are built in steps as the
// map's opening builds them.
struct ItemPicturesTest : RingTest {
    // The base has already built a table without pictures. This loads the item pictures and then
    // replaces that table with a new one whose panels are still to be built.
    ItemPicturesTest()
    {
        testfixture::BmpLayout bmp;
        bmp.pixels = {1, 2, 3, 0};
        const std::string image = folder.Write("item.bmp", testfixture::BuildBmp(bmp));
        std::string planes, sprites, symbols;
        // Each key gets a chain of names: plane P_, sprite S_, graphic G_, button B_ and at last
        // the icon button, such as MEDI_B. All three planes use the same image file and differ
        // only by name.
        for (const char* key : {"MEDI", "MAGAZINE", "OTSU"}) {
            const std::string k = key;
            planes += "<plane name=\"P_" + k + "\" src=\"" + image + "\"/>";
            sprites += "<sprite name=\"S_" + k + "\"><plane name=\"P_" + k +
                       "\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite>";
            // The graphic is named three times to give the button a picture for each of three
            // states. The test below reads states 0 and 2.
            symbols += "<graphic name=\"G_" + k + "\"><sprite name=\"S_" + k + "\"/></graphic>"
                       "<button name=\"B_" + k + "\"><range left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>"
                       "<symbol name=\"G_" + k + "\"/><symbol name=\"G_" + k + "\"/><symbol name=\"G_" + k +
                       "\"/></button>";
            buttons += "<button name=\"" + k + "_B\"><symbol name=\"B_" + k + "\"/></button>";
        }
        auto write = [this](const char* name, const std::string& text) {
            return folder.Write(name, {text.begin(), text.end()});
        };
        // Each file refers to the one before it by the path that write returned, so the order
        // planes, sprites, symbols, icons cannot change.
        const std::string planeFile = write("item_planes.xml", "<?xml version=\"1.0\"?><planedef>" + planes + "</planedef>");
        const std::string spriteFile =
            write("item_sprites.xml", "<spritedef><planedef src=\"" + planeFile + "\"/>" + sprites + "</spritedef>");
        const std::string symbolFile =
            write("item_symbols.xml", "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + spriteFile + "\"/>" +
                                          symbols + "</symbol>");
        items.Load(write("item_icons.xml", "<interface><symboldef src=\"" + symbolFile + "\"/>" + buttons +
                                               "</interface>"));
        auto table = CreateSlgStateTable(-1, world);
        // Has to come before RegisterStates. Otherwise the panels would be built during
        // registration and the pictures could not be seen as not yet loaded.
        table->DeferPanelBuilding(true);
        table->RegisterStates(world);
        // The pointer set by the base belongs to the table that is being replaced, so it is taken
        // again from the new one.
        itemRing = dynamic_cast<CItemCommandState*>(table->Find(30));
        host->UseTable(std::move(table));
    }
    // Asks by plane name and not by file, which is why OTSU can count as not loaded although MEDI
    // uses the same image.
    bool Loaded(const char* key)
    {
        CSpriteDb& db = AbilityDefinitions(items)->GetSymbols().Sprites();
        return db.IsLoaded(db.FindPlane(std::string("P_") + key));
    }
    CSpriteDb& ItemSprites() { return AbilityDefinitions(items)->GetSymbols().Sprites(); }

    std::string buttons;
};

TEST_F(ItemPicturesTest, TheRingsButtonPicturesAreLoadedWithItsPanelsAndOpeningItReadsNone)
{
    ASSERT_NE(itemRing, nullptr);
    EXPECT_FALSE(Loaded("MEDI"));
    // Builds in small steps until a call returns 0. The loop body is empty because the call does
    // the work.
    while (host->table->BuildPendingPanels(1) > 0) {
    }
    EXPECT_TRUE(Loaded("MEDI"));
    EXPECT_TRUE(Loaded("MAGAZINE"));
    EXPECT_FALSE(Loaded("OTSU"));
    // Kept as the mark to compare with: if the count is the same after the ring has opened,
    // opening it loaded no picture.
    const int loaded = ItemSprites().GetLoadedCount();

    unit->status.itemSlots = 2;
    unit->status.items = {{0, 0}, {3, 1}};
    hooks.usable = {0, 3};
    Open(30);
    ASSERT_TRUE(itemRing->Ring()->IsItemShown("ITEM2"));
    // Checked before the lookups below and again after them, so a load caused by a lookup is not
    // blamed on opening the ring.
    EXPECT_EQ(ItemSprites().GetLoadedCount(), loaded);
    // The buttons show the very planes loaded ahead.
    auto shownPlane = [&](const char* item, int state) -> const void* {
        // Returns the address of the plane, so equality means the same object and not merely an
        // equal picture. Any missing link in the chain gives null.
        auto* button = dynamic_cast<CStateButton*>(itemRing->Ring()->FindItem(item)->GetHeld());
        auto* graphic = button ? dynamic_cast<CGraphicObject*>(button->GetStateChild(state)) : nullptr;
        return graphic ? graphic->GetSprite().plane.get() : nullptr;
    };
    EXPECT_EQ(shownPlane("ITEM1", 0), ItemSprites().GetSpriteByName("S_MEDI").plane.get());
    EXPECT_EQ(shownPlane("ITEM2", 2), ItemSprites().GetSpriteByName("S_MAGAZINE").plane.get());
    EXPECT_EQ(ItemSprites().GetLoadedCount(), loaded);
}

// State 27 on a line of eight cells: the user (3) at cell 1, a player ally (4) at 2, a dead
// ally (5) at 3, an enemy (6) at 4, a neutral (7) at 5 and an enemy the spirit refuses (8) at 6.
struct SpiritTargetTest : RingTest {
    // Reuses the base's table but lays out a longer field. The old unit 3 and the player list are
    // cleared first, and unit is set again because it pointed to the cleared one.
    SpiritTargetTest()
    {
        world.effectLayer = &layer;
        world.ClearUnits();
        world.playerIds.clear();
        test::BuildMap(&world, test::Line(8));
        unit = test::PlaceUnit(&world, 3, unit_side::kPlayer, 1);
        test::PlaceUnit(&world, 4, unit_side::kPlayer, 2);
        test::PlaceUnit(&world, 5, unit_side::kPlayer, 3, unit_state::kDead);
        test::PlaceUnit(&world, 6, unit_side::kEnemy, 4);
        test::PlaceUnit(&world, 7, unit_side::kNeutral, 5);
        test::PlaceUnit(&world, 8, unit_side::kEnemy, 6);
        world.SetActingUnitId(3);
        // The dead ally 5 is accepted here and only 8 is left out. So 5 can be missing from the
        // marks only through the state's own check, and 8 only through the hook.
        hooks.targets = {3, 4, 5, 6, 7};
        target = dynamic_cast<CSpiritTargetState*>(host->table->GetState(27).get());
    }
    // Plays the part of the spirit ring: the spirit goes into its slot and the slot number into
    // kPanelChoice before the jump, because state 27 learns from there which spirit it serves. One
    // frame then lets it mark the cells.
    void Choose(int spiritId, int slot = 1)
    {
        unit->status.spirits[slot] = CIdValue(spiritId, 10);
        world.SetVariable(world_var::kPanelChoice, slot);
        world.ctx.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(27);
        host->Frame();
    }
    // Sets the cell and the unit separately, since nothing here derives one from the other.
    // Callers must pass a pair that matches the layout.
    void Point(int cell, int unitId)
    {
        world.SetVariable(world_var::kCursorCell, cell);
        world.SetVariable(world_var::kTargetUnit, unitId);
        host->Frame();
    }
    bool Ended() const { return host->SceneState() == CSlgStateStack::kMapEndState; }
    COverlaySettings& Settings() { return world.map->overlaySettings; }

    CEffectLayer layer;
    CSpiritTargetState* target = nullptr;
};

// Units 6 and 7 stand on cells 4 and 5. The ally on cell 2 is left out although the hook accepts
// it, and the enemy on cell 6 because the hook refuses it.
TEST_F(SpiritTargetTest, AnEnemySpiritMarksEnemyAndNeutralUnitsItMayActOn)
{
    ASSERT_NE(target, nullptr);
    Choose(spirit::WEAK);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{4, 5}));
    EXPECT_EQ(world.GetCell(4)->marks.routeCost, 1);
    EXPECT_TRUE(Settings().moveRange);
    EXPECT_TRUE(Settings().highlight);
    EXPECT_FALSE(host->input.locked);
    EXPECT_TRUE(host->input.dragSuspended);
}

// The user on cell 1 counts as a target of its own spirit. The ally on cell 3 is accepted by the
// hook but dead, so its cell stays unmarked.
TEST_F(SpiritTargetTest, AnAllySpiritMarksLivePlayerUnitsTheUserIncluded)
{
    Choose(spirit::FRIEND);
    EXPECT_EQ(world.markedCells, (std::set<std::int32_t>{1, 2}));
}

TEST_F(SpiritTargetTest, ADecideCountsOnlyOnAMarkedCell)
{
    Choose(spirit::FRIEND);
    // The neutral's cell is not marked for an ally spirit: the click is ignored.
    world.SetVariable(world_var::kCursorCell, 5);
    // Unit 7 is on the hook's list, so it is the missing mark that makes the state drop this
    // decision and return to choosing.
    world.SetVariable(world_var::kTargetUnit, 7);
    target->SetState(CSpiritTargetState::kDecided);
    host->Frame();
    EXPECT_FALSE(Ended());
    EXPECT_EQ(target->GetState(), CSpiritTargetState::kChoosing);
    world.SetVariable(world_var::kCursorCell, 2);
    world.SetVariable(world_var::kTargetUnit, 4);
    target->SetState(CSpiritTargetState::kDecided);
    host->Frame();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), 4);
    // Finished: marks, overlays and drag suspension undone, the input locked.
    EXPECT_TRUE(world.markedCells.empty());
    // Marked cells carry a route cost of 1 while choosing. Back at -1, the cell no longer counts
    // as reachable.
    EXPECT_EQ(world.GetCell(2)->marks.routeCost, -1);
    EXPECT_FALSE(Settings().moveRange);
    EXPECT_FALSE(Settings().highlight);
    EXPECT_TRUE(host->input.locked);
    EXPECT_FALSE(host->input.dragSuspended);
}

TEST_F(SpiritTargetTest, HoveringSwitchesThePanelAndLeavingHidesIt)
{
    Choose(spirit::WEAK);
    // Drops whatever opening the state recorded, so the list below holds the hover calls alone.
    services.calls.clear();
    Point(4, 6);
    Point(4, 6);
    Point(5, 7);
    // Cell 3 holds a unit but is not marked for this spirit, so the panel is hidden and nothing is
    // filled. Returning to unit 6 afterwards fills the panel anew, because hiding also forgets who
    // was shown.
    Point(3, 5);
    Point(4, 6);
    target->SetState(CSpiritTargetState::kCancelled);
    host->Frame();
    // Enemy and neutral on the left panel; the same unit again fills nothing; an unmarked cell
    // hides; the cancel hides what is shown.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"fill 0 6", "show 0", "hide 0", "fill 0 7", "show 0",
                                                        "hide 0", "fill 0 6", "show 0", "hide 0"}));
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    EXPECT_TRUE(world.markedCells.empty());
}

// The unit's side picks the panel: 1 for a player unit, 0 for the enemy and the neutral in the
// test above.
TEST_F(SpiritTargetTest, AnAllyIsShownOnTheRightPanel)
{
    Choose(spirit::FRIEND);
    services.calls.clear();
    Point(2, 4);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"fill 1 4", "show 1"}));
    EXPECT_EQ(target->ShownPanel(), 1);
}

TEST_F(SpiritTargetTest, AUserSpiritAnswersAtOnceWithTheUser)
{
    // Preset to an enemy so that the 3 expected at the end proves the state wrote the user's id
    // itself.
    world.SetVariable(world_var::kTargetUnit, 6);
    Choose(spirit::HIT);
    host->Frame();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), 3);
    EXPECT_TRUE(world.markedCells.empty());
    EXPECT_FALSE(Settings().moveRange);
}

TEST_F(SpiritTargetTest, ASlotOutsideTheSixOrAnEmptyOneAnswersCancel)
{
    // -1 and 6 lie just outside the valid slots 0 to 5, while 2 is a valid slot that is emptied
    // below. Choose is not used because it would write a spirit into the slot.
    for (int slot : {-1, 6, 2}) {
        SCOPED_TRACE(slot);
        unit->status.spirits[2] = CIdValue(-1, 0);
        world.SetVariable(world_var::kPanelChoice, slot);
        world.ctx.valueStack.clear();
        host->scene->SetState(0);
        host->stack->JumpScene(27);
        host->Frame();
        EXPECT_TRUE(Ended());
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
    }
}

} // namespace
} // namespace VDR
