// The small "EXIT" menu over a darkened screen that goes back to the title or ends the
// program; shared by the map and the between-maps scene. Also the one-line tests of a released
// decide or cancel button.
#pragma once

#include <memory>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/counters.h"
#include "game/gui/button.h"
#include "game/gui/modal_backdrop.h"

namespace VDR {

class CGuiDef;
class IPanel;

// True when the left (decide) or the right (cancel) button was released this frame.
bool IsDecideClicked(CSceneContext& ctx);
bool IsCancelClicked(CSceneContext& ctx);

class CSystemMenu : public CDrawObject {
public:
    enum : int { kWaiting = 0, kFadingIn = 1 };
    enum Choice : int { kGoTitle = 0, kEndGame = 1, kCancel = 2 };
    static constexpr int kFadeFrames = 10;
    static constexpr int kGlideFrames = 7;
    using ChoiceHandler = orvascoEngine::function_callback<void(int, CSceneContext&)>;

    CSystemMenu();
    ~CSystemMenu() override;

    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Fades in from alpha 0 with the input locked; the pointer glides onto the menu. The host
    // places the menu first.
    void Reset(CSceneContext& ctx) override;

    // Builds "EXIT" from definitions; false when they lack it.
    bool Build(CGuiDef* definitions);

    IPanel* Panel() const { return m_panel.get(); }
    // The backdrop's blend level now: half the fade value.
    int BackdropLevel() const { return m_fade.Get() / 2; }

    // Called with (choice, ctx): 0 "GOTITLE", 1 "ENDGAME", 2 cancel.
    ChoiceHandler choiceHandler;

private:
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    std::unique_ptr<IPanel> m_panel;
    CModalBackdrop m_backdrop;
    orvascoEngine::CTweenCounter m_fade;
};

} // namespace VDR
