// Party changes: experience and levels, kills, moving and copying records, refunds, clearing.
#include <gtest/gtest.h>

#include "game/intermission/weapon_train_panel.h"
#include "tests/game/adventure/adv_fixture.h"
#include "tests/game/intermission/upgrade_pages_fixture.h"

namespace VDR {
namespace {

class PartyTest : public ::testing::Test {
protected:
    PartyTest() { test::FillAdvNames(); }
    CPartyData Data() { return CPartyData{&root.progress, &root.characters, &root.skills}; }
    CRosterRecord* Record(std::int32_t id) { return root.progress.GetRoster(id, true); }
    std::int32_t Bp() { return root.progress.Summary().ints[CProgressSummary::kBp]; }
    std::int32_t Fp() { return root.progress.Summary().ints[CProgressSummary::kFp]; }

    test::CAdvRoot root;
};

TEST_F(PartyTest, ExperienceGainsLevelsUpToTheCap)
{
    struct Case {
        int type;
        std::int64_t value, max;
        int level, exp;
    };
    const Case cases[] = {
        {kValueAdd, 1200, -1, 7, 300}, {kValueAdd, 1200, 6, 6, 500}, {kValueAbs, 300, -1, 5, 300},
        {kValueAdd, 400, -1, 5, 500},  {kValueAdd, 1200, 5, 5, 500}, {kValueAdd, -200, -1, 5, -100},
        // n on a multiple of 500: the last 500 stay experience, not a level.
        {kValueAdd, 900, -1, 6, 500},  {kValueAdd, 1400, -1, 7, 500},
    };
    for (const Case& c : cases) {
        root.progress.RemoveRoster(0);
        CRosterRecord* r = Record(0);
        r->level = 5;
        r->expNext = 100;
        ChangeCharaValue(0, kCharaExp, c.type, c.value, c.max, Data());
        EXPECT_EQ(r->level, c.level) << c.value << " max " << c.max;
        EXPECT_EQ(r->expNext, c.exp) << c.value << " max " << c.max;
    }
    // A huge gain costs no loop and keeps the level in range.
    CRosterRecord* r = Record(0);
    ChangeCharaValue(0, kCharaExp, kValueAdd, INT64_MAX, -1, Data());
    EXPECT_EQ(r->level, INT32_MAX);
    EXPECT_GT(r->expNext, 0);
    EXPECT_LE(r->expNext, 500);
}

TEST_F(PartyTest, KillsAndMissingRecords)
{
    Record(0)->killCount = 4;
    ChangeCharaValue(0, kCharaKill, kValueAdd, 3, -1, Data());
    EXPECT_EQ(Record(0)->killCount, 7);
    ChangeCharaValue(0, kCharaKill, kValueAbs, 2, -1, Data());
    EXPECT_EQ(Record(0)->killCount, 2);
    for (int kind : {kCharaExp, kCharaKill, kCharaBack, kCharaClear, kCharaDel})
        ChangeCharaValue(1, kind, kValueAdd, 5, -1, Data());
    EXPECT_EQ(root.progress.GetRoster(1, false), nullptr);
    ChangeCharaValue(0, 7, kValueAdd, 5, -1, Data()); // no such kind
    EXPECT_EQ(Record(0)->killCount, 2);
    // Without a progress store every kind does nothing (and reads no record).
    for (int kind : {kCharaExp, kCharaKill, kCharaChange, kCharaCopy, kCharaBack, kCharaClear, kCharaDel})
        ChangeCharaValue(0, kind, kValueAdd, 1, -1, CPartyData{nullptr, &root.characters, &root.skills});
    EXPECT_EQ(Record(0)->killCount, 2);
    EXPECT_EQ(root.progress.GetRoster(1, false), nullptr);
}

TEST_F(PartyTest, ChangeMovesAndCopyKeepsNoSkillsOrItems)
{
    CRosterRecord* a = Record(0);
    a->level = 9;
    a->skillLevels.emplace_back(3, 2);
    a->items.emplace_back(4, 0);
    Record(1)->level = 2;
    ChangeCharaValue(0, kCharaCopy, kValueAdd, 2, -1, Data());
    CRosterRecord* copy = root.progress.GetRoster(2, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->level, 9);
    EXPECT_EQ(copy->characterId, 2);
    EXPECT_TRUE(copy->skillLevels.empty());
    EXPECT_TRUE(copy->items.empty());

    ChangeCharaValue(0, kCharaChange, kValueAdd, 1, -1, Data());
    EXPECT_EQ(root.progress.GetRoster(0, false), nullptr);
    ASSERT_NE(root.progress.GetRoster(1, false), nullptr);
    EXPECT_EQ(root.progress.GetRoster(1, false)->level, 9);
    EXPECT_EQ(root.progress.GetRoster(1, false)->skillLevels.size(), 1u);

    // A negative source or target does nothing and creates nothing.
    ChangeCharaValue(-1, kCharaCopy, kValueAdd, 1, -1, Data());
    ChangeCharaValue(1, kCharaChange, kValueAdd, -1, -1, Data());
    EXPECT_EQ(root.progress.GetRoster(-1, false), nullptr);
    EXPECT_NE(root.progress.GetRoster(1, false), nullptr);
    // A record moved onto itself stays.
    ChangeCharaValue(1, kCharaChange, kValueAdd, 1, -1, Data());
    EXPECT_NE(root.progress.GetRoster(1, false), nullptr);

    // A source without a record gets a fresh one for CHANGE and COPY (only for those): COPY keeps
    // it, CHANGE moves it to its target.
    ChangeCharaValue(5, kCharaCopy, kValueAdd, 6, -1, Data());
    ASSERT_NE(root.progress.GetRoster(6, false), nullptr);
    EXPECT_EQ(root.progress.GetRoster(6, false)->characterId, 6);
    EXPECT_NE(root.progress.GetRoster(5, false), nullptr);
    ChangeCharaValue(7, kCharaChange, kValueAdd, 8, -1, Data());
    EXPECT_NE(root.progress.GetRoster(8, false), nullptr);
    EXPECT_EQ(root.progress.GetRoster(7, false), nullptr);
    ChangeCharaValue(9, kCharaKill, kValueAdd, 3, -1, Data());
    EXPECT_EQ(root.progress.GetRoster(9, false), nullptr);
    // Character 0 is a target like any other: a copy onto it makes its record.
    ChangeCharaValue(1, kCharaCopy, kValueAdd, 0, -1, Data());
    ASSERT_NE(root.progress.GetRoster(0, false), nullptr);
    EXPECT_EQ(root.progress.GetRoster(0, false)->level, 9);
    EXPECT_EQ(root.progress.GetRoster(0, false)->characterId, 0);
}

TEST_F(PartyTest, BackRefundsTrainingAndClearResetsIt)
{
    auto parent = std::make_unique<CCharaDefinition>();
    parent->weaponCostRank = 1; // B
    CCharaDefinition* p = root.characters.Insert(5, std::move(parent));
    auto child = std::make_unique<CCharaDefinition>();
    child->parent.Reset(p);
    root.characters.Insert(0, std::move(child));

    CRosterRecord* r = Record(0);
    r->trainSteps[CBattleValues::kHp] = 3;
    r->weaponLevel = 2;
    r->trainFund[CFundValues::kStrength] = 1;
    r->trainFund[CFundValues::kSkill] = 2;
    r->trainFund[CFundValues::kSp] = 9; // not refunded
    r->items.emplace_back(4, 0);
    root.progress.Summary().ints[CProgressSummary::kBp] = 100;
    ChangeCharaValue(0, kCharaBack, kValueAdd, 0, -1, Data());
    EXPECT_EQ(Bp(), 100 + 200 + 400 + 600 + 1000 + 1400);
    EXPECT_EQ(Fp(), 18);
    EXPECT_EQ(r->trainSteps[CBattleValues::kHp], 3); // BACK changes nothing of the record

    // Steps outside 0..10 and a rank outside A-E read no table past its end.
    r->trainSteps[CBattleValues::kEn] = 1000000;
    r->weaponLevel = -4;
    root.characters.Find(5)->weaponCostRank = 5;
    root.progress.Summary().ints[CProgressSummary::kBp] = 0;
    ChangeCharaValue(0, kCharaBack, kValueAdd, 0, -1, Data());
    EXPECT_EQ(Bp(), 1200 + 3500);

    root.progress.Summary().ints[CProgressSummary::kBp] = 10000000; // above the cap already
    ChangeCharaValue(0, kCharaBack, kValueAdd, 0, -1, Data());
    EXPECT_EQ(Bp(), 9999999);

    r->skillLevels = {{6, 2}, {8, 1}};
    ChangeCharaValue(0, kCharaClear, kValueAdd, 0, -1, Data());
    for (int i = 0; i < CBattleValues::kCount; ++i)
        EXPECT_EQ(r->trainSteps[i], 0) << i;
    for (int i = 0; i < CFundValues::kCount; ++i)
        EXPECT_EQ(r->trainFund[i], 0) << i;
    EXPECT_EQ(r->weaponLevel, 0);
    EXPECT_TRUE(r->skillLevels.empty());
    EXPECT_EQ(r->items.size(), 1u);
    ChangeCharaValue(0, kCharaDel, kValueAdd, 0, -1, Data());
    EXPECT_EQ(root.progress.GetRoster(0, false), nullptr);
}

// BACK refunds each battle value's steps at its own prices: four steps of HP cost 200 + 400 + 600 +
// 800, of EN 100 + 200 + 200 + 300, of quickness 500 + 800 + 1000 + 1300, of toughness 300 + 500
// + 800 + 1000; all ten steps of HP 11000.
TEST_F(PartyTest, BackRefundsEachBattleValuesStepsAtItsOwnPrices)
{
    root.characters.Insert(0, std::make_unique<CCharaDefinition>());
    const struct {
        int value, steps;
        std::int32_t bp;
    } rows[] = {{CBattleValues::kHp, 4, 2000},    {CBattleValues::kEn, 4, 800},  {CBattleValues::kQuick, 4, 3600},
                {CBattleValues::kTough, 4, 2600}, {CBattleValues::kHp, 10, 11000}};
    for (const auto& row : rows) {
        CRosterRecord* r = Record(0);
        for (int i = 0; i < CBattleValues::kCount; ++i)
            r->trainSteps[i] = 0;
        r->trainSteps[row.value] = row.steps;
        root.progress.Summary().ints[CProgressSummary::kBp] = 0;
        ChangeCharaValue(0, kCharaBack, kValueAdd, 0, -1, Data());
        EXPECT_EQ(Bp(), row.bp) << row.value << " x " << row.steps;
    }
}

// BACK refunds a trainable skill level by level (BACKUPDEFENCE costs 10 x level + 40 a level)
// and any other skill once at its level (ATTACKER's level value is 80 at every level).
TEST_F(PartyTest, BackRefundsEveryLevelOfATrainableSkillAndOtherSkillsOnce)
{
    root.skills.Load("");
    constexpr int kBackupDefence = 6, kAttacker = 8;
    struct Row {
        std::vector<std::pair<int, int>> skills;  // (id, level)
        std::int32_t fp;
    } rows[] = {
        {{{kBackupDefence, 1}}, 50},
        {{{kBackupDefence, 3}}, 50 + 60 + 70},
        {{{kAttacker, 1}}, 80},
        {{{kAttacker, 2}}, 80},
        {{{kAttacker, 2}, {kBackupDefence, 2}}, 80 + 50 + 60},
    };
    for (const Row& row : rows) {
        root.progress.RemoveRoster(0);
        CRosterRecord* r = Record(0);
        for (auto [id, level] : row.skills)
            r->skillLevels.emplace_back(id, level);
        root.progress.Summary().ints[CProgressSummary::kFp] = 0;
        ChangeCharaValue(0, kCharaBack, kValueAdd, 0, -1, Data());
        EXPECT_EQ(Fp(), row.fp) << row.skills.size() << " skills, the first at level " << row.skills[0].second;
    }
}

TEST_F(PartyTest, ScriptCommandsOnTheValidListAndTrainAll)
{
    test::CAdvHarness h;
    CProgressStore& store = h.root.progress;
    store.GetRoster(0, true);
    store.GetRoster(1, true);
    store.AddId(9);
    ASSERT_TRUE(h.Compile("<main><valid ctrl=\"CLEAR\"/><valid ctrl=\"ADD\"><chara id=\"PLAYER_DOVAN\"/>"
                          "<chara id=\"PLAYER_VORNA_2\"/><chara id=\"PLAYER_TEMBRA_2\"/></valid>"
                          "<valid ctrl=\"DEL\"><chara id=\"PLAYER_VORNA_2\"/></valid>"
                          "<train_all ctrl=\"SUB\" kind=\"KILL\" value=\"5\"><chara id=\"PLAYER_DOVAN\"/>"
                          "<chara id=\"PLAYER_MIRETH\"/></train_all>"
                          "<train_all ctrl=\"NORMAL\" kind=\"KILL\" value=\"1\"><chara id=\"PLAYER_DOVAN\"/>"
                          "<chara id=\"PLAYER_MIRETH\"/></train_all></main>"));
    h.ctx.PushValue(42);
    h.Start();
    h.Frame();
    EXPECT_TRUE(h.Ended());
    EXPECT_EQ(store.Ids(), (std::set<std::int32_t>{0, 3}));
    EXPECT_EQ(h.ctx.valueStack, std::deque<int>{42});
    EXPECT_EQ(store.GetRoster(0, false)->killCount, 6);
    EXPECT_EQ(store.GetRoster(1, false)->killCount, 1);
}

// Weapon training bought on the intermission page comes back whole through BACK: both read the
// rank the character's chain folds to, where a child's A (0) never overrides. A child of rank A
// under a parent of rank C pays C's 1200 + 1700 + 2300 = 5200 BP for levels 1 to 3.
TEST(PartyRefund, WeaponTrainingBoughtOnThePageComesBackWhole)
{
    test::CUpgradePageBed bed;
    CCharaDatabase& db = bed.h.party.db;
    db.Find(test::kPlainB)->weaponCostRank = 2;  // C
    CCharaDefinition* child = db.Find(test::kPlainA);
    child->weaponCostRank = 0;  // A
    child->parent.Reset(db.Find(test::kPlainB));
    bed.Unit(test::kPlainA);
    bed.Bp() = 10000;
    constexpr int kMenuWeapon = 5;
    bed.Open(test::kPlainA, kMenuWeapon);
    auto* page = bed.Page<CWeaponTrainPanel>("TRAIN_WEAPON");
    ASSERT_NE(page, nullptr);
    bed.Press(page, "UP", 3);
    EXPECT_EQ(bed.Num(page, "BP_SPEND"), 5200);
    bed.Press(page, "OK");
    EXPECT_EQ(bed.Roster(test::kPlainA)->weaponLevel, 3);
    EXPECT_EQ(bed.Bp(), 4800);

    ChangeCharaValue(test::kPlainA, kCharaBack, kValueAdd, 0, -1, CPartyData{&bed.h.party.progress, &db, nullptr});
    EXPECT_EQ(bed.Bp(), 10000);
}

TEST(PartyPoints, AddPointsClamped)
{
    EXPECT_EQ(AddPointsClamped(300, -500, kBpCap), 0);
    EXPECT_EQ(AddPointsClamped(9999990, 100, kBpCap), kBpCap);
    EXPECT_EQ(AddPointsClamped(kBpCap + 5, -100, kBpCap), kBpCap);
    EXPECT_EQ(AddPointsClamped(10, INT64_MAX, kFpCap), kFpCap);
    EXPECT_EQ(WeaponTrainingCost(4, 10), 12000);
    EXPECT_EQ(WeaponTrainingCost(5, 1), 0);
    EXPECT_EQ(WeaponTrainingCost(0, 0), 0);
}

} // namespace
} // namespace VDR
