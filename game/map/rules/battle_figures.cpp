/*
 * Computes the figures of a battle from unit status, weapon, terrain and skills, and picks the
 * supporters for each side. CalcHitChance joins CalcHitRate, which draws on the two bonus sums,
 * with CalcHitModifier, and FinalHitRate turns that pair into the rate to roll against. CalcDamage
 * builds an attack part and a defence part and then adds skill and spirit shares, while the
 * world's battle record supplies the facts that belong to one exchange. The two supporter choosers
 * walk the cells linked to the supported unit's cell and share CanSupportReach. Sums run in 64
 * bits and are narrowed at the end of a stage, so large stats do not overflow midway.
 */
#include "game/map/rules/battle_figures.h"

#include <cstdint>
#include <cstdlib>

#include "game/data/battle_bonus.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/rules/weapon_ranges.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

using Flag = CMapUnitStatus::EffectFlag;
using i64 = std::int64_t;

// Null without a world, which callers take as no terrain correction at all.
const CGridCell* CellOf(const CMapUnit* unit, const CSlgWorld* world)
{
    return world ? world->GetCell(unit->placement.cell) : nullptr;
}

// The level bonuses of FUNDPOWER, VAMPIRE, MAGICIAN and SPECTER, in that order, for levels
// above 0.
void AddLevelBonuses(BattleBonus* b, const CMapUnit* unit)
{
    // One BattleBonus carries several figures at once: the hit sum reads bonusA and the evade sum
    // bonusC, so this one helper serves both.
    const CMapUnitStatus& s = unit->status;
    if (int l = s.GetSkillLevel(skill::FUNDPOWER); l > 0)
        CSkillFundPower::AddLevelBonus(b, l, s.GetHp(), s.battle[CBattleValues::kHp]);
    if (int l = s.GetSkillLevel(skill::VAMPIRE); l > 0)
        CSkillVampire::AddLevelBonus(b, l);
    if (int l = s.GetSkillLevel(skill::MAGICIAN); l > 0)
        CSkillSpecter::AddLevelBonus(b, skill::MAGICIAN, l);
    if (int l = s.GetSkillLevel(skill::SPECTER); l > 0)
        CSkillSpecter::AddLevelBonus(b, skill::SPECTER, l);
}

// Asks for possession only and passes 0 as the level to the activation test, whatever level the
// unit holds.
bool PossessedAndActive(const CMapUnit* unit, int id)
{
    return UnitHasSkill(unit, id) && UnitCanActivate(unit, id, 0);
}

// Level 0 is enough here, unlike AddLevelBonuses, which needs a level above 0.
bool LevelledAndActive(const CMapUnit* unit, int id)
{
    const int level = UnitSkillLevel(unit, id);
    return level >= 0 && UnitCanActivate(unit, id, 0);
}

// One attacker/defender pair of the hit modifier: +attacker half, -defender half.
template <class GetBonus>
int PairModifier(bool attackerHas, bool defenderHas, GetBonus get)
{
    // Each half starts from a fresh BattleBonus, so the attacker's figures never leak into the
    // defender's. When both sides qualify the halves offset each other: 10 and 10 give 0.
    int m = 0;
    if (attackerHas) {
        BattleBonus b;
        get(&b);
        m += b.bonusB;
    }
    if (defenderHas) {
        BattleBonus b;
        get(&b);
        m -= b.bonusC;
    }
    return m;
}

} // namespace

// Lets every matching skill add into one BattleBonus and returns its bonusA. The tests are
// independent, so a unit with both DIVISION and TRUE_DIVISION gets that bonus twice.
int CalcHitBonus(const CMapUnit* attacker, const CMapUnit* defender, const CSlgWorld* world)
{
    BattleBonus b;
    AddLevelBonuses(&b, attacker);
    if (PossessedAndActive(attacker, skill::DEATH))
        CSkillDeath::AddBonus(&b);
    if (UnitHasSkill(attacker, skill::ORIGIN))
        CSkillOrigin::AddBonus(&b);
    const int own = attacker->status.GetSkill();
    const int other = defender->status.GetSkill();
    if (UnitHasSkill(attacker, skill::DIVISION))
        CSkillDivision::AddBonus(&b, own, other);
    if (UnitHasSkill(attacker, skill::TRUE_DIVISION))
        CSkillDivision::AddBonus(&b, own, other);
    // FUTOU adds the same bonus as ORIGIN, on top of it when the unit has both, but only while it
    // can activate.
    if (PossessedAndActive(attacker, skill::FUTOU))
        CSkillOrigin::AddBonus(&b);
    return b.bonusA;
}

