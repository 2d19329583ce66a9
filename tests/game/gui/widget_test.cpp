#include "game/gui/graphic_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <memory>

#include "engine/draw/planes/fast_plane.h"
#include "game/gui/draw_plane.h"
#include "game/gui/panel.h"
#include "game/gui/panel_proxy.h"
#include "game/gui/text_object.h"
#include "platform/fake_font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using namespace orvascoEngine;
using test::BlitCall;
using test::TestContext;
using test::TypedPlane;

CPlane Borrow(IPlaneSurface* plane) { return CPlane(ref_ptr<IPlaneSurface>(plane, false)); }

CSpriteValue Sprite(IPlaneSurface* plane, Rect rect, Point offset)
{
    CSpriteValue s;
    s.plane = Borrow(plane);
    s.rect = rect;
    s.offset = offset;
    return s;
}

TEST(DrawPlane, PicksTheBlitBySourceTypeAndAlpha)
{
    TypedPlane opaque(XRGB8888), cells(ARGB8888);
    struct Row {
        IPlaneSurface* source;
        int alpha;
        int kind;
        bool level;
    } rows[] = {
        {&opaque, 255, BlitKeyCopy, false},
        {&cells, 255, BlitAlpha, false},
        {&opaque, 100, BlitKeyBlend, true},
        {&cells, 100, BlitBlend, true},
    };
    for (const Row& r : rows) {
        test::RecordingPlane dest;
        Rect rect{1, 2, 3, 4};
        DrawPlane(&dest, r.source, 7, 8, r.alpha, nullptr, &rect);
        ASSERT_EQ(dest.calls.size(), 1u);
        const BlitCall& c = dest.calls[0];
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.at, (Point{7, 8}));
        EXPECT_EQ(*c.rect, rect);
        EXPECT_FALSE(c.size);
        EXPECT_EQ(c.level.has_value(), r.level);
        if (r.level) {
            EXPECT_EQ(*c.level, 100);
        }
    }
}

class GraphicTest : public ::testing::Test {
protected:
    template <class G>
    const BlitCall& DrawOne(G& g)
    {
        t.destination.calls.clear();
        g.Process(t.Draw());
        EXPECT_EQ(t.destination.calls.size(), 1u);
        static BlitCall none;
        return t.destination.calls.empty() ? none : t.destination.calls[0];
    }
    TestContext t;
    TypedPlane source{XRGB8888, 64, 64};
};

TEST_F(GraphicTest, NormalDrawsAtThePositionMinusTheAnchor)
{
    CGraphicObject g;
    g.SetSprite(Sprite(&source, {0, 0, 30, 10}, {10, 20}));
    g.SetX(100);
    g.SetY(100);
    g.SetWidth(512);
    g.SetAngle(100);
    const BlitCall& c = DrawOne(g);
    EXPECT_EQ(c.at, (Point{90, 80}));
    EXPECT_FALSE(c.size);
    int w = 0, h = 0;
    g.GetSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    // The update pass draws nothing.
    t.destination.calls.clear();
    g.Process(t.Update());
    EXPECT_TRUE(t.destination.calls.empty());
}

TEST_F(GraphicTest, SizeStretchesWithTheWorldScales)
{
    CPanel parent;
    auto* g = new CSizeGraphic();
    parent.AddChild(g, "g");
    g->SetSprite(Sprite(&source, {0, 0, 30, 10}, {4, 2}));
    parent.SetX(50);
    g->SetX(50);
    g->SetY(100);
    parent.SetWidth(256);
    g->SetWidth(128);
    g->SetHeight(512);
    const BlitCall& c = DrawOne(*g);
    ASSERT_TRUE(c.size);
    EXPECT_EQ(*c.size, (Size{15, 20}));
    EXPECT_EQ(c.at, (Point{98, 96}));
    int w = 0, h = 0;
    g->GetDrawnSize(w, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 20);
    g->GetSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    // A side that comes out at 0 or below draws nothing.
    g->SetWidth(1);
    t.destination.calls.clear();
    g->Process(t.Draw());
    EXPECT_TRUE(t.destination.calls.empty());
    g->SetWidth(-256);
    g->Process(t.Draw());
    EXPECT_TRUE(t.destination.calls.empty());
}

