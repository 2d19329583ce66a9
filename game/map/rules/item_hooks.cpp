/*
 * Carries out what items do to map units, both consumables and carried pieces. The item registry
 * reaches this code through the hooks object, which forwards to ApplyItemToUnit, UseItem and
 * CanActivateItem. Applying and removing share ChangeUnitByItem with opposite signs. The placement
 * and upkeep walks go the other way, calling the registry for each carried item that qualifies.
 */
#include "game/map/rules/item_hooks.h"

#include "engine/core/int_clamp.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/data/status_rules.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"
#include "game/data/keyword_tables.h"

namespace VDR {

namespace {

// Weapon ids the world does not know are skipped.
void RefillWeapons(CMapUnit& unit, CSlgWorld* world)
{
    if (!world)
        return;
    for (std::int32_t wid : unit.status.weaponIds) {
        if (CWeapon* w = world->FindWeapon(wid))
            w->RefillAmmo();
    }
}

// The sign is 1 to add and -1 to take away. Each sum is worked in 64 bits and clamped, so removing
// undoes applying exactly unless a clamp cut the value.
void ChangeStoredValues(CMapUnitStatus& s, int itemIndex, int sign)
{
    const ItemBonusValues b = ItemStatusBonus(itemIndex);
    s.battle[CBattleValues::kHp] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kHp]} + sign * b[CStatusItemBonus::kHp]);
    s.battle[CBattleValues::kEn] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kEn]} + sign * b[CStatusItemBonus::kEn]);
    s.battle[CBattleValues::kTough] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kTough]} + sign * b[CStatusItemBonus::kTough]);
    s.battle[CBattleValues::kQuick] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kQuick]} + sign * b[CStatusItemBonus::kQuick]);
    s.battle[CBattleValues::kMove] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kMove]} + sign * b[CStatusItemBonus::kMove]);
    s.battle[CBattleValues::kJump] = orvascoEngine::ClampToInt(std::int64_t{s.battle[CBattleValues::kJump]} + sign * b[CStatusItemBonus::kJump]);
    s.fund[CFundValues::kSp] = orvascoEngine::ClampToInt(std::int64_t{s.fund[CFundValues::kSp]} + sign * b[CStatusItemBonus::kSp]);
}

void ChangeUnitByItem(CMapUnit* unit, int itemIndex, int sign)
{
    if (!unit)
        return;
    VDR_KEYWORD_HIT(g_itemWords, itemIndex);
    CMapUnitStatus& s = unit->status;
    switch (itemIndex) {
    case kItemEarring:
        AddMorale(&s, sign * 10);
        return;
    case kItemRibbon:
        AddMorale(&s, sign * 5);
        return;
    case kItemKestrel:
        // Negative damage heals: with 1250 HP, applying heals 125 and removing deals 125. The
        // tenth is rounded before the sign is applied, so both directions use the same amount.
        unit->AddHpDamage(-sign * (static_cast<std::int64_t>(s.battle[CBattleValues::kHp]) / 10));
        return;
    case kItemRunehand:
        AddEnUsed(&s, -sign * (static_cast<std::int64_t>(s.battle[CBattleValues::kEn]) / 10));
        return;
    default:
        break;
    }
    // Any item that is neither named above nor a status item changes nothing. The pinch state is
    // refreshed after the values because the stored HP may have moved.
    if (IsStatusItem(itemIndex)) {
        ChangeStoredValues(s, itemIndex, sign);
        unit->UpdatePinch();
    }
}

// Adapter from the registry's slots to the free functions. It holds no state, and items answer no
// to trigger rolls and targeting.
class CItemHooks : public IUnitEffectHooks {
public:
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit* unit, int value) const override
    {
        ApplyItemToUnit(unit, value, id);
    }
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override
    {
        return false;
    }
    bool CanActivate(const CAbilityEffect& effect, int id, CMapUnit* unit, int value,
                     CSlgWorld* world) const override
    {
        // Consumables are tested against the unit's condition; the rest fall back on the effect's
        // own test.
        if (IsConsumableItem(id))
            return CanActivateItem(unit, world, id);
        return effect.CanActivate(unit, value, world);
    }
    bool CanTarget(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return false; }
    void Use(const CAbilityEffect&, int id, CMapUnit* unit, int, CSlgWorld* world) const override
    {
        UseItem(unit, world, id);
    }
};

} // namespace

