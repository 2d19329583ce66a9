/*
 * Rolls an attack into the world's battle record: who strikes first, whether each blow lands, its
 * damage and which skills act. Run copies the attack's figures and RunRounds orders the blows,
 * each made by DoRound, which uses RollHit and then CalcRoundDamage. HP and EN are not lowered
 * here, so what earlier rounds cost is passed along as EN used and damage so far. Some unit state
 * does change at once: one-shot flags are cleared, both units are revealed, and a MAGICRELEASE
 * alters weapon power and toughness until UndoRelease takes it back.
 */
#include "game/map/rules/battle_exchange.h"

#include <cstdint>

#include "engine/core/error_log.h"
#include "game/data/battle_bonus.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

using Flag = CMapUnitStatus::EffectFlag;
using i64 = std::int64_t;

bool IsZolter(const CWeapon* w)
{
    // A null weapon simply fails the test, so EntryWeapon's result can be passed in unchecked.
    return w && (IsNamedWeapon(*w, "ZOLTER") || IsNamedWeapon(*w, "ZOLTER_ENEMY"));
}

bool IsBrennik(const CWeapon* w)
{
    return w && (IsNamedWeapon(*w, "BRENNIK") || IsNamedWeapon(*w, "BRENNIK_ENEMY"));
}

void Record(CBattleRecordBase* r, int id, bool addCost)
{
    r->activatedSkills.insert(id);
    // The sum is made in 64 bits and then clamped, so a large total is limited instead of
    // overflowing. Without addCost the skill is listed but costs no EN.
    if (addCost)
        r->skillEn = ClampInt(static_cast<i64>(r->skillEn) + SkillCost(id));
}

// The damage-reduction skills in the order they are asked; the barriers against `m` weapons
// only when the target has none of the first row.
constexpr int kReduceSkills[] = {skill::GORVANE,      skill::TWELVECROSS,  skill::FUTSUNO,
                                 skill::VELMORT,      skill::MUDAI_SHIELD, skill::MEKA_BARRIAR,
                                 skill::MEKA_BARRIAR_WEAK};
constexpr int kMagicBarriers[] = {skill::MAGICBARRIER_A, skill::MAGICBARRIER_B, skill::MAGICBARRIER_C,
                                  skill::COLA_BARRIAR};
// The avoid skills; the first the target possesses decides alone.
constexpr int kAvoidOrder[] = {skill::FUTUREEYE, skill::ALTER_EGO, skill::DEATH_TRUE, skill::OPEN_GET,
                               skill::SELDANE};

} // namespace

// Returns how much the chosen skill takes off, also when ignoreReductions keeps the damage as it
// was. With damage 3000 and a bonus of -800 the damage becomes 2200 and the result is 800;
// ignored, the damage stays 3000 and nothing is recorded, but 800 still tells the caller that a
// reduction was overcome. The damage may come out negative, which the caller has to limit.
int ApplyDamageReduceSkills(int* damage, CMapUnit* target, CBattleRecordBase* targetResult, int enUsedTarget,
                            bool weaponHasM, bool weaponHasT, CSlgWorld* world, bool ignoreReductions)
{
    int chosen = -1;
    for (int id : kReduceSkills) {
        if (UnitHasSkill(target, id)) {
            chosen = id;
            break;
        }
    }
    if (chosen < 0 && weaponHasM) {
        for (int id : kMagicBarriers) {
            if (UnitHasSkill(target, id)) {
                chosen = id;
                break;
            }
        }
    }
    // The first skill found is the only one tried: if it cannot activate, later ones are not asked
    // and the damage stays whole.
    if (chosen < 0 || !UnitCanActivate(target, chosen, enUsedTarget))
        return 0;
    BattleBonus b;
    switch (chosen) {
    case skill::GORVANE: CSkillGorvane::ReduceDamage(&b, *damage); break;
    case skill::TWELVECROSS: CSkillTwelveCross::ReduceDamage(&b, *damage); break;
    case skill::FUTSUNO: CSkillFutsuno::ReduceDamage(&b, *damage); break;
    case skill::VELMORT:
        for (int i = 0; i < (weaponHasT ? 3 : 1); ++i)
            CSkillVelmort::ReduceDamage(&b);
        break;
    case skill::MUDAI_SHIELD: case skill::MAGICBARRIER_A: CSkillVelmort::ReduceDamage(&b); break;
    case skill::MEKA_BARRIAR: case skill::MAGICBARRIER_B: CSkillMekaBarriar::ReduceDamage(&b); break;
    case skill::MAGICBARRIER_C: CSkillMagicBarrierC::ReduceDamage(&b); break;
    case skill::MEKA_BARRIAR_WEAK: CSkillMekaBarriarWeak::ReduceDamage(&b); break;
    case skill::COLA_BARRIAR: CSkillColaBarriar::ReduceDamage(&b, *damage); break;
    default: break;
    }
    if (!ignoreReductions) {
        // TWELVECROSS is recorded without an EN cost; the other reductions charge theirs to the
        // target's result.
        Record(targetResult, chosen, chosen != skill::TWELVECROSS);
        *damage = ClampInt(static_cast<i64>(*damage) + b.bonusD);
    }
    return -b.bonusD;
}

