/*
 * Keeps the state of one battle map and answers questions about it. The world owns units and
 * weapons by id; side lists, cells, range entries and world variables refer to them by id only, so
 * a lookup may return null and the walks here skip such ids. Range walks file units into buckets
 * by distance, and the target queries read those buckets together with the marks on the cells'
 * overlays. The continue file is stored and read in one fixed order. After a load,
 * RestoreAfterLoad must rebuild statuses first and weapon instances second, because the file does
 * not carry everything they need.
 */
#include "game/map/world.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/data/weapon_info.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/symbol_manager.h"
#include "game/map/map_services.h"
#include "game/map/weapon_hooks.h"
#include "game/map/weapon_modifiers.h"
#include "game/map/unit_sprite.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::ISaveArchive;

namespace {

// The size of one stored int. CheckCount gets it, or twice it for pairs, as the least room an
// entry takes up in the file.
constexpr int kInt = 4;

// The id of the first unit of the lists, in order, that matches; -1 when none does.
template <class Match>
int FirstUnitId(const CSlgWorld& world, std::initializer_list<const std::vector<std::int32_t>*> lists, Match match)
{
    // The order of the lists decides between several matches. A null list, which SideList gives
    // for an unknown side, is passed over, and so is an id whose unit is gone.
    for (const auto* list : lists) {
        if (!list)
            continue;
        for (std::int32_t id : *list) {
            const CMapUnit* u = world.FindUnit(id);
            if (u && match(*u))
                return id;
        }
    }
    return -1;
}

// Checked list of ints: count, then the ids.
bool LoadIntList(ISaveArchive* ar, std::vector<std::int32_t>* out)
{
    // The count is checked before the vector is sized, so a damaged file cannot ask for a huge
    // allocation.
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, kInt))
        return false;
    out->assign(static_cast<size_t>(n), 0);
    for (std::int32_t& v : *out)
        ar->SerializeInt(&v);
    // On failure the output may already hold some values, so the caller has to drop it; LoadWorld
    // reads into locals for this reason.
    return !ar->Failed();
}

// The list comes by value because SerializeInt takes a pointer to a writable int even when
// storing.
void StoreIntList(ISaveArchive* ar, std::vector<std::int32_t> list)
{
    std::int32_t n = static_cast<std::int32_t>(list.size());
    ar->SerializeInt(&n);
    for (std::int32_t& v : list)
        ar->SerializeInt(&v);
}

template <class C>
bool Contains(const C& c, std::int32_t v)
{
    return std::find(c.begin(), c.end(), v) != c.end();
}

} // namespace

CSlgWorld::CSlgWorld()
{
    // The exchange view starts on the world's own record view, so it points into this object.
    exchangeView = &recordView;
    InitVariables();
}

CSlgWorld::~CSlgWorld()
{
    // The game's battle record outlives the map: it must not keep this world's units.
    if (battleRecord)
        battleRecord->ReleaseRefs();
    // The records let go of their references before the units and weapons are destroyed just
    // below.
    mapWeaponRecord.ReleaseRefs();
    ClearUnits();
    ClearWeapons();
    // The overlays must not draw from graphics that are gone (the view may outlive the world).
    if (map)
        for (int i = 0; i < kGridGraphicCount; ++i)
            if (map->overlaySettings.graphics[i] == gridGraphics[i].get())
                map->overlaySettings.graphics[i] = nullptr;
}

void CSlgWorld::LoadGridGraphics(CGuiDef& definitions)
{
    static const char* const kNames[kGridGraphicCount] = {"SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G", "SQU_RED_G",
                                                          "SQU_YELLOW_G"};
    for (int i = 0; i < kGridGraphicCount; ++i) {
        // The holder owns whatever the definitions made. Only a real graphic is released from it
        // into gridGraphics; an object of another type is freed at the end of the pass.
        std::unique_ptr<CGuiObject> made(definitions.CreateObject(kNames[i]));
        auto* graphic = dynamic_cast<CGraphicObject*>(made.get());
        if (graphic)
            made.release();
        else
            orvascoEngine::CErrorLog::Instance().Out("map: no graphic \"%s\" for the cell overlays", kNames[i]);
        // This frees the graphic of an earlier load, so the map's overlay pointer is written again
        // right after it. A missing graphic puts null in both places.
        gridGraphics[i].reset(graphic);
        if (map)
            map->overlaySettings.graphics[i] = graphic;
    }
}

CGraphicObject* CSlgWorld::GridGraphic(int index) const
{
    return index >= 0 && index < kGridGraphicCount ? gridGraphics[index].get() : nullptr;
}

void CSlgWorld::SetBattleData(std::unique_ptr<IBattleData> data)
{
    battleData = std::move(data);
}

// --- lookups ---

CMapCell* CSlgWorld::GetCell(int index) const
{
    return map ? map->GetCell(index) : nullptr;
}

CMapCell* CSlgWorld::GetCursorCell()
{
    return GetCell(GetVariable(world_var::kCursorCell));
}

