/*
 * Drives the sortie screen as a state machine: Update runs one step a frame, while button, ring
 * and dialog callbacks change the step in between. Reset builds the widgets, OnInit makes a roster
 * for one sortie, and the finishing step drops that roster again. The roster decides whether a
 * unit may be placed, moved, withdrawn or switched; the code here then brings sprites, counter and
 * highlight into line with its answer. Unit list, weapon creation and status pages are other
 * states called from here, and their return arrives in OnMessage. Selected unit and selected cell
 * carry the player's choice across these calls.
 */
#include <algorithm>

#include "engine/core/error_log.h"
#include "game/data/progress_store.h"
#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/states/clip_state.h"
#include "game/map/command/command_arguments.h"
#include "game/map/command/sortie.h"
#include "game/map/command/spirit_command.h"
#include "game/map/world/command_result.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_table.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr int kSortieStatusX = 34;
constexpr int kSortieStatusY = 460;
constexpr int kSortieMarkerX = 32;
constexpr int kSortieMarkerY = -32;
constexpr int kSortieDialogX = 320;
constexpr int kSortieDialogY = 280;
// The confirmation's kinds: with places left (the number shown), and with none.
constexpr int kSortieAskPlacesLeft = 4;
constexpr int kSortieAskFull = 1;
constexpr int kSortieHelpFirst = 2;
constexpr int kSortieHelpPlaces = 3;
// These values are the ring's event values and also the indices into ItemNames. From
// kSortieFirstForm upward they equal the item numbers in sortie_form::kSwitches, so the three
// tables must stay in step.
enum : int { kSortieItemWait = 0, kSortieItemChange = 1, kSortieItemSpec = 2, kSortieFirstForm = 3 };

// True in the frame of the button's release; a scene without input counts as no release.
bool SortieReleased(CSceneContext& ctx, int button)
{
    return ctx.input && ctx.input->GetButton(button) == kButtonReleased;
}

// Active and visible are set together, so a hidden widget does not go on answering the pointer.
// Null is accepted, which lets callers pass widgets that could not be created.
void SortieShow(CGuiObject* obj, bool shown)
{
    if (!obj)
        return;
    obj->SetActive(shown);
    obj->SetVisible(shown);
}

} // namespace

// The position in the list is the item's event value, so the order is fixed. For example index 8
// is "TEMBRA", and item 8 in kSwitches turns PLAYER_QUELLA into PLAYER_TEMBRA.
const std::vector<std::string>& CSortieState::ItemNames()
{
    static const std::vector<std::string> names = {"WAIT",    "CHANGE", "SPEC",   "VESK",   "MORVANT", "NOCTIS",
                                                   "TEVA",    "LUMENTA", "TEMBRA", "QUELLA", "KESTREL", "LOSSIA"};
    return names;
}

CSortieState::CSortieState(const CommandSources& sources) : m_handler(*this), m_sources(sources) {}

CSortieState::~CSortieState()
{
    // A marker on a cell is the cell's; the map may already be gone, so it is left alone.
    if (!m_markerCell)
        delete m_marker;
}

