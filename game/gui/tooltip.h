// Tooltips: a pale box with the hover area's text that waits 10 frames of hovering, fades in
// over 5 and leaves as soon as the pointer leaves the area. The cache keeps the last eleven
// rendered tips, most recent first; the tooltip layer shows them without owning them.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "engine/draw/planes/plane_surface.h"
#include "engine/runtime/counters.h"
#include "game/gui/button.h"
#include "game/gui/gui_container.h"
#include "game/gui/text_object.h"

namespace VDR {

class CTooltipLayer;

enum TooltipState : int {
    kTipShown = 0,
    kTipWaiting = 1,
    kTipFadingIn = 2,
};

class CTooltip : public CDrawObject {
public:
    // The text of the area with each backslash-n turned into a line break.
    explicit CTooltip(const std::string& text);
    // Leaves the layer that shows it, if any.
    ~CTooltip() override;

    void Update(CSceneContext& ctx) override;
    void Draw(CSceneContext& ctx) override;
    // Waiting, transparent; inactive and hidden for an empty text.
    void Reset(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override { w = h = 0; }
    void GetDrawnSize(int& w, int& h) const override { w = h = 0; }
    void GetTipSize(int& w, int& h) const;

    // Paints the box and the text into the tip plane.
    void Render();

    // The area's text as it was given (the cache's key).
    const std::string& GetSourceText() const { return m_sourceText; }
    void SetHoverArea(CTooltipArea* area);
    CTooltipArea* GetHoverArea() const { return m_area.lock().get(); }
    orvascoEngine::IPlaneSurface* GetTipPlane() const { return m_plane.get(); }

    // The layer that lists the tip (kept by the layer).
    CTooltipLayer* layer = nullptr;

private:
    // Bottom-left 20 pixels right of and above the pointer, kept on the 640-pixel screen.
    void Place(int px, int py);

    std::string m_sourceText;
    CTextObject m_text;
    orvascoEngine::CPlane m_plane{static_cast<orvascoEngine::IPlaneSurface*>(nullptr)};
    orvascoEngine::CTweenCounter m_alphaCounter;
    int m_hoverFrames = 0;
    // Weak: a scene may delete its areas while their tip is still up.
    std::weak_ptr<CTooltipArea> m_area;
};

class CTooltipCache {
public:
    static constexpr int kMaxTips = 11;

    CTooltipCache() = default;
    CTooltipCache(const CTooltipCache&) = delete;
    CTooltipCache& operator=(const CTooltipCache&) = delete;
    ~CTooltipCache() { Clear(); }

    // The rendered tip of the area's text (null for an empty text), now the most recent.
    CTooltip* GetTip(CTooltipArea* area);
    void Clear();
    int Count() const { return static_cast<int>(m_tips.size()); }
    const std::list<CTooltip*>& Tips() const { return m_tips; }

private:
    std::list<CTooltip*> m_tips;
};

// The tooltip layer: it processes the tips it lists but never deletes them.
class CTooltipLayer : public CGuiContainer {
public:
    ~CTooltipLayer() override { HideTip(); }

    // Resets tip and lists it; a tip already listed is only reset.
    void ShowTip(CTooltip* tip, CSceneContext& ctx);
    // Takes every tip off the layer.
    void HideTip();
};

} // namespace VDR
