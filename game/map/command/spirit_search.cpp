/*
 * Lets the player search for the units that have a given spirit and pick one of them. Reset builds
 * the panel and binds a button to each spirit; pressing one makes ShowSpiritUsers filter and sort
 * the player's units and build a fresh list of result pages. Pressing a unit's chip pushes its id
 * as a UnitChoiceResult, a cancel pushes an empty one, and the next Update closes the state. Reset
 * has to run before OnInit, which cancels at once when there is no panel.
 */
#include "game/map/command/spirit_search.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "game/data/ability_effect.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/map/command/command_arguments.h"
#include "game/map/command/spirit_command.h"
#include "game/map/world/map_services.h"
#include "game/map/world/world.h"
#include "game/gui/ability_look.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

// The position in this table is the spirit id: Reset binds each button to its index, and that
// value is searched for. \"NEKKETSU\" is 0 and \"KASOKU\" is 8, so reordering the names would make
// buttons search for other spirits.
const char* const kSpiritSearchButtons[34] = {
    "NEKKETSU", "TAMASHII",  "HIRAMEKI", "FUKUTSU",  "TEPPEKI",   "SYUUTYUU",  "HITTYUU",    "KANNOU",   "KASOKU",
    "CHOYAKU",  "KAKUSEI",   "SAIDOU",   "KONJO",    "DOKONJO",   "SHINRAI",   "YUJOU",      "HOKYUU",   "KITAI",
    "KIAI",     "GEKIREI",   "SOGEKI",   "CHOKUGEKI", "TOTSUGEKI", "TEISATSU", "DATSURYOKU", "TEKAGEN",  "KISEKI",
    "KOUUN",    "SYUKUFUKU", "DORYOKU",  "OUEN",     "SHINNEN",   "INORI",     "CHOHATSU",
};

namespace {

constexpr const char* kPanelName = "PANEL_KENSAKU";
// Serves both as the definition a result page is created from and as the name the list is
// registered under in the panel.
constexpr const char* kSearchPageName = "CHARASP_5";
// Sub-states.
constexpr int kBrowsing = 0;
constexpr int kFinishing = 1;

IPanel* AsPanel(CGuiObject* obj) { return dynamic_cast<IPanel*>(obj); }

// A null parent, or one that isn't a panel, gives null, so lookups can be chained without a check
// at each step.
CGuiObject* FindIn(CGuiObject* parent, const std::string& path)
{
    IPanel* panel = AsPanel(parent);
    return panel ? panel->FindByPath(path) : nullptr;
}

// Ignores null, so callers can pass parts that the definition may lack or a list that hasn't been
// built yet.
void Show(CGuiObject* obj, bool active, bool visible)
{
    if (!obj)
        return;
    obj->SetActive(active);
    obj->SetVisible(visible);
}

void HideTip(CSceneContext& ctx)
{
    // The game root is asked first; the map services are used only when the context has no root.
    if (ctx.gameRoot) {
        ctx.gameRoot->HideTip();
    } else if (CSlgWorld* world = AsWorld(ctx); world && world->services) {
        world->services->HideTip();
    }
}

} // namespace

std::vector<int> FilterSpiritUsers(int spirit, CSlgWorld& world)
{
    std::vector<int> ids;
    const std::vector<std::int32_t>* list = world.SideList(unit_side::kPlayer);
    if (!list)
        return ids;
    for (std::int32_t id : *list) {
        CMapUnit* unit = world.FindUnit(id);
        if (unit && unit->IsAlive() && unit->status.HasSpirit(spirit))
            ids.push_back(id);
    }
    // Units with the least SP come first, and equal ones keep their order in the side list: SP 30,
    // 10, 30 becomes 10, then both 30s as listed. The lookups here need no null check because only
    // ids of units just found were added.
    std::stable_sort(ids.begin(), ids.end(), [&world](int a, int b) {
        return world.FindUnit(a)->status.GetSp() < world.FindUnit(b)->status.GetSp();
    });
    return ids;
}

int SearchSpiritCost(CMapUnit& unit, int spirit)
{
    return GetEffectiveSpiritCost(spirit, unit.status.GetSpiritCost(spirit),
                                  unit.status.GetSkillLevel(skill::CONCENT) >= 0);
}

