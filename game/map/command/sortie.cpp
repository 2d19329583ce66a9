/*
 * Keeps the roster while the player chooses which units take part in a battle. Begin reads the
 * arguments, marks the placement cells and sorts the units into fixed, required, already sortied
 * and reserve. Place, Withdraw, Move and SwitchForm then change that choice, and Finish turns it
 * into the world's final player list. During the choice the world's player list holds the reserve,
 * m_sortied holds the units on the field, and m_counter is the maximum less the number sortied. A
 * unit's cell and the cell's unit id are two records of one fact and must change together.
 */
#include "game/map/command/sortie.h"

#include <algorithm>
#include <string>

#include "engine/core/error_log.h"
#include "game/data/progress_store.h"
#include "game/map/command/deploy_unit.h"
#include "game/map/states/event_arguments.h"
#include "game/map/ai/phase_upkeep.h"
#include "game/gui/symbol_manager.h"
#include "game/map/view/map_view.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::CErrorLog;

namespace sortie_form {

namespace {
int IdOf(std::string_view key) { return GlobalTables().charaIds.Find(std::string(key)); }

const Member* MemberOf(int characterId)
{
    // Turned away first so that a negative id cannot match a key whose lookup also came out
    // negative.
    if (characterId < 0)
        return nullptr;
    for (const Member& m : kMembers) {
        if (IdOf(m.key) == characterId)
            return &m;
    }
    return nullptr;
}
} // namespace

int GroupOf(int characterId)
{
    const Member* m = MemberOf(characterId);
    // 0 means no group. Real groups count from 1, as SwitchForm uses group - 1 as an index.
    return m ? m->group : 0;
}

int SwitchTarget(int characterId, int item)
{
    if (characterId < 0)
        return -1;
    for (const Switch& s : kSwitches) {
        if (s.item == item && IdOf(s.from) == characterId)
            return IdOf(s.to);
    }
    return -1;
}

// The other members of a character's group and pair.
std::vector<int> PartnersOf(int characterId)
{
    std::vector<int> out;
    const Member* self = MemberOf(characterId);
    if (!self)
        return out;
    for (const Member& m : kMembers) {
        // Both group and pair must match, and the character itself is left out.
        if (&m != self && m.group == self->group && m.pair == self->pair) {
            const int id = IdOf(m.key);
            if (id >= 0)
                out.push_back(id);
        }
    }
    return out;
}

} // namespace sortie_form

namespace {
bool IsValidCell(CSlgWorld& world, int cell) { return cell >= 0 && DrawnCell(world, cell) != nullptr; }
} // namespace

void GiveSortieSymbols(CMapUnit& unit, CSlgWorld& world)
{
    if (unit.mapSymbols && unit.mapSymbols->IsLoaded())
        return;
    // Symbols already loaded for another player unit with the same map file are reused; the file
    // is loaded only when none is found.
    for (const auto& [id, other] : world.units) {
        if (other.get() != &unit && other->side == unit_side::kPlayer && other->mapSymbols &&
            other->mapSymbols->IsLoaded() && other->status.mapFile == unit.status.mapFile) {
            unit.mapSymbols = other->mapSymbols;
            return;
        }
    }
    if (!unit.status.mapFile.empty())
        unit.LoadMapSymbols(unit.status.mapFile);
}

// Releases the stored forms' weapons through the world, so the world must outlive the roster.
CSortieRoster::~CSortieRoster() { DestroyStore(); }

bool CSortieRoster::Owned(int characterId) const { return m_progress && m_progress->HasId(characterId); }

bool CSortieRoster::Excluded(int characterId, const std::set<int>& claimed) const
{
    // A character is ruled out when a partner has already been claimed in this pass or stands in
    // the world under any side.
    for (int partner : sortie_form::PartnersOf(characterId)) {
        if (claimed.count(partner) || m_world.FindUnitIdByChara(partner) >= 0)
            return true;
    }
    return false;
}

bool CSortieRoster::IsInReserve(int unitId) const
{
    // Being on the side list is not enough: the unit must also be a candidate and not yet sortied.
    const auto* list = m_world.SideList(unit_side::kPlayer);
    return list && std::find(list->begin(), list->end(), unitId) != list->end() && !m_sortied.count(unitId) &&
           m_candidates.count(unitId);
}

