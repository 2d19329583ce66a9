/*
 * Checks the rules that read and change a unit's status in battle: whether a spirit may be
 * activated or aimed at a target, what spirits and skills do when applied and removed, and when a
 * weapon may fire, what it uses up and what its hits leave behind. Nearly all tests start from
 * MakeStatus(), change a few fields, call one rule and compare the fields it may touch. HP, EN and
 * SP are kept as amounts used, so healing lowers a number towards 0 and spending raises it towards
 * the full value. Many cases sit exactly on a limit or one step beside it.
 */
#include "game/data/status_rules.h"

#include <gtest/gtest.h>

#include "game/data/spirit_effects.h"

namespace VDR {
namespace {

using Flag = CMapUnitStatus::EffectFlag;

// The numbers below depend on these values. HP is 1005 so that a percentage leaves a fraction: 30
// percent is 301.5, and the tests expect 301. Morale 100 lies midway between the bounds 50 and
// 150, and nothing has been used yet.
CMapUnitStatus MakeStatus()
{
    CMapUnitStatus s;
    s.fund[CFundValues::kSp] = 100;
    s.fund[CFundValues::kSkill] = 150;
    s.battle[CBattleValues::kHp] = 1005;
    s.battle[CBattleValues::kEn] = 200;
    s.morale = 100;
    return s;
}

// Counts the raised flags, so a test can show that no flag besides the expected ones was touched.
int CountFlags(const CMapUnitStatus& s)
{
    int n = 0;
    for (std::uint8_t f : s.effectFlags)
        n += f != 0;
    return n;
}

TEST(SpiritRules, FlagTableCoversTheEighteenFlags)
{
    // Several spirits may share one flag, so the loop marks the flags it reaches instead of
    // counting spirits. A flag that no spirit maps to stays false and fails below with its index.
    bool seen[18] = {};
    for (int id = 0; id < spirit::COUNT; ++id) {
        int flag = SpiritEffectFlag(id);
        if (flag >= 0)
            seen[flag] = true;
    }
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE(seen[i]) << i;
    // These three are aimed at another unit but raise the same flag as HIT, FORTUNE and EFFORT.
    // GUTS acts at once and has no flag, and an id outside the table also gives -1.
    EXPECT_EQ(SpiritEffectFlag(spirit::SYNC), Flag::kFlagHit);
    EXPECT_EQ(SpiritEffectFlag(spirit::BLESS), Flag::kFlagFortune);
    EXPECT_EQ(SpiritEffectFlag(spirit::CHEER), Flag::kFlagEffort);
    EXPECT_EQ(SpiritEffectFlag(spirit::GUTS), -1);
    EXPECT_EQ(SpiritEffectFlag(-1), -1);
}

TEST(SpiritRules, CostWithConcent)
{
    // The skill lowers cost 10 to 8, so 92 used of 100 is just enough and 93 is one short. Cost 4
    // becomes 3.2 and is rounded down, which is why 3 SP left still pay for HIT.
    CMapUnitStatus s = MakeStatus();
    s.skillLevels.emplace_back(skill::CONCENT, 0);  // any level counts, 0 too
    s.SetSpUsed(92);  // 8 SP left
    EXPECT_TRUE(SpiritCanActivate(spirit::FIREBALL, s, 10));
    s.SetSpUsed(93);
    EXPECT_FALSE(SpiritCanActivate(spirit::FIREBALL, s, 10));
    s.SetSpUsed(97);  // 3 left
    EXPECT_TRUE(SpiritCanActivate(spirit::HIT, s, 4));

    // Without the skill a cost of 0 stays 0 for HIT, which works with no SP at all. SPY's minimum
    // of 1 also applies to the check, so it needs the one point that 99 used leaves.
    CMapUnitStatus plain = MakeStatus();
    plain.SetSpUsed(100);  // no SP left
    EXPECT_FALSE(SpiritCanActivate(spirit::SPY, plain, 0));  // SPY needs at least 1
    EXPECT_TRUE(SpiritCanActivate(spirit::HIT, plain, 0));
    plain.SetSpUsed(99);
    EXPECT_TRUE(SpiritCanActivate(spirit::SPY, plain, 0));
}

TEST(SpiritRules, CanActivatePerSpirit)
{
    // The cost is only the first hurdle. A spirit with its own flag already up is refused, but
    // another spirit's flag does not matter. The healing spirits need at least one point of
    // damage, and POWER needs morale below 150. MIRACLE is exempt from both the morale and the
    // flag test. Ids 34 and -1 are refused even at cost 0.
    struct Case {
        int id;
        int spLeft, cost, morale, hpDamage;
        int flagUp;  // -1 none
        bool expected;
    } cases[] = {
        {spirit::FIREBALL, 40, 40, 100, 0, -1, true},
        {spirit::FIREBALL, 39, 40, 100, 0, -1, false},  // one SP short
        {spirit::FIREBALL, 99, 40, 100, 0, Flag::kFlagFireball, false},
        {spirit::SNIPE, 99, 10, 100, 0, Flag::kFlagSnipe, false},
        {spirit::FAITH, 99, 10, 100, 0, Flag::kFlagFaith, false},
        {spirit::FAITH, 99, 10, 100, 0, Flag::kFlagFireball, true},
        {spirit::GUTS, 99, 10, 100, 0, -1, false},    // undamaged
        {spirit::GUTS, 99, 10, 100, 1, -1, true},
        {spirit::VERYGUTS, 9, 10, 100, 1, -1, false},
        {spirit::POWER, 99, 10, 150, 0, -1, false},
        {spirit::POWER, 99, 10, 149, 0, -1, true},
        {spirit::MIRACLE, 99, 10, 150, 0, Flag::kFlagFireball, true},
        {spirit::SYNC, 99, 10, 100, 0, Flag::kFlagHit, true},  // the target's flag is its test
        {spirit::PROVO, 9, 10, 100, 0, -1, false},
        {34, 99, 0, 100, 0, -1, false},
        {-1, 99, 0, 100, 0, -1, false},
    };
    for (const Case& c : cases) {
        CMapUnitStatus s = MakeStatus();
        // The table gives the SP left, while the status stores the SP used; with 100 SP in all, 40
        // left means 60 used.
        s.SetSpUsed(100 - c.spLeft);
        s.morale = c.morale;
        s.used[CBattleValues::kHp] = c.hpDamage;
        if (c.flagUp >= 0)
            s.effectFlags[c.flagUp] = 1;
        EXPECT_EQ(SpiritCanActivate(c.id, s, c.cost), c.expected) << c.id;
    }
}

TEST(SpiritRules, TargetingTable)
{
    // For each targeted spirit: a change that makes a fresh status qualify or fail.
    struct Case {
        // Each lambda makes the one change that decides the case, on a fresh status and default
        // facts. What the status itself cannot tell, such as the action state, missing ammunition
        // or whether a unit is revealed, comes in through the facts. An empty lambda shows the
        // answer for an untouched unit. FIREBALL is not aimed at a unit, so it is refused.
        int id;
        void (*prepare)(CMapUnitStatus&, SpiritTargetFacts&);
        bool expected;
    } cases[] = {
        {spirit::SYNC, [](CMapUnitStatus&, SpiritTargetFacts&) {}, true},
        {spirit::SYNC, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.effectFlags[Flag::kFlagHit] = 1; }, false},
        {spirit::AGAIN, [](CMapUnitStatus&, SpiritTargetFacts& f) { f.actionState = 4; }, true},
        {spirit::AGAIN, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
        {spirit::AGAIN, [](CMapUnitStatus&, SpiritTargetFacts& f) { f.actionState = 4; f.computerControlled = true; }, false},
        {spirit::TRUST, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.used[CBattleValues::kHp] = 1; }, true},
        {spirit::FRIEND, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
        {spirit::SUPPLY, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.used[CBattleValues::kEn] = 1; }, true},
        {spirit::SUPPLY, [](CMapUnitStatus&, SpiritTargetFacts& f) { f.ammunitionMissing = true; }, true},
        {spirit::SUPPLY, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
        {spirit::HOPE, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.SetSpUsed(1); }, true},
        {spirit::HOPE, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
        {spirit::ENCOURAGE, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.morale = 149; }, true},
        {spirit::ENCOURAGE, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.morale = 150; }, false},
        {spirit::SPY, [](CMapUnitStatus&, SpiritTargetFacts&) {}, true},
        {spirit::SPY, [](CMapUnitStatus&, SpiritTargetFacts& f) { f.revealed = true; }, false},
        {spirit::WEAK, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.morale = 51; }, true},
        {spirit::WEAK, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.morale = 50; }, false},
        {spirit::BLESS, [](CMapUnitStatus&, SpiritTargetFacts&) {}, true},
        {spirit::BLESS, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.effectFlags[Flag::kFlagFortune] = 1; }, false},
        {spirit::CHEER, [](CMapUnitStatus&, SpiritTargetFacts&) {}, true},
        {spirit::CHEER, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.effectFlags[Flag::kFlagEffort] = 1; }, false},
        {spirit::PRAY, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.counters[4] = 1; }, true},
        {spirit::PRAY, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
        {spirit::PROVO, [](CMapUnitStatus&, SpiritTargetFacts&) {}, true},
        {spirit::PROVO, [](CMapUnitStatus& s, SpiritTargetFacts&) { s.effectFlags[Flag::kFlagProvo] = 1; }, false},
        {spirit::FIREBALL, [](CMapUnitStatus&, SpiritTargetFacts&) {}, false},
    };
    for (const Case& c : cases) {
        CMapUnitStatus s = MakeStatus();
        SpiritTargetFacts facts;
        c.prepare(s, facts);
        EXPECT_EQ(SpiritCanTarget(c.id, s, facts), c.expected) << c.id;
    }
}