void CSpiritSearchState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    m_panel = nullptr;
    m_resultList = nullptr;
    m_pageButton = nullptr;
    m_pageNumber = nullptr;
    m_pageCount = 0;
    // Kept as a member because ShowSpiritUsers creates result pages from it later, on each search.
    m_definitions = CommandDefinitions(m_sources, ctx);
    m_panel = CreateObjectAs<CPanel>(m_definitions, kPanelName);
    if (!m_panel) {
        CErrorLog::Instance().Out("spirit search: no panel \"%s\"", kPanelName);
        return;
    }
    AddChild(m_panel, 0);
    // Both handlers are bound before any button receives them; the chip handler is used later, in
    // FillRow.
    m_buttonHandler.BindMember(this, &CSpiritSearchState::OnButton);
    m_chipHandler.BindMember(this, &CSpiritSearchState::OnChip);

    m_pageButton = dynamic_cast<CButton*>(m_panel->FindByPath("CHANGE/BUTTON"));
    // -1 can't clash with a spirit id, as those start at 0; OnButton uses it to tell the page
    // button from the spirit buttons.
    if (m_pageButton)
        BindHandler(m_pageButton, m_buttonHandler, -1);
    m_pageNumber = dynamic_cast<CNumberObject*>(m_panel->FindByPath("CHANGE/PAGE"));

    CGuiObject* commands = m_panel->FindChild("COMMAND");
    for (int id = 0; id < static_cast<int>(std::size(kSpiritSearchButtons)); ++id) {
        auto* button = dynamic_cast<CStateButton*>(FindIn(commands, kSpiritSearchButtons[id]));
        if (!button)
            continue;
        // Without a spirit registry the button keeps its defined look but still starts a search.
        if (m_sources.spirits)
            ApplyAbilityButtonWithHandler(*m_sources.spirits, button, id, m_buttonHandler, id);
        else
            BindHandler(button, m_buttonHandler, id);
    }
}

void CSpiritSearchState::OnInit(CSceneContext& ctx)
{
    if (!m_panel) {
        // Nothing to show: the caller gets a cancel at once.
        UnitChoiceResult{}.Push(ctx);
        Finish(ctx);
        return;
    }
    // No search has been made yet, so the list and the paging controls stay hidden until
    // ShowSpiritUsers has something to show.
    Show(m_resultList, false, false);
    Show(m_pageButton, false, false);
    if (m_pageNumber)
        m_pageNumber->SetVisible(false);
    if (ctx.input)
        ctx.input->SetLocked(false);
    SetState(kBrowsing);
}

void CSpiritSearchState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kBrowsing:
        // The cancel is read only while browsing, so it adds no second result once a choice has
        // moved the state to kFinishing.
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased) {
            UnitChoiceResult{}.Push(ctx);
            SetState(kFinishing);
        }
        break;
    case kFinishing:
        Finish(ctx);
        break;
    default:
        break;
    }
}

// Locks the input that OnInit opened and returns; the result must already be on the stack.
void CSpiritSearchState::Finish(CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetLocked(true);
    ReturnState();
    HideTip(ctx);
}

void CSpiritSearchState::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    if (event->value == -1) {
        if (!m_pageNumber || m_pageCount <= 0)
            return;
        // Page numbers count from 1 and wrap around: with 3 pages, 3 becomes 4, which is past the
        // end, so 1 is shown and Select gets index 0.
        int page = m_pageNumber->GetValue() + 1;
        if (page > m_pageCount || page < 1)
            page = 1;
        m_pageNumber->SetValue(page);
        if (auto* pages = dynamic_cast<CCtrlPanel*>(m_resultList))
            pages->Select(page - 1);
        return;
    }
    if (CSlgWorld* world = AsWorld(ctx))
        ShowSpiritUsers(event->value, *world);
}

void CSpiritSearchState::OnChip(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // The value is the unit id bound in FillRow. The state isn't closed here but on the next
    // Update, through kFinishing.
    UnitChoiceResult{event->value}.Push(ctx);
    SetState(kFinishing);
}

