#include <gtest/gtest.h>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_exchange.h"

namespace VDR {
namespace {

using F = CMapUnitStatus::EffectFlag;
using R = CBattleRecord;

// Attacker 1 (player) and defender 2 (enemy), each with a FIGHT weapon of power 100 and
// strength 100 against no defence: every unsupported round deals 100. Supporters 3 (player)
// and 4 (enemy) likewise. Rates are 100 unless a test says otherwise; a roll of 100 is no
// critical.
class ExchangeTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        s = Unit(3, 0, 2);
        t = Unit(4, 1, 3);
        for (CMapUnit* u : {a, d, s, t})
            u->status.fund[CFundValues::kStrength] = 100;
        wa = Weapon(10, a, weapon_kind::FIGHT, 100);
        wd = Weapon(11, d, weapon_kind::FIGHT, 100);
        ws = Weapon(12, s, weapon_kind::FIGHT, 100);
        x.entries[0] = {a, 10, 100, 0};
        x.entries[1] = {d, 11, 100, 0};
    }
    void WithSupporters()
    {
        x.entries[2] = {s, 12, 100, 0};
        x.entries[3] = {t, reaction::kNone, 0, 0};
    }
    // The exchange of a record made from the entries as they stand, as the attack flow has it
    // resolved.
    void Run()
    {
        x.Run(RecordOf(x.entries), &world);
        EXPECT_EQ(RollsLeft(), 0u) << "rolls not used";
    }
    R::Side Side(int i) { return static_cast<R::Side>(i); }
    CBattleSide& S(int i) { return Record().sides[i]; }

    CMapUnit *a = nullptr, *d = nullptr, *s = nullptr, *t = nullptr;
    CWeapon *wa = nullptr, *wd = nullptr, *ws = nullptr;
    CBattleExchange x;
};

TEST_F(ExchangeTest, AllFourSidesAfterOneFullExchange)
{
    WithSupporters();
    world.grid->demoBackground = "moor.bmp";
    // attack hit + critical; support defence critical; counter hit + critical; support attack.
    for (int r : {50, 100, 100, 50, 100, 50, 100})
        Roll(r);
    Run();
    EXPECT_EQ(Record().attackerIsPlayer, 1);
    EXPECT_EQ(Record().backgroundName, "moor.bmp");
    EXPECT_EQ(S(0).unit, a);
    EXPECT_EQ(S(1).unit, d);
    EXPECT_EQ(S(2).unit, s);
    EXPECT_EQ(S(3).unit, t);
    // The supporter took the attack, halved as a defence; the defender's result went back to -4.
    EXPECT_EQ(S(0).action.damage, 50);
    EXPECT_EQ(S(0).action.weapon, wa);
    EXPECT_EQ(S(3).result.code, battle_result::kGuarded);
    EXPECT_EQ(x.entries[3].weapon, reaction::kDefend);
    EXPECT_EQ(S(1).result.code, battle_result::kNothing);
    // The counter.
    EXPECT_EQ(S(0).result.code, battle_result::kHit);
    EXPECT_EQ(S(1).action.damage, 100);
    // The support attack: three quarters without LINKAGEATTACK, recorded on side 2 itself.
    EXPECT_EQ(S(2).action.damage, 75);
    EXPECT_EQ(S(2).result.code, battle_result::kHit);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(S(i).action.destroyed) << i;
    EXPECT_EQ(a->placement.revealed, 1);
    EXPECT_EQ(t->placement.revealed, 1);
}

// The record is the game's one: the messages a scripted battle left in it (a blow's cry, a
// supporter's line) must not reach the next ordinary exchange's display.
TEST_F(ExchangeTest, AnExchangeLeavesNoMessageOfTheBattleBefore)
{
    for (CBattleSide& side : Record().sides) {
        side.action.text1 = side.result.text1 = "CRY";
        side.action.text2 = side.result.text2 = "BACKUP_CRY";
    }
    WithSupporters();
    for (int r : {50, 100, 100, 50, 100, 50, 100})
        Roll(r);
    Run();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S(i).action.text1, "");
        EXPECT_EQ(S(i).action.text2, "");
        EXPECT_EQ(S(i).result.text1, "");
        EXPECT_EQ(S(i).result.text2, "");
    }
}