CMapUnit* CSlgWorld::FindUnit(int id) const
{
    // The pointer is borrowed: the world keeps ownership, and it dangles once the unit is deleted.
    // Callers that run other code in between should keep the id and look it up again.
    auto it = units.find(id);
    return it == units.end() ? nullptr : it->second.get();
}

CWeapon* CSlgWorld::FindWeapon(int id) const
{
    auto it = weapons.find(id);
    return it == weapons.end() ? nullptr : it->second.get();
}

CMapUnit* CSlgWorld::FindUnitByName(const std::string& name) const
{
    // Names live in the battle data, not in the units, so without battle data no name is found.
    // NameDeployedUnits supplies those of units deployed during the map.
    if (!battleData)
        return nullptr;
    return FindUnit(battleData->FindUnitName(name));
}

int CSlgWorld::FindUnitIdByChara(int chara) const
{
    // The match is exact and players come before enemies and neutrals; FindSideUnitByChara is the
    // lookup that also accepts descendants.
    return FirstUnitId(*this, {&playerIds, &enemyIds, &neutralIds},
                       [chara](const CMapUnit& u) { return u.status.id == chara; });
}

int CSlgWorld::FindSideUnitByChara(int chara, int side) const
{
    return FirstUnitId(*this, {SideList(side)}, [this, chara](const CMapUnit& u) {
        const int own = u.status.id;
        // Either the unit is the character itself or the character database counts it as the same
        // or a descendant. Without that database only the exact id matches.
        return own == chara || (databases.characters && databases.characters->IsSameOrDescendant(own, chara));
    });
}

int CSlgWorld::FindUnitIdByFace(int key) const
{
    return FirstUnitId(*this, {&playerIds, &enemyIds, &neutralIds}, [this, key](const CMapUnit& u) {
        const int face = u.status.faceNumber;
        // The key can be a face number or a face group: an equal number matches at once, and the
        // face table decides membership otherwise.
        return face == key || (databases.faces && databases.faces->IsInGroup(key, face));
    });
}

int CSlgWorld::FindUnitIdByName(const std::string& text, int side) const
{
    // The text is compared with the unit's map file, and only units whose symbols are loaded
    // count. RebuildUnitStatus uses this to find symbols it can share.
    return FirstUnitId(*this, {SideList(side)}, [&text](const CMapUnit& u) {
        return u.mapSymbols && u.mapSymbols->IsLoaded() && u.status.mapFile == text;
    });
}

// Mode 2 is the pointer, 1 the target's cell, 3 and 4 the acting unit and the target raised by
// half their picture; other modes take the acting unit or the cursor cell. The outputs are written
// by the world only on the paths that return true. In mode 3, a cell at (128, 64) and a half
// height of 20 give (160, 60).
bool CSlgWorld::GetTargetScreenPos(int mode, int* x, int* y) const
{
    // A const method cannot use the map's operator[], which would insert the key; here a missing
    // variable simply reads as 0.
    auto var = [this](int key) {
        auto it = variables.find(key);
        return it == variables.end() ? 0 : it->second;
    };
    // The pointer needs no map, so this mode is settled before the map is tested.
    if (mode == 2) {
        if (!input)
            return false;
        input->GetPointerPos(x, y);
        return true;
    }
    if (!map)
        return false;
    int cx = 0, cy = 0;
    if (mode == 3 || mode == 4) {
        const CMapUnit* u = FindUnit(var(mode == 3 ? world_var::kActingUnit : world_var::kTargetUnit));
        if (!u || !map->GetCellPos(u->placement.cell, &cx, &cy, true))
            return false;
        *x = cx + 32;
        *y = cy + 16 - u->MapSpriteHalfHeight();
        return true;
    }
    int cell = -1;
    if (mode == 1) {
        const CMapUnit* u = FindUnit(var(world_var::kTargetUnit));
        cell = u ? u->placement.cell : -1;
    } else {
        const CMapUnit* u = FindUnit(var(world_var::kActingUnit));
        // An acting unit that is not on the map has a negative cell; the focus then falls back to
        // the cursor.
        cell = u && u->placement.cell >= 0 ? u->placement.cell : var(world_var::kCursorCell);
    }
    if (!map->GetCellPos(cell, &cx, &cy, true))
        return false;
    *x = cx + 32;
    *y = cy + 14;
    return true;
}

void CSlgWorld::FocusOn(int mode)
{
    // When no position is found, camera and focus both keep their old values.
    int x = 0, y = 0;
    if (GetTargetScreenPos(mode, &x, &y)) {
        cameraX = x;
        cameraY = y;
        // The rings, dialogs and pointer glides of the map states open at the focus point.
        focusX = x;
        focusY = y;
    }
}

std::vector<std::int32_t>* CSlgWorld::SideList(int side)
{
    switch (side) {
    case unit_side::kPlayer: return &playerIds;
    case unit_side::kEnemy: return &enemyIds;
    case unit_side::kNeutral: return &neutralIds;
    default: return nullptr;
    }
}

const std::vector<std::int32_t>* CSlgWorld::SideList(int side) const
{
    // The cast is sound because the other overload only picks an address and changes nothing; the
    // result becomes const again on return.
    return const_cast<CSlgWorld*>(this)->SideList(side);
}

