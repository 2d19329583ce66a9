/*
 * Takes a unit from the choice of a move to its new cell. The command state calls the area
 * marking, the cell selection, the route, the walk and the next ring in turn; the computer's
 * variant shows the range, then uses the same route and walk with the cursor cell as destination.
 * The states pass their data over the value stack: a chosen cell, a destination, then the steps
 * above an end marker. The route is traced from the costs marked in the cells, so these marks must
 * last until it has been pushed.
 */
#include "game/map/command/move_states.h"

#include <cstdlib>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "engine/core/error_log.h"
#include "game/data/status_rules.h"
#include "game/gui/game_input.h"
#include "game/map/world/cell_walk.h"
#include "game/map/view/map_view.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/rules/move_area.h"
#include "game/map/rules/reach.h"
#include "game/map/world/command_result.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/state_table.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kMoveSelectHelp = 6;

// A jump up rises for 9 frames and falls for 5, a jump down rises for 5 and falls for 9. Both
// crouch for 2 frames before and after.
constexpr int kWalkFrames = 6;
constexpr int kJumpUpFrames = 9;
constexpr int kJumpDownFrames = 5;
constexpr int kCrouchFrames = 2;
constexpr int kArriveFrames = 3;
constexpr int kAiMoveShowFrames = 20;

// Sprite animation states, combined with the facing by the sprite.
enum : int { kAnimWalk = 0, kAnimStand = 1, kAnimCrouch = 4, kAnimRise = 8, kAnimFall = 12 };

// Sub-states of the walk.
enum : int {
    // The order matters: Update lets the player skip the walk in every sub-state up to kLanding.
    kNext = 0, kWalking = 1, kCrouch = 2, kRise = 3, kFall = 4, kLanding = 5, kArrived = 6, kFinish = 7,
    kSkipCancel = 8, kSkipDecide = 9
};

std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

bool ReleasedButton(CSceneContext& ctx, int button) { return ctx.input && ctx.input->GetButton(button) == kButtonReleased; }

} // namespace

// --- state 8 ---

void CMoveAreaState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    side = unit ? unit->side : 0;
}

void CMoveAreaState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    if (!unit) {
        orvascoEngine::CErrorLog::Instance().Out("CMoveAreaState: no acting unit");
        ReturnState();
        return;
    }
    // The unit's own cell joins the marked set here, yet the selection still refuses it as a
    // destination.
    world->markedCells.insert(unit->placement.cell);
    // Has to come before MarkArea, because it also sets the heightLimit that the marking reads.
    const int points = GetMovePoints(unit, *world);
    MarkArea(*world, unit->placement.cell, points);
    ReturnState();
}

int CMoveAreaState::GetMovePoints(CMapUnit* unit, CSlgWorld& world)
{
    heightLimit = GetHeightLimit(unit, world);
    // The qualified name reaches the free function, which this method's own name would hide.
    return VDR::GetMovePoints(world, unit);
}

void CMoveAreaState::MarkArea(CSlgWorld& world, int cell, int remaining)
{
    MoveAreaWalker{side, heightLimit}.MarkArea(world, cell, remaining);
}

// --- state 15 ---

void CRangeWalkState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    m_ready = world && GetActingUnit(*world);
}

void CRangeWalkState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // Looked up again, because the unit found in OnInit may be gone by now.
    if (world && m_ready && GetActingUnit(*world)) {
        MarkActingUnitReach(*world);
    } else {
        orvascoEngine::CErrorLog::Instance().Out("CRangeWalkState: no acting unit");
    }
    ReturnState();
}

// --- state 10 ---

void CRouteState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx)) {
        const std::optional<RouteDestination> to = RouteDestination::Pop(ctx);
        if (!to)
            orvascoEngine::CErrorLog::Instance().Out("CRouteState: called without a destination");
        // A route is pushed even without a destination: cell -1 leads PushRoute to the branch that
        // ends the route where the unit stands, so the walk still finds an end marker.
        PushRoute(*world, ctx, to ? to->cell : -1);
    }
    ReturnState();
}

void RouteDestination::Push(CSceneContext& ctx) const { ctx.PushValue(cell); }

std::optional<RouteDestination> RouteDestination::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return RouteDestination{ctx.TakeValue()};
}

