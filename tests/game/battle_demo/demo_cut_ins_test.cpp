// The step tables: cut-in keys per side, rows, condition steps, outcome and reaction words.
#include "game/battle_demo/demo_cut_ins.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace VDR {
namespace {

// Side 0 reads the left table and the other sides tried read the right one, 5 included. A skill
// may have a picture on one side only, and two skills may share one: 38 and 57 both give the same
// right-hand key.
TEST(DemoCutIns, KeysBySideAndSharedPictures)
{
    struct Case {
        int side;
        int skill;
        const char* key; // null: no cut-in on that side
    };
    const Case cases[] = {
        {0, 32, "SKILL_IRONPALM_L_G"}, {1, 32, nullptr},          {1, 57, "SKILL_STILLEYE_R_G"},
        {0, 57, nullptr},              {1, 38, "SKILL_STILLEYE_R_G"}, {0, 38, nullptr},
        {0, 25, "SKILL_FLASHSTEP_L_G"}, {1, 25, "SKILL_FLASHSTEP_R_G"}, {0, 63, "SKILL_RAGEFIST_L_G"},
        {1, 63, nullptr},              {0, 61, nullptr},          {5, 61, "SKILL_TRUEAIM_R_G"},
        {0, 4, nullptr},
    };
    for (const Case& c : cases) {
        const char* key = FindDemoCutInKey(c.side, c.skill);
        EXPECT_EQ(key == nullptr, c.key == nullptr) << c.side << " " << c.skill;
        if (key && c.key) {
            EXPECT_STREQ(key, c.key) << c.side << " " << c.skill;
        }
    }
    // 15 pictures on the left, 14 on the right; an id on both sides uses one word.
    std::set<std::string> left;
    std::set<std::string> right;
    for (const DemoCutInKey& e : DemoLeftCutIns)
        left.insert(e.key);
    for (const DemoCutInKey& e : DemoRightCutIns)
        right.insert(e.key);
    EXPECT_EQ(left.size(), 15u);
    EXPECT_EQ(right.size(), 14u);
    for (const DemoCutInKey& e : DemoLeftCutIns) {
        if (const char* other = FindDemoCutInKey(1, e.skill)) {
            std::string l = e.key;
            std::string r = other;
            // The last four characters, _L_G or _R_G, name the side; without them
            // SKILL_FLASHSTEP_L_G and SKILL_FLASHSTEP_R_G must be equal. Skills found on one side
            // only have nothing to compare.
            EXPECT_EQ(l.substr(0, l.size() - 4), r.substr(0, r.size() - 4)) << e.skill;
        }
    }
}

// Covers the edges of the small lookups: rows lie 35 apart, condition steps exist for 0 to 5 with
// null on either side, and an unknown outcome such as 7 falls back to HIT.
TEST(DemoCutIns, RowsConditionStepsAndWords)
{
    EXPECT_EQ(DemoCutInRowY(0), 88);
    EXPECT_EQ(DemoCutInRowY(1), 123);
    EXPECT_STREQ(DemoConditionStep(0), "WAIT_JOUTAI_ACTION");
    EXPECT_STREQ(DemoConditionStep(5), "WAIT_JOUTAI_EN");
    EXPECT_EQ(DemoConditionStep(6), nullptr);
    EXPECT_EQ(DemoConditionStep(-1), nullptr);
    EXPECT_STREQ(GetOutcomeWord(battle_result::kGuarded), "DEFENCE");
    EXPECT_STREQ(GetOutcomeWord(battle_result::kMissed), "AVOID");
    EXPECT_STREQ(GetOutcomeWord(battle_result::kHit), "HIT");
    EXPECT_STREQ(GetOutcomeWord(7), "HIT");

    struct Case {
        int damage;
        std::set<int> skills;
        const char* word;
    };
    // Damage is judged before skills: any amount other than 0, even -5, gives DEFENCE. At 0 damage
    // skill 40 wins over 35, and with neither of them the word is AVOID, whatever else was
    // activated.
    const Case cases[] = {
        {10, {40}, "DEFENCE"}, {-5, {}, "DEFENCE"}, {0, {40, 35}, "ALTER_AGO"}, {0, {35}, "BARRIAR"},
        {0, {25}, "AVOID"},    {0, {}, "AVOID"},
    };
    for (const Case& c : cases) {
        CBattleResult result;
        result.activatedSkills = c.skills;
        EXPECT_STREQ(GetReactionQuoteWord(c.damage, result), c.word) << c.damage;
    }
}

} // namespace
} // namespace VDR