bool CSlgWorld::IsInSideList(const CMapUnit* unit, int side) const
{
    const auto* list = SideList(side);
    // Membership is read from the list itself, not from unit->side, so the two can be compared.
    return unit && list && Contains(*list, unit->id);
}

bool CSlgWorld::IsReadyUnit(int id) const
{
    const CMapUnit* u = FindUnit(id);
    return u && u->placement.actionState == unit_state::kBefore;
}

int CSlgWorld::CountReadyUnits(const std::vector<std::int32_t>& ids) const
{
    // An id whose unit is gone counts as not ready.
    return static_cast<int>(std::count_if(ids.begin(), ids.end(), [this](int id) { return IsReadyUnit(id); }));
}

const CRosterRecord* CSlgWorld::FindCharaGrowth(int index) const
{
    return battleData ? battleData->FindRoster(index) : nullptr;
}

// --- changes ---

void CSlgWorld::AddUnit(int id, std::unique_ptr<CMapUnit> unit, bool toSide)
{
    if (!unit)
        return;
    // The side is read before the move, because the pointer is null afterwards.
    const int side = unit->side;
    // A unit already held under this id is destroyed by the assignment, and pointers to it become
    // invalid.
    units[id] = std::move(unit);
    if (toSide) {
        if (auto* list = SideList(side))
            list->push_back(id);
    }
}

std::unique_ptr<CMapUnit> CSlgWorld::DetachUnit(int id, bool fromSide)
{
    auto it = units.find(id);
    if (it == units.end())
        return nullptr;
    // Ownership passes to the caller. The unit's weapons, its picture on the cell and its
    // fallenPlayers entry stay as they are; DeleteUnit is the call that clears those.
    std::unique_ptr<CMapUnit> unit = std::move(it->second);
    units.erase(it);
    if (fromSide) {
        if (auto* list = SideList(unit->side))
            list->erase(std::remove(list->begin(), list->end(), id), list->end());
    }
    return unit;
}

void CSlgWorld::DeleteUnit(int id)
{
    // This runs before the lookup, so the id leaves the fallen players even if its unit is already
    // gone. The side lists are not touched here: they keep the id, and walks skip it when FindUnit
    // returns null.
    fallenPlayers.erase(id);
    auto it = units.find(id);
    if (it == units.end())
        return;
    // The weapons go while the unit is still in the map, because ReleaseUnitWeapons unlinks collab
    // partners only if the id still leads to this very unit.
    if (it->second->hasWeapons)
        ReleaseUnitWeapons(it->second.get());
    // No picture outlives the unit it shows.
    if (CMapCell* cell = GetCell(it->second->placement.cell);
        cell && UnitIdOfLayerObject(cell->FindChild(CMapCell::kUnitLayer)) == id)
        cell->ClearUnit();
    units.erase(it);
}

void CSlgWorld::ReleaseUnitWeapons(CMapUnit* unit)
{
    if (!unit)
        return;
    // The partners forget the unit first, so that a later unit under its id is no partner. A
    // unit out of the world (a stored form) leaves the id to the unit that holds it now.
    if (FindUnit(unit->id) == unit) {
        // Unlinking is a pass of its own, so every collab weapon of the unit is still there when
        // its partners are told.
        for (std::int32_t wid : unit->status.weaponIds) {
            if (auto* collab = dynamic_cast<CCollabWeapon*>(FindWeapon(wid)))
                UnlinkCollabWeapon(*collab, unit, this, databases.characters);
        }
    }
    // The unit's own weaponIds are left as they are; looking them up now gives null. Erasing an
    // unknown id does nothing.
    for (std::int32_t wid : unit->status.weaponIds)
        weapons.erase(wid);
}

void CSlgWorld::AddWeapon(int id, std::unique_ptr<CWeapon> weapon)
{
    // An instance already stored under the id is replaced and destroyed; a null weapon changes
    // nothing.
    if (weapon)
        weapons[id] = std::move(weapon);
}

size_t CSlgWorld::RemoveFromSideList(const CMapUnit* unit, int side, bool computerList)
{
    if (!unit)
        return 0;
    // A side of -1 stands for the unit's own side. The computer list is used only for the player
    // side; for the other sides the flag has no effect.
    if (side == -1)
        side = unit->side;
    std::vector<std::int32_t>* list =
        (side == unit_side::kPlayer && computerList) ? &computerPlayerIds : SideList(side);
    if (!list)
        return 0;
    auto it = std::find(list->begin(), list->end(), unit->id);
    // A unit that is not in the list gives the list's size, one past the last index.
    if (it == list->end())
        return list->size();
    // The result is the index the unit had, which is now that of its follower: taking 7 out of {4,
    // 7, 9} gives 1, where 9 now stands. A loop over the list can go on from there.
    return static_cast<size_t>(list->erase(it) - list->begin());
}

