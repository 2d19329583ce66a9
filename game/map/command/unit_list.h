// The entries of the map's unit list and their order: which player units are listed, how the
// seven sort keys compare them, and how many chip pages they fill.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/map/command/command_sources.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CGuiDef;
class CNumberBase;
class CPanel;
class CSlgWorld;
class CUnitOrderScreen;

// A listed unit: its position (from 1) in the player side's list when the list opened.
struct UnitListEntry {
    int number = 0;
    int unitId = -1;
};

namespace unit_list {
enum : int { kChipsPerPage = 9 };
// The sort keys: entry number, level, HP, EN, SP, morale, experience to the next level.
enum SortKey : int { kId, kLevel, kHp, kEn, kSp, kMorale, kNext, kKeyCount };
} // namespace unit_list

// Mode 0 (any mode other than 1): the player side's units that exist, are alive, stand on a
// cell and are under the player's control; mode 1: the whole player side. Numbered from 1 in
// list order.
std::vector<UnitListEntry> FilterOwnLivingUnits(CSlgWorld& world, int mode);
// A stable sort by key (any other key sorts as the number), ascending for direction 0 and
// descending otherwise. Entries without a unit go after all others in both directions and
// keep their order.
void SortUnitListEntries(std::vector<UnitListEntry>& entries, int key, int direction, CSlgWorld& world);
// Pages of nine chips over the entries that have a unit.
int UnitListPageCount(const std::vector<UnitListEntry>& entries, CSlgWorld& world);

// Map state 45: the player's units as chips, nine to a page, in the order of the embedded order
// screen; a chip (or a unit found by the spirit search, mode 0 only) answers its id, cancel -1.
// The caller pushes the mode: 1 lists the whole player side and neither searches nor scrolls.
class CUnitListState : public CStateBase {
public:
    enum Step : int { kWaiting = 0, kOrdering = 1, kFinishing = 2 };
    enum Button : int { kPageButton = 0, kSearchButton = 1 };

    explicit CUnitListState(const CommandSources& sources) : m_sources(sources) {}

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // The order screen's handler: -2 it holds the input, -1 it is idle again, 0..6 a new order.
    void OnOrder(int key, int direction, CSceneContext& ctx);
    // Sorts, then deals every chip again from the first page.
    void Refill(int key, int direction, CSlgWorld& world);

    CPanel* ListPanel() const { return m_panel; }
    CGuiObject* ChipPages() const { return m_pages; }
    CUnitOrderScreen* OrderScreen() const { return m_order; }
    CGuiObject* PageChange() const { return m_pageChange; }
    CNumberBase* PageNumber() const { return m_pageNumber; }
    CGuiObject* SearchButton() const { return m_search; }
    int PageCount() const { return m_pageCount; }
    int Mode() const { return m_mode; }
    const std::vector<UnitListEntry>& Entries() const { return m_entries; }

private:
    void SetListActive(bool active);

    CommandSources m_sources;
    CGuiDef* m_definitions = nullptr;
    CPanel* m_panel = nullptr;            // "KENSAKU", child 0
    CGuiObject* m_pages = nullptr;        // in the panel as "CHARAS"
    CUnitOrderScreen* m_order = nullptr;  // in the panel as "SORT"
    CGuiObject* m_pageChange = nullptr;   // "PAGECHANGE"
    CButton* m_pageButton = nullptr;      // "PAGECHANGE/BUTTON"
    CNumberBase* m_pageNumber = nullptr;  // "PAGECHANGE/PAGE"
    CGuiObject* m_search = nullptr;       // "SP_KENSAKU"
    CGuiObject* m_searchCaption = nullptr;  // its words, "SP_KENSAKU_T"
    int m_mode = 0;
    int m_pageCount = 0;
    std::vector<UnitListEntry> m_entries;
    GuiHandler m_chipHandler;
};

} // namespace VDR
