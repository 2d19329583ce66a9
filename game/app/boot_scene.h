// The first scene: shows the loading picture for one frame, reads every game database, then
// goes on to the logo.
#pragma once

#include "game/gui/scene_base.h"

namespace VDR {

class CGameMain;

// The game root behind a context; null when the context has none of this kind.
CGameMain* GameMainOf(CSceneContext& ctx);

class CBootScene : public CScenePanel {
public:
    // kDone: the jump was asked for (once, so a refused jump is not asked again every frame).
    enum State : int { kEntered = 0, kLoadNow = 1, kLoaded = 2, kDone = 3 };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