void CSlgWorld::StandByUnitsInSet(int side, const std::set<std::int32_t>& ids)
{
    auto* list = SideList(side);
    if (!list)
        return;
    for (auto it = list->begin(); it != list->end();) {
        CMapUnit* u = FindUnit(*it);
        if (!u) {
            // Ids without a unit are dropped from the side list on the way, whether or not the set
            // names them. The erase returns the next position, so the iterator is not advanced
            // again.
            it = list->erase(it);
            continue;
        }
        const int s = u->placement.actionState;
        // States from kDead to kRemoved are left alone, so a fallen unit named in the set does not
        // come back as one that has acted.
        if (ids.count(*it) && (s < unit_state::kDead || s > unit_state::kRemoved))
            u->placement.actionState = unit_state::kAfter;
        ++it;
    }
}

void CSlgWorld::AddCharaGrowth(int index, const CRosterRecord& record)
{
    if (battleData)
        battleData->AddRoster(index, record);
}

void CSlgWorld::SetInitialVariable(int key, int value)
{
    // On a resumed map the saved value must stand, so the call does nothing unless this is a fresh
    // start.
    if (IsFreshStart())
        SetVariable(key, value);
}

namespace {
// InitVariables and LoadWorld share these values, so a variable absent from a file still has its
// start value. kNextDeployId starts at the largest int, which no id can exceed, so
// NameDeployedUnits names nobody until it is lowered.
void StartValues(std::map<int, int>* v)
{
    (*v)[world_var::kExpertNegative] = 0;
    (*v)[world_var::kNextDeployId] = 2147483647;
    (*v)[world_var::kActingUnit] = -1;
    (*v)[world_var::kTargetUnit] = -1;
    (*v)[world_var::kWeaponInUse] = -1;
    (*v)[world_var::kCursorCell] = -1;
    (*v)[world_var::kNextWeaponId] = 0;
    (*v)[world_var::kPresentation] = 1;
    // Every key between the two constants is zeroed, which relies on their numeric order. The turn
    // and battle number are written after the loop so that their own start values stand.
    for (int k = world_var::kExpertIndex; k >= world_var::kBpTotal; --k)
        (*v)[k] = 0;
    (*v)[world_var::kTurn] = 1;
    (*v)[world_var::kBattleNumber] = -1;
}
} // namespace

void CSlgWorld::InitVariables()
{
    // Only the start keys are written; other variables already in the map keep their values.
    StartValues(&variables);
}

void CSlgWorld::ClearUnits()
{
    units.clear();
}

void CSlgWorld::ClearWeapons()
{
    weapons.clear();
}

void CSlgWorld::TickAllStatusCounters()
{
    for (const auto* list : {&playerIds, &enemyIds, &neutralIds}) {
        const std::vector<std::int32_t> ids = *list;  // a strategy may change the lists
        // Each id is looked up again at its turn, because an earlier unit's tick may have removed
        // it.
        for (std::int32_t id : ids) {
            if (CMapUnit* u = FindUnit(id))
                u->TickStatusCounters(this);
        }
    }
}

void CSlgWorld::StartSideUpkeep(int side)
{
    const auto* list = SideList(side);
    if (!list)
        return;
    // The walk uses a copy, so upkeep that changes the side list cannot invalidate the loop.
    const std::vector<std::int32_t> ids = *list;
    for (std::int32_t id : ids) {
        if (CMapUnit* u = FindUnit(id))
            u->PhaseStartUpkeep(this, false, false);
    }
}

void CSlgWorld::ChangeSideMorale(int side, int event, int exceptId)
{
    const auto* list = SideList(side);
    if (!list)
        return;
    const std::vector<std::int32_t> ids = *list;
    for (std::int32_t id : ids) {
        CMapUnit* u = FindUnit(id);
        // exceptId leaves one unit out of the change; an id that is not in the list leaves nobody
        // out.
        if (!u || id == exceptId)
            continue;
        const int s = u->placement.actionState;
        if (s != unit_state::kDead && s != unit_state::kRemoved)
            u->ChangeMoraleByPersonality(event);
    }
}

// --- range buckets ---

void CSlgWorld::SizeRangeBuckets(std::int64_t n)
{
    // Ranges come from files: a walk never gets further than twice the cell count.
    const std::int64_t cap = 2 * static_cast<std::int64_t>(map ? map->CellCount() : 0);
    // With 20 cells a request for 100 buckets gives 40, and a negative one gives 0. Without a map
    // the cap is 0, so no buckets exist and the Add calls below are ignored.
    n = std::clamp<std::int64_t>(n, 0, cap);
    rangeBuckets.resize(static_cast<size_t>(n));
}

void CSlgWorld::ResetRangeMarks()
{
    // The overlays are reset before the buckets go, because the entries tell which cells to reset.
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            if (CMapCell* c = GetCell(e.cell); c && c->overlay)
                c->overlay->ResetRange();
        }
    }
    rangeBuckets.clear();
    // Clearing alone would keep the capacity of the largest walk so far; this asks for it back.
    rangeBuckets.shrink_to_fit();
}

namespace {
void RemoveEntry(std::vector<std::vector<RangeEntry>>& buckets, int k, int cell, bool shape)
{
    if (k < 0 || k >= static_cast<int>(buckets.size()))
        return;
    auto& b = buckets[static_cast<size_t>(k)];
    // Only the first entry for the cell with the wanted flag goes, whichever unit it names. Reach
    // and shape entries share a bucket, so the flag keeps one kind from removing the other.
    auto it = std::find_if(b.begin(), b.end(), [&](const RangeEntry& e) {
        return e.cell == cell && (shape ? e.shape : e.reach);
    });
    if (it != b.end())
        b.erase(it);
}
} // namespace