// Rebuilds the widgets from the definitions. The raw widget pointers do not own anything: the
// panel, status, ring and clip belong to the child list, so they are cleared right after
// DeleteAllChildren and looked up anew. A widget that cannot be made is logged and stays null, and
// the other methods check for that.
void CSortieState::Reset(CSceneContext& ctx)
{
    // The marker may hang on a map cell; it is taken off before the delete, or the cell would keep
    // a pointer to a deleted child.
    DetachMarker();
    delete m_marker;
    m_marker = nullptr;
    DeleteAllChildren();
    m_panel = nullptr;
    m_counter = nullptr;
    m_status = nullptr;
    m_ring = nullptr;
    m_clip = nullptr;
    // The handler keeps its own pointer to the ring just deleted; BindRing sets it again below if
    // a new ring can be made.
    m_handler.ring = nullptr;
    m_world = AsWorld(ctx);
    if (m_world) {
        PrepareHelpOnce(kSortieHelpFirst, *m_world, ctx);
        PrepareHelpOnce(kSortieHelpPlaces, *m_world, ctx);
    }
    CGuiDef* defs = CommandDefinitions(m_sources, ctx);
    m_panel = CreateObjectAs<IPanel>(defs, "PANEL_SALLY_SELECT");
    if (m_panel) {
        AddChild(m_panel, kPanelKey);
        // The counter and the sortie button are children of this inner panel, so both are missing
        // when it is.
        auto* places = dynamic_cast<IPanel*>(m_panel->FindChild("PANEL_SYUTSUGEKI"));
        m_counter = places ? dynamic_cast<CNumberBase*>(places->FindChild("SYUTSUGEKI_SUM")) : nullptr;
        if (!m_counter)
            CErrorLog::Instance().Out("sortie: no counter \"PANEL_SYUTSUGEKI/SYUTSUGEKI_SUM\"");
        if (auto* button = places ? dynamic_cast<CButton*>(places->FindChild("SYUTSUGEKI_B")) : nullptr) {
            GuiHandler handler;
            handler.BindMember(this, &CSortieState::OnSortieButton);
            BindHandler(button, handler, kSortieButton);
        } else {
            CErrorLog::Instance().Out("sortie: no button \"PANEL_SYUTSUGEKI/SYUTSUGEKI_B\"");
        }
    } else {
        CErrorLog::Instance().Out("sortie: no panel \"PANEL_SALLY_SELECT\"");
    }
    // Not added as a child of this state: the marker moves between cells, and while it is on none
    // this state has to delete it itself.
    m_marker = defs ? defs->CreateObject("EV_G") : nullptr;
    if (m_marker) {
        m_marker->SetX(kSortieMarkerX);
        m_marker->SetY(kSortieMarkerY);
    } else {
        CErrorLog::Instance().Out("sortie: no marker \"EV_G\"");
    }
    m_status = defs ? defs->CreateObject("EASY_STATUS1_2") : nullptr;
    if (m_status) {
        m_status->SetX(kSortieStatusX);
        m_status->SetY(kSortieStatusY);
        AddChild(m_status, kStatusKey);
    } else {
        CErrorLog::Instance().Out("sortie: no status panel \"EASY_STATUS1_2\"");
    }
    m_ring = CreateObjectAs<CCircleMenu>(defs, "SYUTSUGEKI_CIRCLE");
    if (m_ring) {
        AddChild(m_ring, kRingKey);
        m_ring->SetParentPointer(this);
        m_handler.BindRing(m_ring, ItemNames());
    } else {
        CErrorLog::Instance().Out("sortie: no ring \"SYUTSUGEKI_CIRCLE\"");
    }
    // The definitions' symbols are tried first and the world's symbols second; the clip is
    // reported missing when neither has it.
    m_clip = defs ? CreateClipStateByName(&defs->GetSymbols(), "INTRO_SYUTSUGEKI") : nullptr;
    if (!m_clip && m_world)
        m_clip = CreateClipStateByName(m_world->symbols, "INTRO_SYUTSUGEKI");
    if (m_clip)
        AddChild(m_clip, kClipKey);
    else
        CErrorLog::Instance().Out("sortie: no clip \"INTRO_SYUTSUGEKI\"");
}

// Starts one sortie. The per-sortie fields are cleared first, because the state object is used
// again for later sorties and an old m_settled or m_armed would make the finish skip its work.
// Roster::Begin takes its arguments from the value stack, so it has to run before anything else
// pushes to or pops from it.
void CSortieState::OnInit(CSceneContext& ctx)
{
    m_world = AsWorld(ctx);
    m_selected = -1;
    m_selectedCell = -1;
    m_shownStatus = -1;
    m_specUnit = -1;
    m_armed.clear();
    m_settled = false;
    m_askAfterIntro = false;
    DetachMarker();
    if (!m_world) {
        ReturnState();
        return;
    }
    CSlgWorld& world = *m_world;
    m_roster = std::make_unique<CSortieRoster>(world);
    m_roster->Begin(WorldProgress(world), ctx);
    // The panel carries the sortie button and the ring the unit commands, so lacking either one
    // the player could not complete the screen.
    if (!m_panel || !m_ring) {
        // Nothing to choose with: the units already placed go.
        SetState(kFinishing);
        return;
    }
    for (int cell : world.markedCells) {
        // A route cost of 1 marks the placement cell for the move-range overlay switched on below.
        // UpdateFinishing removes these marks through ClearRouteMarks.
        if (CMapCell* c = DrawnCell(world, cell); c && c->overlay)
            c->Model().marks.routeCost = 1;
    }
    if (COverlaySettings* s = OverlaySettings(world))
        s->moveRange = true;
    if (m_counter)
        m_counter->SetValue(m_roster->Counter());
    HideStatus();
    m_ring->SetActive(false);
    m_ring->SetVisible(false);
    if (m_clip) {
        m_clip->Reset(ctx);
        SortieShow(m_clip, true);
    }
    SortieShow(m_panel, true);
    SetState(kIntro);
}

