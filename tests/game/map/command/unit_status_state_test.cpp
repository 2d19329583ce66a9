// The unit's status pages on the map: weapon pages of three, the page button, and the glides in
// and out around the wait for the cancel button.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/panel_proxy.h"
#include "game/gui/text_object.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/turn_display.h"

namespace VDR::test {
namespace {

// Three panels here are of type CTRL (KIND_PAGES, DETAILS and PAGES), the type the tests cast to
// CCtrlPanel to read a selection or fetch a page. The weapon page is reached as CHARA_STATUS,
// CHARAPANEL, then the WEAPON widget of PAGES. The casts in the helpers are unchecked, so renaming
// a widget or dropping a CTRL type breaks them at run time, not at compile time.
const char* const kGui =
    "<interface>"
    "<panel name=\"EMPTY\"></panel>"
    "<panel name=\"KIND_PAGES\" type=\"CTRL\"><widget name=\"KAKUTOU1\"><panel name=\"EMPTY\"/></widget>"
    "<widget name=\"KAKUTOU2\"><panel name=\"EMPTY\"/></widget><widget name=\"KAKUTOU3\"><panel name=\"EMPTY\"/></widget>"
    "</panel>"
    "<panel name=\"LINE_ICON\"><widget name=\"ICON\"><panel name=\"KIND_PAGES\"/></widget></panel>"
    "<panel name=\"WEAPON_LINE\"><widget name=\"CURSOL\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"ICON\"><panel name=\"LINE_ICON\"/></widget>"
    "<widget name=\"WEAPONNAME\"><text/></widget></panel>"
    "<panel name=\"DETAILS\" type=\"CTRL\"><widget name=\"DETAIL1\"><panel name=\"EMPTY\"/></widget>"
    "<widget name=\"DETAIL2\"><panel name=\"EMPTY\"/></widget><widget name=\"DETAIL3\"><panel name=\"EMPTY\"/></widget>"
    "</panel>"
    "<panel name=\"WEAPON_PANEL\"><widget name=\"LINE1\"><panel name=\"WEAPON_LINE\"/></widget>"
    "<widget name=\"LINE2\"><panel name=\"WEAPON_LINE\"/></widget><widget name=\"LINE3\"><panel name=\"WEAPON_LINE\"/></widget>"
    "<widget name=\"DETAIL\"><panel name=\"DETAILS\"/></widget></panel>"
    "<panel name=\"CHANGE_P\"><widget name=\"BUTTON\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"PAGE\"><num name=\"N\"/></widget></panel>"
    "<panel name=\"WEAPON_P\"><widget name=\"PANEL\"><obj/></widget><widget name=\"CHANGE\"><panel name=\"CHANGE_P\"/></widget></panel>"
    "<panel name=\"PAGES\" type=\"CTRL\"><widget name=\"BASIC\"><panel name=\"EMPTY\"/></widget>"
    "<widget name=\"WEAPON\"><panel name=\"WEAPON_P\"/></widget></panel>"
    "<panel name=\"MENU_P\"><widget name=\"FUND\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"WEAPON\"><obj type=\"BUTTON\"/></widget></panel>"
    "<panel name=\"CHARA_STATUS\"><widget name=\"CHARAPANEL\"><panel name=\"PAGES\"/></widget>"
    "<widget name=\"MENU\"><panel name=\"MENU_P\"/></widget></panel>"
    "</interface>";

// A test first fills the unit's weapon list with Weapons(), then calls Open(), and after that may
// use the helpers that look through the state. Pages are counted from 0 in the helpers and lines
// from 1, following the widget names LINE1 to LINE3.
class UnitStatusTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // A failed parse is fatal here, so the test body does not run on half a set of
        // definitions.
        ASSERT_TRUE(defs.Parse(kGui));
        // The world only borrows the address of this fixture's member. Members of a derived
        // fixture are destroyed before those of its base, which is why TearDown clears the
        // pointer.
        world.guiDef = &defs;
        unit = Unit(1, 0, 12);
        world.SetVariable(world_var::kTargetUnit, 1);
        world.SetVariable(world_var::kActingUnit, 1);
    }
    void TearDown() override
    {
        // The states go first, while the definitions are still attached to the world.
        host.reset();
        world.guiDef = nullptr;
    }
    // Appends n weapons with ids from 100 and names from W1. firstCollab is the zero-based place
    // from which they are collaborations, and -1 means none: Weapons(5, 3) gives fighting weapons
    // 100 to 102 and collaborations 103 and 104.
    void Weapons(int n, int firstCollab = -1)
    {
        for (int i = 0; i < n; ++i) {
            const bool collab = firstCollab >= 0 && i >= firstCollab;
            auto w = CreateWeapon(collab ? weapon_kind::FIGHT_COLLAB : weapon_kind::FIGHT);
            w->definition.kind = collab ? weapon_kind::FIGHT_COLLAB : weapon_kind::FIGHT;
            w->definition.name = "W" + std::to_string(i + 1);
            if (collab)
                w->definition.partners[5] = 1; // a partner the instance never got
            world.AddWeapon(100 + i, std::move(w));
            // The list is added to, not replaced, so a test that calls this twice has to clear the
            // list in between.
            unit->status.weaponIds.push_back(100 + i);
        }
    }
    // Runs the state up to its first frame. The recording input replaces the usual one before that
    // frame, so the glide in lands in glide.glides and stays pending until the test calls
    // Arrive().
    CUnitStatusState* Open()
    {
        Start(35);
        world.ctx.input = &glide;
        host->Frame();
        state = dynamic_cast<CUnitStatusState*>(host->table->Find(35));
        return state;
    }
    // Goes through the live status panel without null checks, so Open() must have succeeded first.
    IPanel* WeaponPanel()
    {
        return static_cast<IPanel*>(
            static_cast<CCtrlPanel*>(state->StatusPanel()->FindChild("CHARAPANEL"))->FindChild("WEAPON"));
    }
    CGuiObject* Change() { return WeaponPanel()->FindChild("CHANGE"); }
    int PageNumber() { return static_cast<CNumberBase*>(WeaponPanel()->FindByPath("CHANGE/PAGE"))->GetValue(); }
    // Tells whether a line is filled: page counts from 0 and n from 1, so LineShown(1, 1) asks
    // about the first line of the second page.
    bool LineShown(int page, int n)
    {
        return static_cast<CPanel*>(state->WeaponPage(page)->Held()->FindChild("LINE" + std::to_string(n)))
            ->IsContentVisible();
    }
    std::string LineName(int page, int n)
    {
        auto* line = static_cast<IPanel*>(state->WeaponPage(page)->Held()->FindChild("LINE" + std::to_string(n)));
        return static_cast<CTextObject*>(line->FindChild("WEAPONNAME"))->GetLabelText();
    }

