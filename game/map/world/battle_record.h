// The records an attack leaves behind: the battle record of the last exchange (four sides,
// each with what it did and what happened to it) and the map-weapon record of the last map
// weapon (one hit record per target). The presentation plays them and the result states apply
// them; the rules that fill them are in battle_exchange.h and map_weapon.h.
//
// Units and weapons are not owned here: the world owns them. A record refers to them until
// the next attack refills it, by watching references: a unit or weapon the world deletes in the
// meantime (a defeated unit at the next phase change) reads as none. Only a unit the attack's
// own events delete before its result is applied is kept by the world until then
// (CSlgWorld::DeleteUnit), so that the result still reads what the unit gave. ReleaseRefs
// forgets them when the world that owns them goes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/watch_ptr.h"

namespace VDR {

class CMapUnit;
class CWeapon;

// Result codes of CBattleResult.
namespace battle_result {
enum : int { kMissed = -1, kGuarded = -2, kHit = -3, kNothing = -4 };
}

// Skill sets asked by the presentation.
inline constexpr int kDamageReduceSkills[] = {35, 22, 23, 24, 29, 32, 42, 69, 62, 67, 73};
inline constexpr int kAvoidSkills[] = {40, 38, 53, 68, 26};

class CBattleRecordBase {
public:
    CBattleRecordBase() = default;
    CBattleRecordBase(const CBattleRecordBase&) = default;
    CBattleRecordBase& operator=(const CBattleRecordBase&) = default;
    virtual ~CBattleRecordBase() = default;
    virtual void Reset();

    bool HasActivatedSkill(int id) const { return activatedSkills.count(id) != 0; }
    bool HasDamageReduceSkill() const;
    bool HasAvoidSkill() const;

    // Skill ids that fired for this participant in this role.
    std::set<int> activatedSkills;
    // EN those skills spent.
    std::int32_t skillEn = 0;
    // Carried for the presentation; the exchange neither reads nor writes them.
    std::string text1;
    std::string text2;
};

// What a participant did as the acting unit.
class CBattleAction : public CBattleRecordBase {
public:
    // The ints, the bytes and the base; the weapon stays.
    void Reset() override;

    orvascoEngine::watch_ptr<CWeapon> weapon;
    std::int32_t damage = 0;
    std::int32_t enDamage = 0;
    std::int32_t weaponEn = 0;
    std::uint8_t critical = 0;
    std::uint8_t destroyed = 0;
};

// What happened to a participant as a target.
class CBattleResult : public CBattleRecordBase {
public:
    void Reset() override;

    std::int32_t code = battle_result::kNothing;
};

class CBattleSide {
public:
    orvascoEngine::watch_ptr<CMapUnit> unit;
    CBattleAction action;
    CBattleResult result;
};

// The one record of the last exchange.
class CBattleRecord {
public:
    enum Side : int { kAttacker = 0, kDefender = 1, kAttackSupporter = 2, kDefenceSupporter = 3 };
    static constexpr int kSides = 4;

    // Action and result of every side, and the one-sided flag; the side units stay.
    void Reset();
    // Forgets every unit and weapon the record refers to.
    void ReleaseRefs();

    CBattleSide sides[kSides];
    std::int32_t attackerIsPlayer = 0;
    std::string backgroundName;
    std::uint8_t oneSided = 0;
};

// One target of a map weapon; its skill set and skill EN are the target's defensive skills.
class CMapWeaponHit : public CBattleRecordBase {
public:
    orvascoEngine::watch_ptr<CMapUnit> unit;
    std::uint8_t hit = 0;
    std::int32_t damage = 0;
    std::uint8_t critical = 0;
    std::uint8_t destroyed = 0;
};

// The record of the current map-weapon attack; its base holds the attacker's activated skills.
class CMapWeaponRecord : public CBattleRecordBase {
public:
    // The base, the attacker, the weapon, its cost, the targets and the current target.
    void Reset() override;
    void ReleaseRefs();
    // The record under the current-target position, or null past the end.
    CMapWeaponHit* CurrentTarget();

    orvascoEngine::watch_ptr<CMapUnit> attacker;
    orvascoEngine::watch_ptr<CWeapon> weapon;
    std::int32_t weaponEnCost = 0;
    std::vector<CMapWeaponHit> targets;
    std::int32_t currentTarget = 0;
};

} // namespace VDR
