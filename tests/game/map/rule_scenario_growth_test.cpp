// Level-ups under each growth table, played through the map's own states: the player's unit
// refills an ally (PIT: 200 experience), passes the next level and grows by the entries of its
// growth type's table; the gains are worked out by hand from the growth rules.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/data/chara_database.h"
#include "rule_scenario.h"

namespace VDR::test::growth_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;
constexpr int kRefillWeapon = 2001;
constexpr int kGrowthTypes = 15;

using Fund = std::array<int, CFundValues::kCount>;  // strength, magic, hit, avoid, defence, skill, SP

// The growth tables of the map's character database, one for each type t (0..14), each with
// three entries: level 1 (every value +50), level 2 (strength t+1, magic 2t, hit 10, avoid
// t mod 3, defence 15-t, skill 3, SP t) and level 3 (every value +70).
Fund LevelTwoGains(int t) { return {t + 1, 2 * t, 10, t % 3, 15 - t, 3, t}; }

void FillGrowthTables(CCharaDatabase& db)
{
    for (int t = 0; t < kGrowthTypes; ++t) {
        CGrowthTable* table = db.GrowthTable(t);
        for (int level : {3, 1, 2}) {  // inserted out of order: the table keeps them by level
            CGrowthEntry e;
            e.level = level;
            const Fund gains = level == 2 ? LevelTwoGains(t) : Fund{};
            for (int i = 0; i < CFundValues::kCount; ++i)
                e.increments[i] = level == 1 ? 50 : level == 3 ? 70 : gains[static_cast<size_t>(i)];
            table->Insert(e);
        }
    }
}

// P (the player's own, level 1, 100 experience to the next level) on 12 with a REFILL weapon;
// P2 (player, a wall) on 13 beside it with 30 EN used; E (enemy, a battery) far off on 19.
// P's character (101) has a definition with nothing to learn.
struct GrowthField {
    explicit GrowthField(int growthType)
    {
        FillGrowthTables(db);
        db.Insert(100 + kP, std::make_unique<CCharaDefinition>());
        db.Find(100 + kP)->id = 100 + kP;
        play.world.databases.characters = &db;
        p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
        p2 = play.Add({kP2, kPlayer, 13, ai_type::WALL_COUNTER});
        play.Add({kE, kEnemy, 19, ai_type::BATTERY});
        auto w = CreateWeapon(weapon_kind::REFILL);
        w->definition = play.world.FindWeapon(1000 + kP)->definition;
        w->definition.kind = weapon_kind::REFILL;
        play.world.AddWeapon(kRefillWeapon, std::move(w));
        p->status.refillWeaponId = kRefillWeapon;
        p2->status.used[CBattleValues::kEn] = 30;
        p->status.level = 1;
        p->status.expNext = 100;
        p->status.growthType = growthType;
        for (int i = 0; i < CFundValues::kCount; ++i)
            p->status.fund[i] = 100;
    }
    bool Refill()
    {
        play.Start();
        if (!play.Play({play.OpenRing(12), play.ChooseCommand("PIT"), play.PickTarget(13)}))
            return false;
        return play.RunUntil([this] { return p->placement.actionState == unit_state::kAfter; });
    }

    CCharaDatabase db;
    CRuleScenario play{10, 3};
    CMapUnit* p = nullptr;
    CMapUnit* p2 = nullptr;
};

Fund StoredFund(const CMapUnit* u)
{
    Fund f{};
    for (int i = 0; i < CFundValues::kCount; ++i)
        f[static_cast<size_t>(i)] = u->status.fund[i];
    return f;
}

struct GrowthRow {
    const char* name;
    int type;
    Fund after;  // the stored values after the level-up, from 100 each
};
void PrintTo(const GrowthRow& row, std::ostream* os) { *os << row.name; }

