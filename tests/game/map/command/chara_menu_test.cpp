// The unit's command ring: which items it offers, and what it tells its caller after a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "command_fixture.h"
#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/map/command/chara_menu.h"

namespace VDR::test {
namespace {

// Checks the unit's command ring by running the menu as state 5 under a driver that records what
// returns to it. Setup gives unit 1 on cell 12 one weapon and makes it the acting unit. Opening
// the menu attaches a hand-built ring and runs frames until its items can be read. Tests then
// inspect the ring, or decide an item and look at the value stack, the log and the driver's list
// of returned states. The world outlives each opening, so a test that opens the menu again must
// first reset the host and the driver and undo whatever the previous run left.
class CharaMenuTest : public CommandTest {
protected:
    // The ring as the definitions build it: buttons, and ATK a panel with "ATK_B" and "BATSU".
    static CCircleMenu* MakeRing(CGuiObject** cross)
    {
        auto* ring = new CCircleMenu();
        ring->SetRadius(40);
        for (const std::string& name : CCharaMenu::ItemNames()) {
            auto* item = new CCircleItem();
            auto* button = new CButton();
            button->SetHitRect({-10, -10, 10, 10});
            // ATK is wrapped in a panel so that its cross can be shown or hidden apart from the
            // button. This branch is also the only one that sets the caller's cross pointer.
            if (name == "ATK") {
                auto* panel = new CPanel();
                panel->AddChild(button, "ATK_B");
                auto* batsu = new CButton();
                panel->AddChild(batsu, "BATSU");
                *cross = batsu;
                item->SetHeld(panel);
            } else {
                item->SetHeld(button);
            }
            ring->AddItem(item, name);
        }
        return ring;
    }
    void SetUp() override
    {
        CommandTest::SetUp();
        unit = Unit(1, 0, 12);
        auto w = CreateWeapon(weapon_kind::FIGHT);
        w->definition.kind = weapon_kind::FIGHT;
        w->definition.p = true;
        world.AddWeapon(10, std::move(w));
        unit->status.weaponIds.push_back(10);
        unit->hasWeapons = 1;
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kPhaseSide, 0);
    }
    CCharaMenu* OpenMenu()
    {
        Start(5);
        auto* menu = dynamic_cast<CCharaMenu*>(host->table->Find(5));
        menu->AttachRing(MakeRing(&cross));
        // The item list is read from the ring only after these frames, which give the menu time to
        // fill and open it.
        for (int i = 0; i < 40; ++i)
            host->Frame();
        return menu;
    }
    // The items on the ring, in order.
    std::vector<std::string> Shown(CCharaMenu* menu) const
    {
        // Names are recovered by comparing pointers, so the result follows the ring's slot order
        // and not the order of ItemNames. Empty slots are skipped first, because a null child
        // would match any name whose lookup also gives null.
        std::vector<std::string> out;
        for (int k = 0; k < 16; ++k) {
            CGuiObject* child = menu->Ring()->ChildList().FindChild(k);
            if (!child)
                continue;
            for (const std::string& name : CCharaMenu::ItemNames())
                if (menu->Ring()->FindItem(name) == child)
                    out.push_back(name);
        }
        return out;
    }
    void Decide(CCharaMenu* menu, const std::string& name)
    {
        // Takes the button straight from the ring and decides it, with no pointer input. For ATK
        // the held object is a panel, so the button is its child ATK_B. The name must be one the
        // ring has, as the lookup is not checked.
        CGuiObject* held = menu->Ring()->FindItem(name)->GetHeld();
        if (auto* panel = dynamic_cast<IPanel*>(held))
            held = panel->FindChild("ATK_B");
        static_cast<CButton*>(held)->OnDecide(world);
    }

