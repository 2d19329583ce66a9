// The world's work that needs its view: the view put in place with its cell grid, the square
// graphics lent to the cells' overlays, the screen position of a focus target, and the units'
// map symbols (their pictures on the map), found
// by file and rebuilt on a resume.
#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/symbol_manager.h"
#include "game/map/view/map_view.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"

namespace VDR {

// The square graphics the world lends its view's overlays; going, it takes them back from the
// overlays (the view may outlive the world).
class CGridGraphics {
public:
    ~CGridGraphics() { Release(); }

    void Release()
    {
        if (!view)
            return;
        for (int i = 0; i < kGridGraphicCount; ++i)
            if (view->overlaySettings.graphics[i] == graphics[i].get())
                view->overlaySettings.graphics[i] = nullptr;
    }

    orvascoEngine::ref_ptr<CSlgMap> view;
    std::unique_ptr<CGraphicObject> graphics[kGridGraphicCount];
};

// --- the view ---

void CSlgWorld::SetMap(orvascoEngine::ref_ptr<CSlgMap> view)
{
    grid = view ? view->grid : nullptr;
    pictures = view.get();
    map = std::move(view);
}

CMapCell* DrawnCell(const CSlgWorld& world, int index)
{
    return world.map ? world.map->GetCell(index) : nullptr;
}

COverlaySettings* OverlaySettings(CSlgWorld& world) { return world.map ? &world.map->overlaySettings : nullptr; }

void HideRangeOverlays(CSlgWorld& world)
{
    if (COverlaySettings* s = OverlaySettings(world)) {
        s->weaponRange = false;
        s->moveRange = false;
    }
}

// --- grid graphics ---

void CSlgWorld::LoadGridGraphics(CGuiDef& definitions)
{
    static const char* const kNames[kGridGraphicCount] = {"SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G", "SQU_RED_G",
                                                          "SQU_YELLOW_G"};
    auto lent = std::make_shared<CGridGraphics>();
    lent->view = map;
    for (int i = 0; i < kGridGraphicCount; ++i) {
        std::unique_ptr<CGuiObject> made(definitions.CreateObject(kNames[i]));
        auto* graphic = dynamic_cast<CGraphicObject*>(made.get());
        if (graphic)
            made.release();
        else
            orvascoEngine::CErrorLog::Instance().Out("map: no graphic \"%s\" for the cell overlays", kNames[i]);
        lent->graphics[i].reset(graphic);
        if (map)
            map->overlaySettings.graphics[i] = graphic;
    }
    gridGraphics = std::move(lent);
}

CGraphicObject* CSlgWorld::GridGraphic(int index) const
{
    return gridGraphics && index >= 0 && index < kGridGraphicCount ? gridGraphics->graphics[index].get() : nullptr;
}

// --- screen positions and unit pictures ---

bool CSlgWorld::GetTargetScreenPos(int mode, int* x, int* y, std::optional<ScreenPoint> pointer) const
{
    if (mode == 2) {
        if (!pointer)
            return false;
        *x = pointer->x;
        *y = pointer->y;
        return true;
    }
    if (!map)
        return false;
    int cx = 0, cy = 0;
    if (mode == 3 || mode == 4) {
        const CMapUnit* u = FindUnit(mode == 3 ? ActingUnitId() : TargetUnitId());
        if (!u || !map->GetCellPos(u->placement.cell, &cx, &cy, true))
            return false;
        *x = cx + 32;
        *y = cy + 16 - MapSpriteHalfHeight(*u);
        return true;
    }
    int cell = -1;
    if (mode == 1) {
        const CMapUnit* u = FindUnit(TargetUnitId());
        cell = u ? u->placement.cell : -1;
    } else {
        const CMapUnit* u = FindUnit(ActingUnitId());
        cell = u && u->placement.cell >= 0 ? u->placement.cell : CursorCell();
    }
    if (!map->GetCellPos(cell, &cx, &cy, true))
        return false;
    *x = cx + 32;
    *y = cy + 14;
    return true;
}

void CSlgWorld::FocusOn(int mode, std::optional<ScreenPoint> pointer)
{
    int x = 0, y = 0;
    if (GetTargetScreenPos(mode, &x, &y, pointer)) {
        cameraX = x;
        cameraY = y;
        // The rings, dialogs and pointer glides of the map states open at the focus point.
        focusX = x;
        focusY = y;
    }
}

// --- map symbols ---

void CMapUnit::LoadMapSymbols(const std::string& path)
{
    mapSymbols = orvascoEngine::make_ref<CSymbolManager>();
    mapSymbols->LoadFile(path);
}

int CSlgWorld::FindUnitIdByName(const std::string& text, int side) const
{
    const std::vector<std::int32_t>* list = SideList(side);
    if (!list)
        return -1;
    for (std::int32_t id : *list) {
        const CMapUnit* u = FindUnit(id);
        if (u && u->mapSymbols && u->mapSymbols->IsLoaded() && u->status.mapFile == text)
            return id;
    }
    return -1;
}

void CSlgWorld::RebuildMapSymbols(CMapUnit* unit)
{
    if (!unit || unit->status.mapFile.empty())
        return;
    const int sharer = FindUnitIdByName(unit->status.mapFile, unit->side);
    if (const CMapUnit* other = FindUnit(sharer); other && other != unit)
        unit->mapSymbols = other->mapSymbols;
    else
        unit->LoadMapSymbols(unit->status.mapFile);
}

// --- resume ---

void CSlgWorld::ReloadBattleData()
{
    if (battleData)
        battleData->Reload(BattleNumber(), this);
    RestoreAfterLoad();
}

void CSlgWorld::RestoreAfterLoad()
{
    // A battle list read again has forgotten the names the load gave.
    NameDeployedUnits();
    for (auto it = units.begin(); it != units.end();) {
        CMapUnit* u = it->second.get();
        const int s = u->placement.actionState;
        if (u->ai && u->ai->IsComputer() && s >= unit_state::kDead && s <= unit_state::kRemoved) {
            // Its weapon instances go with it, or every later continue file would carry them.
            const int id = it->first;
            ++it;
            DeleteUnit(id);
            continue;
        }
        RebuildUnitStatus(u);
        RebuildMapSymbols(u);
        ++it;
    }
    for (auto& [id, unit] : units) {
        if (!unit->hasWeapons)
            continue;
        for (std::int32_t wid : unit->status.weaponIds)
            RefreshWeaponInstance(unit.get(), FindWeapon(wid));
    }
}

} // namespace VDR
