// The range overlay's drawing and cell selection, and the unit sprites' choice of animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/planes/fast_plane.h"
#include "game/data/weapon.h"
#include "game/gui/graphic_object.h"
#include "game/map/view/map_view.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

struct Drawn {
    int graphic;
    int alpha;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) { return os << "{" << d.graphic << "," << d.alpha << "}"; }

class RecordingGraphic : public CGraphicObject {
public:
    RecordingGraphic(int index, std::vector<Drawn>* log) : m_index(index), m_log(log) {}
    void Draw(CSceneContext&) override
    {
        CDrawState s;
        GetDrawState(s, true);
        m_log->push_back({m_index, s.alpha});
    }

private:
    int m_index;
    std::vector<Drawn>* m_log;
};

class OverlayDrawTest : public ::testing::Test {
protected:
    OverlayDrawTest()
    {
        for (int i = 0; i < kGridGraphicCount; ++i) {
            graphics[i] = std::make_unique<RecordingGraphic>(i, &log);
            settings.graphics[i] = graphics[i].get();
        }
        cell.settings = &settings;
        settings.weaponRange = true;
        settings.wholeMin = 2;
        settings.wholeMax = 3;
        settings.coreMin = 2;
        settings.coreMax = 2;
        settings.heightReach = 1;
    }
    std::vector<Drawn> DrawCell()
    {
        log.clear();
        cell.Process(t.Draw());
        return log;
    }
    // An ordinary weapon's marks on the cell.
    void Reach(int distance, int steps, int height)
    {
        marks.ResetRange();
        marks.cost = distance;
        marks.steps = steps;
        marks.heightDiff = height;
    }
    void Shape(int distance, int dirA, int dirB)
    {
        marks.ResetRange();
        marks.shapeDistance = distance;
        marks.shapeDirA = dirA;
        marks.shapeDirB = dirB;
    }

    test::TestContext t;
    std::vector<Drawn> log;
    std::unique_ptr<RecordingGraphic> graphics[kGridGraphicCount];
    COverlaySettings settings;
    // The overlay draws the marks of the cell it stands in.
    CMapCell host;
    CRangeOverlayCell& cell = *host.CreateOverlay();
    CCellMarks& marks = host.Model().marks;
};

TEST_F(OverlayDrawTest, AnOrdinaryWeaponMarksItsRangeCoreRedRestYellow)
{
    struct Case {
        int distance, steps, height;
        std::vector<Drawn> drawn;
    } cases[] = {
        {1, 1, 0, {}},
        {2, 2, 0, {{kGridRed, 127}}},
        {3, 3, 0, {{kGridYellow, 127}}},
        {4, 4, 0, {}},
        {3, 1, 0, {{kGridYellow, 127}}}, // a shorter second count holds
        {2, 3, 0, {}},                   // a second count above the distance does not
        {2, 2, 1, {{kGridRed, 127}}},
        {2, 2, 2, {}}, // beyond the height reach
        {-1, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.steps << " " << c.height);
        Reach(c.distance, c.steps, c.height);
        EXPECT_EQ(DrawCell(), c.drawn);
    }
    Reach(2, 2, 0);
    settings.bright = true;
    EXPECT_EQ(DrawCell(), (std::vector<Drawn>{{kGridRed, 255}}));
    settings.weaponRange = false;
    EXPECT_TRUE(DrawCell().empty());
}

TEST_F(OverlayDrawTest, MapWeaponsMarkByDirectionAndMapWeaponDistance)
{
    struct Case {
        int kind, distance, dirA, dirB;
        std::vector<Drawn> drawn;
    } cases[] = {
        {1, 2, 1, -2, {{kGridRed, 127}}},
        {1, 3, 0, 1, {{kGridYellow, 127}}},
        {1, 2, 0, 3, {}},
        {1, 4, 1, -2, {}},
        {4, 3, -2, -2, {{kGridYellow, 127}}}, // every direction
        {4, 1, 4, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.distance << " " << c.dirA << " " << c.dirB);
        settings.filterKind = c.kind;
        Shape(c.distance, c.dirA, c.dirB);
        marks.cost = 2; // an ordinary weapon's mark does not count for a map weapon
        marks.steps = 2;
        marks.heightDiff = 0;
        EXPECT_EQ(DrawCell(), c.drawn);
    }
}

