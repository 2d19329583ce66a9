/*
 * Checks numbers drawn from sprites, the counter and gauge built on them, and a fade overlay,
 * mostly through the blit calls that a test destination collects. The fixture gives each sprite
 * its own place on one sheet, so the left edge of a blit's source rectangle, divided by 10, tells
 * which sprite was drawn. Tests set values, run a draw pass through Process and compare the calls.
 * The gauge is read mainly through its bar's draw state, and the fade is stepped by update passes.
 */
#include "game/gui/number_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using namespace orvascoEngine;
using test::TestContext;
using test::TypedPlane;

// Twelve sprites on one plane: digit d at x = 10 d, the minus at 100, the plus at 110; each
// 10 x 16 with the given offset x (signs 6 x 8).
class NumberTest : public ::testing::Test {
protected:
    void Fill(CNumberObject& n, int digitOffset = 0)
    {
        for (int i = 0; i < kNumberSpriteCount; ++i) {
            CSpriteValue s;
            s.plane = CPlane(ref_ptr<IPlaneSurface>(&sheet, false));
            // The signs take the last indices, after the ten digits; they ignore digitOffset, so
            // an offset changes only how far a digit moves the pen.
            bool sign = i >= kNumberMinus;
            s.rect = {10 * i, 0, 10 * i + (sign ? 6 : 10), sign ? 8 : 16};
            s.offset = {sign ? 0 : digitOffset, 0};
            n.SetSprite(i, s);
        }
    }
    // The sprites drawn, right to left, by their index.
    std::vector<int> Drawn(CNumberObject& n)
    {
        // Dropping earlier calls lets one test draw repeatedly; the new calls stay in the
        // destination for callers that check positions afterwards.
        t.destination.calls.clear();
        n.Process(t.Draw());
        std::vector<int> out;
        for (const test::BlitCall& c : t.destination.calls)
            out.push_back(c.rect->left / 10);
        return out;
    }

    TestContext t;
    TypedPlane sheet{XRGB8888, 128, 16};
};

TEST_F(NumberTest, DigitsAndSigns)
{
    CNumberObject n;
    Fill(n);
    // Sprites are listed from the last digit to the sign. The magnitude of INT_MIN, 2147483648,
    // does not fit an int, so its row catches a plain negation of the value.
    struct Row {
        int value;
        bool plus;
        std::vector<int> sprites;
    } rows[] = {
        {0, false, {0}},
        {-5, false, {5, kNumberMinus}},
        {12, true, {2, 1, kNumberPlus}},
        {12, false, {2, 1}},
        {INT_MIN, false, {8, 4, 6, 3, 8, 4, 7, 4, 1, 2, kNumberMinus}},
    };
    for (const Row& r : rows) {
        n.SetValue(r.value);
        n.SetShowPlus(r.plus);
        EXPECT_EQ(Drawn(n), r.sprites) << r.value;
    }
}

TEST_F(NumberTest, PositionIsTheRightAndBottomEdge)
{
    CNumberObject n;
    Fill(n, 2);
    n.SetX(100);
    n.SetY(50);
    n.SetValue(-12);
    Drawn(n);
    const auto& calls = t.destination.calls;
    ASSERT_EQ(calls.size(), 3u);
    // The pen starts at 100, so the 10 wide digit lands at 90; its top is 50 - 16 = 34.
    EXPECT_EQ(calls[0].at, (Point{90, 34}));
    // A digit with offset 2 moves the pen 8 to the left.
    EXPECT_EQ(calls[1].at, (Point{82, 34}));
    // The sign stands left of the pen (84) with its bottom at 50.
    EXPECT_EQ(calls[2].at, (Point{78, 42}));
    int w = 0, h = 0;
    n.GetSize(w, h);
    // The width sums the pen steps, not the sprite widths: 100 - 78 = 22. The height is that of
    // the taller digits, not the sign's 8.
    EXPECT_EQ(w, 8 + 8 + 6);
    EXPECT_EQ(h, 16);
}

TEST_F(NumberTest, CounterWarnsAtOrBelowTheThreshold)
{
    CRemainObject counter;
    counter.SetThreshold(25);
    counter.Max().SetValue(200);
    // The threshold is a percentage: 25 of 200 is 50, so 50 selects the warning digits (1) and 51
    // the normal ones (0). A max of 0 selects the warning digits whatever the value.
    struct Row {
        int max, value, digits;
    } rows[] = {{200, 50, 1}, {200, 51, 0}, {200, 0, 1}, {0, 50, 1}, {0, 0, 1}};
    for (const Row& r : rows) {
        counter.Max().SetValue(r.max);
        counter.SetValue(r.value);
        EXPECT_EQ(counter.Current().GetSelectedDigits(), r.digits) << r.value << "/" << r.max;
        EXPECT_EQ(counter.GetValue(), r.value);
        // Both digit sets carry the value, whichever is selected.
        EXPECT_EQ(counter.Current().Normal()->GetValue(), r.value);
        EXPECT_EQ(counter.Current().Warning()->GetValue(), r.value);
    }
}

