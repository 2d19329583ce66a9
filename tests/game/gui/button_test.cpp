#include "game/gui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/gui_container.h"
#include "game/audio/sound_globals.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/sound_recorder.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;
using test::TestContext;

struct Recorder {
    void OnEvent(const ref_ptr<CGuiEvent>& event, CSceneContext&)
    {
        kinds.push_back(event->kind);
        values.push_back(event->value);
        states.push_back(event->sender ? event->sender.get()->GetState() : -1);
    }
    std::vector<int> kinds;
    std::vector<int> values;
    // The sender's state as each handler call saw it.
    std::vector<int> states;
};

GuiHandler HandlerOf(Recorder* r)
{
    GuiHandler h;
    h.BindMember(r, &Recorder::OnEvent);
    return h;
}

// One frame of pointer and decide button, then the button's update pass.
struct Step {
    int x, y, decide;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundGlobals().soundEffectNames.Clear();
        SoundGlobals().soundEffectNames.Add("OK", 3);
        sounds.Add(3);
        t.root.soundCache = &sounds;
    }
    void TearDown() override { SoundGlobals().soundEffectNames.Clear(); }

    // A button at (100, 50) with the rectangle (0, 0, 20, 10).
    template <class B>
    void Place(B& b)
    {
        b.SetX(100);
        b.SetY(50);
        b.SetHitRect({0, 0, 20, 10});
        BindHandler(&b, HandlerOf(&rec), 7);
    }
    void Run(CGuiObject& b, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            t.input.Frame(s.x, s.y, s.decide);
            b.Process(t.Update());
        }
    }
    int OkSounds() const
    {
        int n = 0;
        for (const std::string& line : sounds.log)
            n += line == "PlayIfStopped 3";
        return n;
    }

    TestContext t;
    Recorder rec;
    test::CRecordingSoundCache sounds;
};

TEST_F(ButtonTest, PointerStories)
{
    struct Row {
        const char* story;
        std::vector<Step> steps;
        std::vector<int> kinds;
        int finalState;
        int sounds;
    } rows[] = {
        {"push inside, leave, release outside",
         {{105, 55, 0}, {105, 55, 2}, {130, 55, 1}, {130, 55, 3}},
         {kEventFocus, kEventPress, kEventLeave},
         kButtonNormal,
         0},
        {"push outside, then enter and release",
         {{130, 55, 2}, {105, 55, 1}, {105, 55, 3}},
         {kEventFocus},
         kButtonOver,
         0},
        {"push and release in two frames",
         {{105, 55, 0}, {105, 55, 2}, {105, 55, 3}},
         {kEventFocus, kEventPress, kEventDecide},
         kButtonOver,
         1},
        {"the pointer arrives and pushes in one frame, releases in the next (a tap)",
         {{105, 55, 2}, {105, 55, 3}},
         {kEventFocus, kEventPress, kEventDecide},
         kButtonOver,
         1},
        {"a drag neither presses nor decides",
         {{105, 55, 0}, {105, 55, 4}, {105, 55, 3}},
         {kEventFocus},
         kButtonOver,
         0},
        {"a second click needs a new push",
         {{105, 55, 0}, {105, 55, 2}, {105, 55, 3}, {105, 55, 3}, {105, 55, 2}, {105, 55, 3}},
         {kEventFocus, kEventPress, kEventDecide, kEventPress, kEventDecide},
         kButtonOver,
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.story);
        CButton b;
        Place(b);
        rec = Recorder();
        sounds.log.clear();
        Run(b, row.steps);
        EXPECT_EQ(rec.kinds, row.kinds);
        EXPECT_EQ(b.GetState(), row.finalState);
        EXPECT_EQ(OkSounds(), row.sounds);
        for (int v : rec.values)
            EXPECT_EQ(v, 7);
    }
}

TEST_F(ButtonTest, HitEdges)
{
    CTooltipArea area;
    area.SetX(100);
    area.SetY(50);
    area.SetHitRect({0, 0, 20, 10});
    EXPECT_TRUE(area.HitTest(100, 50));
    EXPECT_TRUE(area.HitTest(119, 59));
    EXPECT_FALSE(area.HitTest(120, 59));
    EXPECT_FALSE(area.HitTest(100, 60));
    EXPECT_FALSE(area.HitTest(99, 50));
    // Negative points never hit, even inside a rectangle that reaches them.
    area.SetX(-10);
    area.SetY(-10);
    EXPECT_FALSE(area.HitTest(-5, -5));
    // Positions near the int range do not wrap around into a hit.
    area.SetX(2147483640);
    area.SetHitRect({0, 0, 20, 10});
    EXPECT_FALSE(area.HitTest(5, 0));
}

