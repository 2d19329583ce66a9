// The GUI definition factory: what each definition and child builds, the helpers that apply a
// definition to an existing object, and definitions that are missing or reach themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/gui/face_object.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/draw_holder.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/screen_build.h"
#include "game/gui/text_object.h"
#include "platform/clock.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace {

using namespace VDR;

// Symbols "G" (graphic, sprite 8 x 6 with its anchor at (2, 1)), "N" and "N2" (numbers) and
// "B" (a button) and "G2" (a graphic), loaded through "<symboldef" by every test file.
class GuiFactoryTest : public testing::Test {
protected:
    // Runs before each test body, so the sprite and symbol files exist on disk by the time Load
    // points a definition at them.
    GuiFactoryTest()
    {
        Write("sprites.xml", "<spritedef><sprite name=\"s\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"8\" "
                             "bottom=\"6\"/><offset x=\"2\" y=\"1\"/></sprite></spritedef>");
        std::string digits;
        // A number symbol here lists twelve sprites, which gives digit indices 0 to 11. Later
        // checks read index 11 to prove that the last one arrived.
        for (int i = 0; i < 12; ++i)
            digits += "<sprite name=\"s\"/>";
        // The symbol file names the sprite file by its full path in the temporary folder. Every
        // symbol draws the same sprite, so a width of 8 or a height of 6 in a later check means
        // that the symbol's picture reached the object, while a default object reports 0.
        Write("symbols.sym", "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("sprites.xml") +
                                 "\"/><graphic name=\"G\"><sprite name=\"s\"/></graphic>"
                                 "<num name=\"N\">" + digits + "</num><num name=\"N2\">" + digits + "</num>"
                                 "<button name=\"B\"><range left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/>"
                                 "<symbol name=\"G\"/><symbol name=\"G\"/><symbol name=\"G\"/></button>"
                                 "<graphic name=\"G2\"><sprite name=\"s\"/></graphic></symbol>");
    }
    // Passes the text on as bytes and returns what the folder's own Write returns, which is the
    // path that other files use in their src attributes.
    std::string Write(const std::string& name, const std::string& text)
    {
        return folder.Write(name, {text.begin(), text.end()});
    }
    // Wraps the body in an interface element that pulls in the shared symbols first, then parses
    // it into def. The assertion leaves only this helper when it fails, not the calling test, and
    // prints the body that did not parse.
    void Load(const std::string& body)
    {
        std::string text = "<interface><symboldef src=\"" + folder.Path("symbols.sym") + "\"/>" + body + "</interface>";
        ASSERT_TRUE(def.Parse(text)) << body;
    }
    // Builds a definition and hands it to the caller as the expected type. Null means either that
    // nothing was built or that the object has another type; in the second case the object is
    // deleted here, because the caller would get no pointer to free it with.
    template <class T>
    std::unique_ptr<T> Make(const std::string& name)
    {
        CGuiObject* obj = def.CreateObject(name);
        T* typed = dynamic_cast<T*>(obj);
        if (!typed)
            delete obj;
        return std::unique_ptr<T>(typed);
    }

    // Members are destroyed in reverse order, so def goes first, while the display, the folder and
    // the log capture still exist. Keep def last when adding a member that it depends on.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    testfixture::ScopedLogCapture log;
    CGuiDef def;
};

// A child's key is its position among the widgets of the file, and its class follows from the
// element inside the widget: a symbol, an obj with a type, or a num.
TEST_F(GuiFactoryTest, PanelChildrenByNameInFileOrder)
{
    // The panel and its first child get different positions, so a mix-up of the two shows in the x
    // values 5 and 1.
    Load("<panel name=\"P\"><pos x=\"5\" y=\"6\"/>"
         "<widget name=\"a\"><symbol name=\"G\"/><pos x=\"1\" y=\"2\"/></widget>"
         "<widget name=\"b\"><obj type=\"BUTTON\"/></widget>"
         "<widget name=\"c\"><num name=\"N\"/></widget></panel>");
    auto panel = Make<CPanel>("P");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->FindChildKey("a"), 0);
    EXPECT_EQ(panel->FindChildKey("b"), 1);
    EXPECT_EQ(panel->FindChildKey("c"), 2);
    ASSERT_NE(panel->FindChild("a"), nullptr);
    CDrawState state;
    panel->FindChild("a")->GetDrawState(state, false);
    EXPECT_EQ(state.x, 1);
    EXPECT_EQ(state.y, 2);
    // The same state object is used again, so this call must overwrite the child's x of 1 with the
    // panel's own 5.
    panel->GetDrawState(state, false);
    EXPECT_EQ(state.x, 5);
    EXPECT_NE(dynamic_cast<CStateButton*>(panel->FindChild("b")), nullptr);
    EXPECT_NE(dynamic_cast<CNumberObject*>(panel->FindChild("c")), nullptr);

    // One update and one draw pass of the tree.
    test::TestContext t;
    // Nothing is checked after these two passes; they show that a tree built from definitions can
    // be updated and drawn with no further setup.
    panel->Process(t.Update());
    panel->Process(t.Draw());
}

