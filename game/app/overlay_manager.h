// What is drawn above every scene: the tooltip, the full-screen fade, the loading and caution
// pictures and the quit question, each on a layer of its own. The game root processes it after
// the scenes in both passes, so its layers update after the scene and draw over it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/gui/graphic_object.h"
#include "game/gui/gui_container.h"
#include "game/gui/help_window.h"
#include "game/gui/number_object.h"
#include "game/gui/screen_fade.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/tooltip.h"

namespace VDR {

class CGameOptions;

// Makes a new help window, owned by the caller.
using HelpWindowMaker = std::function<IHelpWindow*()>;

class COverlayManager : public CGuiContainer, public IScreenFade {
public:
    enum Layer : int {
        kLayerTooltip = 0,
        kLayerHelp = 1,
        kLayerFade = 2,
        kLayerLoading = 3,
        kLayerCaution = 4,
        kLayerQuit = 5,
    };

    // options (not owned) says whether tooltips are shown; null shows none.
    explicit COverlayManager(const CGameOptions* options);
    ~COverlayManager() override;

    // Loads the overlay symbols named by the key "FOWARD" and makes the loading and caution
    // pictures from them.
    void OnInit(CSceneContext& ctx) override;
    // Before the layers' update: while the quit question is up, the help window and the fade
    // below it stand still (see the source).
    void Update(CSceneContext& ctx) override;

    // The tooltip of the hover area on the tooltip layer (when the options show tooltips); a
    // tip already shown is reset, not added again.
    void ShowTip(CTooltipArea* area, CSceneContext& ctx);
    void HideTip();
    // A help window for topic on the help layer; nothing while the layer holds one, or while
    // the game has no help window (logged).
    void OpenHelp(int topic, CSceneContext& ctx);
    void SetHelpWindowMaker(HelpWindowMaker maker) { m_makeHelp = std::move(maker); }
    // The quit question of definitionFile on the quit layer (over everything); confirm is called
    // on YES. True when the question is shown, already or now; false when it cannot be made.
    // While it asks, the help window and the fade wait, as the scenes do.
    bool AskQuit(const std::string& definitionFile, std::function<void()> confirm, CSceneContext& ctx);
    // Takes the tip off its layer, then deletes every cached tip.
    void ClearTips();

    // Fades towards opaque (FadeOut) or transparent (FadeIn) from the alpha reached.
    void FadeOut(int frames) override;
    void FadeIn(int frames) override;
    bool IsFadeIdle() const override { return m_fade.GetState() == CFadeOverlay::kIdle; }
    void SetFadeColor(std::uint32_t color) override { m_fade.SetColor(color); }
    void SetFadeCallback(const CFadeOverlay::Handler& handler) override { m_fade.SetHandler(handler); }
    const CFadeOverlay::Handler& GetFadeCallback() const override { return m_fade.GetHandler(); }

    // show and the layer empty: puts the picture on; otherwise takes it off.
    void ShowLayer3(bool show) { ToggleLayer(&m_loading, kLayerLoading, show); }
    void ShowLayer4(bool show) { ToggleLayer(&m_caution, kLayerCaution, show); }

    CSymbolManager& Symbols() { return m_symbols; }
    CFadeOverlay& Fade() { return m_fade; }
    CTooltipCache& Tips() { return m_tips; }

private:
    void StartFade(bool out, int frames);
    void ToggleLayer(CGuiObject* member, int key, bool show);

    const CGameOptions* m_options;
    CTooltipCache m_tips;
    CTooltipLayer m_tipLayer;
    CGraphicObject m_loading;
    CGraphicObject m_caution;
    CFadeOverlay m_fade;
    CSymbolManager m_symbols;
    HelpWindowMaker m_makeHelp;
};

} // namespace VDR