TEST_F(GraphicTest, RotateIsOpaqueAndMorphIsBlended)
{
    CRotateGraphic rotate;
    CMorphGraphic morph;
    CRotateAtGraphic rotateAt;
    for (CGraphicObject* g : {static_cast<CGraphicObject*>(&rotate), static_cast<CGraphicObject*>(&morph),
                              static_cast<CGraphicObject*>(&rotateAt)}) {
        g->SetSprite(Sprite(&source, {0, 0, 32, 32}, {16, 16}));
        g->SetX(100);
        g->SetY(100);
        g->SetAlpha(100);
        g->SetAngle(64);
    }
    const BlitCall& r = DrawOne(rotate);
    EXPECT_TRUE(r.morph);
    EXPECT_EQ(r.kind, BlitAlpha);
    EXPECT_FALSE(r.level);
    const BlitCall& m = DrawOne(morph);
    EXPECT_TRUE(m.morph);
    EXPECT_EQ(m.kind, BlitBlend);
    EXPECT_EQ(m.level, 100);
    const BlitCall& a = DrawOne(rotateAt);
    EXPECT_EQ(a.kind, BlitAlpha);
    // Turned an eighth about the anchor at (100, 100): the corners keep their distance to it.
    ASSERT_EQ(a.quad.size(), 4u);
    for (const Point& p : a.quad) {
        double d = std::hypot(p.x - 100.0, p.y - 100.0);
        EXPECT_NEAR(d, 22.6, 1.5);
    }
    // Without a plane nothing is drawn.
    CRotateGraphic empty;
    t.destination.calls.clear();
    empty.Process(t.Draw());
    EXPECT_TRUE(t.destination.calls.empty());
}

// A rotated graphic turns about its anchor with each side scaled by its own: a 32 x 16 sprite
// anchored at (8, 4), twice as wide, a quarter turn, its anchor at (116, 54). Its scaled top-left
// is (116 - 16, 54 - 4) = (100, 50), the pivot (116, 54), and the corners turned about it.
TEST_F(GraphicTest, RotateAtTurnsAboutTheAnchorWithEachSideScaledByItsOwn)
{
    CRotateAtGraphic g;
    g.SetSprite(Sprite(&source, {0, 0, 32, 16}, {8, 4}));
    g.SetX(116);
    g.SetY(54);
    g.SetWidth(512);
    g.SetAngle(128);
    const BlitCall& c = DrawOne(g);
    EXPECT_EQ(c.quad, (std::vector<Point>{{120, 38}, {120, 102}, {104, 102}, {104, 38}}));
}

TEST_F(GraphicTest, AffineMapsTheCornersThroughEveryAncestor)
{
    CPanel parent;
    auto* g = new CAffineGraphic();
    parent.AddChild(g, "g");
    g->SetSprite(Sprite(&source, {0, 0, 10, 20}, {2, 3}));
    g->SetX(5);
    g->SetY(6);
    parent.SetX(100);
    parent.SetY(200);
    const BlitCall& c = DrawOne(*g);
    ASSERT_EQ(c.quad.size(), 4u);
    EXPECT_EQ(c.quad[0], (Point{103, 203}));
    EXPECT_EQ(c.quad[2], (Point{112, 222}));
    EXPECT_EQ(c.kind, BlitAlpha);
    // A half turn of the parent swings the child's offset around it; half alpha blends.
    parent.SetAngle(256);
    parent.SetAlpha(128);
    const BlitCall& turned = DrawOne(*g);
    EXPECT_EQ(turned.quad[0], (Point{97, 197}));
    EXPECT_EQ(turned.kind, BlitBlend);
    EXPECT_EQ(turned.level, 128);
    // Without a plane, or in a frame without a destination, nothing is drawn.
    CAffineGraphic empty;
    t.destination.calls.clear();
    empty.Process(t.Draw());
    EXPECT_TRUE(t.destination.calls.empty());
    CSceneContext& draw = t.Draw();
    orvascoEngine::IPlaneSurface* destination = draw.destination;
    draw.destination = nullptr;
    g->Process(draw);
    empty.Process(draw);
    draw.destination = destination;
}

// A page held by a proxy places its graphics once: the proxy's own placement is the page's,
// and the corners land where the world draw state puts the graphic.
TEST_F(GraphicTest, AffineInAPageHeldByAProxyCountsThePageOnce)
{
    CPanel screen;
    screen.SetX(100);
    screen.SetY(200);
    auto* proxy = new CPanelProxy();
    screen.AddChild(proxy, "PAGE");
    auto* page = new CPanel();
    page->SetX(20);
    page->SetY(30);
    auto* g = new CAffineGraphic();
    page->AddChild(g, "g");
    g->SetSprite(Sprite(&source, {0, 0, 10, 20}, {2, 3}));
    g->SetX(5);
    g->SetY(6);
    proxy->Hold(page);
    CDrawState world;
    g->GetDrawState(world, true);
    const BlitCall& c = DrawOne(*g);
    ASSERT_EQ(c.quad.size(), 4u);
    EXPECT_EQ(c.quad[0], (Point{world.x - 2, world.y - 3}));
    EXPECT_EQ(c.quad[0], (Point{123, 233}));
}

