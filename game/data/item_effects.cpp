/*
 * Turns item indices into changes on units and weapons. CItemRegistry::Load builds the effect
 * objects, and each copies its rows from the two bonus tables when made. Applying and removing run
 * through one signed function for statuses and one for weapons, so both use the same numbers.
 * Equipping and unequipping join these effects to the carried-item list, and each equip needs one
 * matching unequip to bring the bonus record back.
 */
#include "game/data/item_effects.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/int_clamp.h"
#include "engine/core/mt_random.h"
#include "game/data/items.h"
#include "game/data/keyword_tables.h"
#include "game/data/weapon.h"
#include "game/tables/keyword_count.h"

namespace VDR {

VDR_KEYWORD_FAMILY(g_itemWords, KeywordGroup::GameData, "item", ItemKeys);


// AddBonus pairs these values with the bonus record by position, so the columns must keep the
// order of CStatusItemBonus::Index.
ItemBonusValues ItemStatusBonus(std::int32_t itemIndex)
{
    //                         HP    EN  tough quick move jump SP morale
    switch (itemIndex) {
    case 5: return {500, 0, 100, 0, 0, 0, 0, 0};     // OTSU
    case 6: return {1000, 0, 150, 0, 0, 0, 0, 0};    // WOTSU
    case 7: return {0, 0, 0, 5, 0, 0, 0, 0};         // NEKO
    case 8: return {0, 0, 0, 15, 0, 0, 0, 0};        // HOUI
    case 9: return {0, 0, 0, 0, 1, 2, 0, 0};         // BOOT
    case 11: return {0, 0, 0, 0, 0, 0, 20, 0};       // MAID
    case 14: return {0, 100, 0, 0, 0, 0, 0, 0};      // GEM
    case 15: return {0, 0, 0, 0, 0, 0, 0, 10};       // EARRING
    case 16: return {0, 0, 0, 0, 0, 0, 0, 5};        // RIBBON
    case 19: return {0, 0, 0, 20, 1, 0, 0, 0};       // PIKEWARD
    case 21: return {0, 0, 0, 0, 2, 4, 0, 0};        // STEEDRA
    case 24: return {1500, 0, 250, 0, 0, 0, 0, 0};   // RAGEBORN
    case 29: return {0, 0, 200, 20, 1, 2, 0, 0};     // PELTAN
    default: return {};
    }
}

// The height value counts only in rows with range set, because ChangeWeapon returns before the
// height step for the others. Index 29 has a row in both tables.
ItemWeaponValues ItemWeaponBonus(std::int32_t itemIndex)
{
    //                       range height hit crit
    switch (itemIndex) {
    case 10: return {true, 2, 0, 0};     // KYUDO
    case 12: return {false, 0, 10, 0};   // MEGANE
    case 13: return {false, 0, 0, 20};   // ROD
    case 20: return {true, 4, 20, 0};    // BOWMARK
    case 25: return {false, 0, 30, 20};  // TRUE_NIGHTBLADE
    case 29: return {true, 2, 30, 0};    // PELTAN
    default: return {};
    }
}

CItemEffect::CItemEffect(std::int32_t index, std::string key)
    : CAbilityEffect(std::move(key)), m_index(index), m_bonus(ItemStatusBonus(index)),
      m_weapon(ItemWeaponBonus(index))
{
}

void CItemEffect::ChangeWeapon(CWeapon* weapon, int sign) const
{
    if (!weapon || !IsWeaponItem(m_index))
        return;
    CWeaponInfo& d = weapon->definition;
    // Corrections come before the range tests, so they reach every kind of weapon: with index 12 a
    // hit correction of 15 becomes 25, and removal makes it 15 again.
    d.hitCorrection = orvascoEngine::ClampToInt(std::int64_t{d.hitCorrection} + sign * m_weapon.hit);
    d.criticalCorrection = orvascoEngine::ClampToInt(std::int64_t{d.criticalCorrection} + sign * m_weapon.critical);
    if (!m_weapon.range)
        return;
    const bool support = d.kind == weapon_kind::STATUS || d.kind == weapon_kind::CURE || d.kind == weapon_kind::REFILL;
    // The core test must give the same answer on apply and on remove. A core range of 1 to 2 is
    // widened to 1 to 3, which still passes on removal and goes back to 2; a range of 1 to 1 is
    // skipped both times.
    if (support || d.f || d.coreRangeMin == weapon->GetMaxRange2())
        return;
    // The stored maxima take the current bonuses in, as the reach figures read them.
    const std::int32_t allMax = orvascoEngine::ClampToInt(std::int64_t{weapon->GetMaxRange()} + sign);
    // The sign itself is the step of one distance. All three figures are worked out before any is
    // stored, so no getter reads a half-changed definition.
    const std::int32_t coreMax = orvascoEngine::ClampToInt(std::int64_t{weapon->GetMaxRange2()} + sign);
    const std::int32_t height = orvascoEngine::ClampToInt(std::int64_t{weapon->GetHeightReach(true)} + sign * m_weapon.height);
    d.allRangeMax = allMax;
    d.coreRangeMax = coreMax;
    d.height = height;
}

void CItemEffect::ApplyToWeapon(CWeapon* weapon, int) const
{
    VDR_KEYWORD_HIT(g_itemWords, m_index);
    ChangeWeapon(weapon, 1);
}

void CItemEffect::RemoveFromWeapon(CWeapon* weapon, int) const { ChangeWeapon(weapon, -1); }

void CItemEffect::AddBonus(CUnitStatus* status, int sign) const
{
    CStatusItemBonus* bonus = status ? status->GetItemBonus() : nullptr;
    if (!bonus)
        return;
    // Unsigned arithmetic wraps instead of overflowing, so taking a bonus off restores the exact
    // earlier value even after a sum passed the int limit. A clamp would lose the excess and leave
    // the record too low after removal.
    for (int i = 0; i < CStatusItemBonus::kCount; ++i)
        (*bonus)[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>((*bonus)[i]) +
                                                static_cast<std::uint32_t>(sign * m_bonus[static_cast<size_t>(i)]));
}

void CItemEffect::ApplyToStatus(CUnitStatus* status, int) const
{
    VDR_KEYWORD_HIT(g_itemWords, m_index);
    AddBonus(status, 1);
}

void CItemEffect::RemoveFromStatus(CUnitStatus* status, int) const { AddBonus(status, -1); }

bool ItemActivationRoll(std::int32_t itemIndex)
{
    if (itemIndex == kItemKorvel)
        return true;
    if (itemIndex == kItemVendric) {
        VDR_KEYWORD_HIT(g_itemWords, itemIndex);
        // Only this item draws from the shared generator, so asking about other items does not
        // advance its sequence. A draw of 6 activates, 7 does not.
        return (orvascoEngine::CMtRandom::Shared().Get() & 1) == 0;
    }
    return false;
}

bool CItemEffect::CanActivate(CMapUnit*, int, CSlgWorld*) const
{
    return ItemActivationRoll(m_index);
}

void CItemRegistry::Load(const std::string& path)
{
    LoadIcons(path);
    ClearEffects();
    for (std::int32_t index = 0; index < kItemCount; ++index) {
        // NIGHTBLADE and BP have no effect object.
        if (index == kItemNightblade || index == kItemBp)
            continue;
        // The index selects the key as well as the table rows, so skipped items must keep their
        // numbers.
        File(index, std::make_unique<CItemEffect>(index, ItemKeys[static_cast<size_t>(index)]));
    }
}

void CUnitStatus::EquipItem(std::int32_t itemIndex, std::int32_t slot, const CAbilityRegistry& items)
{
    // The bonus is added once per call with no check for duplicates, so the same item in two slots
    // counts twice. Other items only join the list.
    if (IsStatusItem(itemIndex))
        items.ApplyToStatus(this, slot, itemIndex);
    AppendItem(itemIndex, slot);
}

namespace {

// Takes the first roster entry that matches off and its status bonus with it.
template <class Match>
bool Unequip(CInterUnitStatus& status, const CAbilityRegistry& items, Match match, bool slotMustBeValid)
{
    CRosterRecord* roster = status.roster.get();
    if (!roster)
        return false;
    for (size_t i = 0; i < roster->items.size(); ++i) {
        // A copy, because the erase below would leave a reference to this element invalid while
        // its id and slot are still needed.
        CIdValue entry = roster->items[i];
        if (!match(entry))
            continue;
        roster->items.erase(roster->items.begin() + static_cast<std::ptrdiff_t>(i));
        // Keeps a running walk on the same item: with the walk at 3, removing entry 1 shifts that
        // item to 2. When the walk stands on the removed entry it stays and meets the following
        // one.
        if (roster->itemWalk > i)
            --roster->itemWalk;
        // The entry is already off the list here. A negative value in the field that was not
        // searched for gives false and leaves the bonus as it is.
        if (slotMustBeValid ? entry.value < 0 : entry.id < 0)
            return false;
        if (IsStatusItem(entry.id))
            items.RemoveFromStatus(&status, entry.value, entry.id);
        return true;
    }
    return false;
}

} // namespace

bool CInterUnitStatus::UnequipItemAt(std::int32_t slot, const CAbilityRegistry& items)
{
    // Searches by slot, so the item index is the field checked for a negative value; UnequipItem
    // does the reverse.
    return Unequip(*this, items, [slot](const CIdValue& e) { return e.value == slot; }, false);
}

bool CInterUnitStatus::UnequipItem(std::int32_t itemIndex, const CAbilityRegistry& items)
{
    return Unequip(*this, items, [itemIndex](const CIdValue& e) { return e.id == itemIndex; }, true);
}

} // namespace VDR
