// The range overlay of a cell: the work fields the range computations write on every cell
// (route, reach and shape marks). It sits on its cell as child 1; its drawing and pointer
// logic belong to the command panels, so here it draws nothing.
#pragma once

#include "game/gui/gui_object.h"

namespace VDR {

class CGraphicObject;

// The five square graphics of the map ("SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G",
// "SQU_RED_G", "SQU_YELLOW_G"), published by the map world while it holds them (null
// otherwise) for the overlays to draw from.
enum GridGraphic : int { kGridLines, kGridActive, kGridBlue, kGridRed, kGridYellow, kGridGraphicCount };
extern CGraphicObject* gridGraphics[kGridGraphicCount];

class CRangeOverlayCell : public CGuiObject {
public:
    // Rectangle given at creation by the map reader.
    CRangeOverlayCell(int left, int top, int right, int bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    // The marks of the reach flood, the move-area walk and the shape marking.
    void ResetRange()
    {
        cost = -1;
        steps = -1;
        heightDiff = -1;
        shapeDistance = -1;
        shapeDirA = -2;
        shapeDirB = -2;
    }

    int left, top, right, bottom;
    int routeCost = -1;
    int routeCost2 = -1;
    int cost = -1;          // distance of the reach flood, or move cost of the move-area walk
    int steps = -1;
    int heightDiff = -1;    // to the origin cell
    int shapeDirA = -2;     // -2 none, 0..3 a line direction, 4 the diamond
    int shapeDirB = -2;
    int shapeDistance = -1;
};

} // namespace VDR
