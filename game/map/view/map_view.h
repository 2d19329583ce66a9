// The drawn battlefield: the map file read into the cell grid (game/map/world/map_grid.h) and the
// view that draws it, one drawn cell per grid cell, with a background, a scroll rectangle and
// the file's sprites.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/watch_ptr.h"
#include "game/gui/draw_container.h"
#include "game/defs/sprite_db.h"
#include "game/map/world/map_grid.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/world/unit_pictures.h"

namespace VDR {

// Drag permission of the map view; the command states clear it around their own selections.
extern std::uint8_t mapCursorEnabled;

// Keywords of the "<back id=" word inside a cell's "<info". The reader checks the word and keeps
// nothing of it: no rule of the map reads a cell's kind.
enum MapKind : int { kMapTest, kMapStreet, kMapKouen, kMapKohjoOut, kMapKohjoIn };
inline constexpr std::array<const char*, 5> MapKindKeys = {"TEST", "STREET", "KOUEN", "KOHJO_OUT", "KOHJO_IN"};

class CSceneContext;
class CSlgWorld;

// A drawn cell of the map: a container drawn at its own position (relative to the map view)
// whose children by key are the object layer (0), the range overlay (1), the graphic of the
// unit standing there (2) and map effects (3 and above). What it shows of the cell (terrain,
// unit, marks) is its grid cell's.
class CMapCell : public CDrawContainer, public IOverlayCellHost, public orvascoEngine::CWatchable {
public:
    enum Layer : int { kObjectLayer = 0, kOverlayLayer = 1, kUnitLayer = 2, kEffectLayer = 3 };
    // The cell's state: kPointerEntered is set by its overlay and taken by the next update.
    enum : int { kIdle = 0, kPointerEntered = IOverlayCellHost::kPointerEntered };

    // Children first, then the cell's own update (update pass, when active); the children in
    // the draw pass, when visible.
    void Process(CSceneContext& ctx) override { ProcessChildrenFirst(ctx); }
    // kPointerEntered: the cell becomes the cursor cell and the unit on it the target unit (-1
    // none); dragging is allowed exactly over a unit.
    void Update(CSceneContext& ctx) override;

    // A new range overlay with the map reader's start rectangle, under key 1 (replacing one).
    CRangeOverlayCell* CreateOverlay();
    // The object layer (key 0), made on first use.
    CDrawContainer* ObjectLayer();
    // Puts a unit on the cell: its id and the graphic that shows it (null: none), under key 2
    // in place of whatever stood there. The cell owns the graphic.
    void SetUnit(int id, CGuiObject* graphic);
    // Empties the unit layer (its graphic is destroyed).
    void ClearUnit() { SetUnit(-1, nullptr); }

    int X() const { return OwnDrawState().x; }
    int Y() const { return OwnDrawState().y; }
    int OverlayCellIndex() const override { return index; }
    const CCellMarks* OverlayMarks() const override;

    // The grid cell drawn: the view's once the cell is set on a view, before that the cell's
    // own (which the map reader fills and SetCell hands to the view's grid).
    CGridCell& Model() { return m_grid ? m_grid->cells[static_cast<size_t>(index)] : m_own; }
    const CGridCell& Model() const { return m_grid ? m_grid->cells[static_cast<size_t>(index)] : m_own; }
    // The unit standing on the cell (-1 none).
    int UnitId() const { return Model().unitId; }

    // Every cell's picture is a diamond of this size, its box's top-left at the cell's position.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;
    // Whether the cell's drawn diamond covers the screen pixel (x, y): the pixel's middle lies
    // inside the diamond through the box's edge middles, so side by side diamonds share no
    // pixel and leave none out. A raised cell is drawn higher, and so is its diamond.
    bool CoversPixel(int x, int y) const;

