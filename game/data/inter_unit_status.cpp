/*
 * Works out a unit's figures between maps from its own base values, the training in the roster
 * record and the status-item bonus. The getters only read and combine these, so training or a
 * bonus shows at the next call, while the training methods write to the roster record alone. The
 * carried items and the position of the walk over them live in that record too. Without a roster,
 * training counts as 0, writes do nothing and the item list is empty.
 */
#include "game/data/inter_unit_status.h"

#include <algorithm>

#include "game/data/chara_database.h"
#include "engine/core/int_clamp.h"

namespace VDR {

namespace {

using orvascoEngine::ClampToInt;

} // namespace

std::int32_t CInterUnitStatus::GetMorale() const { return ClampToInt(std::int64_t{morale} + Bonus(CStatusItemBonus::kMorale)); }

std::int32_t CInterUnitStatus::Trained(int index) const
{
    std::int64_t v = fund[index];
    if (CRosterRecord* r = roster.get())
        v += r->trainFund[index];
    // Only the top is capped at 400: 380 with 50 trained gives 400, while a negative sum stays
    // negative. Item bonuses play no part here.
    return v >= kFundValueCap ? kFundValueCap : ClampToInt(v);
}

// SP is read straight from fund, so neither roster training nor the cap of Trained applies to it.
std::int32_t CInterUnitStatus::GetSp() const { return ClampToInt(std::int64_t{fund[CFundValues::kSp]} + Bonus(CStatusItemBonus::kSp)); }

std::int32_t CInterUnitStatus::WithSteps(int battleIndex, int trainKind, int bonusIndex) const
{
    CRosterRecord* r = roster.get();
    std::int32_t steps = r ? r->trainSteps[battleIndex] : 0;
    // Training scales the base value only and the item bonus comes on top unscaled: base 2000 with
    // 3 steps at 5 percent is 2300, and a bonus of 500 makes 2800.
    std::int32_t v = AddTrainingPercent(battle[battleIndex], steps, kBattleTraining[static_cast<size_t>(trainKind)].percent);
    return ClampToInt(std::int64_t{v} + Bonus(bonusIndex));
}

namespace {

std::int32_t InterStatusAddLevel(std::int32_t level, std::int32_t n)
{
    // The sum is made in 64 bits, so a huge n cannot overflow before the clamp: 8 + 5 gives 10,
    // and 2 - 5 gives 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{level} + n, 0, 10));
}

} // namespace

void CInterUnitStatus::AddSteps(int battleIndex, std::int32_t n)
{
    if (CRosterRecord* r = roster.get())
        r->trainSteps[battleIndex] = InterStatusAddLevel(r->trainSteps[battleIndex], n);
}

void CInterUnitStatus::AddFund(int fundIndex, std::int32_t n)
{
    if (CRosterRecord* r = roster.get())
        r->trainFund[fundIndex] = ClampToInt(std::int64_t{r->trainFund[fundIndex]} + n);
}

void CInterUnitStatus::AddWeaponTraining(std::int32_t n)
{
    if (CRosterRecord* r = roster.get())
        r->weaponLevel = InterStatusAddLevel(r->weaponLevel, n);
}

std::int32_t CInterUnitStatus::GetTrainedSkillLevel(std::int32_t skillId) const
{
    if (const CRosterRecord* r = roster.get()) {
        for (const CIdValue& e : r->skillLevels)
            if (e.id == skillId)
                return e.value;
    }
    return -1;
}

void CInterUnitStatus::SetTrainedSkillLevel(std::int32_t skillId, std::int32_t level)
{
    CRosterRecord* r = roster.get();
    if (!r)
        return;
    // Changes the first match only, which is also the one that GetTrainedSkillLevel and
    // GetSkillLevel read. The level is stored as given, without a clamp.
    for (CIdValue& e : r->skillLevels) {
        if (e.id == skillId) {
            e.value = level;
            return;
        }
    }
    r->skillLevels.emplace_back(skillId, level);
}

void CInterUnitStatus::ReplaceTrainedSkill(std::int32_t oldId, std::int32_t newId, std::int32_t level)
{
    if (CRosterRecord* r = roster.get()) {
        for (CIdValue& e : r->skillLevels) {
            if (e.id == oldId) {
                // Overwrites in place, so the skill keeps its position in the list.
                e = CIdValue(newId, level);
                return;
            }
        }
    }
}

std::int32_t CInterUnitStatus::GetHp() const { return WithSteps(CBattleValues::kHp, kTrainHp, CStatusItemBonus::kHp); }
std::int32_t CInterUnitStatus::GetEn() const { return WithSteps(CBattleValues::kEn, kTrainEn, CStatusItemBonus::kEn); }
std::int32_t CInterUnitStatus::GetTough() const { return WithSteps(CBattleValues::kTough, kTrainTough, CStatusItemBonus::kTough); }
std::int32_t CInterUnitStatus::GetQuick() const { return WithSteps(CBattleValues::kQuick, kTrainQuick, CStatusItemBonus::kQuick); }
std::int32_t CInterUnitStatus::GetMove() const { return ClampToInt(std::int64_t{battle[CBattleValues::kMove]} + Bonus(CStatusItemBonus::kMove)); }
std::int32_t CInterUnitStatus::GetJump() const { return ClampToInt(std::int64_t{battle[CBattleValues::kJump]} + Bonus(CStatusItemBonus::kJump)); }

std::int32_t CInterUnitStatus::GetSkillLevel(std::int32_t skillId) const
{
    // Kept apart from the level because a known skill may have level 0. Own level 2 and trained
    // level 3 give 5, a trained 3 alone gives 3, and -1 means that neither list has the skill.
    bool found = false;
    std::int64_t level = 0;
    for (const CIdValue& e : skillLevels) {
        if (e.id == skillId) {
            found = true;
            level = e.value;
            break;
        }
    }
    if (CRosterRecord* r = roster.get()) {
        for (const CIdValue& e : r->skillLevels) {
            if (e.id == skillId) {
                found = true;
                level += e.value;
                break;
            }
        }
    }
    return found ? ClampToInt(level) : -1;
}

const CIdValue* CInterUnitStatus::BeginItems()
{
    CRosterRecord* r = roster.get();
    // The walk position sits in the roster record, so there is one walk per record, and statuses
    // that hold the same record share it.
    return r ? item_list::Begin(r->items, r->itemWalk) : nullptr;
}

bool CInterUnitStatus::IsItemsEnd()
{
    CRosterRecord* r = roster.get();
    // A missing roster counts as the end, so a loop over the items stops at once.
    return !r || r->itemWalk >= r->items.size();
}

const CIdValue* CInterUnitStatus::NextItem()
{
    CRosterRecord* r = roster.get();
    return r ? item_list::Next(r->items, r->itemWalk) : nullptr;
}

void CInterUnitStatus::AppendItem(std::int32_t itemIndex, std::int32_t slot)
{
    if (CRosterRecord* r = roster.get())
        r->items.emplace_back(itemIndex, slot);
}

void CInterUnitStatus::AppendItemEntry(const CIdValue& entry)
{
    if (CRosterRecord* r = roster.get())
        r->items.push_back(entry);
}

bool CInterUnitStatus::RemoveItemAtSlot(std::int32_t slot)
{
    CRosterRecord* r = roster.get();
    // Touches the list only; UnequipItemAt is the call that also takes a status item's bonus back.
    return r && item_list::RemoveAtSlot(r->items, r->itemWalk, slot);
}

std::int32_t CInterUnitStatus::GetItemCount()
{
    CRosterRecord* r = roster.get();
    return r ? static_cast<std::int32_t>(r->items.size()) : 0;
}

void CInterUnitStatus::ClearItems()
{
    if (CRosterRecord* r = roster.get()) {
        r->items.clear();
        // Reset with the list, or items appended later could lie before the old position. The
        // bonus record is left unchanged.
        r->itemWalk = 0;
    }
}

std::int32_t CInterUnitStatus::GetItemAtSlot(std::int32_t slot)
{
    CRosterRecord* r = roster.get();
    return r ? item_list::AtSlot(r->items, slot) : -1;
}

void CInterUnitStatus::SortItemsBySlot()
{
    // The walk position is not adjusted, so after sorting it may point at a different item; begin
    // a new walk afterwards.
    if (CRosterRecord* r = roster.get())
        item_list::SortBySlot(r->items);
}

} // namespace VDR