// 200 experience against 100 to go: level 2, 400 to the next (100 - 200 + 500). From level 1
// to 2 only the level-2 entry of the type's own table applies: the level-1 entry is at or
// below the old level, and the walk stops at the level-3 entry. Each value is 100 + its gain.
const GrowthRow kGrowthRows[] = {
    {"FIGHT_STANDART", 0, {101, 100, 110, 100, 115, 103, 100}},
    {"FIGHT_VERSATILITY", 1, {102, 102, 110, 101, 114, 103, 101}},
    {"FIGHT_DEFENCE", 2, {103, 104, 110, 102, 113, 103, 102}},
    {"FIGHT_MAGIC", 3, {104, 106, 110, 100, 112, 103, 103}},
    {"FIGHT_SLOW", 4, {105, 108, 110, 101, 111, 103, 104}},
    {"MAGIC_STANDART", 5, {106, 110, 110, 102, 110, 103, 105}},
    {"MAGIC_VERSATILITY", 6, {107, 112, 110, 100, 109, 103, 106}},
    {"MAGIC_FIGHT", 7, {108, 114, 110, 101, 108, 103, 107}},
    {"MAGIC_DEFENCE", 8, {109, 116, 110, 102, 107, 103, 108}},
    {"MAGIC_SLOW", 9, {110, 118, 110, 100, 106, 103, 109}},
    {"BACKUP_DEFENCE", 10, {111, 120, 110, 101, 105, 103, 110}},
    {"BACKUP_AVOID", 11, {112, 122, 110, 102, 104, 103, 111}},
    {"BACKUP_SP", 12, {113, 124, 110, 100, 103, 103, 112}},
    {"VERSATILITY_STANDART", 13, {114, 126, 110, 101, 102, 103, 113}},
    {"VERSATILITY_SLOW", 14, {115, 128, 110, 102, 101, 103, 114}},
};

class RuleScenarioGrowth : public ::testing::TestWithParam<GrowthRow> {};

TEST_P(RuleScenarioGrowth, TheLevelUpAddsItsTablesEntry)
{
    const GrowthRow& r = GetParam();
    GrowthField f(r.type);
    ASSERT_TRUE(f.Refill());
    EXPECT_EQ(f.p->status.level, 2);
    EXPECT_EQ(f.p->status.expNext, 400);
    EXPECT_EQ(StoredFund(f.p), r.after);
}

INSTANTIATE_TEST_SUITE_P(GrowthTypes, RuleScenarioGrowth, ::testing::ValuesIn(kGrowthRows),
                         [](const ::testing::TestParamInfo<GrowthRow>& info) { return std::string(info.param.name); });

// The caps of growth, under MAGIC_SLOW (strength +10, magic +18, SP +9 at level 2): a value
// grows to at most 400 (398 + 10); a value whose reported figure is 400 or more (390 stored +
// 10 of map bonus) gets nothing; SP grows past 400 while it reports below it (395 + 9).
TEST(RuleScenarioGrowth, TheCapsOfTheSixValuesAndOfSp)
{
    GrowthField f(9);
    f.p->status.fund[CFundValues::kStrength] = 398;
    f.p->status.fund[CFundValues::kMagic] = 390;
    f.p->status.bonus[CFundValues::kMagic] = 10;
    f.p->status.fund[CFundValues::kSp] = 395;
    ASSERT_TRUE(f.Refill());
    EXPECT_EQ(f.p->status.level, 2);
    EXPECT_EQ(f.p->status.fund[CFundValues::kStrength], 400);
    EXPECT_EQ(f.p->status.fund[CFundValues::kMagic], 390);
    EXPECT_EQ(f.p->status.fund[CFundValues::kSp], 404);
}

// From level 2 the same 200 experience reaches level 3: only the level-3 entry lies above the
// old level and at or below the new one, so under FIGHT_STANDART every value gains 70.
TEST(RuleScenarioGrowth, FromLevelTwoOnlyTheLevelThreeEntry)
{
    GrowthField f(0);
    f.p->status.level = 2;
    ASSERT_TRUE(f.Refill());
    EXPECT_EQ(f.p->status.level, 3);
    EXPECT_EQ(StoredFund(f.p), (Fund{170, 170, 170, 170, 170, 170, 170}));
}

} // namespace
} // namespace VDR::test::growth_scenario
