// The intermission's first screen: the campaign header, the party as pages of nine unit chips
// showing the current sort key, the order screen, the short status of the pointed unit, and
// the buttons "SAVE", "TOTITLE" (the system menu) and "NEXTSTAGE".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/gui_container.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"

namespace VDR {

class CCtrlPanel;
class CIntermissionContext;
class CNumberBase;
class CUnitOrderScreen;
class IPanel;

class CInterTopMenu : public IGuiContainer {
public:
    enum State : int { kIdle = 0, kSortRequested = 1 };
    enum Button : int { kNextPage = 0, kSave = 1, kToTitle = 3, kNextStage = 4 };
    static constexpr int kChipsPerPage = 9;
    // Where the event mark sits inside a chip.
    static constexpr int kEventMarkX = 16;
    static constexpr int kEventMarkY = -40;

    CInterTopMenu() = default;
    // The chips belong to the units: the pages forget them before the panels go.
    ~CInterTopMenu() override;

    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    // The screen's build (its OnInit).
    void OnInit(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override;

    // Rebuilds the chip pages in list order, each chip on the page of key.
    void BuildChipView(int key, CIntermissionContext& ctx);
    // Every chip page forgets its children without deleting them.
    void EmptyChipPages();

    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChipEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnSystemMenu(int choice, CSceneContext& ctx);
    void OnOrderScreen(int key, int direction, CSceneContext& ctx);

    int PageCount() const { return m_pageCount; }
    CPanel* MainPanel() const { return m_main.get(); }
    CSystemMenu* SystemMenu() const { return m_systemMenu.get(); }
    CUnitOrderScreen* OrderScreen() const { return m_order; }
    CGuiObject* ChipView() const { return m_chipView; }
    CGuiObject* PageChanger() const { return m_pageChanger; }
    CNumberBase* PageNumber() const { return m_pageNumber; }
    IPanel* ShortStatus() const { return m_shortStatus; }

private:
    int m_pageCount = 0;
    std::unique_ptr<CPanel> m_main;
    std::unique_ptr<CSystemMenu> m_systemMenu;
    IPanel* m_header = nullptr;
    CGuiObject* m_chipView = nullptr;
    bool m_chipViewPaged = false;
    CGuiObject* m_pageChanger = nullptr;
    CNumberBase* m_pageNumber = nullptr;
    CUnitOrderScreen* m_order = nullptr;
    IPanel* m_shortStatus = nullptr;
    CButton* m_saveButton = nullptr;
    // Where each shown chip stands: its page and its slot name.
    std::vector<std::pair<CPanel*, std::string>> m_placed;
};

} // namespace VDR