// Covers two kinds of loop, a panel that holds itself directly and two panels that hold each
// other, along with a child whose definition does not exist. None of them may stop the outer panel
// from being built.
TEST_F(GuiFactoryTest, SelfContainingAndMissingChildren)
{
    // Keys follow the order written here: self is 0, gone is 1 and last is 2. Both unusable
    // children come before the good one, so a factory that closed the gaps would give last a lower
    // key.
    Load("<panel name=\"P\" type=\"CTRL\"><widget name=\"self\"><panel name=\"P\"/></widget>"
         "<widget name=\"gone\"><panel name=\"nowhere\"/></widget>"
         "<widget name=\"last\"><obj/></widget></panel>"
         "<panel name=\"A\"><widget name=\"b\"><panel name=\"B\"/></widget></panel>"
         "<panel name=\"B\"><widget name=\"a\"><panel name=\"A\"/></widget></panel>");
    auto ctrl = Make<CCtrlPanel>("P");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->FindChild("self"), nullptr);
    EXPECT_EQ(ctrl->FindChildKey("gone"), 1);
    EXPECT_EQ(ctrl->FindChildKey("last"), 2);  // the page numbers stay as written
    EXPECT_NE(ctrl->FindChildByKey(2), nullptr);

    // Building A starts B, and B asks for A again while A is still being built. Only that inner
    // child is refused: B stays in A, and its own child a is null.
    auto a = Make<CPanel>("A");
    ASSERT_NE(a, nullptr);
    auto* b = dynamic_cast<CPanel*>(a->FindChild("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FindChild("a"), nullptr);
    // An undefined name gives null rather than an empty object, so callers have to test the
    // result.
    EXPECT_EQ(def.CreateObject("nothing"), nullptr);
}

// A panel built a child at a time: one child a step, the same children, keys and places as
// CreateObject gives, a control panel kept a control panel (its self-containing child refused as
// there), and no panel for a name that is none.
TEST_F(GuiFactoryTest, APanelBuiltInStepsAddsOneChildAStepAndEndsAsCreateObjectMakesIt)
{
    // The child that contains its own panel stands second, so the steps after it show that a
    // refusal neither ends the build nor shifts the keys of b and c.
    Load("<panel name=\"P\" type=\"CTRL\"><pos x=\"5\" y=\"6\"/>"
         "<widget name=\"a\"><symbol name=\"G\"/><pos x=\"1\" y=\"2\"/></widget>"
         "<widget name=\"self\"><panel name=\"P\"/></widget>"
         "<widget name=\"b\"><obj type=\"BUTTON\"/></widget>"
         "<widget name=\"c\"><num name=\"N\"/></widget></panel>"
         "<panel name=\"E\"><pos x=\"3\" y=\"4\"/></panel>");
    // Made in one go from the same definition, this panel is the reference that the stepped one is
    // compared with.
    auto whole = Make<CCtrlPanel>("P");
    ASSERT_NE(whole, nullptr);
    // Counts the keys from 0 to 7 that hold an object, which is more than the four widgets need. A
    // refused child keeps its place but has no object, so it is not counted.
    auto children = [](const IPanel& panel) {
        int n = 0;
        for (int key = 0; key < 8; ++key)
            n += panel.FindChildByKey(key) ? 1 : 0;
        return n;
    };
    // The caller holds the whole progress of the build in these two variables. A null panel and
    // position 0 are the starting state, and both must be passed unchanged from call to call.
    IPanel* built = nullptr;
    std::size_t next = 0;
    std::vector<int> counts;
    // True means that more steps remain, and the call that adds the last child already returns
    // false. The counts are therefore 0 for the bare panel, 1 after a, still 1 after the refused
    // self and 2 after b; c arrives in the call that ends the loop, which is why the total checked
    // below is 3.
    while (def.BuildPanelStep("P", &built, &next)) {
        ASSERT_NE(built, nullptr);
        counts.push_back(children(*built));
        // Keeps a build that never reports its end from looping for ever.
        ASSERT_LT(counts.size(), 10u);
    }
    // The step function hands over a raw pointer, so the finished panel needs an owner from here
    // on.
    std::unique_ptr<IPanel> stepped(built);
    // The first call only makes the panel; then a child a call (the refused one adds none).
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2}));
    auto* ctrl = dynamic_cast<CCtrlPanel*>(stepped.get());
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(children(*ctrl), children(*whole));
    EXPECT_EQ(children(*ctrl), 3);
    // The refused child is in this list too: its name must give the same key in both panels
    // although no object stands behind it.
    for (const char* name : {"a", "self", "b", "c"})
        EXPECT_EQ(ctrl->FindChildKey(name), whole->FindChildKey(name)) << name;
    EXPECT_EQ(ctrl->FindChild("self"), nullptr);
    EXPECT_NE(dynamic_cast<CStateButton*>(ctrl->FindChild("b")), nullptr);
    CDrawState state, wholeState;
    ctrl->GetDrawState(state, false);
    whole->GetDrawState(wholeState, false);
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.y, 6);
    ctrl->FindChild("a")->GetDrawState(state, false);
    whole->FindChild("a")->GetDrawState(wholeState, false);
    EXPECT_EQ(state.x, wholeState.x);
    EXPECT_EQ(state.y, wholeState.y);

    // A panel without children is whole and placed at its first step.
    IPanel* empty = nullptr;
    // The position left by the previous build is passed in as it is. With no children to add, a
    // single call makes the panel, places it at x 3 and returns false.
    EXPECT_FALSE(def.BuildPanelStep("E", &empty, &next));
    std::unique_ptr<IPanel> emptyHeld(empty);
    ASSERT_NE(empty, nullptr);
    empty->GetDrawState(state, false);
    EXPECT_EQ(state.x, 3);
    IPanel* none = nullptr;
    // G exists, but as a graphic symbol and not as a panel. It is treated like an undefined name:
    // the call returns false and the pointer stays null.
    EXPECT_FALSE(def.BuildPanelStep("G", &none, &next));
    EXPECT_FALSE(def.BuildPanelStep("nothing", &none, &next));
    EXPECT_EQ(none, nullptr);
}

