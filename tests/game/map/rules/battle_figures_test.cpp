/*
 * Checks the figures of an exchange (hit rate, hit modifier, defence, damage and critical rate)
 * against numbers worked by hand. The fixture's attacker, defender and weapon give a plain hit
 * rate of 100 and a plain damage of 100, so a test changes an input and reads the shift. Hitting
 * is figured in two stages: rate and modifier are kept apart, then an evasion halves the rate, the
 * modifier is added and the sum is held to 0..200. Rows within a test share the same units, so
 * whatever a row changes must be set again or cleared before the next.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/skill_effects.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_figures.h"

namespace VDR {
namespace {

using F = CMapUnitStatus::EffectFlag;

// Attacker 1 (player, cell 0) and defender 2 (enemy, cell 1); a FIGHT weapon of power 100.
// Hit rate base: 3 x 2 (equal cells) - 46 (quickness) + 140 = 100.
class FiguresTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        d->status.battle[CBattleValues::kQuick] = 46;
        // With morale 100 and weapon power 100 the undefended damage is (100 + 100) x 100 / 200 =
        // 100. Changing this value shifts nearly all the damage expectations below.
        a->status.fund[CFundValues::kStrength] = 100;
        w = Weapon(10, a, weapon_kind::FIGHT, 100);
    }
    // Gives the rate before any modifier or evasion; those belong to CalcHitChance and
    // FinalHitRate. The distance comes before the height.
    int Rate(int distance = 1, int height = 0, bool ignoreAvoid = false)
    {
        return CalcHitRate(a, *w, d, distance, height, &world, ignoreAvoid);
    }
    // The round kinds passed here are plain numbers: 0 is an attack, 1 a counter, 2 a support
    // attack, and 3 stands for a blow taken by the defence supporter. The argument order differs
    // from CalcDamage, which takes the defender's weapon before the round kind.
    int Damage(int roundKind = 0, int distance = 1, const CWeapon* defenderWeapon = nullptr)
    {
        return CalcDamage(a, *w, d, defenderWeapon, roundKind, &world, distance);
    }

    // SetUp fills these again for each test, since gtest builds a new fixture object every time.
    // Changes to the units therefore carry over between rows of one test but not between tests.
    CMapUnit* a = nullptr;
    CMapUnit* d = nullptr;
    CWeapon* w = nullptr;
};

TEST_F(FiguresTest, SureResultsComeInOrderCounterOneThenAvoidThenHit)
{
    struct Row { int counter1; bool avoid; bool hitFlag; bool ignoreAvoid; int expected; };
    // The rows set several conditions at once to show which wins. Counter one beats AVOID, and
    // AVOID beats the hit flag unless ignoreAvoid is passed. With AVOID ignored, the hit flag
    // decides, and without that flag the ordinary 100 remains.
    for (const Row& r : {Row{1, true, false, false, kSureHit}, Row{0, true, true, false, kSureMiss},
                         Row{0, true, true, true, kSureHit}, Row{0, true, false, true, 100},
                         Row{0, false, true, false, kSureHit}, Row{0, false, false, false, 100}}) {
        d->status.counters[0] = r.counter1;
        d->status.effectFlags[F::kFlagAvoid] = r.avoid;
        a->status.effectFlags[F::kFlagHit] = r.hitFlag;
        EXPECT_EQ(Rate(1, 0, r.ignoreAvoid), r.expected) << r.counter1 << r.avoid << r.hitFlag << r.ignoreAvoid;
    }
}

TEST_F(FiguresTest, PositionTermAndCellCorrection)
{
    // The height stands first in a row, while Rate takes the distance first, so the call swaps
    // them.
    struct Row { int height; int distance; int expected; };
    // Each step of height is worth 3 and each cell beyond the first costs 3. Distance 4 gives 100
    // - 9 = 91, height 5 gives 100 + 15 = 115, and height 2 at distance 3 cancels out to 100.
    for (const Row& r : {Row{0, 1, 100}, Row{0, 4, 91}, Row{5, 1, 115}, Row{2, 3, 100}})
        EXPECT_EQ(Rate(r.distance, r.height), r.expected) << r.height << " " << r.distance;
    // The correction is read from the defender's cell and a positive one helps the attacker.
    // LAND_IGNORE on the defender takes it away again.
    world.GetCell(1)->terrain.hitCorrection = 15;
    EXPECT_EQ(Rate(), 115);
    Possess(d, skill::LAND_IGNORE);
    EXPECT_EQ(Rate(), 100);
}

TEST_F(FiguresTest, LoliThenDekaAndTheCountersScaleTheRate)
{
    struct Row { bool loli; bool deka; bool counter4; bool counter5; int quick; int expected; };
    // LOLI takes the rate to 80 % and DEKA to 120 %, so both give 100 x 80 / 100 x 120 / 100 = 96.
    // Counter four on the attacker halves and counter five on the defender doubles. Quickness 47
    // makes the base 99 to expose the order: 99 / 2 = 49, then 49 x 2 = 98, where doubling first
    // would give 99.
    for (const Row& r : {Row{false, false, false, false, 46, 100}, Row{true, false, false, false, 46, 80},
                         Row{false, true, false, false, 46, 120}, Row{true, true, false, false, 46, 96},
                         Row{false, false, true, false, 46, 50}, Row{false, false, false, true, 46, 200},
                         Row{false, false, true, true, 47, 98},
                         // -100 stays negative through the factors and is clamped only at the end
                         Row{false, false, true, true, 246, 0}, Row{false, false, false, true, 246, 0}}) {
        // Possess adds to the list, so without this a LOLI or DEKA from an earlier row would still
        // count.
        d->status.skills.clear();
        if (r.loli)
            Possess(d, skill::LOLI);
        if (r.deka)
            Possess(d, skill::DEKA);
        a->status.counters[3] = r.counter4;
        d->status.counters[4] = r.counter5;
        d->status.battle[CBattleValues::kQuick] = r.quick;
        EXPECT_EQ(Rate(), r.expected) << r.loli << r.deka << r.counter4 << r.counter5 << " " << r.quick;
    }
}

TEST_F(FiguresTest, HitAndEvadeBonusesFromSkills)
{
    // A level of 0 (a MAGICIAN on both sides) is no bonus: the level tables start at 1.
    Level(a, skill::MAGICIAN, 0);
    Level(d, skill::MAGICIAN, 0);
    EXPECT_EQ(CalcHitBonus(a, d, &world), 0);
    EXPECT_EQ(CalcEvadeBonus(d, a, &world, false), 0);
    Level(a, skill::SPECTER, 2);  // hit +3
    EXPECT_EQ(CalcHitBonus(a, d, &world), 3);
    Possess(a, skill::ORIGIN);    // +30
    Possess(a, skill::DIVISION);  // skill 0 >= 0: +30
    EXPECT_EQ(CalcHitBonus(a, d, &world), 63);
    // The defender's skill of 1 now exceeds the attacker's 0, so DIVISION falls from 30 to 10 and
    // the sum is 3 + 30 + 10 = 43.
    d->status.fund[CFundValues::kSkill] = 1;
    EXPECT_EQ(CalcHitBonus(a, d, &world), 43);  // DIVISION gives 10 when behind
    // The hit bonus goes straight into the rate: 100 + 43.
    EXPECT_EQ(Rate(), 143);

    Possess(d, skill::ARROWBLESS);
    EXPECT_EQ(CalcEvadeBonus(d, a, &world, false), 0);
    // ARROWBLESS counts only when the last argument is true; the same call with false gave 0.
    EXPECT_EQ(CalcEvadeBonus(d, a, &world, true), 10);
    w->definition.t = true;
    // The evade bonus is subtracted from the rate that already holds the hit bonus: 143 - 10 =
    // 133.
    EXPECT_EQ(Rate(), 133);
}

TEST_F(FiguresTest, HitModifierPairs)
{
    struct Row { const char* what; int expected; };
    // Both units are restored because a modifier is figured from the pair, and a leftover skill or
    // flag on either side would shift the next result. Morale returns to 100, too low for the
    // BREAKLINE below to activate.
    auto reset = [&] {
        for (CMapUnit* u : {a, d}) {
            u->status.skills.clear();
            u->status.skillLevels.clear();
            u->status.morale = 100;
            std::fill(std::begin(u->status.effectFlags), std::end(u->status.effectFlags), 0);
        }
    };
    // The last argument marks a support attack, which is worth 25 by itself.
    EXPECT_EQ(CalcHitModifier(a, d, &world, true), 25);
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 0);
    reset();
    Level(a, skill::BREAKLINE, 0);
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 0);  // morale below 130: cannot activate
    a->status.morale = 130;
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 10);
    Level(d, skill::BREAKLINE, 0);
    d->status.morale = 130;
    // The same skill active on both sides cancels out: 10 - 10 = 0.
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 0);
    reset();
    Possess(a, skill::DEATH_TRUE);
    a->status.morale = 110;
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 15);
    Possess(d, skill::DEATH_EX);
    d->status.morale = 110;
    // DEATH_EX on the defender takes 10 off the attacker's 15 but does not cancel it outright.
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 5);
    reset();
    Flag(a, F::kFlagConcent);
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 30);
    Flag(d, F::kFlagConcent);
    EXPECT_EQ(CalcHitModifier(a, d, &world, false), 0);
    Flag(a, F::kFlagSnipe);
    // The two concentrations still cancel each other, which leaves 50 for the snipe flag and 25
    // for support.
    EXPECT_EQ(CalcHitModifier(a, d, &world, true), 75);
}

// The forecast screens, the map weapons and the exchange all roll against this one figure.
TEST_F(FiguresTest, TheFinalRateHalvesForAnEvadeThenAddsTheModifierWithin0To200)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Row { int rate; int modifier; bool evade; int expected; };
    // The sum is clamped after the modifier is added, so 180 + 50 stops at 200 and 20 - 50 at 0.
    // With an evasion, 101 / 2 = 50 and then 50 + 10 = 60; halving the sum instead would give 55.
    for (const Row& r : {Row{100, 0, false, 100}, Row{100, 30, false, 130}, Row{100, -30, false, 70},
                         Row{180, 50, false, 200}, Row{20, -50, false, 0}, Row{0, 0, false, 0},
                         Row{200, 0, false, 200},
                         // the rate is halved (rounded down), the modifier is not
                         Row{101, 10, true, 60}, Row{101, -10, true, 40}, Row{200, 0, true, 100},
                         Row{1, -1, true, 0},
                         // extreme figures from data neither wrap nor leave the range
                         Row{kMax, kMax, false, 200}, Row{kMax, kMax, true, 200}, Row{0, kMin, false, 0},
                         Row{kMax, kMin, false, 0}}) {
        EXPECT_EQ(FinalHitRate({r.rate, r.modifier}, r.evade), r.expected)
            << r.rate << " " << r.modifier << " " << r.evade;
    }
    EXPECT_EQ(FinalHitRate({150, 0}), 150) << "the defender does not evade unless told";
}

// Each participant's rate is shown as figured, within 0..200: halved against an evading defender,
// plus the modifier. A rate past 100 still reads as it stands (an evasion would halve it), and a
// sure hit reads 200, the one rate no avoid skill cancels.
TEST_F(FiguresTest, TheShownHitIsTheFinalRateAsFigured)
{
    AttackRecord record;
    // After the unit pointer, left null here, come the weapon, the rate and the modifier. The
    // shown figure is worked out from the record alone, without touching a unit.
    record.participants[AttackRecord::kAttacker] = {nullptr, 5, 92, 10};
    record.participants[AttackRecord::kDefender] = {nullptr, 6, 200, 0};
    record.participants[AttackRecord::kAttackSupporter] = {nullptr, 7, 80, -90};
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttacker), 102) << "92 + 10";
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kDefender), 200) << "a sure hit";
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttackSupporter), 0) << "80 - 90, never below 0";
    record.participants[AttackRecord::kAttacker] = {nullptr, 5, 195, 10};
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttacker), 200) << "195 + 10, never above 200";
    record.participants[AttackRecord::kAttacker] = {nullptr, 5, 92, 10};
    // The defender's choice to evade is stored in the weapon slot, in place of a weapon id. It
    // therefore changes two results at once: the attacker's rate is halved, and the defender has
    // no strike of its own to show.
    record.participants[AttackRecord::kDefender].weapon = reaction::kEvade;
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttacker), 56) << "92 / 2 + 10 against an evading defender";
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kDefender), 0) << "an evading defender rolls nothing";
    // The attack supporter strikes the defender as well: the evasion halves its rate too, and
    // only while the defender evades.
    record.participants[AttackRecord::kAttackSupporter] = {nullptr, 7, 80, 4};
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttackSupporter), 44) << "80 / 2 + 4 against an evading defender";
    // Putting a weapon back in the slot turns the evasion into a counter, so the supporter's full
    // 80 counts again.
    record.participants[AttackRecord::kDefender].weapon = 6;
    EXPECT_EQ(ShownAttackHit(record, AttackRecord::kAttackSupporter), 84) << "80 + 4 against a countering defender";
}

// A sure result carries no modifier, so no spirit or skill can move it off 200 or 0.
TEST_F(FiguresTest, TheHitChanceKeepsSureResultsAs200And0WithoutModifier)
{
    // The final column follows from the two before it, so a row that disagrees with FinalHitRate
    // points at the joining of the figures and not at CalcHitChance. In the sure rows a
    // concentration worth 30 or -30 is present and the modifier must still be 0.
    struct Row {
        const char* name;
        bool counter1, avoid, attackerConcent, defenderConcent, support;
        int rate, modifier, final;
    } rows[] = {
        {"ordinary", false, false, false, false, false, 100, 0, 100},
        {"attacker concentrates", false, false, true, false, false, 100, 30, 130},
        {"defender concentrates", false, false, false, true, false, 100, -30, 70},
        {"sure hit against a concentrating defender", true, false, false, true, false, 200, 0, 200},
        {"sure miss by a concentrating attacker", false, true, true, false, false, 0, 0, 0},
        {"a supporter sees through AVOID and adds its 25", false, true, false, false, true, 100, 25, 125},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every condition is written for each row, also when false, so no row depends on the one
        // before.
        d->status.counters[0] = r.counter1 ? 1 : 0;
        d->status.effectFlags[F::kFlagAvoid] = r.avoid;
        a->status.effectFlags[F::kFlagConcent] = r.attackerConcent;
        d->status.effectFlags[F::kFlagConcent] = r.defenderConcent;
        const HitChance c = CalcHitChance(a, *w, d, 1, 0, &world, r.support);
        EXPECT_EQ(c.rate, r.rate);
        EXPECT_EQ(c.modifier, r.modifier);
        EXPECT_EQ(FinalHitRate(c), r.final);
    }
}

// The screens hold the units and the world they forecast over as const; the forecast must
// take them so, and figure the same as the exchange does.
TEST_F(FiguresTest, TheForecastReadsConstUnitsAndAConstWorld)
{
    a->status.effectFlags[F::kFlagConcent] = 1;
    d->status.battle[CBattleValues::kTough] = 100;
    // Much of this test is done by the compiler: a parameter that lost its const would stop these
    // calls from building.
    const CMapUnit& attacker = *a;
    const CMapUnit& defender = *d;
    const CSlgWorld& shown = world;
    const HitChance c = CalcHitChance(&attacker, *w, &defender, 1, 0, &shown, false);
    EXPECT_EQ(c.rate, 100);
    EXPECT_EQ(c.modifier, 30);
    EXPECT_EQ(FinalHitRate(c), 130);
    EXPECT_EQ(CalcDefenceFigure(&defender, &shown), 100);
    // Damage() makes the same calculation through non-const pointers, so the two results must
    // agree. Toughness 100 makes a defence part of 50, which keeps defence in the comparison.
    EXPECT_EQ(CalcDamage(&attacker, *w, &defender, nullptr, round_kind::kAttack, &shown, 1), Damage());
    EXPECT_EQ(CalcCriticalRate(&attacker, *w, &defender, &shown), CalcCriticalRate(a, *w, d, &world));
    // With no third unit placed there is nobody to step in, and -1 stands for no choice.
    EXPECT_EQ(ChooseDefenceSupporter(defender, &attacker, w, shown).chosen, -1);
}

TEST_F(FiguresTest, DefenceFigure)
{
    d->status.battle[CBattleValues::kTough] = 100;
    EXPECT_EQ(CalcDefenceFigure(d, &world), 100);
    Level(d, skill::VAMPIRE, 3);  // 3 % of toughness
    EXPECT_EQ(CalcDefenceFigure(d, &world), 103);
    d->status.counters[2] = 1;
    // Counter three halves the figure with the skill bonus included, rounding down: 103 / 2 = 51.
    EXPECT_EQ(CalcDefenceFigure(d, &world), 51);
}

// FUNDPOWER adds its value for the level and the HP bucket, v = max(0, 5 x (level - bucket)),
// scaled by the toughness: v x toughness / 100. Toughness 120, HP value 200.
TEST_F(FiguresTest, DefenceFigureWithFundPowerScalesItsBucketValueByToughness)
{
    struct Row {
        const char* what;
        int level, hp, vampire;
        bool halved;
        int figure;
    } rows[] = {
        {"level 5 at 35 % (bucket 3): v 10, 12", 5, 70, 0, false, 132},
        {"level 9 at 5 % (bucket 0): v 45, 54", 9, 10, 0, false, 174},
        {"level 5 at full HP: v 0", 5, 200, 0, false, 120},
        {"level 1 at 10 % (bucket 0): v 5, 6", 1, 20, 0, false, 126},
        {"level 1 at 11 % (bucket 1): v 0", 1, 22, 0, false, 120},
        {"VAMPIRE 3 (3) and FUNDPOWER 5 at 35 % (12)", 5, 70, 3, false, 135},
        {"level 9 at 5 %, halved", 9, 10, 0, true, 87},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        d->status.skillLevels.clear();
        d->status.battle[CBattleValues::kTough] = 120;
        d->status.battle[CBattleValues::kHp] = 200;
        // The unit stores HP spent, not HP left: 70 left of 200 is entered as 130 used.
        d->status.used[CBattleValues::kHp] = 200 - r.hp;
        d->status.counters[2] = r.halved ? 1 : 0;
        Level(d, skill::FUNDPOWER, r.level);
        if (r.vampire > 0)
            Level(d, skill::VAMPIRE, r.vampire);
        EXPECT_EQ(CalcDefenceFigure(d, &world), r.figure);
    }
}

TEST_F(FiguresTest, AttackValueByWeaponKind)
{
    a->status.fund[CFundValues::kMagic] = 50;
    struct Row { int kind; int expected; };
    // (morale 100 + attack value) x 100 / 200 against no defence.
    for (const Row& r : {Row{weapon_kind::FIGHT, 100}, Row{weapon_kind::FIGHT_COLLAB, 100},
                         Row{weapon_kind::FIGHT_COND, 100}, Row{weapon_kind::MAGIC, 75},
                         Row{weapon_kind::MAGIC_COLLAB, 75}, Row{weapon_kind::MAGIC_COND, 75},
                         Row{weapon_kind::STATUS, 49}, Row{weapon_kind::CURE, 49}}) {
        w->definition.kind = r.kind;
        EXPECT_EQ(Damage(), r.expected) << r.kind;
    }
    w->definition.kind = weapon_kind::FIGHT;
    Possess(a, skill::SUPERPOWER);
    a->status.morale = 120;
    EXPECT_EQ(Damage(), 125);  // (120 + 130) / 2
}

TEST_F(FiguresTest, HandComputedFightDamage)
{
    a->status.morale = 110;
    a->status.fund[CFundValues::kStrength] = 150;
    Level(a, skill::SPECTER, 5);  // power +100
    w->definition.power = 1000;
    d->status.morale = 90;
    d->status.fund[CFundValues::kDefence] = 70;
    d->status.battle[CBattleValues::kTough] = 200;
    Level(d, skill::VAMPIRE, 4);  // +5 % of toughness: 210
    // Terrain defence does not raise the defence part. It takes its percentage off the difference
    // between attack and defence, here 20 % of 1262, and the result is rounded down.
    world.GetCell(1)->terrain.defenceCorrection = 20;
    // attack 260 x 1100 / 200 = 1430; defence 160 x 210 / 200 = 168; (1262) x 80 / 100 = 1009
    EXPECT_EQ(Damage(), 1009);
    // LAND_IGNORE must be on the attacker to drop the terrain step, which leaves the bare
    // difference of 1430 - 168.
    Possess(a, skill::LAND_IGNORE);
    EXPECT_EQ(Damage(), 1262);
}

TEST_F(FiguresTest, HalfPowerOutsideTheCoreRange)
{
    w->definition.power = 45;
    EXPECT_EQ(Damage(0, 1), 45);
    // One cell farther the weapon's 45 is halved and rounded down to 22.
    EXPECT_EQ(Damage(0, 2), 22);
}

TEST_F(FiguresTest, NegativeDamageAndGuardsPositiveShare)
{
    a->status.fund[CFundValues::kStrength] = 0;  // attack part 50
    d->status.morale = 130;
    d->status.fund[CFundValues::kDefence] = 70;
    d->status.battle[CBattleValues::kTough] = 200;  // defence part 200 x 200 / 200 = 200
    // 50 - 200 comes back as -150: CalcDamage does not clamp at zero, so a caller must expect a
    // negative result.
    EXPECT_EQ(Damage(), -150);
    // GUARD removes a fifth of the damage whatever its sign, so a negative damage moves toward
    // zero.
    Level(d, skill::GUARD, 0);
    EXPECT_EQ(Damage(), -120);  // -(-150 / 5) = +30
}

TEST_F(FiguresTest, AdjustmentsInOrder)
{
    a->status.morale = 130;
    // Strength drops to 70 to make up for the morale of 130: (130 + 70) x 100 / 200 is still 100.
    a->status.fund[CFundValues::kStrength] = 70;  // D = 100
    EXPECT_EQ(Damage(), 100);
    Level(a, skill::ATTACKER, 0);
    Possess(a, skill::DEMON);
    Possess(a, skill::DEKA);
    // ATTACKER 20 and DEMON 25 from 100, then DEKA makes D 110.
    EXPECT_EQ(Damage(), 155);
    Possess(d, skill::DEKA);
    // The defender's DEKA scales only D, from 110 to 99. The 45 from ATTACKER and DEMON was fixed
    // earlier from the 100 and is added untouched.
    EXPECT_EQ(Damage(), 99 + 45);  // 110 x 9 / 10

    a->status.skills.clear();
    a->status.skillLevels.clear();
    d->status.skills.clear();
    struct Row { const char* what; std::function<void()> set; int roundKind; int expected; };
    // Each row starts from a damage of 100. REVENGE adds its 20 only on a counter, and
    // CHALICE_CONECT counts only when activated on the acting side. With spirit and fireball both
    // set the result is 250, so the larger factor replaces the 200 and does not multiply it.
    // Spirit has no effect in a support attack.
    const std::vector<Row> rows = {
        {"revenge on a counter", [&] { Level(a, skill::REVENGE, 0); }, 1, 120},
        {"revenge on an attack", [&] { Level(a, skill::REVENGE, 0); }, 0, 100},
        {"futou", [&] { Possess(d, skill::FUTOU); d->status.morale = 130; d->placement.pinch = 1; }, 0, 10},
        {"chalice", [&] { Record().sides[0].action.activatedSkills.insert(skill::CHALICE_CONECT); }, 0, 120},
        {"chalice of another side", [&] { Record().sides[1].action.activatedSkills.insert(skill::CHALICE_CONECT); }, 0, 100},
        {"defence", [&] { Flag(d, F::kFlagDefence); }, 0, 25},
        {"spirit", [&] { Flag(a, F::kFlagSpirit); Flag(a, F::kFlagFireball); }, 0, 250},
        {"fireball", [&] { Flag(a, F::kFlagFireball); }, 0, 200},
        {"spirit in a support attack", [&] { Flag(a, F::kFlagSpirit); }, 2, 100},
    };
    for (const Row& r : rows) {
        a->status.skills.clear();
        a->status.skillLevels.clear();
        d->status.skills.clear();
        d->status.morale = 100;
        d->placement.pinch = 0;
        std::fill(std::begin(a->status.effectFlags), std::end(a->status.effectFlags), 0);
        std::fill(std::begin(d->status.effectFlags), std::end(d->status.effectFlags), 0);
        // The chalice rows write into the shared battle record, not into a unit, so it has to be
        // cleared as well, and before the row's own setup runs.
        Record().Reset();
        r.set();
        EXPECT_EQ(Damage(r.roundKind), r.expected) << r.what;
    }
}

TEST_F(FiguresTest, NamedWeapons)
{
    // This weapon belongs to the defender and matters only through its power. The kBrennik bonus
    // begins at exactly 4500: at 4499, or with no defending weapon, the damage stays at 100.
    CWeapon* heavy = Weapon(11, d, weapon_kind::FIGHT, 4500);
    w->definitionId = test::kBrennik;
    EXPECT_EQ(Damage(1, 1, heavy), 250);
    heavy->definition.power = 4499;
    EXPECT_EQ(Damage(1, 1, heavy), 100);
    EXPECT_EQ(Damage(0, 1, nullptr), 100);

    d->status.battle[CBattleValues::kTough] = 100;  // defence part 50
    // An ordinary id gives the baseline of 100 - 50 = 50, so the 75 below comes from the
    // kVeiledPulse id alone.
    w->definitionId = 1;
    EXPECT_EQ(Damage(), 50);
    w->definitionId = test::kVeiledPulse;
    EXPECT_EQ(Damage(), 75);
}

TEST_F(FiguresTest, TwinDefenceOnTheDefencesSupporter)
{
    CMapUnit* c = Unit(3, 1, 2);
    c->status.battle[CBattleValues::kTough] = 100;
    d->status.battle[CBattleValues::kTough] = 100;
    // The blow is figured against c, so the record is what tells CalcDamage which unit c is
    // covering.
    Record().sides[1].unit = d;
    auto onSupporter = [&] { return CalcDamage(a, *w, c, nullptr, 3, &world, 1); };
    EXPECT_EQ(onSupporter(), 50);
    Possess(c, skill::HIYOKURENRI);
    EXPECT_EQ(onSupporter(), 50);  // the defender lacks it
    Possess(d, skill::HIYOKURENRI);
    // Both the supporter and the covered defender must have the skill, and the round kind must be
    // 3. The same pair in round kind 0 takes the full 50 again.
    EXPECT_EQ(onSupporter(), 0);
    EXPECT_EQ(CalcDamage(a, *w, c, nullptr, 0, &world, 1), 50);
}

TEST_F(FiguresTest, CriticalRate)
{
    struct Row { int ct; int attackerSkill; int defenderSkill; int side; int expected; };
    // The rate is the weapon's correction plus the skill difference, quartered for a side other
    // than 0 and never below 1. For example 20 + 10 - 0 = 30 on side 0, but 30 / 4 = 7 on sides 1
    // and 2; -1 + 3 = 2 quarters to 0 and is raised to 1.
    for (const Row& r : {Row{0, 10, 3, 1, 1}, Row{0, 0, 5, 0, 1}, Row{20, 10, 0, 0, 30},
                         Row{20, 10, 0, 1, 7}, Row{20, 10, 0, 2, 7}, Row{-3, 0, 0, 1, 1}, Row{1, 0, 0, 0, 1},
                         Row{0, 5, 5, 2, 1}, Row{3, 5, 0, 1, 2}, Row{-1, 3, 0, 2, 1}}) {
        w->definition.criticalCorrection = r.ct;
        a->status.fund[CFundValues::kSkill] = r.attackerSkill;
        d->status.fund[CFundValues::kSkill] = r.defenderSkill;
        a->side = r.side;
        EXPECT_EQ(CalcCriticalRate(a, *w, d, &world), r.expected) << r.ct << " " << r.side;
    }
}

} // namespace
} // namespace VDR