void CSortieState::SetHighlight(CSlgWorld& world, bool on)
{
    if (COverlaySettings* s = OverlaySettings(world))
        s->highlight = on;
}

void CSortieState::SetPanelActive(bool active)
{
    if (m_panel)
        m_panel->SetActive(active);
}

// Forgetting the shown id matters as much as hiding: the next ShowStatusOf then fills the panel
// again even for the same unit, whose form may have changed.
void CSortieState::HideStatus()
{
    m_shownStatus = -1;
    if (m_status)
        SortieShow(m_status, false);
}

// Called every frame while the cursor rests on a unit, so the header is filled just when the id
// differs from the one shown last. A negative or unknown id hides the panel.
void CSortieState::ShowStatusOf(int unitId, CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = unitId >= 0 ? world.FindUnit(unitId) : nullptr;
    if (!unit || !m_status) {
        HideStatus();
        return;
    }
    if (m_shownStatus != unitId) {
        if (auto* panel = dynamic_cast<IPanel*>(m_status))
            FillMapUnitHeader(*panel, *unit, ctx, true);
        m_shownStatus = unitId;
    }
    SortieShow(m_status, true);
}

bool CSortieState::IsPlacementCell(int cell, CSlgWorld& world) const
{
    return cell >= 0 && world.markedCells.count(cell) != 0;
}

void CSortieState::Update(CSceneContext& ctx)
{
    // Nothing runs between the finish and the next sortie.
    if (!m_world || !m_roster)
        return;
    CSlgWorld& world = *m_world;
    switch (GetState()) {
    case kIntro: {
        CMovieLayer* first = m_clip && m_clip->LayerCount() > 0 ? m_clip->GetLayer(0) : nullptr;
        // Layer 0 standing in state 1 is the clip's stop. A clip that is missing, has no layers or
        // has already played out must not hold the screen, so it goes straight to kIntroEnding.
        if (!first || first->GetState() == 1 || m_clip->HasPlayedOut()) {
            // The pointer shows while the banner holds: the sortie panel beside it answers it.
            if (ctx.input) {
                ctx.input->SetLocked(false);
                ctx.input->SetCursorVisible(true);
            }
            SetState(first && !m_clip->HasPlayedOut() ? kIntroHeld : kIntroEnding);
        }
        return;
    }
    case kIntroHeld:
        if (SortieReleased(ctx, kButtonDecide)) {
            // Raising the layer's state by one takes it past its stop, and the clip plays out from
            // there.
            if (CMovieLayer* first = m_clip && m_clip->LayerCount() > 0 ? m_clip->GetLayer(0) : nullptr)
                first->SetState(first->GetState() + 1);
            if (ctx.input)
                ctx.input->SetLocked(true);
            SetState(kIntroEnding);
        }
        return;
    case kIntroEnding: {
        // With no clip this falls through at once; with one, it waits here frame by frame until
        // the last of it has played.
        if (m_clip && !m_clip->HasPlayedOut())
            return;
        SortieShow(m_clip, false);
        // The choice is made with the pointer: buttons and cells answer only a shown one.
        if (ctx.input) {
            ctx.input->SetLocked(false);
            ctx.input->SetCursorVisible(true);
        }
        SetHighlight(world, true);
        SetState(kSelecting);
        if (m_askAfterIntro) {
            // The click that sent the banner away was on the sortie button: it is answered now
            // (the first-time help waits for a sortie where the player looks round first).
            m_askAfterIntro = false;
            // The answer is checked again here; if the sortie cannot start, the ordinary help and
            // selection follow.
            if (m_roster->CanStart()) {
                Ask(world, ctx);
                return;
            }
        }
        CProgressStore* progress = WorldProgress(world);
        // The help about places is shown when the progress flag is set and there are still places
        // to fill; in other cases the first help is shown.
        if (progress && progress->TestFlag("SLG_CHARA_SELECT2", 0) && m_roster->Counter() > 0)
            ShowHelpOnce(kSortieHelpPlaces, world, ctx);
        else
            ShowHelpOnce(kSortieHelpFirst, world, ctx);
        return;
    }
    case kSelecting: UpdateSelecting(world, ctx); return;
    case kMoving: UpdateMoving(world, ctx); return;
    case kFinishing: UpdateFinishing(world); return;
    case kRingOpen:
        // Cancel on the open ring undoes the Select that opened it: the action state goes back to
        // kAfter and the target is dropped. The ring itself is hidden later, when its exit clip
        // ends.
        if (SortieReleased(ctx, kButtonCancel)) {
            if (CMapUnit* unit = world.FindUnit(world.TargetUnitId()))
                unit->placement.actionState = unit_state::kAfter;
            CloseRing(ctx);
            SetState(kSelecting);
            world.SetTargetUnitId(-1);
        }
        return;
    // A separate step for "no": the callbacks just set it, and the dialog is hidden and the panel
    // woken in the next update, outside the dialog's own event.
    case kAnsweredNo:
        if (world.effectLayer)
            world.effectLayer->ShowYesNoDialog(false);
        SetPanelActive(true);
        SetHighlight(world, true);
        SetState(kSelecting);
        return;
    default: return;
    }
}