bool CSortieRoster::CanPlace() const
{
    // Three things are needed: a slot left, a unit in reserve, and a marked cell that is free both
    // in its model and on its unit layer.
    if (m_counter <= 0)
        return false;
    const auto* reserve = m_world.SideList(unit_side::kPlayer);
    const bool anyInReserve = reserve && std::any_of(reserve->begin(), reserve->end(),
                                                    [this](int id) { return IsInReserve(id); });
    if (!anyInReserve)
        return false;
    for (int index : m_world.markedCells) {
        const CMapCell* cell = DrawnCell(m_world, index);
        if (cell && cell->Model().unitId < 0 && !cell->FindChild(CMapCell::kUnitLayer))
            return true;
    }
    return false;
}

bool CSortieRoster::CanStart() const
{
    // More placed than allowed: the player withdraws one, unless all of them must go.
    if (m_counter < 0)
        return std::all_of(m_sortied.begin(), m_sortied.end(), [this](int id) { return m_required.count(id) != 0; });
    // Nothing placed yet: the player places one first, unless nothing can be placed.
    if (m_counter >= m_maximum)
        return !CanPlace();
    return true;
}

void CSortieRoster::Begin(CProgressStore* progress, CSceneContext& ctx)
{
    // Forms left from an earlier sortie are released before the new one begins.
    DestroyStore();
    m_progress = progress;
    CSlgWorld& w = m_world;
    std::vector<std::int32_t>& players = w.playerIds;

    const SortieArguments args = SortieArguments::Pop(ctx);
    m_maximum = args.maximum;
    // A negative maximum stands for as many units as the player list holds at this point, before
    // it is rewritten below.
    if (m_maximum < 0)
        m_maximum = static_cast<int>(players.size());
    m_centre = args.centre;

    // Each group is gone through from its last value, the way it comes off the stack.
    w.ResetRangeMarks();
    w.markedCells.clear();
    for (auto cell = args.cells.rbegin(); cell != args.cells.rend(); ++cell) {
        if (IsValidCell(w, *cell))
            w.markedCells.insert(*cell);
        else
            CErrorLog::Instance().Out("sortie: placement cell %d is outside the grid", *cell);
    }

    m_fixed.clear();
    for (auto id = args.fixed.rbegin(); id != args.fixed.rend(); ++id) {
        CMapUnit* unit = w.FindUnit(*id);
        if (unit && unit->IsAlive()) {
            m_fixed.insert(*id);
            // A fixed unit keeps its cell, so that cell is no longer offered for placement.
            w.markedCells.erase(unit->placement.cell);
        }
    }
    w.StandByUnitsInSet(unit_side::kPlayer, m_fixed);

    m_candidates.clear();
    m_required.clear();
    // The reference is the last required unit pushed.
    CMapUnit* reference = args.required.empty() ? nullptr : w.FindUnit(args.required.back());
    if (!reference && !players.empty())
        reference = w.FindUnit(players.front());
    // Place gives this facing to the units it puts down.
    m_facing = reference ? reference->placement.facing : 0;
    if (m_centre < 0 && reference)
        m_centre = reference->placement.cell;
    if (w.map && IsValidCell(w, m_centre))
        w.map->CenterOnCell(m_centre);

    for (auto it = args.required.rbegin(); it != args.required.rend(); ++it) {
        const int id = *it;
        CMapUnit* unit = w.FindUnit(id);
        if (!unit)
            continue;
        m_required.insert(id);
        m_candidates.insert(id);
        // A required unit's own cell is marked too, so Move can use it as a destination.
        if (IsValidCell(w, unit->placement.cell))
            w.markedCells.insert(unit->placement.cell);
        else
            CErrorLog::Instance().Out("sortie: required unit %d stands off the map", id);
    }

    // Filled as the characters are gone through, so of several partners the first one taken shuts
    // out the rest.
    std::set<int> claimed;
    std::vector<int> fresh;
    if (m_progress) {
        for (std::int32_t chara : m_progress->Ids()) {
            const int onMap = w.FindUnitIdByChara(chara);
            if (onMap >= 0) {
                // Only the player's own units take part; the finish deletes every candidate
                // that was not sortied.
                const CMapUnit* unit = w.FindUnit(onMap);
                if (!m_fixed.count(onMap) && unit && unit->side == unit_side::kPlayer) {
                    m_candidates.insert(onMap);
                    claimed.insert(chara);
                }
                continue;
            }
            if (Excluded(chara, claimed))
                continue;
            // Ids are handed out downwards: if the next one is 900, the first unit gets 900 and
            // the second 899. The id advances only after a successful deployment, so a failed one
            // uses none up.
            const int id = w.NextDeployId();
            auto unit = std::make_unique<CMapUnit>();
            if (DeployUnit(chara, id, unit_side::kPlayer, -1, 0, {}, *unit, w) != deploy_result::kOk)
                continue;
            unit->placement.revealed = 1;
            unit->placement.actionState = unit_state::kBefore;
            // Taken before the move below, which leaves unit empty.
            CMapUnit* raw = unit.get();
            w.AddUnit(id, std::move(unit), false);
            // The list the player chooses from shows the reserve by their chips.
            GiveSortieSymbols(*raw, w);
            raw->PhaseStartUpkeep(&w, true, false);
            fresh.push_back(id);
            m_candidates.insert(id);
            claimed.insert(chara);
            w.SetNextDeployId(id - 1);
        }
    }

    m_sortied.clear();
    m_kept.clear();
    // Splits the old list before it is overwritten. Units that are not candidates are set aside in
    // m_kept for Settle to put back; candidates that are not fixed count as sortied.
    for (std::int32_t id : players) {
        if (!m_candidates.count(id))
            m_kept.push_back(id);
        else if (!m_fixed.count(id))
            m_sortied.insert(id);
    }
    std::sort(fresh.begin(), fresh.end());
    // From here until Settle the player list is the reserve, at first just the newly deployed
    // units in ascending id order.
    players.assign(fresh.begin(), fresh.end());
    // With a maximum of 5 and 2 units already on the field, 3 slots are left. The result may be
    // negative, which CanStart handles.
    m_counter = m_maximum - static_cast<int>(m_sortied.size());
    m_chosenForms = {-1, -1, -1, -1};
}