void CSlgWorld::RemoveReachEntry(int k, int cell)
{
    RemoveEntry(rangeBuckets, k, cell, false);
}

void CSlgWorld::RemoveShapeEntry(int k, int cell)
{
    RemoveEntry(rangeBuckets, k, cell, true);
}

void CSlgWorld::AddReachEntry(int k, int unitId, int cell)
{
    // Bucket k holds distance k + 1, as UnitIdInRange reads it. An index outside the buckets is
    // dropped without notice, so SizeRangeBuckets has to come first.
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, true, false});
}

void CSlgWorld::AddShapeEntry(int k, int unitId, int cell)
{
    if (k >= 0 && k < RangeBucketCount())
        rangeBuckets[static_cast<size_t>(k)].push_back(RangeEntry{unitId, cell, false, true});
}

int CSlgWorld::UnitIdInRange(const CMapCell* cell, bool shape) const
{
    if (!cell || !cell->overlay)
        return -1;
    // The overlay's own distance leads straight to the right bucket: a distance of 3 is looked up
    // in bucket 2. Zero or a negative value means the cell is not in range.
    const int d = shape ? cell->overlay->shapeDistance : cell->overlay->cost;
    if (d <= 0 || d > RangeBucketCount())
        return -1;
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(d - 1)]) {
        // The flag is tested too, because the bucket may hold the same cell for the other kind of
        // range.
        if (e.cell == cell->index && (shape ? e.shape : e.reach))
            return e.unitId;
    }
    return -1;
}

bool CSlgWorld::HasFoeInReach(std::int64_t n, int reach, int side) const
{
    // n is a bucket index and is included: n = 3 covers distances 1 to 4. With a negative n or no
    // buckets the loop does not run.
    const std::int64_t last = std::min<std::int64_t>(n, RangeBucketCount() - 1);
    for (std::int64_t k = 0; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            // Every other side counts as a foe, and entries of both kinds are accepted. The cell's
            // height difference must not exceed reach.
            if (u && c && c->overlay && u->side != side && c->overlay->heightDiff <= reach)
                return true;
        }
    }
    return false;
}

bool CSlgWorld::TestRangeBucket(std::int64_t n, int side, bool sameSide, int reach, bool shape, bool sideTest) const
{
    if (n < 0 || n >= RangeBucketCount())
        return false;
    // Unlike HasFoeInReach, this looks at one bucket only and wants the unit to be active.
    for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(n)]) {
        const CMapUnit* u = FindUnit(e.unitId);
        const CMapCell* c = GetCell(e.cell);
        if (!u || !c || !c->overlay || !u->IsActive() || c->overlay->heightDiff > reach)
            continue;
        // The entry must be of the asked kind and its cell must still carry a positive mark of
        // that kind, so an entry whose overlay was reset no longer counts.
        if (shape ? !(e.shape && c->overlay->shapeDistance > 0) : !(e.reach && c->overlay->cost > 0))
            continue;
        // Reach tests always compare sides; shape tests do so only with sideTest. sameSide chooses
        // whether the unit has to be on the given side or off it.
        if ((!shape || sideTest) && ((u->side == side) != sameSide))
            continue;
        return true;
    }
    return false;
}

bool CSlgWorld::HasUnitInDirection(int dir, std::int64_t from, std::int64_t to, int side) const
{
    // from and to are distances counted from 1, both included: 2 to 4 becomes buckets 1 to 3. A
    // from of 0 is treated as 1, and a far to stops at the last bucket.
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            if (!e.shape || !u || !c || !c->overlay || !u->IsActive())
                continue;
            // A cell can belong to two directions at once and matches if either is the one asked
            // for.
            if (c->overlay->shapeDirA != dir && c->overlay->shapeDirB != dir)
                continue;
            // A negative side accepts any unit; otherwise units of that side are passed over.
            if (side < 0 || u->side != side)
                return true;
        }
    }
    return false;
}

void CSlgWorld::CountUnitsByDirection(std::int64_t from, std::int64_t to, int side, int fixedId, int counts[4],
                                      bool holdsFixed[4]) const
{
    // The caller's arrays are reset here, so they need no values beforehand.
    for (int d = 0; d < 4; ++d) {
        counts[d] = 0;
        holdsFixed[d] = false;
    }
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            if (!e.shape || !u || !c || !c->overlay || !u->IsActive())
                continue;
            if (side >= 0 && u->side == side)
                continue;
            // Direction 4 is counted as direction 0, which keeps the indexes within the four
            // counters.
            const int a = c->overlay->shapeDirA == 4 ? 0 : c->overlay->shapeDirA;
            const int b = c->overlay->shapeDirB == 4 ? 0 : c->overlay->shapeDirB;
            for (int d = 0; d < 4; ++d) {
                if (a != d && b != d)
                    continue;
                // A unit on a cell with two different directions counts in both, so the four
                // counts can add up to more than the number of units. With the same direction
                // twice it counts once.
                ++counts[d];
                if (u->id == fixedId)
                    holdsFixed[d] = true;
            }
        }
    }
}

