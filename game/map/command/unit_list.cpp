/*
 * Lists the player's units as pages of chips and answers with the chosen unit's id or a cancel.
 * Reset builds the panel, the order screen and the handlers; OnInit takes the mode from the value
 * stack, filters the units once and has Refill make the pages, which each new order makes again.
 * Each ending leaves an answer on the stack and sets kFinishing, on which Update scrolls the map
 * if needed and returns. The spirit search runs as a called state, and a unit chosen there becomes
 * the list's own answer.
 */
#include "game/map/command/unit_list.h"

#include <algorithm>
#include <string>

#include "engine/core/error_log.h"
#include "game/gui/help_once.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/unit_order_screen.h"
#include "game/map/command/command_arguments.h"
#include "game/map/command/spirit_command.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/ai/phase_upkeep.h"
#include "game/map/view/map_view.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr const char* kListName = "KENSAKU";
constexpr const char* kListPageName = "CHARAS";
// The help topic of the list.
constexpr int kListHelp = 20;

// Switches input and drawing together, so a hidden object cannot be clicked. Null is accepted
// because the panel's parts are looked up by name and may be absent.
void Show(CGuiObject* obj, bool shown)
{
    if (!obj)
        return;
    obj->SetActive(shown);
    obj->SetVisible(shown);
}

// Puts obj into the panel as its child name, deleting the child there before.
void ReplaceNamed(CPanel& panel, CGuiObject* obj, const char* name)
{
    // The name has to be known to the panel before a child can be put under it.
    if (panel.FindChildKey(name) < 0)
        panel.RegisterChildName(name);
    // Pointers to the former child are dead after this, which is why Refill stores m_pages anew.
    delete panel.ReplaceChild(obj, name, true);
}

int SortValue(const UnitListEntry& e, CMapUnit& unit, int key)
{
    CMapUnitStatus& s = unit.status;
    switch (key) {
    case unit_list::kLevel: return s.level;
    case unit_list::kHp: return s.GetHp();
    case unit_list::kEn: return s.GetEn();
    case unit_list::kSp: return s.GetSp();
    case unit_list::kMorale: return s.GetMorale();
    case unit_list::kNext: return s.expNext;
    // The default order uses the running number given by the filter, not the unit id, so sorting
    // by it restores the order of the side's list.
    default: return e.number;
    }
}

} // namespace

// Mode 1 keeps each id of the side's list, even one whose unit is missing. Other modes keep only
// units that exist, live, stand on a cell and are not computer controlled. Numbers count kept
// entries only: ids 4, 7, 9 with 7 dead give 1 for unit 4 and 2 for unit 9.
std::vector<UnitListEntry> FilterOwnLivingUnits(CSlgWorld& world, int mode)
{
    std::vector<UnitListEntry> entries;
    const std::vector<std::int32_t>* list = world.SideList(unit_side::kPlayer);
    if (!list)
        return entries;
    int number = 0;
    for (std::int32_t id : *list) {
        CMapUnit* unit = world.FindUnit(id);
        if (mode != 1 && (!unit || !unit->IsAlive() || unit->placement.cell < 0 || IsComputerControlled(unit)))
            continue;
        entries.push_back({++number, id});
    }
    return entries;
}

void SortUnitListEntries(std::vector<UnitListEntry>& entries, int key, int direction, CSlgWorld& world)
{
    if (key < 0 || key >= unit_list::kKeyCount)
        key = unit_list::kId;
    const bool descending = direction != 0;
    // Stable, so equal values keep the order they had before: sorting by HP and then by level
    // leaves units of one level in HP order. Descending compares with > instead of reversing the
    // result, so ties keep their order there too.
    std::stable_sort(entries.begin(), entries.end(), [&](const UnitListEntry& a, const UnitListEntry& b) {
        CMapUnit* ua = world.FindUnit(a.unitId);
        CMapUnit* ub = world.FindUnit(b.unitId);
        if (!ua || !ub)
            return ua && !ub;  // a unit goes before a missing one; two missing keep their order
        const int va = SortValue(a, *ua, key);
        const int vb = SortValue(b, *ub, key);
        return descending ? va > vb : va < vb;
    });
}

