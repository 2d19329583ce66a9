// The battlefield: cells joined by up to four neighbour links each, read from a map file, and
// the view that holds them with a background, a scroll rectangle and the file's sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "game/gui/sprite_db.h"
#include "game/map/range_overlay_cell.h"

namespace VDR {

// Drag permission of the map view; the command states clear it around their own selections.
extern std::uint8_t mapCursorEnabled;

// Keywords of the "<back id=" word inside a cell's "<info".
enum MapKind : int { kMapTest, kMapStreet, kMapKouen, kMapKohjoOut, kMapKohjoIn };

class CMapTerrain : public orvascoEngine::IArchivable {
public:
    static constexpr int kSlots = 4;  // 0 top, 1 left, 2 bottom, 3 right

    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    void SetLink(int value, int slot)
    {
        if (slot >= 0 && slot < kSlots)
            links[slot] = value;
    }

    std::int32_t moveCost = 1;
    std::int32_t height = 0;
    std::int32_t hpChange = 0;   // per phase, percent of the maximum
    std::int32_t enChange = 0;
    std::int32_t hitCorrection = 0;
    std::int32_t defenceCorrection = 0;
    std::int32_t links[kSlots] = {-1, -1, -1, -1};
};

// A graphic of a cell's object layer or of the background: a sprite id (-1 draws nothing) at
// a position. The drawn objects are made from these when the map screen is built.
struct MapGraphic {
    int spriteId = -1;
    int x = 0;
    int y = 0;
};

class CMapCell {
public:
    int index = -1;
    CMapTerrain terrain;
    std::unique_ptr<CRangeOverlayCell> overlay;
    // Position relative to the map view.
    int x = 0;
    int y = 0;
    // The object layer, in file order.
    std::vector<MapGraphic> objects;
    // The unit whose graphic stands on the cell (-1: the unit layer is empty).
    int unitId = -1;
};

class CSlgMap {
public:
    // Screen point that the scroll rectangle keeps the view around.
    static constexpr int kCentreX = 288;
    static constexpr int kCentreY = 224;

    // Reads a map file. On a refused file the view keeps no cells and false is returned.
    bool Load(const std::string& fileName);
    // The same over an already joined text; name is used in the log.
    bool LoadText(const std::string& text, const std::string& name);

    int CellCount() const { return static_cast<int>(cells.size()); }
    CMapCell* GetCell(int index) const
    {
        if (index < 0 || index >= CellCount())
            return nullptr;
        return cells[static_cast<size_t>(index)].get();
    }
    void GetPosition(int* outX, int* outY) const
    {
        *outX = x;
        *outY = y;
    }
    // False for an index outside the array; world adds the view's position.
    bool GetCellPos(int index, int* outX, int* outY, bool world) const;
    void CenterOnCell(int index);
    void SetCell(std::unique_ptr<CMapCell> cell, int index);
    // One drag step: button 0 held (input state 4) and the pointer position.
    void UpdateDrag(bool held, int pointerX, int pointerY);
    void Scroll(int pointerX, int pointerY);
    void Clear();

    int x = 0;
    int y = 0;
    std::vector<std::unique_ptr<CMapCell>> cells;
    int scrollLeft = 0, scrollTop = 0, scrollRight = 0, scrollBottom = 0;
    int startCell = 0;
    std::string demoBackground;
    std::vector<MapGraphic> background;
    int dragState = 0;  // 0 idle, 2 dragging
    int dragX = 0, dragY = 0;
    CSpriteDb sprites;
};

} // namespace VDR
