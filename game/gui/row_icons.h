// Binding the picture buttons of a switch panel (a weapon icon row) to one handler.
#pragma once

#include "game/gui/button.h"

namespace VDR {

class CCtrlPanel;

// The pictures a weapon icon switch holds.
inline constexpr int kRowIconPictures = 14;

// Binds handler with value to the buttons among the children 0 to 13 of icon; a child that
// is missing or no button is passed over. Returns how many were bound.
int SetRowIcons(CCtrlPanel& icon, const GuiHandler& handler, int value);

} // namespace VDR
