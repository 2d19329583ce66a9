// The keyword tables of the computer players that the map script names: a word's value is its
// position from 0.
#pragma once

#include <array>

namespace VDR {

inline constexpr std::array<const char*, 12> AiTypeKeywords = {
    "PLAYER",      "NORMAL", "WAIT", "BATTERY", "WALL_COUNTER", "NORMAL_PARAM", "FIELD_PARAM", "WALL",
    "SORVINE", "NORMAL_EVAL", "NO",   "FIELD_EVAL"};
inline constexpr int kAiNormalEval = 9;
inline constexpr int kAiFieldEval = 11;
inline constexpr std::array<const char*, 6> MoveModeKeywords = {"MOVE",         "MOVE_NO",   "MOVE_ATK",
                                                                "MOVE_BATTERY", "MOVE_ONLY", "MOVE_ONLY_ATK"};
inline constexpr std::array<const char*, 2> EvalRangeKeywords = {"SHORT", "LONG"};
inline constexpr std::array<const char*, 2> EvalHpKeywords = {"LOW", "HIGH"};

} // namespace VDR
