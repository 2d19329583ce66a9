/*
 * Builds, fills and closes the status screen of one unit. BeginPanels and repeated BuildPanelsStep
 * calls create the panels, or Reset runs the same steps in one go; OnInit then finds the target
 * unit, hides the map view, fills the panels and sends the pointer onto the screen. Update and
 * OnPointerArrived work through the shared state value, which decides whether the end of a glide
 * opens the screen for input or returns the state. The two weapon pages belong to this object even
 * while one of them hangs in the panel tree, so page changes swap them without deleting.
 */
#include "game/map/command/unit_status_state.h"

#include <string>

#include "engine/core/error_log.h"
#include "game/data/game_data_root.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/panel_proxy.h"
#include "game/gui/scene_base.h"
#include "game/map/command/target_state.h"
#include "game/map/world/command_result.h"
#include "game/map/view/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/turn_display.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kFocusDefault = 0;

void ShowActive(CGuiObject* obj, bool on)
{
    if (!obj)
        return;
    obj->SetActive(on);
    obj->SetVisible(on);
}

void ShowMapView(CSlgWorld& world, bool shown)
{
    // The turn ball would stand under the pages' top right panel: it goes with the map view.
    if (world.effectLayer && world.effectLayer->turnDisplay)
        world.effectLayer->turnDisplay->SetVisible(shown);
    if (!world.map)
        return;
    world.map->SetActive(shown);
    world.map->SetVisible(shown);
}

} // namespace

CUnitStatusState::CUnitStatusState() = default;

CUnitStatusState::~CUnitStatusState() { ForgetPanels(); }

// Must run while the child panels still exist, because m_weapon points into them: BeginPanels
// calls this before DeleteAllChildren, and the destructor's body runs before the base class is
// destroyed. An attached status panel is a child and is not deleted here; m_building covers one
// that is still under construction.
void CUnitStatusState::ForgetPanels()
{
    // The page shown sits in "WEAPON"; it must not be deleted twice.
    if (m_weapon) {
        CGuiObject* shown = m_weapon->DetachChild("PANEL");
        if (shown != m_pages[0] && shown != m_pages[1])
            delete shown;
    }
    delete m_pages[0];
    delete m_pages[1];
    delete m_building;
    m_pages[0] = m_pages[1] = nullptr;
    m_building = nullptr;
    m_weapon = nullptr;
    m_charaPanel = nullptr;
    m_status = nullptr;
}

void CUnitStatusState::Reset(CSceneContext& ctx)
{
    BeginPanels(ctx);
    while (BuildPanelsStep(ctx)) {
    }
}

void CUnitStatusState::BeginPanels(CSceneContext& ctx)
{
    ForgetPanels();
    DeleteAllChildren();
    m_buildStep = kBuildStatus;
    m_buildNext = 0;
}

// Returns true while there is more to build. If the status panel cannot be made, the build ends at
// once with false and m_status stays null, which OnInit checks.
bool CUnitStatusState::BuildPanelsStep(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    switch (m_buildStep) {
    case kBuildStatus:
        // m_building and m_buildNext carry the unfinished panel and the position in it from one
        // call to the next.
        if (defs && defs->BuildPanelStep("CHARA_STATUS", &m_building, &m_buildNext))
            return true;
        if (!m_building) {
            orvascoEngine::CErrorLog::Instance().Out("CUnitStatusState: no panel \"CHARA_STATUS\"");
            m_buildStep = kBuilt;
            return false;
        }
        AttachStatus();
        m_buildStep = kBuildFirstPage;
        return true;
    case kBuildFirstPage:
    case kBuildSecondPage: {
        const int i = m_buildStep == kBuildFirstPage ? 0 : 1;
        m_pages[i] = new CPanelProxy();
        AttachWeaponList(*m_pages[i], ctx, defs);
        if (i == 0) {
            m_buildStep = kBuildSecondPage;
            return true;
        }
        AttachPages();
        m_buildStep = kBuilt;
        return false;
    }
    default:
        return false;
    }
}

