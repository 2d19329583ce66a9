/*
 * Turns a scene type number into a newly made scene, and answers separately whether a type can be
 * made at all. Some scenes are given definition file names from the configuration store, or the
 * game root, at the moment they are made. CreateScene asks CanCreate about the save/load scene
 * before passing its definition file to the handover and intermission scenes. The two switches
 * must therefore list the same types.
 */
#include "game/app/game_scene_factory.h"

#include "game/app/adv_scene.h"
#include "game/app/boot_scene.h"
#include "game/app/config_store.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/app/scenario_runner.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/states/state_stack.h"
#include "game/story/chara_dict_scene.h"
#include "game/story/ending_scene.h"
#include "game/story/handover_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_scene.h"
#include "game/story/sound_room_scene.h"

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
    case kScenePlain:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CStateBase, true);
    case kSceneScenarioRunner:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CScenarioRunner, true);
    case kSceneMainPanel:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CMainPanelScene, true);
    case kSceneAdventure:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CAdvScene, true);
    case kSceneCharaDict:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CCharaDictScene, true);
    case kSceneSoundDict:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CSoundRoomScene, true);
    case kSceneBattleDemo:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CBattleDemoScene(ConfigStore().Get("DEMO")), true);
    case kSceneSaveLoad:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CSaveLoadScene, true);
    case kSceneEnding:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CEndingScene, true);
    case kSceneNotice:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CNoticeScene, true);
    // The root goes in as the factory holds it, so it is null when the factory was made without
    // one.
    case kSceneMapBattle:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CGameSlgScene(m_root), true);
    case kSceneHandover: {
        // Without a root, cleared stays false, as for a game not yet finished.
        HandoverSetup setup;
        setup.definitionFile = ConfigStore().Get("HANDOVER");
        // A good or true ending marks the game as cleared (the ending scene sets the root's flag).
        setup.cleared = m_root && m_root->IsGameCleared();
        setup.canSaveLoad = CanCreate(kSceneSaveLoad);
        // The file name is filled in only together with canSaveLoad, so the scene gets both or
        // neither.
        if (setup.canSaveLoad)
            setup.saveDefinitionFile = ConfigStore().Get("DATA");
        return orvascoEngine::ref_ptr<IGuiContainer>(new CHandoverScene(std::move(setup)), true);
    }
    // The braces are needed: without them the jump to default would cross the initialisation of
    // scene, which C++ rejects.
    case kSceneIntermission: {
        // Kept as a pointer to the concrete class until its file names are set, because the
        // returned reference is typed as IGuiContainer.
        auto* scene = new CIntermissionScene;
        scene->definitionFile = ConfigStore().Get("INTERMISSION");
        if (CanCreate(kSceneSaveLoad))
            scene->saveDefinitionFile = ConfigStore().Get("DATA");
        return orvascoEngine::ref_ptr<IGuiContainer>(scene, true);
    }
    default:
        return {};
    }
}

// CScenarioRunner asks this before it pushes a scene's arguments, and skips the step on false. A
// type listed here but not in CreateScene would be called and come back empty.
bool CGameSceneFactory::CanCreate(int type) const
{
    switch (type) {
    case kSceneBoot:
    case kSceneLogo:
    case kSceneTitle:
    case kSceneHeroSelect:
    case kScenePlain:
    case kSceneScenarioRunner:
    case kSceneMainPanel:
    case kSceneAdventure:
    case kSceneCharaDict:
    case kSceneSoundDict:
    case kSceneBattleDemo:
    case kSceneSaveLoad:
    case kSceneEnding:
    case kSceneNotice:
    case kSceneMapBattle:
    case kSceneHandover:
    case kSceneIntermission:
        return true;
    // Type 17, one past kSceneHandover, gives false here and an empty reference from CreateScene.
    default:
        return false;
    }
}

} // namespace VDR