TEST_F(OverlayDrawTest, EachLayerDrawsOverTheOneBefore)
{
    Reach(2, 2, 0);
    marks.routeCost = 0;
    settings.moveRange = true;
    settings.highlight = true;
    MapGridFlag = 1;
    cell.SetState(kButtonOver);
    EXPECT_EQ(DrawCell(), (std::vector<Drawn>{{kGridRed, 127}, {kGridBlue, 255}, {kGridActive, 255}, {kGridLines, 255}}));
    settings.highlight = false;
    marks.routeCost = -1;
    EXPECT_EQ(DrawCell(), (std::vector<Drawn>{{kGridRed, 127}, {kGridLines, 255}}));
    MapGridFlag = 0;
    EXPECT_EQ(DrawCell(), (std::vector<Drawn>{{kGridRed, 127}}));
    cell.settings = nullptr;
    EXPECT_TRUE(DrawCell().empty());
}

TEST(RangeFilter, TheWeaponFillsTheRangesAndTheKind)
{
    CWeapon weapon;
    weapon.definition.allRangeMin = 2;
    weapon.definition.allRangeMax = 5;
    weapon.definition.coreRangeMin = 3;
    weapon.definition.coreRangeMax = 4;
    weapon.definition.height = 2;
    weapon.rangeBonus.range = 1;
    COverlaySettings s;
    s.filterKind = 3;
    SetWeaponRangeFilter(s, weapon, 2);
    EXPECT_EQ(std::vector<int>({s.wholeMin, s.wholeMax, s.coreMin, s.coreMax, s.filterKind}),
              std::vector<int>({2, 6, 3, 5, kFilterOrdinary}));
    EXPECT_EQ(s.heightReach, weapon.GetHeightReach(true));

    weapon.definition.f = true;
    weapon.definition.fieldShape = map_weapon_shape::LINE;
    SetWeaponRangeFilter(s, weapon, 1);
    EXPECT_EQ(std::vector<int>({s.wholeMin, s.coreMin, s.filterKind}), std::vector<int>({1, 1, 1}));
    SetWeaponRangeFilter(s, weapon, -2);
    EXPECT_EQ(s.filterKind, 1) << "-2 keeps the direction";
    SetWeaponRangeFilter(s, weapon, -1);
    EXPECT_EQ(s.filterKind, -1);

    weapon.definition.fieldShape = map_weapon_shape::LINE + 1;
    SetWeaponRangeFilter(s, weapon, 2);
    EXPECT_EQ(s.filterKind, kFilterEveryDirection);
    EXPECT_EQ(s.wholeMin, 2);
}

TEST(RangeFilter, TargetTestsReadTheSameMarks)
{
    COverlaySettings s;
    s.wholeMin = 1;
    s.wholeMax = 3;
    s.heightReach = 1;
    CCellMarks c;
    c.cost = 3;
    c.steps = 2;
    c.heightDiff = 1;
    EXPECT_TRUE(IsInWeaponRange(s, c));
    EXPECT_TRUE(IsInHeightReach(s, c));
    c.heightDiff = 2;
    EXPECT_FALSE(IsInHeightReach(s, c));
    c.steps = 4;
    EXPECT_FALSE(IsInWeaponRange(s, c));
    s.filterKind = 2;
    c.shapeDistance = 3;
    c.shapeDirB = 2;
    EXPECT_TRUE(IsInWeaponRangeFilter(s, c));
    c.shapeDistance = 0;
    EXPECT_FALSE(IsInWeaponRangeFilter(s, c));
}