// Pushed back to front, so that the first step lies on top. Steps 1, 1, 2 to cell 57 are pushed as
// the marker of 57, then 2, 1, 1, and come off as 1, 1, 2 and the marker.
void MoveRoute::Push(CSceneContext& ctx) const
{
    ctx.PushValue(EndMarker(destination));
    for (auto dir = directions.rbegin(); dir != directions.rend(); ++dir)
        ctx.PushValue(*dir);
}

// A value of 0 or more is a direction, a negative one the end marker: -57 names cell 57. Cell 0 is
// marked by the smallest int, since a negated 0 would read as direction 0.
MoveRoute::Entry MoveRoute::Read(int value)
{
    if (value >= 0)
        return {false, value};
    return {true, value == -2147483647 - 1 ? 0 : -value};
}

std::optional<MoveRoute::Entry> MoveRoute::Peek(const CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return Read(ctx.TopValue());
}

std::optional<MoveRoute::Entry> MoveRoute::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return Read(ctx.TakeValue());
}

void MoveSelectResult::Push(CSceneContext& ctx) const { ctx.PushValue(cell); }

std::optional<MoveSelectResult> MoveSelectResult::Peek(const CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return MoveSelectResult{ctx.TopValue()};
}

std::optional<MoveSelectResult> MoveSelectResult::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return MoveSelectResult{ctx.TakeValue()};
}

// Traces the route backwards from the destination to the start, using the marked route costs. Each
// step goes to a linked neighbour with a higher mark than the current cell and a height difference
// within the limit. As the marks rise with each step, the trace cannot run in a circle; it ends at
// the start or where no neighbour fits.
void CRouteState::PushRoute(CSlgWorld& world, CSceneContext& ctx, int destination)
{
    CMapUnit* unit = GetActingUnit(world);
    const int start = unit ? unit->placement.cell : -1;
    CGridCell* dest = world.GetCell(destination);
    MoveRoute route;
    if (!dest) {
        // Nowhere to go: the walk ends where the unit stands.
        orvascoEngine::CErrorLog::Instance().Out("CRouteState: no destination cell");
        route.destination = start < 0 ? 0 : start;
        route.Push(ctx);
        return;
    }
    route.destination = dest->index;
    const std::int64_t limit = GetHeightLimit(unit, world);
    std::vector<int> steps;  // directions, last step first
    CGridCell* cur = dest;
    while (cur && cur->index != start) {
        // A destination that takes no marks counts as -1, so a neighbour marked 0 can still lead
        // to it.
        const std::int64_t r = cur->takesMarks ? cur->marks.routeCost : -1;
        std::int64_t bestDiff = -2147483648LL;
        std::int64_t bestR = -2147483648LL;
        CGridCell* best = nullptr;
        int bestSlot = -1;
        for (int i = 0; i < 4; ++i) {
            CGridCell* n = world.GetCell(cur->terrain.links[i]);
            if (!n || !n->takesMarks)
                continue;
            const std::int64_t nr = n->marks.routeCost;
            const std::int64_t diff = Abs64(static_cast<std::int64_t>(n->terrain.height) - cur->terrain.height);
            if (nr <= r || diff > limit)
                continue;
            if (nr > bestR && diff > bestDiff) {
                best = n;
                bestR = nr;
                bestDiff = diff;
                bestSlot = i;
            }
        }
        if (!best)
            break;
        // Opposite links lie two slots apart. A neighbour found through slot 3 is left in
        // direction 1 to come back to this cell, and that is the step the unit walks.
        const int dir = (bestSlot + 2) % 4;
        if (best->terrain.links[dir] != cur->index)
            break;  // the link does not lead back
        steps.push_back(dir);
        cur = best;
    }
    // Only a trace that reached the start yields steps. Otherwise just the end marker is pushed,
    // and the walk puts the unit on the destination at once.
    if (cur && cur->index == start)
        route.directions.assign(steps.rbegin(), steps.rend());
    route.Push(ctx);
}

// --- sprite placement ---

int FirstFreeUnitLayer(const CMapCell& cell)
{
    // Both tests are needed: a cell may carry a unit id without a picture on the layer, or a
    // picture without an id.
    if (!cell.FindChild(CMapCell::kUnitLayer) && cell.UnitId() < 0)
        return CMapCell::kUnitLayer;
    // Passing a unit: the first free effect layer above it.
    return CMapCell::kEffectLayer + CountCellEffectLayers(cell);
}

