#include "game/gui/tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/gui/panel.h"
#include "platform/fake_font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using test::TestContext;

class TooltipTest : public ::testing::Test {
protected:
    TooltipTest() { platform::SetFontRasterizer(fonts); }
    ~TooltipTest() override { platform::SetFontRasterizer(nullptr); }

    // An area at (100, 100) of 50 x 20 with text.
    std::unique_ptr<CTooltipArea> Area(const std::string& text)
    {
        auto area = std::make_unique<CTooltipArea>();
        area->SetX(100);
        area->SetY(100);
        area->SetHitRect({0, 0, 50, 20});
        area->SetTooltipText(text);
        return area;
    }
    // One update pass of the layer with the pointer at (x, y).
    void Frame(int x, int y)
    {
        t.input.Frame(x, y, 0);
        layer.Process(t.Update());
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    std::shared_ptr<platform::FakeFontRasterizer> fonts = std::make_shared<platform::FakeFontRasterizer>();
    TestContext t;
    CTooltipCache cache;
    CTooltipLayer layer;
};

TEST_F(TooltipTest, WaitsTenFramesThenFadesInOverFiveEqualSteps)
{
    auto area = Area("Move");
    CTooltip* tip = cache.GetTip(area.get());
    ASSERT_NE(tip, nullptr);
    layer.ShowTip(tip, t.ctx);
    for (int i = 0; i < 10; ++i)
        Frame(110, 110);
    EXPECT_EQ(tip->GetState(), kTipWaiting);
    Frame(110, 110);
    EXPECT_EQ(tip->GetState(), kTipFadingIn);
    int w = 0, h = 0;
    tip->GetTipSize(w, h);
    CDrawState own;
    tip->GetDrawState(own, false);
    EXPECT_EQ(own.x, 130);
    EXPECT_EQ(own.y, 90 - h);
    EXPECT_EQ(own.alpha, 0);
    // The fade: five equal steps of 51, each drawn blended at its own position with its own
    // alpha; shown once at 255.
    for (int level : {51, 102, 153, 204, 255}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(tip->GetState(), kTipFadingIn);
        Frame(110, 110);
        tip->GetDrawState(own, false);
        EXPECT_EQ(own.alpha, level);
        t.destination.calls.clear();
        layer.Process(t.Draw());
        ASSERT_EQ(t.destination.calls.size(), 1u);
        EXPECT_EQ(t.destination.calls[0].kind, orvascoEngine::BlitBlend);
        EXPECT_EQ(t.destination.calls[0].level, level);
        EXPECT_EQ(t.destination.calls[0].at, (orvascoEngine::Point{130, 90 - h}));
    }
    EXPECT_EQ(tip->GetState(), kTipShown);

    // Leaving detaches it at once; it stays in the cache.
    Frame(10, 10);
    EXPECT_EQ(layer.ChildCount(), 0);
    EXPECT_EQ(cache.Count(), 1);
}

// Low on the screen as high up, each frame of the fade blends the tip at its own alpha: 51, 102,
// 153, 204, then 255.
TEST_F(TooltipTest, ALowTipBlendsAtEachStepOfItsFade)
{
    auto area = Area("Low");
    area->SetY(400);
    CTooltip* tip = cache.GetTip(area.get());
    ASSERT_NE(tip, nullptr);
    layer.ShowTip(tip, t.ctx);
    for (int i = 0; i < 11; ++i)
        Frame(110, 410);
    int w = 0, h = 0;
    tip->GetTipSize(w, h);
    std::vector<int> levels;
    for (int i = 0; i < 5; ++i) {
        Frame(110, 410);
        t.destination.calls.clear();
        layer.Process(t.Draw());
        ASSERT_EQ(t.destination.calls.size(), 1u);
        EXPECT_EQ(t.destination.calls[0].at, (orvascoEngine::Point{130, 390 - h}));
        levels.push_back(t.destination.calls[0].level.value_or(-1));
    }
    EXPECT_EQ(levels, (std::vector<int>{51, 102, 153, 204, 255}));
}

TEST_F(TooltipTest, PlacementStaysOnScreen)
{
    auto area = Area("A rather long tip text");
    area->SetX(600);
    area->SetY(0);
    CTooltip* tip = cache.GetTip(area.get());
    layer.ShowTip(tip, t.ctx);
    for (int i = 0; i < 11; ++i)
        Frame(630, 10);
    int w = 0, h = 0;
    tip->GetTipSize(w, h);
    CDrawState own;
    tip->GetDrawState(own, false);
    EXPECT_EQ(own.x, 640 - w);
    EXPECT_EQ(own.y, 0);
}

TEST_F(TooltipTest, TheTwelfthTextEvictsTheFirst)
{
    std::unique_ptr<CTooltipArea> areas[12];
    for (int i = 0; i < 12; ++i) {
        areas[i] = Area("tip " + std::to_string(i));
        ASSERT_NE(cache.GetTip(areas[i].get()), nullptr);
        EXPECT_EQ(cache.Count(), std::min(i + 1, CTooltipCache::kMaxTips));
    }
    for (CTooltip* tip : cache.Tips())
        EXPECT_NE(tip->GetSourceText(), "tip 0");
    EXPECT_EQ(cache.Tips().back()->GetSourceText(), "tip 1");
    // The same text again is the same tip, moved to the front.
    CTooltip* five = cache.GetTip(areas[5].get());
    EXPECT_EQ(cache.Tips().front(), five);
    EXPECT_EQ(cache.Count(), CTooltipCache::kMaxTips);
    // Empty texts give no tip.
    auto empty = Area("");
    EXPECT_EQ(cache.GetTip(empty.get()), nullptr);
}

TEST_F(TooltipTest, AnEvictedTipLeavesItsLayer)
{
    std::unique_ptr<CTooltipArea> areas[12];
    for (int i = 0; i < 12; ++i)
        areas[i] = Area("tip " + std::to_string(i));
    layer.ShowTip(cache.GetTip(areas[0].get()), t.ctx);
    for (int i = 1; i < 12; ++i)
        cache.GetTip(areas[i].get());
    EXPECT_EQ(layer.ChildCount(), 0);
    Frame(110, 110);
}

TEST_F(TooltipTest, TwoAreasWithOneTextShareOneListedTip)
{
    auto left = Area("Same");
    auto right = Area("Same");
    right->SetX(150);
    CTooltip* a = cache.GetTip(left.get());
    layer.ShowTip(a, t.ctx);
    Frame(110, 110);
    CTooltip* b = cache.GetTip(right.get());
    EXPECT_EQ(a, b);
    layer.ShowTip(b, t.ctx);
    EXPECT_EQ(layer.ChildCount(), 1);
    // It now follows the right area and restarted its wait.
    EXPECT_EQ(b->GetHoverArea(), right.get());
    EXPECT_EQ(b->GetState(), kTipWaiting);
}

TEST_F(TooltipTest, AnAreaDeletedUnderItsTipIsNeverRead)
{
    auto area = Area("Gone soon");
    layer.ShowTip(cache.GetTip(area.get()), t.ctx);
    Frame(110, 110);
    area.reset();
    Frame(110, 110);
    EXPECT_EQ(layer.ChildCount(), 0);
    EXPECT_EQ(cache.Tips().front()->GetHoverArea(), nullptr);
}

// A tip goes with what showed it: an area hidden, or held by a container that is hidden (a ring
// closed under the resting pointer), takes its tip off the layer though the pointer stays on it.
TEST_F(TooltipTest, AHiddenAreaOrAHiddenContainerTakesItsTipAway)
{
    for (bool hideContainer : {false, true}) {
        SCOPED_TRACE(hideContainer ? "its container hidden" : "the area hidden");
        CPanel ring;
        CTooltipArea* area = Area("HP").release();
        ring.AddChild(area, "HP");
        layer.ShowTip(cache.GetTip(area), t.ctx);
        for (int i = 0; i < 16; ++i)
            Frame(110, 110);
        ASSERT_EQ(layer.ChildCount(), 1);
        if (hideContainer)
            ring.SetVisible(false);
        else
            area->SetVisible(false);
        Frame(110, 110);
        EXPECT_EQ(layer.ChildCount(), 0);
    }
}

TEST_F(TooltipTest, TheBoxIsAFrameAroundThePaleInside)
{
    auto area = Area("Box");
    CTooltip* tip = cache.GetTip(area.get());
    int w = 0, h = 0;
    tip->GetTipSize(w, h);
    ASSERT_GT(w, 8);
    ASSERT_GT(h, 8);
    orvascoEngine::CSurfaceInfo* info = tip->GetTipPlane()->GetSurfaceInfo();
    auto pixel = [&](int x, int y) {
        std::uint32_t c = 0;
        info->GetPixel(x, y, &c);
        return c & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0x000000u);
    EXPECT_EQ(pixel(w - 1, h - 1), 0x000000u);
    EXPECT_EQ(pixel(1, 1), 0xF8F1C4u);
    EXPECT_EQ(pixel(w - 2, h - 2), 0xF8F1C4u);
    EXPECT_EQ(pixel(w - 2, 0), 0x000000u);
    // The text sits at (4, 5) in its colour.
    EXPECT_EQ(pixel(4, 5), 0x040404u);
}

TEST_F(TooltipTest, BackslashNBreaksLinesButKeysByTheGivenText)
{
    auto one = Area("one");
    auto two = Area("one\\ntwo");
    CTooltip* a = cache.GetTip(one.get());
    CTooltip* b = cache.GetTip(two.get());
    int wa = 0, ha = 0, wb = 0, hb = 0;
    a->GetTipSize(wa, ha);
    b->GetTipSize(wb, hb);
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(hb, ha + 14);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace VDR