TEST_F(NumberTest, CounterDrawsSlashMaxThenCurrent)
{
    CRemainObject counter;
    Fill(*counter.Current().Normal());
    Fill(counter.Max());
    CSpriteValue slash;
    slash.plane = CPlane(ref_ptr<IPlaneSurface>(&sheet, false));
    slash.rect = {120, 0, 128, 16};
    counter.Slash().SetSprite(slash);
    counter.Max().SetValue(9);
    // 3 of 9 lies above a threshold of 0, which selects the normal digits, the only current digits
    // given sprites here.
    counter.SetThreshold(0);
    counter.SetValue(3);
    counter.Process(t.Draw());
    std::vector<int> drawn;
    for (const test::BlitCall& c : t.destination.calls)
        drawn.push_back(c.rect->left / 10);
    EXPECT_EQ(drawn, (std::vector<int>{12, 9, 3}));
}

TEST_F(NumberTest, GaugeBarFollowsTheRatio)
{
    CGauge gauge;
    auto* counter = new CRemainObject();
    gauge.SetCounter(counter);
    EXPECT_EQ(counter->GetParent().get(), &gauge);
    CSpriteValue bar;
    bar.plane = CPlane(ref_ptr<IPlaneSurface>(&sheet, false));
    bar.rect = {0, 0, 100, 8};
    gauge.Bar().SetSprite(bar);
    gauge.SetLeftAnchored(false);
    // The value comes first and the max second, against the order in the name: 30 of 120.
    gauge.SetMaxAndValue(30, 120);
    CDrawState s;
    gauge.Bar().GetDrawState(s, false);
    // 256 stands for the full width, so a quarter is 64. Anchored right, the 100 wide bar starts
    // at 100 - 25 = 75.
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.x, 75);
    EXPECT_EQ(gauge.GetValue(), 30);

    // SetValue alone leaves the bar.
    gauge.SetValue(120);
    gauge.Bar().GetDrawState(s, false);
    EXPECT_EQ(s.width, 64);
    gauge.UpdateBar();
    gauge.Bar().GetDrawState(s, false);
    EXPECT_EQ(s.width, 256);
    EXPECT_EQ(s.x, 0);

    // A max of 0 empties the bar.
    gauge.SetMaxAndValue(5, 0);
    gauge.Bar().GetDrawState(s, false);
    EXPECT_EQ(s.width, 0);

    // Without a counter the gauge reads 0 and still draws its bar.
    CGauge bare;
    bare.Bar().SetSprite(bar);
    EXPECT_EQ(bare.GetValue(), 0);
    t.destination.calls.clear();
    bare.Process(t.Draw());
    EXPECT_EQ(t.destination.calls.size(), 1u);
}

struct FadeCalls {
    void Done(CSceneContext&) { ++count; }
    int count = 0;
};

TEST(FadeOverlay, FadeInEndsHiddenAndDetachedWithOneCall)
{
    testfixture::ScopedDisplay display{XRGB8888};
    TestContext t;
    FadeCalls calls;
    CGuiContainer layer;
    auto* fade = new CFadeOverlay();
    ASSERT_NE(fade->GetPlane(), nullptr);
    fade->SetColor(0x000000);
    CFadeOverlay::Handler h;
    h.BindMember(&calls, &FadeCalls::Done);
    fade->SetHandler(h);
    layer.AddChild(fade);
    EXPECT_FALSE(fade->IsVisible());

    fade->FadeIn(3);
    EXPECT_TRUE(fade->IsVisible());
    // A fade-in starts fully opaque, and this draw pass does not use up one of its three steps.
    layer.Process(t.Draw());
    ASSERT_EQ(t.destination.calls.size(), 1u);
    EXPECT_EQ(t.destination.calls[0].kind, BlitBlend);
    EXPECT_EQ(t.destination.calls[0].level, 255);
    layer.Process(t.Update());
    layer.Process(t.Update());
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(layer.ChildCount(), 1);
    // The third update ends the fade. The layer lets go of the overlay without deleting it, so the
    // pointer stays usable and is added again below.
    layer.Process(t.Update());
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(layer.ChildCount(), 0);
    EXPECT_FALSE(fade->IsVisible());
    EXPECT_EQ(fade->GetState(), 0);

    // A fade-out to 255 calls its handler and stays.
    layer.AddChild(fade);
    fade->FadeOut(2);
    EXPECT_EQ(fade->GetDirection(), 0);
    layer.Process(t.Update());
    layer.Process(t.Update());
    EXPECT_EQ(calls.count, 2);
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_EQ(layer.ChildCount(), 1);
    // An update after the end must not call the handler again: the count stays at one per fade.
    layer.Process(t.Update());
    EXPECT_EQ(calls.count, 2);
}

} // namespace
} // namespace VDR
