// Display copies of a unit's weapons as the intermission shows them: ammunition and EN savings
// of the unit's skills, the attack of its weapon training and its weapon items applied, and the
// icon numbers of the FIGHT and MAGIC weapons by attack.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "game/data/weapon.h"

namespace VDR {

class CAbilityRegistry;
class CInterUnitStatus;
class CWeaponTable;

class CWeaponDisplayList {
public:
    // Skill ids of the savings.
    static constexpr std::int32_t kSkillBalletSave = 51;
    static constexpr std::int32_t kSkillMagicSave = 13;

    // The copy of weaponId for the unit; null for an id without a definition and for the
    // collaboration kinds (which, like STATUS, CURE and REFILL, count as excluded).
    CWeapon* GetEntry(std::int32_t weaponId, CInterUnitStatus& status, const CWeaponTable& weapons,
                      const CAbilityRegistry* items);
    // FIGHT copies numbered 0, 1 ... by ascending attack, then MAGIC from 0.
    void NumberByAttack();

    CWeapon* Find(std::int32_t weaponId) const;
    std::size_t Size() const { return m_entries.size(); }

    int excludedCount = 0;

private:
    std::map<std::int32_t, std::unique_ptr<CWeapon>> m_entries;
    std::map<std::int32_t, CWeapon*> m_fightOrder;
    std::map<std::int32_t, CWeapon*> m_magicOrder;
};

// BALLETSAVE's maximum: 3 x maximum / 2 rounded up, worked in 64 bits and kept in int range.
std::int32_t BalletSaveMaximum(std::int32_t maximum);
// MAGICSAVE's cost: cost x 40 / 50 truncated, in 64 bits.
std::int32_t MagicSaveCost(std::int32_t cost);

} // namespace VDR
