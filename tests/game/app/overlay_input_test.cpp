// The overlay's fades and layers, and the input object's buttons, drags, pointer moves and
// global keys, on a scripted mouse and keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/app/game_input_object.h"
#include "game/app/game_options.h"
#include "game/app/overlay_manager.h"
#include "game/app/quit_panel.h"
#include "game/gui/help_window.h"
#include "game/gui/scene_context.h"
#include "game/gui/yes_no_dialog.h"
#include "platform/fake_window_system.h"
#include "platform/window_system.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace {

using namespace VDR;

// A mouse whose position and buttons the test sets before each update.
class ScriptedMouse : public orvascoEngine::CMouseInput {
public:
    explicit ScriptedMouse(platform::IWindowSystem& system) : CMouseInput(system) {}
    void GetPos(int* x, int* y) const override
    {
        *x = m_x;
        *y = m_y;
    }
    bool IsLeftDown() const override { return m_left; }
    bool IsRightDown() const override { return m_right; }
    // An edge compares the last two updates, so a press reads as pushed for one update: the next
    // one copies m_left into m_prevLeft and only IsLeftDown stays true.
    bool IsLeftPushed() const override { return m_left && !m_prevLeft; }
    bool IsRightPushed() const override { return m_right && !m_prevRight; }
    bool IsLeftReleased() const override { return !m_left && m_prevLeft; }
    bool IsRightReleased() const override { return !m_right && m_prevRight; }
    // Dropping the edges this way keeps a held button down, but it reads neither as pushed nor as
    // released until it changes again.
    void Reset() override { m_prevLeft = m_left, m_prevRight = m_right; }
    void SetPos(int x, int y) override
    {
        // The scripted next position moves along with the current one, otherwise the following
        // Update would put the pointer back where the test last placed it.
        setPositions.push_back({x, y});
        nextX = m_x = x;
        nextY = m_y = y;
    }
    int Update() override
    {
        ++reads;
        // The old buttons are saved before the scripted ones are taken over; in the other order
        // both would be equal and no push or release would ever show.
        m_prevLeft = m_left;
        m_prevRight = m_right;
        m_left = nextLeft;
        m_right = nextRight;
        m_x = nextX;
        m_y = nextY;
        return 0;
    }

    bool nextLeft = false, nextRight = false;
    int nextX = 100, nextY = 100;
    int reads = 0;
    std::vector<std::pair<int, int>> setPositions;

private:
    bool m_left = false, m_right = false, m_prevLeft = false, m_prevRight = false;
    int m_x = 100, m_y = 100;
};

// A keyboard scripted one update at a time. The list of keys is emptied after each update, so a
// key counts as held only when the test lists it again before the next frame.
class ScriptedKeys : public orvascoEngine::CKeyBuffer {
public:
    int Update() override
    {
        // Swapping first keeps the last update's keys for comparison. The buffer that becomes
        // current can still hold older keys, which is why all 256 entries are cleared before the
        // listed ones are set.
        Swap();
        for (int k = 0; k < 256; ++k)
            Current()[k] = 0;
        for (int k : nextDown)
            Current()[k] = 0x80;
        nextDown.clear();
        return 0;
    }
    std::vector<int> nextDown;
};

// Counts what the input object asks of its host and answers the fade question with whatever the
// test put in fadeIdle. Frame rates are kept in order, so a test sees both how many requests came
// and their values.
class FakeHost : public IGameInputHost {
public:
    bool IsFadeIdle() override { return fadeIdle; }
    void RequestQuit() override { ++quits; }
    void ToggleFullScreen() override { ++toggles; }
    void SetFrameRate(int fps) override { rates.push_back(fps); }
    bool fadeIdle = true;
    int quits = 0, toggles = 0;
    std::vector<int> rates;
};

// Drives a CGameInput frame by frame. The input object owns the scripted mouse and keyboard; the
// raw pointers kept here are for scripting them and are valid only until TearDown drops the input.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InstallWindowBackend(&fake, &fake);
        auto m = std::make_unique<ScriptedMouse>(fake);
        auto k = std::make_unique<ScriptedKeys>();
        mouse = m.get();
        keys = k.get();
        input = std::make_unique<CGameInput>(&host, std::move(m), std::move(k));
        ctx.isUpdatePass = true;
    }
    void TearDown() override
    {
        // The input goes before the window backend is taken away, so nothing of it outlives the
        // backend it was set up with.
        input.reset();
        platform::InstallWindowBackend(nullptr, nullptr);
    }
    void Frame() { input->Update(ctx); }

    platform::FakeWindowSystem fake;
    FakeHost host;
    ScriptedMouse* mouse = nullptr;
    ScriptedKeys* keys = nullptr;
    std::unique_ptr<CGameInput> input;
    CSceneContext ctx;
};

