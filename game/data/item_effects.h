// The item registry: one effect object per item index that has an effect (all but 23 and 28),
// filed under its index with its key from ItemKeys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/data/ability_effect.h"
#include "game/data/inter_unit_status.h"

namespace VDR {

// What a status or upkeep item adds to the item-bonus record between maps (HP, EN,
// toughness, quickness, move, jump, SP, morale).
using ItemBonusValues = std::array<std::int32_t, CStatusItemBonus::kCount>;
// The bonus of an item index (all 0 for items that add nothing between maps).
ItemBonusValues ItemStatusBonus(std::int32_t itemIndex);

// What a weapon item changes on a weapon instance: ranges (+1 when set), height reach, hit and
// critical corrections (all 0 for items that do not change weapons).
struct ItemWeaponValues {
    bool range = false;
    std::int32_t height = 0;
    std::int32_t hit = 0;
    std::int32_t critical = 0;
};
ItemWeaponValues ItemWeaponBonus(std::int32_t itemIndex);

class CWeapon;

// The activation test of the items that need no unit: KORVEL always, VENDRIC when the shared
// generator's next value is even; false for every other index.
bool ItemActivationRoll(std::int32_t itemIndex);

class CItemEffect : public CAbilityEffect {
public:
    CItemEffect(std::int32_t index, std::string key);

    std::int32_t Index() const { return m_index; }
    // Status and upkeep items: add to or take from the status's item-bonus record.
    void ApplyToStatus(CUnitStatus* status, int slot) const override;
    void RemoveFromStatus(CUnitStatus* status, int slot) const override;
    // KORVEL always; VENDRIC when the shared generator's next value is even. The consumables'
    // tests need the unit and are the map's (its item hooks call this for the others).
    bool CanActivate(CMapUnit* unit, int value, CSlgWorld* world) const override;
    // Weapon items: corrections always; the range change only for a weapon that is not a
    // STATUS, CURE or REFILL weapon nor a map weapon, and whose core range is not one distance.
    void ApplyToWeapon(CWeapon* weapon, int slot) const override;
    void RemoveFromWeapon(CWeapon* weapon, int slot) const override;

private:
    void AddBonus(CUnitStatus* status, int sign) const;
    void ChangeWeapon(CWeapon* weapon, int sign) const;

    std::int32_t m_index;
    ItemBonusValues m_bonus;
    ItemWeaponValues m_weapon;
};

class CItemRegistry : public CAbilityRegistry {
public:
    // Creates the effects of indices 0..22, 24..27 and 29 in that order. The path names the
    // items' icon definitions, which the GUI definition set loads.
    void Load(const std::string& path) override;
};

} // namespace VDR
