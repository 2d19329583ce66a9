/*
 * Pins the spirit tables and the small helpers around them to literal values. Target kinds and
 * costs are plain lookups by id, the names are read from the shared GlobalTables() map once it has
 * been built, and the bonus helpers are judged by what they write through their pointers. The last
 * test loads a registry and walks the parts of its MIRACLE entry.
 */
#include "game/data/spirit_effects.h"

#include <gtest/gtest.h>

#include "engine/core/sjis_text.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

TEST(SpiritTables, TargetKinds)
{
    const int allies[] = {7, 11, 14, 15, 16, 17, 19, 28, 30, 32};
    const int enemies[] = {23, 24, 33};
    // Runs one step past both ends of 0..33: -1 and 34 must give 0, like an id in neither list.
    for (int id = -1; id <= 34; ++id) {
        int expected = 0;
        for (int a : allies)
            expected = a == id ? 1 : expected;
        for (int e : enemies)
            expected = e == id ? 2 : expected;
        EXPECT_EQ(GetSpiritTargetKind(id), expected) << id;
    }
}

TEST(SpiritTables, CostRule)
{
    // With the flag set the cost is 80 percent rounded down, so 4 gives 3.2 and then 3. SPY never
    // drops below 1, while HIT may cost 0. The two billion case fails if the cost is multiplied in
    // 32 bits before dividing.
    struct Case {
        int id, cost;
        bool concent;
        int expected;
    } cases[] = {
        {spirit::FIREBALL, 10, true, 8}, {spirit::FIREBALL, 4, true, 3},
        {spirit::FIREBALL, 4, false, 4}, {spirit::SPY, 0, false, 1}, {spirit::SPY, 1, true, 1},
        {spirit::HIT, 0, false, 0},      {spirit::GUTS, 2000000000, true, 1600000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEffectiveSpiritCost(c.id, c.cost, c.concent), c.expected) << c.id;
}

TEST(SpiritTables, NameTableByteForByte)
{
    BuildSpiritNameTable();
    std::map<int, std::string>& SpiritNameTable = GlobalTables().spiritNames;
    // Ids 0 to 33 plus the -1 placeholder. The size is checked first, because operator[] below
    // would insert a missing key.
    ASSERT_EQ(SpiritNameTable.size(), 35u);
    EXPECT_EQ(SpiritNameTable[-1], "--------");
    // CP932 bytes of the first and last names, written out.
    EXPECT_EQ(SpiritNameTable[0], "\x94\x4D\x8C\x8C");          // 熱血
    EXPECT_EQ(SpiritNameTable[33], "\x92\xA7\x94\xAD");         // 挑発
    EXPECT_EQ(SpiritNameTable[25], "\x82\xC4\x82\xA9\x82\xB0\x82\xF1");  // てかげん
    EXPECT_EQ(SpiritNameTable[13], SJIS("ド根性"));
    EXPECT_EQ(SpiritNameTable[2], SJIS("ひらめき"));
}

TEST(SpiritTables, BonusHelpersTruncateTowardZero)
{
    // -7 * 3 / 2 is -10.5 and must become -10, not -11; three quarters of 7 is 5.25, stored as -5.
    struct Case {
        void (*helper)(BattleBonus*, int);
        int damage, expected;
    } cases[] = {
        {CSpiritFireball::AddDamage, 1001, 1001},
        {CSpiritSpirit::AddDamage, 1001, 1501},
        {CSpiritSpirit::AddDamage, -7, -10},
        {CSpiritDefence::ReduceDamage, 1001, -750},
        {CSpiritDefence::ReduceDamage, 7, -5},
        {CSpiritDefence::ReduceDamage, -7, 5},
    };
    for (const Case& c : cases) {
        BattleBonus bonus;
        bonus.bonusD = 0;
        c.helper(&bonus, c.damage);
        EXPECT_EQ(bonus.bonusD, c.expected) << c.damage;
    }
    BattleBonus b;
    CSpiritConcent::GetBattleBonus(&b);
    CSpiritSnipe::GetBattleBonus(&b);
    EXPECT_EQ(b.bonusB, 80);
    EXPECT_EQ(b.bonusC, 30);
    WeaponRangeBonus range;
    CSpiritSnipe::AddRange(&range);
    EXPECT_EQ(range.range, 2);
    EXPECT_EQ(range.height, 4);
    int move = 5, jump = 1;
    CSpiritAcc::AddMove(&move);
    CSpiritJump::AddJump(&jump);
    EXPECT_EQ(move, 8);
    EXPECT_EQ(jump, 5);
}

TEST(SpiritTables, MiracleOwnsItsEightPartsWithEmptyKeys)
{
    CSpiritRegistry spirits;
    spirits.Load("");
    // The cast gives null for a missing entry and for one of another type, so the assertion must
    // precede every use.
    auto* miracle = dynamic_cast<const CSpiritMiracle*>(spirits.Find(spirit::MIRACLE));
    ASSERT_NE(miracle, nullptr);
    EXPECT_EQ(miracle->GetKey(), "MIRACLE");
    const int expected[8] = {spirit::ACC, spirit::JUMP, spirit::FIREBALL, spirit::HIT,
                             spirit::AVOID, spirit::POWER, spirit::FORTUNE, spirit::EFFORT};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(miracle->Part(i).GetId(), expected[i]);
        EXPECT_TRUE(miracle->Part(i).GetKey().empty());
    }
}

} // namespace
} // namespace VDR
