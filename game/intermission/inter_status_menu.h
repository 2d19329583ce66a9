// The intermission's second screen: one unit's status with a page switch of the basic page,
// the weapon page (two lists of three weapons) and the upgrade and item pages; arrows step
// through the party, the right button closes it.
//
// Filling every page for a unit at once made the frame that opens the menu (or steps to the
// next unit) long: the page shown is filled in that frame, the others one a frame after it, and
// a page the player turns to before its turn is filled as it is shown.
#pragma once

#include <array>
#include <memory>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/frame_work_queue.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCtrlPanel;
class CIntermissionContext;
class CInterUnitStatus;
class IPanel;

// One page of the status menu's switch.
struct CStatusPageRow {
    const char* page;        // its name in the switch (also the key the menu values index)
    const char* menuButton;  // the "MENU" button that shows it; null: none
    int helpTopic;           // offered once when shown by its button; -1 none
    const char* helpFlag;
};
inline constexpr std::array<CStatusPageRow, 8> kStatusPages = {{
    {"STATUS_BASE", "STATUS_BASE", -1, nullptr},
    {"STATUS_WEAPON", "STATUS_WEAPON", -1, nullptr},
    {"TRAIN_FND", "YOUSEI_FND", 23, "INTER_FUND"},
    {"TRAIN_SKILL", "YOUSEI_SKILL", 24, "INTER_SKILL"},
    {"TRAIN_BATTLE", "YOUSEI_BATTLE", 25, "INTER_BATTLE"},
    {"TRAIN_WEAPON", "YOUSEI_WEAPON", 26, "INTER_WEAPON"},
    {"ITEM_EQUP", "ITEM", 27, "INTER_ITEM"},
    {"ITEM_EXCHANGE", nullptr, -1, nullptr},
}};

// The maker of the upgrade and item pages (keys 2..7): a page object for the key, or null when
// the game has none for it (its page is then left out and its button does nothing). A page
// made here is owned by the switch; notify is what it calls with its notification codes.
class IInterPageMaker {
public:
    using Notify = orvascoEngine::function_callback<void(int, CSceneContext&)>;
    virtual ~IInterPageMaker() = default;
    virtual CGuiObject* MakePage(int key, const Notify& notify, CSceneContext& ctx) = 0;
};

// What an upgrade or item page offers the menu's notifications besides its reset: the remaining
// BP or FP shown again (codes 7 and 8), and the item equipment page's values for a status
// (code 2). A page without it gets only its reset.
class IInterPageRefresh {
public:
    virtual ~IInterPageRefresh() = default;
    virtual void RefreshRemain(CSceneContext& ctx) {}
    virtual void RefreshValues(CInterUnitStatus& status, CSceneContext& ctx) {}
};

class CInterStatusMenu : public CStateBase {
public:
    enum State : int { kIdle = 0, kCloseRequested = 1 };
    enum Arrow : int { kLeft = 0, kRight = 1 };
    enum PageKey : int { kPageBase = 0, kPageWeapon = 1, kPageExchange = 7 };
    static constexpr int kLinesPerList = 3;
    static constexpr int kMaxWeapons = 6;

    CInterStatusMenu() = default;
    // The shown weapon list leaves the weapon page first; both lists go before the children.
    ~CInterStatusMenu() override;

    void Update(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    // The screen's build (its OnInit).
    void OnInit(CSceneContext& ctx) override;

    void OnPageButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnArrowButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChangeButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnPanelNotify(int code, CSceneContext& ctx);

    // Fills both weapon lists from the status's weapons (at most six, three a list).
    void FillWeaponPages(CInterUnitStatus& status, CIntermissionContext& ctx);
    // Shows a page of the switch by name, filled for the current unit first when its fill
    // still waits; false when the switch has none of that name.
    bool ShowPage(const char* name);
    // Pages whose fill for the current unit still waits its turn.
    int PagesToFill() const { return m_fill.Waiting(); }

    // Set before the build to add the upgrade and item pages.
    std::shared_ptr<IInterPageMaker> pageMaker;
    // Set before the build to make the screen a part at a time (the intermission's set-up under
    // its dark screen): OnInit makes the first part, BuildNextPart each further one. Unset, OnInit
    // makes it whole. A screen shown before it is whole is finished first.
    bool buildInParts = false;
    // Makes the next part of the build; false once the screen is whole (nothing was made).
    bool BuildNextPart(CSceneContext& ctx);
    bool IsWhole() const { return m_buildPart < 0; }

    CPanel* StatusPanel() const { return m_statusPanel; }
    CCtrlPanel* PageSwitch() const { return m_pages; }
    CPanel* WeaponPage() const { return m_weaponPage; }
    CPanel* WeaponList(int i) const { return m_lists[i].get(); }
    CGuiObject* CancelWatcher() const { return m_cancel; }
    int ExchangePageKey() const { return m_exchangeKey; }

private:
    // The opening's fill for the current unit: the values beside the pages, the page of row
    // shown (filled now), the other pages posted a frame each. Back to the top menu without one.
    void ShowUnit(int row, CSceneContext& ctx);
    // Fills the page of the row (an index of kStatusPages) for the current unit as the opening
    // does; the item page's fill takes its exchange page with it.
    void FillPage(int row, CSceneContext& ctx);
    // The name of the fill step that fills the page of row.
    int FillStepOf(int row) const;
    // The row of kStatusPages of a page name or switch key; -1 when none.
    static int RowOf(const char* name);
    int RowOfKey(int key) const;
    bool IsExchangeShown() const;
    CGuiObject* PageOf(const char* name) const;
    // Whether the switch holds the page of a row of kStatusPages.
    bool HasPage(int row) const;
    // The weapon page shows list i in place of "PANEL".
    void PutWeaponList(int i);

    // The parts of the build, in order: the status panel with its page switch and the basic
    // page, the weapon page with its two lists, each page of the page maker, the pages' helps.
    void BuildFrame(CSceneContext& ctx);
    void BuildWeaponPage(CSceneContext& ctx);
    void BuildMadePage(int key, CSceneContext& ctx);
    void PrepareHelps(CSceneContext& ctx);

    // The next part of the build to make; -1 once the screen is whole.
    int m_buildPart = 0;
    CGuiObject* m_cancel = nullptr;
    CPanel* m_statusPanel = nullptr;
    IPanel* m_clearTitle = nullptr;
    IPanel* m_shortStatus = nullptr;
    IPanel* m_battleValues = nullptr;
    CCtrlPanel* m_pages = nullptr;
    int m_exchangeKey = -1;
    CPanel* m_basicPage = nullptr;
    CPanel* m_weaponPage = nullptr;
    std::unique_ptr<CPanel> m_lists[2];
    // The list the weapon page holds now (not owned by the page).
    CPanel* m_listInPage = nullptr;
    int m_shownList = 0;
    // The pages' fills still to come, one a frame, each named by its row.
    orvascoEngine::CFrameWorkQueue m_fill;
    // The context the fills read the current unit from (the one the opening was given).
    CSceneContext* m_fillContext = nullptr;
    // The opening ran in this frame: its fill was the frame's share.
    bool m_openedThisFrame = false;
};

} // namespace VDR
