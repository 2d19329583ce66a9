// The keyword tables of the battle-list, condition and map-script grammars; each table exists
// once and a word's value is its position from 0.
#pragma once

#include <array>

#include "game/map/ai_keywords.h"
#include "game/map/unit_param_keywords.h"

namespace VDR {

// State-table variants of the "<factory" element.
inline constexpr std::array<const char*, 3> FactoryKeywords = {"C_06", "C_11", "T_20"};

// Condition language.
inline constexpr std::array<const char*, 3> CondSideKeywords = {"PLAYER", "ENEMY", "NEUTRAL"};
inline constexpr std::array<const char*, 6> CondUnitKindKeywords = {"HP", "EXIST", "INDEX",
                                                                    "CHARA", "DAMAGE", "ID"};
inline constexpr std::array<const char*, 2> CondBattleKindKeywords = {"CHARA", "DAMAGE"};
inline constexpr std::array<const char*, 6> CondFlagOpKeywords = {"COND", "COND_GLOBAL", "SET",
                                                                  "CALC", "SET_GLOBAL", "CALC_GLOBAL"};
inline constexpr std::array<const char*, 4> CondSideTestKeywords = {"ALL", "ONE", "ALL_ALIVE",
                                                                    "ONE_ALIVE"};
inline constexpr std::array<const char*, 3> CondCompareKeywords = {"EQ", "GT", "LT"};
// The condition grammar's elements, by node kind (the words are the element names).
inline constexpr std::array<const char*, 10> CondElementKeywords = {"and", "or", "not", "phase", "battle",
                                                                   "flag", "victory", "chara", "death", "death_live"};
inline constexpr std::array<const char*, 3> CondListKeywords = {"VICTORY", "LOSE", "EXPERT"};

} // namespace VDR

// Map-script language (with the tables of ai_keywords.h and unit_param_keywords.h).
namespace VDR {

inline constexpr const auto& UnitSideKeywords = CondSideKeywords;
inline constexpr std::array<KeywordPair, 4> ArrivalCutInKeywords = {
    {{"NO", -1}, {"NORMAL", 0}, {"BOSS", 1}, {"DUSKMARA", 2}}};
inline constexpr std::array<KeywordPair, 3> ExitKindKeywords = {{{"NO", -1}, {"DEATH", 0}, {"REMOVE", 1}}};
inline constexpr std::array<const char*, 3> LevelModeKeywords = {"NORMAL", "AVERAGE", "MAX"};

} // namespace VDR