// A screen built on a work clock that each child's making moves past the frame's budget takes a
// frame a child after the first frame; on a clock that does not move it is whole in one frame;
// either way it ends as CreateObject makes it.
TEST_F(GuiFactoryTest, AScreenBuildSpreadsItsChildrenOverFramesByTheWorkClock)
{
    Load("<panel name=\"P\"><widget name=\"a\"><symbol name=\"G\"/></widget>"
         "<widget name=\"b\"><obj type=\"BUTTON\"/></widget><widget name=\"c\"><num name=\"N\"/></widget></panel>");
    // A clock that moves only when it is asked. Each reading adds step and returns the new time,
    // so step 0 freezes time and a larger step makes every reading cost that many milliseconds.
    class SteppingClock : public platform::IClock {
    public:
        std::uint32_t NowMs() override { return now += step; }
        void SleepMs(std::uint32_t ms) override { now += ms; }
        std::uint32_t now = 1000;
        std::uint32_t step = 0;
    } clock;
    // The clock is declared before the object that installs it, so it is destroyed after it and
    // the installed reference stays valid throughout.
    platform::ScopedWorkClock installed(clock);
    // With a step of the full frame budget, a single reading is enough to use up a frame. This
    // gives exact frame counts that do not depend on the speed of the machine.
    for (std::uint32_t step : {0u, CScreenBuild::kFrameBudgetMs}) {
        SCOPED_TRACE(step);
        clock.step = step;
        CScreenBuild build;
        // Reads the field and not NowMs, since a reading would itself move the time on before the
        // build begins.
        build.Begin(def, "P", clock.now);
        int frames = 0;
        // Step returns true once the screen is complete. The local counter only limits the loop to
        // ten unfinished steps; the number that is checked comes from the build itself.
        while (!build.Step() && frames < 10)
            ++frames;
        // Take passes the finished screen to the caller, who must delete it.
        std::unique_ptr<CGuiObject> screen(build.Take());
        auto* panel = dynamic_cast<IPanel*>(screen.get());
        ASSERT_NE(panel, nullptr);
        for (const char* name : {"a", "b", "c"})
            EXPECT_NE(panel->FindChild(name), nullptr) << name;
        // Moving, the first frame spends its budget on the definitions and each later one adds a
        // child: three children, three more frames.
        EXPECT_EQ(build.Frames(), step ? 4 : 1);
    }
}

// Each panel in the chain has its own name, so the check for panels that contain themselves plays
// no part and only the depth limit can end the nesting.
TEST_F(GuiFactoryTest, NestingStopsAtTheDepthLimit)
{
    std::string body;
    // One level past the limit, plus the closing panel after the loop, makes the chain two panels
    // longer than may be built. With a limit of 4 there would be p0 to p5, of which p0 to p3 are
    // built.
    const int levels = static_cast<int>(CGuiDef::kMaxBuildDepth) + 1;
    for (int i = 0; i < levels; ++i)
        body += "<panel name=\"p" + std::to_string(i) + "\"><widget name=\"w\"><panel name=\"p" +
                std::to_string(i + 1) + "\"/></widget></panel>";
    Load(body + "<panel name=\"p" + std::to_string(levels) + "\"></panel>");
    auto top = Make<CPanel>("p0");
    ASSERT_NE(top, nullptr);
    // Starts at 1 because the top panel counts as a level; each nested w found adds another.
    int depth = 1;
    for (auto* p = dynamic_cast<CPanel*>(top->FindChild("w")); p; p = dynamic_cast<CPanel*>(p->FindChild("w")))
        ++depth;
    EXPECT_EQ(depth, static_cast<int>(CGuiDef::kMaxBuildDepth));
}