void CSlgWorld::CollectUnitsInReach(int side, bool same, std::vector<std::int32_t>* out) const
{
    // Ids are appended from the nearest bucket outwards. The output is not cleared first, and a
    // unit with several reach entries appears several times.
    for (const auto& bucket : rangeBuckets) {
        for (const RangeEntry& e : bucket) {
            const CMapUnit* u = FindUnit(e.unitId);
            if (e.reach && u && ((u->side == side) == same))
                out->push_back(e.unitId);
        }
    }
}

bool CSlgWorld::HasUnitOnMarkedCells(int side) const
{
    // This goes by the cells the last walk marked and by who stands on them now, not by the range
    // buckets. Order is irrelevant because one hit settles the answer.
    for (std::int32_t ci : markedCells.Unordered()) {
        const CMapCell* c = GetCell(ci);
        const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
        if (u && u->IsActive() && (side < 0 || u->side != side))
            return true;
    }
    return false;
}

void CSlgWorld::CollectTargets(int mode, int side, std::int64_t from, std::int64_t to, int dir,
                               std::set<std::int32_t>* out) const
{
    // Mode 2 takes whoever stands on the marked cells and ignores from, to and dir.
    if (mode == 2) {
        auto acting = variables.find(world_var::kActingUnit);
        const int actingId = acting == variables.end() ? 0 : acting->second;
        for (std::int32_t ci : markedCells.Unordered()) {
            const CMapCell* c = GetCell(ci);
            const CMapUnit* u = c ? FindUnit(c->unitId) : nullptr;
            if (!u || !u->IsActive())
                continue;
            // A negative side takes in everyone except the acting unit; otherwise only units of
            // other sides are taken.
            if (side < 0 ? u->id != actingId : u->side != side)
                out->insert(u->id);
        }
        return;
    }
    // Mode 1 covers the whole stretch from the first distance up to to; other modes keep the
    // caller's from.
    if (mode == 1)
        from = 1;
    const std::int64_t first = std::max<std::int64_t>(from - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(to - 1, RangeBucketCount() - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        for (const RangeEntry& e : rangeBuckets[static_cast<size_t>(k)]) {
            const CMapUnit* u = FindUnit(e.unitId);
            const CMapCell* c = GetCell(e.cell);
            if (!e.shape || !u || !c || !c->overlay || !u->IsActive() || u->side == side)
                continue;
            // The output is a set, so a unit found through several entries is in it once; ids
            // already there from earlier calls stay.
            if (c->overlay->shapeDirA == dir || c->overlay->shapeDirB == dir)
                out->insert(u->id);
        }
    }
}

void CSlgWorld::ClearRouteMarks()
{
    // markedCells is the one list that all three clearing methods empty. Each resets only its own
    // overlay fields, so a walk's marks must be undone by the matching method; another one would
    // drop the list and leave them set.
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay)
            c->overlay->routeCost = -1;
    }
    markedCells.clear();
}

void CSlgWorld::ClearRouteMarks2()
{
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay)
            c->overlay->routeCost2 = -1;
    }
    markedCells.clear();
}

void CSlgWorld::ClearMarkedMoves()
{
    for (std::int32_t ci : markedCells.Unordered()) {
        if (CMapCell* c = GetCell(ci); c && c->overlay) {
            // The cost also tells UnitIdInRange and TestRangeBucket whether a cell is reached, so
            // at -1 those queries pass the cell over.
            c->overlay->cost = -1;
            c->overlay->steps = -1;
        }
    }
    markedCells.clear();
}

// --- continue file ---

void CSlgWorld::Serialize(ISaveArchive* ar)
{
    if (ar->IsStoring())
        SaveWorld(ar);
    else
        LoadWorld(ar);
}

void CSlgWorld::SaveWorld(ISaveArchive* ar)
{
    // The track playing now is the one the resumed map plays again.
    if (musicPlayer)
        musicNumber = musicPlayer->GetState() == CBgmPlayer::Stopped ? -1 : musicPlayer->GetTrack();
    // From here on the order of the writes is the file format: LoadWorld reads the same fields in
    // the same sequence, and a change to one needs the same change in the other.
    ar->SerializeInt(&musicNumber);
    std::int32_t n = static_cast<std::int32_t>(variables.size());
    ar->SerializeInt(&n);
    for (auto& [key, value] : variables) {
        std::int32_t k = key;
        ar->SerializeInt(&k);
        ar->SerializeInt(&value);
    }
    StoreIntList(ar, playerIds);
    StoreIntList(ar, enemyIds);
    StoreIntList(ar, neutralIds);
    StoreIntList(ar, std::vector<std::int32_t>(fallenPlayers.begin(), fallenPlayers.end()));
    n = static_cast<std::int32_t>(units.size());
    ar->SerializeInt(&n);
    for (auto& entry : units)
        entry.second->Serialize(ar);
    n = static_cast<std::int32_t>(weapons.size());
    ar->SerializeInt(&n);
    for (auto& [id, weapon] : weapons) {
        std::int32_t wid = id;
        // The kind is written ahead of the weapon's own data, because the loader needs it to
        // create an object of the right class before that object can read itself.
        std::int32_t kind = weapon->definition.kind;
        ar->SerializeInt(&wid);
        ar->SerializeInt(&kind);
        weapon->Serialize(ar);
    }
    StoreIntList(ar, gainedItems);
}

