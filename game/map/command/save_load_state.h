// State 49, the in-map save: "SAVE" writes the continue file and goes back to the battle,
// "LOAD" ends the map so that the chapter's scene resumes it from that file.
#pragma once

#include <memory>

#include "engine/runtime/counters.h"
#include "game/gui/button.h"
#include "game/gui/modal_backdrop.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class IPanel;

class CSlgSaveLoadState : public CSimpleState {
public:
    enum : int { kFadingIn = 0, kWaiting = 1, kLeaving = 2, kSaved = 3 };
    static constexpr int kFadeFrames = 10;
    // How long the word that the map was saved stays up unless a click takes it away.
    static constexpr int kSavedFrames = 90;
    // The panel stands this far left of the pointer.
    static constexpr int kPointerOffsetX = 45;
    // The help topic offered the first time the panel opens.
    static constexpr int kHelpTopic = 21;

    CSlgSaveLoadState();
    ~CSlgSaveLoadState() override;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void UpdateChildren(CSceneContext& ctx) override;
    void DrawChildren(CSceneContext& ctx) override;

    IPanel* Panel() const { return m_panel.get(); }
    int BackdropLevel() const { return m_fade.Get() / 2; }

private:
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void Cancel(CSceneContext& ctx);
    // The panel's buttons shown and its word "SAVED" hidden, or the other way round.
    void ShowSaved(bool saved);

    std::unique_ptr<IPanel> m_panel;
    CModalBackdrop m_backdrop;
    orvascoEngine::CTweenCounter m_fade;
    int m_savedLeft = 0;
};

} // namespace VDR