// Covers counters and gauges on their own, a counter inside a gauge, and attributes on a child
// element that replace those of the named definition.
TEST_F(GuiFactoryTest, RemainAndGauge)
{
    // R leaves out the maximum number, L names a counter that does not exist, and the panel uses H
    // and R both with and without attributes of its own.
    Load("<remain name=\"R\"><turn value=\"25\"/><current_num_n name=\"N\"/><current_num_e name=\"N2\"/>"
         "<slash name=\"G2\" x=\"7\" y=\"0\"/></remain>"
         "<gage name=\"H\"><left value=\"true\"/><current_gage name=\"G\"/><remain name=\"R\" x=\"3\" y=\"4\"/></gage>"
         "<gage name=\"L\"><current_gage name=\"G\"/><remain name=\"missing\"/></gage>"
         "<panel name=\"P\"><widget name=\"off\"><gage name=\"H\" left=\"false\"/></widget>"
         "<widget name=\"same\"><gage name=\"H\"/></widget><widget name=\"r\"><remain name=\"R\" turn=\"60\"/></widget>"
         "</panel>");
    auto remain = Make<CRemainObject>("R");
    ASSERT_NE(remain, nullptr);
    // The part left out of the definition is still there as an object, but inactive and invisible,
    // so it can be reached without a null test.
    EXPECT_FALSE(remain->Max().IsActive());
    EXPECT_FALSE(remain->Max().IsVisible());
    EXPECT_EQ(remain->GetThreshold(), 25);
    EXPECT_EQ(remain->Slash().GetSprite().Width(), 8);
    EXPECT_EQ(remain->Current().Normal()->GetSprite(0).Height(), 6);

    auto gauge = Make<CGauge>("H");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsLeftAnchored());
    ASSERT_NE(dynamic_cast<CRemainObject*>(gauge->GetCounter()), nullptr);
    CDrawState state;
    // The position comes from the remain element inside the gauge, not from R, which has none.
    gauge->GetCounter()->GetDrawState(state, false);
    EXPECT_EQ(state.x, 3);
    EXPECT_EQ(state.y, 4);

    auto lone = Make<CGauge>("L");
    ASSERT_NE(lone, nullptr);
    // A missing counter leaves a null pointer, yet the gauge is still built with its bar. Code
    // that uses GetCounter has to allow for null.
    EXPECT_EQ(lone->GetCounter(), nullptr);
    EXPECT_EQ(lone->GetValue(), 0);
    EXPECT_EQ(lone->Bar().GetSprite().Width(), 8);

    auto panel = Make<CPanel>("P");
    ASSERT_NE(panel, nullptr);
    // The attribute on the child wins over the definition: off turns H's left anchor off, same
    // keeps it, and the counter r gets 60 in place of the 25 in R. The result for same also shows
    // that an override does not change H itself.
    EXPECT_FALSE(dynamic_cast<CGauge*>(panel->FindChild("off"))->IsLeftAnchored());
    EXPECT_TRUE(dynamic_cast<CGauge*>(panel->FindChild("same"))->IsLeftAnchored());
    EXPECT_EQ(dynamic_cast<CRemainObject*>(panel->FindChild("r"))->GetThreshold(), 60);

    test::TestContext t;
    gauge->Process(t.Update());
    gauge->Process(t.Draw());
}