void CUnitStatusState::AttachStatus()
{
    m_status = m_building;
    // The panel is about to become a child; left set, this pointer would make ForgetPanels delete
    // it a second time.
    m_building = nullptr;
    AddChild(m_status, 1);
    m_status->SetParentPointer(this);
    m_charaPanel = dynamic_cast<CCtrlPanel*>(m_status->FindChild("CHARAPANEL"));
    m_weapon = m_charaPanel ? dynamic_cast<CPanel*>(m_charaPanel->FindChild("WEAPON")) : nullptr;
    GuiHandler menu;
    menu.BindMember(this, &CUnitStatusState::OnMenuSelect);
    if (auto* fund = dynamic_cast<CButton*>(m_status->FindByPath("MENU/FUND")))
        BindHandler(fund, menu, 0);
    if (auto* weapon = dynamic_cast<CButton*>(m_status->FindByPath("MENU/WEAPON")))
        BindHandler(weapon, menu, 1);
}

void CUnitStatusState::AttachPages()
{
    if (!m_weapon)
        return;
    // Only this first swap deletes what it displaces, the panel that came with the definition;
    // later swaps displace one of the two pages.
    delete m_weapon->ReplaceChild(m_pages[0], "PANEL", true);
    GuiHandler change;
    change.BindMember(this, &CUnitStatusState::OnChangePage);
    if (auto* b = dynamic_cast<CButton*>(m_weapon->FindByPath("CHANGE/BUTTON")))
        BindHandler(b, change, 0);
}

void CUnitStatusState::OnInit(CSceneContext& ctx)
{
    SetState(kArriving);
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(world->TargetUnitId()) : nullptr;
    if (!unit || !m_status) {
        orvascoEngine::CErrorLog::Instance().Out("CUnitStatusState: no unit or no status panel");
        // The same result is pushed as on a normal close, so the caller's stack looks alike either
        // way. The map view has not been hidden yet and needs no restoring.
        UnitStatusResult{}.Push(ctx);
        ReturnState();
        return;
    }
    ShowMapView(*world, false);
    if (auto* totals = dynamic_cast<IPanel*>(m_status->FindChild("CLEARTITLE")))
        FillMapResultTotals(*totals, *world);
    if (auto* header = dynamic_cast<IPanel*>(m_status->FindChild("EASY_STATUS")))
        FillMapUnitHeader(*header, *unit, ctx, true);
    if (auto* battle = dynamic_cast<IPanel*>(m_status->FindChild("BATTLE_STATUS")))
        FillUnitBattleStats(*battle, unit->status);
    if (m_charaPanel) {
        if (auto* basic = dynamic_cast<IPanel*>(m_charaPanel->FindChild("BASIC"))) {
            CFillerRegistries regs;
            // The skills' and talents' names come from the game root's skill registry.
            if (IGameDataRoot* data = GameDataOf(ctx))
                regs.skills = &data->Skills();
            regs.spirits = world->databases.spirits;
            regs.items = world->databases.items;
            FillMapUnitAbilityLists(*basic, *unit, regs);
        }
    }
    FillWeaponPages(*unit, *world);
    if (m_charaPanel)
        m_charaPanel->SelectByName("BASIC");
    if (ctx.input) {
        orvascoEngine::function_callback<void()> arrived;
        arrived.BindMember(this, &CUnitStatusState::OnPointerArrived);
        ctx.input->MoveCursor(kScreenX, kScreenY, kGlideFrames, arrived);
    } else {
        SetState(kUnlock);
    }
}

