/*
 * Decides whether spirits, weapons and conditions may act on a unit's map status, and carries out
 * their changes. HP, EN and SP are kept as amounts used against a full value, so healing means
 * adding a negative amount. Changes to these and to morale pass through the Add functions, which
 * keep the ranges. Applying and removing a spirit share ChangeSpirit, which finds plain flag
 * effects through one table. The functions that change the status do not ask the matching
 * permission checks themselves, so callers ask first, for example CheckWeaponCondition before
 * ConsumeWeapon.
 */
#include "game/data/status_rules.h"

#include <algorithm>

#include "engine/core/int_clamp.h"
#include "game/data/items.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/weapon_info.h"
#include "game/tables/keyword_count.h"

namespace VDR {
namespace {

using Flag = CMapUnitStatus::EffectFlag;

VDR_KEYWORD_FAMILY(g_attackModeWords, KeywordGroup::GameData, "weapon attack mode", AttackModeKeys);
VDR_KEYWORD_FAMILY(g_statusTargetWords, KeywordGroup::GameData, "weapon condition target", StatusTargetKeys);

// Clamps in 64 bits before narrowing. When high is below low, high is raised to low, because
// std::clamp is undefined for a reversed range: with base strength 450 the bonus limit is 400 -
// 450 = -50, and the result is 0.
std::int32_t Bounded(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return static_cast<std::int32_t>(std::clamp(v, low, std::max(low, high)));
}

bool FlagSet(const CMapUnitStatus& s, int flag)
{
    return s.effectFlags[flag] != 0;
}

// The spirit to effect-flag table: the one place a spirit id meets the flag positions.
struct SpiritFlag {
    int spirit;
    int flag;
};
// Spirits that share a flag share its state as well: removing either one of such a pair clears the
// flag, whichever of them set it.
constexpr SpiritFlag kSpiritFlags[] = {
    {spirit::FIREBALL, Flag::kFlagFireball}, {spirit::SPIRIT, Flag::kFlagSpirit},
    {spirit::AVOID, Flag::kFlagAvoid},       {spirit::TOUGH, Flag::kFlagTough},
    {spirit::DEFENCE, Flag::kFlagDefence},   {spirit::CONCENT, Flag::kFlagConcent},
    {spirit::HIT, Flag::kFlagHit},           {spirit::SYNC, Flag::kFlagHit},
    {spirit::ACC, Flag::kFlagAcc},           {spirit::JUMP, Flag::kFlagJump},
    {spirit::AWAKE, Flag::kFlagAwake},       {spirit::SNIPE, Flag::kFlagSnipe},
    {spirit::DIRECT, Flag::kFlagDirect},     {spirit::CHARGE, Flag::kFlagCharge},
    {spirit::EASYON, Flag::kFlagEasyOn},     {spirit::FORTUNE, Flag::kFlagFortune},
    {spirit::BLESS, Flag::kFlagFortune},     {spirit::EFFORT, Flag::kFlagEffort},
    {spirit::CHEER, Flag::kFlagEffort},      {spirit::FAITH, Flag::kFlagFaith},
    {spirit::PROVO, Flag::kFlagProvo},
};

int HpValue(const CMapUnitStatus& s) { return s.battle[CBattleValues::kHp]; }
int EnValue(const CMapUnitStatus& s) { return s.battle[CBattleValues::kEn]; }

// Applies a spirit, or with remove takes it back. Taking back adds the opposite amount to the
// present value and restores no remembered one: morale 145 plus POWER stops at 150, and removal
// then gives 140.
void ChangeSpirit(int id, CMapUnitStatus* s, int value, bool remove)
{
    const int sign = remove ? -1 : 1;
    switch (id) {
    case spirit::AGAIN: case spirit::SPY: case spirit::SUPPLY:
        return;  // the unit's own state, or the unit's refill
    // Heals three tenths of the full HP, rounded down: 4567 gives 13701 / 10 = 1370. The product
    // is formed in 64 bits so that it cannot overflow.
    case spirit::GUTS: case spirit::TRUST:
        AddHpDamage(s, -sign * (3 * static_cast<std::int64_t>(HpValue(*s)) / 10));
        return;
    // Subtracting the full HP from the damage always ends at the lower limit 0. The damage healed
    // is not kept anywhere, so removal has nothing to give back.
    case spirit::VERYGUTS: case spirit::FRIEND:
        if (!remove)
            AddHpDamage(s, -static_cast<std::int64_t>(HpValue(*s)));
        return;
    case spirit::HOPE:
        AddSpUsed(s, -sign * 50);
        return;
    case spirit::POWER: case spirit::ENCOURAGE:
        AddMorale(s, sign * 10);
        return;
    case spirit::WEAK:
        AddMorale(s, -sign * 10);
        return;
    // The cleared counters are not remembered, so removal does nothing here.
    case spirit::PRAY:
        if (!remove)
            std::fill(std::begin(s->counters), std::end(s->counters), 0);
        return;
    // Runs each part through this same function, with the same value and direction. MIRACLE itself
    // must stay out of kParts, or the recursion would not end.
    case spirit::MIRACLE:
        for (int part : CSpiritMiracle::kParts)
            ChangeSpirit(part, s, value, remove);
        return;
    default:
        break;
    }
    // What remains are spirits that only raise a flag. An id missing from the table gives -1 and
    // must not reach the array access below.
    int flag = SpiritEffectFlag(id);
    if (flag < 0)
        return;
    s->effectFlags[flag] = remove ? 0 : 1;
    // FAITH also ends conditions already running; the flag then keeps new ones out through
    // IsConditionImmune.
    if (id == spirit::FAITH && !remove)
        std::fill(std::begin(s->counters), std::end(s->counters), 0);
    // For PROVO the value is the provoker's id; -1 stands for no provoker.
    if (id == spirit::PROVO)
        s->provokerId = remove ? -1 : value;
}

} // namespace

// The sum is formed in 64 bits, so a very large amount stops at the limit and does not wrap: 900
// damage of 1000 HP plus 300 gives 1000.
void AddHpDamage(CMapUnitStatus* s, std::int64_t amount)
{
    s->used[CBattleValues::kHp] = Bounded(static_cast<std::int64_t>(s->used[CBattleValues::kHp]) + amount, 0, HpValue(*s));
}

void AddEnUsed(CMapUnitStatus* s, std::int64_t amount)
{
    s->used[CBattleValues::kEn] = Bounded(static_cast<std::int64_t>(s->used[CBattleValues::kEn]) + amount, 0, EnValue(*s));
}

void AddSpUsed(CMapUnitStatus* s, std::int64_t amount)
{
    s->SetSpUsed(Bounded(static_cast<std::int64_t>(s->GetSpUsed()) + amount, 0, s->fund[CFundValues::kSp]));
}

void AddMorale(CMapUnitStatus* s, std::int64_t amount)
{
    s->morale = Bounded(static_cast<std::int64_t>(s->morale) + amount, 50, 150);
}

int SpiritEffectFlag(int spiritId)
{
    for (const SpiritFlag& entry : kSpiritFlags) {
        if (entry.spirit == spiritId)
            return entry.flag;
    }
    return -1;
}

// An id outside the spirit range is refused before anything is read from the user. The SP test
// uses the effective cost, not the slot's cost as given.
bool SpiritCanActivate(int spiritId, CMapUnitStatus& user, int cost)
{
    if (spiritId < 0 || spiritId >= spirit::COUNT)
        return false;
    // GetSkillLevel gives -1 for a skill that is not held, so CONCENT held at level 0 still
    // counts.
    bool hasConcent = user.GetSkillLevel(skill::CONCENT) >= 0;
    bool enoughSp = user.GetSp() >= GetEffectiveSpiritCost(spiritId, cost, hasConcent);
    switch (spiritId) {
    // Without damage on the user there is nothing to heal, so the SP would be spent for no effect.
    case spirit::GUTS: case spirit::VERYGUTS:
        return user.used[CBattleValues::kHp] != 0 && enoughSp;
    case spirit::POWER:
        return user.GetMorale() < 150 && enoughSp;
    // Only the SP is tested for these. All but MIRACLE have their own case in SpiritCanTarget,
    // where the unit they act on is judged.
    case spirit::AGAIN: case spirit::SYNC: case spirit::TRUST: case spirit::FRIEND:
    case spirit::SUPPLY: case spirit::HOPE: case spirit::ENCOURAGE: case spirit::BLESS:
    case spirit::CHEER: case spirit::PRAY: case spirit::WEAK: case spirit::PROVO:
    case spirit::MIRACLE: case spirit::SPY:
        return enoughSp;
    default: {
        // A self spirit with a flag: not while the flag is up.
        int flag = SpiritEffectFlag(spiritId);
        // A spirit without a flag gets -1, which skips the flag test and leaves the SP to decide.
        return !(flag >= 0 && FlagSet(user, flag)) && enoughSp;
    }
    }
}

// Mostly asks whether the spirit would still change something on the target, such as damage to
// heal or a flag not yet up. The user's SP is not looked at; that is SpiritCanActivate's part.
// Spirits without a case here cannot be aimed at a target.
bool SpiritCanTarget(int spiritId, CMapUnitStatus& target, const SpiritTargetFacts& facts)
{
    switch (spiritId) {
    case spirit::SYNC: return !FlagSet(target, Flag::kFlagHit);
    case spirit::AGAIN: return !facts.computerControlled && facts.actionState != 0;
    case spirit::TRUST: case spirit::FRIEND: return target.used[CBattleValues::kHp] > 0;
    case spirit::SUPPLY: return target.used[CBattleValues::kEn] > 0 || facts.ammunitionMissing;
    case spirit::HOPE: return target.GetSpUsed() > 0;
    case spirit::ENCOURAGE: return target.GetMorale() != 150;
    case spirit::SPY: return !facts.revealed;
    case spirit::WEAK: return target.GetMorale() > 50;
    case spirit::BLESS: return !FlagSet(target, Flag::kFlagFortune);
    case spirit::CHEER: return !FlagSet(target, Flag::kFlagEffort);
    case spirit::PRAY:
        // One running counter is enough, since PRAY clears them all.
        return std::any_of(std::begin(target.counters), std::end(target.counters), [](int c) { return c > 0; });
    case spirit::PROVO: return !FlagSet(target, Flag::kFlagProvo);
    default: return false;
    }
}

void ApplySpiritToStatus(int spiritId, CMapUnitStatus* status, int value)
{
    ChangeSpirit(spiritId, status, value, false);
}

void RemoveSpiritFromStatus(int spiritId, CMapUnitStatus* status, int value)
{
    ChangeSpirit(spiritId, status, value, true);
}

// The amounts are worked out from the status as it is at the call, also on removal, and are then
// added with the sign turned. Nothing records what an earlier call applied.
void ApplySkillToStatus(int skillId, CMapUnitStatus* s, int value, bool remove)
{
    SkillUnitChange c = GetSkillUnitChange(skillId, HpValue(*s), EnValue(*s), s->GetMorale(), value);
    const std::int64_t sign = remove ? -1 : 1;
    if (c.morale)
        AddMorale(s, sign * c.morale);
    if (c.heal)
        AddHpDamage(s, -sign * c.heal);
    if (c.enRestore)
        AddEnUsed(s, -sign * c.enRestore);
    if (c.spRestore)
        AddSpUsed(s, -sign * c.spRestore);
    // This changes the SP value itself, not the SP used. It comes after the restore above, which
    // is therefore bounded by the old value.
    if (c.spValue)
        s->fund[CFundValues::kSp] = orvascoEngine::ClampToInt(s->fund[CFundValues::kSp] + sign * c.spValue);
    if (c.strengthBonus) {
        // Base plus bonus may reach 400 at most: a base strength of 380 leaves room for 20, so a
        // change of 30 from zero is stored as 20.
        s->bonus[CFundValues::kStrength] = Bounded(s->bonus[CFundValues::kStrength] + sign * c.strengthBonus, 0,
                                                   400 - static_cast<std::int64_t>(s->fund[CFundValues::kStrength]));
    }
    if (c.defenceBonus) {
        s->bonus[CFundValues::kDefence] = Bounded(s->bonus[CFundValues::kDefence] + sign * c.defenceBonus, 0,
                                                  400 - static_cast<std::int64_t>(s->fund[CFundValues::kDefence]));
    }
    if (c.setAvoid && !remove)
        s->effectFlags[Flag::kFlagAvoid] = 1;
}

SkillUnitView MakeSkillUnitView(const CMapUnitStatus& status, bool pinch, bool playerSide)
{
    SkillUnitView view;
    view.morale = status.GetMorale();
    view.en = status.GetEn();
    view.currentHp = status.GetHp();
    view.skill = status.GetSkill();
    view.pinch = pinch;
    view.playerSide = playerSide;
    return view;
}

// Each test can only refuse; the morale comparison at the end decides for a weapon that passed the
// others. Neither ammunition nor EN is spent here.
bool CheckWeaponCondition(const CWeapon& weapon, CMapUnitStatus& user, bool afterMove, int userSide, int activeSide)
{
    const CWeaponInfo& d = weapon.definition;
    VDR_KEYWORD_HIT(g_attackModeWords, d.attackMode);
    // A COUNTER_SPECIAL weapon works only outside the user's own phase.
    if (d.attackMode == attack_mode::COUNTER_SPECIAL && activeSide == userSide)
        return false;
    // After a move the weapon needs attribute p, or a raised charge flag together with the absence
    // of attribute f. A weapon with f and without p is refused even under charge.
    if (afterMove && !WeaponAttr(d.p) && !(FlagSet(user, Flag::kFlagCharge) && !WeaponAttr(d.f)))
        return false;
    if (weapon.HasAmmunition() && weapon.currentAmmo <= 0)
        return false;
    if (user.GetEn() < d.enCost)
        return false;
    return user.GetMorale() >= d.moraleNeed;
}

// Tests nothing and must follow a successful CheckWeaponCondition: the ammunition count has no
// lower limit here, whereas the EN used stops at the full EN.
void ConsumeWeapon(CWeapon* weapon, CMapUnitStatus* user)
{
    if (weapon->HasAmmunition())
        --weapon->currentAmmo;
    AddEnUsed(user, weapon->definition.enCost);
}

// The target is not const because HasItem restarts the unit's item walk. Do not call this from
// inside a loop over the same unit's items.
bool IsConditionImmune(CMapUnitStatus& target)
{
    return FlagSet(target, Flag::kFlagFaith) || target.HasItem(kItemKorvel) || target.HasSkill(skill::COND_IGNORE);
}

// A condition weapon's target names the counter it starts.
static_assert(static_cast<int>(status_target::ACTION) == static_cast<int>(status_counter::kAction) &&
              static_cast<int>(status_target::MOVE) == static_cast<int>(status_counter::kMove) &&
              static_cast<int>(status_target::DEFENCE) == static_cast<int>(status_counter::kDefence) &&
              static_cast<int>(status_target::HIT) == static_cast<int>(status_counter::kHit) &&
              static_cast<int>(status_target::AVOID) == static_cast<int>(status_counter::kAvoid) &&
              static_cast<int>(status_target::EN) == static_cast<int>(CMapUnitStatus::kCounters));

// Immunity is tested first and so blocks the EN and morale effects too, not just the counters.
void ApplyConditionHit(const CWeaponInfo& weapon, CMapUnitStatus* target)
{
    if (IsConditionImmune(*target))
        return;
    VDR_KEYWORD_HIT(g_statusTargetWords, weapon.conditionTarget);
    switch (weapon.conditionTarget) {
    // The value is added to the EN used, so a positive one lowers the EN that is left.
    case status_target::EN:
        AddEnUsed(target, weapon.conditionValue);
        return;
    // Here the value is added as it stands, so only a negative one lowers morale.
    case status_target::MENTAL:
        AddMorale(target, weapon.conditionValue);
        return;
    default:
        // The target word is used directly as the counter index, and the range test keeps other
        // values away from the array. A counter already running is neither extended nor restarted.
        // A fresh one starts at three times the value: 2 gives 6.
        if (weapon.conditionTarget >= 0 && weapon.conditionTarget < CMapUnitStatus::kCounters) {
            std::int32_t& counter = target->counters[weapon.conditionTarget];
            if (counter <= 0)
                counter = orvascoEngine::ClampToInt(3 * static_cast<std::int64_t>(weapon.conditionValue));
        }
        return;
    }
}

void ApplyStatusHit(const CWeaponInfo& weapon, CMapUnitStatus* target)
{
    // Strength, magic, hit, avoid, defence and skill; the SP value is not used.
    for (int i = CFundValues::kStrength; i <= CFundValues::kSkill; ++i) {
        // A negative change can only use up bonus gained earlier. The lower limit of 0 keeps the
        // base value untouched: bonus 10 with a change of -25 ends at 0, not -15.
        std::int64_t raised = static_cast<std::int64_t>(target->bonus[i]) + weapon.statusBonus[i];
        target->bonus[i] = Bounded(raised, 0, 400 - static_cast<std::int64_t>(target->fund[i]));
    }
    AddMorale(target, weapon.moraleChange);
}

bool CureNeedsSupport(const CMapUnitStatus& target)
{
    return target.used[CBattleValues::kHp] > 0;
}

} // namespace VDR