// Remembers the unit and its cell for the ring, the move and the status pages. The cell is kept
// separately because UpdateMoving compares the cursor with it and takes the sprite from it.
void CSortieState::Select(int unitId, int cell, CSlgWorld& world)
{
    m_selected = unitId;
    m_selectedCell = cell;
    if (CMapUnit* unit = world.FindUnit(unitId))
        unit->placement.actionState = unit_state::kBefore;
}

// Decide on a unit opens its ring, decide on an empty placement cell opens the unit list, and
// cancel on a unit goes directly to moving it. Without a button the status panel follows the
// cursor.
void CSortieState::UpdateSelecting(CSlgWorld& world, CSceneContext& ctx)
{
    const int cursor = world.CursorCell();
    if (!IsPlacementCell(cursor, world)) {
        HideStatus();
        return;
    }
    CMapCell* cell = DrawnCell(world, cursor);
    const int target = world.TargetUnitId();
    // The target id alone is not enough: the cell under the cursor must name the same unit,
    // otherwise a target left from another cell would be acted on.
    const bool onUnit = target >= 0 && world.FindUnit(target) && cell && cell->Model().unitId == target;
    if (SortieReleased(ctx, kButtonDecide)) {
        if (onUnit) {
            Select(target, cursor, world);
            OpenRing(world, ctx);
            return;
        }
        // Both the model's unit id and the picture layer have to be empty, so a unit is never put
        // over a sprite that is still standing there.
        const bool empty = cell && cell->Model().unitId < 0 && !cell->FindChild(CMapCell::kUnitLayer);
        if (empty && m_roster->Counter() > 0) {
            // The list returns just a unit id; PlaceChosen reads the destination from here.
            m_selectedCell = cursor;
            SetPanelActive(false);
            if (ctx.input)
                ctx.input->SetLocked(true);
            SetHighlight(world, false);
            HideStatus();
            // The arguments travel on the value stack, so they are pushed before the state that
            // reads them is called. The panel, input lock and highlight changed above are restored
            // in OnMessage when the list returns.
            UnitListArguments{UnitListArguments::kSortieList}.Push(ctx);
            CallState(map_state::kUnitList);
        }
        return;
    }
    if (SortieReleased(ctx, kButtonCancel) && onUnit) {
        Select(target, cursor, world);
        SetState(kMoving);
        return;
    }
    ShowStatusOf(onUnit ? target : -1, world, ctx);
}