TEST_F(InputTest, ShortClickIsPushedThenReleasedNeverDragging)
{
    input->SetDragSuspended(false);
    std::vector<int> states;
    // Each step is the left button, then x and y. The pointer strays 3 pixels on both axes from
    // the press at (100, 100), which is still a click: the third frame reads released and the
    // fourth up.
    const int moves[][3] = {{1, 100, 100}, {1, 103, 97}, {0, 103, 97}, {0, 103, 97}};
    for (const auto& step : moves) {
        mouse->nextLeft = step[0] != 0;
        mouse->nextX = step[1];
        mouse->nextY = step[2];
        Frame();
        states.push_back(input->GetButton(kButtonDecide));
    }
    EXPECT_EQ(states, (std::vector<int>{kButtonPushed, kButtonHeld, kButtonReleased, kButtonUp}));
}

TEST_F(InputTest, DragOfFourPixelsSwallowsItsRelease)
{
    input->SetDragSuspended(false);
    std::vector<int> states;
    // Moving 4 pixels on one axis is enough: y goes from 100 to 104 and the button reads as
    // dragging. When it is let go, the frame reads up instead of released, so the end of a drag is
    // not taken for a click.
    const int moves[][3] = {{1, 100, 100}, {1, 100, 104}, {1, 120, 104}, {0, 120, 104}};
    for (const auto& step : moves) {
        mouse->nextLeft = step[0] != 0;
        mouse->nextX = step[1];
        mouse->nextY = step[2];
        Frame();
        states.push_back(input->GetButton(kButtonDecide));
    }
    EXPECT_EQ(states, (std::vector<int>{kButtonPushed, kButtonDragging, kButtonDragging, kButtonUp}));
    EXPECT_EQ(input->GetDragState(), CGameInput::kDragIdle);
}

TEST_F(InputTest, DragsAreNotTrackedUntilResumed)
{
    mouse->nextLeft = true;
    Frame();
    // 40 pixels is ten times the distance that starts a drag in the test above, yet the button
    // stays held because this test never lifts the suspension.
    mouse->nextX = 140;
    Frame();
    EXPECT_EQ(input->GetButton(kButtonDecide), kButtonHeld) << "drags start suspended";
}

TEST_F(InputTest, LockHidesButtonsAndForgetsEdges)
{
    mouse->nextRight = true;
    Frame();
    // No frame runs between the push and the last check. The button would still read pushed if the
    // lock merely hid it; held shows that locking also dropped the edge.
    input->SetLocked(true);
    EXPECT_EQ(input->GetButton(kButtonCancel), kButtonUp);
    input->SetLocked(false);
    EXPECT_EQ(input->GetButton(kButtonCancel), kButtonHeld) << "the push did not survive the lock";
}

TEST_F(InputTest, CtrlFromEitherKey)
{
    keys->nextDown = {kKeyRightCtrl};
    Frame();
    EXPECT_EQ(input->GetButton(kButtonCtrl), kButtonPushed);
    // The right key is no longer listed and so is up in this frame. The left one is newly down,
    // and that alone makes a push, although Ctrl as a whole was down in the frame before.
    keys->nextDown = {kKeyLeftCtrl};
    Frame();
    EXPECT_EQ(input->GetButton(kButtonCtrl), kButtonPushed) << "the other key went down";
    keys->nextDown = {kKeyLeftCtrl};
    Frame();
    EXPECT_EQ(input->GetButton(kButtonCtrl), kButtonHeld);
    EXPECT_EQ(input->GetButton(7), kButtonUp);
}

