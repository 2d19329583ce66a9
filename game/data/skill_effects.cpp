/*
 * Works out what skills are worth in numbers: level bonuses, costs, whether a skill may act or
 * triggers, and how much it changes a unit. The rule functions take a skill id and plain unit
 * figures, and the effect objects read their level and EN costs through them with the id they
 * hold. The battle helpers accumulate into the caller's BattleBonus, so several skills can be
 * stacked on one. Rolls draw from a shared generator, so the number and order of draws affect
 * later results. CAbilityRegistry::Load builds an object per id, SYNC excepted, and files it under
 * that id.
 */
#include "game/data/skill_effects.h"

#include <algorithm>
#include <climits>

#include "engine/core/mt_random.h"
#include "game/data/keyword_tables.h"
#include "engine/core/int_clamp.h"

namespace VDR {
namespace {

// Index 0 is level 1, which gives nothing. The third column is power and rises by 50 at every even
// level, so level 4 gives 9, 9, 100.
constexpr std::array<SkillLevelRow, 9> kSpecterRows{{
    {0, 0, 0}, {3, 3, 50}, {6, 6, 50}, {9, 9, 100}, {12, 12, 100},
    {15, 15, 150}, {18, 18, 150}, {21, 21, 200}, {24, 24, 200},
}};
// From level 6 on, range and hit/evade rise in turn: level 7 adds 1 to the range, level 8 adds 5
// to hit and evade, level 9 adds 1 to the range again.
constexpr std::array<SkillLevelRow, 9> kMagicianRows{{
    {0, 0, 0}, {5, 5, 0}, {10, 10, 0}, {15, 15, 0}, {20, 20, 0},
    {25, 25, 0}, {25, 25, 1}, {30, 30, 1}, {30, 30, 2},
}};
// Level 1 is empty; level L from 2 on is 2(L-1), 2(L-1), 2(L-1)-1.
constexpr std::array<SkillLevelRow, 9> kVampireRows{{
    {0, 0, 0}, {2, 2, 1}, {4, 4, 3}, {6, 6, 5}, {8, 8, 7},
    {10, 10, 9}, {12, 12, 11}, {14, 14, 13}, {16, 16, 15},
}};

// Indexed by the level itself, so entry 0 is level 0, unlike the row tables above, which begin at
// level 1.
constexpr std::array<int, 10> kFundPowerCost{0, 20, 25, 30, 35, 40, 45, 50, 55, 60};
constexpr std::array<int, 10> kSpUpCost{0, 30, 35, 40, 45, 50, 55, 60, 65, 70};
// Ends at level 4; ReadLevelTable gives higher levels the last entry, 80.
constexpr std::array<int, 5> kBackupAttackCost{0, 50, 60, 70, 80};

struct SkillConstant {
    int id;
    int value;
};
// Costs that do not depend on the level. An id that is in neither this table nor the switch of
// SkillLevelValue costs 0.
constexpr SkillConstant kConstantCosts[] = {
    {skill::SPRECOVER, 100},  {skill::GUARD, 85},         {skill::BREAKLINE, 85},
    {skill::ATTACKER, 80},    {skill::MAGICSAVE, 80},     {skill::CONCENT, 80},
    {skill::MOVE_UP, 80},     {skill::BALLETSAVE, 80},    {skill::LINKAGEATTACK, 75},
    {skill::HITAWAY, 70},     {skill::IKIYOYO, 65},       {skill::FIGHTUP, 60},
    {skill::AGAINST, 60},     {skill::RITHM, 60},         {skill::BATTLESPIRIT, 50},
    {skill::REVENGE, 40},
};

constexpr SkillConstant kEnCosts[] = {
    {skill::MAGICBARRIER_A, 5}, {skill::MAGICBARRIER_B, 5},   {skill::MAGICBARRIER_C, 5},
    {skill::MAGICRELEASE, 5},   {skill::SELDANE, 5},          {skill::GORVANE, 5},
    {skill::DEATH_TRUE, 5},     {skill::FUTUREEYE, 5},        {skill::FUTSUNO, 5},
    {skill::ALTER_EGO, 5},      {skill::DEATH_EX, 5},         {skill::MEKA_BARRIAR, 5},
    {skill::FUTUREEYE_SECOND, 5}, {skill::COLA_BARRIAR, 5},   {skill::OPEN_GET, 5},
    {skill::MUDAI_SHIELD, 5},   {skill::MEKA_BARRIAR_WEAK, 5}, {skill::VELMORT, 10},
    {skill::CHALICE_CONECT, 10},
};

template <std::size_t N>
int ReadLevelTable(const std::array<int, N>& table, int level)
{
    // Has to come before the cast below: a negative level turned into size_t becomes huge and
    // would read the last entry instead of giving 0.
    if (level < 0)
        return 0;
    return table[std::min<std::size_t>(static_cast<std::size_t>(level), N - 1)];
}

SkillLevelRow ReadRow(const std::array<SkillLevelRow, 9>& rows, int level)
{
    if (level < 1)
        return {0, 0, 0};
    // Rows start at level 1, hence the - 1; level 12 is cut to 9 and reads index 8.
    return rows[std::min(level, 9) - 1];
}

using orvascoEngine::ClampToInt;

// "EN >= value + extra" without overflow for values from files.
bool EnAtLeast(const SkillUnitView& unit, int value, int extra)
{
    // Widening value first makes the sum 64-bit as well. With 10 EN already committed and an extra
    // of 5, the unit needs 15.
    return static_cast<std::int64_t>(unit.en) >= static_cast<std::int64_t>(value) + extra;
}

std::uint32_t Rand()
{
    return orvascoEngine::CMtRandom::Shared().Get();
}

} // namespace

SkillLevelRow SpecterRow(int level) { return ReadRow(kSpecterRows, level); }
SkillLevelRow MagicianRow(int level) { return ReadRow(kMagicianRows, level); }
SkillLevelRow VampireRow(int level) { return ReadRow(kVampireRows, level); }

int FundPowerBucket(int currentHp, int hpValue)
{
    // Guards the division. Bucket 9 also means no bonus, because FundPowerValue caps the level at
    // 9 and 9 - 9 is 0.
    if (hpValue <= 0)
        return 9;
    // The percentage is cut, not rounded: 909 of 1000 HP is 90 and falls in bucket 8, while 910 is
    // 91 and falls in bucket 9.
    std::int64_t p = static_cast<std::int64_t>(currentHp) * 100 / hpValue;
    if (p > 90)
        return 9;
    if (p <= 10)
        return 0;
    // 11..20 -> 1, ..., 81..90 -> 8
    return static_cast<int>((p - 1) / 10);
}

int FundPowerValue(int level, int bucket)
{
    if (level < 1)
        return 0;
    // Fewer HP mean a lower bucket and a higher value: level 3 gives 15 in bucket 0, 5 in bucket 2
    // and 0 from bucket 3 on.
    return std::max(0, 5 * (std::min(level, 9) - bucket));
}

// Skills whose cost grows with the level are handled in the switch; the others fall through to the
// constant list, where the level is ignored.
int SkillLevelValue(int id, int level)
{
    switch (id) {
    case skill::FUNDPOWER:
    case skill::COUNTER:
        return ReadLevelTable(kFundPowerCost, level);
    case skill::SPUP:
        return ReadLevelTable(kSpUpCost, level);
    case skill::BACKUPATTACK:
        return ReadLevelTable(kBackupAttackCost, level);
    // Computed instead of stored: level 0 gives 40, level 9 and above 130, a negative level 0.
    case skill::BACKUPDEFENCE:
        // Levels run 0..9 like the other tables.
        return level < 0 ? 0 : 10 * std::min(level, 9) + 40;
    default:
        break;
    }
    for (const SkillConstant& c : kConstantCosts) {
        if (c.id == id)
            return c.value;
    }
    return 0;
}

int SkillEnCost(int id)
{
    for (const SkillConstant& c : kEnCosts) {
        if (c.id == id)
            return c.value;
    }
    return 0;
}

bool PercentRoll(int chance)
{
    // The roll is 1 to 100, so a chance of 0 or less always fails and 100 or more always succeeds;
    // one number is drawn either way. The cast keeps the comparison signed, since against an
    // unsigned roll a negative chance would count as huge.
    return static_cast<int>(Rand() % 100) + 1 <= chance;
}

// Answers for this moment only and spends nothing: the EN cost comes from SkillEnCost. For the
// skills with a roll, two calls with the same unit can differ, so a caller should ask once and
// keep the answer.
bool SkillCanActivate(int id, const SkillUnitView& unit, int value)
{
    switch (id) {
    case skill::SPECTER: case skill::MAGICIAN: case skill::VAMPIRE: case skill::BACKUPATTACK:
    case skill::BACKUPDEFENCE: case skill::LINKAGEATTACK: case skill::REVENGE:
    case skill::HITAWAY: case skill::MAGICSAVE: case skill::BATTLESPIRIT: case skill::FIGHTUP:
    case skill::RITHM: case skill::AGAINST: case skill::SPUP: case skill::SPRECOVER:
    case skill::CONCENT: case skill::LUCKY: case skill::ARROWBLESS: case skill::TWELVECROSS:
    case skill::FLOAT: case skill::MOVE_UP: case skill::BALLETSAVE: case skill::IKIYOYO:
    case skill::COND_IGNORE: case skill::LOLI: case skill::DEKA: case skill::FIELD_IGNORE:
    case skill::KEHAI_SHADAN: case skill::HIYOKURENRI: case skill::LAND_IGNORE:
        return true;
    case skill::ATTACKER: case skill::GUARD: case skill::BREAKLINE: case skill::DEMON:
    case skill::FLY:
        return unit.morale >= 130;
    case skill::SUPERPOWER: case skill::DEATH: case skill::TWICE_ATTACK:
        return unit.morale >= 120;
    case skill::DEATH_TRUE: case skill::DEATH_EX:
        return unit.morale >= 110;
    case skill::MAGICBARRIER_A: case skill::MAGICBARRIER_B: case skill::MAGICBARRIER_C:
    case skill::MAGICRELEASE: case skill::FUTSUNO: case skill::MEKA_BARRIAR:
    case skill::COLA_BARRIAR: case skill::MUDAI_SHIELD: case skill::MEKA_BARRIAR_WEAK:
        // The needed 5 EN come on top of value, so a unit with 12 EN passes with 7 committed and
        // fails with 8.
        return EnAtLeast(unit, value, 5);
    case skill::GORVANE:
        return unit.morale >= 100 && EnAtLeast(unit, value, 5);
    case skill::VELMORT:
        return unit.morale >= 120 && unit.en >= 10;
    // The roll comes last, so a unit that fails the other tests draws nothing.
    case skill::SELDANE:
        // The divisor sets the odds in this group: % 2 is one in two, % 3 one in three, % 4 one in
        // four.
        return EnAtLeast(unit, value, 5) && unit.morale >= 140 && Rand() % 2 == 0;
    case skill::ALTER_EGO:
        return EnAtLeast(unit, value, 5) && unit.morale >= 130 && Rand() % 2 == 0;
    case skill::FUTUREEYE:
        return EnAtLeast(unit, value, 5) && unit.morale >= 130 && Rand() % 3 == 0;
    case skill::OPEN_GET:
        return EnAtLeast(unit, value, 5) && unit.morale >= 120 && Rand() % 4 == 0;
    case skill::FUTUREEYE_SECOND:
        return unit.morale >= 110 && Rand() % 100 < 50;
    case skill::SCAPEGOAT:
        return unit.morale >= 130 && EnAtLeast(unit, value, 25) && PercentRoll(50);
    case skill::CHALICE_CONECT:
        return EnAtLeast(unit, value, 10) && unit.morale >= 140;
    case skill::FUTOU:
        return unit.morale >= 130 && unit.pinch;
    default:
        // FUNDPOWER, COUNTER, BATTLEFOLLOW, ORIGIN, DIVISION, the recoveries, TWICE_ACTION,
        // TRUE_DIVISION, TWICE_ATTACK_ENEMY act through level, possession or trigger.
        return false;
    }
}

// Draws nothing from the generator, so it can be asked repeatedly without changing later rolls.
bool SkillCanTarget(int id, const SkillUnitView& unit, int value)
{
    // The map-weapon test of SELDANE: its activation without the roll.
    return id == skill::SELDANE && EnAtLeast(unit, value, 5) && unit.morale >= 130;
}

int CounterChance(const SkillUnitView& unit, const SkillUnitView& opponent, int value)
{
    // Ten points of skill weigh as much as one level, and the division cuts toward zero. Skill 180
    // against 150 at level 5 gives 3 + 5 = 8, which is 800 / 16 = 50 percent, or 25 for a unit not
    // on the player side.
    std::int64_t lead = (static_cast<std::int64_t>(unit.skill) - opponent.skill) / 10 + value;
    // Only the lower end is bounded; a result above 100 simply always succeeds in PercentRoll.
    std::int64_t chance = std::max<std::int64_t>(0, lead * 100 / 16);
    if (!unit.playerSide)
        chance /= 2;
    return ClampToInt(chance);
}

int BattleFollowChance(const SkillUnitView& unit, const SkillUnitView& opponent)
{
    // Equal skill gives 10 percent and each point of lead adds 1; from 5 points behind, the floor
    // of 5 holds.
    return ClampToInt(std::max<std::int64_t>(
        5, 10 + static_cast<std::int64_t>(unit.skill) - opponent.skill));
}

// The fixed conditions are tested before PercentRoll, so a unit that fails them uses up no random
// number. An id without a case never triggers.
bool SkillRollTrigger(int id, const SkillUnitView& unit, const SkillUnitView& opponent, int value)
{
    switch (id) {
    case skill::COUNTER:
        return PercentRoll(CounterChance(unit, opponent, value));
    case skill::BATTLEFOLLOW:
        // The HP test that BattleFollowChance leaves out: at 10 HP or less there is no follow,
        // whatever the chance.
        if (unit.currentHp <= 10)
            return false;
        return PercentRoll(BattleFollowChance(unit, opponent));
    case skill::DEATH_TRUE:
        if (!EnAtLeast(unit, value, 5) || unit.morale < 130)
            return false;
        // Equal skill counts for the holder and gives 75 percent.
        return PercentRoll(unit.skill < opponent.skill ? 10 : 75);
    case skill::DEATH_EX:
        return unit.morale >= 140;
    default:
        return false;
    }
}

// Only computes amounts; nothing is applied here. Fields a skill does not touch keep their zero
// defaults, so the caller can apply the whole struct for any id.
SkillUnitChange GetSkillUnitChange(int id, int hpValue, int enValue, int morale, int value)
{
    // k tenths of base, multiplied in 64 bits before dividing so that large values do not overflow
    // and little is lost: 3 tenths of 4505 is 1351.
    auto tenths = [](int base, int k) {
        return ClampToInt(static_cast<std::int64_t>(base) * k / 10);
    };
    SkillUnitChange c;
    switch (id) {
    case skill::BATTLESPIRIT: c.morale = 5; break;
    case skill::FIGHTUP: case skill::AGAINST: c.morale = 2; break;
    case skill::RITHM: case skill::IKIYOYO: c.morale = 1; break;
    case skill::SPUP: c.spValue = ClampToInt(static_cast<std::int64_t>(value) * 6); break;
    case skill::SPRECOVER: c.spRestore = 10; break;
    case skill::HP_RECOVER_S: c.heal = tenths(hpValue, 1); break;
    case skill::HP_RECOVER_M: c.heal = tenths(hpValue, 2); break;
    case skill::HP_RECOVER_L: c.heal = tenths(hpValue, 3); break;
    case skill::EN_RECOVER_S: c.enRestore = tenths(enValue, 1); break;
    case skill::EN_RECOVER_M: c.enRestore = tenths(enValue, 2); break;
    case skill::EN_RECOVER_L: c.enRestore = tenths(enValue, 3); break;
    case skill::SELDANE: c.heal = hpValue / 10; break;
    case skill::CHALICE_CONECT:
        // Below 130 morale only a tenth of the EN comes back; from 130 on it is a fifth of both HP
        // and EN.
        if (morale < 130) {
            c.enRestore = enValue / 10;
        } else {
            c.heal = tenths(hpValue, 2);
            c.enRestore = tenths(enValue, 2);
        }
        break;
    case skill::TRUE_DIVISION: c.setAvoid = morale >= 130; break;
    case skill::SUPERPOWER: c.strengthBonus = 30; break;
    case skill::ORIGIN: c.defenceBonus = 30; break;
    default: break;
    }
    return c;
}

SkillLevelRow CSkillSpecter::Row(int skillId, int level)
{
    // Any id other than MAGICIAN reads the SPECTER table, so callers must pass one of these two.
    return skillId == skill::MAGICIAN ? MagicianRow(level) : SpecterRow(level);
}

void CSkillSpecter::AddLevelBonus(BattleBonus* bonus, int skillId, int level)
{
    // The third column is left out here because it is not a hit or evade figure; AddLevelValue
    // hands it out separately.
    SkillLevelRow row = Row(skillId, level);
    bonus->bonusA += row.hit;
    bonus->bonusC += row.evade;
}

void CSkillVampire::AddLevelBonus(BattleBonus* bonus, int level)
{
    SkillLevelRow row = VampireRow(level);
    bonus->bonusA += row.hit;
    bonus->bonusC += row.evade;
}

void CSkillVampire::AddScaledBonus(BattleBonus* bonus, int level, int toughness)
{
    // The third column is a percentage of toughness: level 5 has 7, so a toughness of 1500 adds
    // 105.
    bonus->bonusB += ClampToInt(static_cast<std::int64_t>(VampireRow(level).third) * toughness / 100);
}

void CSkillFundPower::AddLevelBonus(BattleBonus* bonus, int level, int currentHp, int hpValue)
{
    // At level 5 with 2000 of 5000 HP, 40 percent is bucket 3 and both figures rise by 5 x (5 - 3)
    // = 10.
    int v = FundPowerValue(level, FundPowerBucket(currentHp, hpValue));
    bonus->bonusA += v;
    bonus->bonusC += v;
}

void CSkillFundPower::AddScaledBonus(BattleBonus* bonus, int level, int currentHp, int hpValue,
                                     int toughness)
{
    int v = FundPowerValue(level, FundPowerBucket(currentHp, hpValue));
    // The same value used as a percentage: 10 with a toughness of 1500 adds 150.
    bonus->bonusB += ClampToInt(static_cast<std::int64_t>(v) * toughness / 100);
}

void CSkillFutou::ReduceDamage(BattleBonus* bonus, int damage)
{
    // Takes off nine tenths as a negative amount: 5000 damage adds -4500. Casting before the
    // product keeps it in 64 bits.
    bonus->bonusD += ClampToInt(-9 * static_cast<std::int64_t>(damage) / 10);
}

} // namespace VDR