// Moves the picture from cell to cell and the unit id with it where the unit layer is concerned.
// The returned layer must be kept, since the next move detaches the picture from there.
int MoveUnitGraphic(CMapCell* from, int fromLayer, CMapCell* to, int unitId)
{
    CGuiObject* graphic = nullptr;
    if (from) {
        graphic = from->DetachChild(fromLayer);
        // The id is cleared only if it is this unit's own and the picture leaves the unit layer. A
        // unit passing over an occupied cell on an effect layer must not wipe out the occupant's
        // id.
        if (fromLayer == CMapCell::kUnitLayer && from->Model().unitId == unitId)
            from->Model().unitId = -1;
    }
    if (!to) {
        // The detached picture has no parent left to free it.
        delete graphic;
        return CMapCell::kUnitLayer;
    }
    const int layer = FirstFreeUnitLayer(*to);
    if (layer == CMapCell::kUnitLayer)
        to->Model().unitId = unitId;
    if (graphic) {
        graphic->SetParentPointer(to);
        to->AddChild(graphic, layer);
    }
    return layer;
}

// --- state 11 ---

void CMoveAnimState::OnInit(CSceneContext& ctx)
{
    SetState(kNext);
    // Unlocked so that releasing decide or cancel can skip the walk. The cursor is hidden until
    // kFinish, which shows it again only in the phase of side 0.
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetCursorVisible(false);
    }
    m_world = AsWorld(ctx);
    m_unit = m_world ? GetActingUnit(*m_world) : nullptr;
    m_unitId = m_unit ? m_unit->id : -1;
    m_from = m_unit ? DrawnCell(*m_world, m_unit->placement.cell) : nullptr;
    // m_from is the cell the current step leaves, m_holder the cell whose child the picture is at
    // the moment. The two differ during a step once the picture has changed cells, and m_holder
    // with m_layer is how the sprite is found.
    m_holder = m_from;
    m_to = nullptr;
    m_layer = CMapCell::kUnitLayer;
    m_destination = -1;
    m_counter = 0;
}

void CMoveAnimState::SetAnimation(int state)
{
    if (m_holder) {
        if (CGuiObject* sprite = m_holder->FindChild(m_layer))
            sprite->SetState(state);
    }
}

void CMoveAnimState::StartTween(int fromX, int fromY, int toX, int toY, int frames, int edging)
{
    m_tween = CDrawStateTween();
    m_tween.length = frames;
    m_tween.edging = edging;
    m_tween.start = CDrawState{};
    m_tween.start.x = fromX;
    m_tween.start.y = fromY;
    m_tween.end = CDrawState{};
    m_tween.end.x = toX;
    m_tween.end.y = toY;
    m_tween.Rewind(false);
    m_tween.Recompute();
    // The first position is applied at once. Otherwise a picture that has just changed cells would
    // show for a frame with an offset meant for the old one.
    if (m_holder) {
        if (CGuiObject* sprite = m_holder->FindChild(m_layer))
            sprite->SetDrawState(m_tween.output);
    }
}

// One frame of the tween onto the sprite; true once it has reached its end.
bool CMoveAnimState::StepTween()
{
    // A finished tween is not stepped further, so calling this again keeps the end position and
    // returns true.
    if (m_tween.frame < m_tween.length)
        m_tween.StepForward();
    if (m_holder) {
        if (CGuiObject* sprite = m_holder->FindChild(m_layer))
            sprite->SetDrawState(m_tween.output);
    }
    return m_tween.frame >= m_tween.length;
}

void CMoveAnimState::MoveSpriteTo(CSlgWorld& world, CMapCell* to)
{
    (void)world;
    if (to == m_holder)
        return;
    m_layer = MoveUnitGraphic(m_holder, m_layer, to, m_unitId);
    m_holder = to;
}

