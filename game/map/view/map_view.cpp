/*
 * Runs the map view: its background and cells, drag scrolling, and the tie between the pointer and
 * the world's cursor cell and target unit. In an update pass Process first lets the drag move the
 * view, then looks up the cell under the pointer. FollowPointer may mark that cell as entered
 * before the cells are processed, so its own Update can take the mark in the same pass. Cell
 * contents live in the grid, which SetCell fills and Clear empties.
 */
#include "game/map/view/map_view.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/int_clamp.h"
#include "game/gui/draw_plane.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/map/states/state_stack.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"

namespace VDR {

std::uint8_t mapCursorEnabled = 1;

// --- cells ---

void CMapCell::Update(CSceneContext& ctx)
{
    if (GetState() != kPointerEntered)
        return;
    if (CSlgWorld* world = AsWorld(ctx)) {
        world->SetCursorCell(index);
        world->SetTargetUnitId(UnitId());
    }
    if (ctx.input)
        ctx.input->SetDragSuspended(UnitId() < 0);
    SetState(kIdle);
}

bool CMapCell::CoversPixel(int x, int y) const
{
    CDrawState at;
    GetDrawState(at, true);
    // |dx| / (w / 2) + |dy| / (h / 2) < 1 for the pixel's middle, in whole numbers (doubled).
    const long dx = std::labs(2L * (x - at.x) - (kWidth - 1));
    const long dy = std::labs(2L * (y - at.y) - (kHeight - 1));
    // The limit is 64 * 32 = 2048. For a cell at (0, 0), pixel (32, 0) gives 1 * 32 + 31 * 64 =
    // 2016 and is inside; pixel (33, 0) gives 2080 and is outside. Both distances are odd, so the
    // sum never equals 2048 and no pixel lies on an edge.
    return dx * kHeight + dy * kWidth < static_cast<long>(kWidth) * kHeight;
}

const CCellMarks* CMapCell::OverlayMarks() const
{
    // Points into the grid's array once the cell is set on a view, so it must not be kept across a
    // resize or Clear.
    return &Model().marks;
}

CRangeOverlayCell* CMapCell::CreateOverlay()
{
    Model().takesMarks = true;
    DeleteChild(kOverlayLayer);
    overlay = new CRangeOverlayCell(0, 0, 64, 16);
    overlay->SetParentPointer(this);
    overlay->host = this;
    AddChild(overlay, kOverlayLayer);
    return overlay;
}

CDrawContainer* CMapCell::ObjectLayer()
{
    if (auto* layer = dynamic_cast<CDrawContainer*>(FindChild(kObjectLayer)))
        return layer;
    DeleteChild(kObjectLayer);
    auto* layer = new CDrawContainer();
    layer->SetParentPointer(this);
    AddChild(layer, kObjectLayer);
    return layer;
}

void CMapCell::SetUnit(int id, CGuiObject* graphic)
{
    // Destroys the graphic that stood here, so the new one must be a different object. The id is
    // stored even when graphic is null.
    DeleteChild(kUnitLayer);
    Model().unitId = id;
    if (graphic) {
        graphic->SetParentPointer(this);
        AddChild(graphic, kUnitLayer);
    }
}

// --- view ---

CSlgMap::CSlgMap()
{
    background.SetParentPointer(this);
}

CSlgMap::~CSlgMap()
{
    // Cells and background point back at the view; they go first.
    cells.clear();
    background.DeleteAllChildren();
}

void CSlgMap::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        Update(ctx);
        int px = -1, py = -1;
        if (ctx.input)
            ctx.input->GetPointerPos(&px, &py);
        const int previous = overlaySettings.pointerCell;
        overlaySettings.pointerCell = ctx.input ? CellAt(px, py) : -1;
        FollowPointer(ctx, previous);
    } else if (!IsVisible()) {
        return;
    }
    IDrawWatch* watch = ctx.isUpdatePass ? nullptr : GetDrawWatch();
    if (watch)
        watch->OnMapView(ctx.destination, true);
    background.Process(ctx);
    for (auto& cell : cells) {
        if (cell)
            cell->Process(ctx);
    }
    if (watch)
        watch->OnMapView(ctx.destination, false);
}

void CSlgMap::Update(CSceneContext& ctx)
{
    if (!ctx.input)
        return;
    const int before = dragState;
    int px = 0, py = 0;
    ctx.input->GetPointerPos(&px, &py);
    UpdateDrag(ctx.input->GetButton(kButtonDecide) == kButtonDragging, px, py);
    // Only the start or end of a drag touches the panel; between them its visibility is left as
    // others set it.
    if (before == dragState || !ctx.ownScene)
        return;
    // The scene's child 2 (its panels) stays out of the way while the view is dragged.
    if (CGuiObject* panel = ctx.ownScene->FindChild(2))
        panel->SetVisible(dragState == 0);
}

void CSlgMap::GetPosition(int* outX, int* outY) const
{
    *outX = X();
    *outY = Y();
}

int CSlgMap::X() const
{
    CDrawState s;
    return GetDrawState(s, false)->x;
}

int CSlgMap::Y() const
{
    CDrawState s;
    return GetDrawState(s, false)->y;
}

