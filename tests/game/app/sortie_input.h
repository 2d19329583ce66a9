// Headless plays through a map's sortie screen: the screen on top of the map's state stack, and
// the clicks that confirm it as placed (the intro clicked away, the sortie button, then YES).
#pragma once

#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/command/sortie.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/slg_scene.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

// The sortie screen on top of the running map's state stack; null when none runs.
inline CSortieState* RunningSortie(CGameMain& root)
{
    auto* scene = TopSceneAs<CGameSlgScene>(root);
    return scene && scene->StateStack() ? dynamic_cast<CSortieState*>(scene->StateStack()->TopScene().get())
                                        : nullptr;
}

// The screen point at (dx, dy) inside an object as it is drawn now; false without one.
inline bool SortieObjectPoint(CGuiObject* obj, int dx, int dy, int* x, int* y)
{
    CDrawState at;
    if (!obj || !obj->GetDrawState(at, true))
        return false;
    *x = at.x + dx;
    *y = at.y + dy;
    return true;
}

// The middle of a button's hit rectangle on the screen (its files place the rectangle around or
// beside the button's point as they like); other objects use (dx, dy) inside them.
inline bool SortieClickPoint(CGuiObject* obj, int dx, int dy, int* x, int* y)
{
    if (auto* area = dynamic_cast<CTooltipArea*>(obj)) {
        const orvascoEngine::Rect& hit = area->GetHitRect();
        if (hit.right > hit.left && hit.bottom > hit.top) {
            dx = (hit.left + hit.right) / 2;
            dy = (hit.top + hit.bottom) / 2;
        }
    }
    return SortieObjectPoint(obj, dx, dy, x, y);
}

// One step of confirming the sortie as it stands, for a play's watch: clicks the intro away,
// the sortie button and the question's YES, each once the screen waits for it. Returns the
// frame before which the play should leave the input alone (frame itself when it clicked
// nothing), or -1 when no sortie runs.
inline int ConfirmSortieStep(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    CSortieState* sortie = RunningSortie(root);
    if (!sortie)
        return -1;
    if (!root.GetInput() || root.GetInput()->IsLocked())
        return frame;
    int x = 0, y = 0;
    switch (sortie->GetState()) {
    case CSortieState::kIntroHeld:
        player.Click(frame + 1, 320, 20);
        return frame + 8;
    case CSortieState::kSelecting: {
        auto* places = sortie->SortiePanel() ? dynamic_cast<IPanel*>(sortie->SortiePanel()->FindChild("PANEL_SYUTSUGEKI"))
                                             : nullptr;
        if (!SortieClickPoint(places ? places->FindChild("SYUTSUGEKI_B") : nullptr, 48, 12, &x, &y))
            return frame;
        player.Click(frame + 1, x, y);
        return frame + 10;
    }
    case CSortieState::kAsking: {
        auto* scene = TopSceneAs<CGameSlgScene>(root);
        CEffectLayer* layer = scene ? scene->World().effectLayer : nullptr;
        auto* dialog = layer ? dynamic_cast<CYesNoDialog*>(layer->YesNoDialog()) : nullptr;
        if (!dialog || !dialog->Panel() || dialog->GetState() != kDialogWaiting ||
            !SortieClickPoint(dialog->Panel()->FindChild("YES"), 48, 12, &x, &y))
            return frame;
        player.Click(frame + 1, x, y);
        return frame + 10;
    }
    default:
        return frame;
    }
}

} // namespace VDR::test
