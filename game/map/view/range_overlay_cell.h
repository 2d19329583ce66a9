// The range overlay of a cell: the button that draws the grid, the highlight under the pointer,
// and the movement and weapon ranges from the marks the walks left on its grid cell, and turns
// the pointer's entry into the cell's selection. All overlays of a map read one settings record
// that the map states switch.
#pragma once

#include <cstdint>

#include "game/gui/button.h"
#include "game/map/world/map_grid.h"

namespace VDR {

class CGraphicObject;
class CWeapon;

// The five square graphics of the map ("SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G",
// "SQU_RED_G", "SQU_YELLOW_G").
enum GridGraphic : int { kGridLines, kGridActive, kGridBlue, kGridRed, kGridYellow, kGridGraphicCount };

// Filter kinds of the weapon range.
enum RangeFilterKind : int {
    kFilterOrdinary = -1, // a weapon that is not a map weapon
    // 0..3: a line map weapon aimed in that direction
    kFilterEveryDirection = 4, // a centred or thrown map weapon
};

// The map battle's grid flag: the options' grid switch, set when they are applied (0 off).
// Every cell's overlay draws the grid lines while it is set.
extern std::uint8_t MapGridFlag;

// One record per map view, handed to each of its overlays by the map reader.
struct COverlaySettings {
    bool weaponRange = false;
    bool moveRange = false;
    bool highlight = false;
    bool bright = false;
    int filterKind = kFilterOrdinary;
    int heightReach = 0;
    int coreMin = 0, coreMax = 0;
    int wholeMin = 0, wholeMax = 0;
    // The cell drawn in front under the pointer (-1 none), by the cells' drawn diamonds; the
    // map view sets it each update pass, and only that cell's overlay holds the pointer, so
    // raised cells that overlap give the click to the front one.
    int pointerCell = -1;
    // Not owned (the map world's); null draws nothing.
    CGraphicObject* graphics[kGridGraphicCount] = {};
};

// What an overlay knows of the map cell it stands in (its parent): the cell's index, which the
// pointer is followed by, the marks it draws, and the state that tells the cell the pointer has
// entered it. The cell implements it, so that the overlay needs nothing else of the map view.
class IOverlayCellHost {
public:
    static constexpr int kPointerEntered = 1;

    virtual ~IOverlayCellHost() = default;
    virtual int OverlayCellIndex() const = 0;
    // Null: the overlay draws as over a cell no walk reached.
    virtual const CCellMarks* OverlayMarks() const = 0;
};

class CRangeOverlayCell : public CButton {
public:
    // The hit rectangle given at creation by the map reader.
    CRangeOverlayCell(int left, int top, int right, int bottom);

    // Update pass: the pointer logic while the settings' highlight is on and the overlay is
    // active; draw pass, when visible: Draw.
    void Process(CSceneContext& ctx) override;
    // The button's pointer logic, with the pointer over the overlay exactly while its cell is
    // the settings' pointer cell (an overlay outside a cell follows its own rectangle).
    void Update(CSceneContext& ctx) override;
    // Weapon range, movement range, highlight, grid, each over the one before.
    void Draw(CSceneContext& ctx) override;
    // The button's focus, then the cell (the parent) is told to select itself
    // (IOverlayCellHost::kPointerEntered).
    void OnFocus(CSceneContext& ctx) override;

    // The marks of the cell the overlay stands in (unmarked ones outside a cell).
    const CCellMarks& Marks() const;

    int left, top, right, bottom;
    // Not owned: the map view's settings; null draws and selects nothing.
    const COverlaySettings* settings = nullptr;
    // The cell the overlay stands in, set by the cell that makes it (its parent, which owns
    // it); null: the parent is asked.
    const IOverlayCellHost* host = nullptr;

private:
    void DrawGraphic(int index, const CDrawState& at, CSceneContext& ctx) const;
    // The weapon range, then the movement range, from the cell's marks.
    void DrawRanges(const COverlaySettings& s, const CCellMarks& marks, const CDrawState& world,
                    CSceneContext& ctx) const;
};

// Distance within the whole range and second count not above it.
bool IsInWeaponRange(const COverlaySettings& s, const CCellMarks& cell);
// The settings' height reach is at least the cell's height difference.
bool IsInHeightReach(const COverlaySettings& s, const CCellMarks& cell);
// The map weapon's filter: kind 4 or one of the cell's line directions, and the map-weapon
// distance within the whole range.
bool IsInWeaponRangeFilter(const COverlaySettings& s, const CCellMarks& cell);
// Fills the ranges and the filter kind from weapon; lineDirection below -1 keeps the kind of a
// line map weapon as it was.
void SetWeaponRangeFilter(COverlaySettings& s, const CWeapon& weapon, int lineDirection);

} // namespace VDR
