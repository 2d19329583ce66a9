// The range marks' view: each accessor reads its own mark of the cell asked, and a cell without
// marks (out of the map, or without its overlay) reads as unmarked.
#include <gtest/gtest.h>

#include "game/map/world/range_marks.h"
#include "game/map/view/range_overlay_cell.h"
#include "map_fixture.h"

namespace VDR::test {
namespace {

TEST(RangeMarksTest, EachMarkIsReadFromItsOwnCell)
{
    CSlgWorld world;
    BuildMap(&world, Line(3));
    // Distinct values per mark and per cell, so that a swapped field or cell shows.
    CCellMarks& o = world.GetCell(1)->marks;
    o.cost = 4;
    o.steps = 3;
    o.heightDiff = 2;
    o.routeCost = 6;
    o.shapeDistance = 5;
    world.GetCell(2)->marks.cost = 9;
    const CRangeMarks marks(world);
    EXPECT_TRUE(marks.HasMarks(1));
    EXPECT_EQ(marks.Distance(1), 4);
    EXPECT_EQ(marks.SecondCount(1), 3);
    EXPECT_EQ(marks.HeightDifference(1), 2);
    EXPECT_EQ(marks.RouteCost(1), 6);
    EXPECT_EQ(marks.ShapeDistance(1), 5);
    EXPECT_EQ(marks.Distance(2), 9);
    // A cell no walk reached keeps its reset marks.
    EXPECT_EQ(marks.Distance(0), -1);
    EXPECT_EQ(marks.RouteCost(0), -1);
}

TEST(RangeMarksTest, ACellWithoutMarksReadsAsUnmarked)
{
    CSlgWorld world;
    BuildMap(&world, Line(2));
    // A cell the walks do not mark keeps no marks to read.
    world.GetCell(1)->marks.cost = 1;
    world.GetCell(1)->takesMarks = false;
    const CRangeMarks marks(world);
    for (int cell : {-1, 1, 2}) {
        SCOPED_TRACE(cell);
        EXPECT_FALSE(marks.HasMarks(cell));
        EXPECT_EQ(marks.Distance(cell), CRangeMarks::kUnmarked);
        EXPECT_EQ(marks.SecondCount(cell), CRangeMarks::kUnmarked);
        EXPECT_EQ(marks.HeightDifference(cell), CRangeMarks::kUnmarked);
        EXPECT_EQ(marks.RouteCost(cell), CRangeMarks::kUnmarked);
        EXPECT_EQ(marks.ShapeDistance(cell), CRangeMarks::kUnmarked);
    }
    CSlgWorld noMap;
    EXPECT_FALSE(CRangeMarks(noMap).HasMarks(0));
}

} // namespace
} // namespace VDR::test
