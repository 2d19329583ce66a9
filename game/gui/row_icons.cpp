/*
 * Gives the buttons found under the picture keys of an icon switch the same handler and value, and
 * counts them.
 */
#include "game/gui/row_icons.h"

#include "game/gui/gui_switch.h"

namespace VDR {

int SetRowIcons(CCtrlPanel& icon, const GuiHandler& handler, int value)
{
    int bound = 0;
    for (int key = 0; key < kRowIconPictures; ++key) {
        if (auto* button = dynamic_cast<CButton*>(icon.FindChildByKey(key))) {
            BindHandler(button, handler, value);
            ++bound;
        }
    }
    return bound;
}

} // namespace VDR