void CMoveAnimState::NextStep(CSlgWorld& world, CSceneContext& ctx)
{
    const std::optional<MoveRoute::Entry> next = MoveRoute::Peek(ctx);
    // An ordinary arrival comes this way too: Skip takes the marker off the stack, finds the
    // picture already on the destination's unit layer, and only sets the standing pose and the
    // arrival.
    if (next && next->end) {
        // A route that could not be traced back (a one-way link) holds nothing but its end: the
        // picture goes to the destination as a skip puts it, so that the unit, its picture and
        // both cells agree.
        Skip(world, ctx);
        return;
    }
    if (!next) {
        // No route's end to read: the unit stays with its picture.
        orvascoEngine::CErrorLog::Instance().Out("CMoveAnimState: the route has no end");
        // A picture on an effect layer is over another unit's cell, so that cell is not taken as
        // the destination.
        if (m_holder && m_layer == CMapCell::kUnitLayer)
            m_destination = m_holder->index;
        if (ctx.input)
            ctx.input->SetLocked(true);
        SetAnimation(kAnimStand);
        SetState(kArrived);
        m_counter = 0;
        return;
    }
    const int d = next->value;
    // Read gives no negative direction, so only the upper bound of the four links needs a check.
    CMapCell* to = m_from && d < 4 ? DrawnCell(world, m_from->Model().terrain.links[d]) : nullptr;
    if (!to) {
        // A step to no cell: the rest of the route is carried out at once.
        Skip(world, ctx);
        return;
    }
    // Popped only once the step is certain, because Skip reads the remaining entries itself, this
    // one included.
    MoveRoute::Pop(ctx);
    m_to = to;
    m_unit->placement.facing = d;
    m_heightDiff = static_cast<std::int64_t>(to->Model().terrain.height) - m_from->Model().terrain.height;
    m_indexDiff = static_cast<std::int64_t>(m_from->index) - to->index;
    int fx = 0, fy = 0, tx = 0, ty = 0;
    if (world.map) {
        world.map->GetCellPos(m_from->index, &fx, &fy, false);
        world.map->GetCellPos(to->index, &tx, &ty, false);
    }
    if (m_heightDiff == 0) {
        // On level ground the picture belongs to whichever of the two cells has the higher index
        // for the whole step. From (132,66) to a lower index at (100,50) it stays with the old
        // cell and runs from (0,0) to (-32,-16). The other way round it changes cells first and
        // runs from (-32,-16) to (0,0), so it does not jump on the screen.
        if (m_indexDiff > 0) {
            StartTween(0, 0, tx - fx, ty - fy, kWalkFrames, 0);
        } else {
            MoveSpriteTo(world, to);
            StartTween(fx - tx, fy - ty, 0, 0, kWalkFrames, 0);
        }
        SetAnimation(kAnimWalk);
        SetState(kWalking);
        return;
    }
    SetAnimation(kAnimCrouch);
    const bool up = m_heightDiff > 0;
    // The rise ends halfway across, at a y 16 less than that of the higher cell. Going up from
    // (0,0) to (32,-8) the peak is (16,-24); going down from (0,0) to (32,24) it is (16,-16).
    StartTween(0, 0, (tx - fx) / 2, up ? (ty - fy) - 16 : -16, up ? kJumpUpFrames : kJumpDownFrames, 100);
    // The tween waits through the crouch; it starts with the rise.
    m_counter = 0;
    SetState(kCrouch);
}

void CMoveAnimState::Skip(CSlgWorld& world, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetLocked(true);
    // The steps left are passed over up to the route's end, which names the cell to stand on.
    int last = -1;
    // If the stack runs out before an end marker, the unit's picture stays with the cell that
    // holds it now.
    int finalCell = m_holder ? m_holder->index : -1;
    while (const std::optional<MoveRoute::Entry> entry = MoveRoute::Pop(ctx)) {
        if (entry->end) {
            finalCell = entry->value;
            break;
        }
        last = entry->value;
    }
    // The unit faces the way of the last step passed over; with no step left it keeps its facing.
    if (m_unit && last >= 0)
        m_unit->placement.facing = last;
    if (CMapCell* dest = DrawnCell(world, finalCell)) {
        // The picture always ends on the unit layer here, even if it was passing over another unit
        // on an effect layer. The old cell's id is cleared only when it is this unit's.
        if (dest != m_holder || m_layer != CMapCell::kUnitLayer) {
            CGuiObject* graphic = m_holder ? m_holder->DetachChild(m_layer) : nullptr;
            if (m_holder && m_layer == CMapCell::kUnitLayer && m_holder->Model().unitId == m_unitId)
                m_holder->Model().unitId = -1;
            dest->SetUnit(m_unitId, graphic);
            m_holder = dest;
            m_layer = CMapCell::kUnitLayer;
        }
        m_from = dest;
        m_destination = dest->index;
    }
    SetAnimation(kAnimStand);
    // A skip in the middle of a step leaves a tween offset on the sprite, which has to be reset.
    if (m_holder) {
        if (CGuiObject* sprite = m_holder->FindChild(m_layer))
            sprite->SetDrawState(CDrawState{});
    }
    SetState(kArrived);
    m_counter = 0;
}

