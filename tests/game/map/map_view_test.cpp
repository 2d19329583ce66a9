// The map view and its cells as objects of the tree: what they paint, in which order, and
// how the pointer drives them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/draw/planes/fast_plane.h"
#include "game/gui/graphic_object.h"
#include "game/map/view/map_view.h"
#include "game/map/world/world.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using namespace orvascoEngine;

CGraphicObject* Square(CFastPlane* plane, int x, int y)
{
    auto* g = new CGraphicObject();
    CSpriteValue s;
    s.plane = CPlane(ref_ptr<IPlaneSurface>(plane, false));
    s.rect = {0, 0, 4, 4};
    g->SetSprite(s);
    g->SetX(x);
    g->SetY(y);
    return g;
}

class MapPixels : public ::testing::Test {
protected:
    MapPixels()
    {
        dest.CreateSurface(64, 32, false);
        Fill(&red, 0xFF0000);
        Fill(&green, 0x00FF00);
        Fill(&blue, 0x0000FF);
        t.ctx.destination = &dest;
        // Two cells at (10, 0) and (30, 0) of a view placed at (2, 3).
        map.cells.resize(2);
        for (int i = 0; i < 2; ++i) {
            auto cell = std::make_unique<CMapCell>();
            cell->SetX(10 + 20 * i);
            cell->CreateOverlay();
            map.SetCell(std::move(cell), i);
        }
        map.SetX(2);
        map.SetY(3);
    }
    void Fill(CFastPlane* p, std::uint32_t c)
    {
        p->CreateSurface(4, 4, false);
        p->SetFillColor(c);
        p->Clear(nullptr);
    }
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t c = 0;
        dest.GetSurfaceInfo()->GetPixel(x, y, &c);
        return c & 0xFFFFFF;
    }
    void Draw()
    {
        dest.SetFillColor(0);
        dest.Clear(nullptr);
        map.Process(t.Draw());
    }

    testfixture::ScopedDisplay display{XRGB8888};
    test::TestContext t;
    CFastPlane dest, red, green, blue;
    CSlgMap map;
};

TEST_F(MapPixels, LayersPaintAtTheirPlacesInOrder)
{
    // The background lies under cell 0's object layer; on cell 1 the unit lies over it.
    map.background.AddChild(Square(&green, 10, 0), 0);
    map.background.AddChild(Square(&green, 40, 20), 1);
    map.GetCell(0)->ObjectLayer()->AddChild(Square(&red, 0, 0), 0);
    map.GetCell(1)->ObjectLayer()->AddChild(Square(&red, 2, 2), 0);
    map.GetCell(1)->SetUnit(7, Square(&blue, 2, 2));
    Draw();
    EXPECT_EQ(Pixel(13, 4), 0xFF0000u);  // view (2, 3) + cell (10, 0)
    EXPECT_EQ(Pixel(34, 5), 0x0000FFu);  // view + cell (30, 0) + (2, 2): the unit on top
    EXPECT_EQ(Pixel(43, 24), 0x00FF00u); // the background alone
    EXPECT_EQ(Pixel(11, 4), 0u);         // left of everything
    EXPECT_EQ(map.GetCell(1)->Model().unitId, 7);

    // The view moves everything with it; a hidden cell paints nothing.
    map.SetX(0);
    map.GetCell(1)->SetVisible(false);
    Draw();
    EXPECT_EQ(Pixel(11, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(33, 5), 0u);
    EXPECT_EQ(Pixel(41, 24), 0x00FF00u);

    // The unit leaves: its graphic goes with it.
    map.GetCell(1)->SetVisible(true);
    map.GetCell(1)->ClearUnit();
    Draw();
    EXPECT_EQ(Pixel(33, 5), 0xFF0000u);
    EXPECT_EQ(map.GetCell(1)->Model().unitId, -1);
    EXPECT_EQ(map.GetCell(1)->FindChild(CMapCell::kUnitLayer), nullptr);

    map.SetVisible(false);
    Draw();
    EXPECT_EQ(Pixel(11, 4), 0u);
    EXPECT_EQ(Pixel(41, 24), 0u);
}

TEST_F(MapPixels, LoadedFileBuildsTheLayersItDescribes)
{
    // Sprites named by the file come from the view's sprite table; "NONE" is not in it.
    CSlgMap loaded;
    const std::string text =
        "<map size=\"1\"><spritedef src=\"none.def\"/><back><demo src=\"d\"/>"
        "<graphic><sprite name=\"NONE\"/><pos x=\"5\" y=\"6\"/></graphic></back>"
        "<rect left=\"0\" top=\"0\" bottom=\"480\" right=\"640\"/>"
        "<chip index=\"0\"><info></info><pos x=\"100\" y=\"40\"/><obj>"
        "<graphic><sprite name=\"NONE\"/><pos x=\"1\" y=\"2\"/></graphic>"
        "<graphic><sprite name=\"NONE\"/><pos x=\"3\" y=\"4\"/></graphic></obj></chip></map>";
    ASSERT_TRUE(loaded.LoadText(text, "layers"));
    CMapCell* cell = loaded.GetCell(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetParent().get(), &loaded);
    EXPECT_EQ(cell->FindChild(CMapCell::kOverlayLayer), cell->overlay);
    auto* layer = dynamic_cast<CGuiContainer*>(cell->FindChild(CMapCell::kObjectLayer));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->ChildCount(), 2);
    CDrawState s;
    layer->FindChild(1)->GetDrawState(s, true);
    // Screen terms: view (288 - 100, 224 - 40) + cell (100, 40) + (3, 4).
    EXPECT_EQ(s.x, 288 + 3);
    EXPECT_EQ(s.y, 224 + 4);
    int x = 0, y = 0;
    ASSERT_TRUE(loaded.GetCellPos(0, &x, &y, true));
    EXPECT_EQ(x, 288);
    ASSERT_TRUE(loaded.GetCellPos(0, &x, &y, false));
    EXPECT_EQ(x, 100);
}