bool CanActivateItem(CMapUnit* unit, CSlgWorld* world, int itemIndex)
{
    // Stands before the null check because this test needs no unit.
    if (itemIndex == kItemKorvel || itemIndex == kItemVendric)
        return ItemActivationRoll(itemIndex);
    if (!unit)
        return false;
    const CMapUnitStatus& s = unit->status;
    const bool damaged = s.used[CBattleValues::kHp] > 0;
    const bool enUsed = s.used[CBattleValues::kEn] > 0;
    // A consumable qualifies only when it has something to restore. MABO restores three things, so
    // any one of them missing is enough.
    switch (itemIndex) {
    case kItemMedi: return damaged;
    case kItemCurry: return enUsed;
    case kItemPallen: return s.GetSpUsed() > 0;
    case kItemMagazine: return UnitAmmunitionMissing(*unit, world);
    case kItemMabo: return UnitAmmunitionMissing(*unit, world) || damaged || enUsed;
    default: return false;
    }
}

// CanActivateItem is not asked again here; callers that want an item spared when nothing is
// missing must test first.
void UseItem(CMapUnit* unit, CSlgWorld* world, int itemIndex)
{
    if (!unit)
        return;
    VDR_KEYWORD_HIT(g_itemWords, itemIndex);
    CMapUnitStatus& s = unit->status;
    switch (itemIndex) {
    case kItemMedi:
        unit->AddHpDamage(-static_cast<std::int64_t>(s.battle[CBattleValues::kHp]));
        return;
    case kItemCurry:
        AddEnUsed(&s, -static_cast<std::int64_t>(s.battle[CBattleValues::kEn]));
        return;
    case kItemPallen:
        // A fixed 50 SP, unlike the HP and EN items, which give back the unit's whole stored
        // value.
        AddSpUsed(&s, -50);
        return;
    case kItemMagazine: case kItemOskra:
        if (unit->hasWeapons)
            RefillWeapons(*unit, world);
        return;
    case kItemMabo:
        RefillWeapons(*unit, world);
        unit->AddHpDamage(-static_cast<std::int64_t>(s.battle[CBattleValues::kHp]));
        AddEnUsed(&s, -static_cast<std::int64_t>(s.battle[CBattleValues::kEn]));
        return;
    default:
        return;
    }
}

void ApplyItemToUnit(CMapUnit* unit, int, int itemIndex)
{
    if (unit)
        VDR_KEYWORD_HIT(g_itemWords, itemIndex);
    ChangeUnitByItem(unit, itemIndex, 1);
}

void RemoveItemFromUnit(CMapUnit* unit, int, int itemIndex)
{
    ChangeUnitByItem(unit, itemIndex, -1);
}

// One shared instance, built on the first call, so the reference stays valid for the registry to
// keep.
const IUnitEffectHooks& ItemUnitHooks()
{
    static const CItemHooks hooks;
    return hooks;
}

// Each carried piece counts, so two of the same item add their values twice. The values are added
// to the stored ones, so a second call for the same placement would add them again.
void ApplyStatusItemsOnPlacement(CMapUnit* unit, const CAbilityRegistry& items)
{
    if (!unit)
        return;
    // A copy: the hooks never change the list, but the walk must not depend on that.
    const std::vector<CIdValue> carried = unit->status.items;
    for (const CIdValue& entry : carried) {
        if (IsStatusItem(entry.id))
            items.ApplyToUnit(unit, entry.value, entry.id);
    }
}

void ApplyUpkeepItems(CMapUnit* unit, CSlgWorld* world, const CAbilityRegistry& items, bool moraleStep)
{
    if (!unit)
        return;
    const std::vector<CIdValue> carried = unit->status.items;
    if (moraleStep) {
        // Every piece counts here: two EARRINGs raise morale by 20.
        for (const CIdValue& entry : carried) {
            if (entry.id == kItemEarring || entry.id == kItemRibbon)
                items.ApplyToUnit(unit, entry.value, entry.id);
        }
    }
    // Once each however many are carried, with the first carried piece's slot key.
    for (int index : {static_cast<int>(kItemKestrel), static_cast<int>(kItemRunehand), static_cast<int>(kItemOskra)}) {
        // The outer loop fixes the order whatever the order carried, and the break after the first
        // match keeps duplicates from acting again.
        for (const CIdValue& entry : carried) {
            if (entry.id != index)
                continue;
            // OSKRA goes through Use because its refill lives in UseItem; ChangeUnitByItem has no
            // case for it.
            if (index == kItemOskra)
                items.Use(unit, entry.value, world, index);
            else
                items.ApplyToUnit(unit, entry.value, index);
            break;
        }
    }
}

} // namespace VDR
