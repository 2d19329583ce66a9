/*
 * Runs start-up as a chain of states, one step per Update: the first only moves on, the second
 * loads the data, the third asks for the logo scene and hides the loading layer.
 */
#include "game/app/boot_scene.h"

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/gui/scene_requests.h"

namespace VDR {

CGameMain* GameMainOf(CSceneContext& ctx) { return dynamic_cast<CGameMain*>(ctx.gameRoot.get()); }

void CBootScene::OnInit(CSceneContext& ctx)
{
    SetState(kEntered);
    if (CGameMain* root = GameMainOf(ctx))
        if (root->GetOverlay())
            root->GetOverlay()->ShowLayer3(true);
}

void CBootScene::Update(CSceneContext& ctx)
{
    CGameMain* root = GameMainOf(ctx);
    switch (GetState()) {
    case kEntered:
        // One frame is drawn with the loading picture before the load blocks.
        SetState(kLoadNow);
        break;
    case kLoadNow:
        // Without a root nothing is loaded, yet the chain still goes on to the jump.
        if (root)
            root->LoadGameData();
        SetState(kLoaded);
        break;
    case kLoaded:
        if (ISceneRequests* requests = GetSceneRequests())
            requests->JumpScene(kSceneLogo);
        if (root && root->GetOverlay())
            root->GetOverlay()->ShowLayer3(false);
        SetState(kDone);
        break;
    default:
        break;
    }
}

} // namespace VDR
