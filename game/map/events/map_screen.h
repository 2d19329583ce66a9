// The map screen's parts on the effect layer: built once when a map starts or resumes.
#pragma once

#include <functional>

namespace VDR {

class CEffectLayer;
class CGuiDef;
class CGuiObject;
class CSlgSceneContext;
class CSlgWorld;

// Makers of the parts that the map's panel code builds (forecast panels by side, the yes/no
// dialog); a maker left empty, or one that makes nothing, leaves that part out.
struct MapScreenParts {
    std::function<CGuiObject*(int side, CSlgWorld& world)> forecastPanel;
    std::function<CGuiObject*(CSlgWorld& world)> yesNoDialog;
};

// The two message windows ("MSG_LEFT" moved to y 365, "MSG_RIGHT") in the layer's switch, not
// shown yet; the forecast panels and the dialog held as makers, built when first asked for
// (world outlives the layer), not shown; the turn display (its panel
// from definitions, its flash from the world's symbols) as child 104. definitions may be null:
// the windows and the turn display then have no panels.
void SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx, CGuiDef* definitions, const MapScreenParts& parts);

// Shows or hides forecast panel index (0 left, 1 right) as child 100 + index.
void ShowPanelItem(CEffectLayer& layer, bool show, int index);

} // namespace VDR