TEST_F(ButtonTest, LockedInputOrHiddenCursorMakesPlainButtonsLeave)
{
    for (bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "locked" : "cursor hidden");
        CButton b;
        Place(b);
        rec = Recorder();
        Run(b, {{105, 55, 0}, {105, 55, 2}});
        ASSERT_EQ(b.GetState(), kButtonPressed);
        t.input.locked = lock;
        t.input.cursorVisible = lock;
        Run(b, {{105, 55, 0}, {105, 55, 0}});
        EXPECT_EQ(b.GetState(), kButtonNormal);
        EXPECT_EQ(rec.kinds, (std::vector<int>{kEventFocus, kEventPress, kEventLeave}));
        t.input.locked = false;
        t.input.cursorVisible = true;
    }
}

TEST_F(ButtonTest, FocusAsksTheRootForTheTip)
{
    CTooltipArea area;
    area.SetHitRect({0, 0, 10, 10});
    t.input.Frame(5, 5, 0);
    area.Process(t.Update());
    ASSERT_EQ(t.root.tips.size(), 1u);
    EXPECT_EQ(t.root.tips[0], &area);
    EXPECT_EQ(area.GetState(), kButtonOver);
}

// A child that counts its resets and draws.
class Part : public CGuiObject {
public:
    void Reset(CSceneContext&) override { ++resets; }
    void Update(CSceneContext&) override { ++updates; }
    void Draw(CSceneContext&) override { ++draws; }
    int resets = 0;
    int updates = 0;
    int draws = 0;
};

TEST_F(ButtonTest, KeepButtonCycles)
{
    CKeepButton b;
    Place(b);
    Part* parts[3];
    for (int i = 0; i < 3; ++i)
        b.SetStateChild(i, parts[i] = new Part());
    Run(b, {{105, 55, 0}, {105, 55, 2}, {105, 55, 3}});
    EXPECT_EQ(b.GetState(), kButtonKept);
    EXPECT_EQ(rec.kinds, (std::vector<int>{kEventFocus, kEventPress, kEventDecide}));
    EXPECT_EQ(OkSounds(), 0);
    b.Process(t.Draw());
    EXPECT_EQ(parts[2]->draws, 1);

    // Moving away and back changes nothing; the next click releases and focuses.
    rec = Recorder();
    Run(b, {{300, 300, 0}, {105, 55, 0}, {105, 55, 2}, {105, 55, 3}});
    EXPECT_EQ(rec.kinds, (std::vector<int>{kEventRelease, kEventFocus}));
    EXPECT_EQ(b.GetState(), kButtonOver);
    EXPECT_FALSE(IsDecideEvent(b.GetEvent()));
    EXPECT_TRUE(IsFocusEvent(b.GetEvent()));

    // Locked: focus and leave still follow the pointer, but nothing is pressed.
    rec = Recorder();
    t.input.locked = true;
    Run(b, {{300, 300, 0}, {105, 55, 2}, {105, 55, 3}});
    EXPECT_EQ(rec.kinds, (std::vector<int>{kEventLeave, kEventFocus}));
    t.input.locked = false;
}