// Everything is read into locals and moved into the world only at the end, so any failure returns
// false with the current world untouched.
bool CSlgWorld::LoadWorld(ISaveArchive* ar)
{
    if (ar->IsStoring() || ar->Failed())
        return false;
    std::int32_t music = -1;
    ar->SerializeInt(&music);

    std::map<int, int> vars;
    // The start values come first and the file's pairs are laid over them, so a missing key keeps
    // its default and an unknown one is still kept.
    StartValues(&vars);
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    // Each variable takes two ints, its key and its value.
    if (!ar->CheckCount(n, 2 * kInt))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t k = 0, v = 0;
        ar->SerializeInt(&k);
        ar->SerializeInt(&v);
        vars[k] = v;
    }
    std::vector<std::int32_t> players, enemies, neutrals, fallen, items;
    if (!LoadIntList(ar, &players) || !LoadIntList(ar, &enemies) || !LoadIntList(ar, &neutrals) ||
        !LoadIntList(ar, &fallen))
        return false;

    std::map<std::int32_t, std::unique_ptr<CMapUnit>> newUnits;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, kInt))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        auto unit = std::make_unique<CMapUnit>();
        // The factory is handed on so that the unit can get its AI back while it is being read.
        unit->Load(ar, aiFactory);
        if (ar->Failed())
            return false;
        const std::int32_t id = unit->id;
        newUnits.emplace(id, std::move(unit));  // a repeated id keeps the first
    }

    std::map<std::int32_t, std::unique_ptr<CWeapon>> newWeapons;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, 2 * kInt))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t id = 0, kind = 0;
        ar->SerializeInt(&id);
        ar->SerializeInt(&kind);
        if (ar->Failed())
            return false;
        // The kind comes from the file and decides which class is created, so a value outside the
        // known range ends the load before CreateWeapon sees it.
        if (kind < weapon_kind::FIGHT || kind > weapon_kind::REFILL) {
            orvascoEngine::CErrorLog::Instance().Out("continue file: weapon %d of unknown kind %d", id, kind);
            return false;
        }
        std::unique_ptr<CWeapon> weapon = CreateWeapon(kind);
        // SaveWorld takes the kind from the definition, so it has to be there for the next save
        // even if no database entry refreshes it.
        weapon->definition.kind = kind;
        weapon->Serialize(ar);
        if (ar->Failed())
            return false;
        newWeapons.emplace(id, std::move(weapon));
    }
    if (!LoadIntList(ar, &items) || ar->Failed())
        return false;

    // Nothing can fail from here on. Replacing the two maps destroys the former units and weapons,
    // so pointers taken before the load are invalid.
    musicNumber = music;
    variables = std::move(vars);
    playerIds = std::move(players);
    enemyIds = std::move(enemies);
    neutralIds = std::move(neutrals);
    fallenPlayers = std::set<std::int32_t>(fallen.begin(), fallen.end());
    units = std::move(newUnits);
    weapons = std::move(newWeapons);
    gainedItems = std::move(items);

    // The naming reads both the units and kNextDeployId, so it has to follow the moves above.
    NameDeployedUnits();
    return true;
}

void CSlgWorld::NameDeployedUnits()
{
    // Units deployed during the map have no script name; they get running ones.
    const int deployed = GetVariable(world_var::kNextDeployId);
    int number = 1;
    for (const auto& [id, unit] : units) {
        // Units are walked in id order and numbering restarts at 1 on each call. With
        // kNextDeployId at 100, player units 101 and 105 become "_CHARA1" and "_CHARA2".
        if (unit->side == unit_side::kPlayer && id > deployed && battleData)
            battleData->AddUnitName("_CHARA" + std::to_string(number++), id);
    }
}

// --- resume ---

void CSlgWorld::ReloadBattleData()
{
    // The battle data is read before the units are restored, because the restore adds names to it
    // and takes roster records from it.
    if (battleData)
        battleData->Reload(GetVariable(world_var::kBattleNumber), this);
    RestoreAfterLoad();
}

void CSlgWorld::RestoreAfterLoad()
{
    // A battle list read again has forgotten the names the load gave.
    NameDeployedUnits();
    // This first pass removes fallen computer units and rebuilds the rest; the weapons wait for
    // the second pass, so their modifiers are worked out from finished statuses.
    for (auto it = units.begin(); it != units.end();) {
        CMapUnit* u = it->second.get();
        const int s = u->placement.actionState;
        if (u->ai && u->ai->IsComputer() && s >= unit_state::kDead && s <= unit_state::kRemoved) {
            // Its weapon instances go with it, or every later continue file would carry them.
            const int id = it->first;
            // The iterator moves on before DeleteUnit erases the entry; erasing from a map leaves
            // iterators to other entries valid.
            ++it;
            DeleteUnit(id);
            continue;
        }
        RebuildUnitStatus(u);
        ++it;
    }
    for (auto& [id, unit] : units) {
        if (!unit->hasWeapons)
            continue;
        // An id without an instance gives null here, which RefreshWeaponInstance ignores.
        for (std::int32_t wid : unit->status.weaponIds)
            RefreshWeaponInstance(unit.get(), FindWeapon(wid));
    }
}

