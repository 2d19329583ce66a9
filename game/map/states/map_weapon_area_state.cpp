/*
 * Runs the aiming step of a map weapon, where the shape decides what the pointer changes: a line's
 * direction, a throw's blast cells, or nothing for a centred weapon. OnInit sets up input,
 * overlays and stored values; Update then re-aims when the cursor cell changes and handles the
 * decide or cancel that the watcher children report as a state number. The aim is shared through
 * world.mapWeaponDirection and the marks on the cells, which AreaHoldsTarget reads. Finish undoes
 * the input set-up, pushes the answer and returns.
 */
#include "game/map/states/map_weapon_area_state.h"

#include "engine/core/error_log.h"
#include "game/data/weapon.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/map/world/map_services.h"
#include "game/map/view/map_view.h"
#include "game/map/rules/map_weapon.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

// The diamond of a centred weapon: the direction its shape marks carry.
constexpr int kDiamond = 4;
// One-time help of each shape (centre, line, throw).
constexpr int kShapeHelp[3] = {13, 14, 15};

CMapUnit* Attacker(CSlgWorld& world) { return world.FindUnit(world.ActingUnitId()); }

int Shape(const CWeapon& weapon) { return weapon.definition.fieldShape; }

} // namespace

CMapWeaponAreaState::CMapWeaponAreaState()
{
    AddChild(new CDecideWatcher(kDecided), 0);
    AddChild(new CCancelWatcher(kCancelled), 1);
}

void CMapWeaponAreaState::Reset(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        for (int topic : kShapeHelp)
            PrepareHelpOnce(topic, *world, ctx);
}

void CMapWeaponAreaState::OnInit(CSceneContext& ctx)
{
    SetState(kAiming);
    // INT_MIN matches no cursor cell, not even a negative one, so the first Update aims even if
    // the pointer has not moved.
    m_lastCell = INT_MIN;
    m_shownUnit = -1;
    m_panelShown = false;
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* attacker = world ? Attacker(*world) : nullptr;
    CWeapon* weapon = world ? world->WeaponInUse() : nullptr;
    if (!attacker || !weapon) {
        // The first update answers -1.
        orvascoEngine::CErrorLog::Instance().Out("map weapon area: no acting unit or weapon");
        return;
    }
    const int shape = Shape(*weapon);
    VDR_KEYWORD_HIT(g_mapWeaponShapeWords, shape);
    if (shape == map_weapon_shape::CENTER) {
        // The whole diamond is the area: the target queries read its direction.
        world->mapWeaponDirection = kDiamond;
    } else if (shape == map_weapon_shape::LINE && (world->mapWeaponDirection < 0 || world->mapWeaponDirection > 3)) {
        // After a centred weapon the direction is 4, which names no line, so the line starts at 0.
        // A value from 0 to 3 is kept, so re-entering with a line weapon keeps the chosen line.
        world->mapWeaponDirection = 0;
    } else if (shape == map_weapon_shape::THROW) {
        // Marks left by an earlier aim would count as targets in AreaHoldsTarget.
        world->ClearRouteMarks();
        m_attackerCell = attacker->placement.cell;
        m_heightReach = weapon->GetHeightReach(true);
        m_radius = weapon->definition.fieldSize;
    }
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetDragSuspended(true);
    }
    mapCursorEnabled = 1;
    if (COverlaySettings* s = OverlaySettings(*world)) {
        SetWeaponRangeFilter(*s, *weapon, shape == map_weapon_shape::LINE ? world->mapWeaponDirection : -1);
        s->weaponRange = true;
        s->bright = true;
        s->highlight = true;
        s->moveRange = shape == map_weapon_shape::THROW;
    }
    // The range test keeps the index inside kShapeHelp, which has entries for 0, 1 and 2.
    if (weapon->definition.f && shape >= 0 && shape <= 2)
        ShowHelpOnce(kShapeHelp[shape], *world, ctx);
}

int CMapWeaponAreaState::ForecastHit(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon, CMapUnit* target)
{
    // What the attack will roll against the unit, from the marks on its cell.
    return MapWeaponHitRate(attacker, weapon, target, &world);
}

// Depends on the aim that OnInit or Aim left in the world. A throw asks the marked cells, so one
// pointed out of range holds no target. A line is searched from distance 1 whatever the weapon's
// minimum; a centred weapon with a range of 2 to 4 is searched from 2.
bool CMapWeaponAreaState::AreaHoldsTarget(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon)
{
    const int filter = MapWeaponSideFilter(weapon, *attacker);
    const int shape = Shape(weapon);
    if (shape == map_weapon_shape::THROW)
        return world.HasUnitOnMarkedCells(filter);
    const int from = shape == map_weapon_shape::LINE ? 1 : weapon.definition.allRangeMin;
    return world.HasUnitInDirection(world.mapWeaponDirection, from, weapon.GetMaxRange(), filter);
}

