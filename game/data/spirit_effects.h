// The spirit commands: the effect objects of the spirit registry, their cost, activation and
// targeting rules, the display-name table and the helpers the battle rules call directly.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/data/ability_effect.h"
#include "game/data/battle_bonus.h"
#include "game/data/weapon_range_bonus.h"

namespace VDR {

// Spirit ids: positions in the spirit keyword table.
namespace spirit {
enum : int {
    FIREBALL, SPIRIT, AVOID, TOUGH, DEFENCE, CONCENT, HIT, SYNC, ACC, JUMP, AWAKE, AGAIN, GUTS,
    VERYGUTS, TRUST, FRIEND, SUPPLY, HOPE, POWER, ENCOURAGE, SNIPE, DIRECT, CHARGE, SPY, WEAK,
    EASYON, MIRACLE, FORTUNE, BLESS, EFFORT, CHEER, FAITH, PRAY, PROVO,
    COUNT
};
} // namespace spirit

// The keyword of a spirit id ("" outside 0..33).
const char* SpiritKey(int id);

// 0 the user itself, 1 an ally, 2 an enemy; 0 for any id outside the table.
int GetSpiritTargetKind(int spiritId);

// Fills the spirit name table of the global tables: spirit id -> display name (CP932), with
// -1 for "--------".
void BuildSpiritNameTable();

// The SP a spirit really costs: the slot's cost, x 4 / 5 with the skill CONCENT; SPY always
// needs at least 1.
int GetEffectiveSpiritCost(int spiritId, int cost, bool hasConcent);


class CSpiritEffect : public CAbilityEffect {
public:
    CSpiritEffect(int id, std::string key) : CAbilityEffect(std::move(key)), m_id(id) {}
    int GetId() const { return m_id; }

private:
    int m_id;
};

struct CSpiritFireball : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void AddDamage(BattleBonus* bonus, int damage) { bonus->bonusD += damage; }
};
struct CSpiritSpirit : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void AddDamage(BattleBonus* bonus, int damage);
};
struct CSpiritDefence : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void ReduceDamage(BattleBonus* bonus, int damage);
};
struct CSpiritConcent : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void GetBattleBonus(BattleBonus* bonus)
    {
        bonus->bonusB += 30;
        bonus->bonusC += 30;
    }
};
struct CSpiritSnipe : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void GetBattleBonus(BattleBonus* bonus) { bonus->bonusB += 50; }
    static void AddRange(WeaponRangeBonus* range);
};
struct CSpiritAcc : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    static void AddMove(int* move) { *move += 3; }
};
struct CSpiritJump : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
    // The second of the (move, jump) pair.
    static void AddJump(int* jump) { *jump += 4; }
};
struct CSpiritSupply : CSpiritEffect {
    using CSpiritEffect::CSpiritEffect;
};

// MIRACLE: the effects of ACC, JUMP, FIREBALL, HIT, AVOID, POWER, FORTUNE and EFFORT in order,
// owned and created with empty keys.
class CSpiritMiracle : public CSpiritEffect {
public:
    CSpiritMiracle(int id, std::string key);
    static constexpr int kParts[8] = {spirit::ACC,   spirit::JUMP,  spirit::FIREBALL,
                                      spirit::HIT,   spirit::AVOID, spirit::POWER,
                                      spirit::FORTUNE, spirit::EFFORT};
    const CSpiritEffect& Part(int i) const { return *m_parts[i]; }

private:
    std::unique_ptr<CSpiritEffect> m_parts[8];
};

// Creates the effect object of one spirit id with the given key (empty for MIRACLE's parts).
std::unique_ptr<CSpiritEffect> CreateSpiritEffect(int id, const std::string& key);

class CSpiritRegistry : public CAbilityRegistry {
public:
    void Load(const std::string& path) override;
};

} // namespace VDR
