// State 2, the battle's main loop: phases alternate until the victory check decides; then the
// clear or game-over clip plays, and after a defeat the continue panel offers SAVE, MAP or
// TITLE. The loop leaves the outcome (0 victory, 1 defeat) on the value stack for state 0.
#pragma once

#include <memory>
#include <string>

#include "engine/runtime/counters.h"
#include "game/gui/button.h"
#include "game/gui/clip_wait.h"
#include "game/gui/gui_object.h"
#include "game/gui/modal_backdrop.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CGuiDef;
class CMovieClip;
class CSwitchPanel;
class IPanel;
class CSlgWorld;

// The path of the continue file that the map scene of ctx reads and writes (ContinueFilePath
// unless a test pointed the scene elsewhere).
std::string MapContinuePath(CSceneContext& ctx);
// Whether the continue file at path loads whole (read into scratch objects) and was saved on
// the map that world runs, in the same play: a file of another map is never offered.
bool ContinueFileLoads(const std::string& path, CSlgWorld& world);

// "PANEL_CONTINUE" over a darkened screen, fading in over 10 frames with the input locked.
class CContinuePanel : public CDrawObject {
public:
    enum : int { kFadingIn = 0, kWaiting = 1 };
    static constexpr int kFadeFrames = 10;
    // The button values, in the order of the loop states they lead to.
    enum Choice : int { kSave = 0, kMap = 1, kTitle = 2 };

    CContinuePanel();
    ~CContinuePanel() override;

    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // False when the definitions lack "PANEL_CONTINUE".
    bool Build(CGuiDef* definitions);
    // Binds the buttons to handler, starts the fade-in and locks the input. Without saveOffered
    // "SAVE" is hidden and inactive.
    void Open(const GuiHandler& handler, bool saveOffered, CSceneContext& ctx);

    IPanel* Panel() const { return m_panel.get(); }
    // The backdrop's blend level now: the fade value / 10.
    int BackdropLevel() const { return m_fade.Get() / 10; }

private:
    std::unique_ptr<IPanel> m_panel;
    CModalBackdrop m_backdrop;
    orvascoEngine::CTweenCounter m_fade;
};

class CBattleLoopState : public CSimpleState {
public:
    enum : int {
        kPhase = 0, kCallPhaseChange = 1, kClip = 3, kContinue = 4, kChoseSave = 5, kLeave = 6, kChoseTitle = 7
    };

    CBattleLoopState();
    ~CBattleLoopState() override;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
    void UpdateChildren(CSceneContext& ctx) override { ProcessParts(ctx); }
    void DrawChildren(CSceneContext& ctx) override { ProcessParts(ctx); }

    CContinuePanel* ContinuePanel() const { return m_continue.get(); }
    // The clip of an outcome (0 "MAP_CLEAR", 1 "GAME_OVER"); null when the symbols lack it.
    CMovieClip* ResultClip(int outcome) const;
    // Where the continue file is looked for; empty: the map scene's.
    std::string continuePath;

private:
    void StartPhase(CSceneContext& ctx);
    void ProcessParts(CSceneContext& ctx);
    void OnContinueChoice(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // The clip has played through (or is missing, or has run its length).
    bool ClipDone();

    std::unique_ptr<CSwitchPanel> m_clips;
    std::unique_ptr<CContinuePanel> m_continue;
    bool m_hasContinue = false;
    int m_outcome = -1;
    int m_clipFrames = 0;
};

} // namespace VDR