// The defender's counterpart of CalcHitBonus: the skill figures swap places, so the defender's
// counts as the unit's own, and bonusC is returned. ARROWBLESS counts only against a weapon with
// the t attribute.
int CalcEvadeBonus(const CMapUnit* defender, const CMapUnit* attacker, const CSlgWorld* world, bool tAttribute)
{
    BattleBonus b;
    AddLevelBonuses(&b, defender);
    if (PossessedAndActive(defender, skill::DEATH))
        CSkillDeath::AddBonus(&b);
    if (tAttribute && UnitHasSkill(defender, skill::ARROWBLESS))
        CSkillArrowBless::AddBonus(&b);
    const int own = defender->status.GetSkill();
    const int other = attacker->status.GetSkill();
    if (UnitHasSkill(defender, skill::DIVISION))
        CSkillDivision::AddBonus(&b, own, other);
    if (UnitHasSkill(defender, skill::TRUE_DIVISION))
        CSkillDivision::AddBonus(&b, own, other);
    return b.bonusC;
}

int CalcHitRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, int distance,
                int heightDifference, const CSlgWorld* world, bool ignoreAvoidSpirit)
{
    const CMapUnitStatus& a = attacker->status;
    const CMapUnitStatus& d = defender->status;
    // The order of these three tests decides conflicts: a stopped defender is hit even under the
    // avoid spirit, and the avoid spirit beats the attacker's hit spirit.
    if (IsActionStopped(d))
        return kSureHit;
    if (!ignoreAvoidSpirit && HasFlag(defender, Flag::kFlagAvoid))
        return kSureMiss;
    if (HasFlag(attacker, Flag::kFlagHit))
        return kSureHit;
    // With hit 100, weapon correction 10 and no skill bonus this is 140 + 50 + 10 = 200.
    const i64 attackTerm = 140 + a.GetHit() / 2 + static_cast<i64>(weapon.definition.hitCorrection) +
                           CalcHitBonus(attacker, defender, world);
    const i64 defendTerm = d.GetAvoid() / 2 + static_cast<i64>(d.GetQuick()) +
                           CalcEvadeBonus(defender, attacker, world, WeaponAttr(weapon.definition.t));
    // LAND_IGNORE on the defender drops the cell's correction whether it would help or hurt.
    i64 cellTerm = 0;
    if (!UnitHasSkill(defender, skill::LAND_IGNORE)) {
        if (const CGridCell* c = CellOf(defender, world))
            cellTerm = c->terrain.hitCorrection;
    }
    // A step of height adds 3 and a step of distance costs 3. With an attack term of 200, a defend
    // term of 100, level ground, distance 1 and no cell correction: 6 - 100 + 200 = 106. LOLI then
    // makes it 84.
    i64 rate = 3 * (static_cast<i64>(heightDifference) - distance + 3) - defendTerm + cellTerm + attackTerm;
    if (UnitHasSkill(defender, skill::LOLI))
        rate = rate * 4 / 5;
    if (UnitHasSkill(defender, skill::DEKA))
        rate = rate * 6 / 5;
    if (IsHitHalved(a))
        rate = rate / 2;
    // Halved avoidance is applied by doubling the finished rate, not by halving the defend term.
    // Together with a halved hit it nearly cancels out, as division comes first: 107 becomes 53,
    // then 106.
    if (IsAvoidHalved(d))
        rate = rate * 2;
    // Only the end result is clamped: a negative rate stays negative through the factors.
    return rate < 0 ? 0 : ClampInt(rate);
}

int CalcHitModifier(const CMapUnit* attacker, const CMapUnit* defender, const CSlgWorld* world, bool supportAttack)
{
    int m = supportAttack ? 25 : 0;
    // Level -1 means the skill is absent. BREAKLINE hands its real level to the activation test,
    // where the other pairs pass 0.
    const int la = UnitSkillLevel(attacker, skill::BREAKLINE);
    const int ld = UnitSkillLevel(defender, skill::BREAKLINE);
    m += PairModifier(la != -1 && UnitCanActivate(attacker, skill::BREAKLINE, la),
                      ld != -1 && UnitCanActivate(defender, skill::BREAKLINE, ld), CSkillBreakLine::GetBattleBonus);
    m += PairModifier(PossessedAndActive(attacker, skill::DEATH_EX), PossessedAndActive(defender, skill::DEATH_EX),
                      CSkillBreakLine::GetBattleBonus);  // the same 10 and 10
    m += PairModifier(PossessedAndActive(attacker, skill::DEATH_TRUE),
                      PossessedAndActive(defender, skill::DEATH_TRUE), CSkillDeathTrue::GetBattleBonus);
    m += PairModifier(HasFlag(attacker, Flag::kFlagConcent), HasFlag(defender, Flag::kFlagConcent),
                      CSpiritConcent::GetBattleBonus);
    // The defender half is switched off, so SNIPE helps when attacking and never lowers the rate
    // of a blow against its holder.
    m += PairModifier(HasFlag(attacker, Flag::kFlagSnipe), false, CSpiritSnipe::GetBattleBonus);
    return m;
}