namespace VDR {
namespace {


template <class T>
std::unique_ptr<CAbilityEffect> Make(int id)
{
    // Indexes the key table unchecked, so id must lie in 0 to COUNT - 1, as the loop in Load
    // ensures.
    return std::make_unique<T>(id, SkillKeys[id]);
}

// The class of each id: the ones whose helpers the battle code calls have their own.
std::unique_ptr<CAbilityEffect> CreateSkillEffect(int id)
{
    // Ids share a class when their helper figure is the same, as with the fifth of the damage in
    // CSkillAttacker. Each object still keeps its own id, so its level value and EN cost stay its
    // own.
    switch (id) {
    case skill::SPECTER: case skill::MAGICIAN: return Make<CSkillSpecter>(id);
    case skill::VAMPIRE: return Make<CSkillVampire>(id);
    case skill::FUNDPOWER: return Make<CSkillFundPower>(id);
    case skill::ATTACKER: case skill::REVENGE: case skill::CHALICE_CONECT:
        return Make<CSkillAttacker>(id);
    case skill::DEMON: return Make<CSkillDemon>(id);
    case skill::GUARD: return Make<CSkillGuard>(id);
    case skill::FUTOU: return Make<CSkillFutou>(id);
    case skill::GORVANE: return Make<CSkillGorvane>(id);
    case skill::TWELVECROSS: return Make<CSkillTwelveCross>(id);
    case skill::COLA_BARRIAR: return Make<CSkillColaBarriar>(id);
    case skill::FUTSUNO: return Make<CSkillFutsuno>(id);
    case skill::VELMORT: case skill::MAGICBARRIER_A: case skill::MUDAI_SHIELD:
        return Make<CSkillVelmort>(id);
    case skill::MEKA_BARRIAR: case skill::MAGICBARRIER_B: return Make<CSkillMekaBarriar>(id);
    case skill::MAGICBARRIER_C: return Make<CSkillMagicBarrierC>(id);
    case skill::MEKA_BARRIAR_WEAK: return Make<CSkillMekaBarriarWeak>(id);
    case skill::BREAKLINE: case skill::DEATH_EX: return Make<CSkillBreakLine>(id);
    case skill::DEATH_TRUE: return Make<CSkillDeathTrue>(id);
    case skill::DEATH: return Make<CSkillDeath>(id);
    case skill::ARROWBLESS: return Make<CSkillArrowBless>(id);
    case skill::ORIGIN: return Make<CSkillOrigin>(id);
    case skill::DIVISION: case skill::TRUE_DIVISION: return Make<CSkillDivision>(id);
    case skill::MAGICRELEASE: return Make<CSkillMagicRelease>(id);
    case skill::SYNC: return nullptr;  // a key without an effect
    default: return Make<CSkillEffect>(id);
    }
}

} // namespace

const char* SkillKey(int id)
{
    return id >= 0 && id < skill::COUNT ? SkillKeys[id] : "";
}

void CAbilityRegistry::Load(const std::string& path)
{
    LoadIcons(path);
    ClearEffects();
    for (int id = 0; id < skill::COUNT; ++id) {
        // SYNC yields null and is skipped, so nothing is filed for its id; the other ids keep
        // their positions.
        if (std::unique_ptr<CAbilityEffect> effect = CreateSkillEffect(id))
            File(id, std::move(effect));
    }
}

} // namespace VDR