TEST(SpiritRules, FlagSpiritsApplyAndRemove)
{
    // Spirits without a flag of their own are skipped and have tests further down. MIRACLE must be
    // among them: it raises seven flags and would fail the count of one.
    for (int id = 0; id < spirit::COUNT; ++id) {
        int flag = SpiritEffectFlag(id);
        if (flag < 0)
            continue;
        CMapUnitStatus s = MakeStatus();
        // The 7 is the id of the acting unit. Only PROVO is shown to keep it, in a later test, and
        // here it must not disturb the flags.
        ApplySpiritToStatus(id, &s, 7);
        EXPECT_EQ(s.effectFlags[flag], 1) << id;
        EXPECT_EQ(CountFlags(s), 1) << id;
        RemoveSpiritFromStatus(id, &s, 7);
        EXPECT_EQ(CountFlags(s), 0) << id;
    }
}

TEST(SpiritRules, ImmediateEffects)
{
    // Applying and removing are not always mirror images. GUTS and HOPE are taken back by the same
    // amount, VERYGUTS, WEAK and ENCOURAGE are not taken back at all, and each result is held
    // within its limits.
    CMapUnitStatus s = MakeStatus();
    s.used[CBattleValues::kHp] = 900;
    ApplySpiritToStatus(spirit::GUTS, &s, 0);
    EXPECT_EQ(s.used[CBattleValues::kHp], 599);  // heals 301
    RemoveSpiritFromStatus(spirit::GUTS, &s, 0);
    EXPECT_EQ(s.used[CBattleValues::kHp], 900);
    // Repeated until the damage runs out: a heal larger than what is left must stop at 0 and not
    // turn the used HP negative.
    ApplySpiritToStatus(spirit::TRUST, &s, 0);
    ApplySpiritToStatus(spirit::TRUST, &s, 0);
    ApplySpiritToStatus(spirit::TRUST, &s, 0);
    EXPECT_EQ(s.used[CBattleValues::kHp], 0);  // never below 0
    s.used[CBattleValues::kHp] = 1000;
    ApplySpiritToStatus(spirit::FRIEND, &s, 0);
    EXPECT_EQ(s.used[CBattleValues::kHp], 0);
    RemoveSpiritFromStatus(spirit::VERYGUTS, &s, 0);  // no removal
    EXPECT_EQ(s.used[CBattleValues::kHp], 0);

    // HOPE gives back 50 SP: 70 used becomes 20, then 0 instead of -30. Three removals go to 50,
    // to 100, and then stay at 100.
    s.SetSpUsed(70);
    ApplySpiritToStatus(spirit::HOPE, &s, 0);
    EXPECT_EQ(s.GetSpUsed(), 20);
    ApplySpiritToStatus(spirit::HOPE, &s, 0);
    EXPECT_EQ(s.GetSpUsed(), 0);
    RemoveSpiritFromStatus(spirit::HOPE, &s, 0);
    RemoveSpiritFromStatus(spirit::HOPE, &s, 0);
    RemoveSpiritFromStatus(spirit::HOPE, &s, 0);
    EXPECT_EQ(s.GetSpUsed(), 100);  // never above the SP value

    // POWER adds 10, so 145 would be 155 and is held at 150. WEAK takes 10, giving 140, and near
    // the lower bound 55 would become 45 and stops at 50.
    s.morale = 145;
    ApplySpiritToStatus(spirit::POWER, &s, 0);
    EXPECT_EQ(s.morale, 150);
    ApplySpiritToStatus(spirit::WEAK, &s, 0);
    EXPECT_EQ(s.morale, 140);
    // Removing either spirit leaves morale alone; an undo would show as 150 after the first call.
    RemoveSpiritFromStatus(spirit::WEAK, &s, 0);
    RemoveSpiritFromStatus(spirit::ENCOURAGE, &s, 0);
    EXPECT_EQ(s.morale, 140);
    s.morale = 55;
    ApplySpiritToStatus(spirit::WEAK, &s, 0);
    EXPECT_EQ(s.morale, 50);
}