TEST_F(ButtonTest, StateButtonShowsAndRestartsTheChildOfItsState)
{
    CStateButton b;
    Place(b);
    Part* parts[3];
    for (int i = 0; i < 3; ++i)
        b.SetStateChild(i, parts[i] = new Part());
    // A state outside normal, over and pressed takes no child: the object stays the caller's.
    for (int state : {-1, 3}) {
        Part stray;
        b.SetStateChild(state, &stray);
        EXPECT_EQ(stray.GetParent().get(), nullptr) << state;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.GetStateChild(i), parts[i]) << i;
    Run(b, {{105, 55, 0}});
    EXPECT_EQ(parts[1]->resets, 1);
    b.Process(t.Draw());
    EXPECT_EQ(parts[1]->draws, 1);
    EXPECT_EQ(parts[0]->draws, 0);
    int w = 0, h = 0;
    b.GetSize(w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    b.Reset(t.ctx);
    EXPECT_EQ(b.GetState(), kButtonNormal);
    EXPECT_EQ(parts[0]->resets, 1);
}

// Each transition restarts the child its new state shows (focus and decide the over child, press
// the pressed one, leave the normal one), and the frame's update and draw passes run that child
// alone.
TEST_F(ButtonTest, StateButtonPressDecideAndLeaveEachRestartAndShowTheirChild)
{
    CStateButton b;
    Place(b);
    Part* parts[3];
    for (int i = 0; i < 3; ++i)
        b.SetStateChild(i, parts[i] = new Part());
    struct Row {
        const char* what;
        Step step;
        int state;
        int resets[3];  // normal, over, pressed, counted from the start
    } rows[] = {
        {"focus", {105, 55, 0}, kButtonOver, {0, 1, 0}},
        {"press", {105, 55, 2}, kButtonPressed, {0, 1, 1}},
        {"decide", {105, 55, 3}, kButtonOver, {0, 2, 1}},
        {"leave", {300, 300, 0}, kButtonNormal, {1, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int updates[3], draws[3];
        for (int i = 0; i < 3; ++i) {
            updates[i] = parts[i]->updates;
            draws[i] = parts[i]->draws;
        }
        Run(b, {row.step});
        b.Process(t.Draw());
        EXPECT_EQ(b.GetState(), row.state);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            EXPECT_EQ(parts[i]->resets, row.resets[i]);
            EXPECT_EQ(parts[i]->updates - updates[i], i == row.state ? 1 : 0);
            EXPECT_EQ(parts[i]->draws - draws[i], i == row.state ? 1 : 0);
        }
    }
    EXPECT_EQ(rec.kinds, (std::vector<int>{kEventFocus, kEventPress, kEventDecide, kEventLeave}));
}

TEST_F(ButtonTest, KeepSpriteButtonDecidesWithTheSound)
{
    CKeepSpriteButton b;
    Place(b);
    Run(b, {{105, 55, 0}, {105, 55, 2}, {105, 55, 3}});
    EXPECT_EQ(b.GetState(), kButtonKept);
    EXPECT_EQ(OkSounds(), 1);
    Run(b, {{105, 55, 2}, {105, 55, 3}});
    EXPECT_EQ(rec.kinds.back(), kEventFocus);
    EXPECT_EQ(rec.kinds[rec.kinds.size() - 2], kEventRelease);
}

// What each handler call of the two keep buttons sees of the button's state. The state button's
// release is over again before its handler runs; the sprite variant's handler still sees it kept,
// over only with the focus that follows. The sprite variant's decide is the plain button's (over,
// with the sound), kept once the handler has run; the state button's decide is kept at once.
TEST_F(ButtonTest, KeepButtonsHandlersSeeTheStateOfEachStep)
{
    const std::vector<Step> clickTwice = {{105, 55, 0}, {105, 55, 2}, {105, 55, 3}, {105, 55, 2}, {105, 55, 3}};
    const std::vector<int> kinds = {kEventFocus, kEventPress, kEventDecide, kEventRelease, kEventFocus};
    {
        SCOPED_TRACE("keep button");
        CKeepButton b;
        Place(b);
        rec = Recorder();
        Run(b, clickTwice);
        EXPECT_EQ(rec.kinds, kinds);
        EXPECT_EQ(rec.states, (std::vector<int>{kButtonOver, kButtonPressed, kButtonKept, kButtonOver, kButtonOver}));
        EXPECT_EQ(b.GetState(), kButtonOver);
    }
    {
        SCOPED_TRACE("keep sprite button");
        CKeepSpriteButton b;
        Place(b);
        rec = Recorder();
        Run(b, clickTwice);
        EXPECT_EQ(rec.kinds, kinds);
        EXPECT_EQ(rec.states, (std::vector<int>{kButtonOver, kButtonPressed, kButtonOver, kButtonKept, kButtonOver}));
        EXPECT_EQ(b.GetState(), kButtonOver);
    }
}

TEST_F(ButtonTest, SpriteButtonDrawsTheSpriteOfItsState)
{
    test::TypedPlane planes[3] = {test::TypedPlane(orvascoEngine::XRGB8888), test::TypedPlane(orvascoEngine::XRGB8888),
                                  test::TypedPlane(orvascoEngine::ARGB8888)};
    CSpriteButton b;
    Place(b);
    for (int i = 0; i < 3; ++i) {
        CSpriteValue s;
        s.plane = orvascoEngine::CPlane(orvascoEngine::ref_ptr<orvascoEngine::IPlaneSurface>(&planes[i], false));
        s.rect = {0, 0, 20, 10};
        s.offset = {3, 4};
        b.SetSprite(i, s);
    }
    // A state outside normal, over and pressed has no sprite to set: the three stay.
    CSpriteValue stray;
    stray.rect = {0, 0, 99, 99};
    for (int state : {-1, 3})
        b.SetSprite(state, stray);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.GetSprite(i).rect.right, 20) << i;
    Run(b, {{105, 55, 0}, {105, 55, 2}});
    b.Process(t.Draw());
    ASSERT_EQ(t.destination.calls.size(), 1u);
    EXPECT_EQ(t.destination.calls[0].source, planes[2].GetSurfaceInfo());
    EXPECT_EQ(t.destination.calls[0].kind, orvascoEngine::BlitAlpha);
    EXPECT_EQ(t.destination.calls[0].at, (orvascoEngine::Point{97, 46}));
}

// A sprite button is as large as the sprite its state shows (the keep variant shows the pressed
// sprite while kept); sprites of three sizes tell them apart.
TEST_F(ButtonTest, SpriteButtonSizeIsThatOfTheSpriteItShows)
{
    const orvascoEngine::Rect rects[3] = {{0, 0, 20, 10}, {5, 5, 35, 17}, {-8, 2, 32, 18}};
    CSpriteButton plain;
    CKeepSpriteButton keep;
    for (CSpriteButton* b : {&plain, static_cast<CSpriteButton*>(&keep)})
        for (int i = 0; i < 3; ++i) {
            CSpriteValue s;
            s.rect = rects[i];
            b->SetSprite(i, s);
        }
    struct Row {
        CSpriteButton* button;
        int state, w, h;
    } rows[] = {
        {&plain, kButtonNormal, 20, 10}, {&plain, kButtonOver, 30, 12}, {&plain, kButtonPressed, 40, 16},
        {&keep, kButtonNormal, 20, 10},  {&keep, kButtonOver, 30, 12},  {&keep, kButtonPressed, 40, 16},
        {&keep, kButtonKept, 40, 16},
    };
    for (const Row& r : rows) {
        r.button->SetState(r.state);
        int w = -1, h = -1, dw = -1, dh = -1;
        r.button->GetSize(w, h);
        r.button->GetDrawnSize(dw, dh);
        EXPECT_EQ(w, r.w) << (r.button == &keep ? "keep " : "plain ") << r.state;
        EXPECT_EQ(h, r.h) << (r.button == &keep ? "keep " : "plain ") << r.state;
        EXPECT_EQ(dw, r.w);
        EXPECT_EQ(dh, r.h);
    }
}

TEST_F(ButtonTest, EventTestsNeedAnEvent)
{
    EXPECT_THROW(IsDecideEvent(ref_ptr<CGuiEvent>()), orvascoEngine::OTL::CNullPointerException);
}

TEST_F(ButtonTest, WatchersSetTheParentStateOnARelease)
{
    CGuiContainer owner;
    owner.AddChild(new CCancelWatcher(5));
    owner.AddChild(new CDecideWatcher(9));
    t.input.buttons[1] = 1;
    owner.Process(t.Update());
    EXPECT_EQ(owner.GetState(), 0);
    t.input.buttons[1] = 3;
    owner.Process(t.Update());
    EXPECT_EQ(owner.GetState(), 5);
    t.input.buttons[1] = 0;
    t.input.buttons[0] = 3;
    owner.Process(t.Update());
    EXPECT_EQ(owner.GetState(), 9);
    // Nothing in the draw pass.
    owner.SetState(0);
    owner.Process(t.Draw());
    EXPECT_EQ(owner.GetState(), 0);
}

} // namespace
} // namespace VDR
