// The weapon ring: which weapons it lists in each mode, what the detail panel says, and what it
// hands back to its caller.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/command/weapon_select.h"
#include "game/map/view/map_view.h"
#include "game/map/view/range_overlay_cell.h"

namespace VDR::test {
namespace {

// The ring as the definitions build it: six panels, each an "ICON" of 14 button pages, a "PMT"
// and a "PEKE".
CCircleMenu* MakeWeaponRing()
{
    auto* ring = new CCircleMenu();
    ring->SetRadius(40);
    // The tests look items up by these names, so item n has to be called WEAPON followed by n,
    // counted from 1, while the state's own table counts from 0.
    for (int n = 1; n <= 6; ++n) {
        auto* item = new CCircleItem();
        auto* panel = new CPanel();
        auto* icon = new CCtrlPanel();
        for (const char* page : {"KAKUTOU1", "KAKUTOU2", "KAKUTOU3", "KAKUTOU4", "KAKUTOU5", "MAJUTSU1", "MAJUTSU2",
                                 "MAJUTSU3", "MAJUTSU4", "MAJUTSU5", "JOUTAI", "UP", "GATTAI", "CURE"}) {
            auto* button = new CButton();
            // A square around the button's own position, so a pointer placed exactly on its drawn
            // position hits it.
            button->SetHitRect({-10, -10, 10, 10});
            icon->AddChild(button, page);
        }
        panel->AddChild(icon, "ICON");
        panel->AddChild(new CCtrlPanel(), "PMT");
        panel->AddChild(new CButton(), "PEKE");
        item->SetHeld(panel);
        ring->AddItem(item, "WEAPON" + std::to_string(n));
    }
    return ring;
}

// The texts and pictures are found by name, so the names must match those the state asks for.
// Within ETC1 and ETC2 the order counts as well: a condition weapon's picture is checked by its
// index, and page 3 is the fourth name in the list.
CPanel* MakeDetail()
{
    auto* panel = new CPanel();
    for (const char* name : {"WEAPONNAME", "HIT_REVISION", "CT_REVISION", "EN_SPEND", "EN_MAX", "TAMA_ALL", "TAMA_NOW",
                             "KIRYOKU_WANT", "KIRYOKU_NOW"})
        panel->AddChild(new CTextObject(), name);
    for (const char* name : {"ETC1", "ETC2"}) {
        auto* pic = new CCtrlPanel();
        for (const char* page : {"UP_STR", "UP_MGC", "UP_HIT", "UP_AVOID", "UP_TOUGH", "UP_SKILL", "UP_KI"})
            pic->AddChild(new CButton(), page);
        panel->AddChild(pic, name);
    }
    return panel;
}

// Weapons are added first, then Open() starts the ring with its four arguments and hands it the
// panels built above. Tests call OnFocus, OnLeave and OnDecide on the icon buttons directly,
// except where the pointer itself is under test.
class WeaponSelectTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        unit = Unit(1, 0, 12);
        Unit(2, 1, 13);
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kPhaseSide, 0);
    }
    // Adds a weapon with range 1 to rangeMax and a height reach of 5. The returned pointer lets a
    // test change the definition further, which has to happen before Open() if the ring's list is
    // to reflect it.
    CWeapon* AddWeapon(int id, int kind, int enCost = 0, int rangeMax = 2)
    {
        auto w = CreateWeapon(kind);
        w->definition.kind = kind;
        w->definition.name = "W" + std::to_string(id);
        w->definition.enCost = enCost;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = rangeMax;
        w->definition.height = 5;
        // Taken before the move, because w no longer holds the weapon afterwards.
        CWeapon* raw = w.get();
        world.AddWeapon(id, std::move(w));
        unit->status.weaponIds.push_back(id);
        return raw;
    }
    // Pushes the arguments (mode popped first) and opens the ring.
    CWeaponSelectState* Open(int mode, int distance = 1, int second = 1, int height = 0)
    {
        // Pushed in reverse, so that mode ends on top. The default distance 1, second count 1 and
        // height 0 all lie within the reach AddWeapon gives, so a weapon becomes unusable only
        // through what the test changes.
        world.ctx.PushValue(height);
        world.ctx.PushValue(second);
        world.ctx.PushValue(distance);
        world.ctx.PushValue(mode);
        Start(14);
        auto* state = dynamic_cast<CWeaponSelectState*>(host->table->Find(14));
        // The ring and the detail panel are attached before the first of the frames below, in
        // place of panels from the definitions.
        state->AttachRing(MakeWeaponRing());
        state->AttachDetail(MakeDetail());
        // Enough frames for the opening to finish; the help flag, for one, is set only at its end
        // and is tested straight after this call.
        for (int i = 0; i < 20; ++i)
            host->Frame();
        return state;
    }
    // Gives the ids in the order of the table, unusable weapons included, so a crossed entry still
    // counts as listed.
    std::vector<int> Listed(CWeaponSelectState* s) const
    {
        std::vector<int> out;
        for (const auto& [index, entry] : s->Items())
            out.push_back(entry.weaponId);
        return out;
    }
    // The button of the page the item's icon shows.
    CButton* IconButton(CWeaponSelectState* s, int n)
    {
        auto* button = dynamic_cast<CButton*>(
            CWeaponSelectState::FindItemIcon(*s->Ring(), "WEAPON" + std::to_string(n))->GetCurrentPage());
        // An EXPECT and not an ASSERT, because the fatal form returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_NE(button, nullptr);
        return button;
    }
    // The mark over an item that cannot be chosen; the tests expect its visibility to be the
    // opposite of the entry's usable value.
    CGuiObject* Cross(CWeaponSelectState* s, int n)
    {
        auto* panel = static_cast<IPanel*>(s->Ring()->FindItem("WEAPON" + std::to_string(n))->GetHeld());
        return panel->FindChild("PEKE");
    }
    static CTextObject* Text(CGuiObject* detail, const char* name)
    {
        return static_cast<CTextObject*>(static_cast<IPanel*>(detail)->FindChild(name));
    }

    CMapUnit* unit = nullptr;
};