int UnitListPageCount(const std::vector<UnitListEntry>& entries, CSlgWorld& world)
{
    // Must count as Refill does, which skips entries without a unit. The division rounds up: a
    // full page gives 1, one unit more gives 2, and no units give 0.
    const auto listed = std::count_if(entries.begin(), entries.end(),
                                      [&world](const UnitListEntry& e) { return world.FindUnit(e.unitId) != nullptr; });
    return static_cast<int>((listed + unit_list::kChipsPerPage - 1) / unit_list::kChipsPerPage);
}

void CUnitListState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    // These point at or into the children just deleted. They are cleared before anything can fail,
    // so a failed set-up leaves nulls for the later checks, and OnInit answers with a cancel.
    m_panel = nullptr;
    m_pages = nullptr;
    m_order = nullptr;
    m_pageChange = nullptr;
    m_pageButton = nullptr;
    m_pageNumber = nullptr;
    m_search = nullptr;
    m_searchCaption = nullptr;
    m_definitions = CommandDefinitions(m_sources, ctx);
    m_panel = CreateObjectAs<CPanel>(m_definitions, kListName);
    if (!m_panel) {
        orvascoEngine::CErrorLog::Instance().Out("unit list: no panel \"%s\"", kListName);
        return;
    }
    AddChild(m_panel, 0);
    m_order = new CUnitOrderScreen();
    m_order->Build(m_definitions, ctx);
    m_order->orderHandler.BindMember(this, &CUnitListState::OnOrder);
    // Placed in the panel, which holds it from here on; m_order only refers to it.
    ReplaceNamed(*m_panel, m_order, "SORT");
    GuiHandler buttons;
    buttons.BindMember(this, &CUnitListState::OnButton);
    // Kept as a member because Refill binds it to new chip buttons each time it rebuilds the
    // pages.
    m_chipHandler.BindMember(this, &CUnitListState::OnChip);
    m_pageChange = m_panel->FindChild("PAGECHANGE");
    m_pageButton = dynamic_cast<CButton*>(m_panel->FindByPath("PAGECHANGE/BUTTON"));
    if (m_pageButton)
        BindHandler(m_pageButton, buttons, kPageButton);
    m_pageNumber = dynamic_cast<CNumberBase*>(m_panel->FindByPath("PAGECHANGE/PAGE"));
    m_search = m_panel->FindChild("SP_KENSAKU");
    // A button's caption is named after it; it comes and goes with the button.
    m_searchCaption = m_panel->FindChild("SP_KENSAKU_T");
    if (auto* search = dynamic_cast<CButton*>(m_search))
        BindHandler(search, buttons, kSearchButton);
}

void CUnitListState::OnInit(CSceneContext& ctx)
{
    // Taken off the stack before any check, so the argument does not stay behind when the list
    // cannot be shown.
    m_mode = UnitListArguments::Pop(ctx).mode;
    CSlgWorld* world = AsWorld(ctx);
    if (!m_panel || !world) {
        // The cancel is pushed here and Update does the returning, the same path as an ordinary
        // ending.
        UnitChoiceResult{}.Push(ctx);
        SetState(kFinishing);
        return;
    }
    m_entries = FilterOwnLivingUnits(*world, m_mode);
    Refill(unit_list::kId, 0, *world);
    Show(m_search, m_mode == 0);
    Show(m_searchCaption, m_mode == 0);
    if (ctx.input)
        ctx.input->SetLocked(false);
    SetState(kWaiting);
    ShowHelpOnce(kListHelp, *world, ctx);
}

