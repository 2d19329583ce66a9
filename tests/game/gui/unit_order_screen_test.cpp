// The unit order screen: its state after building, the key ring with the keys other than the
// current one, the order handler's calls when a key is chosen, cancelled or the direction is
// flipped, and an arrow clip that loops.
#include "game/gui/unit_order_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/movie_clip.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/symbol_test_util.h"

namespace VDR {
namespace {

using Call = std::pair<int, int>;

// One BUTTON widget for each sort key, in key order: ID is key 0, EN is key 3, SP is key 4. The
// ring and the KEYS panel are both built from this text, so a key has the same name and place in
// each, and the tests count on that order.
std::string Buttons()
{
    std::string out;
    for (const char* name : {"ID", "LV", "HP", "EN", "SP", "KI", "NEXT"})
        out += std::string("<widget name=\"") + name + "\"><obj type=\"BUTTON\"/></widget>";
    return out;
}

// The arrow clips: three frames and a stop (the clip then goes inactive), or a keyframe held
// for ever.
std::string Symbols(bool looping)
{
    // Graphics(4) defines G0 to G3 and the finite clip goes up to G3, so a longer clip needs a
    // higher count there.
    const std::string frames = looping ? test::Keyframe("G1", -1)
                                       : test::Keyframe("G1") + test::Keyframe("G2") + test::Keyframe("G3") +
                                             "<keyframe><stop/></keyframe>";
    return "<symbol>" + test::Graphics(4) + "<movieclip name=\"SYOUKOU_ROTATE_R\"><layer>" + frames +
           "</layer></movieclip><movieclip name=\"SYOUKOU_ROTATE\"><layer>" + frames + "</layer></movieclip></symbol>";
}

// KEYS and ORDER are panels of their own, and SORTUNIT refers to them by name inside its SORT and
// ORDER_DISPLAY widgets. That nesting is what makes paths such as SORT/ID work in Find.
const std::string kGui = "<interface><circle name=\"SORT_CIRCLE\"><r value=\"40\"/>" + Buttons() +
                         "</circle><panel name=\"KEYS\" type=\"CTRL\">" + Buttons() +
                         "</panel><panel name=\"ORDER\" type=\"CTRL\"><widget name=\"KOUJUN\"><obj/></widget>"
                         "<widget name=\"SYOUJUN\"><obj/></widget></panel>"
                         "<panel name=\"SORTUNIT\"><widget name=\"SORT\"><panel name=\"KEYS\"/></widget>"
                         "<widget name=\"SORT_DISPLAY\"><text/></widget>"
                         "<widget name=\"ORDER_BUTTON\"><obj type=\"BUTTON\"/></widget>"
                         "<widget name=\"ORDER_DISPLAY\"><panel name=\"ORDER\"/></widget></panel></interface>";

class OrderHarness {
public:
    // The handler is bound before the screen is built, so a call made during the build would be
    // recorded too. A failed parse returns from here with the screen not built.
    void Build(bool looping = false)
    {
        ASSERT_TRUE(def.GetSymbols().ParseText(Symbols(looping), ""));
        ASSERT_TRUE(def.Parse(kGui));
        screen.orderHandler.BindMember(this, &OrderHarness::OnOrder);
        screen.Build(&def, t.ctx);
    }
    void OnOrder(int key, int direction, CSceneContext&) { calls.emplace_back(key, direction); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            screen.Process(t.Update());
            screen.Process(t.Draw());
        }
    }
    // Gives null when the object found is not a CButton; the tests use the result unchecked, so
    // the path must name a button in kGui.
    CButton* Find(const std::string& path) { return dynamic_cast<CButton*>(screen.SortPanel()->FindByPath(path)); }
    CCtrlPanel* Ctrl(const char* name) { return dynamic_cast<CCtrlPanel*>(screen.SortPanel()->FindChild(name)); }
    std::string OrderShown()
    {
        CCtrlPanel* order = Ctrl("ORDER_DISPLAY");
        return order->GetSelected() == order->FindChildKey("KOUJUN") ? "KOUJUN" : "SYOUJUN";
    }
    // Opens the key ring from the current key's button and lets its intro finish.
    void OpenRing()
    {
        // The path follows screen.key, so a test that wants another current key sets it before
        // opening the ring. OnDecide is called directly, with no pointer input involved.
        Find(std::string("SORT/") + CUnitOrderScreen::SortKeyName(screen.key))->OnDecide(t.ctx);
        Frames(20);
    }

