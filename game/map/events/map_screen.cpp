#include "game/map/events/map_screen.h"

#include "game/adventure/message_window.h"
#include "game/map/effect_layer.h"
#include "game/map/turn_display.h"
#include "game/map/world.h"

namespace VDR {

namespace {
constexpr int kLeftWindowY = 365;
}

void SetUpMapScreen(CEffectLayer& layer, CSlgWorld& world, CGuiDef* definitions, const MapScreenParts& parts)
{
    CGuiSwitch& windows = layer.MessageSwitch();
    for (int side : {0, 1}) {
        auto* window = new CMessageWindow(side);
        if (definitions)
            window->Attach(*definitions);
        if (side == 0 && window->Panel())
            window->Panel()->SetY(kLeftWindowY);
        window->SetVisible(true);
        delete windows.AddChild(window, side);
    }
    windows.SetState(0);

    for (int side : {0, 1})
        layer.SetForecastPanel(side, parts.forecastPanel ? parts.forecastPanel(side, world) : nullptr);

    auto* display = new CTurnDisplay();
    layer.SetTurnDisplay(display);
    display->Build(definitions, world.symbols);
    display->Reset(world);

    layer.SetYesNoDialog(parts.yesNoDialog ? parts.yesNoDialog(world) : nullptr);
}

void ShowPanelItem(CEffectLayer& layer, bool show, int index) { layer.ShowForecastPanel(show, index); }

} // namespace VDR
