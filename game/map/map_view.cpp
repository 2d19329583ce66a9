/*
 * Keeps the view's position over the cells, turns cell positions into screen positions and scrolls
 * the view by dragging. UpdateDrag starts and ends a drag and hands each held step to Scroll,
 * which moves the view and limits it to the scroll rectangle. The shared mapCursorEnabled flag
 * lets a drag start only while it is set, and it stays cleared until the button is released.
 */
#include "game/map/map_view.h"

#include <algorithm>

namespace VDR {

std::uint8_t mapCursorEnabled = 1;

// The order of these calls is the archive's layout.
void CMapTerrain::Serialize(orvascoEngine::ISaveArchive* ar)
{
    ar->SerializeInt(&moveCost);
    ar->SerializeInt(&height);
    ar->SerializeInt(&hpChange);
    ar->SerializeInt(&enChange);
    ar->SerializeInt(&hitCorrection);
    ar->SerializeInt(&defenceCorrection);
    for (std::int32_t& l : links)
        ar->SerializeInt(&l);
}

bool CSlgMap::GetCellPos(int index, int* outX, int* outY, bool world) const
{
    const CMapCell* cell = GetCell(index);
    if (!cell)
        return false;
    *outX = cell->x + (world ? x : 0);
    *outY = cell->y + (world ? y : 0);
    return true;
}

void CSlgMap::CenterOnCell(int index)
{
    const CMapCell* cell = GetCell(index);
    if (!cell)
        return;
    // A cell at x 500 gives a view x of 288 - 500 = -212, which puts the cell at 288 on the
    // screen. The scroll rectangle is not applied here.
    x = kCentreX - cell->x;
    y = kCentreY - cell->y;
}

void CSlgMap::SetCell(std::unique_ptr<CMapCell> cell, int index)
{
    if (!cell || index < 0 || index >= CellCount())
        return;
    // The cell's own index must match its slot.
    cell->index = index;
    cells[static_cast<size_t>(index)] = std::move(cell);
}

void CSlgMap::UpdateDrag(bool held, int pointerX, int pointerY)
{
    if (dragState == 0) {
        if (mapCursorEnabled && held) {
            dragState = 2;
            dragX = pointerX;
            dragY = pointerY;
            mapCursorEnabled = 0;
        }
        return;
    }
    if (held) {
        Scroll(pointerX, pointerY);
        return;
    }
    dragState = 0;
    mapCursorEnabled = 1;
}

void CSlgMap::Scroll(int pointerX, int pointerY)
{
    // 64-bit sums: the rectangle and positions come from the file.
    std::int64_t nx = static_cast<std::int64_t>(x) + pointerX - dragX;
    std::int64_t ny = static_cast<std::int64_t>(y) + pointerY - dragY;
    // The rectangle must keep covering the centre point: with scrollLeft 0, an nx of 300 is pulled
    // back to 288.
    if (scrollLeft + nx >= kCentreX)
        nx = static_cast<std::int64_t>(kCentreX) - scrollLeft;
    else if (scrollRight + nx <= kCentreX)
        nx = static_cast<std::int64_t>(kCentreX) - scrollRight;
    if (scrollTop + ny >= kCentreY)
        ny = static_cast<std::int64_t>(kCentreY) - scrollTop;
    else if (scrollBottom + ny <= kCentreY)
        ny = static_cast<std::int64_t>(kCentreY) - scrollBottom;
    x = static_cast<int>(std::clamp<std::int64_t>(nx, INT32_MIN, INT32_MAX));
    y = static_cast<int>(std::clamp<std::int64_t>(ny, INT32_MIN, INT32_MAX));
    // The next step then adds only the movement made since this one.
    dragX = pointerX;
    dragY = pointerY;
}

void CSlgMap::Clear()
{
    cells.clear();
    background.clear();
    demoBackground.clear();
    scrollLeft = scrollTop = scrollRight = scrollBottom = 0;
    startCell = 0;
}

} // namespace VDR