// Goes through the remaining kinds of child, where the class depends on the attributes: how many
// names a number has, whether a button has a type, and which type an obj asks for.
TEST_F(GuiFactoryTest, NumbersButtonsGraphicsAndObjects)
{
    // Repeating the name attribute is not well-formed XML, but these definitions rely on it, so
    // the parser must keep every occurrence in order. One name gives a plain number, and two or
    // three give a switch with that many sets of digits.
    Load("<button name=\"OK\"><symbol name=\"B\"/><popup>Accept</popup></button>"
         "<graphic name=\"I\"><symbol name=\"G\"/><popup>An icon</popup></graphic>"
         "<panel name=\"P\"><widget name=\"two\"><num name=\"N\" name=\"N2\"/></widget>"
         "<widget name=\"three\"><num name=\"N\" name=\"N2\" name=\"N\"/></widget>"
         "<widget name=\"bydef\"><button name=\"OK\" type=\"KEEP\"/></widget>"
         "<widget name=\"bysym\"><button symbol=\"B\"/></widget>"
         "<widget name=\"keep\"><obj type=\"KEEP\"/></widget><widget name=\"g\"><obj type=\"GRAPHIC\"/></widget>"
         "<widget name=\"task\"><obj/></widget><widget name=\"face\"><face toward=\"RIGHT\" battle=\"true\"/></widget>"
         "<widget name=\"n\"><name toward=\"RIGHT\"/></widget></panel>");
    auto panel = Make<CPanel>("P");
    ASSERT_NE(panel, nullptr);
    auto* two = dynamic_cast<CNumberSwitch*>(panel->FindChild("two"));
    ASSERT_NE(two, nullptr);
    // Index 11 is the last of the twelve sprites, so this set was filled to its end.
    EXPECT_EQ(two->Warning()->GetSprite(11).Width(), 8);
    EXPECT_EQ(two->DigitSetCount(), 2);
    // A third symbol gives a third set of digits, selected and set like the others.
    auto* three = dynamic_cast<CNumberSwitch*>(panel->FindChild("three"));
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->DigitSetCount(), 3);
    // The value is set before the set of digits is chosen and must survive the change. Sets count
    // from 0, so 2 selects the third.
    three->SetValue(42);
    three->SelectDigits(2);
    EXPECT_EQ(three->GetValue(), 42);
    EXPECT_EQ(three->GetSelectedDigits(), 2);
    // The type on the child decides the class, while the tooltip still comes from the definition
    // OK. The same definition built without a type further down gives an ordinary state button.
    auto* byDef = dynamic_cast<CKeepButton*>(panel->FindChild("bydef"));
    ASSERT_NE(byDef, nullptr);
    EXPECT_EQ(byDef->GetTooltipText(), "Accept");
    auto* bySym = dynamic_cast<CStateButton*>(panel->FindChild("bysym"));
    ASSERT_NE(bySym, nullptr);
    // A keep button would also pass the cast to a state button, so its absence has to be checked
    // separately.
    EXPECT_EQ(dynamic_cast<CKeepButton*>(bySym), nullptr);
    EXPECT_NE(dynamic_cast<CKeepButton*>(panel->FindChild("keep")), nullptr);
    EXPECT_NE(dynamic_cast<CHoverGraphic*>(panel->FindChild("g")), nullptr);
    EXPECT_NE(panel->FindChild("task"), nullptr);
    auto* face = dynamic_cast<CFaceObject*>(panel->FindChild("face"));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsToward());
    EXPECT_EQ(face->GetBattle(), 1);
    EXPECT_TRUE(dynamic_cast<CNameGraphic*>(panel->FindChild("n"))->IsToward());

    auto icon = Make<CHoverGraphic>("I");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Area().GetTooltipText(), "An icon");
    // The hit area is the sprite's rectangle moved by its anchor: 0 - 2 and 0 - 1 give the left
    // and top, 8 - 2 and 6 - 1 give the right and bottom.
    const orvascoEngine::Rect& hit = icon->Area().GetHitRect();
    EXPECT_EQ(hit.left, -2);
    EXPECT_EQ(hit.top, -1);
    EXPECT_EQ(hit.right, 6);
    EXPECT_EQ(hit.bottom, 5);

    auto ok = Make<CStateButton>("OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetTooltipText(), "Accept");

    test::TestContext t;
    panel->Process(t.Update());
    panel->Process(t.Draw());
}