void CMoveAnimState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // The pointer was stored in OnInit. Comparing it with a fresh lookup ends the walk before a
    // unit removed in the meantime is touched.
    if (!world || !m_unit || world->FindUnit(m_unitId) != m_unit) {
        orvascoEngine::CErrorLog::Instance().Out("CMoveAnimState: no acting unit");
        ReturnState();
        return;
    }
    // Later sub-states are past skipping, since the route is already off the stack. The new
    // sub-state is handled by the switch in this same update.
    if (GetState() <= kLanding) {
        if (ReleasedButton(ctx, kButtonCancel))
            SetState(kSkipCancel);
        else if (ReleasedButton(ctx, kButtonDecide))
            SetState(kSkipDecide);
    }
    int fx = 0, fy = 0, tx = 0, ty = 0;
    switch (GetState()) {
    case kNext:
        NextStep(*world, ctx);
        break;
    case kWalking:
        if (StepTween()) {
            // The picture was still held by the old cell. It changes cells now, and its offset
            // goes to zero because the tween's end was measured from the cell it left.
            if (m_indexDiff > 0) {
                MoveSpriteTo(*world, m_to);
                if (CGuiObject* sprite = m_holder ? m_holder->FindChild(m_layer) : nullptr)
                    sprite->SetDrawState(CDrawState{});
            }
            m_from = m_to;
            SetState(kNext);
        }
        break;
    case kCrouch:
        if (++m_counter >= kCrouchFrames) {
            SetAnimation(kAnimRise);
            SetState(kRise);
        }
        break;
    case kRise:
        if (StepTween()) {
            SetAnimation(kAnimFall);
            if (world->map) {
                world->map->GetCellPos(m_from->index, &fx, &fy, false);
                world->map->GetCellPos(m_to->index, &tx, &ty, false);
            }
            const bool up = m_heightDiff > 0;
            const int frames = up ? kJumpDownFrames : kJumpUpFrames;
            // On a jump up to a lower index the picture stays with the old cell and falls on from
            // where the rise ended. In the other cases it changes cells at the peak, whose offset
            // is then measured from the new cell: going down from (0,0) to (32,24), the peak
            // (16,-16) becomes (-16,-40).
            if (m_indexDiff > 0 && m_heightDiff > 0) {
                const CDrawState last = m_tween.output;
                StartTween(last.x, last.y, tx - fx, ty - fy, frames, -100);
            } else {
                MoveSpriteTo(*world, m_to);
                StartTween((fx - tx) / 2, up ? -16 : (fy - ty) - 16, 0, 0, frames, -100);
            }
            SetState(kFall);
        }
        break;
    case kFall:
        if (StepTween()) {
            SetAnimation(kAnimCrouch);
            m_counter = 0;
            SetState(kLanding);
        }
        break;
    case kLanding:
        if (++m_counter >= kCrouchFrames) {
            // The same condition as at the peak: only then does the picture still belong to the
            // old cell after the fall.
            if (m_indexDiff > 0 && m_heightDiff > 0) {
                MoveSpriteTo(*world, m_to);
                if (CGuiObject* sprite = m_holder ? m_holder->FindChild(m_layer) : nullptr)
                    sprite->SetDrawState(CDrawState{});
            }
            m_from = m_to;
            SetState(kNext);
        }
        break;
    case kArrived:
        if (++m_counter >= kArriveFrames)
            SetState(kFinish);
        break;
    case kFinish: {
        // The unit stands where its picture was put: the route's end.
        if (DrawnCell(*world, m_destination))
            m_unit->placement.cell = m_destination;
        m_unit->placement.actionState = m_unit->placement.actionState == unit_state::kMoved2 ? 3 : unit_state::kMoved1;
        SetState(kNext);
        ReturnState();
        if (ctx.input)
            ctx.input->SetCursorVisible(world->PhaseSide() == 0);
        break;
    }
    case kSkipCancel:
    case kSkipDecide:
        Skip(*world, ctx);
        break;
    default:
        break;
    }
}

// --- state 6 ---