// The pointer entering a cell's overlay sets the cell's state 1; the cell's update (after its
// children) turns it into the world's cursor cell and target unit.
TEST_F(MapPixels, EnteredCellBecomesTheCursorCell)
{
    test::CSceneWorld world;
    world.ctx.input = &t.input;
    world.ctx.isUpdatePass = true;
    map.GetCell(1)->SetUnit(5, nullptr);
    map.GetCell(1)->SetState(1);
    t.input.dragSuspended = true;
    map.Process(world);
    EXPECT_EQ(world.CursorCell(), 1);
    EXPECT_EQ(world.TargetUnitId(), 5);
    EXPECT_FALSE(t.input.dragSuspended);
    EXPECT_EQ(map.GetCell(1)->GetState(), 0);

    map.GetCell(0)->SetState(1);
    map.Process(world);
    EXPECT_EQ(world.CursorCell(), 0);
    EXPECT_EQ(world.TargetUnitId(), -1);
    EXPECT_TRUE(t.input.dragSuspended);

    // An inactive view runs no cell.
    map.GetCell(1)->SetState(1);
    map.SetActive(false);
    map.Process(world);
    EXPECT_EQ(map.GetCell(1)->GetState(), 1);
}

// Dragging with button 0 scrolls the view and keeps the scene's panels (child 2) hidden while
// it lasts.
TEST_F(MapPixels, DragHidesTheScenePanelsWhileItLasts)
{
    CGuiContainer scene;
    auto* panels = new CGuiObject();
    scene.AddChild(panels, 2);
    t.ctx.ownScene = ref_ptr<IGuiContainer>(&scene, false);
    map.scrollLeft = -1000;
    map.scrollTop = -1000;
    map.scrollRight = 1000;
    map.scrollBottom = 1000;
    mapCursorEnabled = 1;

    t.input.Frame(100, 100, kButtonDragging);
    map.Process(t.Update());
    EXPECT_FALSE(panels->IsVisible());
    EXPECT_EQ(mapCursorEnabled, 0);
    t.input.Frame(110, 95, kButtonDragging);
    map.Process(t.Update());
    EXPECT_EQ(map.X(), 12);
    EXPECT_EQ(map.Y(), -2);
    t.input.Frame(110, 95, kButtonUp);
    map.Process(t.Update());
    EXPECT_TRUE(panels->IsVisible());
    EXPECT_EQ(mapCursorEnabled, 1);

    // Without the permission a held button does not start a drag.
    mapCursorEnabled = 0;
    t.input.Frame(0, 0, kButtonDragging);
    map.Process(t.Update());
    EXPECT_TRUE(panels->IsVisible());
    EXPECT_EQ(map.X(), 12);
    mapCursorEnabled = 1;
}

} // namespace
} // namespace VDR
