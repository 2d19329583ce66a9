// A game root that holds the game data the map scripts read (the progress store above all).
#pragma once

#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "tests/game/gui/recording_root.h"

namespace VDR::test {

class CDataRoot : public CRecordingRoot, public IGameDataRoot {
public:
    IFaceSource* GetFaceTable() override { return &faces; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }
    CProgressStore& Progress() override { return store; }
    CScenarioTable& Scenarios() override { return scenarios; }
    CCharaDatabase& Characters() override { return characters; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }

    // Makes this the context's root without handing it over.
    void AttachTo(CSceneContext& ctx) { ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(this, false); }
    // Makes this a map world's game data (what its scripts and rules read through the world)
    // and, for a world with the map scene's context over it, that context's root as well.
    template <class World>
        requires requires(World& w) { w.gameData; }
    void AttachTo(World& world)
    {
        world.gameData = this;
        if constexpr (requires { world.ctx; })
            AttachTo(world.ctx);
    }

    CProgressStore store;
    CScenarioTable scenarios;
    CCharaDatabase characters;
    CAbilityRegistry skills;
    CFaceTable faces;
};

} // namespace VDR::test
