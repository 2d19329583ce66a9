// The keyword tables of the map script's unit changes and placements that the map's own rules
// act on. A word's value is its position from 0; tables whose values are not positions hold
// explicit pairs.
#pragma once

#include <array>

#include "game/tables/keyword_count.h"

namespace VDR {

struct KeywordPair {
    const char* word;
    int value;
};

// The position of the first pair holding value, or -1.
template <std::size_t N>
constexpr int KeywordPairIndex(const std::array<KeywordPair, N>& table, int value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].value == value)
            return static_cast<int>(i);
    return -1;
}

inline constexpr std::array<const char*, 4> DirectionKeywords = {"TOP", "LEFT", "BOTTOM", "RIGHT"};
// Counted where a placement or a unit change turns or places a unit by a direction.
VDR_KEYWORD_FAMILY_EXTERN(g_directionWords);
inline constexpr std::array<const char*, 11> UnitParamKeywords = {"HP",    "EN",    "MENTAL", "STATE",
                                                                  "ACT",   "WAY",   "APPER",  "VALID",
                                                                  "ACTION", "LOVE", "SP"};
inline constexpr std::array<const char*, 3> AmountModeKeywords = {"ABS", "RATIO_MAX", "RATIO_CURRENT"};
inline constexpr std::array<const char*, 7> CommandFlagKeywords = {"MOVE", "ATTACK", "SPIRIT", "ITEM",
                                                                   "CURE", "REFILL", "PERS"};
inline constexpr std::array<KeywordPair, 6> ActionStateKeywords = {
    {{"BEFORE", 0}, {"AFTER", 4}, {"DEATH", 5}, {"DEATH_EVENT", 6}, {"REMOVE", 7}, {"REMOVE_EVENT", -1}}};

} // namespace VDR