TEST_F(ExchangeTest, AMissIsNotTakenOverByTheSupporterButTheCounterComes)
{
    WithSupporters();
    x.entries[2].unit = nullptr;
    x.entries[0].hitRate = 50;
    for (int r : {51, 1, 100})
        Roll(r);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kMissed);
    EXPECT_EQ(S(3).result.code, battle_result::kNothing);
    EXPECT_EQ(S(3).unit, nullptr);
    EXPECT_EQ(S(0).result.code, battle_result::kHit);
    EXPECT_EQ(S(1).action.damage, 100);
}

TEST_F(ExchangeTest, SupportAttackRollsItsOwnHit)
{
    x.entries[2] = {s, 12, 100, 0};
    x.entries[0].hitRate = 0;
    x.entries[1].weapon = reaction::kNone;
    for (int r : {1, 1, 100})
        Roll(r);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kMissed);
    EXPECT_EQ(S(2).result.code, battle_result::kHit);
    EXPECT_EQ(S(2).action.damage, 75);
    Level(s, skill::LINKAGEATTACK, 0);
    for (int r : {1, 1, 100})
        Roll(r);
    Run();
    EXPECT_EQ(S(2).action.damage, 100);
}

TEST_F(ExchangeTest, MinimumAndBarriers)
{
    x.entries[1].weapon = reaction::kNone;
    wa->definition.power = 14;  // 200 x 14 / 200 = 14, then defended: 7
    x.entries[1].weapon = reaction::kDefend;
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.damage, 10);
    EXPECT_EQ(S(1).result.code, battle_result::kGuarded);

    x.entries[1].weapon = reaction::kNone;
    wa->definition.power = 900;
    Possess(d, skill::GORVANE);  // -4000 at 4000 or less
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.damage, 0);
    EXPECT_EQ(S(1).result.code, battle_result::kGuarded);
    EXPECT_TRUE(S(1).result.HasActivatedSkill(skill::GORVANE));
    EXPECT_TRUE(S(1).result.HasDamageReduceSkill());
    EXPECT_EQ(S(1).result.skillEn, 5);
}

// A blow that no reduction skill may touch (the striker's DIRECT, a collaboration weapon) is
// still raised to the minimum of 10, even against a unit whose barrier would have taken it all.
TEST_F(ExchangeTest, ABlowPastTheReductionsIsRaisedToTheMinimum)
{
    struct Row { const char* what; bool direct; int kind; };
    x.entries[1].weapon = reaction::kNone;
    Possess(d, skill::GORVANE);
    wa->definition.power = 5;  // 200 x 5 / 200 = 5
    for (const Row& r : {Row{"DIRECT", true, weapon_kind::FIGHT},
                         Row{"a collaboration weapon", false, weapon_kind::FIGHT_COLLAB}}) {
        SCOPED_TRACE(r.what);
        wa->definition.kind = r.kind;
        if (r.direct)
            Flag(a, F::kFlagDirect);
        Roll(1);
        Roll(100);
        Run();
        EXPECT_EQ(S(0).action.damage, 10);
        EXPECT_EQ(S(1).result.code, battle_result::kHit);
        EXPECT_FALSE(S(1).result.HasActivatedSkill(skill::GORVANE));
    }
}

// An exchange without its attacker or its defender (an event took the unit away) plays no
// round: nothing is rolled and the unit that is there keeps its one-shot spirits.
TEST_F(ExchangeTest, AMissingAttackerOrDefenderPlaysNoRound)
{
    struct Row { const char* what; bool attackerGone; };
    for (const Row& r : {Row{"no defender", false}, Row{"no attacker", true}}) {
        SCOPED_TRACE(r.what);
        x.entries[0] = {r.attackerGone ? nullptr : a, 10, 100, 0};
        x.entries[1] = {r.attackerGone ? d : nullptr, r.attackerGone ? 11 : reaction::kNone, 100, 0};
        CMapUnit* there = r.attackerGone ? d : a;
        for (int f : {F::kFlagEasyOn, F::kFlagSnipe, F::kFlagDirect})
            Flag(there, f);
        Run();
        EXPECT_EQ(S(0).unit, r.attackerGone ? nullptr : a);
        EXPECT_EQ(S(1).unit, r.attackerGone ? d : nullptr);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(S(i).action.weapon, nullptr) << i;
            EXPECT_EQ(S(i).result.code, battle_result::kNothing) << i;
        }
        EXPECT_TRUE(HasFlag(there, F::kFlagEasyOn));
        EXPECT_TRUE(HasFlag(there, F::kFlagSnipe));
        EXPECT_TRUE(HasFlag(there, F::kFlagDirect));
    }
}

