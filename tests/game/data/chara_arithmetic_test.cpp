/*
 * Pins down the integer arithmetic that turns a character definition and a roster record into a
 * status. Growth tables, learning lists and roster training are first tried alone on a bare
 * status. The build tests then go through the database, where InitStatus makes the first status
 * and ApplyLevelChange either builds a map status from level 0 or moves one up from an earlier
 * level, taking skill bonuses off and putting them back around the growth. The last tests cover
 * values added on reading and the copy back into the roster.
 */
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/chara_database.h"
#include "game/data/inter_unit_status.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"

namespace VDR {
namespace {

// A growth entry that raises strength and SP only, so a test can follow one or two numbers.
CGrowthEntry Entry(std::int32_t level, std::int32_t strength, std::int32_t sp = 0)
{
    CGrowthEntry e;
    e.level = level;
    e.increments[CFundValues::kStrength] = strength;
    e.increments[CFundValues::kSp] = sp;
    return e;
}

TEST(Growth, AddsEntriesAboveFromLevelUpToTheStatusLevel)
{
    CGrowthTable t;
    // Inserted out of order on purpose: the sum must depend on the entries' levels, not on the
    // order they came in.
    for (int lv : {4, 1, 3, 2})
        t.Insert(Entry(lv, lv * 10));
    CMapUnitStatus s;
    s.level = 3;
    // The from level is exclusive and the status level inclusive: 20 + 30 = 50, without the 10 of
    // level 1, already applied, or the 40 of level 4, not yet reached.
    t.Apply(s, 1);
    EXPECT_EQ(s.fund[CFundValues::kStrength], 50);  // levels 2 and 3
}

TEST(Growth, CapsAtFourHundredAgainstTheReportedValue)
{
    CGrowthTable t;
    t.Insert(Entry(2, 5, 10));
    // The limit is tested on stored value plus bonus, but the increment goes to the stored value.
    // In the last row 399 + 5 = 404 is cut to 400, while SP simply goes from 0 to 10.
    struct Row {
        std::int32_t stored, bonus, sp, expectStored, expectSp;
    } rows[] = {
        {398, 0, 395, 400, 405},  // capped; SP below 400 gets the whole increment
        {390, 10, 400, 390, 400}, // reported 400 (map bonus): nothing, SP at 400: nothing
        {399, 0, 0, 400, 10},
    };
    for (const Row& r : rows) {
        CMapUnitStatus s;
        s.level = 2;
        s.fund[CFundValues::kStrength] = r.stored;
        s.bonus[CFundValues::kStrength] = r.bonus;
        s.fund[CFundValues::kSp] = r.sp;
        t.Apply(s, 0);
        EXPECT_EQ(s.fund[CFundValues::kStrength], r.expectStored) << r.stored;
        EXPECT_EQ(s.fund[CFundValues::kSp], r.expectSp) << r.stored;
    }
    // The same strength as in the second row, where Apply added nothing; without the check the 5
    // is added, 390 to 395, although the reported value is already 400.
    CMapUnitStatus s;
    s.level = 2;
    s.fund[CFundValues::kStrength] = 390;
    s.bonus[CFundValues::kStrength] = 10;
    t.ApplyUnchecked(s, 0);
    EXPECT_EQ(s.fund[CFundValues::kStrength], 395);
}

TEST(Learning, SpiritWalkStopsAtTheFirstSlotAboveTheLevel)
{
    CCharaLearning l;
    // Each slot holds the level it needs, then the spirit's id and value. At level 7 slot 0 is
    // learnt and slot 1, needing 10, ends the walk, so slot 2 is not learnt although it needs only
    // 5. Slots therefore have to stand in rising level order.
    l.spirits[0] = {1, {4, 10}};
    l.spirits[1] = {10, {5, 20}};
    l.spirits[2] = {5, {6, 30}};
    CMapUnitStatus s;
    s.level = 7;
    l.Apply(s, 0);
    EXPECT_EQ(s.spirits[0], CIdValue(4, 10));
    EXPECT_EQ(s.spirits[1].id, -1);
    EXPECT_EQ(s.spirits[2].id, -1);
}

TEST(Learning, TrainableCountsDropForEveryEntryAtAnyLevel)
{
    CCharaLearning l;
    l.InsertSkill({50, {kSkillSpUp, 1}});
    l.InsertSkill({2, {kSkillSpUp, 1}});
    l.InsertSkill({3, {kSkillCounter, 2}});
    CMapUnitStatus s;
    s.level = 1;
    l.Apply(s, 0);
    // At level 1 none of the three entries is learnt, yet the counts have dropped: two SpUp
    // entries leave one less than the single Counter entry. The drop goes by entries, not by the
    // level a skill is learnt at.
    EXPECT_EQ(s.trainCounts[4], 7);
    EXPECT_EQ(s.trainCounts[1], 8);
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), -1);
    s.level = 3;
    // From level 1 to 3 the entries at 2 and 3 are learnt; the SpUp entry at 50 stays out.
    l.Apply(s, 1);
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), 1);
    EXPECT_EQ(s.GetSkillLevel(kSkillCounter), 2);
}

