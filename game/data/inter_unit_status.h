// The between-maps status of the intermission: a CUnitStatus whose getters add the roster
// record's training and the item-bonus record of its status items.
#pragma once

#include <cstdint>

#include "engine/core/ref_ptr.h"
#include "game/data/progress_store.h"
#include "game/data/unit_status.h"

namespace VDR {

class CAbilityRegistry;

// What the status items of a roster add: HP, EN, toughness, quickness, move, jump, SP,
// morale. Linked forms of a character share one record.
struct CStatusItemBonus {
    enum Index { kHp, kEn, kTough, kQuick, kMove, kJump, kSp, kMorale };
    static constexpr int kCount = 8;

    std::int32_t& operator[](int i) { return v[i]; }
    std::int32_t operator[](int i) const { return v[i]; }

    std::int32_t v[kCount] = {0, 0, 0, 0, 0, 0, 0, 0};
};

class CInterUnitStatus : public CUnitStatus {
public:
    CInterUnitStatus() = default;

    std::int32_t GetMorale() const override;
    // Own value + the roster's trained increment, 400 at most.
    std::int32_t GetStrength() const override { return Trained(CFundValues::kStrength); }
    std::int32_t GetMagic() const override { return Trained(CFundValues::kMagic); }
    std::int32_t GetHit() const override { return Trained(CFundValues::kHit); }
    std::int32_t GetAvoid() const override { return Trained(CFundValues::kAvoid); }
    std::int32_t GetDefence() const override { return Trained(CFundValues::kDefence); }
    std::int32_t GetSkill() const override { return Trained(CFundValues::kSkill); }
    std::int32_t GetSp() const override;
    // base + base x steps x percent / 100 + the item bonus.
    std::int32_t GetHp() const override;
    std::int32_t GetEn() const override;
    std::int32_t GetTough() const override;
    std::int32_t GetQuick() const override;
    std::int32_t GetMove() const override;
    std::int32_t GetJump() const override;
    // First own entry, plus the first entry of the roster's trained skills; -1 in neither.
    std::int32_t GetSkillLevel(std::int32_t skillId) const override;

    // The carried items are the roster record's list; without a roster the list is empty.
    const CIdValue* BeginItems() override;
    bool IsItemsEnd() override;
    const CIdValue* NextItem() override;
    void AppendItem(std::int32_t itemIndex, std::int32_t slot) override;
    void AppendItemEntry(const CIdValue& entry) override;
    bool RemoveItemAtSlot(std::int32_t slot) override;
    std::int32_t GetItemCount() override;
    void ClearItems() override;
    std::int32_t GetItemAtSlot(std::int32_t slot) override;
    void SortItemsBySlot() override;

    CStatusItemBonus* GetItemBonus() override { return bonus.get(); }

    // Takes the roster's entry of a slot (or of an item index) off, and a status item's bonus
    // with it. False when there is no such entry, or its index (or slot) is negative.
    bool UnequipItemAt(std::int32_t slot, const CAbilityRegistry& items);
    bool UnequipItem(std::int32_t itemIndex, const CAbilityRegistry& items);

    // Training bought between chapters, added to the roster record (nothing without one).
    // Battle steps and the weapon level stay within 0..10; fund increments within int range.
    void AddHpTraining(std::int32_t n) { AddSteps(CBattleValues::kHp, n); }
    void AddEnTraining(std::int32_t n) { AddSteps(CBattleValues::kEn, n); }
    void AddQuickTraining(std::int32_t n) { AddSteps(CBattleValues::kQuick, n); }
    void AddToughTraining(std::int32_t n) { AddSteps(CBattleValues::kTough, n); }
    void AddStrengthTraining(std::int32_t n) { AddFund(CFundValues::kStrength, n); }
    void AddMagicTraining(std::int32_t n) { AddFund(CFundValues::kMagic, n); }
    void AddHitTraining(std::int32_t n) { AddFund(CFundValues::kHit, n); }
    void AddAvoidTraining(std::int32_t n) { AddFund(CFundValues::kAvoid, n); }
    void AddDefenceTraining(std::int32_t n) { AddFund(CFundValues::kDefence, n); }
    void AddSkillTraining(std::int32_t n) { AddFund(CFundValues::kSkill, n); }
    void AddWeaponTraining(std::int32_t n);

    // The roster's bought skills (skill id, level): the level of the first entry of id (-1
    // when none); the level set, the pair appended when absent; the entry of oldId turned
    // into (newId, level), nothing when oldId is absent.
    std::int32_t GetTrainedSkillLevel(std::int32_t skillId) const;
    void SetTrainedSkillLevel(std::int32_t skillId, std::int32_t level);
    void ReplaceTrainedSkill(std::int32_t oldId, std::int32_t newId, std::int32_t level);

    orvascoEngine::ref_ptr<CRosterRecord> roster;
    orvascoEngine::ref_ptr<CStatusItemBonus> bonus;

private:
    std::int32_t Trained(int index) const;
    std::int32_t Bonus(int index) const { return bonus ? (*bonus.get())[index] : 0; }
    std::int32_t WithSteps(int battleIndex, int trainKind, int bonusIndex) const;
    void AddSteps(int battleIndex, std::int32_t n);
    void AddFund(int fundIndex, std::int32_t n);
};

} // namespace VDR
