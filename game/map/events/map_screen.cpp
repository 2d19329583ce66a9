/*
 * Fills the effect layer with the two message windows, the turn display, and makers for the
 * forecast panels and the yes/no dialog. The windows and the display are constructed at once,
 * while a maker is wrapped in a function for the layer to call later. An empty maker is passed on
 * as a null part instead.
 */
#include "game/map/events/map_screen.h"

#include "game/adventure/message_window.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/turn_display.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {
constexpr int kLeftWindowY = 365;
}

void SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx, CGuiDef* definitions, const MapScreenParts& parts)
{
    CSlgWorld& world = ctx.world;
    CGuiSwitch& windows = layer.MessageSwitch();
    for (int side : {kMessageLeft, kMessageRight}) {
        auto* window = new CMessageWindow(side);
        if (definitions)
            window->Attach(*definitions);
        if (side == kMessageLeft && window->Panel())
            window->Panel()->SetY(kLeftWindowY);
        window->SetVisible(true);
        // The side is also the child's key, by which the message code fetches the window again.
        delete windows.AddChild(window, side);
    }
    windows.SetState(kMessageLeft);

    // The forecast panels and the dialog show only once the player acts: built when first
    // asked for, or ahead under the opening fade (CEffectLayer::BuildWaitingPart).
    for (int side : {0, 1}) {
        // The wrapper copies the maker and the side but only refers to the world, so parts may end
        // after this call.
        if (parts.forecastPanel)
            layer.SetForecastPanelMaker(side, [make = parts.forecastPanel, side, &world] { return make(side, world); });
        else
            layer.SetForecastPanel(side, nullptr);
    }

    auto* display = new CTurnDisplay();
    layer.SetTurnDisplay(display);
    display->Build(definitions, world.symbols);
    display->Reset(ctx);

    if (parts.yesNoDialog)
        layer.SetYesNoDialogMaker([make = parts.yesNoDialog, &world] { return make(world); });
    else
        layer.SetYesNoDialog(nullptr);
}

void ShowPanelItem(CEffectLayer& layer, bool show, int index) { layer.ShowForecastPanel(show, index); }

} // namespace VDR
