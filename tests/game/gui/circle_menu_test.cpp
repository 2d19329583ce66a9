/*
 * Runs a CCircleMenu through its intro, open and exit states with scripted input and checks where
 * the items end, when they take clicks and what the handler hears. The fixture puts four named
 * items on a ring around (200, 150); Open marks some as shown, selects the intro and resets the
 * menu, and Updates then feeds it one pass at a time. Each finished animation reaches Calls
 * through the completion handler, which adds 0 for the intro and 2 for the exit, so the vector
 * shows both order and count.
 */
#include "game/gui/circle_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;
using test::TestContext;

struct Calls {
    void OnDone(int state, CSceneContext&) { done.push_back(state); }
    void OnButton(const ref_ptr<CGuiEvent>& e, CSceneContext&) { kinds.push_back(e->kind); }
    std::vector<int> done;
    std::vector<int> kinds;
};

class CircleMenuTest : public ::testing::Test {
protected:
    CircleMenuTest()
    {
        menu.SetX(200);
        menu.SetY(150);
        menu.SetRadius(40);
        CCircleMenu::CompletionHandler h;
        h.BindMember(&calls, &Calls::OnDone);
        menu.SetCompletionHandler(h);
        for (const char* name : {"A", "B", "C", "D"}) {
            auto* item = new CCircleItem();
            auto* button = new CButton();
            // The rectangle is relative to the item's place: with A at (200, 70), a pointer at
            // that point hits the button.
            button->SetHitRect({-10, -10, 10, 10});
            item->SetHeld(button);
            menu.AddItem(item, name);
        }
        // The pointer starts away from the centre, so a later position of (200, 150) shows that
        // the menu moved it.
        t.input.Frame(10, 20, 0);
    }
    // Update passes of the menu.
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            menu.Process(t.Update());
    }
    // The order matters: items are shown first, then the state is chosen, then Reset starts it.
    // The tween ends can be read as soon as this returns, before any update.
    void Open(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            menu.ShowItem(true, name, t.ctx);
        menu.SetState(kCircleIntro);
        menu.Reset(t.ctx);
    }
    CDrawState World(const char* name)
    {
        // Passing true composes the state with the parents, so the result includes the menu's
        // centre; callers subtract 200 and 150 to get the offset on the ring.
        CDrawState s;
        menu.FindItem(name)->GetDrawState(s, true);
        return s;
    }

    TestContext t;
    Calls calls;
    CCircleMenu menu;
};

TEST_F(CircleMenuTest, FourItemsEndOnTheRingAndTheHandlerHearsTheIntroOnce)
{
    Open({"A", "B", "C", "D"});
    const char* names[] = {"A", "B", "C", "D"};
    // A full turn is 511, and the ends fit (i - 1) * 511 / 4 in integer division: -511 / 4 = -127,
    // then 0, 127 and 1022 / 4 = 255.
    int ends[] = {-127, 0, 127, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu.FindItem(names[i])->Tween().endValue, ends[i]) << names[i];
    EXPECT_TRUE(t.input.mousePaused);

    // With items shown the intro lasts eleven updates: ten leave the handler silent and the
    // eleventh reports, opens the ring and releases the mouse.
    Updates(10);
    EXPECT_TRUE(calls.done.empty());
    Updates(1);
    EXPECT_EQ(calls.done, std::vector<int>{0});
    EXPECT_EQ(menu.GetState(), kCircleOpen);
    EXPECT_FALSE(t.input.mousePaused);
    // The pointer arrived at the centre.
    ASSERT_FALSE(t.input.moves.empty());
    EXPECT_EQ(t.input.moves.back(), (std::pair<int, int>{200, 150}));

    struct Place {
        const char* name;
        int dx, dy;
    } places[] = {{"A", 0, -80}, {"B", 80, 0}, {"C", 0, 80}, {"D", -80, 0}};
    // The items rest 80 from the centre, twice the radius of 40. An angle of 127 is slightly short
    // of a quarter of 511, hence the tolerance of 2.
    for (const Place& p : places) {
        CDrawState s = World(p.name);
        EXPECT_NEAR(s.x - 200, p.dx, 2) << p.name;
        EXPECT_NEAR(s.y - 150, p.dy, 2) << p.name;
    }
    // Further updates of an open ring must not report the intro again.
    Updates(3);
    EXPECT_EQ(calls.done.size(), 1u);

    // The exit brings them back to the centre and hides them all.
    menu.SetState(kCircleExit);
    menu.Reset(t.ctx);
    Updates(5);
    EXPECT_EQ(calls.done.size(), 1u);
    Updates(1);
    EXPECT_EQ(calls.done, (std::vector<int>{0, 2}));
    EXPECT_EQ(menu.ShownCount(), 0);
    for (const char* name : names)
        EXPECT_FALSE(menu.IsItemShown(name));
}

