/*
 * Checks that the text of a train block fills a roster record, and that such a record then changes
 * a unit's figures. The record is passed in by pointer, so the tests read the same object after
 * success and after failure. The longest test hands its parsed record on to
 * CCharaDatabase::ApplyLevelChange, which works from a definition inserted under id 0 just before.
 */
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/chara_database.h"
#include "game/data/keyword_tables.h"
#include "game/data/train_grammar.h"
#include "game/data/unit_status.h"

namespace VDR {
namespace {

const char* kLvExp = "<lv value=\"12\"/><exp value=\"340\"/>";

TEST(TrainBlock, OnlyLevelAndExperienceLeavePenaltyAndFpAtMinusOne)
{
    CRosterRecord r;
    ASSERT_TRUE(ParseTrainBlock(std::string("<train name=\"guest\">") + kLvExp + "</train>", &r));
    EXPECT_EQ(r.level, 12);
    EXPECT_EQ(r.expNext, 340);
    EXPECT_EQ(r.penalty, -1);
    EXPECT_EQ(r.fp, -1);
}

TEST(TrainBlock, EveryElementInOrder)
{
    CRosterRecord r;
    // The battle element below has no move attribute. Presetting 4 shows that the parse clears
    // steps the text does not give: the later check expects 0, not 4.
    r.trainSteps[CBattleValues::kMove] = 4;
    std::string text = std::string("<train name=\"x\">") + kLvExp +
                       "<penalty value=\"2\"/><fp value=\"3\"/><kill value=\"40\"/>"
                       "<fund strength=\"1\" magic=\"2\" hit=\"3\" defence=\"30\" avoid=\"10\" skill=\"6\" sp=\"7\"/>"
                       "<battle hp=\"2\" en=\"1\" tough=\"0\" quick=\"3\"/><weapon value=\"5\"/>"
                       "<skill id=\"SPUP\" attr=\"1\"/><skill id=\"SPUP\" attr=\"1\"/><talent id=\"DEATH_EX\"/>"
                       "<item id=\"TRUE_NIGHTBLADE\" attr=\"0\"/><item id=\"BP\" attr=\"1\"/></train>";
    ASSERT_TRUE(ParseTrainBlock(text, &r));
    EXPECT_EQ(r.penalty, 2);
    EXPECT_EQ(r.killCount, 40);
    EXPECT_EQ(r.trainFund[CFundValues::kAvoid], 10);
    EXPECT_EQ(r.trainFund[CFundValues::kDefence], 30);
    EXPECT_EQ(r.trainSteps[CBattleValues::kHp], 2);
    EXPECT_EQ(r.trainSteps[CBattleValues::kQuick], 3);
    EXPECT_EQ(r.trainSteps[CBattleValues::kMove], 0);
    EXPECT_EQ(r.weaponLevel, 5);
    // Repeated ids stay separate entries in text order. Their levels add up in the unit: a learned
    // 1 and two entries of 1 give level 3.
    EXPECT_EQ(r.skillLevels, (std::vector<CIdValue>{{kSkillSpUp, 1}, {kSkillSpUp, 1}}));
    EXPECT_EQ(r.talents, (std::vector<CIdValue>{{57, 0}}));
    EXPECT_EQ(r.items, (std::vector<CIdValue>{{25, 0}, {28, 1}}));

    // The unit built from it: HP +10 %, EN +10 %, quickness +15 %, SPUP learned + 2.
    test::ResetTables();
    // A step is not worth the same for each value: hp 2 turns 1000 into 1100 (5 % a step), en 1
    // turns 200 into 220 (10 %), quick 3 turns 100 into 115 (5 %).
    CCharaDatabase db;
    auto d = std::make_unique<CCharaDefinition>();
    d->battle[CBattleValues::kHp] = 1000;
    d->battle[CBattleValues::kEn] = 200;
    d->battle[CBattleValues::kQuick] = 100;
    d->battle[CBattleValues::kMove] = 5;
    d->learning.InsertSkill({1, {kSkillSpUp, 1}});
    db.Insert(0, std::move(d));
    CMapUnitStatus s;
    ASSERT_EQ(db.ApplyLevelChange(s, 0, &r, 0), 0);
    EXPECT_EQ(s.battle[CBattleValues::kHp], 1100);
    EXPECT_EQ(s.battle[CBattleValues::kEn], 220);
    EXPECT_EQ(s.battle[CBattleValues::kQuick], 115);
    EXPECT_EQ(s.battle[CBattleValues::kMove], 5);
    EXPECT_EQ(s.GetSkillLevel(kSkillSpUp), 3);
}

TEST(TrainBlock, FailuresStopAndKeepWhatCameBefore)
{
    struct Row {
        const char* name;
        std::string text;
        std::int32_t level;
    } rows[] = {
        {"missing exp", "<train name=\"x\"><lv value=\"3\"/></train>", 3},
        {"missing lv", "<train name=\"x\"><exp value=\"3\"/></train>", 1},
        {"talent before skill", std::string("<train name=\"x\">") + kLvExp +
                                    "<talent id=\"SPUP\"/><skill id=\"SPUP\" attr=\"1\"/></train>", 12},
        {"unknown item", std::string("<train name=\"x\">") + kLvExp + "<item id=\"NOPE\" attr=\"1\"/></train>", 12},
        {"lower-case skill", std::string("<train name=\"x\">") + kLvExp + "<skill id=\"spup\" attr=\"1\"/></train>",
         12},
    };
    for (const Row& r : rows) {
        // A fresh record starts at level 1, which is what the row without lv still shows; the
        // other rows keep the level read before the failure.
        CRosterRecord record;
        EXPECT_FALSE(ParseTrainBlock(r.text, &record)) << r.name;
        EXPECT_EQ(record.level, r.level) << r.name;
    }
}

} // namespace
} // namespace VDR