// Selection through the pointer on a small map.
class CellSelectionTest : public ::testing::Test {
protected:
    CellSelectionTest()
    {
        test::BuildMap(&world, test::Line(2));
        world.ctx.input = &input;
        input.dragSuspended = false;
        for (int i = 0; i < 2; ++i) {
            DrawnCell(world, i)->SetX(100 * i);
            DrawnCell(world, i)->SetY(40);
        }
        test::PlaceUnit(&world, 7, 0, 1);
        world.map->overlaySettings.highlight = true;
        world.SetVariable(-10, 99);
        world.SetVariable(-7, 99);
    }
    void PointAt(int x, int y)
    {
        input.Frame(x, y, 0);
        world.ctx.isUpdatePass = true;
        world.map->Process(world);
    }

    test::CSceneWorld world;
    test::ScriptedInput input;
};

TEST_F(CellSelectionTest, ThePointersCellBecomesTheCursorCell)
{
    PointAt(32, 50);
    EXPECT_EQ(world.GetVariable(-10), 0);
    EXPECT_EQ(world.GetVariable(-7), -1);
    EXPECT_TRUE(input.dragSuspended) << "no drag over an empty cell";
    EXPECT_EQ(DrawnCell(world, 0)->overlay->GetState(), kButtonOver);

    PointAt(132, 50);
    EXPECT_EQ(world.GetVariable(-10), 1);
    EXPECT_EQ(world.GetVariable(-7), 7);
    EXPECT_FALSE(input.dragSuspended);
    EXPECT_EQ(DrawnCell(world, 0)->overlay->GetState(), kButtonNormal);
}

// Off every cell there is no cursor cell and no target unit: whatever showed the unit last
// pointed at lets go of it, and a click there picks nothing.
TEST_F(CellSelectionTest, LeavingTheCellsLeavesNoCursorCellAndNoTarget)
{
    PointAt(132, 50);
    ASSERT_EQ(world.GetVariable(-7), 7);
    PointAt(80, 10);
    EXPECT_EQ(world.GetVariable(-10), -1);
    EXPECT_EQ(world.GetVariable(-7), -1);
    EXPECT_EQ(DrawnCell(world, 1)->overlay->GetState(), kButtonNormal);

    // A state may set the variables for its own reasons while the pointer is off the cells; a
    // click there still picks nothing.
    world.SetVariable(-10, 1);
    world.SetVariable(-7, 7);
    PointAt(80, 10);
    EXPECT_EQ(world.GetVariable(-10), 1) << "without a click the variables stay as set";
    input.Frame(80, 10, kButtonReleased);
    world.map->Process(world);
    EXPECT_EQ(world.GetVariable(-10), -1);
    EXPECT_EQ(world.GetVariable(-7), -1);
}

// A click acts on the cell under the pointer at the click, also when the variables were changed
// while the pointer rested on one cell (its overlay still holds the pointer).
TEST_F(CellSelectionTest, AClickPicksTheCellUnderThePointerThen)
{
    PointAt(132, 50);
    world.SetVariable(-10, -1);
    world.SetVariable(-7, -1);
    PointAt(133, 50);
    EXPECT_EQ(world.GetVariable(-10), -1) << "moving within the cell changes nothing";
    for (int button : {kButtonPushed, kButtonReleased}) {
        world.SetVariable(-10, 0);
        world.SetVariable(-7, -1);
        input.Frame(133, 50, button);
        world.map->Process(world);
        EXPECT_EQ(world.GetVariable(-10), 1) << "button state " << button;
        EXPECT_EQ(world.GetVariable(-7), 7) << "button state " << button;
    }
    // The cancel button's click likewise.
    world.SetVariable(-10, 0);
    input.Frame(133, 50, 0);
    input.buttons[1] = kButtonReleased;
    world.map->Process(world);
    EXPECT_EQ(world.GetVariable(-10), 1);
}

TEST_F(CellSelectionTest, WithTheHighlightOffCellsIgnoreThePointer)
{
    world.map->overlaySettings.highlight = false;
    PointAt(110, 45);
    EXPECT_EQ(world.GetVariable(-10), 99);
    EXPECT_EQ(world.GetVariable(-7), 99);
    EXPECT_EQ(DrawnCell(world, 1)->overlay->GetState(), kButtonNormal);
}