void CSpiritSearchState::ShowSpiritUsers(int spirit, CSlgWorld& world)
{
    if (!m_panel || !m_definitions)
        return;
    const std::vector<int> users = FilterSpiritUsers(spirit, world);
    // With no users the earlier list is only hidden; it stays in the panel until a later search
    // replaces it.
    if (users.empty()) {
        Show(m_resultList, false, false);
        if (m_pageNumber)
            m_pageNumber->SetVisible(false);
        Show(m_pageButton, false, false);
        return;
    }
    // Rounds up so that a partly filled page counts: if a page held 5 rows, 6 users would give (6
    // + 4) / 5 = 2 pages.
    m_pageCount = static_cast<int>((users.size() + kRowsPerPage - 1) / kRowsPerPage);

    std::vector<CGuiObject*> pages;
    CCtrlPanel* ctrl = nullptr;
    CGuiObject* list = nullptr;
    for (int p = 0; p < m_pageCount; ++p) {
        CGuiObject* page = m_definitions->CreateObject(kSearchPageName);
        if (!page) {
            CErrorLog::Instance().Out("spirit search: no page \"%s\"", kSearchPageName);
            // An empty panel keeps the page count and indexes valid; FillRow finds no row in it
            // and does nothing.
            page = new CPanel();
        }
        pages.push_back(page);
    }
    if (m_pageCount == 1) {
        Show(m_pageButton, false, false);
        if (m_pageNumber)
            m_pageNumber->SetVisible(false);
        // A single page goes into the panel directly. Only several pages need a CCtrlPanel, whose
        // children are named by page index from \"0\".
        list = pages[0];
    } else {
        Show(m_pageButton, true, true);
        if (m_pageNumber)
            m_pageNumber->SetVisible(true);
        ctrl = new CCtrlPanel();
        for (int p = 0; p < m_pageCount; ++p)
            ctrl->AddChild(pages[static_cast<size_t>(p)], std::to_string(p));
        list = ctrl;
    }

    int row = 1;
    size_t page = 0;
    for (int id : users) {
        // Rows count from 1 and pages from 0: with 5 rows to a page, the sixth user lands on page
        // 1, row 1.
        if (row > kRowsPerPage) {
            row = 1;
            ++page;
        }
        FillRow(pages[page], *world.FindUnit(id), row, spirit);
        ++row;
    }
    // Only the last page can have rows left over, so the unused ones are removed there. With 6
    // users and 5 rows to a page, row is 2 after the loop and rows 2 to 5 go; a full page loses
    // none.
    if (IPanel* last = AsPanel(pages.back())) {
        for (; row <= kRowsPerPage; ++row)
            last->DeleteChild("CHARASP" + std::to_string(row));
    }
    if (ctrl) {
        if (m_pageNumber)
            m_pageNumber->SetValue(1);
        ctrl->Select(0);
    }
    // The name is registered once, on the first search that finds users, so that ReplaceChild has
    // an entry to put the list under.
    if (m_panel->FindChildKey(kSearchPageName) < 0)
        m_panel->RegisterChildName(kSearchPageName);
    // The old list is handed back and deleted here; m_resultList still points at it until the next
    // line but one, so nothing may use that member in between.
    CGuiObject* old = m_panel->ReplaceChild(list, kSearchPageName, true);
    delete old;
    m_resultList = list;
    Show(m_resultList, true, true);
}

void CSpiritSearchState::FillRow(CGuiObject* page, CMapUnit& unit, int row, int spirit)
{
    CGuiObject* rowPanel = FindIn(page, "CHARASP" + std::to_string(row));
    if (!rowPanel)
        return;
    const int cost = SearchSpiritCost(unit, spirit);
    if (auto* chip = dynamic_cast<CStateButton*>(FindIn(rowPanel, "CHIP"))) {
        if (unit.mapSymbols) {
            // Units that haven't acted yet get a different button look from all the others.
            const char* look = unit.placement.actionState == unit_state::kBefore ? "BUTTON_INTER" : "BUTTON_SLG";
            unit.mapSymbols->SetButtonByName(chip, look, 0, 0);
        }
        // The unit id travels as the event value and becomes the search result in OnChip.
        BindHandler(chip, m_chipHandler, unit.id);
        chip->SetTooltipText(SJIS("消費SP：") + std::to_string(cost));
    }
    if (auto* gauge = dynamic_cast<CGauge*>(FindIn(rowPanel, "SP_CHARA/GAGE"))) {
        // The second and third counter parts are hidden so that only the first number remains
        // visible beside the gauge.
        if (CGuiObject* max = gauge->GetCounterPart2())
            max->SetVisible(false);
        if (CGuiObject* slash = gauge->GetCounterPart3())
            slash->SetVisible(false);
        const int current = unit.status.GetSp();
        gauge->SetMaxAndValue(current, unit.status.fund[CFundValues::kSp]);
        if (CNumberSwitch* digits = gauge->GetCounterPart1())
            digits->SelectDigits(cost > current ? 1 : 0);
    }
}

} // namespace VDR
