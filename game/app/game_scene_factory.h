// The factory of the application's scene stack: makes the game's scenes by type.
#pragma once

#include "game/app/scene_director.h"

namespace VDR {

// Scene types of the game.
enum GameSceneType : int {
    kSceneBoot = 0,
    kSceneLogo = 1,
    kSceneTitle = 2,
    kSceneHeroSelect = 3,
    kSceneScenarioRunner = 6,
    kSceneAdventure = 7,
};

class CGameSceneFactory : public ISceneFactory {
public:
    // The scene of type in a new owning reference; empty for a type the game does not have.
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override;
    bool CanCreate(int type) const override;
};

} // namespace VDR