TEST_F(CircleMenuTest, AClickDuringTheIntroDoesNothing)
{
    GuiHandler h;
    h.BindMember(&calls, &Calls::OnButton);
    ASSERT_TRUE(menu.BindHandler("A", h, 1));
    EXPECT_FALSE(menu.BindHandler("none", h, 1));
    Open({"A"});
    // Item A ends straight above the centre at (200, 70).
    for (int i = 0; i < 10; ++i) {
        // Even passes send code 2 and odd ones code 3, the same codes that press and decide once
        // the ring is open.
        t.input.Frame(200, 70, i % 2 ? 3 : 2);
        menu.Process(t.Update());
        // The menu moves the pointer; put it back on the item's place.
        t.input.x = 200;
        t.input.y = 70;
    }
    EXPECT_TRUE(calls.kinds.empty());
    menu.Process(t.Update());
    EXPECT_EQ(calls.done, std::vector<int>{0});
    // Once open, the button takes clicks.
    t.input.Frame(200, 70, 0);
    menu.Process(t.Update());
    t.input.Frame(200, 70, 2);
    menu.Process(t.Update());
    t.input.Frame(200, 70, 3);
    menu.Process(t.Update());
    EXPECT_EQ(calls.kinds, (std::vector<int>{kEventFocus, kEventPress, kEventDecide}));
}

TEST_F(CircleMenuTest, ShowAndHideSequences)
{
    menu.ShowItem(true, "A", t.ctx);
    menu.ShowItem(true, "B", t.ctx);
    menu.ShowItem(true, "C", t.ctx);
    // Showing A a second time must not count it twice.
    menu.ShowItem(true, "A", t.ctx);
    EXPECT_EQ(menu.ShownCount(), 3);
    menu.ShowItem(false, "B", t.ctx);
    EXPECT_EQ(menu.ShownCount(), 2);
    // With B gone two items remain, so D receives the key that C already holds.
    menu.ShowItem(true, "D", t.ctx);
    EXPECT_EQ(menu.FindItem("D")->GetKey(), menu.FindItem("C")->GetKey());
    // Hiding D takes D itself off the ring, not C that shares its key.
    menu.ShowItem(false, "D", t.ctx);
    EXPECT_FALSE(menu.IsItemShown("D"));
    EXPECT_TRUE(menu.IsItemShown("C"));
    EXPECT_EQ(menu.ShownCount(), 2);
    menu.ShowItem(false, "nothing", t.ctx);
    EXPECT_EQ(menu.FindItem("nothing"), nullptr);
    menu.HideAll();
    EXPECT_EQ(menu.ShownCount(), 0);
    EXPECT_FALSE(menu.IsItemShown("A"));
}

// A definition may give the animations no frames ("intro=" and "exit=" are any integers): the
// ring then opens in its first update with every item at its place and clickable, and closes
// in its first update with every item hidden.
TEST_F(CircleMenuTest, ARingWithoutAnimationShowsItsItemsAtTheirPlaces)
{
    for (const int frames : {0, -3}) {
        SCOPED_TRACE(frames);
        // The handler's record must start empty in each round, since the whole vector is compared
        // below.
        calls.done.clear();
        menu.SetIntroFrames(frames);
        menu.SetExitFrames(frames);
        Open({"A", "B", "C", "D"});
        Updates(1);
        EXPECT_EQ(calls.done, std::vector<int>{0});
        EXPECT_EQ(menu.GetState(), kCircleOpen);
        struct Place {
            const char* name;
            int dx, dy;
        } places[] = {{"A", 0, -80}, {"B", 80, 0}, {"C", 0, 80}, {"D", -80, 0}};
        for (const Place& p : places) {
            CDrawState s = World(p.name);
            EXPECT_NEAR(s.x - 200, p.dx, 2) << p.name;
            EXPECT_NEAR(s.y - 150, p.dy, 2) << p.name;
            EXPECT_TRUE(menu.FindItem(p.name)->GetHeld()->IsActive()) << p.name;
        }
        EXPECT_EQ(t.input.moves.back(), (std::pair<int, int>{200, 150}));
        EXPECT_FALSE(t.input.mousePaused);

        menu.SetState(kCircleExit);
        menu.Reset(t.ctx);
        Updates(1);
        EXPECT_EQ(calls.done, (std::vector<int>{0, 2}));
        EXPECT_EQ(menu.ShownCount(), 0);
        // After the exit the state reads open again, although no item is shown; this lets the next
        // round reuse the same menu.
        EXPECT_EQ(menu.GetState(), kCircleOpen);
    }
}

TEST_F(CircleMenuTest, AnEmptyRingCompletesWhenThePointerArrives)
{
    Open({});
    // With no items only the pointer's travel is waited for, so completion comes in the tenth
    // update, one earlier than with items.
    Updates(9);
    EXPECT_TRUE(calls.done.empty());
    Updates(1);
    EXPECT_EQ(calls.done, std::vector<int>{0});
}

} // namespace
} // namespace VDR
