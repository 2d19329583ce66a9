// The dark plane under modal panels: one plane per display shared by the backdrops alive, so a
// map's several modal panels make one screen-sized plane between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/draw/planes/fast_plane.h"
#include "game/gui/modal_backdrop.h"
#include "game/gui/scene_context.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::RGB565;
using orvascoEngine::XRGB8888;

bool AllBlack(const orvascoEngine::IPlaneSurface* plane)
{
    auto* info = const_cast<orvascoEngine::IPlaneSurface*>(plane)->GetSurfaceInfo();
    if (!info->initialised || info->width != CModalBackdrop::kWidth || info->height != CModalBackdrop::kHeight)
        return false;
    const int rowBytes = info->width * (info->type == XRGB8888 ? 4 : 2);
    for (int y = 0; y < info->height; ++y) {
        const auto* row = static_cast<const unsigned char*>(info->pixels) + static_cast<std::ptrdiff_t>(y) * info->pitch;
        for (int x = 0; x < rowBytes; ++x)
            if (row[x] != 0)
                return false;
    }
    return true;
}

TEST(ModalBackdropTest, BackdropsOfOneDisplayShareOnePlaneThatOutlivesItsFirstHolder)
{
    testfixture::ScopedDisplay screen{XRGB8888};
    const size_t planesBefore = screen.display.GetLivePlanes().size();
    auto first = std::make_unique<CModalBackdrop>();
    CModalBackdrop second, third;
    first->Build();
    second.Build();
    ASSERT_NE(first->Plane(), nullptr);
    EXPECT_EQ(second.Plane(), first->Plane());
    EXPECT_EQ(screen.display.GetLivePlanes().size(), planesBefore + 1);
    // The one that made the plane goes first: the others keep it whole, and a later one shares it.
    first.reset();
    third.Build();
    EXPECT_EQ(third.Plane(), second.Plane());
    EXPECT_EQ(screen.display.GetLivePlanes().size(), planesBefore + 1);
    EXPECT_TRUE(AllBlack(third.Plane()));
    // Built again, a backdrop keeps sharing.
    second.Build();
    EXPECT_EQ(second.Plane(), third.Plane());
    EXPECT_EQ(screen.display.GetLivePlanes().size(), planesBefore + 1);
}

TEST(ModalBackdropTest, EachDisplayOrLayoutGetsItsOwnPlane)
{
    testfixture::ScopedDisplay wide{XRGB8888};
    CModalBackdrop ofWide;
    ofWide.Build();
    {
        testfixture::ScopedDisplay narrow{RGB565};
        CModalBackdrop ofNarrow;
        ofNarrow.Build();
        ASSERT_NE(ofNarrow.Plane(), nullptr);
        EXPECT_NE(ofNarrow.Plane(), ofWide.Plane());
        EXPECT_TRUE(AllBlack(ofNarrow.Plane()));
    }
    EXPECT_TRUE(AllBlack(ofWide.Plane()));
}

// A backdrop blends at (0, 0) at its level, kept within 0..255; one that has no plane yet, or a
// frame without a destination, draws nothing.
TEST(ModalBackdropTest, DrawsItsPlaneAtItsLevelAndNothingWithoutAPlaneOrADestination)
{
    testfixture::ScopedDisplay screen{XRGB8888};
    test::RecordingPlane destination;
    CSceneContext ctx;
    ctx.destination = &destination;
    CModalBackdrop unbuilt;
    unbuilt.Draw(ctx, 100);
    EXPECT_TRUE(destination.calls.empty());
    CModalBackdrop built;
    built.Build();
    for (int level : {100, 300, -5}) {
        destination.calls.clear();
        built.Draw(ctx, level);
        ASSERT_EQ(destination.calls.size(), 1u) << level;
        EXPECT_EQ(destination.calls[0].kind, orvascoEngine::BlitBlend);
        EXPECT_EQ(destination.calls[0].at, (orvascoEngine::Point{0, 0}));
        EXPECT_EQ(destination.calls[0].level, std::clamp(level, 0, 255));
    }
    ctx.destination = nullptr;
    built.Draw(ctx, 100);
    unbuilt.Draw(ctx, 100);
}

} // namespace
} // namespace VDR