bool TryAvoidSkills(CMapUnit* target, CBattleRecordBase* targetResult, int enUsedTarget, CSlgWorld* world,
                    CMapUnit* attacker, CBattleRecordBase* attackerAction)
{
    // True means the blow is dodged. An attacker with the DIRECT flag, or one whose DEATH_EX
    // triggers, ends the question before the target's skills are asked, so the target spends no EN
    // on them.
    if (HasFlag(attacker, Flag::kFlagDirect))
        return false;
    if (UnitHasSkill(attacker, skill::DEATH_EX) && UnitRollTrigger(attacker, target, skill::DEATH_EX, 0)) {
        attackerAction->activatedSkills.insert(skill::DEATH_EX);
        attackerAction->skillEn = SkillCost(skill::DEATH_EX);
        return false;
    }
    for (int id : kAvoidOrder) {
        if (!UnitHasSkill(target, id))
            continue;
        // DEATH_TRUE has to win a trigger roll; the others need only be able to activate. A
        // failure ends the search even if the target has a later avoid skill too.
        const bool pass = id == skill::DEATH_TRUE ? UnitRollTrigger(target, attacker, id, enUsedTarget)
                                                  : UnitCanActivate(target, id, enUsedTarget);
        if (!pass)
            return false;
        Record(targetResult, id, true);
        return true;
    }
    return false;
}

CWeapon* CBattleExchange::EntryWeapon(int i, CSlgWorld* world) const
{
    // The weapon field also carries the reaction of a participant that does not strike; anything
    // below 0 is therefore not looked up as a weapon.
    const std::int32_t id = entries[i].weapon;
    return id >= 0 ? world->FindWeapon(id) : nullptr;
}

void CBattleExchange::ConsumeOneShotSpirits(CMapUnit* unit, bool hit, const CWeapon* weapon)
{
    if (!unit)
        return;
    // A hit uses up one of the two: with both flags set SPIRIT goes and FIREBALL stays for a later
    // hit. EASYON and SNIPE go even on a miss, while DIRECT survives the use of a STATUS weapon.
    // Call this after the unit's last blow with the weapon, since the rounds still read these
    // flags.
    if (hit) {
        if (HasFlag(unit, Flag::kFlagSpirit))
            ClearFlag(unit, Flag::kFlagSpirit);
        else
            ClearFlag(unit, Flag::kFlagFireball);
    }
    ClearFlag(unit, Flag::kFlagEasyOn);
    ClearFlag(unit, Flag::kFlagSnipe);
    if (!weapon || weapon->definition.kind != weapon_kind::STATUS)
        ClearFlag(unit, Flag::kFlagDirect);
}

void FigureCriticalRates(const BattleParticipant (&entries)[4], CSlgWorld* world, std::int32_t (&rates)[4])
{
    // Striker and target of each round kind.
    static constexpr int kBlows[4][2] = {{0, 1}, {1, 0}, {2, 1}, {0, 3}};
    for (int kind = 0; kind < 4; ++kind) {
        const BattleParticipant& striker = entries[kBlows[kind][0]];
        const CMapUnit* target = entries[kBlows[kind][1]].unit;
        const CWeapon* weapon = striker.weapon >= 0 && world ? world->FindWeapon(striker.weapon) : nullptr;
        rates[kind] = striker.unit && target && weapon ? CalcCriticalRate(striker.unit, *weapon, target, world) : 0;
    }
}