bool CSortieRoster::Place(int unitId, int cell)
{
    CMapUnit* unit = m_world.FindUnit(unitId);
    CMapCell* target = cell >= 0 ? DrawnCell(m_world, cell) : nullptr;
    // The reserve test must come before the unit joins m_sortied, since a sortied unit no longer
    // counts as reserve.
    if (!unit || !target || !IsInReserve(unitId)) {
        CErrorLog::Instance().Out("sortie: unit %d cannot be placed on cell %d", unitId, cell);
        return false;
    }
    unit->placement.facing = m_facing;
    unit->placement.cell = cell;
    unit->placement.actionState = unit_state::kAfter;
    target->Model().unitId = unitId;
    --m_counter;
    // The unit leaves the reserve list; Settle writes it back from m_sortied.
    m_world.RemoveFromSideList(unit, unit_side::kPlayer, false);
    m_sortied.insert(unitId);
    return true;
}

bool CSortieRoster::Withdraw(int unitId)
{
    CMapUnit* unit = m_world.FindUnit(unitId);
    // Required units cannot be taken back, nor can units that are not on the field.
    if (!unit || !m_sortied.count(unitId) || m_required.count(unitId))
        return false;
    // The cell is cleared only if it still names this unit, so another unit's entry is not wiped.
    if (CMapCell* cell = DrawnCell(m_world, unit->placement.cell); cell && cell->Model().unitId == unitId)
        cell->Model().unitId = -1;
    unit->placement.cell = -1;
    m_sortied.erase(unitId);
    m_world.playerIds.push_back(unitId);
    ++m_counter;
    return true;
}

bool CSortieRoster::Move(int unitId, int cell)
{
    CMapUnit* unit = m_world.FindUnit(unitId);
    CMapCell* target = DrawnCell(m_world, cell);
    if (!unit || !target || !m_world.markedCells.count(cell) || unit->placement.cell == cell)
        return false;
    const int from = unit->placement.cell;
    CMapCell* source = DrawnCell(m_world, from);
    const int other = target->Model().unitId;
    // An occupied target makes a swap: if unit 5 on cell 10 moves to cell 12, where unit 7 stands,
    // unit 7 goes to cell 10. Otherwise the source cell is emptied. The counter stays the same
    // either way.
    if (CMapUnit* swapped = other >= 0 ? m_world.FindUnit(other) : nullptr) {
        swapped->placement.cell = from;
        if (source)
            source->Model().unitId = other;
    } else if (source && source->Model().unitId == unitId) {
        source->Model().unitId = -1;
    }
    target->Model().unitId = unitId;
    unit->placement.cell = cell;
    unit->placement.actionState = unit_state::kAfter;
    return true;
}

