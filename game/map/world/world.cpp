/*
 * Holds the state of a running map: units and weapon instances owned by id, and the side lists
 * that name units by id and give them an order. Because the lists hold ids and not pointers, an id
 * may outlast its unit, and walks over them look each one up and skip what is gone. Saving and
 * loading pass through the same sequence of fields, and a load replaces the world only once
 * everything was read. On resume, RebuildUnitStatus works out a loaded unit's values again from
 * its record, level and items. The exchange view at the end answers questions about the current
 * fight from the battle records.
 */
#include "game/map/world/world.h"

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
#include "game/map/world/map_services.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::ISaveArchive;

namespace {

// Element size given to CheckCount: 4 for an id in a list, and 8 for a variable (key and value) or
// for the id and kind before a weapon's body.
constexpr int kInt = 4;

// The id of the first unit of the lists, in order, that matches; -1 when none does.
template <class Match>
int FirstUnitId(const CSlgWorld& world, std::initializer_list<const std::vector<std::int32_t>*> lists, Match match)
{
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
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, kInt))
        return false;
    // Sized only after the count passed its check, so a damaged count cannot ask for a huge list.
    out->assign(static_cast<size_t>(n), 0);
    for (std::int32_t& v : *out)
        ar->SerializeInt(&v);
    return !ar->Failed();
}

// Taken by value because SerializeInt needs a pointer to a writable int. This also lets a caller
// pass a temporary, as SaveWorld does for the set of fallen players.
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
    // Points into this object itself, so the default view lives exactly as long as the world.
    exchangeView = &recordView;
    InitVariables();
}

CSlgWorld::~CSlgWorld()
{
    // The game's battle record outlives the map: it must not keep this world's units.
    if (battleRecord)
        battleRecord->ReleaseRefs();
    // The records let go of their units before ClearUnits drops the world's hold on them.
    mapWeaponRecord.ReleaseRefs();
    ClearUnits();
    ClearWeapons();
}

void CSlgWorld::SetBattleData(std::unique_ptr<IBattleData> data)
{
    battleData = std::move(data);
}

// --- lookups ---

CMapUnit* CSlgWorld::FindUnit(int id) const
{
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
    if (!battleData)
        return nullptr;
    // The battle data turns the name into an id, which is then looked up among the living units,
    // so a name whose unit has left the map gives null.
    return FindUnit(battleData->FindUnitName(name));
}

int CSlgWorld::FindUnitIdByChara(int chara) const
{
    // Exact character only, players before enemies before neutrals. FindSideUnitByChara differs on
    // both points: it searches one side and also accepts descendants.
    return FirstUnitId(*this, {&playerIds, &enemyIds, &neutralIds},
                       [chara](const CMapUnit& u) { return u.status.id == chara; });
}

int CSlgWorld::FindSideUnitByChara(int chara, int side) const
{
    return FirstUnitId(*this, {SideList(side)}, [this, chara](const CMapUnit& u) {
        const int own = u.status.id;
        return own == chara || (databases.characters && databases.characters->IsSameOrDescendant(own, chara));
    });
}

int CSlgWorld::FindUnitIdByFace(int key) const
{
    // Here the key may name a group of faces, so a unit matches by its own face number or by
    // belonging to the key's group.
    return FirstUnitId(*this, {&playerIds, &enemyIds, &neutralIds}, [this, key](const CMapUnit& u) {
        const int face = u.status.faceNumber;
        return face == key || (databases.faces && databases.faces->IsInGroup(key, face));
    });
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
    // The cast is harmless because the other overload only picks the address of a member and
    // changes nothing; the result is const again on return.
    return const_cast<CSlgWorld*>(this)->SideList(side);
}

bool CSlgWorld::IsInSideList(const CMapUnit* unit, int side) const
{
    const auto* list = SideList(side);
    return unit && list && Contains(*list, unit->id);
}

bool CSlgWorld::IsReadyUnit(int id) const
{
    const CMapUnit* u = FindUnit(id);
    return u && u->placement.actionState == unit_state::kBefore;
}

int CSlgWorld::CountReadyUnits(const std::vector<std::int32_t>& ids) const
{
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
    // Read before the move, which leaves the pointer empty.
    const int side = unit->side;
    // A unit already stored under this id is destroyed. The id is not written into the unit, so
    // unit->id must already equal it: the side list functions search by unit->id, while the list
    // below receives the argument.
    units[id] = std::move(unit);
    if (toSide) {
        if (auto* list = SideList(side))
            list->push_back(id);
    }
}