void CMapWeaponAreaState::HideForecast(CSlgWorld& world)
{
    if (m_panelShown && world.services && world.effectLayer)
        world.services->ShowPanelItem(*world.effectLayer, false, 0);
    m_panelShown = false;
}

// Works by unit, not by cell: the panel is filled once and left alone while the same unit stays
// under the pointer. An empty cell or inactive unit resets m_shownUnit to -1, so coming back to
// the unit shows its forecast again.
void CMapWeaponAreaState::ShowForecast(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon)
{
    CGridCell* cell = world.GetCursorCell();
    CMapUnit* unit = cell ? world.FindUnit(cell->unitId) : nullptr;
    if (!unit || !unit->IsActive()) {
        HideForecast(world);
        m_shownUnit = -1;
        return;
    }
    if (unit->id == m_shownUnit)
        return;
    // Stored before the side test, so a unit that gets no forecast because of fieldFriend also
    // counts as handled.
    m_shownUnit = unit->id;
    if (weapon.definition.fieldFriend && unit->side == attacker->side) {
        HideForecast(world);
        return;
    }
    const int rate = ForecastHit(world, attacker, weapon, unit);
    if (world.services && world.effectLayer) {
        world.services->FillForecastPanel(*world.effectLayer, 0, unit, 0, rate, 0, 0);
        world.services->ShowPanelItem(*world.effectLayer, true, 0);
        m_panelShown = true;
    }
}

void CMapWeaponAreaState::Aim(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon)
{
    CGridCell* cell = world.GetCursorCell();
    const CCellMarks* marks = cell && cell->takesMarks ? &cell->marks : nullptr;
    switch (Shape(weapon)) {
    case map_weapon_shape::LINE:
        // Only a cell on one of the lines turns the aim; elsewhere the last direction stays.
        if (marks && marks->shapeDirA != world.mapWeaponDirection && marks->shapeDirB != world.mapWeaponDirection) {
            // shapeDirA wins if it names a line, otherwise shapeDirB is tried. With the aim at 0,
            // a cell marked 2 and -1 turns it to 2, while one marked 0 and 3 leaves it, since the
            // present direction is among its marks.
            const int dir = marks->shapeDirA >= 0 && marks->shapeDirA <= 3 ? marks->shapeDirA : marks->shapeDirB;
            if (dir >= 0 && dir <= 3) {
                world.mapWeaponDirection = dir;
                if (COverlaySettings* s = OverlaySettings(world))
                    s->filterKind = dir;
            }
        }
        break;
    case map_weapon_shape::THROW:
        // Each aim starts without marks, so with a range of 2 to 5 a shapeDistance of 1 or 6
        // leaves no blast at all.
        world.ClearRouteMarks();
        if (marks && marks->shapeDistance >= 0 && marks->shapeDistance >= weapon.definition.allRangeMin &&
            marks->shapeDistance <= weapon.GetMaxRange())
            MarkThrowBlast(&world, cell->index, m_radius, m_attackerCell, m_heightReach);
        break;
    default: break;
    }
    ShowForecast(world, attacker, weapon);
}

// Does not clear a throw's marks, because the confirmation that follows a decide still draws the
// blast from them. The paths in Update that answer -1 clear them before calling this.
void CMapWeaponAreaState::Finish(CSceneContext& ctx, int answer)
{
    if (CSlgWorld* world = AsWorld(ctx)) {
        HideForecast(*world);
        if (COverlaySettings* s = OverlaySettings(*world)) {
            s->weaponRange = false;
            s->highlight = false;
            s->moveRange = false;
        }
    }
    m_shownUnit = -1;
    mapCursorEnabled = 0;
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetDragSuspended(false);
    }
    MapWeaponStepAnswer{answer}.Push(ctx);
    SetState(kAiming);
    ReturnState();
}

void CMapWeaponAreaState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* attacker = world ? Attacker(*world) : nullptr;
    CWeapon* weapon = world ? world->WeaponInUse() : nullptr;
    // Both are looked up anew on each update, so losing either while aiming ends the step with -1.
    if (!attacker || !weapon) {
        if (world)
            world->ClearRouteMarks();
        Finish(ctx, -1);
        return;
    }
    switch (GetState()) {
    case kDecided:
        if (AreaHoldsTarget(*world, attacker, *weapon)) {
            Finish(ctx, 0);
            return;
        }
        // A decide on an area without a target is dropped, and aiming goes on within the same
        // update.
        SetState(kAiming);
        break;
    case kCancelled:
        world->ClearRouteMarks();
        Finish(ctx, -1);
        return;
    default: break;
    }
    const int cell = world->CursorCell();
    if (cell == m_lastCell)
        return;
    m_lastCell = cell;
    Aim(*world, attacker, *weapon);
}

} // namespace VDR