TEST(SpiritRules, FaithPrayAndProvo)
{
    // The counters start at 1 to 5, all nonzero, so a slot that FAITH failed to clear would show.
    CMapUnitStatus s = MakeStatus();
    for (int i = 0; i < 5; ++i)
        s.counters[i] = i + 1;
    ApplySpiritToStatus(spirit::FAITH, &s, 0);
    EXPECT_EQ(s.effectFlags[Flag::kFlagFaith], 1);
    for (int c : s.counters)
        EXPECT_EQ(c, 0);
    s.counters[2] = 6;
    RemoveSpiritFromStatus(spirit::FAITH, &s, 0);
    EXPECT_EQ(s.effectFlags[Flag::kFlagFaith], 0);
    EXPECT_EQ(s.counters[2], 6);  // removal clears only the flag
    // Removing PRAY must not bring back or clear a counter; only applying it clears them.
    RemoveSpiritFromStatus(spirit::PRAY, &s, 0);
    EXPECT_EQ(s.counters[2], 6);
    ApplySpiritToStatus(spirit::PRAY, &s, 0);
    EXPECT_EQ(s.counters[2], 0);

    // PROVO stores two things that belong together, the flag and the id of the unit that provoked.
    // Removal has to reset both, with -1 meaning nobody.
    ApplySpiritToStatus(spirit::PROVO, &s, 12);
    EXPECT_EQ(s.effectFlags[Flag::kFlagProvo], 1);
    EXPECT_EQ(s.provokerId, 12);
    RemoveSpiritFromStatus(spirit::PROVO, &s, 12);
    EXPECT_EQ(s.effectFlags[Flag::kFlagProvo], 0);
    EXPECT_EQ(s.provokerId, -1);
}

