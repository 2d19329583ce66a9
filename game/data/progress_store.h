// The progress store: everything a save file holds (summary, next scenario, the id set, one
// roster record per character, the item stock and the named flags).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "game/data/chara_values.h"

namespace VDR {

class CUnitStatus;

// The record that the save list reads on its own: version, ten ints and, from version 2 on,
// one extra int.
struct CProgressSummary : orvascoEngine::IArchivable {
    static constexpr std::int32_t kVersion = 2;
    static constexpr int kInts = 10;
    // Meaning of the ints that this layer knows.
    enum Index {
        kLead = 2,        // 1 the heroine, otherwise the hero
        kLeadLevel = 3,
        kScenario = 4,    // current scenario id
        kBp = 5,
        kFp = 6,
        kTurns = 7,
        kProficiency = 8
    };

    CProgressSummary() = default;
    CProgressSummary(const CProgressSummary& o) : IArchivable() { *this = o; }
    CProgressSummary& operator=(const CProgressSummary& o);
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    // The Reset column: every int and the extra; the version stays.
    void Reset();

    std::int32_t version = kVersion;
    std::int32_t ints[kInts] = {0, 0, -1, 1, 0, 0, 0, 0, 0, -1};
    std::int32_t extra = 0;
};

// The elements of a battle list's training block ("<train"), by position.
inline constexpr std::array<const char*, 12> TrainTagKeywords = {
    "train", "lv", "exp", "penalty", "fp", "kill", "fund", "battle", "weapon", "skill", "talent", "item"};
namespace train_tag {
enum : int { kTrain, kLv, kExp, kPenalty, kFp, kKill, kFund, kBattle, kWeapon, kSkill, kTalent, kItem };
}

// One character's progress and training.
class CRosterRecord : public orvascoEngine::IArchivable {
public:
    CRosterRecord() = default;
    explicit CRosterRecord(std::int32_t characterId) : characterId(characterId) {}
    CRosterRecord(const CRosterRecord&) = default;
    CRosterRecord& operator=(const CRosterRecord&) = default;

    // Penalty, fp and the talents are not stored; a load empties both stored lists first and
    // checks each count against the bytes left.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    // Character arithmetic: roster into status, and status into roster after a map.
    void ApplyProgress(CUnitStatus& status) const;
    void ApplyTraining(CUnitStatus& status) const;
    void ApplySkillLevels(CUnitStatus& status) const;
    void StoreLevel(CUnitStatus& status);
    void StoreFromStatus(CUnitStatus& status);
    // Raises the HP, EN, toughness and quickness steps and the weapon training level by n
    // (the enemies of a hand-over play), each kept within 0..10.
    void AddTrainingLevels(std::int32_t n);

    std::int32_t characterId = -1;
    std::int32_t level = 1;
    std::int32_t expNext = 500;
    std::int32_t killCount = 0;
    // -1 leaves the definition's value in force.
    std::int32_t penalty = -1;
    std::int32_t fp = -1;
    CFundValues trainFund;
    // HP, EN, toughness, quickness steps 0..10; move and jump are carried but not applied.
    CBattleValues trainSteps;
    std::int32_t weaponLevel = 0;
    std::vector<CIdValue> skillLevels;
    // Carried items (item index, slot key) and the walk of the between-maps status over them.
    std::vector<CIdValue> items;
    size_t itemWalk = 0;
    std::vector<CIdValue> talents;
    // The training block's elements the record was read from (bit 1 << position in
    // TrainTagKeywords); 0 for a record of saved progress. Not stored.
    std::uint32_t trainTags = 0;
};

class CProgressStore : public orvascoEngine::IArchivable {
public:
    static constexpr std::int32_t kMaxItemCount = 9;

    CProgressStore() = default;
    CProgressStore(const CProgressStore&) = delete;
    CProgressStore& operator=(const CProgressStore&) = delete;
    ~CProgressStore() override;

    // Flags; a name outside the flag list is flag id -1 like any other id.
    bool TestFlag(const std::string& name, std::int32_t value) const;
    bool GetFlag(std::int32_t flagId, std::int32_t* value) const;
    void SetFlag(const std::string& name, std::int32_t value);
    void SetFlagById(std::int32_t flagId, std::int32_t value);
    void AddFlagById(std::int32_t flagId, std::int32_t delta);

    // Item stock, counts 1..9.
    void AddItem(std::int32_t index);
    void RemoveItem(std::int32_t index);
    std::int32_t GetItemCount(std::int32_t index) const;

    // Rosters, by the alias-resolved character id.
    CRosterRecord* GetRoster(std::int32_t characterId, bool create);
    void RemoveRoster(std::int32_t characterId);
    void ClearRosters();

    // The id set.
    bool HasId(std::int32_t id) const { return m_ids.count(id) != 0; }
    void AddId(std::int32_t id) { m_ids.insert(id); }
    void RemoveId(std::int32_t id) { m_ids.erase(id); }

    void Reset();
    void ResetForHandover();

    // Both directions. A load reads into a fresh store that replaces this one only when the
    // archive reports no failure, so a damaged save changes nothing.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    // The load of Serialize: 0, or 1 when the record was damaged (the store is unchanged).
    int Load(orvascoEngine::ISaveArchive* archive);

    // The stored BP and FP totals, each capped at its maximum. No lower limit: a map's penalty
    // may take the BP total below 0, and the debt stays until the next gains pay it.
    static constexpr std::int32_t kMaxBattlePoints = 9999999;
    static constexpr std::int32_t kMaxFundPoints = 999999;
    void SetBattlePoints(std::int64_t value);
    void SetFundPoints(std::int64_t value);

    CProgressSummary& Summary() { return m_summary; }
    const CProgressSummary& Summary() const { return m_summary; }
    std::int32_t GetNextScenario() const { return m_nextScenario; }
    void SetNextScenario(std::int32_t id) { m_nextScenario = id; }
    const std::set<std::int32_t>& Ids() const { return m_ids; }
    const std::map<std::int32_t, std::unique_ptr<CRosterRecord>>& Rosters() const { return m_rosters; }
    const std::map<std::int32_t, std::int32_t>& ItemStock() const { return m_items; }
    const std::map<std::int32_t, std::int32_t>& Flags() const { return m_flags; }

private:
    void Store(orvascoEngine::ISaveArchive* archive);
    // Reads a stored store into this (fresh) store; false when the archive failed.
    bool ReadFrom(orvascoEngine::ISaveArchive* archive);

    CProgressSummary m_summary;
    std::int32_t m_nextScenario = -1;
    std::set<std::int32_t> m_ids;
    std::map<std::int32_t, std::unique_ptr<CRosterRecord>> m_rosters;
    std::map<std::int32_t, std::int32_t> m_items;
    std::map<std::int32_t, std::int32_t> m_flags;
};

} // namespace VDR