    CGuiDef defs;
    CMapInput glide;  // keeps each glide and its completion for the test to run
    CMapUnit* unit = nullptr;
    // Not owned: it points into the host's table and is stale after host.reset() until Open() sets
    // it again.
    CUnitStatusState* state = nullptr;
};

TEST_F(UnitStatusTest, ThreeWeaponsFillOnePageAndAFourthOpensTheSecond)
{
    Weapons(3);
    Open();
    ASSERT_NE(state->WeaponPage(0)->Held(), nullptr);
    EXPECT_FALSE(Change()->IsActive());
    EXPECT_TRUE(LineShown(0, 3));
    // The comparison is by address: the page itself has taken the place of the plain object the
    // definitions put under PANEL.
    EXPECT_EQ(WeaponPanel()->FindChild("PANEL"), state->WeaponPage(0));

    host.reset();
    // Without this the second half would open with seven weapons, the three old ids and four more.
    unit->status.weaponIds.clear();
    Weapons(4);
    Open();
    EXPECT_TRUE(Change()->IsActive());
    EXPECT_EQ(PageNumber(), 1);
    EXPECT_TRUE(LineShown(1, 1));
    EXPECT_FALSE(LineShown(1, 2));
    EXPECT_EQ(LineName(1, 1), "W4");
    EXPECT_EQ(WeaponPanel()->FindChild("PANEL"), state->WeaponPage(0));
}

