// Character statuses: CUnitStatus, the base that the character arithmetic builds and every
// screen reads through its virtual getters, and CMapUnitStatus, the status of a unit on the
// map with its bonuses, used amounts, effect flags and counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "game/data/chara_values.h"

namespace VDR {

struct CStatusItemBonus;
class CAbilityRegistry;

class CUnitStatus {
public:
    static constexpr int kSpiritSlots = 6;
    static constexpr int kTrainableSkills = 6;

    CUnitStatus() = default;
    CUnitStatus(const CUnitStatus&) = default;
    CUnitStatus& operator=(const CUnitStatus&) = default;
    virtual ~CUnitStatus() = default;

    // Reported values: the stored member here; derived statuses add bonuses or subtract use.
    virtual std::int32_t GetMorale() const { return morale; }
    virtual std::int32_t GetStrength() const { return fund[CFundValues::kStrength]; }
    virtual std::int32_t GetMagic() const { return fund[CFundValues::kMagic]; }
    virtual std::int32_t GetHit() const { return fund[CFundValues::kHit]; }
    virtual std::int32_t GetAvoid() const { return fund[CFundValues::kAvoid]; }
    virtual std::int32_t GetDefence() const { return fund[CFundValues::kDefence]; }
    virtual std::int32_t GetSkill() const { return fund[CFundValues::kSkill]; }
    virtual std::int32_t GetSp() const { return fund[CFundValues::kSp]; }
    virtual std::int32_t GetHp() const { return battle[CBattleValues::kHp]; }
    virtual std::int32_t GetEn() const { return battle[CBattleValues::kEn]; }
    virtual std::int32_t GetTough() const { return battle[CBattleValues::kTough]; }
    virtual std::int32_t GetQuick() const { return battle[CBattleValues::kQuick]; }
    virtual std::int32_t GetMove() const { return battle[CBattleValues::kMove]; }
    virtual std::int32_t GetJump() const { return battle[CBattleValues::kJump]; }
    // Sum of the levels of every skill-level entry with that id; -1 when there is none.
    virtual std::int32_t GetSkillLevel(std::int32_t skillId) const;
    // Whether the unit holds a skill whose level does not matter (an entry of any level).
    bool HoldsSkill(std::int32_t skillId) const;

    // The carried items: a walk (Begin, IsEnd, Next) and the list operations.
    virtual const CIdValue* BeginItems() = 0;
    virtual bool IsItemsEnd() = 0;
    // The current entry, then the walk advances; null at the end.
    virtual const CIdValue* NextItem() = 0;
    virtual void AppendItem(std::int32_t itemIndex, std::int32_t slot) = 0;
    virtual void AppendItemEntry(const CIdValue& entry) = 0;
    // Erases the first entry with that slot; true when one was found.
    virtual bool RemoveItemAtSlot(std::int32_t slot) = 0;
    virtual std::int32_t GetItemCount() = 0;
    virtual void ClearItems() = 0;
    // Item index of the first entry with that slot, -1 when none.
    virtual std::int32_t GetItemAtSlot(std::int32_t slot) = 0;
    // Stable sort by slot, ascending.
    virtual void SortItemsBySlot() = 0;

    // The record that status items add to; only the between-maps status has one.
    virtual CStatusItemBonus* GetItemBonus() { return nullptr; }
    // Between maps: a status item's bonus is applied first, then (index, slot) is added to
    // the carried items.
    void EquipItem(std::int32_t itemIndex, std::int32_t slot, const CAbilityRegistry& items);

    // List helpers that the battle code calls; linear, no allocation.
    bool HasSkill(std::int32_t skillId) const;
    // With replace, the first entry of that id gets the level; otherwise (or without such an
    // entry) a new entry is appended.
    void SetSkillLevel(std::int32_t skillId, std::int32_t level, bool replace);
    bool HasSpirit(std::int32_t spiritId) const;
    // SP cost of the first slot holding the spirit; -1 when none does.
    std::int32_t GetSpiritCost(std::int32_t spiritId) const;
    bool HasItem(std::int32_t itemIndex);
    std::int32_t CountItem(std::int32_t itemIndex);