// Hands the unit over alive. Its weapon instances and its picture stay, unlike in DeleteUnit. With
// fromSide, the list is chosen by the side the unit has now, so a changed side must not be set
// before detaching.
std::unique_ptr<CMapUnit> CSlgWorld::DetachUnit(int id, bool fromSide)
{
    auto it = units.find(id);
    if (it == units.end())
        return nullptr;
    std::unique_ptr<CMapUnit> unit = std::move(it->second);
    units.erase(it);
    if (fromSide) {
        if (auto* list = SideList(unit->side))
            list->erase(std::remove(list->begin(), list->end(), id), list->end());
    }
    return unit;
}

// Leaves the side lists alone; a caller that wants the id out of them uses RemoveFromSideList.
void CSlgWorld::DeleteUnit(int id)
{
    fallenPlayers.erase(id);
    auto it = units.find(id);
    if (it == units.end())
        return;
    // Must come before the unit leaves the map, because ReleaseUnitWeapons unlinks the partners
    // only while FindUnit still gives this very unit.
    if (it->second->hasWeapons)
        ReleaseUnitWeapons(it->second.get());
    // No picture outlives the unit it shows.
    if (pictures)
        pictures->ClearUnitPicture(id, it->second->placement.cell);
    // While an attack result is pending, a unit that a record still names is moved aside instead
    // of destroyed, so the result can go on reading it. The erase below then removes just the
    // emptied entry. EndAttackResult lets the held units go.
    if (attackResultPending && IsNamedByAttackRecords(it->second.get()))
        heldForResult.push_back(std::move(it->second));
    units.erase(it);
}

// Compares addresses and not ids, so another unit that has the same id is not mistaken for the one
// in the record.
bool CSlgWorld::IsNamedByAttackRecords(const CMapUnit* unit) const
{
    if (battleRecord) {
        for (const CBattleSide& side : battleRecord->sides)
            if (side.unit.get() == unit)
                return true;
    }
    if (mapWeaponRecord.attacker.get() == unit)
        return true;
    for (const CMapWeaponHit& hit : mapWeaponRecord.targets)
        if (hit.unit.get() == unit)
            return true;
    return false;
}

void CSlgWorld::BeginAttackResult()
{
    // Units held for an earlier result that was never ended are dropped here, so they do not pile
    // up.
    heldForResult.clear();
    attackResultPending = true;
}

void CSlgWorld::EndAttackResult()
{
    attackResultPending = false;
    heldForResult.clear();
}

void CSlgWorld::AddWeapon(int id, std::unique_ptr<CWeapon> weapon)
{
    if (weapon)
        weapons[id] = std::move(weapon);
}

// Returns the index at which a walk over the list can go on. From 4, 7, 9, removing 7 gives 1,
// where 9 now stands; removing 9 instead gives 2, the new size. A unit not in the list gives the
// unchanged size, and a missing list gives 0.
size_t CSlgWorld::RemoveFromSideList(const CMapUnit* unit, int side, bool computerList)
{
    if (!unit)
        return 0;
    if (side == -1)
        side = unit->side;
    // computerList matters for the player side only; the other sides use their normal list
    // whatever it says.
    std::vector<std::int32_t>* list =
        (side == unit_side::kPlayer && computerList) ? &computerPlayerIds : SideList(side);
    if (!list)
        return 0;
    auto it = std::find(list->begin(), list->end(), unit->id);
    if (it == list->end())
        return list->size();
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
            // Ids whose unit is gone are cleaned out on the way, whether or not they are in the
            // set. Erase returns the next position, so the loop must not advance again.
            it = list->erase(it);
            continue;
        }
        const int s = u->placement.actionState;
        // Units in a state from kDead to kRemoved, both included, keep it; otherwise a fallen unit
        // would come back as one that has acted.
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
    // Outside a fresh start nothing is written, so a value the variable already has stays.
    if (IsFreshStart())
        SetVariable(key, value);
}

namespace {
// Shared by a new world and by LoadWorld, which lays the stored values over these. A key absent
// from a continue file therefore still has its start value.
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
    // Clears a whole run of neighbouring keys, both ends included. The turn and the battle number
    // are set after it, so their values hold even if their keys lie in that run.
    for (int k = world_var::kExpertIndex; k >= world_var::kBpTotal; --k)
        (*v)[k] = 0;
    (*v)[world_var::kTurn] = 1;
    (*v)[world_var::kBattleNumber] = -1;
}
} // namespace

void CSlgWorld::InitVariables()
{
    // Overwrites the keys that have a start value; other keys already in the map stay.
    StartValues(&variables);
}