void CSlgWorld::RebuildUnitStatus(CMapUnit* unit)
{
    if (!unit)
        return;
    CMapUnitStatus& status = unit->status;
    // A copy: raising it for a hand-over play must not touch the record that the weapon
    // training reads, so resuming twice gives the same unit.
    CRosterRecord record(status.id);
    // A unit with a battle record index takes its record from the battle data, any other from the
    // player's progress. If neither has one, the blank record made from the character id is used.
    if (unit->battleRecordIndex >= 0) {
        if (const CRosterRecord* r = FindCharaGrowth(unit->battleRecordIndex))
            record = *r;
    } else if (databases.progress) {
        if (const CRosterRecord* r = databases.progress->GetRoster(status.id, false))
            record = *r;
    }
    // The saved level, next-level experience and kills replace the record's, so the unit resumes
    // with what it had gained on this map.
    record.level = status.level;
    record.expNext = status.expNext;
    record.killCount = status.killCount;
    // Deployment raises only an enemy built from a training record; one built from its roster
    // is resumed as it was placed.
    if (unit->side == unit_side::kEnemy && unit->battleRecordIndex >= 0 && databases.progress &&
        (databases.progress->TestFlag("HANDOVER", 1) || databases.progress->TestFlag("HANDOVER", 2))) {
        std::int32_t raise = 0;
        // An unreadable flag counts as no extra levels, whatever the call left in the variable.
        if (!databases.progress->GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &raise))
            raise = 0;
        record.AddTrainingLevels(raise);
    }
    // The carried items of the continue file are the unit's own (what it used is gone); the
    // build would add the record's list to them.
    const std::vector<CIdValue> carried = status.items;
    if (databases.characters)
        databases.characters->ApplyLevelChange(status, status.id, &record, -1);
    // The saved list replaces what the build made of it, so items are neither doubled nor brought
    // back after use.
    status.items = carried;
    status.itemWalk = 0;
    // As placement does: the status items raise the rebuilt values. The upkeep items' healing,
    // EN and morale are already in the saved figures; applying them again would add them once
    // more at every continue.
    if (databases.items) {
        // The loop runs over a copy, so applying an item may change the unit's own list without
        // upsetting the walk.
        for (const CIdValue& item : std::vector<CIdValue>(status.items)) {
            if (IsStatusItem(item.id) && databases.items->Find(item.id))
                databases.items->ApplyToUnit(unit, item.value, item.id);
        }
    }
    if (status.mapFile.empty())
        return;
    const int sharer = FindUnitIdByName(status.mapFile, unit->side);
    // The search may return this very unit, which is no source to share from, hence the second
    // test. Of three enemies with the same map file and no symbols yet, the first loads it and the
    // next two take over its pointer.
    if (const CMapUnit* other = FindUnit(sharer); other && other != unit)
        unit->mapSymbols = other->mapSymbols;
    else
        unit->LoadMapSymbols(status.mapFile);
}

void CSlgWorld::RefreshWeaponInstance(CMapUnit* unit, CWeapon* weapon)
{
    if (!unit || !weapon)
        return;
    // The definition is replaced by the database's before the modifiers are applied, so they start
    // from plain values and do not add up over repeated resumes. A weapon the database lacks keeps
    // its saved definition.
    if (databases.weapons) {
        if (const CWeaponInfo* info = databases.weapons->Find(weapon->definitionId))
            weapon->definition = *info;
    }
    const WeaponRuleSources sources{databases.progress, databases.items, databases.characters};
    const int kind = weapon->definition.kind;
    if (kind == weapon_kind::FIGHT_COLLAB || kind == weapon_kind::MAGIC_COLLAB) {
        // A collab kind whose object is not a CCollabWeapon falls through to the ordinary
        // modifiers.
        if (auto* collab = dynamic_cast<CCollabWeapon*>(weapon)) {
            ApplyCollabWeaponBattleModifiers(*collab, unit, this, true, sources);
            return;
        }
    }
    ApplyWeaponBattleModifiers(*weapon, unit, this, true, sources);
}

void SetWorldFrameSkip(CSlgWorld* world, int flag)
{
    // Without a world or its services the request is ignored, so callers need not test for either.
    if (world && world->services)
        world->services->SetFrameSkip(flag);
}

CProgressStore* WorldProgress(CSlgWorld& world)
{
    // The world's own database entry comes first and the services' store is only the fallback; the
    // result is null when neither is set.
    if (world.databases.progress)
        return world.databases.progress;
    return world.services ? world.services->ProgressStore() : nullptr;
}

} // namespace VDR