TEST_F(ExchangeTest, DamageReductionSkillsTable)
{
    struct Row { int skill; bool m; bool t; int damage; int expectDamage; int expectReduced; int expectEn; };
    for (const Row& r : {Row{skill::GORVANE, false, false, 4000, 0, 4000, 5},
                         Row{skill::GORVANE, false, false, 4001, 4001, 0, 5},
                         Row{skill::TWELVECROSS, false, false, 6000, 4500, 1500, 0},
                         Row{skill::TWELVECROSS, false, false, 5000, 0, 5000, 0},
                         Row{skill::VELMORT, false, true, 5000, 2000, 3000, 10},
                         Row{skill::VELMORT, false, false, 5000, 4000, 1000, 10},
                         Row{skill::MEKA_BARRIAR_WEAK, false, false, 500, 100, 400, 5},
                         Row{skill::MAGICBARRIER_B, true, false, 1000, 200, 800, 5},
                         Row{skill::MAGICBARRIER_B, false, false, 1000, 1000, 0, 0},
                         Row{skill::COLA_BARRIAR, true, false, 3000, 0, 3000, 5}}) {
        d->status.skills.clear();
        d->status.morale = 120;
        Possess(d, r.skill);
        CBattleResult result;
        int damage = r.damage;
        EXPECT_EQ(ApplyDamageReduceSkills(&damage, d, &result, 0, r.m, r.t, &world, false), r.expectReduced)
            << r.skill;
        EXPECT_EQ(damage, r.expectDamage) << r.skill;
        EXPECT_EQ(result.skillEn, r.expectEn) << r.skill;
        damage = r.damage;
        ApplyDamageReduceSkills(&damage, d, &result, 0, r.m, r.t, &world, true);
        EXPECT_EQ(damage, r.damage) << r.skill << " ignored";
    }
    // Only the first possessed skill is asked: GORVANE without EN keeps MEKA_BARRIAR out.
    d->status.skills.clear();
    Possess(d, skill::MEKA_BARRIAR);
    Possess(d, skill::GORVANE);
    d->status.used[CBattleValues::kEn] = 96;
    CBattleResult result;
    int damage = 1000;
    EXPECT_EQ(ApplyDamageReduceSkills(&damage, d, &result, 0, false, false, &world, false), 0);
    EXPECT_EQ(damage, 1000);
}

TEST_F(ExchangeTest, AvoidSkillsFirstPossessedDecidesAlone)
{
    d->status.morale = 130;
    Possess(d, skill::ALTER_EGO);
    Possess(d, skill::FUTUREEYE);
    CBattleResult result;
    CBattleAction action;
    Raw(1);  // FUTUREEYE: 1 % 3 is not 0
    EXPECT_FALSE(TryAvoidSkills(d, &result, 0, &world, a, &action));
    Raw(3);
    EXPECT_TRUE(TryAvoidSkills(d, &result, 0, &world, a, &action));
    EXPECT_TRUE(result.HasAvoidSkill());
    EXPECT_EQ(result.skillEn, 5);
    Flag(a, F::kFlagDirect);
    EXPECT_FALSE(TryAvoidSkills(d, &result, 0, &world, a, &action));
    EXPECT_EQ(RollsLeft(), 0u);
}

TEST_F(ExchangeTest, EvadeHalvesTheRateNotTheModifier)
{
    x.entries[0].hitModifier = 20;
    x.entries[1].weapon = reaction::kEvade;
    Roll(70);
    Roll(100);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kHit);
    Roll(71);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kMissed);
}