void CSlgWorld::ClearUnits()
{
    // Also frees the units held for a pending result, which are no longer in the map and would
    // survive the clear below.
    EndAttackResult();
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
        for (std::int32_t id : ids) {
            // Looked up again at each step, since an earlier unit's tick may have removed this
            // one.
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
        if (!u || id == exceptId)
            continue;
        // Fallen and removed units can still be in the list, and their morale is left as it is.
        const int s = u->placement.actionState;
        if (s != unit_state::kDead && s != unit_state::kRemoved)
            u->ChangeMoraleByPersonality(event);
    }
}

// --- continue file ---

void CSlgWorld::Serialize(ISaveArchive* ar)
{
    if (ar->IsStoring())
        SaveWorld(ar);
    else
        LoadWorld(ar);
}

// The order of the fields is the file format: LoadWorld must read exactly the same sequence, so a
// change here needs the same change there.
void CSlgWorld::SaveWorld(ISaveArchive* ar)
{
    ar->SerializeInt(&musicNumber);
    std::int32_t n = static_cast<std::int32_t>(variables.size());
    ar->SerializeInt(&n);
    for (auto& [key, value] : variables) {
        // Map keys are const, so the key is copied before it is passed by pointer.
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
        // The kind goes ahead of the weapon's body because the loader must create the object of
        // the right class before it can read that body.
        std::int32_t kind = weapon->definition.kind;
        ar->SerializeInt(&wid);
        ar->SerializeInt(&kind);
        weapon->Serialize(ar);
    }
    StoreIntList(ar, gainedItems);
}

// Everything is read into local variables and moved into the world only after the last check, so a
// file that breaks off or fails a check leaves the current world as it was.
bool CSlgWorld::LoadWorld(ISaveArchive* ar)
{
    if (ar->IsStoring() || ar->Failed())
        return false;
    std::int32_t music = -1;
    ar->SerializeInt(&music);

    std::map<int, int> vars;
    StartValues(&vars);
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, 2 * kInt))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t k = 0, v = 0;
        ar->SerializeInt(&k);
        ar->SerializeInt(&v);
        // Stored values replace the start values. If a key occurs twice, the later one wins,
        // unlike units and weapons, where the first is kept.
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
        // Checked before the kind is used to create an object. The test relies on the valid kinds
        // lying between FIGHT and REFILL without gaps.
        if (kind < weapon_kind::FIGHT || kind > weapon_kind::REFILL) {
            orvascoEngine::CErrorLog::Instance().Out("continue file: weapon %d of unknown kind %d", id, kind);
            return false;
        }
        std::unique_ptr<CWeapon> weapon = CreateWeapon(kind);
        weapon->definition.kind = kind;
        weapon->Serialize(ar);
        if (ar->Failed())
            return false;
        newWeapons.emplace(id, std::move(weapon));
    }
    if (!LoadIntList(ar, &items) || ar->Failed())
        return false;

    // From here on nothing can fail by way of the archive. The old units and weapons are destroyed
    // as the new maps are moved in.
    musicNumber = music;
    variables = std::move(vars);
    playerIds = std::move(players);
    enemyIds = std::move(enemies);
    neutralIds = std::move(neutrals);
    fallenPlayers = std::set<std::int32_t>(fallen.begin(), fallen.end());
    units = std::move(newUnits);
    weapons = std::move(newWeapons);
    gainedItems = std::move(items);

    // Must follow the moves above, because it walks the new units and reads the new variables.
    NameDeployedUnits();
    return true;
}

void CSlgWorld::NameDeployedUnits()
{
    // Units deployed during the map have no script name; they get running ones.
    const int deployed = NextDeployId();
    // Counts named units only, in ascending order of id. With NextDeployId at 100 and player units
    // 5, 101 and 104, unit 101 becomes _CHARA1 and 104 becomes _CHARA2. With 2147483647, the
    // largest int, no id is greater and nothing is named.
    int number = 1;
    for (const auto& [id, unit] : units) {
        if (unit->side == unit_side::kPlayer && id > deployed && battleData)
            battleData->AddUnitName("_CHARA" + std::to_string(number++), id);
    }
}

// --- resume ---

