// Item kinds by item index (the positions of ItemKeys).
#pragma once

#include <cstdint>

namespace VDR {

// Item indices that the rules name.
enum ItemIndex : std::int32_t {
    kItemMedi = 0, kItemCurry = 1, kItemPallen = 2, kItemMagazine = 3, kItemMabo = 4,
    kItemEarring = 15, kItemRibbon = 16, kItemKorvel = 17, kItemKestrel = 18, kItemRunehand = 22,
    kItemNightblade = 23, kItemOskra = 26, kItemVendric = 27, kItemBp = 28
};

// Used from the map's item command: indices 0..4.
constexpr bool IsConsumableItem(std::int32_t index) { return index >= 0 && index <= 4; }

// Raise a status's values while carried.
constexpr bool IsStatusItem(std::int32_t index)
{
    switch (index) {
    case 5: case 6: case 7: case 8: case 9: case 11: case 14: case 17: case 19: case 21: case 24: case 29:
        return true;
    default:
        return false;
    }
}

// Improve the carrier's weapons.
constexpr bool IsWeaponItem(std::int32_t index)
{
    switch (index) {
    case 10: case 12: case 13: case 20: case 25: case 29:
        return true;
    default:
        return false;
    }
}

} // namespace VDR