std::vector<int> CSortieRoster::FormItems(int unitId) const
{
    std::vector<int> items;
    const CMapUnit* unit = m_world.FindUnit(unitId);
    if (!unit)
        return items;
    for (int item = 3; item <= 11; ++item) {
        // An item is offered only if it leads from the present character to one the progress store
        // holds.
        const int target = sortie_form::SwitchTarget(unit->status.id, item);
        if (target >= 0 && Owned(target))
            items.push_back(item);
    }
    return items;
}

bool CSortieRoster::SwitchForm(int unitId, int item)
{
    CMapUnit* old = m_world.FindUnit(unitId);
    if (!old)
        return false;
    const int oldChara = old->status.id;
    const int target = sortie_form::SwitchTarget(oldChara, item);
    const int group = sortie_form::GroupOf(target);
    // Also protects the index group - 1 used below.
    if (target < 0 || group <= 0)
        return false;

    std::unique_ptr<CMapUnit> next;
    // A form put away earlier comes back as the same unit. One that was never used is deployed
    // under the same id and takes over links, placement, bonus, morale and support counts from the
    // old form.
    if (auto it = m_formStore.find(target); it != m_formStore.end()) {
        next = std::move(it->second);
        m_formStore.erase(it);
    } else {
        next = std::make_unique<CMapUnit>();
        if (DeployUnit(target, unitId, unit_side::kPlayer, -1, 0, {}, *next, m_world) != deploy_result::kOk)
            return false;
        next->linkedUnits = old->linkedUnits;
        next->placement = old->placement;
        next->status.bonus = old->status.bonus;
        next->status.used = old->status.used;
        next->status.morale = old->status.morale;
        next->status.supportAttacksLeft = old->status.supportAttacksLeft;
        next->status.supportDefencesLeft = old->status.supportDefencesLeft;
    }
    m_chosenForms[static_cast<size_t>(group - 1)] = target;
    // Read before the old unit is detached and handed to the store.
    const int cell = old->placement.cell;
    next->placement.facing = old->placement.facing;
    next->PhaseStartUpkeep(&m_world, true, true);

    // The old unit moves into the store; the world holds the new one under the same id.
    std::unique_ptr<CMapUnit> detached = m_world.DetachUnit(unitId, false);
    // Stored by character, which is how a later switch back finds it.
    m_formStore[oldChara] = std::move(detached);
    next->placement.cell = cell;
    next->placement.actionState = unit_state::kAfter;
    // Since the id is unchanged, the roster's sets and lists that name this unit stay valid.
    m_world.AddUnit(unitId, std::move(next), false);
    if (CMapCell* c = DrawnCell(m_world, cell))
        c->Model().unitId = unitId;
    return true;
}

void CSortieRoster::Finish()
{
    // The player list must be final before Conclude prepares the player's phase.
    Settle();
    Conclude();
}

void CSortieRoster::Settle()
{
    CSlgWorld& w = m_world;
    int number = 1;
    for (int id : m_candidates) {
        // Candidates left in reserve are deleted. Sortied ones that were not required are named
        // _CHARA1, _CHARA2 and so on; required units take no number.
        if (!m_sortied.count(id)) {
            w.DeleteUnit(id);
        } else if (!m_required.count(id) && w.BattleData()) {
            w.BattleData()->AddUnitName("_CHARA" + std::to_string(number), id);
            ++number;
        }
    }
    // Replaces the reserve list: first the units set aside by Begin, then the sortied ones.
    std::vector<std::int32_t> players(m_kept.begin(), m_kept.end());
    players.insert(players.end(), m_sortied.begin(), m_sortied.end());
    w.playerIds = std::move(players);
    DestroyStore();
}

void CSortieRoster::Conclude()
{
    CSlgWorld& w = m_world;
    // Runs on the list Settle has just written; the marks and selections of the sortie are cleared
    // after it.
    PrepareSidePhase(w, unit_side::kPlayer);
    w.ResetRangeMarks();
    w.markedCells.clear();
    w.SetTargetUnitId(-1);
    w.SetActingUnitId(-1);
    w.SetCursorCell(-1);
}

void CSortieRoster::DestroyStore()
{
    for (auto& [chara, unit] : m_formStore) {
        // Weapons are given back to the world before clear destroys the units that hold them.
        if (unit && unit->hasWeapons)
            m_world.ReleaseUnitWeapons(unit.get());
    }
    m_formStore.clear();
}

} // namespace VDR
