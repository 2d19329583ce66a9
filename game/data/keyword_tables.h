// The keyword tables of the character, status, training, weapon and adventure files. Each
// table exists once; a word's value is its position from 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/tables/keyword_count.h"

namespace VDR {

inline constexpr std::array<const char*, 4> NatureKeys = {"WEAK", "NORMAL", "STRONG", "VERYSTRONG"};

inline constexpr std::array<const char*, 15> GrowthTypeKeys = {
    "FIGHT_STANDART", "FIGHT_VERSATILITY", "FIGHT_DEFENCE",     "FIGHT_MAGIC",    "FIGHT_SLOW",
    "MAGIC_STANDART", "MAGIC_VERSATILITY", "MAGIC_FIGHT",       "MAGIC_DEFENCE",  "MAGIC_SLOW",
    "BACKUP_DEFENCE", "BACKUP_AVOID",      "BACKUP_SP",         "VERSATILITY_STANDART",
    "VERSATILITY_SLOW"};
inline constexpr int kGrowthTypeCount = static_cast<int>(GrowthTypeKeys.size());

inline constexpr std::array<const char*, 34> SpiritKeys = {
    "FIREBALL", "SPIRIT",  "AVOID",  "TOUGH",  "DEFENCE", "CONCENT",   "HIT",     "SYNC",  "ACC",
    "JUMP",     "AWAKE",   "AGAIN",  "GUTS",   "VERYGUTS", "TRUST",    "FRIEND",  "SUPPLY", "HOPE",
    "POWER",    "ENCOURAGE", "SNIPE", "DIRECT", "CHARGE", "SPY",       "WEAK",    "EASYON", "MIRACLE",
    "FORTUNE",  "BLESS",   "EFFORT", "CHEER",  "FAITH",   "PRAY",      "PROVO"};

inline constexpr std::array<const char*, 74> SkillKeys = {
    "SPECTER",        "MAGICIAN",       "VAMPIRE",        "FUNDPOWER",      "COUNTER",
    "BACKUPATTACK",   "BACKUPDEFENCE",  "LINKAGEATTACK",  "ATTACKER",       "REVENGE",
    "GUARD",          "BREAKLINE",      "HITAWAY",        "MAGICSAVE",      "BATTLESPIRIT",
    "FIGHTUP",        "RITHM",          "AGAINST",        "SPUP",           "SPRECOVER",
    "CONCENT",        "LUCKY",          "MAGICBARRIER_A", "MAGICBARRIER_B", "MAGICBARRIER_C",
    "MAGICRELEASE",   "SELDANE",        "ARROWBLESS",     "BATTLEFOLLOW",   "VELMORT",
    "SUPERPOWER",     "DEMON",          "TWELVECROSS",    "DEATH",          "ORIGIN",
    "GORVANE",        "SYNC",           "DIVISION",       "DEATH_TRUE",     "SCAPEGOAT",
    "FUTUREEYE",      "FLY",            "FUTSUNO",        "FLOAT",          "HP_RECOVER_S",
    "HP_RECOVER_M",   "HP_RECOVER_L",   "EN_RECOVER_S",   "EN_RECOVER_M",   "EN_RECOVER_L",
    "MOVE_UP",        "BALLETSAVE",     "IKIYOYO",        "ALTER_EGO",      "COND_IGNORE",
    "LOLI",           "DEKA",           "DEATH_EX",       "FUTOU",          "FIELD_IGNORE",
    "KEHAI_SHADAN",   "CHALICE_CONECT", "MEKA_BARRIAR",   "FUTUREEYE_SECOND", "TWICE_ACTION",
    "HIYOKURENRI",    "TRUE_DIVISION",  "COLA_BARRIAR",   "OPEN_GET",       "MUDAI_SHIELD",
    "LAND_IGNORE",    "TWICE_ATTACK",   "TWICE_ATTACK_ENEMY", "MEKA_BARRIAR_WEAK"};

// Skill ids that the character arithmetic names.
inline constexpr std::int32_t kSkillFundPower = 3;
inline constexpr std::int32_t kSkillCounter = 4;
inline constexpr std::int32_t kSkillBackupAttack = 5;
inline constexpr std::int32_t kSkillBackupDefence = 6;
inline constexpr std::int32_t kSkillSpUp = 18;
inline constexpr std::int32_t kSkillConcent = 20;
inline constexpr std::int32_t kSkillOrigin = 34;
inline constexpr std::int32_t kSkillMoveUp = 50;
inline constexpr std::int32_t kSkillCondIgnore = 54;

inline constexpr std::array<const char*, 6> RankKeys = {"A", "B", "C", "D", "E", "F"};

// The item key table: the name of item index n in data files and adventure scripts, and the
// key string of its effect object.
inline constexpr std::array<const char*, 30> ItemKeys = {
    "MEDI",     "CURRY",    "PALLEN",   "MAGAZINE", "MABO",     "OTSU",       "WOTSU",    "NEKO",
    "HOUI",     "BOOT",     "KYUDO",    "MAID",     "MEGANE",   "ROD",        "GEM",      "EARRING",
    "RIBBON",   "KORVEL",   "KESTREL",  "PIKEWARD", "BOWMARK",  "STEEDRA",    "RUNEHAND", "NIGHTBLADE",
    "RAGEBORN", "TRUE_NIGHTBLADE", "OSKRA", "VENDRIC", "BP",    "PELTAN"};
// An item counts when it is used, and when a carried item's effect goes onto a unit or its
// status (test builds).
VDR_KEYWORD_FAMILY_EXTERN(g_itemWords);
// The adventure grammar's item keywords are the same table.
inline constexpr const auto& AdvItemKeywords = ItemKeys;
inline constexpr int kItemCount = static_cast<int>(ItemKeys.size());

// Position of word in a table, or -1.
template <size_t N>
constexpr std::int32_t KeywordValue(const std::array<const char*, N>& table, std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == table[i])
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace VDR