TEST_F(InputTest, MoveCursorGlidesAndCallsItsCompletionOnce)
{
    struct Counter {
        int calls = 0;
        void operator()() { ++calls; }
    };
    orvascoEngine::ref_ptr<Counter> counter(new Counter, true);
    orvascoEngine::function_callback<void()> done;
    done.Bind(counter);
    // From where the pointer stands (100, 100), in even steps, the last on the target.
    input->MoveCursor(200, 300, 4, done);
    // The distance is 100 by 200 pixels, so four steps move 25 and 50 each. Six frames leave two
    // after the glide: they account for the two mouse reads, and would expose a completion called
    // again.
    int readsBefore = mouse->reads;
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(mouse->setPositions, (std::vector<std::pair<int, int>>{{125, 150}, {150, 200}, {175, 250}, {200, 300}}));
    EXPECT_EQ(mouse->reads - readsBefore, 2) << "the mouse is not read while the pointer glides";
}

struct KeyCase {
    std::vector<int> keys;
    bool fadeIdle;
    int quits, toggles;
    std::vector<int> rates;
};

TEST_F(InputTest, GlobalKeys)
{
    // Escape and F4 do nothing while a fade runs, but F3 changes the rate even then. With F3 and
    // F6 pushed in the same frame only F3 counts, so 30 is the single rate requested.
    const KeyCase cases[] = {
        {{kKeyEscape}, true, 1, 0, {}},
        {{kKeyEscape}, false, 0, 0, {}},
        {{kKeyF4}, true, 0, 1, {}},
        {{kKeyF4}, false, 0, 0, {}},
        {{kKeyF3}, false, 0, 0, {30}},
        {{kKeyF6}, true, 0, 0, {60}},
        {{kKeyF3, kKeyF6}, true, 0, 0, {30}},
    };
    for (const KeyCase& c : cases) {
        // Assigning over the host clears its counters in place; the input object keeps pointing at
        // the same host.
        host = FakeHost();
        host.fadeIdle = c.fadeIdle;
        Frame(); // all keys up first, so the keys below are pushed
        keys->nextDown = c.keys;
        Frame();
        EXPECT_EQ(host.quits, c.quits) << c.keys.front();
        EXPECT_EQ(host.toggles, c.toggles) << c.keys.front();
        EXPECT_EQ(host.rates, c.rates) << c.keys.front();
    }
}

// Runs the overlay without a display or a game root. One Process call is one frame of a fade, and
// Alpha asks the fade object itself, so it can be read even when the fade is not on its layer.
class OverlayTest : public ::testing::Test {
protected:
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ctx.isUpdatePass = true;
            overlay.Process(ctx);
        }
    }
    int Alpha()
    {
        CDrawState state;
        overlay.Fade().GetDrawState(state, false);
        return state.alpha;
    }
    CGameOptions options;
    COverlayManager overlay{&options};
    CSceneContext ctx;
};

TEST_F(OverlayTest, FadeReversesFromTheAlphaReached)
{
    overlay.FadeIn(1);
    Run(1);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerFade), nullptr) << "a fade ending transparent leaves";
    // Four of ten frames stop the fade partway, which gives the reversal a starting alpha that is
    // neither end of the range.
    overlay.FadeOut(10);
    Run(4);
    int reached = Alpha();
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 255);
    overlay.FadeIn(10);
    // Read before any frame runs: starting the opposite fade must not jump to opaque first, which
    // would show as a flash.
    EXPECT_EQ(Alpha(), reached);
    EXPECT_FALSE(overlay.IsFadeIdle());
    Run(10);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_TRUE(overlay.IsFadeIdle());
}

TEST_F(OverlayTest, OpaqueFadeStaysOnItsLayer)
{
    overlay.FadeOut(3);
    Run(3);
    EXPECT_TRUE(overlay.IsFadeIdle());
    // Unlike a fade that ends transparent, this one has to keep covering the scenes, so it stays a
    // child of the overlay though it is idle.
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerFade), &overlay.Fade());
}

TEST_F(OverlayTest, FadeCallbackRunsOnceAtTheEnd)
{
    struct Counter {
        int calls = 0;
        void operator()(CSceneContext&) { ++calls; }
    };
    orvascoEngine::ref_ptr<Counter> counter(new Counter, true);
    CFadeOverlay::Handler handler;
    handler.Bind(counter);
    overlay.SetFadeCallback(handler);
    overlay.FadeOut(2);
    // Three frames more than the fade needs, so a handler called on each idle frame would be
    // counted.
    Run(5);
    EXPECT_EQ(counter->calls, 1);
}