TEST(SpiritRules, MiracleOverFlagsAlreadySet)
{
    // Two of the seven flags are already up, so applying must cope with parts that are in force.
    // The eighth part, POWER, has no flag and moves morale from 120 to 130.
    CMapUnitStatus s = MakeStatus();
    s.effectFlags[Flag::kFlagFireball] = 1;
    s.effectFlags[Flag::kFlagEffort] = 1;
    s.morale = 120;
    ApplySpiritToStatus(spirit::MIRACLE, &s, 0);
    for (int flag : {Flag::kFlagAcc, Flag::kFlagJump, Flag::kFlagFireball, Flag::kFlagHit, Flag::kFlagAvoid,
                     Flag::kFlagFortune, Flag::kFlagEffort})
        EXPECT_EQ(s.effectFlags[flag], 1) << flag;
    EXPECT_EQ(CountFlags(s), 7);
    EXPECT_EQ(s.morale, 130);
    // Removal does not remember what was set before: the FIREBALL and EFFORT flags raised by hand
    // go down with the rest. Morale returns to 120, so POWER is undone here, unlike WEAK and
    // ENCOURAGE.
    RemoveSpiritFromStatus(spirit::MIRACLE, &s, 0);
    EXPECT_EQ(CountFlags(s), 0);
    EXPECT_EQ(s.morale, 120);
}