// The type attribute picks the class of a text, and the default differs by place: a named
// definition without a type becomes a hover text, a text written inside a widget becomes a plain
// one.
TEST_F(GuiFactoryTest, TextsByType)
{
    // The doubled backslash puts a backslash and an n into the file as two characters. The factory
    // has to turn them into one line break.
    Load("<text name=\"S\" type=\"SIZE\">Sized</text><text name=\"N\" type=\"NORMAL\"><popup>tip</popup>A\\nB</text>"
         "<text name=\"P\" size=\"20\" side=\"CENTER\" color=\"#FF0000\">Popup</text>"
         "<panel name=\"W\"><widget name=\"named\"><text name=\"N\"/><pos x=\"9\"/></widget>"
         "<widget name=\"plain\"><text>x\\ny</text><pos x=\"4\"/></widget>"
         "<widget name=\"empty\"><text type=\"POPUP\"/></widget></panel>");
    auto sized = Make<CSizedText>("S");
    EXPECT_NE(sized, nullptr);
    auto normal = Make<CHoverText>("N");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetLabelText(), "A\nB");
    EXPECT_EQ(normal->Area().GetTooltipText(), "tip");
    // The first build has already changed the stored text, so a second build must find nothing
    // left to replace and give the same label.
    auto again = Make<CHoverText>("N");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLabelText(), "A\nB");  // unescaped once, in place
    auto popup = Make<CHoverText>("P");
    ASSERT_NE(popup, nullptr);
    // The file writes red first, but the colour is held with red in the lowest byte, so #FF0000
    // becomes 0x0000FF.
    EXPECT_EQ(popup->Renderer().GetTextColor(), 0x0000FFu);
    EXPECT_EQ(popup->GetAnchorSide(), kSideCenter);

    auto panel = Make<CPanel>("W");
    ASSERT_NE(panel, nullptr);
    CDrawState state;
    panel->FindChild("named")->GetDrawState(state, false);
    EXPECT_EQ(state.x, 0);  // the named form is not placed by its widget
    auto* plain = dynamic_cast<CTextObject*>(panel->FindChild("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CHoverText*>(plain), nullptr);
    EXPECT_EQ(plain->GetLabelText(), "x\ny");
    // A text element with no content still gives an object, and its type makes it a hover text
    // even inside a widget.
    EXPECT_NE(dynamic_cast<CHoverText*>(panel->FindChild("empty")), nullptr);
}

// A size from the file is a font height: one past any screen made the two-line extent overflow.
TEST_F(GuiFactoryTest, TextSizesAreBoundedWhenLoaded)
{
    // The two ends of the int range are tried on named texts and the upper one on a text inside a
    // widget, since both forms must be bounded. Two lines are used because the height is
    // multiplied by their number.
    Load("<text name=\"Big\" size=\"2147483647\">one\\ntwo</text>"
         "<text name=\"Neg\" size=\"-2147483648\">one\\ntwo</text>"
         "<panel name=\"W\"><widget name=\"child\"><text size=\"2147483647\">x\\ny</text></widget></panel>");
    for (const char* name : {"Big", "Neg"}) {
        auto text = Make<CHoverText>(name);
        ASSERT_NE(text, nullptr) << name;
        int w = 0, h = 0;
        text->GetTextSize(w, h);
        // The height limit is two lines of at most 480 each, taken without its sign because one of
        // the sizes is negative. The width limit allows three characters, each no wider than 480.
        EXPECT_LE(std::abs(h), 2 * 480) << name;
        EXPECT_LE(w, 3 * 480) << name;
    }
    auto panel = Make<CPanel>("W");
    ASSERT_NE(panel, nullptr);
    auto* child = dynamic_cast<CTextObject*>(panel->FindChild("child"));
    ASSERT_NE(child, nullptr);
    int w = 0, h = 0;
    child->GetTextSize(w, h);
    // An exact value here: the size is cut to 480, and two lines make 960.
    EXPECT_EQ(h, 2 * 480);
}

// Actions pair a panel with a list of holders, and ring menus wrap each child in an item. Both are
// also given a panel name that does not exist, with different results.
TEST_F(GuiFactoryTest, ActionsAndRingMenus)
{
    Load("<panel name=\"T\"><widget name=\"g\"><symbol name=\"G\"/></widget></panel>"
         "<action name=\"A\" panel=\"T\"><state><draw x=\"4\"/></state>"
         "<tween><draw alpha=\"0\"/><draw alpha=\"100\"/><frame value=\"4\"/><edging value=\"0\"/></tween></action>"
         "<action name=\"E\" panel=\"missing\"><state><draw/></state></action>"
         "<circle name=\"C\"><pos x=\"100\" y=\"50\"/><r value=\"40\"/><frame intro=\"6\" exit=\"3\"/>"
         "<widget name=\"one\"><panel name=\"T\"/></widget><widget name=\"two\"><button symbol=\"B\"/></widget>"
         "<widget name=\"bad\"><panel name=\"none\"/></widget></circle>");
    auto action = Make<CPanelAction>("A");
    ASSERT_NE(action, nullptr);
    EXPECT_NE(dynamic_cast<CPanel*>(action->GetPanel()), nullptr);
    // Holders follow the order in the file: the state is 0 and the tween is 1.
    ASSERT_EQ(action->HolderCount(), 2);
    CDrawState state;
    action->GetStateHolder(0)->GetDrawState(state, false);
    EXPECT_EQ(state.x, 4);
    auto* tween = dynamic_cast<CTweenHolder*>(action->GetStateHolder(1));
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->Tween().length, 4);
    // Alpha is written as a percentage and held on a scale to 255, so 100 becomes 255. The output
    // still has the tween's starting alpha of 0, because no update has run yet.
    EXPECT_EQ(tween->Tween().end.alpha, 255);
    EXPECT_EQ(tween->Tween().output.alpha, 0);

    auto empty = Make<CPanelAction>("E");
    ASSERT_NE(empty, nullptr);
    // With its panel missing, the action still holds a panel of its own, so GetPanel is not null
    // here.
    ASSERT_NE(dynamic_cast<CPanel*>(empty->GetPanel()), nullptr);

    auto ring = Make<CCircleMenu>("C");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetRadius(), 40);
    EXPECT_EQ(ring->GetIntroFrames(), 6);
    EXPECT_EQ(ring->GetExitFrames(), 3);
    ASSERT_NE(ring->FindItem("one"), nullptr);
    // The ring returns its own item, and the object built from the definition is reached through
    // GetHeld.
    EXPECT_NE(dynamic_cast<CPanel*>(ring->FindItem("one")->GetHeld()), nullptr);
    ASSERT_NE(ring->FindItem("two"), nullptr);
    // A ring drops a widget whose content cannot be built, so looking up its name gives null.
    EXPECT_EQ(ring->FindItem("bad"), nullptr);

    test::TestContext t;
    action->Process(t.Update());
    action->Process(t.Draw());
}