    // Members are destroyed in reverse order, so the screen goes before the definition and the
    // context that Build handed to it.
    test::TestContext t;
    CGuiDef def;
    CUnitOrderScreen screen;
    std::vector<Call> calls;
};

// The harness is a class apart from the fixture so that the table test below can make a new one
// for each row.
class UnitOrderTest : public ::testing::Test, public OrderHarness {};

TEST_F(UnitOrderTest, AFreshScreenShowsIdAscendingWithTheArrowAtItsEnd)
{
    Build();
    EXPECT_EQ(screen.key, 0);
    EXPECT_EQ(screen.direction, 0);
    EXPECT_EQ(Ctrl("SORT")->GetSelected(), 0);
    auto* label = dynamic_cast<CTextObject*>(screen.SortPanel()->FindChild("SORT_DISPLAY"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelText(), "ID");
    EXPECT_EQ(OrderShown(), "SYOUJUN");
    ASSERT_NE(screen.ArrowClip(0), nullptr);
    EXPECT_FALSE(screen.ArrowClip(0)->IsActive());  // stopped at its end
    EXPECT_FALSE(Find("ORDER_BUTTON")->IsVisible());
    EXPECT_FALSE(screen.Ring()->IsContentVisible());
    EXPECT_TRUE(calls.empty());
}

TEST_F(UnitOrderTest, ALoopingArrowStillLetsTheBuildReturn)
{
    // Returning at all is part of the check: the clip's keyframe has length -1, so a wait for the
    // clip to go inactive would never end.
    Build(true);
    EXPECT_TRUE(screen.ArrowClip(0)->IsActive());
    // A flip waits for the looping clip no longer than its length.
    Find("ORDER_BUTTON")->OnDecide(t.ctx);
    Frames(4);
    EXPECT_EQ(calls.back(), (Call{CUnitOrderScreen::kIdleAgain, 0}));
    EXPECT_FALSE(t.input.locked);
}

TEST_F(UnitOrderTest, TheRingOffersTheSixOtherKeys)
{
    Build();
    // Key 3 is EN, the one name absent from the expected list below.
    screen.key = 3;
    screen.RefreshSortLabel();
    OpenRing();
    std::vector<std::string> shown;
    for (int k = 0; k < CUnitOrderScreen::kKeys; ++k) {
        if (screen.Ring()->IsItemShown(CUnitOrderScreen::SortKeyName(k)))
            shown.push_back(CUnitOrderScreen::SortKeyName(k));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ID", "LV", "HP", "SP", "KI", "NEXT"}));
    EXPECT_EQ(screen.Ring()->ShownCount(), 6);
}

TEST(UnitOrderSequenceTest, HandlerSequences)
{
    struct Row {
        const char* what;
        bool cancel;  // else "SP" is chosen
        std::vector<Call> calls;
        int key;
    };
    // Opening the ring gives -2 and both rows end with -1. Choosing SP reports its key, 4, in
    // between; a cancel has no key to report, gives -1 twice and leaves the key at 0.
    const Row rows[] = {
        {"a chosen key", false, {{-2, 0}, {4, 0}, {-1, 0}}, 4},
        {"a cancelled ring", true, {{-2, 0}, {-1, 0}, {-1, 0}}, 0},
    };
    for (const Row& r : rows) {
        OrderHarness h;
        h.Build();
        auto& t = h.t;
        auto& screen = h.screen;
        auto& calls = h.calls;
        auto Frames = [&h](int n) { h.Frames(n); };
        auto Ctrl = [&h](const char* name) { return h.Ctrl(name); };
        h.OpenRing();
        EXPECT_EQ(calls, (std::vector<Call>{{-2, 0}})) << r.what;
        // An open ring needs input, so the lock is off, while the SORT panel behind it is inactive
        // until the ring has closed.
        EXPECT_FALSE(t.input.locked) << r.what;
        EXPECT_FALSE(Ctrl("SORT")->IsActive()) << r.what;
        if (r.cancel) {
            t.input.buttons[1] = 3;
        } else {
            CCircleItem* item = screen.Ring()->FindItem("SP");
            // A missing item ends the whole test, later rows included, because the button it holds
            // is used next.
            ASSERT_NE(item, nullptr);
            dynamic_cast<CButton*>(item->GetHeld())->OnDecide(t.ctx);
        }
        Frames(1);
        // The cancel input lasts for one frame and is cleared before the frames that let the ring
        // close.
        t.input.buttons[1] = 0;
        Frames(20);
        EXPECT_EQ(calls, r.calls) << r.what;
        EXPECT_EQ(screen.key, r.key) << r.what;
        EXPECT_FALSE(screen.Ring()->IsContentVisible()) << r.what;
        EXPECT_TRUE(Ctrl("SORT")->IsActive()) << r.what;
        // The selected child's index equals the key because the KEYS buttons are listed in key
        // order.
        EXPECT_EQ(Ctrl("SORT")->GetSelected(), r.key) << r.what;
        EXPECT_FALSE(t.input.locked) << r.what;
    }
}

TEST_F(UnitOrderTest, AFlipTellsTheNewOrderAtOnceAndTheLabelAfterTheAnimation)
{
    Build();
    Find("ORDER_BUTTON")->OnDecide(t.ctx);
    // Both calls come before any frame has run: -2, then the unchanged key 0 with the new
    // direction 1.
    EXPECT_EQ(calls, (std::vector<Call>{{-2, 0}, {0, 1}}));
    EXPECT_TRUE(t.input.locked);
    EXPECT_FALSE(Find("ORDER_BUTTON")->IsActive());
    Frames(1);
    // One frame in, the three-frame arrow clip is still playing, so the old label stands. Five
    // more frames take it past its stop keyframe.
    EXPECT_EQ(OrderShown(), "SYOUJUN");
    Frames(5);
    // The closing call carries 0 as its second value although the direction is now 1, so a handler
    // must take the direction from the earlier call.
    EXPECT_EQ(calls.back(), (Call{-1, 0}));
    EXPECT_EQ(OrderShown(), "KOUJUN");
    EXPECT_FALSE(screen.ArrowClip(1)->IsActive());
    EXPECT_TRUE(Find("ORDER_BUTTON")->IsActive());
    EXPECT_FALSE(t.input.locked);
}

} // namespace
} // namespace VDR