// The selected unit waits for a destination. Decide on another placement cell moves it, decide
// elsewhere or on its own cell is ignored, and cancel goes back to the ring.
void CSortieState::UpdateMoving(CSlgWorld& world, CSceneContext& ctx)
{
    const int cursor = world.CursorCell();
    if (SortieReleased(ctx, kButtonDecide)) {
        if (cursor == m_selectedCell || !IsPlacementCell(cursor, world))
            return;
        CMapCell* from = DrawnCell(world, m_selectedCell);
        CMapCell* to = DrawnCell(world, cursor);
        // The roster moves the units first; if it refuses, the sprites have not been touched and
        // the step stays kMoving.
        if (!m_roster->Move(m_selected, cursor))
            return;
        // The pictures change places with the units.
        CGuiObject* moving = from ? from->DetachChild(CMapCell::kUnitLayer) : nullptr;
        // Both sprites are detached before either is attached, since they use the same layer. With
        // unit 3 on cell 12 and unit 5 on cell 15, moving 3 to 15 puts its sprite on 15 and that
        // of 5 on 12.
        CGuiObject* standing = to ? to->DetachChild(CMapCell::kUnitLayer) : nullptr;
        if (moving) {
            moving->SetParentPointer(to);
            to->AddChild(moving, CMapCell::kUnitLayer);
        }
        if (standing && from) {
            standing->SetParentPointer(from);
            from->AddChild(standing, CMapCell::kUnitLayer);
        } else {
            delete standing;
        }
        // The target and the selected cell follow the unit, so the next frame sees it at its new
        // place.
        world.SetTargetUnitId(m_selected);
        m_selectedCell = cursor;
        SetState(kSelecting);
        return;
    }
    if (SortieReleased(ctx, kButtonCancel)) {
        world.SetTargetUnitId(m_selected);
        // Cursor and pointer are taken back to the unit, as the player may have pointed far from
        // it while choosing a destination.
        world.SetCursorCell(m_selectedCell);
        int x = 0, y = 0;
        if (ctx.input && world.GetTargetScreenPos(1, &x, &y))
            ctx.input->SetPointerPos(x, y);
        OpenRing(world, ctx);
        return;
    }
    const int target = world.TargetUnitId();
    ShowStatusOf(IsPlacementCell(cursor, world) ? target : -1, world, ctx);
}

// Opens the ring over the selected unit. The map is centred first and the focus computed after it,
// because the ring is placed at the focus position. Panel and highlight are switched off so that a
// click meant for the ring does not reach them; OnRingClosed turns them back on.
void CSortieState::OpenRing(CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = world.FindUnit(m_selected);
    if (!unit || !m_ring)
        return;
    if (world.map)
        world.map->CenterOnCell(unit->placement.cell);
    world.SetTargetUnitId(m_selected);
    world.FocusOn(4);
    m_ring->SetX(world.focusX);
    m_ring->SetY(world.focusY);
    const bool required = m_roster->Required().count(m_selected) != 0;
    if (required)
        AttachMarker(DrawnCell(world, unit->placement.cell));
    // The ring keeps its items between openings, so all are hidden before those that apply are
    // shown. A unit that is not required, is PLAYER_LUMENTA and may become the owned
    // PLAYER_TEVA_LUMENTA gets CHANGE, WAIT, SPEC and item 6, TEVA.
    m_ring->HideAll();
    m_ring->ShowItem(true, ItemNames()[kSortieItemChange], ctx);
    // A required unit cannot be withdrawn, so it is not offered WAIT; the marker attached above
    // tells the player why.
    if (!required)
        m_ring->ShowItem(true, ItemNames()[kSortieItemWait], ctx);
    m_ring->ShowItem(true, ItemNames()[kSortieItemSpec], ctx);
    for (int item : m_roster->FormItems(m_selected))
        m_ring->ShowItem(true, ItemNames()[static_cast<size_t>(item)], ctx);
    SetPanelActive(false);
    SetHighlight(world, false);
    HideStatus();
    SetState(kRingOpen);
    SortieShow(m_ring, true);
    m_handler.PlayRing(kCircleIntro, ctx);
}

// Just starts the exit clip. Hiding the ring and waking the panel wait for OnRingDone, while the
// caller has usually set the next step already.
void CSortieState::CloseRing(CSceneContext& ctx) { m_handler.PlayRing(kCircleExit, ctx); }

void CSortieState::OnRingClosed(CSlgWorld& world, CSceneContext& ctx)
{
    if (m_panel) {
        m_panel->SetActive(true);
        m_panel->SetVisible(true);
    }
    SortieShow(m_ring, false);
    SetHighlight(world, true);
    DetachMarker();
    if (ctx.input)
        ctx.input->SetLocked(false);
}

