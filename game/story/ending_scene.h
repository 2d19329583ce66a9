// The ending scene (scene type 11): plays the step's ending clip "ED", asks whether to save the
// clear data (the save and load scene after an ending), then returns to the scenario runner
// (an ending with return) or jumps to the title.
#pragma once

#include "game/gui/button.h"
#include "game/gui/scene_base.h"
#include "game/story/story_fade.h"

namespace VDR {

class CYesNoDialog;

// What the ending is called with: the step's value (which names its clip file) and on top the
// return flag, kReturn when the scenario runner called it and takes it back, kToTitle when it
// jumped to it and the title follows.
struct EndingArguments {
    static constexpr int kToTitle = 0;
    static constexpr int kReturn = 1;

    int step = 0;
    int returnFlag = kToTitle;

    void Push(CSceneContext& ctx) const;
    static EndingArguments Pop(CSceneContext& ctx);
};

class CEndingScene : public CSceneBase<> {
public:
    enum State : int {
        kFadingIn = 0, kPlaying = 1, kClipEnded = 2, kClipFadingOut = 3, kAsking = 4, kDialogFadingIn = 5,
        kCallSave = 6, kYesFadingOut = 7, kLeave = 8, kNoFadingOut = 9
    };
    // Frames the ending waits after its clip unless the player clicks.
    static constexpr int kWaitFrames = 120;
    // Frames a clip that never finishes (a looping one) may play at the most.
    static constexpr int kLongestClip = 60 * 60 * 10;

    CEndingScene();
    ~CEndingScene() override;

    // Takes its EndingArguments.
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Any scene that returns here (the save scene) ends the ending.
    void OnMessage(int type, CSceneContext& ctx) override { SetState(kLeave); }
    void OnFadeEnd(CSceneContext& ctx);
    void OnYesNo(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnNo(CSceneContext& ctx);

    CGuiObject* Clip() const { return m_clip; }
    CYesNoDialog* Dialog() const { return m_dialog; }
    int GetFrameCounter() const { return m_frames; }

private:
    CGuiObject* m_clip = nullptr;
    CYesNoDialog* m_dialog = nullptr;
    int m_returnFlag = 0;
    int m_frames = 0;
    // Frames the clip has played; the limit of a clip that never finishes.
    int m_clipFrames = 0;
    int m_clipLimit = kLongestClip;
    bool m_left = false;
    CStoryFadeSlot m_fade;
};

} // namespace VDR
