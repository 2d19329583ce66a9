/*
 * Makes one adjusted copy of each weapon for a unit and numbers the FIGHT and MAGIC copies by
 * attack. GetEntry copies the definition, then applies skills, training and items in that order,
 * and files the copy under its final power. NumberByAttack walks those two orders afterwards, so
 * it belongs after the last GetEntry. The list owns the copies; pointers it gives out die with it.
 */
#include "game/intermission/weapon_display_list.h"

#include <algorithm>
#include <climits>

#include "engine/core/int_clamp.h"
#include "game/data/ability_effect.h"
#include "game/data/inter_unit_status.h"
#include "game/data/items.h"
#include "game/data/weapon_info.h"
#include "game/data/weapon_training.h"

namespace VDR {

using orvascoEngine::ClampToInt;

namespace {


} // namespace

std::int32_t BalletSaveMaximum(std::int32_t maximum)
{
    // A maximum of 5 gives (15 + 1) / 2 = 8, while 4 gives 13 / 2 = 6.
    const std::int64_t tripled = std::int64_t{maximum} * 3;
    // Rounded up for positive maxima (the only ones that have ammunition).
    return ClampToInt((tripled + 1) / 2);
}

// A cost of 13 becomes 520 / 50 = 10.
std::int32_t MagicSaveCost(std::int32_t cost) { return ClampToInt(std::int64_t{cost} * 40 / 50); }

CWeapon* CWeaponDisplayList::Find(std::int32_t weaponId) const
{
    auto it = m_entries.find(weaponId);
    return it == m_entries.end() ? nullptr : it->second.get();
}

CWeapon* CWeaponDisplayList::GetEntry(std::int32_t weaponId, CInterUnitStatus& status, const CWeaponTable& weapons,
                                      const CAbilityRegistry* items)
{
    // A known id returns its first copy unchanged, whatever status is passed, so one list serves
    // one unit.
    if (CWeapon* known = Find(weaponId))
        return known;
    const CWeaponInfo* info = weapons.Find(weaponId);
    if (!info)
        return nullptr;
    // Collaboration kinds are counted but not stored, so asking for the same id again counts it
    // again. STATUS, CURE and REFILL are counted once and still get a copy.
    switch (info->kind) {
    case weapon_kind::FIGHT_COLLAB:
    case weapon_kind::MAGIC_COLLAB:
        ++excludedCount;
        return nullptr;
    case weapon_kind::STATUS:
    case weapon_kind::CURE:
    case weapon_kind::REFILL:
        ++excludedCount;
        break;
    default:
        break;
    }
    auto owned = std::make_unique<CWeapon>();
    CWeapon* copy = owned.get();
    m_entries[weaponId] = std::move(owned);
    copy->definitionId = weaponId;
    copy->definition = *info;
    if (info->ammunition > 0) {
        if (status.GetSkillLevel(kSkillBalletSave) >= 0)
            copy->definition.ammunition = BalletSaveMaximum(info->ammunition);
        copy->currentAmmo = copy->definition.ammunition;
    }
    if (status.GetSkillLevel(kSkillMagicSave) >= 0)
        copy->definition.enCost = MagicSaveCost(copy->definition.enCost);
    // The training level counts within 0..10; a rank outside A..F adds nothing.
    const int level = status.roster ? status.roster->weaponLevel : 0;
    // Training starts from the definition's own power. Items follow, so their effect on power is
    // in the key used for the order below.
    copy->definition.power = ClampToInt(std::int64_t{info->power} + UpgradePower(info->upgradeRank, level));
    if (items) {
        status.BeginItems();
        while (!status.IsItemsEnd()) {
            const CIdValue* entry = status.NextItem();
            if (entry && IsWeaponItem(entry->id))
                items->ApplyToWeapon(copy, entry->value, entry->id);
        }
    }
    if (info->kind == weapon_kind::FIGHT)
        m_fightOrder.emplace(copy->definition.power, copy);
    else if (info->kind == weapon_kind::MAGIC)
        m_magicOrder.emplace(copy->definition.power, copy);
    return copy;
}

void CWeaponDisplayList::NumberByAttack()
{
    // The map runs from low to high attack, so number 0 is the weakest. Both kinds start at 0 and
    // may share a number.
    int n = 0;
    for (auto& [attack, weapon] : m_fightOrder)
        weapon->rank = n++;
    n = 0;
    for (auto& [attack, weapon] : m_magicOrder)
        weapon->rank = n++;
}

} // namespace VDR
