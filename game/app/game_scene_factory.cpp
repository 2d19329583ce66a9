#include "game/app/game_scene_factory.h"

#include "game/app/adv_scene.h"
#include "game/app/boot_scene.h"
#include "game/app/config_store.h"
#include "game/app/front_scenes.h"
#include "game/app/map_services.h"
#include "game/app/scenario_runner.h"
#include "game/story/handover_scene.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CGameSceneFactory::CreateScene(int type)
{
    // Each scene type joins this switch (and CanCreate) as its scene is written; any other
    // type, negative numbers included, gives an empty reference.
    switch (type) {
    case kSceneBoot:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CBootScene, true);
    case kSceneLogo:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CLogoScene, true);
    case kSceneTitle:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CTitleScene, true);
    case kSceneHeroSelect:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CHeroSelectScene, true);
    case kSceneScenarioRunner:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CScenarioRunner, true);
    case kSceneMainPanel:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CMainPanelScene, true);
    case kSceneAdventure:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CAdvScene, true);
    case kSceneMapBattle:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CGameSlgScene(m_root), true);
    case kSceneHandover: {
        HandoverSetup setup;
        setup.definitionFile = ConfigStore().Get("HANDOVER");
        // No ending marks the game as cleared through a true or good ending yet.
        setup.cleared = false;
        setup.canSaveLoad = CanCreate(kSceneSaveLoad);
        return orvascoEngine::ref_ptr<IGuiContainer>(new CHandoverScene(std::move(setup)), true);
    }
    default:
        return {};
    }
}

bool CGameSceneFactory::CanCreate(int type) const
{
    switch (type) {
    case kSceneBoot:
    case kSceneLogo:
    case kSceneTitle:
    case kSceneHeroSelect:
    case kSceneScenarioRunner:
    case kSceneMainPanel:
    case kSceneAdventure:
    case kSceneMapBattle:
    case kSceneHandover:
        return true;
    default:
        return false;
    }
}

} // namespace VDR