TEST_F(ExchangeTest, OneShotSpiritsAreConsumedByHitsAndMisses)
{
    x.entries[1].weapon = reaction::kNone;
    for (bool hit : {true, false}) {
        for (int f : {F::kFlagSpirit, F::kFlagFireball, F::kFlagEasyOn, F::kFlagSnipe})
            Flag(a, f);
        x.entries[0].hitRate = hit ? 100 : 0;
        Roll(100);
        if (hit)
            Roll(100);
        Run();
        EXPECT_EQ(HasFlag(a, F::kFlagSpirit), !hit);
        EXPECT_TRUE(HasFlag(a, F::kFlagFireball));
        EXPECT_FALSE(HasFlag(a, F::kFlagEasyOn));
        EXPECT_FALSE(HasFlag(a, F::kFlagSnipe));
    }
}

// Every unit that strikes spends its one-shot spirits on its own round: a supporter's EASYON
// and SNIPE go, hit or not, and its DIRECT unless it struck with a STATUS weapon; its FIREBALL,
// which a support attack does not use, stays. The main attacker's flags follow its own weapon
// only, whoever supports it.
TEST_F(ExchangeTest, EveryStrikerSpendsItsOneShotSpiritsOnItsOwnRound)
{
    struct Row {
        const char* what;
        int attackerKind, supporterKind, supporterRate;
        std::vector<int> rolls;  // attack hit and critical, then the support round's
        bool attackerDirect, supporterDirect;
    };
    const std::vector<Row> rows = {
        {"support hits", weapon_kind::FIGHT, weapon_kind::FIGHT, 100, {1, 100, 1, 100}, false, false},
        {"support misses", weapon_kind::FIGHT, weapon_kind::FIGHT, 0, {1, 100, 50}, false, false},
        {"support with a STATUS weapon", weapon_kind::FIGHT, weapon_kind::STATUS, 100, {1, 100}, false, true},
        {"attack with a STATUS weapon", weapon_kind::STATUS, weapon_kind::FIGHT, 100, {1, 100}, true, false},
    };
    x.entries[1].weapon = reaction::kNone;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        wa->definition.kind = r.attackerKind;
        ws->definition.kind = r.supporterKind;
        x.entries[2] = {s, 12, r.supporterRate, 0};
        Flag(a, F::kFlagDirect);
        for (int f : {F::kFlagEasyOn, F::kFlagSnipe, F::kFlagDirect, F::kFlagFireball})
            Flag(s, f);
        for (int roll : r.rolls)
            Roll(roll);
        Run();
        ASSERT_EQ(S(2).unit, s);
        EXPECT_EQ(S(2).result.code, r.supporterRate ? battle_result::kHit : battle_result::kMissed);
        EXPECT_EQ(HasFlag(a, F::kFlagDirect), r.attackerDirect);
        EXPECT_FALSE(HasFlag(s, F::kFlagEasyOn));
        EXPECT_FALSE(HasFlag(s, F::kFlagSnipe));
        EXPECT_EQ(HasFlag(s, F::kFlagDirect), r.supporterDirect);
        EXPECT_TRUE(HasFlag(s, F::kFlagFireball));
    }
}

TEST_F(ExchangeTest, AvoidFlagMissesOnceAndToughTakesTen)
{
    x.entries[1].weapon = reaction::kNone;
    Flag(d, F::kFlagAvoid);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kMissed);
    EXPECT_FALSE(HasFlag(d, F::kFlagAvoid));
    Flag(d, F::kFlagTough);
    Roll(1);
    Run();
    EXPECT_EQ(S(0).action.damage, 10);
    EXPECT_FALSE(HasFlag(d, F::kFlagTough));
}

TEST_F(ExchangeTest, LethalHitsBattleFollowAndEasyOn)
{
    // The support attack would finish a defender that the attack left at 50.
    x.entries[1].weapon = reaction::kNone;
    x.entries[2] = {s, 12, 100, 0};
    d->status.used[CBattleValues::kHp] = 850;  // 150 left
    Possess(d, skill::BATTLEFOLLOW);
    for (int r : {1, 100, 1, 100, 10})
        Roll(r);
    Run();
    EXPECT_EQ(S(0).action.damage, 100);
    EXPECT_EQ(S(2).action.damage, 40);  // leaves exactly 10 with the attack's 100
    EXPECT_FALSE(S(2).action.destroyed);
    EXPECT_TRUE(S(2).result.HasActivatedSkill(skill::BATTLEFOLLOW));

    // 8 HP left: EASYON leaves nothing to take; BATTLEFOLLOW cannot act at 10 HP or less.
    x.entries[2].unit = nullptr;
    d->status.used[CBattleValues::kHp] = 992;
    Flag(a, F::kFlagEasyOn);
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.damage, 0);
    EXPECT_FALSE(S(0).action.destroyed);
    Roll(1);
    Roll(100);
    Run();
    EXPECT_TRUE(S(0).action.destroyed);
}

