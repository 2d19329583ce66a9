// Handing a cleared game over into a new cycle: the offer scene and the change to the progress
// store it makes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/frame_work_queue.h"
#include "game/gui/button.h"
#include "game/gui/scene_base.h"

namespace VDR {

struct CPartyData;
class CYesNoDialog;
class IPanel;
class IScreenFade;

// Starts the new cycle on the progress store: the handover count (summary int 0) goes up, every
// owned character's training is refunded, half of all BP and FP carries over (capped at 9999999
// and 999999), ENEMY_TRAIN becomes the fairy stage, VICTORY 0 and HANDOVER 2 after a cleared true
// or good ending (cleared), else 1. Nothing happens without a progress store.
void StartNewCycle(const CPartyData& data, int fairyStage, bool cleared);

// What the application tells the handover scene when it makes it.
struct HandoverSetup {
    // The scene's definition file (the configuration's "HANDOVER").
    std::string definitionFile;
    // The game root's cleared flag: a true or good ending was seen.
    bool cleared = false;
    // Whether the save-and-load scene can be made. Without it a yes to the question goes on as
    // if that scene had answered 0 (logged), instead of calling a scene that never returns.
    bool canSaveLoad = false;
    // The save screen's definition file (the configuration's "DATA"); which pictures it shows
    // is read while the scene fades in, and they are asked for ahead as the scene leaves for it.
    // Empty asks for none.
    std::string saveDefinitionFile;
};

// What the hero selection is called with, from the title and from this scene: the handover
// flag, kHandedOver when the new game continues a handed-over cycle, kFresh otherwise.
struct HeroSelectArguments {
    static constexpr int kFresh = 0;
    static constexpr int kHandedOver = 1;

    int handover = kFresh;

    void Push(CSceneContext& ctx) const { ctx.PushValue(handover); }
    static HeroSelectArguments Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

// Scene 16: asks whether to hand the game over; on yes the player saves (scene 4, 3 pushed),
// then picks the enemy strength of the new cycle on eleven fairy stage buttons, and the new
// cycle starts before the hero selection (scene 3, 1 pushed). No goes to the hero selection
// with 0 pushed and changes nothing; cancel on the question goes back to the title (scene 2).
class CHandoverScene : public CSceneBase<> {
public:
    // Where the scene goes next.
    enum Result : int { kAskHandover = -4, kChooseFairy = -3, kToTitle = 2, kToHeroSelect = 3, kToSaveLoad = 4 };
    enum State : int {
        kQuestion = -4, kFairyChoice = -3, kSwitchPanel = -2, kLeft = 0, kFadingIn = 1, kFadingToSwitch = 2,
        kFadingToLeave = 3
    };
    // Event values of the dialog's buttons; the stage buttons carry their stage.
    enum Answer : int { kYes = -2, kNo = -1 };
    static constexpr int kStageCount = 11;
    static constexpr int kFadeFrames = 15;

    explicit CHandoverScene(HandoverSetup setup);
    ~CHandoverScene() override;

    // The shown panel and the dialog, then (update pass, active) Update.
    void Process(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDialogCancel(CSceneContext& ctx);
    void OnFadeEnd(CSceneContext& ctx);

    int FairyStage() const { return m_stage; }
    const HandoverSetup& Setup() const { return m_setup; }
    CYesNoDialog* Dialog() const { return m_dialog; }
    CGuiObject* QuestionPanel() const { return m_question; }
    CGuiObject* FairyPanel() const { return m_fairy; }
    CGuiObject* CurrentPanel() const { return m_current; }
    CGuiObject* Black() const { return m_black; }
    CButton* StageButton(int stage) const;

private:
    void ShowPanelFor(int result, CSceneContext& ctx);
    void CloseStage();
    void Fade(bool out, CSceneContext& ctx);
    void StartCycle(CSceneContext& ctx);

    HandoverSetup m_setup;
    int m_result = kAskHandover;
    int m_handover = HeroSelectArguments::kFresh;
    int m_stage = 0;
    // A stage is chosen and its question is open: the other stages and the cancel wait for it.
    bool m_asking = false;
    CGuiObject* m_current = nullptr;
    CGuiObject* m_question = nullptr;  // "PANEL_HIKITSUGISENTAKU"
    CGuiObject* m_fairy = nullptr;     // "PANEL_YOUSEISENTAKU"
    CYesNoDialog* m_dialog = nullptr;
    CGuiObject* m_black = nullptr;     // "BLACK" in the fairy panel
    IPanel* m_stages = nullptr;        // "PANEL_YOUSEIDANKAI/PANEL_YOUSEINUM"
    // Not owned: the fade whose end this scene handles (null: none bound).
    IScreenFade* m_fade = nullptr;
    const void* m_fadeTarget = nullptr;  // the handler this scene bound
    // What the fade-in's frames read ahead for the save screen (its list of pictures), a step a
    // frame from the frame after the arrival.
    orvascoEngine::CFrameWorkQueue m_work;
    bool m_workPosted = false;
};

} // namespace VDR