// A ring placed and sized at the ends of the int range: its place and radius are held to
// kMaxDefinitionCoordinate either side of 0 where they are read, so the items sweep out to
// their places around the centre without leaving the int range.
TEST_F(GuiFactoryTest, ExtremeRingPlaceAndRadiusAreHeldInRange)
{
    const int k = kMaxDefinitionCoordinate;
    // The inputs are text because they are pasted into the definition. The first two rows push x
    // and y in opposite directions, so both limits are tried on each axis, and the last row shows
    // that ordinary values pass unchanged.
    struct Case {
        const char* x;
        const char* y;
        const char* r;
        int wantX, wantY, wantR;
    } cases[] = {
        {"2147483647", "-2147483648", "2147483647", k, -k, k},
        {"-2147483648", "2147483647", "-2147483648", -k, k, -k},
        {"100", "50", "40", 100, 50, 40},
    };
    for (const Case& c : cases) {
        // Each case defines a ring with the same name, so each gets a definition set of its own.
        CGuiDef one;
        std::string text = "<interface><symboldef src=\"" + folder.Path("symbols.sym") +
                           "\"/><circle name=\"C\"><pos x=\"" + c.x + "\" y=\"" + c.y + "\"/><r value=\"" + c.r +
                           "\"/><frame intro=\"4\" exit=\"2\"/><widget name=\"a\"><button symbol=\"B\"/></widget>"
                           "<widget name=\"b\"><button symbol=\"B\"/></widget>"
                           "<widget name=\"c\"><button symbol=\"B\"/></widget></circle></interface>";
        ASSERT_TRUE(one.Parse(text)) << c.r;
        std::unique_ptr<CCircleMenu> ring(dynamic_cast<CCircleMenu*>(one.CreateObject("C")));
        ASSERT_NE(ring, nullptr) << c.r;
        EXPECT_EQ(ring->GetRadius(), c.wantR) << c.r;
        test::TestContext t;
        // The items are shown first, then the intro state is set and the ring is reset, all before
        // the first update.
        for (const char* name : {"a", "b", "c"})
            ring->ShowItem(true, name, t.ctx);
        ring->SetState(kCircleIntro);
        ring->Reset(t.ctx);
        // Every frame of the intro, each item lies on the circle of the radius through the
        // ring's centre and its place: within twice the radius of the centre.
        const std::int64_t reach = 2 * std::abs(std::int64_t{c.wantR}) + 2;
        // The intro lasts four frames, so six updates go past its end and the ring must be open
        // afterwards.
        for (int frame = 0; frame < 6; ++frame) {
            ring->Process(t.Update());
            for (const char* name : {"a", "b", "c"}) {
                CDrawState s;
                ring->FindItem(name)->GetDrawState(s, true);
                EXPECT_LE(std::abs(std::int64_t{s.x} - c.wantX), reach) << c.r << " " << name << " frame " << frame;
                EXPECT_LE(std::abs(std::int64_t{s.y} - c.wantY), reach) << c.r << " " << name << " frame " << frame;
            }
        }
        EXPECT_EQ(ring->GetState(), kCircleOpen) << c.r;
    }
}

// These helpers fill an object that the caller already owns. A name that is not defined must leave
// that object as it was.
TEST_F(GuiFactoryTest, ApplyHelpers)
{
    Load("<button name=\"OK\"><symbol name=\"B\"/><popup>Accept</popup></button>"
         "<graphic name=\"I\"><symbol name=\"G\"/><popup>icon</popup></graphic>"
         "<text name=\"T\" size=\"30\"><popup>tip</popup>one\\ntwo</text>");
    CHoverGraphic graphic;
    def.ApplyGraphicDef(&graphic, "I");
    EXPECT_EQ(graphic.GetSprite().Width(), 8);
    EXPECT_EQ(graphic.Area().GetTooltipText(), "icon");
    CHoverGraphic untouched;
    def.ApplyGraphicDef(&untouched, "nothing");
    // Width 0 is what an object without a sprite reports, so the unknown name gave it nothing.
    EXPECT_EQ(untouched.GetSprite().Width(), 0);

    CHoverText text;
    def.ApplyTextDef(&text, "T");
    EXPECT_EQ(text.GetLabelText(), "one\ntwo");
    EXPECT_EQ(text.Area().GetTooltipText(), "tip");

    CStateButton button;
    def.ApplyButtonDef(&button, "OK");
    EXPECT_EQ(button.GetTooltipText(), "Accept");
    // Shows that the button's state pictures were attached along with its tooltip.
    EXPECT_NE(button.GetStateChild(0), nullptr);

    CStateButton other;
    // The event is returned with its value of 42 even though no such button is defined and the
    // handler is empty. Only the look of the button depends on the definition.
    auto event = def.ApplyButtonDefWithHandler(&other, "unknown", GuiHandler(), 42);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value, 42);
    EXPECT_EQ(other.GetTooltipText(), "");

    EXPECT_EQ(def.CreateButtonByDef("nothing", false), nullptr);
}