void CUnitStatusState::FillWeaponPages(CMapUnit& unit, CSlgWorld& world)
{
    m_pageIndex = 0;
    auto clear = [](CPanelProxy* page) {
        if (auto* held = dynamic_cast<CPanel*>(page ? page->Held() : nullptr)) {
            // Everything is hidden first and each line used is shown again, so lines of a unit
            // viewed earlier do not remain.
            held->SetAllActive(false);
            held->SetAllVisible(false);
        }
        if (page && page->Detail())
            page->Detail()->SetVisible(true);
    };
    clear(m_pages[0]);
    CGuiObject* change = m_weapon ? m_weapon->FindChild("CHANGE") : nullptr;
    ShowActive(change, false);
    CPanelProxy* current = m_pages[0];
    int n = 1;
    for (std::int32_t id : unit.status.weaponIds) {
        // Tested before the weapon is looked up, so a fourth id opens the second page even if its
        // weapon is then skipped; the check after the loop undoes this.
        if (n > kLinesPerPage) {
            if (current && current->Detail())
                current->Detail()->SelectByName("DETAIL1");
            current = m_pages[1];
            clear(current);
            ShowActive(change, true);
            if (auto* page = dynamic_cast<IPanel*>(change))
                if (auto* number = dynamic_cast<CNumberBase*>(page->FindChild("PAGE")))
                    number->SetValue(1);
            n = 1;
            m_pageIndex = 0;
        }
        CWeapon* weapon = world.FindWeapon(id);
        if (!weapon)
            continue;
        const CWeaponInfo& d = weapon->definition;
        if (auto* collab = dynamic_cast<CCollabWeapon*>(weapon);
            collab && collab->partners.size() != d.partners.size())
            continue;
        IPanel* held = current ? current->Held() : nullptr;
        if (auto* line = held ? dynamic_cast<IPanel*>(held->FindChild("LINE" + std::to_string(n))) : nullptr) {
            // The icon page goes by kind and the weapon's place among its kind, as on the ring.
            FillWeaponSummary(*line, *weapon, true, weapon->rank);
            ShowActive(line, true);
        }
        if (current && current->Detail()) {
            if (auto* detail = dynamic_cast<IPanel*>(current->Detail()->FindChild("DETAIL" + std::to_string(n))))
                FillWeaponDetail(*detail, *weapon, unit.status.GetEn(), unit.status.GetMorale());
        }
        ++n;
    }
    // n is still 1 when no weapon reached the second page, for example when the only id after
    // three full lines was skipped, so the page switch is hidden again.
    if (change && change->IsActive() && n == 1)
        ShowActive(change, false);
    // The screen may have been left on the second page last time, so the first is put back to
    // match m_pageIndex.
    if (m_weapon && m_pages[0]) {
        CGuiObject* old = m_weapon->ReplaceChild(m_pages[0], "PANEL", false);
        (void)old; // one of the two pages, owned here
    }
    if (current && current->Detail())
        current->Detail()->SelectByName("DETAIL1");
}

void CUnitStatusState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kUnlock:
        if (ctx.input)
            ctx.input->SetLocked(false);
        SetState(kWaiting);
        break;
    case kWaiting: {
        if (!ctx.input || ctx.input->GetButton(kButtonCancel) != kButtonReleased)
            break;
        ctx.input->SetLocked(true);
        UnitStatusResult{}.Push(ctx);
        // Set before the glide starts, because OnPointerArrived tells the two glides apart by this
        // state alone.
        SetState(kLeaving);
        CSlgWorld* world = AsWorld(ctx);
        int x = 0, y = 0;
        // Without a screen position for the target, the glide ends where the pointer already is.
        if (world && !world->GetTargetScreenPos(kFocusDefault, &x, &y))
            ctx.input->GetPointerPos(&x, &y);
        orvascoEngine::function_callback<void()> arrived;
        arrived.BindMember(this, &CUnitStatusState::OnPointerArrived);
        ctx.input->MoveCursor(x, y, kGlideFrames, arrived);
        if (world)
            ShowMapView(*world, true);
        break;
    }
    default: break;
    }
}

// Ends both glides. After the glide in it only sets kUnlock, and the next Update lifts the input
// lock; after the glide out it returns the state, whose result was pushed when the cancel button
// was read.
void CUnitStatusState::OnPointerArrived()
{
    if (GetState() == kLeaving) {
        ReturnState();
        SetState(kArriving);
        return;
    }
    SetState(kUnlock);
}

void CUnitStatusState::OnMenuSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (!event || !IsDecideEvent(event) || !m_charaPanel)
        return;
    if (event->value == 0)
        m_charaPanel->SelectByName("BASIC");
    else if (event->value == 1)
        m_charaPanel->SelectByName("WEAPON");
}

void CUnitStatusState::OnChangePage(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (!event || !IsDecideEvent(event) || !m_weapon)
        return;
    // Toggles between 0 and 1, while the number shown counts from 1: index 0 becomes 1 and shows
    // 2.
    m_pageIndex = 1 - m_pageIndex;
    if (auto* number = dynamic_cast<CNumberBase*>(m_weapon->FindByPath("CHANGE/PAGE")))
        number->SetValue(m_pageIndex + 1);
    if (m_pages[m_pageIndex]) {
        CGuiObject* old = m_weapon->ReplaceChild(m_pages[m_pageIndex], "PANEL", false);
        (void)old; // the other page, owned here
    }
}

} // namespace VDR
