// Character definitions, their learning data, the growth tables and the database that owns
// them all; the fold of a definition chain into a status and the character arithmetic.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include "game/tables/keyword_count.h"
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/data/chara_values.h"

namespace VDR {

class CUnitStatus;
class CMapUnitStatus;
class CInterUnitStatus;
class CRosterRecord;

// Value cap of the six fund values under growth and training (SP has none).
inline constexpr std::int32_t kFundValueCap = 400;
// Kill count cap when a roster record is copied into a status.
inline constexpr std::int32_t kKillCountCap = 999;
// Trainable skills and their limits, in status order.
inline constexpr std::array<std::int32_t, 6> kTrainableSkillIds = {3, 4, 5, 6, 18, 50};
inline constexpr std::array<std::int32_t, 6> kTrainableSkillLimits = {9, 9, 4, 4, 9, 2};

// The battle training table: HP, EN, quickness, toughness rows; the percent of one step,
// then the costs of steps 0..10.
struct BattleTrainingRow {
    std::int32_t percent;
    std::array<std::int32_t, 11> costs;
};
inline constexpr std::array<BattleTrainingRow, 4> kBattleTraining = {{
    {5, {0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000}},
    {10, {0, 100, 200, 200, 300, 300, 400, 400, 500, 500, 600}},
    {5, {0, 500, 800, 1000, 1300, 1500, 2000, 2500, 3000, 3500, 4000}},
    {5, {0, 300, 500, 800, 1000, 1500, 2000, 2500, 3000, 3500, 4000}},
}};
enum BattleTrainingKind { kTrainHp, kTrainEn, kTrainQuick, kTrainTough };
// The cost of a step of a row; 0 outside the rows and steps 0..10.
std::int32_t BattleTrainingCost(int kind, int step);
// BP price of reaching weapon training level 1..10, by the weapon cost rank A..E (rows 0..4);
// level 0 is never charged.
inline constexpr std::array<std::array<std::int32_t, 11>, 5> kWeaponTrainingCosts = {{
    {0, 800, 1100, 1500, 2000, 2600, 3300, 4100, 5000, 6000, 7100},
    {0, 1000, 1400, 1900, 2500, 3200, 4000, 4900, 5900, 7000, 8200},
    {0, 1200, 1700, 2300, 3000, 3800, 4700, 5700, 6800, 8000, 9300},
    {0, 1600, 2400, 3200, 4000, 4800, 5600, 6400, 7200, 8000, 8800},
    {0, 2000, 3000, 4000, 5000, 5000, 5000, 7000, 8000, 9000, 12000},
}};
// The price of a weapon training level; 0 for a rank outside A..E or a level outside 1..10.
std::int32_t WeaponTrainingCost(int rank, int level);
// A character's weapon-cost rank (the words of RankKeys) counts where a price is read by it.
VDR_KEYWORD_FAMILY_EXTERN(g_weaponCostRankWords);
// value + value x steps x percent / 100, formed without overflow and kept in int range.
std::int32_t AddTrainingPercent(std::int32_t value, std::int32_t steps, std::int32_t percent);

struct CSpiritLearning {
    std::int32_t level = INT_MAX;
    CIdValue spirit;
};

struct CSkillLearning {
    std::int32_t level = 0;
    // Skill id and skill level.
    CIdValue skill;
};

class CCharaLearning {
public:
    static constexpr int kSpiritSlots = 6;

    // Learning up to the status's level, for levels above fromLevel (Part of the arithmetic).
    void Apply(CUnitStatus& status, std::int32_t fromLevel) const;
    // Inserts by level, after the entries of the same level.
    void InsertSkill(const CSkillLearning& entry);
    // Nothing of its own: no first spirit and no skills.
    bool IsEmpty() const { return spirits[0].spirit.id < 0 && skills.empty(); }

    CSpiritLearning spirits[kSpiritSlots];
    std::vector<CSkillLearning> skills;
};

struct CGrowthEntry {
    std::int32_t level = 0;
    CFundValues increments;
};

class CGrowthTable {
public:
    // Entries above fromLevel up to the status's level, capped against the reported values.
    void Apply(CUnitStatus& status, std::int32_t fromLevel) const;
    // The same entries added without looking at the reported values.
    void ApplyUnchecked(CUnitStatus& status, std::int32_t fromLevel) const;
    void Insert(const CGrowthEntry& entry);
    const std::vector<CGrowthEntry>& Entries() const { return m_entries; }

private:
    std::vector<CGrowthEntry> m_entries;
};

class CCharaDefinition {
public:
    // Folds the chain: the root copies itself, every child on the way down overrides.
    void BuildStatus(CUnitStatus& status, bool keepWeapons) const;
    void CopyToStatus(CUnitStatus& status, bool keepWeapons) const;
    void OverrideStatus(CUnitStatus& status, bool keepWeapons) const;
    // Learning of the nearest definition on the chain that has learning data of its own.
    void ApplyLearning(CUnitStatus& status, std::int32_t fromLevel) const;

    // Every field but the learning data and the parent, as the "<init" block gives them.
    void AssignValues(const CCharaDefinition& values);

    std::int32_t id = -1;
    std::int32_t faceNumber = -1;
    std::string mapFile;
    std::string demoFile;
    std::string demoSymbol;
    std::int32_t musicId = -1;
    std::int32_t nature = 0;
    std::int32_t penalty = 0;
    std::int32_t fp = 0;
    std::int32_t growthType = -1;
    CFundValues fund;
    CBattleValues battle;
    std::vector<CIdValue> talents;
    std::vector<std::int32_t> weapons;
    std::int32_t weaponCostRank = -1;
    std::int32_t itemSlots = 0;
    CCharaLearning learning;
    // Non-owning; the database owns every definition. Always an earlier definition.
    orvascoEngine::ref_ptr<CCharaDefinition> parent;
};

class CCharaDatabase {
public:
    static constexpr int kGrowthTables = 15;

    CCharaDatabase() = default;
    CCharaDatabase(const CCharaDatabase&) = delete;
    CCharaDatabase& operator=(const CCharaDatabase&) = delete;
    ~CCharaDatabase();

    CCharaDefinition* Find(std::int32_t id) const;
    // Files a definition under id; an id already present keeps its first definition and the
    // new one is dropped. Returns the definition filed under id.
    CCharaDefinition* Insert(std::int32_t id, std::unique_ptr<CCharaDefinition> definition);
    // b equals a, or b is on the parent chain of a's definition.
    bool IsSameOrDescendant(std::int32_t a, std::int32_t b) const;

    // Growth table of a type; null outside 0..14.
    CGrowthTable* GrowthTable(std::int32_t type);
    const CGrowthTable* GrowthTable(std::int32_t type) const;

    // Build (previousLevel <= 0) or level change of a map status. 0, or 1 when the character
    // has no definition (logged; the status is left as it was).
    int ApplyLevelChange(CMapUnitStatus& status, std::int32_t characterId, CRosterRecord* roster,
                         std::int32_t previousLevel) const;
    // First build of a between-maps status; the same failure as ApplyLevelChange.
    int InitStatus(CInterUnitStatus& status, std::int32_t characterId, CRosterRecord* roster) const;

    const std::map<std::int32_t, std::unique_ptr<CCharaDefinition>>& Definitions() const { return m_definitions; }
    void Clear();

private:
    std::map<std::int32_t, std::unique_ptr<CCharaDefinition>> m_definitions;
    CGrowthTable m_growth[kGrowthTables];
};

// The character whose roster record id uses: its alias ("train="), or id itself.
std::int32_t ResolveCharaAlias(std::int32_t id);

} // namespace VDR