// A 3 x 3 diamond map laid out as the sample maps are: 64 x 32 cells, each raised by 8 pixels a
// height step, with the file's pointer rectangle in the middle of the diamond. Heights by row:
//   0 1 0 / 0 0 2 / 2 4 0
// Cell 1 (height 1) sits half a step above cell 0, as a ford beside a stream; cell 7 (height 4)
// is drawn exactly over cell 3 and hides it.
class RaisedCellPickTest : public ::testing::Test {
protected:
    static constexpr int kHeights[9] = {0, 1, 0, 0, 0, 2, 2, 4, 0};

    RaisedCellPickTest()
    {
        Load(std::vector<int>(std::begin(kHeights), std::end(kHeights)));
        world.ctx.input = &input;
    }
    // Rows of three cells with these heights.
    void Load(const std::vector<int>& heights)
    {
        std::string chips;
        const int count = static_cast<int>(heights.size());
        for (int i = 0; i < count; ++i) {
            int x = i % 3, y = i / 3;
            chips += "<chip index=\"" + std::to_string(i) + "\"><info><need move=\"1\" height=\"" +
                     std::to_string(heights[static_cast<size_t>(i)]) +
                     "\"/><range left=\"16\" top=\"8\" bottom=\"24\" right=\"48\"/></info><pos x=\"" +
                     std::to_string(Left(x, y)) + "\" y=\"" +
                     std::to_string(Top(x, y, heights[static_cast<size_t>(i)])) +
                     "\"/><obj></obj></chip>";
        }
        world.SetMap(orvascoEngine::make_ref<CSlgMap>());
        EXPECT_TRUE(world.map->LoadText("<map size=\"" + std::to_string(count) + "\"><spritedef src=\"none.def\"/><back><demo src=\"none\"/>"
                                        "</back><rect left=\"0\" top=\"0\" bottom=\"400\" right=\"600\"/>" +
                                            chips + "</map>",
                                        "raised"));
        // The view stays where the test puts it, whatever the start cell centred.
        world.map->SetX(0);
        world.map->SetY(0);
        world.map->overlaySettings.highlight = true;
    }
    static int Left(int x, int y) { return 200 + 32 * (x - y); }
    static int Top(int x, int y, int height) { return 100 + 16 * (x + y) - 8 * height; }

    // The cursor cell after the pointer came to (x, y) from outside the map.
    int Pick(int x, int y)
    {
        world.SetVariable(-10, -99);
        MoveTo(0, 0);
        return MoveTo(x, y);
    }
    // The cursor cell after one frame with the pointer at (x, y).
    int MoveTo(int x, int y)
    {
        input.Frame(x, y, 0);
        world.ctx.isUpdatePass = true;
        world.map->Process(world);
        return world.GetVariable(-10);
    }

    test::CSceneWorld world;
    test::ScriptedInput input;
};

TEST_F(RaisedCellPickTest, TheDrawnMiddleOfEachCellPicksTheCellDrawnThere)
{
    for (int i = 0; i < 9; ++i) {
        int left = Left(i % 3, i / 3), top = Top(i % 3, i / 3, kHeights[i]);
        // Cell 3 lies wholly behind cell 7: its middle is cell 7's.
        int front = i == 3 ? 7 : i;
        // The diamond's middle, and the point the headless plays click (2 pixels above it).
        EXPECT_EQ(Pick(left + 32, top + 16), front) << "middle of cell " << i;
        EXPECT_EQ(Pick(left + 32, top + 14), front) << "click point of cell " << i;
    }
}

TEST_F(RaisedCellPickTest, AFordCellDoesNotTakeTheStreamCellsPointerBesideIt)
{
    // The pointer on cell 0 just left of and above cell 1's left corner: cell 1 is raised into
    // the rows of cell 0 but its diamond does not reach there.
    EXPECT_EQ(Pick(Left(0, 0) + 34, Top(0, 0, 0) + 12), 0);
    // On cell 1's own middle the raised cell is picked.
    EXPECT_EQ(Pick(Left(1, 0) + 32, Top(1, 0, 1) + 16), 1);
}

