/*
 * Holds the skill rules to tables of inputs and expected results: level values, EN costs, battle
 * bonuses, activation tests, trigger chances and changes to a unit. The bonus helpers add to the
 * struct they are given, so calls on one struct pile up. Rolls come from one shared generator,
 * which the tests feed with scripted values, and the number of values left tells whether a rule
 * drew one. Most cases sit on both sides of a limit.
 */
#include "game/data/skill_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/mt_random.h"
#include "game/data/keyword_tables.h"

namespace VDR {
namespace {

using orvascoEngine::CMtRandom;

// Every test leaves the shared generator without scripted values.
class SkillRules : public ::testing::Test {
protected:
    // The generator outlives the test, so values left in it would be drawn by whichever test rolls
    // next.
    void TearDown() override { CMtRandom::Shared().ClearScript(); }
    // Values are queued in the order given and drawn in that order.
    static void Script(std::initializer_list<std::uint32_t> values)
    {
        for (std::uint32_t v : values)
            CMtRandom::Shared().ScriptNext(v);
    }
};

TEST(SkillTables, LevelValues)
{
    // Levels above the end of a table use its last value: COUNTER gives 60 at 9 and at 10. Level 0
    // is a real level for BACKUPDEFENCE, worth 40, but gives 0 for COUNTER. BACKUPDEFENCE rises by
    // 10 a level, 40 + 10 * 3 = 70, up to 130 at level 9, so a level of 2000000000 has to be
    // limited before it is multiplied. Skills without a level value and ids outside the table give
    // 0.
    struct Case {
        int id, level, expected;
    } cases[] = {
        {skill::COUNTER, -1, 0},      {skill::COUNTER, 0, 0},      {skill::COUNTER, 1, 20},
        {skill::COUNTER, 9, 60},      {skill::COUNTER, 10, 60},    {skill::FUNDPOWER, 5, 40},
        {skill::SPUP, 1, 30},         {skill::SPUP, 9, 70},        {skill::SPUP, 12, 70},
        {skill::BACKUPATTACK, 4, 80}, {skill::BACKUPATTACK, 9, 80}, {skill::BACKUPATTACK, -1, 0},
        {skill::BACKUPDEFENCE, 0, 40}, {skill::BACKUPDEFENCE, 3, 70},
        {skill::BACKUPDEFENCE, 9, 130}, {skill::BACKUPDEFENCE, 2000000000, 130},
        {skill::BACKUPDEFENCE, -1, 0}, {skill::SPRECOVER, 0, 100}, {skill::GUARD, 7, 85},
        {skill::BREAKLINE, 1, 85},    {skill::BALLETSAVE, 2, 80},  {skill::LINKAGEATTACK, 1, 75},
        {skill::HITAWAY, 1, 70},      {skill::IKIYOYO, 1, 65},     {skill::RITHM, 1, 60},
        {skill::BATTLESPIRIT, 1, 50}, {skill::REVENGE, 1, 40},     {skill::LUCKY, 3, 0},
        {-1, 1, 0},                   {74, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillLevelValue(c.id, c.level), c.expected) << c.id << " level " << c.level;
}

TEST(SkillTables, EnCosts)
{
    // Every skill by its key: the seventeen that spend 5, the two that spend 10, the rest nothing.
    const std::set<std::string> five = {"MAGICBARRIER_A", "MAGICBARRIER_B", "MAGICBARRIER_C", "MAGICRELEASE",
                                        "SELDANE", "GORVANE", "DEATH_TRUE", "FUTUREEYE", "FUTSUNO", "ALTER_EGO",
                                        "DEATH_EX", "MEKA_BARRIAR", "FUTUREEYE_SECOND", "COLA_BARRIAR", "OPEN_GET",
                                        "MUDAI_SHIELD", "MEKA_BARRIAR_WEAK"};
    const std::set<std::string> ten = {"VELMORT", "CHALICE_CONECT"};
    // Walks the whole key table, so a skill named in neither set must cost nothing. Giving a skill
    // a cost means adding its key to one of the sets.
    for (int id = 0; id < static_cast<int>(SkillKeys.size()); ++id) {
        const std::string key = SkillKeys[static_cast<size_t>(id)];
        EXPECT_EQ(SkillEnCost(id), five.count(key) ? 5 : ten.count(key) ? 10 : 0) << key;
    }
    EXPECT_EQ(SkillEnCost(-1), 0);
}

TEST(SkillTables, LevelRows)
{
    // Level 1 still gives nothing, the values begin at level 2, and levels past 9 repeat the row
    // of 9. The hit and evade columns are equal in all rows here, while the third column follows
    // its own steps in each table.
    struct Case {
        int level;
        SkillLevelRow specter, magician, vampire;
    } cases[] = {
        {-1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},   {0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},    {2, {3, 3, 50}, {5, 5, 0}, {2, 2, 1}},
        {7, {18, 18, 150}, {25, 25, 1}, {12, 12, 11}},
        {8, {21, 21, 200}, {30, 30, 1}, {14, 14, 13}},
        {9, {24, 24, 200}, {30, 30, 2}, {16, 16, 15}},
        {10, {24, 24, 200}, {30, 30, 2}, {16, 16, 15}},
    };
    // Compares field by field and so covers all three values of a row.
    auto same = [](SkillLevelRow a, SkillLevelRow b) {
        return a.hit == b.hit && a.evade == b.evade && a.third == b.third;
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(SpecterRow(c.level), c.specter)) << c.level;
        EXPECT_TRUE(same(MagicianRow(c.level), c.magician)) << c.level;
        EXPECT_TRUE(same(VampireRow(c.level), c.vampire)) << c.level;
    }
}

TEST(SkillTables, SpecterAndMagicianHelpersReadTheirOwnTable)
{
    // The struct is used throughout, so the amounts add up: 0 at level 1, then 3 for SPECTER at
    // level 2, then 5 for MAGICIAN at level 2, which makes 8.
    BattleBonus bonus;
    CSkillSpecter::AddLevelBonus(&bonus, skill::SPECTER, 1);
    EXPECT_EQ(bonus.bonusA + bonus.bonusC, 0);
    CSkillSpecter::AddLevelBonus(&bonus, skill::SPECTER, 2);
    EXPECT_EQ(bonus.bonusA, 3);
    EXPECT_EQ(bonus.bonusC, 3);
    CSkillSpecter::AddLevelBonus(&bonus, skill::MAGICIAN, 2);
    EXPECT_EQ(bonus.bonusA, 8);
    EXPECT_EQ(bonus.bonusC, 8);
    // The value helper adds the third column of the row: 50 for SPECTER at level 2, so 1000
    // becomes 1050.
    std::int64_t power = 1000;
    CSkillSpecter::AddLevelValue(&power, skill::SPECTER, 2);
    EXPECT_EQ(power, 1050);
    // The same column for MAGICIAN: nothing yet at 6, 1 at 7 and 8, and 2 at 9.
    for (auto [level, range] : {std::pair{7, 1}, {8, 1}, {9, 2}, {6, 0}}) {
        int value = 0;
        CSkillSpecter::AddLevelValue(&value, skill::MAGICIAN, level);
        EXPECT_EQ(value, range) << level;
    }
}

TEST(SkillTables, FundPowerBuckets)
{
    // A bucket covers ten percent and its upper edge belongs to it: 90 % is still bucket 8 and 91
    // % is 9. The percentage is cut to a whole number first, so 10.9 % counts as 10 and stays in
    // bucket 0, while 11 % is in 1. An HP value of 0 must be caught before the division.
    struct Case {
        int hp, hpValue, bucket;
    } cases[] = {
        {1090, 10000, 0}, {1100, 10000, 1}, {3500, 10000, 3}, {9000, 10000, 8},
        {9100, 10000, 9}, {10000, 10000, 9}, {500, 10000, 0}, {0, 10000, 0},
        {5, 0, 9},  // an HP value of 0: no bonus bucket
        {2000000000, 2100000000, 9},  // the product needs 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FundPowerBucket(c.hp, c.hpValue), c.bucket) << c.hp << "/" << c.hpValue;
}

TEST(SkillTables, FundPowerBonus)
{
    // Full HP is bucket 9, which lies above level 5, so there is no bonus.
    BattleBonus full;
    CSkillFundPower::AddLevelBonus(&full, 5, 10000, 10000);
    EXPECT_EQ(full.bonusA, 0);

    BattleBonus low;  // 35 % HP: bucket 3
    CSkillFundPower::AddLevelBonus(&low, 5, 3500, 10000);
    // Level 5 in bucket 3 is worth (5 - 3) * 5 = 10. The scaled helper takes 130 percent of that,
    // 13, and puts it in a field of its own.
    CSkillFundPower::AddScaledBonus(&low, 5, 3500, 10000, 130);
    EXPECT_EQ(low.bonusA, 10);
    EXPECT_EQ(low.bonusC, 10);
    EXPECT_EQ(low.bonusB, 13);

    // The value is 5 for each level above the bucket, (9 - 0) * 5 = 45, and it does not go below
    // 0. A level of 12 counts as 9.
    EXPECT_EQ(FundPowerValue(9, 0), 45);
    EXPECT_EQ(FundPowerValue(9, 9), 0);
    EXPECT_EQ(FundPowerValue(1, 0), 5);
    EXPECT_EQ(FundPowerValue(1, 1), 0);
    EXPECT_EQ(FundPowerValue(0, 0), 0);
    EXPECT_EQ(FundPowerValue(12, 0), 45);

    // With an HP value of 0 the bucket is 9, so even the top level adds nothing.
    BattleBonus none;  // a character without battle values
    CSkillFundPower::AddLevelBonus(&none, 9, 0, 0);
    EXPECT_EQ(none.bonusA, 0);
}

TEST(SkillTables, DamageHelpers)
{
    // The full barriers cancel all damage up to their limit and nothing one point above it:
    // GORVANE turns 4000 into -4000 but leaves 4001 alone. TwelveCross still takes off 1500 above
    // its limit. The others use a share of the damage, truncated toward 0: Guard a fifth, 1004 to
    // -200; Futou nine tenths, 1005 to -904; Demon a quarter, 1003 to 250. Negative damage turns
    // the sign of the result around.
    struct Case {
        void (*helper)(BattleBonus*, int);
        int damage, expected;
    } cases[] = {
        {CSkillTwelveCross::ReduceDamage, 5000, -5000},
        {CSkillTwelveCross::ReduceDamage, 5001, -1500},
        {CSkillGorvane::ReduceDamage, 4000, -4000},
        {CSkillGorvane::ReduceDamage, 4001, 0},
        {CSkillColaBarriar::ReduceDamage, 3000, -3000},
        {CSkillColaBarriar::ReduceDamage, 3001, 0},
        {CSkillFutsuno::ReduceDamage, 1500, -1500},
        {CSkillFutsuno::ReduceDamage, 1501, 0},
        {CSkillGuard::ReduceDamage, 1004, -200},
        {CSkillGuard::ReduceDamage, -9, 1},   // divided by -5, truncated toward 0
        {CSkillFutou::ReduceDamage, 1005, -904},
        {CSkillFutou::ReduceDamage, -9, 8},
        {CSkillAttacker::AddDamage, 1004, 200},
        {CSkillDemon::AddDamage, 1003, 250},
        {CSkillAttacker::AddDamage, -9, -1},
    };
    for (const Case& c : cases) {
        // A new struct per row, since the helpers add to bonusD and would otherwise carry over the
        // row before.
        BattleBonus bonus;
        c.helper(&bonus, c.damage);
        EXPECT_EQ(bonus.bonusD, c.expected) << c.damage;
    }
    // These four take no damage argument and subtract fixed amounts, which add up to 2800 in one
    // struct.
    BattleBonus flat;
    CSkillVelmort::ReduceDamage(&flat);
    CSkillMekaBarriar::ReduceDamage(&flat);
    CSkillMagicBarrierC::ReduceDamage(&flat);
    CSkillMekaBarriarWeak::ReduceDamage(&flat);
    EXPECT_EQ(flat.bonusD, -2800);
}

TEST(SkillTables, BonusHelpers)
{
    // Five helpers share one struct, so only their sums are checked. Changing one helper's amount
    // shifts a total here.
    BattleBonus b;
    CSkillBreakLine::GetBattleBonus(&b);
    CSkillDeathTrue::GetBattleBonus(&b);
    CSkillDeath::AddBonus(&b);
    CSkillArrowBless::AddBonus(&b);
    CSkillOrigin::AddBonus(&b);
    EXPECT_EQ(b.bonusA, 40);
    EXPECT_EQ(b.bonusB, 25);
    EXPECT_EQ(b.bonusC, 45);

    // Equal values count as not being behind and give 30. One point less than the other side drops
    // the bonus to 10.
    BattleBonus even, behind;
    CSkillDivision::AddBonus(&even, 150, 150);
    CSkillDivision::AddBonus(&behind, 149, 150);
    EXPECT_EQ(even.bonusA, 30);
    EXPECT_EQ(behind.bonusC, 10);

    BattleBonus vampire;
    // Level 9 adds 16 from the hit column. The scaled helper takes the third column, 15, at 200
    // percent, which is 30.
    CSkillVampire::AddLevelBonus(&vampire, 9);
    CSkillVampire::AddScaledBonus(&vampire, 9, 200);
    EXPECT_EQ(vampire.bonusA, 16);
    EXPECT_EQ(vampire.bonusB, 30);

    int first = 0, second = 0;
    // A tenth of each of the two values, truncated toward 0: 1009 gives 100 and -19 gives -1, not
    // -2.
    CSkillMagicRelease::AddReleaseBonus(&first, &second, 1009, -19);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, -1);
}

TEST_F(SkillRules, ActivationAtItsBoundaries)
{
    // The value column is EN already committed elsewhere. MAGICBARRIER_A costs 5, so with 10
    // committed it needs 15: 14 fails and 15 passes. Most other limits here are on morale, tried
    // at the limit and one below it. FUTOU needs both 130 morale and the pinch state. In the last
    // row 5 + 2147483647 does not fit an int; a wrapped negative sum would wrongly let the skill
    // through.
    struct Case {
        int id, morale, en, value;
        bool pinch, expected;
    } cases[] = {
        {skill::ATTACKER, 100, 0, 0, false, false}, {skill::ATTACKER, 129, 0, 0, false, false},
        {skill::ATTACKER, 130, 0, 0, false, true},  {skill::FLY, 130, 0, 0, false, true},
        {skill::SUPERPOWER, 119, 0, 0, false, false}, {skill::DEATH, 120, 0, 0, false, true},
        {skill::DEATH_EX, 109, 0, 0, false, false}, {skill::DEATH_TRUE, 110, 0, 0, false, true},
        {skill::MAGICBARRIER_A, 50, 14, 10, false, false},
        {skill::MAGICBARRIER_A, 50, 15, 10, false, true},
        {skill::MEKA_BARRIAR_WEAK, 50, 5, 0, false, true},
        {skill::GORVANE, 99, 100, 0, false, false}, {skill::GORVANE, 100, 5, 0, false, true},
        {skill::GORVANE, 100, 4, 0, false, false},
        {skill::VELMORT, 120, 10, 50, false, true},  // the committed EN is not added
        {skill::VELMORT, 120, 9, 0, false, false}, {skill::VELMORT, 119, 10, 0, false, false},
        {skill::CHALICE_CONECT, 140, 10, 0, false, true},
        {skill::CHALICE_CONECT, 140, 9, 0, false, false},
        {skill::CHALICE_CONECT, 139, 10, 0, false, false},
        {skill::FUTOU, 130, 0, 0, true, true}, {skill::FUTOU, 130, 0, 0, false, false},
        {skill::FUTOU, 129, 0, 0, true, false},
        {skill::SPECTER, 50, 0, 0, false, true}, {skill::LAND_IGNORE, 50, 0, 0, false, true},
        {skill::COUNTER, 150, 999, 0, false, false}, {skill::TRUE_DIVISION, 150, 999, 0, true, false},
        {skill::SYNC, 150, 999, 0, true, false}, {-1, 150, 999, 0, true, false},
        // EN + a committed value near the top of int
        {skill::MAGICBARRIER_B, 100, 2147483647, 2147483647, false, false},
    };
    for (const Case& c : cases) {
        SkillUnitView unit;
        unit.morale = c.morale;
        unit.en = c.en;
        unit.pinch = c.pinch;
        EXPECT_EQ(SkillCanActivate(c.id, unit, c.value), c.expected) << c.id;
    }
    EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), 0u);
}