// Built in steps: the status panel a child a step, joining the state only when whole, then each
// weapon page in a step of its own; begun again over a built state, the old panels go.
TEST_F(UnitStatusTest, ItsPanelsAreBuiltInStepsAndJoinTheStateWhole)
{
    // Driven by hand without the host, so each building step can be looked at alone.
    auto built = orvascoEngine::make_ref<CUnitStatusState>();
    std::vector<std::string> seen;
    for (int round = 0; round < 2; ++round) {
        built->BeginPanels(world);
        EXPECT_EQ(built->StatusPanel(), nullptr);
        EXPECT_EQ(built->ChildCount(), 0);
        seen.clear();
        // Five steps are expected; the bound of ten ends the loop if the build never reports that
        // it is done.
        for (int step = 0; step < 10; ++step) {
            const bool more = built->BuildPanelsStep(world);
            // One mark each for the status panel and the two pages: "S1-" means the panel has
            // joined and page 1 exists, but page 2 does not.
            seen.push_back(std::string(built->StatusPanel() ? "S" : "-") + (built->WeaponPage(0) ? "1" : "-") +
                           (built->WeaponPage(1) ? "2" : "-"));
            // Checked after the snapshot, so the last step is recorded too. A surplus step would
            // add a sixth entry and fail the comparison.
            if (!more)
                break;
        }
        // CHARA_STATUS has two children: made, CHARAPANEL, MENU (whole, joins), page 1, page 2.
        EXPECT_EQ(seen, (std::vector<std::string>{"---", "---", "S--", "S1-", "S12"})) << "round " << round;
    }
    // The weapon pages are not direct children of the state, so the count stays at one even after
    // two rounds.
    EXPECT_EQ(built->ChildCount(), 1);
    auto* weapon = static_cast<CPanel*>(
        static_cast<CCtrlPanel*>(built->StatusPanel()->FindChild("CHARAPANEL"))->FindChild("WEAPON"));
    EXPECT_EQ(weapon->FindChild("PANEL"), built->WeaponPage(0));
    // Dropped half built, nothing is left behind (the sanitizer's leak check).
    auto half = orvascoEngine::make_ref<CUnitStatusState>();
    half->BeginPanels(world);
    // Two steps stop before MENU is built, so the panel has not yet joined the state when the
    // reference is dropped.
    half->BuildPanelsStep(world);
    half->BuildPanelsStep(world);
}

// A line's icon is its kind's page moved on by the weapon's place among the unit's weapons of
// that kind, as the weapon ring shows it: the second fighting weapon shows KAKUTOU2.
TEST_F(UnitStatusTest, EachLineShowsTheIconOfItsWeaponsPlaceInItsKind)
{
    Weapons(3);
    world.FindWeapon(100)->rank = 1;
    world.FindWeapon(101)->rank = 0;
    world.FindWeapon(102)->rank = 2;
    Open();
    // Returns the panel along with the selected key, because a page name can only be turned into a
    // key on the panel that holds it.
    auto shownPage = [this](int n) {
        auto* line = static_cast<IPanel*>(state->WeaponPage(0)->Held()->FindChild("LINE" + std::to_string(n)));
        auto* pages = static_cast<CCtrlPanel*>(line->FindByPath("ICON/ICON"));
        return std::make_pair(pages->GetSelected(), pages);
    };
    for (auto [n, page] : {std::pair{1, "KAKUTOU2"}, std::pair{2, "KAKUTOU1"}, std::pair{3, "KAKUTOU3"}}) {
        auto [selected, pages] = shownPage(n);
        EXPECT_EQ(selected, pages->FindChildKey(page)) << "line " << n;
        // Guards the comparison above: if the page name were not found and nothing were selected,
        // two equal negative values would pass it.
        EXPECT_GE(selected, 0) << "line " << n;
    }
}

TEST_F(UnitStatusTest, IncompleteCombinedWeaponsTakeNoLineAndKeepTheButtonHidden)
{
    // Three ordinary weapons and two collaborations that lack a partner. Counting all five would
    // call for a second page, counting the usable three does not.
    Weapons(5, 3);
    Open();
    EXPECT_FALSE(Change()->IsActive());
    EXPECT_FALSE(static_cast<CPanel*>(Change())->IsContentVisible());
    EXPECT_TRUE(LineShown(0, 3));
}