TEST_F(RaisedCellPickTest, WhereRectanglesOverlapTheCellDrawnInFrontKeepsThePointer)
{
    // Cell 4 (height 3) stands half a row above cell 0 (height 0): its rectangle covers the
    // lower part of cell 0's, and it is drawn over cell 0 there.
    Load({0, 0, 0, 0, 3, 0});
    // Left of the middle, where cell 4's diamond has not yet reached the back-only point.
    const int x = Left(0, 0) + 18;
    const int overlap = Top(0, 0, 0) + 20, frontOnly = Top(1, 1, 3) + 20, backOnly = Top(0, 0, 0) + 10;
    ASSERT_EQ(frontOnly, overlap + 8);
    EXPECT_EQ(Pick(x, overlap), 4) << "arriving in both at once";
    // Coming from the front cell's own part, and from the back cell's own part.
    EXPECT_EQ(Pick(x, frontOnly), 4);
    EXPECT_EQ(MoveTo(x, overlap), 4);
    EXPECT_EQ(Pick(x, backOnly), 0);
    EXPECT_EQ(MoveTo(x, overlap), 4);
    EXPECT_EQ(DrawnCell(world, 0)->overlay->GetState(), kButtonNormal) << "the hidden cell's overlay lets go";
    EXPECT_EQ(MoveTo(x, backOnly), 0);
}

// The cells of a small map drawn as the sample maps draw them: each cell shows a diamond chip of
// 64 x 32 in a colour of its own, raised cells higher. Every pixel the picture shows of a cell
// picks that cell, and a pixel no cell covers picks none.
class DrawnCellPickTest : public RaisedCellPickTest {
protected:
    // The colour that marks cell i in the picture (never the background's black).
    static std::uint32_t ColourOf(int i) { return 0x102030u + static_cast<std::uint32_t>(i) * 0x0B0905u; }

    // The cells' graphics point at the chip planes: they go first.
    ~DrawnCellPickTest() override { world.map->Clear(); }

    void DrawChips()
    {
        for (int i = 0; i < world.map->CellCount(); ++i) {
            auto* chip = new orvascoEngine::CFastPlane();
            ASSERT_EQ(chip->CreateSurface(64, 32, true), 0);
            orvascoEngine::CSurfaceInfo* info = chip->GetSurfaceInfo();
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 64; ++x) {
                    // The sample maps' chip: the diamond through the pixel middles.
                    bool inside = std::abs(x - 31.5) / 32.0 + std::abs(y - 15.5) / 16.0 <= 1.0;
                    std::uint32_t cell = inside ? (0xFF000000u | ColourOf(i)) : 0u;
                    std::memcpy(info->CellAt(x, y), &cell, 4);
                }
            }
            planes.emplace_back(chip);
            auto* graphic = new CGraphicObject();
            CSpriteValue sprite;
            sprite.plane = orvascoEngine::CPlane(orvascoEngine::ref_ptr<orvascoEngine::IPlaneSurface>(chip, false));
            sprite.rect = {0, 0, 64, 32};
            graphic->SetSprite(sprite);
            world.map->GetCell(i)->ObjectLayer()->AddChild(graphic, 0);
        }
        ASSERT_EQ(picture.CreateSurface(640, 480, false), 0);
        picture.SetFillColor(0);
        picture.Clear(nullptr);
        test::TestContext t;
        t.ctx.destination = &picture;
        world.map->Process(t.Draw());
    }
    // The cell the picture shows at (x, y); -1 for the background.
    int ShownAt(int x, int y)
    {
        std::uint32_t c = 0;
        picture.GetSurfaceInfo()->GetPixel(x, y, &c);
        c &= 0xFFFFFF;
        for (int i = 0; i < world.map->CellCount(); ++i)
            if (c == ColourOf(i))
                return i;
        EXPECT_EQ(c, 0u) << "at " << x << ", " << y;
        return -1;
    }
    // Sweeps every pixel of the map's area: the pointer moves along each row as a hand would,
    // and every pixel must pick what the picture shows there. Returns how many pixels showed
    // each cell.
    std::vector<int> SweepAndCount()
    {
        std::vector<int> shown(static_cast<size_t>(world.map->CellCount()), 0);
        int wrong = 0;
        for (int y = 40; y < 220 && wrong < 10; ++y) {
            for (int x = 100; x < 330 && wrong < 10; ++x) {
                const int expected = ShownAt(x, y);
                const int picked = MoveTo(x, y);
                if (expected >= 0)
                    ++shown[static_cast<size_t>(expected)];
                if (picked != expected) {
                    ++wrong;
                    ADD_FAILURE() << "at " << x << ", " << y << " the picture shows cell " << expected
                                  << " but the pointer picks " << picked;
                }
            }
        }
        return shown;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    std::vector<std::unique_ptr<orvascoEngine::CFastPlane>> planes;
    orvascoEngine::CFastPlane picture;
};

