// The weapon definitions of the weapon file: one record per weapon id, filed in the weapon
// table at boot and copied into every weapon instance on the map.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/text_util.h"
#include "game/data/chara_values.h"
#include "game/tables/keyword_count.h"

namespace VDR {

// Weapon kinds, condition targets, map-weapon shapes and attack modes: keyword positions.
namespace weapon_kind {
enum : int { FIGHT, MAGIC, FIGHT_COLLAB, MAGIC_COLLAB, FIGHT_COND, MAGIC_COND, STATUS, CURE, REFILL };
}
namespace status_target {
enum : int { ACTION, MOVE, DEFENCE, HIT, AVOID, EN, MENTAL };
}
namespace map_weapon_shape {
enum : int { CENTER, LINE, THROW };
}
namespace attack_mode {
enum : int { NORMAL, NORMAL_EXTEND, COUNTER_EXTEND, COUNTER_SPECIAL };
}
inline constexpr std::array<const char*, 9> WeaponKindKeys = {
    "FIGHT", "MAGIC", "FIGHT_COLLAB", "MAGIC_COLLAB", "FIGHT_COND", "MAGIC_COND", "STATUS", "CURE", "REFILL"};
inline constexpr std::array<const char*, 7> StatusTargetKeys = {"ACTION", "MOVE",  "DEFENCE", "HIT",
                                                                "AVOID",  "EN",    "MENTAL"};
inline constexpr std::array<const char*, 3> MapWeaponShapeKeys = {"CENTER", "LINE", "THROW"};
inline constexpr std::array<const char*, 4> AttackModeKeys = {"NORMAL", "NORMAL_EXTEND", "COUNTER_EXTEND",
                                                              "COUNTER_SPECIAL"};
// The weapon rules count the kind of each attack, the map weapon's shape, the condition
// target of each condition hit and the attack mode of each usability test (test builds).
VDR_KEYWORD_FAMILY_EXTERN(g_weaponKindWords);
VDR_KEYWORD_FAMILY_EXTERN(g_mapWeaponShapeWords);
// The weapon file's true/false words (the attributes p, m, t and f, the field's friend), counted
// as a rule reads the attribute.
inline constexpr std::array<const char*, 2> WeaponBoolKeys = {"false", "true"};
VDR_KEYWORD_FAMILY_EXTERN(g_weaponBoolWords);
// A weapon's true/false attribute as a rule reads it.
inline bool WeaponAttr(bool value)
{
    VDR_KEYWORD_HIT(g_weaponBoolWords, value ? 1 : 0);
    return value;
}

class CWeaponInfo {
public:
    CWeaponInfo() = default;
    CWeaponInfo(const CWeaponInfo&) = default;
    CWeaponInfo& operator=(const CWeaponInfo&) = default;
    virtual ~CWeaponInfo() = default;

    std::string name;
    std::string demoSource;
    std::int32_t battleMusic = -1;
    std::int32_t kind = 0;
    bool p = false;  // usable after moving
    bool m = false;
    bool t = false;
    bool f = false;  // a map weapon
    std::int32_t power = 0;
    std::int32_t coreRangeMin = 1;
    std::int32_t coreRangeMax = 1;
    std::int32_t allRangeMin = 1;
    std::int32_t allRangeMax = 1;
    std::int32_t height = 1;
    std::int32_t hitCorrection = 0;
    std::int32_t criticalCorrection = 0;
    std::int32_t enCost = 0;
    std::int32_t ammunition = 0;  // 0: no ammunition
    std::int32_t moraleNeed = 0;
    std::int32_t upgradeRank = 5;
    std::map<std::int32_t, std::int32_t> partners;  // character id -> weapon id
    CFundValues statusBonus;
    std::int32_t moraleChange = 0;
    std::int32_t conditionTarget = 0;
    std::int32_t conditionValue = 0;
    std::int32_t fieldShape = 0;
    bool fieldFriend = false;
    std::int32_t fieldSize = 0;
    std::string fieldSource;
    std::int32_t attackMode = 0;
};

class CWeaponTable {
public:
    // The record of id, or null.
    const CWeaponInfo* Find(std::int32_t id) const;
    // Files a new default record under id, destroying one filed there before.
    CWeaponInfo* Create(std::int32_t id);
    std::size_t Size() const { return m_records.size(); }
    void Clear() { m_records.clear(); }
    const std::map<std::int32_t, std::unique_ptr<CWeaponInfo>>& Records() const { return m_records; }

private:
    std::map<std::int32_t, std::unique_ptr<CWeaponInfo>> m_records;
};

// The name lists the weapon file's keys are looked up in (weapon, character and music keys).
struct WeaponFileNames {
    const orvascoEngine::CNameTable* weapons = nullptr;
    const orvascoEngine::CNameTable* charas = nullptr;
    const orvascoEngine::CNameTable* bgm = nullptr;
};

// The boot-filled name tables: weapon ids, character ids and the music list.
WeaponFileNames GlobalWeaponFileNames();

// Reads one weapon file into the table (includes load at their place). A syntax error keeps
// what was read before it.
void LoadWeaponFile(CWeaponTable* table, const std::string& path, const WeaponFileNames& names);
// The parse of an already joined text; true when it matched to the end. Includes load files.
bool ParseWeaponText(CWeaponTable* table, const std::string& text, const WeaponFileNames& names);

} // namespace VDR