// Sorts the entries, builds a complete new set of pages and swaps it into the panel at the end. An
// unknown key falls back to kId before it is used, because it also picks the figure shown in each
// row.
void CUnitListState::Refill(int key, int direction, CSlgWorld& world)
{
    if (!m_panel || !m_definitions)
        return;
    if (key < 0 || key >= unit_list::kKeyCount)
        key = unit_list::kId;
    SortUnitListEntries(m_entries, key, direction, world);
    // The order screen is told the key really used, so its label agrees with the list after a
    // fallback.
    if (m_order) {
        m_order->key = key;
        m_order->direction = direction;
        m_order->RefreshSortLabel();
    }
    m_pageCount = UnitListPageCount(m_entries, world);
    auto newPage = [this]() -> CGuiObject* {
        CGuiObject* page = m_definitions->CreateObject(kListPageName);
        if (!page) {
            orvascoEngine::CErrorLog::Instance().Out("unit list: no page \"%s\"", kListPageName);
            // An empty panel stands in, so the code below has a page to work on; it finds no chip
            // slots there and fills nothing.
            page = new CPanel();
        }
        return page;
    };
    CCtrlPanel* book = nullptr;
    CGuiObject* page = newPage();
    CGuiObject* pages = page;
    // A single page goes into the panel directly and hides the page button. Any other count uses a
    // book, including 0, where the book holds one page whose chips are all removed below.
    if (m_pageCount == 1) {
        Show(m_pageChange, false);
    } else {
        Show(m_pageChange, true);
        book = new CCtrlPanel();
        book->AddChild(page, "0");
        pages = book;
    }
    int chip = 1;
    int pageNumber = 0;
    for (const UnitListEntry& entry : m_entries) {
        CMapUnit* unit = world.FindUnit(entry.unitId);
        // An entry whose unit is gone takes no chip.
        if (!unit)
            continue;
        // The first page was added as "0", so the next ones become "1", "2" and so on, while chip
        // starts again at 1 because the slots are named from CHARACHIP1.
        if (chip > unit_list::kChipsPerPage && book) {
            page = newPage();
            book->AddChild(page, std::to_string(++pageNumber));
            chip = 1;
        }
        auto* chipPanel = dynamic_cast<IPanel*>(page);
        IPanel* slot = chipPanel ? dynamic_cast<IPanel*>(chipPanel->FindChild("CHARACHIP" + std::to_string(chip))) : nullptr;
        // Counted before the slot check, so a page lacking a slot still uses up that place and the
        // number of pages stays in step with m_pageCount.
        ++chip;
        if (!slot)
            continue;
        if (auto* button = dynamic_cast<CStateButton*>(slot->FindChild("CHIP"))) {
            if (unit->mapSymbols)
                unit->mapSymbols->SetButtonByName(
                    button, unit->placement.actionState == unit_state::kBefore ? "BUTTON_INTER" : "BUTTON_SLG", 0, 0);
            // The button's value is the unit id itself, so OnChip can push it without a lookup and
            // a new order cannot make it point at another unit.
            BindHandler(button, m_chipHandler, unit->id);
        }
        if (auto* sort = dynamic_cast<CCtrlPanel*>(slot->FindChild("SORT"))) {
            FillMapUnitRow(*sort, entry.number, *unit);
            // The key doubles as the index of the figure to show, so the children of SORT have to
            // follow the order of the unit_list keys.
            sort->Select(key);
        }
    }
    if (auto* last = dynamic_cast<IPanel*>(page)) {
        // chip now stands at the first unused slot of the last page; the rest are removed so that
        // no empty chips show. With no units it is still 1 and the whole page is cleared.
        for (; chip <= unit_list::kChipsPerPage; ++chip)
            last->DeleteChild("CHARACHIP" + std::to_string(chip));
    }
    if (book) {
        // The label counts from 1 and the book from 0; both are put back to the first page after
        // each rebuild.
        if (m_pageNumber)
            m_pageNumber->SetValue(1);
        book->Select(0);
    }
    // The old pages are deleted here, once the new ones are complete. The order screen, which may
    // be the caller, is a different child and survives.
    ReplaceNamed(*m_panel, pages, kListPageName);
    m_pages = pages;
}

