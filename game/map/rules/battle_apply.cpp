/*
 * Carries a resolved attack from its record into the units: weapon use, EN, HP damage, conditions,
 * death marks and morale. ApplyAttackResult is the entry and branches on the weapon in use: a map
 * weapon applies its current target, anything else walks the sides of the battle record round by
 * round. Hits and damage are already decided there and are not rolled again. CollectDestroyedUnits
 * reads the same record once it has been applied, so the record must stay unchanged between the
 * two calls.
 */
#include "game/map/rules/battle_apply.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/rules/spirit_hooks.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

// Kinds that deal damage and also bring a condition; the callers let the condition through only
// when damage was done.
bool IsCondKind(int kind)
{
    return kind == weapon_kind::FIGHT_COND || kind == weapon_kind::MAGIC_COND;
}

// Kinds whose use leaves morale alone on both sides; the callers return before RoundMorale for
// them.
bool IsSupportKind(int kind)
{
    return kind == weapon_kind::STATUS || kind == weapon_kind::CURE || kind == weapon_kind::REFILL;
}

// A skill that acts on its holder when the holder has a level of it.
void ApplyLevelledSkill(CMapUnit* unit, int skillId)
{
    // A negative level means the unit lacks the skill; level 0 already counts as having it.
    const int level = unit->status.GetSkillLevel(skillId);
    if (level >= 0)
        ApplySkillToStatus(skillId, &unit->status, level, false);
}

void MarkDestroyed(CMapUnit* unit)
{
    // A unit already in kDeadEvent keeps that state, since plain kDead would overwrite it.
    if (unit->placement.actionState != unit_state::kDeadEvent)
        unit->placement.actionState = unit_state::kDead;
}

// The morale of one round; hit: the round hit for damage.
void RoundMorale(CMapUnit* acting, CMapUnit* target, bool hit)
{
    // Each outcome moves both units, but the follow-up skills differ: on a miss only the target's
    // RITHM is asked, on a hit the striker's IKIYOYO and the target's AGAINST.
    if (!hit) {
        acting->ChangeMoraleByPersonality(morale_event::kMissedOrNoDamage);
        target->ChangeMoraleByPersonality(morale_event::kEvadedOrUnharmed);
        ApplyLevelledSkill(target, skill::RITHM);
        return;
    }
    acting->ChangeMoraleByPersonality(morale_event::kHitForDamage);
    ApplyLevelledSkill(acting, skill::IKIYOYO);
    target->ChangeMoraleByPersonality(morale_event::kTookDamage);
    ApplyLevelledSkill(target, skill::AGAINST);
}

CBattleRecord* RecordOf(CSlgWorld* world)
{
    CBattleRecord* rec = world->battleRecord.get();
    if (!rec)
        orvascoEngine::CErrorLog::Instance().Out("battle result: no battle record");
    return rec;
}

} // namespace

void ApplySideResult(int actingSide, int targetSide, CSlgWorld* world, bool supportRound)
{
    CBattleRecord* rec = RecordOf(world);
    if (!rec)
        return;
    // The acting side's action holds the weapon, damage and destruction, while the round's outcome
    // and the target's skill EN lie in a result entry. A side that did not fire has a null weapon,
    // and then nothing at all is applied, not even EN.
    CBattleSide& a = rec->sides[actingSide];
    CBattleSide& b = rec->sides[targetSide];
    CWeapon* weapon = a.action.weapon;
    if (!a.unit || !b.unit || !weapon) {
        orvascoEngine::CErrorLog::Instance().Out("ApplySideResult: side %d against %d has no unit or weapon",
                                                 actingSide, targetSide);
        return;
    }
    const int kind = weapon->definition.kind;
    WeaponConsume(*weapon, a.unit, world);
    AddEnUsed(&a.unit->status, a.action.skillEn);
    // A support attack (side 2 on side 1) keeps its outcome in its own result, because side 1's
    // result still holds the main attack's. The EN in it is the target's either way, so it is
    // charged to b.
    const CBattleResult& recording = supportRound ? a.result : b.result;
    AddEnUsed(&b.unit->status, recording.skillEn);
    if (kind == weapon_kind::STATUS) {
        WeaponApplyHit(*weapon, b.unit);
    } else {
        // A condition rides on real damage: a miss, or a blow reduced to 0, leaves none behind.
        if (a.action.damage > 0 && IsCondKind(kind))
            WeaponApplyHit(*weapon, b.unit);
        b.unit->AddHpDamage(a.action.damage);
        if (a.action.destroyed)
            MarkDestroyed(b.unit);
    }
    if (IsSupportKind(kind))
        return;
    // For morale a hit that did 0 damage counts as a miss: a blow a barrier stopped completely
    // gives the striker kMissedOrNoDamage and the target kEvadedOrUnharmed.
    RoundMorale(a.unit, b.unit, recording.code != battle_result::kMissed && a.action.damage >= 1);
}

