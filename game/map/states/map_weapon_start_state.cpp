/*
 * Confirms a map weapon: the cut-in plays, the panel opens for input, and the start button
 * resolves the attack, which is answered once the cut-in has ended. Reset builds the panel and the
 * cancel watcher, OnInit picks the cut-in for the weapon in use, and Update and OnChoice move the
 * state from kIntro through kChoosing to kStarting, with kCancelled as the way out. Cut-in symbols
 * are cached by file in the object, so pictures loaded ahead through CollectPictureSteps belong to
 * the same symbols OnInit builds its clip from.
 */
#include "game/map/states/map_weapon_start_state.h"

#include <set>

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/scene_base.h"
#include "game/map/rules/map_weapon.h"
#include "game/data/weapon.h"
#include "game/map/view/map_view.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kPanelKey = 0;
constexpr int kWatcherKey = 1;
constexpr int kCutInKey = 2;

void SetCursor(CSceneContext& ctx, bool visible)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(visible);
}

void SetLocked(CSceneContext& ctx, bool locked)
{
    if (ctx.input)
        ctx.input->SetLocked(locked);
}

// The weapon's area stays drawn while the player confirms, so that what will be hit is in
// sight: a thrown weapon's blast by its marked cells, a centred weapon's diamond and a line
// weapon's chosen line by the weapon range the aim drew them with. The drawing goes when the
// attack resolves the area or the choice is left.
void ShowArea(CSlgWorld* world, const CWeapon* weapon, bool shown)
{
    if (!world || !world->map)
        return;
    COverlaySettings& s = world->map->overlaySettings;
    // With -1 both range flags go off, whether the area is being hidden or there is no weapon to
    // draw. The uses of weapon below need a real shape, which is only read from a non-null weapon.
    const int shape = shown && weapon && weapon->definition.f ? weapon->definition.fieldShape : -1;
    s.moveRange = shape == map_weapon_shape::THROW;
    s.weaponRange = shape == map_weapon_shape::CENTER || shape == map_weapon_shape::LINE;
    if (s.weaponRange)
        SetWeaponRangeFilter(s, *weapon, shape == map_weapon_shape::LINE ? world->mapWeaponDirection : -1);
}

} // namespace

CMapWeaponStartState::CMapWeaponStartState(PanelSource source) : m_source(std::move(source)) {}

CMapWeaponStartState::~CMapWeaponStartState()
{
    // The cut-in's pictures belong to the state's own symbols: it goes first.
    DeleteAllChildren();
}

// Deleting the children deletes the cut-in too, so m_prepared is cleared to make the next OnInit
// build one. The symbol cache is kept, so files already read are not read again.
void CMapWeaponStartState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    m_panel = nullptr;
    m_switch = nullptr;
    m_cutIn = nullptr;
    if (m_source) {
        m_panel = m_source(ctx);
    } else if (CGuiDef* defs = SceneGuiDef(ctx)) {
        m_panel = defs->CreateObject("PANEL_MAPWEAPON");
    }
    // A missing panel is logged but does not stop the set-up: the cancel watcher is still added,
    // so a player can leave the step.
    auto* panel = dynamic_cast<IPanel*>(m_panel);
    if (!panel)
        orvascoEngine::CErrorLog::Instance().Out("map weapon: no panel \"PANEL_MAPWEAPON\"");
    GuiHandler handler;
    handler.BindMember(this, &CMapWeaponStartState::OnChoice);
    if (panel) {
        m_switch = panel->FindChild("DEMO_ONOFF");
        if (auto* ctrl = dynamic_cast<IPanel*>(m_switch)) {
            if (auto* on = dynamic_cast<CButton*>(ctrl->FindChild("ON_BUTTON")))
                BindHandler(on, handler, kOnButton);
            if (auto* off = dynamic_cast<CButton*>(ctrl->FindChild("OFF_BUTTON")))
                BindHandler(off, handler, kOffButton);
        }
        if (auto* start = dynamic_cast<CButton*>(panel->FindChild("BATTLESTART")))
            BindHandler(start, handler, kBattleStart);
    }
    if (m_panel)
        AddChild(m_panel, kPanelKey);
    m_cancel = new CCancelWatcher(kCancelled);
    AddChild(m_cancel, kWatcherKey);
    m_prepared = false;
    m_preparedWeapon = nullptr;
}

void CMapWeaponStartState::ShowSwitch(bool on)
{
    if (auto* ctrl = dynamic_cast<CCtrlPanel*>(m_switch))
        ctrl->SelectByName(on ? "ON_BUTTON" : "OFF_BUTTON");
}