// Every symbol below shows a picture of its own: loading a definition's pictures loads those its
// object shows, through children, named definitions, gauges, counters, actions and rings, and no
// other; the object made after reads none.
TEST_F(GuiFactoryTest, LoadingADefinitionsPicturesLoadsWhatItsObjectShows)
{
    testfixture::ScopedDisplay screen{orvascoEngine::XRGB8888};
    testfixture::BmpLayout bmp;
    bmp.pixels = {1, 2, 3, 0};
    const std::string image = folder.Write("shown.bmp", testfixture::BuildBmp(bmp));
    // One name for each way in which a picture can be reached. The last, other, belongs to a panel
    // that no case asks for, so it must stay unloaded in all of them.
    const std::vector<std::string> pictures = {"widget", "button", "graphic", "bar", "current", "slash",
                                               "number", "action", "ring", "other"};
    std::string planes, sprites, graphics;
    // Each name gets its own plane, sprite and graphic. The planes share one image file, but
    // loading is tracked by plane, so the sets below can still tell them apart.
    for (const std::string& p : pictures) {
        planes += "<plane name=\"" + p + "\" src=\"" + image + "\"/>";
        sprites += "<sprite name=\"" + p + "\"><plane name=\"" + p +
                   "\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite>";
        graphics += "<graphic name=\"" + p + "_G\"><sprite name=\"" + p + "\"/></graphic>";
    }
    auto digits = [](const std::string& sprite) {
        std::string out;
        for (int i = 0; i < 12; ++i)
            out += "<sprite name=\"" + sprite + "\"/>";
        return out;
    };
    // The three states show the same graphic, so a button accounts for exactly one picture.
    auto button = [](const std::string& name, const std::string& shown) {
        return "<button name=\"" + name + "\"><range left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/><symbol name=\"" +
               shown + "\"/><symbol name=\"" + shown + "\"/><symbol name=\"" + shown + "\"/></button>";
    };
    Write("shown_planes.xml", "<?xml version=\"1.0\"?><planedef>" + planes + "</planedef>");
    Write("shown_sprites.xml", "<spritedef><planedef src=\"" + folder.Path("shown_planes.xml") + "\"/>" + sprites +
                                   "</spritedef>");
    Write("shown.sym", "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("shown_sprites.xml") + "\"/>" +
                           graphics + "<num name=\"CURRENT_N\">" + digits("current") + "</num><num name=\"NUMBER_N\">" +
                           digits("number") + "</num>" + button("BUTTON_B", "button_G") + button("RING_B", "ring_G") +
                           "</symbol>");
    // Most panels hold a single path to a picture. GAUGE goes through a gauge to a bar and a
    // counter, ACTION through the panel it acts on, and RING through a button and a whole panel.
    const std::string body =
        "<interface><symboldef src=\"" + folder.Path("shown.sym") + "\"/>"
        "<panel name=\"WIDGET\"><widget name=\"w\"><symbol name=\"widget_G\"/></widget><widget name=\"o\"><obj/></widget></panel>"
        "<panel name=\"BUTTON\"><widget name=\"b\"><button symbol=\"BUTTON_B\"/></widget></panel>"
        "<graphic name=\"GRAPHIC_D\"><symbol name=\"graphic_G\"/></graphic>"
        "<panel name=\"GRAPHIC\"><widget name=\"g\"><graphic name=\"GRAPHIC_D\"/></widget></panel>"
        "<remain name=\"R\"><current_num_n name=\"CURRENT_N\"/><current_num_e name=\"CURRENT_N\"/>"
        "<slash name=\"slash_G\" x=\"7\" y=\"0\"/></remain>"
        "<gage name=\"H\"><current_gage name=\"bar_G\"/><remain name=\"R\"/></gage>"
        "<panel name=\"GAUGE\"><widget name=\"h\"><gage name=\"H\"/></widget></panel>"
        "<panel name=\"NUMBER\"><widget name=\"n\"><num name=\"NUMBER_N\"/></widget></panel>"
        "<panel name=\"ACTED\"><widget name=\"a\"><symbol name=\"action_G\"/></widget></panel>"
        "<action name=\"ACTION\" panel=\"ACTED\"><state><draw x=\"4\"/></state></action>"
        "<circle name=\"RING\"><r value=\"40\"/><frame intro=\"6\" exit=\"3\"/>"
        "<widget name=\"one\"><button symbol=\"RING_B\"/></widget><widget name=\"two\"><panel name=\"WIDGET\"/></widget>"
        "</circle>"
        "<panel name=\"OTHER\"><widget name=\"x\"><symbol name=\"other_G\"/></widget></panel>"
        "</interface>";
    struct Case {
        const char* name;
        std::set<std::string> loaded;
    };
    // GAUGE expects three pictures, since its counter brings in current and slash beside the bar.
    // RING also expects widget, through the WIDGET panel in its second item. An unknown name loads
    // nothing.
    const Case cases[] = {
        {"WIDGET", {"widget"}},   {"BUTTON", {"button"}},
        {"GRAPHIC", {"graphic"}}, {"GAUGE", {"bar", "current", "slash"}},
        {"NUMBER", {"number"}},   {"ACTION", {"action"}},
        {"RING", {"ring", "widget"}}, {"missing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh definition set for each case, so pictures loaded by an earlier one cannot be
        // counted again.
        CGuiDef defs;
        ASSERT_TRUE(defs.Parse(body));
        CSpriteDb& db = defs.GetSymbols().Sprites();
        defs.LoadPictures(c.name);
        std::set<std::string> loaded;
        for (const std::string& p : pictures) {
            if (db.IsLoaded(db.FindPlane(p)))
                loaded.insert(p);
        }
        EXPECT_EQ(loaded, c.loaded);
        // Taken after loading and before the object is made. An equal count afterwards proves that
        // CreateObject found every picture it needed; for the unknown name the object is null and
        // the count stays as it was.
        const int count = db.GetLoadedCount();
        std::unique_ptr<CGuiObject> made(defs.CreateObject(c.name));
        EXPECT_EQ(db.GetLoadedCount(), count);
    }
}

} // namespace
