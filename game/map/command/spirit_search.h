// Map state 46: which of the player's living units know a spirit. One button per spirit; the
// chosen spirit lists its users by current SP, five rows to a page; a chip returns its unit id,
// cancel -1.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/map/command/command_sources.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CMapUnit;
class CGuiDef;
class CNumberObject;
class CPanel;
class CSlgWorld;

// The buttons of "COMMAND" in spirit-id order (button i stands for spirit i).
extern const char* const kSpiritSearchButtons[34];

// The ids of the player side's units that exist, are alive and know the spirit, stably sorted by
// current SP (ascending).
std::vector<int> FilterSpiritUsers(int spirit, CSlgWorld& world);
// The SP a unit would pay for the spirit, as the search shows it (GetEffectiveSpiritCost of
// its slot's cost).
int SearchSpiritCost(CMapUnit& unit, int spirit);

class CSpiritSearchState : public CStateBase {
public:
    static constexpr int kRowsPerPage = 5;

    explicit CSpiritSearchState(const CommandSources& sources) : m_sources(sources) {}

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // Rebuilds the result list for a spirit (nothing changes but the hiding when no unit has it).
    void ShowSpiritUsers(int spirit, CSlgWorld& world);

    CPanel* SearchPanel() const { return m_panel; }
    CGuiObject* ResultList() const { return m_resultList; }
    CButton* PageButton() const { return m_pageButton; }
    CNumberObject* PageNumber() const { return m_pageNumber; }
    int PageCount() const { return m_pageCount; }

private:
    void FillRow(CGuiObject* page, CMapUnit& unit, int row, int spirit);
    void Finish(CSceneContext& ctx);

    CommandSources m_sources;
    CGuiDef* m_definitions = nullptr;
    CPanel* m_panel = nullptr;          // child 0
    CGuiObject* m_resultList = nullptr; // the panel's "CHARASP_5" once a search was shown
    CButton* m_pageButton = nullptr;
    CNumberObject* m_pageNumber = nullptr;
    int m_pageCount = 0;
    GuiHandler m_buttonHandler;
    GuiHandler m_chipHandler;
};

} // namespace VDR