// Holds back the chips, paging and search while the order screen is busy; they stay visible. The
// search is touched only in mode 0, because elsewhere it is hidden and must not be activated.
void CUnitListState::SetListActive(bool active)
{
    if (m_pages)
        m_pages->SetActive(active);
    if (m_pageButton)
        m_pageButton->SetActive(active);
    if (m_search && m_mode == 0)
        m_search->SetActive(active);
}

void CUnitListState::OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    if (event->value == kPageButton) {
        // The label itself holds the current page. Going past the last wraps round: with 3 pages
        // the button leads 1, 2, 3, 1. Without a label the result is page 1 each time.
        int page = (m_pageNumber ? m_pageNumber->GetValue() : 0) + 1;
        if (page > m_pageCount || page < 1)
            page = 1;
        if (m_pageNumber)
            m_pageNumber->SetValue(page);
        if (auto* book = dynamic_cast<CCtrlPanel*>(m_pages))
            book->Select(page - 1);
        return;
    }
    if (event->value == kSearchButton && m_mode == 0) {
        // Locked for the change of state; OnMessage unlocks it if the search comes back without a
        // choice.
        if (ctx.input)
            ctx.input->SetLocked(true);
        CallState(map_state::kSpiritSearch);
    }
}

void CUnitListState::OnChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // The state check lets only the first click answer: after it the state is kFinishing, so a
    // second one cannot push another id.
    if (!IsDecideEvent(event) || GetState() != kWaiting)
        return;
    UnitChoiceResult{event->value}.Push(ctx);
    SetState(kFinishing);
}

void CUnitListState::OnOrder(int key, int direction, CSceneContext& ctx)
{
    // The order screen sends two special keys to say that it has opened or closed; other keys are
    // real sort requests.
    if (key == CUnitOrderScreen::kBusy) {
        SetListActive(false);
        // Update does nothing in this state, so a cancel released while ordering does not close
        // the list as well.
        SetState(kOrdering);
    } else if (key == CUnitOrderScreen::kIdleAgain) {
        SetListActive(true);
        SetState(kWaiting);
    } else if (CSlgWorld* world = AsWorld(ctx)) {
        Refill(key, direction, *world);
    }
}

void CUnitListState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kWaiting:
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased) {
            UnitChoiceResult{}.Push(ctx);
            SetState(kFinishing);
        }
        return;
    case kFinishing: {
        if (ctx.input)
            ctx.input->SetLocked(true);
        CSlgWorld* world = AsWorld(ctx);
        // Only looked at, not taken: the answer has to remain on the stack for the state that
        // called the list.
        const UnitChoiceResult chosen = UnitChoiceResult::PeekOrCancel(ctx);
        CMapUnit* unit = world && !chosen.Cancelled() && m_mode == UnitListArguments::kMapList
                             ? world->FindUnit(chosen.unitId)
                             : nullptr;
        // Only a unit on a cell is scrolled to.
        if (unit && world->map && world->GetCell(unit->placement.cell)) {
            world->map->CenterOnCell(unit->placement.cell);
            int x = 0, y = 0;
            // Asked for after centring, because the scroll changes where the cell stands on the
            // screen.
            if (world->map->GetCellPos(unit->placement.cell, &x, &y, false) && ctx.input)
                ctx.input->SetPointerPos(x + 28, y + 14);
        }
        // Set back before returning, so a finished call leaves no kFinishing behind.
        SetState(kWaiting);
        ReturnState();
        return;
    }
    default:
        return;
    }
}

void CUnitListState::OnMessage(int, CSceneContext& ctx)
{
    // The search's choice is the list's own answer.
    if (!UnitChoiceResult::PeekOrCancel(ctx).Cancelled()) {
        SetState(kFinishing);
        return;
    }
    // Takes the search's cancel off the stack; left there, it would lie beneath the list's own
    // answer.
    UnitChoiceResult::Pop(ctx);
    if (ctx.input)
        ctx.input->SetLocked(false);
    SetState(kWaiting);
}

} // namespace VDR