TEST(Training, PercentStepsTruncateAndCapsHold)
{
    CRosterRecord r;
    r.trainSteps[CBattleValues::kHp] = 3;
    r.trainSteps[CBattleValues::kEn] = 1;
    r.trainSteps[CBattleValues::kMove] = 5;  // carried, not applied
    r.trainFund[CFundValues::kHit] = 30;
    r.trainFund[CFundValues::kSp] = 30;      // not applied
    r.killCount = 1500;
    CMapUnitStatus s;
    s.battle[CBattleValues::kHp] = 1000;
    s.battle[CBattleValues::kEn] = 155;
    s.battle[CBattleValues::kMove] = 5;
    s.fund[CFundValues::kHit] = 380;
    s.penalty = 4;
    r.ApplyTraining(s);
    // A step is worth 5 percent of HP and 10 percent of EN: 1000 + 150 = 1150, and 155 + 15.5 is
    // truncated to 170. Hit, 380 + 30, is held at 400, and 1500 kills at 999.
    EXPECT_EQ(s.battle[CBattleValues::kHp], 1150);
    EXPECT_EQ(s.battle[CBattleValues::kEn], 170);
    EXPECT_EQ(s.battle[CBattleValues::kMove], 5);
    EXPECT_EQ(s.fund[CFundValues::kHit], 400);
    EXPECT_EQ(s.fund[CFundValues::kSp], 0);
    EXPECT_EQ(s.killCount, 999);
    EXPECT_EQ(s.penalty, 4);  // roster penalty -1 leaves the definition's
}

TEST(Training, HugeFileValuesStayInIntRange)
{
    EXPECT_EQ(AddTrainingPercent(2000000000, 10, 10), INT32_MAX);
    EXPECT_EQ(AddTrainingPercent(-2000000000, 10, 10), INT32_MIN);
    // Here the plain product, about 4.3e19 before the division by 100, does not fit even 64 bits,
    // so widening alone would not give the right limit.
    EXPECT_EQ(AddTrainingPercent(2000000000, INT32_MAX, 10), INT32_MAX);
    EXPECT_EQ(AddTrainingPercent(2000000000, INT32_MIN, 10), INT32_MIN);
    EXPECT_EQ(BattleTrainingCost(kTrainEn, 10), 600);
    // A step past 10, or a kind outside the known ones, costs 0.
    EXPECT_EQ(BattleTrainingCost(kTrainEn, 11), 0);
    EXPECT_EQ(BattleTrainingCost(4, 1), 0);
}

// One definition with the Origin talent and a growth table whose only entry gives 10 SP at level
// 4. Tests edit it through def before building.
struct BuildFixture : ::testing::Test {
    void SetUp() override
    {
        test::ResetTables();
        auto d = std::make_unique<CCharaDefinition>();
        d->id = 1;
        d->growthType = 2;
        d->fund[CFundValues::kDefence] = 100;
        d->fund[CFundValues::kSp] = 50;
        d->battle[CBattleValues::kMove] = 5;
        d->battle[CBattleValues::kJump] = 3;
        d->talents = {{kSkillOrigin, 0}};
        // The database takes ownership; def is the pointer it hands back and is good as long as db
        // lives.
        def = db.Insert(1, std::move(d));
        db.GrowthTable(2)->Insert(Entry(4, 0, 10));
    }

    CCharaDatabase db;
    CCharaDefinition* def = nullptr;
};

