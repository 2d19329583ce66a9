// The part of a weapon instance's range that play changes: the SNIPE spirit, the range
// skills and weapon items add to it.
#pragma once

namespace VDR {

struct WeaponRangeBonus {
    int range = 0;         // added to the maximum distances
    int height = 0;        // added to the height reach
    bool waiver = false;   // height limits do not apply
};

} // namespace VDR
