/*
 * Prepares the weapon instances of units for battle and keeps the links between the units that
 * share a collaboration weapon. A plain weapon goes through skills, training and items in that
 * order. A collaboration weapon gets the same steps when EvaluateCollabPartners finds its partner
 * set full, with the partners' training levels in place of the unit's own. Links are kept as unit
 * ids in each instance's partner set, on both sides, so linking, unlinking and releasing must each
 * update the other side's instance too. The world's own methods at the end undo the links before
 * erasing a unit's instances, and rerun the modifiers on an instance whose definition was
 * reloaded.
 */
#include "game/map/world/weapon_modifiers.h"

#include <vector>

#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/data/weapon_info.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

bool CharaMatches(int unitChara, int listedChara, const CCharaDatabase* characters)
{
    if (unitChara == listedChara)
        return true;
    // The test has a direction: a unit that descends from the listed character matches, but a unit
    // of an ancestor does not match a listed descendant.
    return characters && characters->IsSameOrDescendant(unitChara, listedChara);
}

void ApplyUnitSkills(CWeapon& weapon, CMapUnit* unit, bool keepAmmo)
{
    // At any level, 0 included.
    const bool balletSave = unit->status.HoldsSkill(skill::BALLETSAVE);
    const bool magicSave = unit->status.HoldsSkill(skill::MAGICSAVE);
    ApplyWeaponSkills(&weapon, balletSave, magicSave, keepAmmo);
}

void ApplyWeaponItems(CWeapon& weapon, CMapUnit* unit, const CAbilityRegistry* items)
{
    if (!items)
        return;
    // The walk runs over a copy, so it does not depend on the unit's item list staying unchanged
    // while items are applied.
    const std::vector<CIdValue> carried = unit->status.items;
    for (const CIdValue& entry : carried) {
        if (IsWeaponItem(entry.id))
            items->ApplyToWeapon(&weapon, entry.value, entry.id);
    }
}

CCollabWeapon* AsCollab(CWeapon* weapon)
{
    // Null for a null weapon and for an instance of any other class, so callers test the result
    // instead of the kind.
    return dynamic_cast<CCollabWeapon*>(weapon);
}

} // namespace

CWeapon* FindUnitWeaponByDef(const CMapUnit* unit, int definitionId, CSlgWorld* world)
{
    if (!unit || !world)
        return nullptr;
    // The unit only yields an instance id, negative for none. The instance itself belongs to the
    // world, so an id whose instance was erased also ends as null.
    const int id = unit->FindWeaponByDef(definitionId, world);
    return id >= 0 ? world->FindWeapon(id) : nullptr;
}

CMapUnit* FindSideUnitByChara(CSlgWorld* world, int chara, int side, const CCharaDatabase* characters)
{
    const std::vector<std::int32_t>* list = world ? world->SideList(side) : nullptr;
    if (!list)
        return nullptr;
    // The order of the side list decides when several units match. Ids whose unit is gone are
    // skipped.
    for (std::int32_t id : *list) {
        CMapUnit* u = world->FindUnit(id);
        if (u && CharaMatches(u->status.id, chara, characters))
            return u;
    }
    return nullptr;
}

int UnitWeaponTrainingLevel(const CMapUnit* unit, CSlgWorld* world, CProgressStore* progress)
{
    if (!unit || !progress)
        return 0;
    // The record stays null when the unit names a battle record but there is no world or no such
    // record. The level then starts from 0, and WeaponTrainingLevel still gets the side and the
    // store. The roster lookup passes true, so asking can add a record to the store.
    const CRosterRecord* record = nullptr;
    if (unit->battleRecordIndex < 0)
        record = progress->GetRoster(unit->status.id, true);
    else if (world)
        record = world->FindCharaGrowth(unit->battleRecordIndex);
    return WeaponTrainingLevel(record ? record->weaponLevel : 0, unit->side, *progress);
}

void ApplyWeaponBattleModifiers(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world, bool keepAmmo,
                                const WeaponRuleSources& sources)
{
    if (!unit)
        return;
    ApplyUnitSkills(weapon, unit, keepAmmo);
    const int kind = weapon.definition.kind;
    // Status, cure and refill weapons take no training. The item test below leaves out cure and
    // refill only, so a status weapon still gets its items, while a cure or refill weapon ends
    // with the skills alone.
    if (sources.progress && kind != weapon_kind::STATUS && kind != weapon_kind::CURE && kind != weapon_kind::REFILL)
        AddWeaponTraining(&weapon, UnitWeaponTrainingLevel(unit, world, sources.progress));
    if (kind != weapon_kind::CURE && kind != weapon_kind::REFILL)
        ApplyWeaponItems(weapon, unit, sources.items);
}

void ApplyCollabWeaponBattleModifiers(CCollabWeapon& weapon, CMapUnit* unit, CSlgWorld* world, bool keepAmmo,
                                      const WeaponRuleSources& sources)
{
    if (!unit)
        return;
    ApplyUnitSkills(weapon, unit, keepAmmo);
    std::vector<int> levels;
    for (auto it = weapon.partners.begin(); it != weapon.partners.end(); ++it) {
        const CMapUnit* partner = world ? world->FindUnit(*it) : nullptr;
        if (!partner) {
            // Erasing invalidates the iterator, so the walk must end here. With three partners of
            // which the second is gone, that id is dropped and neither training nor items are
            // applied; the skills above already were.
            weapon.partners.erase(it);
            return;
        }
        levels.push_back(UnitWeaponTrainingLevel(partner, world, sources.progress));
    }
    if (sources.progress)
        AddCollabWeaponTraining(&weapon, levels);
    ApplyWeaponItems(weapon, unit, sources.items);
}

