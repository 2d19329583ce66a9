// The unit's command ring: which items it offers, and what it tells its caller after a command.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "game/data/skill_effects.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/panel.h"
#include "game/map/command/chara_menu.h"
#include "game/map/command/ring_place.h"

namespace VDR::test {
namespace {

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
        for (int i = 0; i < 40; ++i)
            host->Frame();
        return menu;
    }
    // The items on the ring, in order.
    std::vector<std::string> Shown(CCharaMenu* menu) const
    {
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
        CGuiObject* held = menu->Ring()->FindItem(name)->GetHeld();
        if (auto* panel = dynamic_cast<IPanel*>(held))
            held = panel->FindChild("ATK_B");
        static_cast<CButton*>(held)->OnDecide(world);
    }

    CMapUnit* unit = nullptr;
    CGuiObject* cross = nullptr;
};

TEST_F(CharaMenuTest, ItemsFollowTheActionStateFlagsAndSkills)
{
    struct Row {
        const char* name;
        int actionState, counter1, skill, morale;
        bool moveFlag;
        std::vector<std::string> items;
    };
    const Row rows[] = {
        {"ready", 0, 0, -1, 100, true, {"MOVE", "ATK", "SP", "SPEC"}},
        {"ready, no MOVE flag", 0, 0, -1, 100, false, {"ATK", "SP", "SPEC"}},
        {"ready but held", 0, 1, -1, 100, true, {"SPEC"}},
        {"moved", 1, 0, -1, 100, true, {"ATK", "END"}},
        {"attacked, HITAWAY", 2, 0, skill::HITAWAY, 100, true, {"MOVE", "END"}},
        {"attacked, TWICE_ATTACK able", 2, 0, skill::TWICE_ATTACK, 120, true, {"ATK", "END"}},
        {"attacked, TWICE_ATTACK unable", 2, 0, skill::TWICE_ATTACK, 100, true, {"END"}},
        {"attacked, TWICE_ATTACK_ENEMY", 2, 0, skill::TWICE_ATTACK_ENEMY, 100, true, {"ATK", "END"}},
        {"moved after attacking", 3, 0, -1, 100, true, {"END"}},
        {"finished", 4, 0, -1, 100, true, {"END"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        unit->placement.actionState = r.actionState;
        unit->status.counters[1] = r.counter1;
        unit->status.morale = r.morale;
        unit->status.skills.clear();
        unit->status.skillLevels.clear();
        if (r.skill >= 0) {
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

// A root whose help strips cover the given rows, across the whole width.
class FullWidthStripsRoot : public IGameRoot {
public:
    void RequestQuit() override {}
    void ShowTip(CTooltipArea*, CSceneContext&) override {}
    void HideTip() override {}
    IFaceSource* GetFaceTable() override { return nullptr; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }
    std::vector<CScreenRows> HelpStripRows() override { return rows; }
    std::vector<CScreenRows> rows;
};

// The ring's first-time help shows its strips over the ring once it has opened. With the
// sample game's ring (radius 50, 72 x 24 buttons) under strips as wide as the screen, the ring
// still opens on its unit, and the view has moved the unit so that every item's button ends
// clear of both strips and on the screen.
TEST_F(CharaMenuTest, UnderTheHelpsStripsTheRingStaysOnItsUnitAndItsItemsClearThem)
{
    FullWidthStripsRoot root;
    world.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    const struct {
        const char* what;
        std::vector<CScreenRows> strips;
    } rows[] = {
        {"the sample game's rows", {{86, 130}, {384, 458}}},
        {"a tall title strip", {{0, 180}}},
        {"a tall text strip", {{300, 480}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        root.rows = r.strips;
        host.reset();
        Start(5);
        auto* menu = dynamic_cast<CCharaMenu*>(host->table->Find(5));
        menu->AttachRing(MakeRing(&cross));
        menu->Ring()->SetRadius(50);
        for (const std::string& name : CCharaMenu::ItemNames()) {
            CGuiObject* held = menu->Ring()->FindItem(name)->GetHeld();
            if (auto* panel = dynamic_cast<IPanel*>(held))
                held = panel->FindChild("ATK_B");
            static_cast<CButton*>(held)->SetHitRect({-36, -12, 36, 12});
        }
        for (int i = 0; i < 40; ++i)
            host->Frame();
        ASSERT_EQ(Shown(menu), (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC"}));
        // On its unit: the ring's middle is the unit's place on the screen.
        int cellX = 0, cellY = 0;
        ASSERT_TRUE(world.map->GetCellPos(unit->placement.cell, &cellX, &cellY, true));
        CDrawState ringAt;
        menu->Ring()->GetDrawState(ringAt, true);
        EXPECT_EQ(ringAt.x, cellX + 32);
        EXPECT_EQ(ringAt.y, cellY + 16 - unit->MapSpriteHalfHeight());
        for (const std::string& name : Shown(menu)) {
            CGuiObject* held = menu->Ring()->FindItem(name)->GetHeld();
            if (auto* panel = dynamic_cast<IPanel*>(held))
                held = panel->FindChild("ATK_B");
            CDrawState at;
            held->GetDrawState(at, true);
            const int top = at.y - 12, bottom = at.y + 12;
            EXPECT_GE(top, 0) << name;
            EXPECT_LE(bottom, 480) << name;
            for (const CScreenRows& strip : r.strips)
                EXPECT_TRUE(bottom <= strip.top || top >= strip.bottom)
                    << name << " rows " << top << "-" << bottom << " under the strip " << strip.top << "-"
                    << strip.bottom;
        }
    }
    host.reset();
    world.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
}

// A ring that opens on its unit moves the map view, not itself, by the least that leaves its
// items' buttons on the screen and clear of the help's plates (rows and columns): the title's
// at the top left, the text's at the bottom.
TEST_F(CharaMenuTest, TheViewShiftKeepsEveryItemClearOfTheHelpsPlates)
{
    CGuiObject* batsu = nullptr;
    std::unique_ptr<CCircleMenu> ring(MakeRing(&batsu));
    // Four items: above, right, below and left of the middle, 80 out (radius 40), 20 x 20.
    for (const char* name : {"MOVE", "ATK", "SP", "SPEC"})
        ring->ShowItem(true, name, world);
    const std::vector<CScreenRows> plates = {{86, 130, 12, 224}, {384, 458, 12, 404}};
    const struct {
        const char* what;
        int x, y;
        std::vector<CScreenRows> strips;
        int shift;
    } rows[] = {
        {"in the open", 320, 240, plates, 0},
        {"top item under the title's plate: up is nearer", 100, 180, plates, -24},
        {"top item in the title's rows, right of its plate", 320, 120, plates, 0},
        {"a unit by the top edge", 320, 30, plates, 60},
        {"items under the text's plate and off the bottom", 150, 420, plates, -126},
        {"no room anywhere", 320, 240, {{0, 480, 0, 640}}, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RingShiftClearOfStrips(*ring, r.x, r.y, r.strips), r.shift) << r.what;
}

TEST_F(CharaMenuTest, LoveNeedsAPartnerWithinJump)
{
    Unit(2, 0, 13);
    unit->linkedUnits = {2};
    CCharaMenu* menu = OpenMenu();
    EXPECT_EQ(Shown(menu), (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC", "LOVE"}));
    world.GetCell(13)->terrain.height = 3;  // jump 2
    EXPECT_FALSE(CCharaMenu::HasAdjacentLinkedUnit(*unit, world));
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
    for (const Row& r : {Row{2, {2}, false}, Row{0, {0}, false}, Row{5, {0}, false}, Row{-1, {}, true}}) {
        SCOPED_TRACE(r.result);
        host.reset();
        log.clear();
        world.valueStack.clear();
        driver->returned.clear();
        driver->SetState(0);
        Script(12, {r.result});
        CCharaMenu* menu = OpenMenu();
        Decide(menu, "ATK");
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

TEST_F(CharaMenuTest, ACancelReturnsMinusOneAndWithoutAUnitAtOnce)
{
    CCharaMenu* menu = OpenMenu();
    (void)menu;
    host->input.buttons[1] = 3;
    host->Frame();
    host->input.buttons[1] = 0;
    Run(60);
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));

    host.reset();
    world.valueStack.clear();
    driver->returned.clear();
    driver->SetState(0);
    world.SetVariable(world_var::kActingUnit, 77);
    OpenMenu();
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_FALSE(driver->returned.empty());
}

} // namespace
} // namespace VDR::test
