// Rings that open on their unit (the unit's commands, its spirits) and the first-time help
// shown over them: the ring stays on its unit, and the map view moves the unit so that no
// item ends under a strip of the help.
#pragma once

#include <vector>

#include "game/gui/scene_context.h"

namespace VDR {

class CCircleMenu;
class CSlgWorld;

// How far the map view must move down (or, below 0, up) so that every shown item of a ring at
// (x, y) ends on the screen and clear of every strip; 0 when it already does or no move up to
// a screen's height would do.
int RingShiftClearOfStrips(const CCircleMenu& ring, int x, int y, const std::vector<CScreenRows>& strips);

// Moves the map view by that shift for a ring opening at the acting unit (the world's focus
// follows), and places the ring at the focus.
void StandRingOnActingUnit(CCircleMenu& ring, CSlgWorld& world);

} // namespace VDR
