#include "game/app/game_scene_factory.h"

#include "game/app/adv_scene.h"
#include "game/app/boot_scene.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CGameSceneFactory::CreateScene(int type)
{
    // Each scene type joins this switch (and CanCreate) as its scene is written; any other
    // type, negative numbers included, gives an empty reference.
    switch (type) {
    case kSceneBoot:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CBootScene, true);
    case kSceneAdventure:
        return orvascoEngine::ref_ptr<IGuiContainer>(new CAdvScene, true);
    default:
        return {};
    }
}

bool CGameSceneFactory::CanCreate(int type) const { return type == kSceneBoot || type == kSceneAdventure; }

} // namespace VDR