TEST_F(ExchangeTest, DefenderStrikesFirst)
{
    // BRENNIK: always first and always critical; the attacker answers.
    wd->definitionId = test::kBrennik;
    for (int r : {1, 1, 100})
        Roll(r);
    Run();
    EXPECT_TRUE(S(1).action.HasActivatedSkill(skill::COUNTER));
    EXPECT_EQ(S(1).action.damage, 125);
    EXPECT_EQ(S(1).action.critical, 1);
    EXPECT_EQ(S(1).result.code, battle_result::kHit);
    EXPECT_EQ(S(0).result.code, battle_result::kHit);

    struct Row { const char* what; int definition; bool vendric; int counterLevel; std::vector<int> rolls; bool first; };
    const std::vector<Row> rows = {
        {"zolter never", test::kZolter, true, 5, {}, false},
        {"vendric on an even roll", 1, true, -1, {0}, true},
        {"vendric on an odd roll", 1, true, -1, {1}, false},
        {"counter level 0", 1, false, 0, {}, false},
        {"counter level 3: 9 % for an enemy, passes", 1, false, 3, {8}, true},
        {"counter level 3: 9 % for an enemy, fails", 1, false, 3, {9}, false},
    };
    for (const Row& r : rows) {
        wd->definitionId = r.definition;
        d->status.items.clear();
        if (r.vendric)
            d->status.AppendItem(kItemVendric, 0);
        d->status.skillLevels.clear();
        if (r.counterLevel >= 0)
            Level(d, skill::COUNTER, r.counterLevel);
        for (int v : r.rolls)
            Raw(static_cast<std::uint32_t>(v));
        EXPECT_EQ(x.DefenderStrikesFirst(d, wd, a, &world), r.first) << r.what;
        EXPECT_EQ(RollsLeft(), 0u) << r.what;
    }
}

TEST_F(ExchangeTest, AttackerKilledFirstNeverFires)
{
    wd->definitionId = test::kBrennik;
    a->status.used[CBattleValues::kHp] = 950;
    Roll(1);
    Run();
    EXPECT_TRUE(S(1).action.destroyed);
    EXPECT_EQ(S(0).action.weapon, wa);
    EXPECT_EQ(S(0).action.damage, 0);
    EXPECT_EQ(S(1).result.code, battle_result::kNothing);
}

TEST_F(ExchangeTest, ZolterHitsSurelyAndReturnsTheDamage)
{
    wd->definitionId = test::kZolterEnemy;
    Roll(100);  // the attacker's critical only
    Run();
    EXPECT_EQ(S(0).action.damage, 100);
    EXPECT_EQ(S(1).action.damage, 100);
    EXPECT_EQ(S(0).result.code, battle_result::kHit);
}

TEST_F(ExchangeTest, CriticalRatesAreFixedBeforeTheRounds)
{
    // Weapon CT corrections and skills: the player's attacker 5 + 30 - 10 = 25 against the
    // defender; the computer's counter (20 + 10 - 30) / 4 = 0, raised to 1; the player's attack
    // supporter 0 + 30 - 10 = 20; the attacker's blow on the computer's defence supporter
    // 5 + 30 - 50 = -15, raised to 1.
    WithSupporters();
    wa->definition.criticalCorrection = 5;
    wd->definition.criticalCorrection = 20;
    a->status.fund[CFundValues::kSkill] = 30;
    d->status.fund[CFundValues::kSkill] = 10;
    s->status.fund[CFundValues::kSkill] = 30;
    t->status.fund[CFundValues::kSkill] = 50;
    std::int32_t rates[4] = {};
    FigureCriticalRates(x.entries, &world, rates);
    EXPECT_EQ(rates[round_kind::kAttack], 25);
    EXPECT_EQ(rates[round_kind::kCounter], 1);
    EXPECT_EQ(rates[round_kind::kSupportAttack], 20);
    EXPECT_EQ(rates[round_kind::kOnDefenceSupporter], 1);
    // A blow without its striker's weapon has none.
    x.entries[2].weapon = reaction::kNone;
    FigureCriticalRates(x.entries, &world, rates);
    EXPECT_EQ(rates[round_kind::kSupportAttack], 0);
}