// A support attack passes its flag on as ignoreAvoidSpirit, so the defender's avoid spirit does
// not stop it. The sure results become plain figures with modifier 0, which keeps spirits and
// skills from shifting them.
HitChance CalcHitChance(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, int distance,
                        int heightDifference, const CSlgWorld* world, bool supportAttack)
{
    const int h = CalcHitRate(attacker, weapon, defender, distance, heightDifference, world, supportAttack);
    if (h == kSureHit)
        return {200, 0};
    if (h == kSureMiss)
        return {0, 0};
    return {h, CalcHitModifier(attacker, defender, world, supportAttack)};
}

int FinalHitRate(HitChance chance, bool defenderEvades)
{
    // Evading halves the rate but not the modifier: rate 85 with modifier 10 gives 42 + 10 = 52. A
    // sure hit of 200 becomes 100 against an evading defender.
    const i64 rate = static_cast<i64>(chance.rate) / (defenderEvades ? 2 : 1) + chance.modifier;
    return rate < 0 ? 0 : (rate > 200 ? 200 : static_cast<int>(rate));
}

int CalcDefenceFigure(const CMapUnit* unit, const CSlgWorld* world)
{
    const CMapUnitStatus& s = unit->status;
    const int tough = s.GetTough();
    BattleBonus b;
    if (int l = s.GetSkillLevel(skill::VAMPIRE); l > 0)
        CSkillVampire::AddScaledBonus(&b, l, tough);
    if (int l = s.GetSkillLevel(skill::FUNDPOWER); l > 0)
        CSkillFundPower::AddScaledBonus(&b, l, s.GetHp(), s.battle[CBattleValues::kHp], tough);
    // The skill bonuses join before the halving, so a defence-halving condition cuts them too:
    // tough 1001 with a bonus of 100 gives 1101, then 550.
    i64 f = static_cast<i64>(tough) + b.bonusB;
    if (IsDefenceHalved(s))
        f = f / 2;
    return ClampInt(f);
}