TEST_F(DrawnCellPickTest, EveryDrawnPixelOfAFlatMapPicksItsCell)
{
    Load(std::vector<int>(9, 0));
    DrawChips();
    std::vector<int> shown = SweepAndCount();
    // A flat map's diamonds tile without gaps or overlaps: every cell shows all its pixels.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(shown[static_cast<size_t>(i)], 32 * 32) << "cell " << i;
}

TEST_F(DrawnCellPickTest, EveryDrawnPixelOfARaisedMapPicksTheCellShownThere)
{
    DrawChips();
    std::vector<int> shown = SweepAndCount();
    EXPECT_EQ(shown[3], 0) << "cell 3 lies wholly behind cell 7";
    EXPECT_EQ(shown[7], 32 * 32);
}

// The corners of a raised cell, clicked with the pointer coming from elsewhere in the same
// frame: the click is the raised cell's.
TEST_F(DrawnCellPickTest, TheCornersOfARaisedCellClickThatCell)
{
    const int left = Left(2, 1), top = Top(2, 1, kHeights[5]);
    const int corners[][2] = {{1, 15}, {1, 16}, {62, 15}, {62, 16}, {31, 0}, {32, 0}, {31, 31}, {32, 31}};
    for (const auto& c : corners) {
        const int x = left + c[0], y = top + c[1];
        MoveTo(0, 0);
        world.SetVariable(-10, -99);
        input.Frame(x, y, kButtonPushed);
        world.map->Process(world);
        input.Frame(x, y, kButtonReleased);
        world.map->Process(world);
        EXPECT_EQ(world.GetVariable(-10), 5) << "corner " << c[0] << ", " << c[1];
    }
    // Just outside a corner the pointer is on the cell behind or on none.
    EXPECT_NE(Pick(left, top + 15), 5);
    EXPECT_NE(Pick(left + 31, top - 1), 5);
}

TEST(UnitSprites, TheSlotFollowsFacingStateAndPinch)
{
    struct Case {
        int facing, spriteState, actionState;
        bool pinch;
        const char* clip;
    } cases[] = {
        {0, 1, 0, true, "BEFORE_PINCH_TOP"},
        {3, 1, 4, true, "AFTER_PINCH_RIGHT"},
        {3, 1, 5, true, "AFTER_PINCH_RIGHT"},
        {0, 1, 3, false, "BEFORE_TOP"},
        {1, 1, 6, false, "BEFORE_LEFT"},
        {2, 1, 7, false, "BEFORE_BOTTOM"},
        {2, 1, 2, false, "BEFORE_BOTTOM"},
        {1, 0, 4, true, "WALK_LEFT"},
        {2, 4, 0, false, "JUMP_BOTTOM1"},
        {3, 8, 0, false, "JUMP_RIGHT2"},
        {0, 12, 0, false, "JUMP_TOP3"},
        {5, 1, 0, false, "BEFORE_LEFT"}, // facing is read as its two low bits
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CUnitSpriteAnimations::SlotClipName(UnitSpriteSlot(c.facing, c.spriteState, c.actionState, c.pinch)),
                     c.clip)
            << c.facing << " " << c.spriteState << " " << c.actionState << " " << c.pinch;
}

