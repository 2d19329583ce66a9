// The word and the number the compact display shows for each spirit command and item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/map/states/demo_off_command_table.h"
#include "game/data/spirit_effects.h"

namespace VDR::test {
namespace {

std::string EffectName(const DemoCommandShow& s)
{
    // An index outside the table gives "?", which matches no expected word, so a bad effect shows
    // up as a failed comparison rather than an out-of-bounds read.
    return s.effect >= 0 && s.effect < demo_command::kEffectCount ? demo_command::kEffectNames[s.effect] : "?";
}

TEST(DemoOffCommandTableTest, EverySpiritHasAClipOfItsOwnWordOrABorrowedOne)
{
    // Spirits listed here are expected to show another spirit's word, so SYNC must give HIT; every
    // other id must give its own key.
    const std::pair<int, const char*> borrowed[] = {
        {spirit::SYNC, "HIT"}, {spirit::AGAIN, "AWAKE"}, {spirit::BLESS, "FORTUNE"}, {spirit::CHEER, "EFFORT"},
        {spirit::PRAY, "FAITH"}};
    // Nothing is lacking in either pair of values, so this also checks that a spirit gets a show
    // when it would restore nothing.
    const DemoTargetValues full{1000, 1000, 100, 100};
    for (int id = 0; id < spirit::COUNT; ++id) {
        SCOPED_TRACE(SpiritKey(id));
        DemoCommandShow s;
        ASSERT_TRUE(ChooseSpiritShow(id, full, &s));
        std::string expected = SpiritKey(id);
        for (const auto& [b, name] : borrowed)
            if (b == id)
                expected = name;
        EXPECT_EQ(EffectName(s), expected);
    }
    DemoCommandShow s;
    // Valid ids run from 0 to COUNT - 1, and these two calls probe just outside each end.
    EXPECT_FALSE(ChooseSpiritShow(-1, full, &s));
    EXPECT_FALSE(ChooseSpiritShow(spirit::COUNT, full, &s));
}

TEST(DemoOffCommandTableTest, SpiritNumbers)
{
    struct Row {
        int id;
        DemoTargetValues target;
        bool shown;
        std::int64_t number;
        int digits;
    };
    // TRUST shows the smaller of what is lacking and three tenths of the maximum: lacking 500
    // gives 300, lacking 100 gives 100. GUTS on 999 gives 2997 / 10 = 299, VERYGUTS gives 1000 - 1
    // = 999, and SUPPLY gives 150 - 20 = 130. FRIEND with nothing lacking still shows a 0 rather
    // than hiding the number. In the last row the product is 9000000000, beyond 32 bits, before
    // the division brings it to 900000000.
    const Row rows[] = {
        {spirit::TRUST, {1000, 500, 100, 100}, true, 300, 2},    // lacks 500: 3 x 1000 / 10
        {spirit::TRUST, {1000, 900, 100, 100}, true, 100, 2},    // lacks 100
        {spirit::GUTS, {999, 0, 100, 100}, true, 299, 2},        // integer division
        {spirit::VERYGUTS, {1000, 1, 100, 100}, true, 999, 2},
        {spirit::FRIEND, {1000, 1000, 100, 100}, true, 0, 2},
        {spirit::SUPPLY, {1000, 1000, 150, 20}, true, 130, 2},
        {spirit::HOPE, {1000, 1000, 100, 100}, true, 50, 2},
        {spirit::POWER, {1000, 1000, 100, 100}, true, 10, 2},
        {spirit::ENCOURAGE, {1000, 1000, 100, 100}, true, 10, 2},
        {spirit::WEAK, {1000, 1000, 100, 100}, true, -10, 1},
        {spirit::SYNC, {1000, 500, 100, 100}, false, 0, 2},
        {spirit::PROVO, {1000, 500, 100, 100}, false, 0, 2},
        {spirit::SPY, {1000, 500, 100, 100}, false, 0, 2},
        // Values past int range stay exact.
        {spirit::GUTS, {3000000000LL, 0, 0, 0}, true, 900000000, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(SpiritKey(r.id)) + " " + std::to_string(r.target.hp));
        DemoCommandShow s;
        ASSERT_TRUE(ChooseSpiritShow(r.id, r.target, &s));
        EXPECT_EQ(s.showNumber, r.shown);
        // Where no number is shown, the row's number and digit set are only fillers and are not
        // compared.
        if (r.shown) {
            EXPECT_EQ(s.number, r.number);
            EXPECT_EQ(s.digitSet, r.digits);
        }
    }
}

TEST(DemoOffCommandTableTest, Items)
{
    struct Row {
        int item;
        const char* effect;
        bool shown;
        std::int64_t number;
    };
    // This target lacks 600 of the first pair and 100 of the second. Item 0 shows the whole 600,
    // unlike the TRUST spirit, which would stop at 300, while item 3 plays the SUPPLY effect with
    // no number.
    const DemoTargetValues t{1000, 400, 120, 20};
    const Row rows[] = {{0, "TRUST", true, 600}, {1, "SUPPLY", true, 100}, {2, "HOPE", true, 50},
                        {3, "SUPPLY", false, 0}, {4, "TRUST", true, 600}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        DemoCommandShow s;
        ASSERT_TRUE(ChooseItemShow(r.item, t, &s));
        EXPECT_EQ(EffectName(s), r.effect);
        EXPECT_EQ(s.showNumber, r.shown);
        // Unlike in the spirit test, the digit set is checked even for item 3, which shows no
        // number.
        EXPECT_EQ(s.digitSet, demo_command::kDigitsGain);
        if (r.shown) {
            EXPECT_EQ(s.number, r.number);
        }
    }
    DemoCommandShow s;
    EXPECT_FALSE(ChooseItemShow(-1, t, &s));
    EXPECT_FALSE(ChooseItemShow(5, t, &s));
}

} // namespace
} // namespace VDR::test