void CMoveCommandState::OnInit(CSceneContext& ctx)
{
    SetState(kCallMoveArea);
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // Marks left from an earlier area would mislead the tracing of the route.
    world->ClearRouteMarks();
    CMapUnit* unit = GetActingUnit(*world);
    m_cell = unit ? unit->placement.cell : -1;
    if (!unit) {
        orvascoEngine::CErrorLog::Instance().Out("CMoveCommandState: no acting unit");
        // The caller expects an answer on the stack even if there is no unit to move.
        CommandResult{}.Push(ctx);
        SetState(kDone);
        ReturnState();
    }
}

void CMoveCommandState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kCallMoveArea: CallState(map_state::kMoveArea); break;
    case kCallMoveSelect: CallState(map_state::kMoveSelect); break;
    case kCallRoute:
        // The route state takes a destination off the stack only when it has a world, so one is
        // pushed on the same condition.
        if (AsWorld(ctx))
            RouteDestination{m_cell}.Push(ctx);
        CallState(map_state::kRoute);
        break;
    case kCallWalk: CallState(map_state::kMoveAnim); break;
    case kCallNextRing: CallState(map_state::kCharaMenu); break;
    case kRestore:
        if (CSlgWorld* world = AsWorld(ctx))
            RestorePlacement(*world);
        SetState(kDone);
        break;
    default: break;
    }
}

void CMoveCommandState::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    switch (id) {
    case map_state::kMoveArea: SetState(kCallMoveSelect); break;
    case map_state::kMoveSelect: {
        const std::optional<MoveSelectResult> chosen = MoveSelectResult::Peek(ctx);
        if (!chosen || chosen->Cancelled()) {
            // The cancel stays on the stack for this command's caller.
            if (!chosen)
                MoveSelectResult{}.Push(ctx);
            world->ClearRouteMarks();
            SetState(kDone);
            ReturnState();
        } else {
            m_cell = chosen->cell;
            // Saved before the walk, which changes the cell, the facing and the action state.
            if (CMapUnit* unit = GetActingUnit(*world))
                SavePlacement(*unit);
            // The choice leaves the stack here; m_cell keeps it until kCallRoute pushes it again
            // as the route's destination.
            MoveSelectResult::Pop(ctx);
            SetState(kCallRoute);
        }
        break;
    }
    case map_state::kRoute:
        SetState(kCallWalk);
        world->ClearRouteMarks();
        break;
    case map_state::kMoveAnim: SetState(kCallNextRing); break;
    case map_state::kCharaMenu:
        // The ring's answer stays on the stack for this command's caller.
        if (const std::optional<CommandResult> ring = CommandResult::Peek(ctx); ring && ring->Cancelled()) {
            SetState(kRestore);
            ReturnState();
        } else {
            // Cleared only when the move stands. After a cancelled ring the flags remain, so the
            // move can be chosen again with them.
            ClearMoveSpiritFlags(*world);
            SetState(kDone);
            ReturnState();
        }
        break;
    default: break;
    }
}

void CMoveCommandState::SavePlacement(const CMapUnit& unit) { m_saved = unit.placement; }

// Takes back a move: the saved placement values return to the unit, then its picture and id go
// from the cell it walked to back to the saved one.
void CMoveCommandState::RestorePlacement(CSlgWorld& world)
{
    CMapUnit* unit = GetActingUnit(world);
    if (!unit)
        return;
    // Looked up before the placement is overwritten, as the unit's current cell is known only from
    // there.
    CMapCell* current = DrawnCell(world, unit->placement.cell);
    unit->placement.cell = m_saved.cell;
    unit->placement.actionState = m_saved.actionState;
    unit->placement.facing = m_saved.facing;
    unit->placement.revealed = m_saved.revealed;
    unit->placement.pinch = m_saved.pinch;
    for (int i = 0; i < unit_command::kCount; ++i)
        unit->placement.commands[i] = m_saved.commands[i];
    CMapCell* home = DrawnCell(world, m_saved.cell);
    if (current == home || !home)
        return;
    CGuiObject* graphic = nullptr;
    // The picture is taken only from a cell that names this unit, so another unit's picture is
    // never carried off. Without one, the home cell still receives the unit's id.
    if (current && current->Model().unitId == unit->id) {
        graphic = current->DetachChild(CMapCell::kUnitLayer);
        current->Model().unitId = -1;
    }
    home->SetUnit(unit->id, graphic);
    if (graphic) {
        graphic->SetState(kAnimStand);
        graphic->SetDrawState(CDrawState{});
    }
}

