// The unit list's entries: the mode filters, the seven sort keys in both directions, stable ties,
// missing units last, and the chip pages.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/command/unit_list.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// Checks the filter, the sort and the page count directly on a small world, without any interface
// or state. The filter turns the player's ids into numbered entries, the sort reorders those in
// place using values looked up in the world, and the page count is given entries built by hand.
// Results are compared mostly as plain unit ids, which Ids extracts.
std::vector<int> Ids(const std::vector<UnitListEntry>& entries)
{
    std::vector<int> ids;
    for (const UnitListEntry& e : entries)
        ids.push_back(e.unitId);
    return ids;
}

struct UnitListTest : ::testing::Test {
    UnitListTest() { test::BuildMap(&world, test::Line(30)); }
    // The id doubles as the cell, so ids must stay within the line of 30 cells.
    CMapUnit* Unit(int id, int level, int hp)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, unit_side::kPlayer, id);
        u->status.level = level;
        u->status.battle[CBattleValues::kHp] = hp;
        return u;
    }
    CSlgWorld world;
};

TEST_F(UnitListTest, ModeZeroListsOnlyThePlayersOwnLivingUnits)
{
    Unit(1, 1, 10);
    Unit(2, 1, 10)->placement.actionState = unit_state::kDead;
    Unit(3, 1, 10)->placement.cell = -1;  // not yet deployed
    // Only the first argument differs between these two: the unit with 1 is left out of mode 0,
    // the one with 0 stays.
    Unit(4, 1, 10)->ai = std::make_unique<test::CRecordingAi>(1, std::vector<std::int32_t>{});
    Unit(5, 1, 10)->ai = std::make_unique<test::CRecordingAi>(0, std::vector<std::int32_t>{});
    world.playerIds.push_back(99);  // no unit
    struct Row {
        int mode;
        std::vector<int> ids;
    } rows[] = {
        {0, {1, 5}},
        {2, {1, 5}},  // any mode but 1 is 0
        {1, {1, 2, 3, 4, 5, 99}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const auto entries = FilterOwnLivingUnits(world, r.mode);
        EXPECT_EQ(Ids(entries), r.ids);
        // Numbers are given after filtering, without gaps: in mode 0 unit 5 is number 2, not 5.
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].number, static_cast<int>(i) + 1);
    }
}

TEST_F(UnitListTest, EachKeySortsBothWaysWithMissingUnitsLast)
{
    CMapUnit* a = Unit(1, 3, 50);
    CMapUnit* b = Unit(2, 1, 70);
    CMapUnit* c = Unit(3, 2, 60);
    a->status.battle[CBattleValues::kEn] = 9;
    b->status.battle[CBattleValues::kEn] = 7;
    c->status.battle[CBattleValues::kEn] = 8;
    a->status.fund[CFundValues::kSp] = 1;
    b->status.fund[CFundValues::kSp] = 3;
    c->status.fund[CFundValues::kSp] = 2;
    a->status.morale = 120;
    b->status.morale = 100;
    c->status.morale = 110;
    a->status.expNext = 300;
    b->status.expNext = 100;
    c->status.expNext = 200;
    // Id 50 has no unit and stands second, so only the sort can bring it to the end, in either
    // direction.
    world.playerIds = {1, 50, 2, 3};
    // The last two rows use keys outside the known ones: both fall back to the id order and still
    // obey the direction.
    struct Row {
        int key, direction;
        std::vector<int> ids;
    } rows[] = {
        {unit_list::kId, 0, {1, 2, 3, 50}},      {unit_list::kId, 1, {3, 2, 1, 50}},
        {unit_list::kLevel, 0, {2, 3, 1, 50}},   {unit_list::kLevel, 1, {1, 3, 2, 50}},
        {unit_list::kHp, 0, {1, 3, 2, 50}},      {unit_list::kHp, 1, {2, 3, 1, 50}},
        {unit_list::kEn, 0, {2, 3, 1, 50}},      {unit_list::kSp, 1, {2, 3, 1, 50}},
        {unit_list::kMorale, 0, {2, 3, 1, 50}},  {unit_list::kNext, 1, {1, 3, 2, 50}},
        {7, 1, {3, 2, 1, 50}},                   {-3, 0, {1, 2, 3, 50}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key * 10 + r.direction);
        // Filtered anew for each row, so no order carries over; mode 1 is needed because mode 0
        // would drop id 50.
        auto entries = FilterOwnLivingUnits(world, 1);
        SortUnitListEntries(entries, r.key, r.direction, world);
        EXPECT_EQ(Ids(entries), r.ids);
    }
}

TEST_F(UnitListTest, EqualValuesKeepTheOrderOfTheSortBefore)
{
    Unit(1, 2, 30);
    Unit(2, 1, 90);
    Unit(3, 2, 80);
    Unit(4, 1, 40);
    auto entries = FilterOwnLivingUnits(world, 0);
    // Gives 2, 3, 4, 1 by HP 90, 80, 40, 30. The later sort decides first, so the main key must be
    // sorted last.
    SortUnitListEntries(entries, unit_list::kHp, 1, world);
    SortUnitListEntries(entries, unit_list::kLevel, 0, world);
    // Level ascending; equal levels stay in descending HP.
    EXPECT_EQ(Ids(entries), (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(UnitListTest, NineChipsToAPageCountingOnlyUnits)
{
    struct Row {
        // In the last row 12 entries would need two pages, but only the 9 with units count.
        int units, missing, pages;
    } rows[] = {{0, 0, 0}, {9, 0, 1}, {10, 0, 2}, {18, 0, 2}, {19, 0, 3}, {9, 3, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.units * 100 + r.missing);
        CSlgWorld w;
        std::vector<UnitListEntry> entries;
        for (int i = 0; i < r.units; ++i) {
            test::PlaceUnit(&w, i, unit_side::kPlayer, -1);
            entries.push_back({i + 1, i});
        }
        // Ids from 1000 up cannot meet the placed units, whose ids stay below 19.
        for (int i = 0; i < r.missing; ++i)
            entries.push_back({r.units + i + 1, 1000 + i});
        EXPECT_EQ(UnitListPageCount(entries, w), r.pages);
    }
}

} // namespace
} // namespace VDR
