/*
 * Builds the sort key names once, at the first call, and shares that one array.
 */
#include "game/app/globals.h"

#include "engine/core/sjis_text.h"

namespace VDR {

const std::array<std::string, 7>& SortKeyNames()
{
    static const std::array<std::string, 7> names = {"ID", "LV", "HP", "EN", "SP", SJIS("気力"), "Next"};
    return names;
}

} // namespace VDR
