// A game root for the dictionary scenes' tests: the dictionary host, the game data, a fade
// that ends when the test says, and a music player over a recording cache.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/weapon_info.h"
#include "game/audio/bgm_player.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/gui/screen_fade.h"
#include "game/story/dict_host.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/gui/sound_recorder.h"

namespace VDR::test {

class DictRoot : public CRecordingRoot, public IDictHost, public IGameDataRoot, public IScreenFade {
public:
    // IGameRoot: what it is asked is kept (CRecordingRoot)
    IScreenFade* GetScreenFade() override { return this; }

    // IScreenFade: fades are recorded (out negative) and end when EndFade is called.
    void FadeOut(int frames) override { fades.push_back(-frames); }
    void FadeIn(int frames) override { fades.push_back(frames); }
    bool IsFadeIdle() const override { return true; }
    void SetFadeColor(std::uint32_t c) override { colors.push_back(c); }
    void SetFadeCallback(const Handler& h) override { handler = h; }
    const Handler& GetFadeCallback() const override { return handler; }
    void EndFade(CSceneContext& ctx) { handler.Invoke(ctx); }

    // IDictHost
    std::string KeyValue(const std::string& key) override
    {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    }
    void ShowDictCaution(bool show) override { caution.push_back(show); }
    int MusicLevel() override { return musicLevel; }
    void SetMusicLevel(int level) override { musicLevel = level; }
    bool ClearedWithBothLeads() override { return clearedBoth; }
    void ReloadSeList() override { ++seReloads; }
    CWeaponTable* Weapons() override { return &weapons; }

    // IGameDataRoot
    CProgressStore& Progress() override { return progress; }
    CScenarioTable& Scenarios() override { return scenarios; }
    CCharaDatabase& Characters() override { return characters; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }

    std::vector<std::uint32_t> colors;
    std::vector<int> fades;
    Handler handler;
    std::map<std::string, std::string> keys;
    std::vector<bool> caution;
    int musicLevel = 80;
    bool clearedBoth = false;
    int seReloads = 0;
    CWeaponTable weapons;
    CProgressStore progress;
    CScenarioTable scenarios;
    CCharaDatabase characters;
    CAbilityRegistry skills;
    CFaceTable faces;
};

// The frame context of a test: root, input, music player.
struct DictFrame {
    DictFrame()
    {
        ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
        ctx.input = &input;
        ctx.musicPlayer = &player;
    }
    CSceneContext& Update()
    {
        ctx.isUpdatePass = true;
        return ctx;
    }
    CSceneContext& Draw()
    {
        ctx.isUpdatePass = false;
        return ctx;
    }

    DictRoot root;
    ScriptedInput input;
    CRecordingBgmCache cache;
    CBgmPlayer player{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>(&cache, false)};
    CSceneContext ctx;
};

// Whether obj is shown: a panel shows its content, any other object itself.
inline bool IsShown(const CGuiObject* obj)
{
    auto* panel = dynamic_cast<const CPanel*>(obj);
    return panel ? panel->IsContentVisible() : obj->IsVisible();
}

inline orvascoEngine::ref_ptr<CGuiEvent> Decide(int value)
{
    orvascoEngine::ref_ptr<CGuiEvent> event(new CGuiEvent, true);
    event->kind = kEventDecide;
    event->value = value;
    return event;
}

inline orvascoEngine::ref_ptr<CGuiEvent> EventOf(int kind, int value)
{
    orvascoEngine::ref_ptr<CGuiEvent> event(new CGuiEvent, true);
    event->kind = kind;
    event->value = value;
    return event;
}

} // namespace VDR::test