// The attacker's ring offers its help when its opening ends; the counter's ring, opened inside the
// attack check, offers none.
TEST_F(WeaponSelectTest, OnlyTheAttackersRingOffersItsHelp)
{
    AddWeapon(10, weapon_kind::FIGHT);
    services.store.SetFlag("SLG_ATK", 0);
    // The counter's ring has to come first: the attacker's ring leaves the flag at 1, which would
    // hide whether the counter's had set it.
    Open(1);
    EXPECT_TRUE(services.store.TestFlag("SLG_ATK", 0));
    Open(0);
    EXPECT_TRUE(services.store.TestFlag("SLG_ATK", 1));
}

TEST_F(WeaponSelectTest, EachModeListsItsKindsInOrder)
{
    AddWeapon(10, weapon_kind::FIGHT);
    AddWeapon(11, weapon_kind::CURE);
    AddWeapon(12, weapon_kind::MAGIC);
    AddWeapon(13, weapon_kind::REFILL);
    AddWeapon(14, weapon_kind::STATUS);
    AddWeapon(15, weapon_kind::FIGHT)->definition.f = true;
    // A collaboration without its partners is impossible now: not listed at all.
    CWeapon* collab = AddWeapon(16, weapon_kind::FIGHT_COLLAB);
    collab->definition.partners[7] = 1;
    struct Row {
        int mode;
        std::vector<int> ids;
    } rows[] = {{0, {10, 12, 14, 15}}, {1, {10, 12}}};
    // Neither mode lists the cure 11 or the refill 13, and the counter's mode also drops the
    // status weapon 14. The remaining ids keep the order in which they were added.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Each row starts with a new host and an empty stack, so nothing from the row before can
        // enter its lists or the stack check at the end.
        host.reset();
        world.ctx.valueStack.clear();
        CWeaponSelectState* s = Open(r.mode);
        EXPECT_EQ(Listed(s), r.ids);
        EXPECT_EQ(s->Ring()->ShownCount(), static_cast<int>(r.ids.size()));
        EXPECT_EQ(s->IsCounterMode(), r.mode == 1);
        // The collaboration's answer did not stay behind on the stack.
        EXPECT_TRUE(world.ctx.valueStack.empty());
    }
}

TEST_F(WeaponSelectTest, ACollaborationInReachButNotAllReadyIsListedCrossed)
{
    CMapUnit* partner = Unit(3, 0, 11);
    // The partner has no energy against the weapon's cost of 10, so it is there but not ready.
    partner->status.battle[CBattleValues::kEn] = 0;
    CWeapon* collab = AddWeapon(16, weapon_kind::FIGHT_COLLAB, 10);
    collab->definition.partners[7] = 1;
    // This is what separates the case from the unlisted collaboration in the test above: the
    // weapon itself now holds a partner, the unit with id 3.
    static_cast<CCollabWeapon*>(collab)->partners.insert(3);
    CWeaponSelectState* s = Open(0);
    // Fatal, because the next line reads entry 0 and would throw on an empty table.
    ASSERT_EQ(Listed(s), std::vector<int>{16});
    EXPECT_FALSE(s->Items().at(0).usable);
    EXPECT_TRUE(Cross(s, 1)->IsVisible());
}