TEST_F(SkillRules, RolledActivations)
{
    // Morale and EN are tested before the roll, so a row that fails on them leaves its scripted
    // value undrawn. The other rows come in pairs, one draw that passes and one that fails:
    // SELDANE takes 2 but not 3. OPEN_GET passes on 8 and fails on 6, so a lower draw is not
    // better for it.
    struct Case {
        int id, morale, en;
        std::uint32_t roll;
        bool expected;
        bool rolled;
    } cases[] = {
        {skill::SELDANE, 140, 5, 2, true, true},   {skill::SELDANE, 140, 5, 3, false, true},
        {skill::SELDANE, 139, 5, 2, false, false}, {skill::SELDANE, 140, 4, 2, false, false},
        {skill::ALTER_EGO, 130, 5, 4, true, true}, {skill::ALTER_EGO, 130, 5, 5, false, true},
        {skill::FUTUREEYE, 130, 5, 9, true, true}, {skill::FUTUREEYE, 130, 5, 10, false, true},
        {skill::OPEN_GET, 120, 5, 8, true, true},  {skill::OPEN_GET, 120, 5, 6, false, true},
        {skill::OPEN_GET, 119, 5, 8, false, false},
        {skill::FUTUREEYE_SECOND, 110, 0, 149, true, true},
        {skill::FUTUREEYE_SECOND, 110, 0, 150, false, true},
        {skill::SCAPEGOAT, 130, 25, 49, true, true},  // roll 50 of 100
        {skill::SCAPEGOAT, 130, 25, 50, false, true},
        {skill::SCAPEGOAT, 130, 24, 0, false, false},
    };
    for (const Case& c : cases) {
        // Rows that fail before the roll leave their value in the script, and without this the
        // next row would draw it.
        CMtRandom::Shared().ClearScript();
        Script({c.roll});
        SkillUnitView unit;
        unit.morale = c.morale;
        unit.en = c.en;
        EXPECT_EQ(SkillCanActivate(c.id, unit, 0), c.expected) << c.id << " roll " << c.roll;
        // Guards the number of draws as well as the result: an extra or missing draw would shift
        // all later rolls of the shared generator.
        EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), c.rolled ? 0u : 1u) << c.id;
    }
}