    CMapUnit* unit = nullptr;
    // Set anew by each OpenMenu and belonging to the ring built then, so read it only after the
    // latest opening.
    CGuiObject* cross = nullptr;
};

// Each row opens a fresh menu for one action state. In state 0 the ring has SPEC but no END; from
// state 1 on it has END but neither SP nor SPEC. After an attack (2), HITAWAY brings MOVE back,
// and TWICE_ATTACK brings ATK back at morale 120 but not at 100.
TEST_F(CharaMenuTest, ItemsFollowTheActionStateFlagsAndSkills)
{
    struct Row {
        const char* name;
        int actionState, condition, skill, morale;  // condition: the status counter running, -1 none
        bool moveFlag;
        std::vector<std::string> items;
    };
    constexpr int kNone = -1;
    constexpr int kAction = status_counter::kAction;
    const Row rows[] = {
        {"ready", 0, kNone, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"ready, no MOVE flag", 0, kNone, -1, 100, false, {"ATK", "SP", "SPEC"}},
        {"ready but unable to act", 0, kAction, -1, 100, true, {"SPEC"}},
        // The other conditions leave every command.
        {"ready, move halved", 0, status_counter::kMove, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"ready, toughness halved", 0, status_counter::kDefence, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"ready, hit halved", 0, status_counter::kHit, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"ready, avoid halved", 0, status_counter::kAvoid, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"moved", 1, kNone, -1, 100, true, {"ATK", "END"}},
        {"attacked, HITAWAY", 2, kNone, skill::HITAWAY, 100, true, {"MOVE", "END"}},
        {"attacked, TWICE_ATTACK able", 2, kNone, skill::TWICE_ATTACK, 120, true, {"ATK", "END"}},
        {"attacked, TWICE_ATTACK unable", 2, kNone, skill::TWICE_ATTACK, 100, true, {"END"}},
        {"attacked, TWICE_ATTACK_ENEMY", 2, kNone, skill::TWICE_ATTACK_ENEMY, 100, true, {"ATK", "END"}},
        {"moved after attacking", 3, kNone, -1, 100, true, {"END"}},
        {"finished", 4, kNone, -1, 100, true, {"END"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        unit->placement.actionState = r.actionState;
        // All rows share one unit, so counters and skills are emptied before the row's own are
        // set; otherwise an earlier condition or skill would change later rings.
        std::fill(std::begin(unit->status.counters), std::end(unit->status.counters), 0);
        if (r.condition != kNone)
            unit->status.counters[r.condition] = 1;
        unit->status.morale = r.morale;
        unit->status.skills.clear();
        unit->status.skillLevels.clear();
        if (r.skill >= 0) {
            // A skill is entered in both lists, which are cleared and filled together to stay in
            // step.
            unit->status.skills.push_back({r.skill, 1});
            unit->status.skillLevels.push_back({r.skill, 0});
        }
        unit->placement.commands[unit_command::kMove] = r.moveFlag;
        host.reset();
        log.clear();
        driver->returned.clear();
        driver->SetState(0);
        CCharaMenu* menu = OpenMenu();
        EXPECT_EQ(Shown(menu), r.items);
    }
}

// Like the map's other screens, the ring is built from the world's definition set when it has
// one; here the scene holds none.
TEST_F(CharaMenuTest, TheRingComesFromTheWorldsDefinitions)
{
    CGuiDef definitions;
    ASSERT_TRUE(definitions.Parse("<interface><circle name=\"CHARA_CIRCLE\"><r value=\"40\"/>"
                                  "<widget name=\"MOVE\"><obj type=\"BUTTON\"/></widget>"
                                  "<widget name=\"END\"><obj type=\"BUTTON\"/></widget></circle></interface>"));
    world.guiDef = &definitions;
    // Start is used instead of OpenMenu, which would attach the hand-built ring and hide where
    // this one came from.
    Start(5);
    auto* menu = dynamic_cast<CCharaMenu*>(host->table->Find(5));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->Ring(), nullptr);
    EXPECT_NE(menu->Ring()->FindItem("MOVE"), nullptr);
    // The host goes first, then the pointer, while the local definitions still exist; the world
    // must not keep a pointer to them after the test body ends.
    host.reset();
    world.guiDef = nullptr;
}

TEST_F(CharaMenuTest, LoveNeedsAPartnerWithinJump)
{
    Unit(2, 0, 13);
    // Only this unit's side of the link is set, and that is enough for LOVE to appear.
    unit->linkedUnits = {2};
    CCharaMenu* menu = OpenMenu();
    EXPECT_EQ(Shown(menu), (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC", "LOVE"}));
    world.GetCell(13)->terrain.height = 3;  // jump 2
    EXPECT_FALSE(CCharaMenu::HasAdjacentLinkedUnit(*unit, world));
    // The limit is inclusive: with jump 2, a height of 3 rules the partner out and 2 lets it in.
    world.GetCell(13)->terrain.height = 2;
    EXPECT_TRUE(CCharaMenu::HasAdjacentLinkedUnit(*unit, world));
}

TEST_F(CharaMenuTest, TheCrossShowsWhenNoWeaponIsUsable)
{
    Unit(3, 1, 13);  // a foe within reach
    CCharaMenu* menu = OpenMenu();
    ASSERT_NE(cross, nullptr);
    EXPECT_FALSE(cross->IsVisible());
    (void)menu;
    world.FindWeapon(10)->definition.enCost = 500;  // more than the unit's EN
    // The weapon's new cost is judged by a newly opened menu, which also points cross at the new
    // ring's BATSU.
    host.reset();
    driver->returned.clear();
    driver->SetState(0);
    OpenMenu();
    EXPECT_TRUE(cross->IsVisible());
}

TEST_F(CharaMenuTest, CommandResultsForTheCaller)
{
    struct Row {
        int result;
        std::vector<int> left;
        bool reopened;
    };
    // Results 2 and 0 reach the caller unchanged, and 5 arrives as 0. With -1 the menu takes the
    // value off the stack, returns nothing and shows its ring again.
    for (const Row& r : {Row{2, {2}, false}, Row{0, {0}, false}, Row{5, {0}, false}, Row{-1, {}, true}}) {
        SCOPED_TRACE(r.result);
        host.reset();
        log.clear();
        world.ctx.valueStack.clear();
        driver->returned.clear();
        driver->SetState(0);
        // Deciding ATK calls state 12, replaced here by a scripted one that gives the row's
        // result.
        Script(12, {r.result});
        CCharaMenu* menu = OpenMenu();
        Decide(menu, "ATK");
        // Stops as soon as the menu returns. In the -1 row it never does, so all 60 frames run and
        // the ring has time to come back.
        for (int i = 0; i < 60 && driver->returned.empty(); ++i)
            host->Frame();
        EXPECT_EQ(log, (std::vector<std::string>{"12"}));
        if (r.reopened) {
            EXPECT_TRUE(driver->returned.empty());
            EXPECT_EQ(Shown(menu), (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC"}));
        } else {
            EXPECT_EQ(driver->returned, (std::vector<int>{5}));
        }
        EXPECT_EQ(Stack(), r.left);
    }
}

// After a command the pointer goes to where the unit stands on screen then: a command that
// moved the view (a blast, a scripted scroll) leaves it elsewhere than when the ring opened.
TEST_F(CharaMenuTest, AfterACommandThePointerGoesToTheUnitWhereTheViewNowShowsIt)
{
    DrawnCell(world, 12)->SetX(100);
    DrawnCell(world, 12)->SetY(50);
    CScriptedState* attack = Script(12, {0});
    // Moves the view from (188, 174) to (148, 198) while the command runs. A pointer placed by the
    // old view would land at (320, 238) instead of the expected (280, 262).
    attack->onUpdate = [this](CSceneContext&) {
        world.map->SetX(world.map->X() - 40);
        world.map->SetY(world.map->Y() + 24);
    };
    CCharaMenu* menu = OpenMenu();
    // The ring centred the view on the unit's cell: 288 - 100 and 224 - 50.
    ASSERT_EQ(world.map->X(), 188);
    ASSERT_EQ(world.map->Y(), 174);
    Decide(menu, "ATK");
    Run(60);
    ASSERT_EQ(driver->returned, (std::vector<int>{5}));
    EXPECT_EQ(Stack(), (std::vector<int>{0}));
    // The cell now stands at (100 + 148, 50 + 198); the unit's point is 32 right and 14 down.
    EXPECT_EQ(host->input.x, 248 + 32);
    EXPECT_EQ(host->input.y, 248 + 14);
}

TEST_F(CharaMenuTest, ACancelReturnsMinusOneAndWithoutAUnitAtOnce)
{
    // A right release cancels the ring in every action state but the one after an attack.
    const struct {
        // In state 2 the stack stays empty: the release is ignored, since the attack has already
        // been made.
        int actionState;
        std::vector<int> stack;
    } rows[] = {{0, {-1}}, {1, {-1}}, {2, {}}, {3, {-1}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.actionState);
        unit->placement.actionState = r.actionState;
        host.reset();
        world.ctx.valueStack.clear();
        driver->returned.clear();
        driver->SetState(0);
        OpenMenu();
        host->input.buttons[1] = 3;
        host->Frame();
        // The release lasts a single frame, so the frames that follow cannot take it for a second
        // cancel.
        host->input.buttons[1] = 0;
        Run(60);
        EXPECT_EQ(Stack(), r.stack);
    }

    // The last row left -1 on the stack, which would mix with the -1 expected below.
    host.reset();
    world.ctx.valueStack.clear();
    driver->returned.clear();
    driver->SetState(0);
    // No unit has the id 77. No button is released either, so the -1 can come only from the
    // missing unit.
    world.SetVariable(world_var::kActingUnit, 77);
    OpenMenu();
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_FALSE(driver->returned.empty());
}

} // namespace
} // namespace VDR::test