// Real planes: one pixel per kind on a display of XRGB8888.
class WidgetPixels : public ::testing::Test {
protected:
    WidgetPixels()
    {
        platform::SetFontRasterizer(fonts);
        dest.CreateSurface(100, 100, false);
        dest.SetFillColor(0x000000);
        dest.Clear(nullptr);
        red.CreateSurface(8, 8, false);
        red.SetFillColor(0xFF0000);
        red.Clear(nullptr);
        red.SetColorKey(0x00FF00);
        t.ctx.destination = &dest;
    }
    ~WidgetPixels() override { platform::SetFontRasterizer(nullptr); }
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t c = 0;
        dest.GetSurfaceInfo()->GetPixel(x, y, &c);
        return c & 0xFFFFFF;
    }
    // A plane patterned in every pixel, so that any pixel a draw touches or leaves shows.
    void PaintPatternedBack()
    {
        CSurfaceInfo* back = dest.GetSurfaceInfo();
        ASSERT_EQ(back->Lock(), 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const std::uint32_t v = static_cast<std::uint32_t>((x * 5) % 256) << 16 | static_cast<std::uint32_t>((y * 7) % 256) << 8 | 0x20u;
                std::memcpy(back->CellAt(x, y), &v, 4);
            }
        back->Unlock();
    }
    // Every pixel of the plane, row by row.
    std::vector<std::uint32_t> Picture()
    {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                px.push_back(Pixel(x, y));
        return px;
    }

    testfixture::ScopedDisplay display{XRGB8888};
    std::shared_ptr<platform::FakeFontRasterizer> fonts = std::make_shared<platform::FakeFontRasterizer>();
    TestContext t;
    CFastPlane dest;
    CFastPlane red;
};