TEST_F(WeaponSelectTest, ASeventhWeaponEntersTheTableWithoutAnItem)
{
    for (int i = 0; i < 7; ++i)
        AddWeapon(20 + i, weapon_kind::FIGHT);
    CWeaponSelectState* s = Open(0);
    // The table takes all seven while the ring shows the six items it has, so the size of the
    // table must not be used as a count of items.
    EXPECT_EQ(s->Items().size(), 7u);
    EXPECT_EQ(s->Ring()->ShownCount(), 6);
}

TEST_F(WeaponSelectTest, TheArgumentsReachTheUsabilityTest)
{
    // Range 1..2, height reach 5: distance 3, a second count of 3 or a height of 6 each fail.
    AddWeapon(10, weapon_kind::FIGHT);
    struct Row {
        int distance, second, height;
        bool usable;
    } rows[] = {{1, 2, 5, true}, {3, 1, 0, false}, {1, 3, 0, false}, {1, 1, 6, false}};
    // The first row sits on the limits, a second count of 2 and a height of 5, and still passes,
    // so both ends are inclusive. Each other row breaks one limit and keeps the rest in reach.
    for (const Row& r : rows) {
        // Packs the three arguments into one number for the failure message: distance 1, second 2
        // and height 5 read 125.
        SCOPED_TRACE(r.distance * 100 + r.second * 10 + r.height);
        host.reset();
        world.ctx.valueStack.clear();
        CWeaponSelectState* s = Open(1, r.distance, r.second, r.height);
        EXPECT_EQ(s->Items().at(0).usable, r.usable);
        EXPECT_EQ(Cross(s, 1)->IsVisible(), !r.usable);
    }
}

TEST_F(WeaponSelectTest, TheDetailPanelSaysTheCorrectionsAndShortfalls)
{
    // The cost of 150 is more than the unit's 100, so this weapon is short of energy and of
    // nothing else.
    CWeapon* w = AddWeapon(10, weapon_kind::FIGHT, 150);
    w->definition.hitCorrection = -5;
    w->definition.criticalCorrection = 0;
    w->definition.moraleNeed = 0;
    // The opposite case: energy costs nothing, but none of the 4 shots is left and the unit's
    // morale of 100 is below the 130 needed.
    CWeapon* v = AddWeapon(11, weapon_kind::MAGIC, 0);
    v->definition.hitCorrection = 7;
    v->definition.ammunition = 4;
    v->currentAmmo = 0;
    v->definition.moraleNeed = 130;
    unit->status.morale = 100;
    CWeaponSelectState* s = Open(0);
    CGuiObject* detail = s->Detail();

    IconButton(s, 1)->OnFocus(world);
    EXPECT_TRUE(static_cast<CPanel*>(detail)->IsContentVisible());
    EXPECT_EQ(Text(detail, "HIT_REVISION")->GetLabelText(), "-5");
    // A correction of zero still carries a sign.
    EXPECT_EQ(Text(detail, "CT_REVISION")->GetLabelText(), "+0");
    EXPECT_EQ(Text(detail, "EN_SPEND")->GetLabelText(), "150");
    EXPECT_EQ(Text(detail, "EN_MAX")->GetLabelText(), "100");
    EXPECT_EQ(Text(detail, "EN_MAX")->Renderer().GetTextColor(), CWeaponSelectState::kShortColour);
    EXPECT_EQ(Text(detail, "TAMA_ALL")->GetLabelText(), "--");
    EXPECT_EQ(Text(detail, "TAMA_NOW")->GetLabelText(), "--");
    // A weapon without ammunition shows dashes in the ordinary colour: having no shots to count is
    // not a shortfall.
    EXPECT_EQ(Text(detail, "TAMA_NOW")->Renderer().GetTextColor(), CWeaponSelectState::kAttackerColour);
    EXPECT_EQ(Text(detail, "KIRYOKU_WANT")->GetLabelText(), "---");
    // The attacker's ring shows the hovered weapon's range, dim when it cannot be used.
    EXPECT_TRUE(OverlaySettings(world)->weaponRange);
    EXPECT_FALSE(OverlaySettings(world)->bright);

    IconButton(s, 2)->OnFocus(world);
    EXPECT_EQ(Text(detail, "HIT_REVISION")->GetLabelText(), "+7");
    // A cost of zero is shown as dashes and not as 0, as the morale need of the first weapon was.
    EXPECT_EQ(Text(detail, "EN_SPEND")->GetLabelText(), "---");
    EXPECT_EQ(Text(detail, "TAMA_ALL")->GetLabelText(), "4");
    EXPECT_EQ(Text(detail, "TAMA_NOW")->Renderer().GetTextColor(), CWeaponSelectState::kShortColour);
    EXPECT_EQ(Text(detail, "KIRYOKU_NOW")->Renderer().GetTextColor(), CWeaponSelectState::kShortColour);

    IconButton(s, 2)->OnLeave(world);
    EXPECT_FALSE(static_cast<CPanel*>(detail)->IsContentVisible());
    EXPECT_FALSE(OverlaySettings(world)->weaponRange);
}