int CalcDamage(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, const CWeapon* defenderWeapon,
               int roundKind, const CSlgWorld* world, int distance)
{
    const CMapUnitStatus& a = attacker->status;
    const CMapUnitStatus& d = defender->status;
    const CWeaponInfo& w = weapon.definition;

    i64 attackValue = -1;
    switch (w.kind) {
    case weapon_kind::FIGHT: case weapon_kind::FIGHT_COLLAB: case weapon_kind::FIGHT_COND:
        attackValue = a.GetStrength();
        if (PossessedAndActive(attacker, skill::SUPERPOWER))
            attackValue += 30;
        break;
    case weapon_kind::MAGIC: case weapon_kind::MAGIC_COLLAB: case weapon_kind::MAGIC_COND:
        attackValue = a.GetMagic();
        break;
    default:
        break;
    }
    // SPECTER raises the power before the range test, so its share is halved as well when the
    // distance lies outside the weapon's range.
    i64 power = w.power;
    if (int l = a.GetSkillLevel(skill::SPECTER); l > 0)
        CSkillSpecter::AddLevelValue(&power, skill::SPECTER, l);
    if (!weapon.IsInRange2(distance))
        power = power / 2;
    // Multiplying before dividing keeps the precision. Morale 100, strength 150 and power 3000
    // give 250 * 3000 / 200 = 3750; a sum of 200 lets the power count in full.
    const i64 attackPart = (a.GetMorale() + attackValue) * power / 200;

    i64 def = CalcDefenceFigure(defender, world);
    CBattleRecord* record = world ? world->battleRecord.get() : nullptr;
    // A defence supporter adds the whole defence figure of the unit it covers when both have
    // HIYOKURENRI. That unit is known only through the record, so without one the supporter's own
    // figure stands alone.
    if (roundKind == round_kind::kOnDefenceSupporter && UnitHasSkill(defender, skill::HIYOKURENRI) && record) {
        CMapUnit* partner = record->sides[CBattleRecord::kDefender].unit;
        if (partner && UnitHasSkill(partner, skill::HIYOKURENRI))
            def += CalcDefenceFigure(partner, world);
    }
    // Halved after the partner's share is in, so the weapon cuts the joint defence.
    if (IsNamedWeapon(weapon, "VEILED_PULSE"))
        def = def / 2;
    const i64 defendPart = (d.GetMorale() + static_cast<i64>(d.GetDefence())) * def / 200;

    // Here the attacker's LAND_IGNORE counts, while in CalcHitRate it is the defender's.
    i64 cell = 0;
    if (!UnitHasSkill(attacker, skill::LAND_IGNORE)) {
        if (const CGridCell* c = CellOf(defender, world))
            cell = c->terrain.defenceCorrection;
    }
    // An attack part of 3750, a defence part of 1200 and a cell correction of 10 give 2550 * 90 /
    // 100 = 2295.
    i64 dmg = (attackPart - defendPart) * (100 - cell) / 100;
    int D = ClampInt(dmg);

    // Each adjustment takes its share from the current D; only DEKA changes D itself.
    BattleBonus b;
    if (LevelledAndActive(attacker, skill::ATTACKER))
        CSkillAttacker::AddDamage(&b, D);
    if (PossessedAndActive(attacker, skill::DEMON))
        CSkillDemon::AddDamage(&b, D);
    // ATTACKER and DEMON above took their shares from D before this change; everything below uses
    // the new D. With DEKA on both sides 2295 becomes 2524, then 2271, so moving a step across
    // these lines changes the damage.
    if (UnitHasSkill(attacker, skill::DEKA))
        D = ClampInt(static_cast<i64>(D) * 11 / 10);
    if (UnitHasSkill(defender, skill::DEKA))
        D = ClampInt(static_cast<i64>(D) * 9 / 10);
    if (roundKind == round_kind::kCounter && LevelledAndActive(attacker, skill::REVENGE))
        b.bonusD += D / 5;
    if (LevelledAndActive(defender, skill::GUARD))
        CSkillGuard::ReduceDamage(&b, D);
    if (PossessedAndActive(defender, skill::FUTOU))
        CSkillFutou::ReduceDamage(&b, D);
    // The round kind doubles as an index into the record's sides, hence the range check before the
    // access.
    if (record && roundKind >= 0 && roundKind < CBattleRecord::kSides &&
        record->sides[roundKind].action.HasActivatedSkill(skill::CHALICE_CONECT))
        b.bonusD += D / 5;
    // Adds one and a half times D when the unit being countered holds a weapon of power 4500 or
    // more: D 1000 gains 1500, for 2500 before other shares.
    if (roundKind == round_kind::kCounter && IsNamedWeapon(weapon, "BRENNIK") && defenderWeapon &&
        defenderWeapon->definition.power >= 4500)
        b.bonusD = ClampInt(b.bonusD + 3 * static_cast<i64>(D) / 2);
    if (HasFlag(defender, Flag::kFlagDefence))
        CSpiritDefence::ReduceDamage(&b, D);
    // Support attacks get neither spirit's bonus, and when both flags are set only kFlagSpirit
    // counts.
    if (roundKind != round_kind::kSupportAttack) {
        if (HasFlag(attacker, Flag::kFlagSpirit))
            CSpiritSpirit::AddDamage(&b, D);
        else if (HasFlag(attacker, Flag::kFlagFireball))
            CSpiritFireball::AddDamage(&b, D);
    }
    return ClampInt(static_cast<i64>(D) + b.bonusD);
}

// Correction 10 and skill 150 against 120 give 40 for a player unit and 10 for any other side. The
// floor of 1 keeps a possible blow distinct from the 0 that FigureCriticalRates uses for a missing
// one.
int CalcCriticalRate(const CMapUnit* attacker, const CWeapon& weapon, const CMapUnit* defender, const CSlgWorld* world)
{
    i64 c = static_cast<i64>(weapon.definition.criticalCorrection) + attacker->status.GetSkill() -
            defender->status.GetSkill();
    if (attacker->side != unit_side::kPlayer)
        c = c >= 0 ? c / 4 : -((-c + 3) / 4);  // rounded down
    return c < 1 ? 1 : ClampInt(c);
}

// Judges height only; the callers pass cells that are already linked. An active FLY skips the
// test, otherwise the jump must cover the gap in either direction: jump 2 reaches from height 5 to
// 3, not to 2.
bool CanSupportReach(const CMapUnit& unit, int unitCell, int supportedCell, const CSlgWorld& world)
{
    CGridCell* from = world.GetCell(unitCell);
    CGridCell* to = world.GetCell(supportedCell);
    if (!from || !to)
        return false;
    const CMapUnitStatus& s = unit.status;
    if (s.HasSkill(skill::FLY)) {
        const SkillUnitView view = MakeSkillUnitView(s, unit.placement.pinch != 0, unit.side == unit_side::kPlayer);
        if (SkillCanActivate(skill::FLY, view, 0))
            return true;
    }
    const i64 gap = std::llabs(static_cast<i64>(from->terrain.height) - to->terrain.height);
    return static_cast<i64>(s.GetJump()) >= gap;
}