TEST(SkillStatusEffects, UnitEffectsAtTheMoraleBounds)
{
    // The last argument chooses between applying (false) and removing (true). Morale gains stop at
    // 150 even when repeated, and taking FIGHTUP back from 51 stops at 50.
    CMapUnitStatus s = MakeStatus();
    s.morale = 148;
    ApplySkillToStatus(skill::BATTLESPIRIT, &s, 0, false);
    EXPECT_EQ(s.morale, 150);
    ApplySkillToStatus(skill::RITHM, &s, 0, false);
    EXPECT_EQ(s.morale, 150);
    s.morale = 51;
    ApplySkillToStatus(skill::FIGHTUP, &s, 0, true);
    EXPECT_EQ(s.morale, 50);

    s.used[CBattleValues::kHp] = 200;
    ApplySkillToStatus(skill::HP_RECOVER_L, &s, 0, false);  // heals 301
    EXPECT_EQ(s.used[CBattleValues::kHp], 0);
    s.used[CBattleValues::kEn] = 30;
    ApplySkillToStatus(skill::EN_RECOVER_S, &s, 0, false);  // 20
    EXPECT_EQ(s.used[CBattleValues::kEn], 10);
    s.SetSpUsed(5);
    ApplySkillToStatus(skill::SPRECOVER, &s, 0, false);
    EXPECT_EQ(s.GetSpUsed(), 0);
    // SPUP changes the SP value itself, not the SP used. With 3 as its level it adds 18, and
    // removal with the same level has to take off exactly 18.
    ApplySkillToStatus(skill::SPUP, &s, 3, false);
    EXPECT_EQ(s.fund[CFundValues::kSp], 118);
    ApplySkillToStatus(skill::SPUP, &s, 3, true);
    EXPECT_EQ(s.fund[CFundValues::kSp], 100);

    // The bonus may only fill the gap up to 400, so 380 leaves room for 20. The fund value itself
    // is not changed.
    s.fund[CFundValues::kStrength] = 380;
    ApplySkillToStatus(skill::SUPERPOWER, &s, 0, false);
    EXPECT_EQ(s.bonus[CFundValues::kStrength], 20);
    s.fund[CFundValues::kDefence] = 420;  // beyond 400: the range is 0..0
    ApplySkillToStatus(skill::ORIGIN, &s, 0, false);
    EXPECT_EQ(s.bonus[CFundValues::kDefence], 0);

    // The flag depends on morale at the moment of the call, with 130 as the first value that is
    // enough.
    s.morale = 129;
    ApplySkillToStatus(skill::TRUE_DIVISION, &s, 0, false);
    EXPECT_EQ(s.effectFlags[Flag::kFlagAvoid], 0);
    s.morale = 130;
    ApplySkillToStatus(skill::TRUE_DIVISION, &s, 0, false);
    EXPECT_EQ(s.effectFlags[Flag::kFlagAvoid], 1);
    ApplySkillToStatus(skill::TRUE_DIVISION, &s, 0, true);
    EXPECT_EQ(s.effectFlags[Flag::kFlagAvoid], 1);  // no removal
}

// Starts with p set, so the weapon may be used after a move unless a case clears it.
CWeapon MakeWeapon()
{
    CWeapon w;
    w.definition.p = true;
    return w;
}

