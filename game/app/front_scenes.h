// The front-end scenes: the logo, the title with its menu, the MAIN panel that plays one clip,
// and the hero selection that sets up a new game. Each enters and leaves through the overlay's
// screen fades, with a fade completion handler that moves it to its next state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/frame_work_queue.h"
#include "game/gui/scene_base.h"
#include "game/gui/screen_build.h"
#include "game/gui/tween.h"

namespace VDR {

class CButton;
class CCtrlPanel;
class CProgressStore;
class CScenarioTable;
class COverlayManager;
class CSymbolManager;

// The fade handler's registration: bound while the scene lives, unbound by its destructor, so
// the overlay never calls a scene that is gone.
class CFadeHandlerSlot {
public:
    CFadeHandlerSlot() = default;
    CFadeHandlerSlot(const CFadeHandlerSlot&) = delete;
    CFadeHandlerSlot& operator=(const CFadeHandlerSlot&) = delete;
    ~CFadeHandlerSlot();
    template <class C>
    void Bind(COverlayManager* overlay, C* scene, void (C::*member)(CSceneContext&));
    // Fades the screen to black (out) or from black (in); nothing without an overlay.
    void FadeOut(int frames);
    void FadeIn(int frames);

private:
    COverlayManager* m_overlay = nullptr;
    const void* m_target = nullptr;  // the handler this slot bound
};

class CLogoScene : public CSceneBase<> {
public:
    enum State : int { kEntered = 0, kShowing = 1, kFadingIn = 2, kFadingOut = 3, kLeave = 4 };
    // Frames the logo stays before it fades out on its own.
    static constexpr int kShowFrames = 45;

    void OnInit(CSceneContext& ctx) override;
    // Clears the screen before the logo is drawn.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override { SetState(kLeave); }
    void OnFadeEnd(CSceneContext& ctx);
    int GetFrameCounter() const { return m_frames; }

private:
    int m_frames = 0;
    CFadeHandlerSlot m_fade;
};

class CTitleScene : public CSceneBase<> {
public:
    enum State : int {
        kIdle = 0, kFadeEnded = 1, kNewGame = 2, kLoad = 3, kContinue = 4, kCharaDict = 6, kSoundDict = 7,
        kBuilding = 8  // the screen is being built under the dark screen; no fade yet
    };
    // Button values of the menu.
    enum Item : int { kItemNewGame = 0, kItemLoad = 1, kItemContinue = 2, kItemExit = 3, kItemCharaDict = 4, kItemSoundDict = 5 };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // Reads the progress of the continue file (when it can be resumed) into the progress store
    // and describes the map it was saved on in the button's tooltip; a file that cannot be
    // resumed is left as it is and the title's note says so.
    void ContinueSummary(CButton* button, CSceneContext& ctx);
    void OnFadeEnd(CSceneContext& ctx) { SetState(kFadeEnded); }

    int GetNextScene() const { return m_nextScene; }
    bool HasContinueFile() const { return m_continuePresent; }
    // A continue file is there but cannot be resumed (cut, or of an older make).
    bool ContinueFileDamaged() const { return m_continueDamaged; }
    // The note the title shows when the continue file cannot be resumed (CP932).
    static const std::string& DamagedContinueText();
    CGuiObject* GetTitleObject() const { return m_title; }

private:
    // Hides the pointer, locks the input, fades the screen and the music out; the fade's end
    // jumps to next. A scene the game cannot make is refused here (logged) and nothing happens.
    bool Leave(int next, CSceneContext& ctx);
    // Once the screen is whole: adds it, binds the menu and fades in.
    void FinishSetUp(CSceneContext& ctx);

    int m_nextScene = -1;
    bool m_continuePresent = false;
    bool m_continueDamaged = false;
    bool m_jumpAsked = false;
    CGuiObject* m_title = nullptr;
    CScreenBuild m_build;
    bool m_setUpFrame = false;
    // What the fade-in's frames read ahead for the screens the menu opens (the save screen's
    // list of pictures), a step a frame from the frame after the one that posts it.
    orvascoEngine::CFrameWorkQueue m_work;
    bool m_workPosted = false;
    CFadeHandlerSlot m_fade;
};

// What the main panel scene is called with: the configuration id of its symbol file.
struct MainPanelArguments {
    int configId = -1;

    void Push(CSceneContext& ctx) const { ctx.PushValue(configId); }
    static MainPanelArguments Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

class CMainPanelScene : public CScenePanel {
public:
    enum State : int { kFadingIn = 0, kPlaying = 1, kLeave = 2, kFadingOut = 3 };

    CMainPanelScene();
    ~CMainPanelScene() override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void Process(CSceneContext& ctx) override;
    void OnFadeEnd(CSceneContext& ctx);

private:
    CGuiObject* m_clip = nullptr;
    std::unique_ptr<CSymbolManager> m_symbols;
    CFadeHandlerSlot m_fade;
};

// The one-time help topics, in order (flag names of the flag list).
const std::vector<std::string>& HelpTopics();
// The help topics a new game starts with, all not yet shown.
void RegisterHelpFlags(CProgressStore& store);

// The progress of a new game: handover keeps what a handed-over game keeps and starts at
// "HANDOVER", else everything is reset and the game starts at "01_C"; both leads join the party
// with their rosters; heroine picks the lead (1 the heroine, 0 the hero).
void SetUpNewGameProgress(CProgressStore& store, const CScenarioTable& scenarios, int heroine, bool handover);

class CHeroSelectScene : public CSceneBase<> {
public:
    enum State : int { kIdle = 0, kOpening = 1, kLeaving = 2, kChosen = 3, kSlidingOut = 4, kSlidingIn = 5, kBuilding = 6 };
    enum Item : int { kItemHero = 0, kItemHeroine = 1, kItemOk = 2 };
    // Context variables of the scene's own context.
    enum Variable : int { kVarChoice = 0, kVarNextScene = 1, kVarHandover = 2 };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnFadeEnd(CSceneContext& ctx);
    void SetUpNewGame(CSceneContext& ctx);

private:
    void Choose(int choice, CSceneContext& ctx);
    // Hides the pointer, fades the music and the screen out; the fade's end jumps to next.
    void Leave(int next, CSceneContext& ctx);
    // Once the screen is whole: adds it, binds the buttons and fades in.
    void FinishSetUp(CSceneContext& ctx);

    CGuiObject* m_screen = nullptr;
    CScreenBuild m_build;
    bool m_setUpFrame = false;
    CButton* m_hero = nullptr;
    CButton* m_heroine = nullptr;
    CCtrlPanel* m_stand = nullptr;
    CCtrlPanel* m_profile = nullptr;
    CDrawStateTween m_slideOut;
    CDrawStateTween m_slideIn;
    std::string m_pendingPage;
    CFadeHandlerSlot m_fade;
};

} // namespace VDR