void ApplyMapWeaponHit(const CMapWeaponRecord& attack, const CMapWeaponHit& target, CSlgWorld* world)
{
    CMapUnit* attacker = attack.attacker;
    CMapUnit* unit = target.unit;
    CWeapon* weapon = attack.weapon;
    if (!attacker || !unit || !weapon) {
        orvascoEngine::CErrorLog::Instance().Out("ApplyMapWeaponHit: no attacker, target or weapon");
        return;
    }
    const int kind = weapon->definition.kind;
    // Only the target's skill EN is charged here; the weapon's use and the attacker's EN are not
    // touched by a single target's hit.
    AddEnUsed(&unit->status, target.skillEn);
    if (kind == weapon_kind::STATUS) {
        WeaponApplyHit(*weapon, unit);
    } else {
        if (target.hit && target.damage > 0 && IsCondKind(kind))
            WeaponApplyHit(*weapon, unit);
        unit->AddHpDamage(target.damage);
        if (target.destroyed)
            MarkDestroyed(unit);
    }
    if (IsSupportKind(kind))
        return;
    const bool hit = target.hit && target.damage >= 1;
    RoundMorale(attacker, unit, hit);
    // The kill's morale belongs to this function for map weapons, whereas ApplySideResult leaves
    // it to its caller, which must credit a supporter's kill to the main attacker.
    if (hit && target.destroyed)
        OnUnitDestroyed(attacker, unit, world);
}

void OnUnitDestroyed(CMapUnit* killer, CMapUnit* killed, CSlgWorld* world)
{
    if (!killer || !killed)
        return;
    killer->ChangeMoraleByPersonality(morale_event::kDestroyed);
    world->ChangeSideMorale(killer->side, morale_event::kSideKilled, killer->id);
    world->ChangeSideMorale(killed->side, morale_event::kSideLost, killed->id);
}

void OnUnitDestroyed(int killerSide, int killedSide, CSlgWorld* world)
{
    if (CBattleRecord* rec = RecordOf(world))
        OnUnitDestroyed(rec->sides[killerSide].unit, rec->sides[killedSide].unit, world);
}

bool IsMapWeaponInUse(CSlgWorld* world)
{
    // With no weapon in use the answer is false, which sends the callers to the battle record.
    const CWeapon* w = world->WeaponInUse();
    return w && w->definition.f;
}

CMapUnit* ApplyAttackResult(CSlgWorld* world)
{
    CMapUnit* target = nullptr;
    if (IsMapWeaponInUse(world)) {
        CMapWeaponRecord& attack = world->mapWeaponRecord;
        if (const CMapWeaponHit* hit = attack.CurrentTarget()) {
            ApplyMapWeaponHit(attack, *hit, world);
            target = hit->unit;
        }
    } else {
        CBattleRecord* rec = RecordOf(world);
        if (!rec)
            return nullptr;
        CBattleSide* s = rec->sides;
        // A result on side 3 means the defence supporter took the attack. The exchange has then
        // discarded what the defender received, so the blow is applied to side 3 instead of side
        // 1, not to both.
        if (s[3].result.code != battle_result::kNothing) {
            ApplySideResult(0, 3, world, false);
            if (s[3].unit && s[3].unit->status.supportDefencesLeft > 0)
                --s[3].unit->status.supportDefencesLeft;
            if (s[0].action.destroyed)
                OnUnitDestroyed(0, 3, world);
        } else {
            ApplySideResult(0, 1, world, false);
            if (s[0].action.destroyed)
                OnUnitDestroyed(0, 1, world);
        }
        // Side 0 has a result only if the defender struck at it, so this is the counter. It is
        // applied after the main attack even when the exchange rolled it first.
        if (s[0].result.code != battle_result::kNothing) {
            ApplySideResult(1, 0, world, false);
            if (s[1].action.destroyed)
                OnUnitDestroyed(1, 0, world);
        }
        if (s[2].result.code != battle_result::kNothing) {
            ApplySideResult(2, 1, world, true);
            if (s[2].unit && s[2].unit->status.supportAttacksLeft > 0)
                --s[2].unit->status.supportAttacksLeft;
            // The supporter's kill counts for the main attacker.
            if (s[2].action.destroyed)
                OnUnitDestroyed(0, 1, world);
        }
        // The defender is the target handed back, even when its supporter took the blow.
        target = s[1].unit;
    }
    if (target && IsActionStopped(target->status)) {
        // Lowered by 3 but not below 0: 5 becomes 2, and 2 becomes 0. The test above comes after
        // the blows, so it sees the status they left.
        std::int32_t& stopped = target->status.counters[status_counter::kAction];
        stopped = std::max(0, stopped - 3);
    }
    return target;
}