TEST_F(WeaponSelectTest, AStatusWeaponShowsItsFirstTwoRaisedValuesAndAConditionWeaponItsPicture)
{
    // Three values are raised, magic, defence and morale, but there are two picture slots. Magic
    // and defence take them, so the morale change gets no picture.
    CWeapon* w = AddWeapon(10, weapon_kind::STATUS);
    w->definition.statusBonus[CFundValues::kMagic] = 2;
    w->definition.statusBonus[CFundValues::kDefence] = 1;
    w->definition.moraleChange = 5;
    AddWeapon(11, weapon_kind::MAGIC_COND)->definition.conditionTarget = 3;
    CWeaponSelectState* s = Open(0);
    IconButton(s, 1)->OnFocus(world);
    auto* etc1 = static_cast<CCtrlPanel*>(static_cast<IPanel*>(s->Detail())->FindChild("ETC1"));
    auto* etc2 = static_cast<CCtrlPanel*>(static_cast<IPanel*>(s->Detail())->FindChild("ETC2"));
    EXPECT_TRUE(etc1->IsVisible());
    EXPECT_EQ(etc1->GetSelected(), etc1->FindChildKey("UP_MGC"));
    EXPECT_TRUE(etc2->IsVisible());
    EXPECT_EQ(etc2->GetSelected(), etc2->FindChildKey("UP_TOUGH"));

    // The condition weapon shows its picture in the first slot only; the second is cleared.
    IconButton(s, 2)->OnFocus(world);
    EXPECT_TRUE(etc1->IsVisible());
    // Here the picture is the page at index 3, the value of conditionTarget, and not one looked up
    // by name.
    EXPECT_EQ(etc1->GetSelected(), 3);
    // The slot was left visible by the status weapon, so this fails if a focus only fills slots
    // and does not clear them.
    EXPECT_FALSE(etc2->IsVisible());
}

// Hovering shows the weapon's range for every direction; a choice keeps it, aimed the way the
// unit faces, for the target selection.
TEST_F(WeaponSelectTest, TheRangeFollowsTheHoveredWeaponAndTheChoiceAimsItTheUnitsWay)
{
    CWeapon* line = AddWeapon(10, weapon_kind::FIGHT);
    line->definition.f = true;
    line->definition.fieldShape = map_weapon_shape::LINE;
    unit->placement.facing = 3;
    world.focusX = 200;
    world.focusY = 200;
    CWeaponSelectState* s = Open(0);
    // Checked first because a decision on an unusable weapon is ignored, and the steps below would
    // then fail for the wrong reason.
    ASSERT_TRUE(s->Items().at(0).usable);
    // The pointer comes over the first weapon.
    CDrawState at;
    ASSERT_TRUE(IconButton(s, 1)->GetDrawState(at, true));
    // The focus comes through the pointer and a frame this time, so the hit test of the button is
    // covered as well.
    world.ctx.input->SetPointerPos(at.x, at.y);
    host->Frame();
    EXPECT_TRUE(static_cast<CPanel*>(s->Detail())->IsContentVisible());
    EXPECT_TRUE(OverlaySettings(world)->weaponRange);
    EXPECT_TRUE(OverlaySettings(world)->bright);
    EXPECT_EQ(OverlaySettings(world)->filterKind, kFilterEveryDirection);
    IconButton(s, 1)->OnDecide(world);
    // The filter changes from every direction to 3, the unit's facing set above.
    EXPECT_EQ(OverlaySettings(world)->filterKind, 3);
    Run();
    ASSERT_EQ(driver->returned, std::vector<int>{14});
    EXPECT_EQ(Stack(), std::vector<int>{10});
    // Still on after the ring has returned, unlike after a cancel, where it is taken away.
    EXPECT_TRUE(OverlaySettings(world)->weaponRange);
}