TEST_F(ExchangeTest, TheRecordsCriticalRatesAreTheOnesRolled)
{
    // The world gives every blow a rate of 1; the record says 60 for the attack and 1 for the
    // counter, so a critical roll of 60 is a critical for the attack only.
    AttackRecord r;
    r.participants[0] = x.entries[0];
    r.participants[1] = x.entries[1];
    r.distance = r.counterDistance = 1;
    r.criticalRates[round_kind::kAttack] = 60;
    r.criticalRates[round_kind::kCounter] = 1;
    for (int roll : {50, 60, 50, 60})  // hit and critical of the attack, then of the counter
        Roll(roll);
    x.Run(r, &world);
    EXPECT_EQ(RollsLeft(), 0u);
    EXPECT_EQ(S(0).action.critical, 1);
    EXPECT_EQ(S(0).action.damage, 125);
    EXPECT_EQ(S(1).action.critical, 0);
    EXPECT_EQ(S(1).action.damage, 100);
}

TEST_F(ExchangeTest, CounterWithoutEnoughEnAndMissingWeapon)
{
    wd->definition.enCost = 101;
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).result.code, battle_result::kNothing);
    EXPECT_EQ(S(1).result.code, battle_result::kHit);

    // An attacker weapon that names no instance plays no round; the counter still comes.
    wd->definition.enCost = 0;
    x.entries[0].weapon = 99;
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(1).result.code, battle_result::kNothing);
    EXPECT_EQ(S(0).action.weapon, nullptr);
    EXPECT_EQ(S(0).result.code, battle_result::kHit);
}

TEST_F(ExchangeTest, MagicReleaseBoostIsGoneAfterRun)
{
    x.entries[1].weapon = reaction::kNone;
    Possess(a, skill::MAGICRELEASE);
    a->status.battle[CBattleValues::kTough] = 100;
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.damage, 110);  // power 110 during the round
    EXPECT_TRUE(S(0).action.HasActivatedSkill(skill::MAGICRELEASE));
    EXPECT_EQ(S(0).action.skillEn, 5);
    EXPECT_EQ(x.releaseSide, 0);
    EXPECT_EQ(wa->definition.power, 100);
    EXPECT_EQ(a->status.GetTough(), 100);
    EXPECT_EQ(a->status.used[CBattleValues::kTough], 0);

    // The next exchange, without the skill, starts with no release side and ends with none.
    a->status.skills.clear();
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.damage, 100);
    EXPECT_FALSE(S(0).action.HasActivatedSkill(skill::MAGICRELEASE));
    EXPECT_EQ(x.releaseSide, -1);
    EXPECT_EQ(wa->definition.power, 100);
}

// A defender's supporter takes the hit: the attack is redone against the supporter, and the
// release goes with it whole, its boost, its EN and its place in the record.
TEST_F(ExchangeTest, MagicReleaseStaysWholeWhenTheSupporterTakesTheHit)
{
    WithSupporters();
    x.entries[1].weapon = reaction::kNone;
    x.entries[2].unit = nullptr;
    Possess(a, skill::MAGICRELEASE);
    a->status.battle[CBattleValues::kTough] = 100;
    Roll(1);    // the attack hits the defender
    Roll(100);  // no critical
    Roll(100);  // the supporter's round: no critical
    Run();
    EXPECT_EQ(S(3).unit, t);
    EXPECT_EQ(S(0).action.damage, 55);  // power 110, halved as a defence
    EXPECT_TRUE(S(0).action.HasActivatedSkill(skill::MAGICRELEASE));
    EXPECT_EQ(S(0).action.skillEn, 5);
    EXPECT_EQ(x.releaseSide, 0);
    EXPECT_EQ(wa->definition.power, 100);
    EXPECT_EQ(a->status.used[CBattleValues::kTough], 0);
}

