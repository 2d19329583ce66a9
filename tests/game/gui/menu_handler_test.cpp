/*
 * Plays a ring menu through its opening, selection and cancelling, and checks which scene requests
 * come out and when. The fixture ties one menu state, one ring and one handler together, and the
 * requests land as text in a log. A test first lets the intro run out, then hands the handler an
 * event or a cancel button, and steps the ring until its exit has ended. The request is expected
 * only after those last frames.
 */
#include "game/gui/menu_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/circle_menu.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_requests.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

struct RecordingRequests : ISceneRequests {
    void CallScene(int type, bool keep) override { log.push_back("call " + std::to_string(type) + (keep ? " keep" : "")); }
    void ReturnScene() override { log.push_back("return"); }
    void JumpScene(int type) override { log.push_back("jump " + std::to_string(type)); }
    void ExitScenes() override { log.push_back("exit"); }
    std::vector<std::string> log;
};

// A ring menu's handler that offers help and maps item i to state 10 + i.
class TestHandler : public CRingMenuHandler {
public:
    using CRingMenuHandler::CRingMenuHandler;
    int helpOffers = 0;

protected:
    void OnIntroDone(CSceneContext&) override { ++helpOffers; }
    // Item 2, END, gives -1, which the tests expect to end in a return; MOVE gives 10 and ATTACK
    // 11, the states they expect to be called.
    int StateOfItem(int item) const override { return item == 2 ? -1 : 10 + item; }
};

class RingProtocolTest : public ::testing::Test {
protected:
    RingProtocolTest() : handler(menuState)
    {
        menuState.SetSceneRequests(&requests);
        ring.SetRadius(40);
        for (const char* name : {"MOVE", "ATTACK", "END"}) {
            auto* item = new CCircleItem();
            auto* button = new CButton();
            button->SetHitRect({-10, -10, 10, 10});
            item->SetHeld(button);
            ring.AddItem(item, name);
            ring.ShowItem(true, name, t.ctx);
        }
        // The names stand in the order the tests count on: an item's place here is the value its
        // button's event carries, and StateOfItem works from that number.
        handler.BindRing(&ring, {"MOVE", "ATTACK", "END"});
        menuState.AddChild(new CCancelWatcher(kRingMenuCancelled), 0);
    }
    // Frames of the ring alone, then of the menu state's watcher and its cancel step.
    void RingFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            ring.Process(t.Update());
    }
    void MenuFrame()
    {
        // The children go first, so that the cancel watcher has seen the button before
        // UpdateCancel runs; one call is then enough to start the closing.
        menuState.UpdateChildren(t.Update());
        handler.UpdateCancel(t.ctx);
    }
    ref_ptr<CGuiEvent> Decide(const char* item)
    {
        auto* button = static_cast<CButton*>(ring.FindItem(item)->GetHeld());
        ref_ptr<CGuiEvent> event = button->GetEvent();
        event->kind = kEventDecide;
        return event;
    }
    void OpenAndWaitForIntro()
    {
        handler.PlayRing(kCircleIntro, t.ctx);
        EXPECT_TRUE(t.input.locked);
        RingFrames(20);
    }

    test::TestContext t;
    RecordingRequests requests;
    CGuiContainer menuState;
    CCircleMenu ring;
    // Built from menuState and bound to ring, so it is declared after both and destroyed before
    // them.
    TestHandler handler;
};

TEST_F(RingProtocolTest, TheIntroUnlocksAndOffersHelpOnce)
{
    OpenAndWaitForIntro();
    EXPECT_FALSE(t.input.locked);
    EXPECT_EQ(handler.helpOffers, 1);
    EXPECT_EQ(ring.GetState(), kCircleOpen);
    EXPECT_TRUE(requests.log.empty());
}

TEST_F(RingProtocolTest, ItemsCarryTheirIndexAsEventValue)
{
    const char* names[] = {"MOVE", "ATTACK", "END"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<CButton*>(ring.FindItem(names[i])->GetHeld())->GetEvent()->value, i) << names[i];
}

TEST_F(RingProtocolTest, ASelectionClosesTheRingThenCallsOrReturns)
{
    struct Case {
        const char* item;
        int next;
        const char* request;
    } cases[] = {{"MOVE", 10, "call 10 keep"}, {"ATTACK", 11, "call 11 keep"}, {"END", -1, "return"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        requests.log.clear();
        // The cases share one menu, and the one before took it out of waiting.
        menuState.SetState(kRingMenuWaiting);
        OpenAndWaitForIntro();
        handler.OnSelect(Decide(c.item), t.ctx);
        EXPECT_EQ(handler.nextState, c.next);
        EXPECT_EQ(menuState.GetState(), kRingMenuClosing);
        EXPECT_TRUE(t.input.locked);
        EXPECT_TRUE(requests.log.empty()) << "nothing before the exit has played";
        RingFrames(20);
        EXPECT_EQ(requests.log, std::vector<std::string>{c.request});
    }
}

TEST_F(RingProtocolTest, OnlyDecideEventsSelect)
{
    OpenAndWaitForIntro();
    ref_ptr<CGuiEvent> focus = Decide("MOVE");
    // The event still carries MOVE's value, so its kind alone must make OnSelect ignore it.
    focus->kind = kEventFocus;
    handler.OnSelect(focus, t.ctx);
    EXPECT_EQ(menuState.GetState(), kRingMenuWaiting);
    EXPECT_EQ(ring.GetState(), kCircleOpen);
}

TEST_F(RingProtocolTest, ARightClickClosesTheRingAndReturns)
{
    OpenAndWaitForIntro();
    t.input.buttons[kButtonCancel] = kButtonReleased;
    MenuFrame();
    // The release lasts for a single menu frame.
    t.input.buttons[kButtonCancel] = kButtonUp;
    EXPECT_EQ(menuState.GetState(), kRingMenuClosing);
    EXPECT_EQ(handler.nextState, -1);
    EXPECT_TRUE(t.input.locked);
    RingFrames(20);
    EXPECT_EQ(requests.log, std::vector<std::string>{"return"});
}

TEST_F(RingProtocolTest, TheExitsEndInAStateOfTheMenusOwnCallsNothing)
{
    OpenAndWaitForIntro();
    handler.OnSelect(Decide("MOVE"), t.ctx);
    // The same choice of MOVE would log "call 10 keep" if the menu were still closing when the
    // exit ends; with the state moved to 3 meanwhile, the log must stay empty.
    menuState.SetState(3); // e.g. a question shown over the closed ring
    RingFrames(20);
    EXPECT_TRUE(requests.log.empty());
}

} // namespace
} // namespace VDR