// The counter's ring stands at the focus, its detail panel follows the hovered item 68 pixels
// above it in the counter's colour, and the map shows no range.
TEST_F(WeaponSelectTest, TheCountersDetailSitsAboveTheHoveredItemWithoutARange)
{
    AddWeapon(10, weapon_kind::FIGHT);
    AddWeapon(11, weapon_kind::MAGIC);
    world.focusX = 300;
    world.focusY = 200;
    CWeaponSelectState* s = Open(1);
    EXPECT_EQ(s->FindChild(2), s->Detail()) << "the detail panel is the state's child 2";
    CDrawState ring;
    ASSERT_TRUE(s->Ring()->GetDrawState(ring, false));
    EXPECT_EQ(ring.x, 300);
    EXPECT_EQ(ring.y, 200);
    // The second item comes before the first, so the panel has to move on each focus; one placed
    // only when the ring opens would fail.
    for (int n : {2, 1}) {
        SCOPED_TRACE(n);
        IconButton(s, n)->OnFocus(world);
        CDrawState item, detail;
        ASSERT_TRUE(s->Ring()->FindItem("WEAPON" + std::to_string(n))->GetDrawState(item, true));
        ASSERT_TRUE(s->Detail()->GetDrawState(detail, false));
        EXPECT_EQ(detail.x, item.x);
        EXPECT_EQ(detail.y, item.y - 68);
        EXPECT_EQ(Text(s->Detail(), "HIT_REVISION")->Renderer().GetTextColor(), CWeaponSelectState::kCounterColour);
        EXPECT_FALSE(OverlaySettings(world)->weaponRange);
    }
}

TEST_F(WeaponSelectTest, ADecidedUsableWeaponIsTheResultAndAnUnusableOneIsIgnored)
{
    // A cost of 500 is far beyond the unit's energy, while weapon 11 costs nothing.
    AddWeapon(10, weapon_kind::FIGHT, 500);
    AddWeapon(11, weapon_kind::FIGHT);
    CWeaponSelectState* s = Open(0);
    IconButton(s, 1)->OnDecide(world);
    // The ignored decision leaves the ring open, so the same ring can still take the next choice.
    EXPECT_EQ(s->GetState(), CWeaponSelectState::kOpen);
    IconButton(s, 2)->OnDecide(world);
    Run();
    ASSERT_EQ(driver->returned, std::vector<int>{14});
    EXPECT_EQ(Stack(), std::vector<int>{11});
    // The input is still locked when the result has been handed over.
    EXPECT_TRUE(world.ctx.input->IsLocked());
}

TEST_F(WeaponSelectTest, ACancelAnswersMinusOneAndTakesTheRangeAway)
{
    AddWeapon(10, weapon_kind::FIGHT);
    CWeaponSelectState* s = Open(0);
    // The range must be on before the cancel, or finding it off afterwards would prove nothing;
    // the ASSERT below makes sure of it.
    IconButton(s, 1)->OnFocus(world);
    ASSERT_TRUE(OverlaySettings(world)->weaponRange);
    static_cast<CMapInput*>(world.ctx.input)->buttons[1] = 3;
    host->Frame();
    // The button is down for a single frame, so the frames in Run() see no further press.
    static_cast<CMapInput*>(world.ctx.input)->buttons[1] = 0;
    Run();
    ASSERT_EQ(driver->returned, std::vector<int>{14});
    EXPECT_EQ(Stack(), std::vector<int>{-1});
    EXPECT_FALSE(OverlaySettings(world)->weaponRange);
    EXPECT_FALSE(static_cast<CPanel*>(s->Detail())->IsContentVisible());
}

TEST_F(WeaponSelectTest, WithoutAnActingUnitItAnswersCancelledAndKeepsTheCallersStack)
{
    world.SetVariable(world_var::kActingUnit, 99);
    // Stands for a value of the caller's, lying under the four arguments that Open() pushes.
    world.ctx.PushValue(42);
    Open(0);
    Run();
    ASSERT_EQ(driver->returned, std::vector<int>{14});
    // The four arguments are gone and -1 lies directly on 42, so even this early way out takes
    // exactly what was pushed for it.
    EXPECT_EQ(Stack(), (std::vector<int>{42, -1}));
}

} // namespace
} // namespace VDR::test