void CMapWeaponStartState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // m_cancel is null only until the first Reset, so it tells whether the children have been
    // built.
    if (!m_cancel)
        Reset(ctx);
    CMapUnit* acting = world ? world->FindUnit(world->ActingUnitId()) : nullptr;
    // Cancelling is open only in the phase of side 0, with an acting unit that is not run by the
    // computer; a unit without an ai passes this test.
    const bool player = world && world->PhaseSide() == 0 && acting &&
                        !(acting->ai && acting->ai->IsComputer());
    m_cancel->SetActive(player);
    ShowSwitch(world && world->Presentation() == 1);

    const CWeapon* weapon = world ? world->WeaponInUse() : nullptr;
    // The flag is needed beside the pointer: on a first entry without a weapon, null would equal
    // the initial m_preparedWeapon and the cut-in would never be tried. For an unchanged weapon
    // the clip is reused and only reset below.
    if (!m_prepared || weapon != m_preparedWeapon) {
        DeleteChild(kCutInKey);
        m_cutIn = nullptr;
        m_cutIn = CreateClipStateByName(&CutInSymbols(weapon ? CutInSource(weapon->definition) : std::string()), "CUTIN");
        if (m_cutIn)
            AddChild(m_cutIn, kCutInKey);
        else
            orvascoEngine::CErrorLog::Instance().Out("map weapon: no cut-in clip for the weapon in use");
        m_preparedWeapon = weapon;
        m_prepared = true;
    }
    if (m_cutIn)
        m_cutIn->Reset(ctx);
    ShowArea(world, weapon, true);
    SetState(kIntro);
}

const std::string& CMapWeaponStartState::CutInSource(const CWeaponInfo& weapon)
{
    return weapon.fieldSource.empty() ? weapon.demoSource : weapon.fieldSource;
}

// Managers are held by pointer, so their addresses stay valid for the clips while other files are
// added. The entry stays whatever LoadFile does, so a file is read at most once per state object.
CSymbolManager& CMapWeaponStartState::CutInSymbols(const std::string& source)
{
    std::unique_ptr<CSymbolManager>& symbols = m_cutInSymbols[source];
    if (!symbols) {
        symbols = std::make_unique<CSymbolManager>();
        if (!source.empty())
            symbols->LoadFile(source);
    }
    return *symbols;
}

void CMapWeaponStartState::PrepareCutIn(const std::string& source)
{
    CSymbolManager& symbols = CutInSymbols(source);
    symbols.LoadPictures(symbols.FindSymbolId("CUTIN"));
}

// Weapons that share a file give one step, as insert reports false for a repeat. The lambda copies
// source, because the reference points into a weapon that may be gone when the step runs. It also
// holds this, so the steps must not outlive the state.
void CMapWeaponStartState::CollectPictureSteps(CSlgSceneContext& ctx, std::vector<std::function<void()>>* steps)
{
    std::set<std::string> sources;
    for (const auto& numbered : ctx.world.weapons) {
        const CWeapon* weapon = numbered.second.get();
        if (!weapon || !weapon->definition.f)
            continue;
        const std::string& source = CutInSource(weapon->definition);
        if (!source.empty() && sources.insert(source).second)
            steps->push_back([this, source] { PrepareCutIn(source); });
    }
}

void CMapWeaponStartState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kIntro: {
        CMovieLayer* first = m_cutIn ? m_cutIn->GetLayer(0) : nullptr;
        // Without a cut-in (or once it has played out) the choice is open at once.
        if (!first || first->GetState() == 1 || m_cutIn->HasPlayedOut()) {
            SetLocked(ctx, false);
            SetCursor(ctx, true);
            SetState(kChoosing);
        }
        return;
    }
    case kCancelled:
        ShowArea(world, nullptr, false);
        MapWeaponStepAnswer{MapWeaponStepAnswer::kCancelled}.Push(ctx);
        SetLocked(ctx, true);
        SetCursor(ctx, world && world->PhaseSide() == 0);
        // Update does nothing in kChoosing, so the cancel is answered once; OnInit sets kIntro on
        // the next entry.
        SetState(kChoosing);
        ReturnState();
        return;
    case kStarting:
        // OnChoice has already resolved the attack, so only the end of the cut-in is awaited.
        // Without a cut-in the answer goes out at the next update.
        if (!m_cutIn || m_cutIn->HasPlayedOut()) {
            MapWeaponStepAnswer{MapWeaponStepAnswer::kGoOn}.Push(ctx);
            SetState(kChoosing);
            ReturnState();
        }
        return;
    default:
        return;
    }
}

void CMapWeaponStartState::OnChoice(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // Asking for kChoosing drops presses during the intro and a second press after the start,
    // which would run ExecuteMapWeapon twice.
    if (!event || event->kind != kEventDecide || GetState() != kChoosing)
        return;
    CSlgWorld* world = AsWorld(ctx);
    switch (event->value) {
    case kOnButton:
    case kOffButton: {
        const bool on = event->value == kOffButton;
        if (world)
            world->SetPresentation(on ? 1 : 0);
        ShowSwitch(on);
        return;
    }
    case kBattleStart:
        SetCursor(ctx, false);
        SetLocked(ctx, true);
        // The attack cannot be taken back from here. With the watcher left on, a cancel could
        // replace kStarting and report an attack already made as cancelled.
        m_cancel->SetActive(false);
        if (world)
            ExecuteMapWeapon(world, world->mapWeaponDirection);
        ShowArea(world, nullptr, false);
        SetState(kStarting);
        return;
    default:
        return;
    }
}

} // namespace VDR