TEST_F(SkillRules, SeldaneTargetTestHasNoRoll)
{
    // The target test asks for 130 morale, where activation asks for 140. Cost 5 plus 10 committed
    // just fits into 15 EN, and 11 does not. A skill without a target rule is refused even at 150
    // morale.
    SkillUnitView unit;
    unit.morale = 130;
    unit.en = 15;
    EXPECT_TRUE(SkillCanTarget(skill::SELDANE, unit, 10));
    EXPECT_FALSE(SkillCanTarget(skill::SELDANE, unit, 11));
    unit.morale = 129;
    EXPECT_FALSE(SkillCanTarget(skill::SELDANE, unit, 0));
    unit.morale = 150;
    EXPECT_FALSE(SkillCanTarget(skill::ALTER_EGO, unit, 0));
}

TEST_F(SkillRules, TriggerChances)
{
    // With equal skill COUNTER at level 9 has 56 percent, and a unit not on the player's side gets
    // half of that, 28. An opponent 20 points ahead brings level 0 down to 0, not below it.
    SkillUnitView unit, opponent;
    unit.skill = opponent.skill = 150;
    EXPECT_EQ(CounterChance(unit, opponent, 9), 56);
    opponent.skill = 170;
    EXPECT_EQ(CounterChance(unit, opponent, 0), 0);
    opponent.skill = 150;
    unit.playerSide = false;
    EXPECT_EQ(CounterChance(unit, opponent, 9), 28);
    unit.playerSide = true;
    // The follow chance is 5 when the unit is 30 points behind and 15 when it is 5 ahead.
    opponent.skill = 180;
    EXPECT_EQ(BattleFollowChance(unit, opponent), 5);
    opponent.skill = 145;
    EXPECT_EQ(BattleFollowChance(unit, opponent), 15);
}

