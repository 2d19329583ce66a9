// The keyword tables of the battle-list, condition and map-script grammars; each table exists
// once and a word's value is its position from 0.
#pragma once

#include <array>

#include "game/map/ai/ai_keywords.h"
#include "game/map/script/unit_param_keywords.h"
#include "game/tables/keyword_count.h"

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

// Counted where the battle list's element acts: as it is read for what it declares, as a list
// is checked, as a scripted battle is taken, as a function runs.
VDR_KEYWORD_FAMILY_EXTERN(g_battleListTagWords);

} // namespace VDR

// Map-script language (with the tables of ai_keywords.h and unit_param_keywords.h).
namespace VDR {

inline constexpr const auto& UnitSideKeywords = CondSideKeywords;
inline constexpr std::array<KeywordPair, 4> ArrivalCutInKeywords = {
    {{"NO", -1}, {"NORMAL", 0}, {"BOSS", 1}, {"DUSKMARA", 2}}};
inline constexpr std::array<KeywordPair, 3> ExitKindKeywords = {{{"NO", -1}, {"DEATH", 0}, {"REMOVE", 1}}};
inline constexpr std::array<const char*, 3> LevelModeKeywords = {"NORMAL", "AVERAGE", "MAX"};
// The map script's commands, by their element names.
inline constexpr std::array<const char*, 24> ScriptTagKeywords = {
    "msg",    "state",     "bgm",    "se",     "fade",  "wait",  "cursol", "call",         "cond_call",
    "addchara", "addmap",  "delchara", "delmap", "setweapon", "chara", "cond", "battle", "effect",
    "vic",    "phase",     "sally",  "change_chara", "slg_end", "slg2valid"};
// The battle list's elements, by their names ("map" is the map file; the unit names are "id"
// entries, the declared functions "def" entries).
inline constexpr std::array<const char*, 15> BattleListTagKeywords = {
    "slg", "factory", "map", "victory", "effect", "cond", "flag", "id",
    "def", "fun",     "vic", "lose",    "expert", "check", "battle"};
namespace battle_list_tag {
enum : int { kSlg, kFactory, kMap, kVictory, kEffect, kCond, kFlag, kId, kDef, kFun, kVic, kLose, kExpert, kCheck, kBattle };
} // namespace battle_list_tag
// The true/false words of the map script's attributes.
inline constexpr std::array<const char*, 2> ScriptBoolKeywords = {"false", "true"};

// Counted where the battle list's element acts: as it is read for what it declares, as a list
// is checked, as a scripted battle is taken, as a function runs.
VDR_KEYWORD_FAMILY_EXTERN(g_battleListTagWords);

} // namespace VDR