TEST_F(BuildFixture, OriginWithMoveUpDiffersBetweenFirstAndMapBuild)
{
    def->learning.InsertSkill({1, {kSkillMoveUp, 1}});
    CRosterRecord roster(1);
    CInterUnitStatus inter;
    ASSERT_EQ(db.InitStatus(inter, 1, &roster), 0);
    // With MoveUp learnt, the first build leaves Origin's defence bonus out, 100, while the map
    // build below adds 30. Move gains 1 and jump 2 from MoveUp.
    EXPECT_EQ(inter.fund[CFundValues::kDefence], 100);
    EXPECT_EQ(inter.battle[CBattleValues::kMove], 6);
    EXPECT_EQ(inter.battle[CBattleValues::kJump], 5);
    // The status refers to the caller's record and makes no copy, so the record has to outlive it.
    EXPECT_EQ(inter.roster.get(), &roster);

    CMapUnitStatus map;
    ASSERT_EQ(db.ApplyLevelChange(map, 1, &roster, 0), 0);
    EXPECT_EQ(map.fund[CFundValues::kDefence], 130);
    EXPECT_EQ(map.battle[CBattleValues::kMove], 6);
}

TEST_F(BuildFixture, FirstBuildWithoutMoveUpGetsTwenty)
{
    CInterUnitStatus inter;
    ASSERT_EQ(db.InitStatus(inter, 1, nullptr), 0);
    // No learnt MoveUp here, so Origin adds its 20 to the definition's 100.
    EXPECT_EQ(inter.fund[CFundValues::kDefence], 120);
}

TEST_F(BuildFixture, LevelChangeMovesSpUpAndMoveUpBonuses)
{
    def->learning.InsertSkill({1, {kSkillSpUp, 1}});
    def->learning.InsertSkill({4, {kSkillSpUp, 2}});
    def->learning.InsertSkill({1, {kSkillMoveUp, 1}});
    CRosterRecord roster(1);
    roster.level = 3;
    CMapUnitStatus s;
    // From level 0 the status is built from the definition, at the level the roster holds.
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 0), 0);
    EXPECT_EQ(s.fund[CFundValues::kSp], 56);  // 50 + SPUP 1
    EXPECT_EQ(s.battle[CBattleValues::kMove], 6);
    s.SetSpUsed(54);
    s.used[CBattleValues::kMove] = 1;
    // For a later change the caller sets the new level on the status first; the last argument is
    // the level it had before. The roster still says 3.
    s.level = 4;
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 3), 0);
    // SP 56 - 6 + 10 (growth at 4) + 12 (SPUP 2) = 72; SP used 54 + (1 - 2) x 6 = 48.
    EXPECT_EQ(s.fund[CFundValues::kSp], 72);
    EXPECT_EQ(s.GetSpUsed(), 48);
    // Move: stored 6 with 1 used; reported 5 - 1 = 4 before growth, then reported 3 + 1.
    EXPECT_EQ(s.battle[CBattleValues::kMove], 4);

    // SP used is held to the stored SP.
    s.SetSpUsed(500);
    // Level 5 has no growth entry and no new skill, so only the limit on used SP acts here.
    s.level = 5;
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 4), 0);
    EXPECT_EQ(s.GetSpUsed(), s.fund[CFundValues::kSp]);
}

// A skill held at level 0 gives no bonus: a level change neither takes one off nor adds one, so
// the stored move, jump and SP stay as they are (growth aside) even with some of them used.
TEST_F(BuildFixture, MoveUpAtLevelZeroLeavesMoveAndJumpAtALevelChange)
{
    def->learning.InsertSkill({1, {kSkillMoveUp, 0}});
    def->learning.InsertSkill({1, {kSkillSpUp, 0}});
    CRosterRecord roster(1);
    roster.level = 3;
    CMapUnitStatus s;
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 0), 0);
    // Held at level 0 is not the same as not held, which reads -1; code that only asks whether the
    // skill is there would wrongly move the bonuses.
    ASSERT_EQ(s.GetSkillLevel(kSkillMoveUp), 0);
    ASSERT_EQ(s.GetSkillLevel(kSkillSpUp), 0);
    EXPECT_EQ(s.battle[CBattleValues::kMove], 5);
    EXPECT_EQ(s.battle[CBattleValues::kJump], 3);
    EXPECT_EQ(s.fund[CFundValues::kSp], 50);
    s.used[CBattleValues::kMove] = 2;
    s.used[CBattleValues::kJump] = 1;
    s.SetSpUsed(7);
    s.level = 4;
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 3), 0);
    EXPECT_EQ(s.battle[CBattleValues::kMove], 5);
    EXPECT_EQ(s.battle[CBattleValues::kJump], 3);
    EXPECT_EQ(s.fund[CFundValues::kSp], 60);  // the growth at level 4 only
    EXPECT_EQ(s.GetSpUsed(), 7);
}