int CSlgMap::CellAt(int x, int y) const
{
    // Cells draw in index order, so the last one that holds the point is the one seen there.
    for (int i = CellCount() - 1; i >= 0; --i) {
        // A cell without an active overlay does not block the search, which goes on to the cells
        // behind it.
        const CMapCell* cell = GetCell(i);
        if (cell && cell->overlay && cell->overlay->IsActive() && cell->CoversPixel(x, y))
            return i;
    }
    return -1;
}

void CSlgMap::FollowPointer(CSceneContext& ctx, int previous)
{
    if (!ctx.input || !overlaySettings.highlight)
        return;
    auto isClick = [&](int type) {
        const int state = ctx.input->GetButton(type);
        return state == kButtonPushed || state == kButtonReleased;
    };
    const bool click = isClick(kButtonDecide) || isClick(kButtonCancel);
    const int pointed = overlaySettings.pointerCell;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    if (pointed < 0) {
        // A pointer that stays off the cells without a click changes nothing here, so values set
        // elsewhere last until then.
        if (previous >= 0 || click) {
            world->SetCursorCell(-1);
            world->SetTargetUnitId(-1);
        }
        return;
    }
    CMapCell* cell = GetCell(pointed);
    if (click && cell && (world->CursorCell() != pointed || world->TargetUnitId() != cell->UnitId()))
        cell->SetState(CMapCell::kPointerEntered); // taken by the cell's update, as on the pointer's entry
}

void CSlgMap::ClearUnitPicture(int unitId, int cellIndex)
{
    if (CMapCell* cell = GetCell(cellIndex); cell && UnitIdOfLayerObject(cell->FindChild(CMapCell::kUnitLayer)) == unitId)
        cell->ClearUnit();
}

bool CSlgMap::GetCellPos(int index, int* outX, int* outY, bool world) const
{
    const CMapCell* cell = GetCell(index);
    if (!cell)
        return false;
    CDrawState s;
    cell->GetDrawState(s, world);
    *outX = s.x;
    *outY = s.y;
    return true;
}

void CSlgMap::CenterOnCell(int index)
{
    const CMapCell* cell = GetCell(index);
    if (!cell)
        return;
    // The cell's top-left corner goes to the centre point: a cell at (320, 96) puts the view at
    // (-32, 128). The scroll rectangle is not applied here.
    SetX(kCentreX - cell->X());
    SetY(kCentreY - cell->Y());
}

void CSlgMap::SetCell(std::unique_ptr<CMapCell> cell, int index)
{
    if (!cell || index < 0 || index >= CellCount())
        return;
    if (grid->cells.size() < cells.size())
        grid->cells.resize(cells.size());
    CGridCell& model = grid->cells[static_cast<size_t>(index)];
    // Copied before m_grid is set, since from then on Model() reads the grid's entry instead of
    // the cell's own.
    model = cell->Model();
    model.index = index;
    cell->index = index;
    cell->m_grid = grid.get();
    cell->SetKey(index);
    cell->SetParentPointer(this);
    if (cell->overlay)
        cell->overlay->settings = &overlaySettings;
    cells[static_cast<size_t>(index)] = std::move(cell);
}

bool CSlgMap::UpdateDrag(bool held, int pointerX, int pointerY)
{
    if (dragState == 0) {
        // The first held step only notes the pointer; scrolling starts with the next. Going from
        // (100, 100) to (110, 95) then moves the view by (10, -5), limits aside.
        if (mapCursorEnabled && held) {
            dragState = 2;
            dragX = pointerX;
            dragY = pointerY;
            mapCursorEnabled = 0;
        }
        return dragState == 2;
    }
    if (held) {
        Scroll(pointerX, pointerY);
        return true;
    }
    dragState = 0;
    mapCursorEnabled = 1;
    return false;
}

void CSlgMap::Scroll(int pointerX, int pointerY)
{
    // 64-bit sums: the rectangle and positions come from the file.
    std::int64_t nx = static_cast<std::int64_t>(X()) + pointerX - dragX;
    std::int64_t ny = static_cast<std::int64_t>(Y()) + pointerY - dragY;
    // Keeps kCentreX between the rectangle's sides: with left 0 and right 1000, nx stays from -712
    // to 288. If both sides are 0, nx is 288 wherever the pointer goes.
    if (scrollLeft + nx >= kCentreX)
        nx = static_cast<std::int64_t>(kCentreX) - scrollLeft;
    else if (scrollRight + nx <= kCentreX)
        nx = static_cast<std::int64_t>(kCentreX) - scrollRight;
    if (scrollTop + ny >= kCentreY)
        ny = static_cast<std::int64_t>(kCentreY) - scrollTop;
    else if (scrollBottom + ny <= kCentreY)
        ny = static_cast<std::int64_t>(kCentreY) - scrollBottom;
    SetX(orvascoEngine::ClampToInt(nx));
    SetY(orvascoEngine::ClampToInt(ny));
    // Noted even when the view was held at a limit, so it follows at once when the pointer turns
    // back.
    dragX = pointerX;
    dragY = pointerY;
}

void CSlgMap::Clear()
{
    // Cells go before the grid's entries, which they read by index. The grid object itself stays,
    // because the world shares it; the view's position and drag state are not reset.
    cells.clear();
    grid->cells.clear();
    grid->LinksChanged();
    grid->demoBackground.clear();
    background.DeleteAllChildren();
    scrollLeft = scrollTop = scrollRight = scrollBottom = 0;
    startCell = 0;
}

} // namespace VDR