TEST(UnitSprites, TheSpriteReadsItsUnitByIdAndOutlivesItSafely)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(2));
    CMapUnit* unit = test::PlaceUnit(&world, 4, 0, 0);
    unit->placement.facing = 3;
    unit->placement.actionState = 3;
    std::unique_ptr<CUnitSprite> sprite = BuildUnitSprite(*unit, nullptr);
    CGuiObject* set = sprite->FindChild(0);
    world.ctx.isUpdatePass = true;
    sprite->Process(world);
    EXPECT_STREQ(CUnitSpriteAnimations::SlotClipName(set->GetState()), "BEFORE_RIGHT");

    CUnitStandSprite stand;
    stand.placement = &unit->placement;
    EXPECT_STREQ(CUnitStandSprite::GraphicName(stand.ShownGraphic()), "AFTER_RIGHT")
        << "the standing picture has acted at 3 while the animation has not";
    unit->placement.actionState = 2;
    EXPECT_STREQ(CUnitStandSprite::GraphicName(stand.ShownGraphic()), "BEFORE_RIGHT");
    unit->placement.actionState = -1;  // outside 0 .. 2 below as well
    EXPECT_STREQ(CUnitStandSprite::GraphicName(stand.ShownGraphic()), "AFTER_RIGHT");
    EXPECT_EQ(CUnitStandSprite::GraphicName(-1), nullptr);
    EXPECT_EQ(CUnitStandSprite::GraphicName(8), nullptr);
    stand.placement = nullptr;

    sprite->SetState(8);
    world.DeleteUnit(4);
    sprite->Process(world); // the unit is gone: the set keeps its slot
    EXPECT_STREQ(CUnitSpriteAnimations::SlotClipName(set->GetState()), "BEFORE_RIGHT");
    sprite->Process(world);
}

TEST(UnitSprites, DeletingAUnitTakesItsPictureOffItsCell)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(2));
    CMapUnit* unit = test::PlaceUnit(&world, 4, 0, 1);
    DrawnCell(world, 1)->SetUnit(4, BuildUnitSprite(*unit, nullptr).release());
    DrawnCell(world, 0)->SetUnit(8, new CStandSpriteHolder(8)); // another unit's picture stays
    world.DeleteUnit(4);
    EXPECT_EQ(DrawnCell(world, 1)->FindChild(CMapCell::kUnitLayer), nullptr);
    EXPECT_EQ(world.GetCell(1)->unitId, -1);
    world.ctx.isUpdatePass = true;
    world.map->Process(world);
    world.ctx.isUpdatePass = false;
    world.map->Process(world);
    EXPECT_NE(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), nullptr);
}

TEST(UnitSprites, AHolderStepsToItsNeighbourAndRests)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(3));
    auto* holder = new CStandSpriteHolder(9);
    DrawnCell(world, 0)->SetUnit(9, holder);
    holder->SetState(3); // right
    world.ctx.isUpdatePass = true;
    DrawnCell(world, 0)->Process(world);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), nullptr);
    EXPECT_EQ(DrawnCell(world, 1)->FindChild(CMapCell::kUnitLayer), holder);
    EXPECT_EQ(holder->GetParent().get(), DrawnCell(world, 1));
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 1)->FindChild(CMapCell::kUnitLayer)), 9);
    EXPECT_EQ(world.GetCell(1)->unitId, 9);
    EXPECT_EQ(world.GetCell(0)->unitId, -1);
    EXPECT_EQ(holder->GetState(), CStandSpriteHolder::kStepped);
    DrawnCell(world, 1)->Process(world);
    EXPECT_EQ(holder->GetState(), CStandSpriteHolder::kResting);

    holder->SetState(1); // left of cell 1 is cell 0; then left of cell 0 is missing
    DrawnCell(world, 1)->Process(world);
    DrawnCell(world, 0)->Process(world);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), holder);
    holder->SetState(1);
    DrawnCell(world, 0)->Process(world);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kUnitLayer), holder);
    EXPECT_EQ(holder->GetState(), CStandSpriteHolder::kResting);
    EXPECT_EQ(UnitIdOfLayerObject(nullptr), -1);
}

} // namespace
} // namespace VDR