void CBattleExchange::Run(const AttackRecord& attack, CSlgWorld* world)
{
    for (int i = 0; i < kEntries; ++i) {
        // The entries are copied because DoRound changes one of them (the defence supporter's
        // reaction), and the attack record must stay as it was.
        entries[i] = attack.participants[i];
        criticalRates[i] = attack.criticalRates[i];
    }
    attackDistance = attack.distance;
    counterDistance = attack.counterDistance;
    attackHeightDifference = attack.attackerHeight;
    counterHeightDifference = attack.defenderHeight;
    RunRounds(world);
}

void CBattleExchange::RunRounds(CSlgWorld* world)
{
    m_record = world->battleRecord.get();
    if (!m_record) {
        orvascoEngine::CErrorLog::Instance().Out("CBattleExchange::Run: no battle record");
        return;
    }
    CBattleRecord& rec = *m_record;
    rec.Reset();
    world->BeginAttackResult();
    releaseSide = -1;
    releasePowerBoost = 0;
    releaseToughBoost = 0;

    CMapUnit* attacker = entries[0].unit;
    CMapUnit* defender = entries[1].unit;
    rec.sides[0].unit = attacker;
    rec.sides[1].unit = defender;
    // Supporters join only when they play, and a side's weapon only when it fires: what an
    // earlier exchange left there is no part of this one (the application would consume it).
    rec.sides[2].unit = nullptr;
    rec.sides[3].unit = nullptr;
    for (CBattleSide& side : rec.sides)
        side.action.weapon = nullptr;
    rec.attackerIsPlayer = attacker && attacker->side == unit_side::kPlayer ? 1 : 0;
    rec.backgroundName = world->grid ? world->grid->demoBackground : std::string();
    if (!attacker || !defender) {
        orvascoEngine::CErrorLog::Instance().Out("CBattleExchange::Run: attacker or defender missing");
        return;
    }

    CBattleSide& s0 = rec.sides[0];
    CBattleSide& s1 = rec.sides[1];
    const bool defenceSupporter = entries[3].unit != nullptr;
    CWeapon* defenderWeapon = EntryWeapon(1, world);

    // The weapon is tested first so that a defender who only reacts makes no roll for striking
    // first.
    if (entries[1].weapon >= 0 && DefenderStrikesFirst(defender, defenderWeapon, attacker, world)) {
        s1.action.activatedSkills.insert(skill::COUNTER);
        const bool counterHit = DoRound(1, 0, 0, 0, world, 0);
        ConsumeOneShotSpirits(defender, counterHit, defenderWeapon);
        if (!s1.action.destroyed) {
            // EN is not yet taken from the units, so the rounds get it as sums: for the attacker
            // what the counter's condition drained plus its own skills as a target, for the
            // defender its skills and its weapon's cost.
            const int enUsedA = ClampInt(static_cast<i64>(s1.action.enDamage) + s0.result.skillEn);
            const int enUsedB = ClampInt(static_cast<i64>(s1.action.skillEn) + s1.action.weaponEn);
            const bool roundHit = DoRound(0, 1, enUsedA, enUsedB, world, 0);
            const bool extra = ExtraRound(s0.result.skillEn, world);
            ConsumeOneShotSpirits(attacker, extra || roundHit, EntryWeapon(0, world));
        } else {
            // The attacker never fired; the presentation still shows its weapon.
            s0.action.weapon = EntryWeapon(0, world);
        }
    } else {
        const bool roundHit = DoRound(0, 1, 0, 0, world, 0);
        const bool extra = ExtraRound(0, world);
        // The spirits go only after ExtraRound, because the repeated blow on the supporter must
        // still find the flags. A hit in either round counts.
        ConsumeOneShotSpirits(attacker, extra || roundHit, EntryWeapon(0, world));
        // With a defence supporter the destroyed flag can only speak of that supporter, so the
        // defender still stands and may counter.
        if (entries[1].weapon >= 0 && (defenceSupporter || !s0.action.destroyed)) {
            const int enUsedA = ClampInt(static_cast<i64>(s0.action.enDamage) + s1.result.skillEn);
            const int enUsedB = ClampInt(static_cast<i64>(s0.action.skillEn) + s0.action.weaponEn);
            const bool counterHit = DoRound(1, 0, enUsedA, enUsedB, world, 0);
            ConsumeOneShotSpirits(defender, counterHit, defenderWeapon);
        }
    }

    // The support attack needs the attacker to have survived the counter and the defender to be
    // standing; as above, a kill on a defence supporter does not prevent it.
    if (!s1.action.destroyed && (defenceSupporter || !s0.action.destroyed) && entries[2].unit) {
        rec.sides[2].unit = entries[2].unit;
        const int enUsedB = ClampInt(static_cast<i64>(s1.result.skillEn) + s1.action.weaponEn + s0.action.enDamage +
                                     s1.action.skillEn);
        // The main attack's damage counts towards the kill: a defender with 1000 HP that took 700
        // falls to a support blow of 400. With a defence supporter the defender itself has lost
        // nothing to the main attack.
        const int soFar = defenceSupporter ? 0 : s0.action.damage;
        DoRound(2, 1, 0, enUsedB, world, soFar);
        // The supporter spends its spirits on its own round, as the attacker did on its own;
        // counted as a miss, since FIREBALL and SPIRIT never multiply a support attack's damage.
        ConsumeOneShotSpirits(entries[2].unit, false, EntryWeapon(2, world));
    }

    // The record keeps which side released; only the boosts go.
    const int released = releaseSide;
    UndoRelease();
    releaseSide = released;
}

