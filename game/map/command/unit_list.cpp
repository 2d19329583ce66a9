#include "game/map/command/unit_list.h"

#include <algorithm>

#include "game/map/phase_change.h"
#include "game/map/world.h"

namespace VDR {

namespace {

int SortValue(const UnitListEntry& e, CMapUnit& unit, int key)
{
    CMapUnitStatus& s = unit.status;
    switch (key) {
    case unit_list::kLevel: return s.level;
    case unit_list::kHp: return s.GetHp();
    case unit_list::kEn: return s.GetEn();
    case unit_list::kSp: return s.GetSp();
    case unit_list::kMorale: return s.GetMorale();
    case unit_list::kNext: return s.expNext;
    default: return e.number;
    }
}

} // namespace

std::vector<UnitListEntry> FilterOwnLivingUnits(CSlgWorld& world, int mode)
{
    std::vector<UnitListEntry> entries;
    const std::vector<std::int32_t>* list = world.SideList(unit_side::kPlayer);
    if (!list)
        return entries;
    int number = 0;
    for (std::int32_t id : *list) {
        CMapUnit* unit = world.FindUnit(id);
        if (mode != 1 && (!unit || !unit->IsAlive() || unit->placement.cell < 0 || IsComputerControlled(unit)))
            continue;
        entries.push_back({++number, id});
    }
    return entries;
}

void SortUnitListEntries(std::vector<UnitListEntry>& entries, int key, int direction, CSlgWorld& world)
{
    if (key < 0 || key >= unit_list::kKeyCount)
        key = unit_list::kId;
    const bool descending = direction != 0;
    std::stable_sort(entries.begin(), entries.end(), [&](const UnitListEntry& a, const UnitListEntry& b) {
        CMapUnit* ua = world.FindUnit(a.unitId);
        CMapUnit* ub = world.FindUnit(b.unitId);
        if (!ua || !ub)
            return ua && !ub;  // a unit goes before a missing one; two missing keep their order
        const int va = SortValue(a, *ua, key);
        const int vb = SortValue(b, *ub, key);
        return descending ? va > vb : va < vb;
    });
}

int UnitListPageCount(const std::vector<UnitListEntry>& entries, CSlgWorld& world)
{
    const auto listed = std::count_if(entries.begin(), entries.end(),
                                      [&world](const UnitListEntry& e) { return world.FindUnit(e.unitId) != nullptr; });
    return static_cast<int>((listed + unit_list::kChipsPerPage - 1) / unit_list::kChipsPerPage);
}

} // namespace VDR