void CMoveCommandState::ClearMoveSpiritFlags(CSlgWorld& world)
{
    if (CMapUnit* unit = GetActingUnit(world)) {
        unit->status.effectFlags[CMapUnitStatus::kFlagAcc] = 0;
        unit->status.effectFlags[CMapUnitStatus::kFlagJump] = 0;
    }
}

// --- state 7 ---

void CAiMoveState::OnInit(CSceneContext& ctx)
{
    m_frames = 0;
    SetState(kShowArea);
    if (CSlgWorld* world = AsWorld(ctx); world && OverlaySettings(*world))
        OverlaySettings(*world)->moveRange = true;
}

// Shows the move range for 20 updates, then has the route traced and walked. No placement is
// saved, because this move is not taken back.
void CAiMoveState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kShowArea:
        if (++m_frames >= kAiMoveShowFrames)
            SetState(kCallRoute);
        break;
    case kCallRoute:
        // The decision's destination, as the computer's phase left it in the cursor cell.
        if (CSlgWorld* world = AsWorld(ctx))
            RouteDestination{world->CursorCell()}.Push(ctx);
        CallState(map_state::kRoute);
        break;
    case kCallWalk: CallState(map_state::kMoveAnim); break;
    case kReturn:
        SetState(kShowArea);
        ReturnState();
        break;
    default: break;
    }
}

void CAiMoveState::OnMessage(int id, CSceneContext& ctx)
{
    if (id == map_state::kRoute) {
        // The range disappears as soon as the route is known, before the unit starts to walk.
        if (CSlgWorld* world = AsWorld(ctx); world && OverlaySettings(*world))
            OverlaySettings(*world)->moveRange = false;
        SetState(kCallWalk);
    }
    else if (id == map_state::kMoveAnim)
        SetState(kReturn);
}

// --- state 9 ---

void CMoveSelectState::Reset(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        PrepareHelpOnce(kMoveSelectHelp, *world, ctx);
}

void CMoveSelectState::OnInit(CSceneContext& ctx)
{
    SetState(kPointing);
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetDragSuspended(true);
    }
    mapCursorEnabled = 1;
    if (CSlgWorld* world = AsWorld(ctx)) {
        if (COverlaySettings* s = OverlaySettings(*world)) {
            s->moveRange = true;
            s->highlight = true;
        }
        MoveCursorToFocus(*world, ctx);
        ShowHelpOnce(kMoveSelectHelp, *world, ctx);
    }
}

// Reverses what OnInit switched on: the input lock, the suspended drag, both overlays and the map
// cursor. Update pushes its result before calling this, so that the caller finds it on return.
void CMoveSelectState::Finish(CSceneContext& ctx)
{
    SetState(kPointing);
    if (CSlgWorld* world = AsWorld(ctx); world && OverlaySettings(*world)) {
        OverlaySettings(*world)->moveRange = false;
        OverlaySettings(*world)->highlight = false;
    }
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetDragSuspended(false);
    }
    mapCursorEnabled = 0;
    ReturnState();
}

void CMoveSelectState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    if (GetState() == kPointing) {
        // Decide wins when both buttons are released in the same update.
        if (ReleasedButton(ctx, kButtonDecide))
            SetState(kDecided);
        else if (ReleasedButton(ctx, kButtonCancel))
            SetState(kCancelled);
    }
    if (GetState() == kCancelled) {
        MoveSelectResult{}.Push(ctx);
        Finish(ctx);
        return;
    }
    if (GetState() != kDecided)
        return;
    const int c = world->CursorCell();
    CMapUnit* unit = GetActingUnit(*world);
    CMapCell* cursor = DrawnCell(*world, world->CursorCell());
    // A cell is accepted if it is marked, is not the unit's own, and holds neither a unit id nor a
    // picture on the unit layer.
    const bool accepted = world->markedCells.count(c) != 0 && unit && c != unit->placement.cell && cursor &&
                          cursor->Model().unitId < 0 && !cursor->FindChild(CMapCell::kUnitLayer);
    // A refused cell pushes nothing; the player goes on pointing.
    if (!accepted) {
        SetState(kPointing);
        return;
    }
    MoveSelectResult{c}.Push(ctx);
    Finish(ctx);
}

} // namespace VDR
