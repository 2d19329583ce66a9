// The skill effect objects: per-level tables, level values (cost) and EN costs, the
// activation and trigger rules, and the helpers that the battle figures call on one skill.
#pragma once

#include <array>
#include <cstdint>

#include "game/data/ability_effect.h"
#include "game/data/battle_bonus.h"

namespace VDR {

// Skill ids: positions in the skill keyword table.
namespace skill {
enum : int {
    SPECTER, MAGICIAN, VAMPIRE, FUNDPOWER, COUNTER, BACKUPATTACK, BACKUPDEFENCE, LINKAGEATTACK,
    ATTACKER, REVENGE, GUARD, BREAKLINE, HITAWAY, MAGICSAVE, BATTLESPIRIT, FIGHTUP, RITHM, AGAINST,
    SPUP, SPRECOVER, CONCENT, LUCKY, MAGICBARRIER_A, MAGICBARRIER_B, MAGICBARRIER_C, MAGICRELEASE,
    SELDANE, ARROWBLESS, BATTLEFOLLOW, VELMORT, SUPERPOWER, DEMON, TWELVECROSS, DEATH, ORIGIN,
    GORVANE, SYNC, DIVISION, DEATH_TRUE, SCAPEGOAT, FUTUREEYE, FLY, FUTSUNO, FLOAT, HP_RECOVER_S,
    HP_RECOVER_M, HP_RECOVER_L, EN_RECOVER_S, EN_RECOVER_M, EN_RECOVER_L, MOVE_UP, BALLETSAVE,
    IKIYOYO, ALTER_EGO, COND_IGNORE, LOLI, DEKA, DEATH_EX, FUTOU, FIELD_IGNORE, KEHAI_SHADAN,
    CHALICE_CONECT, MEKA_BARRIAR, FUTUREEYE_SECOND, TWICE_ACTION, HIYOKURENRI, TRUE_DIVISION,
    COLA_BARRIAR, OPEN_GET, MUDAI_SHIELD, LAND_IGNORE, TWICE_ATTACK, TWICE_ATTACK_ENEMY,
    MEKA_BARRIAR_WEAK,
    COUNT
};
} // namespace skill

// The keyword of a skill id ("" outside 0..73).
const char* SkillKey(int id);

// One row of a per-level table: hit, evade and a third column (power, range or defence).
struct SkillLevelRow {
    int hit;
    int evade;
    int third;
};

// Row for a level: below 1 gives nothing, above 9 reads row 9.
SkillLevelRow SpecterRow(int level);
SkillLevelRow MagicianRow(int level);
SkillLevelRow VampireRow(int level);

// The HP bucket 0..9 of a unit from its current HP and its status's HP value; an HP value of
// 0 or below (no battle values) gives bucket 9.
int FundPowerBucket(int currentHp, int hpValue);
// v = max(0, 5 x (level - bucket)); a level below 1 gives 0, above 9 counts as 9.
int FundPowerValue(int level, int bucket);

// The cost value of one level of a skill (level 0 first); 0 for an id outside the table.
int SkillLevelValue(int id, int level);
// EN that one activation of a skill spends.
int SkillEnCost(int id);

// What the activation and trigger rules read of a unit.
struct SkillUnitView {
    int morale = 100;
    int en = 0;          // current EN
    int currentHp = 0;
    int skill = 0;       // the status value "skill"
    bool pinch = false;  // HP at 30 % or less
    bool playerSide = true;
};

// value: EN the caller has already committed this round. Rolls use the shared generator.
bool SkillCanActivate(int id, const SkillUnitView& unit, int value);
bool SkillCanTarget(int id, const SkillUnitView& unit, int value);
bool SkillRollTrigger(int id, const SkillUnitView& unit, const SkillUnitView& opponent, int value);
// The trigger chance of COUNTER in percent (0 or more); value is the COUNTER level.
int CounterChance(const SkillUnitView& unit, const SkillUnitView& opponent, int value);
// The trigger chance of BATTLEFOLLOW (5 or more); the HP test is apart.
int BattleFollowChance(const SkillUnitView& unit, const SkillUnitView& opponent);

// A percentage roll of the shared generator: rand % 100 + 1 <= chance.
bool PercentRoll(int chance);

// The effect object of a skill id: its key, level values and EN cost.
class CSkillEffect : public CAbilityEffect {
public:
    CSkillEffect(int id, std::string key) : CAbilityEffect(std::move(key)), m_id(id) {}
    int GetId() const { return m_id; }
    int GetLevelValue(int level) const override { return SkillLevelValue(m_id, level); }
    int GetLevelValue2(int level) const override { return SkillEnCost(m_id); }

private:
    int m_id;
};

// SPECTER and MAGICIAN: each skill id reads its own table. The battle figures and the weapon
// ranges call these with the skill they look at.
class CSkillSpecter : public CSkillEffect {
public:
    CSkillSpecter(int id, std::string key) : CSkillEffect(id, std::move(key)) {}
    static void AddLevelBonus(BattleBonus* bonus, int skillId, int level);
    // Column 3: SPECTER's power, MAGICIAN's range of the weapons marked m.
    template <class T>
    static void AddLevelValue(T* value, int skillId, int level)
    {
        *value += Row(skillId, level).third;
    }

private:
    static SkillLevelRow Row(int skillId, int level);
};

class CSkillVampire : public CSkillEffect {
public:
    using CSkillEffect::CSkillEffect;
    static void AddLevelBonus(BattleBonus* bonus, int level);
    static void AddScaledBonus(BattleBonus* bonus, int level, int toughness);
};

// The unit enters as its current HP, HP value and toughness.
class CSkillFundPower : public CSkillEffect {
public:
    using CSkillEffect::CSkillEffect;
    static void AddLevelBonus(BattleBonus* bonus, int level, int currentHp, int hpValue);
    static void AddScaledBonus(BattleBonus* bonus, int level, int currentHp, int hpValue,
                               int toughness);
};

// The damage helpers: each adds to bonusD what its skill does to a damage figure.
struct CSkillAttacker : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddDamage(BattleBonus* bonus, int damage) { bonus->bonusD += damage / 5; }
};
struct CSkillDemon : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddDamage(BattleBonus* bonus, int damage) { bonus->bonusD += damage / 4; }
};
struct CSkillGuard : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage) { bonus->bonusD += damage / -5; }
};
struct CSkillFutou : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage);
};
struct CSkillGorvane : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage)
    {
        if (damage <= 4000)
            bonus->bonusD -= 4000;
    }
};
struct CSkillTwelveCross : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage)
    {
        bonus->bonusD -= damage > 5000 ? 1500 : 5000;
    }
};
struct CSkillColaBarriar : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage)
    {
        if (damage <= 3000)
            bonus->bonusD -= 3000;
    }
};
struct CSkillFutsuno : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage)
    {
        if (damage <= 1500)
            bonus->bonusD -= 1500;
    }
};
struct CSkillVelmort : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus) { bonus->bonusD -= 1000; }
};
struct CSkillMekaBarriar : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus) { bonus->bonusD -= 800; }
};
struct CSkillMagicBarrierC : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus) { bonus->bonusD -= 600; }
};
struct CSkillMekaBarriarWeak : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void ReduceDamage(BattleBonus* bonus) { bonus->bonusD -= 400; }
};
struct CSkillBreakLine : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void GetBattleBonus(BattleBonus* bonus)
    {
        bonus->bonusB += 10;
        bonus->bonusC += 10;
    }
};
struct CSkillDeathTrue : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void GetBattleBonus(BattleBonus* bonus)
    {
        bonus->bonusB += 15;
        bonus->bonusC += 15;
    }
};
struct CSkillDeath : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddBonus(BattleBonus* bonus)
    {
        bonus->bonusA += 10;
        bonus->bonusC += 10;
    }
};
struct CSkillArrowBless : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddBonus(BattleBonus* bonus) { bonus->bonusC += 10; }
};
struct CSkillOrigin : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddBonus(BattleBonus* bonus) { bonus->bonusA += 30; }
};
// DIVISION and TRUE_DIVISION: 30 when the holder's skill value is at least the other's.
struct CSkillDivision : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddBonus(BattleBonus* bonus, int holderSkill, int otherSkill)
    {
        int s = holderSkill >= otherSkill ? 30 : 10;
        bonus->bonusA += s;
        bonus->bonusC += s;
    }
};
struct CSkillMagicRelease : CSkillEffect {
    using CSkillEffect::CSkillEffect;
    static void AddReleaseBonus(int* first, int* second, int a, int b)
    {
        *first += a / 10;
        *second += b / 10;
    }
};

// The amounts of a skill's unit effect, before the caller bounds them.
struct SkillUnitChange {
    int morale = 0;        // added to morale (50..150)
    int heal = 0;          // HP restored
    int enRestore = 0;     // EN used lowered by
    int spRestore = 0;     // SP used lowered by
    int spValue = 0;       // added to the status's SP value
    int strengthBonus = 0; // added to the map strength bonus (0..400 - strength)
    int defenceBonus = 0;  // added to the map defence bonus (0..400 - defence)
    bool setAvoid = false; // TRUE_DIVISION: sets the AVOID flag
};
// hpValue, enValue: the status's HP and EN values; value: the caller's value (SPUP level).
SkillUnitChange GetSkillUnitChange(int id, int hpValue, int enValue, int morale, int value);

} // namespace VDR
