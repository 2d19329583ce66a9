/*
 * Empties the attack records and answers lookups on them. Each derived Reset calls the base one
 * first, so the fired skills, their EN and the texts go along with the derived figures.
 * ReleaseRefs drops just the units and weapons and leaves the figures readable.
 */
#include "game/map/world/battle_record.h"

namespace VDR {

void CBattleRecordBase::Reset()
{
    activatedSkills.clear();
    skillEn = 0;
    text1.clear();
    text2.clear();
}

bool CBattleRecordBase::HasDamageReduceSkill() const
{
    for (int id : kDamageReduceSkills) {
        if (HasActivatedSkill(id))
            return true;
    }
    return false;
}

bool CBattleRecordBase::HasAvoidSkill() const
{
    for (int id : kAvoidSkills) {
        if (HasActivatedSkill(id))
            return true;
    }
    return false;
}

void CBattleAction::Reset()
{
    CBattleRecordBase::Reset();
    damage = 0;
    enDamage = 0;
    weaponEn = 0;
    critical = 0;
    destroyed = 0;
}

void CBattleResult::Reset()
{
    CBattleRecordBase::Reset();
    code = battle_result::kNothing;
}

void CBattleRecord::Reset()
{
    for (CBattleSide& s : sides) {
        s.action.Reset();
        s.result.Reset();
    }
    // attackerIsPlayer and backgroundName keep their old values too.
    oneSided = 0;
}

void CBattleRecord::ReleaseRefs()
{
    for (CBattleSide& s : sides) {
        s.unit = nullptr;
        s.action.weapon = nullptr;
    }
}

void CMapWeaponRecord::Reset()
{
    CBattleRecordBase::Reset();
    attacker = nullptr;
    weapon = nullptr;
    weaponEnCost = 0;
    targets.clear();
    currentTarget = 0;
}

void CMapWeaponRecord::ReleaseRefs()
{
    attacker = nullptr;
    weapon = nullptr;
    for (CMapWeaponHit& h : targets)
        h.unit = nullptr;
}

CMapWeaponHit* CMapWeaponRecord::CurrentTarget()
{
    // With 3 targets, positions 0 to 2 give a record and 3 gives null; after Reset the list is
    // empty, so 0 gives null as well.
    if (currentTarget < 0 || static_cast<size_t>(currentTarget) >= targets.size())
        return nullptr;
    return &targets[static_cast<size_t>(currentTarget)];
}

} // namespace VDR
