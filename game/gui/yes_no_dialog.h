// The modal yes/no question: the "YESNO" panel with its YES and NO buttons, an optional caution
// picture with the question's frame and an optional count. It fades in with the input locked,
// then answers through the handler bound to its buttons or, on a right click, its cancel
// handler. Its owner shows and hides it by putting it into a container and taking it out.
#pragma once

#include "engine/core/ref_ptr.h"
#include "engine/runtime/counters.h"
#include "game/gui/button.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CGuiDef;
class IPanel;

enum YesNoDialogState : int {
    kDialogWaiting = 0,
    kDialogFadingIn = 1,
    kDialogCancelled = 2,
};

class CYesNoDialog : public CDrawObject {
public:
    using CancelHandler = orvascoEngine::function_callback<void(CSceneContext&)>;

    static constexpr int kFadeFrames = 10;
    static constexpr int kPointerFrames = 7;

    CYesNoDialog() = default;
    ~CYesNoDialog() override;

    // Update pass: Update while the panel is active, then the panel; draw pass: the panel.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void SetActive(bool active) override;
    void SetVisible(bool visible) override;

    // Makes the "YESNO" panel from the running scene's definitions (or from defs).
    void OnInit(CSceneContext& ctx);
    void OnInit(CGuiDef& defs);

    // YES raises handler with yesValue, NO with noValue.
    void BindButtons(const GuiHandler& handler, int yesValue, int noValue);
    void SetCancelHandler(const CancelHandler& handler) { m_cancel = handler; }
    // kind >= 0: "CAUTION" shown and "ASK" at the kind's frame (a page of words: the kind's
    // page); below 0: both hidden.
    void ShowCaution(int kind);
    // Shows the question of kind with count (shown when above 0), locks the input and starts
    // the fade-in while the pointer glides onto the dialog. Without a panel the dialog cannot
    // be answered: the cancel handler answers at once.
    void Open(int kind, CSceneContext& ctx, int count);

    IPanel* Panel() const { return m_panel; }
    const orvascoEngine::CTweenCounter& Fade() const { return m_fade; }

private:
    IPanel* m_panel = nullptr;
    orvascoEngine::CTweenCounter m_fade;
    CancelHandler m_cancel;
};

} // namespace VDR