TEST_F(SkillRules, TriggerRolls)
{
    SkillUnitView unit, opponent;
    unit.skill = opponent.skill = 150;
    unit.currentHp = 11;
    // COUNTER 9 against an equal skill: 56 passes on a roll of 56, not 57.
    Script({55, 56});
    EXPECT_TRUE(SkillRollTrigger(skill::COUNTER, unit, opponent, 9));
    EXPECT_FALSE(SkillRollTrigger(skill::COUNTER, unit, opponent, 9));

    // BATTLEFOLLOW with 10 HP left draws nothing and fails.
    unit.currentHp = 10;
    // The scripted 0 would pass any chance above 0, so the failure can only come from the HP test,
    // and the value must still be there afterwards.
    Script({0});
    EXPECT_FALSE(SkillRollTrigger(skill::BATTLEFOLLOW, unit, opponent, 0));
    EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), 1u);
    // Drops the undrawn 0, which the next roll would otherwise take in place of the 4.
    CMtRandom::Shared().ClearScript();
    unit.currentHp = 11;
    opponent.skill = 180;  // chance 5
    // A draw is counted from 0, so a chance of 5 passes on 4 and fails on 5.
    Script({4, 5});
    EXPECT_TRUE(SkillRollTrigger(skill::BATTLEFOLLOW, unit, opponent, 0));
    EXPECT_FALSE(SkillRollTrigger(skill::BATTLEFOLLOW, unit, opponent, 0));

    // DEATH_TRUE: 10 behind in skill, 75 otherwise; needs EN and 130 morale first.
    unit.morale = 130;
    unit.en = 5;
    // The opponent still has 180 against 150, so the lower chance of 10 applies.
    Script({9, 10});
    EXPECT_TRUE(SkillRollTrigger(skill::DEATH_TRUE, unit, opponent, 0));
    EXPECT_FALSE(SkillRollTrigger(skill::DEATH_TRUE, unit, opponent, 0));
    // Equal skill is not behind, so the chance rises to 75.
    opponent.skill = 150;
    Script({74, 75});
    EXPECT_TRUE(SkillRollTrigger(skill::DEATH_TRUE, unit, opponent, 0));
    EXPECT_FALSE(SkillRollTrigger(skill::DEATH_TRUE, unit, opponent, 0));
    // One point short of the morale needed, so it fails without a scripted value being prepared.
    unit.morale = 129;
    EXPECT_FALSE(SkillRollTrigger(skill::DEATH_TRUE, unit, opponent, 0));

    // DEATH_EX depends on morale alone here, passing at 140 and failing at 139. ATTACKER has no
    // trigger and is refused.
    unit.morale = 140;
    EXPECT_TRUE(SkillRollTrigger(skill::DEATH_EX, unit, opponent, 0));
    unit.morale = 139;
    EXPECT_FALSE(SkillRollTrigger(skill::DEATH_EX, unit, opponent, 0));
    EXPECT_FALSE(SkillRollTrigger(skill::ATTACKER, unit, opponent, 0));
    EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), 0u);
}