void CBattleExchange::UndoRelease()
{
    if (releaseSide >= 0 && m_record) {
        CBattleSide& side = m_record->sides[releaseSide];
        if (CMapUnit* u = side.unit) {
            CMapUnitStatus& s = u->status;
            // The used value is what gets subtracted from the battle value, so DoRound took the
            // boost off it and it is added back here. A boost of -60 turns a used value of 20 into
            // 80 during the release and back into 20 now. It is held to the battle value, so the
            // remaining toughness does not fall below 0.
            i64 used = static_cast<i64>(s.used[CBattleValues::kTough]) + releaseToughBoost;
            if (static_cast<i64>(s.battle[CBattleValues::kTough]) - used < 0)
                used = s.battle[CBattleValues::kTough];
            s.used[CBattleValues::kTough] = ClampInt(used);
        }
        // The boost sits in the weapon instance's own definition; left there, it would carry over
        // into later attacks. The weapon is found through the side's action, which must not have
        // been reset yet.
        if (CWeapon* w = side.action.weapon)
            w->definition.power = ClampInt(static_cast<i64>(w->definition.power) - releasePowerBoost);
    }
    releaseSide = -1;
    releasePowerBoost = 0;
    releaseToughBoost = 0;
}

bool CBattleExchange::DefenderStrikesFirst(CMapUnit* defender, CWeapon* defenderWeapon, CMapUnit* attacker,
                                           CSlgWorld* world)
{
    // A BRENNIK always strikes first. A ZOLTER must wait, because its damage is copied from the
    // attack it answers. Otherwise the VENDRIC item gets its roll, and then the COUNTER skill,
    // which needs level 1 or more.
    if (IsBrennik(defenderWeapon))
        return true;
    if (IsZolter(defenderWeapon))
        return false;
    if (defender->status.HasItem(kItemVendric) && ItemActivationRoll(kItemVendric))
        return true;
    const int level = UnitSkillLevel(defender, skill::COUNTER);
    if (level <= 0)
        return false;
    return UnitRollTrigger(defender, attacker, skill::COUNTER, level);
}

bool CBattleExchange::ExtraRound(int enUsedAttacker, CSlgWorld* world)
{
    CBattleRecord& rec = *m_record;
    // The supporter steps in only when the main attack did not miss, so an evaded attack leaves it
    // out of the fight.
    if (rec.sides[1].result.code == battle_result::kMissed || !entries[3].unit)
        return false;
    // The supporter takes the hit: what the defender received is discarded. The attack is made
    // again against the supporter, and a release of the attacker's with it: its boost, its EN
    // and its entry in the record go together.
    if (releaseSide == 0)
        UndoRelease();
    rec.sides[0].action.Reset();
    rec.sides[1].result.Reset();
    rec.sides[3].unit = entries[3].unit;
    DoRound(0, 3, enUsedAttacker, 0, world, 0);
    return true;
}