void EvaluateCollabPartners(CMapUnit* unit, CCollabWeapon& weapon, CSlgWorld* world,
                            const WeaponRuleSources& sources)
{
    if (!unit || !world)
        return;
    // A copy: the partner instances' modifiers never touch this definition's list, but the
    // walk must not depend on that.
    const std::map<std::int32_t, std::int32_t> entries = weapon.definition.partners;
    for (const auto& [chara, weaponId] : entries) {
        CMapUnit* p = FindSideUnitByChara(world, chara, unit->side, sources.characters);
        if (!p || p == unit)
            continue;
        weapon.partners.insert(p->id);
        // The partner may match the character and yet not carry the paired weapon. Its id then
        // still counts on this side, and only the link back is left out.
        CCollabWeapon* other = AsCollab(FindUnitWeaponByDef(p, weaponId, world));
        if (!other)
            continue;
        other->partners.insert(unit->id);
        // The ready flag lets the modifiers run once per instance; without it, each further
        // placement would apply them again. Example with three units that list each other: placing
        // A links nothing, placing B gives A and B one partner of two, and placing C fills all
        // three sets, so A and B become ready in this loop and C after it.
        if (!other->ready && other->partners.size() >= other->definition.partners.size()) {
            other->ready = true;
            ApplyCollabWeaponBattleModifiers(*other, p, world, false, sources);
        }
    }
    if (!weapon.ready && weapon.partners.size() >= weapon.definition.partners.size()) {
        weapon.ready = true;
        ApplyCollabWeaponBattleModifiers(weapon, unit, world, false, sources);
    }
}

void UnlinkCollabWeapon(CCollabWeapon& weapon, CMapUnit* unit, CSlgWorld* world, const CCharaDatabase* characters)
{
    if (!unit || !world)
        return;
    for (const auto& [chara, weaponId] : weapon.definition.partners) {
        CMapUnit* p = FindSideUnitByChara(world, chara, unit->side, characters);
        // Only units this instance really linked are visited. Another unit of the same character
        // that merely stands in the side list is left alone.
        if (!p || p == unit || !weapon.partners.count(p->id))
            continue;
        if (CCollabWeapon* other = AsCollab(FindUnitWeaponByDef(p, weaponId, world)))
            other->partners.erase(unit->id);
    }
}

void ConsumeCollabWeapon(CCollabWeapon& weapon, CMapUnit* user, CSlgWorld* world, const CCharaDatabase* characters)
{
    if (!user)
        return;
    // The user is charged before the world is needed, so without a world the use still costs the
    // user.
    ConsumeWeapon(&weapon, &user->status);
    if (!world)
        return;
    for (std::int32_t id : weapon.partners) {
        if (id == user->id)
            continue;
        CMapUnit* partner = world->FindUnit(id);
        if (!partner)
            return;
        // The map is walked by ascending character number and the first match ends the walk, so a
        // partner matching two entries, as itself and as a descendant, pays for one weapon only.
        for (const auto& [chara, weaponId] : weapon.definition.partners) {
            if (!CharaMatches(partner->status.id, chara, characters))
                continue;
            // The partner's own round and EN only: its instance's partners include the user,
            // and walking them again would never end.
            if (CWeapon* own = FindUnitWeaponByDef(partner, weaponId, world))
                ConsumeWeapon(own, &partner->status);
            break;
        }
    }
}

// --- the world's weapon instances ---

void CSlgWorld::ReleaseUnitWeapons(CMapUnit* unit)
{
    if (!unit)
        return;
    // The partners forget the unit first, so that a later unit under its id is no partner. A
    // unit out of the world (a stored form) leaves the id to the unit that holds it now.
    if (FindUnit(unit->id) == unit) {
        for (std::int32_t wid : unit->status.weaponIds) {
            if (auto* collab = dynamic_cast<CCollabWeapon*>(FindWeapon(wid)))
                UnlinkCollabWeapon(*collab, unit, this, databases.characters);
        }
    }
    // The instances are erased only after the loop above, which still has to find them to reach
    // their partners. The unit keeps its id list, whose entries now lead to nothing.
    for (std::int32_t wid : unit->status.weaponIds)
        weapons.erase(wid);
}

void CSlgWorld::RefreshWeaponInstance(CMapUnit* unit, CWeapon* weapon)
{
    if (!unit || !weapon)
        return;
    if (databases.weapons) {
        // The definition is set back to the database's values before the modifiers run, so they do
        // not build on what an earlier run wrote into it. An id the database does not know keeps
        // its present definition.
        if (const CWeaponInfo* info = databases.weapons->Find(weapon->definitionId))
            weapon->definition = *info;
    }
    const WeaponRuleSources sources{databases.progress, databases.items, databases.characters};
    const int kind = weapon->definition.kind;
    if (kind == weapon_kind::FIGHT_COLLAB || kind == weapon_kind::MAGIC_COLLAB) {
        // The kind alone does not prove the class. An instance that is no CCollabWeapon falls
        // through to the plain modifiers.
        if (auto* collab = dynamic_cast<CCollabWeapon*>(weapon)) {
            ApplyCollabWeaponBattleModifiers(*collab, unit, this, true, sources);
            return;
        }
    }
    ApplyWeaponBattleModifiers(*weapon, unit, this, true, sources);
}

} // namespace VDR