TEST_F(WidgetPixels, EachKindPaints)
{
    struct Row {
        int kind;
        int alpha, width;
        Point probe;
        std::uint32_t colour;
    } rows[] = {
        {kGraphicNormal, 255, 256, {10, 10}, 0xFF0000},
        {kGraphicSize, 255, 512, {24, 10}, 0xFF0000},
        {kGraphicRotate, 255, 256, {13, 13}, 0xFF0000},
        {kGraphicRotate2, 255, 256, {13, 13}, 0xFF0000},
        {kGraphicMorph, 128, 256, {13, 13}, 0x800000},
        {kGraphicAffine, 255, 256, {13, 13}, 0xFF0000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        dest.Clear(nullptr);
        std::unique_ptr<CGraphicObject> g(CreateGraphic(r.kind));
        g->SetSprite(Sprite(&red, {0, 0, 8, 8}, {0, 0}));
        g->SetX(10);
        g->SetY(10);
        g->SetAlpha(r.alpha);
        g->SetWidth(r.width);
        g->Process(t.Draw());
        std::uint32_t c = Pixel(r.probe.x, r.probe.y);
        EXPECT_NEAR(static_cast<int>(c >> 16), static_cast<int>(r.colour >> 16), 2);
        EXPECT_EQ(c & 0xFFFF, 0u);
        EXPECT_EQ(Pixel(40, 40), 0u);
    }
}

// A rotation that turns and scales nothing draws the picture the plain draw gives, pixel for
// pixel: a sprite of graded alpha (clear, partial and opaque cells) over a patterned plane, at
// angle 0 and at whole turns.
TEST_F(WidgetPixels, UnturnedRotateDrawsThePlainPicture)
{
    CFastPlane sprite;
    ASSERT_EQ(sprite.CreateSurfaceOfType(24, 20, ARGB8888), 0);
    CSurfaceInfo* cells = sprite.GetSurfaceInfo();
    ASSERT_EQ(cells->Lock(), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const std::uint32_t a = x < 3 ? 0u : x > 20 ? 255u : static_cast<std::uint32_t>((x * 37 + y * 11) % 256);
            const std::uint32_t v = a << 24 | static_cast<std::uint32_t>(x * 10) << 16 |
                                    static_cast<std::uint32_t>(y * 12) << 8 | 0x5Au;
            std::memcpy(cells->CellAt(x, y), &v, 4);
        }
    cells->Unlock();
    CGraphicObject plain;
    plain.SetSprite(Sprite(&sprite, {2, 1, 24, 19}, {11, 9}));
    plain.SetX(40);
    plain.SetY(30);
    PaintPatternedBack();
    plain.Process(t.Draw());
    const std::vector<std::uint32_t> want = Picture();
    for (int angle : {0, 512, -512, 1024}) {
        SCOPED_TRACE(angle);
        CRotateGraphic rotate;
        rotate.SetSprite(Sprite(&sprite, {2, 1, 24, 19}, {11, 9}));
        rotate.SetX(40);
        rotate.SetY(30);
        rotate.SetAngle(angle);
        rotate.SetAlpha(100);  // not applied by a rotation
        PaintPatternedBack();
        rotate.Process(t.Draw());
        const std::vector<std::uint32_t> got = Picture();
        int differ = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            differ += got[i] != want[i];
        EXPECT_EQ(differ, 0) << "pixels that differ from the plain draw";
    }
}

// A quarter turn without scale draws the picture turned pixel for pixel: the same as the plain
// draw of a copy turned by hand, placed where the turn about the pivot puts it. ROTATE turns about
// the rectangle's centre, halves dropped (x + (w >> 1), y + (h >> 1)); ROTATE2 about its anchor.
// A positive angle turns clockwise on the screen. Even and odd sizes (odd ones put the ROTATE
// pivot off the true middle).
TEST_F(WidgetPixels, QuarterTurnsDrawThePictureTurnedPixelForPixel)
{
    // A w x h picture of graded alpha, each pixel distinct; cell (i, j) of the picture.
    const auto cell = [](int i, int j) {
        const std::uint32_t a = i == 0 ? 0u : static_cast<std::uint32_t>((i * 37 + j * 11) % 256);
        return a << 24 | static_cast<std::uint32_t>(i * 10) << 16 | static_cast<std::uint32_t>(j * 12) << 8 | 0x5Au;
    };
    struct Row {
        int kind;
        int w, h;
        int angle;
        // Where the turned picture's top-left lands, worked out from the pivot: the plain draw
        // at (40, 30) with anchor (11, 9) puts the unturned top-left at (29, 21).
        int left, top;
    } rows[] = {
        // ROTATE, 22 x 18: pivot (29 + 11, 21 + 9) = (40, 30).
        {kGraphicRotate, 22, 18, 128, 31, 19},   // x: 40 + 30 - 21 - 18; y: 30 - 40 + 29
        {kGraphicRotate, 22, 18, 256, 29, 21},   // about the true middle: in place
        {kGraphicRotate, 22, 18, 384, 31, 19},   // x: 40 - 30 + 21; y: 30 + 40 - 29 - 22
        {kGraphicRotate, 22, 18, -128, 31, 19},  // -128 is 384
        {kGraphicRotate, 22, 18, 640, 31, 19},   // 640 is 128
        // ROTATE, 21 x 17: pivot (29 + 10, 21 + 8) = (39, 29).
        {kGraphicRotate, 21, 17, 128, 30, 19},   // x: 39 + 29 - 21 - 17; y: 29 - 39 + 29
        {kGraphicRotate, 21, 17, 256, 28, 20},   // x: 78 - 29 - 21; y: 58 - 21 - 17
        {kGraphicRotate, 21, 17, 384, 31, 18},   // x: 39 - 29 + 21; y: 29 + 39 - 29 - 21
        // ROTATE2, 21 x 17: pivot at the anchor (40, 30).
        {kGraphicRotate2, 21, 17, 0, 29, 21},
        {kGraphicRotate2, 21, 17, 128, 32, 19},  // x: 40 + 30 - 21 - 17; y: 30 - 40 + 29
        {kGraphicRotate2, 21, 17, 256, 30, 22},  // x: 80 - 29 - 21; y: 60 - 21 - 17
        {kGraphicRotate2, 21, 17, 384, 31, 20},  // x: 40 - 30 + 21; y: 30 + 40 - 29 - 21
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << ", " << r.w << " x " << r.h << ", angle " << r.angle);
        // The picture in the plane's cells (1, 2) onward; the turned copy made by hand.
        const int turn = (r.angle & 511) >> 7;
        const int tw = turn % 2 ? r.h : r.w, th = turn % 2 ? r.w : r.h;
        CFastPlane sprite, turned;
        ASSERT_EQ(sprite.CreateSurfaceOfType(r.w + 3, r.h + 4, ARGB8888), 0);
        ASSERT_EQ(turned.CreateSurfaceOfType(tw, th, ARGB8888), 0);
        CSurfaceInfo* cells = sprite.GetSurfaceInfo();
        CSurfaceInfo* turnedCells = turned.GetSurfaceInfo();
        ASSERT_EQ(cells->Lock(), 0);
        ASSERT_EQ(turnedCells->Lock(), 0);
        for (int j = 0; j < r.h; ++j)
            for (int i = 0; i < r.w; ++i) {
                const std::uint32_t v = cell(i, j);
                std::memcpy(cells->CellAt(1 + i, 2 + j), &v, 4);
            }
        for (int v = 0; v < th; ++v)
            for (int u = 0; u < tw; ++u) {
                // Clockwise: a quarter turn takes column i to row i and row j to column h-1-j.
                const std::uint32_t c = turn == 0   ? cell(u, v)
                                        : turn == 1 ? cell(v, r.h - 1 - u)
                                        : turn == 2 ? cell(r.w - 1 - u, r.h - 1 - v)
                                                    : cell(r.w - 1 - v, u);
                std::memcpy(turnedCells->CellAt(u, v), &c, 4);
            }
        turnedCells->Unlock();
        cells->Unlock();
        CGraphicObject plain;
        plain.SetSprite(Sprite(&turned, {0, 0, tw, th}, {0, 0}));
        plain.SetX(r.left);
        plain.SetY(r.top);
        PaintPatternedBack();
        plain.Process(t.Draw());
        const std::vector<std::uint32_t> want = Picture();
        std::unique_ptr<CGraphicObject> g(CreateGraphic(r.kind));
        g->SetSprite(Sprite(&sprite, {1, 2, 1 + r.w, 2 + r.h}, {11, 9}));
        g->SetX(40);
        g->SetY(30);
        g->SetAngle(r.angle);
        PaintPatternedBack();
        g->Process(t.Draw());
        const std::vector<std::uint32_t> got = Picture();
        int differ = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            differ += got[i] != want[i];
        EXPECT_EQ(differ, 0) << "pixels that differ from the turned picture";
    }
}