// Side a strikes side b; true means the blow landed. enUsedA and enUsedB are the EN each has lost
// or committed earlier in this exchange, which the units' status does not show yet. damageSoFarB
// is the damage b has already taken in the same way.
bool CBattleExchange::DoRound(int a, int b, int enUsedA, int enUsedB, CSlgWorld* world, int damageSoFarB)
{
    if (!m_record)
        m_record = world->battleRecord.get();
    if (!m_record)
        return false;
    CBattleRecord& rec = *m_record;
    CMapUnit* ua = entries[a].unit;
    CMapUnit* ub = entries[b].unit;
    if (!ua || !ub)
        return false;
    CWeapon* w = EntryWeapon(a, world);
    if (!w) {
        // Nothing happens: the recording side keeps its -4 and no result is applied for it.
        orvascoEngine::CErrorLog::Instance().Out("CBattleExchange::DoRound: weapon instance %d of side %d missing",
                                                 entries[a].weapon, a);
        return false;
    }
    CBattleAction& action = rec.sides[a].action;
    // Both units are revealed whether or not the blow then lands.
    ua->placement.revealed = 1;
    ub->placement.revealed = 1;
    const CWeaponInfo& def = w->definition;
    const i64 cost = def.enCost;

    const int chaliceValue = ClampInt(cost + (a == 1 ? enUsedA : 0));
    if (UnitHasSkill(ua, skill::CHALICE_CONECT) && UnitCanActivate(ua, skill::CHALICE_CONECT, chaliceValue)) {
        action.activatedSkills.insert(skill::CHALICE_CONECT);
        action.skillEn = SkillCost(skill::CHALICE_CONECT);
    }
    // Only the counter is refused for lack of EN. With 30 EN left, 15 already used and a cost of
    // 20, the need of 35 is too much; with 35 EN it would fire. kNothing on side b keeps
    // ApplyAttackResult from applying the round.
    if (a == 1 && static_cast<i64>(ua->status.GetEn()) < enUsedA + cost) {
        rec.sides[b].result.code = battle_result::kNothing;
        return false;
    }
    const int committed = ClampInt(enUsedA + cost);
    // Only the attacker and the defender can release, and not while another release is in force,
    // since a single pair of boosts is kept for UndoRelease.
    if ((a == 0 || a == 1) && releaseSide < 0 && UnitHasSkill(ua, skill::MAGICRELEASE) &&
        !action.HasActivatedSkill(skill::MAGICRELEASE) && UnitCanActivate(ua, skill::MAGICRELEASE, committed)) {
        releaseSide = a;
        // The boosts are figured from the power and toughness before the release, so this must
        // come ahead of the changes below.
        CSkillMagicRelease::AddReleaseBonus(&releasePowerBoost, &releaseToughBoost, def.power, ua->status.GetTough());
        Record(&action, skill::MAGICRELEASE, true);
        ua->status.used[CBattleValues::kTough] =
            ClampInt(static_cast<i64>(ua->status.used[CBattleValues::kTough]) - releaseToughBoost);
        w->definition.power = ClampInt(static_cast<i64>(w->definition.power) + releasePowerBoost);
    }
    // Set before the hit is rolled, so a missed shot still has its weapon consumed when the record
    // is applied.
    action.weaponEn = def.enCost;
    action.weapon = w;

    // The support attack records on its own side, because side 1's result already holds what
    // happened to the defender in the main attack.
    const int recordingSide = a == 2 ? 2 : b;
    CBattleResult& recording = rec.sides[recordingSide].result;
    if (a == 2)
        recording.code = battle_result::kHit;

    bool sure = false;
    // Blows on the defence supporter, a ZOLTER's counter and the attack it answers skip RollHit,
    // so no AVOID flag is spent and no avoid skill is asked. FUTUREEYE_SECOND gives the same, but
    // is not tried against an AVOID flag, which then still stops the blow.
    if (b == 3 || (a == 1 && IsZolter(w)) || (a == 0 && IsZolter(EntryWeapon(b, world)))) {
        sure = true;
    } else if (!HasFlag(ub, Flag::kFlagAvoid) && UnitHasSkill(ua, skill::FUTUREEYE_SECOND) &&
               UnitCanActivate(ua, skill::FUTUREEYE_SECOND, committed)) {
        Record(&action, skill::FUTUREEYE_SECOND, true);
        sure = true;
    }
    if (sure) {
        if (b == 3)
            entries[3].weapon = reaction::kDefend;
    } else if (!RollHit(a, b, w, &recording, enUsedB, world)) {
        recording.code = battle_result::kMissed;
        return false;
    }
    CalcRoundDamage(a, b, w, recordingSide, enUsedB, damageSoFarB, world);
    return true;
}

