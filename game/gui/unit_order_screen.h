// The sort-order control of the unit lists: "SORTUNIT" shows the current key and direction,
// the "SORT_CIRCLE" ring picks another key, and "ORDER_BUTTON" flips the direction with an
// arrow animation. It sorts nothing itself: it tells its owner the chosen order.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/menu_handler.h"

namespace VDR {

class CCircleMenu;
class CCtrlPanel;
class CGuiDef;
class CMovieClip;
class CTextObject;
class IPanel;

class CUnitOrderScreen : public CDrawObject {
public:
    enum : int { kIdle = 0, kCancelRequested = 1, kFlipping = 2 };
    // Keys in the order ID, LV, HP, EN, SP, morale, NEXT.
    static constexpr int kKeys = 7;
    // Told to the order handler as the key while the screen holds the input (-2) and once it
    // is idle again (-1).
    static constexpr int kBusy = -2;
    static constexpr int kIdleAgain = -1;
    // Called as (key, direction, ctx); see kBusy and kIdleAgain.
    using OrderHandler = orvascoEngine::function_callback<void(int, int, CSceneContext&)>;

    CUnitOrderScreen();
    ~CUnitOrderScreen() override;

    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // Builds the ring, the panel and the arrow clips from definitions; whatever they lack is
    // left out. The first arrow clip is run to its end at once.
    void Build(CGuiDef* definitions, CSceneContext& ctx);
    // Shows the current key and direction (also after an owner set them directly).
    void RefreshSortLabel();

    // The item and button names of the keys, and what the key label shows.
    static const char* SortKeyName(int key);
    static std::string SortKeyLabel(int key);

    int key = 0;
    int direction = 0;  // 0 ascending, 1 descending
    OrderHandler orderHandler;

    CCircleMenu* Ring() const { return m_ring.get(); }
    IPanel* SortPanel() const { return m_sortPanel.get(); }
    CMovieClip* ArrowClip(int dir) const { return dir == 0 || dir == 1 ? m_clips[dir].get() : nullptr; }
    CGuiObject* CancelWatcher() const { return m_cancel.get(); }

private:
    // The ring's handler; its slots are the screen's own.
    class CRingHandler : public IMenuHandler {
    public:
        explicit CRingHandler(CUnitOrderScreen& screen) : m_screen(screen) {}
        void OnRingDone(int phase, CSceneContext& ctx) override { m_screen.OnRingDone(phase, ctx); }
        void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override
        {
            m_screen.OnSelect(event, ctx);
        }

    private:
        CUnitOrderScreen& m_screen;
    };

    void OnSortButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnRingDone(int phase, CSceneContext& ctx);
    // Locks the input and plays the ring's intro (0) or exit (2).
    void PlayRing(int phase, CSceneContext& ctx) { m_handler.PlayRing(phase, ctx); }
    void ShowOtherKeys(CSceneContext& ctx);
    // The current arrow clip has played (or is missing, or has run its length).
    bool ArrowDone();
    void Tell(int k, int d, CSceneContext& ctx) { orderHandler.Invoke(k, d, ctx); }

    std::unique_ptr<CCircleMenu> m_ring;
    CRingHandler m_handler{*this};
    std::unique_ptr<CGuiObject> m_cancel;
    std::unique_ptr<IPanel> m_sortPanel;
    CCtrlPanel* m_keyButtons = nullptr;
    CTextObject* m_keyLabel = nullptr;
    CButton* m_orderButton = nullptr;
    std::unique_ptr<CMovieClip> m_clips[2];
    CCtrlPanel* m_orderDisplay = nullptr;
    int m_flipFrames = 0;
};

} // namespace VDR
