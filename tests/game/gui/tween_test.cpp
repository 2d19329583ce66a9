#include "game/gui/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/trig_table.h"
#include "game/gui/draw_holder.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"

namespace VDR {
namespace {

CDrawStateTween XTween(int from, int to, int length, int edging)
{
    CDrawStateTween t;
    t.start.x = from;
    t.end.x = to;
    t.length = length;
    t.edging = edging;
    t.Rewind(false);
    return t;
}

TEST(Tween, LinearStepsOfTen)
{
    CDrawStateTween t = XTween(0, 100, 10, 0);
    std::vector<int> xs;
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(t.StepForward());
        xs.push_back(t.output.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_TRUE(t.StepForward());
    EXPECT_TRUE(t.IsAtEnd());
}

TEST(Tween, EdgingStartsFastAndArrivesExactly)
{
    CDrawStateTween t = XTween(0, 256, 4, 100);
    t.StepForward();
    EXPECT_EQ(t.output.x, 122);
    t.StepForward();
    t.StepForward();
    t.StepForward();
    EXPECT_EQ(t.output.x, 256);
    // Negative edging starts slowly.
    CDrawStateTween slow = XTween(0, 256, 4, -100);
    slow.StepForward();
    EXPECT_LT(slow.output.x, 64);
}

TEST(Tween, BackwardAndRewind)
{
    CDrawStateTween t = XTween(0, 100, 10, 0);
    EXPECT_TRUE(t.StepBackward());
    EXPECT_EQ(t.frame, 0);
    EXPECT_TRUE(t.IsAtStart());

    t.Rewind(true);
    EXPECT_EQ(t.output.x, 100);
    EXPECT_FALSE(t.StepBackward());
    EXPECT_EQ(t.output.x, 90);

    CValueTween v;
    v.startValue = 0;
    v.endValue = 100;
    v.length = 10;
    v.Rewind(true);
    EXPECT_EQ(v.current, 100);
    EXPECT_EQ(v.frame, 0);
    EXPECT_TRUE(v.StepBackward());
    EXPECT_EQ(v.current, 0);
}

TEST(Tween, CirclePlacement)
{
    CValueTween v;
    v.radius = 50;
    struct Row {
        int angle, x, y;
    } rows[] = {{0, 50, 0}, {128, 0, 50}, {256, -50, 0}, {384, 0, -50}};
    for (const Row& r : rows) {
        v.startValue = r.angle;
        v.Rewind(false);
        EXPECT_EQ(v.output.x, r.x) << r.angle;
        EXPECT_EQ(v.output.y, r.y) << r.angle;
    }
    // The end value is reached without a further placement.
    v.startValue = 0;
    v.endValue = 128;
    v.length = 1;
    v.Rewind(false);
    EXPECT_FALSE(v.StepForward());
    EXPECT_EQ(v.output.y, 50);
    EXPECT_TRUE(v.StepForward());
    EXPECT_TRUE(v.IsAtEnd());
}

// The formula with every step in 64 bits or double, for values beyond 32 bits.
std::int64_t Reference(std::int64_t a, std::int64_t b, std::int64_t frame, std::int64_t length, std::int64_t edging)
{
    std::int64_t t = frame * 65536 / length;
    std::int64_t k = (((t - (t < 0)) + 128) >> 8) - 128;
    std::int64_t s = orvascoEngine::CosTable(static_cast<int>(k & 511));
    std::int64_t t2 = t - static_cast<std::int64_t>(static_cast<double>(s * edging) * -0.0031830988618379067);
    std::int64_t p = a * 65536 + t2 * (b - a);
    return (p - (p < 0) + 32768) >> 16;
}

TEST(Tween, LongTweensAndLargeEdgingsDoNotWrap)
{
    struct Row {
        int a, b, frame, length, edging;
    } rows[] = {
        {0, 1000, 40000, 50000, 0},
        {0, 1000, 40000, 50000, 100000},
        {-500, 500, 12345, 50000, 100000},
        {0, 256, 1, 4, 100},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TweenInterpolate(r.a, r.b, r.frame, r.length, r.edging),
                  Reference(r.a, r.b, r.frame, r.length, r.edging))
            << r.frame << " " << r.edging;
    EXPECT_EQ(TweenInterpolate(0, 1000, 40000, 50000, 0), 800);
    // A length below 1 divides as 1.
    EXPECT_EQ(TweenInterpolate(0, 100, 1, 0, 0), 100);

    // At the ends of what a definition can give, worked through the four steps: t, k, s = cos[k],
    // t' = t - trunc(s * edging * -1 / (100 pi)), p = a * 65536 + t' * (b - a), then p rounded
    // to 16.16. A value past the int range stops at INT32_MAX or INT32_MIN.
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Limit {
        std::int32_t a, b, frame, length, edging, want;
    } limits[] = {
        // t 32768, k 0, s 65536: midway, p = -2^47 + 32768 * (2^32 - 1) = -32768, rounded -1.
        {kMin, kMax, 1, 2, 0, -1},
        // s * edging = -2^47, times -1 / (100 pi) = 447981339001.77: t' = -447981306233 and
        // (p - 1 + 32768) >> 16 = -6835652.
        {0, 1, 1, 2, kMin, -6835652},
        // 65536 * (2^31 - 1) / (100 pi) = 447981338793.16: t' = 447981371561, rounded 6835653.
        {0, 1, 1, 2, kMax, 6835653},
        // Edging 200 at midway: t' = 32768 + 41721 = 74489, 74489 * 2e9 / 65536 = 2273223877.
        {0, 2000000000, 1, 2, 200, kMax},
        // s * edging = 1.31072e14, trunc(.. / (100 pi)) = 417215134018: t' = 417215166786, times
        // a span of 4e9 (past 64 bits) gives about 2.5e16 in either direction.
        {-2000000000, 2000000000, 1000000000, 2000000000, 2000000000, kMax},
        {-2000000000, 2000000000, 1000000000, 2000000000, -2000000000, kMin},
        {2000000000, -2000000000, 1000000000, 2000000000, 2000000000, kMin},
        {kMin, kMax, 1, 2, kMax, kMax},
        // The ends: t 65536 gives k 128, t 0 gives k -128 & 511 = 384, and cos of both cuts to 0.
        {-2000000000, 2000000000, 2000000000, 2000000000, 2000000000, 2000000000},
        {-2000000000, 2000000000, 0, 2000000000, 2000000000, -2000000000},
        // A frame far past a length of 1: t = (2^31 - 1) * 65536.
        {0, kMax, kMax, 1, 0, kMax},
    };
    for (const Limit& r : limits)
        EXPECT_EQ(TweenInterpolate(r.a, r.b, r.frame, r.length, r.edging), r.want)
            << r.a << " " << r.b << " " << r.frame << "/" << r.length << " edging " << r.edging;
}

// The circle's y is the sine of the angle, any int taken modulo 512.
TEST(Tween, CirclePlacesAnyAngle)
{
    EXPECT_EQ(CircleY(128, 50), 50);
    EXPECT_EQ(CircleY(INT32_MIN, 50), 0);        // a whole number of turns
    EXPECT_EQ(CircleY(INT32_MIN + 128, 50), 50); // a quarter turn
    // sin(2 pi / 512) * 65536 = 804.23, cut to 804 in the table; one step short of a turn, -804.
    EXPECT_EQ(CircleY(INT32_MIN + 1, 65536), 804);
    EXPECT_EQ(CircleY(INT32_MAX, 65536), -804);
    EXPECT_EQ(CircleX(INT32_MIN, 50), 50);
}

// Counts what its holder passes on.
class Held : public CDrawObject {
public:
    void Reset(CSceneContext&) override { ++resets; }
    void Update(CSceneContext&) override { ++updates; }
    void Draw(CSceneContext&) override { ++draws; }
    int resets = 0;
    int updates = 0;
    int draws = 0;
};

TEST(Holder, NotOwningHolderLeavesItsObjectAlone)
{
    Held held;
    CDrawStateHolder other;
    held.SetParentPointer(&other);
    {
        CDrawStateHolder h;
        h.SetHeld(&held);
        h.SetNotOwned(true);
        CSceneContext ctx;
        h.Reset(ctx);
        EXPECT_EQ(held.resets, 0);
        EXPECT_EQ(held.GetParent().get(), &other);
    }
    // The holder is gone and the object still lives (ASan would see a double delete).
    EXPECT_EQ(held.draws, 0);
}

TEST(Holder, TweenHolderPlacesItsObject)
{
    CTweenHolder h;
    auto* held = new Held();
    h.SetChild(held);
    h.Tween().start.x = 0;
    h.Tween().end.x = 40;
    h.Tween().length = 4;
    h.Tween().Rewind(false);
    CSceneContext ctx;
    ctx.isUpdatePass = true;
    h.Process(ctx);
    CDrawState world;
    held->GetDrawState(world, true);
    EXPECT_EQ(world.x, 10);
    EXPECT_FALSE(h.IsFinished());
    for (int i = 0; i < 3; ++i)
        h.Process(ctx);
    EXPECT_TRUE(h.IsFinished());
}

// The action's panel, holding one counting child; the child.
Held* GivePanel(CPanelAction& action)
{
    auto* panel = new CPanel();
    auto* held = new Held();
    panel->AddChild(held, "X");
    action.SetPanel(panel);
    return held;
}

TEST(Holder, PanelActionShowsThePanelThroughTheCurrentHolder)
{
    CPanelAction action;
    Held* held = GivePanel(action);
    auto* a = new CDrawStateHolder();
    a->SetX(10);
    auto* b = new CDrawStateHolder();
    b->SetX(300);
    action.SetStateHolder(a, 0);
    action.SetStateHolder(b, 1);

    CSceneContext ctx;
    ctx.isUpdatePass = false;
    action.Process(ctx);
    CDrawState world;
    held->GetDrawState(world, true);
    EXPECT_EQ(world.x, 10);
    EXPECT_EQ(held->draws, 1);

    action.SetState(1);
    action.Process(ctx);
    held->GetDrawState(world, true);
    EXPECT_EQ(world.x, 300);

    // A state without a holder shows nothing; Reset returns to state 0.
    action.SetState(5);
    action.Process(ctx);
    EXPECT_EQ(held->draws, 2);
    action.Reset(ctx);
    EXPECT_EQ(action.GetState(), 0);
}

// An action runs its current holder in the update pass only while active and in the draw pass only
// while visible: an action switched off leaves its panel's animation where it was, a hidden one is
// not drawn.
TEST(Holder, PanelActionPassesFollowActiveAndVisible)
{
    CPanelAction action;
    Held* held = GivePanel(action);
    action.SetStateHolder(new CDrawStateHolder(), 0);
    struct Row {
        bool active, visible;
        int updates, draws;
    } rows[] = {{true, true, 1, 1}, {false, true, 0, 1}, {true, false, 1, 0}, {false, false, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.active ? "active" : "inactive") + (r.visible ? ", visible" : ", hidden"));
        action.SetActive(r.active);
        action.SetVisible(r.visible);
        const int updates = held->updates, draws = held->draws;
        CSceneContext ctx;
        ctx.isUpdatePass = true;
        action.Process(ctx);
        ctx.isUpdatePass = false;
        action.Process(ctx);
        EXPECT_EQ(held->updates - updates, r.updates);
        EXPECT_EQ(held->draws - draws, r.draws);
    }
}

} // namespace
} // namespace VDR