TEST_F(WidgetPixels, TextsAnchorAndPaint)
{
    CTextObject text;
    text.Renderer().SetSize(38);
    text.Renderer().SetTextColor(0x00FF00);
    text.SetLabelText("abc");
    int w = 0, h = 0;
    text.GetTextSize(w, h);
    ASSERT_EQ(w, 57);
    text.SetX(300);
    struct Row {
        int side, x;
    } rows[] = {{kAnchorRight, 243}, {kAnchorCenter, 272}, {kAnchorLeft, 300}};
    for (const Row& r : rows) {
        text.SetAnchorSide(r.side);
        text.RenderAntialias2x();
        t.destination.calls.clear();
        t.ctx.destination = &t.destination;
        text.Process(t.Draw());
        ASSERT_EQ(t.destination.calls.size(), 1u);
        EXPECT_EQ(t.destination.calls[0].at.x, r.x);
        EXPECT_EQ(t.destination.calls[0].kind, BlitAlpha);
    }
    // Painted for real: inside the first glyph's box.
    text.SetAnchorSide(kAnchorLeft);
    text.RenderOpaque();
    text.SetX(10);
    text.SetY(10);
    t.ctx.destination = &dest;
    text.Process(t.Draw());
    EXPECT_EQ(Pixel(15, 20), 0x00FF00u);
}

