#include "game/app/game_scene_factory.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CGameSceneFactory::CreateScene(int type)
{
    // Each scene type joins this switch as its scene is written; any other type, negative
    // numbers included, gives an empty reference and leaves an entry without a scene.
    switch (type) {
    default:
        return {};
    }
}

} // namespace VDR