// A handler that starts the next fade from the end of a transparent one: the chained fade stays
// on its layer, runs its frames and ends, its handler called once more. A fade out ends opaque
// on its layer; a fade in has nothing to do from transparent and ends at its first step,
// leaving the layer.
TEST_F(OverlayTest, AFadeStartedByTheEndOfATransparentFadeRunsAndEnds)
{
    struct Chain {
        COverlayManager* overlay = nullptr;
        bool out = false;
        int calls = 0;
        void operator()(CSceneContext&)
        {
            // Only the first call starts another fade; the second just counts. Without this check
            // each end would start a new fade and the overlay would never become idle.
            if (++calls == 1)
                out ? overlay->FadeOut(4) : overlay->FadeIn(4);
        }
    };
    struct Case {
        bool out;
        int frames;
        int alpha;
        bool onLayer;
    };
    for (const Case c : {Case{true, 4, 255, true}, Case{false, 1, 0, false}}) {
        SCOPED_TRACE(c.out ? "then out" : "then in");
        // The previous case's chain is removed first, or the one-frame fade that makes the screen
        // opaque would call it.
        overlay.SetFadeCallback(CFadeOverlay::Handler());
        overlay.FadeOut(1);
        Run(1);
        ASSERT_EQ(Alpha(), 255);
        orvascoEngine::ref_ptr<Chain> chain(new Chain, true);
        chain->overlay = &overlay;
        chain->out = c.out;
        CFadeOverlay::Handler handler;
        handler.Bind(chain);
        overlay.SetFadeCallback(handler);
        overlay.FadeIn(2);
        // The second frame ends the transparent fade and its handler starts the next one within
        // the same Process. The clean-up of the ended fade must therefore not take the new one off
        // the layer they share.
        Run(2);
        EXPECT_EQ(chain->calls, 1);
        EXPECT_FALSE(overlay.IsFadeIdle()) << "the chained fade did not start";
        EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerFade), &overlay.Fade()) << "the chained fade left its layer";
        // Fading out, 3 frames must leave it running and the 4th end it at 255. Fading in from 0,
        // no frame is run here and the next one ends it, although 4 were asked for.
        Run(c.frames - 1);
        EXPECT_FALSE(overlay.IsFadeIdle());
        Run(1);
        EXPECT_TRUE(overlay.IsFadeIdle());
        EXPECT_EQ(chain->calls, 2);
        EXPECT_EQ(Alpha(), c.alpha);
        EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerFade) != nullptr, c.onLayer);
    }
}

TEST_F(OverlayTest, PictureLayersToggle)
{
    overlay.ShowLayer3(true);
    EXPECT_NE(overlay.FindChild(COverlayManager::kLayerLoading), nullptr);
    overlay.ShowLayer3(true);
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerLoading), nullptr) << "a second show takes it off";
    overlay.ShowLayer4(true);
    overlay.ShowLayer4(false);
    // The second show took layer 3 off and the explicit false took layer 4 off, so no child is
    // left of either.
    EXPECT_EQ(overlay.ChildCount(), 0);
}

} // namespace

namespace VDR {
namespace {

// A help window that records the topic it was opened with and closes when told.
class RecordingHelp : public IHelpWindow {
public:
    explicit RecordingHelp(std::vector<int>* topics) : m_topics(topics) {}
    void Open(CSceneContext& ctx) override
    {
        // The topic arrives on top of the context's value stack, and the window has to take it
        // off: the test expects an empty stack after opening.
        m_topics->push_back(ctx.TopValue());
        ctx.PopValue();
    }
    void Update(CSceneContext&) override
    {
        // The window does not delete itself in its own update; it asks its parent to erase it, and
        // the overlay has dropped it by the time Process returns.
        if (closeNow)
            if (auto* parent = dynamic_cast<IGuiContainer*>(GetParent().get()))
                parent->RequestErase();
    }
    bool closeNow = false;

private:
    std::vector<int>* m_topics;
};

TEST(OverlayHelp, ASecondHelpWhileOneIsOpenIsIgnored)
{
    COverlayManager overlay(nullptr);
    CSceneContext ctx;
    std::vector<int> topics;
    RecordingHelp* last = nullptr;
    overlay.OpenHelp(3, ctx); // no help window in the game: nothing, logged
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerHelp), nullptr);
    // The maker notes each window it creates, so last still being equal to first after topic 6
    // proves that no second window was even made. The empty stack shows that the ignored topic was
    // not left on it.
    overlay.SetHelpWindowMaker([&] { return last = new RecordingHelp(&topics); });
    overlay.OpenHelp(5, ctx);
    RecordingHelp* first = last;
    overlay.OpenHelp(6, ctx);
    EXPECT_EQ(topics, std::vector<int>{5});
    EXPECT_EQ(last, first);
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerHelp), first);
    EXPECT_TRUE(ctx.valueStack.empty());
    // Once the window has closed, the next topic opens.
    first->closeNow = true;
    ctx.isUpdatePass = true;
    overlay.Process(ctx);
    EXPECT_EQ(overlay.FindChild(COverlayManager::kLayerHelp), nullptr);
    overlay.OpenHelp(7, ctx);
    EXPECT_EQ(topics, (std::vector<int>{5, 7}));
}