std::vector<int> CollectDestroyedUnits(CSlgWorld* world)
{
    std::vector<int> ids;
    // A unit an event has taken off the map already left it (its id may be another's now).
    auto add = [&ids, world](const CMapUnit* u) {
        // The record's destroyed flag alone is not enough: the unit must also really be dead and
        // still on the map when this runs.
        if (u && !u->IsAlive() && world->IsOnMap(u))
            ids.push_back(u->id);
    };
    if (IsMapWeaponInUse(world)) {
        const CMapWeaponHit* hit = world->mapWeaponRecord.CurrentTarget();
        if (hit && hit->destroyed)
            add(hit->unit);
        return ids;
    }
    const CBattleRecord* rec = world->battleRecord.get();
    if (!rec)
        return ids;
    const CBattleSide* s = rec->sides;
    // The main attack's victim is the supporter when side 3 has a result, matching the choice
    // ApplyAttackResult made.
    if (s[0].action.destroyed)
        add(s[3].result.code != battle_result::kNothing ? s[3].unit : s[1].unit);
    if (s[1].action.destroyed)
        add(s[0].unit);
    if (s[2].action.destroyed)
        add(s[1].unit);
    return ids;
}

int ChooseBattleMusic(const CBattleRecord& record)
{
    const CBattleSide* s = record.sides;
    const int weaponMusic = s[0].action.weapon ? s[0].action.weapon->definition.battleMusic : -1;
    const int attackerMusic = s[0].unit ? s[0].unit->status.musicId : -1;
    const int defenderMusic = s[1].unit ? s[1].unit->status.musicId : -1;
    int order[3] = {weaponMusic, attackerMusic, defenderMusic};
    // When the player attacks and the fight is not one-sided, the defender's music goes first.
    // With weapon -1, attacker 4 and defender 7 that gives 7; in the usual order the same numbers
    // give 4. Number 0 is a valid choice.
    if (!record.oneSided && record.attackerIsPlayer) {
        order[0] = defenderMusic;
        order[1] = weaponMusic;
        order[2] = attackerMusic;
    }
    for (int m : order) {
        if (m >= 0)
            return m;
    }
    return -1;
}

void UseSpiritCommand(CSlgWorld* world)
{
    // The slot is checked before it indexes the spirits, and nothing is paid until both units are
    // found.
    const int slot = world->PanelChoice();
    if (slot < 0 || slot >= CUnitStatus::kSpiritSlots) {
        orvascoEngine::CErrorLog::Instance().Out("spirit use: slot %d outside 0..5", slot);
        return;
    }
    CMapUnit* user = world->FindUnit(world->ActingUnitId());
    CMapUnit* target = world->FindUnit(world->TargetUnitId());
    if (!user || !target) {
        orvascoEngine::CErrorLog::Instance().Out("spirit use: user or target missing");
        return;
    }
    const CIdValue entry = user->status.spirits[slot];
    const bool concent = user->status.GetSkillLevel(skill::CONCENT) >= 0;
    // The user pays the SP while the effect lands on the target. The entry was copied above, so
    // the id and value used below stay the same whatever the effect does to the slots.
    AddSpUsed(&user->status, GetEffectiveSpiritCost(entry.id, entry.value, concent));
    // SUPPLY works by its use operation; every other spirit as its registry hooks apply it.
    if (entry.id == spirit::SUPPLY)
        SpiritSupplyOnUse(target, entry.value, world);
    else
        ApplySpiritToUnit(target, entry.id == spirit::PROVO ? user->id : entry.value, entry.id);
}

} // namespace VDR