TEST(WeaponRules, ConditionStepByStep)
{
    // Each case spoils or repairs one condition of a weapon that is otherwise usable, so a failure
    // names the rule that broke. CHARGE stands in for a missing p after a move, but not when f is
    // set. EN is compared with what is left: 200 less 50 used pays for 150 and not for 151.
    struct Case {
        const char* what;
        void (*prepare)(CWeapon&, CMapUnitStatus&, bool& afterMove, int& activeSide);
        bool expected;
    } cases[] = {
        {"plain", [](CWeapon&, CMapUnitStatus&, bool&, int&) {}, true},
        {"counter special in own phase",
         [](CWeapon& w, CMapUnitStatus&, bool&, int&) { w.definition.attackMode = attack_mode::COUNTER_SPECIAL; }, false},
        {"counter special in another phase",
         [](CWeapon& w, CMapUnitStatus&, bool&, int& a) { w.definition.attackMode = attack_mode::COUNTER_SPECIAL; a = 1; },
         true},
        {"after move with p", [](CWeapon&, CMapUnitStatus&, bool& m, int&) { m = true; }, true},
        {"after move without p",
         [](CWeapon& w, CMapUnitStatus&, bool& m, int&) { m = true; w.definition.p = false; }, false},
        {"after move with CHARGE",
         [](CWeapon& w, CMapUnitStatus& s, bool& m, int&) {
             m = true;
             w.definition.p = false;
             s.effectFlags[Flag::kFlagCharge] = 1;
         },
         true},
        {"after move with CHARGE, map weapon",
         [](CWeapon& w, CMapUnitStatus& s, bool& m, int&) {
             m = true;
             w.definition.p = false;
             w.definition.f = true;
             s.effectFlags[Flag::kFlagCharge] = 1;
         },
         false},
        {"ammunition spent",
         [](CWeapon& w, CMapUnitStatus&, bool&, int&) { w.definition.ammunition = 4; w.currentAmmo = 0; }, false},
        {"ammunition left",
         [](CWeapon& w, CMapUnitStatus&, bool&, int&) { w.definition.ammunition = 4; w.currentAmmo = 1; }, true},
        {"EN exactly", [](CWeapon& w, CMapUnitStatus& s, bool&, int&) { w.definition.enCost = 150; s.used[1] = 50; }, true},
        {"EN one short",
         [](CWeapon& w, CMapUnitStatus& s, bool&, int&) { w.definition.enCost = 151; s.used[1] = 50; }, false},
        {"morale exactly", [](CWeapon& w, CMapUnitStatus& s, bool&, int&) { w.definition.moraleNeed = 120; s.morale = 120; },
         true},
        {"morale short", [](CWeapon& w, CMapUnitStatus& s, bool&, int&) { w.definition.moraleNeed = 121; s.morale = 120; },
         false},
    };
    for (const Case& c : cases) {
        CWeapon w = MakeWeapon();
        CMapUnitStatus s = MakeStatus();
        bool afterMove = false;
        int activeSide = 0;
        c.prepare(w, s, afterMove, activeSide);
        // The unit is on side 0. An active side of 0 therefore means its own phase, in which a
        // counter special is refused, and 1 means another's.
        EXPECT_EQ(CheckWeaponCondition(w, s, afterMove, 0, activeSide), c.expected) << c.what;
    }
}

TEST(WeaponRules, Consume)
{
    // One use takes one round and the EN cost together. The second use would bring the used EN to
    // 300, so it is held at the full 200.
    CWeapon w = MakeWeapon();
    CMapUnitStatus s = MakeStatus();
    w.definition.ammunition = 2;
    w.currentAmmo = 2;
    w.definition.enCost = 150;
    ConsumeWeapon(&w, &s);
    EXPECT_EQ(w.currentAmmo, 1);
    EXPECT_EQ(s.used[CBattleValues::kEn], 150);
    ConsumeWeapon(&w, &s);
    EXPECT_EQ(w.currentAmmo, 0);
    EXPECT_EQ(s.used[CBattleValues::kEn], 200);  // within the EN value
    // A weapon that has no ammunition to count must stay at 0 and not fall to -1.
    CWeapon noAmmo = MakeWeapon();
    ConsumeWeapon(&noAmmo, &s);
    EXPECT_EQ(noAmmo.currentAmmo, 0);
}