// The quit question over a help window: each holds the scenes, the lock and the pointer while
// it is up and gives back what it found, so whichever closes first, the game must come back
// whole once both have gone.
class OverlayQuestion : public ::testing::Test {
protected:
    // Keeps the scenes' activity as a plain flag and hands out the test's input, so a test can see
    // what the windows took and whether they gave it back.
    class Root : public test::RecordingRoot {
    public:
        void SetScenesActive(bool active) override { scenesActive = active; }
        bool AreScenesActive() override { return scenesActive; }
        IGameInput* InputObject() override { return input; }
        bool scenesActive = true;
        IGameInput* input = nullptr;
    };

    OverlayQuestion()
    {
        // The smallest layouts the tests need: a title and a text panel for the help window, and
        // one panel with a YES and a NO button for the question.
        const std::string help = "<interface>"
                                 "<panel name=\"PANEL_HELP_TOP\"><widget name=\"TITLE\"><obj/></widget></panel>"
                                 "<panel name=\"PANEL_HELP_BOTTOM\"><widget name=\"TEXT\"><obj/></widget></panel>"
                                 "</interface>";
        const std::string quit = "<interface><panel name=\"YESNO\">"
                                 "<widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
                                 "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget>"
                                 "</panel></interface>";
        const std::string helpFile = folder.Write("help.xml", {help.begin(), help.end()});
        quitFile = folder.Write("quit.xml", {quit.begin(), quit.end()});
        // The file name is captured by value because the maker runs later, from OpenHelp, when the
        // constructor's local string is gone.
        overlay.SetHelpWindowMaker([helpFile] { return new CHelpWindow(helpFile, nullptr); });
        root.input = &t.input;
        // The root is a member of this fixture, so it must outlive the uses the context makes of
        // it.
        t.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    }
    ~OverlayQuestion() override
    {
        // The layers go while the display that made their pictures still stands.
        overlay.DeleteChild(COverlayManager::kLayerQuit);
        overlay.DeleteChild(COverlayManager::kLayerHelp);
    }
    CHelpWindow* Help() { return dynamic_cast<CHelpWindow*>(overlay.FindChild(COverlayManager::kLayerHelp)); }
    bool Asking() { return overlay.FindChild(COverlayManager::kLayerQuit) != nullptr; }
    void Frame() { overlay.Process(t.Update()); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // A click released this frame, away from the question's buttons.
    void Release(int button)
    {
        // The release is written straight into the input's buttons, without a push before it. It
        // is put back to up after one frame, so that a window appearing next does not take the
        // same click.
        t.input.buttons[button] = kButtonReleased;
        Frame();
        t.input.buttons[button] = kButtonUp;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    test::TestContext t;
    Root root;
    COverlayManager overlay{nullptr};
    std::string quitFile;
};

struct QuestionCase {
    const char* name;
    // The help window's frames before the question, and whether it is clicked away first.
    int helpFrames;
    bool helpClosing;
};

TEST_F(OverlayQuestion, AQuestionOverAHelpWindowGivesTheGameBackWhicheverIsClickedFirst)
{
    // The two extra frames carry the help window past its slide in. The last case then clicks it
    // away, so the question comes up while the window is already leaving.
    const QuestionCase cases[] = {
        {"help sliding in", 5, false},
        {"help shown", CHelpWindow::kInFrames + 2, false},
        {"help sliding out", CHelpWindow::kInFrames + 2, true},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.OpenHelp(0, t.ctx);
        ASSERT_NE(Help(), nullptr);
        Frames(c.helpFrames);
        if (c.helpClosing)
            Release(kButtonDecide);
        // The question is only ever answered with no here, so the callback for yes fails the test
        // if it runs.
        ASSERT_TRUE(overlay.AskQuit(quitFile, [] { ADD_FAILURE() << "no YES was given"; }, t.ctx));
        Frames(CYesNoDialog::kFadeFrames + 1);
        // A click the question has no button for, then long enough for a help window to go.
        Release(kButtonDecide);
        Frames(CHelpWindow::kOutFrames + 2);
        ASSERT_TRUE(Asking());
        EXPECT_FALSE(root.scenesActive) << "the scenes stand still while the question is up";
        EXPECT_TRUE(t.input.cursorVisible) << "the question has its pointer";
        // A right click says no.
        Release(kButtonCancel);
        Frame();
        ASSERT_FALSE(Asking());
        // Depending on the case the help window may have gone under the question or still be
        // there; only if it remains must the scenes stay still after the no.
        if (Help()) {
            EXPECT_FALSE(root.scenesActive) << "the help window still holds the scenes";
        }
        // Whatever help window is left is read and clicked away.
        for (int i = 0; i < 60 && Help(); ++i) {
            // A click is sent only once the window is fully shown; in its other states a frame
            // simply passes. The limit of 60 rounds turns a window that never closes into a failed
            // check instead of an endless loop.
            if (Help()->GetState() == kHelpShown)
                Release(kButtonDecide);
            else
                Frame();
        }
        EXPECT_EQ(Help(), nullptr);
        EXPECT_TRUE(root.scenesActive);
        EXPECT_FALSE(t.input.locked);
        EXPECT_TRUE(t.input.cursorVisible);
        // The next case starts from a game the player has.
        t.input.locked = false;
        // The checks above do not stop the test when they fail, so resetting these by hand keeps
        // one case's failure from spreading to the next.
        t.input.cursorVisible = true;
        root.scenesActive = true;
    }
}

// A scene waits for the end of its fade to give the player the game; a window closed during
// the fade asks first, and the fade's end must not come under the question, whose "no" gives
// back the lock and the hidden pointer it found.
TEST_F(OverlayQuestion, AFadeWaitsUnderTheQuestionAndEndsAfterIt)
{
    // Plays the scene that waits for its fade: the end of the fade unlocks the input and shows the
    // pointer, and ends counts how often that happened.
    struct Scene {
        IGameInput* input = nullptr;
        int ends = 0;
        void operator()(CSceneContext&)
        {
            ++ends;
            input->SetLocked(false);
            input->SetCursorVisible(true);
        }
    };
    orvascoEngine::ref_ptr<Scene> scene(new Scene, true);
    scene->input = &t.input;
    CFadeOverlay::Handler handler;
    handler.Bind(scene);
    overlay.SetFadeCallback(handler);
    // The state during a scene's opening fade, and so what the question finds and later restores:
    // input locked, pointer hidden.
    t.input.locked = true;
    t.input.cursorVisible = false;
    overlay.FadeIn(5);
    Frames(2);
    ASSERT_TRUE(overlay.AskQuit(quitFile, [] { ADD_FAILURE() << "no YES was given"; }, t.ctx));
    // Two of the fade's five frames have run, so three are left. This wait is far longer, and the
    // fade would have ended here if it went on under the question.
    Frames(CYesNoDialog::kFadeFrames + 10);
    EXPECT_EQ(scene->ends, 0) << "the fade ended under the question";
    EXPECT_FALSE(overlay.IsFadeIdle());
    Release(kButtonCancel);
    Frame();
    ASSERT_FALSE(Asking());
    // Five frames cover the three that were left. Since the fade ends after the question has
    // restored the lock, the scene's unlocking comes last and the player gets the game.
    Frames(5);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_TRUE(overlay.IsFadeIdle());
    EXPECT_FALSE(t.input.locked);
    EXPECT_TRUE(t.input.cursorVisible);
    EXPECT_TRUE(root.scenesActive);
}

} // namespace
} // namespace VDR