TEST_F(UnitStatusTest, ThePageButtonSwapsThePagesBackAndForth)
{
    Weapons(4);
    Open();
    auto* button = static_cast<CButton*>(WeaponPanel()->FindByPath("CHANGE/BUTTON"));
    button->OnDecide(world);
    // The index counts from 0 and the number on the button from 1, so index 1 reads 2.
    EXPECT_EQ(state->PageIndex(), 1);
    EXPECT_EQ(PageNumber(), 2);
    EXPECT_EQ(WeaponPanel()->FindChild("PANEL"), state->WeaponPage(1));
    button->OnDecide(world);
    EXPECT_EQ(PageNumber(), 1);
    EXPECT_EQ(WeaponPanel()->FindChild("PANEL"), state->WeaponPage(0));
}

TEST_F(UnitStatusTest, CancelCountsOnlyAfterTheGlideInAndReturnsAfterTheGlideOut)
{
    Weapons(1);
    // Shown beforehand, so that the hiding on opening can be seen.
    world.map->SetVisible(true);
    // The turn ball stands in the pages' top right corner: it goes with the map view.
    CEffectLayer layer;
    auto* ball = new CTurnDisplay();
    layer.SetTurnDisplay(ball);
    // Set before Open(), since the ball is expected to be hidden by the end of the first frame.
    world.effectLayer = &layer;
    Open();
    ASSERT_EQ(glide.glides.size(), 1u);
    EXPECT_EQ(glide.glides[0].x, 593);
    EXPECT_EQ(glide.glides[0].y, 288);
    EXPECT_FALSE(world.map->IsVisible());
    EXPECT_FALSE(ball->IsVisible());
    // Still gliding in: the right button is not looked at.
    glide.buttons[1] = 3;
    host->Frame();
    // Released again before the next frame, otherwise the press would still be there once the
    // state is waiting and would count.
    glide.buttons[1] = 0;
    EXPECT_EQ(state->GetState(), CUnitStatusState::kArriving);
    // Runs the completion kept with the glide; the state is then checked after one more frame.
    glide.Arrive();
    host->Frame();
    EXPECT_EQ(state->GetState(), CUnitStatusState::kWaiting);
    EXPECT_FALSE(glide.locked);
    glide.buttons[1] = 3;
    host->Frame();
    glide.buttons[1] = 0;
    EXPECT_EQ(state->GetState(), CUnitStatusState::kLeaving);
    // The map and the ball are back as soon as the glide out begins, not when it ends.
    EXPECT_TRUE(world.map->IsVisible());
    EXPECT_TRUE(ball->IsVisible());
    EXPECT_EQ(glide.glides.size(), 2u);
    host->Frame();
    // With the glide out still pending, a further frame must not return to the caller.
    EXPECT_TRUE(driver->returned.empty());
    glide.Arrive();
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{35});
    EXPECT_EQ(Stack(), std::vector<int>{1});
    // The layer is a local of this test, so the world must not keep its address past the end.
    world.effectLayer = nullptr;
}

TEST_F(UnitStatusTest, AUnitThatIsGoneReturnsOneAtOnce)
{
    // SetUp made unit 1, not 9, so the target cannot be found.
    world.SetVariable(world_var::kTargetUnit, 9);
    Open();
    // No glide is completed here, so the return cannot be waiting for one. The answer is the same
    // 1 that a normal visit leaves.
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{35});
    EXPECT_EQ(Stack(), std::vector<int>{1});
}

TEST_F(UnitStatusTest, AWeaponLineFocusShowsItsDetailPage)
{
    CPanelProxy page;
    // Attached to a bare proxy, with neither a state nor weapons, so the link between line and
    // detail is tested alone.
    ASSERT_TRUE(AttachWeaponList(page, world, &defs));
    auto* cursor = static_cast<CButton*>(page.Held()->FindByPath("LINE2/CURSOL"));
    cursor->OnFocus(world);
    // Lines count from 1 and detail pages from 0, so LINE2 selects page 1. Leaving the line puts
    // the selection back to -1, no page at all.
    EXPECT_EQ(page.Detail()->GetSelected(), 1);
    cursor->OnLeave(world);
    EXPECT_EQ(page.Detail()->GetSelected(), -1);
}

} // namespace
} // namespace VDR::test