    std::int32_t id = -1;
    std::int32_t faceNumber = -1;
    std::string mapFile;
    std::string demoFile;
    std::string demoSymbol;
    std::int32_t musicId = -1;
    std::int32_t level = 1;
    std::int32_t expNext = 500;
    std::int32_t killCount = 0;
    std::int32_t nature = 1;
    std::int32_t growthType = 0;
    std::int32_t penalty = 0;
    std::int32_t fp = 0;
    std::int32_t morale = 100;
    CFundValues fund;
    CBattleValues battle;
    CIdValue spirits[kSpiritSlots];
    // Possessed skills (skill id, value).
    std::vector<CIdValue> skills;
    // Skill levels (skill id, level); a skill's level is the sum of its entries.
    std::vector<CIdValue> skillLevels;
    // FUNDPOWER, COUNTER, BACKUPATTACK, BACKUPDEFENCE, SPUP, MOVE_UP.
    std::int32_t trainCounts[kTrainableSkills] = {9, 9, 4, 4, 9, 2};
    std::int32_t itemSlots = 0;
    std::vector<std::int32_t> weaponIds;
    // Where the routines that walk the weapon-id list stand.
    size_t weaponWalk = 0;
    std::int32_t weaponCostRank = -1;
};

// The status of a unit on the map.
class CMapUnitStatus : public CUnitStatus, public orvascoEngine::IArchivable {
public:
    static constexpr int kEffectFlags = 18;
    static constexpr int kCounters = 5;
    // Effect flags of the spirit commands, by position.
    enum EffectFlag {
        kFlagFireball, kFlagSpirit, kFlagAvoid, kFlagTough, kFlagDefence, kFlagConcent,
        kFlagHit, kFlagAcc, kFlagJump, kFlagAwake, kFlagEasyOn, kFlagSnipe, kFlagDirect,
        kFlagCharge, kFlagFortune, kFlagEffort, kFlagFaith, kFlagProvo
    };

    CMapUnitStatus() = default;
    CMapUnitStatus(const CMapUnitStatus&) = default;
    CMapUnitStatus& operator=(const CMapUnitStatus&) = default;

    // Fund values plus the map bonus; SP, HP and the other battle values less what is used.
    std::int32_t GetStrength() const override { return fund[0] + bonus[0]; }
    std::int32_t GetMagic() const override { return fund[1] + bonus[1]; }
    std::int32_t GetHit() const override { return fund[2] + bonus[2]; }
    std::int32_t GetAvoid() const override { return fund[3] + bonus[3]; }
    std::int32_t GetDefence() const override { return fund[4] + bonus[4]; }
    std::int32_t GetSkill() const override { return fund[5] + bonus[5]; }
    std::int32_t GetSp() const override { return fund[CFundValues::kSp] - bonus[CFundValues::kSp]; }
    std::int32_t GetHp() const override { return battle[0] - used[0]; }
    std::int32_t GetEn() const override { return battle[1] - used[1]; }
    std::int32_t GetTough() const override { return battle[2] - used[2]; }
    std::int32_t GetQuick() const override { return battle[3] - used[3]; }
    std::int32_t GetMove() const override { return battle[4] - used[4]; }
    std::int32_t GetJump() const override { return battle[5] - used[5]; }

    const CIdValue* BeginItems() override;
    bool IsItemsEnd() override { return itemWalk >= items.size(); }
    const CIdValue* NextItem() override;
    void AppendItem(std::int32_t itemIndex, std::int32_t slot) override { items.emplace_back(itemIndex, slot); }
    void AppendItemEntry(const CIdValue& entry) override { items.push_back(entry); }
    bool RemoveItemAtSlot(std::int32_t slot) override;
    std::int32_t GetItemCount() override { return static_cast<std::int32_t>(items.size()); }
    void ClearItems() override;
    std::int32_t GetItemAtSlot(std::int32_t slot) override;
    void SortItemsBySlot() override;

    // SP used is the SP member of the bonus record.
    std::int32_t GetSpUsed() const { return bonus[CFundValues::kSp]; }
    void SetSpUsed(std::int32_t v) { bonus[CFundValues::kSp] = v; }

    // The status part of the continue file's unit record. A load reads the whole record first
    // and changes the status only when the archive reports no failure; every count is checked
    // against the bytes left before anything is sized.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    CFundValues bonus;
    CBattleValues used;
    std::uint8_t effectFlags[kEffectFlags] = {};
    std::int32_t provokerId = -1;
    std::int32_t counters[kCounters] = {0, 0, 0, 0, 0};
    std::int32_t supportAttacksLeft = 0;
    std::int32_t supportDefencesLeft = 0;
    std::int32_t cureWeaponId = -1;
    std::int32_t refillWeaponId = -1;
    std::vector<CIdValue> items;
    size_t itemWalk = 0;
};

// Shared list operations on a carried-item vector with its walk cursor.
namespace item_list {
const CIdValue* Begin(std::vector<CIdValue>& items, size_t& walk);
const CIdValue* Next(std::vector<CIdValue>& items, size_t& walk);
bool RemoveAtSlot(std::vector<CIdValue>& items, size_t& walk, std::int32_t slot);
std::int32_t AtSlot(const std::vector<CIdValue>& items, std::int32_t slot);
void SortBySlot(std::vector<CIdValue>& items);
} // namespace item_list

} // namespace VDR