    int index = -1;
    // Child 1; owned by the cell as its child.
    CRangeOverlayCell* overlay = nullptr;

private:
    friend class CSlgMap;
    CGridCell m_own;
    // The view's grid (set by CSlgMap::SetCell; the view outlives its cells).
    CMapGrid* m_grid = nullptr;
};

// The map view: background and cells, drawn at the view's position and dragged with the
// pointer inside the scroll rectangle.
class CSlgMap : public CDrawObject, public IUnitPictures {
public:
    // Screen point that the scroll rectangle keeps the view around.
    static constexpr int kCentreX = 288;
    static constexpr int kCentreY = 224;

    CSlgMap();
    ~CSlgMap() override;

    // Update pass, when active: Update, the cell under the pointer (see FollowPointer), the
    // background, then every cell in index order; draw pass, when visible: the background,
    // then every cell in index order.
    void Process(CSceneContext& ctx) override;
    // Drag scrolling with button 0 of the context's input; while it drags, the child with key
    // 2 of the context's scene is hidden.
    void Update(CSceneContext& ctx) override;

    // Reads a map file. On a refused file the view keeps no cells and false is returned.
    bool Load(const std::string& fileName);
    // The same over an already joined text; name is used in the log, and the text's line
    // starts (ReadDefinitionText) give the line and column of a refusal there.
    bool LoadText(const std::string& text, const std::string& name,
                  const std::vector<std::size_t>* lineStarts = nullptr);
    // Logs, once, the links of the loaded cells that do not lead back.
    void LogOneWayLinks(const std::string& name) const;

    int CellCount() const { return static_cast<int>(cells.size()); }
    CMapCell* GetCell(int index) const
    {
        if (index < 0 || index >= CellCount())
            return nullptr;
        return cells[static_cast<size_t>(index)].get();
    }
    void GetPosition(int* outX, int* outY) const;
    int X() const;
    int Y() const;
    // False for an index outside the array; world adds the view's position.
    bool GetCellPos(int index, int* outX, int* outY, bool world) const;
    void CenterOnCell(int index);
    // The cell drawn in front (last in index order) among those with an active overlay whose
    // drawn diamond covers the screen point; -1 none. (The overlays' rectangles from the map
    // file are not what the pointer picks by: they cover only the middle of each diamond.)
    int CellAt(int x, int y) const;
    // Takes cell as cell index; its grid cell goes to the view's grid (sized to the cell
    // vector) and its overlay gets the view's settings.
    void SetCell(std::unique_ptr<CMapCell> cell, int index);
    // One drag step: button 0 held (input state 4) and the pointer position. True while it
    // drags.
    bool UpdateDrag(bool held, int pointerX, int pointerY);
    void Scroll(int pointerX, int pointerY);
    void Clear();
    // While the cells follow the pointer (the highlight is on), what the cursor cell and the
    // target unit say follows the pointer at once: off every cell both become -1, and a click
    // (either button pushed or released) takes the cell under the pointer at that moment, even
    // when they were changed while the pointer rested on it. previous is the pointer's cell of
    // the last update.
    void FollowPointer(CSceneContext& ctx, int previous);
    void ClearUnitPicture(int unitId, int cellIndex) override;

    std::vector<std::unique_ptr<CMapCell>> cells;
    // The cells as the rules read them; the world holds it with the view (CSlgWorld::SetMap).
    std::shared_ptr<CMapGrid> grid = std::make_shared<CMapGrid>();
    int scrollLeft = 0, scrollTop = 0, scrollRight = 0, scrollBottom = 0;
    int startCell = 0;
    // What every cell's range overlay draws (handed to the overlays as the cells are set).
    COverlaySettings overlaySettings;
    // The graphics of the file's "<back"; its parent is the view.
    CDrawContainer background;
    int dragState = 0;  // 0 idle, 2 dragging
    int dragX = 0, dragY = 0;
    CSpriteDb sprites;
};

// The world's view's drawn cell index (null without a view or for an index outside it).
CMapCell* DrawnCell(const CSlgWorld& world, int index);
// The settings every range overlay of the world's view reads; null without a view.
COverlaySettings* OverlaySettings(CSlgWorld& world);
// Both range displays (the weapon's and the movement's) off.
void HideRangeOverlays(CSlgWorld& world);

} // namespace VDR
