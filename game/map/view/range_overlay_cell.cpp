/*
 * Draws one map cell's range squares and turns the pointer's entry into that cell's selection.
 * Process splits the work by pass: the update pass works out a hover flag and hands it to the
 * button's StepPointer, while the draw pass layers the square graphics over each other. What a
 * cell shows depends on two inputs: the shared settings record, whose ranges SetWeaponRangeFilter
 * fills from a weapon, and the cell's own marks, fetched through Marks. The IsIn functions compare
 * the two. An overlay without settings neither draws nor reacts.
 */
#include "game/map/view/range_overlay_cell.h"

#include "game/data/weapon.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"

namespace VDR {

std::uint8_t MapGridFlag = 0;

bool IsInWeaponRange(const COverlaySettings& s, const CCellMarks& cell)
{
    // With a whole range of 2 to 5, cost 3 and steps 2 pass, while cost 3 and steps 4 fail on the
    // last test. Both ends of the range count as inside.
    return s.wholeMin <= cell.cost && cell.cost <= s.wholeMax && cell.steps <= cell.cost;
}

bool IsInHeightReach(const COverlaySettings& s, const CCellMarks& cell) { return s.heightReach >= cell.heightDiff; }

bool IsInWeaponRangeFilter(const COverlaySettings& s, const CCellMarks& cell)
{
    bool aimed = s.filterKind == kFilterEveryDirection || s.filterKind == cell.shapeDirA || s.filterKind == cell.shapeDirB;
    return aimed && s.wholeMin <= cell.shapeDistance && cell.shapeDistance <= s.wholeMax;
}

void SetWeaponRangeFilter(COverlaySettings& s, const CWeapon& weapon, int lineDirection)
{
    const CWeaponInfo& def = weapon.definition;
    s.wholeMin = def.allRangeMin;
    s.wholeMax = weapon.GetMaxRange();
    s.coreMin = def.coreRangeMin;
    s.coreMax = weapon.GetMaxRange2();
    s.heightReach = weapon.GetHeightReach(true);
    if (!def.f) {
        s.filterKind = kFilterOrdinary;
    } else if (def.fieldShape == map_weapon_shape::LINE) {
        s.wholeMin = 1;
        s.coreMin = 1;
        // A direction of -1 equals kFilterOrdinary, so DrawRanges then uses the ordinary cost and
        // height test, starting at range 1.
        if (lineDirection >= -1)
            s.filterKind = lineDirection;
    } else {
        s.filterKind = kFilterEveryDirection;
    }
}

CRangeOverlayCell::CRangeOverlayCell(int left, int top, int right, int bottom)
    : left(left), top(top), right(right), bottom(bottom)
{
    SetHitRect({left, top, right, bottom});
}

const CCellMarks& CRangeOverlayCell::Marks() const
{
    // Static because a reference is returned: it must outlive the call, and overlays without marks
    // can share one unchanging record.
    static const CCellMarks kUnmarked;
    const IOverlayCellHost* cell = host ? host : dynamic_cast<const IOverlayCellHost*>(GetParent().get());
    const CCellMarks* marks = cell ? cell->OverlayMarks() : nullptr;
    return marks ? *marks : kUnmarked;
}

void CRangeOverlayCell::Process(CSceneContext& ctx)
{
    if (!settings)
        return;
    if (ctx.isUpdatePass) {
        if (settings->highlight && IsActive())
            Update(ctx);
    } else if (IsVisible()) {
        Draw(ctx);
    }
}

void CRangeOverlayCell::Update(CSceneContext& ctx)
{
    if (!ctx.input || !settings)
        return;
    // A cell's overlay holds the pointer exactly while its cell is the one the map view found
    // under it (by the drawn diamond, the front one); an overlay outside a cell uses its own
    // rectangle.
    const auto* cell = dynamic_cast<const IOverlayCellHost*>(GetParent().get());
    bool hover = false;
    if (cell) {
        hover = cell->OverlayCellIndex() == settings->pointerCell;
    } else {
        int x = 0, y = 0;
        ctx.input->GetPointerPos(&x, &y);
        hover = HitTest(x, y);
    }
    StepPointer(ctx, hover, ctx.input->GetButton(kButtonDecide));
}

void CRangeOverlayCell::OnFocus(CSceneContext& ctx)
{
    CButton::OnFocus(ctx);
    if (CGuiObject* cell = GetParent().get())
        cell->SetState(IOverlayCellHost::kPointerEntered);
}

void CRangeOverlayCell::DrawGraphic(int index, const CDrawState& at, CSceneContext& ctx) const
{
    // Reads settings without a check, so callers must have tested it, as Draw does; index must be
    // a GridGraphic below kGridGraphicCount.
    CGraphicObject* graphic = settings->graphics[index];
    if (!graphic)
        return;
    // The square graphics are shared by every cell: each draw places them anew.
    graphic->SetDrawState(at);
    graphic->Draw(ctx);
}

void CRangeOverlayCell::Draw(CSceneContext& ctx)
{
    if (!settings)
        return;
    const COverlaySettings& s = *settings;
    CDrawState world;
    GetDrawState(world, true);
    if (s.weaponRange || s.moveRange)
        DrawRanges(s, Marks(), world, ctx);
    if (s.highlight && GetState() != kButtonNormal)
        DrawGraphic(kGridActive, world, ctx);
    if (MapGridFlag != 0)
        DrawGraphic(kGridLines, world, ctx);
}

void CRangeOverlayCell::DrawRanges(const COverlaySettings& s, const CCellMarks& marks, const CDrawState& world,
                                   CSceneContext& ctx) const
{
    if (s.weaponRange) {
        // Negative kinds test cost, steps and height; kinds 0 to 4 test only the shape's
        // directions and distance, so height does not limit them.
        bool ordinary = s.filterKind < 0 && IsInWeaponRange(s, marks) && IsInHeightReach(s, marks);
        if (ordinary || (s.filterKind >= 0 && IsInWeaponRangeFilter(s, marks))) {
            // The colour must use the same measure that passed the test. With core 2 to 3 and
            // whole 1 to 5, a measure of 3 is red and 4 is yellow.
            int m = ordinary ? marks.cost : marks.shapeDistance;
            // A copy, so the range square's alpha does not carry over to the movement, highlight
            // and grid squares drawn from world.
            CDrawState at = world;
            at.alpha = s.bright ? 255 : 127;
            DrawGraphic(s.coreMin <= m && m <= s.coreMax ? kGridRed : kGridYellow, at, ctx);
        }
    }
    // A route cost of 0 still gets a blue square; only negative values are left out.
    if (s.moveRange && marks.routeCost >= 0)
        DrawGraphic(kGridBlue, world, ctx);
}

} // namespace VDR