// The counter's CHALICE_CONECT is asked with the EN the defender has lost so far in the
// exchange: the attack's drain. Morale 140 and EN 100: it acts while 100 >= drain + 10.
// The counter then deals (140 + 100) x 100 / 200 = 120, and 120 / 5 more when it acts.
TEST_F(ExchangeTest, TheCountersChaliceCountsTheEnDrainedBeforeIt)
{
    struct Row { int drain; bool acts; int counterDamage; };
    wa->definition.kind = weapon_kind::FIGHT_COND;
    wa->definition.conditionTarget = status_target::EN;
    Possess(d, skill::CHALICE_CONECT);
    d->status.morale = 140;
    for (const Row& r : {Row{90, true, 144}, Row{91, false, 120}}) {
        SCOPED_TRACE(testing::Message() << "drain " << r.drain);
        wa->definition.conditionValue = r.drain;
        for (int roll : {1, 100, 1, 100})  // the attack's hit and critical, then the counter's
            Roll(roll);
        Run();
        EXPECT_EQ(S(0).action.enDamage, r.drain);
        EXPECT_EQ(S(0).result.code, battle_result::kHit);
        EXPECT_EQ(S(1).action.HasActivatedSkill(skill::CHALICE_CONECT), r.acts);
        EXPECT_EQ(S(1).action.skillEn, r.acts ? 10 : 0);
        EXPECT_EQ(S(1).action.damage, r.counterDamage);
    }
}

// The support attack asks the defender's skills with all the EN the defender has spent or lost
// in the exchange: the attack's drain, its counter's weapon EN and the EN of its skills. A
// MAGICBARRIER_B (EN 100 >= that + 5) against the supporter's m weapon takes 800 from the 75 of
// the support attack, which leaves 0; without it the 75 stand.
TEST_F(ExchangeTest, TheSupportAttackCountsTheEnTheDefenderSpentBeforeIt)
{
    struct Row { const char* what; int drain; int counterEn; bool barrier; };
    const Row rows[] = {
        {"drain 95: 95 + 5 is just within", 95, -1, true},
        {"drain 96: one too many", 96, -1, false},
        {"drain 50 and a counter of 46 EN", 50, 46, false},
        {"drain 50 and a counter of 45 EN", 50, 45, true},
    };
    wa->definition.kind = weapon_kind::FIGHT_COND;
    wa->definition.conditionTarget = status_target::EN;
    ws->definition.m = true;
    x.entries[2] = {s, 12, 100, 0};
    Possess(d, skill::MAGICBARRIER_B);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        wa->definition.conditionValue = r.drain;
        wd->definition.enCost = r.counterEn < 0 ? 0 : r.counterEn;
        x.entries[1].weapon = r.counterEn < 0 ? reaction::kNone : 11;
        const int rounds = r.counterEn < 0 ? 2 : 3;
        for (int i = 0; i < rounds; ++i) {
            Roll(1);    // hit
            Roll(100);  // no critical
        }
        Run();
        EXPECT_EQ(S(0).action.enDamage, r.drain);
        EXPECT_EQ(S(1).action.weaponEn, r.counterEn < 0 ? 0 : r.counterEn);
        EXPECT_EQ(S(2).action.damage, r.barrier ? 0 : 75);
        EXPECT_EQ(S(2).result.code, r.barrier ? battle_result::kGuarded : battle_result::kHit);
        EXPECT_EQ(S(2).result.HasActivatedSkill(skill::MAGICBARRIER_B), r.barrier);
    }
}

TEST_F(ExchangeTest, ConditionWeaponDrainsEn)
{
    x.entries[1].weapon = reaction::kNone;
    wa->definition.kind = weapon_kind::FIGHT_COND;
    wa->definition.conditionTarget = status_target::EN;
    wa->definition.conditionValue = 30;
    Roll(1);
    Roll(100);
    Run();
    EXPECT_EQ(S(0).action.enDamage, 30);
}

} // namespace
} // namespace VDR
