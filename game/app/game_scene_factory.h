// The factory of the application's scene stack: makes the game's scenes by type.
#pragma once

#include "game/scene/scene_director.h"

namespace VDR {

// Scene types of the game.
enum GameSceneType : int {
    kSceneBoot = 0,
    kSceneLogo = 1,
    kSceneTitle = 2,
    kSceneHeroSelect = 3,
    kSceneSaveLoad = 4,
    // A plain container: runs its children (it has none of its own) and draws nothing.
    kScenePlain = 5,
    kSceneScenarioRunner = 6,
    kSceneAdventure = 7,
    kSceneMapBattle = 8,
    kSceneIntermission = 9,
    kSceneBattleDemo = 10,
    kSceneEnding = 11,
    kSceneMainPanel = 12,
    kSceneNotice = 13,
    kSceneCharaDict = 14,
    kSceneSoundDict = 15,
    kSceneHandover = 16,
};

class CGameMain;

class CGameSceneFactory : public ISceneFactory {
public:
    // root: not owned, may be null; the scenes that need the game root's services (the map
    // battle) get it.
    explicit CGameSceneFactory(CGameMain* root = nullptr) : m_root(root) {}

    // The scene of type in a new owning reference; empty for a type the game does not have.
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override;
    bool CanCreate(int type) const override;

private:
    CGameMain* m_root;
};

} // namespace VDR