// Collects eligible neighbours in link order, then picks the one with the strongest weapon. With
// no cell or no candidate, chosen keeps its negative default.
SupporterChoice ChooseAttackSupporter(const CMapUnit& attacker, const CWeapon* attackerWeapon, int distance,
                                      int secondCount, int heightDifference, int defenderHp, CSlgWorld& world)
{
    SupporterChoice choice;
    const CGridCell* cell = world.GetCell(attacker.placement.cell);
    if (!cell)
        return choice;
    const auto* collab = dynamic_cast<const CCollabWeapon*>(attackerWeapon);
    int n = 0;
    for (int link : cell->terrain.links) {
        CGridCell* next = world.GetCell(link);
        CMapUnit* unit = next ? world.FindUnit(next->unitId) : nullptr;
        if (!unit || unit == &attacker || unit->side != attacker.side || !unit->IsActive())
            continue;
        // A partner in the collaborative weapon is not offered as a supporter too.
        if (collab && collab->partners.count(unit->id))
            continue;
        if (IsActionStopped(unit->status) || unit->placement.actionState != unit_state::kBefore ||
            unit->status.supportAttacksLeft <= 0 || !CanSupportReach(*unit, link, attacker.placement.cell, world))
            continue;
        // Its ranges as its spirits and skills make them now: no flood may have marked them this map.
        RefreshRangeBonuses(unit, &world);
        const int weapon =
            unit->ChooseCounterWeapon(distance, secondCount, std::abs(heightDifference), &world, defenderHp, 1);
        // A negative id means no usable weapon. Once the list is full, later neighbours are
        // dropped even if their weapon is stronger.
        if (weapon < 0 || n >= kSupportCandidates)
            continue;
        choice.candidates[n++] = {unit->id, weapon};
    }
    i64 bestPower = 0;
    for (int i = 0; i < n; ++i) {
        CWeapon* w = world.FindWeapon(choice.candidates[i].weaponId);
        const i64 power = w ? w->definition.power : 0;
        // The first candidate is taken whatever its power, and on equal power the later one wins:
        // 3000, 3500, 3500 picks the third.
        if (choice.chosen < 0 || power >= bestPower) {
            choice.chosen = i;
            bestPower = power;
        }
    }
    return choice;
}

SupporterChoice ChooseDefenceSupporter(const CMapUnit& defender, const CMapUnit* attacker,
                                       const CWeapon* attackerWeapon, const CSlgWorld& world)
{
    SupporterChoice choice;
    // A collaborative weapon or the attacker's direct flag rules out support defence altogether,
    // before any neighbour is looked at.
    if (attackerWeapon && (attackerWeapon->definition.kind == weapon_kind::FIGHT_COLLAB ||
                           attackerWeapon->definition.kind == weapon_kind::MAGIC_COLLAB))
        return choice;
    if (attacker && attacker->status.effectFlags[CMapUnitStatus::kFlagDirect])
        return choice;
    const CGridCell* cell = world.GetCell(defender.placement.cell);
    if (!cell)
        return choice;
    int n = 0;
    for (int link : cell->terrain.links) {
        CGridCell* next = world.GetCell(link);
        const CMapUnit* unit = next ? world.FindUnit(next->unitId) : nullptr;
        if (!unit || unit == &defender || unit->side != defender.side || !unit->IsActive())
            continue;
        // Unlike support attack, the neighbour's action state is not asked, so a unit that has
        // already acted can still defend.
        if (IsActionStopped(unit->status) || unit->status.supportDefencesLeft <= 0 ||
            !CanSupportReach(*unit, link, defender.placement.cell, world))
            continue;
        if (n < kSupportCandidates)
            choice.candidates[n++] = {unit->id, -1};
    }
    i64 bestHp = 0;
    for (int i = 0; i < n; ++i) {
        // The lookup needs no null test because these ids come from units found in the loop above,
        // and nothing in between removes one.
        const i64 hp = world.FindUnit(choice.candidates[i].unitId)->status.GetHp();
        // Highest current HP wins, the later candidate on a tie.
        if (choice.chosen < 0 || hp >= bestHp) {
            choice.chosen = i;
            bestHp = hp;
        }
    }
    return choice;
}

} // namespace VDR