bool CBattleExchange::RollHit(int a, int b, CWeapon* weapon, CBattleRecordBase* recording, int enUsedB,
                              CSlgWorld* world)
{
    CMapUnit* ua = entries[a].unit;
    CMapUnit* ub = entries[b].unit;
    // The order of these tests is the rule: a STATUS weapon lands without using up the target's
    // AVOID flag, and AVOID is spent and beats the striker's HIT flag. HIT in turn skips both the
    // rate and the avoid skills.
    if (weapon->definition.kind == weapon_kind::STATUS)
        return true;
    if (HasFlag(ub, Flag::kFlagAvoid)) {
        ClearFlag(ub, Flag::kFlagAvoid);
        return false;
    }
    if (HasFlag(ua, Flag::kFlagHit))
        return true;
    const int rate = FinalHitRate({entries[a].hitRate, entries[a].hitModifier}, entries[b].weapon == reaction::kEvade);
    if (!RollPercent(rate))
        return false;
    // Only the sure rate of 200 passes over the avoid skills; a blow at 150 that makes its roll
    // can still be dodged by one.
    if (rate == 200)
        return true;
    return !TryAvoidSkills(ub, recording, enUsedB, world, ua, &m_record->sides[a].action);
}

void CBattleExchange::CalcRoundDamage(int a, int b, CWeapon* weapon, int recordingSide, int enUsedB,
                                      int damageSoFarB, CSlgWorld* world)
{
    CBattleRecord& rec = *m_record;
    CBattleResult& recording = rec.sides[recordingSide].result;
    CBattleAction& action = rec.sides[a].action;
    CMapUnit* ua = entries[a].unit;
    CMapUnit* ub = entries[b].unit;
    const CWeaponInfo& def = weapon->definition;
    recording.code = battle_result::kHit;
    VDR_KEYWORD_HIT(g_weaponKindWords, def.kind);

    i64 damage = 0;
    // A STATUS blow is recorded as a hit with 0 damage and skips everything down to the kill, so
    // it destroys nobody.
    if (def.kind != weapon_kind::STATUS) {
        const bool zolterCounter = a == 1 && IsZolter(weapon);
        if (zolterCounter) {
            // A ZOLTER gives back the damage the attacker just did: 1800 taken is 1800 returned.
            // If the defender has a supporter, the defender took nothing and the base is 0.
            damage = entries[3].unit ? 0 : rec.sides[b].action.damage;
        } else if (b != 3 && HasFlag(ub, Flag::kFlagTough)) {
            // The flag protects from one blow and is then gone, so the next one in the same
            // exchange does full damage. A defence supporter's flag is neither used nor spent.
            ClearFlag(ub, Flag::kFlagTough);
            damage = 10;
        } else {
            const int kind = b == 3   ? round_kind::kOnDefenceSupporter
                             : a == 1 ? round_kind::kCounter
                             : a == 2 ? round_kind::kSupportAttack
                                      : round_kind::kAttack;
            // Only the counter is measured along the defender's own route; the other rounds use
            // the attacker's distance.
            const int distance = a == 1 ? counterDistance : attackDistance;
            damage = CalcDamage(ua, *weapon, ub, EntryWeapon(b, world), kind, world, distance);
            const bool critical = (a == 1 && IsNamedWeapon(*weapon, "BRENNIK")) || RollPercent(criticalRates[kind]);
            action.critical = critical ? 1 : 0;
            // The factors apply in turn, each rounded down: 1234 becomes 1542 when critical, 1156
            // for a supporter without LINKAGEATTACK, and 578 against a defending target.
            if (critical)
                damage = damage * 125 / 100;
            if (a == 2 && UnitSkillLevel(ua, skill::LINKAGEATTACK) < 0)
                damage = damage * 3 / 4;
        }
        if (entries[b].weapon == reaction::kDefend) {
            recording.code = battle_result::kGuarded;
            damage = damage / 2;
        }
        int reduced = 0;
        int dmg = ClampInt(damage);
        const bool collab = def.kind == weapon_kind::FIGHT_COLLAB || def.kind == weapon_kind::MAGIC_COLLAB;
        // The DIRECT flag, the COLLAB kinds and a ZOLTER's counter go through without any
        // reduction skill being asked.
        if (!HasFlag(ua, Flag::kFlagDirect) && !collab && !zolterCounter) {
            const bool deathEx =
                UnitHasSkill(ua, skill::DEATH_EX) && UnitRollTrigger(ua, ub, skill::DEATH_EX, 0);
            reduced = ApplyDamageReduceSkills(&dmg, ub, &recording, enUsedB, WeaponAttr(def.m), WeaponAttr(def.t),
                                              world, deathEx);
            if (reduced != 0) {
                if (deathEx) {
                    // DEATH_EX may already have been recorded while the hit was rolled; the test
                    // keeps its cost from being charged twice. Setting reduced to 0 then treats
                    // the blow as unreduced for the minimum below.
                    if (!action.HasActivatedSkill(skill::DEATH_EX)) {
                        action.activatedSkills.insert(skill::DEATH_EX);
                        action.skillEn = SkillCost(skill::DEATH_EX);
                    }
                    reduced = 0;
                } else {
                    recording.code = battle_result::kGuarded;
                }
            }
        }
        // A blow does at least 10 unless a reduction skill acted, in which case anything under 10
        // becomes 0. So 600 less 800 ends at 0, while an unreduced 7 is raised to 10.
        if (dmg < 10)
            dmg = reduced != 0 ? 0 : 10;
        damage = dmg;

        const i64 hp = ub->status.GetHp();
        // The earlier damage is added because the status still shows the HP from before the
        // exchange. With 1000 HP, 700 taken and a blow of 400 the target would fall; sparing it
        // cuts the blow to 290, which leaves 10.
        if (hp <= damage + damageSoFarB) {
            // A survivor keeps 10 HP; one with 10 or less left is not healed by the hit.
            const i64 spare = std::max<i64>(0, hp - 10 - damageSoFarB);
            // The ways to survive are asked in this order and the first that holds ends it, so a
            // blow held back by EASYON costs the target no skill EN. EASYON needs a striker at
            // least as skilled as its target and does not work for a support attack.
            if (a != 2 && HasFlag(ua, Flag::kFlagEasyOn) && ua->status.GetSkill() >= ub->status.GetSkill()) {
                damage = spare;
            } else if (UnitHasSkill(ub, skill::BATTLEFOLLOW) && UnitRollTrigger(ub, ua, skill::BATTLEFOLLOW, 0)) {
                damage = spare;
                Record(&recording, skill::BATTLEFOLLOW, true);
            } else if (UnitHasSkill(ub, skill::SCAPEGOAT) && UnitCanActivate(ub, skill::SCAPEGOAT, enUsedB)) {
                damage = 0;
                Record(&recording, skill::SCAPEGOAT, true);
            } else {
                action.destroyed = 1;
            }
        }
    }
    action.damage = ClampInt(damage);
    // The drain is noted only when the blow did damage. RunRounds adds it to the EN the target has
    // used, so it can leave a defender without the EN for its counter.
    if ((def.kind == weapon_kind::FIGHT_COND || def.kind == weapon_kind::MAGIC_COND) &&
        def.conditionTarget == status_target::EN && action.damage > 0)
        action.enDamage = def.conditionValue;
}

} // namespace VDR