// An enlarged text can step further than f times its plain measure (the fake font's 15-pixel
// cell steps 7 pixels a byte, its 60-pixel one 30): the antialiased picture is then wider than
// the measure, and the anchor, the hover area and the stretched size follow the picture.
TEST_F(WidgetPixels, AntialiasedTextsPlaceByTheirPicture)
{
    CTextObject text;
    text.Renderer().SetSize(15);
    text.SetLabelText("abcd");
    int w = 0, h = 0;
    text.GetTextSize(w, h);
    ASSERT_EQ(w, 28);
    text.SetX(300);
    struct Row {
        int side, x;
    } rows[] = {{kAnchorRight, 270}, {kAnchorCenter, 285}, {kAnchorLeft, 300}};
    for (const Row& r : rows) {
        text.SetAnchorSide(r.side);
        text.RenderAntialias4x();
        ASSERT_EQ(text.Plane().GetSize(&w, &h), 0);
        EXPECT_EQ(w, 30);
        EXPECT_EQ(text.GetAnchorOffset(), 300 - r.x);
    }

    CHoverText hover;
    hover.Renderer().SetSize(15);
    hover.SetLabelText("abcd");
    hover.SetAnchorSide(kAnchorRight);
    hover.RenderAntialias4x();
    EXPECT_EQ(hover.Area().GetHitRect().left, -30);
    EXPECT_EQ(hover.Area().GetHitRect().right, 0);

    CSizedText sized;
    sized.Renderer().SetSize(15);
    sized.SetLabelText("abcd");
    sized.RenderAntialias4x();
    t.ctx.destination = &t.destination;
    sized.Process(t.Draw());
    ASSERT_EQ(t.destination.calls.size(), 1u);
    EXPECT_EQ(t.destination.calls[0].size->width, 30);
    // Half transparent, it blends at its own alpha.
    sized.SetAlpha(128);
    t.destination.calls.clear();
    sized.Process(t.Draw());
    ASSERT_EQ(t.destination.calls.size(), 1u);
    EXPECT_EQ(t.destination.calls[0].kind, orvascoEngine::BlitBlend);
    EXPECT_EQ(t.destination.calls[0].level, 128);
}

// A sized text is placed by its anchor scaled as its picture is: at width 512 the 57-pixel "abc"
// is stretched to 114 and its right end stays on x; at width 128 to 29 (28.5 rounded away from 0),
// a centred one moving back by 14 (half of 57 is 28, scaled).
TEST_F(WidgetPixels, SizedTextsAnchorByTheirScaledWidth)
{
    CSizedText sized;
    sized.Renderer().SetSize(38);
    sized.SetLabelText("abc");
    sized.SetX(300);
    struct Row {
        int side, width, x, drawnWidth;
    } rows[] = {
        {kAnchorRight, 512, 186, 114}, {kAnchorCenter, 512, 244, 114}, {kAnchorLeft, 512, 300, 114},
        {kAnchorRight, 128, 271, 29},  {kAnchorCenter, 128, 286, 29},  {kAnchorRight, 256, 243, 57},
    };
    t.ctx.destination = &t.destination;
    for (const Row& r : rows) {
        SCOPED_TRACE("side " + std::to_string(r.side) + ", width " + std::to_string(r.width));
        sized.SetAnchorSide(r.side);
        sized.RenderOpaque();
        sized.SetWidth(r.width);
        t.destination.calls.clear();
        sized.Process(t.Draw());
        ASSERT_EQ(t.destination.calls.size(), 1u);
        EXPECT_EQ(t.destination.calls[0].at.x, r.x);
        EXPECT_EQ(t.destination.calls[0].at.y, 0);
        ASSERT_TRUE(t.destination.calls[0].size);
        EXPECT_EQ(t.destination.calls[0].size->width, r.drawnWidth);
    }
}

TEST_F(WidgetPixels, FontsAndHoverText)
{
    CTextObject text;
    struct Row {
        int face, weight;
    } rows[] = {{0, 300}, {1, 300}, {2, 700}, {3, 700}, {7, 300}};
    for (const Row& r : rows) {
        text.SetFont(r.face);
        EXPECT_EQ(text.Renderer().GetWeight(), r.weight) << r.face;
    }
    EXPECT_EQ(text.Renderer().GetFaceName(), "");

    CHoverText hover;
    hover.Renderer().SetSize(20);
    hover.SetLabelText("ab");
    hover.RenderOpaque();
    EXPECT_EQ(hover.Area().GetHitRect().right, 20);
    hover.SetLabelText("abcd");
    hover.RenderOpaque();
    EXPECT_EQ(hover.Area().GetHitRect().right, 40);
    hover.SetAnchorSide(kAnchorRight);
    hover.RenderOpaque();
    EXPECT_EQ(hover.Area().GetHitRect().left, -40);
    EXPECT_EQ(hover.Area().GetHitRect().right, 0);

    CSizedText sized;
    sized.Renderer().SetSize(20);
    sized.SetLabelText("ab");
    sized.RenderOpaque();
    sized.SetWidth(512);
    t.ctx.destination = &t.destination;
    sized.Process(t.Draw());
    ASSERT_EQ(t.destination.calls.size(), 1u);
    EXPECT_EQ(t.destination.calls[0].size->width, 40);
    sized.SetHeight(0);
    sized.Process(t.Draw());
    EXPECT_EQ(t.destination.calls.size(), 1u);
}

} // namespace
} // namespace VDR
