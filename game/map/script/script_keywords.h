// The keyword tables of the battle-list, condition and map-script grammars; each table exists
// once and a word's value is its position from 0.
#pragma once

#include <array>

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
inline constexpr std::array<const char*, 3> CondListKeywords = {"VICTORY", "LOSE", "EXPERT"};

} // namespace VDR

namespace VDR {

// Map-script language. Tables whose values are not positions hold explicit pairs.
struct KeywordPair {
    const char* word;
    int value;
};

inline constexpr const auto& UnitSideKeywords = CondSideKeywords;
inline constexpr std::array<const char*, 12> AiTypeKeywords = {
    "PLAYER",      "NORMAL", "WAIT", "BATTERY", "WALL_COUNTER", "NORMAL_PARAM", "FIELD_PARAM", "WALL",
    "SORVINE", "NORMAL_EVAL", "NO",   "FIELD_EVAL"};
inline constexpr int kAiNormalEval = 9;
inline constexpr int kAiFieldEval = 11;
inline constexpr std::array<const char*, 6> MoveModeKeywords = {"MOVE",         "MOVE_NO",   "MOVE_ATK",
                                                                "MOVE_BATTERY", "MOVE_ONLY", "MOVE_ONLY_ATK"};
inline constexpr std::array<const char*, 2> EvalRangeKeywords = {"SHORT", "LONG"};
inline constexpr std::array<const char*, 2> EvalHpKeywords = {"LOW", "HIGH"};
inline constexpr std::array<const char*, 4> DirectionKeywords = {"TOP", "LEFT", "BOTTOM", "RIGHT"};
inline constexpr std::array<KeywordPair, 4> ArrivalCutInKeywords = {
    {{"NO", -1}, {"NORMAL", 0}, {"BOSS", 1}, {"DUSKMARA", 2}}};
inline constexpr std::array<KeywordPair, 3> ExitKindKeywords = {{{"NO", -1}, {"DEATH", 0}, {"REMOVE", 1}}};
inline constexpr std::array<const char*, 11> UnitParamKeywords = {"HP",    "EN",    "MENTAL", "STATE",
                                                                  "ACT",   "WAY",   "APPER",  "VALID",
                                                                  "ACTION", "LOVE", "SP"};
inline constexpr std::array<const char*, 3> AmountModeKeywords = {"ABS", "RATIO_MAX", "RATIO_CURRENT"};
inline constexpr std::array<const char*, 7> CommandFlagKeywords = {"MOVE", "ATTACK", "SPIRIT", "ITEM",
                                                                   "CURE", "REFILL", "PERS"};
inline constexpr std::array<KeywordPair, 6> ActionStateKeywords = {
    {{"BEFORE", 0}, {"AFTER", 4}, {"DEATH", 5}, {"DEATH_EVENT", 6}, {"REMOVE", 7}, {"REMOVE_EVENT", -1}}};
inline constexpr std::array<const char*, 3> LevelModeKeywords = {"NORMAL", "AVERAGE", "MAX"};

} // namespace VDR
