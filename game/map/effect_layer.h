// The map screen's layer above the map view: a drawing part, the two forecast panels, the turn
// display, the yes/no dialog (filled by the map-screen set-up) and the map effects by id.
#pragma once

#include <map>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"
#include "game/gui/gui_switch.h"

namespace VDR {

class CTurnDisplay;

class CEffectLayer : public CGuiContainer {
public:
    // One map effect: its object and the flag the effect commands keep with it.
    struct Effect {
        orvascoEngine::ref_ptr<CGuiObject> object;
        int flag = 0;
    };

    CEffectLayer() { drawPart.SetParentPointer(this); }

    // An int-keyed switch drawn with the layer.
    CGuiSwitch drawPart;
    // Not owned (children or items of the layer): forecast panels 0 left, 1 right.
    CGuiObject* forecastPanels[2] = {nullptr, nullptr};
    // Not owned: the turn display and the yes/no dialog.
    CTurnDisplay* turnDisplay = nullptr;
    CGuiObject* yesNoDialog = nullptr;
    // The items that ShowPanelItem adds as child 100 + index and removes again.
    std::vector<orvascoEngine::ref_ptr<CGuiObject>> panelItems;
    std::map<int, Effect> effects;
};

} // namespace VDR