TEST(SkillUnitEffects, Amounts)
{
    EXPECT_EQ(GetSkillUnitChange(skill::BATTLESPIRIT, 0, 0, 100, 0).morale, 5);
    EXPECT_EQ(GetSkillUnitChange(skill::AGAINST, 0, 0, 100, 0).morale, 2);
    EXPECT_EQ(GetSkillUnitChange(skill::IKIYOYO, 0, 0, 100, 0).morale, 1);
    EXPECT_EQ(GetSkillUnitChange(skill::SPUP, 0, 0, 100, 4).spValue, 24);
    EXPECT_EQ(GetSkillUnitChange(skill::SPRECOVER, 0, 0, 100, 0).spRestore, 10);
    // Shares of HP and EN are cut to whole numbers: 30 percent of 1005 is 301.5 and heals 301, 10
    // percent of 1009 heals 100, and 20 percent of 255 restores 51.
    EXPECT_EQ(GetSkillUnitChange(skill::HP_RECOVER_L, 1005, 0, 100, 0).heal, 301);
    EXPECT_EQ(GetSkillUnitChange(skill::HP_RECOVER_S, 1009, 0, 100, 0).heal, 100);
    EXPECT_EQ(GetSkillUnitChange(skill::EN_RECOVER_M, 0, 255, 100, 0).enRestore, 51);
    EXPECT_EQ(GetSkillUnitChange(skill::SELDANE, 1009, 0, 100, 0).heal, 100);
    // Morale 130 is the switch for CHALICE_CONECT. Below it a tenth of 205 EN comes back, 20, and
    // there is no healing. From 130 on it is a fifth of both, 41 EN and 201 HP.
    SkillUnitChange low = GetSkillUnitChange(skill::CHALICE_CONECT, 1000, 205, 129, 0);
    EXPECT_EQ(low.enRestore, 20);
    EXPECT_EQ(low.heal, 0);
    SkillUnitChange high = GetSkillUnitChange(skill::CHALICE_CONECT, 1005, 205, 130, 0);
    EXPECT_EQ(high.enRestore, 41);
    EXPECT_EQ(high.heal, 201);
    // The same limit of 130 decides whether TRUE_DIVISION sets its avoid mark.
    EXPECT_FALSE(GetSkillUnitChange(skill::TRUE_DIVISION, 0, 0, 129, 0).setAvoid);
    EXPECT_TRUE(GetSkillUnitChange(skill::TRUE_DIVISION, 0, 0, 130, 0).setAvoid);
    EXPECT_EQ(GetSkillUnitChange(skill::SUPERPOWER, 0, 0, 100, 0).strengthBonus, 30);
    EXPECT_EQ(GetSkillUnitChange(skill::ORIGIN, 0, 0, 100, 0).defenceBonus, 30);
    // Products of large values do not wrap.
    EXPECT_EQ(GetSkillUnitChange(skill::HP_RECOVER_L, 2000000000, 0, 100, 0).heal, 600000000);
}

} // namespace
} // namespace VDR