TEST_F(BuildFixture, GrowthTypeOutsideTheTablesAppliesNoGrowth)
{
    def->growthType = -1;
    CRosterRecord roster(1);
    // Level 10 is past the growth entry at 4, so any growth taken from table 2 would show as 60
    // instead of 50.
    roster.level = 10;
    CMapUnitStatus s;
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 0), 0);
    EXPECT_EQ(s.fund[CFundValues::kSp], 50);
    def->growthType = 15;
    // A second build from level 0 on the same status starts again from the definition, so nothing
    // adds up over the two calls.
    ASSERT_EQ(db.ApplyLevelChange(s, 1, &roster, 0), 0);
    EXPECT_EQ(s.fund[CFundValues::kSp], 50);
}

TEST_F(BuildFixture, MissingDefinitionFailsAndChangesNothing)
{
    CMapUnitStatus s;
    s.level = 7;
    s.fund[CFundValues::kHit] = 33;
    EXPECT_EQ(db.ApplyLevelChange(s, 99, nullptr, 0), 1);
    CInterUnitStatus inter;
    EXPECT_EQ(db.InitStatus(inter, 99, nullptr), 1);
    // The lookup must come before the first write: level, hit and the unset id -1 are as they
    // were.
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.fund[CFundValues::kHit], 33);
    EXPECT_EQ(s.id, -1);
}

TEST_F(BuildFixture, ChildWithoutLearningUsesTheNearestAncestors)
{
    def->learning.spirits[0] = {1, {7, 15}};
    auto child = std::make_unique<CCharaDefinition>();
    child->id = 2;
    // The child has no learning of its own, so the spirit comes from the parent, while the status
    // still carries the child's id.
    child->parent.Reset(def);
    db.Insert(2, std::move(child));
    CMapUnitStatus s;
    ASSERT_EQ(db.ApplyLevelChange(s, 2, nullptr, 0), 0);
    EXPECT_EQ(s.spirits[0], CIdValue(7, 15));
    EXPECT_EQ(s.id, 2);
}

TEST(InterStatus, GettersAddTrainingAndItemBonus)
{
    CRosterRecord roster;
    roster.trainFund[CFundValues::kStrength] = 30;
    roster.trainSteps[CBattleValues::kHp] = 3;
    roster.skillLevels = {{kSkillSpUp, 2}};
    CStatusItemBonus bonus;
    bonus[CStatusItemBonus::kHp] = 500;
    bonus[CStatusItemBonus::kMorale] = 10;
    CInterUnitStatus s;
    s.roster.Reset(&roster);
    s.bonus.Reset(&bonus);
    s.fund[CFundValues::kStrength] = 380;
    s.battle[CBattleValues::kHp] = 1234;
    s.skillLevels = {{kSkillSpUp, 1}, {kSkillSpUp, 5}};
    // 380 + 30 trained points is held at 400. HP adds 15 percent of 1234, truncated from 185.1 to
    // 185, and then the item's 500.
    EXPECT_EQ(s.GetStrength(), 400);
    EXPECT_EQ(s.GetHp(), 1234 + 185 + 500);
    EXPECT_EQ(s.GetMorale(), 110);
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), 3);  // first own entry + first trained entry
    EXPECT_EQ(s.GetSkillLevel(kSkillMoveUp), -1);
    // Items appended through the status land in the roster record it refers to, and HasItem finds
    // them there.
    s.AppendItem(5, 0);
    EXPECT_EQ(roster.items.size(), 1u);
    EXPECT_TRUE(s.HasItem(5));
}

TEST(StoreFromStatus, CopiesLevelAndCarriedItems)
{
    CRosterRecord r;
    r.items = {{1, 0}};
    CMapUnitStatus s;
    s.level = 9;
    s.expNext = 123;
    s.killCount = 4;
    s.AppendItem(5, 2);
    s.AppendItem(6, 1);
    r.StoreFromStatus(s);
    // The carried items replace the record's list, so the earlier item 1 is gone. StoreLevel,
    // given the same status, leaves the list empty instead.
    EXPECT_EQ(r.level, 9);
    EXPECT_EQ(r.expNext, 123);
    EXPECT_EQ(r.items, (std::vector<CIdValue>{{5, 2}, {6, 1}}));
    r.StoreLevel(s);
    EXPECT_TRUE(r.items.empty());
}

} // namespace
} // namespace VDR
