// The intermission between chapters: it fades in with its music, builds the party from the
// progress store, runs the top menu and the status menu in a nested controller, calls the save
// screen, and leaves with 1 (next chapter) or 0 (title) on the caller's value stack.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/scene_base.h"
#include "game/gui/screen_build.h"
#include "game/scene/scene_cache.h"
#include "game/gui/scene_factory.h"
#include "game/intermission/intermission_context.h"

namespace VDR {

class IScreenFade;

// The nested controller: screens stay alive while hidden; an empty stack asks the scene to
// leave.
class CInterScreenCache : public CSceneCache {
public:
    // Makes (and caches) the screen of type without showing it; null when there is none.
    IGuiContainer* MakeScreen(int type, CSceneContext& ctx) { return CreateScene(type, ctx).get(); }
    // The cached screen of type; null before it was made.
    IGuiContainer* Screen(int type) const
    {
        auto it = Scenes().find(type);
        return it == Scenes().end() ? nullptr : it->second.get();
    }
    // Resets the screen shown now.
    void ResetCurrent(CSceneContext& ctx);
    void OnExitRequest(CSceneContext& ctx) override;
};

// Screen 0 the top menu, screen 1 the status menu.
class CInterScreenFactory : public ISceneFactory {
public:
    enum : int { kTopMenu = 0, kStatusMenu = 1 };
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override;
    // The status menu it makes is built a part at a time (CInterStatusMenu::buildInParts).
    bool statusMenuInParts = false;
    bool CanCreate(int type) const override { return type == kTopMenu || type == kStatusMenu; }
};

// The intermission's answer, one value: kNextChapter when the player goes on to the next
// chapter, kToTitle when the title follows. The top menu leaves it on the intermission's own
// stack, and the intermission hands it on to the scene that called it (the scenario runner).
// A stack without it reads kToTitle.
struct IntermissionResult {
    static constexpr int kToTitle = 0;
    static constexpr int kNextChapter = 1;

    int answer = kToTitle;

    void Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
    static IntermissionResult Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

class CIntermissionScene : public CSceneBase<CIntermissionContext> {
public:
    // kBuilding: the set-up's steps, under the dark screen, before the fade-in.
    enum State : int { kIdle = 0, kEntering = 1, kSaveRequested = 2, kLeaveRequested = 3, kLeaving = 4, kBuilding = 5 };
    static constexpr int kScreenFadeFrames = 15;
    static constexpr int kMusicFadeFrames = 30;
    static constexpr int kSelectHelpTopic = 22;
    // How much of a frame the set-up may fill by the work clock before it waits for the next
    // (the screens' own figure).
    static constexpr std::uint32_t kSetUpBudgetMs = CScreenBuild::kFrameBudgetMs;
    // The save and load scene.
    static constexpr int kSaveScene = 4;

    CIntermissionScene() = default;
    ~CIntermissionScene() override;

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override;
    // The rebuild after a load: units, holders and VICTORY again, the current chapter's entry,
    // the shown screen reset, and a new fade-in.
    void Reset(CSceneContext& ctx) override;
    void OnFadeEnd(CSceneContext& ctx);

    // Whether the game can make the save screen (the top menu's "SAVE" depends on it).
    bool CanSave() const;
    CInterScreenCache* Screens() const { return m_screens; }

    // The definition file (the config key "INTERMISSION"); set by whoever makes the scene.
    std::string definitionFile;
    // The save screen's definition file (the config key "DATA"), whose pictures the scene asks
    // for ahead while it opens, so that SAVE's screen takes them decoded; empty asks nothing.
    std::string saveDefinitionFile;
    // The object of that file the save screen builds.
    static constexpr const char* kSaveScreenObject = "DATA";

private:
    void SetDatabases(CSceneContext& ctx);
    void BindFade(CSceneContext& ctx);
    void StartEntering(CSceneContext& ctx);
    // Runs set-up steps until the frame's budget from frameStartMs is spent (at least one);
    // the last one starts the fade-in.
    void ContinueSetUp(CSceneContext& ctx, std::uint32_t frameStartMs);

    CInterScreenCache* m_screens = nullptr;
    IScreenFade* m_fade = nullptr;
    int m_setUpStep = 0;
    bool m_setUpFrame = false;
    const void* m_fadeTarget = nullptr;  // the handler this scene bound
};

// The intermission scene of a screen's context; null elsewhere.
CIntermissionScene* IntermissionOf(CSceneContext& ctx);
// The screens' context as the intermission's; null elsewhere.
CIntermissionContext* InterContextOf(CSceneContext& ctx);

} // namespace VDR