void CSlgWorld::RebuildUnitStatus(CMapUnit* unit)
{
    if (!unit)
        return;
    CMapUnitStatus& status = unit->status;
    // A copy: raising it for a hand-over play must not touch the record that the weapon
    // training reads, so resuming twice gives the same unit.
    CRosterRecord record(status.id);
    // A unit that names a battle record reads that one and does not fall back to the roster if it
    // is missing; the blank record made above is used then. The roster lookup passes false, so
    // resuming creates no record.
    if (unit->battleRecordIndex >= 0) {
        if (const CRosterRecord* r = FindCharaGrowth(unit->battleRecordIndex))
            record = *r;
    } else if (databases.progress) {
        if (const CRosterRecord* r = databases.progress->GetRoster(status.id, false))
            record = *r;
    }
    // The saved level, experience and kills replace the record's, since the unit may have gained
    // some during the map and the rebuild below starts from this record.
    record.level = status.level;
    record.expNext = status.expNext;
    record.killCount = status.killCount;
    // Deployment raises only an enemy built from a training record; one built from its roster
    // is resumed as it was placed.
    if (unit->side == unit_side::kEnemy && unit->battleRecordIndex >= 0 && databases.progress &&
        (databases.progress->TestFlag("HANDOVER", 1) || databases.progress->TestFlag("HANDOVER", 2))) {
        std::int32_t raise = 0;
        // A failed lookup counts as no raise, whatever was left in the variable.
        if (!databases.progress->GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &raise))
            raise = 0;
        record.AddTrainingLevels(raise);
    }
    // The carried items of the continue file are the unit's own (what it used is gone); the
    // build would add the record's list to them.
    const std::vector<CIdValue> carried = status.items;
    if (databases.characters)
        databases.characters->ApplyLevelChange(status, status.id, &record, -1);
    // Put back after the rebuild and before the status items are applied, so that the loop below
    // sees the saved items and not the record's.
    status.items = carried;
    status.itemWalk = 0;
    // As placement does: the status items raise the rebuilt values. The upkeep items' healing,
    // EN and morale are already in the saved figures; applying them again would add them once
    // more at every continue.
    if (databases.items) {
        // Walks a copy, because ApplyToUnit receives the whole unit and could change the list
        // being walked. Items the registry does not know are passed over.
        for (const CIdValue& item : std::vector<CIdValue>(status.items)) {
            if (IsStatusItem(item.id) && databases.items->Find(item.id))
                databases.items->ApplyToUnit(unit, item.value, item.id);
        }
    }
}

// --- the exchange view over the world's records ---

namespace {

// The one place where the side is checked: null without a world or a battle record, or for a side
// outside 0 to kSides - 1. The view's methods turn that null into false, -1 or 0.
const CBattleSide* ExchangeSideOf(const CSlgWorld* world, int side)
{
    if (!world || !world->battleRecord || side < 0 || side >= CBattleRecord::kSides)
        return nullptr;
    return &world->battleRecord->sides[side];
}

} // namespace

bool CRecordExchangeView::TakesPart(int side) const
{
    const CBattleSide* s = ExchangeSideOf(m_world, side);
    // A side whose result code is still kNothing counts as not taking part, even if the record
    // names a unit for it.
    return s && s->result.code != battle_result::kNothing;
}

std::int32_t CRecordExchangeView::UnitId(int side) const
{
    const CBattleSide* s = ExchangeSideOf(m_world, side);
    return s && s->unit ? s->unit->id : -1;
}

std::int64_t CRecordExchangeView::DamageDealt(int side) const
{
    const CBattleSide* s = ExchangeSideOf(m_world, side);
    return s ? s->action.damage : 0;
}

// Reports the target that the map weapon record currently points at. On false the outputs are left
// untouched, and either pointer may be null when the caller does not need that value.
bool CRecordExchangeView::CurrentMapWeaponHit(std::int32_t* unitId, std::int64_t* damage) const
{
    if (!m_world)
        return false;
    const CMapWeaponRecord& rec = m_world->mapWeaponRecord;
    // currentTarget can be negative or lie past the end, so both limits are tested before it is
    // used as an index.
    if (rec.currentTarget < 0 || static_cast<size_t>(rec.currentTarget) >= rec.targets.size())
        return false;
    const CMapWeaponHit& hit = rec.targets[static_cast<size_t>(rec.currentTarget)];
    if (!hit.unit)
        return false;
    if (unitId)
        *unitId = hit.unit->id;
    if (damage)
        *damage = hit.damage;
    return true;
}

void SetWorldFrameSkip(CSlgWorld* world, int flag)
{
    if (world && world->services)
        world->services->SetFrameSkip(flag);
}

// The store in the databases goes before the one from the services, and the result is null when
// neither has one. RebuildUnitStatus and RefreshWeaponInstance read the databases' store directly
// and do not use this fallback.
CProgressStore* WorldProgress(CSlgWorld& world)
{
    if (world.databases.progress)
        return world.databases.progress;
    return world.services ? world.services->ProgressStore() : nullptr;
}

} // namespace VDR