// The end of the intro clip gives the player input on the ring; the end of the exit clip completes
// the closing.
void CSortieState::CHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    if (phase == kCircleIntro) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        return;
    }
    if (phase == kCircleExit && m_owner.m_world)
        m_owner.OnRingClosed(*m_owner.m_world, ctx);
}

// Accepts a decide while the step is kRingOpen. WAIT, CHANGE and the form items leave that step at
// once, so a second click during the exit clip does nothing.
void CSortieState::CHandler::OnSelect(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !IsDecideEvent(event) || m_owner.GetState() != kRingOpen || !m_owner.m_world)
        return;
    CSlgWorld& world = *m_owner.m_world;
    switch (event->value) {
    case kSortieItemWait:
        m_owner.Withdraw(world);
        m_owner.CloseRing(ctx);
        m_owner.SetState(kSelecting);
        return;
    case kSortieItemChange:
        m_owner.SetState(kMoving);
        m_owner.CloseRing(ctx);
        return;
    case kSortieItemSpec: m_owner.ShowSpec(world, ctx); return;
    default:
        // With twelve names this lets through values 3 to 11, the range of the form items.
        if (event->value >= kSortieFirstForm && event->value < static_cast<int>(ItemNames().size())) {
            m_owner.SwitchForm(event->value, world);
            m_owner.CloseRing(ctx);
            m_owner.SetState(kSelecting);
        }
        return;
    }
}

// Cell and picture are looked up before the roster call, since withdrawing may take the unit's
// cell from it. When the roster refuses, the sprite, counter and target stay as they were.
void CSortieState::Withdraw(CSlgWorld& world)
{
    HideStatus();
    CMapUnit* unit = world.FindUnit(m_selected);
    CMapCell* cell = unit ? DrawnCell(world, unit->placement.cell) : nullptr;
    const bool pictured = cell && cell->Model().unitId == m_selected;
    if (!m_roster->Withdraw(m_selected))
        return;
    // The unit's picture leaves with it.
    if (pictured)
        cell->ClearUnit();
    if (m_counter)
        m_counter->SetValue(m_roster->Counter());
    world.SetTargetUnitId(-1);
}

// The cell is read beforehand and the unit is found again by id afterwards: the id survives the
// switch, but a pointer to the old form need not. The old sprite is detached and deleted, then one
// for the new form is built on the same cell.
void CSortieState::SwitchForm(int item, CSlgWorld& world)
{
    const int cell = world.FindUnit(m_selected) ? world.FindUnit(m_selected)->placement.cell : -1;
    if (!m_roster->SwitchForm(m_selected, item))
        return;
    if (CMapCell* c = DrawnCell(world, cell))
        delete c->DetachChild(CMapCell::kUnitLayer);
    BuildSprite(m_selected, world);
    HideStatus();
}

// Opens the status pages, directly for a unit that has its weapons, otherwise by way of the weapon
// state, after which OnMessage goes on to the pages. The step remains kRingOpen throughout, so the
// ring is still there when the pages close.
void CSortieState::ShowSpec(CSlgWorld& world, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetLocked(true);
    world.SetActingUnitId(world.TargetUnitId());
    CMapUnit* unit = world.FindUnit(m_selected);
    if (unit && !unit->hasWeapons) {
        // The weapons are made while the player side's list holds the units that go.
        m_specUnit = m_selected;
        // The current list, the reserve, is kept for OnMessage to put back. With Kept {7} and
        // Sortied {3, 5} the list is 7, 3, 5 while the weapons are made.
        m_specReserve = world.playerIds;
        std::vector<std::int32_t> going(m_roster->Kept().begin(), m_roster->Kept().end());
        going.insert(going.end(), m_roster->Sortied().begin(), m_roster->Sortied().end());
        world.playerIds = std::move(going);
        world.SetTargetUnitId(m_selected);
        CallState(map_state::kCreateWeapons);
        return;
    }
    // Taken immediately before the call, so whatever lies above this depth on return belongs to
    // the status pages.
    m_depthAtSpec = ctx.valueStack.size();
    CallState(map_state::kUnitStatus);
}

