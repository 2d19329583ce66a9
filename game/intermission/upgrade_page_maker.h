// The game's maker of the status menu's upgrade pages: the fund training, skill, battle and
// weapon training pages, the item page and its exchange page, each only when the scene's
// definitions hold its screen.
#pragma once

#include "game/intermission/inter_status_menu.h"

namespace VDR {

class CInterUpgradePageMaker : public IInterPageMaker {
public:
    CGuiObject* MakePage(int key, const Notify& notify, CSceneContext& ctx) override;
};

} // namespace VDR
