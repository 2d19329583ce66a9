// The entries of the map's unit list and their order: which player units are listed, how the
// seven sort keys compare them, and how many chip pages they fill.
#pragma once

#include <vector>

namespace VDR {

class CSlgWorld;

// A listed unit: its position (from 1) in the player side's list when the list opened.
struct UnitListEntry {
    int number = 0;
    int unitId = -1;
};

namespace unit_list {
enum : int { kChipsPerPage = 9 };
// The sort keys: entry number, level, HP, EN, SP, morale, experience to the next level.
enum SortKey : int { kId, kLevel, kHp, kEn, kSp, kMorale, kNext, kKeyCount };
} // namespace unit_list

// Mode 0 (any mode other than 1): the player side's units that exist, are alive, stand on a
// cell and are under the player's control; mode 1: the whole player side. Numbered from 1 in
// list order.
std::vector<UnitListEntry> FilterOwnLivingUnits(CSlgWorld& world, int mode);
// A stable sort by key (any other key sorts as the number), ascending for direction 0 and
// descending otherwise. Entries without a unit go after all others in both directions and
// keep their order.
void SortUnitListEntries(std::vector<UnitListEntry>& entries, int key, int direction, CSlgWorld& world);
// Pages of nine chips over the entries that have a unit.
int UnitListPageCount(const std::vector<UnitListEntry>& entries, CSlgWorld& world);

} // namespace VDR