// Puts the unit returned by the list on the remembered cell. A negative id means nothing was
// chosen and passes silently; an id outside the reserve is logged. Sprite and counter change after
// the roster has accepted the unit.
void CSortieState::PlaceChosen(int unitId, CSlgWorld& world)
{
    HideStatus();
    if (!m_roster->IsInReserve(unitId)) {
        if (unitId >= 0)
            CErrorLog::Instance().Out("sortie: unit %d from the list is not in the reserve", unitId);
        return;
    }
    if (!m_roster->Place(unitId, m_selectedCell))
        return;
    BuildSprite(unitId, world);
    if (m_counter)
        m_counter->SetValue(m_roster->Counter());
}

// Symbols have to be given before the sprite is built from them; a unit that still has none uses
// the world's. The release hands the sprite over to the cell.
void CSortieState::BuildSprite(int unitId, CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(unitId);
    CMapCell* cell = unit ? DrawnCell(world, unit->placement.cell) : nullptr;
    if (!cell)
        return;
    GiveSortieSymbols(*unit, world);
    CSymbolManager* symbols = unit->mapSymbols ? unit->mapSymbols.get() : world.symbols;
    cell->SetUnit(unitId, VDR::BuildUnitSprite(*unit, symbols).release());
}

// A cell whose effect layer is taken keeps its effect, and the marker is simply not shown.
void CSortieState::AttachMarker(CMapCell* cell)
{
    DetachMarker();
    if (!m_marker || !cell || cell->FindChild(CMapCell::kEffectLayer))
        return;
    m_marker->SetParentPointer(cell);
    cell->AddChild(m_marker, CMapCell::kEffectLayer);
    m_markerCell = cell;
}

void CSortieState::DetachMarker()
{
    // The layer is compared with the marker itself, so another effect that has taken its place is
    // not removed. Once detached, the marker belongs to this state again.
    if (m_markerCell && m_marker && m_markerCell->FindChild(CMapCell::kEffectLayer) == m_marker) {
        m_markerCell->DetachChild(CMapCell::kEffectLayer);
        m_marker->SetParentPointer(nullptr);
    }
    m_markerCell = nullptr;
}

void CSortieState::OnSortieButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !m_world || !m_roster)
        return;
    // While the banner holds, the button is in plain view and its panel takes the pointer: a
    // decide on it is the click that lets the banner go (the update sees the same release) and
    // the sortie's question, asked once the banner has gone.
    if ((GetState() == kIntroHeld || GetState() == kIntroEnding) && IsDecideEvent(event)) {
        // Stores the permission instead of opening the dialog: with no unit placed and places
        // open, the click merely sends the banner away.
        m_askAfterIntro = m_roster->CanStart();
        return;
    }
    if (GetState() != kSelecting)
        return;
    CSlgWorld& world = *m_world;
    // Pointing at the button clears the cell cursor, so no placement cell stays chosen behind it
    // and the status panel goes.
    if (IsFocusEvent(event)) {
        world.SetCursorCell(-1);
        HideStatus();
        return;
    }
    if (!IsDecideEvent(event))
        return;
    if (!m_roster->CanStart())
        return;
    Ask(world, ctx);
}

// Binds the dialog to this state and opens it. Value 0 is bound to yes and 1 to no, which
// OnDialogAnswer relies on. With 2 places left it opens kind 4 showing 2; with none it opens kind
// 1.
void CSortieState::Ask(CSlgWorld& world, CSceneContext& ctx)
{
    const int counter = m_roster->Counter();
    auto* dialog = world.effectLayer ? dynamic_cast<CYesNoDialog*>(world.effectLayer->YesNoDialog()) : nullptr;
    if (!dialog || !dialog->Panel()) {
        // Nobody could answer the question; the button itself confirms.
        CErrorLog::Instance().Out("sortie: no yes/no dialog; the sortie is confirmed without asking");
        Confirm(world, ctx);
        return;
    }
    SetPanelActive(false);
    HideStatus();
    SetHighlight(world, false);
    CYesNoDialog::CancelHandler cancel;
    cancel.BindMember(this, &CSortieState::OnDialogCancel);
    dialog->SetCancelHandler(cancel);
    GuiHandler answer;
    answer.BindMember(this, &CSortieState::OnDialogAnswer);
    dialog->BindButtons(answer, 0, 1);
    dialog->SetX(kSortieDialogX);
    dialog->SetY(kSortieDialogY);
    world.effectLayer->ShowYesNoDialog(true);
    SetState(kAsking);
    if (counter > 0)
        dialog->Open(kSortieAskPlacesLeft, ctx, counter);
    else
        dialog->Open(kSortieAskFull, ctx, 0);
}