TEST(WeaponRules, ConditionHits)
{
    // A value of 2 starts the counter at 6. When it is already running at 2, a second hit neither
    // restarts it at 6 nor adds to it.
    CWeaponInfo hex;
    hex.conditionTarget = status_target::MOVE;
    hex.conditionValue = 2;
    CMapUnitStatus s = MakeStatus();
    ApplyConditionHit(hex, &s);
    EXPECT_EQ(s.counters[status_target::MOVE], 6);
    s.counters[status_target::MOVE] = 2;
    ApplyConditionHit(hex, &s);
    EXPECT_EQ(s.counters[status_target::MOVE], 2);  // already running: left alone

    // EN and MENTAL hits act at once instead of starting a counter. A drain of 250 stops at the
    // 200 EN the unit has, and morale 100 less 80 would be 20 but stops at 50.
    CWeaponInfo drain;
    drain.conditionTarget = status_target::EN;
    drain.conditionValue = 250;
    ApplyConditionHit(drain, &s);
    EXPECT_EQ(s.used[CBattleValues::kEn], 200);
    CWeaponInfo gloom;
    gloom.conditionTarget = status_target::MENTAL;
    gloom.conditionValue = -80;
    ApplyConditionHit(gloom, &s);
    EXPECT_EQ(s.morale, 50);

    // Any one of the three is enough. Immunity is checked on its own and then through a real hit,
    // so ApplyConditionHit must consult the same rule.
    struct Immunity {
        const char* what;
        void (*prepare)(CMapUnitStatus&);
    } immune[] = {
        {"FAITH", [](CMapUnitStatus& t) { t.effectFlags[Flag::kFlagFaith] = 1; }},
        {"KORVEL", [](CMapUnitStatus& t) { t.AppendItem(17, 2); }},
        {"COND_IGNORE", [](CMapUnitStatus& t) { t.skills.emplace_back(skill::COND_IGNORE, 0); }},
    };
    for (const Immunity& c : immune) {
        CMapUnitStatus t = MakeStatus();
        c.prepare(t);
        EXPECT_TRUE(IsConditionImmune(t)) << c.what;
        ApplyConditionHit(hex, &t);
        EXPECT_EQ(t.counters[status_target::MOVE], 0) << c.what;
    }
    // Carrying an item is not enough; it has to be the right one, and 16 is next to the immune 17.
    CMapUnitStatus other = MakeStatus();
    other.AppendItem(16, 0);
    EXPECT_FALSE(IsConditionImmune(other));
}

TEST(WeaponRules, StatusHits)
{
    // The hit changes the bonus and not the fund value, and the bonus is kept between 0 and the
    // room left below 400. Strength 380 takes 20 of the 50, skill goes from 10 to -20 and is
    // raised to 0, and morale 145 plus 10 stops at 150.
    CWeaponInfo rally;
    rally.statusBonus[CFundValues::kStrength] = 50;
    rally.statusBonus[CFundValues::kSkill] = -30;
    rally.statusBonus[CFundValues::kSp] = 99;
    rally.moraleChange = 10;
    CMapUnitStatus s = MakeStatus();
    s.fund[CFundValues::kStrength] = 380;
    s.bonus[CFundValues::kSkill] = 10;
    s.morale = 145;
    ApplyStatusHit(rally, &s);
    EXPECT_EQ(s.bonus[CFundValues::kStrength], 20);
    EXPECT_EQ(s.bonus[CFundValues::kSkill], 0);
    EXPECT_EQ(s.GetSpUsed(), 0);  // the SP member is not used
    EXPECT_EQ(s.morale, 150);
    // A fund value already above 400 leaves no room, so the bonus must be 0 and not the negative
    // difference of -50.
    s.fund[CFundValues::kMagic] = 450;
    rally.statusBonus[CFundValues::kMagic] = 5;
    ApplyStatusHit(rally, &s);
    EXPECT_EQ(s.bonus[CFundValues::kMagic], 0);
}

TEST(WeaponRules, CureNeedsDamage)
{
    // A single point of used HP is enough; a unit at full HP needs no cure.
    CMapUnitStatus s = MakeStatus();
    EXPECT_FALSE(CureNeedsSupport(s));
    s.used[CBattleValues::kHp] = 1;
    EXPECT_TRUE(CureNeedsSupport(s));
}

} // namespace
} // namespace VDR