// Just locks the input and changes the step; the work of finishing begins with the next Update.
void CSortieState::Confirm(CSlgWorld& world, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetLocked(true);
    SetHighlight(world, false);
    SetState(kFinishing);
}

// An answer counts while the question is open; a late or repeated click finds another step and is
// dropped.
void CSortieState::OnDialogAnswer(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !IsDecideEvent(event) || GetState() != kAsking || !m_world)
        return;
    if (event->value == 0)
        Confirm(*m_world, ctx);
    else if (event->value == 1)
        SetState(kAnsweredNo);
}

void CSortieState::OnDialogCancel(CSceneContext&)
{
    if (GetState() == kAsking)
        SetState(kAnsweredNo);
}

// Runs over several frames, because the calls for weapons leave this state and come back. Settle
// must run once and first, Conclude last, with the weapons in between.
void CSortieState::UpdateFinishing(CSlgWorld& world)
{
    if (!m_settled) {
        if (world.effectLayer)
            world.effectLayer->ShowYesNoDialog(false);
        HideStatus();
        SortieShow(m_ring, false);
        DetachMarker();
        m_roster->Settle();
        m_settled = true;
    }
    // One call of state 60 a frame for each sortied unit still without weapons.
    for (int id : m_roster->Sortied()) {
        CMapUnit* unit = world.FindUnit(id);
        // An id already asked for is skipped even if its unit still has no weapons, so the finish
        // cannot repeat the same call forever. With sortied 3, 5 and 8, where 5 is armed, the
        // calls are for 3, then 8, and the next pass goes on to Conclude.
        if (!unit || unit->hasWeapons || m_armed.count(id))
            continue;
        m_armed.insert(id);
        world.SetTargetUnitId(id);
        CallState(map_state::kCreateWeapons);
        return;
    }
    // The marks go while the marked-cell set still names them.
    world.ClearRouteMarks();
    m_roster->Conclude();
    if (COverlaySettings* s = OverlaySettings(world))
        s->moveRange = false;
    // The roster is released before returning; Update does nothing without one until OnInit makes
    // the next.
    SetState(kIntro);
    m_roster.reset();
    ReturnState();
}

// The id names the called state that has just returned.
void CSortieState::OnMessage(int id, CSceneContext& ctx)
{
    if (!m_world)
        return;
    CSlgWorld& world = *m_world;
    switch (id) {
    case map_state::kUnitList: {
        // The result is popped even without a roster, so that it does not stay on the stack for a
        // later reader. An absent result becomes the default choice.
        const UnitChoiceResult chosen = UnitChoiceResult::Pop(ctx).value_or(UnitChoiceResult{});
        if (m_roster)
            PlaceChosen(chosen.unitId, world);
        SetState(kSelecting);
        SetPanelActive(true);
        if (ctx.input)
            ctx.input->SetLocked(false);
        SetHighlight(world, true);
        return;
    }
    case map_state::kCreateWeapons:
        // Weapons made for the status pages lead on to those pages. During the finish m_specUnit
        // is -1, so the message is ignored and UpdateFinishing continues in the next update.
        if (m_specUnit >= 0) {
            // Back to the reserve, then the status pages.
            world.playerIds = std::move(m_specReserve);
            m_specReserve.clear();
            m_specUnit = -1;
            // Measured again after the weapon state has returned, since ShowSpec takes no depth on
            // this path.
            m_depthAtSpec = ctx.valueStack.size();
            CallState(map_state::kUnitStatus);
        }
        return;
    case map_state::kUnitStatus:
        // Removes what the pages left above the recorded depth and keeps the values beneath it.
        UnitStatusResult::PopAbove(ctx, m_depthAtSpec);
        if (ctx.input)
            ctx.input->SetLocked(false);
        return;
    default: return;
    }
}

} // namespace VDR
